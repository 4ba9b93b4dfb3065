/*
 * Shows the children of one document item as view items sorted into groups, and turns clicks and
 * menu requests on them into operations on the document. Building walks the document's iterator
 * and gives each view item its own copy, so the view holds no pointers into the document's data.
 * Input goes the other way: a press becomes a click message, then a check or selection on the
 * document, and the change returns through applyPendingChanges, which either rebuilds the tree
 * under root or repaints. currentItem points into that tree, so it has to be dropped or reassigned
 * whenever the tree is destroyed.
 */
#include "widgets/FXQBrowserView.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXMenuPane.h"

#include <algorithm>

// Clicks and double clicks are messages the view sends to itself from onLeftBtnPress, so a derived
// map can intercept them before they reach the target. Selection and deselection share a handler
// because both need just a repaint of the item concerned.
FXDEFMAP(FXQBrowserView)
FXQBrowserViewMap[] = {
    FXMAPFUNC(SEL_FOCUSIN, 0, FXQBrowserView::onFocusIn),
    FXMAPFUNC(SEL_FOCUSOUT, 0, FXQBrowserView::onFocusOut),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXQBrowserView::onLeftBtnPress),
    FXMAPFUNC(SEL_SELECTED, FXWindow::ID_CHANGES, FXQBrowserView::onDocSelected),
    FXMAPFUNC(SEL_DESELECTED, FXWindow::ID_CHANGES, FXQBrowserView::onDocSelected),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_HELP, FXQBrowserView::onQueryHelp),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, 0, FXQBrowserView::onRightBtnRelease),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_QUERY_MENU, FXQBrowserView::onCmdQueryMenu),
    FXMAPFUNC(SEL_CLICKED, 0, FXQBrowserView::onClicked),
    FXMAPFUNC(SEL_DOUBLECLICKED, 0, FXQBrowserView::onDoubleClicked),
};

FXIMPLEMENT(FXQBrowserView, FXQContainerWindow, FXQBrowserViewMap, ARRAYNUMBER(FXQBrowserViewMap))
FXIMPLEMENT(FXQBrowserViewItem, FXQTerminal, nullptr, 0)
FXIMPLEMENT(FXQBrowserViewGroup, FXQContainer, nullptr, 0)

namespace {

// Both sides are usually different copies of the same thing, so a match depends on a derived
// equals that recognises a copy; a plain item equals only its own address. A null on either side
// never matches.
bool same_item(const FXQBrowserItem* a, const FXQBrowserItem* b) {
    return a && b && a->equals(b) == 1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Items and groups

FXQBrowserViewItem::FXQBrowserViewItem(FXQContainer* group, FXQBrowserItem* copy)
    : FXQTerminal(group), browserItem(copy) {}

// The view item owns the copy it was built with, so that copy must not be deleted or shared
// elsewhere.
FXQBrowserViewItem::~FXQBrowserViewItem() {
    delete browserItem;
}

FXQBrowserView* FXQBrowserViewItem::getBrowserView() const {
    return parent ? dynamic_cast<FXQBrowserView*>(parent->getView()) : nullptr;
}

FXQBrowserViewGroup::FXQBrowserViewGroup(FXQBrowserView* v, FXint id) : FXQContainer(v), groupId(id) {}

// ---------------------------------------------------------------------------------------------
// Iteration

FXQBrowserViewItem* FXQBrowserView::Iterator::operator*() const {
    // The position is a pair of indices looked up afresh on each dereference; the iterator stores
    // no item pointer.
    if (end || !root) return nullptr;
    auto* box = dynamic_cast<FXQContainer*>(root->getChild(group));
    return box ? dynamic_cast<FXQBrowserViewItem*>(box->getChild(item)) : nullptr;
}

namespace {

FXuint group_size(FXQContainer* root, FXuint index) {
    auto* group = dynamic_cast<FXQContainer*>(root->getChild(index));
    return group ? group->getNumChildren() : 0;
}

} // namespace

// Moves on within the group, then to the start of the next one. With groups of 3 and 2 items,
// (group 0, item 2) steps to (1, 0), and (1, 1) steps to the end. An empty group also ends the
// walk, so groups are expected to hold at least one item.
FXQBrowserView::Iterator& FXQBrowserView::Iterator::operator++() {
    if (end || !root) return *this;
    if (++item < group_size(root, group)) return *this;
    item = 0;
    ++group;
    if (group >= root->getNumChildren() || group_size(root, group) == 0) end = true;
    return *this;
}

// Steps back, also from the end. With groups of 3 and 2 items the end goes to (1, 1), and (1, 0)
// goes to (0, 2). At (0, 0) it stays where it is, so a backward loop must test for the first item
// itself.
FXQBrowserView::Iterator& FXQBrowserView::Iterator::operator--() {
    if (!root) return *this;
    if (end) {
        const FXuint groups = root->getNumChildren();
        if (groups == 0 || group_size(root, groups - 1) == 0) return *this;
        end = false;
        group = groups - 1;
        item = group_size(root, group) - 1;
        return *this;
    }
    if (item > 0) {
        --item;
    } else if (group > 0 && group_size(root, group - 1) > 0) {
        --group;
        item = group_size(root, group) - 1;
    }
    return *this;
}

// All end positions are equal whatever their indices; the root is not compared, so only iterators
// of the same view should be compared.
bool FXQBrowserView::Iterator::operator==(const Iterator& other) const {
    if (end || other.end) return end == other.end;
    return group == other.group && item == other.item;
}

FXQBrowserView::Iterator FXQBrowserView::begin() const {
    Iterator it;
    it.root = const_cast<FXQContainer*>(&root);
    it.end = root.getNumChildren() == 0 || group_size(it.root, 0) == 0;
    return it;
}

FXQBrowserView::Iterator FXQBrowserView::end() const {
    Iterator it;
    it.root = const_cast<FXQContainer*>(&root);
    return it;
}

// Linear search in display order; the first match wins. The end is returned when nothing matches,
// which includes a null item.
FXQBrowserView::Iterator FXQBrowserView::findItem(const FXQBrowserItem* item) const {
    Iterator it = begin();
    for (; !it.end; ++it)
        if (same_item((*it)->getBrowserItem(), item)) break;
    return it;
}

// Compares addresses, not contents, so it finds this very view item even if another one shows an
// equal document item.
FXQBrowserView::Iterator FXQBrowserView::iteratorAt(const FXQBrowserViewItem* item) const {
    Iterator it = begin();
    for (; !it.end; ++it)
        if (*it == item) break;
    return it;
}

FXuint FXQBrowserView::countItems() const {
    FXuint count = 0;
    for (FXuint g = 0; g < root.getNumChildren(); ++g) count += group_size(const_cast<FXQContainer*>(&root), g);
    return count;
}

// ---------------------------------------------------------------------------------------------
// Navigation helpers

FXQBrowserView::Iterator FXQBrowserView::nextEnabledItem() const {
    // Without a current item the first item is the answer, with no test of its enabled state.
    // Otherwise disabled items are skipped, and the end is returned when no enabled item follows.
    // Without a document every item counts as enabled.
    if (begin().end) return end();
    if (!currentItem) return begin();
    FXQBrowser* doc = getDocument();
    Iterator it = iteratorAt(currentItem);
    if (it.end) return it;
    for (++it; !it.end; ++it)
        if (!doc || doc->isEnabled((*it)->getBrowserItem())) break;
    return it;
}

FXQBrowserView::Iterator FXQBrowserView::previousEnabledItem() const {
    if (begin().end) return end();
    Iterator last = end();
    --last;
    if (!currentItem) return last;
    FXQBrowser* doc = getDocument();
    Iterator it = iteratorAt(currentItem);
    if (it.end) return last;
    const Iterator first = begin();
    // Stepping back never yields an end position, so reaching the first item is what stops this
    // loop.
    while (!(it == first)) {
        --it;
        if (it == first || !doc || doc->isEnabled((*it)->getBrowserItem())) break;
    }
    return it;
}

FXQBrowserView::Iterator FXQBrowserView::findItemInDirection(FXint direction) const {
    if (begin().end) return end();
    if (!currentItem) return begin();
    FXRectangle r(0, 0, currentItem->getWidth(), currentItem->getHeight());
    currentItem->orientRectangle(r, direction);
    NavigationState state;
    state.refLeft = r.x;
    state.refRight = r.x + r.w;
    state.refTop = r.y;
    state.refBottom = r.y + r.h;
    // Each item the rating accepts replaces the one before it, so the last accepted item is the
    // result; the end means there is none in that direction.
    Iterator found = end();
    for (Iterator it = begin(); !it.end; ++it)
        if (*it != currentItem && (*it)->rateNeighbour(state, direction, 0)) found = it;
    for (Iterator it = begin(); !it.end; ++it)
        if (*it != currentItem) (*it)->rateNeighbour(state, direction, 1);
    // Without a strict neighbour the current item stays: no relaxed pass.
    return found;
}

// ---------------------------------------------------------------------------------------------
// Drawing predicates

FXbool FXQBrowserView::isItemSelected(const FXQBrowserViewItem* item) const {
    FXQBrowser* doc = getDocument();
    if (!doc || !item) return FALSE;
    // In this mode the document's current item is the folder being shown, so it is not drawn as
    // selected.
    if ((options & BROWSERVIEW_SHOWCURRENT) && same_item(doc->getCurrentItem(), item->getBrowserItem()))
        return FALSE;
    return doc->isSelected(item->getBrowserItem());
}

FXbool FXQBrowserView::isItemFocused(const FXQBrowserViewItem* item) const {
    return hasFocus() && item && item == currentItem && !(options & BROWSERVIEW_BROWSEONLY);
}

FXbool FXQBrowserView::isItemEnabled(const FXQBrowserViewItem* item) const {
    // A browse-only view draws everything as enabled, even without a document; otherwise a missing
    // document or item reads as disabled.
    if (options & BROWSERVIEW_BROWSEONLY) return TRUE;
    FXQBrowser* doc = getDocument();
    return doc && item && doc->isEnabled(item->getBrowserItem());
}

FXbool FXQBrowserView::isItemChecked(const FXQBrowserViewItem* item) const {
    FXQBrowser* doc = getDocument();
    return doc && item && doc->isChecked(item->getBrowserItem());
}

// ---------------------------------------------------------------------------------------------
// Construction

FXQBrowserView::FXQBrowserView() = default;

FXQBrowserView::FXQBrowserView(FXComposite* p, FXQBrowser* doc, FXuint opts)
    : FXQContainerWindow(p, opts), document(doc) {
    flags |= FLAG_ENABLED | FLAG_RECALC | FLAG_CHANGED | FLAG_DEFERCHANGES;
}

FXQBrowserView::~FXQBrowserView() {
    if (popupMenu) {
        popupMenu->destroy();
        delete popupMenu;
        popupMenu = nullptr;
    }
    // The tree under root does not own the folder copy, so it is deleted separately.
    delete folderItem;
    folderItem = nullptr;
    currentItem = nullptr;
    root.destroyChildren();
}

void FXQBrowserView::create() {
    FXQContainerWindow::create();
    // The document is told after the base class has done its creation, and in destroy before the
    // base class tears down, so both messages are sent while the window is in place.
    if (FXQBrowser* doc = getDocument()) doc->handle(this, FXSEL(SEL_PAINT, 0), nullptr);
}

void FXQBrowserView::destroy() {
    if (FXQBrowser* doc = getDocument()) doc->handle(this, FXSEL(SEL_DESTROY, 0), nullptr);
    FXQContainerWindow::destroy();
}

void FXQBrowserView::recalc() {
    FXQContainerWindow::recalc();
    flags |= FLAG_RECALC;
}

// With all set, the groups are marked as well, which is needed when their contents have been
// reordered and not just the outer arrangement.
void FXQBrowserView::recalcItems(FXbool all) {
    if (all)
        for (FXQTerminal* group : root.getChildren()) group->recalc();
    FXQContainerWindow::recalc();
    flags |= FLAG_RECALC;
}

// Hits on things that cannot take the focus count as misses; callers still cast the result, since
// it need not be a browser item.
FXQTerminal* FXQBrowserView::getItemAt(FXint x, FXint y) {
    FXQTerminal* hit = FXQContainerWindow::getItemAt(x, y);
    return hit && hit->canFocus() ? hit : nullptr;
}

// Moves only the view's own mark and repaints the old and new places; the document's current item
// is not touched.
void FXQBrowserView::setCurrentItem(FXQBrowserViewItem* item) {
    if (item == currentItem) return;
    if (currentItem) currentItem->update();
    currentItem = item;
    if (currentItem) currentItem->update();
}

// ---------------------------------------------------------------------------------------------
// Building

FXbool FXQBrowserView::fillPopupMenu(FXMenuPane* menu, FXQBrowserViewItem* item, FXbool flag) {
    FXQBrowser* doc = getDocument();
    if (!item || !doc) return FALSE;
    return doc->fillItemMenu(menu, item->getBrowserItem(), flag);
}

// Every item falls into group 0 here; a derived view that answers different ids gets one group per
// id.
FXint FXQBrowserView::getGroupId(const FXQBrowserItem*) const {
    return 0;
}

// addItem does not insert the returned group itself, so attaching it to the view is left to its
// construction.
FXQBrowserViewGroup* FXQBrowserView::createGroup(FXint groupId, const FXQBrowserItem*) {
    return new FXQBrowserViewGroup(this, groupId);
}

// The copy passes to the returned item. An override that answers null must leave the copy alone,
// because addItem then deletes it.
FXQBrowserViewItem* FXQBrowserView::createItem(FXQBrowserViewGroup* group, FXQBrowserItem* copy) {
    return new FXQBrowserViewItem(group, copy);
}

void FXQBrowserView::itemCreated(FXQBrowserViewItem*, const FXQBrowserItem*) {}

FXbool FXQBrowserView::acceptItem(const FXQBrowserItem*) const {
    return TRUE;
}

// Depth first and flattened: a container A holding B, followed by C, gives A, B, C. A child
// belongs to the iterator, so it is copied before being stored; it stays usable during the
// recursion because the iterator advances only afterwards.
void FXQBrowserView::buildItems(const FXQBrowserItem* parentItem, FXbool recursive) {
    FXQBrowser* doc = getDocument();
    if (!doc) return;
    std::unique_ptr<FXQBrowser::iterator> it(doc->createIterator(parentItem));
    if (!it) return;
    for (; it->isValid(); it->next()) {
        const FXQBrowserItem* child = it->getItem();
        if (!child) continue;
        if (acceptItem(child)) addItem(child->copy());
        // Tested apart from acceptItem, so the children of a rejected container are still visited.
        if (recursive && child->isContainer()) buildItems(child, TRUE);
    }
}

// Takes ownership of the copy in every case: it ends up in a view item or is deleted here. The
// group is found by id and created on the first item that needs it, so groups appear in the order
// their ids are first met.
void FXQBrowserView::addItem(FXQBrowserItem* copy) {
    if (!copy) return;
    const FXint id = getGroupId(copy);
    FXQBrowserViewGroup* group = nullptr;
    for (FXQTerminal* child : root.getChildren()) {
        auto* g = dynamic_cast<FXQBrowserViewGroup*>(child);
        if (g && g->getGroupId() == id) {
            group = g;
            break;
        }
    }
    if (!group) group = createGroup(id, copy);
    FXQBrowserViewItem* made = group ? createItem(group, copy) : nullptr;
    if (made)
        itemCreated(made, copy);
    else
        delete copy;
    recalc();
}

void FXQBrowserView::clearItems() {
    // Cleared first, because destroying the children would leave it pointing at a deleted item.
    currentItem = nullptr;
    root.destroyChildren();
}

void FXQBrowserView::activateItem(const FXQBrowserItem* item, FXuint state) {
    FXQBrowser* doc = getDocument();
    if (!doc || !item) return;
    // The view item may go with a rebuild the document's notices cause: work on a copy.
    std::unique_ptr<FXQBrowserItem> hold(item->copy());
    // Selection comes before the change of root, so it is applied while the item's own folder is
    // still the one shown.
    doc->selectItem(hold.get(), state, TRUE);
    if ((options & BROWSERVIEW_OPENCONTAINERS) && hold->isContainer()) doc->setRoot(hold.get(), TRUE);
}

// Keeps a copy of the folder and answers TRUE only when it changed, which applyPendingChanges
// takes as the signal to rebuild.
FXbool FXQBrowserView::setFolder(const FXQBrowserItem* item) {
    if (folderItem && item && folderItem->equals(item) == 1) return FALSE;
    if (!folderItem && !item) return FALSE;
    delete folderItem;
    folderItem = item ? item->copy() : nullptr;
    return TRUE;
}

FXint FXQBrowserView::compareItems(const FXQBrowserViewItem*, const FXQBrowserViewItem*, FXint) const {
    return 0;
}

FXint FXQBrowserView::compareGroups(const FXQBrowserViewGroup*, const FXQBrowserViewGroup*) const {
    return 0;
}

// The sort is stable, so items that compare equal, as all do with the default comparers, keep the
// order they were built in. Only pointers move, which keeps currentItem valid.
void FXQBrowserView::sortItems() {
    std::vector<FXQTerminal*> groups = root.getChildren();
    std::stable_sort(groups.begin(), groups.end(), [this](FXQTerminal* a, FXQTerminal* b) {
        return compareGroups(dynamic_cast<FXQBrowserViewGroup*>(a), dynamic_cast<FXQBrowserViewGroup*>(b)) < 0;
    });
    root.setChildren(std::move(groups));
    for (FXQTerminal* child : root.getChildren()) {
        auto* group = dynamic_cast<FXQContainer*>(child);
        if (!group) continue;
        std::vector<FXQTerminal*> items = group->getChildren();
        std::stable_sort(items.begin(), items.end(), [this](FXQTerminal* a, FXQTerminal* b) {
            // The comparer must answer exactly -1, 0 or 1, and sortDirection is meant to be 1 or
            // -1. With 1, a goes first when the comparer answers -1; with -1, when it answers 1.
            // Groups ignore the direction.
            return compareItems(dynamic_cast<FXQBrowserViewItem*>(a), dynamic_cast<FXQBrowserViewItem*>(b),
                                sortColumn) == -sortDirection;
        });
        group->setChildren(std::move(items));
    }
    recalcItems(TRUE);
}

// ---------------------------------------------------------------------------------------------
// Changes from the document

void FXQBrowserView::applyPendingChanges(FXuint mask) {
    FXQBrowser* doc = getDocument();
    if (!doc) return;
    const FXQBrowserItem* candidate = (options & BROWSERVIEW_SHOWCURRENT) ? doc->getCurrentItem() : doc->getRoot();
    bool rebuild = false;
    // Runs before the mask is looked at, so the folder copy is up to date even when the mask alone
    // would force a rebuild. With no candidate the old folder is kept.
    if (candidate && setFolder(candidate))
        rebuild = true;
    else if (mask & (CHANGES_ITEMS | CHANGES_ENABLED))
        rebuild = true;
    if (rebuild) {
        clearItems();
        getApp()->beginWaitCursor();
        buildItems(folderItem, isRecursive());
        Iterator first = begin();
        // A provisional choice: if the mask also reports a new current item, the code below
        // replaces it. With items A, B, C and the document on C, the mark goes to A here and then
        // to C.
        if (!first.end) currentItem = *first;
        root.create();
        if (isSorted()) sortItems();
        getApp()->endWaitCursor();
        update();
    }
    // Check marks are drawn over the items: a change of them is a repaint, whichever items moved
    // in or out of the checked list (a document may change it without a notice per item).
    if ((mask & CHANGES_CHECKED) && !rebuild) update();
    if ((mask & CHANGES_CURRENT) && doc->getCurrentItem()) {
        if (currentItem && same_item(currentItem->getBrowserItem(), doc->getCurrentItem())) return;
        if (currentItem) currentItem->update();
        Iterator found = findItem(doc->getCurrentItem());
        // When the document's current item is not among those shown, the view is left without one.
        currentItem = found.end ? nullptr : *found;
        if (currentItem) {
            makeItemVisible(currentItem);
            currentItem->update();
        }
    }
}

void FXQBrowserView::repaintItemOf(const FXQBrowserItem* item) {
    Iterator it = findItem(item);
    if (!it.end) (*it)->update();
}

// ---------------------------------------------------------------------------------------------
// Layout and scrolling

void FXQBrowserView::layout() {
    FXQContainerWindow::layout();
    FXQBrowser* doc = getDocument();
    if (currentItem) {
        makeItemVisible(currentItem);
    } else if (doc && !doc->getCurrentItem()) {
        Iterator first = begin();
        if (!first.end) makeItemVisible(*first);
    }
    flags &= ~FLAG_DIRTY;
}

// Scroll positions are zero or negative, and the item's offset is measured from the visible area.
// With a height of 100, posY -50 and an item of height 20 at 120, the new posY is -50 + 100 - 120
// - 20 = -90, which puts the item at 80, flush with the bottom. At offset -30 it becomes -20 and
// the item sits at the top.
void FXQBrowserView::makeItemVisible(FXQTerminal* item) {
    if (!item) return;
    FXlong rx = 0, ry = 0;
    item->offsetToView(rx, ry);
    const FXlong rw = item->getWidth(), rh = item->getHeight();
    const FXlong vw = getVisibleWidth(), vh = getVisibleHeight();
    FXlong nx = posX, ny = posY;
    if (rx + rw >= vw) nx = posX + vw - rx - rw;
    // Tested after the far edge, so an item that sticks out on both sides is aligned at its start.
    if (rx <= 0) nx = posX - rx;
    if (ry + rh >= vh) ny = posY + vh - ry - rh;
    if (ry <= 0) ny = posY - ry;
    // The sums are done in FXlong and clamped before narrowing, so large offsets cannot overflow
    // FXint or scroll past the origin.
    setPosition(FXint(std::clamp<FXlong>(nx, -2147483647, 0)), FXint(std::clamp<FXlong>(ny, -2147483647, 0)));
}

// ---------------------------------------------------------------------------------------------
// Messages

long FXQBrowserView::onFocusIn(FXObject* sender, FXSelector sel, void* ptr) {
    // Whether the item is drawn as focused depends on hasFocus, so it needs a repaint on gaining
    // the focus and again on losing it.
    if (currentItem) currentItem->update();
    return FXQContainerWindow::onFocusIn(sender, sel, ptr);
}

long FXQBrowserView::onFocusOut(FXObject* sender, FXSelector sel, void* ptr) {
    if (currentItem) currentItem->update();
    return FXQContainerWindow::onFocusOut(sender, sel, ptr);
}

// Works on a copy because the check notices may rebuild the view and delete the item. The check is
// toggled before activation, which may move the document to another root. A null item is accepted,
// so callers can pass a missed hit directly.
void FXQBrowserView::clickItem(FXQBrowserViewItem* item, FXuint state) {
    FXQBrowser* doc = getDocument();
    if (!doc || !item || !item->getBrowserItem()) return;
    std::unique_ptr<FXQBrowserItem> hold(item->getBrowserItem()->copy());
    if (doc->getSelectMode() & FXQBrowser::SELECT_CHECKS) doc->toggleCheck(hold.get(), state, TRUE);
    activateItem(hold.get(), state);
}

long FXQBrowserView::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    flags &= ~FLAG_TIP;
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    if (!isEnabled() || (options & BROWSERVIEW_BROWSEONLY) || !event) return 1;
    auto* item = dynamic_cast<FXQBrowserViewItem*>(getItemAt(event->win_x, event->win_y));
    if (!item) return 1;
    // The second press of a double click is sent as its own message and does not select again; the
    // first press has already gone through the click path. The message data is the view item, not
    // the document item.
    if (event->click_count == 2) return handle(this, FXSEL(SEL_DOUBLECLICKED, 0), item);
    // A nonzero answer means the target dealt with the click, and the default selection is
    // skipped.
    if (handle(this, FXSEL(SEL_CLICKED, 0), item)) return 1;
    clickItem(item, event->state);
    return 1;
}

long FXQBrowserView::onRightBtnRelease(FXObject*, FXSelector, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    flags &= ~FLAG_TIP;
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    if (!isEnabled()) return 0;
    // The item under the pointer is selected before the menu is requested. The menu handler looks
    // the item up again from the event, since this click may have rebuilt the tree.
    if (event) clickItem(dynamic_cast<FXQBrowserViewItem*>(getItemAt(event->win_x, event->win_y)), event->state);
    handle(this, FXSEL(SEL_COMMAND, ID_QUERY_MENU), ptr);
    return 0;
}

long FXQBrowserView::onDocSelected(FXObject*, FXSelector, void* ptr) {
    repaintItemOf(static_cast<const FXQBrowserItem*>(ptr));
    return 1;
}

long FXQBrowserView::onQueryHelp(FXObject* sender, FXSelector, void* ptr) {
    FXQBrowser* doc = getDocument();
    // The original sender is passed on, so the document can answer the asking widget directly.
    return doc ? doc->handle(sender, FXSEL(SEL_UPDATE, FXQBrowser::ID_UPDATE_CURRENT_TEXT), ptr) : 0;
}

long FXQBrowserView::onCmdQueryMenu(FXObject*, FXSelector, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    // The previous menu is kept until the next request or the destructor, because it must outlive
    // this handler while it is popped up.
    if (popupMenu) {
        popupMenu->destroy();
        delete popupMenu;
        popupMenu = nullptr;
    }
    FXQBrowserViewItem* item =
        event ? dynamic_cast<FXQBrowserViewItem*>(getItemAt(event->win_x, event->win_y)) : currentItem;
    popupMenu = new FXMenuPane(this);
    if (!fillPopupMenu(popupMenu, item, TRUE)) return 0;
    // Without an event the menu opens at the item; with no item there is nowhere to open it.
    if (!event && !item) return 0;
    popupMenu->create();
    FXint x = 0, y = 0;
    if (event) {
        FXuint buttons = 0;
        // With an event the menu opens at the pointer in root window coordinates; without one, the
        // current item's offset is translated to them. The check above guarantees an item in that
        // case.
        getRoot()->getCursorPosition(x, y, buttons);
    } else {
        FXlong dx = 0, dy = 0;
        item->offsetToView(dx, dy);
        translateCoordinatesTo(x, y, getRoot(), FXint(dx), FXint(dy));
    }
    popupMenu->popup(nullptr, x, y);
    return 1;
}

long FXQBrowserView::onClicked(FXObject*, FXSelector, void* ptr) {
    // Answers 0 without a target or when the target declines, which lets onLeftBtnPress carry on
    // with its own handling.
    return target && target->handle(this, FXSEL(SEL_CLICKED, message), ptr) ? 1 : 0;
}

long FXQBrowserView::onDoubleClicked(FXObject*, FXSelector, void* ptr) {
    return target ? target->handle(this, FXSEL(SEL_DOUBLECLICKED, message), ptr) : 1;
}
