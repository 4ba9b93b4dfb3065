/*
 * Turns typed text into 64-bit values, values back into text, and sector bytes into values. The
 * parser with limits first runs the one without, which settles syntax and the 64-bit range, and
 * then applies the format's bounds. Failures come back as an empty optional, so zero stays an
 * ordinary value. Nothing here keeps state between calls.
 */
#include "editor/de_field_number.h"

#include "files/byte_order.h"

namespace {

bool is_blank(char16_t c) {
    return c == u' ' || c == u'\t';
}

int digit_value(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

} // namespace

de_number_format de_format_of_width(uint8_t width, bool hex) {
    de_number_format f;
    f.width = width;
    f.hex = hex;
    // Width 2 gives 65535. Width 8 needs the 0 that means "no limit", because shifting a 64-bit
    // value by 64 is undefined.
    f.maxValue = width >= 8 ? 0 : (uint64_t(1) << (8 * width)) - 1;
    return f;
}

std::optional<uint64_t> de_parse_number(std::u16string_view text) {
    size_t first = 0, last = text.size();
    while (first < last && is_blank(text[first])) ++first;
    while (last > first && is_blank(text[last - 1])) --last;
    std::u16string_view digits = text.substr(first, last - first);
    unsigned base = 10;
    // The suffix is tested first and excludes the prefix: "0x10h" loses its h, then fails on the
    // x. A lone "h" leaves no digits and is refused below.
    if (!digits.empty() && (digits.back() == u'h' || digits.back() == u'H')) {
        base = 16;
        digits.remove_suffix(1);
    } else if (digits.size() > 2 && digits[0] == u'0' && (digits[1] == u'x' || digits[1] == u'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char16_t c : digits) {
        const int d = digit_value(c);
        if (d < 0 || unsigned(d) >= base) return std::nullopt;
        // Refuse instead of wrapping: a 21-digit number is not a 64-bit value.
        if (value > (UINT64_MAX - uint64_t(d)) / base) return std::nullopt;
        value = value * base + uint64_t(d);
    }
    return value;
}

std::optional<uint64_t> de_parse_number(std::u16string_view text, const de_number_format& format) {
    std::optional<uint64_t> value = de_parse_number(text);
    if (!value) return std::nullopt;
    // A maxValue of 0 switches off the minValue test too.
    if (format.maxValue != 0 && (*value < format.minValue || *value > format.maxValue)) return std::nullopt;
    return value;
}

std::u16string de_format_number(uint64_t value, bool hex) {
    std::u16string out;
    const unsigned base = hex ? 16 : 10;
    // The body runs at least once, so that 0 gives "0" and not an empty text.
    do {
        const unsigned d = unsigned(value % base);
        out.insert(out.begin(), char16_t(d < 10 ? u'0' + d : u'A' + d - 10));
        value /= base;
    } while (value);
    if (hex) {
        out.insert(out.begin(), u'0');
        out.push_back(u'h');
    }
    return out;
}

std::u16string de_format_type_code(uint8_t code) {
    static const char16_t digits[] = u"0123456789abcdef";
    return std::u16string{u'0', digits[code >> 4], digits[code & 15], u'h'};
}

bool de_fits_in_sector(uint32_t offset, uint32_t width, uint32_t sectorSize) {
    // The sum is made in 64 bits: offset 0xFFFFFFFF with width 1 would wrap to 0 in 32 bits and
    // seem to fit.
    return uint64_t(offset) + width <= sectorSize;
}

std::optional<uint64_t> de_read_le(const uint8_t* sector, uint32_t sectorSize, uint32_t offset, uint32_t width) {
    if (!sector || !de_fits_in_sector(offset, width, sectorSize)) return std::nullopt;
    const uint8_t* p = sector + offset;
    switch (width) {
    case 1: return *p;
    case 2: return get_le16(p);
    case 4: return get_le32(p);
    case 8: return get_le64(p);
    default: return std::nullopt;
    }
}
