// FXCursor: a mouse pointer picture. Created, it is a software pointer of the graphics layer. Three
// kinds: a stock shape drawn from a built-in picture, a two-bitmap cursor (source and mask bits, at
// most 32 x 32), and an RGBA picture (FXPNGCursor).
#pragma once

#include "toolkit/FXId.h"

// Stock shapes. CURSOR_ARROW draws as CURSOR_RARROW.
enum FXStockCursor : FXuchar {
    CURSOR_BITMAP = 0, // not a stock shape: a bitmap cursor
    CURSOR_ARROW = 1,
    CURSOR_RARROW = 2,
    CURSOR_IBEAM = 3,
    CURSOR_WATCH = 4,
    CURSOR_CROSS = 5,
    CURSOR_UPDOWN = 6,
    CURSOR_LEFTRIGHT = 7,
    CURSOR_MOVE = 8,
    CURSOR_NOTALLOWED = 9,
    CURSOR_DRAGTR = 10, // lower left to upper right
    CURSOR_DRAGTL = 11, // upper left to lower right
    CURSOR_LAST = CURSOR_DRAGTL,
};

class FXCursor : public FXId {
    FXDECLARE(FXCursor)
protected:
    FXCursor();

public:
    static constexpr FXint MAX_SIZE = 32;

    // A stock shape 1-11.
    FXCursor(FXApp* a, FXStockCursor shape);
    // Rows of (w + 7) / 8 bytes, bit 0 of a byte its leftmost pixel; the caller keeps the bits.
    FXCursor(FXApp* a, const FXuchar* src, const FXuchar* msk, FXint w = 32, FXint h = 32, FXint hx = 0,
             FXint hy = 0);
    ~FXCursor() override;

    void create() override;
    void detach() override;
    void destroy() override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;
    virtual void savePixels(FXStream& store) const;
    virtual void loadPixels(FXStream& store);

    FXint getWidth() const { return width; }
    FXint getHeight() const { return height; }
    FXint getHotX() const { return hotx; }
    FXint getHotY() const { return hoty; }
    FXuchar getShape() const { return shape; }

protected:
    // Source bits, or the RGBA pixels of a picture cursor; mask bits.
    FXuchar* source = nullptr;
    FXuchar* mask = nullptr;
    FXint width = 0;
    FXint height = 0;
    FXint hotx = -1;
    FXint hoty = -1;
    FXuchar shape = CURSOR_BITMAP;
    FXbool owned = FALSE;
};
