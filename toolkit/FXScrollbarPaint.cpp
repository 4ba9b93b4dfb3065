// How a scroll bar and the scroll corner look: the theme's drawing when it has one, else the
// classic bevelled bar with a stippled trough and triangle arrows.
#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXScrollbar.h"
#include "toolkit/FXTheme.h"

namespace {

// The four colours of a bevel, taken from the widget once per paint so that the arrow buttons and
// the thumb share them.
struct Bevel {
    FXColor back, hilite, shadow, border;
};

// Fills the face, then lays two one-pixel rings around it. Raised, the outer ring is back and
// border and the inner one hilite and shadow; pressed, the dark strokes move to the top and left,
// so the button seems to sink.
void drawButton(FXDC& dc, const Bevel& c, FXint x, FXint y, FXint w, FXint h, bool down) {
    dc.setForeground(c.back);
    dc.fillRectangle(x + 2, y + 2, w - 4, h - 4);
    auto stroke = [&](FXColor color, FXint rx, FXint ry, FXint rw, FXint rh) {
        dc.setForeground(color);
        dc.fillRectangle(rx, ry, rw, rh);
    };
    // The strokes overlap at the corners and the later one wins: the shadow lines must follow the
    // hilite lines to own the ends they share.
    if (!down) {
        stroke(c.back, x, y, w - 1, 1);
        stroke(c.back, x, y, 1, h - 1);
        stroke(c.hilite, x + 1, y + 1, w - 2, 1);
        stroke(c.hilite, x + 1, y + 1, 1, h - 2);
        stroke(c.shadow, x + 1, y + h - 2, w - 2, 1);
        stroke(c.shadow, x + w - 2, y + 1, 1, h - 2);
        stroke(c.border, x, y + h - 1, w, 1);
        stroke(c.border, x + w - 1, y, 1, h);
    } else {
        stroke(c.border, x, y, w - 2, 1);
        stroke(c.border, x, y, 1, h - 2);
        stroke(c.shadow, x + 1, y + 1, w - 3, 1);
        stroke(c.shadow, x + 1, y + 1, 1, h - 3);
        stroke(c.hilite, x, y + h - 1, w - 1, 1);
        stroke(c.hilite, x + w - 1, y + 1, 1, h - 1);
        stroke(c.back, x + 1, y + h - 2, w - 1, 1);
        stroke(c.back, x + w - 2, y + 2, 1, h - 2);
    }
}

// dir: 0 up, 1 down, 2 left, 3 right.
void drawArrow(FXDC& dc, FXColor color, FXint x, FXint y, FXint w, FXint h, int dir, bool down) {
    const bool across = dir >= 2;
    // The base `a` is forced odd so that the tip sits exactly over its middle, and the height `b`
    // is half of it. For a 15-pixel button, (15 - 7) | 1 gives a base of 9 and b = 4, so an up
    // arrow has its tip at ix + 4 between base ends ix and ix + 8.
    const FXint a = ((across ? h : w) - 7) | 1, b = a / 2;
    FXint ix = across ? x + (w - b) / 2 : x + (w - a) / 2;
    FXint iy = across ? y + (h - a) / 2 : y + (h - b) / 2;
    // The arrow moves one pixel right and down together with the pressed button.
    if (down) ++ix, ++iy;
    FXPoint p[3];
    auto at = [](FXint px, FXint py) { return FXPoint{FXshort(px), FXshort(py)}; };
    switch (dir) {
    case 0: p[0] = at(ix + b, iy), p[1] = at(ix, iy + b), p[2] = at(ix + a - 1, iy + b); break;
    case 1: p[0] = at(ix, iy), p[1] = at(ix + a - 1, iy), p[2] = at(ix + b, iy + b); break;
    case 2: p[0] = at(ix + b, iy), p[1] = at(ix + b, iy + a - 1), p[2] = at(ix, iy + b); break;
    default: p[0] = at(ix, iy), p[1] = at(ix, iy + a - 1), p[2] = at(ix + b, iy + b); break;
    }
    dc.setForeground(color);
    dc.fillPolygon(p, 3);
}

}  // namespace

void FXScrollbar::paint(FXDCWindow& dc, const FXRectangle&) {
    FXTheme* theme = app->getTheme();
    // A theme that returns true has drawn the whole bar; otherwise the classic drawing below runs.
    if (theme && theme->drawScrollbar(dc, this, getMode(), getThumbSize(), getThumbPos())) return;

    const bool horizontal = options & SCROLLBAR_HORIZONTAL;
    // T is the thickness and also the length of each arrow button, so the buttons are square and
    // the trough is L - 2 * T long.
    const FXint T = horizontal ? height : width, L = horizontal ? width : height;
    const FXint size = getThumbSize(), pos = getThumbPos();
    const FXuchar mode = getMode();
    const Bevel c{backColor, hiliteColor, shadowColor, borderColor};
    // Rectangles along the bar, turned for a vertical one.
    auto along = [&](FXint a, FXint len) {
        return horizontal ? FXRectangle{FXshort(a), 0, FXshort(len), FXshort(T)}
                          : FXRectangle{0, FXshort(a), FXshort(T), FXshort(len)};
    };
    // Opaque stippling paints both colours, so a pressed trough piece changes its foreground as
    // well as its background.
    auto stippled = [&](FXRectangle r, bool pressed) {
        dc.setForeground(pressed ? backColor : hiliteColor);
        dc.setBackground(pressed ? shadowColor : backColor);
        dc.fillRectangle(r.x, r.y, r.w, r.h);
    };
    // The thumb is drawn only when it is shorter than the trough. With L = 100, T = 15, size 20
    // and pos 30, the pieces beside it run from 15 to 30 and from 50 to 85, where the end arrow
    // starts.
    if (size < L - 2 * T) {
        FXRectangle thumb = along(pos, size);
        drawButton(dc, c, thumb.x, thumb.y, thumb.w, thumb.h, false);
        dc.setStipple(STIPPLE_GRAY);
        dc.setFillStyle(FILL_OPAQUESTIPPLED);
        stippled(along(T, pos - T), mode == SCROLL_MODE_PAGE_DEC);
        stippled(along(pos + size, L - T - pos - size), mode == SCROLL_MODE_PAGE_INC);
    } else {
        dc.setStipple(STIPPLE_GRAY);
        dc.setFillStyle(FILL_OPAQUESTIPPLED);
        stippled(along(T, L - 2 * T), false);
    }
    // The buttons and arrows use the same fill calls as the trough, so the stipple must be off
    // before they are drawn.
    dc.setFillStyle(FILL_SOLID);
    const bool incDown = mode == SCROLL_MODE_INC_ARROW, decDown = mode == SCROLL_MODE_DEC_ARROW;
    FXRectangle inc = along(L - T, T), dec = along(0, T);
    drawButton(dc, c, inc.x, inc.y, inc.w, inc.h, incDown);
    drawArrow(dc, borderColor, inc.x, inc.y, inc.w, inc.h, horizontal ? 3 : 1, incDown);
    drawButton(dc, c, dec.x, dec.y, dec.w, dec.h, decDown);
    drawArrow(dc, borderColor, dec.x, dec.y, dec.w, dec.h, horizontal ? 2 : 0, decDown);
}

// Only the exposed rectangle is filled, with the plain background and no bevel.
void FXScrollCorner::paint(FXDCWindow& dc, const FXRectangle& r) {
    dc.setForeground(backColor);
    dc.fillRectangle(r.x, r.y, r.w, r.h);
}
