// Grows and shrinks of a volume where it lies that meet a sector that cannot be written. The volume
// is made by its kind's own tools and put on a memory disk, whose log of transfers shows which
// sectors a trial run of the same resize writes first and last; the resize is then made again with
// each of those two sectors unwritable. It fails with a write error, and the volume is left as its
// own fsck accepts it at its old size, every file reading back with its old sha256.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "disks/disk_hooks.h"
#include "fsengine/generic/coded_message.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/iface.h"
#include "fsengine/generic/kinds.h"
#include "tests/disks/memory_disk.h"
#include "tests/fsengine/relocation_volumes.h"

using namespace resizer;

namespace {

constexpr uint64_t lead_sectors = 2048;

struct resize_run {
    coded_message message = nullptr;
    std::vector<uint64_t> written; // the sectors of every write, in order
};

// The volume of n sectors at lead_sectors on disk, as the engine describes it to be probed.
partition_info volume_at_lead(memory_disk& disk, uint64_t n) {
    partition_info info;
    ClearPartitionInfo(info);
    info.disk = &disk;
    info.sector_size = 512;
    info.start = lead_sectors;
    info.size = n;
    info.probe = 1;
    return info;
}

// Resizes the volume at lead_sectors on the disk from n to to_count sectors, keeping the cluster size.
resize_run resize_in_place(memory_disk& disk, uint64_t n, uint64_t to_count) {
    resize_run run;
    partition_info src = volume_at_lead(disk, n);
    run.message = AnalyseFileSystem(src);
    if (run.message) return run;
    fs_parameters params;
    ClearFsParameters(params);
    params.kind = src.kind;
    params.cluster_size = IsFatKind(src.kind) ? uint8_t(src.block_size) : 0;
    params.keep_start = 1;
    partition_info dst;
    ClearPartitionInfo(dst);
    dst.disk = &disk;
    dst.sector_size = 512;
    dst.start = lead_sectors;
    dst.size = to_count;
    dst.kind = params.kind;
    disk.transfers.clear();
    uint8_t changed = 0;
    run.message = ResizeFileSystem(dst, src, params, changed);
    for (const memory_disk::transfer& t : disk.transfers)
        if (t.op == DISK_WRITE)
            for (uint64_t s = t.first; s < t.first + t.count; ++s)
                run.written.push_back(s);
    return run;
}

// The smallest size of the checked volume: the record's figure where its kind gives one, else the
// layout the engine plans for it at its least size, where it lies.
uint64_t smallest_size(const partition_info& checked) {
    if (checked.minimum_size_sectors) return checked.minimum_size_sectors;
    fs_parameters params;
    ClearFsParameters(params);
    params.kind = checked.kind;
    params.cluster_size = IsFatKind(checked.kind) ? uint8_t(checked.block_size) : 0;
    params.keep_start = 1;
    params.minimum_size = 1;
    partition_info planned = checked;
    planned.disk = nullptr;
    return PlanFileSystemChange(planned, checked, params) ? 0 : planned.fs_size;
}

class InPlaceResizeFault : public ::testing::TestWithParam<size_t> {};

} // namespace

TEST_P(InPlaceResizeFault, AWriteErrorLeavesTheVolumeAsItsFsckAcceptsIt) {
    const relocation_volume volume = relocation_volumes()[GetParam()];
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

    memory_disk probe(lead_sectors + n);
    std::memcpy(probe.sector(lead_sectors), bytes.data(), bytes.size());
    partition_info info = volume_at_lead(probe, n);
    ASSERT_EQ(CheckFileSystem(info), nullptr);
    const uint64_t smallest = smallest_size(info);

    // A ReiserFS volume grows past its first bitmap's 128 MiB, so that the grow writes a new bitmap
    // beyond the old end; the others by a quarter. The shrink goes halfway down to the smallest size.
    struct change {
        const char* name;
        uint64_t to_count;
    };
    const uint64_t grown = volume.name == "ReiserFS" ? 200 * overlap_mib / 512 : n + n / 4;
    const change changes[] = {{"grow", grown}, {"shrink", smallest && smallest < n ? (smallest + n) / 2 : 0}};
    for (const change& c : changes) {
        SCOPED_TRACE(c.name);
        if (c.to_count == 0) continue;
        const uint64_t disk_sectors = lead_sectors + std::max(n, c.to_count) + 64;
        auto fresh_disk = [&] {
            auto disk = std::make_unique<memory_disk>(disk_sectors);
            std::memcpy(disk->sector(lead_sectors), bytes.data(), bytes.size());
            return disk;
        };
        std::vector<uint64_t> bad;
        {
            auto trial = fresh_disk();
            const resize_run tried = resize_in_place(*trial, n, c.to_count);
            ASSERT_EQ(tried.message, nullptr) << MessageText(tried.message);
            ASSERT_FALSE(tried.written.empty());
            bad = {tried.written.front(), tried.written.back()};
        }
        for (const uint64_t sector : bad) {
            SCOPED_TRACE("sector " + std::to_string(sector) + " unwritable");
            auto disk = fresh_disk();
            disk->fail_write(sector);
            const resize_run r = resize_in_place(*disk, n, c.to_count);
            ASSERT_NE(r.message, nullptr) << "the resize did not meet its unwritable sector";
            EXPECT_EQ(MessageCode(r.message), MessageCode(FS_MSG_WRITE_ERROR)) << MessageText(r.message);
            write_file(left, std::string(reinterpret_cast<const char*>(disk->sector(lead_sectors)), n * 512));
            std::string report;
            EXPECT_TRUE(volume.fsck(left, report)) << report;
            EXPECT_EQ(volume.files(left, dir.path()), files);
        }
    }
}

// The kinds whose in-place grow and shrink write in that order.
std::vector<size_t> ordered_kinds() {
    std::vector<size_t> kinds;
    const std::vector<relocation_volume> all = relocation_volumes();
    for (size_t k = 0; k < all.size(); ++k)
        if (all[k].name == "ReiserFS" || all[k].name == "FAT12" || all[k].name == "FAT16" || all[k].name == "FAT32" ||
            all[k].name == "NTFS" || all[k].name == "NTFS_fragmented")
            kinds.push_back(k);
    return kinds;
}

INSTANTIATE_TEST_SUITE_P(Kinds, InPlaceResizeFault, ::testing::ValuesIn(ordered_kinds()),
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
            overlap_mount system_files("ntfs-3g -o ro,show_sys_files " + shell_quote(made), dir / "system");
            ASSERT_TRUE(system_files.mounted());
            held = read_file(dir / "system/$Bitmap");
        }
        const std::string bytes = read_file(made);
        const uint64_t n = volume.bytes / 512;
        memory_disk probe(lead_sectors + n);
        std::memcpy(probe.sector(lead_sectors), bytes.data(), bytes.size());
        partition_info info = volume_at_lead(probe, n);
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
            auto fresh_disk = [&] {
                auto disk = std::make_unique<memory_disk>(disk_sectors);
                std::memcpy(disk->sector(lead_sectors), bytes.data(), bytes.size());
                return disk;
            };
            std::vector<uint64_t> bad;
            {
                auto trial = fresh_disk();
                const resize_run tried = resize_in_place(*trial, n, to_count);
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
                const resize_run r = resize_in_place(*disk, n, to_count);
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
