/*
 * Keeps a shape mask and an etch mask alongside the Gr image of an icon. create makes all three,
 * render fills them from the client pixels, and only then may the pixels be released. destroy
 * frees the masks before the base class frees the image, while detach just forgets the pointers.
 */
#include "toolkit/FXIcon.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXVisual.h"
#include "toolkit/fximagepixels.h"
#include "toolkit/fxutils.h"

#include "gr/image.h"

#include <algorithm>

FXIMPLEMENT(FXIcon, FXImage, nullptr, 0)

FXIcon::FXIcon() = default;

FXIcon::FXIcon(FXApp* a, FXuchar* pix, FXColor clr, FXuint opts, FXint w, FXint h)
    : FXImage(a, pix, opts, w, h), transparent(clr) {}

// Needed although ~FXImage also calls destroy: by then the call reaches only FXImage::destroy,
// which knows nothing of the masks.
FXIcon::~FXIcon() {
    destroy();
}

FXint FXIcon::getFrameHeight() const {
    return options & ICON_STRIP3 ? height / 3 : height;
}

FXColor FXIcon::guessTransparentColor() const {
    if (!pixels || width < 1 || height < 1) return FXRGB(192, 192, 192);
    return fxguesscorners(pixels, width, height, channels);
}

// Overwrites both pointers without freeing them, so they must be null on entry.
FXbool FXIcon::makeMasks() {
    shape = new GrBitmap;
    etch = new GrBitmap;
    return shape->create(width, height) && etch->create(width, height);
}

void FXIcon::create() {
    if (xid || !app->isDisplayOpen()) return;
    if (visual) visual->create();
    if (!makeGrImage() || !makeMasks()) fxerror("%s::create: unable to create icon.\n", getClassName());
    render();
    releasePixelsAfterCreate();
}

void FXIcon::detach() {
    FXImage::detach();
    shape = nullptr;
    etch = nullptr;
}

void FXIcon::destroy() {
    delete shape;
    delete etch;
    shape = nullptr;
    etch = nullptr;
    FXImage::destroy();
}

void FXIcon::render() {
    if (!xid) return;
    if (!shape || !etch) fxerror("%s::render: trying to render icon before it has been created.\n", getClassName());
    if (width < 1 || height < 1) fxerror("%s::render: illegal icon size %dx%d.\n", getClassName(), width, height);
    FXImage::render();
    if (!pixels) return;
    FXuchar* bits = nullptr;
    // One buffer serves both masks in turn, so the shape bits are handed over before fxetchmask
    // overwrites them. A 16 x 16 icon needs 2 x 16 = 32 bytes.
    if (!fxmalloc(&bits, fxmaskbytes(width, height))) fxerror("%s::render: unable to render icon.\n", getClassName());
    if (options & IMAGE_OPAQUE)
        std::fill(bits, bits + fxmaskbytes(width, height), FXuchar(0));
    else
        fxshapemask(bits, pixels, width, height, channels, (options & IMAGE_ALPHA) != 0, transparent);
    shape->setBits(bits);
    fxetchmask(bits, pixels, width, height, channels);
    etch->setBits(bits);
    fxfree(&bits);
}

void FXIcon::resize(FXint w, FXint h) {
    w = w < 1 ? 1 : w;
    h = h < 1 ? 1 : h;
    if (w == width && h == height) return;
    const bool created = xid != nullptr && !(options & ICON_ADOPTED);
    // With the handle gone, FXImage::resize changes only the size and the pixels; the Gr image and
    // masks are then made at the new size and stay unfilled until render.
    if (created) destroy();
    FXImage::resize(w, h);
    if (created && (!makeGrImage() || !makeMasks())) fxerror("%s::resize: unable to resize icon.\n", getClassName());
}

void FXIcon::adoptGrImage(GrImage* image) {
    if (!image) return;
    if (xid) destroy();
    options |= ICON_ADOPTED;
    xid = image;
}
