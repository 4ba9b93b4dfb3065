// What an ext2/ext3 resize lays out and what it refuses, on volumes made by mke2fs (one block group
// or several, 1 KiB and 4 KiB blocks, inode counts chosen with -N, which for many inodes makes mke2fs
// choose groups smaller than a bitmap block could map) and filled through debugfs. dumpe2fs tells
// the inode count before and after, e2fsck -fn judges the result and debugfs reads every file back
// for its sha256.
// - The inodes a resize in place keeps: a grow never gives up inodes; a shrink gives up at most the
//   inodes of the groups it removes.
// - A move over the volume's own area by a part of a block is refused with the reason and the starts
//   that would do, before anything is written; a start the refusal names does.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>

#include "tests/fsengine/driver_run.h"
#include "tests/fsengine/fs_test_helpers.h"
#include "tests/fsengine/relocation_volumes.h"
#include "tests/support/image_area.h"
#include "tests/support/test_support.h"

namespace {

struct ext_inode_geometry {
    uint64_t inodes = 0, groups = 0, inodes_per_group = 0, free_inodes = 0;
};

// A number from dumpe2fs -h's header, or 0.
uint64_t ext_header_number(const std::string& header, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(header, m, std::regex(name + ":\\s*([0-9]+)"))) return 0;
    return std::stoull(m[1].str());
}

ext_inode_geometry ext_geometry_of(const std::string& image) {
    const std::string header = command_output("dumpe2fs -h " + shell_quote(image) + " 2>/dev/null");
    ext_inode_geometry g;
    g.inodes = ext_header_number(header, "Inode count");
    g.inodes_per_group = ext_header_number(header, "Inodes per group");
    g.free_inodes = ext_header_number(header, "Free inodes");
    g.groups = g.inodes_per_group ? g.inodes / g.inodes_per_group : 0;
    return g;
}

// The sha256 of every file as debugfs reads the volume back (no kernel mount needed).
std::string ext_debugfs_sums(const std::string& image, const std::string& into) {
    run_command("rm -rf " + shell_quote(into) + " && mkdir -p " + shell_quote(into));
    if (run_command("debugfs -R " + shell_quote("rdump / " + into) + " " + shell_quote(image) + " >/dev/null 2>&1") != 0)
        return "<not read>";
    return python_output(overlap_sums_program, shell_quote(into));
}

// A volume of the given type and block size made by mke2fs (with -N inodes unless 0) and filled with
// the tree.
bool make_ext_volume(const std::string& image, const std::string& type, uint32_t block, uint64_t mib,
                     uint64_t inodes, const std::string& tree) {
    std::string make = "rm -f " + shell_quote(image) + " && truncate -s " + std::to_string(mib) + "M " +
                       shell_quote(image) + " && mke2fs -q -F -t " + type + " -I 128 -b " + std::to_string(block) +
                       " -O ^dir_index,^resize_inode";
    if (inodes) make += " -N " + std::to_string(inodes);
    return run_command(make + " " + shell_quote(image) + " >/dev/null 2>&1") == 0 &&
           run_command(overlap_script("ext2_fixtures.py") + " write " + shell_quote(image) + " " +
                       shell_quote(tree)) == 0;
}

struct inode_count_case {
    const char* name;
    const char* type;
    uint32_t block;
    uint64_t mib_before;
    uint64_t sectors_after;
    uint64_t inodes; // mke2fs -N, 0 for its own choice
};

} // namespace

TEST(FsExt2InodeCount, ResizeInPlaceKeepsTheInodesOfTheGroupsItKeeps) {
    SKIP_UNLESS_E2FSPROGS();
    const inode_count_case cases[] = {
        // mke2fs gives one group 32768 blocks' worth of inode table in the superblock's terms, while
        // the group has 8192.
        {"one group of 4 KiB blocks grown", "ext2", 4096, 32, 40 * 2048, 8192},
        {"one group of 1 KiB blocks grown", "ext3", 1024, 6, 7 * 2048 + 1000, 0},
        {"one group grown into several", "ext2", 4096, 32, 200 * 2048, 8192},
        {"several groups of 1 KiB blocks grown", "ext2", 1024, 20, 30 * 2048, 0},
        {"several groups of 4 KiB blocks grown", "ext3", 4096, 200, 300 * 2048, 0},
        // So many inodes that mke2fs makes groups of 14504 blocks: the volume's groups hold more
        // inodes than groups of 32768 blocks could.
        {"groups smaller than a bitmap maps, grown", "ext2", 4096, 1024, 1300 * 2048, 600096},
        {"one group shrunk", "ext2", 4096, 32, 24 * 2048, 8192},
        {"several groups of 1 KiB blocks shrunk by one", "ext2", 1024, 30, 20 * 2048, 0},
    };
    temp_dir dir;
    const std::string tree = dir / "tree";
    ASSERT_EQ(run_command(overlap_script("ext2_fixtures.py") + " tree " + shell_quote(tree) + " 12 plain"), 0);
    for (const inode_count_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = dir / "volume.img";
        ASSERT_TRUE(make_ext_volume(image, c.type, c.block, c.mib_before, c.inodes, tree));
        const ext_inode_geometry before = ext_geometry_of(image);
        ASSERT_GT(before.inodes, 0u);
        const std::string sums = ext_debugfs_sums(image, dir / "before");
        ASSERT_NE(sums.find("holes.bin"), std::string::npos) << sums;

        const uint64_t sectors_before = c.mib_before * 2048;
        const std::string fit_image = "truncate -s " + std::to_string(c.sectors_after * 512) + " " + shell_quote(image);
        if (c.sectors_after > sectors_before) {
            ASSERT_EQ(run_command(fit_image), 0);
        }
        const driver_result r = run_driver("resize " + shell_quote(image) + " --first 0 --count " +
                                           std::to_string(sectors_before) + " --to-first 0 --to-count " +
                                           std::to_string(c.sectors_after));
        ASSERT_EQ(r.status, 0) << r.json;
        if (c.sectors_after < sectors_before) {
            ASSERT_EQ(run_command(fit_image), 0);
        }

        int status = -1;
        const std::string report = command_output("e2fsck -fn " + shell_quote(image) + " 2>&1", &status);
        EXPECT_EQ(status, 0) << report;
        const ext_inode_geometry after = ext_geometry_of(image);
        EXPECT_EQ(r.field("record_count"), std::to_string(after.inodes));
        const uint64_t used = before.inodes - before.free_inodes;
        EXPECT_EQ(after.inodes - after.free_inodes, used);
        if (c.sectors_after > sectors_before) {
            EXPECT_GE(after.inodes, before.inodes) << "a grow gave up inodes";
        } else {
            EXPECT_GE(after.inodes, before.inodes_per_group * std::min(after.groups, before.groups))
                << "a shrink gave up inodes of groups it kept";
        }
        EXPECT_EQ(ext_debugfs_sums(image, dir / "after"), sums);
    }
}

TEST(FsExt2MoveRefusal, MoveOverItselfByAPartOfABlockSaysWhichStartsWouldDo) {
    SKIP_UNLESS_E2FSPROGS();
    struct move_case {
        const char* name;
        uint32_t block;
        int64_t by;             // sectors the start moves
        uint64_t extra_sectors; // sectors the area grows by
        bool refused;
    };
    const move_case cases[] = {
        {"1 KiB blocks up by one sector", 1024, 1, 0, true},
        {"1 KiB blocks down by one sector, grown", 1024, -1, 3000, true},
        {"4 KiB blocks up by half a block", 4096, 4, 0, true},
        {"4 KiB blocks down by three sectors, grown", 4096, -3, 5000, true},
        {"1 KiB blocks up by a whole block, as the refusal says", 1024, 2, 0, false},
        {"4 KiB blocks down by a whole block, as the refusal says", 4096, -8, 5000, false},
    };
    constexpr uint64_t at = 4096, volume_mib = 12;
    temp_dir dir;
    const std::string tree = dir / "tree";
    ASSERT_EQ(run_command(overlap_script("ext2_fixtures.py") + " tree " + shell_quote(tree) + " 13 plain"), 0);
    std::map<uint32_t, std::string> sums_of;
    for (const uint32_t block : {1024u, 4096u}) {
        const std::string volume = dir / ("volume" + std::to_string(block) + ".img");
        ASSERT_TRUE(make_ext_volume(volume, block == 1024 ? "ext2" : "ext3", block, volume_mib, 0, tree));
        sums_of[block] = ext_debugfs_sums(volume, dir / "before");
    }
    for (const move_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string volume = dir / ("volume" + std::to_string(c.block) + ".img");
        const std::string& sums = sums_of[c.block];
        const std::string image = dir / "disk.img";
        ASSERT_EQ(run_command("rm -f " + shell_quote(image) + " && truncate -s 20M " + shell_quote(image)), 0);
        ASSERT_TRUE(put_sectors(image, at, volume));
        const std::string image_sum = command_output("sha256sum < " + shell_quote(image));
        const uint64_t to_first = uint64_t(int64_t(at) + c.by), to_count = volume_mib * 2048 + c.extra_sectors;
        const driver_result r = run_driver("resize " + shell_quote(image) + " --first " + std::to_string(at) +
                                           " --count " + std::to_string(volume_mib * 2048) + " --to-first " +
                                           std::to_string(to_first) + " --to-count " + std::to_string(to_count));
        if (c.refused) {
            EXPECT_EQ(r.status, 1) << r.json;
            EXPECT_EQ(r.field("code"), "8");
            const std::string bytes = std::to_string(c.block);
            EXPECT_EQ(r.field("message"), "Resize impossible: an ext2/ext3 volume moving over its own area can "
                                          "only move by whole blocks of " +
                                              bytes + " bytes; choose a start a multiple of " + bytes +
                                              " bytes away from its present start, or an area that does not "
                                              "overlap it");
            EXPECT_EQ(r.field("changed"), "0");
            EXPECT_EQ(command_output("sha256sum < " + shell_quote(image)), image_sum) << "a refusal writes nothing";
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.json;
        const std::string moved = dir / "moved.img";
        ASSERT_TRUE(take_sectors(image, to_first, to_count, moved));
        int status = -1;
        const std::string report = command_output("e2fsck -fn " + shell_quote(moved) + " 2>&1", &status);
        EXPECT_EQ(status, 0) << report;
        EXPECT_EQ(ext_debugfs_sums(moved, dir / "after"), sums);
    }
}
