// The top window's layout: a packer without a frame. Unlike the packer, a child packed against the
// left or right side takes its height first and its width for that height.
#include "toolkit/FXTopWindow.h"

#include "toolkit/FXDCWindow.h"
#include "toolkit/FXPacker.h"
#include "toolkit/fxlayout.h"

#include <algorithm>

namespace {

// Every intermediate value is 64-bit; only what a window stores is held to 16 bits.
using Wide = FXlong;

FXbool has(FXuint hints, FXuint bits) {
    return (hints & bits) == bits;
}

} // namespace

void FXTopWindow::layout() {
    if (width == 0 || height == 0) return;
    Wide left = padLeft;
    Wide right = Wide(width) - padRight;
    Wide top = padTop;
    Wide bottom = Wide(height) - padBottom;
    const FXuint pack = options & PACK_MASK;
    const Wide mw = (pack & PACK_UNIFORM_WIDTH) ? maxChildWidth() : 0;
    const Wide mh = (pack & PACK_UNIFORM_HEIGHT) ? maxChildHeight(fxlayoutclamp(right - left)) : 0;
    for (FXWindow* child = getFirst(); child; child = child->getNext()) {
        if (!child->shown()) continue;
        const FXuint h = child->getLayoutHints();
        Wide x = child->getX();
        Wide y = child->getY();
        Wide w = 0;
        Wide ht = 0;
        if (h & LAYOUT_SIDE_LEFT) {
            ht = (h & LAYOUT_FIX_HEIGHT)             ? child->getHeight()
                 : (pack & PACK_UNIFORM_HEIGHT)      ? mh
                 : (h & LAYOUT_FILL_Y)               ? bottom - top
                                                     : child->getDefaultHeight(0);
            w = (h & LAYOUT_FIX_WIDTH)               ? child->getWidth()
                : (pack & PACK_UNIFORM_WIDTH)        ? mw
                : (h & LAYOUT_FILL_X)                ? right - left
                                                     : child->getWidthForHeight(fxlayoutclamp(ht));
            if (!has(h, LAYOUT_FIX_Y))
                y = (h & LAYOUT_CENTER_Y) ? top + (bottom - top - ht) / 2 : (h & LAYOUT_BOTTOM) ? bottom - ht : top;
            if (!has(h, LAYOUT_FIX_X)) {
                if (h & LAYOUT_CENTER_X) {
                    x = left + (right - left - w) / 2;
                } else if (h & LAYOUT_SIDE_BOTTOM) {
                    x = right - w;
                    right -= w + hSpacing;
                } else {
                    x = left;
                    left += w + hSpacing;
                }
            }
        } else {
            w = (h & LAYOUT_FIX_WIDTH)               ? child->getWidth()
                : (pack & PACK_UNIFORM_WIDTH)        ? mw
                : (h & LAYOUT_FILL_X)                ? right - left
                                                     : child->getDefaultWidth();
            ht = (h & LAYOUT_FIX_HEIGHT)             ? child->getHeight()
                 : (pack & PACK_UNIFORM_HEIGHT)      ? mh
                 : (h & LAYOUT_FILL_Y)               ? bottom - top
                                                     : child->getDefaultHeight(fxlayoutclamp(w));
            if (!has(h, LAYOUT_FIX_X))
                x = (h & LAYOUT_CENTER_X) ? left + (right - left - w) / 2 : (h & LAYOUT_RIGHT) ? right - w : left;
            if (!has(h, LAYOUT_FIX_Y)) {
                if (h & LAYOUT_CENTER_Y) {
                    y = top + (bottom - top - ht) / 2;
                } else if (h & LAYOUT_SIDE_BOTTOM) {
                    y = bottom - ht;
                    bottom -= ht + vSpacing;
                } else {
                    y = top;
                    top += ht + vSpacing;
                }
            }
        }
        child->position(fxlayoutclamp(x), fxlayoutclamp(y), fxlayoutclamp(w), fxlayoutclamp(ht));
    }
    flags &= ~FLAG_DIRTY;
}

FXint FXTopWindow::getDefaultWidth() {
    const FXuint pack = options & PACK_MASK;
    const Wide mw = (pack & PACK_UNIFORM_WIDTH) ? maxChildWidth() : 0;
    Wide wcum = 0, wmax = 0;
    // From the last child: a child packed early on a side adds its width to all packed after it.
    for (FXWindow* child = getLast(); child; child = child->getPrev()) {
        if (!child->shown()) continue;
        const FXuint h = child->getLayoutHints();
        const Wide w = (h & LAYOUT_FIX_WIDTH)          ? child->getWidth()
                       : (pack & PACK_UNIFORM_WIDTH)   ? mw
                       : (h & LAYOUT_IGNORE_WIDTH)     ? 0
                                                       : child->getDefaultWidth();
        if (has(h, LAYOUT_FIX_X)) {
            wmax = std::max(wmax, child->getX() + w);
        } else if (h & LAYOUT_SIDE_LEFT) {
            wcum += w;
            if (child->getNext()) wcum += hSpacing;
        } else {
            wcum = std::max(wcum, w);
        }
    }
    return fxlayoutclamp(Wide(padLeft) + padRight + std::max(wcum, wmax));
}

FXint FXTopWindow::getDefaultHeight(FXint w) {
    const FXuint pack = options & PACK_MASK;
    const FXint avail = fxlayoutclamp(Wide(w) - padLeft - padRight);
    const Wide mh = (pack & PACK_UNIFORM_HEIGHT) ? maxChildHeight(avail) : 0;
    Wide hcum = 0, hmax = 0;
    for (FXWindow* child = getLast(); child; child = child->getPrev()) {
        if (!child->shown()) continue;
        const FXuint h = child->getLayoutHints();
        const Wide ht = (h & LAYOUT_FIX_HEIGHT)        ? child->getHeight()
                        : (pack & PACK_UNIFORM_HEIGHT) ? mh
                                                       : child->getDefaultHeight(avail);
        if (has(h, LAYOUT_FIX_Y)) {
            hmax = std::max(hmax, child->getY() + ht);
        } else if (h & LAYOUT_SIDE_LEFT) {
            hcum = std::max(hcum, ht);
        } else {
            hcum += ht;
            if (child->getNext()) hcum += vSpacing;
        }
    }
    return fxlayoutclamp(Wide(padTop) + padBottom + std::max(hcum, hmax));
}

void FXTopWindow::setPackingHints(FXuint hints) {
    FXuint opts = (options & ~PACK_MASK) | (hints & PACK_MASK);
    if (opts == options) return;
    options = opts;
    recalc();
}

FXuint FXTopWindow::getPackingHints() const {
    return options & PACK_MASK;
}

void FXTopWindow::changeSpacing(FXint& field, FXint value) {
    if (field == value) return;
    field = value;
    recalc();
}

void FXTopWindow::setPadTop(FXint pt) {
    changeSpacing(padTop, pt);
}
void FXTopWindow::setPadBottom(FXint pb) {
    changeSpacing(padBottom, pb);
}
void FXTopWindow::setPadLeft(FXint pl) {
    changeSpacing(padLeft, pl);
}
void FXTopWindow::setPadRight(FXint pr) {
    changeSpacing(padRight, pr);
}
void FXTopWindow::setHSpacing(FXint hs) {
    changeSpacing(hSpacing, hs);
}
void FXTopWindow::setVSpacing(FXint vs) {
    changeSpacing(vSpacing, vs);
}

long FXTopWindow::onFocusUp(FXObject*, FXSelector sel, void* data) {
    return moveFocusByPosition(sel, data, TRUE, FALSE);
}

long FXTopWindow::onFocusDown(FXObject*, FXSelector sel, void* data) {
    return moveFocusByPosition(sel, data, TRUE, TRUE);
}

long FXTopWindow::onFocusLeft(FXObject*, FXSelector sel, void* data) {
    return moveFocusByPosition(sel, data, FALSE, FALSE);
}

long FXTopWindow::onFocusRight(FXObject*, FXSelector sel, void* data) {
    return moveFocusByPosition(sel, data, FALSE, TRUE);
}
