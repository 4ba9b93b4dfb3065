/*
 * Frames a single child, normally a floating toolbar, in a small titled top-level window. Only the
 * first child counts: its shown state decides whether the shell is visible, and its layout hints
 * decide how the default size is worked out. The border thickness is kept next to the frame style
 * and used by both the size calculation and the layout, so the two must change together.
 */
#include "toolkit/FXToolbarShell.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXThemeXPGeometry.h"
#include "toolkit/FXToolbar.h"
#include "toolkit/fxlayout.h"

FXIMPLEMENT(FXToolbarShell, FXTopWindow, nullptr, 0)

FXToolbarShell::FXToolbarShell(FXWindow* owner, const FXWString& title, FXuint opts, FXint x, FXint y, FXint w,
                               FXint h, FXint hs, FXint vs)
    : FXTopWindow(owner, title, nullptr, nullptr, opts | DECOR_TITLE | DECOR_SMALLTITLE, x, y, w, h, 0, 0, 0, 0, hs,
                  vs) {
    FXApp* a = getApp();
    baseColor = a->getBaseColor();
    hiliteColor = a->getHiliteColor();
    shadowColor = a->getShadowColor();
    borderColor = a->getBorderColor();
    border = fxframeborder(opts);
    flags |= FLAG_POPUPWINDOW;
}

void FXToolbarShell::create() {
    FXTopWindow::create();
    // A shell that is empty or whose child is hidden is not shown by its creation.
    if (getFirst() && getFirst()->shown()) show();
}

void FXToolbarShell::layout() {
    FXWindow* child = getFirst();
    if (child && child->shown()) {
        // The child gets everything inside the frame: a 200 by 40 shell with a border of 2 places
        // it at (2, 2) with size 196 by 36.
        child->position(border, border, width - 2 * border, height - 2 * border);
        show();
    } else {
        // A shell whose toolbar is hidden or gone is not left on the screen as an empty frame.
        hide();
    }
    flags &= ~FLAG_DIRTY;
}

FXint FXToolbarShell::getDefaultWidth() {
    FXWindow* child = getFirst();
    FXint w = 0;
    if (child) {
        FXuint hints = child->getLayoutHints();
        // A fixed width wins. The LAYOUT_SIDE_LEFT bit is also set for the right side, so both
        // vertical sides take the height first and ask for the width that suits it.
        if (hints & LAYOUT_FIX_WIDTH)
            w = child->getWidth();
        else if (hints & LAYOUT_SIDE_LEFT)
            w = child->getWidthForHeight((hints & LAYOUT_FIX_HEIGHT) ? child->getHeight() : child->getDefaultHeight(0));
        else
            w = child->getDefaultWidth();
    }
    // The sum is made in FXlong so that a huge child width is clamped rather than overflowing.
    return fxlayoutclamp(FXlong(w) + 2 * border);
}

FXint FXToolbarShell::getDefaultHeight(FXint) {
    FXWindow* child = getFirst();
    FXint h = 0;
    if (child) {
        FXuint hints = child->getLayoutHints();
        if (hints & LAYOUT_FIX_HEIGHT)
            h = child->getHeight();
        else if (hints & LAYOUT_SIDE_LEFT)
            h = child->getDefaultHeight(0);
        else
            h = child->getDefaultHeight((hints & LAYOUT_FIX_WIDTH) ? child->getWidth() : child->getDefaultWidth());
    }
    return fxlayoutclamp(FXlong(h) + 2 * border);
}

void FXToolbarShell::paint(FXDCWindow& dc, const FXRectangle&) {
    fxdrawframe(dc, options & FRAME_MASK, {baseColor, hiliteColor, shadowColor, borderColor}, 0, 0, width, height);
}

void FXToolbarShell::setFrameStyle(FXuint style) {
    FXuint opts = (options & ~FRAME_MASK) | (style & FRAME_MASK);
    if (opts == options) return;
    FXint b = fxframeborder(opts);
    options = opts;
    // Two styles can have equally thick borders, in which case the child keeps its place and only
    // the repaint below is needed.
    if (b != border) {
        border = b;
        recalc();
    }
    update();
}

FXuint FXToolbarShell::getFrameStyle() const {
    return options & FRAME_MASK;
}

void FXToolbarShell::changeColor(FXColor& field, FXColor c) {
    if (field == c) return;
    field = c;
    update();
}

void FXToolbarShell::setBaseColor(FXColor c) {
    changeColor(baseColor, c);
}
void FXToolbarShell::setHiliteColor(FXColor c) {
    changeColor(hiliteColor, c);
}
void FXToolbarShell::setShadowColor(FXColor c) {
    changeColor(shadowColor, c);
}
void FXToolbarShell::setBorderColor(FXColor c) {
    changeColor(borderColor, c);
}

void FXToolbarShell::save(FXStream& store) const {
    FXTopWindow::save(store);
    // The border is stored along with the colours, and load must read the fields in this same
    // order.
    store << baseColor << hiliteColor << shadowColor << borderColor << border;
}

void FXToolbarShell::load(FXStream& store) {
    FXTopWindow::load(store);
    store >> baseColor >> hiliteColor >> shadowColor >> borderColor >> border;
}
