#include "wipe/wipe_queue.h"

#include "disks/engine/da.h"
#include "wipe/algorithm_wipe_operation.h"

namespace {

bool parent_checked(const std::vector<wipe_choice>& checked, const wipe_choice& c) {
    for (const wipe_choice& o : checked)
        if (o.kind == 2 && o.disk_id == c.disk_id) return true;
    return false;
}

void select_in_engine(const wipe_choice& c) {
    if (c.kind == 7 || c.kind == 8) {
        da_execute(DA_PARTITION_ID, c.partition_id);
        return;
    }
    da_execute(DA_DISK_ID, c.disk_id);
    da_execute(DA_SELECT_AT_SECTOR, c.first_sector);
}

void queue_one(WAlgorithm* algorithm, bool partition_only) {
    auto* operation = new AlgorithmWipeOperation(algorithm, partition_only);
    // The engine owns it from here: the delete hook frees it with its journal record.
    operation->setHandle(da_execute(DA_USER_OPERATION, operation->id()));
}

} // namespace

void setJournalMarker(uint64_t marker) {
    da_execute(DA_PUSH, DA_NO_JOURNAL);
    da_execute(DA_NO_JOURNAL, 0);
    da_execute(DA_OPERATION_MARK, marker);
    da_execute(DA_POP, DA_NO_JOURNAL);
}

void rollbackJournal(uint64_t marker) {
    // Undoing needs no journaling switch; saving one would itself enter the journal after the undone
    // group and discard it as a redo part.
    uint64_t d = da_undo_redo_description(false);
    while (d != marker) {
        const uint64_t previous = d;
        da_undo_redo(false, false);
        d = da_undo_redo_description(false);
        if (d == previous) break;
    }
    da_undo_redo(false, false);
}

void queueWipeOperations(const std::vector<wipe_choice>& checked, WAlgorithm* algorithm, after_wipe after) {
    // The marker comes first: the selection saved below enters the journal too, and going back to
    // the marker must take that with the group.
    setJournalMarker(WIPE_JOURNAL_MARKER);
    da_execute(DA_PUSH, DA_PUSH_MARKER);
    for (uint32_t code : {DA_DISK_ID, DA_ORDER_DISK_ID, DA_HOLDER, DA_NO_JOURNAL})
        da_execute(DA_PUSH, code);
    da_execute(DA_NO_JOURNAL, 0);
    for (const wipe_choice& c : checked) {
        if (c.kind >= 1 && c.kind <= 3) {
            da_execute(DA_DISK_ID, c.disk_id);
            da_execute(DA_ORDER_DISK_ID, c.disk_id);
            da_execute(DA_WIPE_DISK, 0);
            queue_one(algorithm, c.kind != 2);
        } else if (c.kind >= 5 && c.kind <= 8) {
            if (parent_checked(checked, c)) continue;
            select_in_engine(c);
            da_execute(DA_ORDER_DISK_ID, c.disk_id);
            queue_one(algorithm, true);
        }
    }
    if (after != after_wipe::nothing)
        for (const wipe_choice& c : checked) {
            if ((c.kind != 7 && c.kind != 8) || parent_checked(checked, c)) continue;
            da_execute(DA_PARTITION_ID, c.partition_id);
            if (after == after_wipe::remove)
                da_execute(DA_DELETE_PARTITION, 0);
            else
                da_execute(DA_FORMAT, da_query(DA_FS_KIND));
        }
    da_execute(DA_POP, DA_PUSH_MARKER);
}
