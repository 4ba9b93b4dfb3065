// A position of the sector editor on a disk, at byte and nibble grain, with a second position:
// used as a cursor the second position is the previous one (every move marks first); used as a
// range the current position is the last byte and the second the first byte (inclusive). All
// position arithmetic is 64-bit; the sector size is always the disk's.
#pragma once

#include <cstdint>

class stddisk;

struct de_cursor {
    stddisk* disk = nullptr;
    uint64_t sector = 0;
    uint64_t anchorSector = 0;
    uint32_t offset = 0;
    uint32_t anchorOffset = 0;
    bool inText = false;
    bool anchorInText = false;
    bool lowNibble = false;
    bool anchorLowNibble = false;

    de_cursor() = default;
    explicit de_cursor(stddisk* d) : disk(d) {}
    de_cursor(stddisk* d, uint64_t s, uint32_t o) : disk(d), sector(s), anchorSector(s), offset(o), anchorOffset(o) {}
    de_cursor(stddisk* d, uint64_t s, uint32_t o, bool text, bool low)
        : disk(d), sector(s), anchorSector(s), offset(o), anchorOffset(o), inText(text), anchorInText(text),
          lowNibble(low), anchorLowNibble(low) {}

    uint32_t sectorSize() const;

    // Copies the current position into the second one.
    void mark();
    // mark, then takes sector, offset, inText and lowNibble of the given position.
    void moveTo(const de_cursor& position);
    // n bytes on (at most one sector's worth); fails at n 0 or past lastSector.
    bool forward(uint32_t n, uint64_t lastSector);
    bool backward(uint32_t n, uint64_t firstSector);
    bool stepForward(uint64_t lastSector) { return forward(1, lastSector); }
    bool stepBack(uint64_t firstSector) { return backward(1, firstSector); }
    // One digit right or left in the hex column, one byte in the text column.
    bool stepRight(uint64_t lastSector);
    bool stepLeft(uint64_t firstSector);
    void toggleColumn();
    // Exchanges the current and the second position.
    void swap();
    // Inclusive length of the range from the second position to the current one.
    uint64_t length() const;
    // Sector of the last byte of n bytes from the current position.
    uint64_t lastSectorOf(uint64_t n) const;
};
