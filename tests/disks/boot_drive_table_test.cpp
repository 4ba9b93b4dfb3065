// The boot environment's drive table: the command-line fingerprints, the table in physical memory,
// and giving BIOS drive numbers to the disks whose first sector matches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "disks/boot_drive_table.h"
#include "disks/computer.h"
#include "files/byte_order.h"
#include "tests/disks/memory_disk.h"
#include "tests/support/test_support.h"

namespace {

// Builds a drive record with the cylinder split as the BIOS packs it: the low 8 bits in
// cylinder_low, bits 8-9 in the top two bits of sector_byte above the sector count. With 63
// sectors and cylinder 1023 both bytes are 0xFF; with cylinder 200 sector_byte stays 63. A total
// of 0 leaves flag 0x04 clear, so the record carries no size beyond its geometry.
bios_drive_record record(uint8_t max_head, uint8_t sectors, uint32_t max_cylinder, uint64_t total = 0,
                         uint16_t bytes_per_sector = 512) {
    bios_drive_record r;
    r.max_head = max_head;
    r.sector_byte = uint8_t(sectors | ((max_cylinder >> 2) & 0xC0));
    r.cylinder_low = uint8_t(max_cylinder);
    if (total) {
        r.flags |= 0x04;
        // The total fills bytes 19-26, so the sector size follows it directly at 27.
        put_le64(r.parameters.data() + 19, total);
        put_le16(r.parameters.data() + 27, bytes_per_sector);
    }
    return r;
}

std::vector<uint8_t> table_bytes(const std::vector<bios_drive_record>& drives) {
    std::vector<uint8_t> bytes(BOOT_DRIVE_TABLE_HEADER + BIOS_DRIVE_RECORD_SIZE * drives.size());
    std::memcpy(bytes.data(), "BIOS", 4);
    bytes[4] = uint8_t(drives.size());
    for (size_t i = 0; i < drives.size(); ++i)
        drives[i].write(bytes.data() + BOOT_DRIVE_TABLE_HEADER + BIOS_DRIVE_RECORD_SIZE * i);
    // The sum goes in last: it is taken over the whole table while its own field, bytes 5-8, is
    // still zero. Any byte changed afterwards makes parseTable refuse the table.
    put_le32(bytes.data() + 5, uint32_t(adler32(1L, bytes.data(), uInt(bytes.size()))));
    return bytes;
}

// The word matches in any letter case and the first one wins. All that follows its "=" comes back
// uncut, later words and the newline included. An empty rest still counts as found, which is why
// has_value is checked apart from the text.
TEST(BootDriveTable, FingerprintWordOnTheCommandLine) {
    const std::pair<const char*, const char*> found[] = {
        {"root=/dev/ram0 MBRCRCS=0000abcd,", "0000abcd,"},
        {"quiet\tmbrcrcs=12345678,9abcdef0,\n", "12345678,9abcdef0,\n"},
        {"MbrCrcs=", ""},
        {"a=b=c MBRCRCS=1 MBRCRCS=2", "1 MBRCRCS=2"},
    };
    for (auto [line, rest] : found) {
        auto text = boot_drive_table::fingerprintText(line);
        ASSERT_TRUE(text.has_value()) << line;
        EXPECT_EQ(*text, rest) << line;
    }
    // The name has to be a whole word with "=" right behind it; a longer or shorter name, or the
    // name as the value of another word, is not found.
    for (const char* line :
         {"", "MBRCRCS", "MBRCRCS 1", "XMBRCRCS=1", "MBRCRCSS=1", "MBRCRC=1", "root=MBRCRCS"})
        EXPECT_FALSE(boot_drive_table::fingerprintText(line).has_value()) << line;
}

// One table object goes through all the parses, so the checks after a refused table also show that
// the drives of an earlier good one are dropped.
TEST(BootDriveTable, TableIsCheckedBeforeUse) {
    boot_drive_table table;
    std::vector<uint8_t> good = table_bytes({record(15, 63, 100), record(254, 63, 1023)});
    ASSERT_TRUE(table.parseTable(good.data(), good.size()));
    ASSERT_EQ(table.drives.size(), 2u);
    EXPECT_EQ(table.drives[1].maxCylinder(), 1023u);
    EXPECT_EQ(table.drives[1].sectorsPerTrack(), 63);
    // No fingerprint text has been read yet: parsing the table alone already makes one slot per
    // drive.
    EXPECT_EQ(table.fingerprints.size(), 2u);

    std::vector<uint8_t> bad_sum = good;
    bad_sum[20] ^= 1;
    EXPECT_FALSE(table.parseTable(bad_sum.data(), bad_sum.size()));
    EXPECT_TRUE(table.drives.empty());

    std::vector<uint8_t> bad_magic = good;
    bad_magic[0] = 'b';
    EXPECT_FALSE(table.parseTable(bad_magic.data(), bad_magic.size()));
    EXPECT_FALSE(table.parseTable(good.data(), good.size() - 1));
    // Eight bytes end inside the sum field, before the header is complete.
    EXPECT_FALSE(table.parseTable(good.data(), 8));

    // A table of no drives is valid. Only the return value tells it from a refused one, as drives
    // is empty in both cases.
    std::vector<uint8_t> none = table_bytes({});
    EXPECT_TRUE(table.parseTable(none.data(), none.size()));
    EXPECT_TRUE(table.drives.empty());
}

TEST(BootDriveTable, OneFingerprintPerDrive) {
    struct fingerprint_case {
        const char* text;
        std::vector<std::optional<uint32_t>> expect;
    };
    // A fingerprint is exactly eight hex digits, and reading ends at the first thing that breaks
    // the pattern. With "0000abcd;12345678," the first value is kept and the second is never
    // reached; with "0000abcg,12345678," nothing is kept, though the second value is well formed.
    // Slots without a value stay nullopt, and values beyond the third drive are dropped.
    const fingerprint_case cases[] = {
        {"0000abcd,12345678,", {0xabcd, 0x12345678, std::nullopt}},
        {"0000ABCD,12345678,9ABCDEF0,FFFFFFFF,", {0xabcd, 0x12345678, 0x9abcdef0}},
        {"0000abcd", {0xabcd, std::nullopt, std::nullopt}},
        {"0000abcd;12345678,", {0xabcd, std::nullopt, std::nullopt}},
        {"0000abcd 12345678,", {0xabcd, std::nullopt, std::nullopt}},
        {"0000abc", {std::nullopt, std::nullopt, std::nullopt}},
        {"0000abcg,12345678,", {std::nullopt, std::nullopt, std::nullopt}},
        {"", {std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) {
        boot_drive_table table;
        // The number of drives decides how many fingerprints come out, so it has to be set before
        // the text is parsed.
        table.drives.resize(3);
        table.parseFingerprints(c.text);
        EXPECT_EQ(table.fingerprints, c.expect) << c.text;
    }
}

class BiosMatch : public ::testing::Test {
protected:
    void TearDown() override { destroyComputers(); }

    // Only the first byte of sector 0 is set, so two disks given the same byte have the same
    // fingerprint, and fingerprint_of can work it out without the disk.
    memory_disk* add_disk(uint8_t first_byte, uint32_t sector_size = 512) {
        auto* disk = new memory_disk(2048, sector_size);
        disk->sector(0)[0] = first_byte;
        computer->appendDisk(disk);
        return disk;
    }
    // The length counts as well as the byte. For byte 1 the low half of the sum is 1 + 1 = 2 and
    // the high half is 2 times the size: 0x04000002 over 512 bytes, 0x20000002 over 4096.
    static uint32_t fingerprint_of(uint8_t first_byte, uint32_t size = 512) {
        std::vector<uint8_t> sector(size);
        sector[0] = first_byte;
        return uint32_t(adler32(1L, sector.data(), uInt(sector.size())));
    }
    boot_drive_table table_for(std::vector<std::optional<uint32_t>> fingerprints) {
        boot_drive_table table;
        // The size is read here, before the vector is moved from on the next line; the two lists
        // must stay equally long.
        table.drives.assign(fingerprints.size(), record(254, 63, 1023));
        table.fingerprints = std::move(fingerprints);
        return table;
    }

    da_computer* computer = new da_computer;
};

TEST_F(BiosMatch, FingerprintIsTheAdlerSumOfTheFirstSector) {
    memory_disk* disk = add_disk(0x33);
    EXPECT_EQ(mbrFingerprint(*disk), fingerprint_of(0x33));
    // A first sector that cannot be read gives 0, so 0 has to be treated as no fingerprint.
    disk->fail_read(0);
    disk->setOverlayType(0);
    EXPECT_EQ(mbrFingerprint(*disk), 0u);

    // Behind an overlay that moved the MBR, the fingerprint is of the moved MBR.
    memory_disk* ez = add_disk(0);
    // Byte 450 is the type of the first partition entry (446 + 4). Sector 1 holds the moved MBR,
    // and its first byte, 0x44, is what the expected sum is made from.
    ez->sector(0)[450] = 0x55;
    ez->sector(0)[510] = 0x55; // an overlay's MBR carries the table signature
    ez->sector(0)[511] = 0xAA;
    ez->sector(1)[0] = 0x44;
    EXPECT_EQ(mbrFingerprint(*ez), fingerprint_of(0x44));
}

TEST_F(BiosMatch, FirstOfTwoIdenticalDisksGetsTheDrive) {
    memory_disk* a = add_disk(1);
    memory_disk* b = add_disk(1);
    matchBiosDrives(*computer, table_for({fingerprint_of(1)}));
    EXPECT_TRUE(a->biosKnown());
    EXPECT_EQ(a->biosNumber(), 0x80);
    EXPECT_FALSE(b->biosKnown());
    // The fields used while matching are back at their initial values afterwards, even on the disk
    // that got the drive.
    EXPECT_EQ(a->fingerprint, 0u);
    EXPECT_FALSE(a->matched);
}

TEST_F(BiosMatch, DrivesFollowTheTableOrder) {
    memory_disk* a = add_disk(1);
    memory_disk* b = add_disk(2);
    memory_disk* c = add_disk(3);
    // A drive's number is 0x80 plus its place in the table, whatever the order the disks were
    // added in. The third entry fits no disk and is passed over.
    matchBiosDrives(*computer, table_for({fingerprint_of(3), fingerprint_of(1), fingerprint_of(9)}));
    EXPECT_EQ(c->biosNumber(), 0x80);
    EXPECT_EQ(a->biosNumber(), 0x81);
    EXPECT_FALSE(b->biosKnown());
    EXPECT_EQ(findBiosDisk(computer, 0x80), c);
}

TEST_F(BiosMatch, UnreadableDisksAndMissingFingerprintsNeverMatch) {
    memory_disk* unreadable = add_disk(1);
    unreadable->fail_read(0);
    // The third entry is the sum over all 4096 bytes of this disk's first sector, and still the
    // disk gets no drive.
    memory_disk* large = add_disk(2, 4096);
    // No fingerprint for drive 0x80, and a zero one for 0x81 (what an unreadable disk would give).
    matchBiosDrives(*computer, table_for({std::nullopt, 0u, fingerprint_of(2, 4096)}));
    EXPECT_FALSE(unreadable->biosKnown());
    EXPECT_FALSE(large->biosKnown());
}

TEST_F(BiosMatch, DriveGeometryWithBiosSizeBeyondChsReach) {
    memory_disk* disk = add_disk(1);
    disk->setLastSector(20'000'000 - 1);
    // The most that 1024 cylinders, 255 heads and 63 sectors reach is 16,450,560 sectors. The BIOS
    // total of 30,000,000 lies beyond that, so it becomes the BIOS last sector while chsLastSector
    // stays at the CHS limit.
    const uint64_t chs_last = 1024u * 255 * 63 - 1;
    bios_drive_record r = record(254, 63, 1023, 30'000'000);
    // Flag 0x08 is what makes biosExtra answer; a record without it gives null.
    r.flags |= 0x08;
    r.extra[0] = 0x5A;
    giveBiosDrive(*disk, 1, r);
    EXPECT_EQ(disk->biosNumber(), 0x81);
    EXPECT_TRUE(disk->sizeFromBios());
    EXPECT_EQ(disk->chsLastSector(), chs_last);
    EXPECT_EQ(disk->biosLastSector(), 30'000'000u - 1);
    EXPECT_EQ(disk->lastSector(), 20'000'000u - 1); // the kernel's size stays
    EXPECT_EQ(disk->geometry().max_head, 254);
    // The highest cylinder comes from the disk's own size, not from the BIOS total or the record's
    // 1023: 19,999,999 / 255 / 63 is 1244.
    EXPECT_EQ(disk->geometry().cylinders, (20'000'000u - 1) / 255 / 63);
    ASSERT_NE(disk->biosParameters(), nullptr);
    EXPECT_EQ(get_le64(disk->biosParameters() + 19), 30'000'000u);
    ASSERT_NE(disk->biosExtra(), nullptr);
    EXPECT_EQ(disk->biosExtra()[0], 0x5A);
}

TEST_F(BiosMatch, BiosSizeWithinChsReachOrOtherSectorSize) {
    memory_disk* disk = add_disk(1);
    giveBiosDrive(*disk, 0, record(15, 63, 99, 50'000));
    // The geometry reaches 100 * 16 * 63 = 100,800 sectors, more than the reported 50,000, so the
    // geometry decides.
    EXPECT_EQ(disk->biosLastSector(), 100u * 16 * 63 - 1);
    EXPECT_TRUE(disk->sizeFromBios());
    EXPECT_EQ(disk->biosExtra(), nullptr);

    memory_disk* other = add_disk(2);
    // This total is far beyond the geometry, but it counts 4096-byte sectors on a disk of 512-byte
    // ones, so it is not used.
    giveBiosDrive(*other, 0, record(15, 63, 99, 50'000'000, 4096));
    EXPECT_EQ(other->biosLastSector(), 100u * 16 * 63 - 1);
}

// Zero sectors per track cannot describe any CHS address. The record is refused as a whole:
// neither the number nor any part of the geometry is taken over.
TEST_F(BiosMatch, DriveWithoutSectorsPerTrackLeavesTheDiskAlone) {
    memory_disk* disk = add_disk(1);
    const disk_geometry before = disk->geometry();
    const uint64_t chs_before = disk->chsLastSector();
    giveBiosDrive(*disk, 0, record(254, 0, 1023));
    EXPECT_FALSE(disk->biosKnown());
    EXPECT_FALSE(disk->sizeFromBios());
    EXPECT_EQ(disk->geometry().sectors_per_track, before.sectors_per_track);
    EXPECT_EQ(disk->geometry().max_head, before.max_head);
    EXPECT_EQ(disk->chsLastSector(), chs_before);
}

// The table as the program reads it: the command line and physical memory under WIPER_SYSROOT.
class BootDriveTableFiles : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("WIPER_SYSROOT", root.path().c_str(), 1);
        run_command("mkdir -p " + shell_quote(root / "proc") + " " + shell_quote(root / "dev"));
        // The table is kept for the whole process, so one read under another root has to be
        // dropped here, and again in TearDown.
        forgetBootDriveTable();
    }
    void TearDown() override {
        unsetenv("WIPER_SYSROOT");
        forgetBootDriveTable();
    }
    void write_memory(const std::vector<uint8_t>& table) {
        int fd = ::open((root / "dev/mem").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, table.data(), table.size(), off_t(BOOT_DRIVE_TABLE_ADDRESS)),
                  ssize_t(table.size()));
        // Writing at the table's address leaves a hole before it; this fixes the file at 64 KiB,
        // with zeros after the table. A table reaching past that would be cut.
        ASSERT_EQ(::ftruncate(fd, 0x10000), 0);
        ::close(fd);
    }
    temp_dir root;
};

TEST_F(BootDriveTableFiles, ReadFromCommandLineAndMemory) {
    write_file(root / "proc/cmdline", "ro quiet mbrcrcs=0badf00d,00c0ffee,\n");
    write_memory(table_bytes({record(254, 63, 1023), record(15, 63, 200)}));
    const boot_drive_table& table = bootDriveTable();
    ASSERT_EQ(table.drives.size(), 2u);
    EXPECT_EQ(table.fingerprints[0], 0x0badf00du);
    EXPECT_EQ(table.fingerprints[1], 0x00c0ffeeu);
    EXPECT_EQ(table.drives[1].maxCylinder(), 200u);
    // Read once: a changed file is not seen until the table is forgotten.
    write_file(root / "proc/cmdline", "ro\n");
    EXPECT_EQ(bootDriveTable().drives.size(), 2u);
    forgetBootDriveTable();
    // The table is still in memory, but without the word on the command line it is not used.
    EXPECT_TRUE(bootDriveTable().drives.empty());
}

TEST_F(BootDriveTableFiles, AnythingMissingOrDamagedMeansNoTable) {
    std::vector<uint8_t> good = table_bytes({record(254, 63, 1023)});
    std::vector<uint8_t> damaged = good;
    damaged[10] ^= 0x40;
    struct files_case {
        const char* name;
        const char* cmdline; // null: no file
        const std::vector<uint8_t>* memory;
    };
    const files_case cases[] = {
        {"no_word", "ro quiet\n", &good},
        {"no_command_line", nullptr, &good},
        {"no_memory", "MBRCRCS=0badf00d,\n", nullptr},
        {"damaged_table", "MBRCRCS=0badf00d,\n", &damaged},
    };
    for (const auto& c : cases) {
        ::unlink((root / "proc/cmdline").c_str());
        ::unlink((root / "dev/mem").c_str());
        if (c.cmdline) write_file(root / "proc/cmdline", c.cmdline);
        if (c.memory) write_memory(*c.memory);
        // read() goes past the kept table, so each case sees its own files.
        EXPECT_TRUE(boot_drive_table::read().drives.empty()) << c.name;
    }
}

} // namespace
