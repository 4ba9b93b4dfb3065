// The one reader of the numbers typed on a command line (the toolkit's -tracelevel and -maxcolors,
// the test drivers' options): decimal digits alone. A blank, a sign, "0x" or anything after the
// digits is a mistake said, never a number read another way; leading zeros read as decimal; a
// number past the range asked for, or too long for 64 bits, is out of range, never wrapped.
#pragma once

#include <cstdint>
#include <string_view>

// The whole text as a number from low to high, into value; false (value unchanged) otherwise.
constexpr bool read_decimal(std::string_view text, uint64_t low, uint64_t high, uint64_t& value) {
    if (text.empty()) return false;
    uint64_t read = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = uint64_t(c - '0');
        if (read > (UINT64_MAX - digit) / 10) return false;
        read = read * 10 + digit;
    }
    if (read < low || read > high) return false;
    value = read;
    return true;
}
