/*
 * Places a strip of children from both ends inwards and, under a theme, paints one shared picture
 * behind them. Layout makes two passes over the shown children: the first takes fixed widths and
 * gaps off the room, the second places each child and divides what is left among the stretching
 * and centred ones. The drag corner is kept out of both passes and is shown or hidden by layout
 * itself. The picture and its count belong to all bars together: create counts a bar, destroy or
 * the destructor uncounts it, and a themed paint makes the picture when there is none.
 */
#include "toolkit/FXStatusbar.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXDragCorner.h"
#include "toolkit/FXPNGImage.h"
#include "toolkit/FXStatusline.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXTheme.h"
#include "toolkit/FXThemeXP.h"
#include "toolkit/FXTopWindow.h"
#include "toolkit/fxlayout.h"
#include "toolkit_statusbar_picture.h"

#include <algorithm>

FXIMPLEMENT(FXStatusbar, FXHorizontalFrame, nullptr, 0)

namespace {

FXImage* bar_picture = nullptr;
// Bars whose window exists, not bars constructed.
FXint bar_instances = 0;

} // namespace

FXImage* FXStatusbar::picture() {
    return bar_picture;
}

FXStatusbar::FXStatusbar(FXComposite* p, FXuint opts, FXint x, FXint y, FXint w, FXint h, FXint pl, FXint pr,
                         FXint pt, FXint pb, FXint hs, FXint vs)
    : FXHorizontalFrame(p, opts, x, y, w, h, pl, pr, pt, pb, hs, vs) {
    dragCorner = new FXDragCorner(this);
    statusLine = new FXStatusline(this, nullptr, 0);
    FXTheme* theme = getApp()->getTheme();
    if (theme && theme->isThemed()) flags |= FLAG_WINDOWLESSCHILDREN;
}

FXStatusbar::~FXStatusbar() {
    // Deleted without destroy: uncounted all the same, or the picture would outlive every bar.
    uncount();
    dragCorner = reinterpret_cast<FXDragCorner*>(-1);
    statusLine = reinterpret_cast<FXStatusline*>(-1);
}

// Counted once per window: create may be called again on a bar that is already created, and destroy
// on one that is not.
void FXStatusbar::create() {
    // Tested before the base call, after which the bar would already be created and go uncounted.
    if (!isCreated()) ++bar_instances;
    FXHorizontalFrame::create();
}

void FXStatusbar::destroy() {
    // Must come before the base call, since uncount ignores a bar that is no longer created. That
    // same test keeps the destructor from uncounting a destroyed bar a second time.
    uncount();
    FXHorizontalFrame::destroy();
}

void FXStatusbar::uncount() {
    // The order of the tests matters: the count drops only for a created bar. With two bars, the
    // first to go takes it from 2 to 1 and returns here; the second takes it to 0 and goes on to
    // free the picture, if a paint ever made one.
    if (!isCreated() || bar_instances <= 0 || --bar_instances > 0 || !bar_picture) return;
    bar_picture->destroy();
    delete bar_picture;
    bar_picture = nullptr;
}

void FXStatusbar::setDragCorner(FXbool on) {
    FXuint opts = on ? (options | STATUSBAR_WITH_DRAGCORNER) : (options & ~STATUSBAR_WITH_DRAGCORNER);
    if (opts == options) return;
    options = opts;
    // The corner window is not touched here; the next layout shows or hides it.
    recalc();
    update();
}

// ------------------------------------------------------------------------------------- layout

template <typename F> void FXStatusbar::forEachChild(F f) const {
    for (FXWindow* c = getFirst(); c; c = c->getNext())
        if (c != dragCorner && c->shown()) f(c);
}

FXint FXStatusbar::childWidth(FXWindow* c) const {
    return (c->getLayoutHints() & LAYOUT_FIX_WIDTH) ? c->getWidth() : c->getDefaultWidth();
}

FXint FXStatusbar::childHeight(FXWindow* c) const {
    return (c->getLayoutHints() & LAYOUT_FIX_HEIGHT) ? c->getHeight() : c->getDefaultHeight(0);
}

FXbool FXStatusbar::cornerShown() const {
    if (!(options & STATUSBAR_WITH_DRAGCORNER)) return FALSE;
    // A shell that is not a top window makes the cast null, which means no corner.
    auto* top = dynamic_cast<FXTopWindow*>(getShell());
    return top && !top->isMaximized();
}

FXint FXStatusbar::getDefaultWidth() {
    // Summed in 64 bits and clamped at the end, so that wide children cannot wrap the total.
    // Children of 20 and 30 with the default padding and spacing, no border and no corner give 3 +
    // 3 + 50 + 4 = 60.
    FXlong sum = 0;
    FXint n = 0;
    forEachChild([&](FXWindow* c) {
        sum += childWidth(c);
        ++n;
    });
    if (n > 1) sum += FXlong(n - 1) * hSpacing;
    // With the status line alone the corner's width is not asked for.
    if ((options & STATUSBAR_WITH_DRAGCORNER) && n > 1) sum += dragCorner->getDefaultWidth();
    return fxlayoutclamp(FXlong(padLeft) + padRight + sum + 2 * border);
}

FXint FXStatusbar::getDefaultHeight(FXint) {
    FXint m = 0;
    forEachChild([&](FXWindow* c) { m = std::max(m, childHeight(c)); });
    m += padTop + padBottom;
    // The option alone decides here, not cornerShown, so maximising the window does not change the
    // default height.
    if (options & STATUSBAR_WITH_DRAGCORNER) m = std::max(m, dragCorner->getDefaultHeight(0));
    return m + 2 * border;
}

void FXStatusbar::layout() {
    FXint left = border + padLeft;
    FXint right = width - border - padRight;
    FXint top = border + padTop;
    FXint bottom = height - border - padBottom;
    FXint remain = right - left;
    if (cornerShown()) {
        FXint cw = dragCorner->getDefaultWidth();
        FXint ch = dragCorner->getDefaultHeight(0);
        dragCorner->position(width - padRight - border - cw, height - border - padBottom - ch, cw, ch);
        dragCorner->show();
        dragCorner->raise();
        right -= cw;
        remain -= cw;
    } else {
        dragCorner->hide();
    }
    FXlong sumexpand = 0;
    FXint numexpand = 0, n = 0;
    forEachChild([&](FXWindow* c) {
        FXuint hints = c->getLayoutHints();
        FXint w = childWidth(c);
        // A centred child counts as stretching even when its width is fixed: it takes a share of
        // the room but keeps its own width inside it. The second pass must call share for exactly
        // the children counted here, or the shares would not add up.
        if ((hints & LAYOUT_CENTER_X) || ((hints & LAYOUT_FILL_X) && !(hints & LAYOUT_FIX_WIDTH))) {
            sumexpand += w;
            ++numexpand;
        } else {
            remain -= w;
        }
        ++n;
    });
    if (n > 1) remain -= (n - 1) * hSpacing;
    // One remainder for the whole pass, so that the shares add up to the room exactly.
    FXlong e = 0;
    // Gives a child its part of remain in proportion to its own width and carries the remainder to
    // the next call in e. With remain 100 and three widths of 10, each gets 1000 / 30 = 33 and
    // leaves 10; at the third call e reaches 30, so that child gets 34 and the total is 100. If
    // the widths are all zero the room is split evenly; numexpand is at least 1 whenever this
    // runs.
    auto share = [&](FXint w) {
        FXlong s, d;
        if (sumexpand > 0) {
            s = FXlong(remain) * w / sumexpand;
            e += FXlong(remain) * w % sumexpand;
            d = sumexpand;
        } else {
            s = remain / numexpand;
            e += remain % numexpand;
            d = numexpand;
        }
        if (e >= d) {
            ++s;
            e -= d;
        }
        return FXint(s);
    };
    forEachChild([&](FXWindow* c) {
        FXuint hints = c->getLayoutHints();
        FXint h = childHeight(c);
        FXint dy = 0;
        if ((hints & LAYOUT_FILL_Y) && !(hints & LAYOUT_FIX_HEIGHT))
            h = std::max(bottom - top, 0);
        else if ((hints & LAYOUT_CENTER_Y) && h < bottom - top)
            dy = (bottom - top - h) / 2;
        FXint y = (hints & LAYOUT_BOTTOM) ? bottom - dy - h : top + dy;
        FXint w = childWidth(c);
        FXint extra = 0, dx = 0;
        if ((hints & LAYOUT_FILL_X) && !(hints & LAYOUT_FIX_WIDTH)) {
            w = share(w);
        } else if (hints & LAYOUT_CENTER_X) {
            // A centred child of width 20 with a share of 50 has extra 30 and starts 15 in; the
            // whole 30 is still added to the advance below, so its neighbour starts after the full
            // share.
            extra = share(w) - w;
            dx = extra / 2;
        }
        FXint x;
        if (hints & LAYOUT_RIGHT) {
            x = right - w - dx;
            right -= w + hSpacing + extra;
        } else {
            x = left + dx;
            left += w + hSpacing + extra;
        }
        c->position(x, y, w, h);
    });
    flags &= ~FLAG_DIRTY;
}

// ------------------------------------------------------------------------------------ painting

void FXStatusbar::paintThemed(FXDCWindow& dc, const FXRectangle&) {
    if (!bar_picture) {
        // The stretching reads the picture's own pixels (with their alpha), so they are kept after
        // create.
        bar_picture = new FXPNGImage(getApp(), statusbar_png, statusbar_png_size,
                                     IMAGE_KEEP | IMAGE_ALPHA | IMAGE_OPAQUE, 1, 1);
        bar_picture->create();
    }
    dc.setBackground(backColor);
    FXThemeXP::drawStretchedImageParts(dc, 0, 0, width, height, bar_picture, 0, 0, bar_picture->getWidth(),
                                       bar_picture->getHeight(), 31);
}

// ------------------------------------------------------------------------------- persistence

void FXStatusbar::save(FXStream& store) const {
    FXWindow::save(store);
    // load must read these two in the same order.
    store.saveObject(dragCorner);
    store.saveObject(statusLine);
}

void FXStatusbar::load(FXStream& store) {
    FXWindow::load(store);
    store.loadObject(dragCorner);
    store.loadObject(statusLine);
}
