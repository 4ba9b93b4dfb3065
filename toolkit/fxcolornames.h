// Colour names: the one table of named colours and the conversions between a colour and its
// text. Names are catalogue texts, so they follow the catalogue's language; the colours are those
// of the X Window System's colour database, plus a transparent entry.
#pragma once

#include "toolkit/FXWString.h"
#include "toolkit/fxdefs.h"

struct ColorNameEntry {
    FXint text;    // catalogue number of the name
    FXColor color; // red in the low byte, alpha in the high one
};

constexpr FXint colorNameCount = 658;
extern const ColorNameEntry colorNameTable[colorNameCount];

// The name of entry i: its catalogue text, empty when the catalogue has none.
FXWString fxcolorname(FXint i);

// The colour a text names: a name of the table in any letter case and with any white space, or
// "#" followed by 3, 4, 6, 8, 9, 12 or 16 hexadecimal digits. 0 when it names none.
FXColor fxcolorfromname(const FXWString& name);
// The same, telling whether the text names a colour at all: FALSE (clr untouched) for a text that
// is no name of the table, a "#" form of another length, or one with a digit that is not
// hexadecimal. The transparent entry's name and "#00000000" are colours.
FXbool fxparsecolor(const FXWString& name, FXColor& clr);
// The first name of the table with exactly that colour, else "#rrggbb" ("#rrggbbaa" for a colour
// that is not opaque). A colour whose name the catalogue lacks is also written in hexadecimal,
// so the text always reads back as the same colour.
FXWString fxnamefromcolor(FXColor color);
