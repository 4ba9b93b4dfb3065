// CHS conversions and packing, the type classes and names, and the MBR template.
#include <gtest/gtest.h>

#include <cstring>

#include "disks/chs.h"
#include "disks/mbr_template.h"
#include "disks/partition_types.h"
#include "tests/disks/memory_disk.h"

namespace {

// `cylinders` is the highest cylinder number, not a count: with 100, WithinGeometry accepts
// cylinder 100 and refuses 101.
disk_geometry geometry(uint8_t spt, uint8_t max_head, uint64_t cylinders) {
    disk_geometry g;
    g.sectors_per_track = spt;
    g.max_head = max_head;
    g.cylinders = cylinders;
    return g;
}

TEST(Chs, ConversionsOfKnownSectors) {
    // Addresses are written sector, head, cylinder, with sectors counted from 1. A cylinder here
    // is 16 * 63 = 1008 sectors, so sector 1007 = 15 * 63 + 62 is the last one of cylinder 0: {63,
    // 15, 0}.
    const disk_geometry g = geometry(63, 15, 1000);
    EXPECT_EQ(lba_to_chs(0, g), (chs_address{1, 0, 0}));
    EXPECT_EQ(lba_to_chs(63, g), (chs_address{1, 1, 0}));
    EXPECT_EQ(lba_to_chs(1007, g), (chs_address{63, 15, 0}));
    EXPECT_EQ(lba_to_chs(1008, g), (chs_address{1, 0, 1}));
    for (uint64_t s : {0ull, 1ull, 62ull, 63ull, 1007ull, 1008ull, 123456ull})
        EXPECT_EQ(chs_to_lba(lba_to_chs(s, g), g), s) << s;
}

TEST(Chs, WithinGeometry) {
    const disk_geometry g = geometry(63, 254, 100);
    EXPECT_TRUE(chs_within_geometry({1, 0, 0}, g));
    EXPECT_TRUE(chs_within_geometry({63, 254, 100}, g));
    EXPECT_FALSE(chs_within_geometry({0, 0, 0}, g));
    EXPECT_FALSE(chs_within_geometry({64, 0, 0}, g));
    EXPECT_FALSE(chs_within_geometry({1, 255, 0}, g));
    EXPECT_FALSE(chs_within_geometry({1, 0, 101}, g));
    // With no sectors per track even the first address is outside.
    EXPECT_FALSE(chs_within_geometry({1, 0, 0}, geometry(0, 15, 10)));
}

TEST(Chs, PackingAndTheHeadRule) {
    struct row {
        disk_geometry g;
        chs_address a;
        uint8_t bytes[3];
    } rows[] = {
        {geometry(63, 15, 4000), {1, 0, 0}, {0x00, 0x01, 0x00}},
        {geometry(63, 15, 4000), {63, 15, 1023}, {0x0F, 0xFF, 0xFF}},
        // Up to 64 heads: cylinder bits 10-11 ride in the top of byte 0.
        {geometry(63, 15, 4000), {5, 3, 0xABC}, {0x83, 0x85, 0xBC}},
        // More than 64 heads: byte 0 is the whole head.
        {geometry(63, 254, 1023), {63, 254, 1023}, {0xFE, 0xFF, 0xFF}},
    };
    for (const row& r : rows) {
        uint8_t b[3] = {};
        pack_chs(b, r.a);
        EXPECT_EQ(0, std::memcmp(b, r.bytes, 3)) << int(r.a.head) << "/" << r.a.cylinder;
        // Packing needs no geometry but unpacking does: only the head count tells whether the top
        // bits of byte 0 belong to the head or to the cylinder.
        EXPECT_EQ(unpack_chs(b, r.g), r.a);
    }
}

TEST(Chs, EntryChsBeyondCylinder1023KeepsHeadAndSector) {
    memory_disk disk(2048);
    disk.setLastSector(100000000); // a big disk: only the geometry matters here
    disk.setGeometry(geometry(63, 254, 6000));
    const uint64_t sector = 2000ull * 255 * 63 + 7 * 63 + 4; // cylinder 2000, head 7, sector 5
    uint8_t b[3] = {};
    EXPECT_TRUE(setEntryChs(b, sector, disk));
    const chs_address a = unpack_chs(b, disk.geometry());
    // The cylinder is cut to the highest that fits, while head and sector stay true, so the stored
    // address no longer leads back to the sector.
    EXPECT_EQ(a, (chs_address{5, 7, 1023}));
    EXPECT_FALSE(setEntryChs(b, sector, disk)) << "the same bytes again are no change";
    EXPECT_EQ(chsCylinderLimit(disk), 1023u);
    disk.setGeometry(geometry(63, 15, 6000));
    // With 16 heads the two spare bits of byte 0 widen the cylinder to 12 bits.
    EXPECT_EQ(chsCylinderLimit(disk), 4095u);
}

TEST(Chs, Steps) {
    const disk_geometry g = geometry(63, 15, 9); // cylinders 0-9 of 1008 sectors
    struct row {
        // Ops 0 and 2 both go up to a cylinder start, but from 1008 op 2 stays where it is, while
        // op 0 always moves on. Op 11 goes down the same strict way: 1010 gives 1008, and 1008
        // gives 0. Ops 7, 8 and 9 keep the offset: 7 and 8 move by a cylinder of 1008, 9 by a
        // track of 63.
        int op;
        uint64_t in;
        bool ok;
        uint64_t out;
    } rows[] = {
        {0, 5, true, 1008},
        {0, 9 * 1008, false, 9 * 1008},
        {1, 1500, true, 1008},
        {2, 1008, true, 1008},
        {2, 1009, true, 2016},
        {3, 2015, true, 2015},
        {3, 2014, true, 1007},
        {3, 5, false, 5},
        {4, 5, true, 63},
        {4, 1007, true, 1008},
        {4, 10 * 1008 - 1, false, 10 * 1008 - 1},
        {5, 1008, true, 1008},
        {5, 1, true, 63},
        {6, 1008, true, 2015},
        {7, 1010, true, 2},
        {7, 3, false, 3},
        {8, 3, true, 1011},
        {8, 9 * 1008, false, 9 * 1008},
        {9, 62, true, 125},
        {9, 1007, true, 1070},
        {10, 0, true, 1},
        {10, 62, true, 63},
        {11, 1010, true, 1008},
        {11, 1008, true, 0},
        {11, 0, false, 0},
        {12, 0, false, 0},
    };
    for (const row& r : rows) {
        uint64_t s = r.in;
        EXPECT_EQ(chsStep(r.op, s, g), r.ok) << "op " << r.op << " from " << r.in;
        // A step that would leave the disk returns false and must leave the sector untouched, so
        // refused rows repeat their input.
        EXPECT_EQ(s, r.out) << "op " << r.op << " from " << r.in;
    }
}

TEST(PartitionTypes, ClassesAndNames) {
    EXPECT_EQ(partition_type_name_count(), 149u);
    EXPECT_STREQ(partition_type_name(0x00), "Unused");
    EXPECT_STREQ(partition_type_name(0x07), "NTFS, HPFS");
    EXPECT_STREQ(partition_type_name(0xBB), "OS Turnstile");
    EXPECT_STREQ(partition_type_name(0xFF), "Xenix BBT");
    // A type without a name gives null, not an empty string, so callers have to check.
    EXPECT_EQ(partition_type_name(0x0D), nullptr);
    EXPECT_TRUE(is_extended_type(0x0F) && is_extended_type(0x05) && !is_extended_type(0x85));
    EXPECT_TRUE(is_dos_visible_type(0x0E) && is_dos_visible_type(0x0C) && !is_dos_visible_type(0x07));
    EXPECT_TRUE(is_dos_or_ntfs_type(0x07) && !is_dos_or_ntfs_type(0x0B));
    // FAT16 types go with FAT16 and FAT32 with FAT32, whether addressed by CHS or LBA; 0x06 and
    // 0x0B differ in the file system itself.
    EXPECT_TRUE(types_compatible(0x04, 0x0E) && types_compatible(0x0B, 0x0C) &&
                !types_compatible(0x06, 0x0B));
}

TEST(MbrTemplate, ShapeAndTexts) {
    const uint8_t* t = mbr_template();
    EXPECT_EQ(t[510], 0x55);
    EXPECT_EQ(t[511], 0xAA);
    // The code has to end before byte 426. The zeros run on through the partition table at
    // 446-509, so the template describes no partitions.
    for (int i = 426; i < 510; ++i)
        ASSERT_EQ(t[i], 0) << i;
    // The length is given because zero bytes within the code would otherwise end the string early.
    const std::string code(reinterpret_cast<const char*>(t), 426);
    EXPECT_NE(code.find("MBR Error "), std::string::npos);
    EXPECT_NE(code.find("Press any key to boot from floppy"), std::string::npos);
    EXPECT_EQ(t[0], 0xFA) << "the code starts by closing interrupts while it sets up its stack";
}

} // namespace
