/*
 * Keeps a picture's client pixels and its Gr image in step. Each transform builds a new buffer
 * from the old pixels while the old size still holds, then resizes, puts the new buffer in place
 * and calls render. resize and render are virtual, so an icon's masks follow the same path. The
 * IMAGE_OWNED bit decides whether a buffer is freed, and it must change together with the pixels
 * pointer.
 */
#include "toolkit/FXImage.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXVisual.h"
#include "toolkit/fximagepixels.h"
#include "toolkit/fxutils.h"

#include "gr/context.h"
#include "gr/image.h"

#include <cstring>

FXIMPLEMENT(FXImage, FXDrawable, nullptr, 0)

namespace {

// The option bits the graphics layer knows; the others are the toolkit's own and mean something
// else to it (0x20 would ask for an image without colour pixels).
constexpr FXuint gr_option_mask = IMAGE_NEAREST | IMAGE_ALPHA | IMAGE_OPAQUE;

// A new buffer of w x h x channels bytes; null when it cannot be held or allocated.
FXuchar* new_pixels(FXint w, FXint h, FXint channels, bool zeroed) {
    // fxpixelbytes works out the size first, so a picture it refuses never reaches the allocator.
    // The caller owns the result and must handle null.
    size_t bytes = 0;
    FXuchar* p = nullptr;
    if (!fxpixelbytes(w, h, channels, bytes)) return nullptr;
    if (!(zeroed ? fxcalloc(&p, bytes) : fxmalloc(&p, bytes))) return nullptr;
    return p;
}

} // namespace

FXImage::FXImage() {
    // Made by the class factory for loading: no pixels, options 0, channels 4.
}

FXImage::FXImage(FXApp* a, FXuchar* pix, FXuint opts, FXint w, FXint h)
    : FXDrawable(a, w, h), pixels(pix), options(opts), channels(opts & IMAGE_ALPHA ? 4 : 3) {
    if (a) visual = a->getDefaultVisual();
    // Uses the members rather than w and h because FXDrawable has already raised them to at least
    // 1: 0 x 5 with 3 channels becomes 1 x 5 and takes 15 bytes.
    if (!pixels && (options & IMAGE_OWNED)) {
        pixels = new_pixels(width, height, channels, true);
        if (!pixels) fxerror("%s::FXImage: unable to allocate %dx%d image.\n", getClassName(), width, height);
    }
}

FXImage::~FXImage() {
    destroy();
    if (options & IMAGE_OWNED) fxfree(&pixels);
    pixels = nullptr;
}

// The new buffer must not be the one already held, which is freed first when it is owned.
void FXImage::takePixels(FXuchar* pix) {
    if (options & IMAGE_OWNED) fxfree(&pixels);
    pixels = pix;
    options |= IMAGE_OWNED;
}

// A buffer the image does not own stays attached, so later transforms still have pixels to work
// on.
void FXImage::releasePixelsAfterCreate() {
    if (!(options & IMAGE_KEEP) && (options & IMAGE_OWNED)) {
        fxfree(&pixels);
        options &= ~IMAGE_OWNED;
    }
}

// The sums are made in long long so that they cannot overflow: x = 2147483647 with w = 1 gives
// 2147483648, which exceeds the width and is refused.
FXbool FXImage::inside(FXint x, FXint y, FXint w, FXint h) const {
    return x >= 0 && y >= 0 && w >= 0 && h >= 0 && (long long)x + w <= width && (long long)y + h <= height;
}

void FXImage::setOptions(FXuint opts) {
    // Ownership follows the current buffer, so the caller's IMAGE_OWNED bit is replaced by the
    // present one.
    opts = (opts & ~IMAGE_OWNED) | (options & IMAGE_OWNED);
    if (opts == options) return;
    const FXint want = opts & IMAGE_ALPHA ? 4 : 3;
    if (((opts ^ options) & IMAGE_ALPHA) && want != channels) {
        if (pixels) {
            FXuchar* converted = new_pixels(width, height, want, false);
            if (!converted) fxerror("%s::setOptions: unable to convert image.\n", getClassName());
            const size_t n = size_t(width) * size_t(height);
            for (size_t i = 0; i < n; ++i) {
                // Red, green and blue are copied as they are; going to 4 channels adds an opaque
                // alpha, going to 3 drops it.
                std::memcpy(converted + i * size_t(want), pixels + i * size_t(channels), 3);
                if (want == 4) converted[i * 4 + 3] = 255;
            }
            takePixels(converted);
            // takePixels set the bit in options, which is overwritten by opts below; without this
            // line the new buffer would never be freed.
            opts |= IMAGE_OWNED;
        }
        channels = want;
    }
    options = opts;
    if (getGrImage()) getGrImage()->setOptions(options);
}

FXColor FXImage::getPixel(FXint x, FXint y) const {
    if (!pixels || !inside(x, y, 1, 1)) return 0;
    // Rows are packed without padding: with width 10 and 3 channels, (3, 2) starts at byte (2 * 10
    // + 3) * 3 = 69.
    const FXuchar* p = pixels + (size_t(y) * size_t(width) + size_t(x)) * size_t(channels);
    return channels == 4 ? FXRGBA(p[0], p[1], p[2], p[3]) : FXRGB(p[0], p[1], p[2]);
}

// Changes the client pixels only; the Gr image shows the new colour after the next render.
void FXImage::setPixel(FXint x, FXint y, FXColor color) {
    if (!pixels || !inside(x, y, 1, 1)) return;
    FXuchar* p = pixels + (size_t(y) * size_t(width) + size_t(x)) * size_t(channels);
    p[0] = FXuchar(FXREDVAL(color));
    p[1] = FXuchar(FXGREENVAL(color));
    p[2] = FXuchar(FXBLUEVAL(color));
    if (channels == 4) p[3] = FXuchar(FXALPHAVAL(color));
}

// xid is set only on success, so a failure leaves the object not created. An earlier handle would
// be overwritten without being freed, so there must be none.
FXbool FXImage::makeGrImage() {
    auto* image = new GrImage;
    if (!image->create(width, height, options & gr_option_mask)) {
        delete image;
        return FALSE;
    }
    xid = image;
    return TRUE;
}

void FXImage::create() {
    if (xid) return;
    if (!app->isDisplayOpen())
        fxerror("%s::create: trying to create image before opening display.\n", getClassName());
    if (visual) visual->create();
    if (!makeGrImage()) fxerror("%s::create: unable to create image.\n", getClassName());
    // Must come before the release below, which may free the pixels it copies.
    render();
    releasePixelsAfterCreate();
}

void FXImage::detach() {
    if (visual) visual->detach();
    xid = nullptr;
}

void FXImage::destroy() {
    delete getGrImage();
    xid = nullptr;
}

// Each call makes a new context. Hand it back to releaseContext while the Gr image still exists,
// since it is deleted only then.
GrContext* FXImage::getContext() {
    return getGrImage() ? getGrImage()->createContext() : nullptr;
}

void FXImage::releaseContext(GrContext* context) {
    if (getGrImage() && context) delete context;
}

void FXImage::resize(FXint w, FXint h) {
    w = w < 1 ? 1 : w;
    h = h < 1 ? 1 : h;
    if (w == width && h == height) return;
    FXuchar* resized = nullptr;
    if (pixels) {
        resized = new_pixels(w, h, channels, false);
        if (!resized) fxerror("%s::resize: unable to resize image.\n", getClassName());
    }
    // The replacement is made before the old Gr image is deleted. Its size comes from w and h,
    // because the members are updated last.
    if (getGrImage()) {
        auto* image = new GrImage;
        if (!image->create(w, h, options & gr_option_mask)) fxerror("%s::resize: unable to resize image.\n", getClassName());
        delete getGrImage();
        xid = image;
    }
    if (resized) takePixels(resized);
    width = w;
    height = h;
}

void FXImage::restore() {}

void FXImage::render() {
    GrImage* image = getGrImage();
    if (!image) return;
    if (width < 1 || height < 1) fxerror("%s::render: illegal image size %dx%d.\n", getClassName(), width, height);
    if (pixels) image->setPixels(pixels, channels);
}

void FXImage::scale(FXint w, FXint h) {
    w = w < 1 ? 1 : w;
    h = h < 1 ? 1 : h;
    if (w == width && h == height) return;
    if (!pixels) {
        resize(w, h);
        return;
    }
    FXuchar* scaled = new_pixels(w, h, channels, false);
    if (!scaled) fxerror("%s::scale: unable to scale image.\n", getClassName());
    fxscalepixels(scaled, w, h, pixels, width, height, channels);
    // The size is known to differ here, so resize replaces pixels with a w x h buffer that the
    // scaled bytes fit exactly.
    resize(w, h);
    std::memcpy(pixels, scaled, size_t(w) * size_t(h) * size_t(channels));
    fxfree(&scaled);
    render();
}

void FXImage::mirror(FXbool horizontal, FXbool vertical) {
    if ((!horizontal && !vertical) || !pixels) return;
    FXuchar* mirrored = new_pixels(width, height, channels, false);
    if (!mirrored) fxerror("%s::mirror: unable to mirror image.\n", getClassName());
    fxmirrorpixels(mirrored, pixels, width, height, channels, horizontal, vertical);
    takePixels(mirrored);
    render();
}

void FXImage::rotate(FXint degrees) {
    // Brings nearby angles into one turn: -90 becomes 270 and 450 becomes 90.
    const FXint d = (degrees + 360) % 360;
    if (d == 0) return;
    if (d != 90 && d != 180 && d != 270) {
        fxwarning("%s::rotate: rotation by %d degrees not implemented.\n", getClassName(), d);
        return;
    }
    const FXint w = d == 180 ? width : height, h = d == 180 ? height : width;
    if (!pixels) {
        resize(w, h);
        return;
    }
    FXuchar* turned = new_pixels(w, h, channels, false);
    if (!turned) fxerror("%s::rotate: unable to rotate image.\n", getClassName());
    fxrotatepixels(turned, pixels, width, height, channels, d);
    // A square picture keeps its size and resize returns at once; takePixels swaps the buffer in
    // either case.
    resize(w, h);
    takePixels(turned);
    render();
}

void FXImage::crop(FXint x, FXint y, FXint w, FXint h) {
    w = w < 1 ? 1 : w;
    h = h < 1 ? 1 : h;
    // Checked after the sizes are raised to 1, so an empty block at x = width is refused too.
    if (!inside(x, y, w, h)) fxerror("%s::crop: rectangle outside of image.\n", getClassName());
    if (!pixels) {
        resize(w, h);
        return;
    }
    FXuchar* block = new_pixels(w, h, channels, false);
    if (!block) fxerror("%s::crop: unable to crop image.\n", getClassName());
    // The current width is the row length of the source, so the block is copied before resize
    // changes it.
    fxcroppixels(block, w, h, pixels, width, x, y, channels);
    resize(w, h);
    takePixels(block);
    render();
}

void FXImage::savePixels(FXStream& store) const {
    store.save(pixels, FXuint(size_t(width) * size_t(height) * size_t(channels)));
}

void FXImage::loadPixels(FXStream& store) {
    size_t bytes = 0;
    if (options & IMAGE_OWNED) fxfree(&pixels);
    pixels = nullptr;
    // Clearing the bit stops takePixels from freeing the old buffer a second time.
    options &= ~IMAGE_OWNED;
    // The size comes from the stream: it must be a picture we can hold and the bytes must be there.
    if (!fxpixelbytes(width, height, channels, bytes) || bytes > 0xFFFFFFFFu || !store.loadable(bytes, 1)) {
        store.setError(FXStreamFormat);
        return;
    }
    FXuchar* loaded = nullptr;
    if (!fxmalloc(&loaded, bytes)) {
        store.setError(FXStreamAlloc);
        return;
    }
    store.load(loaded, FXuint(bytes));
    takePixels(loaded);
}

// A byte of 1 or 0 after the channel count tells load whether pixel data follows.
void FXImage::save(FXStream& store) const {
    FXDrawable::save(store);
    store << options << channels;
    store << FXuchar(pixels ? 1 : 0);
    if (pixels) savePixels(store);
}

void FXImage::load(FXStream& store) {
    FXuchar has_pixels = 0;
    // The old buffer goes first, because reading options from the stream would lose the bit that
    // says who owns it.
    if (options & IMAGE_OWNED) fxfree(&pixels);
    pixels = nullptr;
    FXDrawable::load(store);
    store >> options >> channels;
    if (channels != 3 && channels != 4) {
        // Falls back to a valid count so that the object stays usable after the error; its pixels
        // are null by now.
        channels = 4;
        store.setError(FXStreamFormat);
        return;
    }
    // The buffer is not there yet: ownership is decided by loadPixels.
    options &= ~IMAGE_OWNED;
    store >> has_pixels;
    if (has_pixels) loadPixels(store);
}
