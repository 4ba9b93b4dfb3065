// FXDC: the device context every painter of the toolkit draws through. The base class is a record
// of drawing state (colours, fill style, stipple, raster function, clip rectangle, text font) whose
// drawing operations draw nothing; FXDCWindow (toolkit/FXDCWindow.h) is the one that draws, by
// forwarding every call to the graphics layer's drawing context of a window or an image.
//
// Coordinates are relative to the drawable. A rectangle (x, y, w, h) covers columns x .. x+w-1 and
// rows y .. y+h-1; angles of arcs are in 64ths of a degree, counter-clockwise from three o'clock.
#pragma once

#include "toolkit/FXEvent.h"
#include "toolkit/fxdefs.h"

#include <unicode/umachine.h>

class FXApp;
class FXFont;
class FXId;
class FXImage;
class FXIcon;
class FXRegion;

// Array elements of the many-at-once operations: 16-bit signed values, as the rectangles.
struct FXPoint {
    FXshort x = 0, y = 0;
};
struct FXSegment {
    FXshort x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct FXArc {
    FXshort x = 0, y = 0, w = 0, h = 0, a = 0, b = 0;
};

// Fill styles. Tiles are not drawn: a tiled fill fills solid.
enum FXFillStyle : FXuint {
    FILL_SOLID = 0,
    FILL_TILED = 1,
    FILL_STIPPLED = 2,       // pixels under clear stipple bits are left alone
    FILL_OPAQUESTIPPLED = 3, // pixels under clear stipple bits take the background
};

// Raster functions: the codes 0-15 of the classic two-operand table. Plain copy draws; every other
// code inverts the destination (rubber bands, drag outlines).
enum FXFunction : FXuint {
    BLT_CLR = 0,
    BLT_SRC_AND_DST = 1,
    BLT_SRC_AND_NOT_DST = 2,
    BLT_SRC = 3,
    BLT_NOT_SRC_AND_DST = 4,
    BLT_DST = 5,
    BLT_SRC_XOR_DST = 6,
    BLT_SRC_OR_DST = 7,
    BLT_NOT_SRC_AND_NOT_DST = 8,
    BLT_NOT_SRC_XOR_DST = 9,
    BLT_NOT_DST = 10,
    BLT_SRC_OR_NOT_DST = 11,
    BLT_NOT_SRC = 12,
    BLT_NOT_SRC_OR_DST = 13,
    BLT_NOT_SRC_OR_NOT_DST = 14,
    BLT_SET = 15,
};

// The built-in 8x8 stipples: pattern n sets 4n of its 64 bits.
enum : FXuint {
    STIPPLE_NONE = 0,
    STIPPLE_GRAY = 8, // the 50 % checkerboard of focus rectangles and shaded icons
    STIPPLE_SOLID = 16,
    STIPPLE_COUNT = 17,
};
// Row r of pattern n is fxstipplepatterns[n][r]; bit b of a row is column b.
extern const FXuchar fxstipplepatterns[STIPPLE_COUNT][8];

class FXDC {
public:
    // The application must be given.
    explicit FXDC(FXApp* app);
    virtual ~FXDC();
    FXDC(const FXDC&) = delete;
    FXDC& operator=(const FXDC&) = delete;

    FXApp* getApp() const { return app; }

    // ---- drawing: the base forms draw nothing
    virtual FXColor readPixel(FXint x, FXint y);
    virtual void drawPoint(FXint x, FXint y);
    virtual void drawPoints(const FXPoint* points, FXuint npoints);
    // Each point relative to the one before, the first to (0, 0).
    virtual void drawPointsRel(const FXPoint* points, FXuint npoints);
    // Both end points included.
    virtual void drawLine(FXint x1, FXint y1, FXint x2, FXint y2);
    virtual void drawLines(const FXPoint* points, FXuint npoints);
    virtual void drawLinesRel(const FXPoint* points, FXuint npoints);
    virtual void drawLineSegments(const FXSegment* segments, FXuint nsegments);
    // The outline covers columns x .. x+w and rows y .. y+h.
    virtual void drawRectangle(FXint x, FXint y, FXint w, FXint h);
    virtual void drawRectangles(const FXRectangle* rectangles, FXuint nrectangles);
    virtual void drawArc(FXint x, FXint y, FXint w, FXint h, FXint ang1, FXint ang2);
    virtual void drawArcs(const FXArc* arcs, FXuint narcs);
    virtual void fillRectangle(FXint x, FXint y, FXint w, FXint h);
    virtual void fillRectangles(const FXRectangle* rectangles, FXuint nrectangles);
    virtual void fillArc(FXint x, FXint y, FXint w, FXint h, FXint ang1, FXint ang2);
    virtual void fillArcs(const FXArc* arcs, FXuint narcs);
    // Convex polygons only; the concave, complex and relative forms draw nothing.
    virtual void fillPolygon(const FXPoint* points, FXuint npoints);
    virtual void fillConcavePolygon(const FXPoint* points, FXuint npoints);
    virtual void fillComplexPolygon(const FXPoint* points, FXuint npoints);
    virtual void fillPolygonRel(const FXPoint* points, FXuint npoints);
    virtual void fillConcavePolygonRel(const FXPoint* points, FXuint npoints);
    virtual void fillComplexPolygonRel(const FXPoint* points, FXuint npoints);
    // Four stippled bars of thickness b inside the rectangle; the checkerboard stays set.
    virtual void drawHashBox(FXint x, FXint y, FXint w, FXint h, FXint b = 1);
    virtual void reservedDraw();
    virtual void drawImage(const FXImage* image, FXint dx, FXint dy);
    // A bitmap resource: set bits in the foreground, clear bits in the background.
    virtual void drawBitmap(const FXId* bitmap, FXint dx, FXint dy);
    virtual void drawIcon(const FXIcon* icon, FXint dx, FXint dy);
    virtual void drawIconShaded(const FXIcon* icon, FXint dx, FXint dy);
    virtual void drawIconSunken(const FXIcon* icon, FXint dx, FXint dy);
    // (x, y) is the baseline's left end. drawImageText fills the text's cells with the background.
    virtual void drawText(FXint x, FXint y, const UChar* string, FXuint length);
    virtual void drawImageText(FXint x, FXint y, const UChar* string, FXuint length);

    // ---- state
    virtual void setForeground(FXColor clr);
    virtual void setBackground(FXColor clr);
    virtual void setDashes(FXuint dashoffset, const FXuchar* dashlist, FXuint n);
    virtual void setLineWidth(FXuint linewidth = 0);
    virtual void setLineCap(FXuint capstyle);
    virtual void setLineJoin(FXuint joinstyle);
    virtual void setLineStyle(FXuint linestyle);
    virtual void setFillStyle(FXuint fillstyle);
    virtual void setFillRule(FXuint fillrule);
    virtual void setFunction(FXuint func = BLT_SRC);
    virtual void setTile(FXImage* image, FXint dx = 0, FXint dy = 0);
    // An 8x8 bitmap resource, or a built-in pattern number.
    virtual void setStipple(FXId* bitmap, FXint dx = 0, FXint dy = 0);
    virtual void setStipple(FXuint pat, FXint dx = 0, FXint dy = 0);
    virtual void setClipRegion(const FXRegion& region);
    virtual void setClipRectangle(FXint x, FXint y, FXint w, FXint h);
    virtual void setClipRectangle(const FXRectangle& rectangle);
    virtual void clearClipRectangle();
    virtual void setClipMask(FXId* bitmap, FXint dx = 0, FXint dy = 0);
    virtual void clearClipMask();
    virtual void setTextFont(FXFont* fnt);
    virtual void clipChildren(FXbool yes);
    // A dotted outline of columns x .. x+w-1 and rows y .. y+h-1.
    virtual void drawFocusRectangle(FXint x, FXint y, FXint w, FXint h);

    FXFont* getTextFont() const { return font; }
    FXColor getForeground() const { return fg; }
    FXColor getBackground() const { return bg; }
    FXuint getFillStyle() const { return fill; }
    FXuint getStipplePattern() const { return pattern; }
    FXId* getStippleBitmap() const { return stipple; }
    FXImage* getTile() const { return tile; }
    FXuint getFunction() const { return rop; }
    const FXRectangle& getRecordedClip() const { return clip; }
    FXuint getLineWidth() const { return width; }
    FXuint getLineCap() const { return cap; }
    FXuint getLineJoin() const { return join; }
    FXuint getLineStyle() const { return style; }
    FXuint getFillRule() const { return rule; }
    FXuint getDashOffset() const { return dashoff; }
    FXuint getDashLength() const { return dashlen; }
    const FXushort* getDashPattern() const { return dashpat; }

    static constexpr FXuint MAX_DASHES = 32;

protected:
    FXApp* app;
    FXFont* font = nullptr;
    FXuint pattern = STIPPLE_NONE;
    FXId* stipple = nullptr;
    FXImage* tile = nullptr;
    FXId* mask = nullptr;
    FXRectangle clip{0, 0, 32767, 32767};
    FXColor fg = 0;
    FXColor bg = 1;
    FXuint width = 0;
    FXuint cap = 1;
    FXuint join = 0;
    FXuint style = 0;
    FXuint fill = FILL_SOLID;
    FXuint rule = 0;
    FXuint rop = BLT_SRC;
    FXushort dashpat[MAX_DASHES] = {4, 4};
    FXuint dashlen = 2;
    FXuint dashoff = 0;
    FXint tx = 0, ty = 0;
    FXint cx = 0, cy = 0;
};
