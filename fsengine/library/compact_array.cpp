/*
 * Packs elements end to end across 32-bit words, so one may straddle two of them. Resize fixes the
 * width, mask and buffer that Get and Set rely on, and both work on a pair of neighbouring words.
 */
#include "fsengine/library/compact_array.h"

#include <bit>

#include "fsengine/generic/error.h"

namespace resizer {

void CompactArray::Resize(uint64_t new_count, uint32_t new_max) {
    if (new_count == 0 || new_max == 0) {
        data.clear();
        data.shrink_to_fit();
        width = 0;
        mask = 0;
        max = 0;
        count = new_count;
        return;
    }
    const uint8_t new_width = uint8_t(std::bit_width(new_max));
    // Room for the two-word read of the last element, in whole words. Computed in 64 bits; a table
    // whose byte size does not fit 32 bits is more than this engine will hold.
    const uint64_t bytes = ((uint64_t(new_width) * (new_count - 1)) / 8 + 8) & ~uint64_t(3);
    // The count test matters because a huge count could wrap the product above and pass as a small
    // size.
    if (new_count - 1 > UINT64_MAX / 64 || bytes > UINT32_MAX) throw Error(FS_MSG_NO_MEMORY);
    if (new_count != count || new_max != max || data.size() != bytes / 4) {
        data.clear();
        data.shrink_to_fit();
        data.resize(bytes / 4);
    }
    std::fill(data.begin(), data.end(), 0u);
    count = new_count;
    max = new_max;
    width = new_width;
    mask = width >= 32 ? UINT32_MAX : (uint32_t(1) << width) - 1;
}

uint32_t CompactArray::Get(uint64_t i) const {
    if (i >= count) throw Error(count ? FS_MSG_ARRAY_GET_INDEX : FS_MSG_ARRAY_GET_EMPTY);
    if (width == 0) return 0;
    const uint64_t bit = i * width;
    const uint64_t word = bit / 32;
    // With width 12, element 5 starts at bit 60: word 1, shift 28, so 4 bits come from word 1 and
    // 8 from word 2. Shift and width total at most 63, so the pair always holds the element.
    const uint64_t pair = uint64_t(data[word]) | (uint64_t(data[word + 1]) << 32);
    return uint32_t(pair >> (bit % 32)) & mask;
}

void CompactArray::Set(uint64_t i, uint32_t value) {
    if (i >= count) throw Error(count ? FS_MSG_ARRAY_SET_INDEX : FS_MSG_ARRAY_SET_EMPTY);
    // The width alone would not catch this: max 5 takes 3 bits, which could also hold 6 and 7.
    if (value > max) throw Error(FS_MSG_ARRAY_SET_VALUE);
    if (width == 0) return;
    const uint64_t bit = i * width;
    const uint64_t word = bit / 32;
    const unsigned shift = unsigned(bit % 32);
    uint64_t pair = uint64_t(data[word]) | (uint64_t(data[word + 1]) << 32);
    pair &= ~(uint64_t(mask) << shift);
    pair |= uint64_t(value) << shift;
    data[word] = uint32_t(pair);
    if (shift + width > 32) data[word + 1] = uint32_t(pair >> 32);
}

} // namespace resizer
