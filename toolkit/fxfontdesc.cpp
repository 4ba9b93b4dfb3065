// The settings text of a font description and the fitting of texts into a width.
//
// The description comes from the user's settings file, so it is read by hand with every length
// bounded: the face is cut to the record's size, each number must be plain decimal digits that fit
// 32 bits (no sign that would wrap round), and nothing is copied into a buffer it could overrun.
#include "toolkit/FXFont.h"

#include <algorithm>

namespace {

bool is_blank(UChar c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// One unsigned decimal after optional blanks; false when there is none or it does not fit.
bool read_number(const FXWString& text, FXint& pos, FXuint& value) {
    while (pos < text.length() && is_blank(text[pos]))
        ++pos;
    if (pos < text.length() && text[pos] == '+') ++pos;
    FXint start = pos;
    FXulong number = 0;
    while (pos < text.length() && text[pos] >= '0' && text[pos] <= '9') {
        number = number * 10 + FXuint(text[pos] - '0');
        if (number > 0xFFFFFFFFu) return false;
        ++pos;
    }
    if (pos == start) return false;
    value = FXuint(number);
    return true;
}

} // namespace

FXbool fxparsefontdesc(FXFontDesc& desc, const FXWString& text) {
    if (text.isEmpty() || text[0] != '[') return FALSE;
    FXint close = text.indexOf(UChar(']'), 1);
    // The face is at least one unit long.
    if (close <= 1) return FALSE;
    FXFontDesc read;
    FXint units = std::min(close - 1, FXFontDesc::FACE_UNITS - 1);
    text.extract(1, units, read.face, 0);
    read.face[units] = 0;
    FXint pos = close + 1;
    FXuint* fields[] = {&read.size, &read.weight, &read.slant, &read.encoding, &read.setwidth, &read.flags};
    for (FXuint* field : fields)
        if (!read_number(text, pos, *field)) return FALSE;
    desc = read;
    return TRUE;
}

FXbool fxunparsefontdesc(FXWString& text, const FXFontDesc& desc) {
    FXint units = 0;
    while (units < FXFontDesc::FACE_UNITS && desc.face[units])
        ++units;
    FXWString numbers;
    numbers.format(L"] %u %u %u %u %u %u", desc.size, desc.weight, desc.slant, desc.encoding, desc.setwidth,
                   desc.flags);
    text = FXWString(u"[") + FXWString(desc.face, units) + numbers;
    return TRUE;
}

FXWString fxshortentext(const FXWString& text, const FXFont* font, FXint& width, FXbool dots, FXbool* cut) {
    auto width_of = [&](FXint n) { return font->getTextWidth(text.text(), FXuint(n)); };
    FXint whole = width_of(text.length());
    if (cut) *cut = FALSE;
    if (whole <= width) {
        width = whole;
        return text;
    }
    if (cut) *cut = TRUE;
    static const UChar ellipsis[] = u"...";
    FXint dotsWidth = dots ? font->getTextWidth(ellipsis, 3) : 0;
    FXint space = width - dotsWidth;
    // The longest prefix narrower than the space; one unit at least.
    FXint lo = 1, hi = text.length();
    while (lo < hi) {
        FXint mid = (lo + hi + 1) / 2;
        if (width_of(mid) >= space)
            hi = mid - 1;
        else
            lo = mid;
    }
    FXint length = std::min(lo, FXint(text.length()));
    // A prefix that stops before blanks ends at the last word instead.
    if (length < text.length() && text[length] == ' ') {
        FXint i = length;
        while (i >= 0 && text[i] == ' ')
            --i;
        length = i + 1;
    }
    FXWString result(text.tempSubString(0, length));
    width = width_of(length) + dotsWidth;
    if (dots) result += FXWString(ellipsis);
    return result;
}
