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
    WORDS_UNCONFIRMED = 1990, // {0} sectors
    AREA_LINE = 1776,         // {0} the area, {1} how far its passes went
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
    AREA_UNUSED_BESIDE = 1880,    // {0} all or part, {1} unused, {2} part of them, {3} times, {4} the others'
                                  // times, {5} write or check
    AREA_CHECKS_NOT_BEGUN = 1881, // {0} how many, {1} the first, {2} the last
    AREA_CHECKED_TIMES = 1882,    // {0} checks
    AFTER_FORMAT_BEGUN = 1883,    // {0} the partition
    AREA_CHECKED_BEFORE_FORMAT = 1884,
    AFTER_SIGNATURE_ERASE = 1885, // {0} the volume, {1} erased or not
    WORDS_ON_DISK = 1886,         // {0} the disk's number
    AREA_NOT_WRITTEN = 1950,      // {0} sectors skipped
    AREA_NOT_CONFIRMED = 1951,    // {0} sectors no flush confirmed
    AREA_EVERY_SECTOR_BUT = 1952, // {0} sectors, {1} all or times, {2} passes
    AREA_ONLY_TABLE = 1953,       // {0} cleared or new
    TABLE_STEP = 1954,            // {0} the disk's number, {1} cleared, new or unconfirmed
    AREA_ONLY_FURTHER_ON = 1971,  // {0} sectors further on
    AREA_CHECKED_NOT_ALL_AS_WRITTEN = 1980,
    AREA_UNREAD = 1981,               // {0} sectors
    AREA_DIFFERENT = 1982,            // {0} sectors
    AREA_UNCHECKED = 1983,            // {0} sectors
    AREA_NONE_CONFIRMED = 1984,       // no sector known to hold a pass's bytes
    AREA_UNUSED_SHORT = 1985,         // {0} unused sectors skipped or not confirmed
    AFTER_FORMAT_UNCONFIRMED = 1986,  // {0} the partition
    AREA_SHOWN_OLD = 2140,            // {0} sectors read back without the pass's bytes
    WORDS_FORMAT_FLUSH_FAILED = 2141, // {0} the partition
    AFTER_FORMAT_WRITE_FAILED = 2142, // {0} the partition, {1} sectors, {2} the first
    TABLE_STEP_OVER_VOLUME = 2143,    // {0} the disk's number
    AREA_ONLY_TABLE_OVER_VOLUME = 2144,
    AREA_EARLIER_PASS = 2145,         // {0} sectors
    WORDS_EARLIER_PASS = 2146,        // {0} sectors
    WORDS_NOT_CONFIRMED = 2147,       // {0} sectors
    AFTER_DELETE_WRITE_FAILED = 2148, // {0} the partition, {1} the table's sector
    AFTER_DELETE_UNCONFIRMED = 2149,  // {0} the partition
    AFTER_FORMAT_OUTSIDE = 2150,      // {0} the partition, {1} taken, {2} the area, {3} sectors outside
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

// "part" of an area's "own" sectors as two sizes, in sectors where the sizes would read the same.
void size_pair(uint64_t part, uint64_t own, uint32_t sector_size, FXWString& part_text,
               FXWString& whole_text) {
    part_text = format_size(double(part) * sector_size, SIZE_AUTO);
    whole_text = format_size(double(own) * sector_size, SIZE_AUTO);
    if (part != own && part_text == whole_text) {
        part_text = words(SECTOR_COUNT, {count(part)});
        whole_text = words(SECTOR_COUNT, {count(own)});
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

// How far the passes of one kind (the writes, or the checks) went over an area. The area's own
// sectors are what its name sizes; the unused ones beside it that the wipe writes too are told
// apart, and only where they do not fare as the own sectors' words let one think.
struct kind_reach {
    uint64_t passes = 0, full = 0; // passes of the kind, and those that went over every own sector
    uint64_t begun = 0;            // those that went over any sector of the range
    // The first pass that went over some own sectors but not all (its number, 0 for none): the
    // sectors it went over, and how many of them lie one after another from the area's start.
    uint64_t partial = 0, partial_gone = 0, partial_from_start = 0;
    // The unused sectors: how many passes went over all of them, the sectors of them the next pass
    // went over, and whether that differs from what the own sectors' words tell.
    uint64_t unused = 0, unused_full = 0, unused_partial = 0;
    bool unused_apart = false;
};

kind_reach reach_of(const wipe_area_report& area, bool verify) {
    const uint64_t own_first = area.own_count ? area.own_first : area.first;
    const uint64_t own_count = area.own_count ? area.own_count : area.count;
    const uint64_t before = own_first > area.first ? own_first - area.first : 0;
    kind_reach k;
    k.unused = area.count > own_count ? area.count - own_count : 0;
    bool own_ended = false, unused_ended = false;
    for (const wipe_pass_reach& p : area.passes) {
        if (p.verify != verify) continue;
        ++k.passes;
        // How far the pass went: what it wrote and what it skipped (told apart in words of their own).
        sector_set went = p.covered;
        went.add(p.skipped);
        const sector_set own = went.within(own_first, own_count);
        const uint64_t gone = own.size(), unused_gone = went.size() - gone;
        if (!went.empty()) ++k.begun;
        // What the own sectors' words let one think of the unused ones: a pass that went over the
        // whole area went over them all; one that stopped in the area went over those before it
        // (a pass runs from the range's start) and none after it; any other pass none of them.
        bool as_told = unused_gone == 0;
        if (gone == own_count && !own_ended) {
            ++k.full;
            as_told = unused_gone == k.unused;
        } else if (!own_ended) {
            own_ended = true;
            if (gone > 0) {
                k.partial = k.passes;
                k.partial_gone = gone;
                k.partial_from_start = own.runFrom(own_first);
                as_told = unused_gone == before && went.within(area.first, before).size() == before;
            }
        }
        if (!as_told && k.unused > 0) k.unused_apart = true;
        if (unused_ended) continue;
        if (unused_gone == k.unused) {
            ++k.unused_full;
        } else {
            unused_ended = true;
            k.unused_partial = unused_gone;
        }
    }
    return k;
}

// The words for the unused sectors beside an area, where they did not fare as the area's own.
FXWString unused_words(const kind_reach& k, bool verify) {
    const icu::Formattable kind(verify ? "check" : "write");
    if (k.unused_partial == 0)
        return words(AREA_UNUSED_BESIDE, {icu::Formattable("all"), count(k.unused), count(0), count(0),
                                          count(k.unused_full), kind});
    return words(AREA_UNUSED_BESIDE, {icu::Formattable("part"), count(k.unused), count(k.unused_partial),
                                      count(k.unused_full + 1), count(k.unused_full), kind});
}

} // namespace

FXWString areaReachText(const wipe_area_report& area) {
    const uint64_t own_first = area.own_count ? area.own_first : area.first;
    const uint64_t own_count = area.own_count ? area.own_count : area.count;
    const kind_reach writes = reach_of(area, false), checks = reach_of(area, true);
    // The sectors no pass left as it was to: skipped, or written with no flush to confirm it. The
    // area's own sectors are counted apart from the unused ones beside it, which its size leaves out.
    // Each sector as the last pass that reached it left it.
    const wipe_last_word last = lastWordOf(area.passes);
    sector_set unwritten = last.never_written;
    unwritten.add(last.earlier_pass);
    const sector_set unconfirmed = last.unconfirmed.without(unwritten);
    const uint64_t own_unwritten = unwritten.within(own_first, own_count).size();
    const uint64_t own_earlier = last.earlier_pass.within(own_first, own_count).size();
    const uint64_t own_unconfirmed = unconfirmed.within(own_first, own_count).size();
    const uint64_t own_shown_old = last.shown_old.without(unwritten).within(own_first, own_count).size();
    const uint64_t short_of_every = own_unwritten + own_unconfirmed;
    // The passes that put every own sector on the medium, confirmed: where a later pass left them
    // all skipped or unconfirmed, these still overwrote every one of them.
    uint64_t every_sector_times = 0;
    for (const wipe_pass_reach& p : area.passes)
        if (!p.verify && p.covered.without(p.unconfirmed).within(own_first, own_count).size() == own_count)
            ++every_sector_times;
    const uint64_t unused_short = unwritten.size() + unconfirmed.size() - short_of_every;
    FXWString part_text, whole_text;
    FXWString text;
    if (writes.full == 0 && !writes.partial && area.table_written) {
        // Only the table step before the wipe wrote: the disk's first sector holds a new table, or
        // what it held.
        const char* how = area.table_unchanged                  ? "same"
                          : area.table == table_step::new_table ? "new"
                                                                : "cleared";
        text = !area.table_unchanged && area.table == table_step::over_volume
                   ? words(AREA_ONLY_TABLE_OVER_VOLUME)
                   : words(AREA_ONLY_TABLE, {icu::Formattable(how)});
    } else if (writes.full == 0) {
        if (writes.partial && writes.partial_from_start == 0) {
            // Stopped before its first own sector (in the unused ones before it): only what was
            // already on its way to the disk further on was written.
            text = words(AREA_ONLY_FURTHER_ON, {count(writes.partial_gone)});
        } else if (writes.partial) {
            // The first pass stopped part of the way: from the area's start on, and whatever was
            // already on its way to the disk further on.
            size_pair(writes.partial_from_start, own_count, area.sector_size, part_text, whole_text);
            text = words(AREA_FIRST_PART, {icu::Formattable(part_text), icu::Formattable(whole_text),
                                           count(writes.partial_gone - writes.partial_from_start)});
        } else {
            text = words(AREA_UNTOUCHED);
        }
    } else {
        if (short_of_every >= own_count && every_sector_times)
            // A later pass skipped them all or wrote them unconfirmed: the passes before it
            // overwrote every sector.
            text = words(AREA_EVERY_SECTOR_TIMES, {count(every_sector_times)});
        else if (short_of_every >= own_count)
            // Every write went out, but none is known to be on the medium.
            text = words(AREA_NONE_CONFIRMED);
        else if (short_of_every)
            text = writes.full == writes.passes
                       ? words(AREA_EVERY_SECTOR_BUT,
                               {count(short_of_every), icu::Formattable("all"), count(writes.passes)})
                       : words(AREA_EVERY_SECTOR_BUT,
                               {count(short_of_every), icu::Formattable("times"), count(writes.full)});
        else
            text = writes.full == writes.passes ? words(AREA_EVERY_PASS, {count(writes.passes)})
                                                : words(AREA_EVERY_SECTOR_TIMES, {count(writes.full)});
        if (writes.partial) {
            size_pair(writes.partial_gone, own_count, area.sector_size, part_text, whole_text);
            join(text, words(AREA_PASS_REACHED, {count(writes.partial), count(writes.passes),
                                                 count(percent(writes.partial_gone, own_count)),
                                                 icu::Formattable(part_text), icu::Formattable(whole_text)}));
        }
    }
    // Every pass that did not begin is named: after the first that did not go over the whole area,
    // none began.
    const uint64_t written = std::max(writes.begun, writes.full + (writes.partial ? 1 : 0));
    if (written > 0 && written < writes.passes)
        join(text, words(AREA_PASSES_NOT_BEGUN,
                         {count(writes.passes - written), count(written + 1), count(writes.passes)}));
    if (writes.unused_apart) join(text, unused_words(writes, false));
    // Skipped by the last pass that reached them: their old bytes, or an earlier pass's.
    if (own_unwritten > own_earlier)
        join(text, words(AREA_NOT_WRITTEN, {count(own_unwritten - own_earlier)}));
    if (own_earlier) join(text, words(AREA_EARLIER_PASS, {count(own_earlier)}));
    // Written: not confirmed, or read back and shown not to be there, which are not the same.
    if (own_unconfirmed > own_shown_old)
        join(text, words(AREA_NOT_CONFIRMED, {count(own_unconfirmed - own_shown_old)}));
    if (own_shown_old) join(text, words(AREA_SHOWN_OLD, {count(own_shown_old)}));
    if (unused_short) join(text, words(AREA_UNUSED_SHORT, {count(unused_short)}));
    // The checks, and every check that did not begin; an area nothing touched needs none of it.
    if (checks.passes > 0 && writes.begun > 0) {
        // What the checks found in the range, whatever ended the run: a sector never written is
        // different of course, and is told as not written.
        const wipe_sectors& found = area.sectors;
        sector_set not_written = unwritten;
        not_written.add(found.unwritten);
        const sector_set unread = found.unread.within(area.first, area.count);
        const sector_set different = found.different.within(area.first, area.count).without(not_written);
        const sector_set unchecked = found.unchecked.within(area.first, area.count)
                                         .without(unread)
                                         .without(different)
                                         .without(not_written);
        const bool all_as_written = unread.empty() && different.empty() && unchecked.empty();
        const uint64_t begun = std::max(checks.begun, checks.full + (checks.partial ? 1 : 0));
        if (checks.full == checks.passes) {
            // A format that followed wrote over sectors that were checked: they are checked no more.
            join(text, area.formatted_over ? words(AREA_CHECKED_BEFORE_FORMAT)
                       : all_as_written    ? words(AREA_CHECK, {icu::Formattable("all")})
                                           : words(AREA_CHECKED_NOT_ALL_AS_WRITTEN));
        } else {
            if (checks.full > 0) join(text, words(AREA_CHECKED_TIMES, {count(checks.full)}));
            if (checks.partial) {
                size_pair(checks.partial_gone, own_count, area.sector_size, part_text, whole_text);
                join(text,
                     words(AREA_CHECK, {icu::Formattable("part"), count(checks.partial), count(checks.passes),
                                        count(percent(checks.partial_gone, own_count)),
                                        icu::Formattable(part_text), icu::Formattable(whole_text)}));
            }
            if (begun == 0 && writes.full == writes.passes)
                join(text, words(AREA_CHECK, {icu::Formattable("none")}));
            else if (begun < checks.passes)
                join(text, words(AREA_CHECKS_NOT_BEGUN,
                                 {count(checks.passes - begun), count(begun + 1), count(checks.passes)}));
        }
        if (checks.unused_apart) join(text, unused_words(checks, true));
        if (!unread.empty()) join(text, words(AREA_UNREAD, {count(unread.size())}));
        if (!different.empty()) join(text, words(AREA_DIFFERENT, {count(different.size())}));
        if (!unchecked.empty()) join(text, words(AREA_UNCHECKED, {count(unchecked.size())}));
    }
    return text;
}

FXWString runAreaLines(const run_summary& summary) {
    FXWString text;
    // The table steps came first: a disk's partitions are gone once its new table is written.
    for (const wipe_table_report& table : summary.tables) {
        text += FXWString("\n");
        const char* said = table.unchanged                       ? "same"
                           : table.unconfirmed                   ? "unconfirmed"
                           : table.step == table_step::new_table ? "new"
                                                                 : "cleared";
        text += !table.unchanged && !table.unconfirmed && table.step == table_step::over_volume
                    ? words(TABLE_STEP_OVER_VOLUME, {count(table.disk_number)})
                    : words(TABLE_STEP, {count(table.disk_number), icu::Formattable(said)});
    }
    for (const wipe_area_report& area : summary.areas) {
        text += FXWString("\n");
        text += words(AREA_LINE, {icu::Formattable(area.name), icu::Formattable(areaReachText(area))});
    }
    for (const wipe_after_report& after : summary.after) {
        const icu::Formattable name(after.name);
        text += FXWString("\n");
        if (after.step == after_wipe_step::erase_signature) {
            text += words(AFTER_SIGNATURE_ERASE, {name, icu::Formattable(after.done ? "erased" : "not")});
        } else if (after.failed_sectors && after.step == after_wipe_step::format) {
            // A write of the format itself failed: what it left is no file system.
            text += words(AFTER_FORMAT_WRITE_FAILED,
                          {name, count(after.failed_sectors), count(after.failed_sector)});
        } else if (after.failed_sectors && after.step == after_wipe_step::remove) {
            text += words(AFTER_DELETE_WRITE_FAILED, {name, count(after.failed_sector)});
        } else if (after.step == after_wipe_step::remove && after.unconfirmed) {
            text += words(AFTER_DELETE_UNCONFIRMED, {name});
        } else if (after.step == after_wipe_step::format && after.done && after.outside_sectors) {
            FXWString taken, area;
            size_pair(after.fs_sectors, after.fs_sectors + after.outside_sectors, after.sector_size, taken,
                      area);
            text += words(AFTER_FORMAT_OUTSIDE, {name, icu::Formattable(taken), icu::Formattable(area),
                                                 count(after.outside_sectors)});
        } else if (after.step == after_wipe_step::format && after.unconfirmed) {
            // All of it written, none of it confirmed: it may or may not be on the medium.
            text += words(AFTER_FORMAT_UNCONFIRMED, {name});
        } else if (after.step == after_wipe_step::format && after.begun && !after.done) {
            // Stopped part way: what it wrote is no file system.
            text += words(AFTER_FORMAT_BEGUN, {name});
        } else {
            const char* said = after.step == after_wipe_step::remove ? (after.done ? "deleted" : "kept")
                               : after.step == after_wipe_step::format && after.done ? "formatted"
                                                                                     : "not";
            text += words(AFTER_STEP, {name, icu::Formattable(said)});
        }
    }
    return text;
}

namespace {

// A run that went to its end with sectors not as planned: one line for each kind of trouble it met,
// each counting distinct sectors (a sector that failed in seven passes is one sector), and then how
// many sectors failed in all, each once whatever lines name it. A sector number means something only
// on its disk: a run over several disks tells each disk's sectors under the disk's name.
FXWString incomplete_run_words(const run_summary& summary) {
    FXWString text = words(WORDS_INCOMPLETE);
    int lines = 0;
    auto line = [&](int number, uint64_t n) {
        if (n == 0) return 0;
        text += FXWString("\n");
        text += words(number, {count(n)});
        ++lines;
        return 1;
    };
    const bool several = summary.disk_sectors.size() > 1;
    // The disks count every flush they let go, the wipes' own and the one that ends the run, which
    // settles what the steps after the wipes wrote.
    const uint64_t flushes_let_go = std::max(summary.counts.skipped_flushes, summary.skipped.flush);
    // A run without wipes of its own still tells its flushes.
    const std::vector<wipe_disk_sectors> none(1);
    for (const wipe_disk_sectors& disk : summary.disk_sectors.empty() ? none : summary.disk_sectors) {
        const wipe_sectors& s = disk.sectors;
        sector_set failing = s.unwritten;
        failing.add(s.unread);
        failing.add(s.different);
        // A failed flush already says that what went before it may not have reached the disk; what
        // a read-back showed not to be there is said all the same.
        const sector_set shown_old = disk.shown_old.without(failing);
        const sector_set unconfirmed =
            flushes_let_go ? sector_set() : disk.unconfirmed.without(failing).without(shown_old);
        failing.add(unconfirmed);
        failing.add(shown_old);
        // Skipped by a later pass: the bytes of the pass before, not what the sector held before.
        const sector_set earlier = s.unwritten.without(s.unwritten.without(disk.earlier_pass));
        // A sector that was never written is different of course: it is told as not written.
        const uint64_t different = s.different.without(s.unwritten).size();
        const uint64_t unchecked =
            s.unchecked.without(s.unread).without(s.different).without(s.unwritten).size();
        if (several && failing.empty() && unchecked == 0) continue;
        if (several) {
            text += FXWString("\n");
            text += words(WORDS_ON_DISK, {count(disk.disk_number)});
        }
        int told = line(WORDS_UNWRITTEN, s.unwritten.size() - earlier.size());
        told += line(WORDS_EARLIER_PASS, earlier.size());
        told += line(WORDS_NOT_CONFIRMED, unconfirmed.size());
        told += line(WORDS_UNCONFIRMED, shown_old.size());
        told += line(WORDS_UNREAD, s.unread.size());
        told += line(WORDS_DIFFERENT, different);
        told += line(WORDS_UNCHECKED, unchecked);
        // A flush stands for everything written to a disk, not for sectors of one: with one disk it
        // is one of its lines, with several it is told after them.
        if (!several) told += line(WORDS_FLUSHES, flushes_let_go);
        // Where several lines were told, a sector may be in more than one of them.
        if (told > 1) line(WORDS_FAILED_IN_ALL, failing.size());
    }
    if (several) line(WORDS_FLUSHES, flushes_let_go);
    // Nothing the wipes met themselves: the disks' own count of the sectors they skipped.
    if (lines == 0) line(WORDS_DISKS_SKIPPED, summary.skipped_sector_count);
    // The steps that followed the wipes ran too: whether each was done is told as well.
    if (!summary.after.empty()) {
        run_summary after_only;
        after_only.after = summary.after;
        text += runAreaLines(after_only);
    }
    return text;
}

// What the checks of a run stopped in its closing check found before the stop: the sectors they
// could not read back, found different, or left unchecked, on each disk.
FXWString check_finding_words(const run_summary& summary) {
    FXWString text;
    const bool several = summary.disk_sectors.size() > 1;
    for (const wipe_disk_sectors& disk : summary.disk_sectors) {
        const wipe_sectors& s = disk.sectors;
        const uint64_t unread = s.unread.size(), different = s.different.without(s.unwritten).size();
        const uint64_t unchecked =
            s.unchecked.without(s.unread).without(s.different).without(s.unwritten).size();
        if (unread + different + unchecked == 0) continue;
        if (several) text += FXWString("\n") + words(WORDS_ON_DISK, {count(disk.disk_number)});
        if (unread) text += FXWString("\n") + words(WORDS_UNREAD, {count(unread)});
        if (different) text += FXWString("\n") + words(WORDS_DIFFERENT, {count(different)});
        if (unchecked) text += FXWString("\n") + words(WORDS_UNCHECKED, {count(unchecked)});
    }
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
        // Stopped before the run wrote anything to any disk, whichever step it was announcing.
        if (at.step == 0 || summary.untouched) return words(WORDS_STOPPED_BEFORE);
        // Stopped in the last step, and only while reading back: the disks are overwritten.
        if (summary.only_check_stopped && at.step == at.steps) {
            FXWString text = words(WORDS_CHECK_STOPPED, {step, steps, share}) + check_finding_words(summary);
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
    case run_result::failure: {
        // A format that wrote all it had to and failed only in its closing flush: that flush is
        // what failed, not a write.
        FXWString reason = failure_reason;
        for (const wipe_after_report& after : summary.after)
            if (after.step == after_wipe_step::format && after.flush_failed)
                reason = words(WORDS_FORMAT_FLUSH_FAILED, {icu::Formattable(after.name)});
        if (summary.areas.empty()) return words(WORDS_FAILED, {icu::Formattable(reason)});
        return words(WORDS_FAILED_BECAUSE, {icu::Formattable(reason)}) + runAreaLines(summary);
    }
    case run_result::incomplete:
        return incomplete_run_words(summary);
    }
    return FXWString();
}
