// Disk-level operations onto the current disk: copying a whole disk partition by partition, and
// copying its table sector. Both follow the engine's modes: planning changes the model, estimate mode
// records schedule steps, real mode acts on the disks.
#include <vector>

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/display_list.h"
#include "disks/drive_letters.h"
#include "disks/engine/engine_state.h"
#include "disks/engine/pending_operation.h"
#include "disks/layout.h"
#include "disks/table_io.h"
#include "disks/vol_handler.h"
#include "fsengine/generic/iface.h"
#include "fsengine/generic/kinds.h"

namespace {

// The step of one partition of a disk copy, as the schedule and the operation-end hook name it.
constexpr uint32_t COPY_PARTITION_STEP = 55;

// The destination of a copy: the current disk, writable; the source: another disk with partition
// tables and the same sector size. Sets the error and answers null when they are not.
stddisk* copy_destination(uint64_t source_id, stddisk*& source) {
    stddisk* d = writable_current_disk();
    if (!d) return nullptr;
    // An id of 0 stands for no source and ends in the same refusal as an id that no disk has.
    source = source_id ? find_disk_by_id(uint32_t(source_id)) : nullptr;
    // Table sectors are copied one for one by sector number through a buffer of the source's
    // sector size, so the two sizes must agree. A disk cannot be its own source, because the
    // destination is cleared before the copy.
    if (!source || source == d || !source->hasTables() || !source->rootTable() ||
        source->sectorSize() != d->sectorSize()) {
        set_error(DA_ERR_OPEN_DISK);
        return nullptr;
    }
    return d;
}

// Ends the pending operation when it targets this disk or takes its source from it, since the
// holders it refers to are about to be removed or replaced. An operation that concerns other disks
// stays open.
void end_pending_on(stddisk* disk) {
    pending_operation& op = pending();
    if (!pending_active()) return;
    // The order of the tests matters: op.source is looked up in the model before its disk is read,
    // because the holder may already have left the model.
    const bool source_there = op.source && holder_in_model(op.source) && op.source->disk == disk;
    if (op.target == disk || source_there) pending_end();
}

// Every partition of the disk leaves the model without a step of its own; nothing is written.
void clear_quietly(stddisk* d) {
    end_pending_on(d);
    holder* keep = current_holder();
    // Each pass searches again from the head of the list, since a deletion can change the list and
    // would make a kept next pointer unreliable.
    for (;;) {
        holder* p = nullptr;
        for (holder* h = d->holders.head; h && !p; h = h->next)
            if (h->isPartition()) p = h;
        if (!p) break;
        select_holder(p);
        // The deletions are internal, so the error word is put back after each one and the caller
        // sees only its own errors.
        const uint32_t error = engine().last_error;
        execute_delete_partition(true);
        engine().last_error = error;
        if (holder_in_model(p)) break; // could not be removed: stop rather than loop
    }
    // The earlier selection may have been one of the deleted partitions; it is restored only if it
    // is still in the model.
    select_holder(keep && holder_in_model(keep) ? keep : nullptr);
    d->setOverlayType(0);
    rebuildLayoutOf(d, WALK_COLLAPSE);
    rebuildDisplayList();
}

// The destination's table tree becomes a copy of the source's (new ids for its partitions).
void copy_structures(stddisk* from, stddisk* to) {
    table_holder** root = to->rootTableRef();
    if (!root) return;
    // The holder list is emptied before the old table tree is deleted, and the layout is rebuilt
    // once the new tree is in place.
    to->clearHolders();
    delete *root;
    *root = copyTree(from->rootTable(), to);
    rebuildLayoutOf(to, 0);
    rebuildDisplayList();
}

// A real-mode failure leaves the destination cleared on the disk too, never half copied.
void clear_on_disk(stddisk* d) {
    clear_quietly(d);
    if (table_holder* root = d->rootTable()) {
        // Emptying the slots and marking the root dirty prepares a table without partitions for
        // write_tables_of. The error word is saved around that write, so the failure that led here
        // stays the one reported.
        for (auto& slot : root->slots)
            slot.clear();
        root->setDirty(true);
    }
    const uint32_t error = engine().last_error;
    write_tables_of(d);
    engine().last_error = error;
}

// Picks a drive letter for the copy and takes it out of the computer's mask, so that the next
// partition gets another one. The source's own letter is preferred if it is still free, otherwise
// the first free letter from C to Z; the answer is 0 when none is left or the disk has no
// computer.
uint8_t letter_for_copy(holder* source, holder* copy) {
    da_computer* c = copy->disk->computer();
    if (!c) return 0;
    uint32_t& mask = c->letter_mask;
    // Bit 0 is C and bit 23 is Z: for 'E' the shift is 2 and the bit is 4. A set bit means the
    // letter is free.
    auto bit = [](uint8_t l) { return uint32_t(1) << (l - 'C'); };
    const uint8_t wanted = c->handler_letter_set < 8 ? source->letter(int(c->handler_letter_set)) : NO_LETTER;
    uint8_t letter = 0;
    if (wanted >= 'C' && wanted <= 'Z' && (mask & bit(wanted)))
        letter = wanted;
    else
        for (uint8_t l = 'C'; l <= 'Z' && !letter; ++l)
            if (mask & bit(l)) letter = l;
    if (letter) mask &= ~bit(letter);
    return letter;
}

// Checks the source's file systems before their contents are copied. The first pass only counts
// them, so that the progress total is known before the first check starts; the second runs the
// checks and stops at a cancel. The counters are zeroed again at the end.
void check_source_file_systems(stddisk* s) {
    auto& counters = da_check_progress();
    counters = {};
    for (holder* h = s->holders.head; h; h = h->next)
        if (fs_info* fi = fs_info_of(h); fi && fi->analysed && needs_check(fi->analysed, h)) ++counters.total;
    for (holder* h = s->holders.head; h; h = h->next) {
        if (engine().cancel.load()) break;
        fs_info* fi = fs_info_of(h);
        if (fi && fi->analysed && needs_check(fi->analysed, h)) check_file_system(fi->analysed, h, 0, true);
    }
    counters = {};
}

} // namespace

// The answer is 0 in every case; success or failure shows only in the error word. The
// destination's model is cleared and given the source's tables first, then the partitions are
// copied, and the table sectors are written last, after all partition contents.
uint64_t execute_copy_disk(uint64_t source_id) {
    auto& e = engine();
    stddisk* source = nullptr;
    stddisk* d = copy_destination(source_id, source);
    if (!d) return 0;
    if (!lockDiskVolumes(source, VOLUME_LOCK_QUIET | VOLUME_LOCK_STOP_ON_FAILURE, nullptr, false)) {
        unlockDiskVolumes(source, 0);
        set_error(DA_ERR_LOCK_FAILED);
        return 0;
    }
    clear_quietly(d);
    end_pending_on(source);
    copy_structures(source, d);
    check_source_file_systems(source);

    resizer::coded_message message = nullptr;
    uint32_t failed_partition = 0;
    struct pair {
        holder* from;
        holder* to;
    };
    std::vector<pair> copied;
    const bool cancelled_before = e.real_mode && e.cancel.load();
    if (!cancelled_before) {
        for (holder* h = source->holders.head; h && !message; h = h->next) {
            if (!h->isPartition()) continue;
            if (e.real_mode && e.cancel.load()) break;
            holder* to = nullptr;
            // The counterpart starts at the same sector and is at least as large. One that already
            // has an analysed record was filled by an earlier round and is passed over.
            for (holder* x = d->holders.head; x && !to; x = x->next) {
                if (!x->isPartition() || x->first_sector != h->first_sector || x->sector_count < h->sector_count)
                    continue;
                if (!fs_info_of(x)) attach_fs_info(x, std::make_shared<fs_info>());
                if (!fs_info_of(x)->analysed) to = x;
            }
            fs_info* from_info = fs_info_of(h);
            fs_cache_record* from_record = from_info ? from_info->analysed : nullptr;
            // Outside real mode nothing is copied, so the planned partition shares the source's
            // record; real mode replaces it with a record of its own below.
            fs_cache_record* result = from_record;
            if (e.real_mode) {
                da_invoke_operation_end(COPY_PARTITION_STEP);
                auto made = std::make_unique<fs_cache_record>();
                resizer::partition_info src;
                resizer::ClearPartitionInfo(src);
                if (from_record) {
                    // Without an analysed record the partition is described by its bare extent,
                    // start and size in sectors, so it is still copied.
                    src = from_record->info;
                } else {
                    src.disk = source;
                    src.sector_size = source->sectorSize();
                    src.start = h->first_sector;
                    src.size = h->sector_count;
                }
                src.cancel_flag = &e.cancel;
                // The target description starts as the source's, with the same start and size, and
                // differs only in its disk and in carrying no message.
                made->info = src;
                made->info.disk = d;
                made->info.message = nullptr;
                resizer::fs_parameters params;
                resizer::ClearFsParameters(params);
                params.kind = from_record && !from_record->info.message ? from_record->info.kind : 0;
                params.keep_boot_sector = 1;
                params.progress = da_get_progress_hook();
                uint8_t changed = 0;
                // A null message means success. Any other ends the loop, and the partition's id is
                // kept for the report.
                message = resizer::ResizeFileSystem(made->info, src, params, changed);
                if (message) {
                    failed_partition = h->id();
                    break;
                }
                result = fs_cache_insert(std::move(made));
            }
            if (to) {
                fs_info* fi = fs_info_of(to);
                fi->analysed = result;
                if (result) {
                    fi->info = result->info;
                    // The shared record may still name the source disk, so the partition's own
                    // description is pointed at the destination.
                    fi->info.disk = d;
                }
                to->obtainVolumeHandler(e.real_mode != 0, nullptr, letter_for_copy(h, to));
            }
            // The pairs are kept until the layout has been rebuilt, so that the schedule's
            // snapshots show the finished destination.
            copied.push_back({h, to});
        }
    }
    rebuildLayoutOf(d, 0);
    rebuildDisplayList();
    if (e.estimate_mode)
        for (const pair& p : copied)
            schedule_add(COPY_PARTITION_STEP, take_snapshot(p.from), take_snapshot(p.to), 0, 0);

    // A cancel seen between two partitions leaves the loop without a message, so the flag has to
    // be read again here before the tables are written.
    const bool cancelled = e.real_mode && e.cancel.load();
    if (!message && !cancelled) {
        const auto areas = diskAreas(source, area_mode::tables);
        if (e.estimate_mode) {
            schedule_add(DA_COPY_DISK, take_snapshot(source->rootTable()), take_snapshot(d->rootTable()),
                         diskAreasTotal(source, area_mode::tables), 0);
        }
        if (e.real_mode) {
            da_invoke_operation_end(DA_COPY_DISK);
            std::vector<uint8_t> sector(source->sectorSize());
            for (const auto& [first, count] : areas) {
                // Each area is a first sector and a count: first 0 with count 63 copies sectors 0
                // to 62. A read that delivers no full sector counts as a failure, like a failed
                // write.
                for (uint64_t s = first; s < first + count && !message; ++s) {
                    uint64_t done = 0;
                    const bool ok = source->io(DISK_READ, s, sector.data(), 1, done) && done == 1 &&
                                    d->write_whole(s, sector.data(), 1);
                    if (!ok) {
                        set_error(DA_ERR_LOCK_FAILED);
                        clear_on_disk(d);
                        unlockDiskVolumes(source, 0);
                        return 0;
                    }
                }
            }
            // The copied sectors can bring the source's signature with them, so the value held in
            // the model is read afresh.
            d->readDiskSignature();
        }
    }
    if (message || cancelled) {
        if (e.real_mode)
            clear_on_disk(d);
        else
            clear_quietly(d);
        if (message) {
            e.last_message = message;
            // A cancelled step is no news to the user, so it sets the error but sends no message
            // to the hook.
            if (resizer::MessageCode(message) != resizer::FS_CODE_CANCELLED)
                da_invoke_message(source->id(), failed_partition, 0, resizer::MessageCode(message),
                                  resizer::MessageText(message), 0);
        }
        set_error(DA_ERR_LOCK_FAILED);
    }
    return 0;
}

// Copies only the tables, no partition contents. Real mode writes sector 0 and rebuilds the model
// by reading the disk; the other modes copy the table tree within the model.
uint64_t execute_copy_table_sector(uint64_t source_id) {
    auto& e = engine();
    stddisk* source = nullptr;
    stddisk* d = copy_destination(source_id, source);
    if (!d) return 0;
    end_pending_on(source);
    // The source's snapshot is taken before the model changes and handed to the schedule at the
    // end, beside the destination's new state.
    std::unique_ptr<holder_snapshot> before = e.estimate_mode ? take_snapshot(source->rootTable()) : nullptr;
    if (e.real_mode) {
        da_invoke_operation_end(DA_COPY_TABLE_SECTOR);
        std::vector<uint8_t> sector(source->sectorSize());
        uint64_t done = 0;
        if (source->io(DISK_READ, 0, sector.data(), 1, done) && done == 1) {
            if (!d->write_whole(0, sector.data(), 1)) {
                set_error(DA_ERR_LOCK_FAILED);
                return 0;
            }
            // The tables are read back from the destination, so the model shows what the disk now
            // holds and not what the source's model says.
            readTables(d);
            d->readDiskSignature();
            rebuildDisplayList();
        }
    } else {
        clear_quietly(d);
        copy_structures(source, d);
    }
    if (e.estimate_mode) schedule_add(DA_COPY_TABLE_SECTOR, std::move(before), take_snapshot(d->rootTable()), 0, 0);
    return 0;
}
