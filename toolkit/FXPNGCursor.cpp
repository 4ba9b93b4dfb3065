/*
 * Decodes PNG bytes once, in the constructor, and keeps the pixels in the base cursor's source
 * until create() turns them into a Gr cursor. Constructing needs no open display; create() does,
 * and it does nothing once xid is set. On a shallow screen create() drops the pixels and lets the
 * base class build the stock shape.
 */
#include "toolkit/FXPNGCursor.h"

#include "toolkit/FXApp.h"
#include "toolkit/fxpng.h"
#include "toolkit/fxutils.h"

#include "gr/image.h"
#include "gr/pointer.h"

FXIMPLEMENT(FXPNGCursor, FXCursor, nullptr, 0)

FXPNGCursor::FXPNGCursor() = default;

FXPNGCursor::FXPNGCursor(FXApp* a, const void* png, size_t size, FXStockCursor stock, FXint hx, FXint hy)
    : FXCursor(a, nullptr, nullptr, 0, 0, hx, hy), fallback(stock) {
    FXColor unused = 0;
    FXuchar* pixels = nullptr;
    FXint w = 0, h = 0;
    // The members change only after a successful decode, so a failure leaves no half-set size or
    // ownership.
    if (png && fxdecodePNG(png, size, pixels, unused, w, h)) {
        source = pixels;
        width = w;
        height = h;
        owned = TRUE;
    }
}

void FXPNGCursor::create() {
    if (xid || !app->isDisplayOpen()) return;
    if (app->getVideoDepth() < 5) {
        // Too few colours for the picture: the stock shape stands in for it.
        if (owned) fxfree(&source);
        source = nullptr;
        width = height = 0;
        // The shape has to be set before the base create(), which is left to build the cursor
        // without pixels.
        shape = fallback;
        FXCursor::create();
        return;
    }
    if (!source) fxerror("%s::create: cursor needs source.\n", getClassName());
    if (width > MAX_SIZE || height > MAX_SIZE)
        fxerror("%s::create: cursor exceeds maximum size of 32x32 pixels\n", getClassName());
    auto* image = new GrImage;
    if (!image->create(width, height, GrImageAlpha)) {
        delete image;
        fxerror("%s::create: unable to create cursor.\n", getClassName());
    }
    image->setPixels(source, 4);
    // The Gr cursor takes the image.
    GrCursor* cursor = GrCreateCursor(image, nullptr, hotx, hoty);
    if (!cursor) fxerror("%s::create: unable to create cursor.\n", getClassName());
    xid = cursor;
}
