// Laying new FAT volumes out without a disk (what the engine's planner asks): the cluster size the
// automatic choice gives, the width the cluster count gives, and the areas refused.
#include <gtest/gtest.h>

#include "fsengine/generic/factory.h"
#include "fsengine/generic/iface.h"
#include "tests/fsengine/fat_fixture.h"

using namespace resizer;

namespace {

class FatLayout : public ::testing::Test {
protected:
    // Held as a member because gtest builds the fixture anew for each test, so it lives exactly as
    // long as the test that plans with it.
    registered_processors processors_;
};

// The outcome of one planning call: "(success)" or the text of the refusal, beside the partition
// as the planner left it.
struct plan {
    std::string message;
    partition_info info;
};

// Plans with only a sector size and a length filled in; no disk is set. The tune callback runs
// after the kind is stored and just before planning, so it can override any parameter.
plan lay_out(int32_t kind, uint64_t sectors, void (*tune)(fs_parameters&) = nullptr) {
    partition_info info;
    ClearPartitionInfo(info);
    info.sector_size = 512;
    info.size = sectors;
    // Parameters that tune leaves alone stay zero, which asks for the automatic choice: a zero
    // cluster size is what AutomaticClusterSizes relies on.
    fs_parameters params{};
    params.kind = kind;
    if (tune) tune(params);
    coded_message m = PlanNewFileSystem(info, params);
    return {m ? MessageText(m) : "(success)", info};
}

constexpr uint64_t GiB_SECTORS = 2097152;

} // namespace

TEST_F(FatLayout, AutomaticClusterSizes) {
    struct row {
        int32_t kind;
        uint64_t sectors;
        uint32_t cluster;
        bool fat12;
    };
    for (auto [kind, sectors, cluster, fat12] : {
             // A FAT32 entry takes 4 bytes, 128 to a sector, and two entries are reserved: 2097154
             // / 128 rounds up to 16385 sectors per FAT, and 32 + 2 * 16385 = 32802. The 16 and 32
             // GiB rows reuse that sum because doubling the cluster with the data keeps 2097152
             // clusters.
             row{5, 64, 1, true},
             row{5, 20000, 1, false},
             row{5, 200000, 4, false},
             row{5, 4 * GiB_SECTORS, 64, false}, // the largest FAT16: 65518 clusters of 32 KiB
             row{6, 100000, 1, false},
             // Exactly 8 GiB of data (2097152 clusters of 4 KiB) beside 32 reserved sectors and two
             // FATs of 16385 sectors: 4 KiB clusters; one cluster's worth more and the choice moves on.
             row{6, 8 * GiB_SECTORS + 32802, 8, false},
             row{6, 8 * GiB_SECTORS + 32802 + 8 + 2 * 1, 16, false},
             row{6, 16 * GiB_SECTORS + 32802, 16, false},
             row{6, 32 * GiB_SECTORS + 32802, 32, false},
             row{6, 33 * GiB_SECTORS, 64, false},
         }) {
        SCOPED_TRACE(std::to_string(kind) + " in " + std::to_string(sectors));
        const plan p = lay_out(kind, sectors);
        ASSERT_EQ(p.message, "(success)");
        EXPECT_EQ(p.info.block_size, cluster);
        // Kind 5 covers both FAT12 and FAT16; bit 0 of fs_flags tells them apart.
        EXPECT_EQ((p.info.fs_flags & 1) != 0, fat12);
        // A volume may end well before its area does: 4 GiB would make 131072 clusters of 32 KiB,
        // but FAT16 stops at 65518 here, so about half the area stays outside it.
        EXPECT_LE(p.info.fs_size, sectors);
        if (kind == 5) {
            // 512 entries of 32 bytes fill 32 sectors. This root directory lies outside the
            // clusters, so all of them start free.
            EXPECT_EQ(p.info.root_sectors, 32u) << "512 root entries when none are asked for";
            EXPECT_EQ(p.info.free_blocks, p.info.block_count);
        } else {
            EXPECT_EQ(p.info.free_blocks, p.info.block_count - 1) << "the root directory's cluster";
        }
    }
    EXPECT_EQ(lay_out(5, 4 * GiB_SECTORS).info.block_count, 65518u);
    // Clusters of 128 sectors (64 KiB) need big_clusters; without it the same size is refused, as
    // a row of SmallestVolumesAndRefusals shows.
    EXPECT_EQ(lay_out(5, 8 * GiB_SECTORS, [](fs_parameters& p) { p.big_clusters = 1; }).info.block_size, 128u);
}

TEST_F(FatLayout, TheWidthAlwaysFollowsTheClusterCount) {
    for (uint64_t sectors = 40; sectors < 600000; sectors = sectors * 21 / 20 + 7) {
        const plan p = lay_out(5, sectors);
        if (p.message != "(success)") continue;
        // Readers of a FAT volume infer its width from the cluster count alone, so the flag must
        // switch exactly at 4085.
        ASSERT_EQ((p.info.fs_flags & 1) != 0, p.info.block_count < 4085) << sectors;
        ASSERT_LT(p.info.block_count, 65525u) << sectors;
        // Two reserved entries come on top of the clusters. FAT12 packs an entry into a byte and a
        // half, and the added byte covers the halved remainder: 4084 clusters give 4086 * 3 / 2 +
        // 1 = 6130 bytes, or 12 sectors.
        const uint32_t entries_bytes = p.info.block_count < 4085 ? (p.info.block_count + 2) * 3 / 2 + 1
                                                                 : (p.info.block_count + 2) * 2;
        ASSERT_GE(uint64_t(p.info.sectors_per_fat) * 512, entries_bytes) << sectors;
    }
    for (uint64_t sectors = 60000; sectors < 40 * GiB_SECTORS; sectors = sectors * 3 / 2) {
        const plan p = lay_out(6, sectors);
        if (p.message != "(success)") continue;
        ASSERT_GE(p.info.block_count, 65525u) << sectors << ": never a FAT32 volume read as FAT16";
        ASSERT_GE(uint64_t(p.info.sectors_per_fat) * 128, uint64_t(p.info.block_count) + 2) << sectors;
    }
}

TEST_F(FatLayout, SmallestVolumesAndRefusals) {
    EXPECT_EQ(lay_out(5, 8).message, "Format impossible");
    // Compares only the start of the message, since the text that follows depends on the area.
    EXPECT_EQ(lay_out(6, 60000).message.rfind("Format impossible: FAT32 needs at least 65525 clusters", 0), 0u)
        << "fewer than 65536 clusters";
    const plan small16 = lay_out(5, 20000, [](fs_parameters& p) { p.minimum_size = 1; });
    EXPECT_EQ(small16.info.block_count, 1u);
    const plan small32 = lay_out(6, 200000, [](fs_parameters& p) { p.minimum_size = 1; });
    EXPECT_EQ(small32.info.block_count, 65536u);
    EXPECT_EQ(small32.info.block_size, 1u);
    struct row {
        const char* name;
        void (*tune)(fs_parameters&);
        const char* message;
    };
    for (const row& r : {
             // root_entries16 counts entries in sixteens: 64 means 1024, while 4096 means 65536,
             // one more than the boot sector's 16-bit field can hold.
             row{"cluster of 3 sectors", [](fs_parameters& p) { p.cluster_size = 3; }, "Format impossible"},
             row{"128 sectors unasked", [](fs_parameters& p) { p.cluster_size = 128; }, "Format impossible"},
             row{"128 FATs", [](fs_parameters& p) { p.fat_count = 128; }, "Format impossible"},
             row{"4096 root sectors", [](fs_parameters& p) { p.root_entries16 = 4096; }, "Format impossible"},
             row{"one FAT", [](fs_parameters& p) { p.fat_count = 1; }, "(success)"},
             row{"1024 root entries", [](fs_parameters& p) { p.root_entries16 = 64; }, "(success)"},
         }) {
        const plan p = lay_out(5, 200000, r.tune);
        EXPECT_EQ(p.message, r.message) << r.name;
    }
    // 1024 entries of 32 bytes take 64 sectors.
    EXPECT_EQ(lay_out(5, 200000, [](fs_parameters& p) { p.root_entries16 = 64; }).info.root_sectors, 64u);
    EXPECT_EQ(lay_out(5, 200000, [](fs_parameters& p) { p.fat_count = 1; }).info.fat_count, 1);
}
