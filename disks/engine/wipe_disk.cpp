#include "disks/engine/wipe_disk.h"

#include <cstring>
#include <memory>

#include "disks/display_list.h"
#include "disks/disk.h"
#include "disks/drive_letters.h"
#include "disks/engine/engine_state.h"
#include "disks/engine/pending_operation.h"
#include "disks/layout.h"
#include "disks/physical_sector_zero.h"
#include "disks/table_io.h"
#include "disks/vol_handler.h"

namespace {

constexpr uint64_t OVERWRITE_BUFFER_BYTES = 0x40000;

holder* first_partition_of(stddisk* d) {
    for (holder* h = d->holders.head; h; h = h->next)
        if (h->isPartition()) return h;
    return nullptr;
}

} // namespace

bool overwrite_disk_range(stddisk* disk, uint64_t first, uint64_t count, uint64_t passes,
                          const std::atomic<uint8_t>& cancel) {
    if (!disk) return false;
    if (count == 0 || passes == 0) return true;
    const uint32_t sector_size = disk->sectorSize();
    uint64_t per_block = OVERWRITE_BUFFER_BYTES / sector_size;
    if (per_block == 0) per_block = 1;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[per_block * sector_size]);
    if (!buffer) return false;
    // The whole disk is overwritten, also the MBR that an overlay hides.
    physical_sector_zero physical(disk);
    // Progress runs over all passes within one range, in halves so that the product stays in range.
    da_invoke_progress(0, count / 2);
    uint8_t pattern = 0x00;
    for (uint64_t pass = 0; pass < passes; ++pass) {
        std::memset(buffer.get(), pattern, per_block * sector_size);
        uint64_t done = 0;
        while (done < count) {
            if (cancel.load()) return true;
            const uint64_t n = std::min(per_block, count - done);
            uint64_t handled = 0;
            if (!disk->io(DISK_WRITE, first + done, buffer.get(), n, handled)) return false;
            done += n;
            const unsigned __int128 position = (unsigned __int128)pass * count + done;
            da_invoke_progress(uint64_t(position / passes / 2), count / 2);
        }
        pattern = uint8_t(~pattern);
    }
    return true;
}

uint64_t execute_wipe_disk(uint64_t passes, bool quiet) {
    auto& e = engine();
    e.last_error = 0;
    stddisk* d = writable_current_disk();
    if (!d) return 0;
    // The lock watches the engine's own cancel flag: a cancel pressed while the volumes are taken
    // stops it.
    if (!e.direct_mode) {
        if (!lockDiskVolumes(d, VOLUME_LOCK_QUIET, &e.cancel, false)) {
            set_error(DA_ERR_LOCK_FAILED);
            return 0;
        }
    }
    std::unique_ptr<holder_snapshot> before =
        e.estimate_mode && !quiet ? take_snapshot(d->rootTable()) : nullptr;
    // What the disk holds now is what the step destroys: the schedule names it.
    std::unique_ptr<disk_contents> contents = e.estimate_mode && !quiet ? take_disk_contents(d) : nullptr;

    // A new partition planned on this disk goes with the rest: the cleared disk must not receive it.
    if (pending_active() && pending().target == d) {
        select_disk(d);
        holder* made = pending().new_holder;
        select_holder(made && holder_in_model(made) ? made : nullptr);
        execute_delete_partition(true);
        if (e.last_error) return 0;
    }
    // Every partition goes, the walk starting afresh after each deletion (a deletion rebuilds the
    // holder list).
    while (holder* h = first_partition_of(d)) {
        select_disk(d);
        select_holder(h);
        execute_delete_partition(true);
        if (e.last_error) return 0;
    }
    // The extended partitions go too. Deleting the last logical partition leaves its extended
    // partition behind (room for new ones); here that link would be written as an extended partition
    // of one sector, the table's only entry and so marked active: neither the table that was there
    // nor an empty one. Entries without sectors, which stand for no holder, go as well.
    if (table_holder* root = d->rootTable()) {
        for (table_entry& slot : root->slots) {
            if (!slot.entry.used() && !slot.child) continue;
            if (slot.child && slot.child->isTable())
                forEachHolder(static_cast<table_holder*>(slot.child), [d](holder* h) { unlinkHolder(d, h); });
            else if (slot.child)
                unlinkHolder(d, slot.child);
            delete slot.child;
            slot.clear();
            root->setDirty(true);
        }
    }
    select_disk(d);
    d->setOverlayType(0);
    // Whatever claimed the disk whole goes with the rest: the disk is cleared and has a table again.
    // A volume beside the table goes as well.
    d->setClaim(DISK_CLAIM_NONE);
    d->setVolumeBesideTable(false);
    rebuildLayoutOf(d, WALK_COLLAPSE);
    assignDriveLettersOf(d);

    if (e.real_mode) {
        if (!quiet) {
            da_invoke_operation_end(DA_WIPE_DISK);
            begin_run_step({DA_WIPE_DISK, d->id(), 0, 0});
        }
        // Clearing the table is the step's one change to the disk: a stop asked for before it
        // leaves the table as it was (the run then reads the disk back), never half cleared.
        if (!quiet && e.cancel.load()) {
            set_error(DA_ERR_LOCK_FAILED);
            return 0;
        }
        if (table_holder* root = d->rootTable()) root->setDirty(true);
        // The wipe of the whole disk that follows writes the table's sector again and tells it if
        // it cannot: a skipped table sector costs only itself here.
        bool tables_written = false;
        {
            skips_told_later wipe_tells_them;
            tables_written = write_tables_of(d);
        }
        if (!tables_written) {
            set_error(DA_ERR_WRITE_FAILED);
            return 0;
        }
        if (!overwrite_disk_range(d, 0, d->sectorCount(), passes, e.cancel)) {
            set_error(DA_ERR_WRITE_FAILED);
            return 0;
        }
        // What sector 0 now holds is the disk's signature as far as the disk layer is concerned. Only
        // a look, which asks nobody: what cannot be written or read back there is the wipe's to name.
        quiet_reads only_looking;
        d->readDiskSignature();
    }
    if (e.estimate_mode && !quiet)
        if (schedule_step* step =
                schedule_add(DA_WIPE_DISK, std::move(before), take_snapshot(d->rootTable()), d->lastSector(), passes))
            step->wiped = std::move(contents);
    rebuildDisplayList();
    return 0;
}
