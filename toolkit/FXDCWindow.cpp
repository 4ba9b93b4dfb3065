// The drawing device context: every operation forwarded to the graphics layer's context of the
// drawable, rectangles turned into the layer's half-open form.
#include "toolkit/FXDCWindow.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXDrawable.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXImage.h"
#include "toolkit/FXRegion.h"
#include "toolkit/FXWindow.h"
#include "toolkit/fxutils.h"

#include "gr/context.h"
#include "gr/font.h"
#include "gr/image.h"
#include "gr/window.h"

#include <algorithm>

namespace {

// The layer's rectangle of (x, y, w, h); sums are formed in 64 bits so that no size wraps round.
GrRect gr_rect(FXint x, FXint y, FXint w, FXint h) {
    // The far edges lie just outside: x = 10 and w = 5 give x0 = 10 and x1 = 15, covering columns
    // 10 to 14.
    return GrRect{x, y, GrClampCoord(FXlong(x) + w), GrClampCoord(FXlong(y) + h)};
}

GrRect gr_rect(const FXRectangle& r) {
    return gr_rect(r.x, r.y, r.w, r.h);
}

// The layer takes signed counts; without the cap a count of 0x80000000 would turn negative.
FXint gr_count(FXuint n) {
    return FXint(std::min<FXuint>(n, 0x7FFFFFFF));
}

// Null stands both for no image and for one without an id, so callers need a single test for the
// two.
const GrImage* gr_image(const FXImage* image) {
    return image ? static_cast<const GrImage*>(image->id()) : nullptr;
}

// The parameter is a plain FXId and the cast is unchecked: its id must really be a GrBitmap.
const GrBitmap* gr_bitmap(const FXId* bitmap) {
    return bitmap ? static_cast<const GrBitmap*>(bitmap->id()) : nullptr;
}

// The height of one picture of an icon: a third of it for a strip of three.
FXint frame_height(const FXIcon* icon) {
    // Whole division: a strip 48 high has frames starting at rows 0, 16 and 32, and leftover rows
    // of a height not divisible by 3 belong to no frame.
    return (icon->getOptions() & ICON_STRIP3) ? icon->getHeight() / 3 : icon->getHeight();
}

// Entries 0 and 1 act as switches and entry 3 is the alpha value; entry 2 is not read.
GrBlendParams blend_params(const FXuchar options[4]) {
    GrBlendParams params;
    params.overDestination = options[0] != 0;
    params.dither = 0;
    params.constantAlpha = options[1] != 0;
    params.alpha = options[3];
    return params;
}

// The drawable's application; a missing drawable is reported as such rather than as a missing
// application.
FXApp* app_of(FXDrawable* draw) {
    // Runs while the base class is being initialised, before begin(), so the null test has to
    // stand here, ahead of getApp().
    if (!draw) fxerror("FXDCWindow::begin: NULL drawable.\n");
    return draw->getApp();
}

} // namespace

FXDCWindow::FXDCWindow(FXDrawable* draw) : FXDC(app_of(draw)) {
    begin(draw);
}

// Without an event this equals the other constructor. With one, drawing is limited to the event's
// rectangle, which also becomes the rect that clearClipMask() returns to.
FXDCWindow::FXDCWindow(FXDrawable* draw, FXEvent* event) : FXDC(app_of(draw)) {
    begin(draw);
    if (!event) return;
    rect = clip = event->rect;
    context->setClipRegion(GrRegion(gr_rect(rect)));
}

// Does no harm after an explicit end(), which leaves drawable null.
FXDCWindow::~FXDCWindow() {
    end();
}

// Takes a context from the drawable, to be given back by end(). The drawable needs its id first,
// and the application's normal font must be created too, since setTextFont() refuses one without
// an id.
void FXDCWindow::begin(FXDrawable* draw) {
    if (!draw) fxerror("FXDCWindow::begin: NULL drawable.\n");
    if (!draw->id()) fxerror("FXDCWindow::begin: drawable not created yet.\n");
    // Set before setTextFont() is called below, because its check() demands a drawable.
    drawable = draw;
    visual = draw->getVisual();
    rect = clip = FXRectangle{0, 0, fxclamp16(draw->getWidth()), fxclamp16(draw->getHeight())};
    context = draw->getContext();
    setTextFont(app->getNormalFont());
    children = TRUE;
}

void FXDCWindow::end() {
    if (!drawable) return;
    // The context goes back while the drawable is still known; clearing both afterwards makes a
    // second end() a no-op.
    drawable->releaseContext(context);
    context = nullptr;
    drawable = nullptr;
}

// Operations that call this report an error after end(). Those that test context instead, such as
// setFunction(), fillRegion() and the clip and origin getters, skip the layer quietly.
void FXDCWindow::check(const char* operation) const {
    if (!drawable) fxerror("FXDCWindow::%s: DC not connected to drawable.\n", operation);
}

// ---------------------------------------------------------------------------------------------
// Points, lines, rectangles, arcs and polygons

FXColor FXDCWindow::readPixel(FXint x, FXint y) {
    check("readPixel");
    return context->readPixel(x, y);
}

void FXDCWindow::drawPoint(FXint x, FXint y) {
    check("drawPoint");
    context->drawPoint(x, y);
}

void FXDCWindow::drawPoints(const FXPoint* points, FXuint npoints) {
    check("drawPoints");
    for (FXuint i = 0; i < npoints; ++i)
        context->drawPoint(points[i].x, points[i].y);
}

// Each offset adds to the running position: (10, 10), (5, 0), (0, 5) draw at (10, 10), (15, 10)
// and (15, 15). The sums are made in 64 bits and clamped, so a long list cannot wrap round.
void FXDCWindow::drawPointsRel(const FXPoint* points, FXuint npoints) {
    check("drawPointsRel");
    FXint x = 0, y = 0;
    for (FXuint i = 0; i < npoints; ++i) {
        x = GrClampCoord(FXlong(x) + points[i].x);
        y = GrClampCoord(FXlong(y) + points[i].y);
        context->drawPoint(x, y);
    }
}

void FXDCWindow::drawLine(FXint x1, FXint y1, FXint x2, FXint y2) {
    check("drawLine");
    context->drawLine(x1, y1, x2, y2);
}

void FXDCWindow::drawLines(const FXPoint* points, FXuint npoints) {
    check("drawLines");
    // Starting at 1 pairs each point with the one before, so n points give n - 1 lines and a
    // single point gives none.
    for (FXuint i = 1; i < npoints; ++i)
        context->drawLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
}

void FXDCWindow::drawLinesRel(const FXPoint* points, FXuint npoints) {
    check("drawLinesRel");
    // The first point is read before the loop, so an empty list must leave here.
    if (npoints == 0) return;
    // The first point is absolute, the rest are offsets: (10, 10), (5, 0), (0, 5) give the lines
    // (10, 10)-(15, 10) and (15, 10)-(15, 15).
    FXint x = points[0].x, y = points[0].y;
    for (FXuint i = 1; i < npoints; ++i) {
        FXint nx = GrClampCoord(FXlong(x) + points[i].x), ny = GrClampCoord(FXlong(y) + points[i].y);
        context->drawLine(x, y, nx, ny);
        x = nx;
        y = ny;
    }
}

void FXDCWindow::drawLineSegments(const FXSegment* segments, FXuint nsegments) {
    check("drawLineSegments");
    for (FXuint i = 0; i < nsegments; ++i)
        context->drawLine(segments[i].x1, segments[i].y1, segments[i].x2, segments[i].y2);
}

void FXDCWindow::drawRectangle(FXint x, FXint y, FXint w, FXint h) {
    check("drawRectangle");
    // Four lines that meet without drawing a corner twice, so inverting outlines stay closed.
    const FXint r = GrClampCoord(FXlong(x) + w), b = GrClampCoord(FXlong(y) + h);
    // Each side stops one pixel short of the corner where the next begins. For (0, 0, 3, 2) the
    // sides are (0, 0)-(2, 0), (3, 0)-(3, 1), (3, 2)-(1, 2) and (0, 2)-(0, 1): ten pixels, each
    // drawn once.
    context->drawLine(x, y, r - 1, y);
    context->drawLine(r, y, r, b - 1);
    context->drawLine(r, b, x + 1, b);
    context->drawLine(x, b, x, y + 1);
}

void FXDCWindow::drawRectangles(const FXRectangle* rectangles, FXuint nrectangles) {
    check("drawRectangles");
    for (FXuint i = 0; i < nrectangles; ++i)
        drawRectangle(rectangles[i].x, rectangles[i].y, rectangles[i].w, rectangles[i].h);
}

void FXDCWindow::drawArc(FXint x, FXint y, FXint w, FXint h, FXint ang1, FXint ang2) {
    check("drawArc");
    context->drawArc(x, y, w, h, ang1, ang2);
}

void FXDCWindow::drawArcs(const FXArc* arcs, FXuint narcs) {
    check("drawArcs");
    for (FXuint i = 0; i < narcs; ++i)
        context->drawArc(arcs[i].x, arcs[i].y, arcs[i].w, arcs[i].h, arcs[i].a, arcs[i].b);
}

void FXDCWindow::fillRectangle(FXint x, FXint y, FXint w, FXint h) {
    check("fillRectangle");
    context->fillRegion(GrRegion(gr_rect(x, y, w, h)));
}

void FXDCWindow::fillRectangles(const FXRectangle* rectangles, FXuint nrectangles) {
    check("fillRectangles");
    // The rectangles are united before the fill, so a pixel in several of them is painted once;
    // with an inverting function a second pass would undo the first.
    GrRegion region;
    for (FXuint i = 0; i < nrectangles; ++i)
        region.uniteRectangle(gr_rect(rectangles[i]));
    context->fillRegion(region);
}

void FXDCWindow::fillArc(FXint x, FXint y, FXint w, FXint h, FXint ang1, FXint ang2) {
    check("fillArc");
    context->fillArc(x, y, w, h, ang1, ang2);
}

void FXDCWindow::fillArcs(const FXArc* arcs, FXuint narcs) {
    check("fillArcs");
    for (FXuint i = 0; i < narcs; ++i)
        context->fillArc(arcs[i].x, arcs[i].y, arcs[i].w, arcs[i].h, arcs[i].a, arcs[i].b);
}

void FXDCWindow::fillPolygon(const FXPoint* points, FXuint npoints) {
    check("fillPolygon");
    static_assert(sizeof(FXPoint) == 2 * sizeof(int16_t), "points travel as (x, y) pairs of 16-bit values");
    // The count is of points, not of 16-bit values; the assertion above guarantees the pair layout
    // that the cast relies on.
    context->fillPolygon(reinterpret_cast<const int16_t*>(points), gr_count(npoints));
}

// The layer fills convex polygons only; the other kinds are accepted and drawn as nothing.
void FXDCWindow::fillConcavePolygon(const FXPoint*, FXuint) {
    check("fillConcavePolygon");
}
void FXDCWindow::fillComplexPolygon(const FXPoint*, FXuint) {
    check("fillComplexPolygon");
}
void FXDCWindow::fillPolygonRel(const FXPoint*, FXuint) {
    check("fillPolygonRel");
}
void FXDCWindow::fillConcavePolygonRel(const FXPoint*, FXuint) {
    check("fillConcavePolygonRel");
}
void FXDCWindow::fillComplexPolygonRel(const FXPoint*, FXuint) {
    check("fillComplexPolygonRel");
}

// The four bars go round the box without overlapping. For (0, 0, 10, 6) and b = 1 they cover
// columns 0-8 of row 0, rows 0-4 of column 9, columns 1-9 of row 5 and rows 1-5 of column 0: 28
// pixels, the full border.
void FXDCWindow::drawHashBox(FXint x, FXint y, FXint w, FXint h, FXint b) {
    if (!context) return;
    // Set on the context alone; fill, stipple and pattern keep their values, so the next
    // setFillStyle() puts the recorded style back.
    context->setStipple(fxstipplepatterns[STIPPLE_GRAY], b, b, true);
    fillRectangle(x, y, w - b, b);
    fillRectangle(x + w - b, y, b, h - b);
    fillRectangle(x + b, y + h - b, w - b, b);
    fillRectangle(x, y + b, b, h - b);
}

void FXDCWindow::reservedDraw() {}

// ---------------------------------------------------------------------------------------------
// Images, bitmaps, icons and text

void FXDCWindow::drawImage(const FXImage* image, FXint dx, FXint dy) {
    check("drawImage");
    const GrImage* gr = gr_image(image);
    if (!gr) fxerror("FXDCWindow::drawImage: illegal image specified.\n");
    // The size comes from the layer's image, so the whole picture is drawn unscaled from its top
    // left pixel.
    context->drawImage(gr_rect(dx, dy, gr->width, gr->height), *gr, 0, 0);
}

void FXDCWindow::drawBitmap(const FXId* bitmap, FXint dx, FXint dy) {
    check("drawBitmap");
    const GrBitmap* gr = gr_bitmap(bitmap);
    if (!gr) fxerror("FXDCWindow::drawBitmap: illegal bitmap specified.\n");
    context->drawBitmap(dx, dy, *gr);
}

void FXDCWindow::drawIcon(const FXIcon* icon, FXint dx, FXint dy) {
    check("drawIcon");
    const GrImage* gr = gr_image(icon);
    if (!gr) fxerror("FXDCWindow::drawIcon: illegal icon specified.\n");
    // One frame high, so a strip shows only its first picture here.
    const GrRect area = gr_rect(dx, dy, icon->getWidth(), frame_height(icon));
    // Alpha takes precedence over the shape mask; an icon with neither draws nothing.
    if (icon->getOptions() & IMAGE_ALPHA)
        context->drawImage(area, *gr, 0, 0);
    else if (const GrBitmap* shape = icon->getShapeMask())
        context->drawImageMasked(area, *gr, *shape, 0, 0);
}

void FXDCWindow::drawIconShaded(const FXIcon* icon, FXint dx, FXint dy) {
    check("drawIconShaded");
    const GrImage* gr = gr_image(icon);
    if (!gr) fxerror("FXDCWindow::drawIconShaded: illegal icon specified.\n");
    const FXint fh = frame_height(icon);
    const GrRect area = gr_rect(dx, dy, icon->getWidth(), fh);
    if (icon->getOptions() & ICON_STRIP3) {
        // A strip brings its own shaded picture as the second frame: for a 16 x 48 icon the source
        // starts at row 16.
        context->drawImage(area, *gr, 0, fh);
        return;
    }
    const GrBitmap* shape = icon->getShapeMask();
    if (!shape) return;
    // The picture, then every shape pixel of the checkerboard in the selection colour over it.
    context->drawImageMasked(area, *gr, *shape, 0, 0);
    context->setForeground(app->getSettings().selbackColor);
    // The icon's position is the stipple offset, which ties the checkerboard to the icon rather
    // than to the drawable.
    context->setStipple(fxstipplepatterns[STIPPLE_GRAY], dx, dy, true);
    context->drawBitmapStippled(dx, dy, *shape);
    // The painting above changed the context directly and left the recorded fields alone, so
    // foreground and stipple can be restored from them.
    context->setForeground(fg);
    setFillStyle(fill);
}

void FXDCWindow::drawIconSunken(const FXIcon* icon, FXint dx, FXint dy) {
    check("drawIconSunken");
    const GrImage* gr = gr_image(icon);
    const GrBitmap* etch = icon ? icon->getEtchMask() : nullptr;
    if (!gr || !etch) fxerror("FXDCWindow::drawIconSunken: illegal icon specified.\n");
    if (icon->getOptions() & ICON_STRIP3) {
        const FXint fh = frame_height(icon);
        // The third frame of the strip is the sunken picture: source row 32 for a 16 x 48 icon.
        context->drawImage(gr_rect(dx, dy, icon->getWidth(), fh), *gr, 0, 2 * fh);
        return;
    }
    // The dark pixels twice: a highlight one pixel down and right, the shadow on top.
    context->setForeground(app->getSettings().hiliteColor);
    context->drawBitmapStippled(dx + 1, dy + 1, *etch);
    context->setForeground(app->getSettings().shadowColor);
    context->drawBitmapStippled(dx, dy, *etch);
    // Only the foreground needs restoring, as no stipple was set here.
    context->setForeground(fg);
}

void FXDCWindow::drawText(FXint x, FXint y, const UChar* string, FXuint length) {
    check("drawText");
    // The length counts 16-bit units, so a character outside the basic plane counts as two. The
    // font needs no null test, because begin() sets one and setTextFont() refuses null. The
    // closing true leaves the background alone.
    context->drawText16(x, y, reinterpret_cast<const uint16_t*>(string), gr_count(length), font->getGrFont(),
                        true);
}

void FXDCWindow::drawImageText(FXint x, FXint y, const UChar* string, FXuint length) {
    check("drawImageText");
    // Here false has the layer paint the background behind the text.
    context->drawText16(x, y, reinterpret_cast<const uint16_t*>(string), gr_count(length), font->getGrFont(),
                        false);
}

// ---------------------------------------------------------------------------------------------
// State

void FXDCWindow::setForeground(FXColor clr) {
    check("setForeground");
    // Recorded as well as forwarded: the icon painters borrow the context's foreground and restore
    // it from fg.
    fg = clr;
    context->setForeground(clr);
}

void FXDCWindow::setBackground(FXColor clr) {
    check("setBackground");
    bg = clr;
    context->setBackground(clr);
}

// Line attributes have no effect on the layer's one-pixel lines: checked, not recorded.
void FXDCWindow::setDashes(FXuint, const FXuchar*, FXuint) {
    // The getters for dashes, width, cap, join and line style therefore keep reporting the base
    // class's initial values.
    check("setDashes");
}
void FXDCWindow::setLineWidth(FXuint) {
    check("setLineWidth");
}
void FXDCWindow::setLineCap(FXuint) {
    check("setLineCap");
}
void FXDCWindow::setLineJoin(FXuint) {
    check("setLineJoin");
}
void FXDCWindow::setLineStyle(FXuint) {
    check("setLineStyle");
}
void FXDCWindow::setFillRule(FXuint) {
    check("setFillRule");
}

// A bitmap with an id wins over the pattern number. With neither set, the pattern is STIPPLE_NONE,
// all bits clear, so a FILL_STIPPLED fill leaves every pixel alone.
const FXuchar* FXDCWindow::stippleRows() const {
    if (const GrBitmap* bitmap = gr_bitmap(stipple)) return bitmap->bits;
    // A pattern number beyond the table fills solid rather than reading past it.
    return fxstipplepatterns[pattern < STIPPLE_COUNT ? pattern : STIPPLE_SOLID];
}

// Turns the recorded style, stipple and offset into the context's stipple; both setStipple() forms
// end here. An unknown style is recorded but leaves the context's stipple unchanged.
void FXDCWindow::setFillStyle(FXuint fillstyle) {
    check("setFillStyle");
    fill = fillstyle;
    switch (fillstyle) {
    case FILL_SOLID:
    case FILL_TILED:
        // Solid is a stipple with every bit set, so switching to it also removes an earlier
        // pattern from the context.
        context->setStipple(fxstipplepatterns[STIPPLE_SOLID], 0, 0, true);
        break;
    case FILL_STIPPLED:
    case FILL_OPAQUESTIPPLED:
        // The last argument is true for FILL_STIPPLED, which skips clear bits, and false for the
        // opaque style, which paints them in the background.
        context->setStipple(stippleRows(), tx, ty, fillstyle == FILL_STIPPLED);
        break;
    default:
        break;
    }
}

void FXDCWindow::setFunction(FXuint func) {
    rop = func;
    // The layer's codes are one higher: BLT_SRC, 3, goes over as 4 and BLT_SET, 15, as 16. A
    // larger code is recorded but not forwarded.
    if (context && func <= BLT_SET) context->setFunction(FXint(func) + 1);
}

void FXDCWindow::setTile(FXImage* image, FXint, FXint) {
    check("setTile");
    if (!gr_image(image)) fxerror("FXDCWindow::setTile: illegal image specified.\n");
}

void FXDCWindow::setStipple(FXId* bitmap, FXint dx, FXint dy) {
    check("setStipple");
    const GrBitmap* gr = gr_bitmap(bitmap);
    if (!gr) fxerror("FXDCWindow::setStipple: illegal image specified.\n");
    // stippleRows() hands the raw bits to the layer with no size, so they must have the 8 x 8
    // shape of the built-in patterns.
    if (gr->width != 8 || gr->height != 8) fxerror("FXDCWindow::setStipple: illegal image size.\n");
    stipple = bitmap;
    pattern = STIPPLE_NONE;
    tx = dx;
    ty = dy;
    // Must follow the assignments, since setFillStyle() reads them through stippleRows(). Under a
    // solid fill the stipple is only remembered until a stippled style is chosen.
    setFillStyle(fill);
}

void FXDCWindow::setStipple(FXuint pat, FXint dx, FXint dy) {
    check("setStipple");
    stipple = nullptr;
    pattern = pat;
    tx = dx;
    ty = dy;
    setFillStyle(fill);
}

void FXDCWindow::setClipRegion(const FXRegion& region) {
    if (context) context->setClipRegion(region.grRegion());
}

void FXDCWindow::setClipRectangle(FXint x, FXint y, FXint w, FXint h) {
    check("setClipRectangle");
    // Goes to the context only; getRecordedClip() does not follow, while getClipRectangle() asks
    // the layer for the clip in force.
    context->setClipRegion(GrRegion(gr_rect(x, y, w, h)));
}

void FXDCWindow::setClipRectangle(const FXRectangle& rectangle) {
    setClipRectangle(rectangle.x, rectangle.y, rectangle.w, rectangle.h);
}

void FXDCWindow::clearClipRectangle() {
    if (context) context->resetClip();
}

void FXDCWindow::setClipMask(FXId* bitmap, FXint, FXint) {
    check("setClipMask");
    if (!gr_bitmap(bitmap)) fxerror("FXDCWindow::setClipMask: illegal mask specified.\n");
}

void FXDCWindow::clearClipMask() {
    check("clearClipMask");
    clip = rect;
}

void FXDCWindow::setTextFont(FXFont* fnt) {
    check("setTextFont");
    // Refusing null and uncreated fonts here lets the text operations use font directly.
    if (!fnt || !fnt->id()) fxerror("FXDCWindow::setTextFont: illegal or NULL font specified.\n");
    font = fnt;
}

// Exchanges the context for one that draws over child windows, or back again; the children flag
// makes a repeated request do nothing. Colours, stipple, function and clip are not passed on to
// the new context here, so set them after this call.
void FXDCWindow::clipChildren(FXbool yes) {
    if (!drawable) fxerror("FXDCWindow::clipChildren: window has not yet been created.\n");
    if (!yes && children) {
        // Only a window has children to draw over; an image keeps its one context.
        auto* window = dynamic_cast<FXWindow*>(drawable);
        auto* gr = window ? static_cast<GrWindow*>(window->id()) : nullptr;
        // For an image, or a window without an id, the present context and the flag stay as they
        // are.
        if (!gr) return;
        drawable->releaseContext(context);
        context = gr->getContextOverChildren();
        children = FALSE;
    } else if (yes && !children) {
        drawable->releaseContext(context);
        context = drawable->getContext();
        children = TRUE;
    }
}

// ---------------------------------------------------------------------------------------------
// The drawing context's own operations

void FXDCWindow::fillRegion(const FXRegion& region) {
    if (context) context->fillRegion(region.grRegion());
}

void FXDCWindow::drawImageRect(const FXRectangle& rectangle, const FXImage* image, FXint sx, FXint sy) {
    check("drawImage");
    const GrImage* gr = gr_image(image);
    if (!gr) fxerror("FXDCWindow::drawImage: illegal image specified.\n");
    // The image pixel (sx, sy) lands on the rectangle's top left corner.
    context->drawImage(gr_rect(rectangle), *gr, sx, sy);
}

// Unlike drawImage(), a missing image or context is skipped without an error.
void FXDCWindow::drawImageBlended(const FXImage* image, FXint dx, FXint dy, const FXuchar options[4]) {
    const GrImage* gr = gr_image(image);
    if (!context || !gr) return;
    context->blendPixels(gr_rect(dx, dy, gr->width, gr->height), gr, 0, 0, blend_params(options));
}

void FXDCWindow::drawImageRectBlended(const FXRectangle& rectangle, const FXImage* image, FXint sx, FXint sy,
                                      const FXuchar options[4]) {
    const GrImage* gr = gr_image(image);
    if (!context || !gr) return;
    context->blendPixels(gr_rect(rectangle), gr, sx, sy, blend_params(options));
}

void FXDCWindow::getClipRegion(FXRegion& region) const {
    if (context) context->getClipRegion(region.grRegion());
}

FXColor FXDCWindow::readPixelDirect(FXint x, FXint y) {
    // The quiet counterpart of readPixel(): without a context the answer is 0, which can also be a
    // real pixel value.
    return context ? context->readPixel(x, y) : 0;
}

// Turns the layer's half-open box back into position and size: x0 = 10 and x1 = 110 give x = 10
// and w = 100. The differences are taken in 64 bits before clamping. Without a context the
// caller's rectangle is untouched.
void FXDCWindow::getClipRectangle(FXRectangle& rectangle) const {
    if (!context) return;
    GrRect box;
    context->getClipBox(box);
    rectangle = FXRectangle{fxclamp16(box.x0), fxclamp16(box.y0), fxclamp16(FXlong(box.x1) - box.x0),
                            fxclamp16(FXlong(box.y1) - box.y0)};
}

void FXDCWindow::setOrigin(FXint x, FXint y) {
    if (context) context->setOrigin(x, y);
}

void FXDCWindow::getOrigin(FXint& x, FXint& y) const {
    // Zeroed first, so the caller gets (0, 0) when there is no context.
    x = y = 0;
    if (context) context->getOrigin(x, y);
}

// Moves relative to the present origin: from (10, 0), a shift of (5, -3) leads to (15, -3).
// Without a context nothing happens.
void FXDCWindow::translateOrigin(FXint dx, FXint dy) {
    FXint x = 0, y = 0;
    getOrigin(x, y);
    setOrigin(GrClampCoord(FXlong(x) + dx), GrClampCoord(FXlong(y) + dy));
}
