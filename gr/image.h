// Images and bitmaps of the graphics layer. An image holds pixels in the screen's format or in
// 4-byte RGBA storage (colour words, premultiplied by the alpha plane when there is one); a bitmap
// holds one bit per pixel, for masks. Buffer sizes are computed with overflow checks: an image or
// bitmap that cannot be held gets no buffer at all.
#pragma once

#include <cstddef>
#include <cstdint>

class GrContextI;

// Image option bits.
constexpr uint32_t GrImageNearest = 0x4;    // import without dithering; drawImage blends without
constexpr uint32_t GrImageAlpha = 0x8;      // RGBA storage and an alpha plane
constexpr uint32_t GrImageOpaque = 0x10;    // drawImage blends over the background colour
constexpr uint32_t GrImageAlphaOnly = 0x20; // with GrImageAlpha: no pixel buffer, only the alpha plane
constexpr uint32_t GrImageRGBAStorage = 0x10000;

class GrImage {
public:
    int width = 0, height = 0;
    uint32_t options = 0;
    uint8_t* pixels = nullptr;
    uint8_t* alpha = nullptr;

    GrImage() = default;
    ~GrImage() { release(); }
    GrImage(const GrImage&) = delete;
    GrImage& operator=(const GrImage&) = delete;

    // Makes zero-filled pixels in the current pixel format (4 bytes for RGBA storage) and, with
    // option 8, a cleared alpha plane. False when the sizes cannot be held (no buffers then).
    bool create(int w, int h, uint32_t opts);
    // Borrows existing memory without owning it (text drawing lends a glyph as an alpha plane);
    // detach() before the image goes.
    void wrap(int w, int h, uint8_t* pix, uint8_t* alpha_plane, uint32_t opts);
    void detach();
    void release();

    // RGBA bytes `step` apart into the image, and the image back as colour words.
    void setPixels(const uint8_t* rgba, int step);
    void getPixels(uint8_t* out, int step);
    GrContextI* createContext();
    // Replaces only the option bits 0x4 and 0x10.
    void setOptions(uint32_t opts);

    bool rgba() const { return options & GrImageRGBAStorage; }
    int bytesPerPixel() const;
    // Bytes of one row and of the whole pixel buffer (0 when there is none).
    std::size_t rowBytes() const { return std::size_t(width) * std::size_t(bytesPerPixel()); }

private:
    bool owned_ = false;
    int bytes_per_pixel_ = 0;
};

class GrBitmap {
public:
    int width = 0, height = 0;
    uint8_t* bits = nullptr;

    GrBitmap() = default;
    ~GrBitmap() { release(); }
    GrBitmap(const GrBitmap&) = delete;
    GrBitmap& operator=(const GrBitmap&) = delete;

    // Rows of (width + 7) / 8 cleared bytes, and 3 spare bytes; size 0 when it cannot be held.
    bool create(int w, int h);
    void release();
    // Copies height x rowBytes() bytes in.
    void setBits(const uint8_t* bytes);
    std::size_t rowBytes() const { return std::size_t((width + 7) / 8); }
    bool bit(int x, int y) const {
        return bits[std::size_t(y) * rowBytes() + std::size_t(x / 8)] >> (x % 8) & 1;
    }
};

// The pixel format of images made without RGBA storage, chosen by the display for its screen:
// bits per pixel 4 (16 VGA colours in one byte), 8 (colour cube), 15, 16, 24 or 32.
using GrImageContextFactory = GrContextI* (*)(GrImage&);
bool GrSetImageFormat(int bits_per_pixel);
int GrImageBytesPerPixel();
GrImageContextFactory GrImageContextFactoryFor(int bits_per_pixel);

// No image or bitmap buffer is larger than this: the screen itself is a few megabytes, and a size
// read from elsewhere must not ask for the whole address space.
constexpr std::size_t GrMaxBufferBytes = std::size_t(1) << 30;

// w x h x n with overflow checks; false when the product is above GrMaxBufferBytes.
bool GrBufferSize(int w, int h, std::size_t n, std::size_t& size);
