// The sector-level services of the FAT processors on volumes made by mkfs.fat and mtools: the copy of
// every used block for a backup, the boot-sector update after a raw move, the used-block map, the
// quick analysis's counts, and records refused when they cannot describe a FAT volume.
#include <gtest/gtest.h>

#include <cstring>

#include "files/byte_order.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/iface.h"
#include "fsengine/library/bitmap.h"
#include "fsengine/library/compact_array.h"
#include "tests/fsengine/fat_fixture.h"

using namespace resizer;

namespace {

// Runs the sector-level calls on a volume held in a memory disk, once for each of the widths 12,
// 16 and 32. SetUp fetches the volume, record() describes where it lies, and a test then has
// CheckFileSystem or AnalyseFileSystem fill in the rest before it passes the record to the backup,
// the snapshot or the fixup. The bytes in volume_->bytes are the reference that results are
// compared with. The disk is shared between tests, so the fixup that is meant to succeed works on
// a copy placed in a disk of its own.
class FatServices : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        volume_ = fat_volume(GetParam());
        // Skipping in SetUp keeps the test body from running, so the tests use volume_ without
        // looking for null.
        if (!volume_) GTEST_SKIP() << "needs mkfs.fat and mtools";
        // Earlier tests of this program may have left a damaged head on the shared disk.
        const std::vector<uint8_t> head = volume_->head();
        // Bytes past the head are not restored; a test that writes there needs a disk of its own.
        std::memcpy(volume_->disk->data.data(), head.data(), head.size());
    }
    // Gives only place, size and kind; the layout and the counts stay cleared until an analysis or
    // a check fills them in. start counts sectors of 512 bytes.
    partition_info record(memory_disk& d, uint64_t start) const {
        partition_info info;
        ClearPartitionInfo(info);
        info.disk = &d;
        info.sector_size = 512;
        info.start = start;
        info.size = volume_->bytes.size() / 512;
        // FAT12 has no kind of its own here: 12 and 16 both give FS_KIND_FAT16.
        info.kind = GetParam() == 32 ? FS_KIND_FAT32 : FS_KIND_FAT16;
        return info;
    }
    const uint8_t* at(const memory_disk& d, uint64_t byte) const { return d.data.data() + byte; }

    registered_processors processors_;
    const fat_test_volume* volume_ = nullptr;
};

} // namespace

TEST_P(FatServices, QuickAnalysisCoversTheWholeVolume) {
    // Both records start out bare, so no number the analysis finds can reach the check's record
    // and make the comparison pass by itself.
    partition_info quick = record(*volume_->disk, 0), full = quick;
    ASSERT_EQ(message_of(AnalyseFileSystem(quick)), "(success)");
    ASSERT_EQ(message_of(CheckFileSystem(full)), "(success)");
    EXPECT_EQ(quick.free_blocks, full.free_blocks);
    // DIR1 and SUB are read: the counts are the check's.
    EXPECT_EQ(quick.file_count, full.file_count);
    EXPECT_EQ(quick.directory_count, full.directory_count);
    EXPECT_EQ(quick.data_bytes, full.data_bytes);
    // k = 0 to 7 stands for cluster sizes of 1 to 128 sectors.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(quick.usage_words[k], full.usage_words[k]) << "clusters needed at 2^" << k << " sectors";
    EXPECT_EQ(full.root_entries_used, 1u + 4 + 2 + 1) << "label, 4 files with 2 long-name parts, DIR1";
    EXPECT_EQ(full.fat_count, 2);
    EXPECT_EQ(full.reserved_sectors, volume_->layout.reserved);
    EXPECT_EQ(full.sectors_per_fat, volume_->layout.sectors_per_fat);
    // A directory entry has 32 bytes, so 16 fit a sector and 512 entries take 32 sectors. The root
    // of FAT32 is a cluster chain and has no fixed size to compare.
    if (GetParam() != 32) {
        EXPECT_EQ(full.root_sectors, volume_->layout.root_entries / 16);
    }
}

TEST_P(FatServices, BackupCopiesTheSystemAreaAndEveryUsedClusterOnly) {
    const fat_layout& l = volume_->layout;
    partition_info info = record(*volume_->disk, 0);
    ASSERT_EQ(message_of(CheckFileSystem(info)), "(success)");
    // The tests for zeros below rely on a new memory_disk reading as zeros wherever the backup
    // wrote nothing.
    memory_disk backup(volume_->bytes.size() / 512);
    ASSERT_EQ(message_of(BackupFileSystem(info, &backup, nullptr)), "(success)");
    // FATs are numbered from 0 here, so the start of number 1 is the end of the first.
    const uint64_t fat_end = l.fat_offset(1);
    EXPECT_EQ(std::memcmp(backup.data.data(), volume_->bytes.data(), fat_end), 0) << "reserved sectors, FAT 1";
    for (uint64_t b = fat_end; b < l.fat_offset(2); ++b)
        ASSERT_EQ(backup.data[b], 0) << "the second FAT is not copied";
    // The fixed root directory lies between the last FAT and the first cluster. On FAT32 the
    // clusters follow the FATs directly, so this compares no bytes and the root is covered as a
    // used cluster below.
    const uint64_t root = uint64_t(l.reserved + l.fats * l.sectors_per_fat) * 512;
    EXPECT_EQ(std::memcmp(at(backup, root), volume_->bytes.data() + root, uint64_t(l.first_data) * 512 - root), 0);
    uint32_t copied = 0;
    // Cluster numbers begin at 2, which makes clusters + 1 the last one.
    for (uint32_t n = 2; n < l.clusters + 2; ++n) {
        const bool used = l.entry(volume_->bytes.data(), 0, n) != 0;
        const uint64_t o = l.cluster_offset(n), bytes = uint64_t(l.cluster_sectors) * 512;
        if (used) {
            ++copied;
            EXPECT_EQ(std::memcmp(at(backup, o), volume_->bytes.data() + o, bytes), 0) << "cluster " << n;
        } else if (n < 64) {
            // Only free clusters numbered 2 to 63 are compared with zeros; used ones are compared
            // whatever their number.
            EXPECT_EQ(std::count(at(backup, o), at(backup, o) + bytes, 0), int64_t(bytes)) << "free " << n;
        }
    }
    EXPECT_EQ(copied, info.block_count - info.free_blocks);
    partition_info copy = record(backup, 0);
    // Analysed, not checked: the backup's second FAT is still zeros and so differs from the first.
    EXPECT_EQ(message_of(AnalyseFileSystem(copy)), "(success)") << "the backup is a volume of its own";
    EXPECT_EQ(copy.free_blocks, info.free_blocks);
}

TEST_P(FatServices, BootSectorUpdateAfterAMove) {
    const fat_layout& l = volume_->layout;
    const uint64_t start = 100;
    memory_disk d(start + volume_->bytes.size() / 512);
    std::memcpy(d.sector(start), volume_->bytes.data(), volume_->bytes.size());
    uint8_t* image = d.sector(start);
    l.set_entry(image, 1, l.clusters + 1, l.end_of_chain()); // the second FAT differs
    // The top four bits of a FAT32 entry are reserved and no part of the cluster number. With them
    // set in entry 2 (byte 8) of the second FAT, the comparison after the fixup passes only if
    // whole entries are copied, not just cluster numbers.
    if (l.bits == 32) put_le32(image + l.fat_offset(1) + 8, get_le32(image + l.fat_offset(1) + 8) | 0xF0000000);
    partition_info info = record(d, start);
    ASSERT_EQ(message_of(CheckFileSystem(info)), "(success)");
    // The same value is expected for each width, so the reserved bits set on FAT32 add nothing to
    // it.
    EXPECT_EQ(info.problems, 2u);
    fs_parameters params{};
    params.kind = info.kind;
    params.hidden_base = 37;
    ASSERT_EQ(message_of(FixupFileSystem(info, params)), "(success)");
    // Byte 28 of the boot sector holds the count of hidden sectors, taken relative to hidden_base:
    // 100 - 37 = 63.
    EXPECT_EQ(get_le32(image + 28), start - 37);
    EXPECT_EQ(std::memcmp(image + l.fat_offset(0), image + l.fat_offset(1), uint64_t(l.sectors_per_fat) * 512), 0)
        << "every FAT copy is the active one again";
    if (l.bits == 32) {
        const uint32_t backup = get_le16(image + 50);
        EXPECT_EQ(std::memcmp(image, image + backup * 512, 512), 0) << "the backup boot sector follows";
    }
    partition_info again = record(d, start);
    ASSERT_EQ(message_of(CheckFileSystem(again)), "(success)");
    EXPECT_EQ(again.problems, 0u);
}

TEST_P(FatServices, SnapshotNamesTheUsedClustersAndTheSystemArea) {
    const fat_layout& l = volume_->layout;
    partition_info info = record(*volume_->disk, 0);
    CompactArray map;
    Bitmap used;
    ASSERT_EQ(message_of(SnapshotFileSystem(info, map, used)), "(success)");
    EXPECT_EQ(used.Bits(), l.clusters);
    EXPECT_EQ(used.CountSet(0, used.Bits()), info.block_count - info.free_blocks);
    // The name is in stored form, padded to 8 and 3 characters without a dot. Bit 0 of the bitmap
    // is cluster 2, hence the subtraction.
    EXPECT_TRUE(used.Test(entry_first_cluster(
                              find_entry(const_cast<std::vector<uint8_t>&>(volume_->bytes), l.root_offset(),
                                         l.root_capacity(), "FILE1   TXT")) -
                          2));
    // In use: the reserved sectors with the active (first) FAT, then the root directory; not in use:
    // the second FAT.
    std::vector<uint32_t> bounds;
    for (uint64_t i = 0; i < map.Count(); ++i)
        bounds.push_back(map.Get(i));
    const uint32_t fats_end = l.reserved + 2 * l.sectors_per_fat;
    // Runs between neighbouring bounds alternate between in use and not, and the last bound is
    // where the clusters begin. With 1 reserved sector, FATs of 9 sectors and a root of 14 the
    // list is 0, 10, 19, 33. FAT32 has no root area, so its list ends with the FATs.
    if (l.bits == 32)
        EXPECT_EQ(bounds, (std::vector<uint32_t>{0, l.reserved + l.sectors_per_fat, fats_end}));
    else
        EXPECT_EQ(bounds, (std::vector<uint32_t>{0, l.reserved + l.sectors_per_fat, fats_end, l.first_data}));
}

TEST_P(FatServices, RecordsThatCannotDescribeTheVolumeAreRefused) {
    partition_info checked = record(*volume_->disk, 0);
    ASSERT_EQ(message_of(CheckFileSystem(checked)), "(success)");
    const std::string own = GetParam() == 32 ? "fat/fs_fat32" : "fat/fs_fat16";
    struct row {
        const char* name;
        void (*spoil)(partition_info&);
        std::string message;
    };
    // Each row spoils one field of a record that passed the check. The messages show which layer
    // refuses: the generic one for the sector size, the common FAT code for the FAT count and a
    // cluster size that is no power of two, and the width's own code for sizes that do not fit
    // together.
    for (const row& r : {
             row{"sector size", [](partition_info& i) { i.sector_size = 1024; },
                 "Internal error: sector size does not match in generic/fs"},
             row{"no FAT copies", [](partition_info& i) { i.fat_count = 0; },
                 "Internal error: invalid partition information in fat/fs_fat"},
             row{"cluster size 3", [](partition_info& i) { i.block_size = 3; },
                 "Internal error: invalid cluster size in fat/fs_fat"},
             row{"FAT too small", [](partition_info& i) { i.sectors_per_fat = 1; },
                 "Internal error: invalid partition information in " + own},
             row{"one cluster more", [](partition_info& i) { ++i.block_count; },
                 "Internal error: invalid partition information in " + own},
         }) {
        // A new copy for each row, so one row's damage does not reach the next.
        partition_info spoilt = checked;
        r.spoil(spoilt);
        fs_parameters params{};
        params.kind = spoilt.kind;
        EXPECT_EQ(message_of(FixupFileSystem(spoilt, params)), r.message) << r.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, FatServices, ::testing::Values(12, 16, 32),
                         [](const auto& info) { return "FAT" + std::to_string(info.param); });
