// The tree list's placement of items, its sizes and layout, creation of its resources, and the
// painting of items, connecting lines and expander boxes.
#include "toolkit/FXTreeList.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXPNGImage.h"
#include "toolkit/FXRegion.h"
#include "toolkit/FXScrollbar.h"

#include "toolkit_tree_pictures.h"

// Automatic selection shows every level, whatever the items' own state. Painting, placing, hit
// tests and keys all rely on this one test, so they agree on which rows exist.
FXbool FXTreeList::childrenShown(const FXTreeItem* item) const {
    return item->first && ((options & TREELIST_AUTOSELECT) || item->isExpanded());
}

// Walks the rows from top to bottom: first child, next sibling, or the next sibling of the nearest
// ancestor that has one. If x is given, it is kept at the left edge of the item returned.
FXTreeItem* FXTreeList::nextShown(const FXTreeItem* item, FXint* x) const {
    if (childrenShown(item)) {
        // With an item 20 high and an indent of 8, its children start 18 further right. Climbing
        // back below takes off the same amount for each parent left.
        if (x) *x += item->getHeight(this) / 2 + indent;
        return item->first;
    }
    for (const FXTreeItem* i = item; i; i = i->parent) {
        if (i->next) return i->next;
        if (x && i->parent) *x -= i->parent->getHeight(this) / 2 + indent;
    }
    return nullptr;
}

void FXTreeList::place() {
    // Top-level boxes need room to the left of the items; with an indent of 8 the items start at
    // 12.
    FXint x = (options & TREELIST_ROOT_BOXES) ? indent + 4 : 0;
    FXint y = 0;
    treeWidth = treeHeight = 0;
    for (FXTreeItem* item = firstItem; item; item = nextShown(item, &x)) {
        // Positions are relative to the contents and leave out the scroll offset.
        item->x = x;
        item->y = y;
        const FXint w = item->getWidth(this), h = item->getHeight(this);
        if (x + w > treeWidth) treeWidth = x + w;
        y += h;
    }
    treeHeight = y;
    flags &= ~FLAG_RECALC;
}

FXint FXTreeList::getContentWidth() {
    // Placement is put off until a size is asked for, so several changes in a row cost one pass.
    if (flags & FLAG_RECALC) place();
    return treeWidth;
}

FXint FXTreeList::getContentHeight() {
    if (flags & FLAG_RECALC) place();
    return treeHeight;
}

// The x is ignored: a point anywhere along a row finds its item. With posY at -30 and rows 20
// high, the rows start at -30, -10 and 10, and y = 10 belongs to the third.
FXTreeItem* FXTreeList::getItemAt(FXint, FXint y) const {
    FXint top = posY;
    for (FXTreeItem* item = firstItem; item; item = nextShown(item)) {
        const FXint h = item->getHeight(this);
        if (top <= y && y < top + h) return item;
        top += h;
    }
    return nullptr;
}

void FXTreeList::recalc() {
    FXScrollArea::recalc();
    // Only marks the placement as stale; the next request for a content size does the work.
    flags |= FLAG_RECALC;
    cursorItem = nullptr;
}

void FXTreeList::layout() {
    FXScrollArea::layout();
    if (firstItem) {
        // The first item stands for all: one scroll step is its height, or a tenth of its width
        // sideways.
        vertical->setLine(firstItem->getHeight(this));
        horizontal->setLine(firstItem->getWidth(this) / 10);
    }
    update();
    flags &= ~FLAG_DIRTY;
}

FXint FXTreeList::getDefaultWidth() {
    return FXScrollArea::getDefaultWidth();
}

FXint FXTreeList::getDefaultHeight(FXint w) {
    // A list made by its class factory has no font until it is loaded.
    if (!visible || !font) return FXScrollArea::getDefaultHeight(w);
    // With a font height of 16 and 10 visible rows this gives 200.
    return (font->getFontHeight() + 4) * visible;
}

void FXTreeList::create() {
    // Made once, so a repeated call doesn't replace the picture.
    if (!expanderImage) {
        expanderImage = new FXPNGImage(app, tree_expander_png, tree_expander_png_size, IMAGE_OPAQUE);
        expanderImage->create();
    }
    FXScrollArea::create();
    for (FXTreeItem* i = firstItem; i; i = i->getBelow()) i->create();
    if (font) font->create();
}

void FXTreeList::detach() {
    FXScrollArea::detach();
    for (FXTreeItem* i = firstItem; i; i = i->getBelow()) i->detach();
    if (font) font->detach();
    if (expanderImage) expanderImage->detach();
}

void FXTreeList::paint(FXDCWindow& dc, const FXRectangle& r) {
    const FXint ex = r.x, ey = r.y, ew = r.w, eh = r.h;
    dc.setTextFont(font);
    FXint x = posX + ((options & TREELIST_ROOT_BOXES) ? indent + 4 : 0);
    FXint y = posY;
    const FXbool decorated = (options & (TREELIST_SHOWS_LINES | TREELIST_SHOWS_BOXES)) != 0;
    FXTreeItem* item = firstItem;
    // Rows above the exposed area are still walked, since x and y build up from row to row. The
    // loop stops at the first row below it.
    while (item && y < ey + eh) {
        const FXint w = item->getWidth(this), h = item->getHeight(this);
        if (ey <= y + h) {
            // The item's own box, cut to the window's top and left edges.
            FXint cx = x, cy = y, cw = w, ch = h;
            // An item starting at -15 with a width of 100 becomes 85 wide from 0.
            if (cx < 0) cw += cx, cx = 0;
            if (cy < 0) ch += cy, cy = 0;
            dc.setClipRegion(FXRegion(cx, cy, cw, ch) * FXRegion(r));
            dc.setOrigin(x, y);
            item->draw(this, dc, w, h);
            dc.setOrigin(0, 0);

            // The rest of the row gets the back colour, with the lines and the box drawn into it.
            FXRegion rest(posX, y, contentWidth, h);
            // The item's box is taken out so that the background fill doesn't wipe out what was
            // just drawn.
            rest -= FXRegion(cx, cy, cw, ch);
            rest *= FXRegion(r);
            dc.setClipRectangle(r);
            if (decorated && (item->parent || (options & TREELIST_ROOT_BOXES))) {
                const FXint yc = y + h / 2;
                const FXint bx = x - indent + 2;
                const FXbool hasBox = (options & TREELIST_SHOWS_BOXES) && (item->first || item->hasItems());
                if (hasBox && expanderImage) {
                    // The picture holds two halves, the closed box above the open one. At a height
                    // of 18 each is 9, and the open one is copied from row 9 on.
                    const FXint pw = expanderImage->getWidth(), ph = expanderImage->getHeight() / 2;
                    const FXbool open = (options & TREELIST_AUTOSELECT) || item->isExpanded();
                    dc.drawImageRect(FXRectangle(bx - 4, yc - 4, pw, ph), expanderImage, 0, open ? ph : 0);
                    // The box is already drawn, so it must leave the region before the fill.
                    rest -= FXRegion(bx - 4, yc - 4, pw, ph);
                }
                dc.setClipRegion(rest);
                dc.setForeground(backColor);
                dc.fillRectangle(posX, y, contentWidth, h);
                if (options & TREELIST_SHOWS_LINES) {
                    dc.setBackground(backColor);
                    dc.setForeground(lineColor);
                    dc.setFillStyle(FILL_STIPPLED);
                    // The pattern shifts with the scroll position, so the dots of old and newly
                    // exposed parts meet.
                    dc.setStipple(STIPPLE_GRAY, posX & 1, posY & 1);
                    FXint xl = bx;
                    for (const FXTreeItem* p = item->parent; p; p = p->parent) {
                        // Steps left to each ancestor's column by the offset nextShown added. A
                        // line runs through the row there only if that ancestor has a sibling
                        // further down.
                        xl -= p->getHeight(this) / 2 + indent;
                        if (p->next) dc.fillRectangle(xl, y, 1, h);
                    }
                    const FXbool above = item->prev || item->parent;
                    if (hasBox) {
                        if (above) dc.fillRectangle(bx, y, 1, yc - y - 4);
                        // The lines leave a gap for the box. In a row from 0 to 19 with its middle
                        // at 10, the upper part covers 0 to 5 and the lower starts at 15. Its
                        // length of 7 runs past the row, and the clip region cuts it.
                        if (item->next) dc.fillRectangle(bx, yc + 5, 1, y + h - yc - 3);
                    } else {
                        if (above) dc.fillRectangle(bx, y, 1, h / 2);
                        if (item->next) dc.fillRectangle(bx, yc, 1, h);
                        dc.fillRectangle(bx, yc, x - bx, 1);
                    }
                    // Without this the next row's background would be filled with the pattern.
                    dc.setFillStyle(FILL_SOLID);
                }
            } else {
                dc.setClipRegion(rest);
                dc.setForeground(backColor);
                dc.fillRectangle(posX, y, contentWidth, h);
            }
            dc.setClipRectangle(r);
        }
        y += h;
        item = nextShown(item, &x);
    }
    // The space below the last row belongs to no item and is cleared here, as is the whole area of
    // an empty list.
    if (y < ey + eh) {
        dc.setForeground(backColor);
        dc.fillRectangle(ex, y, ew, ey + eh - y);
    }
}
