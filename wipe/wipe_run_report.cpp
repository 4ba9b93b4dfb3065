#include "wipe/wipe_run_report.h"

#include <algorithm>
#include <map>

#include "disks/computer.h"
#include "disks/engine/da.h"
#include "disks/engine/da_codes.h"
#include "disks/write_record.h"
#include "fsengine/generic/coded_message.h"
#include "wipe/volume_signature_erase.h"

std::vector<wipe_run_record>& wipe_run_records() {
    static std::vector<wipe_run_record> records;
    return records;
}

std::vector<wipe_plan_area>& wipe_run_plan() {
    static std::vector<wipe_plan_area> plan;
    return plan;
}

namespace {

bool wipe_went_to_its_end(wipe_outcome outcome) {
    switch (outcome) {
    case wipe_outcome::done:
    case wipe_outcome::done_with_skips:
    case wipe_outcome::done_unverified:
    case wipe_outcome::done_with_mismatches:
        return true;
    default:
        return false;
    }
}

// Whether the disk, as the engine read it back after the run, holds a partition that starts at
// first, and the kind of file system found in it.
bool partition_found(uint32_t disk_id, uint64_t first, int32_t& kind, uint64_t* message = nullptr) {
    da_execute(DA_PUSH, DA_PUSH_MARKER);
    da_execute(DA_PUSH, DA_NO_JOURNAL);
    da_execute(DA_NO_JOURNAL, 1);
    da_execute(DA_PUSH, DA_DISK_ID);
    da_execute(DA_PUSH, DA_HOLDER);
    da_execute(DA_DISK_ID, disk_id);
    bool found = false;
    if (da_query(DA_DISK_ID) == disk_id) {
        da_execute(DA_SELECT_AT_SECTOR, first);
        found = da_query(DA_HOLDER) && da_query(DA_IS_PARTITION) && da_query(DA_START_SECTOR) == first;
        if (found) kind = int32_t(da_query(DA_FS_KIND));
        if (found && message) *message = da_query(DA_FS_MESSAGE_CODE);
    }
    da_execute(DA_POP, DA_PUSH_MARKER);
    return found;
}

// Whether the run began the step that was to follow the area's wipe.
bool after_step_began(const wipe_plan_area& p) {
    for (const da_run_step& step : da_run_steps()) {
        if (p.after == after_wipe_step::erase_signature) {
            if (step.code == DA_USER_OPERATION && step.user_operation_id == p.after_operation_id) return true;
        } else if (step.code != DA_USER_OPERATION && step.disk_id == p.disk_id &&
                   step.first_sector == p.partition_first &&
                   (step.code == DA_DELETE_PARTITION) == (p.after == after_wipe_step::remove)) {
            return true;
        }
    }
    return false;
}

// The run's step, numbered as the disks' records number it, that began with the code on the disk
// (and the user operation, for a wipe); 0 when none did. The last such step counts.
uint32_t run_step_of(uint32_t code, uint32_t disk_id, uint64_t user_operation_id) {
    uint32_t found = 0;
    const std::vector<da_run_step>& steps = da_run_steps();
    for (size_t i = 0; i < steps.size(); ++i) {
        const da_run_step& step = steps[i];
        if (step.code != code) continue;
        if (code == DA_USER_OPERATION ? step.user_operation_id == user_operation_id : step.disk_id == disk_id)
            found = uint32_t(i + 1);
    }
    return found;
}

// The write passes of an area as its disk's record holds them: what the device took (confirmed or
// not), what was skipped, and what no flush confirmed. A pass the record knows nothing of wrote
// nothing, whatever the wipe counted.
void write_passes_from_record(wipe_area_report& a, uint32_t step) {
    const stddisk* d = find_disk_by_id(a.disk_id);
    for (size_t i = 0; i < a.passes.size(); ++i) {
        wipe_pass_reach& p = a.passes[i];
        if (p.verify) continue;
        p.covered = sector_set();
        p.skipped = sector_set();
        p.unconfirmed = sector_set();
        if (!d || step == 0) continue;
        const write_record& r = d->writeRecord();
        const write_tag tag{step, uint32_t(i + 1)};
        sector_set not_settled = r.unconfirmed(tag);
        not_settled.add(r.pending(tag));
        sector_set written = r.confirmed(tag);
        written.add(not_settled);
        p.covered = written.within(a.first, a.count);
        p.unconfirmed = not_settled.within(a.first, a.count);
        p.skipped = r.skippedSectors(tag).within(a.first, a.count).without(p.covered);
    }
}

// The table step before a whole disk's wipe, as the disk's record tells it.
void tell_table_step(run_summary& s, wipe_area_report& a, const wipe_plan_area& p) {
    a.table = p.table;
    if (p.table == table_step::none) return;
    const uint32_t step = run_step_of(DA_WIPE_DISK, p.disk_id, 0);
    const stddisk* d = find_disk_by_id(p.disk_id);
    if (!step || !d || !d->writeRecord().stepWrote(step)) return;
    const write_record& r = d->writeRecord();
    wipe_table_report t{p.disk_id, 0, p.table, false, false};
    t.written = !r.confirmed({step, 0}, true).empty();
    t.unconfirmed = !r.unconfirmed({step, 0}, true).empty() || !r.pending({step, 0}, true).empty() ||
                    !r.skippedSectors({step, 0}, true).empty();
    // A table written back as the sector held it changed nothing, confirmed or not.
    sector_set wrote = r.confirmed({step, 0}, true);
    wrote.add(r.unconfirmed({step, 0}, true));
    wrote.add(r.pending({step, 0}, true));
    t.unchanged = r.skippedSectors({step, 0}, true).empty() && !wrote.empty() &&
                  wrote.without(r.unchanged({step, 0}, true)).empty();
    a.table_written = true;
    a.table_unchanged = t.unchanged;
    s.tables.push_back(t);
}

// A format is done only when its step returned success with every write it made on the disk,
// confirmed, and the engine's analysis of the partition now finds the planned kind with nothing
// to say about it: a kind read back alone may be the old file system under a boot sector that
// could not be written, or a new one cut short.
bool format_done(const wipe_plan_area& p, bool* unconfirmed = nullptr) {
    uint32_t step = 0;
    const std::vector<da_run_step>& steps = da_run_steps();
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].code != DA_USER_OPERATION && steps[i].code != DA_DELETE_PARTITION &&
            steps[i].code != DA_WIPE_DISK && steps[i].disk_id == p.disk_id &&
            steps[i].first_sector == p.partition_first)
            step = uint32_t(i + 1);
    const stddisk* d = find_disk_by_id(p.disk_id);
    if (!step || !d) return false;
    const write_record& r = d->writeRecord();
    bool returned_done = false;
    for (const step_outcome& o : r.steps())
        if (o.step == step) returned_done = o.done;
    if (!returned_done || !r.skippedSectors({step, 0}, true).empty()) return false;
    // Every write taken but not confirmed: what the engine reads back may come from the system's
    // cache, not from the medium.
    if (!r.unconfirmed({step, 0}, true).empty() || !r.pending({step, 0}, true).empty()) {
        if (unconfirmed) *unconfirmed = true;
        return false;
    }
    int32_t kind = 0;
    uint64_t message = 0;
    return partition_found(p.disk_id, p.partition_first, kind, &message) && kind == p.fs_kind && message == 0;
}

// Each chosen area with how far its wipe went, and whether each step after the wipes began and was
// done. A step after the wipes runs only once every wipe of the run went to its end; then the disk
// tells: a deleted partition is gone, a formatted one holds a file system of its kind again (the
// wipe left none), an erased signature is no longer in the disk's first sector.
void tell_areas(run_summary& s) {
    const std::vector<wipe_run_record>& records = wipe_run_records();
    std::vector<bool> told(records.size(), false);
    bool every_wipe_ended = true;
    for (const wipe_plan_area& p : wipe_run_plan()) {
        wipe_area_report a{p.name, p.disk_id, p.first, p.count, p.sector_size, p.passes, p.own_first, p.own_count};
        bool ended = false;
        for (size_t i = 0; i < records.size(); ++i) {
            if (told[i] || records[i].operation_id != p.operation_id) continue;
            told[i] = true;
            if (!records[i].passes.empty()) a.passes = records[i].passes;
            a.sectors = records[i].sectors;
            ended = wipe_went_to_its_end(records[i].outcome);
            break;
        }
        write_passes_from_record(a, run_step_of(DA_USER_OPERATION, p.disk_id, p.operation_id));
        tell_table_step(s, a, p);
        every_wipe_ended = every_wipe_ended && ended;
        s.areas.push_back(std::move(a));
    }
    for (size_t i = 0; i < records.size(); ++i)
        if (!told[i]) {
            const wipe_run_record& r = records[i];
            const stddisk* d = find_disk_by_id(r.disk_id);
            s.areas.push_back(
                {FXWString(), r.disk_id, r.first, r.count, d ? d->sectorSize() : 512, r.passes, r.first, r.count});
            s.areas.back().sectors = r.sectors;
            write_passes_from_record(s.areas.back(), run_step_of(DA_USER_OPERATION, r.disk_id, r.operation_id));
            every_wipe_ended = every_wipe_ended && wipe_went_to_its_end(r.outcome);
        }
    const std::vector<wipe_plan_area>& plan = wipe_run_plan();
    for (size_t i = 0; i < plan.size(); ++i) {
        const wipe_plan_area& p = plan[i];
        if (p.after == after_wipe_step::none) continue;
        wipe_after_report after{p.after, p.name, p.disk_id, p.partition_first, after_step_began(p), false};
        if (every_wipe_ended) {
            int32_t kind = 0;
            switch (p.after) {
            case after_wipe_step::remove: after.done = !partition_found(p.disk_id, p.partition_first, kind); break;
            case after_wipe_step::format: after.done = format_done(p, &after.unconfirmed); break;
            case after_wipe_step::erase_signature:
                after.done = volumeSignatureErased(p.disk_id, p.signature);
                break;
            default: break;
            }
        }
        // What a format began to write lies over sectors the wipe had checked.
        if (p.after == after_wipe_step::format && after.begun) s.areas[i].formatted_over = true;
        s.after.push_back(std::move(after));
    }
}

// The number the user sees of the disk with the id; 0 when it is gone.
uint32_t disk_number_of(uint32_t disk_id) {
    da_execute(DA_PUSH, DA_PUSH_MARKER);
    da_execute(DA_PUSH, DA_NO_JOURNAL);
    da_execute(DA_NO_JOURNAL, 1);
    da_execute(DA_PUSH, DA_DISK_ID);
    da_execute(DA_DISK_ID, disk_id);
    const uint32_t number = da_query(DA_DISK_ID) == disk_id ? uint32_t(da_query(DA_DISK_NUMBER)) : 0;
    da_execute(DA_POP, DA_PUSH_MARKER);
    return number;
}

// The sectors each disk's wipes did not leave as planned, in the order of the disks' numbers.
void gather_disk_sectors(run_summary& s) {
    std::map<uint32_t, wipe_sectors> by_disk;
    for (const wipe_run_record& r : wipe_run_records()) {
        wipe_sectors& d = by_disk[r.disk_id];
        d.unwritten.add(r.sectors.unwritten);
        d.unread.add(r.sectors.unread);
        d.different.add(r.sectors.different);
        d.unchecked.add(r.sectors.unchecked);
    }
    for (auto& [disk_id, sectors] : by_disk)
        s.disk_sectors.push_back({disk_id, disk_number_of(disk_id), std::move(sectors), sector_set()});
    std::stable_sort(s.disk_sectors.begin(), s.disk_sectors.end(),
                     [](const wipe_disk_sectors& a, const wipe_disk_sectors& b) {
                         return a.disk_number < b.disk_number;
                     });
}

} // namespace

const char* run_result_name(run_result r) {
    switch (r) {
    case run_result::success: return "success";
    case run_result::failure: return "failure";
    case run_result::cancelled: return "cancelled";
    case run_result::incomplete: return "incomplete";
    }
    return "failure";
}

run_summary summarize_run() {
    run_summary s;
    s.last_error = uint32_t(da_query(DA_LAST_ERROR));
    s.message_code = uint8_t(da_query(DA_LAST_MESSAGE_CODE));
    if (const char* text = reinterpret_cast<const char*>(da_query(DA_LAST_MESSAGE_TEXT)); text && s.message_code)
        s.message = text;
    // What the stop cut short, not whether the flag is set: a stop confirmed after the last step
    // ended leaves a finished run.
    bool cancelled = da_run_stopped() || s.message_code == resizer::FS_CODE_CANCELLED;
    bool failed = s.last_error != 0;
    bool short_of_done = false;
    bool check_stopped = false, all_written = true;
    for (const wipe_run_record& r : wipe_run_records()) {
        all_written = all_written && r.every_pass_written;
        check_stopped = check_stopped || (r.outcome == wipe_outcome::cancelled && r.every_pass_written);
        s.counts.skipped_writes += r.counts.skipped_writes;
        s.counts.skipped_flushes += r.counts.skipped_flushes;
        s.counts.unverified += r.counts.unverified;
        s.counts.mismatched += r.counts.mismatched;
        switch (r.outcome) {
        case wipe_outcome::cancelled: cancelled = true; break;
        case wipe_outcome::aborted:
        case wipe_outcome::refused:
        case wipe_outcome::not_run: failed = true; break;
        case wipe_outcome::done: break;
        default: short_of_done = true; break;
        }
    }
    auto add = [&s](const io_skip_counts& k) {
        s.skipped.read += k.read;
        s.skipped.write += k.write;
        s.skipped.verify += k.verify;
    };
    // Each sector once, whichever transfers and passes skipped it; a flush is no sector.
    auto distinct = [](const stddisk* d, uint64_t first, uint64_t count, sector_set& into) {
        for (const stddisk::skip_run& r : d->skipped_runs_in(first, count))
            if (r.op != DISK_FLUSH) into.add(r.first, r.count);
    };
    if (wipe_run_records().empty()) {
        for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d)) {
            add(d->skipped_sectors());
            s.skipped.flush += d->skipped_sectors().flush;
            sector_set skipped;
            distinct(d, 0, UINT64_MAX, skipped);
            s.skipped_sector_count += skipped.size();
        }
    } else {
        // Only the sectors the wipes were asked to work on count: a sector another partition's
        // analysis could not read is no part of what the user chose, and the answer given to that
        // question must not turn a clean wipe into an incomplete one. Each sector counts once,
        // however many wipes of the run went over it.
        std::map<uint32_t, std::vector<std::pair<uint64_t, uint64_t>>> ranges; // disk id -> first, end
        for (const wipe_run_record& r : wipe_run_records())
            if (r.count) ranges[r.disk_id].emplace_back(r.first, r.first + r.count);
        for (auto& [disk_id, list] : ranges) {
            stddisk* d = find_disk_by_id(disk_id);
            if (!d) continue;
            // A flush stands for everything written to the disk, not for one sector.
            s.skipped.flush += d->skipped_sectors().flush;
            std::sort(list.begin(), list.end());
            sector_set skipped;
            uint64_t first = list.front().first, end = list.front().second;
            for (const auto& [f, e] : list) {
                if (f > end) {
                    add(d->skipped_sectors_in(first, end - first));
                    distinct(d, first, end - first, skipped);
                    first = f;
                }
                end = std::max(end, e);
            }
            add(d->skipped_sectors_in(first, end - first));
            distinct(d, first, end - first, skipped);
            s.skipped_sector_count += skipped.size();
        }
    }
    if (s.counts.skipped_writes || s.counts.skipped_flushes || s.counts.unverified || s.counts.mismatched ||
        s.skipped.total())
        short_of_done = true;
    if (cancelled) {
        s.result = run_result::cancelled;
        s.only_check_stopped = check_stopped && all_written;
    }
    else if (failed)
        s.result = run_result::failure;
    else if (short_of_done)
        s.result = run_result::incomplete;
    else
        s.result = run_result::success;
    gather_disk_sectors(s);
    tell_areas(s);
    // What the record could not confirm of the write passes is short of done too: a disk that
    // drops writes after an error answers them as done (disks/write_record.h).
    for (const wipe_area_report& a : s.areas)
        for (const wipe_pass_reach& p : a.passes) {
            if (p.verify || p.unconfirmed.empty()) continue;
            for (wipe_disk_sectors& d : s.disk_sectors)
                if (d.disk_id == a.disk_id) d.unconfirmed.add(p.unconfirmed.without(d.sectors.unwritten));
            if (s.result == run_result::success) s.result = run_result::incomplete;
        }
    for (wipe_table_report& t : s.tables)
        t.disk_number = disk_number_of(t.disk_id);
    s.untouched = true;
    for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d))
        if (d->writeRecord().touched()) s.untouched = false;
    // Only the check was cut short when every write pass is on the disks whole as the records
    // tell it: a sector skipped, or written without a flush to confirm it, is not overwritten.
    for (const wipe_area_report& a : s.areas)
        for (const wipe_pass_reach& p : a.passes)
            if (!p.verify && (!p.skipped.empty() || !p.unconfirmed.empty() || p.covered.size() != a.count))
                s.only_check_stopped = false;
    return s;
}

uint64_t runSectorCount(const run_summary& summary, std::initializer_list<sector_set wipe_sectors::*> kinds) {
    uint64_t n = 0;
    for (const wipe_disk_sectors& d : summary.disk_sectors) {
        sector_set joined;
        for (sector_set wipe_sectors::*kind : kinds)
            joined.add(d.sectors.*kind);
        n += joined.size();
    }
    return n;
}
