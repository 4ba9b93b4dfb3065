// Range counts and rank searches over a large bitmap (cluster and block maps) without scanning it:
// a compact array keeps the number of set bits before every 128-bit block.
#pragma once

#include <cstdint>

#include "fsengine/library/bitmap.h"
#include "fsengine/library/compact_array.h"

namespace resizer {

class CountedBitmap {
public:
    static constexpr uint64_t BLOCK = 128;
    static constexpr uint64_t NOT_FOUND = Bitmap::NOT_FOUND;

    // Borrows the bitmap; build again after it changes.
    void Build(const Bitmap& bitmap);
    // Set bits in first .. end - 1, from the block counts where whole blocks are all set.
    uint64_t CountRange(uint64_t first, uint64_t end) const;
    // Set bits in first .. end - 1 (end cut to the bitmap).
    uint64_t Rank(uint64_t first, uint64_t end) const;
    // The (n+1)-th set bit at or after from, or NOT_FOUND.
    uint64_t FindSet(uint64_t from, uint64_t n) const;
    // The (n+1)-th clear bit at or after from; positions past the bitmap count as clear.
    uint64_t FindClear(uint64_t from, uint64_t n) const;

    const Bitmap* bitmap = nullptr;
    CompactArray cumulative; // entry i: set bits in the blocks before block i

private:
    uint64_t Before(uint64_t block) const { return cumulative.Get(block); }
    uint64_t Blocks() const { return bitmap->Bits() / BLOCK + 2; }
};

} // namespace resizer
