// The drawing operations, written once for every pixel format. GrGenericContextBase holds what does
// not depend on colours (fills, lines, arcs, polygons, bitmaps, image copies); GrGenericContext adds
// the colour policy (colour conversion, reading pixels, blending, import and export). Both sit on a
// surface (GrGenericSurface) over a base that keeps the clip, origin and stipple, so the screen
// contexts can share them with the image contexts. Included by image_context.h.
#pragma once

#include "gr/ellipse.h"
#include "gr/font.h"
#include "gr/image.h"
#include "gr/pixel_format.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

template <class Surf> class GrGenericContextBase : public Surf {
public:
    using Surf::Surf;
    using S = typename Surf::Surface;

    void getClipBox(GrRect& box) const override;
    void setFunction(int function) override { function_ = function; }
    int getFunction() const override { return function_; }
    void drawPoint(int x, int y) override;
    void fillRegion(const GrRegion& region) override;
    void blendRectangle(const GrRegion& region, int opacity) override;
    void drawLine(int x0, int y0, int x1, int y1) override;
    void drawArc(int x, int y, int w, int h, int start, int extent) override;
    void fillArc(int x, int y, int w, int h, int start, int extent) override;
    void fillPolygon(const int16_t* points, int count) override;
    void drawText8(int x, int y, const uint8_t* text, int count, const GrFontHandle* font,
                   bool transparent) override {
        drawUnits(x, y, text, count, font, transparent);
    }
    void drawText16(int x, int y, const uint16_t* text, int count, const GrFontHandle* font,
                    bool transparent) override {
        drawUnits(x, y, text, count, font, transparent);
    }
    void drawBitmap(int x, int y, const GrBitmap& bitmap) override;
    void drawBitmapStippled(int x, int y, const GrBitmap& bitmap) override;
    void drawImageMasked(const GrRect& rect, const GrImage& image, const GrBitmap& mask, int sx,
                         int sy) override;
    void drawImage(const GrRect& rect, const GrImage& image, int sx, int sy) override;
    void readImage(const GrRect& rect, GrImage& image, int sx, int sy) override;
    void putMaskedImage(const GrRect& rect, const GrImage& image, const GrBitmap& mask, int sx,
                        int sy) override;
    void putImage(const GrRect& rect, const GrImage& image, int sx, int sy) override;
    void getImage(const GrRect& rect, GrImage& image, int sx, int sy) override;

protected:
    // The stipple rule over one pixel and over a span [x0, x1) of row y (surface coordinates).
    void rulePoint(int x, int y);
    void ruleSpan(int y, int x0, int x1);
    void ruleRegion(const GrRegion& region);
    // The clip cut to a rectangle given in context coordinates.
    GrRegion clipped(const GrRect& rect) const;
    // The part of `region` (surface coordinates) whose image pixels, for a rectangle starting at
    // (x0, y0) and image position (sx, sy), lie inside the image.
    static void cutToImage(GrRegion& region, long long x0, long long y0, const GrImage& image, int sx,
                           int sy);
    // A raw transfer's rectangle limited to the surface and to the image; false when empty.
    bool limitRaw(GrRect& r, const GrImage& image, int& sx, int& sy) const;
    // An image whose pixels can be copied to and from this surface byte for byte.
    bool copyable(const GrImage& image) const {
        return image.pixels && image.rgba() == this->rgba_storage_ && image.bytesPerPixel() == S::bytes;
    }
    // Copies between the clip cut to a rectangle and an image (drawImage and readImage).
    void copyClipped(const GrRect& rect, const GrImage& image, int sx, int sy, bool to_surface);
    void copyRows(const GrRegion& region, long long x0, long long y0, const GrImage& image, int sx, int sy,
                  bool to_surface);
    // Bits of a bw x bh box at (bx, by): rows `stride` bytes apart, or one stream without a stride.
    void writeBits(long long bx, long long by, int bw, int bh, const uint8_t* bits, std::size_t stride,
                   bool opaque);
    // An arc's box moved by the origin; false when nothing of it can be drawn.
    bool arcBox(int x, int y, int w, int h, long long& ex, long long& ey) const;
    void fillTriangle(const GrEllipseIterator::Triangle& t, const GrRegion& within);
    // Text of 8-bit or 16-bit units (zero-extended code points) from the baseline at (x, y).
    template <class Unit>
    void drawUnits(int x, int y, const Unit* text, int count, const GrFontHandle* font, bool transparent);
    // One glyph with its box at (gx, gy) in surface coordinates; `over` blends over the screen.
    void drawGlyph(const GrGlyphInfo& g, long long gx, long long gy, bool opaque, bool over);
    // The background pixel over the region, plainly (no stipple, no function).
    void fillPlain(const GrRegion& region, uint32_t pixel);

    uint32_t fg_pixel_ = 0, bg_pixel_ = 0xFFFFFFFF;
    uint32_t fg_word_ = 0, bg_word_ = 0xFFFFFFFF;
    int function_ = GrFunctionCopy;
};

template <class Surf, class C> class GrGenericContext : public GrGenericContextBase<Surf> {
public:
    using GrGenericContextBase<Surf>::GrGenericContextBase;
    using S = typename Surf::Surface;

    void setBackground(uint32_t color) override {
        this->bg_word_ = color;
        this->bg_pixel_ = C::toPixel(color);
    }
    void setForeground(uint32_t color) override {
        this->fg_word_ = color;
        this->fg_pixel_ = C::toPixel(color);
    }
    uint32_t readPixel(int x, int y) override;
    void blendPixels(const GrRect& rect, const GrImage* image, int sx, int sy,
                     const GrBlendParams& params) override;
    void putBlendedImage(const GrRect& rect, const GrImage& image, int sx, int sy,
                         const GrBlendParams& params) override;
    // Image contexts only (they override GrContextI with these); a screen context never calls them.
    void importRGBA(const uint8_t* pixels, int step);
    void importDithered(const uint8_t* pixels, const uint8_t* mask, int step);
    void exportPixels(uint8_t* out, int step);

protected:
    // Blends the rows [y0, y1) of the span [x0, x1); (ix, iy) is the image pixel of (x0, y0).
    void blendSpan(int y0, int y1, int x0, int x1, const GrImage* image, int ix, int iy,
                   const GrBlendParams& params);
    // Writes a colour, through error diffusion when asked; `carry` is this row's left error.
    void writeColor(int x, int y, int r, int g, int b, bool dither, int32_t* column, int32_t* carry);
    // The colour of source pixel k (alpha byte only with step 4 or more); with an alpha plane the
    // alpha is stored and the colour premultiplied by it.
    void sourceColor(const uint8_t* pixels, int step, std::size_t k, int v[3]);
};

#include "gr/generic_context_impl.h"
