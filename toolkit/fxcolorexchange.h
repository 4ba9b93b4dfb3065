// A colour as it travels between windows: the "application/x-color" block (four unsigned 16-bit
// values red, green, blue, alpha in the machine's byte order, each byte × 257) and the colour's name
// as text. Blocks and texts come from other windows and are checked here before they become a
// colour: a block of any other size is no colour, and every channel read from one is a byte.
#pragma once

#include "toolkit/FXWString.h"
#include "toolkit/fxdefs.h"

constexpr FXuint COLOR_EXCHANGE_SIZE = 8;

// The block for a colour.
void fxcolortoexchange(FXColor color, FXuchar block[COLOR_EXCHANGE_SIZE]);
// The colour of a block: FALSE (and color untouched) unless it is exactly one colour's size.
FXbool fxcolorfromexchange(const FXuchar* block, FXuint size, FXColor& color);
// One 16-bit channel value as a byte, rounded: (value + 128) / 257, never above 255.
FXuchar fxchannelbyte(FXuint value);
// The colour a received text names, read up to its first zero unit; 0 when it names none.
FXColor fxcolorfromtext(const FXWString& text);

// The colour blended over white and over black, each opaque: what a colour well shows in its two
// halves, so that transparency is visible.
FXColor fxblendoverwhite(FXColor color);
FXColor fxblendoverblack(FXColor color);
