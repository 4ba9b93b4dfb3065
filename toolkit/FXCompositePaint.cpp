// The composite's painting: its own face, then the children that draw inside its window.
#include "toolkit/FXComposite.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXRectangle.h"

#include <memory>

void FXComposite::drawExposed(const FXRectangle& r, FXDCWindow* dc) {
    if (!(flags & FLAG_WINDOWLESSCHILDREN)) {
        FXWindow::drawExposed(r, dc);
        return;
    }
    // Windowless children are painted straight into the window; no window of this system asks
    // for a paint buffer, so a double-buffered composite paints the same way.
    std::unique_ptr<FXDCWindow> own;
    if (!dc) {
        own = std::make_unique<FXDCWindow>(this);
        dc = own.get();
    }
    dc->setClipRectangle(r);
    paintChosen(*dc, r);
    drawWindowlessChildren(*dc, r);
}

void FXComposite::drawWindowlessChildren(FXDCWindow& dc, const FXRectangle& r) {
    FXint ox = 0, oy = 0;
    dc.getOrigin(ox, oy);
    for (FXWindow* child = first; child; child = child->getNext()) {
        if (!child->isWindowless() || !child->shown()) continue;
        FXRectangle c(child->getX(), child->getY(), child->getWidth(), child->getHeight());
        c *= r;
        if (c.w == 0 || c.h == 0) continue;
        c = FXRectangle(c.x - child->getX(), c.y - child->getY(), c.w, c.h);
        dc.setOrigin(ox + child->getX(), oy + child->getY());
        dc.setClipRectangle(c);
        child->drawExposed(c, &dc);
    }
    dc.setOrigin(ox, oy);
}
