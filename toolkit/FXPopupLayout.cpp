// FXPopup's sizes, layout, painting and accessors.
#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXPopup.h"

#include <utility>

namespace {

// The size of a child along the popup's direction and across it, as the default size counts it.
FXint childWidth(FXWindow* child) {
    // A fixed width is checked first, so it counts even when LAYOUT_NO_DEFAULT_WIDTH is set too.
    // With that flag alone the child adds nothing to the popup's width, yet a column still gives
    // it the full inner width when it is laid out.
    const FXuint hints = child->getLayoutHints();
    if (hints & LAYOUT_FIX_WIDTH) return child->getWidth();
    if (hints & LAYOUT_NO_DEFAULT_WIDTH) return 0;
    return child->getDefaultWidth();
}

// The hint is the width the child may use inside the border. It is negative when the caller gave
// no width: w = -1 with a border of 2 gives -5.
FXint childHeight(FXWindow* child, FXint hint) {
    if (child->getLayoutHints() & LAYOUT_FIX_HEIGHT) return child->getHeight();
    return child->getDefaultHeight(hint);
}

// Shares out the space left by the fixed children among the stretchable ones in proportion to
// their sizes; the remainders of the integer divisions are carried so that no pixel is lost.
class Stretch {
public:
    // `total` has to be the sum of the sizes later passed to share(), and `count` the number of
    // those calls. Only then do the parts add up to `space`.
    Stretch(FXint space, FXint total, FXint count) : space_(space), total_(total), count_(count) {}
    // Returns the next child's part, so it is called once per stretchable child, in order. With
    // space 100 and three children of size 1, each division gives 33 and leaves 1; the third call
    // brings the carried remainder to 3, which equals the total, and returns 34.
    FXint share(FXint size) {
        if (total_ > 0) {
            // The product is formed in the wide type because space times size can exceed an FXint
            // before the division brings it down again.
            FXlong scaled = FXlong(space_) * size;
            FXint part = FXint(scaled / total_);
            remainder_ += FXint(scaled % total_);
            if (remainder_ >= total_) {
                remainder_ -= total_;
                ++part;
            }
            return part;
        }
        // Reached when the sizes add up to 0, where proportions mean nothing, so the space is
        // split evenly: 10 pixels among three children give 3, 3 and 4.
        if (count_ <= 0) return size;
        FXint part = space_ / count_;
        remainder_ += space_ % count_;
        if (remainder_ >= count_) {
            remainder_ -= count_;
            ++part;
        }
        return part;
    }

private:
    FXint space_, total_, count_;
    FXint remainder_ = 0;
};

} // namespace

// A column needs its widest child, a row the sum of its children, or a multiple of the widest when
// uniform. Children of 40 and 60 with a border of 2 give 64 as a column, 104 as a row and 124 as a
// uniform row. With no shown child only the border remains.
FXint FXPopup::getDefaultWidth() {
    FXint sum = 0, widest = 0, n = 0;
    for (FXWindow* child = getFirst(); child; child = child->getNext()) {
        if (!child->shown()) continue;
        FXint w = childWidth(child);
        sum += w;
        if (w > widest) widest = w;
        ++n;
    }
    FXint inner = widest;
    if (options & POPUP_HORIZONTAL) inner = (options & PACK_UNIFORM_WIDTH) ? n * widest : sum;
    return inner + 2 * border;
}

FXint FXPopup::getDefaultHeight(FXint w) {
    const FXint hint = w - 2 * border;
    FXint sum = 0, highest = 0, n = 0;
    for (FXWindow* child = getFirst(); child; child = child->getNext()) {
        if (!child->shown()) continue;
        FXint h = childHeight(child, hint);
        sum += h;
        if (h > highest) highest = h;
        ++n;
    }
    FXint inner = highest;
    // The mirror of the width: here the column adds up or multiplies, and the row takes the
    // highest child.
    if (!(options & POPUP_HORIZONTAL)) inner = (options & PACK_UNIFORM_HEIGHT) ? n * highest : sum;
    return inner + 2 * border;
}

void FXPopup::layout() {
    if (options & POPUP_HORIZONTAL)
        layoutRow();
    else
        layoutColumn();
    flags &= ~FLAG_DIRTY;
}

// Works in two passes: the first measures what the stretchable children may share, the second
// places everything from the top down. Both use the same height_of and stretchable, because
// differing answers would break the sum that Stretch relies on.
void FXPopup::layoutColumn() {
    const FXint b = border;
    const FXint inner = width - 2 * b;
    const FXint mh = (options & PACK_UNIFORM_HEIGHT) ? maxChildHeight(inner) : 0;
    auto height_of = [&](FXWindow* child) {
        const FXuint hints = child->getLayoutHints();
        // A fixed height wins over the uniform height, and below it also cancels LAYOUT_FILL_Y.
        if (hints & LAYOUT_FIX_HEIGHT) return child->getHeight();
        if (options & PACK_UNIFORM_HEIGHT) return mh;
        return child->getDefaultHeight(inner);
    };
    auto stretchable = [](FXWindow* child) {
        const FXuint hints = child->getLayoutHints();
        return (hints & LAYOUT_FILL_Y) && !(hints & LAYOUT_FIX_HEIGHT);
    };
    // Starts as the whole inner height and loses each child that does not stretch. Height 104 and
    // border 2 give 100; a plain child of 20 leaves 80, so stretchable children of 30 and 10 get
    // 60 and 20. When space is short, the same rule shrinks them below their default heights.
    FXint space = height - 2 * b, total = 0, count = 0;
    for (FXWindow* child = getFirst(); child; child = child->getNext()) {
        if (!child->shown()) continue;
        FXint h = height_of(child);
        if (stretchable(child)) {
            total += h;
            ++count;
        } else {
            space -= h;
        }
    }
    Stretch stretch(space, total, count);
    FXint y = b;
    for (FXWindow* child = getFirst(); child; child = child->getNext()) {
        if (!child->shown()) continue;
        FXint h = height_of(child);
        if (stretchable(child)) h = stretch.share(h);
        // Each shown child gets the full inner width, whatever width hints it carries.
        child->position(b, y, inner, h);
        y += h;
    }
}

// The same two passes as layoutColumn with the axes exchanged: widths are shared out and each
// shown child gets the full inner height.
void FXPopup::layoutRow() {
    const FXint b = border;
    const FXint inner = height - 2 * b;
    const FXint mw = (options & PACK_UNIFORM_WIDTH) ? maxChildWidth() : 0;
    auto width_of = [&](FXWindow* child) {
        const FXuint hints = child->getLayoutHints();
        if (hints & LAYOUT_FIX_WIDTH) return child->getWidth();
        if (options & PACK_UNIFORM_WIDTH) return mw;
        return child->getDefaultWidth();
    };
    auto stretchable = [](FXWindow* child) {
        const FXuint hints = child->getLayoutHints();
        return (hints & LAYOUT_FILL_X) && !(hints & LAYOUT_FIX_WIDTH);
    };
    FXint space = width - 2 * b, total = 0, count = 0;
    for (FXWindow* child = getFirst(); child; child = child->getNext()) {
        if (!child->shown()) continue;
        FXint w = width_of(child);
        if (stretchable(child)) {
            total += w;
            ++count;
        } else {
            space -= w;
        }
    }
    Stretch stretch(space, total, count);
    FXint x = b;
    for (FXWindow* child = getFirst(); child; child = child->getNext()) {
        if (!child->shown()) continue;
        FXint w = width_of(child);
        if (stretchable(child)) w = stretch.share(w);
        child->position(x, b, w, inner);
        x += w;
    }
}

void FXPopup::paint(FXDCWindow& dc, const FXRectangle&) {
    const FXint b = border;
    dc.setForeground(backColor);
    dc.fillRectangle(b, b, width - 2 * b, height - 2 * b);
    const FXuint style = options & FRAME_MASK;
    // A local copy of the colours, so the swap below changes only this drawing and the accessors
    // keep returning what was set.
    FXFrameColors colors{baseColor, hiliteColor, shadowColor, borderColor};
    // The popup's double-raised frame has the base colour outside and the hilite inside.
    if (style == (FRAME_RAISED | FRAME_THICK)) std::swap(colors.base, colors.hilite);
    fxdrawframe(dc, style, colors, 0, 0, width, height);
}

// ---------------------------------------------------------------------------------------------
// Accessors

void FXPopup::setBaseColor(FXColor clr) {
    baseColor = clr;
    update();
}

void FXPopup::setHiliteColor(FXColor clr) {
    hiliteColor = clr;
    update();
}

void FXPopup::setShadowColor(FXColor clr) {
    shadowColor = clr;
    update();
}

void FXPopup::setBorderColor(FXColor clr) {
    borderColor = clr;
    update();
}

// Bits outside FRAME_MASK are ignored, so the other options survive. A new layout is requested
// only when the border width changes, since the children's positions depend on it; otherwise a
// repaint is enough.
void FXPopup::setFrameStyle(FXuint style) {
    const FXuint opts = (options & ~FRAME_MASK) | (style & FRAME_MASK);
    if (opts == options) return;
    const FXint b = fxframeborder(opts & FRAME_MASK);
    options = opts;
    if (b != border) {
        border = b;
        recalc();
    }
    update();
}

void FXPopup::setOrientation(FXuint orient) {
    const FXuint opts = (options & ~POPUP_HORIZONTAL) | (orient & POPUP_HORIZONTAL);
    if (opts == options) return;
    options = opts;
    recalc();
}

// Stores the choice without asking for a layout or a repaint, so a popup already open keeps its
// size for now.
void FXPopup::setShrinkWrap(FXbool flag) {
    options = flag ? (options | POPUP_AUTOSIZE) : (options & ~POPUP_AUTOSIZE);
}
