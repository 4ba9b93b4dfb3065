// The screen drawing contexts: the GrContext interface over the mapped framebuffer, one class per
// framebuffer pixel format, all made from the same generic operations as the image contexts, so a
// drawing looks the same on the screen and in an image of the screen's format.
//
// A screen context is made for a window (its base clip the window's visible region, its point
// (0, 0) the window's corner) or for the whole screen (the pointer's context). Every drawing
// operation brackets its pixel work with the framebuffer's draw guards; the four pointer transfers
// take none, since the pointer code calls them with the drawing lock held.
#pragma once

#include "gr/context.h"
#include "gr/context_state.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class GrVgaPorts;

// The framebuffer as the display maps it. The display fills it when it opens; tests give it memory
// of their own.
struct GrFramebuffer {
    uint8_t* pixels = nullptr;
    std::size_t lineBytes = 0; // may be more than the visible width needs
    int width = 0, height = 0;
    // Guards around every drawing operation (hide the pointer where the region overlaps it, hold the
    // drawing lock); none until the display installs them.
    void (*beginDraw)(const GrRegion& region) = nullptr;
    void (*endDraw)() = nullptr;
    // The graphics controller of the 16-colour planar mode (4 bits a pixel); none in other modes.
    GrVgaPorts* vga = nullptr;
    // The dither scratch: three channel errors a screen column (resize with setSize).
    std::vector<int32_t> errors;

    void setSize(int w, int h, std::size_t line_bytes) {
        width = w;
        height = h;
        lineBytes = line_bytes;
        errors.assign(3 * std::size_t(w > 0 ? w : 0), 0);
    }
};

class GrScreenContextBase : public GrContextState<GrContext> {
public:
    // A context over `clip` (screen coordinates, cut to the screen) whose (0, 0) is at (x, y).
    GrScreenContextBase(GrFramebuffer& framebuffer, const GrRegion& clip, int x, int y);

protected:
    void beginDraw(const GrRegion& region) {
        if (framebuffer_.beginDraw) framebuffer_.beginDraw(region);
    }
    void endDraw() {
        if (framebuffer_.endDraw) framebuffer_.endDraw();
    }

    GrFramebuffer& framebuffer_;
};

// One factory per framebuffer mode; the display keeps the one its mode needs.
using GrScreenContextFactory = GrContext* (*)(GrFramebuffer&, const GrRegion& clip, int x, int y);
// The planar 16-colour screen draws through the framebuffer's graphics controller (none: no context).
GrContext* GrCreateScreenContext4(GrFramebuffer& fb, const GrRegion& clip, int x, int y);
GrContext* GrCreateScreenContext8(GrFramebuffer& fb, const GrRegion& clip, int x, int y);
GrContext* GrCreateScreenContext15(GrFramebuffer& fb, const GrRegion& clip, int x, int y);
GrContext* GrCreateScreenContext16(GrFramebuffer& fb, const GrRegion& clip, int x, int y);
GrContext* GrCreateScreenContext24(GrFramebuffer& fb, const GrRegion& clip, int x, int y);
GrContext* GrCreateScreenContext32(GrFramebuffer& fb, const GrRegion& clip, int x, int y);
// By bits per pixel and colour depth (red + green + blue field lengths): 4/any, 8/any, 16/15, 16/16,
// 24/24, 32/24; null for any other mode.
GrScreenContextFactory GrScreenContextFactoryFor(int bits_per_pixel, int color_depth);
