// The planner of the pending operation: which free region the new partition goes into, how small and
// how large its file system may be there, where it lies after rounding to the disk's cylinders, and
// what its file system will look like. Run after every change of a parameter.
#include <algorithm>

#include "disks/chs.h"
#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/display_list.h"
#include "disks/engine/engine_state.h"
#include "disks/engine/pending_operation.h"
#include "disks/layout.h"
#include "fsengine/generic/iface.h"
#include "fsengine/generic/kinds.h"

namespace {

struct cylinder_rounding {
    const disk_geometry& g;
    // chsStep on a copy; the sector stays when the step fails.
    uint64_t step(int operation, uint64_t sector) const {
        uint64_t s = sector;
        return chsStep(operation, s, g) ? s : sector;
    }
    bool try_step(int operation, uint64_t& sector) const { return chsStep(operation, sector, g); }
    // A size from start, rounded up (or down) so that the area ends at a cylinder end.
    uint64_t up(uint64_t start, uint64_t size) const {
        if (size == 0) return size;
        uint64_t last = start + size - 1;
        if (!chsStep(6, last, g)) return size;
        return last - start + 1;
    }
    uint64_t down(uint64_t start, uint64_t size) const {
        if (size == 0) return size;
        uint64_t last = start + size - 1;
        if (!chsStep(3, last, g) || last < start) return size;
        return last - start + 1;
    }
};

resizer::fs_parameters plan_parameters(const pending_operation& op) {
    resizer::fs_parameters p = engine().params;
    if (!(p.kind == resizer::FS_KIND_FAT16 && p.cluster_size == 0)) p.big_clusters = 1;
    (void)op;
    return p;
}

// Lays the file system out over (start, size) without touching the disk; the record receives the
// layout. Null on success.
resizer::coded_message lay_out(pending_operation& op, uint64_t start, uint64_t size, bool minimum,
                               resizer::partition_info& out) {
    resizer::ClearPartitionInfo(out);
    out.disk = op.target;
    out.sector_size = op.target->sectorSize();
    out.start = start;
    out.size = size;
    out.cancel_flag = &engine().cancel;
    resizer::fs_parameters p = plan_parameters(op);
    p.minimum_size = minimum;
    fs_cache_record* analysed = op.record->analysed;
    if (!analysed || op.format) return resizer::PlanNewFileSystem(out, p);
    const resizer::partition_info& src = analysed->info;
    const uint8_t asked = p.cluster_size;
    if (src.kind == 0 || p.kind == 0)
        p.cluster_size = asked && asked != src.block_size ? 2 : 0;
    return resizer::PlanFileSystemChange(out, src, p);
}

// A layout the file-system engine refused: the error is set, and its words are kept with the
// operation and as the engine's last message, so that whoever planned it (and a run that meets it)
// can say why. False when the layout was made.
bool refused_layout(pending_operation& op, resizer::coded_message refusal, uint32_t error) {
    if (!refusal) return false;
    op.refusal = refusal;
    engine().last_message = refusal;
    set_error(error);
    return true;
}

// The free regions the new partition may go into, and the one chosen.
holder* choose_region(pending_operation& op, const cylinder_rounding& chs) {
    stddisk* d = op.target;
    std::vector<holder*> candidates;
    for (holder* h = d->holders.head; h; h = h->next) {
        if (!h->isFreeSpace() || h->sector_count == 0) continue;
        uint64_t s = h->first_sector;
        const bool cylinder_inside = chs.try_step(2, s) && s <= h->lastSector();
        if (op.fit_mode || op.primary || cylinder_inside) candidates.push_back(h);
    }
    holder* chosen = nullptr;
    if (!op.requested_start) {
        for (holder* h : candidates)
            if (!chosen || h->sector_count > chosen->sector_count) chosen = h;
    } else {
        const uint64_t a0 = op.requested_start, a1 = op.requested_start + std::max<uint64_t>(op.requested_size, 1);
        for (holder* h : candidates)
            if (h->first_sector < a1 && a0 < h->first_sector + h->sector_count) chosen = h;
    }
    return chosen;
}

// A format (not a resize or move) of the partition the operation was begun on, whose requested
// place is still that partition's own (for a logical partition from its table sector on).
bool formats_in_place(const pending_operation& op, const holder* placed) {
    if (op.kind != PENDING_FORMAT || !placed) return false;
    const uint64_t first =
        placed->isLogical() && placed->parent_table ? placed->parent_table->first_sector : placed->first_sector;
    return op.requested_start == first && op.requested_size == placed->first_sector + placed->sector_count - first;
}

void fit_mode_plan(pending_operation& op, const cylinder_rounding& chs, holder* region) {
    auto& e = engine();
    const uint64_t region_end = region->first_sector + region->sector_count;
    if (!op.requested_start || op.requested_start < op.region_start || op.record->analysed) {
        set_error(DA_ERR_NO_ROOM);
        return;
    }
    uint64_t size = op.requested_size;
    if (size) {
        if (op.requested_start + size > region_end) {
            set_error(DA_ERR_NO_ROOM);
            return;
        }
    } else {
        size = region_end - op.requested_start;
    }
    uint64_t table = op.requested_start;
    const bool logical_possible = chs.try_step(11, table) && table >= op.region_start;
    if (!logical_possible) {
        if (!region_takes_primary(region)) {
            set_error(DA_ERR_NO_SLOT);
            return;
        }
        op.choice_fixed = true;
    }
    if (e.direct_mode || op.choice_fixed) op.primary = !logical_possible;
    op.gap = op.primary ? 0 : op.requested_start - table;
    if (e.direct_mode && op.fit_mode == 2) return;
    // What lies there now: a file system that was left on the disk when its partition went.
    auto found = std::make_unique<fs_cache_record>();
    resizer::partition_info& info = found->info;
    resizer::ClearPartitionInfo(info);
    info.disk = op.target;
    info.sector_size = op.target->sectorSize();
    info.start = op.requested_start;
    info.size = size;
    info.probe = 1;
    info.cancel_flag = &e.cancel;
    resizer::coded_message m = resizer::AnalyseFileSystem(info);
    if (m) {
        info.message = m;
        const uint8_t code = resizer::MessageCode(m);
        if (code >= 1 && code <= 6) info.kind = 0;
    }
    if (info.kind && !m) {
        size = chs.up(op.requested_start, info.fs_size ? info.fs_size : size);
        info.size = size;
    }
    fs_cache_record* entered = fs_cache_insert(std::move(found));
    op.record->analysed = entered;
    op.record->info = entered->info;
    op.planned = entered->info;
    op.planned.start = op.requested_start;
    op.planned.size = size;
    op.fs_start = op.requested_start;
    op.fs_size = size;
    op.new_start = op.fs_start - op.gap;
    op.new_size = size + op.gap;
    op.type = 0;
    e.params.kind = entered->info.kind;
    op.result_valid = op.result_applied = true;
    if (e.direct_mode) {
        pending_apply();
        if (!entered->info.kind) op.record->analysed = nullptr;
        return;
    }
    if (!e.real_mode) pending_apply();
    pending_end();
}

} // namespace

void pending_recompute() {
    auto& e = engine();
    pending_operation& op = pending();
    op.region_valid = op.bounds_valid = op.result_valid = op.result_applied = false;
    op.region_start = op.region_size = op.smallest = op.largest = op.new_start = op.new_size = 0;
    op.refusal = nullptr;
    op.choice_fixed = true;
    if (e.last_error) return;
    if (!op.record) {
        set_error(DA_ERR_NO_PENDING);
        return;
    }
    if (!op.target) {
        set_error(DA_ERR_NO_ROOM);
        return;
    }
    const cylinder_rounding chs{op.target->geometry()};

    // 1. The region. A placed new partition's own sectors count as free while it is planned again.
    holder* placed = op.new_holder && holder_in_model(op.new_holder) ? op.new_holder : nullptr;
    const bool hide = placed && placed->hide_state == HOLDER_VISIBLE;
    holder* keep_current = current_holder();
    if (hide) {
        placed->setHidden(true);
        rebuildLayoutOf(placed->disk, 0);
    }
    holder* region = op.target->writable() ? choose_region(op, chs) : nullptr;
    uint64_t region_first = 0, region_end = 0;
    bool takes_primary = false, takes_logical = false;
    if (region) {
        region_first = region->first_sector;
        region_end = region->first_sector + region->sector_count;
        takes_primary = region_takes_primary(region);
        takes_logical = region_takes_logical(region);
    }
    if (op.fit_mode && region) {
        // The fit needs the region itself while the new partition is still hidden.
        op.region_start = region_first;
        op.region_size = region_end - region_first;
        op.largest = op.region_size;
        op.choice_fixed = takes_primary != takes_logical;
        op.region_valid = true;
        fit_mode_plan(op, chs, region);
        if (hide && holder_in_model(placed)) {
            placed->setHidden(false);
            rebuildLayoutOf(placed->disk, 0);
        }
        return;
    }
    if (hide) {
        placed->setHidden(false);
        rebuildLayoutOf(placed->disk, 0);
        if (keep_current == placed) select_holder(placed);
    }
    if (!region) {
        set_error(DA_ERR_NO_ROOM);
        return;
    }

    // 2. Region start on the next track (unless at a cylinder start).
    op.region_start = chs.step(5, region_first);
    if (op.region_start >= region_end) op.region_start = region_first;
    op.region_size = region_end - op.region_start;
    op.largest = op.region_size;
    op.choice_fixed = takes_primary != takes_logical;
    if (!takes_primary && !takes_logical && !placed) {
        set_error(DA_ERR_NO_SLOT);
        return;
    }
    // A region that allows only one kind decides it; anything else could not be entered.
    if (op.choice_fixed) op.primary = takes_primary;
    op.region_valid = true;

    // 4. The file system that is carried along is checked first.
    if (op.record->analysed && !op.format && e.params.kind != 0) {
        holder* about = op.source ? op.source : placed;
        resizer::coded_message m = check_file_system(op.record->analysed, about, 0, false);
        if (m || e.cancel.load()) {
            if (m) e.last_message = m;
            set_error(DA_ERR_FS_MESSAGE);
            return;
        }
    }

    // 5. Bounds.
    const uint64_t region_last = region_end - 1;
    uint64_t first_usable = chs.step(2, op.region_start);
    if (first_usable > region_last) first_usable = op.region_start;
    uint64_t s = op.region_start;
    uint64_t gap = 0;
    if (!op.primary) {
        s = chs.step(4, first_usable);
        gap = s - first_usable;
    }
    if (s > region_last) {
        set_error(DA_ERR_FS_LAYOUT);
        return;
    }
    resizer::partition_info laid;
    if (refused_layout(op, lay_out(op, s, region_end - s, true, laid), DA_ERR_FS_LAYOUT)) return;
    uint64_t smallest = chs.up(s, laid.fs_size);
    const uint64_t smallest_unrounded = laid.fs_size + (op.primary ? 0 : gap);
    if (refused_layout(op, lay_out(op, s, region_end - s, false, laid), DA_ERR_FS_LAYOUT)) return;
    const uint64_t largest_raw = laid.fs_size;
    uint64_t largest = chs.up(s, largest_raw);
    uint64_t upper = largest_raw;
    if (e.params.kind == resizer::FS_KIND_FAT16 && !op.no_size_trim && laid.block_size &&
        largest_raw + laid.block_size - 1 < largest) {
        largest = chs.down(s, largest_raw);
        upper = largest;
    }
    uint64_t lower = smallest;
    bool pinned = false;
    if (op.primary) {
        if (lay_out(op, first_usable, region_end - first_usable, true, laid))
            pinned = true;
        else
            lower = chs.up(first_usable, laid.fs_size);
    } else {
        smallest += gap;
        largest += gap;
        upper += gap;
        lower = smallest;
    }
    op.smallest = smallest;
    op.largest = largest;
    op.bounds_valid = true;
    // An area whose file system is not recognised is carried byte for byte: it keeps its size (up to
    // the rounding to cylinders), and another size asked for is refused rather than turned into one
    // the request did not name.
    const fs_cache_record* carried = op.format ? nullptr : op.record->analysed;
    if (carried && (carried->info.kind == 0 || e.params.kind == 0) && op.requested_size &&
        (op.requested_size < smallest_unrounded || op.requested_size > largest)) {
        e.last_message = resizer::FS_MSG_RAW_AREA_RESIZE;
        set_error(DA_ERR_FS_MESSAGE);
        return;
    }

    // 6. Placement.
    uint64_t start = op.requested_start ? op.requested_start : op.region_start;
    uint64_t size = op.requested_size ? op.requested_size : op.region_size;
    for (int round = 0; round < 8; ++round) {
        start = chs.step(1, start);
        if (pinned || start < first_usable || start < op.region_start) {
            start = op.primary ? op.region_start : first_usable;
            pinned = true;
        }
        size = std::min(size, upper);
        size = std::max(size, pinned ? smallest : lower);
        if (!pinned && start + size - 1 > region_last) {
            start = size <= region_end ? region_end - size : 0;
            continue;
        }
        break;
    }
    // Rounding up to a cylinder end must not reach into what follows the region: there the size is
    // rounded down instead, or ends with the region.
    uint64_t rounded = chs.up(start, size);
    if (start + rounded > region_end) {
        rounded = chs.down(start, size);
        if (rounded < (pinned ? smallest : lower) || start + rounded > region_end) rounded = region_end - start;
    }
    size = rounded;
    // A format of a partition where it lies changes only its file system: the entry keeps its first
    // sector, size and slot, wherever they fall on the cylinders (the free region its own space makes
    // is cut to tracks and may be smaller than the partition). Rounding them would move the partition
    // under the wipes queued before the format, whose ranges were taken from its place.
    if (formats_in_place(op, placed)) {
        start = op.requested_start;
        size = op.requested_size;
        gap = placed->first_sector - start;
        op.primary = placed->isPrimary();
    } else if (start < op.region_start || start + size > region_end || size <= gap) {
        set_error(DA_ERR_NO_ROOM);
        return;
    }

    // 7. The file system at its place.
    op.new_start = start;
    op.new_size = size;
    op.gap = gap;
    op.fs_start = start + gap;
    op.fs_size = size - gap;
    resizer::partition_info planned;
    if (refused_layout(op, lay_out(op, op.fs_start, op.fs_size, false, planned), DA_ERR_FS_PLAN)) return;
    if (op.record->analysed && !op.format && e.params.kind == 0 && op.record->analysed->info.kind != 0) {
        planned = op.record->analysed->info;
    }
    planned.disk = op.target;
    planned.start = op.fs_start;
    planned.size = op.fs_size;
    op.planned = planned;
    op.result_valid = op.result_applied = true;
    if (!e.direct_mode && !e.real_mode && !pending_apply()) op.result_valid = op.result_applied = false;
}
