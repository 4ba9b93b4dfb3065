/*
 * Pure arithmetic behind a framed child window: plain numbers go in, and codes, outlines,
 * rectangles or layouts come out, with no state kept between calls. A drag runs through three
 * steps: the hit test turns the press point into an action code, the offsets record where inside
 * the edge the press fell, and each motion combines code, offsets and the current outline into the
 * next one. Rectangles built here go through rect(), which computes in 64 bits and clamps, so
 * oversized windows saturate rather than wrap.
 */
#include "toolkit/FXMDIChildGeometry.h"

#include <algorithm>

namespace {

// Edges are bits, so a corner is the sum of two, for example top left 5. The title has all four
// bits set, so code must test for equality with kTitle before it tests single edges. The frame
// compares the same codes with its DRAG_ constants, so the two sets have to agree.
enum : FXuchar { kTop = 1, kBottom = 2, kLeft = 4, kRight = 8, kTitle = 15 };
constexpr FXint kResizeZone = 20;

// The clamp to the 32-bit range comes first because the cast to FXint would otherwise cut off high
// bits before fxclamp16() sees the value.
FXRectangle rect(FXlong x, FXlong y, FXlong w, FXlong h) {
    return {fxclamp16(FXint(std::clamp<FXlong>(x, INT32_MIN, INT32_MAX))),
            fxclamp16(FXint(std::clamp<FXlong>(y, INT32_MIN, INT32_MAX))),
            fxclamp16(FXint(std::clamp<FXlong>(w, INT32_MIN, INT32_MAX))),
            fxclamp16(FXint(std::clamp<FXlong>(h, INT32_MIN, INT32_MAX)))};
}

}  // namespace

FXuchar fxMDIHitTest(FXuint options, FXint width, FXint height, FXint border, FXint t, FXint x, FXint y) {
    if (options & MDI_TOPMAXIMIZED) return 0;
    FXuchar code = 0;
    if (!(options & MDI_MINIMIZED) && (options & DECOR_RESIZE)) {
        if (x < kResizeZone) code |= kLeft;
        if (x >= width - kResizeZone) code |= kRight;
        if (y < kResizeZone) code |= kTop;
        if (y >= height - kResizeZone) code |= kBottom;
    }
    // Runs last so that it replaces edge bits already set. With border 4 and t 20, the point (10,
    // 10) first gets 5 and then becomes 15, while (2, 10) lies on the border and stays 5. With t 0
    // no y can match.
    if (border <= x && x <= width - border && border <= y && FXlong(y) < FXlong(border) + t) code = kTitle;
    return code;
}

FXuint fxMDICursorFor(FXuchar action) {
    switch (action) {
    case kTop:
    case kBottom: return 8;
    case kLeft:
    case kRight: return 9;
    case kTop | kLeft:
    case kBottom | kRight: return 10;
    case kBottom | kLeft:
    case kTop | kRight: return 11;
    default: return 0;
    }
}

void fxMDIDragOffsets(FXuchar action, FXint width, FXint height, FXint x, FXint y, FXint& offsetX, FXint& offsetY) {
    offsetX = offsetY = 0;
    if (action == kTitle) {
        offsetX = x;
        offsetY = y;
        return;
    }
    // The offsets keep the edge from jumping to the pointer. In a frame 200 wide, a press at x 195
    // records -5; a later pointer at 215 gives a width of 215 + 5 - 0 = 220.
    if (action & kLeft) offsetX = x;
    if (action & kRight) offsetX = x - width;
    if (action & kTop) offsetY = y;
    if (action & kBottom) offsetY = y - height;
}

FXMDIDragStep fxMDIDragMotion(FXuchar action, FXint offsetX, FXint offsetY, FXMDIOutline cur, FXint x, FXint y,
                              bool moved) {
    FXMDIDragStep step{cur, true};
    FXMDIOutline& o = step.outline;
    if (action == 0) {
        // A press on no part that drags: nothing to show.
        step.draw = false;
        return step;
    }
    // Has to precede the edge tests, since the title code would pass all four of them.
    if (action == kTitle) {
        if (!moved) {
            step.draw = false;
            return step;
        }
        o.x = x - offsetX;
        o.y = y - offsetY;
        return step;
    }
    // In 64 bits: a pointer far outside the screen must not wrap a size into an allowed one.
    if (action & kLeft) {
        // o.x + o.w is the right edge, which must stay put. From x 0, width 200 and offset 3, a
        // pointer at 53 gives width 150 and x 50, so the edge remains at 200. A refused width
        // leaves x alone too, otherwise the whole outline would slide.
        FXlong w = FXlong(o.x) + o.w + offsetX - x;
        if (w >= FXMDIMinDragWidth && w <= INT32_MAX) {
            o.w = FXint(w);
            o.x = x - offsetX;
        }
    }
    if (action & kRight) {
        FXlong w = FXlong(x) - offsetX - o.x;
        if (w >= FXMDIMinDragWidth && w <= INT32_MAX) o.w = FXint(w);
    }
    if (action & kTop) {
        FXlong h = FXlong(o.y) + o.h + offsetY - y;
        if (h >= FXMDIMinDragHeight && h <= INT32_MAX) {
            o.h = FXint(h);
            o.y = y - offsetY;
        }
    }
    if (action & kBottom) {
        FXlong h = FXlong(y) - offsetY - o.y;
        if (h >= FXMDIMinDragHeight && h <= INT32_MAX) o.h = FXint(h);
    }
    return step;
}

std::vector<FXRectangle> fxMDIOutlineRects(FXint x, FXint y, FXint w, FXint h, FXint border) {
    std::vector<FXRectangle> rects;
    if (border < 1 || FXlong(w) <= 2LL * border || FXlong(h) <= 2LL * border) return rects;
    // Each pass moves in by one pixel and shrinks by two. For width 10 and border 2 the widths are
    // 9 and 7, which puts the right-hand lines at x + 9 and x + 8.
    for (FXint i = 0; i < border; ++i)
        rects.push_back(rect(FXlong(x) + i, FXlong(y) + i, FXlong(w) - 1 - 2 * i, FXlong(h) - 1 - 2 * i));
    return rects;
}

std::vector<FXRectangle> fxMDIAnimationSteps(FXRectangle from, FXRectangle to) {
    std::vector<FXRectangle> steps;
    // Integer division truncates, but the ends are exact: s 0 gives a and s 100 gives b. From 100
    // to 200, the first step gives 105.
    auto mix = [](FXlong a, FXlong b, FXlong s) { return (a * (100 - s) + b * s) / 100; };
    for (FXlong s = 0; s <= 100; s += 5)
        steps.push_back(rect(mix(from.x, to.x, s), mix(from.y, to.y, s), mix(from.w, to.w, s), mix(from.h, to.h, s)));
    return steps;
}

FXint fxMDIClassicTitleHeight(FXint fontHeight, FXint menuHeight, FXint closeHeight) {
    return std::max({fontHeight, menuHeight, closeHeight}) + 4;
}

FXThemeTitleLayout fxMDIClassicLayout(const FXThemeTitleInput& in) {
    FXThemeTitleLayout out;
    const FXuint o = in.options;
    const FXint t = in.titleHeight, b = in.borderWidth, bw = in.buttonWidth, bh = in.buttonHeight;
    const FXint W = in.width, H = in.height;
    FXint bx = W - b - bw - 2, by = b + (t - bh) / 2;
    // Fills buttons from right to left, 3 pixels apart; one that is not decorated takes no space.
    // With W 200, b 4 and bw 16 the first sits at 178 and the next at 159, so the order of the
    // calls below is the order on screen.
    auto place = [&](FXRectangle& button, bool decorated) {
        if (!decorated) return;
        button = rect(bx, by, bw, bh);
        bx -= bw + 3;
    };
    const bool minOrMax = o & (DECOR_MINIMIZE | DECOR_MAXIMIZE);
    if (!(o & MDI_TOPMAXIMIZED)) {
        out.menuShown = true;
        out.menu = rect(b + 2, b + (t - in.menuHeight) / 2, in.menuWidth, in.menuHeight);
    }
    if (o & MDI_TOPMAXIMIZED) {
        bx = W - bw - 2;
        by = (t - bh) / 2;
        if (o & DECOR_MENU) {
            out.menuShown = true;
            out.menu = rect(b / 2, (t - in.menuHeight) / 2, in.menuWidth, in.menuHeight);
        }
        place(out.close, o & DECOR_CLOSE);
        place(out.restore, minOrMax);
        place(out.minimize, o & DECOR_MINIMIZE);
        out.content = rect(0, t, W, FXlong(H) - t);
    } else if (o & MDI_MAXIMIZED) {
        out.content = rect(0, 0, W, H);
    } else if (o & MDI_MINIMIZED) {
        place(out.close, o & DECOR_CLOSE);
        place(out.maximize, o & DECOR_MAXIMIZE);
        place(out.restore, minOrMax);
        out.content = rect(0, FXlong(b) + t, 0, 0);
        out.contentShown = false;
    } else {
        place(out.close, o & DECOR_CLOSE);
        place(out.maximize, o & DECOR_MAXIMIZE);
        place(out.minimize, o & DECOR_MINIMIZE);
        // For a 200 x 150 frame with b 4 and t 20 this is (4, 24, 192, 122).
        out.content = rect(b, FXlong(b) + t, FXlong(W) - 2 * b, FXlong(H) - t - 2 * b);
    }
    return out;
}

FXThemeTitleText fxMDIClassicTitleText(FXuint options, FXint width, FXint border, FXint menuWidth) {
    const FXint b = (options & MDI_TOPMAXIMIZED) ? 0 : border;
    // Width 200, border 4 and a 16 pixel menu give x 26 and room 146. The room is not clamped and
    // goes negative in a very narrow frame.
    FXint x = b + 6, room = width - 5 * b - 18;
    if (options & DECOR_MENU) {
        x += menuWidth;
        room -= menuWidth;
    }
    return {x, room};
}
