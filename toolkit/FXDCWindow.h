// FXDCWindow: the device context that draws. It is bound to one created drawable (a window or an
// image) from construction to end(), takes that drawable's drawing context from the graphics layer
// and forwards every operation to it, turning the toolkit's rectangles (x, y, w, h) into the layer's
// (x0, y0, x1, y1) with the right and bottom edges excluded.
//
// Painters make one on the stack in a paint handler: `FXDCWindow dc(this, event);` clips it to the
// exposed rectangle. Using it after end(), or handing it a resource that is not created, is a
// programming error that ends the program through fxerror.
#pragma once

#include "toolkit/FXDC.h"

class FXDrawable;
class FXVisual;
class GrContext;

class FXDCWindow : public FXDC {
public:
    explicit FXDCWindow(FXDrawable* drawable);
    // Clipped to the rectangle of a paint event.
    FXDCWindow(FXDrawable* drawable, FXEvent* event);
    ~FXDCWindow() override;

    void begin(FXDrawable* drawable);
    void end();

    FXColor readPixel(FXint x, FXint y) override;
    void drawPoint(FXint x, FXint y) override;
    void drawPoints(const FXPoint* points, FXuint npoints) override;
    void drawPointsRel(const FXPoint* points, FXuint npoints) override;
    void drawLine(FXint x1, FXint y1, FXint x2, FXint y2) override;
    void drawLines(const FXPoint* points, FXuint npoints) override;
    void drawLinesRel(const FXPoint* points, FXuint npoints) override;
    void drawLineSegments(const FXSegment* segments, FXuint nsegments) override;
    void drawRectangle(FXint x, FXint y, FXint w, FXint h) override;
    void drawRectangles(const FXRectangle* rectangles, FXuint nrectangles) override;
    void drawArc(FXint x, FXint y, FXint w, FXint h, FXint ang1, FXint ang2) override;
    void drawArcs(const FXArc* arcs, FXuint narcs) override;
    void fillRectangle(FXint x, FXint y, FXint w, FXint h) override;
    void fillRectangles(const FXRectangle* rectangles, FXuint nrectangles) override;
    void fillArc(FXint x, FXint y, FXint w, FXint h, FXint ang1, FXint ang2) override;
    void fillArcs(const FXArc* arcs, FXuint narcs) override;
    void fillPolygon(const FXPoint* points, FXuint npoints) override;
    void fillConcavePolygon(const FXPoint* points, FXuint npoints) override;
    void fillComplexPolygon(const FXPoint* points, FXuint npoints) override;
    void fillPolygonRel(const FXPoint* points, FXuint npoints) override;
    void fillConcavePolygonRel(const FXPoint* points, FXuint npoints) override;
    void fillComplexPolygonRel(const FXPoint* points, FXuint npoints) override;
    void drawHashBox(FXint x, FXint y, FXint w, FXint h, FXint b = 1) override;
    void reservedDraw() override;
    void drawImage(const FXImage* image, FXint dx, FXint dy) override;
    void drawBitmap(const FXId* bitmap, FXint dx, FXint dy) override;
    void drawIcon(const FXIcon* icon, FXint dx, FXint dy) override;
    void drawIconShaded(const FXIcon* icon, FXint dx, FXint dy) override;
    void drawIconSunken(const FXIcon* icon, FXint dx, FXint dy) override;
    void drawText(FXint x, FXint y, const UChar* string, FXuint length) override;
    void drawImageText(FXint x, FXint y, const UChar* string, FXuint length) override;

    void setForeground(FXColor clr) override;
    void setBackground(FXColor clr) override;
    void setDashes(FXuint dashoffset, const FXuchar* dashlist, FXuint n) override;
    void setLineWidth(FXuint linewidth = 0) override;
    void setLineCap(FXuint capstyle) override;
    void setLineJoin(FXuint joinstyle) override;
    void setLineStyle(FXuint linestyle) override;
    void setFillStyle(FXuint fillstyle) override;
    void setFillRule(FXuint fillrule) override;
    void setFunction(FXuint func = BLT_SRC) override;
    void setTile(FXImage* image, FXint dx = 0, FXint dy = 0) override;
    void setStipple(FXId* bitmap, FXint dx = 0, FXint dy = 0) override;
    void setStipple(FXuint pat, FXint dx = 0, FXint dy = 0) override;
    void setClipRegion(const FXRegion& region) override;
    void setClipRectangle(FXint x, FXint y, FXint w, FXint h) override;
    void setClipRectangle(const FXRectangle& rectangle) override;
    void clearClipRectangle() override;
    void setClipMask(FXId* bitmap, FXint dx = 0, FXint dy = 0) override;
    void clearClipMask() override;
    void setTextFont(FXFont* fnt) override;
    void clipChildren(FXbool yes) override;

    // ---- operations of the drawing device context alone
    void fillRegion(const FXRegion& region);
    // The part (sx, sy, rectangle's size) of the image at the rectangle.
    void drawImageRect(const FXRectangle& rectangle, const FXImage* image, FXint sx, FXint sy);
    // RGBA images only. options[0]: over the destination (else over the background colour);
    // options[1]: one constant alpha, options[3], for every pixel; options[2] is not used.
    void drawImageBlended(const FXImage* image, FXint dx, FXint dy, const FXuchar options[4]);
    void drawImageRectBlended(const FXRectangle& rectangle, const FXImage* image, FXint sx, FXint sy,
                              const FXuchar options[4]);
    // Relative to the origin.
    void getClipRegion(FXRegion& region) const;
    FXColor readPixelDirect(FXint x, FXint y);
    void getClipRectangle(FXRectangle& rectangle) const;
    void setOrigin(FXint x, FXint y);
    void getOrigin(FXint& x, FXint& y) const;
    void translateOrigin(FXint dx, FXint dy);

    FXDrawable* getDrawable() const { return drawable; }
    // The graphics layer's context (null when not connected), for tests and the theme.
    GrContext* getContext() const { return context; }
    FXbool clipsChildren() const { return children; }

private:
    // Ends the program unless the context is connected; `operation` names the call in the message.
    void check(const char* operation) const;
    // The 8 stipple rows the recorded pattern or bitmap gives.
    const FXuchar* stippleRows() const;

    FXDrawable* drawable = nullptr;
    FXVisual* visual = nullptr;
    FXRectangle rect{0, 0, 0, 0};
    GrContext* context = nullptr;
    FXbool children = TRUE;
};
