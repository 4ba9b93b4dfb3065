// Painting and layout of the list: the exposed rows drawn by their items, the rest of the
// exposure in the back colour.
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXList.h"
#include "toolkit/FXScrollbar.h"

#include <algorithm>

void FXList::paint(FXDCWindow& dc, const FXRectangle& r) {
    const FXint h = getItemHeight();
    const FXint first = std::max((r.y - posY) / h, 0);
    const FXint last = std::min((r.y + r.h - posY) / h, nitems - 1);
    FXint y = posY + first * h;
    const FXint w = contentWidth; // as laid out: never narrower than the viewport
    for (FXint i = first; i <= last; i++, y += h)
        items[i]->draw(this, dc, posX, y, w, h);
    if (y < r.y + r.h) {
        dc.setForeground(backColor);
        dc.fillRectangle(r.x, y, r.w, r.y + r.h - y);
    }
}

void FXList::layout() {
    FXScrollArea::layout();
    vertical->setLine(getItemHeight());
    horizontal->setLine(1);
    update();
    flags &= ~FLAG_DIRTY;
}
