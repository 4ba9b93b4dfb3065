#include "fsengine/library/counted_bitmap.h"

#include <algorithm>

#include "fsengine/generic/error.h"

namespace resizer {

// The counts are the true numbers of set bits. (A last, shorter block that is all set is not
// counted as a full 128: that would make the positions past the end look set to the searches.)
void CountedBitmap::Build(const Bitmap& map) {
    bitmap = &map;
    const uint64_t entries = map.Bits() / BLOCK + 2;
    const uint64_t total = map.CountSet(0, map.Bits());
    if (total > UINT32_MAX) throw Error(FS_MSG_NO_MEMORY);
    cumulative.Resize(entries, uint32_t(total));
    uint64_t running = 0;
    for (uint64_t i = 1; i < entries; ++i) {
        const uint64_t block_start = (i - 1) * BLOCK;
        running += map.CountSet(block_start, block_start + BLOCK);
        cumulative.Set(i, uint32_t(running));
    }
}

uint64_t CountedBitmap::CountRange(uint64_t first, uint64_t end) const {
    end = std::min(end, bitmap->Bits());
    if (first >= end) return 0;
    const uint64_t lo_block = first / BLOCK, hi_block = (end + BLOCK - 1) / BLOCK;
    const uint64_t lo = Before(lo_block), hi = Before(hi_block);
    if (hi == lo) return 0;
    if (hi - lo == BLOCK * (hi_block - lo_block)) return end - first;
    return bitmap->CountSet(first, end);
}

uint64_t CountedBitmap::Rank(uint64_t first, uint64_t end) const {
    end = std::min(end, bitmap->Bits());
    if (first >= end) return 0;
    if (end - first < BLOCK) return CountRange(first, end);
    const uint64_t head_end = (first + BLOCK - 1) / BLOCK * BLOCK;
    const uint64_t tail_start = end / BLOCK * BLOCK;
    if (head_end >= tail_start) return CountRange(first, end);
    return CountRange(first, head_end) + (Before(tail_start / BLOCK) - Before(head_end / BLOCK)) +
           CountRange(tail_start, end);
}

uint64_t CountedBitmap::FindSet(uint64_t from, uint64_t n) const {
    const uint64_t bits = bitmap->Bits();
    if (from >= bits) return NOT_FOUND;
    // The partial block that holds from.
    const uint64_t head_end = std::min(bits, (from / BLOCK + 1) * BLOCK);
    const uint64_t in_head = CountRange(from, head_end);
    if (n < in_head) {
        if (in_head == head_end - from) return from + n;
        return bitmap->Find(from, n, head_end);
    }
    n -= in_head;
    if (head_end >= bits) return NOT_FOUND;
    // Binary search for the first block b (from head_end on) whose count before it exceeds the
    // wanted rank, counted from the start of the bitmap.
    const uint64_t first_block = head_end / BLOCK;
    const uint64_t target = Before(first_block) + n; // rank of the wanted bit from position 0
    uint64_t lo = first_block, hi = Blocks() - 1;    // Before(hi) is the total
    if (Before(hi) <= target) return NOT_FOUND;
    while (hi - lo > 1) {
        const uint64_t mid = lo + (hi - lo) / 2;
        if (Before(mid) <= target)
            lo = mid;
        else
            hi = mid;
    }
    // The wanted bit lies in block lo.
    const uint64_t block_start = lo * BLOCK;
    const uint64_t block_end = std::min(bits, block_start + BLOCK);
    const uint64_t skip = target - Before(lo);
    if (Before(lo + 1) - Before(lo) == block_end - block_start) return block_start + skip;
    return bitmap->Find(block_start, skip, block_end);
}

uint64_t CountedBitmap::FindClear(uint64_t from, uint64_t n) const {
    const uint64_t bits = bitmap->Bits();
    auto past_end = [&](uint64_t pos, uint64_t k) { return k > UINT64_MAX - pos ? NOT_FOUND : pos + k; };
    if (from >= bits) return past_end(from, n);
    const uint64_t head_end = std::min(bits, (from / BLOCK + 1) * BLOCK);
    const uint64_t clear_in_head = (head_end - from) - CountRange(from, head_end);
    if (n < clear_in_head) {
        if (clear_in_head == head_end - from) return from + n;
        return bitmap->FindClear(from, n, head_end);
    }
    n -= clear_in_head;
    if (head_end >= bits) return past_end(bits, n);
    // Clear bits before block i (inside the bitmap): i x 128 - Before(i), for whole blocks.
    const uint64_t first_block = head_end / BLOCK;
    auto clear_before = [&](uint64_t block) {
        const uint64_t end = std::min(bits, block * BLOCK);
        return end - Before(block);
    };
    const uint64_t last = Blocks() - 1;
    const uint64_t target = clear_before(first_block) + n;
    if (clear_before(last) <= target) return past_end(bits, target - clear_before(last));
    uint64_t lo = first_block, hi = last;
    while (hi - lo > 1) {
        const uint64_t mid = lo + (hi - lo) / 2;
        if (clear_before(mid) <= target)
            lo = mid;
        else
            hi = mid;
    }
    const uint64_t block_start = lo * BLOCK;
    const uint64_t block_end = std::min(bits, block_start + BLOCK);
    const uint64_t skip = target - clear_before(lo);
    if (Before(lo + 1) == Before(lo)) return block_start + skip;
    return bitmap->FindClear(block_start, skip, block_end);
}

} // namespace resizer
