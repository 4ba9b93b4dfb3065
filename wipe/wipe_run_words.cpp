#include "wipe/wipe_run_words.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "disks/engine/schedule_text.h"
#include "files/formatting.h"

namespace {

// The catalogue's words for a run's end.
enum : int {
    WORDS_FAILED = 441,          // {0} why
    WORDS_STOPPED = 442,         // stopped, nothing more known
    WORDS_STOPPED_AT = 1610,     // {0} step, {1} steps, {2} percent
    WORDS_STOPPED_BEFORE = 1611, // before any step began
    WORDS_CHECK_STOPPED = 1730,  // {0} step, {1} steps, {2} percent
    WORDS_INCOMPLETE = 1731,
    WORDS_UNWRITTEN = 1732, // {0} sectors
    WORDS_UNREAD = 1733,
    WORDS_DIFFERENT = 1734,
    WORDS_UNCHECKED = 1735,
    WORDS_FLUSHES = 1736,
    WORDS_FAILED_IN_ALL = 1737,
    WORDS_DISKS_SKIPPED = 1738,
    AREA_LINE = 1776, // {0} the area, {1} how far its passes went
    AREA_UNTOUCHED = 1777,
    AREA_FIRST_PART = 1778,         // {0} written, {1} the area, {2} sectors written further on
    AREA_EVERY_SECTOR_TIMES = 1779, // {0} passes
    AREA_EVERY_PASS = 1780,         // {0} passes
    AREA_PASS_REACHED = 1781,       // {0} pass, {1} passes, {2} percent, {3} gone over, {4} the area
    AREA_PASSES_NOT_BEGUN = 1782,   // {0} how many, {1} the first, {2} the last
    AREA_CHECK = 1783,              // {0} all, none or part; {1} check, {2} checks, {3} percent, {4}, {5}
    AREA_JOIN = 1784,               // {0}; {1}
    AFTER_STEP = 1785,              // {0} the partition, {1} deleted, kept, formatted or not
    WORDS_STOPPED_IN_STEP = 1786,   // {0} step, {1} steps
    WORDS_FAILED_BECAUSE = 1787,    // {0} why
    SECTOR_COUNT = 1788,            // {0} sectors
};

FXWString words(int number, std::initializer_list<icu::Formattable> arguments = {}) {
    const FXWString pattern = catalogueText(number);
    if (pattern.isEmpty()) return pattern;
    const std::vector<icu::Formattable> values(arguments);
    return format_message(pattern, values.data(), int32_t(values.size()));
}

icu::Formattable count(uint64_t n) {
    return icu::Formattable(int64_t(n));
}

// "part" of the area's "whole" written sectors as two sizes, the whole by the size the area's name
// gives ("own" sectors, without the unused ones beside it that were written too), so that one area
// reads one size; in sectors where the sizes would read the same, or the part reached into the
// unused sectors after the area.
void size_pair(uint64_t part, uint64_t whole, uint64_t own, uint32_t sector_size, FXWString& part_text,
               FXWString& whole_text) {
    if (own == 0 || own > whole) own = whole;
    part_text = format_size(double(part) * sector_size, SIZE_AUTO);
    whole_text = format_size(double(own) * sector_size, SIZE_AUTO);
    if (part != whole && (part_text == whole_text || part > own)) {
        part_text = words(SECTOR_COUNT, {count(part)});
        whole_text = words(SECTOR_COUNT, {count(whole)});
    }
}

// A share in whole percent that reads 100 only when all is done, and 0 only when nothing is.
uint64_t percent(uint64_t part, uint64_t whole) {
    if (whole == 0 || part >= whole) return 100;
    const uint64_t p = uint64_t(static_cast<unsigned __int128>(part) * 100 / whole);
    return p == 0 && part > 0 ? 1 : p == 100 ? 99 : p;
}

void join(FXWString& text, const FXWString& part) {
    if (part.isEmpty()) return;
    text = text.isEmpty() ? part : words(AREA_JOIN, {icu::Formattable(text), icu::Formattable(part)});
}

} // namespace

FXWString areaReachText(const wipe_area_report& area) {
    const uint64_t whole = area.count;
    // The passes in order; after the first one that did not go over every sector, none began.
    uint64_t writes = 0, full_writes = 0, checks = 0, full_checks = 0;
    const wipe_pass_reach* partial = nullptr;
    uint64_t partial_number = 0, partial_check_number = 0;
    for (const wipe_pass_reach& p : area.passes) {
        const uint64_t gone = p.covered.size();
        uint64_t& n = p.verify ? checks : writes;
        ++n;
        if (gone >= whole) {
            ++(p.verify ? full_checks : full_writes);
        } else if (gone > 0 && !partial) {
            partial = &p;
            (p.verify ? partial_check_number : partial_number) = n;
        }
    }
    FXWString part_text, whole_text;
    FXWString text;
    if (full_writes == 0) {
        if (partial && !partial->verify) {
            // The first pass stopped part of the way: from the area's start on, and whatever was
            // already on its way to the disk further on.
            const uint64_t from_start = partial->covered.runFrom(area.first);
            size_pair(from_start, whole, area.own_count, area.sector_size, part_text, whole_text);
            text = words(AREA_FIRST_PART, {icu::Formattable(part_text), icu::Formattable(whole_text),
                                           count(partial->covered.size() - from_start)});
        } else {
            text = words(AREA_UNTOUCHED);
        }
    } else {
        text = full_writes == writes ? words(AREA_EVERY_PASS, {count(writes)})
                                     : words(AREA_EVERY_SECTOR_TIMES, {count(full_writes)});
    }
    uint64_t begun = full_writes;
    if (partial && !partial->verify && full_writes > 0) {
        const uint64_t gone = partial->covered.size();
        size_pair(gone, whole, area.own_count, area.sector_size, part_text, whole_text);
        join(text,
             words(AREA_PASS_REACHED, {count(partial_number), count(writes), count(percent(gone, whole)),
                                       icu::Formattable(part_text), icu::Formattable(whole_text)}));
    }
    if (partial && !partial->verify) ++begun;
    if ((full_writes > 0 || (partial && !partial->verify)) && begun < writes)
        join(text, words(AREA_PASSES_NOT_BEGUN, {count(writes - begun), count(begun + 1), count(writes)}));
    // The checks are told once the writing is done, or when one began.
    if (checks > 0 && (full_writes == writes || full_checks > 0 || (partial && partial->verify))) {
        if (full_checks == checks) {
            join(text, words(AREA_CHECK, {icu::Formattable("all")}));
        } else if (partial && partial->verify) {
            const uint64_t gone = partial->covered.size();
            size_pair(gone, whole, area.own_count, area.sector_size, part_text, whole_text);
            join(text, words(AREA_CHECK, {icu::Formattable("part"), count(partial_check_number),
                                          count(checks), count(percent(gone, whole)),
                                          icu::Formattable(part_text), icu::Formattable(whole_text)}));
        } else if (full_checks == 0) {
            join(text, words(AREA_CHECK, {icu::Formattable("none")}));
        }
    }
    return text;
}

FXWString runAreaLines(const run_summary& summary) {
    FXWString text;
    for (const wipe_area_report& area : summary.areas) {
        text += FXWString("\n");
        text += words(AREA_LINE, {icu::Formattable(area.name), icu::Formattable(areaReachText(area))});
    }
    for (const wipe_after_report& after : summary.after) {
        const char* said = after.step == after_wipe_step::remove ? (after.done ? "deleted" : "kept")
                           : after.step == after_wipe_step::format && after.done ? "formatted"
                                                                                 : "not";
        text += FXWString("\n");
        text += words(AFTER_STEP, {icu::Formattable(after.name), icu::Formattable(said)});
    }
    return text;
}

namespace {

// A run that went to its end with sectors not as planned: one line for each kind of trouble it met,
// each counting distinct sectors (a sector that failed in seven passes is one sector), and then how
// many sectors failed in all, each once whatever lines name it.
FXWString incomplete_run_words(const run_summary& summary) {
    const wipe_sectors& s = summary.sectors;
    FXWString text = words(WORDS_INCOMPLETE);
    int lines = 0;
    auto line = [&](int number, uint64_t n) {
        if (n == 0) return;
        text += FXWString("\n");
        text += words(number, {count(n)});
        ++lines;
    };
    line(WORDS_UNWRITTEN, s.unwritten.size());
    line(WORDS_UNREAD, s.unread.size());
    // A sector that was never written is different of course: it is told as not written.
    line(WORDS_DIFFERENT, s.different.without(s.unwritten).size());
    line(WORDS_UNCHECKED, s.unchecked.without(s.unread).without(s.different).without(s.unwritten).size());
    // The disks count every flush they let go, the wipes' own and the one that ends the run, which
    // settles what the steps after the wipes wrote.
    line(WORDS_FLUSHES, std::max(summary.counts.skipped_flushes, summary.skipped.flush));
    sector_set failing = s.unwritten;
    failing.add(s.unread);
    failing.add(s.different);
    // Where several lines were told, a sector may be in more than one of them.
    if (lines > 1) line(WORDS_FAILED_IN_ALL, failing.size());
    // Nothing the wipes met themselves: the disks' own count of the sectors they skipped.
    if (lines == 0) line(WORDS_DISKS_SKIPPED, summary.skipped_sector_count);
    return text;
}

} // namespace

FXWString runOutcomeWords(const run_summary& summary, const run_position& at,
                          const FXWString& failure_reason) {
    const icu::Formattable step = count(at.step), steps = count(at.steps), share = count(at.percent);
    switch (summary.result) {
    case run_result::success:
        return FXWString();
    case run_result::cancelled:
        // How far the run came; a run that never began a step wrote nothing.
        if (at.steps == 0) return words(WORDS_STOPPED);
        if (at.step == 0) return words(WORDS_STOPPED_BEFORE);
        // Stopped in the last step, and only while reading back: the disks are overwritten.
        if (summary.only_check_stopped && at.step == at.steps) {
            FXWString text = words(WORDS_CHECK_STOPPED, {step, steps, share});
            if (!summary.after.empty()) {
                run_summary after_only;
                after_only.after = summary.after;
                text += runAreaLines(after_only);
            }
            return text;
        }
        // What each area holds, as its wipe counted it; without areas only how far the run came.
        if (summary.areas.empty()) return words(WORDS_STOPPED_AT, {step, steps, share});
        return words(WORDS_STOPPED_IN_STEP, {step, steps}) + runAreaLines(summary);
    case run_result::failure:
        if (summary.areas.empty()) return words(WORDS_FAILED, {icu::Formattable(failure_reason)});
        return words(WORDS_FAILED_BECAUSE, {icu::Formattable(failure_reason)}) + runAreaLines(summary);
    case run_result::incomplete:
        return incomplete_run_words(summary);
    }
    return FXWString();
}
