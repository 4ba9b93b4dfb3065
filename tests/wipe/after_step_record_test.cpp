// The steps that follow a wipe, and the table step before a whole disk's, told by their own writes
// as the disk's record holds them, over a table of causes (a sector that cannot be written, a flush
// that fails, a stop) at each step: every ending is judged by the image's bytes, sfdisk, blkid -p
// and the kind's fsck. A format whose own write failed left no file system, one whose own closing
// flush failed may be there whole, a delete whose table could not be written left the partition, and
// an empty table written over a volume without one left the volume.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/disks/driver_process.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/image_area.h"
#include "tests/wipe/bad_sector_run.h"
#include "tests/wipe/catalogue_said.h"
#include "tests/wipe/driver_result.h"

namespace after_step_record_test {

using wipe_catalogue_texts::n;
using wipe_catalogue_texts::said;
using wipe_catalogue_texts::t;
using wipe_driver_result::json_text_value;
using wipe_driver_result::line_of;

constexpr uint64_t DISK = 32768, FIRST = 2048, COUNT = 16384;
const char* const one_pass = "[COMMON]\r\nCP = windows-1252\r\n[Ones]\r\nwrite = 0xFF\r\n";

enum class kind { fat16, ext2 };

const char* kind_name(kind k) {
    return k == kind::fat16 ? "FAT16" : "ext2";
}

// A disk whose first partition (FIRST, COUNT) holds a file system of the kind, a second beside it.
bool make_disk(const std::string& image, kind k) {
    if (!make_sfdisk_image(image, DISK * 512,
                           std::string("label: dos\nstart=2048,size=16384,type=") +
                               (k == kind::fat16 ? "6" : "83") + "\nstart=18432,size=8192,type=83\n"))
        return false;
    const std::string q = shell_quote(image);
    return k == kind::fat16
               ? run_command("mkfs.fat -F 16 -s 1 --offset 2048 " + q + " 8192 >/dev/null 2>&1") == 0
               : run_command("mkfs.ext2 -q -F -E offset=" + std::to_string(FIRST * 512) + " " + q +
                             " 8192 >/dev/null 2>&1") == 0;
}

// Whether the partition holds a whole file system of the kind, as its fsck finds it.
bool whole(const std::string& dir, const std::string& image, kind k) {
    const std::string area = dir + "/area.img";
    if (!take_sectors(image, FIRST, COUNT, area)) return false;
    return run_command((k == kind::fat16 ? "fsck.fat -n " : "e2fsck -fn ") + shell_quote(area) +
                       " >/dev/null 2>&1") == 0;
}

bool has(const std::string& words, const std::string& part) {
    return !part.empty() && words.find(part) != std::string::npos;
}

// A sentence about a step names its area first: only what follows the name is compared.
std::string after_name(int number, std::initializer_list<icu::Formattable> rest) {
    std::vector<icu::Formattable> all = {t("\x01")};
    all.insert(all.end(), rest.begin(), rest.end());
    std::string text;
    switch (all.size()) {
    case 1:
        text = said(number, {all[0]});
        break;
    case 2:
        text = said(number, {all[0], all[1]});
        break;
    default:
        text = said(number, {all[0], all[1], all[2]});
        break;
    }
    const size_t at = text.find('\x01');
    return at == std::string::npos ? text : text.substr(at + 1);
}

std::string wipe_arguments(const std::string& alg, const std::string& after, const std::string& on_error) {
    return "wipe --disk 1 --at 3000 --algorithms " + shell_quote(alg) + " --algorithm 1 --after " + after +
           " --on-error " + on_error;
}

TEST(after_step_record, a_format_whose_own_write_fails_left_no_file_system_and_says_which_sector) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.fat");
    SKIP_UNLESS_TOOL("fsck.fat");
    if (const std::string why = failing_file::unavailable(); !why.empty()) GTEST_SKIP() << why;
    if (const std::string why = loop_device::unavailable(); !why.empty()) GTEST_SKIP() << why;
    const unsigned seed = std::random_device{}();
    std::mt19937_64 draw(seed);
    for (const kind k : {kind::fat16, kind::ext2}) {
        if (k == kind::ext2 && !(have_tool("mkfs.ext2") && have_tool("e2fsck"))) continue;
        // The partition's first sector, which every format writes, and one drawn among the first
        // sectors of its system area (the FATs' start; ext2's superblock and group descriptors).
        const uint64_t first_written = k == kind::fat16 ? FIRST : FIRST + 2;
        for (const uint64_t bad : {first_written, first_written + 1 + draw() % 3}) {
            SCOPED_TRACE(std::string(kind_name(k)) + ", the write of sector " + std::to_string(bad) +
                         " fails (seed " + std::to_string(seed) + ")");
            temp_dir dir;
            const std::string image = dir / "disk.img", alg = dir / "alg.ini";
            ASSERT_TRUE(make_disk(image, k));
            write_file(alg, one_pass);
            std::vector<std::string> outs;
            std::vector<int> statuses;
            ASSERT_TRUE(run_over_bad_sectors(dir, image, {}, {bad},
                                             {wipe_arguments(alg, "format", "ignore-all")}, outs, statuses));
            const std::string result = line_of(outs[0], "{\"result\"");
            const std::string words = json_text_value(result, "words");
            ASSERT_FALSE(result.empty()) << outs[0];
            EXPECT_NE(statuses[0], 0) << outs[0];
            // The record: the format's write of the sector failed, and nothing calls it formatted.
            EXPECT_NE(result.find("\"step\":\"format\",\"first\":2048,\"begun\":true,\"done\":false"),
                      std::string::npos)
                << result;
            // Through the system's cache a bad sector fails the write of its whole page: the first
            // failed sector named is one of that page, at the bad one or before it.
            const size_t at = result.find("\"failed_sector\":");
            ASSERT_NE(at, std::string::npos) << result;
            const uint64_t named = std::stoull(result.substr(at + 16));
            EXPECT_LE(named, bad);
            EXPECT_GE(named, bad / 8 * 8);
            const uint64_t failed = std::stoull(result.substr(result.find("\"failed_sectors\":") + 17));
            EXPECT_TRUE(has(words, after_name(2142, {n(failed), n(named)}))) << words;
            EXPECT_FALSE(has(words, after_name(1986, {}))) << words;
            EXPECT_FALSE(has(words, after_name(1785, {t("formatted")}))) << words;
            // The bytes: the kind's fsck finds no whole file system where the first sector failed.
            if (bad == first_written) {
                EXPECT_FALSE(whole(dir.path(), image, k));
            }
        }
    }
}

TEST(after_step_record, a_format_whose_own_closing_flush_fails_is_said_unconfirmed_and_the_flush_named) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.fat");
    SKIP_UNLESS_TOOL("fsck.fat");
    if (::access(sync_shim_path().c_str(), R_OK) != 0) GTEST_SKIP() << "no " << sync_shim_path();
    for (const kind k : {kind::fat16, kind::ext2}) {
        SCOPED_TRACE(kind_name(k));
        if (k == kind::ext2 && !(have_tool("mkfs.ext2") && have_tool("e2fsck"))) continue;
        temp_dir dir;
        const std::string pristine = dir / "pristine.img", image = dir / "disk.img", alg = dir / "alg.ini";
        ASSERT_TRUE(make_disk(pristine, k));
        write_file(alg, one_pass);
        ASSERT_TRUE(make_sysroot(dir / "root", plain_entry(image)));
        auto run = [&](const std::string& environment, int& status) {
            EXPECT_EQ(run_command("cp " + shell_quote(pristine) + " " + shell_quote(image)), 0);
            return run_da_driver_with_sync_shim(dir / "root", environment,
                                                wipe_arguments(alg, "format", "abort"), &status);
        };
        // The syncs of a run that goes well: the last is the run's closing one, the one before it
        // the format's own.
        int status = -1;
        std::string out = run("WIPER_TEST_SYNC_COUNT=" + shell_quote(dir / "count"), status);
        ASSERT_EQ(status, 0) << out;
        const int syncs = counted_syncs(dir / "count");
        ASSERT_GT(syncs, 1);
        out = run("WIPER_TEST_SYNC_FAIL=" + std::to_string(syncs - 1) + "-", status);
        const std::string result = line_of(out, "{\"result\"");
        const std::string words = json_text_value(result, "words");
        EXPECT_EQ(status, 2) << out;
        EXPECT_NE(result.find("\"unconfirmed\":true,\"flush_failed\":true"), std::string::npos) << result;
        EXPECT_TRUE(has(words, after_name(1986, {}))) << words;
        EXPECT_TRUE(has(words, after_name(2141, {}))) << words;
        EXPECT_FALSE(has(words, after_name(1883, {}))) << words;
        // The bytes: every write of the format went through; only the flush's answer failed.
        EXPECT_TRUE(whole(dir.path(), image, k)) << "the format is not on the image";
    }
}

TEST(after_step_record, a_delete_whose_table_write_fails_left_the_partition_and_says_so) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.fat");
    if (const std::string why = failing_file::unavailable(); !why.empty()) GTEST_SKIP() << why;
    if (const std::string why = loop_device::unavailable(); !why.empty()) GTEST_SKIP() << why;
    temp_dir dir;
    const std::string image = dir / "disk.img", alg = dir / "alg.ini";
    ASSERT_TRUE(make_disk(image, kind::fat16));
    write_file(alg, one_pass);
    std::vector<std::string> outs;
    std::vector<int> statuses;
    ASSERT_TRUE(run_over_bad_sectors(dir, image, {}, {0}, {wipe_arguments(alg, "delete", "ignore-all")}, outs,
                                     statuses));
    const std::string result = line_of(outs[0], "{\"result\"");
    const std::string words = json_text_value(result, "words");
    ASSERT_FALSE(result.empty()) << outs[0];
    EXPECT_NE(statuses[0], 0) << outs[0];
    // sfdisk still lists both partitions: the delete is not done, and is not said to be.
    EXPECT_EQ(sfdisk_partitions(image).size(), 2u);
    EXPECT_NE(result.find("\"step\":\"delete\",\"first\":2048,\"begun\":true,\"done\":false"),
              std::string::npos)
        << result;
    EXPECT_TRUE(has(words, after_name(2148, {n(0)}))) << words;
    EXPECT_FALSE(has(words, after_name(1785, {t("deleted")}))) << words;
}

TEST(after_step_record, a_stop_after_the_table_step_over_a_volume_without_a_table_says_the_volume_is_there) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.ext2");
    SKIP_UNLESS_TOOL("e2fsck");
    SKIP_UNLESS_TOOL("blkid");
    temp_dir dir;
    const std::string image = dir / "disk.img", alg = dir / "alg.ini";
    ASSERT_EQ(run_command("truncate -s " + std::to_string(DISK * 512) + " " + shell_quote(image)), 0);
    ASSERT_EQ(run_command("mkfs.ext2 -q -F " + shell_quote(image) + " >/dev/null 2>&1"), 0);
    write_file(alg, one_pass);
    ASSERT_TRUE(make_sysroot(dir / "root", plain_entry(image)));
    int status = -1;
    const std::string out = run_stopped_at_step(
        dir / "root", {"wipe", "--disk", "1", "--algorithms", alg, "--algorithm", "1", "--hold-at-step", "2"},
        2, status);
    const std::string result = line_of(out, "{\"result\"");
    const std::string words = json_text_value(result, "words");
    ASSERT_FALSE(result.empty()) << out;
    EXPECT_EQ(status, 3) << out;
    // The bytes: the ext2 volume is whole and found; only the table step wrote.
    EXPECT_EQ(run_command("e2fsck -fn " + shell_quote(image) + " >/dev/null 2>&1"), 0);
    EXPECT_EQ(run_command("blkid -p -s TYPE -o value " + shell_quote(image) + " 2>/dev/null | grep -qx ext2"),
              0);
    EXPECT_TRUE(has(words, said(2143, {n(1)}))) << words;
    EXPECT_TRUE(has(words, said(2144))) << words;
    EXPECT_FALSE(has(words, said(1954, {n(1), t("cleared")}))) << words;
    EXPECT_FALSE(has(words, said(1953, {t("cleared")}))) << words;
}

} // namespace after_step_record_test
