// The engine's start and end, undo and redo, rebuilding the model from the journal, and da_commit.

#include <atomic>
#include <optional>

#include "disks/boot_marker.h"
#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/disk_hooks.h"
#include "disks/display_list.h"
#include "disks/speed_measurement.h"
#include "disks/engine/engine_state.h"
#include "disks/write_record.h"
#include "disks/engine/journal.h"
#include "disks/engine/pending_operation.h"
#include "disks/engine/user_operation.h"
#include "disks/table_io.h"
#include "disks/vol_handler.h"
#include "disks/write_hold.h"
#include "files/formatting.h"
#include "fsengine/generic/coded_message.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/kinds.h"

namespace {

// The catalogue's words for a run that kept everything because a drive could not be let go of.
constexpr int TEXT_NOT_RELEASED = 1865;

// Volumes of partitions that have a handler, in the holder lists of all disks.
template <typename Fn> void for_each_volume(Fn fn) {
    for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d))
        for (holder* h = d->holders.head; h; h = h->next)
            if (h->isPartition() && h->volumeHandler()) fn(h);
}

// Back to what the disks held when last read or committed, with every partition's file system known.
uint64_t return_to_saved_state() {
    revertTables();
    restoreLetterMasks();
    restoreMadeIdCounter();
    return analyse_all_partitions(false, &engine().cancel);
}

void replay(journal_record* r) {
    journal_set_replayed(r);
    da_execute(r->code, r->argument);
    journal_set_replayed(nullptr);
}

// Errors after which carrying on would act on disks in a state nobody planned: a step on the real disk
// failed, was cancelled, or a user operation reported failure.
// A step that failed because a disk could not be written at all says why, unless the step told
// something itself.
void report_write_refusal() {
    for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d))
        if (da_note_write_refusal(d)) return;
}

bool stops_commit(uint32_t error) {
    return error == DA_ERR_LOCK_FAILED || error == DA_ERR_USER_OPERATION || error == DA_ERR_WRITE_FAILED ||
           error == DA_ERR_BACKUP_FAILED || error == DA_ERR_LABEL;
}

} // namespace

void clear_schedule() {
    engine().schedule_cursor = nullptr;
    schedule_clear();
}

void reset_engine(bool real, bool estimate, bool keep_selection) {
    auto& e = engine();
    e.real_mode = real;
    e.estimate_mode = estimate;
    if (!keep_selection) {
        e.disk = nullptr;
        e.current = nullptr;
        e.computer = localComputer();
    }
    e.hidden = nullptr;
    e.verify_mode = 0;
    e.schedule_view = 0;
    e.schedule_cursor = nullptr;
    e.schedule_after = 0;
    e.initial_view = 0;
    pending_drop();
    e.capture = 0;
    e.captured.fill(0);
}

void rebuild_model() {
    auto& e = engine();
    const bool nothing_undone = journal_undo_cursor() == nullptr;
    if (nothing_undone)
        for_each_volume([](holder* h) {
            if (h->lockState()) {
                h->lockVolume(1);
                h->unlockVolume(2);
            }
        });
    const uint8_t direct = e.direct_mode;
    return_to_saved_state();
    reset_engine(false, true, false);
    clear_schedule();
    e.direct_mode = 0;
    for (journal_record* r = journal_first(); r && r != journal_undo_cursor(); r = r->next)
        replay(r);
    // The last operation of the journal is still pending (nothing after it began another): ending
    // it is what leaves its schedule step, as DA_END_OPERATION would.
    if (pending_active()) pending_end();
    reset_engine(false, false, true);
    e.direct_mode = direct;
    e.last_error = 0; // failures during the replay were reported when the commands were first given
    if (nothing_undone)
        for_each_volume([](holder* h) {
            if (h->lockState() & 1) h->unlockVolume(5);
        });
    rebuildDisplayList();
}

void da_undo_redo(bool redo, bool all) {
    if (all) {
        journal_set_undo_cursor(redo ? nullptr : journal_first());
    } else if (!redo) {
        journal_record* cursor = journal_undo_cursor();
        for (journal_record* r = cursor ? cursor->previous : journal_last(); r; r = r->previous)
            if (r->code == DA_OPERATION_MARK) {
                journal_set_undo_cursor(r);
                break;
            }
    } else if (journal_record* cursor = journal_undo_cursor()) {
        journal_record* r = cursor->next;
        while (r && r->code != DA_OPERATION_MARK)
            r = r->next;
        journal_set_undo_cursor(r);
    }
    rebuild_model();
    clear_schedule();
}

bool da_nothing_to_undo_redo(bool redo) {
    journal_record* cursor = journal_undo_cursor();
    if (redo) return cursor == nullptr;
    for (journal_record* r = cursor ? cursor->previous : journal_last(); r; r = r->previous)
        if (r->code == DA_OPERATION_MARK) return false;
    return true;
}

uint64_t da_undo_redo_description(bool redo) {
    journal_record* cursor = journal_undo_cursor();
    if (redo) return cursor ? cursor->argument : 0;
    for (journal_record* r = cursor ? cursor->previous : journal_last(); r; r = r->previous)
        if (r->code == DA_OPERATION_MARK) return r->argument;
    return 0;
}

void da_register_file_systems() {
    resizer::RegisterFileSystems();
    // With the file systems known, a disk without a table can be seen to hold a volume.
    setWholeDiskVolumeProbe(probe_whole_disk_volume);
}

uint64_t da_init(uint32_t flags) {
    da_done();
    auto& e = engine();
    displayOptions() = display_options{};
    e.fs_kind_switch_ntfs = 0;
    e.fs_kind_switch_fat32 = 1;
    resizer::RegisterNoFSProcessor();
    if (!(flags & DA_INIT_NO_SCAN)) {
        if (local_computer* c = getLocalComputer()) readTables(c);
    }
    saveLetterMasks();
    saveMadeIdCounter();
    analyse_all_partitions(true, &e.cancel);
    reset_engine(false, false, false);
    rebuildDisplayList();
    e.init_flags = flags;
    e.initial_direct_mode = e.direct_mode = (flags & DA_INIT_JOURNAL) ? 0 : 1;
    return (uint64_t(flags >> 16) << 8) | e.initial_direct_mode;
}

namespace {

// Read by other threads (the drive mounter on the GUI thread), which must not touch the engine while
// a run writes the disks.
std::atomic<bool> commit_running{false};

struct running_commit {
    running_commit() { commit_running.store(true); }
    ~running_commit() { commit_running.store(false); }
};

} // namespace

bool da_commit_running() {
    return commit_running.load();
}

void da_commit() {
    const running_commit running;
    auto& e = engine();
    // The one place where a run clears the cancel flag, before anything else: a stop asked for
    // while the run starts (drives released, file systems looked at again) must stop it, not be
    // cleared after the fact. Commands replayed below leave the flag alone.
    e.committing = true;
    e.run_stopped = false;
    e.run_steps.clear();
    set_write_step(0);
    e.cancel.store(0);
    // The run's words are its own: a message planning left (why a format queued meanwhile could not
    // be laid out, say) is no word of what the run did.
    e.last_message = nullptr;
    // A refusal of writes answered in the last run's stop question is no part of this one.
    allow_disk_writes();
    // A partition the program mounted is read and written by the kernel behind the engine's back:
    // a run that wrote its disk meanwhile would damage both, so a drive that stays mounted stops
    // the run before anything is written.
    const bool released = da_invoke_unmount(0);
    clear_schedule();
    e.schedule_view = 0;
    backup_settings().plan = 0;
    call_volume_changed_hook(return_to_saved_state());

    beginIoRunOnAllDisks();
    reset_engine(true, false, false);
    e.direct_mode = 0;
    e.last_error = 0;

    uint32_t kept = 0;
    bool cancelled = false;
    const char* const message_before = e.last_message;
    if (!released && journal_first()) {
        kept = DA_ERR_LOCK_FAILED;
        da_report_user_operation_message(resizer::FS_CODE_WRITE_ERROR, catalogue_utf8(TEXT_NOT_RELEASED), 0,
                                         0);
    }
    // Stopped while the run started: no record is carried out.
    if (e.cancel.load()) cancelled = true;
    while (journal_record* r = kept || cancelled ? nullptr : journal_take_first()) {
        replay(r);
        journal_free_record(r);
        if (stops_commit(e.last_error)) {
            kept = e.last_error;
            break;
        }
        if (e.cancel.load()) {
            cancelled = true;
            break;
        }
    }
    // Records left unexecuted because of a cancel mean the disks do not hold what was planned: that
    // is reported, never passed off as success. Records that would only have put back what was
    // selected leave nothing undone.
    if (cancelled && kept == 0 && journal_work_left(journal_first())) kept = DA_ERR_LOCK_FAILED;
    // The journal's last operation is carried out only now, when nothing after it began another;
    // after a failed or cancelled step it is dropped with the engine's reset, never carried out.
    if (kept == 0 && !cancelled && pending_active()) {
        e.last_error = 0;
        pending_end();
        if (stops_commit(e.last_error)) kept = e.last_error;
    }
    // What the stop really cut off: a step that ended early (it says so with the cancelled code, or
    // fails, as a step that watches the flag does), the records not carried out or the last
    // operation dropped above. A stop that came once every step had ended leaves a finished run.
    e.run_stopped = (e.last_message != message_before &&
                     resizer::MessageCode(e.last_message) == resizer::FS_CODE_CANCELLED) ||
                    (e.cancel.load() && (kept != 0 || journal_work_left(journal_first()) || pending_active()));

    // A marker the run changed lives in the MBR of whichever disk carries it, not only the disks the
    // steps wrote.
    if (kept == 0 && !writePendingMarkers()) kept = DA_ERR_LOCK_FAILED;
    if (kept != 0 && e.last_message == message_before) report_write_refusal();

    journal_clear();
    clear_schedule();
    save_stack_clear();
    if (kept == 0) commitTables();
    else revertTables();
    // The model is read back from the disks, so that every view after the run shows what they now
    // hold: what a failure left undone, and what a wipe took beside the tables (a volume beside a
    // partition table, whose sectors are now free) that no planned step described. After a run that
    // went to its end the user has answered for every sector it could not read: reading them again
    // to show the disks asks nothing more.
    std::optional<quiet_reads> only_looking;
    if (kept == 0) only_looking.emplace();
    readTables(static_cast<da_computer*>(nullptr));
    saveLetterMasks();
    saveMadeIdCounter();
    // What the run wrote may have changed any file system: earlier analyses no longer hold.
    fs_cache_clear(true);
    for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d))
        for (holder* h = d->present() ? d->holders.head : nullptr; h; h = h->next)
            if (holds_file_system(h)) attach_fs_info(h, nullptr);
    reset_engine(true, false, false);
    // The partitions left are looked at whether or not the run was stopped: the stop was meant for
    // the wipes, and an analysis it cut short would be taken for what the disk holds.
    resizer::cancel_byte never{0};
    analyse_all_partitions(true, &never);
    unlockAllVolumes(VOLUME_LOCK_STOP_ON_FAILURE | VOLUME_LOCK_QUIET);

    // The closing flush is no step's: it settles what every step wrote.
    set_write_step(0);
    if (!e.quiet_commit) {
        da_invoke_operation_end(DA_COMMIT_FINISHED);
        for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d)) {
            if (!d->present()) continue;
            uint64_t done = 0;
            // The writes of the run reach the medium only with this flush (an image file's and an
            // after-step's went through the cache): a failure is the run's, however it ended.
            if (!d->io(DISK_FLUSH, 0, nullptr, 1, done) && kept == 0) {
                kept = DA_ERR_WRITE_FAILED;
                da_note_flush_failure(d);
            }
        }
    }
    reset_engine(false, false, false);
    rebuildDisplayList();
    e.last_error = kept;
    e.direct_mode = e.initial_direct_mode;
    e.committing = false;
}

bool da_run_stopped() {
    return engine().run_stopped;
}

void begin_run_step(const da_run_step& step) {
    auto& e = engine();
    e.run_steps.push_back(step);
    set_write_step(uint32_t(e.run_steps.size()));
}

const std::vector<da_run_step>& da_run_steps() {
    return engine().run_steps;
}

void da_done() {
    auto& e = engine();
    e.run_stopped = false;
    e.run_steps.clear();
    journal_clear();
    clear_schedule();
    save_stack_clear();
    unlockAllVolumes(VOLUME_LOCK_STOP_ON_FAILURE | VOLUME_LOCK_QUIET);
    fs_cache_clear();
    e.disk = nullptr;
    e.current = nullptr;
    e.computer = nullptr;
    e.wide_names.clear();
    stop_speed_measurements();
    destroyComputers();
    e.last_error = 0;
    e.last_message = nullptr;
    user_operation_messages().clear();
    e.direct_mode = 0;
    e.user_operation_value = 0;
    e.cancel.store(0);
    backup_settings() = da_backup_settings{};
    displayOptions() = display_options{};
    reset_engine(false, false, false);
    e.computer = nullptr;
}
