/*
 * Checks how numbers become UTF-16 text in decimal and hex, and how typed text becomes a number
 * again. The two helper templates format into a marked buffer and hand back the digits as a
 * string, so the test tables can compare whole results. The integer type matters as much as the
 * value, because it sets the field width. Parsing is tested separately, with accepted and refused
 * spellings side by side.
 */
#include "files/wide_number.h"

#include <gtest/gtest.h>

#include <string>

namespace {

template <typename T>
std::u16string decimal(T value, unsigned options) {
    // The longest text used here is ten digits for a 32-bit value plus the terminating zero, so 16
    // units leave room to spare.
    char16_t buffer[16];
    for (char16_t& c : buffer) c = u'#';
    char16_t* end = format_wide_decimal(buffer, value, options);
    std::u16string out(buffer, end);
    if (options & WD_TERMINATE) {
        EXPECT_EQ(*end, 0);
    }
    return out;
}

template <typename T>
std::u16string hex(T value, unsigned options) {
    char16_t buffer[24];
    for (char16_t& c : buffer) c = u'#';
    char16_t* end = format_wide_hex(buffer, value, options);
    if (options & WH_TERMINATE) {
        EXPECT_EQ(*end, 0);
    } else {
        // Without WH_TERMINATE the unit at the returned end must still hold the marker, which
        // shows that the formatter wrote nothing there.
        EXPECT_EQ(*end, u'#');
    }
    return std::u16string(buffer, end);
}

} // namespace

// Blank leading pads to the widest value of the type: 3 places for uint8_t, 5 for uint16_t and 10
// for uint32_t, so 1005 as uint16_t gets one blank.
TEST(WideNumber, Decimal) {
    EXPECT_EQ(decimal(uint8_t(5), WD_TERMINATE), u"5");
    EXPECT_EQ(decimal(uint8_t(5), WD_BLANK_LEADING | WD_TERMINATE), u"  5");
    EXPECT_EQ(decimal(uint8_t(7), 0), u"7");
    EXPECT_EQ(decimal(uint8_t(42), 0), u"42");
    EXPECT_EQ(decimal(uint8_t(255), 0), u"255");
    EXPECT_EQ(decimal(uint8_t(0), 0), u"0");
    EXPECT_EQ(decimal(uint8_t(0), WD_BLANK_LEADING), u"  0");
    EXPECT_EQ(decimal(uint8_t(105), 0), u"105");
    EXPECT_EQ(decimal(uint16_t(65535), 0), u"65535");
    EXPECT_EQ(decimal(uint16_t(1005), WD_BLANK_LEADING), u" 1005");
    EXPECT_EQ(decimal(uint32_t(4294967295u), 0), u"4294967295");
    EXPECT_EQ(decimal(uint32_t(12), WD_BLANK_LEADING), u"        12");
}

TEST(WideNumber, FillFieldPadsBehindALeftAlignedNumber) {
    char16_t buffer[8] = {u'#', u'#', u'#', u'#', u'#', u'#', u'#', u'#'};
    char16_t* end = format_wide_decimal(buffer, uint16_t(42), WD_FILL_FIELD);
    // The returned end follows the digits, not the padding: 42 ends at 2, while blanks fill places
    // 2 to 4 of the five-place field and place 5 keeps its marker.
    EXPECT_EQ(end - buffer, 2);
    EXPECT_EQ(std::u16string(buffer, 6), u"42   #");
}

// Digits are upper case and fill the type's width, so 0x1A2 as uint16_t gives 01A2. With the h
// suffix and no prefix, a number that starts with a letter gains a zero in front, as in 0ABh;
// WH_UPPER_AFFIX changes only the 0x and the h.
TEST(WideNumber, Hex) {
    EXPECT_EQ(hex(uint8_t(0xAB), WH_SUFFIX_H | WH_TERMINATE), u"0ABh");
    EXPECT_EQ(hex(uint8_t(0xAB), WH_PREFIX_0X | WH_UPPER_AFFIX), u"0XAB");
    EXPECT_EQ(hex(uint8_t(0x0F), 0), u"0F");
    EXPECT_EQ(hex(uint8_t(0x0F), WH_PREFIX_0X | WH_SUFFIX_H), u"0x0Fh");
    EXPECT_EQ(hex(uint16_t(0x1A2), WH_PREFIX_0X), u"0x01A2");
    EXPECT_EQ(hex(uint32_t(0xDEADBEEF), WH_SUFFIX_H | WH_UPPER_AFFIX), u"0DEADBEEFH");
    EXPECT_EQ(hex(uint32_t(0), 0), u"00000000");
}

TEST(WideNumber, Parse) {
    struct Case {
        const char16_t* text;
        bool ok;
        uint64_t value;
    } cases[] = {
        {u"123", true, 123},
        {u"1Fh", true, 31},
        {u"1fH", true, 31},
        {u"0x1F", true, 31},
        {u"0X1f", true, 31},
        {u"  42  ", true, 42},
        {u"0", true, 0},
        {u"18446744073709551615", true, 18446744073709551615ull},
        {u"0x", false, 0},
        {u"0x ", false, 0},
        {u"h", false, 0},
        {u"1h2", false, 0},
        {u"12 3", false, 0},
        {u"1G", false, 0},
        {u"12a", false, 0},
        {u"1x2", false, 0},
        {u"0x0x1", false, 0},
        {u"-1", false, 0},
        {u"", false, 0},
        {u"   ", false, 0},
        {u"FFh  ", true, 255},
    };
    for (const Case& c : cases) {
        uint64_t value = 99;
        bool ok = parse_wide_number(value, c.text, 10);
        EXPECT_EQ(ok, c.ok) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(WideNumber, ParseEmptyGivesZero) {
    // Starts away from zero so that the final check proves the failing call itself stored the 0.
    uint64_t value = 7;
    EXPECT_FALSE(parse_wide_number(value, u"", 10));
    EXPECT_EQ(value, 0u);
}
