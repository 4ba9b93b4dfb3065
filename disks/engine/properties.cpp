// Property commands, deletion and user operations on an existing partition, in the engine's modes:
// planning and direct mode change the model; estimate mode changes it too and records a schedule
// step with snapshots before and after; real mode announces the step through the operation-end hook,
// makes the change and writes the changed tables at once.
#include <cstring>

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/drive_letters.h"
#include "disks/engine/engine_state.h"
#include "disks/engine/journal.h"
#include "disks/engine/pending_operation.h"
#include "disks/engine/user_operation.h"
#include "disks/entry_ops.h"
#include "disks/layout.h"
#include "disks/write_hold.h"
#include "disks/partition_types.h"
#include "disks/table_io.h"
#include "disks/vol_handler.h"
#include "disks/display_list.h"
#include "fsengine/generic/iface.h"
#include "fsengine/generic/kinds.h"

namespace {

// Takes the holder's volume for a change, unless in direct mode; false (error 8) when it cannot be had.
bool lock_for_change(holder* h) {
    if (engine().direct_mode) return true;
    if (h->lockVolume(VOLUME_LOCK_QUIET)) return true;
    set_error(DA_ERR_LOCK_FAILED);
    return false;
}

table_holder* main_table(stddisk* d) {
    return d ? d->rootTable() : nullptr;
}

} // namespace

bool write_tables_of(stddisk* disk) {
    if (!disk) return false;
    bool ok = rebuildLayoutOf(disk, WALK_COLLAPSE | WALK_WRITE);
    const holder* failed = nullptr;
    if (table_holder* root = disk->rootTable())
        forEachHolder(root, [&](holder* h) {
            if (h->isTable() && (h->flags & HOLDER_WRITE_FAILED)) {
                ok = false;
                if (!failed) failed = h;
            }
        });
    if (!ok) {
        // The walk answers false only when a table could not be written: the run says so, and
        // which table of which disk, so that the user knows what the disk now holds.
        set_error(DA_ERR_LOCK_FAILED);
        // Turned down because the user stopped the run before anything was written: that is the
        // stop, which the run's words tell, not a table the disk would not take.
        if (!disk_writes_refused() && !da_note_write_refusal(disk)) {
            const table_write_outcome outcome = lastTableWrite(disk);
            const uint64_t sector = outcome.failed ? outcome.failed_sector
                                    : failed       ? failed->first_sector
                                                   : 0;
            da_note_table_write_failure(disk, sector, &outcome);
        }
    }
    rebuildDisplayList();
    return ok;
}

uint64_t execute_property(uint32_t code, uint64_t a) {
    auto& e = engine();
    if (code == DA_DISK_MBR_MODE) {
        stddisk* d = writable_current_disk();
        if (!d) return 0;
        std::unique_ptr<holder_snapshot> before = e.estimate_mode ? take_snapshot(main_table(d)) : nullptr;
        if (e.real_mode) da_invoke_operation_end(code);
        d->setTableMode(uint8_t(a));
        assignDriveLettersOf(d);
        if (e.real_mode) write_tables_of(d);
        if (e.estimate_mode) schedule_add(code, std::move(before), take_snapshot(main_table(d)), a, 0);
        return 0;
    }

    // On the pending new partition the value is an attribute of the operation.
    if (pending_property(code, a)) return 0;
    holder* h = current_holder();
    if (!h || ((code == DA_VOLUME_LABEL || code == DA_ACTIVE || code == DA_TABLE_SLOT || code == DA_HIDE_STATE ||
                code == DA_PARTITION_TYPE) &&
               !h->isPartition())) {
        set_error(DA_ERR_NO_PARTITION);
        return 0;
    }
    if (code != DA_DRIVE_LETTER && !h->disk->writable()) {
        set_error(DA_ERR_READ_ONLY);
        return 0;
    }
    switch (code) {
    case DA_PARTITION_TYPE:
        if (is_extended_type(uint8_t(a)) || uint8_t(a) == 0 || a > 0xFF) {
            set_error(DA_ERR_BAD_TYPE);
            return 0;
        }
        break;
    case DA_ACTIVE:
        // Only an entry of the main table can carry the boot flag; anything else would be a change
        // that silently does nothing.
        if (!h->isPrimary()) {
            set_error(DA_ERR_NO_PARTITION);
            return 0;
        }
        break;
    case DA_TABLE_SLOT:
        if (a > 3) {
            set_error(DA_ERR_NO_PARTITION);
            return 0;
        }
        break;
    case DA_HIDE_STATE:
        if (a > 2) {
            set_error(DA_ERR_NO_PARTITION);
            return 0;
        }
        break;
    case DA_VOLUME_LABEL: {
        fs_info* fi = fs_info_of(h);
        if (!fi || !a || resizer::MaxLabelLength(fi->info.kind) == 0) {
            set_error(DA_ERR_LABEL);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    // Giving this partition the letter that a placed new partition holds (while the operation means
    // to give it another) first ends the operation, so the two never hold one letter.
    if (code == DA_DRIVE_LETTER && is_drive_letter(a) && pending_active() && pending().new_holder &&
        holder_in_model(pending().new_holder) && pending().new_holder != h &&
        pending().new_holder->letter(displayOptions().letter_set & 7) == a && pending().letter != a) {
        pending_end();
        if (e.last_error) return 0;
    }
    const bool needs_lock = code != DA_ACTIVE && (code != DA_HIDE_STATE || a == 2);
    if (needs_lock && !lock_for_change(h)) return 0;

    std::unique_ptr<holder_snapshot> before = e.estimate_mode ? take_snapshot(h) : nullptr;
    if (e.real_mode) da_invoke_operation_end(code);
    const bool update = e.real_mode != 0;
    stddisk* d = h->disk;
    switch (code) {
    case DA_ACTIVE:
        h->setActive(update);
        break;
    case DA_HIDE_STATE:
        setEntryState(h, uint32_t(a), update);
        assignDriveLettersOf(d);
        break;
    case DA_TABLE_SLOT:
        moveEntry(h, unsigned(a), update);
        assignDriveLettersOf(d);
        break;
    case DA_PARTITION_TYPE:
        setEntryType(h, uint8_t(a), update);
        assignDriveLettersOf(d);
        break;
    case DA_DRIVE_LETTER:
        h->setVolumeLetter(displayOptions().letter_set & 7, is_drive_letter(a) ? uint8_t(a) : NO_LETTER,
                           update);
        break;
    case DA_VOLUME_LABEL: {
        fs_info* fi = fs_info_of(h);
        std::memcpy(fi->params.label, reinterpret_cast<const uint8_t*>(a), 64);
        fi->params.label_given = 1;
        bool ok = true;
        if (e.real_mode) {
            if (!fi->analysed) {
                set_error(DA_ERR_LABEL);
                ok = false;
            } else {
                uint8_t changed = 0;
                resizer::partition_info info = fi->analysed->info;
                resizer::coded_message m = resizer::SetVolumeLabel(info, fi->params, changed);
                if (m) {
                    set_error(DA_ERR_LABEL);
                    e.last_message = m;
                    if (resizer::MessageCode(m) != resizer::FS_CODE_CANCELLED)
                        da_invoke_message(d->id(), h->id(), 0, resizer::MessageCode(m), resizer::MessageText(m), 0);
                    ok = false;
                }
            }
        }
        if (ok) std::memcpy(fi->info.label, fi->params.label, 64);
        break;
    }
    }
    if (e.real_mode && code != DA_DRIVE_LETTER && code != DA_VOLUME_LABEL) write_tables_of(d);
    if (e.estimate_mode) schedule_add(code, std::move(before), take_snapshot(h), a, 0);
    return 0;
}

uint64_t execute_delete_partition(bool quiet) {
    auto& e = engine();
    holder* h = current_holder();
    // The pending new partition (also one not placed yet, while nothing is selected) goes with its
    // operation: nothing of it is carried out later.
    const bool new_partition = pending_active() && is_pending_new_partition(h);
    if (!new_partition && (!h || !h->isPartition())) {
        set_error(DA_ERR_NO_PARTITION);
        return 0;
    }
    if (h && !h->disk->writable()) {
        set_error(DA_ERR_READ_ONLY);
        return 0;
    }
    std::unique_ptr<holder_snapshot> before;
    bool steps = !new_partition;
    if (new_partition) {
        before = pending_drop_new_partition(steps);
        if (!h) return 0;
    } else if (pending_active() && pending().source == h) {
        // The operation copies this partition: it is carried out (or scheduled) before the source goes.
        pending_end();
        if (e.last_error) return 0;
    }
    if (!quiet && !e.direct_mode && !h->lockVolume(VOLUME_LOCK_QUIET)) {
        set_error(DA_ERR_LOCK_FAILED);
        return 0;
    }
    schedule_step* step = nullptr;
    if (e.estimate_mode && !quiet && steps)
        step = schedule_add(DA_DELETE_PARTITION, before ? std::move(before) : take_snapshot(h), nullptr, 0, 0);
    if (e.real_mode) {
        if (!quiet) {
            da_invoke_operation_end(DA_DELETE_PARTITION);
            begin_run_step({DA_DELETE_PARTITION, h->disk->id(), h->first_sector, 0});
        }
        if (fs_info* fi = fs_info_of(h)) fi->analysed = nullptr;
    }
    stddisk* d = h->disk;
    const uint64_t deleted_first = h->first_sector;
    const bool in_root = h->isPrimary();
    const unsigned own_slot = h->entry_index;
    const std::array<mbr_entry, 4> root_before = mbrEntriesOf(d);
    h->releaseLetterBit();
    select_holder(nullptr);
    h->removeEntry(e.real_mode && !quiet, e.real_mode != 0, nullptr); // deletes h
    assignDriveLettersOf(d);
    if (step) note_mbr_changes(*step, d, root_before, in_root ? 1u << own_slot : 0u, in_root, !in_root);
    if (e.real_mode && !quiet) {
        // The disk's record keeps how the step ended: a table put back after a failed one is no delete.
        const bool written = write_tables_of(d);
        d->writeRecord().stepEnded(
            {uint32_t(e.run_steps.size()), DA_DELETE_PARTITION, deleted_first, written && !e.last_error, {}});
    }
    rebuildDisplayList();
    return 0;
}

uint64_t execute_user_operation(uint64_t id) {
    auto& e = engine();
    const uint64_t serial = journal_replayed_serial();
    uint64_t value = id;
    if (e.estimate_mode) {
        uint64_t current = e.user_operation_value, new_value = id, op_id = id;
        const uint64_t work = da_invoke_user_operation_work(serial, &current, &new_value, &op_id);
        if (FXQUserDAOperation* o = findOperation(op_id)) o->foresee();
        holder* h = current_holder();
        stddisk* d = current_disk();
        schedule_step* step = schedule_add(DA_USER_OPERATION, take_snapshot(main_table(d)), take_snapshot(h), 0, 0);
        step->duration_us = work;
        step->user_value_before = e.user_operation_value;
        step->user_value_after = new_value;
        value = new_value;
    } else if (e.real_mode) {
        da_invoke_operation_end(DA_USER_OPERATION);
        const stddisk* d = current_disk();
        begin_run_step({DA_USER_OPERATION, d ? d->id() : 0, 0, id});
        uint64_t op_id = id;
        // Without a run hook nobody can carry the operation out: that is a failure, never a step
        // that "succeeded" without writing anything.
        const bool done = da_get_run_user_operation_hook() &&
                          da_invoke_run_user_operation(serial, e.user_operation_value, &op_id);
        // The disk's record keeps how the step ended, as the operation returned it.
        if (stddisk* on = find_disk_by_id(d ? d->id() : 0))
            on->writeRecord().stepEnded({uint32_t(e.run_steps.size()), DA_USER_OPERATION, 0, done, {}});
        if (!done) {
            set_error(DA_ERR_USER_OPERATION);
            return 0;
        }
    }
    e.user_operation_value = value;
    return 0;
}
