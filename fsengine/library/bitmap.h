// A plain bitmap (bit i is bit i mod 8 of byte i / 8), counted and searched a byte at a time.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace resizer {

// Set bits of every byte value.
inline constexpr std::array<uint8_t, 256> bit_count_table = [] {
    std::array<uint8_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b)
        t[b] = uint8_t(std::popcount(b));
    return t;
}();

class Bitmap {
public:
    static constexpr uint64_t NOT_FOUND = UINT64_MAX;

    void Resize(uint64_t bits); // zeroed; 0 frees the buffer
    uint64_t Bits() const { return bits; }
    bool Test(uint64_t i) const; // false beyond the end
    void Set(uint64_t i);
    void Clear(uint64_t i);
    // Sets (value nonzero) or clears first .. end - 1; refuses an end past the bitmap before
    // changing anything.
    void SetRange(uint64_t first, uint64_t end, int value);
    // Set bits in first .. end - 1 (end cut to the bitmap).
    uint64_t CountSet(uint64_t first, uint64_t end) const;
    // The (n+1)-th set bit at or after from and below min(end, Bits()), or NOT_FOUND.
    uint64_t Find(uint64_t from, uint64_t n, uint64_t end) const;
    // The (n+1)-th clear bit at or after from and below end, or NOT_FOUND; positions past the
    // bitmap count as clear.
    uint64_t FindClear(uint64_t from, uint64_t n, uint64_t end) const;

    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(data.data()); }
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(data.data()); }

    uint64_t bits = 0;
    std::vector<uint32_t> data; // whole words; bit i of the bitmap is bit i mod 32 of word i / 32

private:
    uint8_t Byte(uint64_t index) const { return Bytes()[index]; }
    uint64_t Search(uint64_t from, uint64_t n, uint64_t end, bool set) const;
};

} // namespace resizer
