// The image-context base (clip, origin, stipple, image origin and clip), the concrete contexts of
// every pixel format and their factories.
#include "gr/image_context.h"

#include <memory>
#include <type_traits>

template <int N> GrImageContextBase<N>::GrImageContextBase(GrImage& image) : image_(image) {
    height_ = image.height;
    width_ = image.width;
    options_ = image.options;
    rgba_storage_ = image.rgba();
    pixels_ = image.pixels;
    alpha_ = image.alpha;
    stride_ = std::size_t(image.width) * N;
    initState(GrRegion(GrRect{0, 0, width_, height_}), 0, 0);
}

template <int N> void GrImageContextBase<N>::setImageOrigin(int x, int y) {
    base_x_ = origin_x_ = std::clamp(x, -GrCoordLimit, GrCoordLimit);
    base_y_ = origin_y_ = std::clamp(y, -GrCoordLimit, GrCoordLimit);
}

template <int N> void GrImageContextBase<N>::setImageClip(const GrRegion& region) {
    // Drawing never leaves the image, whatever region the caller passes.
    base_clip_.assign(region);
    base_clip_.moveInto(base_x_, base_y_, GrRegion(GrRect{0, 0, width_, height_}));
    clip_.assign(base_clip_);
}

template class GrImageContextBase<1>;
template class GrImageContextBase<2>;
template class GrImageContextBase<3>;
template class GrImageContextBase<4>;

template <class S, class C>
GrImageContext<S, C>::GrImageContext(GrImage& image)
    : GrGenericContext<GrGenericSurface<GrImageContextBase<S::bytes>, S>, C>(image) {
    this->fg_pixel_ = 0;
    this->fg_word_ = 0;
    this->bg_pixel_ = 0xFFFFFFFF; // all ones, whatever the pixel's width
    this->bg_word_ = 0xFFFFFFFF;
    this->function_ = GrFunctionCopy;
    if constexpr (C::dithers) {
        error_row_.assign(3 * std::size_t(image.width > 0 ? image.width : 0), 0);
        this->errors_ = error_row_.data();
    }
}

namespace {

template <class S, class C> GrContextI* make_context(GrImage& image) {
    if (image.rgba()) return new GrImageContext<GrSurface32, GrColorsRGB>(image);
    // Pixels laid out for another format would be read and written past their rows.
    if (image.pixels && image.bytesPerPixel() != S::bytes) return nullptr;
    return new GrImageContext<S, C>(image);
}

} // namespace

GrContextI* GrCreateImageContext4(GrImage& image) {
    GrBuildPalette16Table();
    return make_context<GrSurface8, GrColors4>(image);
}
GrContextI* GrCreateImageContext8(GrImage& image) {
    return make_context<GrSurface8, GrColors8>(image);
}
GrContextI* GrCreateImageContext15(GrImage& image) {
    return make_context<GrSurface16, GrColors15>(image);
}
GrContextI* GrCreateImageContext16(GrImage& image) {
    return make_context<GrSurface16, GrColors16>(image);
}
GrContextI* GrCreateImageContext24(GrImage& image) {
    return make_context<GrSurface24, GrColors24>(image);
}
GrContextI* GrCreateImageContext32(GrImage& image) {
    return make_context<GrSurface32, GrColors24>(image);
}
