// The packer's painting: the background and the seven frame styles. Each drawer sets a colour
// and fills one-pixel bars in a fixed order; a later bar paints over an earlier one where they
// meet, which gives the corners their colours.
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXPacker.h"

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

void FXPacker::paint(FXDCWindow& dc, const FXRectangle& r) {
    if (!isWindowless()) {
        dc.setForeground(backColor);
        dc.fillRectangle(r.x, r.y, r.w, r.h);
    }
    drawFrame(dc, 0, 0, width, height);
}

void FXPacker::drawFrame(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    switch (options & FRAME_MASK) {
    case FRAME_LINE:
        drawBorderRectangle(dc, x, y, w, h);
        break;
    case FRAME_SUNKEN:
        drawSunkenRectangle(dc, x, y, w, h);
        break;
    case FRAME_RAISED:
        drawRaisedRectangle(dc, x, y, w, h);
        break;
    case FRAME_THICK:
        drawGrooveRectangle(dc, x, y, w, h);
        break;
    case FRAME_RIDGE:
        drawRidgeRectangle(dc, x, y, w, h);
        break;
    case FRAME_SUNKEN | FRAME_THICK:
        drawDoubleSunkenRectangle(dc, x, y, w, h);
        break;
    case FRAME_RAISED | FRAME_THICK:
        drawDoubleRaisedRectangle(dc, x, y, w, h);
        break;
    default:
        break;
    }
}

void FXPacker::drawBorderRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    dc.setForeground(borderColor);
    dc.drawRectangle(x, y, w - 1, h - 1);
}

void FXPacker::drawSunkenRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    fill(dc, shadowColor, {{x, y, w, 1}, {x, y, 1, h}});
    fill(dc, hiliteColor, {{x, y + h - 1, w, 1}, {x + w - 1, y, 1, h}});
}

void FXPacker::drawRaisedRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    fill(dc, shadowColor, {{x, y + h - 1, w, 1}, {x + w - 1, y, 1, h}});
    fill(dc, hiliteColor, {{x, y, w, 1}, {x, y, 1, h}});
}

void FXPacker::drawGrooveRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    fill(dc, shadowColor, {{x, y, w, 1}, {x, y, 1, h}, {x + 1, y + h - 2, w - 2, 1}, {x + w - 2, y + 1, 1, h - 2}});
    // The outer light lines reach one pixel past the rectangle; the window's clip takes it off.
    fill(dc, hiliteColor, {{x + 1, y + 1, w - 2, 1}, {x + 1, y + 1, 1, h - 2}, {x + 1, y + h - 1, w, 1},
                           {x + w - 1, y + 1, 1, h}});
}

void FXPacker::drawRidgeRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    fill(dc, hiliteColor, {{x, y, w, 1}, {x, y, 1, h}, {x + 1, y + h - 2, w - 2, 1}, {x + w - 2, y + 1, 1, h - 2}});
    fill(dc, shadowColor, {{x + 1, y + 1, w - 3, 1}, {x + 1, y + 1, 1, h - 3}, {x, y + h - 1, w, 1},
                           {x + w - 1, y, 1, h}});
}

void FXPacker::drawDoubleSunkenRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    fill(dc, shadowColor, {{x, y, w - 1, 1}, {x, y, 1, h - 1}});
    fill(dc, borderColor, {{x + 1, y + 1, w - 3, 1}, {x + 1, y + 1, 1, h - 3}});
    fill(dc, hiliteColor, {{x, y + h - 1, w, 1}, {x + w - 1, y, 1, h}});
    fill(dc, baseColor, {{x + 1, y + h - 2, w - 2, 1}, {x + w - 2, y + 1, 1, h - 2}});
}

void FXPacker::drawDoubleRaisedRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    fill(dc, hiliteColor, {{x, y, w - 1, 1}, {x, y, 1, h - 1}});
    fill(dc, baseColor, {{x + 1, y + 1, w - 2, 1}, {x + 1, y + 1, 1, h - 2}});
    fill(dc, shadowColor, {{x + 1, y + h - 2, w - 2, 1}, {x + w - 2, y + 1, 1, h - 1}});
    fill(dc, borderColor, {{x, y + h - 1, w, 1}, {x + w - 1, y, 1, h}});
}

void FXPacker::drawCutCornerRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h, FXint c) {
    FXint x2 = x + w - 1;
    FXint y2 = y + h - 1;
    dc.setForeground(borderColor);
    dc.drawLine(x + c, y, x2 - c, y);
    dc.drawLine(x2 - c, y, x2, y + c);
    dc.drawLine(x2, y + c, x2, y2 - c + 1);
    dc.drawLine(x2, y2 - c, x2 - c, y2);
    dc.drawLine(x + c, y2, x2 - c, y2);
    dc.drawLine(x, y2 - c, x + c, y2);
    dc.drawLine(x, y + c, x, y2 - c);
    dc.drawLine(x, y + c, x + c, y);
}
