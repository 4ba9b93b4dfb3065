// The allocation table in memory: loading a FAT copy, comparing the other copies with it, and the
// table of next ranks that the directory walk follows.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fsengine/fat/fat_messages.h"
#include "fsengine/fat/fat_processor.h"

namespace resizer {

namespace {

// FATs are read in pieces of this many sectors: a multiple of three, so a piece always holds whole
// FAT12 entries.
constexpr uint32_t FAT_PIECE_SECTORS = 126;

} // namespace

void FATProcessor::LoadFat(uint32_t copy) {
    const uint64_t entries = uint64_t(block_count) + 2;
    const uint32_t per_three = EntriesPerThreeSectors();
    std::vector<uint8_t> piece(FAT_PIECE_SECTORS * 512);
    uint64_t first_entry = 0;
    for (uint32_t s = 0; s < sectors_per_fat && first_entry < entries; s += FAT_PIECE_SECTORS) {
        const uint32_t n = std::min(FAT_PIECE_SECTORS, sectors_per_fat - s);
        ReadSectors(FatStart(copy) + s, n, piece.data());
        // Only the entries lying wholly inside the piece (the last piece may end mid-entry).
        const uint64_t in_piece = uint64_t(n) * per_three / 3;
        for (uint64_t i = 0; i < in_piece && first_entry + i < entries; ++i) {
            const uint64_t e = first_entry + i;
            if (e < 2) continue; // media byte and flags
            const uint32_t raw = RawEntry(piece.data(), uint32_t(i));
            if (raw) StoreEntry(uint32_t(e - 2), raw);
        }
        first_entry += in_piece;
    }
}

void FATProcessor::StoreEntry(uint32_t cluster, uint32_t raw) {
    int64_t value;
    if (raw >= 2 && raw < uint64_t(block_count) + 2)
        value = int64_t(raw) - 2;
    else if (raw == 0x0FFFFFF7)
        value = FAT_BAD;
    else if (raw >= 0x0FFFFFF8 && raw <= 0x0FFFFFFF)
        value = FAT_END;
    else
        value = FAT_OTHER;
    used.Set(cluster);
    loaded.Set(used_count, uint32_t(value + 3));
    ++used_count;
}

// The copies agree when every byte of their entries agrees, the two reserved entries and the top
// four bits of FAT32 entries included: fsck.fat weighs the copies so, and a driver that reads
// another copy than the active one must find the same table.
bool FATProcessor::CopiesDiffer() {
    const uint32_t per_three = EntriesPerThreeSectors();
    const uint64_t entry_bytes = ((uint64_t(block_count) + 2) * 3 * 512 - 1) / per_three + 1;
    std::vector<uint8_t> active(FAT_PIECE_SECTORS * 512), other(FAT_PIECE_SECTORS * 512);
    for (uint32_t s = 0; uint64_t(s) * 512 < entry_bytes && s < sectors_per_fat; s += FAT_PIECE_SECTORS) {
        const uint32_t n = std::min(FAT_PIECE_SECTORS, sectors_per_fat - s);
        const size_t compared = size_t(std::min<uint64_t>(uint64_t(n) * 512, entry_bytes - uint64_t(s) * 512));
        ReadSectors(FatStart(active_fat) + s, n, active.data());
        for (uint32_t c = 0; c < fat_count; ++c) {
            if (c == active_fat) continue;
            ReadSectors(FatStart(c) + s, n, other.data());
            if (std::memcmp(active.data(), other.data(), compared) != 0) return true;
        }
    }
    return false;
}

void FATProcessor::BuildNext() {
    next.Resize(used_count, used_count + 2);
    for (uint32_t r = 0; r < used_count; ++r) {
        const int64_t value = int64_t(loaded.Get(r)) - 3;
        if (value < 0) {
            next.Set(r, uint32_t(value + 3));
        } else if (used.Test(uint64_t(value))) {
            next.Set(r, RankOf(uint32_t(value)) + 3);
        } else {
            next.Set(r, uint32_t(FAT_OTHER + 3)); // points to a free cluster
        }
    }
}

void FATProcessor::MarkUsedFromFat(uint32_t first, uint32_t count, const uint8_t* fat_sectors) {
    const uint32_t per_three = EntriesPerThreeSectors();
    // Pieces begin on a multiple of three sectors (FAT12 entries straddle sectors), unless a piece
    // reaches the FAT's end.
    if (first % 3) throw Error(FAT_MSG_BITMAP_PIECE_START);
    if (count % 3 && first + count < sectors_per_fat) throw Error(FAT_MSG_BITMAP_PIECE_SIZE);
    const uint64_t first_entry = uint64_t(first) / 3 * per_three;
    const uint64_t in_piece = uint64_t(count) * per_three / 3;
    for (uint64_t i = 0; i < in_piece; ++i) {
        const uint64_t e = first_entry + i;
        if (e < 2) continue;
        if (e - 2 >= block_count) break;
        const uint32_t raw = RawEntry(fat_sectors, uint32_t(i));
        if (raw != 0 && raw != 0x0FFFFFF7) used.Set(e - 2);
    }
}

} // namespace resizer
