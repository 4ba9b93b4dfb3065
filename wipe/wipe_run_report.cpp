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
        p.shown_old = sector_set();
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
        p.shown_old = p.unconfirmed.without(p.unconfirmed.without(r.shownOther(tag)));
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

// What the disk's record holds of one run step's own writes.
struct step_writes {
    bool began = false;
    bool returned_done = true; // as its operation returned it, where it told
    bool wrote = false;        // the device took a write of it
    sector_set failed;         // skipped, or read back without the bytes written
    sector_set unsettled;      // taken, but neither a flush nor a read-back confirmed them
    uint64_t failed_flushes = 0;
    uint64_t fs_sectors = 0, outside_sectors = 0; // as the step's outcome tells them
};

step_writes writes_of_step(uint32_t step, uint32_t disk_id) {
    step_writes w;
    const stddisk* d = find_disk_by_id(disk_id);
    if (!step || !d) return w;
    w.began = true;
    const write_record& r = d->writeRecord();
    for (const step_outcome& o : r.steps())
        if (o.step == step) {
            w.returned_done = o.done;
            w.fs_sectors = o.fs_sectors;
            w.outside_sectors = o.outside_sectors;
        }
    const write_tag tag{step, 0};
    w.wrote = r.stepWrote(step);
    w.failed = r.skippedSectors(tag, true);
    w.failed.add(r.shownOther(tag, true));
    w.unsettled = r.unconfirmed(tag, true);
    w.unsettled.add(r.pending(tag, true));
    w.unsettled = w.unsettled.without(w.failed);
    w.failed_flushes = r.failedFlushes(step);
    return w;
}

// The run's step (numbered as the records number them) of the step after the area's wipe; 0 when
// it did not begin. The last such step counts.
uint32_t after_step_of(const wipe_plan_area& p) {
    if (p.after == after_wipe_step::erase_signature)
        return run_step_of(DA_USER_OPERATION, p.disk_id, p.after_operation_id);
    uint32_t step = 0;
    const std::vector<da_run_step>& steps = da_run_steps();
    for (size_t i = 0; i < steps.size(); ++i) {
        const da_run_step& s = steps[i];
        if (s.code == DA_USER_OPERATION || s.code == DA_WIPE_DISK || s.disk_id != p.disk_id ||
            s.first_sector != p.partition_first)
            continue;
        if ((s.code == DA_DELETE_PARTITION) == (p.after == after_wipe_step::remove)) step = uint32_t(i + 1);
    }
    return step;
}

// Whether the step after the wipe was done, from its own writes as the disk's record holds them:
// done when it returned success and every write it made is confirmed on the medium. A write of it
// that failed leaves it undone (a format whose boot sector could not be written left no file
// system, a delete whose table could not be written left the partition), and writes all taken but
// not confirmed leave it unsure, never done.
void judge_after_step(const wipe_plan_area& p, wipe_after_report& after) {
    const step_writes w = writes_of_step(after_step_of(p), p.disk_id);
    if (!w.began) return;
    if (!w.failed.empty()) {
        after.failed_sectors = w.failed.size();
        after.failed_sector = w.failed.runs().begin()->first;
        return;
    }
    if (!w.returned_done) {
        // Every write taken and none failed: only the step's own closing flush can have failed it.
        if (w.failed_flushes && w.wrote) after.unconfirmed = after.flush_failed = true;
        return;
    }
    if (!w.unsettled.empty()) {
        after.unconfirmed = true;
        return;
    }
    // A delete writes its table; a format its file system; an erase may find nothing left to erase.
    after.done = w.wrote || p.after == after_wipe_step::erase_signature;
    after.fs_sectors = w.fs_sectors;
    after.outside_sectors = w.outside_sectors;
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
        wipe_area_report a{p.name,        p.disk_id, p.first,     p.count,
                           p.sector_size, p.passes,  p.own_first, p.own_count};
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
            s.areas.push_back({FXWString(), r.disk_id, r.first, r.count, d ? d->sectorSize() : 512, r.passes,
                               r.first, r.count});
            s.areas.back().sectors = r.sectors;
            write_passes_from_record(s.areas.back(),
                                     run_step_of(DA_USER_OPERATION, r.disk_id, r.operation_id));
            every_wipe_ended = every_wipe_ended && wipe_went_to_its_end(r.outcome);
        }
    const std::vector<wipe_plan_area>& plan = wipe_run_plan();
    for (size_t i = 0; i < plan.size(); ++i) {
        const wipe_plan_area& p = plan[i];
        if (p.after == after_wipe_step::none) continue;
        wipe_after_report after{p.after, p.name, p.disk_id, p.partition_first, after_step_of(p) != 0, false};
        after.sector_size = p.sector_size;
        if (every_wipe_ended && p.after != after_wipe_step::not_formatted) judge_after_step(p, after);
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
        s.disk_sectors.push_back({disk_id, disk_number_of(disk_id), std::move(sectors), {}, {}, {}});
    std::stable_sort(
        s.disk_sectors.begin(), s.disk_sectors.end(),
        [](const wipe_disk_sectors& a, const wipe_disk_sectors& b) { return a.disk_number < b.disk_number; });
}

} // namespace

wipe_last_word lastWordOf(const std::vector<wipe_pass_reach>& passes) {
    auto both = [](const sector_set& a, const sector_set& b) { return a.without(a.without(b)); };
    wipe_last_word w;
    sector_set written; // by some pass so far
    for (const wipe_pass_reach& p : passes) {
        if (p.verify) continue;
        // What the pass reached, it has the word on: earlier passes' words there no longer hold.
        sector_set reached = p.covered;
        reached.add(p.skipped);
        w.never_written = w.never_written.without(reached);
        w.earlier_pass = w.earlier_pass.without(reached);
        w.unconfirmed = w.unconfirmed.without(reached);
        w.shown_old = w.shown_old.without(reached);
        const sector_set skipped = p.skipped.without(p.covered);
        w.earlier_pass.add(both(skipped, written));
        w.never_written.add(skipped.without(written));
        w.unconfirmed.add(p.unconfirmed);
        w.shown_old.add(both(p.shown_old, p.unconfirmed));
        written.add(p.covered);
    }
    return w;
}

const char* run_result_name(run_result r) {
    switch (r) {
    case run_result::success:
        return "success";
    case run_result::failure:
        return "failure";
    case run_result::cancelled:
        return "cancelled";
    case run_result::incomplete:
        return "incomplete";
    }
    return "failure";
}

run_summary summarize_run() {
    run_summary s;
    s.last_error = uint32_t(da_query(DA_LAST_ERROR));
    s.message_code = uint8_t(da_query(DA_LAST_MESSAGE_CODE));
    if (const char* text = reinterpret_cast<const char*>(da_query(DA_LAST_MESSAGE_TEXT));
        text && s.message_code)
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
        case wipe_outcome::cancelled:
            cancelled = true;
            break;
        case wipe_outcome::aborted:
        case wipe_outcome::refused:
        case wipe_outcome::not_run:
            failed = true;
            break;
        case wipe_outcome::done:
            break;
        default:
            short_of_done = true;
            break;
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
    } else if (failed)
        s.result = run_result::failure;
    else if (short_of_done)
        s.result = run_result::incomplete;
    else
        s.result = run_result::success;
    gather_disk_sectors(s);
    tell_areas(s);
    // What the record could not confirm of the write passes is short of done too: a disk that
    // drops writes after an error answers them as done (disks/write_record.h).
    // Each sector as the last pass that reached it left it: one an earlier pass wrote and a later
    // one skipped holds the earlier pass's bytes, not what it held before the run.
    for (const wipe_area_report& a : s.areas) {
        const wipe_last_word w = lastWordOf(a.passes);
        for (wipe_disk_sectors& d : s.disk_sectors) {
            if (d.disk_id != a.disk_id) continue;
            d.unconfirmed.add(w.unconfirmed.without(d.sectors.unwritten));
            d.shown_old.add(w.shown_old.without(d.sectors.unwritten));
            d.earlier_pass.add(w.earlier_pass);
        }
        if (!w.unconfirmed.empty() && s.result == run_result::success) s.result = run_result::incomplete;
    }
    // A sector a later pass wrote after an earlier one skipped it is no unwritten one of its disk.
    for (const wipe_area_report& a : s.areas) {
        const wipe_last_word w = lastWordOf(a.passes);
        sector_set rewritten;
        for (const wipe_pass_reach& p : a.passes)
            if (!p.verify) rewritten.add(p.skipped);
        rewritten = rewritten.without(w.never_written).without(w.earlier_pass);
        for (wipe_disk_sectors& d : s.disk_sectors)
            if (d.disk_id == a.disk_id) d.sectors.unwritten = d.sectors.unwritten.without(rewritten);
    }
    for (wipe_table_report& t : s.tables)
        t.disk_number = disk_number_of(t.disk_id);
    // A file system laid down smaller than its partition leaves sectors outside it: no plain success.
    for (const wipe_after_report& a : s.after)
        if (a.outside_sectors && s.result == run_result::success) s.result = run_result::incomplete;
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
