// What a disk object knows besides its sectors: speed figures, the overlay in its MBR, its name,
// CHS reach, sector size and the shared sector buffer, the table state; and the kernel version.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "disks/disk.h"
#include "disks/kernel_version.h"
#include "tests/disks/io_hook_script.h"
#include "tests/disks/memory_disk.h"

namespace {

// Checks the state a disk object keeps apart from its data, mostly through setters, small
// in-memory disks and raw bytes poked into their first sectors. The speed tests pass the clock in
// as a number, so nothing waits: a measurement is started at a given time, this helper reads
// single sectors inside the first eight, and an update at a later time computes the rate. Overlay
// detection and the table state follow, where a result once found or committed is what later calls
// return. The rest covers names, CHS limits, sector sizes, ids and kernel version parsing.
void read_sectors(memory_disk& disk, uint64_t count) {
    std::vector<uint8_t> buffer(disk.sectorSize());
    uint64_t done = 0;
    for (uint64_t i = 0; i < count; ++i)
        ASSERT_TRUE(disk.io(DISK_READ, i % 8, buffer.data(), 1, done));
}

// With no measurement started there is nothing to wait for, so the answer is true and the speed
// stays at its initial 1.
TEST(DiskSpeed, NothingRunningAnswersTrue) {
    memory_disk disk(8);
    EXPECT_TRUE(disk.updateSpeedAt(5000, false));
    EXPECT_EQ(disk.speed(), 1u);
}

// An update needs both enough time and enough sectors. The first disk has 200 sectors but only 549
// ms; the second has 10 seconds but only 99 sectors. Each refusal leaves the speed alone.
TEST(DiskSpeed, TooShortOrTooFewSectorsTellsNothing) {
    memory_disk disk(8);
    disk.startSpeedMeasurementAt(10'000);
    read_sectors(disk, 200);
    EXPECT_FALSE(disk.updateSpeedAt(10'549, false)); // 549 ms is not enough
    memory_disk few(8);
    few.startSpeedMeasurementAt(10'000);
    read_sectors(few, 99);
    EXPECT_FALSE(few.updateSpeedAt(20'000, false));
    EXPECT_EQ(few.speed(), 1u);
}

TEST(DiskSpeed, BytesPerSecondFromSectorsAndTime) {
    memory_disk disk(8);
    read_sectors(disk, 50); // before the measurement: not counted
    disk.startSpeedMeasurementAt(1'000);
    read_sectors(disk, 200);
    ASSERT_TRUE(disk.updateSpeedAt(2'000, false));
    // 200 sectors of 512 bytes in 1000 ms give 102400 bytes per second; counting the 50 earlier
    // reads would give 128000.
    EXPECT_EQ(disk.speed(), 200u * 512 * 1000 / 1000);

    // Going on counts only what came after: 300 sectors in 2000 ms in all.
    read_sectors(disk, 100);
    ASSERT_TRUE(disk.updateSpeedAt(3'000, false));
    // The average runs from the start of the measurement, not from the last update: 153600 bytes
    // in 2000 ms give 76800.
    EXPECT_EQ(disk.speed(), 300u * 512 * 1000 / 2000);

    // Stopping right after adds nothing twice; afterwards no measurement runs.
    EXPECT_FALSE(disk.updateSpeedAt(3'010, true));
    EXPECT_EQ(disk.speed(), 300u * 512 * 1000 / 2000);
    EXPECT_TRUE(disk.updateSpeedAt(9'000, false));
}

TEST(DiskSpeed, LargeSectorsAndTotalsDoNotOverflow) {
    memory_disk disk(8, 32768);
    disk.startSpeedMeasurementAt(0);
    read_sectors(disk, 1000);
    ASSERT_TRUE(disk.updateSpeedAt(600, false));
    // The product before the division is 32,768,000,000, which does not fit in 32 bits, so the
    // calculation must be done in 64 bits throughout.
    EXPECT_EQ(disk.speed(), uint64_t(1000) * 32768 * 1000 / 600);
}

// One earlier write is enough: 500 reads in a second would otherwise give a figure, but the speed
// stays at 1 and the update still reports that it has finished.
TEST(DiskSpeed, WrittenDiskKeepsItsSpeed) {
    memory_disk disk(8);
    std::vector<uint8_t> buffer(512);
    uint64_t done = 0;
    ASSERT_TRUE(disk.io(DISK_WRITE, 1, buffer.data(), 1, done));
    disk.startSpeedMeasurementAt(0);
    read_sectors(disk, 500);
    EXPECT_TRUE(disk.updateSpeedAt(1'000, true));
    EXPECT_EQ(disk.speed(), 1u);
}

TEST(DiskSpeed, ClockIsMonotonicMilliseconds) {
    uint64_t a = stddisk::monotonic_ms();
    uint64_t b = stddisk::monotonic_ms();
    EXPECT_LE(a, b);
}

struct overlay_case {
    const char* name;
    uint32_t sector_size;
    // The offsets 450, 466, 482 and 498 used by the cases are the type bytes of the four MBR
    // entries, which start at 446 and are 16 bytes apart.
    std::vector<std::pair<size_t, uint8_t>> sector0, sector1; // offset, byte
    bool unreadable;
    bool answer;
    uint8_t type;
    bool remapped;
};

void PrintTo(const overlay_case& c, std::ostream* os) {
    *os << c.name;
}

class OverlayDetection : public ::testing::TestWithParam<overlay_case> {};

TEST_P(OverlayDetection, FindsTypeAndRemaps) {
    const overlay_case& c = GetParam();
    memory_disk disk(8, c.sector_size);
    for (auto [offset, byte] : c.sector0)
        disk.sector(0)[offset] = byte;
    for (auto [offset, byte] : c.sector1)
        disk.sector(1)[offset] = byte;
    if (c.unreadable) disk.fail_read(0);
    // Unknown is a state of its own, distinct from 0, which means that detection ran and found no
    // overlay.
    EXPECT_EQ(disk.overlayType(), OVERLAY_UNKNOWN);
    EXPECT_EQ(disk.detectOverlay(), c.answer);
    EXPECT_EQ(disk.overlayType(), c.type);
    EXPECT_EQ(disk.sectorZeroRemapped(), c.remapped);
    // Once known, the answer comes without reading.
    size_t transfers = disk.transfers.size();
    EXPECT_EQ(disk.detectOverlay(), c.answer);
    // This holds for the unreadable case as well: a failed read settles the type at 0 and is not
    // tried again.
    EXPECT_EQ(disk.transfers.size(), transfers);
}

// An overlay's MBR is an MBR: it carries the table signature (0x55 0xAA at 510), and so does the
// real MBR an EZ-Drive overlay moved to sector 1. Without it, what stands at the type bytes is
// something else's data (a LUKS header's checksum, a file system's boot code).
const std::pair<size_t, uint8_t> mbr_signature[] = {{510, 0x55}, {511, 0xAA}};
std::vector<std::pair<size_t, uint8_t>> signed_sector(std::vector<std::pair<size_t, uint8_t>> bytes) {
    bytes.insert(bytes.end(), std::begin(mbr_signature), std::end(mbr_signature));
    return bytes;
}

// In ez_drive_real_table_in_sector_one, type 0x55 turns the remap on and detection looks again,
// now at sector 1. An ordinary table there gives type 0 and the answer false, but the remap stays
// on. Only when sector 1 is signed and names 0x55 again does the type remain 0x55.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverlayDetection,
    ::testing::Values(
        overlay_case{"none", 512, signed_sector({{450, 0x07}, {466, 0x83}}), {}, false, false, 0, false},
        overlay_case{"dynamic_disk", 512, signed_sector({{450, 0x42}}), {}, false, true, 0x42, false},
        overlay_case{"first_overlay_entry_wins",
                     512,
                     signed_sector({{450, 0x07}, {466, 0x54}, {482, 0x44}}),
                     {},
                     false,
                     true,
                     0x54,
                     false},
        overlay_case{"last_entry", 512, signed_sector({{498, 0x44}}), {}, false, true, 0x44, false},
        overlay_case{"ez_drive_real_table_in_sector_one", 512, signed_sector({{450, 0x55}}),
                     signed_sector({{450, 0x07}}), false, false, 0, true},
        overlay_case{"ez_drive_twice", 512, signed_sector({{450, 0x55}}), signed_sector({{466, 0x55}}), false, true,
                     0x55, true},
        overlay_case{"unreadable", 512, signed_sector({{450, 0x42}}), {}, true, false, 0, false},
        overlay_case{"large_sectors_are_not_looked_at", 4096, signed_sector({{450, 0x42}}), {}, false, false, 0,
                     false},
        overlay_case{"type_bytes_without_a_signature", 512, {{450, 0x42}, {466, 0x55}}, {}, false, false, 0, false},
        overlay_case{"half_a_signature", 512, {{450, 0x44}, {510, 0x55}}, {}, false, false, 0, false},
        overlay_case{"ez_drive_moved_mbr_without_a_signature", 512, signed_sector({{450, 0x55}}), {{466, 0x55}},
                     false, false, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OverlayDetection, DiskWithoutTablesHasNone) {
    struct bare_disk : stddisk {
        bool raw_io(int, uint64_t, void*, uint64_t, uint64_t&) override { return false; }
    } disk;
    EXPECT_FALSE(disk.detectOverlay());
    EXPECT_EQ(disk.overlayType(), 0);
}

TEST(DiskSignature, ReadFromSectorZeroAndAnnounced) {
    // Static, so that the lambda can set it without a capture and still convert to a plain
    // function pointer.
    static uint64_t announced = 0;
    auto previous = set_volume_changed_hook([](uint64_t value) { announced = value; });
    memory_disk disk(8);
    disk.sector(0)[440] = 0x78;
    disk.sector(0)[441] = 0x56;
    disk.sector(0)[442] = 0x34;
    disk.sector(0)[443] = 0x12;
    EXPECT_TRUE(disk.readDiskSignature());
    // The four bytes are read as little-endian: 78 56 34 12 becomes 0x12345678.
    EXPECT_EQ(disk.diskSignature(), 0x12345678u);
    EXPECT_EQ(announced, disk.id());
    disk.fail_read(0);
    EXPECT_FALSE(disk.readDiskSignature());
    // A failed read clears the signature instead of keeping the old one, which might no longer
    // match the disk.
    EXPECT_EQ(disk.diskSignature(), 0u);
    // The hook is global, so it is put back for later tests. The checks above are all EXPECTs,
    // which do not return early, so this line is reached even when one fails.
    set_volume_changed_hook(previous);
}

TEST(DiskName, Normalised) {
    const std::pair<const char*, const char*> cases[] = {
        {"  WDC WD800JB-00JJC0   ", "WDC WD800JB-00JJC0"},
        {"\t\x01Maxtor\n\n  6Y080L0", "Maxtor 6Y080L0"},
        {"ATA     ST3500418AS     ", "ATA ST3500418AS"},
        {"   ", ""},
        {"", ""},
        {"A", "A"},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(stddisk::normaliseName(in), out) << '"' << in << '"';
    memory_disk disk(8);
    // The length is given because a string built from the literal alone would end at the first
    // NUL. The run of four NULs collapses to one space, as other control characters do.
    disk.setName(std::string("QEMU\0\0\0\0HARDDISK", 16));
    EXPECT_EQ(disk.name(), "QEMU HARDDISK");
}

// A disk with only a size: large disks without holding their sectors in memory.
struct sized_disk : stddisk {
    explicit sized_disk(uint64_t sectors) {
        setLastSector(sectors - 1);
        // Must follow setLastSector, since the cylinder count is derived from the last sector.
        recomputeCylinders();
    }
    bool raw_io(int, uint64_t, void*, uint64_t, uint64_t&) override { return false; }
};

TEST(DiskGeometry, ChsReachIsCappedByCylinder1023AndTheDisk) {
    sized_disk small(1000);
    // The cylinders field holds the highest cylinder number, not a count: 999 / 16 / 63 is 0, so
    // there is one cylinder. It would reach sector 1007, but the disk ends at 999 and that limit
    // wins.
    EXPECT_EQ(small.geometry().cylinders, 999u / 16 / 63);
    EXPECT_EQ(small.chsLastSector(), 999u);

    sized_disk large(2'000'000);
    EXPECT_EQ(large.chsLastSector(), 1024u * 16 * 63 - 1);

    sized_disk huge(uint64_t(1) << 40);
    EXPECT_EQ(huge.geometry().cylinders, ((uint64_t(1) << 40) - 1) / 16 / 63);
    disk_geometry g;
    g.sectors_per_track = 63;
    g.max_head = 254;
    g.cylinders = 5000;
    huge.setGeometry(g);
    // Cylinder 5000 is cut to 1023, the highest CHS can address, so the reach is 1024 * 255 * 63 -
    // 1 = 16450559.
    EXPECT_EQ(huge.chsLastSector(), 1024u * 255 * 63 - 1);
    g.cylinders = 100;
    huge.setGeometry(g);
    // Highest cylinder 100 means 101 cylinders, so the last reachable sector is 1622564.
    EXPECT_EQ(huge.chsLastSector(), 101u * 255 * 63 - 1);
    g.sectors_per_track = 0;
    huge.setGeometry(g);
    // A geometry with no sectors per track reaches nothing, and the result must be 0 rather than
    // the wrapped value of 0 - 1.
    EXPECT_EQ(huge.chsLastSector(), 0u);
}

TEST(DiskSectorSize, OnlyPowersOfTwoFrom512To32768AndTheSharedBufferGrows) {
    memory_disk disk(8);
    EXPECT_GE(shared_sector_buffer_size(), 512u);
    // 3072 is a multiple of 512 but not a power of two; 256 and 65536 are powers of two just
    // outside the range. A refused size leaves the current one in force.
    for (uint32_t bad : {0u, 256u, 1000u, 65536u, 3u * 1024}) {
        EXPECT_FALSE(disk.setSectorSize(bad)) << bad;
        EXPECT_EQ(disk.sectorSize(), 512u);
    }
    EXPECT_TRUE(disk.setSectorSize(4096));
    EXPECT_EQ(disk.sectorSize(), 4096u);
    EXPECT_GE(shared_sector_buffer_size(), 4096u);
    EXPECT_TRUE(disk.setSectorSize(512));
    EXPECT_GE(shared_sector_buffer_size(), 4096u); // never shrinks while disks live
    EXPECT_NE(shared_sector_buffer(), nullptr);
}

TEST(PlainDisk, StartsUndeterminedWritableAndRevertsTableState) {
    memory_disk disk(8);
    EXPECT_TRUE(disk.writable());
    EXPECT_TRUE(disk.hasTables());
    EXPECT_FALSE(disk.sizeFromBios());
    EXPECT_EQ(disk.overlayType(), OVERLAY_UNKNOWN);
    EXPECT_EQ(disk.tableMode(), 2);
    EXPECT_EQ(disk.biosParameters(), nullptr);
    EXPECT_EQ(disk.diskSignature(), 0u);

    disk.setOverlayType(0x42);
    disk.setTableMode(0x0F);
    // Nothing has been committed yet, so reverting goes back to the starting values.
    disk.revertTableState();
    EXPECT_EQ(disk.overlayType(), OVERLAY_UNKNOWN);
    EXPECT_EQ(disk.tableMode(), 2);
    disk.setOverlayType(0);
    disk.setTableMode(5);
    disk.commitTableState();
    disk.setOverlayType(0x44);
    disk.revertTableState();
    // After a commit, reverting returns to the committed pair 0 and 5, not to the starting values:
    // the later 0x44 is dropped and the mode stays 5.
    EXPECT_EQ(disk.overlayType(), 0);
    EXPECT_EQ(disk.tableMode(), 5);
}

TEST(PlainDisk, EngineWordsAndFlagsKeepWhatIsSet) {
    memory_disk disk(8);
    disk.setBackupWord(3);
    disk.setEngineByteA(1);
    disk.setEngineByteB(2);
    disk.setEngineByteC(3);
    disk.setBootMarkerPresent(true);
    disk.setBootMarker(63, {1, 2, 3, 4});
    EXPECT_EQ(disk.backupWord(), 3u);
    EXPECT_EQ(disk.engineByteA() + disk.engineByteB() + disk.engineByteC(), 6);
    EXPECT_TRUE(disk.bootMarkerPresent());
    uint64_t first = 0;
    std::array<uint8_t, 4> flags{};
    EXPECT_TRUE(disk.bootMarker(first, flags));
    EXPECT_EQ(first, 63u);
    EXPECT_EQ(flags[3], 4);
    EXPECT_EQ(*disk.rootTableRef(), nullptr);
}

// Ids start above zero and are not shared between disks, so a hook that receives only an id can
// tell which disk it concerns.
TEST(DiskIds, UniqueAndRising) {
    memory_disk a(1), b(1);
    EXPECT_GT(a.id(), 0u);
    EXPECT_GT(b.id(), a.id());
}

// Major goes into the top byte, minor into the next and the patch level into the low 16 bits, so
// versions compare as plain integers. A patch level of 300 fits, a minor of 999 is capped at 255
// so it cannot spill into the major byte, missing parts count as 0, and text without a number
// gives 0.
TEST(KernelVersion, ParsedFromTheReleaseText) {
    const std::pair<const char*, uint32_t> cases[] = {
        {"6.1.0-18-amd64", 0x06010000},
        {"2.4.37", 0x02040025},
        {"2.3.3", 0x02030003},
        {"2.6", 0x02060000},
        {"5.15.300-x", (5u << 24) | (15u << 16) | 300},
        {"3.999.1", (3u << 24) | (255u << 16) | 1},
        {"", 0},
        {"linux", 0},
    };
    for (auto [text, value] : cases)
        EXPECT_EQ(parseKernelVersion(text), value) << text;
    EXPECT_GE(kernelVersion(), 0x02030003u); // this machine runs a kernel newer than 2.3.3
}

} // namespace
