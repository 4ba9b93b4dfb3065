// Measuring and fitting the columns, placing the groups, the header and the background picture.
#include "widgets/FXQIconList.h"

#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXImage.h"
#include "toolkit/FXRegion.h"
#include "toolkit/FXScrollbar.h"
#include "widgets/FXQColumnFit.h"
#include "widgets/FXQHeader.h"

#include <algorithm>

namespace {

constexpr FXint BIGICONS_WIDTH = 196, BIGICONS_HEIGHT = 68;
constexpr FXint ICONTEXT_SIZE = 72;
constexpr FXint ROW_HEIGHT = 20;

} // namespace

// The bar's width is taken off whether or not the bar is shown, so the columns keep their fit when
// it comes and goes: a viewport of 400 with a bar of 15 gives 385 both times.
FXint FXQIconList::getFitWidth() {
    return getViewportWidth() - (vertical ? vertical->getDefaultWidth() : 0);
}

FXint FXQIconList::getAvailableWidth() {
    FXint avail = getViewportWidth();
    if (vertical && vertical->shown()) avail -= vertical->getDefaultWidth();
    return avail;
}

FXint FXQIconList::getHeaderHeight() const {
    return header && mode == ICONLIST_MODE_DETAILS ? header->getDefaultHeight() : 0;
}

// A width of -1 means not yet known. Natural widths are measured only with items present, so the
// columns of an empty list stay at -1 and a later layout can still measure them. A measured column
// is not measured again.
void FXQIconList::autoSizeColumns() {
    if (!header) return;
    const bool anyItems = !begin().end;
    for (FXint i = 0; i < header->getNumItems(); ++i) {
        FXQColumnDescriptor* column = header->getColumn(i);
        if (!column) continue;
        if (column->naturalWidth == -1 && anyItems) {
            FXint natural = header->getItemNaturalWidth(i);
            for (Iterator it = begin(); !it.end; ++it)
                if (auto* item = dynamic_cast<FXQIconItem*>(*it)) natural = std::max(natural, item->getColumnWidth(column->id));
            column->naturalWidth = natural;
        }
        if (column->width == -1 && header->getItemSize(i) < 1 && column->naturalWidth > 0)
            header->setItemSize(i, column->naturalWidth);
    }
}

void FXQIconList::fitColumns() {
    fitHeaderColumns(header, getFitWidth(), fittedWidth);
}

// The order matters: columns are measured, then fitted, and only then does the details mode read
// the header's width for its rows.
void FXQIconList::layoutGroups() {
    const FXint avail = getAvailableWidth();
    const bool anyItems = !begin().end;
    // The columns are measured once, at the first layout with items; they follow the width from
    // then on (the fitting itself skips a width it already fitted).
    if (anyItems && !columnsMeasured) {
        autoSizeColumns();
        // A view 1 pixel wide or less does not count as measured, so the next layout tries again.
        if (width > 1) columnsMeasured = TRUE;
    }
    if (anyItems) fitColumns();
    switch (mode) {
    case ICONLIST_MODE_BIGICONS:
        itemWidth = BIGICONS_WIDTH;
        itemHeight = BIGICONS_HEIGHT;
        break;
    case ICONLIST_MODE_ICONTEXT:
        itemWidth = itemHeight = ICONTEXT_SIZE;
        break;
    case ICONLIST_MODE_LIST:
        itemHeight = ROW_HEIGHT;
        itemWidth = 0;
        for (Iterator it = begin(); !it.end; ++it) itemWidth = std::max(itemWidth, (*it)->getDefaultWidth());
        break;
    case ICONLIST_MODE_DETAILS:
        itemHeight = ROW_HEIGHT;
        itemWidth = std::max(avail, header ? header->getDefaultWidth() : 0);
        break;
    default:
        itemWidth = itemHeight = 0;
        break;
    }
    // Cleared before the groups are placed, so a size query made during placement reads the stored
    // sizes instead of entering this method again.
    flags &= ~FLAG_RECALC;
    // Groups start below the header, so contentHeight includes it: a header of 20 and filled
    // groups of 100 and 60 put the groups at 20 and 120 and give 180.
    FXint y = getHeaderHeight();
    for (FXQTerminal* child : root.getChildren()) {
        auto* group = dynamic_cast<FXQIconGroup*>(child);
        if (!group) continue;
        const FXint h = group->getDefaultHeightFor(avail);
        group->position(0, y, avail, h);
        y += h;
    }
    measureContents();
}

void FXQIconList::measureContents() {
    contentHeight = 0;
    contentWidth = 0;
    for (FXQTerminal* child : root.getChildren()) {
        auto* group = dynamic_cast<FXQContainer*>(child);
        if (!group) continue;
        contentWidth = std::max(contentWidth, group->getWidth());
        for (FXQTerminal* item : group->getChildren())
            contentWidth = std::max(contentWidth, item->getX() + item->getWidth());
        // Only a group with children moves the end, so empty groups at the bottom add no height: a
        // filled group at 20 of height 100, followed by an empty one, leaves 120.
        if (group->getNumChildren() > 0) contentHeight = group->getY() + group->getHeight();
    }
    if (begin().end) contentHeight = 0;
}

FXint FXQIconList::getContentWidth() {
    if (flags & FLAG_RECALC) layoutGroups();
    if (mode == ICONLIST_MODE_DETAILS) return header ? header->getDefaultWidth() : 0;
    return contentWidth;
}

FXint FXQIconList::getContentHeight() {
    if (flags & FLAG_RECALC) layoutGroups();
    return contentHeight;
}

FXint FXQIconList::getDefaultWidth() {
    return getContentWidth();
}

FXint FXQIconList::getDefaultHeight(FXint w) {
    FXint h = getHeaderHeight();
    for (FXQTerminal* child : root.getChildren())
        if (auto* group = dynamic_cast<FXQIconGroup*>(child)) h += group->getDefaultHeightFor(w);
    return h;
}

void FXQIconList::layout() {
    // Showing or hiding the bar changes the width the groups get, and that can change the need for
    // the bar. Two passes at most keep the two from swapping forever.
    for (int pass = 0; pass < 2; ++pass) {
        const FXbool barShown = vertical && vertical->shown();
        layoutGroups();
        FXQBrowserView::layout();
        if (!vertical || vertical->shown() == barShown) break;
        // The bar took or gave back room: place the groups again for the new width.
        flags |= FLAG_RECALC;
    }
    const FXint hh = getHeaderHeight();
    if (header && mode == ICONLIST_MODE_DETAILS) {
        // Follows the sideways scroll but stays at the top, and covers the visible width even when
        // the columns are narrower.
        header->position(posX, 0, std::max(header->getDefaultWidth(), getVisibleWidth()), hh);
        header->show();
        if (horizontal && font) horizontal->setLine(font->getTextWidth(FXWString(u"W")));
        if (vertical) {
            // The header does not scroll, so its height comes off both range and page: content
            // 620, visible 320 and header 20 give range 600 and page 300, which leaves the same
            // 300 to scroll.
            vertical->setRange(std::max(getContentHeight(), getVisibleHeight()) - hh);
            vertical->setPage(getVisibleHeight() - hh);
        }
    } else {
        if (header) header->hide();
        if (horizontal) horizontal->setLine(std::max(1, itemWidth));
    }
    if (vertical) vertical->setLine(std::max(1, itemHeight));
    if (backgroundImage) {
        backgroundWidth = FXshort(backgroundImage->getWidth());
        backgroundHeight = FXshort(backgroundImage->getHeight());
        backgroundX = FXshort(width - backgroundImage->getWidth());
        backgroundY = FXshort(height - backgroundImage->getHeight());
    }
    flags &= ~FLAG_DIRTY;
}

void FXQIconList::moveContents(FXint x, FXint y) {
    posX = x;
    posY = y;
    const FXint hh = getHeaderHeight();
    if (header && mode == ICONLIST_MODE_DETAILS) header->move(x, 0);
    update(0, hh, getVisibleWidth(), std::max(0, getVisibleHeight() - hh));
}

// Works out new scroll offsets from the item's place in the view, in 64 bits so that the sums do
// not overflow before the clamp. With view height 300, header 20 and posY 0, a row of height 20 at
// 400 gives ny = 300 - 400 - 20 = -120, and its new place, 280, is clear of the header.
void FXQIconList::makeItemVisible(FXQTerminal* item) {
    if (!item) return;
    FXlong rx = 0, ry = 0;
    item->offsetToView(rx, ry);
    const FXlong rw = item->getWidth(), rh = item->getHeight();
    const FXlong vw = getVisibleWidth(), vh = getVisibleHeight();
    const FXlong hh = header && header->shown() ? header->getHeight() : 0;
    FXlong nx = posX, ny = posY;
    if (mode != ICONLIST_MODE_DETAILS) {
        if (rx + rw >= vw) nx = posX + vw - rx - rw;
        if (rx <= 0) nx = posX - rx;
    }
    if (ry + rh >= vh) {
        ny = posY + vh - ry - rh;
        ry += ny - posY;
    }
    // Never under the header.
    if (ry <= hh) ny += hh - ry;
    setPosition(FXint(std::clamp<FXlong>(nx, -2147483647, 0)), FXint(std::clamp<FXlong>(ny, -2147483647, 0)));
}

void FXQIconList::paintBackground(FXDC& dc, const FXRectangle& r) {
    auto* wdc = dynamic_cast<FXDCWindow*>(&dc);
    if (!backgroundImage || !wdc) {
        FXQBrowserView::paintBackground(dc, r);
        return;
    }
    const FXRectangle picture(FXshort(backgroundX + posX), FXshort(backgroundY + posY), backgroundWidth,
                              backgroundHeight);
    FXRegion rest(r.x, r.y, r.w, r.h);
    FXRegion shown(picture.x, picture.y, picture.w, picture.h);
    shown *= rest;
    if (!shown.empty()) {
        FXRectangle box;
        shown.bounds(box);
        // Only the part of the picture inside the area to repaint is drawn, with the source offset
        // counted from the picture's corner: a box at 650, 420 in a picture at 600, 400 starts at
        // 50, 20.
        wdc->drawImageRect(box, backgroundImage, box.x - picture.x, box.y - picture.y);
    }
    // The picture's area is left out of the fill, which would otherwise paint over it.
    rest -= FXRegion(picture.x, picture.y, picture.w, picture.h);
    FXRegion clip;
    wdc->getClipRegion(clip);
    rest *= clip;
    if (!rest.empty()) wdc->fillRegion(rest);
}
