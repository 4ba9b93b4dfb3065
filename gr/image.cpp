// Images, bitmaps and the image format the display chose.
#include "gr/image.h"

#include "gr/image_context.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Sizes, allocates and frees the buffers of images and one-bit bitmaps, and holds the one pixel
// format shared by the whole program. GrSetImageFormat replaces the factory and the byte count
// together. An image copies the byte count when it is created or wrapped, but createContext()
// reads the factory at the time of the call. An image without RGBA storage whose pixels have
// another byte width than the new format therefore gets no context after a change.
struct ImageFormat {
    int bytes_per_pixel = 4;
    GrImageContextFactory factory = GrCreateImageContext32;
} g_format;

} // namespace

bool GrBufferSize(int w, int h, std::size_t n, std::size_t& size) {
    size = 0;
    if (w < 1 || h < 1) return false;
    const std::size_t max = GrMaxBufferBytes;
    // Dividing the limit instead of multiplying the sides keeps the test itself from overflowing.
    // 20000 x 20000 passes here with 400000000 pixels, but at n = 4 the next test allows only
    // 268435456 and refuses it.
    if (std::size_t(w) > max / std::size_t(h)) return false;
    std::size_t pixels = std::size_t(w) * std::size_t(h);
    if (n && pixels > max / n) return false;
    size = pixels * n;
    return true;
}

GrImageContextFactory GrImageContextFactoryFor(int bits_per_pixel) {
    switch (bits_per_pixel) {
    case 4:
        return GrCreateImageContext4;
    case 8:
        return GrCreateImageContext8;
    case 15:
        return GrCreateImageContext15;
    case 16:
        return GrCreateImageContext16;
    case 24:
        return GrCreateImageContext24;
    case 32:
        return GrCreateImageContext32;
    default:
        return nullptr;
    }
}

bool GrSetImageFormat(int bits_per_pixel) {
    GrImageContextFactory factory = GrImageContextFactoryFor(bits_per_pixel);
    if (!factory) return false;
    g_format.factory = factory;
    // Rounds up to whole bytes: 15 gives 22 / 8 = 2, and 24 gives 31 / 8 = 3.
    g_format.bytes_per_pixel = bits_per_pixel <= 8 ? 1 : (bits_per_pixel + 7) / 8;
    return true;
}

int GrImageBytesPerPixel() {
    return g_format.bytes_per_pixel;
}

// ---- images ----

int GrImage::bytesPerPixel() const {
    return rgba() ? 4 : bytes_per_pixel_;
}

bool GrImage::create(int w, int h, uint32_t opts) {
    release();
    // Must precede the size computation: bytesPerPixel() reads the stored options and answers 4
    // only once the storage bit is set.
    if (opts & GrImageAlpha) opts |= GrImageRGBAStorage;
    width = w;
    height = h;
    options = opts;
    bytes_per_pixel_ = g_format.bytes_per_pixel;
    owned_ = true;
    if (w < 1 || h < 1) return true; // an empty image has no buffers
    std::size_t pixel_bytes = 0, alpha_bytes = 0;
    if (!GrBufferSize(w, h, std::size_t(bytesPerPixel()), pixel_bytes) ||
        !GrBufferSize(w, h, 1, alpha_bytes)) {
        width = height = 0;
        return false;
    }
    const bool want_pixels = (opts & (GrImageAlpha | GrImageAlphaOnly)) != (GrImageAlpha | GrImageAlphaOnly);
    if (want_pixels) pixels = static_cast<uint8_t*>(std::calloc(pixel_bytes, 1));
    // The alpha plane starts cleared: a fresh image is transparent, not whatever memory held.
    if (opts & GrImageAlpha) alpha = static_cast<uint8_t*>(std::calloc(alpha_bytes, 1));
    // Either allocation may have failed alone; release() frees the other, since owned_ is already
    // true.
    if ((want_pixels && !pixels) || ((opts & GrImageAlpha) && !alpha)) {
        release();
        width = height = 0;
        return false;
    }
    return true;
}

void GrImage::wrap(int w, int h, uint8_t* pix, uint8_t* alpha_plane, uint32_t opts) {
    // Runs before owned_ changes, because that flag still says whether the old buffers are to be
    // freed.
    release();
    if (opts & GrImageAlpha) opts |= GrImageRGBAStorage;
    width = w;
    height = h;
    options = opts;
    pixels = pix;
    alpha = alpha_plane;
    bytes_per_pixel_ = g_format.bytes_per_pixel;
    owned_ = false;
}

void GrImage::detach() {
    pixels = nullptr;
    alpha = nullptr;
}

void GrImage::release() {
    if (owned_) {
        std::free(pixels);
        std::free(alpha);
    }
    pixels = nullptr;
    alpha = nullptr;
}

GrContextI* GrImage::createContext() {
    return g_format.factory(*this);
}

void GrImage::setPixels(const uint8_t* rgba_bytes, int step) {
    std::unique_ptr<GrContextI> context(createContext());
    if (context) context->importRGBA(rgba_bytes, step);
}

void GrImage::getPixels(uint8_t* out, int step) {
    std::unique_ptr<GrContextI> context(createContext());
    if (context) context->exportPixels(out, step);
}

void GrImage::setOptions(uint32_t opts) {
    // The other bits describe how the buffers were laid out at creation, so changing them here
    // would make bytesPerPixel() disagree with the memory.
    const uint32_t mask = GrImageNearest | GrImageOpaque;
    options = (options & ~mask) | (opts & mask);
}

// ---- bitmaps ----

bool GrBitmap::create(int w, int h) {
    release();
    width = height = 0;
    if (w < 1 || h < 1) return false;
    std::size_t size = 0;
    // Rows of (w + 7) / 8 bytes and 3 spare bytes, so that 32-bit reads of the last bits stay inside.
    if (!GrBufferSize((w - 1) / 8 + 1, h, 1, size)) return false;
    bits = static_cast<uint8_t*>(std::calloc(size + 3, 1));
    if (!bits) return false;
    width = w;
    height = h;
    return true;
}

void GrBitmap::release() {
    std::free(bits);
    bits = nullptr;
}

void GrBitmap::setBits(const uint8_t* bytes) {
    // The caller must supply every row in full; the spare bytes are not written.
    if (bits && bytes) std::memcpy(bits, bytes, rowBytes() * std::size_t(height));
}
