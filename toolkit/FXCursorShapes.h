// The built-in cursor pictures: the stock shapes of FXCursor and the bit-mask cursors of the
// application's stock set. Internal to the toolkit's cursor code.
#pragma once

#include "toolkit/fxtypes.h"

// width x height characters, one row a string: '#' black, '%' grey (127), '*' light grey (192),
// '+' white, any other character transparent.
struct FXCursorPicture {
    FXint width, height;
    FXint hotx, hoty;
    const char* const* rows;
};

// Shapes 1-11 (1 draws as 2); null for any other number.
const FXCursorPicture* fxstockcursorpicture(FXuint shape);

// Source and mask bits of a picture (rows of (width + 7) / 8 bytes, bit 0 the leftmost pixel):
// black pixels set the source bit, every drawn pixel the mask bit. The buffers must hold
// height x (width + 7) / 8 bytes.
void fxcursorpicturebits(const FXCursorPicture& picture, FXuchar* source, FXuchar* mask);

// The application's stock cursors that are bit masks (indices 4-6 and 13-21); null for the others.
const FXCursorPicture* fxappcursorpicture(FXuint index);
