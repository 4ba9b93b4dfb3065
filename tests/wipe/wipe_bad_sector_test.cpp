// A wipe of a loop device whose file answers EIO for chosen sectors (a FUSE file of our own): reads
// that only look at the disk (the analyses before and after the run, the rate measurement) ask
// nobody and a volume they cannot read is shown as such; the run's own questions name sectors it
// asked for, one question per bad sector, never the readable sectors that share its page. A bad
// sector among the first page's (the MBR's neighbours) costs only itself: the table is read, and a
// whole-disk wipe clears it and overwrites every other sector. Root only.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/failing_file.h"
#include "tests/support/image_area.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"
#include "tests/wipe/bad_sector_run.h"

namespace {

constexpr uint64_t BAD_SECTOR_IMAGE_SECTORS = 32768;
// Two partitions side by side, the second up to the disk's end: a wipe of either is exactly the
// partition.
const char* bad_sector_layout = "label: dos\n"
                                "start=2048,size=8192,type=83\n"
                                "start=10240,type=83\n";
const char* bad_sector_algorithm = "[COMMON]\r\nCP = windows-1252\r\n[Check]\r\nwrite = 0x55\r\nverify = previous\r\n";

// Every sector sfdisk left empty holds its own number's low byte (odd), so a stray write shows.
bool make_bad_sector_disk(const std::string& image) {
    return make_sfdisk_image(image, BAD_SECTOR_IMAGE_SECTORS * 512, bad_sector_layout) && mark_empty_sectors(image);
}

// The sectors of the {"io_error":...} lines, with their operation.
std::vector<std::pair<int, uint64_t>> questions_of(const std::string& out) {
    std::vector<std::pair<int, uint64_t>> found;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("{\"io_error\":", 0) != 0) continue;
        const size_t op = line.find("\"operation\":"), sector = line.find("\"sector\":");
        found.emplace_back(std::stoi(line.substr(op + 12)), std::stoull(line.substr(sector + 9)));
    }
    return found;
}

// The first sector in [first, end) whose bytes differ, or -1.
int64_t first_differing_sector(const std::string& a, const std::string& b, uint64_t first, uint64_t end) {
    for (uint64_t s = first; s < end; ++s)
        if (a.compare(s * 512, 512, b, s * 512, 512) != 0) return int64_t(s);
    return -1;
}

struct bad_sector_case {
    const char* name;
    uint64_t at;                // a sector of the partition wiped
    uint64_t first, count;      // the partition
    std::vector<uint64_t> bad;  // sectors whose reads fail
    std::vector<uint64_t> bad_writes;
    int status;                 // da-driver's exit
    std::vector<std::pair<int, uint64_t>> questions;
};

TEST(wipe_bad_sectors, only_the_runs_own_reads_ask_and_only_about_the_sectors_that_fail) {
    SKIP_UNLESS_FAILING_FILES();
    SKIP_UNLESS_LOOP_DEVICES();
    if (!have_tool("sfdisk")) GTEST_SKIP() << "sfdisk is needed to lay out the tables";
    const bad_sector_case cases[] = {
        // The other partition's first page cannot be read: the analyses meet it before and after the
        // run, and nobody is asked; the run itself went well.
        {"a bad sector in the partition beside the target", 3000, 2048, 8192, {10243}, {}, 0, {}},
        // The verify meets the bad sector: one question about it, none about the seven readable
        // sectors of its page, none from the analyses.
        {"a bad sector in the target", 12000, 10240, BAD_SECTOR_IMAGE_SECTORS - 10240, {10243}, {}, 4,
         {{DISK_READ, 10243}}},
        // Writes in flight behind it: the failed write is asked about in its place, and the verify
        // finds the sector as it was.
        {"a sector of the target that cannot be written", 12000, 10240, BAD_SECTOR_IMAGE_SECTORS - 10240, {},
         {12345}, 4, {{DISK_WRITE, 12345}, {DISK_VERIFY, 12345}}},
    };
    for (const bad_sector_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string image = dir / "disk.img", copy = dir / "copy.img";
        ASSERT_TRUE(make_bad_sector_disk(image));
        ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(copy)), 0);
        write_file(dir / "alg.ini", bad_sector_algorithm);
        std::vector<std::string> outputs;
        std::vector<int> statuses;
        ASSERT_TRUE(run_over_bad_sectors(dir, image, c.bad, c.bad_writes,
                                         {"wipe --disk 1 --at " + std::to_string(c.at) + " --algorithms " +
                                          shell_quote(dir / "alg.ini") + " --algorithm 1 --on-error ignore"},
                                         outputs, statuses));
        const std::string& out = outputs[0];
        const int status = statuses[0];
        EXPECT_EQ(status, c.status) << out;
        EXPECT_EQ(questions_of(out), c.questions) << out;
        // Only the partition changed, and all of it.
        const std::string after = read_file(image), before = read_file(copy);
        ASSERT_EQ(after.size(), before.size());
        std::string wiped(before.size(), '\x55');
        for (uint64_t s : c.bad_writes)
            wiped.replace(s * 512, 512, before, s * 512, 512);
        EXPECT_EQ(first_differing_sector(after, before, 0, c.first), -1);
        EXPECT_EQ(first_differing_sector(after, before, c.first + c.count, BAD_SECTOR_IMAGE_SECTORS), -1);
        EXPECT_EQ(first_differing_sector(after, wiped, c.first, c.first + c.count), -1);
    }
}

struct first_page_case {
    const char* name;
    std::vector<uint64_t> bad, bad_writes;
    const char* on_error;
    bool table_read; // sector 0 itself can be read: the partitions are listed
    std::vector<std::pair<int, uint64_t>> questions;
};

TEST(wipe_bad_sectors, a_bad_sector_near_the_table_costs_only_itself_in_a_whole_disk_wipe) {
    SKIP_UNLESS_FAILING_FILES();
    SKIP_UNLESS_LOOP_DEVICES();
    if (!have_tool("sfdisk")) GTEST_SKIP() << "sfdisk is needed to lay out the tables";
    const first_page_case cases[] = {
        // The page of the MBR cannot be read whole: the table is read all the same, cleared, and
        // the verify names the one sector.
        {"sector 3 unreadable", {3}, {}, "ignore", true, {{DISK_READ, 3}}},
        {"sector 3 unreadable, every error ignored at once", {3}, {}, "ignore-all", true, {{DISK_READ, 3}}},
        {"sector 7 unreadable and unwritable", {7}, {7}, "ignore", true, {{DISK_WRITE, 7}, {DISK_READ, 7}}},
        {"sector 3 unwritable, every error ignored at once", {}, {3}, "ignore-all", true, {{DISK_WRITE, 3}}},
        // The MBR itself: unreadable, there is no table to show, and the cleared one is written from
        // scratch; unwritable, both the clearing and the wipe name it, and the verify finds it as it was.
        {"sector 0 unreadable", {0}, {}, "ignore", false, {{DISK_READ, 0}}},
        {"sector 0 unwritable", {}, {0}, "ignore", true, {{DISK_WRITE, 0}, {DISK_WRITE, 0}, {DISK_VERIFY, 0}}},
        // Beyond the first page nothing of this ever happened: the same rules hold there.
        {"sector 8 unwritable", {}, {8}, "ignore", true, {{DISK_WRITE, 8}, {DISK_VERIFY, 8}}},
        {"sector 9 unreadable", {9}, {}, "ignore", true, {{DISK_READ, 9}}},
    };
    for (const first_page_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string image = dir / "disk.img";
        ASSERT_TRUE(make_bad_sector_disk(image));
        const std::string before = read_file(image);
        write_file(dir / "alg.ini", bad_sector_algorithm);
        std::vector<std::string> outputs;
        std::vector<int> statuses;
        ASSERT_TRUE(run_over_bad_sectors(dir, image, c.bad, c.bad_writes,
                                         {"list", "wipe --disk 1 --algorithms " + shell_quote(dir / "alg.ini") +
                                                      " --algorithm 1 --on-error " + c.on_error},
                                         outputs, statuses));
        const std::string &listing = outputs[0], &out = outputs[1];
        for (const char* partition : {"\"first\":2048,\"count\":8192", "\"first\":10240,\"count\":22528"})
            EXPECT_EQ(listing.find(partition) != std::string::npos, c.table_read) << partition << "\n" << listing;
        // Done with skipped or unverified sectors: never a success, never a failure that wrote nothing.
        EXPECT_EQ(statuses[1], 4) << out;
        EXPECT_EQ(questions_of(out), c.questions) << out;
        // Every sector wiped but those that could not be written, which are as they were.
        const std::string after = read_file(image);
        ASSERT_EQ(after.size(), before.size());
        std::string wiped(before.size(), '\x55');
        for (uint64_t s : c.bad_writes)
            wiped.replace(s * 512, 512, before, s * 512, 512);
        EXPECT_EQ(first_differing_sector(after, wiped, 0, BAD_SECTOR_IMAGE_SECTORS), -1);
    }
}

} // namespace
