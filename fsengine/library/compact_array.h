// A packed array of unsigned integers, each stored in as many bits as the largest allowed value
// needs: per-cluster tables of large volumes stay small.
#pragma once

#include <cstdint>
#include <vector>

namespace resizer {

class CompactArray {
public:
    // Shapes the array for count elements of at most max and clears it. With count or max zero
    // nothing is stored: every element reads as 0.
    void Resize(uint64_t count, uint32_t max);
    uint32_t Get(uint64_t i) const;
    void Set(uint64_t i, uint32_t value);

    uint64_t Count() const { return count; }
    uint32_t Max() const { return max; }
    uint8_t Width() const { return width; }

    uint64_t count = 0;
    uint8_t width = 0; // bits per element: floor(log2(max)) + 1
    uint32_t mask = 0;
    uint32_t max = 0;
    std::vector<uint32_t> data;
};

} // namespace resizer
