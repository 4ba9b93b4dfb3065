#include "toolkit/FXTreeItem.h"

#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXRegion.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXTreeList.h"
#include "toolkit/fxutils.h"

#include <algorithm>

FXIMPLEMENT(FXTreeItem, FXObject, nullptr, 0)
FXLOADABLE(FXTreeItem)

FXTreeItem::FXTreeItem(const FXWString& text, FXIcon* oi, FXIcon* ci, void* ptr)
    : label(text), openIcon(oi), closedIcon(ci), data(ptr) {}

FXTreeItem::~FXTreeItem() {
    if ((state & TREEITEM_OPENICON_OWNED) && openIcon) delete openIcon;
    // Two owned pointers to one icon would free it twice.
    if ((state & TREEITEM_CLOSEDICON_OWNED) && closedIcon && !((state & TREEITEM_OPENICON_OWNED) && closedIcon == openIcon))
        delete closedIcon;
    openIcon = closedIcon = nullptr;
}

void FXTreeItem::setText(const FXWString& txt) {
    label = txt;
}
void FXTreeItem::setOpenIcon(FXIcon* icn) {
    openIcon = icn;
}
void FXTreeItem::setClosedIcon(FXIcon* icn) {
    closedIcon = icn;
}
void FXTreeItem::setFocus(FXbool focus) {
    setBit(TREEITEM_FOCUSED, focus);
}
void FXTreeItem::setSelected(FXbool selected) {
    setBit(TREEITEM_SELECTED, selected);
}
void FXTreeItem::setOpened(FXbool opened) {
    setBit(TREEITEM_OPENED, opened);
}
FXbool FXTreeItem::canOpen() const {
    return TRUE;
}
void FXTreeItem::setExpanded(FXbool expanded) {
    setBit(TREEITEM_EXPANDED, expanded);
}
void FXTreeItem::setEnabled(FXbool enabled) {
    setBit(TREEITEM_DISABLED, !enabled);
}
void FXTreeItem::setDraggable(FXbool draggable) {
    setBit(TREEITEM_DRAGGABLE, draggable);
}
void FXTreeItem::setIconOwned(FXuint owned) {
    const FXuint mask = TREEITEM_OPENICON_OWNED | TREEITEM_CLOSEDICON_OWNED;
    state = (state & ~mask) | (owned & mask);
}

void FXTreeItem::iconSize(FXint& iw, FXint& ih) const {
    iw = ih = 0;
    for (const FXIcon* icon : {openIcon, closedIcon}) {
        if (!icon) continue;
        iw = std::max(iw, icon->getWidth());
        ih = std::max(ih, icon->getFrameHeight());
    }
}

FXint FXTreeItem::getWidth(const FXTreeList* list) const {
    FXint iw, ih;
    iconSize(iw, ih);
    if (label.isEmpty()) return iw + 4;
    FXint w = list->getFont()->getTextWidth(label) + 8;
    if (iw) w += iw + 8;
    return w;
}

FXint FXTreeItem::getHeight(const FXTreeList* list) const {
    FXint iw, ih;
    iconSize(iw, ih);
    FXint th = label.isEmpty() ? 0 : list->getFont()->getFontHeight() + 4;
    return std::max(ih, th);
}

FXint FXTreeItem::hitItem(const FXTreeList* list, FXint px, FXint py) const {
    FXint iw, ih;
    iconSize(iw, ih);
    FXint tw = 0, th = 0;
    if (!label.isEmpty()) {
        tw = list->getFont()->getTextWidth(label) + 4;
        th = list->getFont()->getFontHeight() + 4;
    }
    const FXint h = std::max(ih, th);
    const FXint tx = iw ? iw + 10 : 2;
    const FXint iy = (h - ih) / 2, ty = (h - th) / 2;
    if (2 <= px && px < iw + 2 && iy <= py && py < iy + ih) return 1;
    if (tx <= px && px < tx + tw && ty <= py && py < ty + th) return 2;
    return 0;
}

void FXTreeItem::draw(const FXTreeList* list, FXDC& dc, FXint w, FXint h) const {
    const FXIcon* icon = isExpanded() ? (openIcon ? openIcon : closedIcon) : (closedIcon ? closedIcon : openIcon);
    FXFont* font = list->getFont();
    const FXint th = label.isEmpty() ? 0 : font->getFontHeight();
    const FXColor back = list->getBackColor();
    FXint tx = 2;

    // What is left of the box after the icon and the label box are drawn gets the back colour, so
    // nothing of the item is painted twice.
    auto* wdc = dynamic_cast<FXDCWindow*>(&dc);
    FXRegion saved, rest;
    if (wdc) {
        wdc->getClipRegion(saved);
        rest = saved;
    }
    dc.setForeground(back);
    dc.setBackground(back);

    if (icon) {
        auto* drawn = const_cast<FXIcon*>(icon);
        const FXint iw = icon->getWidth(), ih = icon->getFrameHeight();
        const FXuint opts = drawn->getOptions();
        drawn->setOptions(opts | IMAGE_OPAQUE);
        const FXint iy = (h - ih) / 2;
        if (!isEnabled())
            dc.drawIconSunken(icon, 2, iy);
        else if (isSelected())
            dc.drawIconShaded(icon, 2, iy);
        else
            dc.drawIcon(icon, 2, iy);
        drawn->setOptions(opts);
        if (wdc) rest -= FXRegion(2, iy, iw, ih);
        tx = iw + 10;
    }

    FXColor textColor = list->getTextColor();
    if (!isEnabled())
        textColor = makeShadowColor(back);
    else if (isSelected())
        textColor = list->getSelTextColor();

    FXint tw = 0;
    if (!label.isEmpty()) {
        tw = font->getTextWidth(label);
        if (isSelected()) dc.setBackground(list->getSelBackColor());
        dc.setForeground(textColor);
        dc.setTextFont(font);
        const FXint ty = (h - th) / 2;
        dc.drawImageText(tx, ty + font->getFontAscent(), label.getBuffer(), FXuint(label.length()));
        const FXRegion box(tx - 3, 0, tw + 5, h);
        if (wdc) {
            rest -= box;
            // The label box around the text in the text's own background.
            wdc->setClipRegion(box - FXRegion(tx, ty, tw, th));
            dc.setForeground(dc.getBackground());
            dc.fillRectangle(tx - 3, 0, tw + 5, h);
        }
    }

    if (wdc) {
        wdc->setClipRegion(rest);
        dc.setForeground(back);
        dc.fillRectangle(0, 0, w, h);
        wdc->setClipRegion(saved);
    }

    if (hasFocus() && !label.isEmpty()) {
        dc.setForeground(list->getTextColor());
        dc.setBackground(back);
        dc.drawFocusRectangle(tx - 3, 0, tw + 5, h);
    }
}

void FXTreeItem::create() {
    if (openIcon) openIcon->create();
    if (closedIcon) closedIcon->create();
}

void FXTreeItem::detach() {
    if (openIcon) openIcon->detach();
    if (closedIcon) closedIcon->detach();
}

void FXTreeItem::destroy() {
    if ((state & TREEITEM_OPENICON_OWNED) && openIcon) openIcon->destroy();
    if ((state & TREEITEM_CLOSEDICON_OWNED) && closedIcon) closedIcon->destroy();
}

FXint FXTreeItem::getNumChildren() const {
    FXint n = 0;
    for (const FXTreeItem* c = first; c; c = c->next) ++n;
    return n;
}

FXTreeItem* FXTreeItem::getBelow() const {
    if (first) return first;
    for (const FXTreeItem* i = this; i; i = i->parent)
        if (i->next) return i->next;
    return nullptr;
}

FXTreeItem* FXTreeItem::getAbove() const {
    if (!prev) return parent;
    FXTreeItem* i = prev;
    while (i->last) i = i->last;
    return i;
}

FXbool FXTreeItem::isDescendantOf(const FXTreeItem* ancestor) const {
    for (const FXTreeItem* i = this; i; i = i->parent)
        if (i == ancestor) return TRUE;
    return FALSE;
}

void FXTreeItem::save(FXStream& store) const {
    FXObject::save(store);
    store.saveObject(prev);
    store.saveObject(next);
    store.saveObject(parent);
    store.saveObject(first);
    store.saveObject(last);
    store << label;
    store.saveObject(openIcon);
    store.saveObject(closedIcon);
    store << state;
}

void FXTreeItem::load(FXStream& store) {
    FXObject::load(store);
    store.loadObject(prev);
    store.loadObject(next);
    store.loadObject(parent);
    store.loadObject(first);
    store.loadObject(last);
    store >> label;
    store.loadObject(openIcon);
    store.loadObject(closedIcon);
    store >> state;
}
