// Runs of `da-driver wipe` cut short at chosen places (a step about to begin, a progress line, a
// sector that cannot be written), each judged by the disk's bytes after the run and by outside
// tools: what the bytes show decides which words the run must end with and which it must never
// say. No sentence may claim a sector the bytes contradict, and "stopped before it ended" is said
// only when a planned step did not finish.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/disks/driver_process.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/failing_file.h"
#include "tests/support/image_area.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"
#include "tests/wipe/catalogue_said.h"
#include "tests/wipe/driver_result.h"

namespace wipe_record_words_test {

using wipe_catalogue_texts::n;
using wipe_catalogue_texts::said;
using wipe_catalogue_texts::t;
using wipe_driver_result::json_text_value;
using wipe_driver_result::line_of;

constexpr uint64_t DISK_SECTORS = 32768;
constexpr uint64_t FIRST = 2048, COUNT = 16384;
const uint8_t pass_bytes[] = {0x10, 0x20, 0x40};
const char* algorithm = "[COMMON]\r\nCP = windows-1252\r\n[Three]\r\nwrite = 0x10\r\nwrite = 0x20\r\n"
                        "write = 0x40\r\nverify = previous\r\n";

enum class fs { fat16, ext2, ntfs, none_no_table, fat16_whole_disk };

// A disk whose first partition (FIRST, COUNT) holds the file system; every sector left empty holds
// its own number's low byte, made odd. Without a table: nothing on the disk is recognized. A FAT16
// made on the whole disk is left as mkfs.fat made it, so that fsck.fat judges it after the run.
bool make_disk(const std::string& dir, const std::string& image, fs kind) {
    if (kind == fs::fat16_whole_disk)
        return run_command("truncate -s " + std::to_string(DISK_SECTORS * 512) + " " + shell_quote(image)) ==
                   0 &&
               run_command("mkfs.fat -F 16 " + shell_quote(image) + " >/dev/null 2>&1") == 0;
    if (kind == fs::none_no_table)
        return run_command("truncate -s " + std::to_string(DISK_SECTORS * 512) + " " + shell_quote(image)) ==
                   0 &&
               mark_empty_sectors(image);
    const char* type = kind == fs::fat16 ? "6" : kind == fs::ext2 ? "83" : "7";
    if (!make_sfdisk_image(image, DISK_SECTORS * 512,
                           std::string("label: dos\nstart=2048,size=16384,type=") + type +
                               "\nstart=18432,size=8192,type=82\n"))
        return false;
    const std::string area = dir + "/area.img";
    std::string make;
    if (kind == fs::fat16)
        make = "mkfs.fat -F 16 -s 2 " + shell_quote(area) + " " + std::to_string(COUNT / 2);
    else if (kind == fs::ext2)
        make = "mkfs.ext2 -q -F " + shell_quote(area) + " " + std::to_string(COUNT / 2);
    else
        make = "mkntfs -Q -F -q -p " + std::to_string(FIRST) + " -H 255 -S 63 " + shell_quote(area) + " " +
               std::to_string(COUNT);
    return run_command("truncate -s " + std::to_string(COUNT * 512) + " " + shell_quote(area)) == 0 &&
           run_command(make + " >/dev/null 2>&1") == 0 && put_sectors(image, FIRST, area) &&
           mark_empty_sectors(image);
}

// Whether the partition holds a whole file system of the kind, as the outside tools judge it.
bool file_system_whole(const std::string& dir, const std::string& image, fs kind) {
    const std::string area = dir + "/check.img";
    if (!take_sectors(image, FIRST, COUNT, area)) return false;
    const std::string q = shell_quote(area);
    if (kind == fs::fat16) return run_command("fsck.fat -n " + q + " >/dev/null 2>&1") == 0;
    if (kind == fs::ext2) return run_command("e2fsck -fn " + q + " >/dev/null 2>&1") == 0;
    return run_command("blkid -p -s TYPE -o value " + q + " 2>/dev/null | grep -qx ntfs") == 0 &&
           run_command("ntfsfix -n " + q + " >/dev/null 2>&1") == 0;
}

std::string sector_of(const std::string& bytes, uint64_t s) {
    return bytes.substr(s * 512, 512);
}

struct record_case {
    const char* name;
    fs kind;
    bool whole_disk;      // --disk 1 alone: the disk's table step, then the wipe of all of it
    const char* after;    // the step after the wipe of the partition
    const char* hold;     // "step", "progress" or "" (the run goes to its end)
    int hold_at;          // the Kth such line; -1: the last progress line of a run not held
    int bad_writes;       // sectors of the partition that cannot be written (served by a loop device)
    bool bad_boot_sector; // the partition's first sector cannot be written
    const char* on_error;
    // Whole disks wiped in one run (--disk 1,2): the second a copy of the first, whose sectors
    // never fail.
    int disks = 1;
    int bad_reads = 0; // sectors of the partition that cannot be read back (served by a loop device)
    // After its first failed write the disk answers every later write as done and drops it.
    bool drops_writes = false;
};

// What one case's run printed, and the disk's bytes before and after it.
struct run_result {
    std::string out, result, words, before, after, second_after;
    int status = -1;
    size_t partitions_after = 0;    // as sfdisk lists them
    bool whole_volume_kept = false; // a FAT16 on the whole disk: blkid and fsck.fat still find it whole
    std::vector<uint64_t> bad, unreadable;
};

std::vector<std::string> driver_arguments(const record_case& c, const std::string& algorithms) {
    std::vector<std::string> args = {
        "wipe",       "--disk",  c.disks == 2 ? "1,2" : "1", "--algorithms", algorithms, "--algorithm", "1",
        "--on-error", c.on_error};
    if (!c.whole_disk) {
        for (const char* a : {"--at", "3000", "--after"})
            args.push_back(a);
        args.push_back(c.after);
    }
    return args;
}

std::string command_line(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args)
        line += (line.empty() ? "" : " ") + shell_quote(a);
    return line;
}

// Runs the case on a disk of its own (through a loop device over a failing file where sectors fail).
void run_case(const record_case& c, std::mt19937_64& draw, run_result& r) {
    temp_dir dir;
    const std::string image = dir / "disk.img", alg = dir / "alg.ini";
    ASSERT_TRUE(make_disk(dir.path(), image, c.kind));
    write_file(alg, algorithm);
    r.before = read_file(image);
    for (int i = 0; i < c.bad_writes; ++i)
        r.bad.push_back(FIRST + 1 + draw() % (COUNT - 1));
    if (c.bad_boot_sector) r.bad.push_back(FIRST);
    for (int i = 0; i < c.bad_reads; ++i)
        r.unreadable.push_back(FIRST + 1 + draw() % (COUNT - 1));
    std::vector<std::string> args = driver_arguments(c, alg);
    const std::string second = dir / "second.img";
    if (c.disks == 2) write_file(second, r.before);

    auto run = [&](const std::string& disk_path) {
        ASSERT_TRUE(make_sysroot(dir / "root",
                                 plain_entry(disk_path) + (c.disks == 2 ? " " + plain_entry(second) : "")));
        int hold_at = c.hold_at;
        if (hold_at < 0) {
            // The last progress line of the same run not held, on a copy of the disk.
            const std::string copy = dir / "copy.img";
            write_file(copy, r.before);
            ASSERT_TRUE(make_sysroot(dir / "copy_root", plain_entry(copy)));
            const std::string plain = run_da_driver(dir / "copy_root", command_line(args));
            hold_at = 0;
            for (size_t at = 0; (at = plain.find("{\"progress\"", at)) != std::string::npos; ++at)
                ++hold_at;
        }
        if (*c.hold) {
            args.push_back(std::string("--hold-at-") + c.hold);
            args.push_back(std::to_string(hold_at));
            r.out = std::string(c.hold) == "step"
                        ? run_stopped_at_step(dir / "root", args, hold_at, r.status)
                        : run_stopped_at_progress(dir / "root", args, hold_at, r.status);
        } else {
            r.out = run_da_driver(dir / "root", command_line(args), &r.status);
        }
    };
    if (r.bad.empty() && r.unreadable.empty()) {
        run(image);
    } else {
        failing_file served(image, dir / "mnt", r.unreadable, r.bad, c.drops_writes);
        ASSERT_TRUE(served.mounted()) << served.reason();
        {
            loop_device loop(served.path());
            if (!loop.attached()) GTEST_SKIP() << loop.reason();
            run(loop.path());
        }
        served.unmount();
    }
    r.after = read_file(image);
    if (c.disks == 2) r.second_after = read_file(second);
    if (c.kind != fs::none_no_table && c.kind != fs::fat16_whole_disk)
        r.partitions_after = sfdisk_partitions(image).size();
    if (c.kind == fs::fat16_whole_disk)
        r.whole_volume_kept = run_command("fsck.fat -n " + shell_quote(image) + " >/dev/null 2>&1") == 0 &&
                              run_command("blkid -p -s TYPE -o value " + shell_quote(image) +
                                          " 2>/dev/null | grep -qx vfat") == 0;
    r.result = line_of(r.out, "{\"result\"");
    r.words = json_text_value(r.result, "words");
    if (c.kind != fs::none_no_table && std::string(c.after) == "format")
        r.status = r.status * 2 + (file_system_whole(dir.path(), image, c.kind) ? 1 : 0);
    else
        r.status *= 2;
}

bool contains(const std::string& words, const std::string& part) {
    return !part.empty() && words.find(part) != std::string::npos;
}

TEST(wipe_record_words, every_word_of_a_cut_short_run_agrees_with_the_bytes) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.fat");
    SKIP_UNLESS_TOOL("fsck.fat");
    const std::vector<record_case> cases = {
        {"skipped sectors, stopped before the check", fs::fat16, false, "nothing", "progress", 22, 3, false,
         "ignore-all"},
        {"a whole disk stopped once its table was cleared", fs::fat16, true, "", "step", 2, 0, false,
         "abort"},
        {"a disk without a table stopped once its new table was written", fs::none_no_table, true, "", "step",
         2, 0, false, "abort"},
        {"a FAT16 made on the whole disk stopped once its table step wrote the sector back as it was",
         fs::fat16_whole_disk, true, "", "step", 2, 0, false, "abort"},
        {"a FAT16 format stopped at its last progress line", fs::fat16, false, "format", "progress", -1, 0,
         false, "abort"},
        {"an ext2 format stopped at its last progress line", fs::ext2, false, "format", "progress", -1, 0,
         false, "abort"},
        {"an NTFS format stopped at its first progress line", fs::ntfs, false, "format", "progress", 30, 0,
         false, "abort"},
        {"a format over a boot sector that cannot be written", fs::fat16, false, "format", "", 0, 0, true,
         "ignore-all"},
        {"two whole disks, the first with skipped sectors, stopped before the second", fs::fat16, true, "",
         "step", 3, 3, false, "ignore-all", 2},
        {"two whole disks, the first with sectors that cannot be read back, stopped before the second",
         fs::fat16, true, "", "step", 3, 0, false, "ignore-all", 2, 2},
        {"two whole disks, the first dropping writes after its first error, stopped before the second",
         fs::fat16, true, "", "step", 3, 1, false, "ignore-all", 2, 0, true},
    };
    const unsigned seed = 20261217;
    std::mt19937_64 draw(seed);
    for (const record_case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " (seed " + std::to_string(seed) + ")");
        if (c.kind == fs::ext2 && !have_tool("mkfs.ext2")) continue;
        if (c.kind == fs::ntfs && !(have_tool("mkntfs") && have_tool("ntfsfix"))) continue;
        const bool failing = c.bad_writes || c.bad_boot_sector || c.bad_reads;
        if (failing && !failing_file::unavailable().empty()) continue;
        if (failing && !loop_device::unavailable().empty()) continue;
        run_result r;
        run_case(c, draw, r);
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_FALSE(r.result.empty()) << r.out;
        const int exit_status = r.status / 2;

        // The bytes: the sectors of the area (the partition, or the whole disk) that still hold what
        // they held before the run.
        uint64_t old_in_area = 0;
        const uint64_t area_first = c.whole_disk ? 0 : FIRST,
                       area_end = c.whole_disk ? DISK_SECTORS : FIRST + COUNT;
        for (uint64_t s = area_first; s < area_end; ++s)
            if (sector_of(r.after, s) == sector_of(r.before, s)) ++old_in_area;
        bool every_pass_byte = true;
        for (uint64_t s = FIRST; s < FIRST + COUNT && !c.whole_disk && std::string(c.after) != "format"; ++s)
            if (sector_of(r.after, s) != std::string(512, char(pass_bytes[2]))) every_pass_byte = false;

        // Sectors the wipe could not write are said as such, and never called overwritten.
        if (c.bad_writes && c.drops_writes) {
            // The device answered the dropped writes as done: the check, reading the medium, finds
            // every sector that does not hold the last pass's byte different, and the words say so.
            uint64_t not_last = 0;
            for (uint64_t s = area_first; s < area_end; ++s)
                if (sector_of(r.after, s) != std::string(512, char(pass_bytes[2]))) ++not_last;
            ASSERT_GT(not_last, uint64_t(c.bad_writes));
            EXPECT_TRUE(contains(r.words, said(1950, {n(c.bad_writes)}))) << r.words;
            EXPECT_TRUE(contains(r.words, said(1982, {n(not_last - c.bad_writes)}))) << r.words;
            EXPECT_FALSE(contains(r.words, said(1783, {t("all")}))) << r.words;
        } else if (c.bad_writes) {
            ASSERT_GT(old_in_area, 0u);
            EXPECT_TRUE(contains(r.words, said(1950, {n(old_in_area)}))) << r.words;
            EXPECT_FALSE(contains(r.words, said(1780, {n(3)}))) << r.words;
            EXPECT_FALSE(contains(r.words, said(1730, {n(1), n(1), n(0)}).substr(0, 40))) << r.words;
        }
        if (!every_pass_byte && !c.whole_disk && std::string(c.after) != "format") {
            EXPECT_FALSE(contains(r.words, said(1780, {n(3)}))) << r.words;
        }

        // Sectors the check could not read back are said as such, in whatever ending, and the
        // check is never said to have found every sector as written.
        if (c.bad_reads) {
            std::vector<uint64_t> distinct = r.unreadable;
            std::sort(distinct.begin(), distinct.end());
            distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
            EXPECT_TRUE(contains(r.words, said(1981, {n(distinct.size())}))) << r.words;
            EXPECT_FALSE(contains(r.words, said(1783, {t("all")}))) << r.words;
            EXPECT_NE(r.result.find("\"unverified\":" + std::to_string(distinct.size())), std::string::npos)
                << r.result;
        }

        // A second disk the stop came before is untouched, and said to be.
        if (c.disks == 2) {
            EXPECT_EQ(r.second_after, r.before);
            EXPECT_TRUE(contains(r.words, said(1777))) << r.words;
            EXPECT_EQ(exit_status, 3) << r.out;
        }

        // The table step: what the first sector now holds is told, and the disk is never called
        // untouched once its table went.
        if (c.whole_disk && !c.bad_writes && !c.bad_reads) {
            const std::string first_before = sector_of(r.before, 0), first_after = sector_of(r.after, 0);
            const bool table_before = first_before.compare(510, 2, "\x55\xaa") == 0;
            const bool table_after = first_after.compare(510, 2, "\x55\xaa") == 0;
            const bool changed = first_before != first_after;
            // What the step changed on the medium, as the bytes show it: a table where none was,
            // the old one cleared, or the sector written back as it was (a FAT boot sector with an
            // empty table in it already), which changed nothing.
            const char* how = !table_before ? "new" : changed ? "cleared" : "same";
            EXPECT_TRUE(table_after);
            if (table_before && changed) {
                EXPECT_EQ(r.partitions_after, 0u);
            }
            if (!changed) {
                EXPECT_EQ(r.after, r.before) << "a stop after the table step that changed nothing";
                EXPECT_TRUE(r.whole_volume_kept) << "blkid and fsck.fat no longer find the FAT16 whole";
                EXPECT_FALSE(contains(r.words, said(1954, {n(1), t("cleared")}))) << r.words;
                EXPECT_FALSE(contains(r.words, said(1953, {t("cleared")}))) << r.words;
            }
            EXPECT_TRUE(contains(r.words, said(1954, {n(1), t(how)}))) << r.words;
            EXPECT_TRUE(contains(r.words, said(1953, {t(how)}))) << r.words;
            EXPECT_FALSE(contains(r.words, said(1777))) << r.words;
            EXPECT_EQ(exit_status, 3) << r.out;
        }

        // The format: called done only when the outside tools find a whole file system; a run whose
        // every planned step finished is no stopped run.
        if (std::string(c.after) == "format") {
            const bool whole = r.status % 2 == 1;
            const std::string formatted_again = said(1785, {t("X"), t("formatted")}).substr(1);
            EXPECT_EQ(contains(r.words, formatted_again), whole && !r.words.empty()) << r.words;
            const bool wipe_whole = old_in_area == 0;
            if (whole && wipe_whole && r.bad.empty()) {
                EXPECT_EQ(exit_status, 0) << r.out;
                EXPECT_NE(r.result.find("\"result\":\"success\""), std::string::npos) << r.result;
            } else {
                EXPECT_NE(exit_status, 0) << r.out;
            }
            if (!whole && !r.words.empty()) {
                EXPECT_NE(r.result.find("\"done\":false"), std::string::npos) << r.result;
            }
            if (c.bad_boot_sector) {
                EXPECT_FALSE(whole);
                EXPECT_FALSE(contains(r.words, said(1780, {n(3)}))) << r.words;
            }
        }
    }
}

// A format after the wipe of a partition writes through the system's cache, and only the run's
// closing sync settles it; when that sync (and every later one) fails, what the format wrote may or
// may not be on the medium. The words say exactly that, never that the format did not end or that
// the partition holds no file system, which the kind's fsck, run on the bytes, may contradict.
TEST(wipe_record_words, a_format_whose_writes_no_sync_confirmed_is_said_to_be_unconfirmed) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.fat");
    SKIP_UNLESS_TOOL("fsck.fat");
    if (::access(sync_shim_path().c_str(), R_OK) != 0) GTEST_SKIP() << "no " << sync_shim_path();
    for (const fs kind : {fs::fat16, fs::ext2}) {
        SCOPED_TRACE(kind == fs::fat16 ? "FAT16" : "ext2");
        if (kind == fs::ext2 && !(have_tool("mkfs.ext2") && have_tool("e2fsck"))) continue;
        temp_dir dir;
        const std::string pristine = dir / "pristine.img", image = dir / "disk.img", alg = dir / "alg.ini";
        ASSERT_TRUE(make_disk(dir.path(), pristine, kind));
        write_file(alg, algorithm);
        ASSERT_TRUE(make_sysroot(dir / "root", plain_entry(image)));
        const std::string arguments = "wipe --disk 1 --at 3000 --after format --on-error abort --algorithm 1 "
                                      "--algorithms " +
                                      shell_quote(alg);
        auto run = [&](const std::string& environment, int& status) {
            EXPECT_EQ(run_command("cp " + shell_quote(pristine) + " " + shell_quote(image)), 0);
            return run_da_driver_with_sync_shim(dir / "root", environment, arguments, &status);
        };
        // The syncs of a run that goes well, counted: the last is the run's closing one.
        int status = -1;
        std::string out = run("WIPER_TEST_SYNC_COUNT=" + shell_quote(dir / "count"), status);
        ASSERT_EQ(status, 0) << out;
        const int syncs = counted_syncs(dir / "count");
        ASSERT_GT(syncs, 0);
        out = run("WIPER_TEST_SYNC_FAIL=" + std::to_string(syncs) + "-", status);
        const std::string result = line_of(out, "{\"result\"");
        const std::string words = json_text_value(result, "words");
        EXPECT_EQ(status, 2) << out;
        EXPECT_NE(
            result.find(
                "\"step\":\"format\",\"first\":2048,\"begun\":true,\"done\":false,\"unconfirmed\":true"),
            std::string::npos)
            << result;
        EXPECT_TRUE(contains(words, said(1986, {t("X")}).substr(1))) << words;
        EXPECT_FALSE(contains(words, said(1883, {t("X")}).substr(1))) << words;
        // The bytes as the kind's checker finds them: the sync's answer changed nothing of them.
        EXPECT_TRUE(file_system_whole(dir.path(), image, kind)) << "the format is not on the image";
    }
}

} // namespace wipe_record_words_test
