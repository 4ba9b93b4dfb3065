// FAT volumes made by mkfs.fat and mtools, damaged one way at a time: each damage gives its coded
// message (or its problem flag) in the analysis and in the full check, and never a crash. Random byte
// flips over the system area end the same way. Runs in-process over a memory disk, so the sanitizer
// build sees every access.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>

#include "files/byte_order.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/iface.h"
#include "tests/disks/memory_disk.h"
#include "tests/fsengine/fat_fixture.h"
#include "tests/support/test_support.h"

using namespace resizer;

namespace {

int32_t kind_of(int bits) {
    return bits == 32 ? FS_KIND_FAT32 : FS_KIND_FAT16;
}

// Where the fixture's pieces are in a copy of the image.
struct places {
    std::vector<uint8_t>& img;
    const fat_layout& l;
    uint8_t* root(const char* name) { return find_entry(img, l.root_offset(), l.root_capacity(), name); }
    uint32_t cluster(const char* name) { return entry_first_cluster(root(name)); }
    uint8_t* in_dir1(const char* name) {
        return find_entry(img, l.cluster_offset(cluster("DIR1       ")), l.cluster_sectors * 16, name);
    }
    uint32_t last_cluster() const { return l.clusters + 1; } // free in the fixture
    uint8_t* boot() { return img.data(); }
};

struct damage_case {
    const char* name;
    unsigned widths; // bit 0 FAT12, bit 1 FAT16, bit 2 FAT32
    std::function<void(places&)> damage;
    const char* analysis;     // message of the analysis
    const char* check;        // message of the full check
    uint32_t check_problems;  // problem flags the check must report (when it succeeds)
    int64_t partition_sectors = 0; // 0: the whole image; negative: that many sectors fewer
    bool cut = false;              // the disk ends after the boot sector and one more sector
};

constexpr unsigned ALL = 7, FAT32_ONLY = 4, FAT12_16 = 3;
constexpr const char* OK = "(success)";

void set_spf(places& p, uint32_t value) {
    if (p.l.bits == 32)
        put_le32(p.boot() + 36, value);
    else
        put_le16(p.boot() + 22, uint16_t(value));
}

const std::vector<damage_case>& damage_cases() {
    static const std::vector<damage_case> cases = {
        {"intact", ALL, [](places&) {}, OK, OK, 0},
        {"FAT copies differ in a free entry", ALL,
         [](places& p) { p.l.set_entry(p.img.data(), 1, p.last_cluster(), p.l.end_of_chain()); }, OK, OK, 2},
        {"FAT copies differ in a used entry", ALL,
         [](places& p) { p.l.set_entry(p.img.data(), 1, p.cluster("FILE1   TXT"), p.l.end_of_chain()); }, OK, OK, 2},
        // fsck.fat compares the copies byte for byte: the top four bits of a FAT32 entry (which
        // drivers ignore) and the two reserved entries count.
        {"FAT32 copies differ in an entry's reserved bits", FAT32_ONLY,
         [](places& p) {
             uint8_t* entry = p.img.data() + p.l.fat_offset(1) + uint64_t(p.cluster("FILE1   TXT")) * 4;
             put_le32(entry, get_le32(entry) | 0xF0000000);
         },
         OK, OK, 2},
        {"FAT copies differ in the reserved second entry", ALL,
         [](places& p) { p.l.set_entry(p.img.data(), 1, 1, p.l.entry(p.img.data(), 0, 1) ^ 0x800); }, OK, OK, 2},
        {"cross-linked cluster", ALL,
         [](places& p) { set_entry_first_cluster(p.root("FILE2   TXT"), p.cluster("FILE1   TXT")); },
         "FAT corrupted", "FAT corrupted", 0},
        {"chain past the end of the volume", ALL,
         [](places& p) { p.l.set_entry_all(p.img.data(), p.cluster("FILE1   TXT"), p.l.clusters + 2); },
         "FAT corrupted", "FAT corrupted", 0},
        {"directory chain loops", ALL,
         [](places& p) {
             const uint32_t d = p.cluster("DIR1       ");
             p.l.set_entry_all(p.img.data(), d, d);
         },
         "FAT corrupted", "FAT corrupted", 0},
        {"subdirectory names its parent", ALL,
         [](places& p) { set_entry_first_cluster(p.in_dir1("SUB        "), p.cluster("DIR1       ")); },
         "FAT corrupted", "FAT corrupted", 0},
        {"file chain loops back", ALL,
         [](places& p) {
             const uint32_t first = p.cluster("FILE1   TXT");
             const uint32_t second = p.l.entry(p.img.data(), 0, first);
             p.l.set_entry_all(p.img.data(), second, first);
         },
         "FAT corrupted", "FAT corrupted", 0},
        {"file longer than its chain", ALL, [](places& p) { put_le32(p.root("FILE2   TXT") + 28, 5000); },
         "Invalid file size", "Invalid file size", 0},
        {"file beyond the volume", ALL,
         [](places& p) { set_entry_first_cluster(p.root("FILE1   TXT"), p.l.clusters + 10); },
         "Directory corrupted", "Directory corrupted", 0},
        {"file on a free cluster", ALL,
         [](places& p) { set_entry_first_cluster(p.root("FILE1   TXT"), p.last_cluster()); }, "FAT corrupted",
         "FAT corrupted", 0},
        {"directory with a size", ALL, [](places& p) { put_le32(p.root("DIR1       ") + 28, 512); },
         "Directory corrupted", "Directory corrupted", 0},
        {"directory without its dot entry", ALL,
         [](places& p) { p.img[p.l.cluster_offset(p.cluster("DIR1       "))] = 'X'; }, "Directory corrupted",
         "Directory corrupted", 0},
        {"lost chain", ALL, [](places& p) { p.l.set_entry_all(p.img.data(), p.last_cluster(), p.l.end_of_chain()); },
         OK, OK, 1},
        {"chain longer than its file", ALL,
         [](places& p) {
             const uint32_t second = p.l.entry(p.img.data(), 0, p.cluster("FILE2   TXT"));
             p.l.set_entry_all(p.img.data(), second, p.last_cluster());
             p.l.set_entry_all(p.img.data(), p.last_cluster(), p.l.end_of_chain());
         },
         OK, OK, 1},
        {"broken long name", ALL,
         [](places& p) {
             for (uint32_t i = 0; i < p.l.root_capacity(); ++i) {
                 uint8_t* e = p.img.data() + p.l.root_offset() + i * 32;
                 if ((e[11] & 0x3F) == 0x0F && (e[0] & 0x40)) {
                     e[0] = 0x45; // claims five parts
                     break;
                 }
             }
         },
         OK, OK, 4},
        {"bad cluster", ALL, [](places& p) { p.l.set_entry_all(p.img.data(), p.last_cluster(), p.l.bad_cluster()); },
         OK, OK, 0},
        {"empty file with a cluster", ALL,
         [](places& p) { set_entry_first_cluster(p.root("EMPTY   TXT"), p.last_cluster()); }, OK, OK, 1},
        {"cluster size of 3 sectors", ALL, [](places& p) { p.boot()[13] = 3; }, "Invalid format", "Invalid format", 0},
        {"no FAT copies", ALL, [](places& p) { p.boot()[16] = 0; }, "Invalid format", "Invalid format", 0},
        {"sectors of 4096 bytes", ALL, [](places& p) { put_le16(p.boot() + 11, 4096); }, "Invalid format",
         "Invalid format", 0},
        {"no reserved sectors", ALL, [](places& p) { put_le16(p.boot() + 14, 0); }, "Invalid format",
         "Invalid format", 0},
        {"FAT too small for the clusters", ALL, [](places& p) { set_spf(p, 1); }, "Invalid format", "Invalid format",
         0},
        {"FAT larger than the volume", ALL, [](places& p) { set_spf(p, p.l.total_sectors); }, "Invalid format",
         "Invalid format", 0},
        {"no boot signature", ALL, [](places& p) { p.boot()[510] = 0; }, "Invalid format", "Invalid format", 0},
        {"no sector count", ALL,
         [](places& p) {
             put_le16(p.boot() + 19, 0);
             put_le32(p.boot() + 32, 0);
         },
         "Invalid format", "Invalid format", 0},
        {"root entries not a multiple of 16", FAT12_16, [](places& p) { put_le16(p.boot() + 17, 500); },
         "Invalid format", "Invalid format", 0},
        {"FAT32 version 1", FAT32_ONLY, [](places& p) { put_le16(p.boot() + 42, 1); }, "Unsupported FS version",
         "Unsupported FS version", 0},
        {"FAT32 root cluster beyond the volume", FAT32_ONLY,
         [](places& p) { put_le32(p.boot() + 44, p.l.clusters + 2); }, "Invalid format", "Invalid format", 0},
        {"FAT32 root chain loops", FAT32_ONLY,
         [](places& p) { p.l.set_entry_all(p.img.data(), p.l.root_cluster, p.l.root_cluster); }, "FAT corrupted",
         "FAT corrupted", 0},
        {"FAT32 active copy that does not exist", FAT32_ONLY, [](places& p) { put_le16(p.boot() + 40, 0x85); },
         "Invalid format", "Invalid format", 0},
        {"FAT32 mirroring off reads only the active copy", FAT32_ONLY,
         [](places& p) {
             put_le16(p.boot() + 40, 0x81);
             p.l.set_entry(p.img.data(), 0, p.cluster("FILE1   TXT"), p.l.clusters + 2);
         },
         OK, OK, 0},
        {"volume larger than its partition", ALL, [](places&) {}, "Invalid partition size", "Invalid partition size",
         0, -1},
        {"image cut inside the first FAT", ALL, [](places&) {}, "Read error", "Read error", 0, 0, true},
    };
    return cases;
}

class FatDamage : public ::testing::TestWithParam<int> {
protected:
    registered_processors processors_;
};

struct outcome {
    std::string message;
    partition_info info;
};

// Analyses or checks the base volume with its first bytes replaced by head. The partition's type
// suggests kind, as a partition table would; every processor is tried. A cut disk ends after the
// boot sector and one more sector.
outcome run(const fat_test_volume& base, const std::vector<uint8_t>& head, uint64_t partition_sectors, bool check,
            int32_t kind, bool cut = false) {
    memory_disk small(base.layout.reserved + 1);
    memory_disk& d = cut ? small : *base.disk;
    std::memcpy(d.data.data(), head.data(), std::min<uint64_t>(head.size(), d.data.size()));
    d.transfers.clear();
    partition_info info;
    ClearPartitionInfo(info);
    info.disk = &d;
    info.sector_size = 512;
    info.start = 0;
    info.size = partition_sectors;
    info.kind = kind;
    info.probe = 1;
    coded_message m = check ? CheckFileSystem(info) : AnalyseFileSystem(info);
    return {message_of(m), info};
}

} // namespace

TEST_P(FatDamage, EachDamageHasItsMessage) {
    const int bits = GetParam();
    const fat_test_volume* base = fat_volume(bits);
    if (!base) GTEST_SKIP() << "needs mkfs.fat and mtools";
    const int32_t kind = kind_of(bits);
    const unsigned width_bit = bits == 12 ? 1 : bits == 16 ? 2 : 4;
    for (const damage_case& c : damage_cases()) {
        if (!(c.widths & width_bit)) continue;
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> img = base->head();
        places p{img, base->layout};
        c.damage(p);
        uint64_t partition = base->bytes.size() / 512;
        if (c.partition_sectors < 0) partition -= uint64_t(-c.partition_sectors);
        const outcome analysed = run(*base, img, partition, false, kind, c.cut);
        EXPECT_EQ(analysed.message, c.analysis);
        const outcome checked = run(*base, img, partition, true, kind, c.cut);
        EXPECT_EQ(checked.message, c.check);
        if (c.check == std::string(OK)) {
            EXPECT_EQ(checked.info.problems, c.check_problems);
            EXPECT_EQ(checked.info.kind, kind);
            EXPECT_EQ(checked.info.checked, 1);
        }
        if (c.analysis != std::string("Invalid format") && c.analysis != std::string("Read error")) {
            EXPECT_EQ(analysed.info.kind, kind) << "a recognised volume keeps its kind, damaged or not";
        }
    }
}

TEST_P(FatDamage, IntactVolumeCountsItsContents) {
    const int bits = GetParam();
    const fat_test_volume* base = fat_volume(bits);
    if (!base) GTEST_SKIP() << "needs mkfs.fat and mtools";
    const uint64_t sectors = base->bytes.size() / 512;
    const outcome checked = run(*base, base->head(), sectors, true, kind_of(bits));
    ASSERT_EQ(checked.message, OK);
    EXPECT_EQ(checked.info.file_count, 5u);
    EXPECT_EQ(checked.info.directory_count, 3u) << "the root, DIR1 and SUB";
    EXPECT_EQ(checked.info.data_bytes, 1500u + 700 + 10 + 100);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(checked.info.label), 11), "CORRUPT    ");
    // Used clusters: 3 + 2 + 1 + 1 for the files, 1 for DIR1, 1 for SUB, and the FAT32 root.
    const uint32_t used = 9 + (bits == 32 ? 1 : 0);
    EXPECT_EQ(checked.info.block_count - checked.info.free_blocks, used);
    EXPECT_EQ(checked.info.block_count, base->layout.clusters);
    const outcome bad = [&] {
        std::vector<uint8_t> img = base->head();
        base->layout.set_entry_all(img.data(), base->layout.clusters + 1, base->layout.bad_cluster());
        return run(*base, img, sectors, true, kind_of(bits));
    }();
    EXPECT_EQ(bad.info.bad_blocks, 1u);
    EXPECT_EQ(bad.info.block_count - bad.info.free_blocks, used + 1);
}

// A boot sector of FAT whose cluster size is no power of two up to 128 is a damaged FAT volume, also
// when nothing suggests the kind and every processor is tried: never raw sectors that check as sound.
TEST_P(FatDamage, ImpossibleClusterSizeIsDamageNotRawSectors) {
    const int bits = GetParam();
    const fat_test_volume* base = fat_volume(bits);
    if (!base) GTEST_SKIP() << "needs mkfs.fat and mtools";
    const uint64_t sectors = base->bytes.size() / 512;
    for (const uint8_t per_cluster : {0, 3, 6, 129, 255}) {
        SCOPED_TRACE(int(per_cluster));
        std::vector<uint8_t> img = base->head();
        img[13] = per_cluster;
        for (const bool check : {false, true}) {
            const outcome o = run(*base, img, sectors, check, FS_KIND_NONE);
            EXPECT_EQ(o.message, "Invalid format") << (check ? "check" : "analysis");
            EXPECT_EQ(o.info.kind, kind_of(bits)) << (check ? "check" : "analysis");
        }
    }
}

// Random bytes of the boot sector, the FATs and the root directory changed: the engine answers with
// a message or a description every time, and never with an internal error of its own.
TEST_P(FatDamage, RandomFlipsEndInAMessage) {
    const int bits = GetParam();
    const fat_test_volume* base = fat_volume(bits);
    if (!base) GTEST_SKIP() << "needs mkfs.fat and mtools";
    const uint64_t sectors = base->bytes.size() / 512;
    const uint64_t area = base->window;
    std::mt19937 random(uint32_t(bits) * 7919);
    for (int round = 0; round < 150; ++round) {
        std::vector<uint8_t> img = base->head();
        const int flips = 1 + int(random() % 12);
        for (int i = 0; i < flips; ++i) {
            // Half of the flips go to the boot sector and the start of the FAT, where most fields are.
            const uint64_t span = (random() & 1) ? std::min<uint64_t>(area, 1024 + base->layout.reserved * 512) : area;
            img[random() % span] ^= uint8_t(1u << (random() % 8));
        }
        for (bool check : {false, true}) {
            const outcome o = run(*base, img, sectors, check, kind_of(bits));
            EXPECT_EQ(o.message.rfind("Internal error", 0), std::string::npos)
                << "round " << round << (check ? " check: " : " analysis: ") << o.message;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, FatDamage, ::testing::Values(12, 16, 32),
                         [](const auto& info) { return "FAT" + std::to_string(info.param); });
