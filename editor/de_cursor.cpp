/*
 * Does the position arithmetic of the editor cursor on pairs of sector and offset. Each move calls
 * mark first, so the second position holds the start of the move even when the move then fails.
 * The sector bounds are inclusive, and a failed move leaves the current position as it was. swap
 * lets callers work on the old position for a while and come back.
 */
#include "editor/de_cursor.h"

#include <utility>

#include "disks/disk.h"

uint32_t de_cursor::sectorSize() const {
    return disk ? disk->sectorSize() : 512;
}

void de_cursor::mark() {
    anchorSector = sector;
    anchorOffset = offset;
    anchorInText = inText;
    anchorLowNibble = lowNibble;
}

void de_cursor::moveTo(const de_cursor& p) {
    mark();
    sector = p.sector;
    offset = p.offset;
    inText = p.inText;
    lowNibble = p.lowNibble;
}

bool de_cursor::forward(uint32_t n, uint64_t lastSector) {
    mark();
    const uint32_t size = sectorSize();
    // One carry only: a step longer than a sector would skip one.
    if (n == 0 || n > size) return false;
    const uint64_t next = uint64_t(offset) + n;
    if (next < size) {
        offset = uint32_t(next);
        return true;
    }
    if (sector >= lastSector) return false;
    // Offset 510 plus 4 with 512-byte sectors gives 514, so offset 2 of the next sector.
    offset = uint32_t(next - size);
    ++sector;
    return true;
}

bool de_cursor::backward(uint32_t n, uint64_t firstSector) {
    mark();
    const uint32_t size = sectorSize();
    if (n == 0 || n > size) return false;
    if (offset >= n) {
        offset -= n;
        return true;
    }
    if (firstSector >= sector) return false;
    --sector;
    offset = offset + size - n;
    return true;
}

bool de_cursor::stepRight(uint64_t lastSector) {
    mark();
    // In the hex column a byte takes two steps: from the high digit to the low one, then to the
    // high digit of the next byte. The text column leaves lowNibble alone.
    if (!inText && !lowNibble) {
        lowNibble = true;
        return true;
    }
    de_cursor moved = *this;
    if (!moved.forward(1, lastSector)) return false;
    sector = moved.sector;
    offset = moved.offset;
    if (!inText) lowNibble = false;
    return true;
}

bool de_cursor::stepLeft(uint64_t firstSector) {
    mark();
    if (!inText && lowNibble) {
        lowNibble = false;
        return true;
    }
    de_cursor moved = *this;
    if (!moved.backward(1, firstSector)) return false;
    sector = moved.sector;
    offset = moved.offset;
    if (!inText) lowNibble = true;
    return true;
}

void de_cursor::toggleColumn() {
    mark();
    inText = !inText;
}

void de_cursor::swap() {
    std::swap(sector, anchorSector);
    std::swap(offset, anchorOffset);
    std::swap(inText, anchorInText);
    std::swap(lowNibble, anchorLowNibble);
}

uint64_t de_cursor::length() const {
    // With 512-byte sectors, from offset 510 to offset 2 of the next sector is 512 + 2 - 510 + 1 =
    // 5 bytes.
    return (sector - anchorSector) * sectorSize() + offset - anchorOffset + 1;
}

uint64_t de_cursor::lastSectorOf(uint64_t n) const {
    if (n == 0) return sector;
    return sector + (uint64_t(offset) + n - 1) / sectorSize();
}
