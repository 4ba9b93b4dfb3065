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
    options = opts | IMAGE_OWNED;
}

void FXPNGImage::savePixels(FXStream& store) const {
    if (channels != 4 || !fxsavePNG(store, pixels, FXRGB(192, 192, 192), width, height))
        store.setError(FXStreamFull);
}

void FXPNGImage::loadPixels(FXStream& store) {
    FXColor unused = 0;
    if (options & IMAGE_OWNED) fxfree(&pixels);
    pixels = nullptr;
    FXuchar* decoded = nullptr;
    if (!fxloadPNG(store, decoded, unused, width, height)) {
        store.setError(FXStreamFormat);
        return;
    }
    channels = 4;
    takePixels(decoded);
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
    if (channels != 4 || !fxsavePNG(store, pixels, transparent, width, height)) store.setError(FXStreamFull);
}

void FXPNGIcon::loadPixels(FXStream& store) {
    FXColor decoder_colour = 0;
    if (options & IMAGE_OWNED) fxfree(&pixels);
    pixels = nullptr;
    FXuchar* decoded = nullptr;
    if (!fxloadPNG(store, decoded, decoder_colour, width, height)) {
        store.setError(FXStreamFormat);
        return;
    }
    channels = 4;
    takePixels(decoded);
    if (!(options & IMAGE_ALPHACOLOR)) transparent = decoder_colour;
    if (options & IMAGE_ALPHAGUESS) transparent = guessTransparentColor();
}
