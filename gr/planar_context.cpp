// The 16-colour planar screen: the generic drawing operations with pixel writers that go through
// the VGA graphics controller. The controller stays in write mode 2 (the low 4 bits of a written
// byte are the colour of every pixel the bit mask lets through; the other pixels of the byte come
// from the latches, which the read of that byte just before loaded). Bytes are addressed with the
// framebuffer's line length, which may be longer than the width needs.
#include "gr/image_context.h"
#include "gr/screen_context.h"
#include "gr/vga_ports.h"

template <> class GrGenericSurface<GrScreenContextBase, GrSurface4> : public GrScreenContextBase {
public:
    using Surface = GrSurface4;

    GrGenericSurface(GrFramebuffer& fb, const GrRegion& clip, int x, int y)
        : GrScreenContextBase(fb, clip, x, y), vga_(fb.vga) {
        vga_->setRegister(GrVgaMode, GrVgaWriteMode2);
    }

protected:
    // Every drawing operation selects write mode 2 under its guard; the pointer's transfers, which
    // take no guard, find it still selected.
    void beginDraw(const GrRegion& region) {
        GrScreenContextBase::beginDraw(region);
        vga_->setRegister(GrVgaMode, GrVgaWriteMode2);
    }

    std::size_t offset(int x, int y) const { return std::size_t(y) * stride_ + std::size_t(x) / 8; }

    // The four planes of the pixel, one read each through the read-map select.
    uint32_t get(int x, int y) const {
        const std::size_t at = offset(x, y);
        const unsigned bit = 7 - unsigned(x) % 8;
        uint32_t index = 0;
        for (uint8_t plane = 0; plane < 4; ++plane) {
            vga_->setRegister(GrVgaReadMap, plane);
            index |= uint32_t(vga_->read(at) >> bit & 1) << plane;
        }
        vga_->setRegister(GrVgaReadMap, 0);
        return index;
    }
    void put(int x, int y, uint32_t v) { writeMasked(offset(x, y), uint8_t(0x80 >> (x % 8)), uint8_t(v)); }
    void fillRow(int x, int y, int n, uint32_t v) { span(x, y, n, uint8_t(v), false); }
    void invertRow(int x, int y, int n) {
        vga_->setRegister(GrVgaFunction, GrVgaXor);
        span(x, y, n, 0xFF, true);
        vga_->setRegister(GrVgaFunction, GrVgaReplace);
    }
    // Image bytes are palette indices, one a pixel.
    void copyRow(int x, int y, int n, uint8_t* image, bool to_surface) {
        for (int i = 0; i < n; ++i) {
            if (to_surface)
                put(x + i, y, image[i]);
            else
                image[i] = uint8_t(get(x + i, y));
        }
    }

private:
    // A byte written under a bit mask: read first, so the latches hold the pixels kept.
    void writeMasked(std::size_t at, uint8_t mask, uint8_t value) {
        vga_->setRegister(GrVgaBitMask, mask);
        vga_->read(at);
        vga_->write(at, value);
    }
    // n pixels from x: a partial first byte, whole bytes at mask 0xFF, a partial last byte. Whole
    // bytes need the latches only when the function combines with them (XOR).
    void span(int x, int y, int n, uint8_t value, bool latched) {
        if (n <= 0) return;
        std::size_t at = offset(x, y);
        const int lead = x % 8;
        if (lead) {
            const int k = std::min(n, 8 - lead);
            writeMasked(at++, uint8_t(((1u << k) - 1) << (8 - lead - k)), value);
            n -= k;
        }
        if (n >= 8) {
            vga_->setRegister(GrVgaBitMask, 0xFF);
            for (; n >= 8; n -= 8, ++at) {
                if (latched) vga_->read(at);
                vga_->write(at, value);
            }
        }
        if (n > 0) writeMasked(at, uint8_t(0xFF << (8 - n)), value);
    }

    GrVgaPorts* vga_;
};

namespace {
using GrPlanarContext = GrGenericContext<GrGenericSurface<GrScreenContextBase, GrSurface4>, GrColors4>;
}

GrContext* GrCreateScreenContext4(GrFramebuffer& fb, const GrRegion& clip, int x, int y) {
    if (!fb.vga || (fb.width > 0 && fb.lineBytes < (std::size_t(fb.width) + 7) / 8)) return nullptr;
    // Foreground 0 (black) and background all ones (white, 15 in the planes), as every context starts.
    return new GrPlanarContext(fb, clip, x, y);
}
