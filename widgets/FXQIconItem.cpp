/*
 * Keeps the cells of one icon list row by column id, measures them, places them and paints them.
 * The setters only fill cells; layout then hands each cell its rectangle, and FXQIconItemText
 * stores the icon position, the text box and the line breaks there. Drawing reads those stored
 * results without measuring the layout again, so a layout has to come between a change of text,
 * icon, mode or size and the next draw. Details mode works on one cell per header column, the
 * other modes on column 0 alone.
 */
#include "widgets/FXQIconItem.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXImage.h"
#include "toolkit/FXRegion.h"
#include "widgets/FXQHeader.h"
#include "widgets/FXQIconList.h"

#include <algorithm>

FXIMPLEMENT(FXQIconItem, FXQBrowserViewItem, nullptr, 0)

namespace {

const UChar dots[] = u"...";
constexpr FXuint DOTS = 3;

FXint icon_height(const FXIcon* icon) {
    return icon ? icon->getFrameHeight() : 0;
}

} // namespace

FXQIconItem::FXQIconItem(FXQBrowserViewGroup* group, FXQBrowserItem* copy) : FXQBrowserViewItem(group, copy) {}

FXQIconList* FXQIconItem::getIconList() const {
    return parent ? dynamic_cast<FXQIconList*>(parent->getView()) : nullptr;
}

// A missing cell is inserted on access, so callers turn CHECK_COLUMN away first to keep that id
// out of the map. References to other cells stay valid, since std::map does not move its entries.
FXQIconItemText& FXQIconItem::cell(FXint column) {
    return cells[column];
}

const FXQIconItemText* FXQIconItem::findCell(FXint column) const {
    auto it = cells.find(column);
    return it == cells.end() ? nullptr : &it->second;
}

FXWString FXQIconItem::getColumnText(FXint column) const {
    const FXQIconItemText* c = findCell(column);
    return c ? c->text : FXWString();
}

FXIcon* FXQIconItem::getColumnIcon(FXint column, FXint index) const {
    const FXQIconItemText* c = findCell(column);
    return c && index >= 0 && index < 3 ? c->icons[index] : nullptr;
}

// Neither marks the item dirty nor repaints it. The stored line offsets still index the previous
// text, so the caller must have the cell laid out again before it is drawn.
void FXQIconItem::setColumnText(FXint column, const FXWString& text) {
    if (column == CHECK_COLUMN) return;
    cell(column).text = text;
}

// The icon is not created here, and create() returns at once for an item that already has
// ITEM_CREATED; an icon given to such an item must be created by the caller.
void FXQIconItem::setColumnIcon(FXint column, FXIcon* icon, FXint index) {
    if (column == CHECK_COLUMN || index < 0 || index > 2) return;
    cell(column).icons[index] = icon;
}

void FXQIconItem::markDirty() {
    flags |= ITEM_DIRTY;
}

void FXQIconItem::create() {
    if (flags & ITEM_CREATED) return;
    for (auto& entry : cells)
        for (FXIcon* icon : entry.second.icons)
            if (icon) icon->create();
}

// Measures the whole text as a single line. The 4 pixels are the margins that the list and details
// layouts take off again: a text 60 wide without an icon asks for 64, and a cell of 64 leaves 60
// for the text.
FXint FXQIconItem::getColumnWidth(FXint column) {
    FXQIconList* list = getIconList();
    if (!list) return 0;
    if (column == CHECK_COLUMN) return (list->getCheckImage() ? list->getCheckImage()->getWidth() : 0) + 4;
    // Measuring a column that has no cell yet adds an empty one to the map, so this must not be
    // called for new columns while relying on getCells() to stay the same.
    const FXQIconItemText& c = cell(column);
    FXint w = (list->getFont() ? list->getFont()->getTextWidth(c.text) : 0) + 4;
    if (FXIcon* icon = c.iconFor(list->getMode())) w += icon_height(icon) + 2;
    return w;
}

FXint FXQIconItem::getDefaultWidth() {
    return getColumnWidth(0);
}

// Counts one line of text in every mode and takes the taller of text and icon: a font 16 high with
// an icon 32 high gives max(20, 36) = 36. FXQIconGroup does not ask for this when placing items;
// it uses the list's common item height.
FXint FXQIconItem::getDefaultHeight() {
    FXQIconList* list = getIconList();
    if (!list) return 1;
    FXint h = (list->getFont() ? list->getFont()->getFontHeight() : 0) + 4;
    if (FXIcon* icon = cell(0).iconFor(list->getMode())) h = std::max(h, icon_height(icon) + 4);
    return h;
}

void FXQIconItem::layoutCell(FXint column, const FXRectangle& r) {
    FXQIconList* list = getIconList();
    if (!list || column == CHECK_COLUMN) return;
    FXQIconItemText& c = cell(column);
    FXIcon* icon = c.iconFor(list->getMode());
    c.layout(list->getApp(), list->getFont(), list->getMode(), r, icon != nullptr, icon ? icon->getWidth() : 0,
             icon_height(icon));
}

void FXQIconItem::layout() {
    FXQIconList* list = getIconList();
    if (list && list->getMode() == ICONLIST_MODE_DETAILS) {
        // Only columns the header has; a cell of a column that went away keeps its last placement.
        for (auto& entry : cells) {
            const FXint id = entry.first;
            if (list->findColumn(id) < 0) continue;
            const FXint w = list->getColumnWidth(id);
            // Without any room the cell keeps its last placement, and draw skips a column of width
            // 0 as well.
            if (w == 0 || height == 0) continue;
            layoutCell(id, FXRectangle(FXshort(list->getColumnOffset(id)), 0, FXshort(w), FXshort(height)));
        }
    } else if (list) {
        layoutCell(0, FXRectangle(0, 0, FXshort(width), FXshort(height)));
    }
    flags &= ~ITEM_DIRTY;
}

// ---------------------------------------------------------------------------------------------
// Drawing

FXint FXQIconItem::checkFrame() const {
    FXQIconList* list = getIconList();
    if (!list) return CHECK_UNCHECKED;
    // Focus counts only for enabled items: checked and focused gives 4 + 1 = 5, while a disabled
    // item shows 3 or 7 whether or not it has the focus.
    const bool checked = list->isItemChecked(this);
    if (!list->isItemEnabled(this)) return checked ? CHECK_CHECKED_DISABLED : CHECK_UNCHECKED_DISABLED;
    return (checked ? CHECK_CHECKED : CHECK_UNCHECKED) + (list->isItemFocused(this) ? CHECK_FOCUSED : 0);
}

void FXQIconItem::drawCheck(FXDC& dc, const FXRectangle& r) {
    FXQIconList* list = getIconList();
    FXImage* image = list ? list->getCheckImage() : nullptr;
    auto* wdc = dynamic_cast<FXDCWindow*>(&dc);
    if (!image || !wdc || !image->id()) return;
    // The frame number selects a strip of the picture: at a height of 192 each frame is 16 high,
    // so frame 5 is copied from y 80. A frame larger than the cell starts at the cell's corner
    // instead of a negative offset.
    const FXint fw = image->getWidth(), fh = image->getHeight() / CHECK_FRAMES;
    const FXint dx = fw < r.w ? (r.w - fw) / 2 : 0;
    const FXint dy = fh < r.h ? (r.h - fh) / 2 : 0;
    wdc->drawImageRect(FXRectangle(FXshort(r.x + dx), FXshort(r.y + dy), FXshort(fw), FXshort(fh)), image, 0,
                       checkFrame() * fh);
}

void FXQIconItem::drawCell(FXDC& dc, FXint column, const FXRectangle& r) {
    FXQIconList* list = getIconList();
    if (!list) return;
    if (column == CHECK_COLUMN) {
        drawCheck(dc, r);
        return;
    }
    const FXint mode = list->getMode();
    const bool details = mode == ICONLIST_MODE_DETAILS;
    const bool selected = list->isItemSelected(this);
    const bool enabled = list->isItemEnabled(this);
    const bool opaque = !list->paintsBackground();
    FXColor text = list->getColor(FXQIconList::COLOR_TEXT);
    FXColor back = list->getColor(FXQIconList::COLOR_BACK);
    // Selection is tested before the disabled state, here and for the icon below, so a selected
    // disabled item looks selected.
    if (selected) {
        back = list->getColor(FXQIconList::COLOR_SELBACK);
        text = list->getColor(FXQIconList::COLOR_SELTEXT);
    } else if (!enabled) {
        text = list->getColor(FXQIconList::COLOR_DISABLED);
    }
    // In details mode the selection colour fills the whole cell; in the other modes it is confined
    // to the text box, and the icon keeps the normal ground.
    const FXColor cellBack = details ? back : list->getColor(FXQIconList::COLOR_BACK);
    const FXQIconItemText& c = cell(column);
    const FXint boxX = c.textX - 2, boxY = c.textY - 2, boxW = c.textWidth + 4, boxH = c.textHeight + 4;
    const bool hasText = !c.text.isEmpty();

    // The cell's ground first (the icon and text box then cover their parts of it).
    if (opaque) {
        dc.setForeground(cellBack);
        dc.fillRectangle(r.x, r.y, r.w, r.h);
        if (hasText) {
            dc.setForeground(back);
            dc.fillRectangle(boxX, boxY, boxW, boxH);
        }
    }
    if (FXIcon* icon = c.iconFor(mode)) {
        dc.setBackground(cellBack);
        if (selected)
            dc.drawIconShaded(icon, c.iconX, c.iconY);
        else if (enabled)
            dc.drawIcon(icon, c.iconX, c.iconY);
        else
            dc.drawIconSunken(icon, c.iconX, c.iconY);
    }
    if (!hasText) return;
    FXFont* font = list->getFont();
    if (!font) return;
    dc.setTextFont(font);
    dc.setForeground(text);
    dc.setBackground(back);
    // Matches the limits FXQIconItemText::layout passes to wrap: one line in list and details
    // mode, two in the icon modes.
    const FXint maxLines = (mode == ICONLIST_MODE_LIST || details) ? 1 : 2;
    const FXint lineCount = std::min(c.lineCount(), maxLines);
    const FXint F = font->getFontHeight();
    const UChar* s = c.text.getBuffer();
    for (FXint i = 0; i < lineCount; ++i) {
        // Each line takes three entries: first character, end (exclusive) and pixel width.
        const FXint first = c.lines[size_t(i) * 3], end = c.lines[size_t(i) * 3 + 1];
        const FXint lineWidth = c.lines[size_t(i) * 3 + 2];
        // The dots are not part of the text, so they are drawn separately after the last line.
        // That line's stored width already includes them, which is why the text before them is
        // measured again. When no character fitted, first equals end and the dots stand alone.
        const bool cut = (c.truncated & FXQIconItemText::TRUNCATED) && i == lineCount - 1 && i == c.lineCount() - 1;
        FXint x = c.textX;
        if (mode == ICONLIST_MODE_ICONTEXT && !cut) x = c.textX + (c.textWidth - lineWidth) / 2;
        const FXint baseline = c.textY + font->getFontAscent() + i * F;
        if (end > first) dc.drawText(x, baseline, s + first, FXuint(end - first));
        if (cut) {
            const FXint textPart = end > first ? font->getTextWidth(s + first, FXuint(end - first)) : 0;
            dc.drawText(x + textPart, baseline, dots, DOTS);
        }
    }
    if (!details && list->isItemFocused(this)) {
        dc.setForeground(text);
        dc.drawFocusRectangle(boxX, boxY, boxW, boxH);
    }
}

namespace {

// Paints the list's picture behind an area of an item (item coordinates).
void paint_picture(FXQIconList* list, const FXQTerminal* item, FXDC& dc, const FXRectangle& area) {
    auto* wdc = dynamic_cast<FXDCWindow*>(&dc);
    if (!wdc) return;
    FXRectangle r = area;
    // The picture belongs to the view, so the area is converted to view coordinates and the origin
    // set to zero while it is painted. The old origin must be put back, because the cells drawn
    // next use item coordinates.
    item->translateToView(r);
    FXint ox = 0, oy = 0;
    wdc->getOrigin(ox, oy);
    wdc->setOrigin(0, 0);
    dc.setForeground(list->getColor(FXQIconList::COLOR_BACK));
    list->paintBackground(dc, r);
    wdc->setOrigin(ox, oy);
}

} // namespace

void FXQIconItem::draw(FXDC& dc, const FXRectangle& area) {
    FXQIconList* list = getIconList();
    if (!list) return;
    const bool details = list->getMode() == ICONLIST_MODE_DETAILS;
    const bool opaque = !list->paintsBackground();
    // The picture behind the item, where the view paints its own background; the cells then draw
    // over it without grounds of their own.
    if (!opaque) paint_picture(list, this, dc, area);
    if (!details) {
        // The area only limits the ground; icon and text go where the layout put them, so a
        // partial repaint does not shift them.
        drawCell(dc, 0, area);
        return;
    }
    const FXColor row =
        list->isItemSelected(this) ? list->getColor(FXQIconList::COLOR_SELBACK) : list->getColor(FXQIconList::COLOR_BACK);
    // Fills the row first, so that the stretches no column covers get its colour too.
    if (opaque) {
        dc.setForeground(row);
        dc.fillRectangle(area.x, area.y, area.w, area.h);
    }
    auto* wdc = dynamic_cast<FXDCWindow*>(&dc);
    FXRegion clip;
    if (wdc) wdc->getClipRegion(clip);
    // Runs paint with the clip narrowed to one column, so long content cannot spill into its
    // neighbour, then restores the clip the call came with. Columns without width, or wholly
    // outside that clip, are skipped.
    auto inColumn = [&](FXint id, auto&& paint) {
        const FXint w = list->getColumnWidth(id);
        if (w <= 0) return;
        const FXRectangle r(FXshort(list->getColumnOffset(id)), 0, FXshort(w), FXshort(height));
        if (wdc) {
            FXRegion part(r.x, r.y, r.w, r.h);
            part *= clip;
            if (part.empty()) return;
            wdc->setClipRegion(part);
        }
        paint(r);
        if (wdc) wdc->setClipRegion(clip);
    };
    FXQBrowser* doc = list->getDocument();
    if (doc && (doc->getSelectMode() & FXQBrowser::SELECT_CHECKS) && list->findColumn(CHECK_COLUMN) >= 0)
        inColumn(CHECK_COLUMN, [&](const FXRectangle& r) { drawCheck(dc, r); });
    // The map's order is by id, not by place in the header; that does no harm, as each cell's x
    // comes from its column offset.
    for (auto& entry : cells) {
        const FXint id = entry.first;
        if (id == CHECK_COLUMN || list->findColumn(id) < 0) continue;
        inColumn(id, [&](const FXRectangle& r) { drawCell(dc, id, r); });
    }
    // Comes last, with the full clip back in force, so the cells do not paint over the frame.
    if (list->isItemFocused(this)) {
        dc.setBackground(list->getColor(FXQIconList::COLOR_BACK));
        dc.setForeground(list->getColor(FXQIconList::COLOR_TEXT));
        dc.drawFocusRectangle(0, 0, width, height);
    }
}
