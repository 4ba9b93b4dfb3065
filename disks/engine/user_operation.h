// User operations: work that the application brings into the engine (in this program: wiping a
// disk, a partition or a free region). An operation registers itself under the smallest free id
// from 1 when it is made; scheduling it is da_execute(DA_USER_OPERATION, id), whose answer (the
// journal handle) the scheduler keeps in the operation. When the journal is replayed, the engine lets
// the operation foresee its step and asks through its hooks how much work it is (estimate mode), and
// has it carried out (real mode); when the journal record is freed, the operation is deleted.
//
// The three hook targets below do exactly that by id or handle. The application installs them with
// install_user_operation_hooks (or its own handlers that call them) before it schedules anything.
//
// Registry and operations are used on the thread that drives the engine.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "disks/disk.h"
#include "disks/engine/hooks.h"
#include "toolkit/FXWString.h"

class FXQUserDAOperation {
public:
    // Registers the operation (id from 1).
    FXQUserDAOperation();
    // Unregisters it; its id becomes free again.
    virtual ~FXQUserDAOperation();
    FXQUserDAOperation(const FXQUserDAOperation&) = delete;
    FXQUserDAOperation& operator=(const FXQUserDAOperation&) = delete;

    // The share of a run this operation takes (sectors times repetitions for a wipe).
    virtual uint64_t amountOfWork() { return 0; }
    // Appends a one-line description for the schedule.
    virtual void describe(FXWString& text) {}
    // Carries the operation out; false when it failed or was cancelled.
    virtual bool execute() { return true; }
    // Called where the schedule replays the operation, with the model as the run will find it when
    // it comes to this step: an operation notes here what would stop it then, so that the schedule
    // can say it beforehand by the run's own checks.
    virtual void foresee() {}

    uint32_t id() const { return id_; }
    uint64_t handle() const { return handle_; }
    void setHandle(uint64_t handle) { handle_ = handle; }

private:
    friend uint32_t registerOperation(FXQUserDAOperation* operation);
    uint32_t id_ = 0;
    uint64_t handle_ = 0;
};

// Gives the operation the smallest free id from 1, appends it to the list and answers the id.
uint32_t registerOperation(FXQUserDAOperation* operation);
// The registered operation with the id, or null.
FXQUserDAOperation* findOperation(uint64_t id);
// The registered operation whose handle is the argument, or null (0 never matches).
FXQUserDAOperation* findOperationByHandle(uint64_t handle);
// The registered operations in registration order.
const std::vector<FXQUserDAOperation*>& registeredOperations();
// Deletes every registered operation (program end, tests).
void deleteAllOperations();

// Hook targets: run -> the operation's execute (false when there is none); work -> its amount of
// work; delete -> the operation whose handle is the freed record's serial is deleted.
bool user_operation_run_hook(uint64_t serial, uint64_t current_value, uint64_t* id);
void user_operation_work_hook(uint64_t serial, uint64_t* current_value, uint64_t* new_value, uint64_t* id,
                              uint64_t* work);
void user_operation_delete_hook(uint64_t serial);

// A user operation that failed tells why: the text becomes the engine's last coded message
// (DA_LAST_MESSAGE_CODE / DA_LAST_MESSAGE_TEXT, code as the file-system engine's codes: 3 read,
// 4 write, 34 cancelled ...) and, unless it is a cancel, goes to the message hook (context 0).
// The texts of the messages reported so far; emptied when the engine shuts down.
std::list<std::string>& user_operation_messages();
void da_report_user_operation_message(uint8_t code, const std::string& text, uint32_t disk_id,
                                      uint32_t partition_id);
// A step that failed because the disk turned its write down before anything reached the device (it
// could not be opened for writing, or another part of the system holds it) says so: the engine's
// last message becomes a write error (code 4) naming the disk and the reason. False, and nothing
// set, when the disk turned nothing down.
bool da_note_write_refusal(const stddisk* disk);
// Makes the engine's last message say that the table at that sector of the disk was not written and,
// when the write walk tells (disks/table_io.h), what became of the other tables of the change: put
// back, changed for good, or not known.
struct table_write_outcome;
void da_note_table_write_failure(const stddisk* disk, uint64_t sector,
                                 const table_write_outcome* outcome = nullptr);
// Makes the engine's last message say that what the run wrote to the disk may not have reached it:
// the flush that ends the run failed.
void da_note_flush_failure(const stddisk* disk);

// Installs the three targets above as the engine's hooks while it lives and puts back what was
// installed before when it goes.
class user_operation_hooks {
public:
    user_operation_hooks();
    ~user_operation_hooks();
    user_operation_hooks(const user_operation_hooks&) = delete;
    user_operation_hooks& operator=(const user_operation_hooks&) = delete;

private:
    da_run_user_operation_hook_fn run_;
    da_user_operation_work_hook_fn work_;
    da_delete_user_operation_hook_fn delete_;
};
