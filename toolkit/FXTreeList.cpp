/*
 * Keeps the item tree of the list as doubly linked sibling chains: the roots hang from firstItem
 * and lastItem, the children of an item from its own first and last. Every insertion ends in
 * linkItem, and a single removal goes through unlinkItem, so those two keep chain ends, neighbours
 * and parents consistent. Adding and removing tell the target in the middle of the work, and a
 * target may change the tree from inside that call. Changes that affect placement end in recalc,
 * while colour and enabled changes only repaint. Loading rebuilds the links from a stream and
 * checks the whole tree before the list accepts it.
 */
#include "toolkit/FXTreeList.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXImage.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxutils.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

FXLOADABLE(FXTreeList)

FXTreeList::FXTreeList() {
    // This constructor leaves font and sortFunc null. load fills in the font but not the sort
    // function, so sortItems and sortChildItems do nothing until setSortFunc is called.
    flags |= FLAG_ENABLED;
}

FXTreeList::FXTreeList(FXComposite* p, FXint nvis, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y,
                       FXint w, FXint h)
    : FXScrollArea(p, opts, x, y, w, h) {
    flags |= FLAG_ENABLED;
    target = tgt;
    message = sel;
    font = app->getNormalFont();
    sortFunc = ascendingCase;
    textColor = app->getForeColor();
    selBackColor = app->getSelbackColor();
    selTextColor = app->getSelforeColor();
    lineColor = app->getShadowColor();
    // A negative row count is stored as 0, the same lower bound that setNumVisible and load apply.
    visible = nvis < 0 ? 0 : nvis;
}

FXTreeList::~FXTreeList() {
    if (app) {
        // Pending timers are removed first, so that none can fire for a list that no longer
        // exists.
        if (tipTimer) app->removeTimeout(tipTimer);
        if (lookupTimer) app->removeTimeout(lookupTimer);
    }
    // A window being destroyed tells no one and repaints nothing: the items are simply freed.
    freeItems(firstItem);
    firstItem = lastItem = anchorItem = currentItem = extentItem = cursorItem = nullptr;
    if (expanderImage) {
        expanderImage->destroy();
        delete expanderImage;
        expanderImage = nullptr;
    }
    // The font is only forgotten, not deleted, because it may be the application's shared normal
    // font. The expander image above belongs to the list and is deleted with it.
    font = nullptr;
}

FXTreeItem* FXTreeList::createItem(const FXWString& text, FXIcon* oi, FXIcon* ci, void* ptr) {
    return new FXTreeItem(text, oi, ci, ptr);
}

// ------------------------------------------------------------------------------------- checks

FXbool FXTreeList::checkOwned(const FXTreeItem* item, const char* member) const {
    // A null item fails here too and gives the warning, so callers that accept null must test for
    // it first.
    if (item && item->owner == this) return TRUE;
    fxwarning("%s::%s: item is not in this list.\n", getClassName(), member);
    return FALSE;
}

FXbool FXTreeList::checkFree(const FXTreeItem* item, const char* member) const {
    if (!item) fxerror("%s::%s: item is NULL.\n", getClassName(), member);
    // The owner has to be tested as well as the links: the only root of a list has no parent, prev
    // or next, yet it is linked.
    if (!item->owner && !item->parent && !item->prev && !item->next) return TRUE;
    fxwarning("%s::%s: item is already in a list.\n", getClassName(), member);
    return FALSE;
}

// Goes straight to the target, whereas notifySelf sends the message through the list's own
// handlers first. Insertions and deletions use this path, changes of the current item use the
// other.
void FXTreeList::notifyTarget(FXuint type, FXTreeItem* item) {
    if (target) target->handle(this, FXSEL(type, message), item);
}

// ------------------------------------------------------------------------------------- linking

// Links item under father (null: the roots) just before `before` (null: at the end).
void FXTreeList::linkItem(FXTreeItem* father, FXTreeItem* before, FXTreeItem* item) {
    // head and tail are references to either the father's chain ends or the list's own, so the
    // code below serves roots and children alike.
    FXTreeItem*& head = father ? father->first : firstItem;
    FXTreeItem*& tail = father ? father->last : lastItem;
    item->parent = father;
    item->next = before;
    // Must be read before before->prev is overwritten below. Putting X before B in the chain A, B
    // gives X.next = B and X.prev = A, then A.next = X and B.prev = X; with before null, X follows
    // the old tail.
    item->prev = before ? before->prev : tail;
    if (item->prev)
        item->prev->next = item;
    else
        head = item;
    if (before)
        before->prev = item;
    else
        tail = item;
    item->owner = this;
}

// Takes the item out of its chain but leaves its owner and its children alone. reparentItem relies
// on this to move a whole subtree, and removeItem clears the owner itself.
void FXTreeList::unlinkItem(FXTreeItem* item) {
    FXTreeItem*& head = item->parent ? item->parent->first : firstItem;
    FXTreeItem*& tail = item->parent ? item->parent->last : lastItem;
    if (item->prev)
        item->prev->next = item->next;
    else
        head = item->next;
    if (item->next)
        item->next->prev = item->prev;
    else
        tail = item->prev;
    // The parent is cleared last because head and tail above were chosen through it.
    item->prev = item->next = item->parent = nullptr;
}

void FXTreeList::adoptCurrent(FXTreeItem* item, FXbool notify) {
    if (hasFocus()) item->setFocus(TRUE);
    // In browse mode the new current item is also selected, unless it is disabled.
    if (selectMode() == TREELIST_SELECT_BROWSE && item->isEnabled()) selectItem(item, notify);
}

// Siblings are handled by the loop and children by recursion, so the stack depth follows the depth
// of the tree and not the number of items. The next pointer is read before the item is deleted.
void FXTreeList::freeItems(FXTreeItem* item) {
    while (item) {
        FXTreeItem* next = item->next;
        freeItems(item->first);
        item->owner = nullptr;
        delete item;
        item = next;
    }
}

// ------------------------------------------------------------------------------------- adding

namespace {
// Deletes an item the list made itself when the list refused it.
FXTreeItem* keepOrDelete(FXTreeItem* made, FXTreeItem* linked) {
    if (!linked) delete made;
    return linked;
}
}  // namespace

// Shared body of addItemFirst and addItemLast; member is the public name shown in warnings. All
// checks come before linking, so a refused item leaves the tree untouched.
FXTreeItem* FXTreeList::addChild(FXTreeItem* father, FXTreeItem* item, FXbool atFront, FXbool notify,
                                 const char* member) {
    if (!item) fxerror("%s::%s: item is NULL.\n", getClassName(), member);
    if (!checkFree(item, member) || (father && !checkOwned(father, member))) return nullptr;
    // For the front the current head serves as the item to insert before. In an empty chain that
    // head is null, so front and end insertion come to the same thing.
    linkItem(father, atFront ? (father ? father->first : firstItem) : nullptr, item);
    item->first = item->last = nullptr;
    item->x = item->y = 0;
    FXTreeItem* old = currentItem;
    // The item becomes current only when it is the sole root and nothing was current. This happens
    // before the notifications, so a target asking for the current item already gets the new one.
    if (!currentItem && item == firstItem && item == lastItem) currentItem = item;
    // Watches whether the item gets deleted during the notifications. It has to be tested before
    // ownsItem, which reads the item's owner field and would otherwise touch freed memory.
    const FXLiveRef<FXTreeItem> alive(item);
    if (notify) notifyTarget(SEL_INSERTED, item);
    if (notify && old != currentItem) notifySelf(SEL_CHANGED, currentItem);
    // The target may have removed the item when it was told.
    if (!alive || !ownsItem(item)) return nullptr;
    // Focus mark and browse selection wait until the item is known to have survived the
    // notifications.
    if (item == currentItem) adoptCurrent(item, notify);
    recalc();
    return item;
}

// Shared body of addItemAfter and addItemBefore. The current item is left alone, since the list
// already holds at least the other item.
FXTreeItem* FXTreeList::addSibling(FXTreeItem* other, FXTreeItem* item, FXbool after, FXbool notify,
                                   const char* member) {
    if (!item) fxerror("%s::%s: item is NULL.\n", getClassName(), member);
    // A missing neighbour is refused without a warning, unlike a neighbour from another list.
    if (!other) return nullptr;
    if (!checkFree(item, member) || !checkOwned(other, member)) return nullptr;
    // Inserting after other means inserting before its next sibling; when other is the last one,
    // that is null and linkItem appends.
    linkItem(other->parent, after ? other->next : other, item);
    item->first = item->last = nullptr;
    item->x = item->y = 0;
    if (notify) notifyTarget(SEL_INSERTED, item);
    recalc();
    return item;
}

FXTreeItem* FXTreeList::addItemFirst(FXTreeItem* father, FXTreeItem* item, FXbool notify) {
    return addChild(father, item, TRUE, notify, "addItemFirst");
}
FXTreeItem* FXTreeList::addItemLast(FXTreeItem* father, FXTreeItem* item, FXbool notify) {
    return addChild(father, item, FALSE, notify, "addItemLast");
}
FXTreeItem* FXTreeList::addItemAfter(FXTreeItem* other, FXTreeItem* item, FXbool notify) {
    return addSibling(other, item, TRUE, notify, "addItemAfter");
}
FXTreeItem* FXTreeList::addItemBefore(FXTreeItem* other, FXTreeItem* item, FXbool notify) {
    return addSibling(other, item, FALSE, notify, "addItemBefore");
}

FXTreeItem* FXTreeList::addItemFirst(FXTreeItem* father, const FXWString& text, FXIcon* oi, FXIcon* ci, void* ptr,
                                     FXbool notify) {
    // createItem is virtual, so a derived list gets its own item type from each of the four
    // overloads that take a text.
    FXTreeItem* made = createItem(text, oi, ci, ptr);
    return keepOrDelete(made, addItemFirst(father, made, notify));
}
FXTreeItem* FXTreeList::addItemLast(FXTreeItem* father, const FXWString& text, FXIcon* oi, FXIcon* ci, void* ptr,
                                    FXbool notify) {
    FXTreeItem* made = createItem(text, oi, ci, ptr);
    return keepOrDelete(made, addItemLast(father, made, notify));
}
FXTreeItem* FXTreeList::addItemAfter(FXTreeItem* other, const FXWString& text, FXIcon* oi, FXIcon* ci, void* ptr,
                                     FXbool notify) {
    FXTreeItem* made = createItem(text, oi, ci, ptr);
    return keepOrDelete(made, addItemAfter(other, made, notify));
}
FXTreeItem* FXTreeList::addItemBefore(FXTreeItem* other, const FXWString& text, FXIcon* oi, FXIcon* ci, void* ptr,
                                      FXbool notify) {
    FXTreeItem* made = createItem(text, oi, ci, ptr);
    return keepOrDelete(made, addItemBefore(other, made, notify));
}

// ------------------------------------------------------------------------------------- moving, removing

FXbool FXTreeList::reparentItem(FXTreeItem* item, FXTreeItem* father) {
    if (!item) return FALSE;
    if (!checkOwned(item, "reparentItem") || (father && !checkOwned(father, "reparentItem"))) return FALSE;
    // An item already under this father keeps its position: with children A, B, C, moving A to the
    // same father succeeds and A stays first.
    if (item->parent == father) return TRUE;
    // Into its own subtree the item would be cut off from the tree with its descendants.
    if (father && father->isDescendantOf(item)) {
        fxwarning("%s::reparentItem: cannot move an item into its own subtree.\n", getClassName());
        return FALSE;
    }
    // The subtree moves along because its links hang from the item itself. The owner stays the
    // same, so the descendants need no update, and no notification is sent.
    unlinkItem(item);
    linkItem(father, nullptr, item);
    recalc();
    return TRUE;
}

void FXTreeList::removeItem(FXTreeItem* item, FXbool notify) {
    if (!item || !checkOwned(item, "removeItem")) return;
    // The children go first, each through the virtual removeItem, so an override sees every
    // descendant and the target hears of the descendants before their parent.
    removeItems(item->first, item->last, notify);
    // Remembered after the subtree is gone: each child's removal has reported its own change.
    FXTreeItem* old = currentItem;
    // Needed because the target may delete the item while it is being told; alive is tested before
    // ownsItem reads the item.
    const FXLiveRef<FXTreeItem> alive(item);
    if (notify) notifyTarget(SEL_DELETED, item);
    // The target may have removed the item itself meanwhile.
    if (!alive || !ownsItem(item)) return;
    // The next sibling takes over, or the previous one at the end of the chain: in A, B, C,
    // removing B hands its roles to C, and removing C hands them to B. An only child leaves no
    // heir, so the marks become null.
    FXTreeItem* heir = item->next ? item->next : item->prev;
    if (anchorItem == item) anchorItem = heir;
    if (extentItem == item) extentItem = heir;
    if (currentItem == item) currentItem = heir;
    // The item under the pointer gets no heir, unlike the anchor, extent and current item.
    if (cursorItem == item) cursorItem = nullptr;
    unlinkItem(item);
    item->owner = nullptr;
    delete item;
    // Sent only after the marks have moved and the item is gone, so a handler that asks for the
    // current item never receives the deleted one.
    if (notify && old != currentItem) notifySelf(SEL_CHANGED, currentItem);
    // Compares addresses only, since the item is already freed here. The heir takes focus mark and
    // browse selection only if the removed item was the current one.
    if (old == item && currentItem) adoptCurrent(currentItem, notify);
    recalc();
}

void FXTreeList::removeItems(FXTreeItem* fm, FXTreeItem* to, FXbool notify) {
    if (!fm || !checkOwned(fm, "removeItems")) return;
    // The range is checked before anything is removed, so a wrong range changes nothing. A null
    // end item, or one that comes before the first, runs off the chain and is refused.
    FXTreeItem* end = fm;
    while (end && end != to) end = end->next;
    if (!end) {
        fxwarning("%s::removeItems: last item is not a later sibling of the first.\n", getClassName());
        return;
    }
    // Each item is looked up again from its parent chain, so that a target that removes items
    // while it is told of a deletion never makes this loop follow a freed item.
    for (;;) {
        // The next sibling and the test for the last item are both taken before removeItem,
        // because fm may not be read afterwards.
        FXTreeItem* next = fm->next;
        const FXLiveRef<FXTreeItem> nextAlive(next);
        const bool last = fm == to;
        removeItem(fm, notify);
        // If the next item was deleted or left this list during the notification, the removal
        // stops there and the remaining items of the range stay.
        if (last || !nextAlive || !ownsItem(next)) break;
        fm = next;
    }
}

// On an empty list both ends are null and removeItems returns at once without a warning.
void FXTreeList::clearItems(FXbool notify) {
    removeItems(firstItem, lastItem, notify);
}

// ------------------------------------------------------------------------------------- attributes

FXint FXTreeList::getNumItems() const {
    FXint n = 0;
    for (const FXTreeItem* i = firstItem; i; i = i->next) ++n;
    return n;
}

void FXTreeList::setNumVisible(FXint nvis) {
    if (nvis < 0) nvis = 0;
    if (visible == nvis) return;
    visible = nvis;
    recalc();
}

// No item (an empty list's current item, one just removed) asks nothing and changes nothing: a
// caller passing on what the list answered must never end the program.
#define TREE_ITEM_OR(value)                                                                                   \
    if (!item) return value

void FXTreeList::setItemText(FXTreeItem* item, const FXWString& text) {
    // The empty macro argument leaves a bare return, as a void function needs. The macro also
    // relies on the parameter being called item.
    TREE_ITEM_OR();
    if (!checkOwned(item, "setItemText")) return;
    item->setText(text);
    recalc();
}
FXWString FXTreeList::getItemText(const FXTreeItem* item) const {
    TREE_ITEM_OR(FXWString());
    return item->label;
}
void FXTreeList::setItemOpenIcon(FXTreeItem* item, FXIcon* icon) {
    TREE_ITEM_OR();
    if (!checkOwned(item, "setItemOpenIcon")) return;
    item->setOpenIcon(icon);
    recalc();
}
FXIcon* FXTreeList::getItemOpenIcon(const FXTreeItem* item) const {
    TREE_ITEM_OR(nullptr);
    return item->openIcon;
}
void FXTreeList::setItemClosedIcon(FXTreeItem* item, FXIcon* icon) {
    TREE_ITEM_OR();
    if (!checkOwned(item, "setItemClosedIcon")) return;
    item->setClosedIcon(icon);
    recalc();
}
FXIcon* FXTreeList::getItemClosedIcon(const FXTreeItem* item) const {
    TREE_ITEM_OR(nullptr);
    return item->closedIcon;
}
void FXTreeList::setItemData(FXTreeItem* item, void* ptr) {
    TREE_ITEM_OR();
    if (!checkOwned(item, "setItemData")) return;
    // The data pointer has no influence on size or position, so no recalc is needed, unlike with
    // text and icons.
    item->data = ptr;
}
void* FXTreeList::getItemData(const FXTreeItem* item) const {
    TREE_ITEM_OR(nullptr);
    return item->data;
}
FXbool FXTreeList::isItemSelected(const FXTreeItem* item) const {
    TREE_ITEM_OR(FALSE);
    return item->isSelected();
}
FXbool FXTreeList::isItemCurrent(const FXTreeItem* item) const {
    TREE_ITEM_OR(FALSE);
    return item == currentItem;
}
FXbool FXTreeList::isItemExpanded(const FXTreeItem* item) const {
    TREE_ITEM_OR(FALSE);
    // With automatic selection on, every item counts as expanded, whatever its own flag says.
    return (options & TREELIST_AUTOSELECT) || item->isExpanded();
}
FXbool FXTreeList::isItemLeaf(const FXTreeItem* item) const {
    TREE_ITEM_OR(FALSE);
    return item->first == nullptr;
}
FXbool FXTreeList::isItemEnabled(const FXTreeItem* item) const {
    TREE_ITEM_OR(FALSE);
    return item->isEnabled();
}
FXbool FXTreeList::isItemOpen(const FXTreeItem* item) const {
    TREE_ITEM_OR(FALSE);
    return item->isOpened();
}
FXbool FXTreeList::isItemVisible(const FXTreeItem* item) const {
    TREE_ITEM_OR(FALSE);
    // Strictly below the top edge: an item whose top is at the edge counts as not visible, so a
    // release on it scrolls it into view again (which leaves it where it is).
    const FXint t = item->y + posY;
    return 0 < t && t < viewportHeight;
}
// Returns TRUE only when the state really changed, so enabling an enabled item answers FALSE. The
// row is repainted without a new layout, as its size stays the same; disableItem mirrors this.
FXbool FXTreeList::enableItem(FXTreeItem* item) {
    TREE_ITEM_OR(FALSE);
    if (!checkOwned(item, "enableItem") || item->isEnabled()) return FALSE;
    item->setEnabled(TRUE);
    updateItem(item);
    return TRUE;
}
FXbool FXTreeList::disableItem(FXTreeItem* item) {
    TREE_ITEM_OR(FALSE);
    if (!checkOwned(item, "disableItem") || !item->isEnabled()) return FALSE;
    item->setEnabled(FALSE);
    updateItem(item);
    return TRUE;
}

#undef TREE_ITEM_OR

void FXTreeList::setFont(FXFont* fnt) {
    // A null font is a fatal error here, not a request for the default font.
    if (!fnt) fxerror("%s::setFont: NULL font specified.\n", getClassName());
    if (font == fnt) return;
    font = fnt;
    recalc();
    update();
}

namespace {
// field refers to the list's own colour member. An unchanged colour returns early and so causes no
// repaint.
void setColor(FXTreeList* list, FXColor& field, FXColor clr) {
    if (field == clr) return;
    field = clr;
    list->update();
}
}  // namespace

void FXTreeList::setTextColor(FXColor clr) {
    setColor(this, textColor, clr);
}
void FXTreeList::setSelBackColor(FXColor clr) {
    setColor(this, selBackColor, clr);
}
void FXTreeList::setSelTextColor(FXColor clr) {
    setColor(this, selTextColor, clr);
}
void FXTreeList::setLineColor(FXColor clr) {
    setColor(this, lineColor, clr);
}

void FXTreeList::setIndent(FXint in) {
    if (indent == in) return;
    indent = in;
    recalc();
}

void FXTreeList::setListStyle(FXuint style) {
    // Replaces only the bits under the style mask and keeps the other options. With options
    // 0x100008 and style 0x2200000 the result is 0x2200008; style bits outside the mask are
    // dropped.
    FXuint opts = (style & TREELIST_STYLE_MASK) | (options & ~TREELIST_STYLE_MASK);
    if (opts == options) return;
    options = opts;
    recalc();
}

// ------------------------------------------------------------------------------------- search

FXTreeItem* FXTreeList::findItem(const FXWString& text, FXTreeItem* start, FXuint searchFlags) const {
    if (!firstItem) return nullptr;
    if (start && !checkOwned(start, "findItem")) return nullptr;
    // The length of the text limits the comparison to a prefix; -1 asks for the whole label to be
    // equal.
    const FXint n = (searchFlags & SEARCH_PREFIX) ? text.length() : -1;
    auto matches = [&](const FXTreeItem* i) {
        if (searchFlags & SEARCH_IGNORECASE)
            return (n < 0 ? comparecase(i->label, text) : comparecase(i->label, text, n)) == 0;
        return (n < 0 ? compare(i->label, text) : compare(i->label, text, n)) == 0;
    };
    FXTreeItem* head = start ? (start->parent ? start->parent->first : firstItem) : firstItem;
    FXTreeItem* tail = start ? (start->parent ? start->parent->last : lastItem) : lastItem;
    // Backward search without a start begins at the tail, forward search at the head.
    const bool backward = searchFlags & SEARCH_BACKWARD;
    FXTreeItem* from = start ? start : (backward ? tail : head);
    for (FXTreeItem* i = from; i; i = backward ? i->prev : i->next)
        if (matches(i)) return i;
    // The second pass covers what the first one skipped and stops before the starting item. In A,
    // B, C, D with start C, the forward order is C, D, A, B. Without a start the first pass saw
    // the whole chain, so this loop ends at once.
    if (searchFlags & SEARCH_WRAP) {
        for (FXTreeItem* i = backward ? tail : head; i && i != from; i = backward ? i->prev : i->next)
            if (matches(i)) return i;
    }
    return nullptr;
}

// ------------------------------------------------------------------------------------- sorting

FXint FXTreeList::ascendingCase(const FXTreeItem* a, const FXTreeItem* b, void*) {
    FXint c = comparecase(a->getText(), b->getText());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

FXint FXTreeList::descendingCase(const FXTreeItem* a, const FXTreeItem* b, void* data) {
    // Swapping the arguments reverses the order while equal texts still compare as 0, so the
    // stable sort keeps their order in both directions.
    return ascendingCase(b, a, data);
}

// A stable sort of one sibling chain, relinked in place: items that compare equal keep their order.
void FXTreeList::sortChain(FXTreeItem*& head, FXTreeItem*& tail) {
    std::vector<FXTreeItem*> items;
    for (FXTreeItem* i = head; i; i = i->next) items.push_back(i);
    if (items.size() < 2) return;
    // Only a negative result counts as less. A custom sort function must order the items
    // consistently, as std::stable_sort requires of its comparison.
    std::stable_sort(items.begin(), items.end(),
                     [this](const FXTreeItem* a, const FXTreeItem* b) { return sortFunc(a, b, sortData) < 0; });
    // Rebuilds both links from the sorted array, with null at the two ends. Parents and children
    // are untouched, so every item carries its subtree to its new place.
    for (size_t k = 0; k < items.size(); ++k) {
        items[k]->prev = k ? items[k - 1] : nullptr;
        items[k]->next = k + 1 < items.size() ? items[k + 1] : nullptr;
    }
    head = items.front();
    tail = items.back();
}

// Sorts the roots only; each deeper level needs its own sortChildItems call.
void FXTreeList::sortItems() {
    if (!sortFunc) return;
    sortChain(firstItem, lastItem);
    recalc();
}

void FXTreeList::sortChildItems(FXTreeItem* item) {
    if (!item || !sortFunc || !checkOwned(item, "sortChildItems")) return;
    sortChain(item->first, item->last);
    if (item->isExpanded()) recalc();
}

// ------------------------------------------------------------------------------------- save, load

void FXTreeList::save(FXStream& store) const {
    // The values carry no names in the stream, so load must read them in exactly this order. The
    // sort function and its data pointer are not stored.
    FXScrollArea::save(store);
    store.saveObject(firstItem);
    store.saveObject(lastItem);
    store.saveObject(anchorItem);
    store.saveObject(currentItem);
    store.saveObject(extentItem);
    store.saveObject(font);
    store << textColor << selBackColor << selTextColor << lineColor;
    store << treeWidth << treeHeight << visible << indent;
    store << help;
}

void FXTreeList::load(FXStream& store) {
    FXScrollArea::load(store);
    store.loadObject(firstItem);
    store.loadObject(lastItem);
    store.loadObject(anchorItem);
    store.loadObject(currentItem);
    store.loadObject(extentItem);
    store.loadObject(font);
    store >> textColor >> selBackColor >> selTextColor >> lineColor;
    store >> treeWidth >> treeHeight >> visible >> indent;
    store >> help;
    if (visible < 0) visible = 0;
    if (!adoptLoadedItems()) {
        // A stream whose links do not form one tree would have the list walk in circles or into
        // items it does not hold: it is refused, and the list starts empty.
        store.setError(FXStreamFormat);
        firstItem = lastItem = anchorItem = currentItem = extentItem = nullptr;
    }
    // The item under the pointer is not part of the stream, so it starts out empty.
    cursorItem = nullptr;
    recalc();
}

FXbool FXTreeList::adoptLoadedItems() {
    // Holds each item met so far. It exposes an item reached twice and afterwards serves to check
    // the marks.
    std::unordered_set<FXTreeItem*> seen;
    // Checks one sibling chain under father and walks into each child chain.
    auto chain = [&](auto&& self, FXTreeItem* father, FXTreeItem* head, FXTreeItem* tail, int depth) -> bool {
        // Limits the recursion, so that an extremely deep chain in a stream is refused instead of
        // exhausting the stack.
        if (depth > 10000) return false;
        FXTreeItem* prev = nullptr;
        for (FXTreeItem* i = head; i; prev = i, i = i->next) {
            // The item is recorded before its children are walked, so a link leading back to it is
            // caught and the walk always ends.
            if (i->parent != father || i->prev != prev || !seen.insert(i).second) return false;
            if (!self(self, i, i->first, i->last, depth + 1)) return false;
        }
        // The last item reached must be the stored tail. An empty chain therefore needs a null
        // tail: a null head with a tail set is refused.
        return prev == tail;
    };
    if (!chain(chain, nullptr, firstItem, lastItem, 0)) return FALSE;
    // Anchor, current and extent item may be null, but otherwise must be part of the tree just
    // walked.
    for (FXTreeItem* mark : {anchorItem, currentItem, extentItem})
        if (mark && !seen.count(mark)) return FALSE;
    // Owners are set only once every check has passed, so a refused stream leaves no item marked
    // as belonging to this list.
    for (FXTreeItem* i : seen) i->owner = this;
    return TRUE;
}
