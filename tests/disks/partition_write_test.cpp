// Writing tables through the model: entry operations, the table writer, commit and revert, the boot
// marker; checked with sfdisk --verify, sfdisk -J and a byte comparison against a copy.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>

#include "disks/boot_marker.h"
#include "disks/entry_ops.h"
#include "disks/layout.h"
#include "disks/mbr_template.h"
#include "disks/table_io.h"
#include "files/byte_order.h"
#include "tests/disks/memory_computer.h"
#include "tests/disks/memory_disk.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/image_area.h"
#include "tests/support/loop_device.h"

namespace {

// Drives the partition table model from raw sectors to written ones. Each test lays out an MBR,
// with sfdisk on an image or byte by byte in memory, and most then load it with readTables, change
// the holders and store them with write_tables. In the memory tests the pointer to sector 0 aims
// at the disk's own bytes, so the same pointer shows what a write left there. Image tests close
// their disk object before sfdisk looks at the device again.
TEST(WriteTables, EntryOperationsPassSfdiskVerifyAndTouchOnlyTableSectors) {
    SKIP_UNLESS_TOOL("sfdisk");
    temp_dir dir;
    const std::string image = dir / "disk.img";
    // The chain that sfdisk makes matters below: the extended partition's first table is at 40960,
    // the table for 49152 sits right behind the first logical partition at 43008 + 4096 = 47104,
    // and the one for 55296 at 49152 + 4096 = 53248.
    ASSERT_TRUE(
        make_sfdisk_image(image, 64 << 20,
                          "label: dos\nstart=2048, size=8192, type=83\nstart=20480, size=4096, type=7\n"
                          "start=40960, type=5\nstart=43008, size=4096, type=83\n"
                          "start=49152, size=4096, type=6\nstart=55296, size=4096, type=82\n"));
    // Random content in sectors 2048 to 6143, inside the first partition, makes a stray write
    // there visible in the byte comparison.
    ASSERT_TRUE(fill_sectors(image, 2048, 4096, "/dev/urandom"));
    ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(dir / "before.img")), 0);
    {
        // The inner block ends the disk object's life before sfdisk reads the image.
        opened_disk d(image);
        ASSERT_NE(d.disk, nullptr);
        ASSERT_TRUE(readTables(d.computer.get()));

        static_cast<partition_holder*>(holder_at(d.disk, 20480))->setActive(true);
        setEntryType(holder_at(d.disk, 2048), 0x0C, true);
        // Empties the middle link of the chain. The table at 47104 is not rewritten: the first
        // table is linked past it to 53248.
        holder_at(d.disk, 49152)->removeEntry(true, false, nullptr);
        // Sectors 30240 to 35239 fit the gap between 24576, where the second partition ends, and
        // 40960. With two primaries and the extended partition present, this takes the last free
        // MBR entry.
        ASSERT_NE(createPartition(d.disk, {.first = 30240, .count = 5000, .primary = true, .type = 0x83}),
                  nullptr);
        // A logical partition needs a table of its own, relative_start sectors ahead of its data:
        // 70000 - 63 = 69937, the sector that must show up among the changed ones.
        partition_holder* logical = createPartition(
            d.disk, {.first = 70000, .relative_start = 63, .count = 3000, .primary = false, .type = 0x0B});
        ASSERT_NE(logical, nullptr);
        EXPECT_EQ(logical->id() % 2, 0u) << "partitions the model makes get even ids";
        EXPECT_TRUE(write_tables(d.disk));
    }
    std::string why;
    EXPECT_EQ(sfdisk_verify(image, &why), 0) << why;
    // Ordered by start sector, as the listing is expected to come back, so the new primary in
    // entry 4 stands ahead of the extended partition in entry 3.
    const std::vector<sfdisk_partition> expected = {
        {2048, 8192, 0x0C, false, 1},  {20480, 4096, 0x07, true, 2},
        {30240, 5000, 0x83, false, 4}, {40960, 69937 - 40960 + 63, 0x05, false, 3},
        {43008, 4096, 0x83, false, 5}, {55296, 4096, 0x82, false, 6},
        {70000, 3000, 0x0B, false, 7},
    };
    std::vector<sfdisk_partition> found = sfdisk_partitions(image);
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].start, expected[i].start) << i;
        EXPECT_EQ(found[i].type, expected[i].type) << i;
        EXPECT_EQ(found[i].bootable, expected[i].bootable) << i;
        // The extended row's size is left out here; its end is checked after the loop, where 70000
        // + 3000 = 73000.
        if (expected[i].type == 5) continue;
        EXPECT_EQ(found[i].size, expected[i].size) << i;
    }
    // The extended partition spans the chain up to its last logical partition.
    EXPECT_EQ(found[3].start + found[3].size, 73000u);
    // Only the tables the operations changed: the MBR (active flag, type, new primary, the extended
    // entry's span), the first extended table (its link now skips the emptied table at 47104, which
    // stays as it was), the last one (its link to the new table) and the new table itself.
    EXPECT_EQ(changed_sectors(dir / "before.img", image), (std::set<uint64_t>{0, 40960, 53248, 69937}));
    // Read back, the model agrees with what sfdisk sees.
    opened_disk again(image);
    readTables(again.computer.get());
    EXPECT_EQ(model_partitions(again.disk), sfdisk_partitions(image));
}

TEST(WriteTables, NewMbrOnADiskWithoutSignatureGetsTheTemplate) {
    memory_fixture f(20160);
    f.disk->fill_with_sector_numbers();
    // Filling the sector with 0xEE also overwrites bytes 510 and 511, so the reader finds no 55 AA
    // and flags the root table.
    std::memset(f.disk->sector(0), 0xEE, 512);
    readTables(f.disk);
    EXPECT_TRUE(f.disk->rootTable()->flags & HOLDER_NO_SIGNATURE);
    ASSERT_NE(createPartition(f.disk, {.first = 1008, .count = 2016, .primary = true, .type = 0x83}),
              nullptr);
    ASSERT_TRUE(write_tables(f.disk));
    const uint8_t* s = f.disk->sector(0);
    // The template covers bytes 0 to 425. The 20 bytes from there to the first entry at 446 must
    // be zero, with nothing of the 0xEE fill left over.
    EXPECT_EQ(0, std::memcmp(s, mbr_template(), 426));
    for (int i = 426; i < 446; ++i)
        ASSERT_EQ(s[i], 0) << i;
    EXPECT_EQ(s[446], 0x80) << "the only partition becomes active";
    EXPECT_EQ(s[446 + 4], 0x83);
    EXPECT_EQ(get_le32(s + 446 + 8), 1008u);
    EXPECT_EQ(get_le32(s + 446 + 12), 2016u);
    EXPECT_EQ(s[510], 0x55);
    EXPECT_EQ(s[511], 0xAA);
    // The rest of the disk holds sector numbers, and a new primary partition needs no table beyond
    // the MBR, so sector 0 is the one sector written.
    EXPECT_EQ(f.disk->written, (std::set<uint64_t>{0}));
    EXPECT_FALSE(f.disk->rootTable()->flags & HOLDER_NO_SIGNATURE);
}

TEST(WriteTables, HiddenTypesAreWrittenBackHidden) {
    memory_fixture f(20160);
    uint8_t* s = f.disk->sector(0);
    // Entry i starts at 446 + 16 * i, with the type at +4, the start at +8 and the count at +12.
    // 0x16 is 0x06 with bit 4 set, the hidden form.
    s[446 + 4] = 0x16, put_le32(s + 446 + 8, 63), put_le32(s + 446 + 12, 900);
    s[462 + 4] = 0x1C, put_le32(s + 462 + 8, 1008), put_le32(s + 462 + 12, 900);
    s[510] = 0x55, s[511] = 0xAA;
    readTables(f.disk);
    EXPECT_EQ(holder_at(f.disk, 63)->typeByte(), 0x06);
    // Nothing was edited, so the table is marked by hand to have it written. The model holds 0x06,
    // and the writer has to put bit 4 back.
    f.disk->rootTable()->setDirty(true);
    ASSERT_TRUE(write_tables(f.disk));
    EXPECT_EQ(s[446 + 4], 0x16);
    EXPECT_EQ(s[462 + 4], 0x1C);
}

TEST(WriteTables, FailedWriteIsReportedAndKeepsTheTableDirty) {
    memory_fixture f(20160);
    readTables(f.disk);
    ASSERT_NE(createPartition(f.disk, {.first = 1008, .count = 100, .primary = true, .type = 0x83}), nullptr);
    // Sector 0 refuses the write, so the walk must return false and leave both marks on the table:
    // the failure flag, and the dirty state that says the change is not on the disk.
    f.disk->fail_write(0);
    EXPECT_FALSE(walkTables(f.disk, WALK_WRITE));
    EXPECT_TRUE(f.disk->rootTable()->flags & HOLDER_WRITE_FAILED);
    EXPECT_TRUE(f.disk->rootTable()->isDirty());
}

TEST(WriteTables, ValuesThatDoNotFitAreRefused) {
    memory_fixture f(20160);
    readTables(f.disk);
    // With the disk's end moved to 2^34, neither request below runs past it. What rules them out
    // is the 32-bit entry field: 2^33 does not fit as a start, nor 2^32 as a count, whose largest
    // value is 2^32 - 1.
    f.disk->setLastSector(uint64_t(1) << 34); // only the model is asked; nothing is read there
    EXPECT_EQ(
        createPartition(f.disk, {.first = uint64_t(1) << 33, .count = 100, .primary = true, .type = 0x83}),
        nullptr);
    EXPECT_EQ(
        createPartition(f.disk, {.first = 1008, .count = uint64_t(1) << 32, .primary = true, .type = 0x83}),
        nullptr);
    // Back to the real size: 20000 + 500 = 20500 lies beyond the 20160 sectors.
    f.disk->setLastSector(20159);
    EXPECT_EQ(createPartition(f.disk, {.first = 20000, .count = 500, .primary = true, .type = 0x83}), nullptr)
        << "runs past the disk";
    // Sectors 1008 to 1507 are granted, which also shows that the refused request at 1008 left no
    // holder behind. The next one starts at 1400, inside this range.
    ASSERT_NE(createPartition(f.disk, {.first = 1008, .count = 500, .primary = true, .type = 0x83}), nullptr);
    EXPECT_EQ(createPartition(f.disk, {.first = 1400, .count = 500, .primary = true, .type = 0x83}), nullptr)
        << "overlaps a partition";
}

TEST(TreeCopies, RevertRestoresAndCommitKeeps) {
    memory_fixture f(20160);
    uint8_t* s = f.disk->sector(0);
    s[446 + 4] = 0x83, put_le32(s + 446 + 8, 63), put_le32(s + 446 + 12, 900);
    s[510] = 0x55, s[511] = 0xAA;
    readTables(f.disk);
    // The id is remembered, not the holder: removal and revert may put another object in its
    // place, so each step looks the holder up again.
    const uint32_t id = holder_at(f.disk, 63)->id();
    holder_at(f.disk, 63)->removeEntry(true, false, nullptr);
    EXPECT_EQ(holder_at(f.disk, 63), nullptr);
    revertTables();
    ASSERT_NE(holder_at(f.disk, 63), nullptr);
    EXPECT_EQ(holder_at(f.disk, 63)->id(), id) << "a revert keeps the ids";
    holder_at(f.disk, 63)->removeEntry(true, false, nullptr);
    // The commit makes the state without the partition the one a revert goes back to, so the
    // following revert does not bring it back.
    commitTables();
    revertTables();
    EXPECT_EQ(holder_at(f.disk, 63), nullptr);
}

TEST(BootMarker, OldFormIsReadAndWrittenBackInTheNewForm) {
    memory_fixture f(20160);
    uint8_t* s = f.disk->sector(0);
    s[446 + 4] = 0x06, put_le32(s + 446 + 8, 1008), put_le32(s + 446 + 12, 900);
    s[510] = 0x55, s[511] = 0xAA;
    // The old form has a word at 428, the drive at 430 and a CHS address from 431, so the reader
    // needs the disk's geometry to get a sector number out of it.
    put_le16(s + 428, 0x5678);
    s[430] = 0x80;
    const uint8_t chs[3] = {0x00, 0x01, 0x01}; // cylinder 1, head 0, sector 1 = sector 1008
    std::memcpy(s + 431, chs, 3);
    readTables(f.disk);
    ASSERT_TRUE(f.disk->bootMarkerPresent());
    uint64_t first = 0;
    std::array<uint8_t, 4> flags{};
    f.disk->bootMarker(first, flags);
    EXPECT_EQ(first, 1008u);
    EXPECT_EQ(flags[0], 0x80);
    // Reading converts the marker in the model alone; marking the table dirty gets the new form
    // onto the disk.
    f.disk->rootTable()->setDirty(true);
    ASSERT_TRUE(write_tables(f.disk));
    // The new form keeps a 32-bit first sector at 426, the flags from 434 and the value 14 in the
    // word at 438. Its bytes 426 to 439 add up to zero modulo 256.
    EXPECT_EQ(get_le16(s + 438), 14);
    EXPECT_EQ(get_le32(s + 426), 1008u);
    EXPECT_EQ(s[434], 0x80);
    uint8_t sum = 0;
    for (int i = 426; i < 440; ++i)
        sum = uint8_t(sum + s[i]);
    EXPECT_EQ(sum, 0);
    marker_area area = read_marker_area(s, f.disk->geometry());
    EXPECT_TRUE(area.found);
    EXPECT_EQ(area.marker.first_sector, 1008u);
}

TEST(BootMarker, RemovingTheBootPartitionInstallsTheStandardCode) {
    memory_fixture f(20160);
    // The drive number matches the first marker flag set below, and is given before the tables are
    // read.
    f.disk->setBiosNumber(0x80);
    uint8_t* s = f.disk->sector(0);
    std::memset(s, 0x90, 426); // someone else's boot code
    s[446 + 4] = 0x07, put_le32(s + 446 + 8, 1008), put_le32(s + 446 + 12, 900);
    s[462 + 4] = 0xBB, put_le32(s + 462 + 8, 3024), put_le32(s + 462 + 12, 900); // hidden by the manager
    boot_marker m;
    m.first_sector = 1008;
    m.flags = {0x80, 0, 0, 0};
    // The last argument holds one byte per MBR entry. Entry 1 shows 0xBB in the table, and its
    // byte here keeps the real type 0x06, which the model must report as hidden.
    write_marker_area(s, &m, {0, 0x06, 0, 0});
    s[510] = 0x55, s[511] = 0xAA;
    readTables(f.disk);
    holder* boot = holder_at(f.disk, 1008);
    ASSERT_NE(boot, nullptr);
    EXPECT_TRUE(isBootPartition(boot));
    EXPECT_EQ(holder_at(f.disk, 3024)->typeByte(), 0x06);
    EXPECT_EQ(holder_at(f.disk, 3024)->entryState(), ENTRY_HIDDEN);
    boot->removeEntry(true, false, nullptr);
    ASSERT_TRUE(write_tables(f.disk));
    EXPECT_EQ(0, std::memcmp(s, mbr_template(), 426));
    // A hideable type hidden by the manager comes back in the bit-4 form, which needs no area byte.
    EXPECT_EQ(s[462 + 4], 0x16);
    // Byte 431 is entry 1's type byte (430 + 1), cleared because 0x16 in the entry itself now says
    // both type and hiding.
    EXPECT_EQ(s[431], 0x00);
    EXPECT_EQ(s[434], 0x00) << "the marker names no drive any more";
}

TEST(WriteTables, FourKibibyteSectorLoopDevice) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_LOOP_DEVICES();
    temp_dir dir;
    const std::string image = dir / "disk.img";
    ASSERT_EQ(run_command("truncate -s 64M " + shell_quote(image)), 0);
    // The device has 4096-byte sectors, so the 64 MiB hold 16384 of them, and all starts and sizes
    // below count in that unit.
    loop_device loop(image, 4096);
    ATTACH_OR_SKIP(loop);
    write_file(dir / "script", "label: dos\nstart=256, size=2048, type=83\nstart=4096, type=5\n"
                               "start=4352, size=1024, type=6\nstart=6144, size=1024, type=7\n");
    ASSERT_EQ(run_command("sfdisk -q --no-reread --no-tell-kernel " + loop.path() + " < " +
                          shell_quote(dir / "script") + " >/dev/null 2>&1"),
              0);
    const std::vector<sfdisk_partition> seen_before = sfdisk_partitions(loop.path());
    ASSERT_EQ(seen_before.size(), 4u);
    {
        opened_disk d(loop.path());
        ASSERT_NE(d.disk, nullptr);
        ASSERT_EQ(d.disk->sectorSize(), 4096u);
        ASSERT_TRUE(readTables(d.computer.get()));
        // Agreement before any edit means that a difference after the write comes from the write.
        EXPECT_EQ(model_partitions(d.disk), seen_before);
        holder_at(d.disk, 4352)->removeEntry(true, false, nullptr);
        // The table of this logical partition goes to 8192 - 64 = 8128, behind the last old one,
        // which ends at 6144 + 1024 = 7168.
        ASSERT_NE(
            createPartition(
                d.disk, {.first = 8192, .relative_start = 64, .count = 512, .primary = false, .type = 0x83}),
            nullptr);
        EXPECT_TRUE(write_tables(d.disk));
    }
    std::string why;
    EXPECT_EQ(sfdisk_verify(loop.path(), &why), 0) << why;
    // sfdisk first: the disk object holds the device exclusively while it is open.
    const std::vector<sfdisk_partition> seen = sfdisk_partitions(loop.path());
    opened_disk again(loop.path());
    ASSERT_NE(again.disk, nullptr);
    readTables(again.computer.get());
    EXPECT_EQ(model_partitions(again.disk), seen);
    EXPECT_NE(holder_at(again.disk, 8192), nullptr);
}

} // namespace

namespace {

TEST(EntryTypes, ConvertToChsFormsAndCopyIds) {
    memory_fixture f(200000);
    uint8_t* s = f.disk->sector(0);
    auto put = [&](int i, uint8_t type, uint32_t start, uint32_t count) {
        s[446 + 16 * i + 4] = type;
        put_le32(s + 446 + 16 * i + 8, start);
        put_le32(s + 446 + 16 * i + 12, count);
    };
    // FAT16 splits at 65536 sectors of 512 bytes: 60000 stay below and get 0x04, while the 70000
    // of the next entry need 0x06.
    put(0, 0x0E, 63, 60000);  // small FAT16 LBA -> 0x04
    put(1, 0x0E, 60480, 70000); // large FAT16 LBA -> 0x06
    put(2, 0x0C, 131040, 30000); // FAT32 LBA -> 0x0B
    put(3, 0x0F, 171360, 20000); // extended LBA -> 0x05
    s[510] = 0x55, s[511] = 0xAA;
    readTables(f.disk);
    convertTypes(f.computer.get(), false, f.disk, true);
    const table_holder* root = f.disk->rootTable();
    EXPECT_EQ(root->slots[0].entry.type(), 0x04);
    EXPECT_EQ(root->slots[1].entry.type(), 0x06);
    EXPECT_EQ(root->slots[2].entry.type(), 0x0B);
    EXPECT_EQ(root->slots[3].entry.type(), 0x05);
    EXPECT_TRUE(root->isDirty());

    memory_fixture other(200000);
    // The copy belongs to the caller, who deletes it at the end; its holders must name the target
    // disk and not the source.
    table_holder* copy = copyTree(f.disk->rootTable(), other.disk);
    std::set<uint32_t> ids;
    forEachHolder(copy, [&](holder* h) {
        if (!h->isPartition()) return;
        EXPECT_EQ(h->id() % 2, 0u) << "a copy onto another disk gets made ids";
        EXPECT_EQ(h->disk, other.disk);
        ids.insert(h->id());
    });
    // Three distinct ids for four entries: the extended one is not counted as a partition, and a
    // duplicate id would make the set smaller.
    EXPECT_EQ(ids.size(), 3u);
    delete copy;
}

} // namespace
