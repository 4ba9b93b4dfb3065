/*
 * Keeps the ordered list of captions that a header shows, measures them, changes them, and reads
 * and writes them on a stream. No positions are stored: a lookup walks the items and adds up the
 * spans of the shown ones. The items belong to the header and are deleted here, while the font and
 * the icons are only pointed to. The pointer code remembers the held item by index, position and
 * size, so operations that shift the indexes, change the style, or hide, disable or destroy the
 * header first end the press through abandonPress.
 */
#include "toolkit/FXHeader.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxutils.h"

#include <algorithm>
#include <cstdint>

FXLOADABLE(FXHeader)

FXHeader::FXHeader() {
    // The font stays null here until loadContents reads one, which is why create and detach test
    // it.
    flags |= FLAG_SHOWN | FLAG_ENABLED;
}

FXHeader::FXHeader(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w, FXint h,
                   FXint pl, FXint pr, FXint pt, FXint pb)
    : FXFrame(p, opts, x, y, w, h, pl, pr, pt, pb) {
    flags |= FLAG_SHOWN | FLAG_ENABLED;
    target = tgt;
    message = sel;
    textColor = getApp()->getForeColor();
    // Borrowed from the application: the destructor drops the pointer without deleting the font.
    font = getApp()->getNormalFont();
}

FXHeader::~FXHeader() {
    // A timeout left in the queue would be delivered to a header that no longer exists.
    if (tipTimer && getApp()) getApp()->removeTimeout(tipTimer);
    tipTimer = nullptr;
    // Runs while the items are still there, since ending a press may repaint the active one.
    abandonPress();
    for (FXHeaderItem* item : items) delete item;
    items.clear();
    font = nullptr;
}

// The limit is exclusive. With three items most operations pass 3 and accept 0 to 2, while
// insertItem passes 4, so that index 3 appends.
void FXHeader::checkIndex(FXint index, FXint limit, const char* operation) const {
    if (index < 0 || index >= limit) fxerror("%s::%s: index out of range.\n", getClassName(), operation);
}

// ------------------------------------------------------------------------------- virtual operations

FXHeaderItem* FXHeader::createItem(const FXWString& text, FXIcon* icon, FXint size, void* ptr) {
    // The overloads that take a text build their item through this call, so a subclass that
    // overrides it gets its own kind of item from all of them.
    return new FXHeaderItem(text, icon, size, ptr);
}

FXbool FXHeader::isItemShown(FXint) const {
    return TRUE;
}

void FXHeader::create() {
    FXFrame::create();
    if (font) font->create();
    for (FXHeaderItem* item : items) item->create();
}

void FXHeader::detach() {
    FXFrame::detach();
    if (font) font->detach();
    for (FXHeaderItem* item : items) item->detach();
}

void FXHeader::destroy() {
    // Must come before the base call: inverting the split line back and letting the grab go belong
    // to a window that still exists.
    abandonPress();
    FXFrame::destroy();
}

void FXHeader::hide() {
    abandonPress();
    FXFrame::hide();
}

void FXHeader::disable() {
    // onLeftBtnRelease returns early on a disabled header, before it ungrabs, so a press still
    // held at this point would keep its grab and its split line.
    abandonPress();
    FXFrame::disable();
}

void FXHeader::layout() {
    update();
    FXFrame::layout();
}

// The index is not checked; callers pass one from a loop over the items.
FXint FXHeader::spanOf(FXint index) const {
    const FXHeaderItem* item = items[size_t(index)];
    return (options & HEADER_VERTICAL) ? item->getHeight(this) : item->getWidth(this);
}

FXint FXHeader::getDefaultWidth() {
    FXint w = 0;
    for (FXint i = 0; i < getNumItems(); ++i) {
        if (!isItemShown(i)) continue;
        const FXint iw = items[size_t(i)]->getWidth(this);
        // Shown items 50 and 30 wide give 80 side by side, but 50 when stacked.
        w = (options & HEADER_VERTICAL) ? std::max(w, iw) : w + iw;
    }
    return w;
}

FXint FXHeader::getDefaultHeight(FXint) {
    FXint h = 0;
    for (FXint i = 0; i < getNumItems(); ++i) {
        const FXint ih = items[size_t(i)]->getHeight(this);
        if (options & HEADER_VERTICAL) {
            if (isItemShown(i)) h += ih;
        } else {
            // Every item counts for the height of a horizontal header, shown or not.
            h = std::max(h, ih);
        }
    }
    return h;
}

// ------------------------------------------------------------------------------------------ items

FXHeaderItem* FXHeader::retrieveItem(FXint index) const {
    checkIndex(index, getNumItems(), "retrieveItem");
    return items[size_t(index)];
}

// Takes ownership of the new item. SEL_REPLACED goes out before the exchange, so the target can
// still look at the old item under this index.
FXint FXHeader::replaceItem(FXint index, FXHeaderItem* item, FXbool notify) {
    if (!item) fxerror("%s::replaceItem: item is NULL.\n", getClassName());
    checkIndex(index, getNumItems(), "replaceItem");
    if (notify) this->notify(SEL_REPLACED, reinterpret_cast<void*>(intptr_t(index)));
    // The target may have removed items itself.
    checkIndex(index, getNumItems(), "replaceItem");
    // The reference is taken only after the notification, because a handler that adds or removes
    // items can move the vector's storage.
    FXHeaderItem*& slot = items[size_t(index)];
    item->setSize(slot->getSize());
    // Putting an item back into its own slot must not delete it.
    if (slot != item) delete slot;
    slot = item;
    recalc();
    return index;
}

FXint FXHeader::replaceItem(FXint index, const FXWString& text, FXIcon* icon, FXint size, void* ptr,
                            FXbool notify) {
    // The size passed here does not last: the overload above overwrites it with the old item's
    // size.
    return replaceItem(index, createItem(text, icon, std::max(size, 0), ptr), notify);
}

// Takes ownership of the item. SEL_INSERTED goes out after the insertion, so the target finds the
// new item at the index it is told.
FXint FXHeader::insertItem(FXint index, FXHeaderItem* item, FXbool notify) {
    if (!item) fxerror("%s::insertItem: item is NULL.\n", getClassName());
    checkIndex(index, getNumItems() + 1, "insertItem");
    // The held item would become another one under the pointer.
    abandonPress();
    items.insert(items.begin() + index, item);
    if (notify) this->notify(SEL_INSERTED, reinterpret_cast<void*>(intptr_t(index)));
    recalc();
    return index;
}

FXint FXHeader::insertItem(FXint index, const FXWString& text, FXIcon* icon, FXint size, void* ptr,
                           FXbool notify) {
    return insertItem(index, createItem(text, icon, std::max(size, 0), ptr), notify);
}

FXint FXHeader::appendItem(FXHeaderItem* item, FXbool notify) {
    return insertItem(getNumItems(), item, notify);
}

FXint FXHeader::appendItem(const FXWString& text, FXIcon* icon, FXint size, void* ptr, FXbool notify) {
    return insertItem(getNumItems(), createItem(text, icon, std::max(size, 0), ptr), notify);
}

FXint FXHeader::prependItem(FXHeaderItem* item, FXbool notify) {
    return insertItem(0, item, notify);
}

FXint FXHeader::prependItem(const FXWString& text, FXIcon* icon, FXint size, void* ptr, FXbool notify) {
    return insertItem(0, createItem(text, icon, std::max(size, 0), ptr), notify);
}

// SEL_DELETED goes out first, while the item can still be read through its index.
void FXHeader::removeItem(FXint index, FXbool notify) {
    checkIndex(index, getNumItems(), "removeItem");
    if (notify) this->notify(SEL_DELETED, reinterpret_cast<void*>(intptr_t(index)));
    // The target may have removed items itself.
    checkIndex(index, getNumItems(), "removeItem");
    // Removing item 0 while item 2 is held would leave the index 2 naming another caption, or
    // none.
    abandonPress();
    delete items[size_t(index)];
    items.erase(items.begin() + index);
    recalc();
}

void FXHeader::clearItems(FXbool notify) {
    abandonPress();
    // The vector keeps its length during the loop, so the indexes notified are the original ones,
    // 0, 1, 2 and so on, rather than 0 each time.
    for (FXint i = 0; i < getNumItems(); ++i) {
        if (notify) this->notify(SEL_DELETED, reinterpret_cast<void*>(intptr_t(i)));
        delete items[size_t(i)];
        items[size_t(i)] = nullptr;
    }
    items.clear();
    recalc();
}

FXint FXHeader::getItemAt(FXint coord) const {
    FXint pos = 0;
    for (FXint i = 0; i < getNumItems(); ++i) {
        if (!isItemShown(i)) continue;
        const FXint span = spanOf(i);
        // The span is half open, so neighbours never share a coordinate. With sizes 50 and 30, 49
        // gives item 0, 50 gives item 1 and 80 gives -1. An item of size 0 cannot be hit.
        if (pos <= coord && coord < pos + span) return i;
        pos += span;
    }
    return -1;
}

// Sizes 50, 30 and 20 put item 2 at 80, or at 30 when item 0 is not shown. The index must name an
// existing item, so the end of the last one cannot be asked for here.
FXint FXHeader::getItemOffset(FXint index) const {
    checkIndex(index, getNumItems(), "getItemOffset");
    FXint pos = 0;
    for (FXint i = 0; i < index; ++i)
        if (isItemShown(i)) pos += spanOf(i);
    return pos;
}

void FXHeader::setItemText(FXint index, const FXWString& text) {
    checkIndex(index, getNumItems(), "setItemText");
    FXHeaderItem* item = items[size_t(index)];
    if (item->getText() == text) return;
    item->setText(text);
    update();
}

// Returns a copy, which stays valid after the item is changed or deleted.
FXWString FXHeader::getItemText(FXint index) const {
    checkIndex(index, getNumItems(), "getItemText");
    return items[size_t(index)]->getText();
}

void FXHeader::setItemIcon(FXint index, FXIcon* icon) {
    checkIndex(index, getNumItems(), "setItemIcon");
    FXHeaderItem* item = items[size_t(index)];
    if (item->getIcon() == icon) return;
    item->setIcon(icon);
    update();
}

FXIcon* FXHeader::getItemIcon(FXint index) const {
    checkIndex(index, getNumItems(), "getItemIcon");
    return items[size_t(index)]->getIcon();
}

// Sends no message: onMotion and onLeftBtnRelease send SEL_CHANGED themselves after calling it,
// and a program that sets a size hears nothing.
void FXHeader::setItemSize(FXint index, FXint size) {
    checkIndex(index, getNumItems(), "setItemSize");
    // Clamped before the comparison, so -5 on an item of size 0 counts as no change.
    size = std::max(size, 0);
    FXHeaderItem* item = items[size_t(index)];
    if (item->getSize() == size) return;
    item->setSize(size);
    recalc();
}

FXint FXHeader::getItemSize(FXint index) const {
    checkIndex(index, getNumItems(), "getItemSize");
    return items[size_t(index)]->getSize();
}

void FXHeader::setItemData(FXint index, void* ptr) {
    checkIndex(index, getNumItems(), "setItemData");
    items[size_t(index)]->setData(ptr);
}

void* FXHeader::getItemData(FXint index) const {
    checkIndex(index, getNumItems(), "getItemData");
    return items[size_t(index)]->getData();
}

void FXHeader::setArrowDir(FXint index, FXuchar dir) {
    checkIndex(index, getNumItems(), "setArrowDir");
    FXHeaderItem* item = items[size_t(index)];
    if (item->getArrowDir() == dir) return;
    item->setArrowDir(dir);
    update();
}

FXuchar FXHeader::getArrowDir(FXint index) const {
    checkIndex(index, getNumItems(), "getArrowDir");
    return items[size_t(index)]->getArrowDir();
}

// ------------------------------------------------------------------------------- looks, options

void FXHeader::setFont(FXFont* fnt) {
    if (!fnt) fxerror("%s::setFont: NULL font specified.\n", getClassName());
    if (font == fnt) return;
    font = fnt;
    recalc();
    update();
}

void FXHeader::setTextColor(FXColor clr) {
    if (textColor == clr) return;
    textColor = clr;
    update();
}

void FXHeader::setHeaderStyle(FXuint style) {
    // Replaces all the header bits at once and keeps the frame's. Passing HEADER_VERTICAL alone to
    // a header with HEADER_BUTTON_ITEMS therefore turns the buttons off.
    const FXuint opts = (style & HEADER_STYLE_MASK) | (options & ~HEADER_STYLE_MASK);
    if (opts == options) return;
    // A resize running with the old direction or mode cannot go on under the new one.
    abandonPress();
    // Assigned only after the press has ended, because hideSplit reads the direction from options
    // to find the line it must invert back.
    options = opts;
    recalc();
    update();
}

// False while a held button item has the pointer outside it, since onMotion clears pressed there;
// the item stays active all the same.
FXbool FXHeader::isItemPressed(FXint index) const {
    return pressed && index == active && index >= 0;
}

// ------------------------------------------------------------------------------------ persistence

void FXHeader::save(FXStream& store) const {
    FXFrame::save(store);
    saveContents(store);
}

void FXHeader::load(FXStream& store) {
    FXFrame::load(store);
    loadContents(store);
}

// The order written here is the order loadContents reads: count, items, text colour, font, help
// text.
void FXHeader::saveContents(FXStream& store) const {
    store << FXint(items.size());
    for (const FXHeaderItem* item : items) store.saveObject(item);
    store << textColor;
    store.saveObject(font);
    store << help;
}

void FXHeader::loadContents(FXStream& store) {
    // A held index and position describe the items about to be deleted.
    abandonPress();
    FXint n = 0;
    store >> n;
    for (FXHeaderItem* item : items) delete item;
    items.clear();
    // Each item takes at least its reference's bytes: a count the stream cannot hold is a lie.
    if (n < 0) {
        store.setError(FXStreamFormat);
        return;
    }
    // Tested before the loop, so that a huge count from a damaged stream fails at once instead of
    // driving a long run of reads.
    if (!store.loadable(FXulong(n), 4)) return;
    for (FXint i = 0; i < n; ++i) {
        FXHeaderItem* item = nullptr;
        store.loadObject(item);
        if (!item) {
            // A broken stream: keep the items read so far, none missing in the middle.
            if (store.status() == FXStreamOK) store.setError(FXStreamFormat);
            // The text colour, font and help text keep the values they had before the load.
            return;
        }
        items.push_back(item);
    }
    store >> textColor;
    store.loadObject(font);
    store >> help;
    recalc();
}
