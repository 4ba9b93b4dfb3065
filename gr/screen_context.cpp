// The screen-context base and the concrete screen contexts of every packed pixel format.
#include "gr/screen_context.h"

#include "gr/generic_context.h"
#include "gr/image_context.h"

// The scratch is used only when it holds three errors for each column: a width of 640 needs 1920
// entries. With fewer, as when the width was set without setSize, errors_ is null, so nothing can
// index past the vector's end.
GrScreenContextBase::GrScreenContextBase(GrFramebuffer& framebuffer, const GrRegion& clip, int x, int y)
    : framebuffer_(framebuffer) {
    width_ = framebuffer.width;
    height_ = framebuffer.height;
    pixels_ = framebuffer.pixels;
    stride_ = framebuffer.lineBytes;
    errors_ = framebuffer.errors.size() >= 3 * std::size_t(width_) ? framebuffer.errors.data() : nullptr;
    stipple_follows_origin_ = true;
    // Nothing outside the screen is ever drawn, whatever region the caller passes.
    GrRegion base;
    base.assign(clip);
    base.intersectRectangle(GrRect{0, 0, width_, height_});
    initState(base, x, y);
}

namespace {

template <class S, class C>
class GrScreenContext : public GrGenericContext<GrGenericSurface<GrScreenContextBase, S>, C> {
public:
    GrScreenContext(GrFramebuffer& fb, const GrRegion& clip, int x, int y)
        : GrGenericContext<GrGenericSurface<GrScreenContextBase, S>, C>(fb, clip, x, y) {}
};

// Gives null, not a context, when a line is too short: 640 pixels of 3 bytes need lineBytes of at
// least 1920. The width is tested first because a negative one would turn into a huge unsigned
// number in the product. The caller owns the new context.
template <class S, class C> GrContext* make_screen(GrFramebuffer& fb, const GrRegion& clip, int x, int y) {
    // Lines shorter than the width would put rows over each other.
    if (fb.width > 0 && fb.lineBytes < std::size_t(fb.width) * S::bytes) return nullptr;
    return new GrScreenContext<S, C>(fb, clip, x, y);
}

} // namespace

GrContext* GrCreateScreenContext8(GrFramebuffer& fb, const GrRegion& clip, int x, int y) {
    return make_screen<GrSurface8, GrColors8>(fb, clip, x, y);
}
// Shares the 16-bit surface with the next factory; only the colour class differs.
GrContext* GrCreateScreenContext15(GrFramebuffer& fb, const GrRegion& clip, int x, int y) {
    return make_screen<GrSurface16, GrColors15>(fb, clip, x, y);
}
GrContext* GrCreateScreenContext16(GrFramebuffer& fb, const GrRegion& clip, int x, int y) {
    return make_screen<GrSurface16, GrColors16>(fb, clip, x, y);
}
GrContext* GrCreateScreenContext24(GrFramebuffer& fb, const GrRegion& clip, int x, int y) {
    return make_screen<GrSurface24, GrColors24>(fb, clip, x, y);
}
// The fourth byte of a pixel carries no colour, so the 24-bit colour class serves here too.
GrContext* GrCreateScreenContext32(GrFramebuffer& fb, const GrRegion& clip, int x, int y) {
    return make_screen<GrSurface32, GrColors24>(fb, clip, x, y);
}

GrScreenContextFactory GrScreenContextFactoryFor(int bits_per_pixel, int color_depth) {
    switch (bits_per_pixel) {
    case 4:
        return GrCreateScreenContext4;
    case 8:
        return GrCreateScreenContext8;
    // Two bytes hold either 5+5+5 or 5+6+5 colour bits, so the pixel size alone cannot choose the
    // factory.
    case 16:
        return color_depth == 15   ? GrCreateScreenContext15
               : color_depth == 16 ? GrCreateScreenContext16
                                   : nullptr;
    case 24:
        return color_depth == 24 ? GrCreateScreenContext24 : nullptr;
    case 32:
        return color_depth == 24 ? GrCreateScreenContext32 : nullptr;
    default:
        return nullptr;
    }
}
