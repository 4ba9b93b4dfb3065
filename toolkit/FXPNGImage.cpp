/*
 * Moves PNG data between streams and the pixel buffers of images and icons. Both classes share two
 * helpers: load_png() swaps the old buffer for a decoded one and save_png() encodes the current
 * one, and both report failure through the stream's error state. The byte constructors wrap the
 * caller's memory in a stream and go through the same loadPixels() as any other load.
 */
#include "toolkit/FXPNGImage.h"

#include "toolkit/FXStream.h"
#include "toolkit/fxpng.h"
#include "toolkit/fxutils.h"

FXIMPLEMENT(FXPNGImage, FXImage, nullptr, 0)
FXIMPLEMENT(FXPNGIcon, FXIcon, nullptr, 0)

namespace {

// A stream that loads exactly the caller's bytes (it only reads them).
void open_bytes(FXMemoryStream& store, const void* png, size_t size) {
    store.open(FXStreamLoad, static_cast<FXuchar*>(const_cast<void*>(png)), size);
}

// Replaces an image's pixels by the picture the stream holds: 4 channels, owned by the image. On
// failure the image has no pixels and the stream says why.
bool load_png(FXStream& store, FXuchar*& pixels, FXuint& options, FXint& channels, FXint& width, FXint& height,
              FXColor& decoder_colour) {
    // The old buffer is freed only if the image owns it. Pointer and flag are then cleared
    // together before decoding, so a failed load cannot leave IMAGE_OWNED set over a buffer that
    // is gone.
    if (options & IMAGE_OWNED) fxfree(&pixels);
    pixels = nullptr;
    options &= ~IMAGE_OWNED;
    if (!fxloadPNG(store, pixels, decoder_colour, width, height)) {
        store.setError(FXStreamFormat);
        return false;
    }
    channels = 4;
    options |= IMAGE_OWNED;
    return true;
}

void save_png(FXStream& store, const FXuchar* pixels, FXint channels, FXColor colour, FXint width, FXint height) {
    // Pixels without 4 channels never reach the encoder; they give the same stream error as a
    // failed encode.
    if (channels != 4 || !fxsavePNG(store, pixels, colour, width, height)) store.setError(FXStreamFull);
}

} // namespace

// ---- FXPNGImage ----

FXPNGImage::FXPNGImage() = default;

FXPNGImage::FXPNGImage(FXApp* a, const void* png, size_t size, FXuint opts, FXint w, FXint h)
    : FXImage(a, nullptr, opts | IMAGE_ALPHA, w, h) {
    if (png) {
        FXMemoryStream store;
        open_bytes(store, png, size);
        loadPixels(store);
    }
    // This overwrites the flags loadPixels() left, so IMAGE_OWNED must be put back or the decoded
    // buffer would no longer count as the image's own.
    options = opts | IMAGE_OWNED;
}

void FXPNGImage::savePixels(FXStream& store) const {
    save_png(store, pixels, channels, FXRGB(192, 192, 192), width, height);
}

void FXPNGImage::loadPixels(FXStream& store) {
    FXColor unused = 0;
    load_png(store, pixels, options, channels, width, height, unused);
}

// ---- FXPNGIcon ----

FXPNGIcon::FXPNGIcon() = default;

FXPNGIcon::FXPNGIcon(FXApp* a, const void* png, size_t size, FXColor clr, FXuint opts, FXint w, FXint h)
    : FXIcon(a, nullptr, clr, opts | IMAGE_ALPHA, w, h) {
    if (!png) return;
    FXMemoryStream store;
    open_bytes(store, png, size);
    loadPixels(store);
}

void FXPNGIcon::savePixels(FXStream& store) const {
    save_png(store, pixels, channels, transparent, width, height);
}

void FXPNGIcon::loadPixels(FXStream& store) {
    FXColor decoder_colour = 0;
    // After a failed load there are no pixels to guess from, so the transparent colour stays as it
    // was.
    if (!load_png(store, pixels, options, channels, width, height, decoder_colour)) return;
    if (!(options & IMAGE_ALPHACOLOR)) transparent = decoder_colour;
    // The guess comes last and reads the new pixels; with both flags set it wins over the kept
    // colour.
    if (options & IMAGE_ALPHAGUESS) transparent = guessTransparentColor();
}
