/*
 * Turns a frame style into a border width and a picture: fxdrawframe masks the style bits and
 * hands the same context, colours and rectangle to the function for that look. Those functions
 * mostly send bars to fill() in groups of one colour, and the order of the groups settles which
 * colour a shared corner keeps. The cut-corner outline has no style in that dispatch. The drawing
 * functions leave their last colour set as the context's foreground.
 */
#include "toolkit/fxframedraw.h"

#include "toolkit/FXDC.h"

#include <initializer_list>

namespace {

struct Bar {
    FXint x, y, w, h;
};

void fill(FXDC& dc, FXColor color, std::initializer_list<Bar> bars) {
    dc.setForeground(color);
    for (const Bar& b : bars)
        dc.fillRectangle(b.x, b.y, b.w, b.h);
}

} // namespace

FXint fxframeborder(FXuint style) {
    // Tested first because the ridge and both double frames contain this bit too.
    if (style & FRAME_THICK) return 2;
    return (style & (FRAME_SUNKEN | FRAME_RAISED)) ? 1 : 0;
}

void fxdrawframe(FXDC& dc, FXuint style, const FXFrameColors& c, FXint x, FXint y, FXint w, FXint h) {
    // Whole values are compared, not single bits: FRAME_LINE is the sunken and raised bits
    // together, and FRAME_RIDGE is all three.
    switch (style & FRAME_MASK) {
    case FRAME_LINE:
        fxdrawborderrectangle(dc, c, x, y, w, h);
        break;
    case FRAME_SUNKEN:
        fxdrawsunkenrectangle(dc, c, x, y, w, h);
        break;
    case FRAME_RAISED:
        fxdrawraisedrectangle(dc, c, x, y, w, h);
        break;
    case FRAME_THICK:
        fxdrawgrooverectangle(dc, c, x, y, w, h);
        break;
    case FRAME_RIDGE:
        fxdrawridgerectangle(dc, c, x, y, w, h);
        break;
    case FRAME_SUNKEN | FRAME_THICK:
        fxdrawdoublesunkenrectangle(dc, c, x, y, w, h);
        break;
    case FRAME_RAISED | FRAME_THICK:
        fxdrawdoubleraisedrectangle(dc, c, x, y, w, h);
        break;
    default:
        break;
    }
}

void fxdrawborderrectangle(FXDC& dc, const FXFrameColors& c, FXint x, FXint y, FXint w, FXint h) {
    dc.setForeground(c.border);
    dc.drawRectangle(x, y, w - 1, h - 1);
}

void fxdrawsunkenrectangle(FXDC& dc, const FXFrameColors& c, FXint x, FXint y, FXint w, FXint h) {
    fill(dc, c.shadow, {{x, y, w, 1}, {x, y, 1, h}});
    // Painted second, so the top-right and bottom-left corners end up light.
    fill(dc, c.hilite, {{x, y + h - 1, w, 1}, {x + w - 1, y, 1, h}});
}

void fxdrawraisedrectangle(FXDC& dc, const FXFrameColors& c, FXint x, FXint y, FXint w, FXint h) {
    fill(dc, c.shadow, {{x, y + h - 1, w, 1}, {x + w - 1, y, 1, h}});
    fill(dc, c.hilite, {{x, y, w, 1}, {x, y, 1, h}});
}

void fxdrawgrooverectangle(FXDC& dc, const FXFrameColors& c, FXint x, FXint y, FXint w, FXint h) {
    fill(dc, c.shadow, {{x, y, w, 1}, {x, y, 1, h}, {x + 1, y + h - 2, w - 2, 1}, {x + w - 2, y + 1, 1, h - 2}});
    // The outer light bars start one pixel in, which leaves the bottom-left and top-right corners
    // dark.
    fill(dc, c.hilite, {{x + 1, y + 1, w - 2, 1}, {x + 1, y + 1, 1, h - 2}, {x + 1, y + h - 1, w, 1},
                        {x + w - 1, y + 1, 1, h}});
}

void fxdrawridgerectangle(FXDC& dc, const FXFrameColors& c, FXint x, FXint y, FXint w, FXint h) {
    fill(dc, c.hilite, {{x, y, w, 1}, {x, y, 1, h}, {x + 1, y + h - 2, w - 2, 1}, {x + w - 2, y + 1, 1, h - 2}});
    // The inner dark bars are w - 3 and h - 3 long to spare the light inner lines: with x = 0 and
    // w = 10 the top one covers 1 to 7, and column 8 stays light.
    fill(dc, c.shadow, {{x + 1, y + 1, w - 3, 1}, {x + 1, y + 1, 1, h - 3}, {x, y + h - 1, w, 1},
                        {x + w - 1, y, 1, h}});
}

void fxdrawdoublesunkenrectangle(FXDC& dc, const FXFrameColors& c, FXint x, FXint y, FXint w, FXint h) {
    fill(dc, c.shadow, {{x, y, w - 1, 1}, {x, y, 1, h - 1}});
    fill(dc, c.border, {{x + 1, y + 1, w - 3, 1}, {x + 1, y + 1, 1, h - 3}});
    fill(dc, c.hilite, {{x, y + h - 1, w, 1}, {x + w - 1, y, 1, h}});
    fill(dc, c.base, {{x + 1, y + h - 2, w - 2, 1}, {x + w - 2, y + 1, 1, h - 2}});
}

void fxdrawdoubleraisedrectangle(FXDC& dc, const FXFrameColors& c, FXint x, FXint y, FXint w, FXint h) {
    fill(dc, c.hilite, {{x, y, w - 1, 1}, {x, y, 1, h - 1}});
    fill(dc, c.base, {{x + 1, y + 1, w - 2, 1}, {x + 1, y + 1, 1, h - 2}});
    fill(dc, c.shadow, {{x + 1, y + h - 2, w - 2, 1}, {x + w - 2, y + 1, 1, h - 1}});
    // Has to come last: the shadow bar on the right runs down into the bottom row, and this covers
    // its end.
    fill(dc, c.border, {{x, y + h - 1, w, 1}, {x + w - 1, y, 1, h}});
}

void fxdrawcutcornerrectangle(FXDC& dc, const FXFrameColors& c, FXint x, FXint y, FXint w, FXint h, FXint cut) {
    // x2 and y2 are the last pixels inside. With x = 0, w = 10 and cut = 3 the top edge runs from
    // 3 to 6 and the corner line ends at (9, 3).
    FXint x2 = x + w - 1;
    FXint y2 = y + h - 1;
    dc.setForeground(c.border);
    dc.drawLine(x + cut, y, x2 - cut, y);
    dc.drawLine(x2 - cut, y, x2, y + cut);
    dc.drawLine(x2, y + cut, x2, y2 - cut + 1);
    dc.drawLine(x2, y2 - cut, x2 - cut, y2);
    dc.drawLine(x + cut, y2, x2 - cut, y2);
    dc.drawLine(x, y2 - cut, x + cut, y2);
    dc.drawLine(x, y + cut, x, y2 - cut);
    dc.drawLine(x, y + cut, x + cut, y);
}
