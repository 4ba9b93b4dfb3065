// Every file system moved over itself, down and up, by whole clusters and by a part of one: volumes
// made by the file systems' own tools and filled through their own implementations (the kernel,
// ntfs-3g, e2fsprogs), each move checked by the file system's fsck and by the sha256 of every file
// as the real implementation reads it back. A move the engine refuses leaves the image byte for byte
// as it was; one it makes leaves the volume whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fsengine/relocation_volumes.h"
#include "tests/support/image_area.h"
#include "tests/support/test_support.h"

namespace {

// One file system: how to make and fill a volume of `bytes` in `image`, how to list its files as the
// real implementation reads them, and how its fsck judges it (true: clean).
struct overlap_fs {
    const char* name;
    uint64_t bytes;
    uint64_t cluster_sectors;
    bool refuses_unaligned; // moves by a part of a cluster are refused, not made
    const char* tools;      // what making, reading and checking the volume need, by name
    const char* mounts;     // "loop" (the kernel reads the volume), "fuse" (ntfs-3g does) or ""
    std::function<bool(const std::string& image, const std::string& work)> make;
    std::function<std::string(const std::string& image, const std::string& work)> files;
    std::function<bool(const std::string& image, std::string& report)> fsck;
};

std::vector<overlap_fs> overlap_file_systems() {
    std::vector<overlap_fs> all;
    // Written and read through mtools, which needs no kernel support for FAT.
    all.push_back(
        {"FAT16 with 2 KiB clusters", 32 * overlap_mib, 4, false, "mkfs.fat fsck.fat mcopy mdel", "",
         [](const std::string& image, const std::string& work) {
             return make_mtools_fat(image, work, "-F 16 -s 4 -n MOVED");
         },
         fat_volume_sums,
         [](const std::string& image, std::string& report) {
             int status = -1;
             report = command_output("fsck.fat -n " + shell_quote(image) + " 2>&1", &status);
             return status == 0;
         }});
    for (const char* type : {"ext2", "ext3"}) {
        all.push_back(
            {type, 32 * overlap_mib, 8, true, "mke2fs debugfs e2fsck", "loop",
             [type](const std::string& image, const std::string&) {
                 return run_command(overlap_script("ext2_fixtures.py") + " make " + shell_quote(image) + " " +
                                    type + " 4096 " + std::to_string(32 * overlap_mib) + " 4") == 0 &&
                        run_command(overlap_script("ext2_fixtures.py") + " fragment " + shell_quote(image) +
                                    " 4") == 0;
             },
             [](const std::string& image, const std::string&) {
                 int status = -1;
                 const std::string out = command_output(
                     overlap_script("ext2_fixtures.py") + " manifest " + shell_quote(image), &status);
                 return status == 0 ? out : "<not mounted>";
             },
             [](const std::string& image, std::string& report) {
                 int status = -1;
                 report = command_output("e2fsck -fn " + shell_quote(image) + " 2>&1", &status);
                 return status == 0;
             }});
    }
    // The kernel has no ReiserFS any more: the files are put in and read back by their blocks.
    all.push_back(
        {"ReiserFS", 40 * overlap_mib, 8, false, "mkreiserfs reiserfsck", "",
         [](const std::string& image, const std::string&) {
             return run_command("mkreiserfs -q -ff " + shell_quote(image) + " >/dev/null 2>&1") == 0 &&
                    run_command(overlap_script("reiserfs_fill.py") + " fill " + shell_quote(image) +
                                " 0 6 40 5 --split") == 0;
         },
         [](const std::string& image, const std::string&) {
             return command_output(overlap_script("reiserfs_fill.py") + " verify " + shell_quote(image) +
                                   " 0");
         },
         [](const std::string& image, std::string& report) {
             int status = -1;
             report = command_output("reiserfsck --check -y -q " + shell_quote(image) + " 2>&1", &status);
             return status == 0;
         }});
    all.push_back({"NTFS with 4 KiB clusters", 40 * overlap_mib, 8, false, "mkntfs ntfs-3g ntfsfix", "fuse",
                   [](const std::string& image, const std::string& work) {
                       if (run_command("mkntfs -Q -F -c 4096 " + shell_quote(image) + " >/dev/null 2>&1") !=
                           0)
                           return false;
                       overlap_mount m("ntfs-3g " + shell_quote(image), work + "/fill");
                       return m.mounted() && run_command(overlap_script("ntfs_fill.py") + " " +
                                                         shell_quote(work + "/fill") + " 3 1") == 0;
                   },
                   [](const std::string& image, const std::string& work) {
                       return mounted_sums("ntfs-3g -o ro " + shell_quote(image), work + "/read");
                   },
                   [](const std::string& image, std::string& report) {
                       int status = -1;
                       report = command_output("ntfsfix -n " + shell_quote(image) + " 2>&1", &status);
                       return status == 0 && report.find("BAD") == std::string::npos;
                   }});
    return all;
}

std::string overlap_digest(const std::string& path) {
    return command_output("sha256sum < " + shell_quote(path));
}

} // namespace

class OverlappingMoves : public ::testing::TestWithParam<size_t> {};

TEST_P(OverlappingMoves, DownAndUpByWholeAndPartClustersKeepEveryFile) {
    const overlap_fs fs = overlap_file_systems()[GetParam()];
    std::istringstream tools(fs.tools);
    for (std::string tool; tools >> tool;)
        if (!have_tool(tool)) GTEST_SKIP() << "needs " << tool;
    if (std::string(fs.mounts) == "loop" && !loop_mounts_available())
        GTEST_SKIP() << "needs root and loop devices to read the volume through the kernel";
    if (std::string(fs.mounts) == "fuse" && access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "needs /dev/fuse for ntfs-3g";
    temp_dir dir;
    const uint64_t from_first = 40000;
    {
        const std::string volume = dir / "volume.img";
        run_command("rm -f " + shell_quote(volume) + " && truncate -s " + std::to_string(fs.bytes) + " " +
                    shell_quote(volume));
        ASSERT_TRUE(fs.make(volume, dir.path())) << "could not make the volume";
        std::string report;
        ASSERT_TRUE(fs.fsck(volume, report)) << report;
        const std::string files = fs.files(volume, dir.path());
        ASSERT_GT(files.size(), 20u) << files;
        ASSERT_EQ(files.find("<not mounted>"), std::string::npos);
        const uint64_t sectors = fs.bytes / 512;
        const uint64_t whole = 64 * fs.cluster_sectors, part = whole + 3;

        struct move {
            const char* name;
            int64_t by;
        };
        for (const move& m :
             {move{"down by whole clusters", -int64_t(whole)}, move{"down by a part of one", -int64_t(part)},
              move{"up by whole clusters", int64_t(whole)}, move{"up by a part of one", int64_t(part)}}) {
            SCOPED_TRACE(m.name);
            const uint64_t to_first = uint64_t(int64_t(from_first) + m.by);
            const std::string image = dir / "disk.img", area = dir / "area.img";
            run_command("rm -f " + shell_quote(image) + " && truncate -s " +
                        std::to_string((from_first + sectors + part + 64) * 512) + " " + shell_quote(image));
            ASSERT_TRUE(put_sectors(image, from_first, volume, true));
            const std::string before = overlap_digest(image);
            const std::string moved = command_output(
                shell_quote(FS_DRIVER) + " resize " + shell_quote(image) + " --first " +
                std::to_string(from_first) + " --count " + std::to_string(sectors) + " --to-first " +
                std::to_string(to_first) + " --to-count " + std::to_string(sectors) + " 2>&1");
            const bool refused = moved.find("\"code\": 0,") == std::string::npos;
            const bool unaligned = m.by % int64_t(fs.cluster_sectors) != 0;
            EXPECT_EQ(refused, fs.refuses_unaligned && unaligned) << moved;
            if (refused) {
                EXPECT_NE(moved.find("\"changed\": 0"), std::string::npos) << moved;
                EXPECT_EQ(overlap_digest(image), before) << "a refused move wrote to the disk";
                continue;
            }
            ASSERT_TRUE(take_sectors(image, to_first, sectors, area, true));
            EXPECT_TRUE(fs.fsck(area, report)) << report;
            EXPECT_EQ(fs.files(area, dir.path()), files);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, OverlappingMoves, ::testing::Range<size_t>(0, 5), [](const auto& info) {
    std::string name = overlap_file_systems()[info.param].name;
    return name.substr(0, name.find(' '));
});
