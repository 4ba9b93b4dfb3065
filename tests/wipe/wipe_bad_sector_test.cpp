// A wipe of a loop device whose file answers EIO for chosen sectors (a FUSE file of our own): reads
// that only look at the disk (the analyses before and after the run, the rate measurement) ask
// nobody and a volume they cannot read is shown as such; the run's own questions name sectors it
// asked for, one question per bad sector, never the readable sectors that share its page. Root only.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/disks/driver_run.h"
#include "tests/disks/loop_device.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/failing_file.h"
#include "tests/support/test_support.h"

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
    return make_sfdisk_image(image, BAD_SECTOR_IMAGE_SECTORS * 512, bad_sector_layout) &&
           run_python("import sys\n"
                      "f=open(sys.argv[1],'r+b')\n"
                      "for s in range(int(sys.argv[2])):\n"
                      "  f.seek(s*512)\n"
                      "  if f.read(512).count(0)<512: continue\n"
                      "  f.seek(s*512); f.write(bytes([s&0xff|1])*512)\n",
                      shell_quote(image) + " " + std::to_string(BAD_SECTOR_IMAGE_SECTORS)) == 0;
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
        std::string out;
        int status = -1;
        {
            failing_file served(image, dir / "mnt", c.bad, c.bad_writes);
            ASSERT_TRUE(served.mounted()) << served.reason();
            {
                loop_device loop(served.path());
                ASSERT_TRUE(loop.attached()) << loop.reason();
                ASSERT_TRUE(make_sysroot(dir / "root", plain_entry(loop.path())));
                out = run_da_driver(dir / "root",
                                    "wipe --disk 1 --at " + std::to_string(c.at) + " --algorithms " +
                                        shell_quote(dir / "alg.ini") + " --algorithm 1 --on-error ignore",
                                    &status);
            }
            served.unmount();
        }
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

} // namespace
