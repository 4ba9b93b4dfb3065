/*
 * Keeps one process-wide pointer per hook and gives the engine a function to call through each.
 * The setters swap a pointer in and hand back the old one, while the invoke functions load the
 * pointer, call it if it is set and otherwise return a fixed default. An engine with no hooks
 * installed therefore runs through, taking default answers and reporting to nobody. The counters
 * for a series of checks are shared state beside the hooks.
 */
#include "disks/engine/hooks.h"

#include <atomic>

namespace {

// Atomic so that a hook installed on the GUI thread is seen whole by a worker that reads it.
std::atomic<da_operation_start_hook_fn> start_hook{nullptr};
std::atomic<da_operation_end_hook_fn> end_hook{nullptr};
std::atomic<da_message_hook_fn> message_hook{nullptr};
std::atomic<da_progress_hook_fn> progress_hook{nullptr};
std::atomic<da_unmount_hook_fn> unmount_hook{nullptr};
std::atomic<da_run_user_operation_hook_fn> run_hook{nullptr};
std::atomic<da_delete_user_operation_hook_fn> delete_hook{nullptr};
std::atomic<da_user_operation_work_hook_fn> work_hook{nullptr};
std::atomic<da_backup_done_hook_fn> backup_done_hook{nullptr};

// Not atomic, unlike the pointers above: two threads must not touch it at once without their own
// locking.
da_check_counters check_counters;

} // namespace

// The exchange stores the new pointer and returns the old one in one step, so no installation by
// another thread can slip in between and be lost.
#define DA_HOOK_ACCESSORS(name, var)                                                                         \
    da_##name##_hook_fn da_get_##name##_hook() { return var.load(); }                                        \
    da_##name##_hook_fn da_set_##name##_hook(da_##name##_hook_fn hook) { return var.exchange(hook); }

DA_HOOK_ACCESSORS(operation_start, start_hook)
DA_HOOK_ACCESSORS(operation_end, end_hook)
DA_HOOK_ACCESSORS(message, message_hook)
DA_HOOK_ACCESSORS(progress, progress_hook)
DA_HOOK_ACCESSORS(unmount, unmount_hook)
DA_HOOK_ACCESSORS(run_user_operation, run_hook)
DA_HOOK_ACCESSORS(delete_user_operation, delete_hook)
DA_HOOK_ACCESSORS(user_operation_work, work_hook)
DA_HOOK_ACCESSORS(backup_done, backup_done_hook)

#undef DA_HOOK_ACCESSORS

void da_invoke_operation_start(uint32_t partition_id, uint8_t context, uint64_t step, uint64_t steps) {
    // One load serves both the test and the call, so a hook cleared in between cannot turn into a
    // call through null. The old function may still be entered just after a setter returns, so it
    // must stay callable.
    if (auto hook = start_hook.load()) hook(partition_id, context, step, steps);
}

uint64_t da_invoke_operation_end(uint32_t code) {
    auto hook = end_hook.load();
    return hook ? hook(code) : 0;
}

uint8_t da_invoke_message(uint32_t disk_id, uint32_t partition_id, uint8_t context, uint8_t code, const char* text,
                          uint8_t default_answer) {
    auto hook = message_hook.load();
    return hook ? hook(disk_id, partition_id, context, code, text, default_answer) : default_answer;
}

void da_invoke_progress(uint64_t position, uint64_t total) {
    if (auto hook = progress_hook.load()) hook(position, total);
}

bool da_invoke_unmount(uint32_t keep_partition_id) {
    if (auto hook = unmount_hook.load()) return hook(keep_partition_id);
    return true;
}

bool da_invoke_run_user_operation(uint64_t serial, uint64_t current_value, uint64_t* id) {
    auto hook = run_hook.load();
    // Without a hook this reports success and leaves *id as the caller set it.
    return hook ? hook(serial, current_value, id) : true;
}

void da_invoke_delete_user_operation(uint64_t serial) {
    if (auto hook = delete_hook.load()) hook(serial);
}

uint64_t da_invoke_user_operation_work(uint64_t serial, uint64_t* current_value, uint64_t* new_value, uint64_t* id) {
    // Stays 0 when no hook is installed or the hook writes no amount.
    uint64_t work = 0;
    if (auto hook = work_hook.load()) hook(serial, current_value, new_value, id, &work);
    return work;
}

void da_invoke_backup_done(uint64_t value) {
    if (auto hook = backup_done_hook.load()) hook(value);
}

da_check_counters& da_check_progress() {
    return check_counters;
}
