// The device context's base: a record of drawing state whose drawing operations draw nothing. Only
// the focus rectangle is drawn here, through the concrete context's own operations.
#include "toolkit/FXDC.h"

#include "toolkit/fxutils.h"

#include <algorithm>

// Keeps the drawing state that painters set and the getters in the header report, with the
// built-in stipple table that stippled fills index. The setters here store values and draw
// nothing; a derived context overrides them to pass the state on. FXDCWindow's overrides do not
// call these versions, so a field changes there only if the override writes it itself.
// drawFocusRectangle() is built from virtual calls, so the derived class decides what appears.
const FXuchar fxstipplepatterns[STIPPLE_COUNT][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x88, 0x00, 0x00, 0x00, 0x88},
    {0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00, 0x88}, {0x00, 0x22, 0x00, 0xaa, 0x00, 0x22, 0x00, 0xaa},
    {0x00, 0xaa, 0x00, 0xaa, 0x00, 0xaa, 0x00, 0xaa}, {0x00, 0xaa, 0x44, 0xaa, 0x00, 0xaa, 0x44, 0xaa},
    {0x11, 0xaa, 0x44, 0xaa, 0x11, 0xaa, 0x44, 0xaa}, {0x11, 0xaa, 0x55, 0xaa, 0x11, 0xaa, 0x55, 0xaa},
    {0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa}, {0x55, 0xaa, 0x55, 0xee, 0x55, 0xaa, 0x55, 0xee},
    {0x55, 0xbb, 0x55, 0xee, 0x55, 0xbb, 0x55, 0xee}, {0x55, 0xbb, 0x55, 0xff, 0x55, 0xbb, 0x55, 0xff},
    {0x55, 0xff, 0x55, 0xff, 0x55, 0xff, 0x55, 0xff}, {0x55, 0xff, 0xdd, 0xff, 0x55, 0xff, 0xdd, 0xff},
    {0x77, 0xff, 0xdd, 0xff, 0x77, 0xff, 0xdd, 0xff}, {0x77, 0xff, 0xff, 0xff, 0x77, 0xff, 0xff, 0xff},
    {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
};

// The pointer is kept for the object's whole life, and derived contexts use it for the normal font
// and the colour settings.
FXDC::FXDC(FXApp* a) : app(a) {
    if (!a) fxerror("Application object cannot be NULL\n");
}

FXDC::~FXDC() = default;

FXColor FXDC::readPixel(FXint, FXint) {
    return 0;
}
void FXDC::drawPoint(FXint, FXint) {}
void FXDC::drawPoints(const FXPoint*, FXuint) {}
void FXDC::drawPointsRel(const FXPoint*, FXuint) {}
void FXDC::drawLine(FXint, FXint, FXint, FXint) {}
void FXDC::drawLines(const FXPoint*, FXuint) {}
void FXDC::drawLinesRel(const FXPoint*, FXuint) {}
void FXDC::drawLineSegments(const FXSegment*, FXuint) {}
void FXDC::drawRectangle(FXint, FXint, FXint, FXint) {}
void FXDC::drawRectangles(const FXRectangle*, FXuint) {}
void FXDC::drawArc(FXint, FXint, FXint, FXint, FXint, FXint) {}
void FXDC::drawArcs(const FXArc*, FXuint) {}
void FXDC::fillRectangle(FXint, FXint, FXint, FXint) {}
void FXDC::fillRectangles(const FXRectangle*, FXuint) {}
void FXDC::fillArc(FXint, FXint, FXint, FXint, FXint, FXint) {}
void FXDC::fillArcs(const FXArc*, FXuint) {}
void FXDC::fillPolygon(const FXPoint*, FXuint) {}
void FXDC::fillConcavePolygon(const FXPoint*, FXuint) {}
void FXDC::fillComplexPolygon(const FXPoint*, FXuint) {}
void FXDC::fillPolygonRel(const FXPoint*, FXuint) {}
void FXDC::fillConcavePolygonRel(const FXPoint*, FXuint) {}
void FXDC::fillComplexPolygonRel(const FXPoint*, FXuint) {}
void FXDC::drawHashBox(FXint, FXint, FXint, FXint, FXint) {}
void FXDC::reservedDraw() {}
void FXDC::drawImage(const FXImage*, FXint, FXint) {}
void FXDC::drawBitmap(const FXId*, FXint, FXint) {}
void FXDC::drawIcon(const FXIcon*, FXint, FXint) {}
void FXDC::drawIconShaded(const FXIcon*, FXint, FXint) {}
void FXDC::drawIconSunken(const FXIcon*, FXint, FXint) {}
void FXDC::drawText(FXint, FXint, const UChar*, FXuint) {}
void FXDC::drawImageText(FXint, FXint, const UChar*, FXuint) {}

void FXDC::setForeground(FXColor clr) {
    fg = clr;
}
void FXDC::setBackground(FXColor clr) {
    bg = clr;
}

// Copies at most MAX_DASHES lengths, so the caller's list may go away afterwards. With lengths 4
// and 4 the period is 8, and an offset of 10 is stored as 2.
void FXDC::setDashes(FXuint dashoffset, const FXuchar* dashlist, FXuint n) {
    // The offset is kept inside one period of the pattern; a pattern without length keeps none.
    FXuint count = std::min(n, MAX_DASHES);
    FXuint period = 0;
    for (FXuint i = 0; i < count; ++i) {
        dashpat[i] = dashlist[i];
        period += dashlist[i];
    }
    dashlen = count;
    // An empty list or one of zeros gives period 0, which must not reach the modulo.
    dashoff = period ? dashoffset % period : 0;
}

void FXDC::setLineWidth(FXuint linewidth) {
    width = linewidth;
}
void FXDC::setLineCap(FXuint capstyle) {
    cap = capstyle;
}
void FXDC::setLineJoin(FXuint joinstyle) {
    join = joinstyle;
}
void FXDC::setLineStyle(FXuint linestyle) {
    style = linestyle;
}
void FXDC::setFillStyle(FXuint fillstyle) {
    fill = fillstyle;
}
void FXDC::setFillRule(FXuint fillrule) {
    rule = fillrule;
}
void FXDC::setFunction(FXuint func) {
    rop = func;
}

// The offset shares tx and ty with the stipples, so whichever of tile and stipple is set last
// decides it.
void FXDC::setTile(FXImage* image, FXint dx, FXint dy) {
    tile = image;
    tx = dx;
    ty = dy;
}

// Bitmap and built-in pattern exclude each other: each overload clears the other's field, so at
// most one is in force.
void FXDC::setStipple(FXId* bitmap, FXint dx, FXint dy) {
    stipple = bitmap;
    pattern = STIPPLE_NONE;
    tx = dx;
    ty = dy;
}

void FXDC::setStipple(FXuint pat, FXint dx, FXint dy) {
    stipple = nullptr;
    pattern = pat;
    tx = dx;
    ty = dy;
}

void FXDC::setClipRegion(const FXRegion&) {}

// The record is an FXRectangle with 16-bit fields, hence the clamping of each value.
void FXDC::setClipRectangle(FXint x, FXint y, FXint w, FXint h) {
    clip = FXRectangle{fxclamp16(x), fxclamp16(y), fxclamp16(w), fxclamp16(h)};
}

void FXDC::setClipRectangle(const FXRectangle& rectangle) {
    clip = rectangle;
}

void FXDC::clearClipRectangle() {
    // The same rectangle the field starts with, standing for no clipping.
    clip = FXRectangle{0, 0, 32767, 32767};
}

void FXDC::setClipMask(FXId* bitmap, FXint dx, FXint dy) {
    mask = bitmap;
    cx = dx;
    cy = dy;
}

void FXDC::clearClipMask() {
    mask = nullptr;
    cx = 0;
    cy = 0;
}

void FXDC::setTextFont(FXFont* fnt) {
    font = fnt;
}

void FXDC::clipChildren(FXbool) {}

void FXDC::drawFocusRectangle(FXint x, FXint y, FXint w, FXint h) {
    // The two calls work in either order with FXDCWindow, whose setStipple() applies the recorded
    // fill style again.
    setFillStyle(FILL_STIPPLED);
    setStipple(FXuint(STIPPLE_GRAY), 0, 0);
    // drawRectangle() covers one column and row more than its size says, so 1 is taken off: x = 5
    // and w = 10 pass 9 and cover columns 5 to 14.
    drawRectangle(x, y, w - 1, h - 1);
    // The state ends as solid with no stipple, not as it was before the call; a caller using its
    // own fill style or stipple must set it again.
    setFillStyle(FILL_SOLID);
    setStipple(FXuint(STIPPLE_NONE), 0, 0);
}
