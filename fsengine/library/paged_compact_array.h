// A compact array split into pages that are allocated on first write, for tables that are filled
// from the front while their final length is still unknown (the entries of a FAT being loaded):
// only the pages written so far take memory.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fsengine/library/compact_array.h"

namespace resizer {

class PagedCompactArray {
public:
    // Frees every page and shapes the array for count elements of at most max. The page size is
    // about the square root of the words one unpaged array of that shape would take.
    void Resize(uint64_t count, uint32_t max);
    // 0 for an element whose page was never written.
    uint32_t Get(uint64_t i) const;
    void Set(uint64_t i, uint32_t value);

    uint64_t Count() const { return count; }
    uint32_t Max() const { return max; }
    uint64_t PageSize() const { return page_size; }
    // Pages that hold memory.
    uint64_t AllocatedPages() const;

private:
    std::vector<std::unique_ptr<CompactArray>> pages;
    uint64_t page_size = 0;
    uint64_t count = 0;
    uint32_t max = 0;
};

} // namespace resizer
