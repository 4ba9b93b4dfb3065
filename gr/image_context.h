// Off-screen image drawing contexts: the whole GrContext / GrContextI interface over an image's
// pixel buffer, one template family instantiated once per pixel format. The display picks the
// factory that matches its screen (GrSetImageFormat); an image with RGBA storage always gets the
// RGBA context, whatever the screen.
#pragma once

#include "gr/context.h"
#include "gr/image.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Clip, origin, stipple, image origin and image clip of a context over an image of N bytes a pixel.
// The image clip is always kept inside the image, so no drawing can leave the pixel buffer.
template <int N> class GrImageContextBase : public GrContextI {
public:
    explicit GrImageContextBase(GrImage& image);

    void setClipRegion(const GrRegion& region) override;
    void getClipRegion(GrRegion& region) const override;
    void resetClip() override { clip_.assign(base_clip_); }
    void setOrigin(int x, int y) override {
        origin_x_ = std::clamp<long long>(image_x_ + (long long)x, -GrCoordLimit, GrCoordLimit);
        origin_y_ = std::clamp<long long>(image_y_ + (long long)y, -GrCoordLimit, GrCoordLimit);
    }
    void getOrigin(int& x, int& y) const override {
        x = origin_x_ - image_x_;
        y = origin_y_ - image_y_;
    }
    void setStipple(const uint8_t pattern[8], int dx, int dy, bool transparent) override;
    void setImageOrigin(int x, int y) override;
    void setImageClip(const GrRegion& region) override;

protected:
    // Image contexts draw into memory of their own: no pointer to hide, no lock to take.
    void beginDraw(const GrRegion&) {}
    void endDraw() {}

    GrRegion clip_;
    GrRegion base_clip_;
    int height_, width_;
    uint8_t stipple_[8];
    uint32_t options_;
    bool transparent_ = false;
    bool rgba_storage_;
    int32_t* errors_ = nullptr; // three channel errors a column, for dithering
    int image_x_ = 0, image_y_ = 0;
    int origin_x_ = 0, origin_y_ = 0;
    uint8_t* pixels_;
    uint8_t* alpha_;
    std::size_t stride_;
    GrImage& image_;
};

// Pixel access by row and column over the surface of a base context.
template <class Base, class S> class GrGenericSurface : public Base {
public:
    using Base::Base;
    using Surface = S;

protected:
    uint8_t* at(int x, int y) const {
        return this->pixels_ + std::size_t(y) * this->stride_ + std::size_t(x) * S::bytes;
    }
};

#include "gr/generic_context.h"

template <class S, class C>
class GrImageContext : public GrGenericContext<GrGenericSurface<GrImageContextBase<S::bytes>, S>, C> {
public:
    explicit GrImageContext(GrImage& image);

private:
    std::vector<int32_t> error_row_;
};

// One factory per screen format; each answers the RGBA context for an image with RGBA storage,
// and none for an image whose pixels are not in its format.
GrContextI* GrCreateImageContext4(GrImage& image);
GrContextI* GrCreateImageContext8(GrImage& image);
GrContextI* GrCreateImageContext15(GrImage& image);
GrContextI* GrCreateImageContext16(GrImage& image);
GrContextI* GrCreateImageContext24(GrImage& image);
GrContextI* GrCreateImageContext32(GrImage& image);
