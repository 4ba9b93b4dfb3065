// Grows and shrinks of a volume where it lies that meet a sector that cannot be written. The volume
// is made by its kind's own tools and put on a memory disk, whose log of transfers shows which
// sectors a trial run of the same resize writes first and last; the resize is then made again with
// each of those two sectors unwritable. It fails with a write error, and the volume is left as its
// own fsck accepts it at its old size, every file reading back with its old sha256.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "disks/disk_hooks.h"
#include "fsengine/generic/coded_message.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/iface.h"
#include "fsengine/generic/kinds.h"
#include "tests/disks/memory_disk.h"
#include "tests/fsengine/relocation_runs.h"
#include "tests/fsengine/relocation_volumes.h"

using namespace resizer;

namespace {

constexpr uint64_t lead_sectors = 2048;

// The volume of n sectors at lead_sectors on disk, as the engine describes it to be probed.
partition_info volume_at_lead(memory_disk& disk, uint64_t n) {
    return volume_record(disk, lead_sectors, n);
}

// Resizes the volume at lead_sectors on the disk from n to to_count sectors, keeping the cluster size.
relocation_run resize_in_place(memory_disk& disk, uint64_t n, uint64_t to_count) {
    return relocate(disk, lead_sectors, n, lead_sectors, to_count);
}

class InPlaceResizeFault : public ::testing::TestWithParam<size_t> {};

// Also sectors spread evenly over everything the trial wrote: a kind that keeps what it overwrites
// leaves the old volume wherever the write error comes.
class InPlaceResizeFaultThroughout : public InPlaceResizeFault {};

// The first and the last written sector, and interior ones evenly spaced between them.
std::vector<uint64_t> spread(const std::vector<uint64_t>& written, size_t interior) {
    std::vector<uint64_t> picked = {written.front()};
    for (size_t k = 1; k <= interior; ++k)
        picked.push_back(written[written.size() * k / (interior + 1)]);
    picked.push_back(written.back());
    return picked;
}

} // namespace

// The trial grow and shrinks of the volume, and each again with one of their written sectors
// unwritable: the first, the last and interior ones evenly spaced between them.
static void resize_with_unwritable_sectors(const relocation_volume& volume, size_t interior) {
    if (volume.data_kind.empty()) GTEST_SKIP() << "a " << volume.name << " area holds no files";
    const std::string missing = volume.missing_tool();
    if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
    RegisterFileSystems();
    temp_dir dir;
    const std::string made = dir / "volume.img", left = dir / "left.img";
    ASSERT_TRUE(make_volume_image(volume, made, dir.path())) << "could not make the volume";
    const std::string files = volume.files(made, dir.path());
    ASSERT_EQ(files.find("<not mounted>"), std::string::npos);
    const std::string bytes = read_file(made);
    const uint64_t n = volume.bytes / 512;

    const auto probe = disk_holding(bytes, lead_sectors, lead_sectors + n);
    partition_info info = volume_at_lead(*probe, n);
    ASSERT_EQ(CheckFileSystem(info), nullptr);
    const uint64_t smallest = smallest_size(info);

    // A ReiserFS volume grows past its first bitmap's 128 MiB, so that the grow writes a new bitmap
    // beyond the old end; the others by a quarter. The shrink goes halfway down to the smallest size.
    struct change {
        const char* name;
        uint64_t to_count;
    };
    const uint64_t grown = volume.name == "ReiserFS" ? 200 * overlap_mib / 512 : n + n / 4;
    const change changes[] = {{"grow", grown},
                              {"shrink", smallest && smallest < n ? (smallest + n) / 2 : 0},
                              {"shrink to the smallest size", interior && smallest && smallest < n ? smallest : 0}};
    for (const change& c : changes) {
        SCOPED_TRACE(c.name);
        if (c.to_count == 0) continue;
        const uint64_t disk_sectors = lead_sectors + std::max(n, c.to_count) + 64;
        auto fresh_disk = [&] { return disk_holding(bytes, lead_sectors, disk_sectors); };
        std::vector<uint64_t> bad;
        {
            auto trial = fresh_disk();
            const relocation_run tried = resize_in_place(*trial, n, c.to_count);
            ASSERT_EQ(tried.message, nullptr) << MessageText(tried.message);
            ASSERT_FALSE(tried.written.empty());
            bad = spread(tried.written, interior);
        }
        for (const uint64_t sector : bad) {
            SCOPED_TRACE("sector " + std::to_string(sector) + " unwritable");
            auto disk = fresh_disk();
            disk->fail_write(sector);
            const relocation_run r = resize_in_place(*disk, n, c.to_count);
            ASSERT_NE(r.message, nullptr) << "the resize did not meet its unwritable sector";
            EXPECT_EQ(MessageCode(r.message), MessageCode(FS_MSG_WRITE_ERROR)) << MessageText(r.message);
            write_file(left, std::string(reinterpret_cast<const char*>(disk->sector(lead_sectors)), n * 512));
            std::string report;
            EXPECT_TRUE(volume.fsck(left, report)) << report;
            EXPECT_EQ(differing_lines(files, volume.files(left, dir.path())), "");
        }
    }
}

TEST_P(InPlaceResizeFault, AWriteErrorLeavesTheVolumeAsItsFsckAcceptsIt) {
    resize_with_unwritable_sectors(relocation_volumes()[GetParam()], 0);
}

TEST_P(InPlaceResizeFaultThroughout, AWriteErrorAnywhereLeavesTheVolumeAsItsFsckAcceptsIt) {
    resize_with_unwritable_sectors(relocation_volumes()[GetParam()], 3);
}

// An ext2 volume whose one group is as long as the volume: its inode table grows with it and
// shrinks with it, so that file blocks move out of the table's way and inodes out of its end while
// the old volume still names them where they were.
TEST(InPlaceResizeFaultOneGroup, AWriteErrorWhileFilesMoveLeavesTheVolumeAsItsFsckAcceptsIt) {
    const std::vector<relocation_volume> all = relocation_volumes();
    const auto plain = std::find_if(all.begin(), all.end(), [](const relocation_volume& v) { return v.name == "ext2"; });
    ASSERT_NE(plain, all.end());
    relocation_volume volume = *plain;
    volume.name = "ext2 with one group as long as the volume";
    volume.make = [](const std::string& image, const std::string& work) {
        const std::string tree = work + "/tree", fixtures = overlap_script("ext2_fixtures.py");
        return run_command(fixtures + " tree " + shell_quote(tree) + " 4") == 0 &&
               run_command("mke2fs -q -F -t ext2 -I 128 -b 4096 -g 8192 -O "
                           "^dir_index,^resize_inode,^metadata_csum,^64bit,^flex_bg -d " +
                           shell_quote(tree) + " " + shell_quote(image) + " 8192 >/dev/null 2>&1") == 0 &&
               run_command(fixtures + " fragment " + shell_quote(image) + " 4") == 0;
    };
    resize_with_unwritable_sectors(volume, 6);
}

// Every kind whose volumes hold files.
std::vector<size_t> kinds_with_files() {
    std::vector<size_t> kinds;
    const std::vector<relocation_volume> all = relocation_volumes();
    for (size_t k = 0; k < all.size(); ++k)
        if (!all[k].data_kind.empty()) kinds.push_back(k);
    return kinds;
}

INSTANTIATE_TEST_SUITE_P(Kinds, InPlaceResizeFault, ::testing::ValuesIn(kinds_with_files()),
                         [](const auto& info) { return relocation_volumes()[info.param].name; });

// The kinds whose in-place grow and shrink put back what they overwrote when a write fails.
std::vector<size_t> undoing_kinds() {
    std::vector<size_t> kinds;
    const std::vector<relocation_volume> all = relocation_volumes();
    for (size_t k = 0; k < all.size(); ++k)
        if (all[k].name.rfind("ext2", 0) == 0 || all[k].name.rfind("ext3", 0) == 0) kinds.push_back(k);
    return kinds;
}

INSTANTIATE_TEST_SUITE_P(Kinds, InPlaceResizeFaultThroughout, ::testing::ValuesIn(undoing_kinds()),
                         [](const auto& info) { return relocation_volumes()[info.param].name; });

// Beyond the two ends, for NTFS: a grow or shrink in place that meets an unwritable sector at the
// first or last sector of any run it writes changes nothing but clusters the old volume's own
// $Bitmap (as ntfs-3g reads it) holds free. What the old volume reads is written only once nothing
// else remains, and written back when that fails.
TEST(InPlaceNtfsResizeFault, AWriteErrorAnywhereChangesOnlyClustersTheOldVolumeHoldsFree) {
    RegisterFileSystems();
    for (const relocation_volume& volume : relocation_volumes()) {
        if (volume.name != "NTFS" && volume.name != "NTFS_fragmented") continue;
        SCOPED_TRACE(volume.name);
        const std::string missing = volume.missing_tool();
        if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
        temp_dir dir;
        const std::string made = dir / "volume.img";
        ASSERT_TRUE(make_volume_image(volume, made, dir.path())) << "could not make the volume";
        std::string held;
        {
            overlap_mount system_files("ntfs-3g -o ro,show_sys_files", made, dir / "system");
            ASSERT_TRUE(system_files.mounted());
            held = read_file(dir / "system/$Bitmap");
        }
        const std::string bytes = read_file(made);
        const uint64_t n = volume.bytes / 512;
        const auto probe = disk_holding(bytes, lead_sectors, lead_sectors + n);
        partition_info info = volume_at_lead(*probe, n);
        ASSERT_EQ(CheckFileSystem(info), nullptr);
        const uint64_t c = info.block_size, clusters = info.block_count, smallest = smallest_size(info);
        ASSERT_GE(held.size() * 8, clusters);
        ASSERT_TRUE(smallest > 0 && smallest < n);
        auto free_in_old = [&](uint64_t sector) {
            const uint64_t k = sector / c;
            return k < clusters && !(uint8_t(held[k / 8]) >> (k % 8) & 1);
        };

        for (const uint64_t to_count : {n + n / 4, (smallest + n) / 2}) {
            SCOPED_TRACE("to " + std::to_string(to_count) + " sectors");
            const uint64_t disk_sectors = lead_sectors + std::max(n, to_count) + 64;
            auto fresh_disk = [&] { return disk_holding(bytes, lead_sectors, disk_sectors); };
            std::vector<uint64_t> bad;
            {
                auto trial = fresh_disk();
                const relocation_run tried = resize_in_place(*trial, n, to_count);
                ASSERT_EQ(tried.message, nullptr) << MessageText(tried.message);
                const std::vector<uint64_t>& w = tried.written;
                for (size_t i = 0; i < w.size(); ++i) {
                    if (i == 0 || w[i] != w[i - 1] + 1) bad.push_back(w[i]);
                    if (i + 1 == w.size() || w[i + 1] != w[i] + 1) bad.push_back(w[i]);
                }
            }
            for (const uint64_t sector : bad) {
                auto disk = fresh_disk();
                disk->fail_write(sector);
                const relocation_run r = resize_in_place(*disk, n, to_count);
                ASSERT_EQ(MessageCode(r.message), MessageCode(FS_MSG_WRITE_ERROR))
                    << "sector " << sector << ": " << (r.message ? MessageText(r.message) : "no error");
                std::string changed;
                for (uint64_t s = 0; s < n && changed.size() < 200; ++s)
                    if (std::memcmp(disk->sector(lead_sectors + s), bytes.data() + s * 512, 512) != 0 &&
                        !free_in_old(s))
                        changed += " " + std::to_string(s);
                EXPECT_EQ(changed, "") << "sector " << sector << " unwritable: these old sectors changed";
            }
        }
    }
}
