/*
 * Spreads one long array over separately allocated CompactArray pages. Resize only decides the
 * page size and makes empty slots; Set creates a page when it first writes there, and Get reads a
 * missing page as zeros, just as a fresh page would read.
 */
#include "fsengine/library/paged_compact_array.h"

#include <algorithm>
#include <bit>

#include "fsengine/generic/error.h"

namespace resizer {

namespace {

const char MSG_GET_INDEX[] = "\x01Internal error: invalid compact array index to get in fat/fs_fat";
const char MSG_GET_EMPTY[] = "\x01Internal error: attempt to get element from empty compact array in fat/fs_fat";
const char MSG_SET_INDEX[] = "\x01Internal error: invalid compact array index to set in fat/fs_fat";
const char MSG_SET_EMPTY[] = "\x01Internal error: attempt to set element in empty compact array in fat/fs_fat";

// Integer square root by Newton's iteration.
uint64_t SquareRoot(uint64_t n) {
    if (n < 2) return n;
    uint64_t x = n, y = (x + 1) / 2;
    // The guesses start at or above the root and fall until they stop shrinking, leaving the root
    // rounded down: 10 goes 10, 5, 3.
    while (y < x) {
        x = y;
        y = (x + n / x) / 2;
    }
    return x;
}

} // namespace

void PagedCompactArray::Resize(uint64_t new_count, uint32_t new_max) {
    pages.clear();
    count = new_count;
    max = new_max;
    page_size = 0;
    if (count == 0) return;
    // Words one unpaged compact array of this shape would take.
    const uint64_t width = max ? uint64_t(std::bit_width(max)) : 1;
    const uint64_t words = (width * (count - 1) / 8 + 8) / 4;
    const uint64_t root = SquareRoot(words);
    // 100000 elements of at most 65535 take 50001 words, so pages hold 223 elements and there are
    // 449 of them.
    page_size = root < 2 ? count : root;
    pages.resize((count + page_size - 1) / page_size);
}

uint32_t PagedCompactArray::Get(uint64_t i) const {
    // This must precede the division, as page_size is 0 in an empty array.
    if (i >= count) throw Error(count ? MSG_GET_INDEX : MSG_GET_EMPTY);
    const auto& page = pages[i / page_size];
    return page ? page->Get(i % page_size) : 0;
}

void PagedCompactArray::Set(uint64_t i, uint32_t value) {
    if (i >= count) throw Error(count ? MSG_SET_INDEX : MSG_SET_EMPTY);
    auto& page = pages[i / page_size];
    if (!page) {
        page = std::make_unique<CompactArray>();
        const uint64_t first = i / page_size * page_size;
        // The last page holds only the remainder, 96 elements in the example of Resize.
        page->Resize(std::min(page_size, count - first), max);
    }
    page->Set(i % page_size, value);
}

uint64_t PagedCompactArray::AllocatedPages() const {
    return uint64_t(std::count_if(pages.begin(), pages.end(), [](const auto& p) { return p != nullptr; }));
}

} // namespace resizer
