// The engine's hooks: how it reports what it does (which step runs, how far it is, what the
// file-system engine complained about) and how it asks for what it cannot decide (carry out this user
// operation, how much work is it). Each is a global function pointer with a getter and a setter; the
// installer keeps the previous pointer and puts it back itself. The engine calls them only through
// the invoke functions below, which answer the default when no hook is installed. They are called on
// the thread that runs the engine (the worker thread inside da_commit).
#pragma once

#include <cstdint>

// (partition id or 0, context: 1 analysing file systems / 0 checking or other, step, steps)
using da_operation_start_hook_fn = void (*)(uint32_t partition_id, uint8_t context, uint64_t step, uint64_t steps);
// (DA code about to act on the disks, or DA_COMMIT_FINISHED) -> a value (used by the backup only)
using da_operation_end_hook_fn = uint64_t (*)(uint32_t code);
// (disk id, partition id, context: 0 carrying out / 1 checking, message code, text, default) -> answer
using da_message_hook_fn = uint8_t (*)(uint32_t disk_id, uint32_t partition_id, uint8_t context, uint8_t code,
                                       const char* text, uint8_t default_answer);
// (position, total)
using da_progress_hook_fn = void (*)(uint64_t position, uint64_t total);
// (id of a partition to keep mounted, 0 none) -> whether every other mounted partition was released
using da_unmount_hook_fn = bool (*)(uint32_t keep_partition_id);
// (journal serial, current user-operation value, the operation's id) -> success
using da_run_user_operation_hook_fn = bool (*)(uint64_t serial, uint64_t current_value, uint64_t* id);
// (journal serial of a freed DA_USER_OPERATION record)
using da_delete_user_operation_hook_fn = void (*)(uint64_t serial);
// (journal serial, current value, new value, id, out: amount of work)
using da_user_operation_work_hook_fn = void (*)(uint64_t serial, uint64_t* current_value, uint64_t* new_value,
                                                uint64_t* id, uint64_t* work);
// (the end hook's answer for the backup step value, or 0)
using da_backup_done_hook_fn = void (*)(uint64_t value);

da_operation_start_hook_fn da_get_operation_start_hook();
da_operation_start_hook_fn da_set_operation_start_hook(da_operation_start_hook_fn hook);
da_operation_end_hook_fn da_get_operation_end_hook();
da_operation_end_hook_fn da_set_operation_end_hook(da_operation_end_hook_fn hook);
da_message_hook_fn da_get_message_hook();
da_message_hook_fn da_set_message_hook(da_message_hook_fn hook);
da_progress_hook_fn da_get_progress_hook();
da_progress_hook_fn da_set_progress_hook(da_progress_hook_fn hook);
da_unmount_hook_fn da_get_unmount_hook();
da_unmount_hook_fn da_set_unmount_hook(da_unmount_hook_fn hook);
da_run_user_operation_hook_fn da_get_run_user_operation_hook();
da_run_user_operation_hook_fn da_set_run_user_operation_hook(da_run_user_operation_hook_fn hook);
da_delete_user_operation_hook_fn da_get_delete_user_operation_hook();
da_delete_user_operation_hook_fn da_set_delete_user_operation_hook(da_delete_user_operation_hook_fn hook);
da_user_operation_work_hook_fn da_get_user_operation_work_hook();
da_user_operation_work_hook_fn da_set_user_operation_work_hook(da_user_operation_work_hook_fn hook);
da_backup_done_hook_fn da_get_backup_done_hook();
da_backup_done_hook_fn da_set_backup_done_hook(da_backup_done_hook_fn hook);

// The engine's calls. Without a hook: nothing, and the defaults noted.
void da_invoke_operation_start(uint32_t partition_id, uint8_t context, uint64_t step, uint64_t steps);
uint64_t da_invoke_operation_end(uint32_t code); // 0
uint8_t da_invoke_message(uint32_t disk_id, uint32_t partition_id, uint8_t context, uint8_t code, const char* text,
                          uint8_t default_answer); // the default answer
void da_invoke_progress(uint64_t position, uint64_t total);
bool da_invoke_unmount(uint32_t keep_partition_id); // true
bool da_invoke_run_user_operation(uint64_t serial, uint64_t current_value, uint64_t* id); // true
void da_invoke_delete_user_operation(uint64_t serial);
uint64_t da_invoke_user_operation_work(uint64_t serial, uint64_t* current_value, uint64_t* new_value,
                                       uint64_t* id); // 0
void da_invoke_backup_done(uint64_t value);

// Progress of a series of file-system checks: a caller that checks several sets total and done = 0
// first; each check reports (done, total) and counts done; at total both are reset.
struct da_check_counters {
    uint64_t done = 0;
    uint64_t total = 0;
};
da_check_counters& da_check_progress();
