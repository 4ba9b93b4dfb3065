/*
 * Paints a menu divider as a filled background with two one-pixel rows on top. The two row colours
 * start from the application's own and are saved after the base window's data.
 */
#include "toolkit/FXMenuSeparator.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXComposite.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXStream.h"

FXIMPLEMENT(FXMenuSeparator, FXWindow, nullptr, 0)

FXMenuSeparator::FXMenuSeparator(FXComposite* p, FXuint opts) : FXWindow(p, opts, 0, 0, 0, 0) {
    flags |= FLAG_SHOWN;
    FXApp* a = getApp();
    defaultCursor = a->getDefaultCursor(DEF_MOVE_CURSOR);
    // The window's own default (the base colour), not the pane's white.
    backColor = a->getBaseColor();
    hiliteColor = a->getHiliteColor();
    shadowColor = a->getShadowColor();
}

FXint FXMenuSeparator::getDefaultWidth() {
    return 38;
}

FXint FXMenuSeparator::getDefaultHeight(FXint) {
    return 2;
}

void FXMenuSeparator::paint(FXDCWindow& dc, const FXRectangle& r) {
    dc.setForeground(backColor);
    dc.fillRectangle(r.x, r.y, r.w, r.h);
    dc.setForeground(shadowColor);
    // Starting at 1 with the full width runs one pixel past the right edge, outside the window, so
    // the row still reaches that edge.
    dc.fillRectangle(1, 0, width, 1);
    dc.setForeground(hiliteColor);
    dc.fillRectangle(1, 1, width, 1);
}

void FXMenuSeparator::setHiliteColor(FXColor clr) {
    if (clr == hiliteColor) return;
    hiliteColor = clr;
    update();
}

void FXMenuSeparator::setShadowColor(FXColor clr) {
    if (clr == shadowColor) return;
    shadowColor = clr;
    update();
}

void FXMenuSeparator::save(FXStream& store) const {
    FXWindow::save(store);
    store << hiliteColor << shadowColor;
}

void FXMenuSeparator::load(FXStream& store) {
    FXWindow::load(store);
    // The order must match save: the base window's data, then hilite, then shadow. Swapping the
    // two would exchange the colours without any error.
    store >> hiliteColor >> shadowColor;
}
