// Number text in 16-bit units, for the sector editor's fields.
#pragma once

#include <cstdint>

// Options of format_wide_decimal.
constexpr unsigned WD_BLANK_LEADING = 1; // a leading zero is written as a space (right-aligned)
constexpr unsigned WD_FILL_FIELD = 2;    // the whole field is filled with spaces first
constexpr unsigned WD_TERMINATE = 4;     // a zero unit follows the last written character

// Options of format_wide_hex.
constexpr unsigned WH_TERMINATE = 0x04;
constexpr unsigned WH_UPPER_AFFIX = 0x10; // "0X" and "H"
constexpr unsigned WH_PREFIX_0X = 0x20;   // "0x" before the digits
constexpr unsigned WH_SUFFIX_H = 0x40;    // a leading "0" and "h" after the digits

// Decimal in a field of 3, 5 or 10 characters; without options the number is left-aligned and not
// padded. Each returns the position after the last character written (the terminator not counted).
char16_t* format_wide_decimal(char16_t* out, uint8_t value, unsigned options);
char16_t* format_wide_decimal(char16_t* out, uint16_t value, unsigned options);
char16_t* format_wide_decimal(char16_t* out, uint32_t value, unsigned options);

// All 2, 4 or 8 digits in upper case; prefix and suffix as the options say.
char16_t* format_wide_hex(char16_t* out, uint8_t value, unsigned options);
char16_t* format_wide_hex(char16_t* out, uint16_t value, unsigned options);
char16_t* format_wide_hex(char16_t* out, uint32_t value, unsigned options);

// True when text is a number: spaces around it are allowed; a last "h" or a leading "0x" selects
// base 16; a digit outside the base, or no digit at all, makes it false. Wraps in 64 bits.
bool parse_wide_number(uint64_t& value, const char16_t* text, unsigned base);
