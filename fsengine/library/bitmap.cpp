/*
 * Sizes, changes, counts and searches a bitmap held in 32-bit words that is also addressed as
 * bytes. Resize comes first, since it sets the bit count the other methods check against. Single
 * bits go through the words, ranges and counts through bytes. Both public searches share Search,
 * which looks for either bit value.
 */
#include "fsengine/library/bitmap.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "fsengine/generic/error.h"

static_assert(std::endian::native == std::endian::little,
              "the bitmap's words double as its bytes, as on the disk");

namespace resizer {

void Bitmap::Resize(uint64_t new_bits) {
    if (new_bits == 0) {
        data.clear();
        data.shrink_to_fit();
        bits = 0;
        return;
    }
    const uint64_t words = (new_bits + 31) / 32;
    // With an unchanged bit count the buffer is kept and only zeroed. Otherwise the old one is
    // given up before the new one is allocated, so both need not exist together.
    if (new_bits != bits) {
        data.clear();
        data.shrink_to_fit();
        data.resize(words);
    }
    std::fill(data.begin(), data.end(), 0u);
    bits = new_bits;
}

bool Bitmap::Test(uint64_t i) const {
    if (i >= bits) return false;
    return (data[i / 32] >> (i % 32)) & 1;
}

void Bitmap::Set(uint64_t i) {
    if (i >= bits) throw Error(FS_MSG_BITMAP_INDEX);
    data[i / 32] |= uint32_t(1) << (i % 32);
}

void Bitmap::Clear(uint64_t i) {
    if (i >= bits) throw Error(FS_MSG_BITMAP_INDEX);
    data[i / 32] &= ~(uint32_t(1) << (i % 32));
}

void Bitmap::SetRange(uint64_t first, uint64_t end, int value) {
    if (end > bits) throw Error(FS_MSG_BITMAP_INDEX);
    if (first >= end) return;
    uint8_t* bytes = Bytes();
    // Partial leading byte, bit by bit.
    while (first < end && first % 8) {
        if (value)
            bytes[first / 8] |= uint8_t(1u << (first % 8));
        else
            bytes[first / 8] &= uint8_t(~(1u << (first % 8)));
        ++first;
    }
    // For 5 .. 21 (end 22) the loop above does bits 5-7, whole_end is 16, memset writes one byte
    // and the last loop does 16-21.
    const uint64_t whole_end = end & ~uint64_t(7);
    if (first < whole_end) {
        std::memset(bytes + first / 8, value ? 0xFF : 0x00, (whole_end - first) / 8);
        first = whole_end;
    }
    while (first < end) {
        if (value)
            bytes[first / 8] |= uint8_t(1u << (first % 8));
        else
            bytes[first / 8] &= uint8_t(~(1u << (first % 8)));
        ++first;
    }
}

uint64_t Bitmap::CountSet(uint64_t first, uint64_t end) const {
    end = std::min(end, bits);
    if (first >= end) return 0;
    const uint64_t first_byte = first / 8, last_byte = (end - 1) / 8;
    // Masks of the bits in range within the first and the last byte.
    const uint8_t head = uint8_t(0xFF << (first % 8));
    const uint8_t tail = uint8_t(0xFF >> (7 - (end - 1) % 8));
    // With first 5 and end 22, head is 0xE0 and tail 0x3F. A range inside one byte needs both
    // masks at once, or the byte would count twice.
    if (first_byte == last_byte) return bit_count_table[Byte(first_byte) & head & tail];
    uint64_t total = bit_count_table[Byte(first_byte) & head] + bit_count_table[Byte(last_byte) & tail];
    for (uint64_t b = first_byte + 1; b < last_byte; ++b)
        total += bit_count_table[Byte(b)];
    return total;
}

uint64_t Bitmap::Search(uint64_t from, uint64_t n, uint64_t end, bool set) const {
    // Within the bitmap: walk the partial first byte bit by bit, skip whole bytes by their counts,
    // then walk the byte holding the wanted bit.
    const uint64_t limit = std::min(end, bits);
    uint64_t pos = from;
    auto matches = [&](uint64_t i) { return Test(i) == set; };
    while (pos < limit && pos % 8) {
        if (matches(pos)) {
            if (n == 0) return pos;
            --n;
        }
        ++pos;
    }
    while (pos + 8 <= limit) {
        const uint8_t byte = set ? Byte(pos / 8) : uint8_t(~Byte(pos / 8));
        const uint8_t in_byte = bit_count_table[byte];
        // n is how many matches are still to be passed over, so a byte with more than n holds the
        // wanted bit.
        if (in_byte > n) break;
        n -= in_byte;
        pos += 8;
    }
    while (pos < limit) {
        if (matches(pos)) {
            if (n == 0) return pos;
            --n;
        }
        ++pos;
    }
    if (set) return NOT_FOUND;
    // Past the bitmap every position is clear.
    pos = std::max(pos, from);
    // In a 10-bit map with every bit set, FindClear(0, 3, 100) arrives with pos 10 and n 3 and
    // returns 13. The test keeps pos + n from wrapping.
    if (n > UINT64_MAX - pos) return NOT_FOUND;
    const uint64_t found = pos + n;
    return found < end ? found : NOT_FOUND;
}

uint64_t Bitmap::Find(uint64_t from, uint64_t n, uint64_t end) const {
    return Search(from, n, end, true);
}

uint64_t Bitmap::FindClear(uint64_t from, uint64_t n, uint64_t end) const {
    return Search(from, n, end, false);
}

} // namespace resizer
