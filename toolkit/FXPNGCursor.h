// FXPNGCursor: a mouse pointer whose picture comes from PNG data (RGBA, drawn by its alpha), with a
// stock shape to fall back on where the screen has too few colours for it (below 5 bits a pixel).
// The data is untrusted and its length is given; data that cannot be decoded leaves the cursor
// without a picture.
#pragma once

#include "toolkit/FXCursor.h"

#include <cstddef>

class FXPNGCursor : public FXCursor {
    FXDECLARE(FXPNGCursor)
public:
    FXPNGCursor(FXApp* a, const void* png = nullptr, size_t size = 0, FXStockCursor fallback = CURSOR_ARROW,
                FXint hx = 0, FXint hy = 0);

    // The picture as an alpha-blended pointer, at most 32 x 32 pixels; on a screen below 5 bits a
    // pixel the stock shape instead. Nothing while the display is closed.
    void create() override;

protected:
    FXPNGCursor();

    FXStockCursor fallback = CURSOR_ARROW;
};
