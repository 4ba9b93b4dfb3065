// The editor's position record: steps by bytes and digits across sector edges, ranges, and 64-bit
// sector numbers beyond what 32 bits hold.
#include <gtest/gtest.h>

#include "editor/de_cursor.h"
#include "tests/disks/memory_disk.h"

namespace {

// Cut to 32 bits this would be 7, so a narrowed sector number shows up as a wrong sector.
constexpr uint64_t BIG = (uint64_t(1) << 33) + 7; // a sector number beyond 32 bits

struct StepCase {
    const char* what;
    uint64_t sector;
    uint32_t offset;
    bool forwardStep; // forward (else backward)
    uint32_t n;
    // The limit is inclusive: a step may land in this sector but not beyond it.
    uint64_t limit; // last sector (forward) or first sector (backward)
    // When false, toSector and toOffset repeat the start, because a refused step must leave the
    // position alone.
    bool ok;
    uint64_t toSector;
    uint32_t toOffset;
};

// One step may cross at most one sector edge. From offset 0, 512 bytes lead to offset 0 of the
// next sector, while 513 are refused even though the range has room. A step of 0 bytes is refused
// too.
TEST(EditorCursor, ForwardAndBackwardCarryOnceAndStopAtTheRangeEnds) {
    memory_disk disk(4);
    const StepCase cases[] = {
        {"inside a sector", 1, 10, true, 5, 3, true, 1, 15},
        {"to the next sector", 1, 510, true, 5, 3, true, 2, 3},
        {"exactly to the next sector", 1, 0, true, 512, 3, true, 2, 0},
        {"from the last byte of the last sector", 3, 511, true, 1, 3, false, 3, 511},
        {"n 0", 1, 10, true, 0, 3, false, 1, 10},
        {"more than a sector", 1, 0, true, 513, 3, false, 1, 0},
        {"beyond 32-bit sectors", BIG, 511, true, 1, BIG + 1, true, BIG + 1, 0},
        {"back inside a sector", 2, 10, false, 4, 0, true, 2, 6},
        {"back to the previous sector", 2, 1, false, 2, 0, true, 1, 511},
        {"back from offset 0 of the first sector", 2, 0, false, 1, 2, false, 2, 0},
        {"back n 0", 2, 3, false, 0, 0, false, 2, 3},
        {"back beyond 32-bit sectors", BIG, 0, false, 1, 0, true, BIG - 1, 511},
    };
    for (const StepCase& c : cases) {
        de_cursor cursor(&disk, c.sector, c.offset);
        // No row starts at 99, so an anchor that was not updated is noticed. The checks below
        // expect the mark after refused steps as well.
        cursor.anchorSector = 99, cursor.anchorOffset = 99;
        const bool ok = c.forwardStep ? cursor.forward(c.n, c.limit) : cursor.backward(c.n, c.limit);
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(cursor.sector, c.toSector) << c.what;
        EXPECT_EQ(cursor.offset, c.toOffset) << c.what;
        // Every move marks first: the second position is where the cursor stood.
        EXPECT_EQ(cursor.anchorSector, c.sector) << c.what;
        EXPECT_EQ(cursor.anchorOffset, c.offset) << c.what;
    }
}

struct DigitCase {
    const char* what;
    bool right;
    uint64_t sector;
    uint32_t offset;
    // In hex a byte has two stops, high digit then low digit, and lowNibble tells which one. In
    // text a byte is one stop, and the rows keep lowNibble false.
    bool inText, lowNibble;
    bool ok;
    uint64_t toSector;
    uint32_t toOffset;
    bool toLowNibble;
};

// A right step from a low digit enters the next byte at its high digit, and a left step from a
// high digit enters the previous byte at its low digit. So 1:511 low goes to 2:0 high, and 2:0
// high goes back to 1:511 low.
TEST(EditorCursor, DigitStepsMoveByNibbleInHexAndByByteInText) {
    memory_disk disk(4);
    const DigitCase cases[] = {
        {"first digit right", true, 1, 5, false, false, true, 1, 5, true},
        {"second digit right", true, 1, 5, false, true, true, 1, 6, false},
        {"second digit right at a sector end", true, 1, 511, false, true, true, 2, 0, false},
        {"second digit right at the range end", true, 3, 511, false, true, false, 3, 511, true},
        {"text right", true, 1, 5, true, false, true, 1, 6, false},
        {"second digit left", false, 1, 5, false, true, true, 1, 5, false},
        {"first digit left", false, 1, 5, false, false, true, 1, 4, true},
        {"first digit left at a sector start", false, 2, 0, false, false, true, 1, 511, true},
        {"first digit left at the range start", false, 0, 0, false, false, false, 0, 0, false},
        {"text left", false, 1, 5, true, false, true, 1, 4, false},
    };
    for (const DigitCase& c : cases) {
        de_cursor cursor(&disk, c.sector, c.offset, c.inText, c.lowNibble);
        // Sectors 0 and 3 are the range's ends, so the rows at 0:0 and 3:511 are refused and keep
        // their digit.
        const bool ok = c.right ? cursor.stepRight(3) : cursor.stepLeft(0);
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(cursor.sector, c.toSector) << c.what;
        EXPECT_EQ(cursor.offset, c.toOffset) << c.what;
        EXPECT_EQ(cursor.lowNibble, c.toLowNibble) << c.what;
        EXPECT_EQ(cursor.inText, c.inText) << c.what;
    }
}

// Both ends belong to the range, so equal positions have length 1. From 0:511 to 1:0 the length is
// 512 + 0 - 511 + 1 = 2.
TEST(EditorCursor, RangeLengthAndLastSectorAre64Bit) {
    memory_disk disk(4);
    struct {
        uint64_t firstSector;
        uint32_t firstOffset;
        uint64_t lastSector;
        uint32_t lastOffset;
        uint64_t length;
    } cases[] = {
        {0, 0, 0, 0, 1},
        {0, 10, 0, 19, 10},
        {0, 511, 1, 0, 2},
        {0, 0, 3, 511, 2048},
        // 2^23 sectors of 512 bytes: 4 GiB, more than 32 bits hold.
        {0, 0, (uint64_t(1) << 23) - 1, 511, uint64_t(1) << 32},
        {BIG, 0, BIG + 1, 511, 1024},
    };
    for (auto& c : cases) {
        de_cursor range(&disk, c.lastSector, c.lastOffset);
        range.anchorSector = c.firstSector;
        range.anchorOffset = c.firstOffset;
        EXPECT_EQ(range.length(), c.length);
        de_cursor start(&disk, c.firstSector, c.firstOffset);
        // The inverse of length(): from the same start, the length has to lead back to the last
        // sector. The 4 GiB row would fail if the length were cut to 32 bits, where it becomes 0.
        EXPECT_EQ(start.lastSectorOf(c.length), c.lastSector);
    }
}

TEST(EditorCursor, SwapExchangesBothPositionsWithTheirFlags) {
    memory_disk disk(4);
    de_cursor cursor(&disk, 2, 7, true, false);
    cursor.toggleColumn();
    // The two positions now differ in both flags: the cursor is in hex on the low digit, and the
    // anchor is in text with lowNibble false. A swap that missed a flag would fail a check below.
    cursor.lowNibble = true;
    cursor.swap();
    EXPECT_TRUE(cursor.inText);
    EXPECT_FALSE(cursor.lowNibble);
    EXPECT_FALSE(cursor.anchorInText);
    EXPECT_TRUE(cursor.anchorLowNibble);
}

} // namespace
