/*
 * Joins a scroll area to a single root container: default sizes, painting and hit tests are handed
 * to root, with points shifted by the scroll position between viewport and content.
 */
#include "widgets/FXQContainerWindow.h"

#include "toolkit/FXDCWindow.h"

FXIMPLEMENT(FXQContainerWindow, FXScrollArea, nullptr, 0)

FXQContainerWindow::FXQContainerWindow() {
    root.view = this;
}

FXQContainerWindow::FXQContainerWindow(FXComposite* p, FXuint opts) : FXScrollArea(p, opts, 0, 0, 0, 0) {
    root.view = this;
    flags |= FLAG_SHOWN;
}

FXQContainerWindow::~FXQContainerWindow() {
    // Done in the destructor body, while the window that root.view points to is still whole; the
    // members and the base go afterwards.
    root.destroyChildren();
}

void FXQContainerWindow::create() {
    FXScrollArea::create();
    root.create();
}

void FXQContainerWindow::destroy() {
    root.destroy();
    FXScrollArea::destroy();
}

void FXQContainerWindow::layout() {
    FXScrollArea::layout();
    root.position(0, 0, width, height);
    flags &= ~FLAG_DIRTY;
}

FXint FXQContainerWindow::getDefaultWidth() {
    return root.getDefaultWidth();
}

FXint FXQContainerWindow::getDefaultHeight(FXint) {
    return root.getDefaultHeight();
}

void FXQContainerWindow::paint(FXDCWindow& dc, const FXRectangle& r) {
    // Items draw in content coordinates, so the origin moves and the exposed rectangle is shifted
    // back: with posY -100, viewport rows 20 to 50 are content rows 120 to 150.
    dc.setOrigin(posX, posY);
    root.drawArea(dc, r.x - posX, r.y - posY, r.x + r.w - posX, r.y + r.h - posY);
}

FXQTerminal* FXQContainerWindow::getItemAt(FXint x, FXint y) {
    return root.childAt(x - posX, y - posY);
}

void FXQContainerWindow::contentToViewport(FXRectangle& r) const {
    r = FXRectangle(r.x + posX, r.y + posY, r.w, r.h);
}

void FXQContainerWindow::paintBackground(FXDC& dc, const FXRectangle& r) {
    dc.setBackground(backColor);
    dc.fillRectangle(r.x, r.y, r.w, r.h);
}
