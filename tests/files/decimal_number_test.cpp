#include "files/decimal_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct decimal_case {
    const char* text;
    uint64_t low, high;
    bool read;
    uint64_t value;
};

// A command line's number reads from its digits alone, within its range; anything else leaves the
// value as it was.
TEST(DecimalNumber, ReadsDigitsAloneWithinTheRange) {
    const decimal_case cases[] = {
        {"0", 0, 10, true, 0},
        {"5", 0, 10, true, 5},
        {"010", 0, 100, true, 10}, // no octal: leading zeros read as decimal
        {"18446744073709551615", 0, UINT64_MAX, true, UINT64_MAX},
        {"3", 3, 3, true, 3},
        {"", 0, 10, false, 0},
        {" 5", 0, 10, false, 0},
        {"5 ", 0, 10, false, 0},
        {"+5", 0, 10, false, 0},
        {"-5", 0, 10, false, 0},
        {"-0", 0, 10, false, 0},
        {"0x5", 0, 10, false, 0},
        {"5x", 0, 10, false, 0},
        {"1e3", 0, 10000, false, 0},
        {"1_000", 0, 10000, false, 0},
        {"18446744073709551616", 0, UINT64_MAX, false, 0}, // past 64 bits: never wrapped to 0
        {"99999999999999999999999", 0, UINT64_MAX, false, 0},
        {"2", 3, 10, false, 0},
        {"11", 3, 10, false, 0},
    };
    for (const decimal_case& c : cases) {
        uint64_t value = 77;
        EXPECT_EQ(read_decimal(c.text, c.low, c.high, value), c.read) << "'" << c.text << "'";
        EXPECT_EQ(value, c.read ? c.value : 77u) << "'" << c.text << "'";
    }
}

TEST(DecimalNumber, StopsAtTheTextsEndNotAtANul) {
    const std::string text{'1', '2', '\0', '3'};
    uint64_t value = 0;
    EXPECT_FALSE(read_decimal(text, 0, 1000, value));
}

} // namespace
