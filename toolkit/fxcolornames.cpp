#include "toolkit/fxcolornames.h"

#include "files/catalogue.h"
#include "files/hex_digit.h"

#include <unicode/uchar.h>

namespace {

// Longer than every name and every "#" form; a longer text names no colour.
constexpr FXint work_size = 64;

bool is_space(UChar32 c) {
    int8_t type = u_charType(c);
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR ||
           (c >= 9 && c <= 13) || (c >= 28 && c <= 31) || c == 0x85;
}

// The fixed-width hexadecimal field at digits[at]; 0 when a digit is not hexadecimal, and then
// `clean` becomes false.
FXuint field(const FXWString& digits, FXint at, FXint width, bool& clean) {
    FXuint value = 0;
    for (FXint i = 0; i < width; ++i) {
        int d = hex_digit(digits[at + i]);
        if (d < 0) {
            clean = false;
            return 0;
        }
        value = value * 16 + FXuint(d);
    }
    return value;
}

// The colour of the digits after a "#"; `known` tells whether they form a colour at all.
FXColor from_hex(const FXWString& digits, bool& known) {
    struct form {
        FXint units; // with the '#'
        FXint width; // digits per channel
        bool alpha;
        FXuint scale; // what one channel's value is multiplied by, over 257 or 16
        FXuint divide;
    };
    static const form forms[] = {
        {4, 1, false, 17, 1}, {5, 1, true, 17, 1},   {7, 2, false, 1, 1},  {9, 2, true, 1, 1},
        {10, 3, false, 1, 16}, {13, 4, false, 1, 257}, {17, 4, true, 1, 257},
    };
    FXint n = digits.length() + 1;
    known = false;
    for (const form& f : forms) {
        if (f.units != n) continue;
        FXuint channel[4] = {0, 0, 0, 255};
        bool clean = true;
        for (int c = 0; c < (f.alpha ? 4 : 3); ++c)
            channel[c] = field(digits, c * f.width, f.width, clean) * f.scale / f.divide;
        known = clean;
        return FXRGBA(channel[0], channel[1], channel[2], channel[3]);
    }
    return 0;
}

// The colour a text names, and whether it names one.
FXColor parse_color(const FXWString& name, bool& known) {
    known = false;
    FXWString copy;
    for (FXint i = 0; i < name.length(); ++i) {
        if (is_space(name[i])) continue;
        if (copy.length() == work_size) return 0;
        copy.append(name[i]);
    }
    if (copy.isEmpty()) return 0;
    if (copy[0] == '#') return from_hex(copy.tempSubString(1), known);
    FXint low = 0, high = colorNameCount - 1;
    while (low <= high) {
        FXint middle = (low + high) / 2;
        FXint order = comparecase(copy, fxcolorname(middle));
        if (order == 0) {
            known = true;
            return colorNameTable[middle].color;
        }
        if (order < 0) high = middle - 1;
        else low = middle + 1;
    }
    return 0;
}

} // namespace

FXWString fxcolorname(FXint i) {
    if (i < 0 || i >= colorNameCount) return FXWString();
    return FXWString(reinterpret_cast<const UChar*>(message_texts[colorNameTable[i].text]));
}

FXColor fxcolorfromname(const FXWString& name) {
    bool known = false;
    const FXColor parsed = parse_color(name, known);
    // A "#" form with a digit that is not one names no colour: not black.
    return known ? parsed : 0;
}

FXbool fxparsecolor(const FXWString& name, FXColor& clr) {
    bool known = false;
    const FXColor parsed = parse_color(name, known);
    if (known) clr = parsed;
    return known;
}

FXWString fxnamefromcolor(FXColor color) {
    FXWString out;
    if (color != 0 && FXALPHAVAL(color) < 255)
        return out.format(L"#%02x%02x%02x%02x", FXREDVAL(color), FXGREENVAL(color), FXBLUEVAL(color),
                          FXALPHAVAL(color));
    for (FXint i = 0; i < colorNameCount; ++i) {
        if (colorNameTable[i].color != color) continue;
        FXWString name = fxcolorname(i);
        if (!name.isEmpty()) return name;
        break;
    }
    // The transparent entry has no other form; without its name it is written as the others.
    if (color == 0) return out.format(L"#%02x%02x%02x%02x", 0u, 0u, 0u, 0u);
    return out.format(L"#%02x%02x%02x", FXREDVAL(color), FXGREENVAL(color), FXBLUEVAL(color));
}
