// Off-screen image drawing contexts: the whole GrContext / GrContextI interface over an image's
// pixel buffer, one template family instantiated once per pixel format. The display picks the
// factory that matches its screen (GrSetImageFormat); an image with RGBA storage always gets the
// RGBA context, whatever the screen.
#pragma once

#include "gr/context.h"
#include "gr/context_state.h"
#include "gr/image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// Image origin and image clip of a context over an image of N bytes a pixel (the rest of its state
// is GrContextState's). The image clip is always kept inside the image, so no drawing can leave the
// pixel buffer.
template <int N> class GrImageContextBase : public GrContextState<GrContextI> {
public:
    explicit GrImageContextBase(GrImage& image);

    void setImageOrigin(int x, int y) override;
    void setImageClip(const GrRegion& region) override;

protected:
    // Image contexts draw into memory of their own: no pointer to hide, no lock to take.
    void beginDraw(const GrRegion&) {}
    void endDraw() {}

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
    // The pixel writers every operation goes through (the planar screen has its own).
    uint32_t get(int x, int y) const { return S::read(at(x, y)); }
    void put(int x, int y, uint32_t v) { S::write(at(x, y), v); }
    void fillRow(int x, int y, int n, uint32_t v) { S::fill(at(x, y), n, v); }
    void invertRow(int x, int y, int n) {
        uint8_t* p = at(x, y);
        for (std::size_t i = 0, e = std::size_t(n) * S::bytes; i < e; ++i)
            p[i] = uint8_t(~p[i]);
    }
    // n pixels of row y from x to or from image bytes in the surface's format.
    void copyRow(int x, int y, int n, uint8_t* image, bool to_surface) {
        if (to_surface)
            std::memmove(at(x, y), image, std::size_t(n) * S::bytes);
        else
            std::memmove(image, at(x, y), std::size_t(n) * S::bytes);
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
