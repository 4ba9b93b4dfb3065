/*
 * Holds the model of a scrolling list widget: the items it owns, the marks that point into them by
 * index (anchor, current, extent, cursor) and a cached row size. Inserting and removing items
 * shifts the marks, sends notices to the target or the list itself, and ends in recalc, which only
 * flags the sizes as stale; the size getters measure again on demand. Selection changes follow the
 * mode bits in options and repaint just the affected rows. nitems must equal items.size() when a
 * method returns, because range checks and loops rely on it. Saving and loading share one fixed
 * field order.
 */
#include "toolkit/FXList.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXScrollbar.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxutils.h"

#include <algorithm>
#include <cstdint>

// Leaves font null; loadContents supplies one, from the stream or from the application, before the
// list can be measured.
FXList::FXList() {
    flags |= FLAG_ENABLED;
}

FXList::FXList(FXComposite* p, FXint nvis, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y,
               FXint w, FXint h)
    : FXScrollArea(p, opts, x, y, w, h) {
    flags |= FLAG_ENABLED | FLAG_ACTIVE;
    target = tgt;
    message = sel;
    // The application's font is borrowed, not owned, which is why the destructor only clears the
    // pointer. The app member is already usable here because the base constructor has run.
    font = app->getNormalFont();
    textColor = app->getForeColor();
    selbackColor = app->getSelbackColor();
    seltextColor = app->getSelforeColor();
    // A negative row count counts as 0, which getDefaultHeight reads as "no preference".
    visible = nvis < 0 ? 0 : nvis;
}

FXList::~FXList() {
    if (app) {
        // A timer still pending would later send its message to a deleted list, so both are
        // withdrawn before anything else is torn down.
        if (tipTimer) app->removeTimeout(tipTimer);
        if (lookupTimer) app->removeTimeout(lookupTimer);
    }
    tipTimer = nullptr;
    lookupTimer = nullptr;
    // Without the notices and the new layout clearItems would ask for: the list is going.
    for (FXListItem* item : items)
        delete item;
    items.clear();
    nitems = 0;
    font = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Window operations

void FXList::create() {
    FXScrollArea::create();
    for (FXListItem* item : items)
        item->create();
    if (font) font->create();
}

void FXList::detach() {
    FXScrollArea::detach();
    for (FXListItem* item : items)
        item->detach();
    if (font) font->detach();
}

void FXList::setFocus() {
    FXScrollArea::setFocus();
    setDefault(TRUE);
}

void FXList::killFocus() {
    FXScrollArea::killFocus();
    setDefault(2);
}

// Measures nothing itself, so a run of insertions costs one measurement at the next size query
// instead of one each. cursor is dropped because the index it held may name another row, or none,
// after the change.
void FXList::recalc() {
    FXScrollArea::recalc();
    flags |= FLAG_RECALC;
    cursor = -1;
}

// All rows share one size, that of the widest and the tallest item: heights 16, 20 and 18 give 20
// for each row. Starting from 1 keeps the height usable as a divisor in getItemAt even when the
// list is empty.
void FXList::recompute() {
    itemWidth = 1;
    itemHeight = 1;
    for (FXListItem* item : items) {
        itemWidth = std::max(itemWidth, item->getWidth(this));
        itemHeight = std::max(itemHeight, item->getHeight(this));
    }
    flags &= ~FLAG_RECALC;
}

FXint FXList::getContentWidth() {
    if (flags & FLAG_RECALC) recompute();
    return itemWidth;
}

// Follows from the uniform row height: 3 items at a row height of 20 make 60. The flag is tested
// first so that itemHeight is not a leftover from before the last change.
FXint FXList::getContentHeight() {
    if (flags & FLAG_RECALC) recompute();
    return nitems * itemHeight;
}

FXint FXList::getItemWidth() {
    if (flags & FLAG_RECALC) recompute();
    return itemWidth;
}

FXint FXList::getItemHeight() {
    if (flags & FLAG_RECALC) recompute();
    return itemHeight;
}

FXint FXList::getDefaultWidth() {
    return FXScrollArea::getDefaultWidth();
}

FXint FXList::getDefaultHeight(FXint w) {
    // Estimated from the font, not from the items, so the answer does not change as items come and
    // go. A font height of 14 with 5 visible rows gives (14 + 4) * 5 = 90.
    if (visible) return (font->getFontHeight() + 4) * visible;
    return FXScrollArea::getDefaultHeight(w);
}

// ---------------------------------------------------------------------------------------------
// Checks and notices

void FXList::checkIndex(FXint index, FXint lo, FXint hi, const char* what) const {
    // The upper bound is exclusive. Callers shift the bounds to fit: insertItem passes nitems + 1
    // to allow the place after the last item, and setCurrentItem passes -1 as the lower bound to
    // allow "none".
    if (index < lo || index >= hi) fxerror("%s::%s: index out of range.\n", getClassName(), what);
}

void FXList::notifyItem(FXbool notify, FXuint type, FXint index) {
    // The index travels inside the pointer argument itself, so a handler must convert the pointer
    // back to an integer and never dereference it.
    if (notify && target)
        target->handle(this, FXSEL(type, message), reinterpret_cast<void*>(intptr_t(index)));
}

long FXList::sendSelf(FXuint type, FXint index) {
    // Id 0 routes the message through the list's own message map instead of straight to the
    // target, so the list's handlers see it first.
    return handle(this, FXSEL(type, 0), reinterpret_cast<void*>(intptr_t(index)));
}

// ---------------------------------------------------------------------------------------------
// Items

FXListItem* FXList::createItem(const FXWString& text, FXIcon* icon, void* ptr) {
    return new FXListItem(text, icon, ptr);
}

void FXList::setNumVisible(FXint nvis) {
    if (nvis < 0) nvis = 0;
    if (visible == nvis) return;
    visible = nvis;
    recalc();
}

FXListItem* FXList::retrieveItem(FXint index) const {
    checkIndex(index, 0, nitems, "retrieveItem");
    return items[index];
}

FXint FXList::replaceItem(FXint index, FXListItem* item, FXbool notify) {
    if (!item) fxerror("%s::replaceItem: item is NULL.\n", getClassName());
    checkIndex(index, 0, nitems, "replaceItem");
    notifyItem(notify, SEL_REPLACED, index);
    FXListItem* old = items[index];
    // Replacing an item by itself stops here, after the notice; going on would delete the very
    // item that stays in the list.
    if (old == item) return index;
    // The new item takes the old one's place in the selection, focus and enabled state, but
    // keeps its own ownership of its own icon: taking the old bit over would have it delete an
    // icon it was only lent, or leak one it was given.
    const FXuint own = item->state & FXListItem::ITEM_ICON_OWNED;
    // Everything but the ownership bit comes from the old item. An old state of 0x11 (selected,
    // icon owned) and a new item with 0x8 (draggable, icon not owned) give 0x1: selected, no
    // longer draggable, icon still not owned.
    item->state = (old->state & ~FXListItem::ITEM_ICON_OWNED) | own;
    if (old->icon && old->icon == item->icon && (old->state & FXListItem::ITEM_ICON_OWNED)) {
        // The same icon: it stays alive with the item that now shows it.
        old->state &= ~FXListItem::ITEM_ICON_OWNED;
        item->state |= FXListItem::ITEM_ICON_OWNED;
    }
    items[index] = item;
    delete old;
    recalc();
    return index;
}

FXint FXList::replaceItem(FXint index, const FXWString& text, FXIcon* icon, void* ptr, FXbool notify) {
    return replaceItem(index, createItem(text, icon, ptr), notify);
}

FXint FXList::insertItem(FXint index, FXListItem* item, FXbool notify) {
    if (!item) fxerror("%s::insertItem: item is NULL.\n", getClassName());
    checkIndex(index, 0, nitems + 1, "insertItem");
    const FXint old = current;
    items.insert(items.begin() + index, item);
    nitems++;
    // Marks at or after the insertion point move up to stay on their items: with anchor 2, an
    // insertion at 2 makes it 3. An unset mark of -1 is below any valid index and stays.
    if (anchor >= index) anchor++;
    if (extent >= index) extent++;
    if (current >= index) current++;
    // The first item put into an empty list becomes the current one, so keyboard and focus have a
    // place to start.
    if (current < 0 && nitems == 1) current = 0;
    notifyItem(notify, SEL_INSERTED, index);
    // Compares positions, so this also fires when the current item was merely pushed down by an
    // insertion before it.
    if (old != current && notify) sendSelf(SEL_CHANGED, current);
    // An existing current item has just moved past index, so unless a notice changed it, equality
    // means the new item itself became current. It then needs the focus mark and, in browse mode,
    // the selection.
    if (current == index) {
        if (hasFocus()) items[current]->setFocus(TRUE);
        if ((options & LIST_SELECT_MASK) == LIST_SELECT_BROWSE && items[current]->isEnabled())
            selectItem(current, notify);
    }
    recalc();
    return index;
}

FXint FXList::insertItem(FXint index, const FXWString& text, FXIcon* icon, void* ptr, FXbool notify) {
    return insertItem(index, createItem(text, icon, ptr), notify);
}

FXint FXList::appendItem(FXListItem* item, FXbool notify) {
    return insertItem(nitems, item, notify);
}

FXint FXList::appendItem(const FXWString& text, FXIcon* icon, void* ptr, FXbool notify) {
    return insertItem(nitems, createItem(text, icon, ptr), notify);
}

FXint FXList::prependItem(FXListItem* item, FXbool notify) {
    return insertItem(0, item, notify);
}

FXint FXList::prependItem(const FXWString& text, FXIcon* icon, void* ptr, FXbool notify) {
    return insertItem(0, createItem(text, icon, ptr), notify);
}

void FXList::removeItem(FXint index, FXbool notify) {
    checkIndex(index, 0, nitems, "removeItem");
    const FXint old = current;
    notifyItem(notify, SEL_DELETED, index);
    // The notice may have removed items itself: look again.
    checkIndex(index, 0, nitems, "removeItem");
    delete items[index];
    items.erase(items.begin() + index);
    nitems--;
    // Runs after nitems has dropped. Of 5 items, removing 1 turns a mark of 3 into 2; removing 4
    // turns a mark of 4 into 3, the new last item; removing 2 leaves a mark of 2, now on the item
    // that moved up. Removing the sole item turns 0 into -1, and -1 stays as it is.
    auto follow = [&](FXint& i) {
        if (index < i || i >= nitems) i--;
    };
    follow(anchor);
    follow(extent);
    follow(current);
    if (old != current && notify) sendSelf(SEL_CHANGED, current);
    // The removed item was the current one. Its successor has a fresh state of its own, so the
    // focus mark and the browse selection are given to it here.
    if (index == old && current >= 0) {
        if (hasFocus()) items[current]->setFocus(TRUE);
        if ((options & LIST_SELECT_MASK) == LIST_SELECT_BROWSE && items[current]->isEnabled())
            selectItem(current, notify);
    }
    recalc();
}

void FXList::clearItems(FXbool notify) {
    // One at a time from the front, so that a notice sees the list as it stands.
    for (FXint i = 0; i < nitems; i++) {
        // nitems and the slots stay in place until the loop ends, but slots before i are already
        // null. A handler for this notice can rely only on item i and those after it.
        notifyItem(notify, SEL_DELETED, i);
        delete items[i];
        items[i] = nullptr;
    }
    items.clear();
    items.shrink_to_fit();
    nitems = 0;
    current = anchor = extent = -1;
    recalc();
}

FXint FXList::getItemAt(FXint, FXint y) {
    y -= posY;
    const FXint h = getItemHeight();
    // Must come before the division, which rounds toward zero: -5 / 20 is 0 and would report the
    // first row for a point above it. With posY -30 and a row height of 20, window y 15 becomes 45
    // and gives row 2.
    if (y < 0) return -1;
    const FXint index = y / h;
    return index < nitems ? index : -1;
}

FXint FXList::hitItem(FXint index, FXint x, FXint y) {
    if (index < 0 || index >= nitems) return 0;
    // Turns window coordinates into coordinates relative to the item's top-left corner, by taking
    // off the scroll offset and the rows above.
    return items[index]->hitItem(this, x - posX, y - posY - index * getItemHeight());
}

void FXList::makeItemVisible(FXint index) {
    if (!getGrWindow() || index < 0 || index >= nitems) return;
    // Before its first layout the viewport is not yet known: every row would look out of view
    // and the list would scroll to a place its real size never needed.
    if (flags & FLAG_DIRTY) layout();
    const FXint h = getItemHeight();
    const FXint y = posY + index * h;
    // Scrolls by the least needed: a row above the view goes to its top edge, one below to its
    // bottom edge. With rows of 20, a viewport of 100 and posY 0, row 7 starts at 140, so the
    // position becomes 100 - 160 = -60 and the row fills 80 to 100.
    if (y < 0)
        setPosition(posX, -index * h);
    else if (y + h >= viewportHeight)
        setPosition(posX, viewportHeight - (index + 1) * h);
}

FXint FXList::findItem(const FXWString& text, FXint start, FXuint flags) const {
    if (nitems < 1) return -1;
    // n is the number of characters to compare, or -1 for whole labels. An empty prefix gives 0
    // and matches the first item tried.
    const FXint n = (flags & SEARCH_PREFIX) ? text.length() : -1;
    auto matches = [&](FXint i) {
        const FXWString& label = items[i]->label;
        if (n >= 0) {
            if (n == 0) return true;
            return ((flags & SEARCH_IGNORECASE) ? comparecase(label, text, n) : compare(label, text, n)) == 0;
        }
        return ((flags & SEARCH_IGNORECASE) ? comparecase(label, text) : compare(label, text)) == 0;
    };
    // A start beyond the list counts as its last item; before it as the natural beginning.
    if (flags & SEARCH_BACKWARD) {
        if (start < 0 || start >= nitems) start = nitems - 1;
        for (FXint i = start; i >= 0; i--)
            if (matches(i)) return i;
        // Wrapping covers only the items the first loop did not reach. With 5 items and start 1
        // the order is 1, 0, 4, 3, 2.
        if (flags & SEARCH_WRAP)
            for (FXint i = nitems - 1; i > start; i--)
                if (matches(i)) return i;
    } else {
        if (start < 0) start = 0;
        // A start equal to nitems is allowed and leaves the first loop empty, so only a wrapping
        // search can then find something. With 5 items and start 3 the order is 3, 4, 0, 1, 2.
        if (start > nitems) start = nitems;
        for (FXint i = start; i < nitems; i++)
            if (matches(i)) return i;
        if (flags & SEARCH_WRAP)
            for (FXint i = 0; i < start; i++)
                if (matches(i)) return i;
    }
    return -1;
}

void FXList::setItemText(FXint index, const FXWString& text) {
    checkIndex(index, 0, nitems, "setItemText");
    items[index]->setText(text);
    // The new label may be wider or narrower than the cached item width, so the sizes must be
    // measured again.
    recalc();
}

FXWString FXList::getItemText(FXint index) const {
    checkIndex(index, 0, nitems, "getItemText");
    return items[index]->getText();
}

void FXList::setItemIcon(FXint index, FXIcon* icon, FXbool owned) {
    checkIndex(index, 0, nitems, "setItemIcon");
    items[index]->setIcon(icon, owned);
    recalc();
}

FXIcon* FXList::getItemIcon(FXint index) const {
    checkIndex(index, 0, nitems, "getItemIcon");
    return items[index]->getIcon();
}

void FXList::setItemData(FXint index, void* ptr) {
    checkIndex(index, 0, nitems, "setItemData");
    items[index]->setData(ptr);
}

void* FXList::getItemData(FXint index) const {
    checkIndex(index, 0, nitems, "getItemData");
    return items[index]->getData();
}

FXbool FXList::isItemSelected(FXint index) const {
    checkIndex(index, 0, nitems, "isItemSelected");
    return items[index]->isSelected();
}

FXbool FXList::isItemCurrent(FXint index) const {
    checkIndex(index, 0, nitems, "isItemCurrent");
    return index == current;
}

FXbool FXList::isItemEnabled(FXint index) const {
    checkIndex(index, 0, nitems, "isItemEnabled");
    return items[index]->isEnabled();
}

FXbool FXList::isItemVisible(FXint index) const {
    checkIndex(index, 0, nitems, "isItemVisible");
    // A partly shown row counts as visible. With posY -30 and a height of 20, row 0 ends at -10
    // and is out of view, while row 1 spans -10 to 10 and is in view.
    const FXint y = index * itemHeight + posY;
    return y + itemHeight > 0 && y < viewportHeight;
}

FXint FXList::isSelectedAfter(FXint index) const {
    // The clamp lets -1 ask about the whole list. The answer is a yes or no as 1 or -1, not the
    // index of the selected item.
    for (FXint i = std::max(index + 1, 0); i < nitems; i++)
        if (items[i]->isSelected()) return 1;
    return -1;
}

void FXList::updateItem(FXint index) const {
    // Unlike the checked operations, an index out of range is ignored here.
    if (index < 0 || index >= nitems) return;
    update(0, index * itemHeight + posY, viewportWidth, itemHeight);
}

// ---------------------------------------------------------------------------------------------
// Selection and current item

FXbool FXList::enableItem(FXint index) {
    // The result tells whether the state changed: enabling an enabled item, or disabling a
    // disabled one below, returns FALSE and repaints nothing.
    checkIndex(index, 0, nitems, "enableItem");
    if (items[index]->isEnabled()) return FALSE;
    items[index]->setEnabled(TRUE);
    updateItem(index);
    return TRUE;
}

FXbool FXList::disableItem(FXint index) {
    checkIndex(index, 0, nitems, "disableItem");
    if (!items[index]->isEnabled()) return FALSE;
    items[index]->setEnabled(FALSE);
    updateItem(index);
    return TRUE;
}

FXbool FXList::selectItem(FXint index, FXbool notify) {
    checkIndex(index, 0, nitems, "selectItem");
    if (items[index]->isSelected()) return FALSE;
    const FXuint mode = options & LIST_SELECT_MASK;
    // Clearing first keeps at most one item selected in these modes, and the target hears
    // SEL_DESELECTED for the old item before SEL_SELECTED for the new one.
    if (mode == LIST_SELECT_SINGLE || mode == LIST_SELECT_BROWSE) killSelection(notify);
    items[index]->setSelected(TRUE);
    updateItem(index);
    notifyItem(notify, SEL_SELECTED, index);
    return TRUE;
}

FXbool FXList::deselectItem(FXint index, FXbool notify) {
    checkIndex(index, 0, nitems, "deselectItem");
    if (!items[index]->isSelected()) return FALSE;
    // Browse mode keeps its selected item until another one is selected, so the request changes
    // nothing and sends no notice, yet the answer is TRUE.
    if ((options & LIST_SELECT_MASK) == LIST_SELECT_BROWSE) return TRUE;
    items[index]->setSelected(FALSE);
    updateItem(index);
    notifyItem(notify, SEL_DESELECTED, index);
    return TRUE;
}

FXbool FXList::toggleItem(FXint index, FXbool notify) {
    checkIndex(index, 0, nitems, "toggleItem");
    const FXuint mode = options & LIST_SELECT_MASK;
    const FXbool selected = items[index]->isSelected();
    if (mode == LIST_SELECT_BROWSE && selected) return TRUE;
    if (selected) {
        items[index]->setSelected(FALSE);
        updateItem(index);
        notifyItem(notify, SEL_DESELECTED, index);
        return TRUE;
    }
    if (mode == LIST_SELECT_SINGLE || mode == LIST_SELECT_BROWSE) killSelection(notify);
    items[index]->setSelected(TRUE);
    updateItem(index);
    notifyItem(notify, SEL_SELECTED, index);
    return TRUE;
}

FXbool FXList::killSelection(FXbool notify) {
    FXbool changed = FALSE;
    for (FXint i = 0; i < nitems; i++) {
        if (!items[i]->isSelected()) continue;
        items[i]->setSelected(FALSE);
        updateItem(i);
        changed = TRUE;
        notifyItem(notify, SEL_DESELECTED, i);
    }
    return changed;
}

// Moves the loose end of the range from extent to index while the anchor stays. Sorting the three
// positions splits the rows into a lower and an upper stretch around the middle one; each is
// selected if index lies at its outer end and deselected if the old extent does. It returns FALSE
// when any of the three is unset.
FXbool FXList::extendSelection(FXint index, FXbool notify) {
    if (index < 0 || anchor < 0 || extent < 0) return FALSE;
    checkIndex(index, 0, nitems, "extendSelection");
    FXint v[3] = {index, anchor, extent};
    std::sort(v, v + 3);
    const FXint l = v[0], m = v[1], h = v[2];
    FXbool changed = FALSE;
    // Rows already in the wanted state are skipped, so notices go out only for real changes.
    auto set = [&](FXint i, FXbool on) {
        if (items[i]->isSelected() == on) return;
        items[i]->setSelected(on);
        updateItem(i);
        changed = TRUE;
        notifyItem(notify, on ? SEL_SELECTED : SEL_DESELECTED, i);
    };
    // With anchor 5, extent 7 and index 2, this loop selects 2 to 4 and the next one deselects 6
    // and 7. With anchor 3, extent 6 and index 4, this loop does nothing and the next one
    // deselects 5 and 6. The anchor's own row is never touched, so the caller must have selected
    // it beforehand.
    for (FXint i = l; i < m; i++) {
        if (index == l)
            set(i, TRUE);
        else if (extent == l)
            set(i, FALSE);
    }
    for (FXint i = m + 1; i <= h; i++) {
        if (index == h)
            set(i, TRUE);
        else if (extent == h)
            set(i, FALSE);
    }
    extent = index;
    return changed;
}

void FXList::setCurrentItem(FXint index, FXbool notify) {
    checkIndex(index, -1, nitems, "setCurrentItem");
    if (index != current) {
        // The focus mark is moved only while the list has the focus. The old item must lose it
        // before current changes, as the index is the only way back to that item.
        if (hasFocus() && current >= 0) {
            items[current]->setFocus(FALSE);
            updateItem(current);
        }
        current = index;
        if (hasFocus() && current >= 0) {
            items[current]->setFocus(TRUE);
            updateItem(current);
        }
        if (notify) sendSelf(SEL_CHANGED, current);
    }
    // Stands outside the test above, so setting the same current item again still selects it in
    // browse mode. Disabled items can be current but are not selected this way.
    if ((options & LIST_SELECT_MASK) == LIST_SELECT_BROWSE && current >= 0 && items[current]->isEnabled())
        selectItem(current, notify);
    makeItemVisible(current);
}

void FXList::setAnchorItem(FXint index) {
    checkIndex(index, -1, nitems, "setAnchorItem");
    // Both ends collapse onto one row, so the next extendSelection has no earlier range to
    // deselect.
    anchor = extent = index;
}

// ---------------------------------------------------------------------------------------------
// Sorting

FXint FXList::ascending(const FXListItem* a, const FXListItem* b) {
    return compare(a->label, b->label);
}

FXint FXList::descending(const FXListItem* a, const FXListItem* b) {
    return compare(b->label, a->label);
}

// A Shell sort working on the item pointers in place. Items that compare equal may change their
// relative order when the gap is above 1. Row sizes do not depend on order, so a repaint is enough
// and recalc is not called.
void FXList::sortItems() {
    if (!sortFunc) return;
    // The marks name items, not places: remember the items and find them again afterwards.
    FXListItem* cur = current >= 0 ? items[current] : nullptr;
    FXListItem* anc = anchor >= 0 ? items[anchor] : nullptr;
    FXListItem* ext = extent >= 0 ? items[extent] : nullptr;
    FXint gap = 1;
    // Builds the gaps 1, 4, 13, 40 and so on. For 100 items the limit is 11, so the gap stops at
    // 13 and the passes run with 13, 4 and 1; below 9 items only the pass with gap 1 runs, a plain
    // insertion sort.
    while (gap <= nitems / 9)
        gap = 3 * gap + 1;
    FXbool moved = FALSE;
    for (; gap > 0; gap /= 3) {
        for (FXint i = gap; i < nitems; i++) {
            FXListItem* v = items[i];
            FXint j = i;
            // While items shift, v is held only in the local variable and another pointer stands
            // in the vector twice, so sortFunc must not change the list. Since j only falls and
            // stops below gap, even an inconsistent sortFunc keeps the indices in range and the
            // loop ends.
            while (j >= gap && sortFunc(items[j - gap], v) > 0) {
                items[j] = items[j - gap];
                j -= gap;
                moved = TRUE;
            }
            items[j] = v;
        }
    }
    auto place = [&](const FXListItem* item) {
        if (!item) return -1;
        // The sort only rearranges pointers, so the search finds the item; an unset mark came in
        // as null and returns to -1.
        return FXint(std::find(items.begin(), items.end(), item) - items.begin());
    };
    current = place(cur);
    anchor = place(anc);
    extent = place(ext);
    if (moved) update();
}

// ---------------------------------------------------------------------------------------------
// Look

void FXList::setFont(FXFont* fnt) {
    if (!fnt) fxerror("%s::setFont: NULL font specified.\n", getClassName());
    if (font == fnt) return;
    font = fnt;
    // Item sizes may depend on the font, so the cached ones are no longer valid.
    recalc();
    update();
}

void FXList::setTextColor(FXColor clr) {
    textColor = clr;
    update();
}

void FXList::setSelBackColor(FXColor clr) {
    selbackColor = clr;
    update();
}

void FXList::setSelTextColor(FXColor clr) {
    seltextColor = clr;
    update();
}

void FXList::setListStyle(FXuint style) {
    // The scroll-area bits in the same word are preserved. The selection is not trimmed: after a
    // change from multiple to single mode several items can stay selected until the next
    // selectItem on an unselected item clears them.
    options = (style & LIST_STYLE_MASK) | (options & ~LIST_STYLE_MASK);
}

FXuint FXList::getListStyle() const {
    return options & LIST_STYLE_MASK;
}

// ---------------------------------------------------------------------------------------------
// Persistence

void FXList::save(FXStream& store) const {
    FXScrollArea::save(store);
    saveContents(store);
}

void FXList::load(FXStream& store) {
    FXScrollArea::load(store);
    loadContents(store);
}

// The order here is the stream format, so any change must be mirrored in loadContents. sortFunc is
// not written and has to be set again on a list made by loading.
void FXList::saveContents(FXStream& store) const {
    store << nitems;
    for (const FXListItem* item : items)
        store.saveObject(item);
    store << anchor << current << extent << textColor << selbackColor << seltextColor << itemWidth
          << itemHeight << visible;
    store.saveObject(font);
    store << help;
}

void FXList::loadContents(FXStream& store) {
    clearItems(FALSE);
    FXint count = 0;
    store >> count;
    // Every item takes at least its reference's bytes: a count that the rest of the stream cannot
    // hold is a lie, and sizes nothing.
    if (count < 0 || !store.loadable(FXulong(count), 4)) {
        store.setError(FXStreamFormat);
        return;
    }
    items.reserve(size_t(count));
    for (FXint i = 0; i < count; i++) {
        FXListItem* item = nullptr;
        store.loadObject(item);
        // Stops at the first item that cannot be used; the items read so far stay in the list, and
        // the count comparison below turns the shortfall into a stream error.
        if (!item || store.status() != FXStreamOK) break;
        // A second reference to an item already in the list would be deleted twice.
        if (std::find(items.begin(), items.end(), item) != items.end()) break;
        // So would an icon that two items both claim to own: the first keeps it.
        if (item->isIconOwned())
            for (const FXListItem* other : items)
                if (other->icon == item->icon && other->isIconOwned()) item->setIconOwned(0);
        items.push_back(item);
    }
    // Set from what was really read, not from count, because the mark check further down measures
    // against it.
    nitems = FXint(items.size());
    if (nitems != count) store.setError(FXStreamFormat);
    store >> anchor >> current >> extent >> textColor >> selbackColor >> seltextColor >> itemWidth >>
        itemHeight >> visible;
    FXFont* loaded = nullptr;
    store.loadObject(loaded);
    // A stream without a font keeps the one the list already has; the application's font is the
    // last resort, and without an application the pointer stays null.
    if (loaded) font = loaded;
    if (!font) font = app ? app->getNormalFont() : nullptr;
    store >> help;
    // The marks stay inside the list whatever the stream said.
    for (FXint* mark : {&anchor, &current, &extent})
        if (*mark < -1 || *mark >= nitems) *mark = -1;
    if (visible < 0) visible = 0;
    // An item can come back with the focus bit it had when saved, which says nothing about whether
    // this list has the focus now.
    for (FXListItem* item : items)
        item->setFocus(FALSE);
    // The item width and height read above only keep the stream in step; this flags them as stale,
    // so they are measured again from the loaded items and font.
    recalc();
}
