/*
 * Writes integers as decimal or hexadecimal text in 16-bit units and reads number text into a
 * 64-bit value. The public formatters differ only in the field width they pass to two shared
 * helpers, which write through a moving pointer and return where the text ends. The caller
 * supplies the buffer and no length is checked. Parsing settles a trailing "h" first, then goes
 * through the text once.
 */
#include "files/wide_number.h"

namespace {

char16_t* decimal(char16_t* out, uint32_t value, unsigned options, int width) {
    // Writes width units whatever the value, so the buffer must hold the field, plus one unit with
    // WD_TERMINATE.
    if (options & WD_FILL_FIELD)
        for (int i = 0; i < width; ++i) out[i] = u' ';
    // Becomes the weight of the field's first digit: 10000 for width 5. Width 10 gives 1000000000,
    // which still fits 32 bits.
    uint32_t power = 1;
    for (int i = 1; i < width; ++i) power *= 10;
    bool written = false;
    // Stops before the units digit, which is written in any case, so zero gives "0".
    for (; power >= 10; power /= 10) {
        uint32_t digit = value / power;
        value %= power;
        // Once a digit is written, later zeros count: 105 keeps its middle 0, while 7 loses its
        // leading zeros or has them blanked.
        if (digit != 0 || written) {
            *out++ = char16_t(u'0' + digit);
            written = true;
        } else if (options & WD_BLANK_LEADING) {
            *out++ = u' ';
        }
    }
    *out++ = char16_t(u'0' + value);
    if (options & WD_TERMINATE) *out = 0;
    return out;
}

char16_t* prefix(char16_t* out, unsigned options) {
    bool upper = options & WH_UPPER_AFFIX;
    if (options & WH_PREFIX_0X) {
        *out++ = u'0';
        *out++ = upper ? u'X' : u'x';
    } else if (options & WH_SUFFIX_H) {
        *out++ = u'0';
    }
    return out;
}

char16_t* suffix(char16_t* out, unsigned options) {
    if (options & WH_SUFFIX_H) *out++ = (options & WH_UPPER_AFFIX) ? u'H' : u'h';
    if (options & WH_TERMINATE) *out = 0;
    return out;
}

char16_t* hex_digits(char16_t* out, uint32_t value, int digits) {
    static const char16_t hex[] = u"0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i) *out++ = hex[(value >> (4 * i)) & 0xF];
    return out;
}

char16_t* hex(char16_t* out, uint32_t value, unsigned options, int digits) {
    out = prefix(out, options);
    out = hex_digits(out, value, digits);
    return suffix(out, options);
}

} // namespace

char16_t* format_wide_decimal(char16_t* out, uint8_t value, unsigned options) {
    return decimal(out, value, options, 3);
}
char16_t* format_wide_decimal(char16_t* out, uint16_t value, unsigned options) {
    return decimal(out, value, options, 5);
}
char16_t* format_wide_decimal(char16_t* out, uint32_t value, unsigned options) {
    return decimal(out, value, options, 10);
}

char16_t* format_wide_hex(char16_t* out, uint8_t value, unsigned options) {
    return hex(out, value, options, 2);
}
char16_t* format_wide_hex(char16_t* out, uint16_t value, unsigned options) {
    return hex(out, value, options, 4);
}
char16_t* format_wide_hex(char16_t* out, uint32_t value, unsigned options) {
    return hex(out, value, options, 8);
}

bool parse_wide_number(uint64_t& value, const char16_t* text, unsigned base) {
    value = 0;
    if (!text || !*text) return false;
    // A trailing "h" (trailing spaces aside) selects base 16 before any digit is read.
    const char16_t* end = text;
    while (*end) ++end;
    // Looks only at the last unit that is not a space: "10h" is 16 even when base is 10.
    for (const char16_t* p = end - 1; p > text; --p) {
        if (*p == u' ') continue;
        if (*p == u'h' || *p == u'H') base = 16;
        break;
    }
    const char16_t* p = text;
    while (*p == u' ') ++p;
    bool digit_seen = false, prefix_seen = false, suffix_seen = false;
    for (;; ++p) {
        char16_t u = *p;
        if (u == 0) return digit_seen;
        if (u == u' ') {
            for (; *p; ++p)
                if (*p != u' ') return false;
            return digit_seen;
        }
        if (u == u'h' || u == u'H') {
            if (prefix_seen || suffix_seen) return false;
            suffix_seen = true;
            continue;
        }
        if (u == u'x' || u == u'X') {
            // Only zeros may precede the x, at least one, and clearing digit_seen makes "0x" alone
            // fail.
            if (!digit_seen || prefix_seen || suffix_seen || value != 0) return false;
            prefix_seen = true;
            digit_seen = false;
            base = 16;
            continue;
        }
        if (suffix_seen) return false;
        unsigned digit;
        if (u >= u'0' && u <= u'9') digit = u - u'0';
        else if (u >= u'A' && u <= u'Z') digit = u - u'A' + 10;
        else if (u >= u'a' && u <= u'z') digit = u - u'a' + 10;
        else return false;
        // A false return can leave a partial value: "12z" in base 10 leaves 12.
        if (digit >= base) return false;
        digit_seen = true;
        value = value * base + digit;
    }
}
