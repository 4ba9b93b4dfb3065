// Every file system moved over itself, down and up, by whole clusters and by a part of one: volumes
// made by the file systems' own tools and filled through their own implementations (the kernel,
// ntfs-3g, e2fsprogs), each move checked by the file system's fsck and by the sha256 of every file
// as the real implementation reads it back. A move the engine refuses leaves the image byte for byte
// as it was; one it makes leaves the volume whole.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "tests/fsengine/relocation_volumes.h"
#include "tests/support/image_area.h"
#include "tests/support/test_support.h"

namespace {

// The volumes moved over themselves, each with its cluster (or block) in sectors: a move by 64 of
// them is a move by whole clusters, one by 3 sectors more a move by a part of one.
struct overlap_fs {
    const char* volume; // its name among relocation_volumes()
    uint64_t cluster_sectors;
};

constexpr overlap_fs overlap_file_systems[] = {
    {"FAT16", 4}, {"ext2", 8}, {"ext3", 8}, {"ReiserFS", 8}, {"NTFS_fragmented", 8}};

relocation_volume overlap_volume(const overlap_fs& fs) {
    for (relocation_volume& v : relocation_volumes())
        if (v.name == fs.volume) return v;
    ADD_FAILURE() << "no volume named " << fs.volume;
    return {};
}

std::string overlap_digest(const std::string& path) {
    return command_output("sha256sum < " + shell_quote(path));
}

} // namespace

class OverlappingMoves : public ::testing::TestWithParam<size_t> {};

TEST_P(OverlappingMoves, DownAndUpByWholeAndPartClustersKeepEveryFile) {
    const overlap_fs& kind = overlap_file_systems[GetParam()];
    const relocation_volume fs = overlap_volume(kind);
    ASSERT_FALSE(fs.name.empty());
    if (const std::string missing = fs.missing_tool(); !missing.empty()) GTEST_SKIP() << "needs " << missing;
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
        const uint64_t whole = 64 * kind.cluster_sectors, part = whole + 3;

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
            // ext2/3 moves only by whole blocks; the others by any sector.
            const bool unaligned = m.by % int64_t(fs.move_unit) != 0;
            EXPECT_EQ(refused, unaligned) << moved;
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

INSTANTIATE_TEST_SUITE_P(FileSystems, OverlappingMoves, ::testing::Range<size_t>(0, std::size(overlap_file_systems)),
                         [](const auto& info) { return std::string(overlap_file_systems[info.param].volume); });
