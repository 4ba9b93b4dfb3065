// The drawing interface of the graphics layer. Everything the layer draws, on the screen or into an
// off-screen image, goes through GrContext; image contexts add the GrContextI operations. A drawing
// looks the same on the screen and in an image of the same pixel format.
//
// Every context has a base clip (the area it may ever touch), a base offset, an origin (base offset
// plus the last setOrigin; drawing coordinates are relative to it), a clip (the last region set,
// moved by the origin and cut to the base clip), foreground and background pixels (initially 0 and
// all ones), an 8x8 stipple (initially solid) with a transparent flag, and a raster function
// (4 = copy, every other value inverts).
//
// Colour words are 0xAABBGGRR: red in the low byte; the colour conversions ignore the top byte.
//
// Stipple rule: a pixel at (x, y) in surface coordinates takes stipple bit (row y mod 8, bit x mod 8).
// Copy: bit 1 writes the foreground, bit 0 the background unless the stipple is transparent.
// Invert: bit 1 inverts the pixel, bit 0 too unless the stipple is transparent.
#pragma once

#include "gr/region.h"

#include <cstdint>

class GrImage;
class GrBitmap;
struct GrFontHandle; // filled by the font code; text draws nothing until a font is chosen

// The parameter record of the blend operations.
struct GrBlendParams {
    uint8_t overDestination = 1; // 1: blend over the pixels there; 0: over the background colour
    uint8_t dither = 0;          // spread rounding errors (formats below 8 bits a channel)
    uint8_t constantAlpha = 0;   // 1: `alpha` for every pixel, the source multiplied by it
    uint8_t alpha = 255;
};

constexpr int GrFunctionCopy = 4;

class GrContext {
public:
    virtual ~GrContext() = default;

    virtual void setClipRegion(const GrRegion& region) = 0;
    virtual void getClipRegion(GrRegion& region) const = 0;
    virtual void resetClip() = 0;
    virtual void getClipBox(GrRect& box) const = 0;
    virtual void setOrigin(int x, int y) = 0;
    virtual void getOrigin(int& x, int& y) const = 0;
    virtual void setBackground(uint32_t color) = 0;
    virtual void setForeground(uint32_t color) = 0;
    // Row i of the stored stipple = pattern row (i - dy) mod 8 rotated left by dx mod 8 bits.
    virtual void setStipple(const uint8_t pattern[8], int dx, int dy, bool transparent) = 0;
    virtual void setFunction(int function) = 0;
    virtual int getFunction() const = 0;
    // The colour word of the pixel; 0 outside the clip.
    virtual uint32_t readPixel(int x, int y) = 0;
    virtual void drawPoint(int x, int y) = 0;
    virtual void fillRegion(const GrRegion& region) = 0;
    // The foreground over the region's bounding box at a constant opacity.
    virtual void blendRectangle(const GrRegion& region, int opacity) = 0;
    // A one-pixel line including both end points.
    virtual void drawLine(int x0, int y0, int x1, int y1) = 0;
    // Elliptic arcs in the box (x, y, w, h); angles in 64ths of a degree, counter-clockwise from
    // three o'clock.
    virtual void drawArc(int x, int y, int w, int h, int start, int extent) = 0;
    virtual void fillArc(int x, int y, int w, int h, int start, int extent) = 0;
    // A convex polygon of `count` (x, y) pairs; nothing below 3 points.
    virtual void fillPolygon(const int16_t* points, int count) = 0;
    virtual void drawText8(int x, int y, const uint8_t* text, int count, const GrFontHandle* font,
                           bool transparent) = 0;
    virtual void drawText16(int x, int y, const uint16_t* text, int count, const GrFontHandle* font,
                            bool transparent) = 0;
    // Set bits in the foreground, clear bits in the background; stipple and function ignored.
    virtual void drawBitmap(int x, int y, const GrBitmap& bitmap) = 0;
    // Set bits through the stipple rule; clear bits leave the pixel.
    virtual void drawBitmapStippled(int x, int y, const GrBitmap& bitmap) = 0;

    // Rectangle operations: context pixel (x, y) of `rect` corresponds to image pixel
    // (sx + x - rect.x0, sy + y - rect.y0). These move the rectangle by the origin and work inside
    // the clip; the put/get forms below ignore origin and clip.
    virtual void drawImageMasked(const GrRect& rect, const GrImage& image, const GrBitmap& mask, int sx,
                                 int sy) = 0;
    virtual void drawImage(const GrRect& rect, const GrImage& image, int sx, int sy) = 0;
    // `image` may be null: the foreground is the source colour (constant alpha needed).
    virtual void blendPixels(const GrRect& rect, const GrImage* image, int sx, int sy,
                             const GrBlendParams& params) = 0;
    virtual void readImage(const GrRect& rect, GrImage& image, int sx, int sy) = 0;

    // Raw transfers for the software pointer: surface coordinates, no origin, clip or guard.
    virtual void putMaskedImage(const GrRect& rect, const GrImage& image, const GrBitmap& mask, int sx,
                                int sy) = 0;
    virtual void putImage(const GrRect& rect, const GrImage& image, int sx, int sy) = 0;
    virtual void putBlendedImage(const GrRect& rect, const GrImage& image, int sx, int sy,
                                 const GrBlendParams& params) = 0;
    virtual void getImage(const GrRect& rect, GrImage& image, int sx, int sy) = 0;
};

// The operations only image contexts have.
class GrContextI : public GrContext {
public:
    // Fills the whole image from R, G, B, A bytes `step` bytes apart (the alpha byte is read only
    // when step is 4 or more); nearest colours, or dithered when the image lacks option 4.
    virtual void importRGBA(const uint8_t* pixels, int step) = 0;
    // Error-diffusion import; with a mask only pixels whose mask byte is 0xFF are written.
    virtual void importDithered(const uint8_t* pixels, const uint8_t* mask, int step) = 0;
    // Every pixel as a colour word (top byte 0), `step` bytes apart; the last pixel writes only
    // red, green and blue, so packed 3-byte output never runs past its end.
    virtual void exportPixels(uint8_t* out, int step) = 0;
    virtual void setImageOrigin(int x, int y) = 0;
    virtual void setImageClip(const GrRegion& region) = 0;
};
