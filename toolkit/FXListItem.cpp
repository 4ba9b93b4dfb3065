/*
 * Holds one row of a list: a label, an icon and a word of state bits that the setters switch on
 * and off. The setters change only the item and neither repaint nor notify; FXList, for instance,
 * follows setFocus with its own updateItem. Measuring, drawing and hit testing each work out the
 * same layout, with 3 pixels at the left and 4 between icon and text, so a change to one must be
 * carried into the others.
 */
#include "toolkit/FXDC.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXList.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxutils.h"

#include <algorithm>

FXIMPLEMENT(FXListItem, FXObject, nullptr, 0)
FXLOADABLE(FXListItem)

FXListItem::~FXListItem() {
    if (state & ITEM_ICON_OWNED) delete icon;
    icon = nullptr;
}

void FXListItem::setText(const FXWString& text) {
    label = text;
}

void FXListItem::setIcon(FXIcon* ic, FXbool owned) {
    // The old icon goes only when the item owns it and is not given the same icon again; an icon
    // the item does not own is somebody else's to free.
    if (icon != ic && (state & ITEM_ICON_OWNED)) delete icon;
    icon = ic;
    // Ownership is replaced last, because the test above needs the bit that belonged to the old
    // icon.
    setIconOwned(owned ? ITEM_ICON_OWNED : 0);
}

void FXListItem::setFocus(FXbool focus) {
    state = focus ? (state | ITEM_FOCUSED) : (state & ~ITEM_FOCUSED);
}

void FXListItem::setSelected(FXbool selected) {
    state = selected ? (state | ITEM_SELECTED) : (state & ~ITEM_SELECTED);
}

void FXListItem::setEnabled(FXbool enabled) {
    // The bit is stored the other way round, so a state of zero means enabled.
    state = enabled ? (state & ~ITEM_DISABLED) : (state | ITEM_DISABLED);
}

void FXListItem::setDraggable(FXbool draggable) {
    state = draggable ? (state | ITEM_DRAGGABLE) : (state & ~ITEM_DRAGGABLE);
}

void FXListItem::setIconOwned(FXuint owned) {
    state = (state & ~ITEM_ICON_OWNED) | (owned & ITEM_ICON_OWNED);
}

// An icon 16 wide and text 50 wide give 16 + 50 + 4 + 6 = 76; the gap of 4 counts only when both
// are present.
FXint FXListItem::getWidth(const FXList* list) const {
    FXint w = icon ? icon->getWidth() : 0;
    if (!label.isEmpty()) {
        w += list->getFont()->getTextWidth(label);
        if (icon) w += 4;
    }
    return w + 6;
}

FXint FXListItem::getHeight(const FXList* list) const {
    FXint th = label.isEmpty() ? 0 : list->getFont()->getFontHeight();
    FXint ih = icon ? icon->getFrameHeight() : 0;
    return std::max(th, ih) + 4;
}

void FXListItem::draw(const FXList* list, FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    FXFont* font = list->getFont();
    dc.setForeground((state & ITEM_SELECTED) ? list->getSelBackColor() : list->getBackColor());
    dc.fillRectangle(x, y, w, h);
    if (state & ITEM_FOCUSED) {
        dc.setFillStyle(FILL_OPAQUESTIPPLED);
        dc.setStipple(STIPPLE_GRAY, x, y);
        dc.setForeground(list->getTextColor());
        dc.setBackground(list->getBackColor());
        dc.drawRectangle(x + 1, y + 1, w - 3, h - 3);
        dc.setFillStyle(FILL_SOLID);
        dc.setStipple(STIPPLE_NONE);
    }
    FXint tx = x + 3;
    if (icon) {
        dc.drawIcon(icon, x + 3, y + (h - icon->getFrameHeight()) / 2);
        tx = x + icon->getWidth() + 7;
    }
    if (!label.isEmpty()) {
        dc.setTextFont(font);
        // Disabled wins over selected, so an item that is both gets shadow-coloured text on the
        // selection background.
        if (state & ITEM_DISABLED)
            dc.setForeground(makeShadowColor(list->getBackColor()));
        else if (state & ITEM_SELECTED)
            dc.setForeground(list->getSelTextColor());
        else
            dc.setForeground(list->getTextColor());
        dc.drawText(tx, y + (h - font->getFontHeight()) / 2 + font->getFontAscent(), label.getBuffer(),
                    FXuint(label.length()));
    }
}

// Coordinates are relative to the item; 1 means icon, 2 text, 0 neither. With a 16 by 16 icon,
// text 50 wide and a font height of 14, x from 3 to 18 can hit the icon and x from 23 to 76 the
// text, while the gap between gives 0.
FXint FXListItem::hitItem(const FXList* list, FXint x, FXint y) const {
    FXint iw = 0, ih = 0, tw = 0, th = 0;
    if (icon) {
        iw = icon->getWidth();
        ih = icon->getFrameHeight();
    }
    if (!label.isEmpty()) {
        tw = list->getFont()->getTextWidth(label) + 4;
        th = list->getFont()->getFontHeight() + 4;
    }
    const FXint h = std::max(ih, th) + 4;
    const FXint tx = iw ? iw + 7 : 3;
    const FXint iy = (h - ih) / 2, ty = (h - th) / 2;
    if (3 <= x && x < iw + 3 && iy <= y && y < iy + ih) return 1;
    if (tx <= x && x < tx + tw && ty <= y && y < ty + th) return 2;
    return 0;
}

void FXListItem::create() {
    if (icon) icon->create();
}

void FXListItem::detach() {
    if (icon) icon->detach();
}

void FXListItem::destroy() {
    // A borrowed icon may still be in use elsewhere, so it is left alone here, though create and
    // detach act on either kind.
    if ((state & ITEM_ICON_OWNED) && icon) icon->destroy();
}

void FXListItem::save(FXStream& store) const {
    FXObject::save(store);
    store << label;
    store.saveObject(icon);
    store << state;
}

// Reads the fields in the order save wrote them; the two must change together.
void FXListItem::load(FXStream& store) {
    FXObject::load(store);
    store >> label;
    store.loadObject(icon);
    store >> state;
}
