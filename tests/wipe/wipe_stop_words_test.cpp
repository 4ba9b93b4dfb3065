// A run of `da-driver wipe` stopped at chosen moments (the worker held at its Kth progress line while
// the stop goes in) or aborted at a write error, judged by the disk's bytes: which sectors of the
// chosen area hold which pass's byte, and nothing outside it changed. The words the run ends with
// must say exactly that, for the area and for the step that was to follow its wipe, and the result
// must agree with what was cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "disks/partition_types.h"
#include "files/catalogue.h"
#include "files/formatting.h"
#include "tests/disks/driver_process.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/failing_file.h"
#include "tests/support/image_area.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"
#include "tests/support/text_support.h"
#include "tests/wipe/catalogue_said.h"
#include "tests/wipe/driver_result.h"
#include "tests/wipe/engine_on_memory_disk.h"
#include "wipe/wipe_run_words.h"

// Everything here is in a namespace of its own: the test files of one program are compiled in
// batches, and their file-local names must not meet.
namespace wipe_stop_words_test {


constexpr uint64_t STOP_DISK_SECTORS = 32768;
// A FAT16 partition that begins the disk's partitions and ends where the next begins: its wipe's
// range is exactly its own.
const char* stop_layout = "label: dos\nstart=2048,size=16384,type=6\nstart=18432,size=8192,type=82\n";
constexpr uint64_t STOP_FIRST = 2048, STOP_COUNT = 16384;
// Three write passes of bytes no untouched sector holds (those hold odd bytes), and a check.
const uint8_t stop_pass_bytes[] = {0x10, 0x20, 0x40};
const char* stop_algorithm = "[COMMON]\r\nCP = windows-1252\r\n[Three]\r\nwrite = 0x10\r\nwrite = 0x20\r\n"
                             "write = 0x40\r\nverify = previous\r\n";

// Every sector sfdisk and mkfs.fat left empty holds its own number's low byte, made odd.
bool make_stop_disk(const std::string& image) {
    return make_sfdisk_image(image, STOP_DISK_SECTORS * 512, stop_layout) &&
           run_command("mkfs.fat -F 16 -s 2 --offset " + std::to_string(STOP_FIRST) + " " +
                       shell_quote(image) + " " + std::to_string(STOP_COUNT / 2) + " >/dev/null 2>&1") == 0 &&
           mark_empty_sectors(image);
}

// The files a stopped run works on, in dir: the stop disk (disk.img), a copy of it as it was made
// (copy.img) to compare with, and the algorithm (alg.ini).
bool make_stop_run_files(const temp_dir& dir) {
    const std::string image = dir / "disk.img";
    if (!make_stop_disk(image) ||
        run_command("cp " + shell_quote(image) + " " + shell_quote(dir / "copy.img")) != 0)
        return false;
    write_file(dir / "alg.ini", stop_algorithm);
    return true;
}

using wipe_catalogue_texts::n;
using wipe_catalogue_texts::said;
using wipe_catalogue_texts::t;
using wipe_catalogue_texts::texts_ready;

// Part of an area and the area as sizes, in sectors where both would read the same. The area reads
// the size its name gives (its own sectors, without the unused ones beside it that its wipe writes
// too), and a pass's reach is told within those.
std::pair<std::string, std::string> sizes(uint64_t part, uint64_t own) {
    texts_ready();
    std::string a = utf8(format_size(double(part) * 512, SIZE_AUTO)),
                b = utf8(format_size(double(own) * 512, SIZE_AUTO));
    if (part != own && a == b) return {said(1788, {n(part)}), said(1788, {n(own)})};
    return {a, b};
}

uint64_t share(uint64_t part, uint64_t whole) {
    const uint64_t p = part * 100 / whole;
    return p == 0 && part ? 1 : p;
}

// The area as the words name it.
std::string stop_area_name() {
    return said(1775, {t("partition"), n(1), t(std::to_string(STOP_FIRST)), n(1),
                       t(partition_type_name(0x06)), t(sizes(STOP_COUNT, STOP_COUNT).first)});
}

// How far the passes went, in the words the run must end with: the write passes as the bytes show
// them, the check as the run counted it.
std::string reach_words(const std::vector<uint64_t>& written, uint64_t checked) {
    const uint64_t passes = written.size();
    std::vector<std::string> parts;
    uint64_t full = 0;
    while (full < passes && written[full] == STOP_COUNT)
        ++full;
    const uint64_t partial = full < passes ? written[full] : 0;
    if (full == 0 && partial == 0) {
        parts.push_back(said(1777));
    } else if (full == 0) {
        const auto [a, b] = sizes(partial, STOP_COUNT);
        parts.push_back(said(1778, {t(a), t(b), n(0)}));
    } else {
        parts.push_back(full == passes ? said(1780, {n(passes)}) : said(1779, {n(full)}));
        if (partial) {
            const auto [a, b] = sizes(partial, STOP_COUNT);
            parts.push_back(said(1781, {n(full + 1), n(passes), n(share(partial, STOP_COUNT)), t(a), t(b)}));
        }
    }
    const uint64_t begun = full + (partial ? 1 : 0);
    if (begun > 0 && begun < passes)
        parts.push_back(said(1782, {n(passes - begun), n(begun + 1), n(passes)}));
    // The check that never began is named too, once anything was written.
    if (begun > 0 && full < passes) parts.push_back(said(1881, {n(1), n(1), n(1)}));
    if (full == passes) {
        if (checked == STOP_COUNT) {
            parts.push_back(said(1783, {t("all")}));
        } else if (checked == 0) {
            parts.push_back(said(1783, {t("none")}));
        } else {
            const auto [a, b] = sizes(checked, STOP_COUNT);
            parts.push_back(said(1783, {t("part"), n(1), n(1), n(share(checked, STOP_COUNT)), t(a), t(b)}));
        }
    }
    std::string text = parts[0];
    for (size_t i = 1; i < parts.size(); ++i)
        text = said(1784, {t(text), t(parts[i])});
    return text;
}

using wipe_driver_result::json_text_value;
using wipe_driver_result::line_of;

// The "runs" the result line gives for each pass of the first area, as [first, count] pairs.
std::vector<std::vector<std::pair<uint64_t, uint64_t>>> pass_runs(const std::string& result) {
    std::vector<std::vector<std::pair<uint64_t, uint64_t>>> passes;
    size_t at = result.find("\"passes\":[");
    const size_t end = result.find("]}]", at);
    while ((at = result.find("\"runs\":[", at)) != std::string::npos && at < end) {
        at += 8;
        std::vector<std::pair<uint64_t, uint64_t>> runs;
        while (result[at] == '[') {
            const size_t comma = result.find(',', at);
            runs.emplace_back(std::stoull(result.substr(at + 1)), std::stoull(result.substr(comma + 1)));
            at = result.find(']', at) + 1;
            if (result[at] == ',') ++at;
        }
        passes.push_back(runs);
    }
    return passes;
}

// Each sector of the area read against the passes: how many sectors from the area's start hold
// each pass's byte or a later pass's. The sectors must fall in that order: a later pass never
// beyond an earlier one, and after the last sector any pass reached, the bytes as they were.
std::vector<uint64_t> passes_in_bytes(const std::string& after, const std::string& before) {
    std::vector<uint64_t> reach(std::size(stop_pass_bytes), 0);
    int last = int(std::size(stop_pass_bytes));
    for (uint64_t s = STOP_FIRST; s < STOP_FIRST + STOP_COUNT; ++s) {
        int pass = -1;
        for (size_t p = 0; p < std::size(stop_pass_bytes); ++p)
            if (after.compare(s * 512, 512, std::string(512, char(stop_pass_bytes[p]))) == 0) pass = int(p);
        if (pass < 0) {
            EXPECT_EQ(after.compare(s * 512, 512, before, s * 512, 512), 0)
                << "sector " << s << " holds other bytes";
            last = -1;
            continue;
        }
        EXPECT_LE(pass, last) << "sector " << s << " went further than the one before it";
        last = pass;
        for (int p = 0; p <= pass; ++p)
            ++reach[size_t(p)];
    }
    return reach;
}

struct stop_case {
    const char* name;
    uint64_t at; // the progress line the stop comes at
    const char* after;
    std::vector<char>
        passes; // how far each write pass, then the check, went: 'f' full, 'p' part, '0' not at all
};


// Progress lines come whenever the run's block counter (from 1, over every block of every pass)
// reaches a multiple of 20, and at each pass's end: the area's 128 blocks of 128 sectors a pass give
// lines 1 to 7 in the first pass, 8 to 14 in the second, 15 to 22 in the third, 23 to 29 in the check.
TEST(wipe_stop_words, a_stopped_run_says_how_far_each_pass_went_and_what_was_not_done_after_it) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.fat");
    const std::vector<stop_case> moments = {
        {"in the first pass", 1, "", {'p', '0', '0', '0'}},
        {"between the first and second pass", 7, "", {'f', '0', '0', '0'}},
        {"in the second pass", 9, "", {'f', 'p', '0', '0'}},
        {"before the check", 22, "", {'f', 'f', 'f', '0'}},
        {"in the check", 25, "", {'f', 'f', 'f', 'p'}},
        {"at the last progress line", 29, "", {'f', 'f', 'f', 'f'}},
    };
    std::vector<stop_case> cases;
    // By hand every moment with every step after the wipe; in CI each moment once, the steps after
    // it taken in turn.
    const bool ci = std::getenv("CI") != nullptr;
    const char* afters[] = {"nothing", "delete", "format"};
    for (size_t i = 0; i < moments.size(); ++i)
        for (size_t a = 0; a < 3; ++a)
            if (!ci || a == i % 3) {
                stop_case c = moments[i];
                c.after = afters[a];
                cases.push_back(c);
            }
    for (const stop_case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", after the wipe: " + c.after);
        temp_dir dir;
        const std::string image = dir / "disk.img", copy = dir / "copy.img", root = dir / "root";
        ASSERT_TRUE(make_stop_run_files(dir));
        ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
        int status = -1;
        const std::string out = run_stopped_at_progress(
            root,
            {"wipe", "--disk", "1", "--at", "3000", "--algorithms", dir / "alg.ini", "--algorithm", "1",
             "--after", c.after, "--hold-at-progress", std::to_string(c.at)},
            c.at, status);
        const std::string result = line_of(out, "{\"result\"");
        ASSERT_FALSE(result.empty()) << out;

        // The bytes: how far each write pass went, and nothing outside the area changed.
        const std::string after = read_file(image), before = read_file(copy);
        ASSERT_EQ(after.size(), before.size());
        for (uint64_t s = 0; s < STOP_DISK_SECTORS; ++s) {
            if (s < STOP_FIRST || s >= STOP_FIRST + STOP_COUNT) {
                ASSERT_EQ(after.compare(s * 512, 512, before, s * 512, 512), 0)
                    << "sector " << s << " changed";
            }
        }
        const std::vector<uint64_t> written = passes_in_bytes(after, before);
        const auto runs = pass_runs(result);
        ASSERT_EQ(runs.size(), 4u) << result;
        for (size_t p = 0; p < 4; ++p) {
            const uint64_t went = p < 3 ? written[p] : (runs[3].empty() ? 0 : runs[3][0].second);
            if (p < 3) {
                // The run's count of each pass is the bytes' count, from the area's start.
                const std::vector<std::pair<uint64_t, uint64_t>> expected =
                    went ? std::vector<std::pair<uint64_t, uint64_t>>{{STOP_FIRST, went}}
                         : std::vector<std::pair<uint64_t, uint64_t>>{};
                EXPECT_EQ(runs[p], expected) << "pass " << p + 1;
            }
            const char state = went == STOP_COUNT ? 'f' : went ? 'p' : '0';
            EXPECT_EQ(state, c.passes[p]) << "pass " << p + 1 << " went over " << went << " sectors";
        }

        // The result: a stop cuts short what was not done; at the last progress line, with nothing
        // to follow, it cut nothing.
        const bool finished = c.passes[3] == 'f' && std::string(c.after) == "nothing";
        EXPECT_EQ(status, finished ? 0 : 3) << out;
        EXPECT_NE(result.find(finished ? "\"result\":\"success\"" : "\"result\":\"cancelled\""),
                  std::string::npos)
            << result;
        // The partition's entry is there: the step after the wipe never ran.
        const std::vector<sfdisk_partition> table = sfdisk_partitions(image);
        ASSERT_EQ(table.size(), 2u);
        EXPECT_EQ(table[0].start, STOP_FIRST);
        EXPECT_EQ(table[0].type, 0x06u);
        const std::string words = json_text_value(result, "words");
        if (finished) {
            EXPECT_EQ(words, "");
            continue;
        }
        const uint64_t checked = runs[3].empty() ? 0 : runs[3][0].second;
        const uint64_t steps = std::string(c.after) == "nothing" ? 1 : 2;
        if (steps == 1 && c.passes[2] == 'f') {
            // Only the closing check was cut short, in the last step: the words say so as ever.
            const std::string head = said(1730, {n(1), n(1), n(0)});
            EXPECT_EQ(words.substr(0, head.find(" 0%")), head.substr(0, head.find(" 0%"))) << words;
            continue;
        }
        std::string expected = said(1786, {n(1), n(steps)}) + "\n" +
                               said(1776, {t(stop_area_name()), t(reach_words(written, checked))});
        if (steps == 2)
            expected += "\n" + said(1785, {t(stop_area_name()),
                                           t(std::string(c.after) == "delete" ? "kept" : "not")});
        EXPECT_EQ(words, expected);
        const std::string steps_after =
            steps == 1 ? "[]" : std::string("[{\"step\":\"") + c.after + "\",\"first\":2048,\"begun\":false,\"done\":false}]";
        EXPECT_NE(result.find("\"after\":" + steps_after), std::string::npos) << result;
    }
}

// A sector of the area that cannot be written, drawn at random (seeded) among the sectors the wipe
// writes (a run without the fault writes exactly the area), served through a loop device over a file
// of our own that fails it; the user answers abort. The run fails, and its words say how far the
// first pass got: up to the bad sector from the area's start, and the blocks that were already on
// their way past it, exactly as the bytes show; the partition was not deleted.
// A delete after the wipe is done only when its table reached the disk: a table sector that fails
// to be written, answered ignore or ignore all, leaves the partition in the table (sfdisk lists it),
// and the run fails with the table named and the partition said not deleted, never a plain success.
// The MBR of a primary partition and the extended table of a logical one.
TEST(wipe_stop_words, a_delete_whose_table_was_not_written_fails_and_says_the_partition_is_kept) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.fat");
    SKIP_UNLESS_FAILING_FILES();
    if (!loop_device::unavailable().empty()) GTEST_SKIP() << loop_device::unavailable();
    const struct {
        const char* name;
        const char* layout;
        uint64_t at, table;
        const char* answer;
    } cases[] = {
        {"primary, ignore all", stop_layout, 3000, 0, "ignore-all"},
        {"primary, ignore", stop_layout, 3000, 0, "ignore"},
        {"logical, ignore all", "label: dos\nstart=2048,size=16384,type=6\nstart=18432,type=5\nstart=20480,type=82\n",
         21000, 18432, "ignore-all"},
    };
    if (!texts_ready()) GTEST_SKIP() << "the catalogue was not built";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string image = dir / "disk.img";
        ASSERT_TRUE(make_sfdisk_image(image, STOP_DISK_SECTORS * 512, c.layout));
        const std::vector<sfdisk_partition> table_before = sfdisk_partitions(image);
        write_file(dir / "alg.ini", stop_algorithm);
        std::string out;
        int status = -1;
        {
            failing_file served(image, dir / "mnt", {}, {c.table});
            ASSERT_TRUE(served.mounted()) << served.reason();
            {
                loop_device loop(served.path());
                ATTACH_OR_SKIP(loop);
                ASSERT_TRUE(make_sysroot(dir / "root", plain_entry(loop.path())));
                out = run_da_driver(dir / "root",
                                    "wipe --disk 1 --at " + std::to_string(c.at) +
                                        " --algorithm 1 --after delete --on-error " + c.answer + " --algorithms " +
                                        shell_quote(dir / "alg.ini"),
                                    &status);
            }
            served.unmount();
        }
        // The partition is still listed where it was.
        const uint64_t deleted = c.at >= 20480 ? 20480 : 2048;
        bool listed = false;
        for (const sfdisk_partition& p : sfdisk_partitions(image))
            listed = listed || (p.start == deleted && p.type != 5);
        EXPECT_TRUE(listed) << "sfdisk no longer lists the partition at " << deleted;
        if (c.table == 0) {
            EXPECT_EQ(sfdisk_partitions(image), table_before) << "the table did not change";
        }
        EXPECT_EQ(status, 2) << out;
        const std::string result = line_of(out, "{\"result\"");
        EXPECT_EQ(json_text_value(result, "result"), "failure") << out;
        const std::string words = json_text_value(result, "words");
        EXPECT_NE(words.find(said(1861, {t(std::to_string(c.table)), t("1")})), std::string::npos) << words;
        EXPECT_NE(words.find(" was not deleted."), std::string::npos) << words;
        EXPECT_NE(result.find("\"step\":\"delete\",\"first\":" + std::to_string(deleted) +
                              ",\"begun\":true,\"done\":false"),
                  std::string::npos)
            << result;
    }
}

// Two disks wiped whole in one run, one of them read-only: its refusal names it (the area as the
// schedule names it) with the reason, and the words tell each disk what it holds, as its bytes do:
// the read-only one untouched, the other wiped whole before it, or not reached after it. Either disk
// first.
TEST(wipe_stop_words, a_refused_disk_of_several_is_named_and_each_disk_is_told) {
    SKIP_UNLESS_TOOL("sfdisk");
    if (!loop_device::unavailable().empty()) GTEST_SKIP() << loop_device::unavailable();
    if (!texts_ready()) GTEST_SKIP() << "the catalogue was not built";
    for (const int read_only : {2, 1}) {
        SCOPED_TRACE("disk " + std::to_string(read_only) + " read-only");
        temp_dir dir;
        const std::string images[] = {dir / "one.img", dir / "two.img"}, copy = dir / "copy.img";
        for (const std::string& image : images)
            ASSERT_TRUE(make_sfdisk_image(image, 8192 * 512, "label: dos\nstart=2048,type=83\n"));
        const std::string& kept = images[read_only - 1];
        ASSERT_EQ(run_command("cp " + shell_quote(kept) + " " + shell_quote(copy)), 0);
        write_file(dir / "alg.ini", stop_algorithm);
        std::string out;
        int status = -1;
        {
            loop_device loop(kept, 512, false, true);
            ATTACH_OR_SKIP(loop);
            const std::string entries[] = {plain_entry(images[0]), plain_entry(images[1])};
            std::string tree = read_only == 1 ? plain_entry(loop.path()) + " " + entries[1]
                                              : entries[0] + " " + plain_entry(loop.path());
            ASSERT_TRUE(make_sysroot(dir / "root", tree));
            out = run_da_driver(dir / "root",
                                "wipe --disk 1,2 --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini"), &status);
        }
        EXPECT_EQ(status, 2) << out;
        const std::string result = line_of(out, "{\"result\"");
        EXPECT_EQ(json_text_value(result, "result"), "failure") << out;
        const std::string words = json_text_value(result, "words");
        // Each disk's line: "NAME: what it holds."
        std::string names[2];
        std::istringstream lines(words);
        for (std::string line; std::getline(lines, line);)
            for (int d = 0; d < 2; ++d)
                if (line.rfind("Disk " + std::to_string(d + 1) + " ", 0) == 0 && line.find("): ") != std::string::npos)
                    names[d] = line.substr(0, line.find("): ") + 1);
        ASSERT_FALSE(names[0].empty() || names[1].empty()) << words;
        const std::string untouched = said(1776, {t(names[read_only - 1]), t(said(1777))});
        EXPECT_NE(words.find(untouched), std::string::npos) << words;
        const std::string refusal = said(1973, {t(names[read_only - 1]), t(said(1742))});
        EXPECT_NE(words.find(refusal), std::string::npos) << words;
        EXPECT_EQ(run_command("cmp -s " + shell_quote(kept) + " " + shell_quote(copy)), 0) << "the read-only disk changed";
        // The other disk: wiped whole before the refusal, or never reached after it (a failed step
        // ends the run), and said so either way.
        const std::string other = read_file(images[2 - read_only]);
        const bool wiped_whole = other == std::string(other.size(), char(stop_pass_bytes[2]));
        EXPECT_EQ(wiped_whole, read_only == 2);
        const std::string other_words =
            names[2 - read_only] + ": " + (read_only == 2 ? said(1780, {n(3)}) : said(1777));
        EXPECT_NE(words.find(other_words), std::string::npos) << words;
    }
}

// A stop signal that comes before the worker begins (the disks read, the wipes queued), or while the
// driver is still starting (held as main begins), stops the run as one that comes later would: the
// driver ends with its result line and exit 3, nothing of the disk is written, and the words say the
// run was stopped before it began. Whole and one partition, after each step that may follow.
TEST(wipe_stop_words, a_stop_signal_before_the_worker_begins_ends_the_run_with_its_report) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.fat");
    const struct {
        const char* name;
        std::vector<std::string> where;
        int signal;
        const char* hold = "--hold-before-run";
    } cases[] = {{"a partition, SIGINT", {"--disk", "1", "--at", "3000", "--after", "delete"}, SIGINT},
                 {"a partition, SIGTERM", {"--disk", "1", "--at", "3000", "--after", "format"}, SIGTERM},
                 {"the whole disk, SIGINT", {"--disk", "1"}, SIGINT},
                 // As the program starts, before it has read its command line or a disk.
                 {"a partition, SIGTERM as the driver starts",
                  {"--disk", "1", "--at", "3000", "--after", "delete"},
                  SIGTERM,
                  "--hold-at-start"},
                 {"the whole disk, SIGINT as the driver starts", {"--disk", "1"}, SIGINT, "--hold-at-start"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string image = dir / "disk.img", copy = dir / "copy.img", root = dir / "root";
        ASSERT_TRUE(make_stop_run_files(dir));
        ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
        std::vector<std::string> arguments = {"wipe", "--algorithms", dir / "alg.ini", "--algorithm", "1", c.hold};
        arguments.insert(arguments.begin() + 1, c.where.begin(), c.where.end());
        driver_process driver(root, arguments);
        ASSERT_TRUE(driver.started());
        std::string out;
        bool held = false;
        while (!held) {
            const std::optional<std::string> line = driver.line();
            ASSERT_TRUE(line) << "the driver never held before its run:\n" << out;
            out += *line + "\n";
            held = line->rfind("{\"held\":", 0) == 0;
        }
        ASSERT_EQ(kill(driver.pid(), c.signal), 0);
        driver.close_input();
        while (const std::optional<std::string> line = driver.line())
            out += *line + "\n";
        EXPECT_EQ(driver.wait(), 3) << out;
        EXPECT_NE(out.find("{\"cancel\":" + std::to_string(c.signal) + "}"), std::string::npos) << out;
        const std::string result = line_of(out, "{\"result\"");
        EXPECT_EQ(json_text_value(result, "result"), "cancelled") << out;
        // Nothing was written: the run was stopped before it began, whatever step it was announcing.
        EXPECT_EQ(json_text_value(result, "words"), said(1611)) << out;
        EXPECT_EQ(run_command("cmp -s " + shell_quote(image) + " " + shell_quote(copy)), 0) << "written: " << out;
    }
}

TEST(wipe_stop_words, a_run_aborted_at_a_write_error_says_what_was_overwritten) {
    SKIP_UNLESS_FAILING_FILES();
    SKIP_UNLESS_LOOP_DEVICES();
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.fat");
    const unsigned seed = 20261216;
    std::mt19937_64 draw(seed);
    const int draws = std::getenv("CI") ? 2 : 8;
    for (int d = 0; d < draws; ++d) {
        const uint64_t bad = STOP_FIRST + draw() % STOP_COUNT;
        SCOPED_TRACE("seed " + std::to_string(seed) + ", draw " + std::to_string(d) + ": sector " +
                     std::to_string(bad));
        temp_dir dir;
        const std::string image = dir / "disk.img", copy = dir / "copy.img";
        ASSERT_TRUE(make_stop_run_files(dir));
        std::string out;
        int status = -1;
        {
            failing_file served(image, dir / "mnt", {}, {bad});
            ASSERT_TRUE(served.mounted()) << served.reason();
            {
                loop_device loop(served.path());
                ATTACH_OR_SKIP(loop);
                ASSERT_TRUE(make_sysroot(dir / "root", plain_entry(loop.path())));
                out = run_da_driver(
                    dir / "root",
                    "wipe --disk 1 --at 3000 --algorithm 1 --after delete --on-error abort --algorithms " +
                        shell_quote(dir / "alg.ini"),
                    &status);
            }
            served.unmount();
        }
        EXPECT_EQ(status, 2) << out;
        const std::string result = line_of(out, "{\"result\"");
        ASSERT_FALSE(result.empty()) << out;
        EXPECT_NE(result.find("\"result\":\"failure\""), std::string::npos) << result;

        // The bytes: the first pass's byte in the sectors the run says its first pass wrote, the old
        // bytes everywhere else; the bad sector among the old ones.
        const std::string after = read_file(image), before = read_file(copy);
        ASSERT_EQ(after.size(), before.size());
        const auto runs = pass_runs(result);
        ASSERT_EQ(runs.size(), 4u) << result;
        std::vector<bool> written(STOP_DISK_SECTORS, false);
        uint64_t further = 0;
        for (const auto& [from, count] : runs[0]) {
            for (uint64_t s = from; s < from + count && s < STOP_DISK_SECTORS; ++s)
                written[s] = true;
            if (from != STOP_FIRST) further += count;
        }
        for (size_t p = 1; p < 4; ++p)
            EXPECT_TRUE(runs[p].empty()) << "pass " << p + 1 << " began";
        EXPECT_FALSE(written[bad]);
        const uint64_t from_start = runs[0].empty() || runs[0][0].first != STOP_FIRST ? 0 : runs[0][0].second;
        EXPECT_EQ(from_start, bad - STOP_FIRST)
            << "the first pass reached the bad sector, and no further in order";
        for (uint64_t s = 0; s < STOP_DISK_SECTORS; ++s) {
            if (written[s]) {
                ASSERT_EQ(after.compare(s * 512, 512, std::string(512, char(stop_pass_bytes[0]))), 0)
                    << "sector " << s << " was said to be written";
            } else {
                ASSERT_EQ(after.compare(s * 512, 512, before, s * 512, 512), 0)
                    << "sector " << s << " changed";
            }
        }
        // The words: the engine's reason, the area's first pass as the bytes show it, the delete
        // that did not come.
        const std::string reason = json_text_value(result, "message");
        EXPECT_NE(reason.find(std::to_string(bad)), std::string::npos) << reason;
        const auto [a, b] = sizes(from_start, STOP_COUNT);
        std::string reach = from_start ? said(1778, {t(a), t(b), n(further)})
                            : further  ? said(1971, {n(further)})
                                       : said(1777);
        if (from_start || further) {
            reach = said(1784, {t(reach), t(said(1782, {n(2), n(2), n(3)}))});
            reach = said(1784, {t(reach), t(said(1881, {n(1), n(1), n(1)}))});
        }
        EXPECT_EQ(json_text_value(result, "words"), said(1787, {t(reason)}) + "\n" +
                                                        said(1776, {t(stop_area_name()), t(reach)}) + "\n" +
                                                        said(1785, {t(stop_area_name()), t("kept")}));
        EXPECT_EQ(sfdisk_partitions(image).size(), 2u) << "the partition was deleted";
    }
}


// A logical partition with unused sectors before it and a primary one with unused sectors after it,
// both written by their wipes: the first pass of the logical partition's wipe goes over the 224
// unused sectors before it first, the primary one's last block takes the 29 after it.
const char* beside_layout = "label: dos\nstart=2048,size=8192,type=83\nstart=12288,type=5\n"
                            "start=14336,size=8192,type=6\nstart=24576,size=4096,type=83\n";
constexpr uint64_t BESIDE_DISK_SECTORS = 65536;

// Each sector of a range read against the passes: the last pass whose byte it holds (-1: none, it
// holds what it held).
std::vector<int> pass_of_sectors(const std::string& after, uint64_t first, uint64_t count) {
    std::vector<int> pass(count, -1);
    for (uint64_t s = 0; s < count; ++s)
        for (size_t p = 0; p < std::size(stop_pass_bytes); ++p)
            if (after.compare((first + s) * 512, 512, std::string(512, char(stop_pass_bytes[p]))) == 0)
                pass[s] = int(p);
    return pass;
}

// How far each pass of one kind went, as the words must tell it for an area of own sectors
// [own_first, own_first + own_count) in the range [first, first + count): went[p] holds the sectors
// pass p went over.
struct beside_pass {
    std::vector<bool> went;
};

std::string beside_reach_words(const std::vector<beside_pass>& writes, const std::vector<beside_pass>& checks,
                               uint64_t first, uint64_t count, uint64_t own_first, uint64_t own_count) {
    auto own = [&](uint64_t s) { return first + s >= own_first && first + s < own_first + own_count; };
    const uint64_t unused = count - own_count, before = own_first - first;
    struct told {
        uint64_t passes = 0, full = 0, partial = 0, gone = 0, from_start = 0, begun = 0;
        bool apart = false;
        uint64_t unused_full = 0, unused_partial = 0;
    };
    auto tell = [&](const std::vector<beside_pass>& passes) {
        told k;
        k.passes = passes.size();
        bool ended = false, unused_ended = false;
        for (size_t p = 0; p < passes.size(); ++p) {
            uint64_t gone = 0, unused_gone = 0, before_gone = 0, run = 0;
            bool in_run = true;
            for (uint64_t s = 0; s < count; ++s) {
                const bool w = passes[p].went[s];
                if (own(s)) {
                    gone += w;
                    in_run = in_run && w;
                    run += in_run;
                } else {
                    unused_gone += w;
                    before_gone += w && s < before;
                }
            }
            if (gone + unused_gone) ++k.begun;
            bool as_told = unused_gone == 0;
            if (!ended && gone == own_count) {
                ++k.full;
                as_told = unused_gone == unused;
            } else if (!ended) {
                ended = true;
                if (gone) {
                    k.partial = p + 1;
                    k.gone = gone;
                    k.from_start = run;
                    as_told = unused_gone == before && before_gone == before;
                }
            }
            k.apart = k.apart || (!as_told && unused);
            if (!unused_ended && unused_gone == unused) {
                ++k.unused_full;
            } else if (!unused_ended) {
                unused_ended = true;
                k.unused_partial = unused_gone;
            }
        }
        return k;
    };
    auto unused_clause = [&](const told& k, const char* kind) {
        return k.unused_partial ? said(1880, {t("part"), n(unused), n(k.unused_partial), n(k.unused_full + 1),
                                              n(k.unused_full), t(kind)})
                                : said(1880, {t("all"), n(unused), n(0), n(0), n(k.unused_full), t(kind)});
    };
    const told w = tell(writes), c = tell(checks);
    std::vector<std::string> parts;
    if (w.full == 0) {
        const auto [a, b] = sizes(w.from_start, own_count);
        // Stopped before its first own sector: only what was on its way further on was written.
        parts.push_back(!w.partial       ? said(1777)
                        : w.from_start == 0 ? said(1971, {n(w.gone)})
                                            : said(1778, {t(a), t(b), n(w.gone - w.from_start)}));
    } else {
        parts.push_back(w.full == w.passes ? said(1780, {n(w.passes)}) : said(1779, {n(w.full)}));
        if (w.partial) {
            const auto [a, b] = sizes(w.gone, own_count);
            parts.push_back(said(1781, {n(w.partial), n(w.passes), n(share(w.gone, own_count)), t(a), t(b)}));
        }
    }
    const uint64_t begun = std::max(w.begun, w.full + (w.partial ? 1 : 0));
    if (begun > 0 && begun < w.passes) parts.push_back(said(1782, {n(w.passes - begun), n(begun + 1), n(w.passes)}));
    if (w.apart) parts.push_back(unused_clause(w, "write"));
    if (begun > 0) {
        if (c.full == c.passes) {
            parts.push_back(said(1783, {t("all")}));
        } else if (c.partial) {
            const auto [a, b] = sizes(c.gone, own_count);
            parts.push_back(said(1783, {t("part"), n(1), n(1), n(share(c.gone, own_count)), t(a), t(b)}));
        } else {
            parts.push_back(w.full == w.passes ? said(1783, {t("none")}) : said(1881, {n(1), n(1), n(1)}));
        }
        if (c.apart) parts.push_back(unused_clause(c, "check"));
    }
    std::string text = parts[0];
    for (size_t i = 1; i < parts.size(); ++i)
        text = said(1784, {t(text), t(parts[i])});
    return text;
}

// A number field of the result's first area.
uint64_t area_field(const std::string& result, const std::string& key) {
    const size_t at = result.find("\"" + key + "\":", result.find("\"areas\":"));
    return at == std::string::npos ? UINT64_MAX : std::stoull(result.substr(at + key.size() + 3));
}

struct beside_case {
    const char* name;
    uint64_t at;                  // a sector of the partition chosen
    uint64_t hold;                // the progress line the stop comes at (0: none)
    uint64_t bad_from, bad_count; // where the sector that cannot be written is drawn (count 0: none)
};

// The wipe of a partition with unused sectors beside it, stopped in each pass and in the check, or
// aborted at a write error drawn at random (seeded) among the unused sectors before or after it or
// among its own: the words tell how far each pass went within the partition's own sectors (the
// size its name gives, sfdisk's count), the unused sectors apart where they did not fare as those,
// and name every pass and the check that did not begin, exactly as the bytes show.
TEST(wipe_stop_words, the_reach_of_each_pass_is_told_within_the_areas_own_sectors) {
    SKIP_UNLESS_TOOL("sfdisk");
    std::mt19937_64 draw(20261217);
    const beside_case cases[] = {
        {"the logical partition, held in the first pass", 15000, 1, 0, 0},
        {"the logical partition, held in the second pass", 15000, 5, 0, 0},
        {"the logical partition, held in the check", 15000, 14, 0, 0},
        {"the primary partition, held in the second pass", 3000, 6, 0, 0},
        {"the logical partition, a write error among the unused sectors before it", 15000, 0, 14112, 224},
        {"the logical partition, a write error in its own sectors", 15000, 0, 14336, 8192},
        {"the primary partition, a write error among the unused sectors after it", 3000, 0, 10240, 29},
    };
    for (const beside_case& c : cases) {
        const uint64_t bad = c.bad_count ? c.bad_from + draw() % c.bad_count : 0;
        SCOPED_TRACE(std::string(c.name) + (c.bad_count ? ", sector " + std::to_string(bad) : ""));
        if (c.bad_count && (!failing_file::unavailable().empty() || !loop_device::unavailable().empty())) {
            std::cout << "skipped: " << c.name << " needs failing files and loop devices\n";
            continue;
        }
        temp_dir dir;
        const std::string image = dir / "disk.img", copy = dir / "copy.img";
        ASSERT_TRUE(make_sfdisk_image(image, BESIDE_DISK_SECTORS * 512, beside_layout) && mark_empty_sectors(image));
        ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(copy)), 0);
        write_file(dir / "alg.ini", stop_algorithm);
        const std::vector<std::string> arguments = {"wipe", "--disk", "1", "--at", std::to_string(c.at),
                                                    "--algorithms", dir / "alg.ini", "--algorithm", "1",
                                                    "--after", "delete"};
        std::string out;
        int status = -1;
        if (c.bad_count) {
            failing_file served(image, dir / "mnt", {}, {bad});
            ASSERT_TRUE(served.mounted()) << served.reason();
            {
                loop_device loop(served.path());
                ATTACH_OR_SKIP(loop);
                ASSERT_TRUE(make_sysroot(dir / "root", plain_entry(loop.path())));
                std::string line;
                for (const std::string& a : arguments)
                    line += shell_quote(a) + " ";
                out = run_da_driver(dir / "root", line + "--on-error abort", &status);
            }
            served.unmount();
        } else {
            ASSERT_TRUE(make_sysroot(dir / "root", plain_entry(image)));
            std::vector<std::string> held = arguments;
            held.insert(held.end(), {"--hold-at-progress", std::to_string(c.hold)});
            out = run_stopped_at_progress(dir / "root", held, c.hold, status);
        }
        EXPECT_EQ(status, c.bad_count ? 2 : 3) << out;
        const std::string result = line_of(out, "{\"result\"");
        ASSERT_FALSE(result.empty()) << out;

        // The area: its own sectors are the partition's, as sfdisk gives them.
        const uint64_t first = area_field(result, "first"), count = area_field(result, "count");
        const uint64_t own_first = area_field(result, "own_first"), own_count = area_field(result, "own_count");
        bool listed = false;
        for (const sfdisk_partition& p : sfdisk_partitions(copy))
            listed = listed || (p.start == own_first && p.size == own_count && c.at >= p.start && c.at < p.start + p.size);
        ASSERT_TRUE(listed) << result;
        ASSERT_LT(first + count, BESIDE_DISK_SECTORS);
        ASSERT_GT(count, own_count) << "the case needs unused sectors beside the partition";

        // The bytes: nothing outside the range changed; each pass went over the sectors holding its
        // byte or a later pass's; the check as far as the run says it went.
        const std::string after = read_file(image), before = read_file(copy);
        for (uint64_t s = 0; s < BESIDE_DISK_SECTORS; ++s) {
            if (s < first || s >= first + count) {
                ASSERT_EQ(after.compare(s * 512, 512, before, s * 512, 512), 0) << "sector " << s << " changed";
            }
        }
        const std::vector<int> pass = pass_of_sectors(after, first, count);
        std::vector<beside_pass> writes(3, beside_pass{std::vector<bool>(count, false)});
        for (uint64_t s = 0; s < count; ++s) {
            if (pass[s] < 0) {
                ASSERT_EQ(after.compare((first + s) * 512, 512, before, (first + s) * 512, 512), 0)
                    << "sector " << first + s << " holds other bytes";
            }
            for (int p = 0; p <= pass[s]; ++p)
                writes[size_t(p)].went[s] = true;
        }
        const auto runs = pass_runs(result);
        ASSERT_EQ(runs.size(), 4u) << result;
        std::vector<beside_pass> checks(1, beside_pass{std::vector<bool>(count, false)});
        for (const auto& [from, n] : runs[3])
            for (uint64_t s = from; s < from + n; ++s)
                checks[0].went[s - first] = true;
        if (c.bad_count) {
            EXPECT_EQ(pass[bad - first], -1) << "the bad sector was written";
        }

        const std::string reach = beside_reach_words(writes, checks, first, count, own_first, own_count);
        const std::string words = json_text_value(result, "words");
        EXPECT_NE(words.find(": " + reach + ".\n"), std::string::npos) << "expected: " << reach << "\n" << words;
    }
}

// The progress lines a run printed before its nth step began ({"step":...} lines, from 1).
uint64_t progress_before_step(const std::string& out, int step) {
    uint64_t progress = 0;
    int steps = 0;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("{\"step\"", 0) == 0 && ++steps == step) return progress;
        if (line.rfind("{\"progress\"", 0) == 0) ++progress;
    }
    return progress;
}

// What `blkid -p` names in the bytes [offset, offset + size) of the image ("" for nothing).
std::string blkid_type(const std::string& image, uint64_t offset = 0, uint64_t size = 0) {
    std::string command = "blkid -p -o value -s TYPE ";
    if (size) command += "--offset " + std::to_string(offset) + " --size " + std::to_string(size) + " ";
    std::string type = command_output(command + shell_quote(image) + " 2>/dev/null");
    while (!type.empty() && (type.back() == '\n' || type.back() == ' '))
        type.pop_back();
    return type;
}

// The name the words give the run's first area: its line up to ": ".
std::string first_area_name(const std::string& words) {
    const size_t line = words.find('\n') + 1;
    return words.substr(line, words.find(": ", line) - line);
}

// A stop in each step that follows the wipes, placed by a run of the same disk to its end that
// counts the progress lines before the step: in the format of the FAT16 partition (held at the
// format's first progress line), and just before the erase of an XFS volume's signature beside the
// table (held at the wipe's last one). The words and the JSON say which step began and which never
// ran, and that the format stopped part way left no file system, as blkid -p finds the bytes: none
// in the partition, the XFS volume's magic still there.
TEST(wipe_stop_words, a_stop_in_the_steps_after_the_wipes_says_which_began_and_what_they_left) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("blkid");
    for (const bool format : {true, false}) {
        SCOPED_TRACE(format ? "the format" : "the signature erase");
        if (!format && !have_tool("mkfs.xfs")) {
            std::cout << "skipped: the signature erase needs mkfs.xfs\n";
            continue;
        }
        if (format && !have_tool("mkfs.fat")) {
            std::cout << "skipped: the format needs mkfs.fat\n";
            continue;
        }
        temp_dir dir;
        const std::string image = dir / "disk.img", trial = dir / "trial.img";
        if (format) {
            ASSERT_TRUE(make_stop_disk(image));
        } else {
            // XFS keeps its magic in the disk's first sector and records its size: a volume of 48 MiB
            // that ends before the partition (a LUKS volume, which records none, would hold the
            // whole disk and be wiped with it).
            ASSERT_EQ(run_command("truncate -s 48M " + shell_quote(image) +
                                  " && TEST_DEV=1 TEST_DIR=1 QA_CHECK_FS=1 mkfs.xfs -q -L XFSVOL " + shell_quote(image) +
                                  " >/dev/null 2>&1 && truncate -s 64M " + shell_quote(image) +
                                  " && echo 'label: dos\nstart=100000,size=20000,type=83' | sfdisk -q --wipe never " +
                                  shell_quote(image) + " >/dev/null 2>&1"),
                      0);
            ASSERT_EQ(blkid_type(image), "xfs");
        }
        ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(trial)), 0);
        write_file(dir / "alg.ini", stop_algorithm);
        const std::vector<std::string> arguments = {"wipe", "--disk", "1", "--at", format ? "3000" : "100",
                                                    "--algorithms", dir / "alg.ini", "--algorithm", "1",
                                                    "--after", format ? "format" : "nothing"};
        // The trial: the whole run, every step done.
        ASSERT_TRUE(make_sysroot(dir / "trial_root", plain_entry(trial)));
        std::string line;
        for (const std::string& a : arguments)
            line += shell_quote(a) + " ";
        int status = -1;
        const std::string whole = run_da_driver(dir / "trial_root", line, &status);
        ASSERT_EQ(status, 0) << whole;
        const std::string step = format ? "format" : "erase_signature";
        const std::string first = format ? "2048" : std::to_string(area_field(line_of(whole, "{\"result\""), "own_first"));
        EXPECT_NE(whole.find("\"after\":[{\"step\":\"" + step + "\",\"first\":" + first +
                             ",\"begun\":true,\"done\":true}]"),
                  std::string::npos)
            << whole;
        EXPECT_EQ(blkid_type(trial, format ? STOP_FIRST * 512 : 0, format ? STOP_COUNT * 512 : 0),
                  format ? "vfat" : "");
        // The format's first progress line comes after every line of the wipe; the erase has none.
        const uint64_t hold = progress_before_step(whole, 2) + (format ? 1 : 0);
        ASSERT_GT(hold, 1u) << whole;

        ASSERT_TRUE(make_sysroot(dir / "root", plain_entry(image)));
        std::vector<std::string> held = arguments;
        held.insert(held.end(), {"--hold-at-progress", std::to_string(hold)});
        const std::string out = run_stopped_at_progress(dir / "root", held, hold, status);
        EXPECT_EQ(status, 3) << out;
        const std::string result = line_of(out, "{\"result\"");
        ASSERT_NE(result.find("\"result\":\"cancelled\""), std::string::npos) << out;
        EXPECT_NE(result.find("\"after\":[{\"step\":\"" + step + "\",\"first\":" + first + ",\"begun\":" +
                              (format ? "true" : "false") + ",\"done\":false}]"),
                  std::string::npos)
            << result;
        const std::string words = json_text_value(result, "words");
        const std::string name = first_area_name(words);
        if (format) {
            // No file system in the partition; the sectors the format did not reach hold the last
            // pass's byte.
            EXPECT_EQ(blkid_type(image, STOP_FIRST * 512, STOP_COUNT * 512), "");
            const std::string after = read_file(image);
            uint64_t last_pass = 0;
            for (uint64_t s = STOP_FIRST; s < STOP_FIRST + STOP_COUNT; ++s)
                last_pass += after.compare(s * 512, 512, std::string(512, char(stop_pass_bytes[2]))) == 0;
            EXPECT_GT(last_pass, STOP_COUNT / 2) << "the format went further than its first sectors";
            EXPECT_EQ(words, said(1786, {n(2), n(2)}) + "\n" +
                                 said(1776, {t(name), t(said(1784, {t(said(1780, {n(3)})), t(said(1884))}))}) +
                                 "\n" + said(1883, {t(name)}));
        } else {
            EXPECT_EQ(blkid_type(image), "xfs");
            EXPECT_NE(words.find(said(1776, {t(name), t(said(1784, {t(said(1780, {n(3)})), t(said(1783, {t("all")}))}))}) +
                                 "\n" + said(1885, {t(name), t("not")})),
                      std::string::npos)
                << words;
        }
    }
}

// Sets the engine's stop at the run's nth progress report, as the user's confirmed stop does.
uint64_t stop_after_reports = 0, reports_seen = 0;
void stop_at_report(uint64_t, uint64_t) {
    if (++reports_seen == stop_after_reports) da_execute(DA_CANCEL, 1);
}


// Two partitions of a memory disk (one transfer at a time: a pass's reach is exactly the sectors it
// reported) wiped with two passes (0x11, 0x22) and deleted after; the stop comes at the sixth
// progress report, in the first area's second pass. The words: the first area overwritten once and
// its second pass as far as the disk's 0x22 sectors go; the second area not touched at all; neither
// partition deleted, and both still in the table.
TEST(wipe_stop_words, a_stop_in_the_first_of_two_areas_says_the_second_was_not_touched) {
    ENGINE_OR_SKIP(e, standard_layout);
    ASSERT_TRUE(
        queueWipeOperations({e.choice_at(2100), e.choice_at(20500)}, e.algorithm(3), after_wipe::remove));
    const std::vector<AlgorithmWipeOperation*> wipes = e.wipes();
    ASSERT_EQ(wipes.size(), 2u);
    const uint64_t first = wipes[0]->firstSector(), count = wipes[0]->sectorCount();
    const uint64_t other_first = wipes[1]->firstSector(), other_count = wipes[1]->sectorCount();
    const uint64_t own = wipes[0]->targetCount(); // the run frees the operations
    // Widened to the free region after it: 64 blocks of 128 sectors and one of 29 a pass, so four
    // reports in each pass (the run's block counter reaching 20, 40, 60, and the pass's end).
    ASSERT_EQ(first, 2048u);
    ASSERT_EQ(count, 8221u);
    const FXWString name = wipes[0]->areaName(), other_name = wipes[1]->areaName();
    stop_after_reports = 6;
    reports_seen = 0;
    const auto previous = da_set_progress_hook(stop_at_report);
    da_commit();
    da_set_progress_hook(previous);
    const run_summary s = summarize_run();
    EXPECT_EQ(s.result, run_result::cancelled);

    uint64_t twice = 0;
    while (twice < count && e.sector_is(first + twice, 0x22))
        ++twice;
    EXPECT_EQ(twice, 34u * 128) << "the second pass reported its 34th block (the counter at 100) and stopped";
    for (uint64_t sector : e.changed()) {
        ASSERT_TRUE(sector >= first && sector < first + count) << "sector " << sector << " changed";
        ASSERT_TRUE(e.sector_is(sector, sector < first + twice ? 0x22 : 0x11)) << "sector " << sector;
    }
    // The partition's own 8192 sectors are the size its name gives, and the pass's reach is told
    // within them: the 29 unused ones after it are said apart in its name.
    ASSERT_EQ(own, 8192u);
    const auto [a, b] = sizes(twice, own);
    EXPECT_EQ(b, utf8(format_size(8192.0 * 512, SIZE_AUTO)));
    const std::string area =
        said(1784, {t(said(1779, {n(1)})), t(said(1781, {n(2), n(2), n(twice * 100 / own), t(a), t(b)}))});
    EXPECT_EQ(utf8(runAreaLines(s)), "\n" + said(1776, {t(utf8(name)), t(area)}) + "\n" +
                                         said(1776, {t(utf8(other_name)), t(said(1777))}) + "\n" +
                                         said(1785, {t(utf8(name)), t("kept")}) + "\n" +
                                         said(1785, {t(utf8(other_name)), t("kept")}));
    ASSERT_EQ(s.areas.size(), 2u);
    EXPECT_EQ(s.areas[1].first, other_first);
    EXPECT_EQ(s.areas[1].count, other_count);
    for (const wipe_pass_reach& p : s.areas[1].passes)
        EXPECT_TRUE(p.covered.empty());
    da_execute(DA_CANCEL, 0);
}

// A btrfs labelled LIVE on the whole disk, beside an MBR whose one partition took the disk's last
// quarter: a stop in the wipe of the volume's sectors names the volume as the schedule does, never as
// a partition (it is none: no entry of the table holds it).
TEST(wipe_stop_words, a_stop_in_a_volume_beside_the_table_names_the_volume) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.btrfs");
    temp_dir dir;
    const std::string image = dir / "beside.img", root = dir / "root";
    ASSERT_TRUE(make_btrfs_beside_table(image, "LIVE", "label: dos\nstart=98304,type=83\n"));
    write_file(dir / "alg.ini", stop_algorithm);
    ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
    int status = -1;
    const std::string out = run_stopped_at_progress(
        root, {"wipe", "--disk", "1", "--at", "63", "--algorithms", dir / "alg.ini", "--algorithm", "1",
               "--hold-at-progress", "1"},
        1, status);
    const std::string schedule = line_of(out, "{\"schedule\"");
    ASSERT_NE(schedule.find("Btrfs volume “LIVE” on disk 1, which lies outside the partitions"), std::string::npos)
        << out;
    const std::string result = line_of(out, "{\"result\"");
    ASSERT_NE(result.find("\"result\":\"cancelled\""), std::string::npos) << out;
    const std::string words = json_text_value(result, "words");
    const std::string name_start =
        said(1775, {t("volume"), n(1), t(""), n(1), t("Btrfs volume"), t(""), t(""), n(1), t("LIVE")});
    const std::string line = words.substr(words.find('\n') + 1);
    EXPECT_EQ(line.substr(0, name_start.find(" (")), name_start.substr(0, name_start.find(" ("))) << words;
    EXPECT_EQ(words.find("partition of disk"), std::string::npos) << words;
}

} // namespace wipe_stop_words_test
