/*
 * Lays out, draws and measures one row of a multi-column list. draw walks the header's columns and
 * hands each one with room to drawCell, which gets its positions from layoutCell; layoutCell pulls
 * text and icon from the getColumn operations, so overriding those changes drawing and column
 * measuring together. Painting works by subtraction: what an icon, a text or a cell has covered is
 * taken out of a region, and the background fills only the remainder.
 */
#include "widgets/FXQListViewItem.h"

#include "toolkit/FXDC.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXRegion.h"
#include "toolkit/fxutils.h"
#include "widgets/FXQHeader.h"

#include <algorithm>

FXIMPLEMENT(FXQListViewItem, FXListItem, nullptr, 0)

FXQListViewItem::FXQListViewItem(const FXWString& text, FXIcon* ic, void* ptr, FXQHeader* hdr)
    : FXListItem(text, ic, ptr), header(hdr) {}

FXbool FXQListViewItem::getColumnText(FXint, FXWString& text, FXint) {
    text = label;
    return !text.isEmpty();
}

FXbool FXQListViewItem::getColumnTip(FXint, FXWString&, FXint) {
    return FALSE;
}

FXbool FXQListViewItem::getColumnIcon(FXint, FXIcon*& ic) {
    ic = icon;
    return ic != nullptr;
}

FXint FXQListViewItem::compare(const FXQListViewItem* other, FXint) {
    if (!other) return 1;
    // The leading :: is needed, because inside the class the member compare hides the toolkit's
    // function.
    return ::compare(label, other->label);
}

void FXQListViewItem::layoutCell(FXQCellLayout& cell, const FXQColumnDescriptor& column, const FXList* list, FXint x,
                                 FXint y, FXint w, FXint h) {
    const FXuint f = column.flags;
    FXFont* font = list->getFont();
    cell = FXQCellLayout();
    cell.textX = x;
    cell.textY = y;
    cell.textWidth = w;
    const FXbool has_text = getColumnText(column.id, cell.text, w);
    // textHeight stays 0 without a text: the vertical centring then counts the icon alone, and
    // drawCell skips the text.
    if (has_text) cell.textHeight = font->getFontHeight();
    FXIcon* ic = nullptr;
    FXint iw = 0, ih = 0;
    if (getColumnIcon(column.id, ic) && ic) {
        cell.icon = ic;
        iw = ic->getWidth();
        ih = ic->getFrameHeight();
        if (f & COLUMN_ICON_CENTER) {
            cell.iconX = x + (w - iw) / 2;
        } else if (f & COLUMN_ICON_RIGHT) {
            cell.iconX = x + w - iw;
        } else {
            cell.iconX = x;
            cell.textX = x + iw + 4;
        }
        if (f & COLUMN_ICON_ABOVE) {
            // Icon and text are centred as one block: with h 50, an icon 16 high and a font height
            // of 14, the icon starts 10 below y and the text 26 below.
            cell.iconY = y + (h - ih - cell.textHeight) / 2;
            cell.textX = x;
            cell.textY = cell.iconY + ih;
        } else {
            cell.iconY = y + (h - ih) / 2;
            cell.textY = y + (h - cell.textHeight) / 2;
            // Beside an icon the text loses the icon's width and a gap of 4. In a narrow cell this
            // turns negative (w 10, icon 16: -10), which is why room is held at 0 below.
            cell.textWidth = w - iw - 4;
        }
    } else {
        cell.textY = y + (h - cell.textHeight) / 2;
    }
    if (f & COLUMN_TEXT_CENTER) cell.textWidth = w;
    FXint tw = 0;
    if (has_text) {
        tw = font->getTextWidth(cell.text);
        if (cell.textWidth > tw) {
            if (f & COLUMN_TEXT_CENTER)
                cell.textX += (cell.textWidth - tw) / 2;
            else if (f & COLUMN_TEXT_RIGHT)
                cell.textX += cell.textWidth - tw;
        } else if (!(f & COLUMN_NO_SHORTEN)) {
            // Only a text that was really cut counts as shortened: one that fits exactly is
            // shown whole and needs no tip.
            FXint room = std::max(cell.textWidth, 0);
            FXbool cut = FALSE;
            cell.text = fxshortentext(cell.text, font, room, TRUE, &cut);
            cell.textWidth = room;
            cell.shortened = cut;
            tw = font->getTextWidth(cell.text);
        }
    }
    // 8 covers the margins of 4 that draw leaves on both sides; 12 adds the gap after the icon. An
    // icon of 16 and a text of 40 give 68, of which draw passes on 60, exactly 16 + 4 + 40.
    if (f & (COLUMN_ICON_CENTER | COLUMN_ICON_ABOVE))
        cell.contentWidth = std::max(iw, tw) + 8;
    else
        cell.contentWidth = cell.icon ? iw + tw + 12 : tw + 8;
}

void FXQListViewItem::drawCell(const FXQColumnDescriptor& column, const FXList* list, FXDC& dc, FXint x, FXint y,
                               FXint w, FXint h) {
    FXQCellLayout cell;
    layoutCell(cell, column, list, x, y, w, h);
    FXRegion rest(x, y, w, h);
    if (cell.icon) {
        dc.drawIcon(cell.icon, cell.iconX, cell.iconY);
        rest -= FXRegion(cell.iconX, cell.iconY, cell.icon->getWidth(), cell.icon->getFrameHeight());
    }
    if (cell.textHeight > 0) {
        const FXint tw = list->getFont()->getTextWidth(cell.text);
        // Clipped to the cell too: a text that may not be shortened must not run into the next.
        dc.setClipRectangle(cell.textX, cell.textY, std::max(0, std::min(tw, x + w - cell.textX)), cell.textHeight);
        dc.drawImageText(cell.textX, cell.textY + list->getFont()->getFontAscent(), cell.text.getBuffer(),
                         FXuint(cell.text.length()));
        rest -= FXRegion(cell.textX, cell.textY, tw, cell.textHeight);
        dc.clearClipRectangle();
    }
    // fillRectangle paints with the foreground, so the background colour is swapped in and the
    // text colour put back afterwards: draw sets it once for all columns.
    const FXColor fore = dc.getForeground();
    dc.setForeground(dc.getBackground());
    dc.setClipRegion(rest);
    dc.fillRectangle(x, y, w, h);
    dc.clearClipRectangle();
    dc.setForeground(fore);
}

void FXQListViewItem::draw(const FXList* list, FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    const FXColor cellBack = (state & ITEM_SELECTED) ? list->getSelBackColor()
                             : backColor == FXColor(-1) ? list->getBackColor()
                                                        : backColor;
    FXRegion rest(x, y, w, h);
    dc.setTextFont(list->getFont());
    // Disabled wins over selected for the text, while the background still shows the selection.
    if (state & ITEM_DISABLED)
        dc.setForeground(makeShadowColor(list->getBackColor()));
    else if (state & ITEM_SELECTED)
        dc.setForeground(list->getSelTextColor());
    else
        dc.setForeground(textColor == FXColor(-1) ? list->getTextColor() : textColor);
    FXint cx = x + 4;
    const FXint columns = header ? header->getNumItems() : 0;
    for (FXint i = 0; i < columns; i++) {
        const FXint cw = header->getColumnSize(i);
        const FXQColumnDescriptor* column = header->getColumn(i);
        // A column of 8 pixels or less has no room between its margins and is not drawn, yet cx
        // still moves past it. With x 0 and columns of 100 and 60, the cells cover 4 to 96 and 104
        // to 156.
        if (column && cw > 8) {
            // Holds back an icon wider than its cell; drawCell sets clips of its own for the text
            // and the background.
            dc.setClipRectangle(cx, y, cw - 8, h);
            dc.setBackground(cellBack);
            drawCell(*column, list, dc, cx, y, cw - 8, h);
            rest -= FXRegion(cx, y, cw - 8, h);
            dc.clearClipRectangle();
        }
        cx += cw;
    }
    // Fills the margins, the skipped columns and the space after the last one; without a header
    // that is the whole row.
    dc.setForeground(cellBack);
    dc.setClipRegion(rest);
    dc.fillRectangle(x, y, w, h);
    dc.clearClipRectangle();
    // Drawn last, or the fill above would paint over it.
    if (state & ITEM_FOCUSED) {
        dc.setForeground(list->getTextColor());
        dc.drawFocusRectangle(x + 1, y + 1, w - 2, h - 2);
    }
}

FXint FXQListViewItem::getHeight(const FXList* list) const {
    if (!header) return FXListItem::getHeight(list);
    const FXint fh = list->getFont()->getFontHeight();
    FXint m = fh, result = 0;
    auto* self = const_cast<FXQListViewItem*>(this);
    for (FXint i = 0; i < header->getNumItems(); i++) {
        const FXQColumnDescriptor* column = header->getColumn(i);
        if (!column) continue;
        FXIcon* ic = nullptr;
        if (self->getColumnIcon(column->id, ic) && ic) m = std::max(m, ic->getFrameHeight());
        result = std::max(result, m);
        // Icon and text are stacked here: a font height of 14 and an icon of 32 give 50.
        if (column->flags & COLUMN_ICON_ABOVE) return fh + result + 4;
    }
    return result;
}
