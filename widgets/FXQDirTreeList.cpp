/*
 * Shows a file browser's directories as a tree that is read piece by piece. A node gets its
 * children when fillNode reads it, on opening or while findNode walks towards an item, and
 * collapsing it throws them away again. The user's choices go to the browser through onSelected;
 * its notices come back through onBrowserChange and applyPendingChanges. Slower work waits in
 * refreshQueue and rereadMap, which two idle chores take a step at a time. Both hold plain node
 * pointers, so a node has to leave them before it is deleted, which removeItem sees to.
 */
#include "widgets/FXQDirTreeList.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXDC.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXIcon.h"

#include <algorithm>
#include <cstdint>
#include <memory>

FXDEFMAP(FXQDirTreeList)
FXQDirTreeListMap[] = {
    FXMAPFUNC(SEL_KEYPRESS, 0, FXQDirTreeList::onKeyPress),
    FXMAPFUNC(SEL_EXPANDED, 0, FXQDirTreeList::onExpanded),
    FXMAPFUNC(SEL_COLLAPSED, 0, FXQDirTreeList::onCollapsed),
    FXMAPFUNC(SEL_SELECTED, 0, FXQDirTreeList::onSelected),
    FXMAPFUNC(SEL_DESELECTED, 0, FXQDirTreeList::onDeselected),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_CHANGES, FXQDirTreeList::onBrowserChange),
    FXMAPFUNC(SEL_CHORE, FXQDirTreeList::ID_REFRESH_CHORE, FXQDirTreeList::onRefreshChore),
    FXMAPFUNC(SEL_CHORE, FXQDirTreeList::ID_REREAD_CHORE, FXQDirTreeList::onRereadChore),
    FXMAPFUNC(SEL_RIGHTBUTTONPRESS, 0, FXQDirTreeList::onRightBtnPress),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, 0, FXQDirTreeList::onRightBtnRelease),
};
FXIMPLEMENT(FXQDirTreeList, FXTreeList, FXQDirTreeListMap, ARRAYNUMBER(FXQDirTreeListMap))

namespace {

constexpr FXuint KEY_F5 = 0xFFC2;
constexpr FXuint SELECTION_MODE_BITS = 0x00300000;

// The wait cursor for the length of a scope (only with a display to show it on).
class WaitCursor {
public:
    // Without an open display app stays null, and the destructor then skips its half too, so begin
    // and end stay paired.
    explicit WaitCursor(FXApp* a) : app(a && a->isDisplayOpen() ? a : nullptr) {
        if (app) app->beginWaitCursor();
    }
    ~WaitCursor() {
        if (app) app->endWaitCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    FXApp* app;
};

FXWString labelOf(i_dir::iterator* it) {
    const char16_t* name = it ? it->display_name() : nullptr;
    return name ? FXWString(name) : FXWString();
}

// A link (or a link whose target cannot be found): the item answers something other than itself.
bool isLink(FXQFileBrowserItem* item) {
    return item->getLinkTarget() != item;
}

FXQDirTreeItem* nodeOf(FXTreeItem* item) {
    return dynamic_cast<FXQDirTreeItem*>(item);
}

// The directory a node's entry is listed in: its own for a directory, else the one holding it.
i_dir* listedIn(FXQFileBrowserItem* item) {
    return item->isDirectory() ? item->getDirectory() : item->getHoldingDirectory();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Nodes

FXQDirTreeItem::FXQDirTreeItem(i_dir* directory, i_dir::iterator* it)
    : FXTreeItem(labelOf(it)), fileItem(new FXQFileBrowserItem(directory, it)) {}

// The label comes from the directory's own entry where that can be read, else from the file item's
// name. The iterator that self() returns belongs to this constructor and is freed at its end.
FXQDirTreeItem::FXQDirTreeItem(i_dir* directory) : fileItem(new FXQFileBrowserItem(directory)) {
    std::unique_ptr<i_dir::iterator> self(directory ? directory->self() : nullptr);
    if (self && self->error == FO_OK && self->display_name())
        label = FXWString(self->display_name());
    else
        label = fileItem->getName();
}

// Takes the item over: the destructor deletes it, so a caller must pass one that nobody else
// frees.
FXQDirTreeItem::FXQDirTreeItem(FXQFileBrowserItem* item) : fileItem(item) {
    if (item) label = item->getName();
}

FXQDirTreeItem::~FXQDirTreeItem() {
    delete fileItem;
}

void FXQDirTreeItem::draw(const FXTreeList* list, FXDC& dc, FXint w, FXint h) const {
    FXTreeItem::draw(list, dc, w, h);
    if (!stateIcon) return;
    // Drawn as it is, without the icon's opaque blending, whatever the image options say.
    const FXuint saved = stateIcon->getOptions();
    stateIcon->setOptions(saved & ~FXuint(0x10));
    const FXint y = (h - stateIcon->getHeight()) / 2;
    if (!isEnabled())
        dc.drawIconSunken(stateIcon, 2, y);
    else if (isSelected())
        dc.drawIconShaded(stateIcon, 2, y);
    else
        dc.drawIcon(stateIcon, 2, y);
    // The node doesn't own the icon, and other nodes may be drawn with the same one, so its
    // options go back to what they were.
    stateIcon->setOptions(saved);
}

void FXQDirTreeItem::setOpenIcon(FXIcon* icon) {
    FXTreeItem::setOpenIcon(icon);
    // Icons can be set long after the tree was created, when no create pass comes by any more, so
    // each one is created as it is set.
    if (icon) icon->create();
}

void FXQDirTreeItem::setClosedIcon(FXIcon* icon) {
    FXTreeItem::setClosedIcon(icon);
    if (icon) icon->create();
}

FXbool FXQDirTreeItem::canOpen() const {
    return fileItem && fileItem->isDirectory();
}

void FXQDirTreeItem::setStateIcon(FXIcon* icon) {
    stateIcon = icon;
    if (icon) icon->create();
}

void FXQDirTreeItem::setFileItem(FXQFileBrowserItem* item) {
    // Setting the same item again must do nothing: the delete below would free the very item about
    // to be stored.
    if (item == fileItem) return;
    delete fileItem;
    fileItem = item;
}

void FXQDirTreeItem::takeLook(const FXQDirTreeItem* old) {
    // The states a user sees (open, expanded, the box, enabled); the current node and the selection
    // are the tree's to set again.
    constexpr FXuint kept = TREEITEM_DISABLED | TREEITEM_OPENED | TREEITEM_EXPANDED | TREEITEM_HASITEMS;
    // Clears the four bits in this node before taking the old node's, so an unset bit carries over
    // as well: a new node marked TREEITEM_HASITEMS loses the mark if the old one had none. Bits
    // outside kept stay as they are.
    state = (state & ~kept) | (old->state & kept);
    openIcon = old->openIcon;
    closedIcon = old->closedIcon;
}

// ---------------------------------------------------------------------------------------------
// The tree

static FXint compareNodes(const FXTreeItem* a, const FXTreeItem* b, void* data) {
    // The browser arrives as the sort data and decides the order. A pair that can't be compared,
    // for want of a browser, a node of this class or a file item, counts as equal.
    auto* browser = static_cast<FXQFileBrowser*>(data);
    auto* na = dynamic_cast<const FXQDirTreeItem*>(a);
    auto* nb = dynamic_cast<const FXQDirTreeItem*>(b);
    if (!browser || !na || !nb || !na->getFileItem() || !nb->getFileItem()) return 0;
    return browser->compareItems(na->getFileItem(), nb->getFileItem());
}

FXQDirTreeList::FXQDirTreeList() {
    flags |= FLAG_DEFERCHANGES;
    setSortFunc(compareNodes);
}

FXQDirTreeList::FXQDirTreeList(FXComposite* p, FXQFileBrowser* b, FXuint opts, FXint x, FXint y, FXint w,
                               FXint h)
    : FXTreeList(p, 0, nullptr, 0, opts, x, y, w, h), browser(b) {
    flags |= FLAG_DEFERCHANGES;
    setSortFunc(compareNodes);
    setSortData(b);
}

FXQDirTreeList::~FXQDirTreeList() {
    // The chores go first: one that ran after this would call into a deleted tree.
    if (getApp()) {
        getApp()->removeChore(refreshChore);
        getApp()->removeChore(rereadChore);
    }
    for (auto& [node, record] : rereadMap)
        delete record.iterator;
    rereadMap.clear();
    // Deleted without being destroyed: the watches go back and the browser must not tell it
    // anything again.
    if (browser && browser->hasView(this)) {
        for (FXuint handle : watchList)
            browser->unwatchDirectory(handle);
        browser->handle(this, FXSEL(SEL_DESTROY, 0), nullptr);
    }
    watchList.clear();
    refreshQueue.clear();
}

void FXQDirTreeList::create() {
    if (browser) browser->handle(this, FXSEL(SEL_PAINT, 0), nullptr);
    FXTreeList::create();
}

void FXQDirTreeList::destroy() {
    if (getApp()) {
        refreshChore = getApp()->removeChore(refreshChore);
        rereadChore = getApp()->removeChore(rereadChore);
    }
    if (browser) browser->handle(this, FXSEL(SEL_DESTROY, 0), nullptr);
    for (auto& [node, record] : rereadMap)
        delete record.iterator;
    rereadMap.clear();
    for (FXuint handle : watchList)
        if (browser) browser->unwatchDirectory(handle);
    watchList.clear();
    // Walks the nodes from top to bottom and clears their handles, which were given back above.
    // Otherwise watchNode would take such a node for watched and pass it over, and unwatchNode
    // would give the same handle back twice.
    for (FXTreeItem* item = firstItem; item; item = item->getBelow())
        if (FXQDirTreeItem* node = nodeOf(item)) node->setWatch(0);
    FXTreeList::destroy();
}

// A node without a file item would be of no use to this tree, so the base class gets none from
// here; nodes are made by createNode and addFileItem.
FXTreeItem* FXQDirTreeList::createItem(const FXWString&, FXIcon*, FXIcon*, void*) {
    return nullptr;
}

// Clears the tree's own references to the node before the base class removes it: its watch, its
// places in the refresh queue and the reread map, and rootNode. A chore that still found the
// pointer later would use a freed node.
void FXQDirTreeList::removeItem(FXTreeItem* item, FXbool notify) {
    if (!item || !ownsItem(item)) return;
    if (FXQDirTreeItem* node = nodeOf(item)) {
        unwatchNode(node);
        refreshQueue.erase(std::remove(refreshQueue.begin(), refreshQueue.end(), node), refreshQueue.end());
        dropReread(node);
        // The node may also be waiting as a not yet seen child in its parent's pass, so the unseen
        // lists of the other records are searched too.
        for (auto& [holder, record] : rereadMap)
            record.unseen.erase(std::remove(record.unseen.begin(), record.unseen.end(), node),
                                record.unseen.end());
        if (node == rootNode) rootNode = nullptr;
    }
    FXTreeList::removeItem(item, notify);
}

// Without an iterator the node stands for the directory itself, which is how rebuild makes the top
// node; with one it stands for the entry the iterator is on.
FXQDirTreeItem* FXQDirTreeList::createNode(i_dir* directory, i_dir::iterator* it) {
    if (!directory) return nullptr;
    return addFileItem(it ? new FXQFileBrowserItem(directory, it) : new FXQFileBrowserItem(directory));
}

// Takes the item over and gives the node a provisional look, so that filling a large directory
// needn't examine each entry first. The queued refresh puts in the final icons and text later.
FXQDirTreeItem* FXQDirTreeList::addFileItem(FXQFileBrowserItem* item) {
    if (!item) return nullptr;
    auto* node = new FXQDirTreeItem(item);
    if (browser) {
        if (item->getKind() < KIND_DIRECTORY) {
            FXIcon* file = browser->getSharedIcon(4);
            node->setClosedIcon(file);
            node->setOpenIcon(file);
        } else {
            node->setClosedIcon(browser->getItemIcon(item));
            node->setOpenIcon(browser->getItemOpenIcon(item));
            node->setStateIcon(nullptr);
            // Assumed until refreshNode has asked the browser: the box shows at once, and a plain
            // directory without children loses it when its turn in the queue comes.
            node->setHasItems(TRUE);
        }
        node->setText(browser->getDisplayName(item));
    }
    queueRefresh(node);
    return node;
}

// ---------------------------------------------------------------------------------------------
// Reading directories

FXbool FXQDirTreeList::keepsEntry(i_dir* directory, i_dir::iterator* it) {
    // The tests run from cheap to costly: the hidden flag, then the kind, then the browser's own
    // filter. Without DIRTREE_SHOWFILES a kind below KIND_DIRECTORY is refused, except a link, for
    // which a temporary file item has to find out what it leads to.
    if (!(options & DIRTREE_SHOWHIDDEN) && it->hidden()) return FALSE;
    if (!(options & DIRTREE_SHOWFILES)) {
        const FXint kind = it->kind();
        if (kind == KIND_SYMLINK || kind == KIND_SYMLINK + 1) {
            // A link shows as a directory when its target is one.
            FXQFileBrowserItem entry(directory, it);
            if (!entry.isDirectory()) return FALSE;
        } else if (kind < KIND_DIRECTORY) {
            return FALSE;
        }
    }
    return !browser || browser->acceptEntry(directory, it);
}

// Reads the children of a node that has none yet, then sets its expanded state and box by what was
// found. Returns FO_OK or the error that stopped the reading; entries read before the error stay
// in the tree. A link is never read here, since its target is shown elsewhere.
FXint FXQDirTreeList::fillNode(FXQDirTreeItem* node) {
    if (!node || !ownsItem(node)) return FO_OK;
    FXQFileBrowserItem* item = node->getFileItem();
    if (!item || isLink(item) || !item->isDirectory()) {
        markEmpty(node);
        return FO_OK;
    }
    FXint error = FO_OK;
    // Children already there are kept as they are: bringing them up to date is the reread chore's
    // work, and reading here again would list them twice.
    if (!node->getFirst() && item->exists()) {
        i_dir* directory = item->getDirectory();
        std::unique_ptr<i_dir::iterator> it(item->iterate());
        if (!it) {
            // The error is copied before the directory's own is cleared, so the caller still
            // learns of a cancel while the directory doesn't keep it. A failure for which the
            // directory gives no error is reported as FO_NOT_FOUND.
            error = directory && directory->error != FO_OK ? directory->error : FO_NOT_FOUND;
            if (directory && directory->error == FO_CANCELLED) directory->error = FO_OK;
        } else {
            for (; it->error == FO_OK; it->next())
                if (keepsEntry(directory, it.get())) addItemLast(node, createNode(directory, it.get()));
            // FO_SHORT is the ordinary end of a listing, so it isn't passed on as an error.
            if (it->error != FO_SHORT) error = it->error;
        }
    }
    if (node->getFirst())
        markFilled(node);
    else
        markEmpty(node);
    return error;
}

// Each state is changed only where it differs, so a pass that ends on an open, watched node costs
// a sort but no new layout.
void FXQDirTreeList::markFilled(FXQDirTreeItem* node) {
    watchNode(node);
    if (!node->isExpanded()) {
        node->setExpanded(TRUE);
        recalc();
    }
    if (!node->hasItems()) {
        node->setHasItems(TRUE);
        updateItem(node, TRUE);
    }
    // Children are appended in the order they were read; this puts them in the browser's order
    // through compareNodes.
    sortChildItems(node);
}

void FXQDirTreeList::markEmpty(FXQDirTreeItem* node) {
    if (node->isExpanded()) {
        node->setExpanded(FALSE);
        recalc();
    }
    if (node->hasItems()) {
        node->setHasItems(FALSE);
        updateItem(node, TRUE);
    }
}

// A handle of 0 means not watched, both here and in the node. The handle is kept in watchList as
// well, so that the destructor can give the watches back without going through the nodes.
void FXQDirTreeList::watchNode(FXQDirTreeItem* node) {
    if (!browser || node->getWatch()) return;
    const FXuint handle = browser->watchDirectory(node->getFileItem());
    if (!handle) return;
    node->setWatch(handle);
    watchList.push_back(handle);
}

void FXQDirTreeList::unwatchNode(FXQDirTreeItem* node) {
    const FXuint handle = node->getWatch();
    if (!handle) return;
    if (browser) browser->unwatchDirectory(handle);
    watchList.erase(std::remove(watchList.begin(), watchList.end(), handle), watchList.end());
    node->setWatch(0);
}

FXQDirTreeItem* FXQDirTreeList::childShowing(FXQDirTreeItem* node, FXQFileBrowserItem* item) {
    for (FXTreeItem* child = node->getFirst(); child; child = child->getNext()) {
        FXQDirTreeItem* shown = nodeOf(child);
        if (shown && shown->getFileItem() && shown->getFileItem()->equals(*item)) return shown;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Finding and following

FXQDirTreeItem* FXQDirTreeList::findNode(FXQFileBrowserItem* item) {
    if (!item || !rootNode) return nullptr;
    WaitCursor wait(getApp());
    if (rootNode->getFileItem() && rootNode->getFileItem()->equals(*item)) return rootNode;
    i_dir* holder = item->getHoldingDirectory();
    if (!holder) return nullptr;
    // A current node elsewhere is not gone through again.
    FXQDirTreeItem* skipped = nullptr;
    if (FXQDirTreeItem* current = nodeOf(currentItem)) {
        FXQFileBrowserItem* shown = current->getFileItem();
        i_dir* own = shown && shown->isDirectory() ? shown->getDirectory() : nullptr;
        if (own && own->relation(holder) == 2) skipped = current;
    }
    FXTreeItem* walk = rootNode;
    while (walk) {
        FXQDirTreeItem* node = nodeOf(walk);
        FXQFileBrowserItem* shown = node ? node->getFileItem() : nullptr;
        if (node == skipped || !shown || !shown->isDirectory()) {
            walk = walk->getNext();
            continue;
        }
        i_dir* own = shown->getDirectory();
        // As used here, 1 means the holder lies somewhere below this directory, 0 that it is this
        // directory, and 2 that it is elsewhere. For the item /home/a/x the root gives 1, its
        // children are passed over until /home gives 1 again, and /home/a gives 0, where x is
        // looked for among the children. The walk never climbs back up, because only one branch
        // can lead to the holder.
        const int relation = own ? own->relation(holder) : 2;
        if (relation == 1) {
            if (!node->isExpanded()) fillNode(node);
            walk = node->getFirst();
            continue;
        }
        if (relation == 0) {
            if (shown->equals(*item)) return node;
            FXint error = FO_OK;
            if (!node->isExpanded()) error = fillNode(node);
            if (FXQDirTreeItem* child = childShowing(node, item)) return child;
            // The item exists but has no node, for instance because a filter keeps it out, so
            // there is nothing to point at.
            if (item->exists()) return nullptr;
            // A name not made yet lies in this directory, unless the drive could not be reached.
            return error == FO_CANCELLED ? nullptr : node;
        }
        walk = walk->getNext();
    }
    return nullptr;
}

// Moves the tree to the browser's current item, without notifying about the new current node.
void FXQDirTreeList::followCurrentItem() {
    FXQFileBrowserItem* current = browser ? browser->getCurrentItem() : nullptr;
    if (!current || (current->getFlags() & 0x40)) return;
    // If the current node already shows the item, the tree is neither searched nor scrolled.
    if (FXQDirTreeItem* shown = nodeOf(currentItem))
        if (shown->getFileItem() && shown->getFileItem()->equals(*current)) return;
    FXQDirTreeItem* node = findNode(current);
    if (!node) return;
    setCurrentItem(node, FALSE);
    FXQFileBrowserItem* item = node->getFileItem();
    if (item && item->isDirectory() && item->exists()) {
        // Expanding with notification runs onExpanded. The flag keeps it from telling the user
        // about a drive that can't be opened when the user didn't ask to open it.
        following = TRUE;
        expandTree(node, TRUE);
        following = FALSE;
        // The expansion ran handlers that may have changed the tree, so ownership is tested again
        // before the node is used.
        if (ownsItem(node) && node->getLast() && !isItemVisible(node->getLast()))
            makeItemVisible(node->getLast());
    }
    // Comes after the last child on purpose: if the two don't fit together, scrolling to the child
    // may have pushed the node out of view, and the node matters more.
    if (ownsItem(node) && !isItemVisible(node)) makeItemVisible(node);
}

// ---------------------------------------------------------------------------------------------
// Changes from the browser

void FXQDirTreeList::applyPendingChanges(FXuint mask) {
    // Has to come before the following below, as rebuild leaves the tree without a current node.
    if (mask & BROWSER_FILTERS_CHANGED) rebuild();
    // After a rebuild the current node is found again whatever the notice said.
    if (mask & (BROWSER_CURRENT_CHANGED | BROWSER_FILTERS_CHANGED)) followCurrentItem();
}

void FXQDirTreeList::rebuild() {
    if (!browser) return;
    WaitCursor wait(getApp());
    FXQDirTreeItem* old = nodeOf(firstItem);
    // The old nodes stay until their states are carried over; the current node is found again.
    if (currentItem && currentItem->hasFocus()) currentItem->setFocus(FALSE);
    // These four may point to old nodes that are removed further down, so they are cleared before
    // anything can use them.
    currentItem = anchorItem = extentItem = cursorItem = nullptr;
    rootNode = nullptr;
    FXQFileBrowserItem* rootItem = browser->getRootItem();
    i_dir* rootDir = rootItem ? rootItem->getDirectory() : nullptr;
    FXQDirTreeItem* fresh = rootDir ? createNode(rootDir, nullptr) : nullptr;
    if (fresh) {
        // The new top is appended behind the old one; both trees exist side by side until
        // mergeStates has compared them.
        addItemLast(nullptr, fresh);
        rootNode = fresh;
        fillNode(fresh);
        if (old) mergeStates(fresh, old);
    }
    // Everything before the new top goes (normally the one old top node).
    while (firstItem && firstItem != fresh)
        removeItem(firstItem, FALSE);
    rootNode = fresh;
    // takeLook sets the expanded bit directly, so markFilled finds such nodes already open and
    // skips its own recalc. This one makes up for it.
    recalc();
}

// Carries the look over between nodes of the same name and goes deeper only where the old node was
// expanded, so closed directories aren't read. Say the old node had A, expanded, and B, and the
// new one has A and C: A is read and merged in turn, B finds no partner, and C keeps its fresh
// look.
void FXQDirTreeList::mergeStates(FXQDirTreeItem* fresh, FXQDirTreeItem* old) {
    FXQFileBrowserItem* a = fresh->getFileItem();
    FXQFileBrowserItem* b = old->getFileItem();
    if (!a || !b || a->getName() != b->getName()) return;
    const FXbool wasExpanded = old->isExpanded();
    fresh->takeLook(old);
    if (!wasExpanded) return;
    fillNode(fresh);
    for (FXTreeItem* oc = old->getFirst(); oc; oc = oc->getNext()) {
        FXQDirTreeItem* oldChild = nodeOf(oc);
        if (!oldChild || !oldChild->getFileItem()) continue;
        const FXWString name = oldChild->getFileItem()->getName();
        for (FXTreeItem* fc = fresh->getFirst(); fc; fc = fc->getNext()) {
            FXQDirTreeItem* freshChild = nodeOf(fc);
            if (freshChild && freshChild->getFileItem() && freshChild->getFileItem()->getName() == name) {
                mergeStates(freshChild, oldChild);
                break;
            }
        }
    }
}

long FXQDirTreeList::onBrowserChange(FXObject*, FXSelector, void* ptr) {
    auto* change = static_cast<FXQFileChange*>(ptr);
    if (!change || !change->item) return 1;
    FXQFileBrowserItem* item = change->item;
    switch (change->code) {
    case FILECHANGE_CREATED: {
        i_dir* holder = item->getHoldingDirectory();
        if (!holder) break;
        FXQFileBrowserItem holderItem(holder);
        FXQDirTreeItem* parent = findNode(&holderItem);
        // findNode may just have read the parent directory and listed the new entry with the rest;
        // without this test it would show twice.
        if (parent && !childShowing(parent, item)) {
            addItemLast(parent, addFileItem(item->clone()));
            sortChildItems(parent);
        }
        break;
    }
    case FILECHANGE_DELETED:
        if (FXQDirTreeItem* node = findNode(item); node && node != rootNode) removeItem(node, FALSE);
        break;
    case FILECHANGE_REPLACED:
        if (!change->second) break;
        if (FXQDirTreeItem* node = findNode(item)) {
            // The node deletes its file item, so it gets a copy and the one in the notice is left
            // to its sender.
            node->setFileItem(change->second->clone());
            refreshNode(node);
            updateItem(node);
            if (node->getParent()) sortChildItems(node->getParent());
        }
        break;
    case FILECHANGE_CONTENTS:
        if (FXQDirTreeItem* node = findNode(item)) {
            // A node without children has nothing to compare; fillNode reads it when it is next
            // opened.
            if (node->getFirst()) queueReread(node);
        } else {
            applyPendingChanges(BROWSER_EVERYTHING);
        }
        break;
    case FILECHANGE_CLOSED:
        if (FXQDirTreeItem* node = findNode(item)) {
            // The children go but the box stays, so the user can open the node again, which reads
            // it anew.
            if (node->getFirst()) removeItems(node->getFirst(), node->getLast(), FALSE);
            updateItem(node, TRUE);
            if (node->isExpanded()) {
                node->setExpanded(FALSE);
                recalc();
            }
        }
        break;
    default:
        break;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Idle steps

void FXQDirTreeList::queueRefresh(FXQDirTreeItem* node) {
    if (!refreshChore && getApp()) refreshChore = getApp()->addChore(this, ID_REFRESH_CHORE);
    refreshQueue.push_back(node);
}

// Gives the node its final look. Also called directly, without the queue, where a replaced or
// reread entry has to show its new state at once.
void FXQDirTreeList::refreshNode(FXQDirTreeItem* node) {
    FXQFileBrowserItem* item = node->getFileItem();
    if (!item || !browser) return;
    // Only a plain directory is asked for children, and it loses its box if it has none. Other
    // kinds that count as directories keep the box unasked.
    if (item->isDirectory())
        node->setHasItems(!(item->getKind() == KIND_DIRECTORY && !browser->hasChildren(item)));
    node->setClosedIcon(browser->getItemIcon(item));
    node->setOpenIcon(browser->getItemOpenIcon(item));
    node->setStateIcon(nullptr);
    node->setText(browser->getDisplayName(item));
}

long FXQDirTreeList::onRefreshChore(FXObject*, FXSelector, void*) {
    // The chore is used up once it runs. Clearing the pointer first lets queueRefresh and the
    // lines below add a new one; one node is done per call, so the window stays responsive during
    // a long queue.
    refreshChore = nullptr;
    if (refreshQueue.empty()) return 1;
    FXQDirTreeItem* node = refreshQueue.front();
    refreshQueue.pop_front();
    refreshNode(node);
    updateItem(node, TRUE);
    if (!refreshQueue.empty() && getApp()) refreshChore = getApp()->addChore(this, ID_REFRESH_CHORE);
    return 1;
}

void FXQDirTreeList::queueReread(FXQDirTreeItem* node) {
    // Finds the node's record or makes an empty one. A null iterator is the sign that the pass
    // hasn't begun, and rereadStep then starts from the first entry.
    Reread& record = rereadMap[node];
    // Another notice for the same directory starts its pass again.
    delete record.iterator;
    record.iterator = nullptr;
    record.unseen.clear();
    if (!rereadChore && getApp()) rereadChore = getApp()->addChore(this, ID_REREAD_CHORE);
}

void FXQDirTreeList::dropReread(FXQDirTreeItem* node) {
    auto found = rereadMap.find(node);
    if (found == rereadMap.end()) return;
    delete found->second.iterator;
    rereadMap.erase(found);
}

long FXQDirTreeList::onRereadChore(FXObject*, FXSelector, void*) {
    rereadChore = nullptr;
    if (!rereadMap.empty()) rereadStep();
    if (!rereadMap.empty() && !rereadChore && getApp())
        rereadChore = getApp()->addChore(this, ID_REREAD_CHORE);
    return 1;
}

// Handles one directory entry per call and compares it with the children shown. With a, b and c in
// the tree and a, c and d on disk, unseen starts as a, b, c; a and c are refreshed and struck off,
// d is added, and b, left over at the end, is removed.
void FXQDirTreeList::rereadStep() {
    auto first = rereadMap.begin();
    FXQDirTreeItem* node = first->first;
    Reread& record = first->second;
    FXQFileBrowserItem* item = node->getFileItem();
    // A collapsed node has given up its children and is read afresh when it is opened, so the pass
    // has no purpose any more.
    if (!node->isExpanded() || !item) {
        dropReread(node);
        return;
    }
    i_dir* directory = item->getDirectory();
    bool atEnd = false;
    if (!record.iterator) {
        record.iterator = item->iterate();
        record.unseen.clear();
        for (FXTreeItem* child = node->getFirst(); child; child = child->getNext())
            if (FXQDirTreeItem* shown = nodeOf(child)) record.unseen.push_back(shown);
        // A directory that gives no iterator goes straight to the end with all its children still
        // unseen, so they are removed and the node is closed.
        atEnd = !record.iterator;
    }
    if (!atEnd && record.iterator->error == FO_OK) {
        i_dir::iterator* it = record.iterator;
        if (keepsEntry(directory, it)) {
            FXQFileBrowserItem entry(directory, it);
            auto known = std::find_if(record.unseen.begin(), record.unseen.end(), [&](FXQDirTreeItem* child) {
                return child->getFileItem() && child->getFileItem()->equals(entry);
            });
            if (known != record.unseen.end()) {
                FXQDirTreeItem* child = *known;
                record.unseen.erase(known);
                child->getFileItem()->refresh();
                refreshNode(child);
                updateItem(child);
            } else {
                addItemLast(node, createNode(directory, it));
                watchNode(node);
            }
        }
        it->next();
        // More entries are left: the record keeps the iterator and the unseen children until the
        // chore's next call. After the last entry the pass is finished in this same call.
        if (it->error == FO_OK) return;
    }
    // The end of the pass: what was not seen again has gone.
    std::vector<FXQDirTreeItem*> gone;
    // Moved to a local list because removeItem erases the node from the unseen lists, which would
    // upset a loop running over record.unseen itself.
    gone.swap(record.unseen);
    delete record.iterator;
    record.iterator = nullptr;
    for (FXQDirTreeItem* child : gone)
        if (ownsItem(child)) removeItem(child, FALSE);
    if (node->getFirst())
        markFilled(node);
    else
        markEmpty(node);
    // Erases the map entry that record refers to, so it has to be the last step.
    dropReread(node);
}

// ---------------------------------------------------------------------------------------------
// The user's actions

long FXQDirTreeList::onKeyPress(FXObject* sender, FXSelector sel, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    if (event && event->code == KEY_F5 && isEnabled()) {
        // The mask travels in the pointer argument itself, not as an address. While the tree is
        // disabled, F5 goes to the base class like other keys.
        handle(this, FXSEL(SEL_CHANGED, ID_CHANGES), reinterpret_cast<void*>(uintptr_t(BROWSER_EVERYTHING)));
        return 1;
    }
    return FXTreeList::onKeyPress(sender, sel, ptr);
}

// Reads the node just opened and scrolls so that its children show. For a link the tree moves to
// the node of the target and opens that instead, which is why the message goes on with node and
// not with the pointer that came in.
long FXQDirTreeList::onExpanded(FXObject* sender, FXSelector sel, void* ptr) {
    FXQDirTreeItem* node = nodeOf(static_cast<FXTreeItem*>(ptr));
    if (!node || !ownsItem(node)) return FXTreeList::onPassOn(sender, sel, ptr);
    {
        // The inner block ends the wait cursor before the message is passed on, so the receiver's
        // handler doesn't run under it.
        WaitCursor wait(getApp());
        FXQFileBrowserItem* item = node->getFileItem();
        if (item && isLink(item)) {
            // A link opens where its target is shown.
            node->setExpanded(FALSE);
            recalc();
            FXQFileBrowserItem* target = item->getLinkTarget();
            if (target && target->isDirectory()) {
                FXQDirTreeItem* shown = findNode(target);
                // The target has no node, perhaps because it lies outside the tree or is filtered
                // out: the link stays closed and nothing is passed on.
                if (!shown) return 0;
                setCurrentItem(shown, FALSE);
                node = shown;
            }
        }
        const FXint failure = fillNode(node);
        if (node->getLast() && !isItemVisible(node->getLast())) makeItemVisible(node->getLast());
        if (!isItemVisible(node)) makeItemVisible(node);
        // A drive that shows nothing because it could not be mounted says why, as it is opened.
        if (failure != FO_OK && failure != FO_CANCELLED && browser && !following)
            browser->tellUnopened(node->getFileItem());
    }
    return FXTreeList::onPassOn(sender, sel, node);
}

long FXQDirTreeList::onCollapsed(FXObject* sender, FXSelector sel, void* ptr) {
    FXQDirTreeItem* node = nodeOf(static_cast<FXTreeItem*>(ptr));
    if (node && ownsItem(node)) {
        // Nothing is kept for a closed node: the next opening lists the directory as it is then,
        // so it needs no watch in the meantime.
        if (node->getFirst()) removeItems(node->getFirst(), node->getLast(), FALSE);
        unwatchNode(node);
    }
    return FXTreeList::onPassOn(sender, sel, ptr);
}

long FXQDirTreeList::onSelected(FXObject* sender, FXSelector sel, void* ptr) {
    FXQDirTreeItem* node = nodeOf(static_cast<FXTreeItem*>(ptr));
    FXQFileBrowserItem* item = node && ownsItem(node) ? node->getFileItem() : nullptr;
    if (item && browser) {
        i_dir* directory = listedIn(item);
        if (directory) browser->setDirectory(directory, FALSE);
        // Asked for only after setDirectory, which may have changed the browser's current item.
        FXQFileBrowserItem* current = browser->getCurrentItem();
        // A name the user typed: still unconfirmed, or confirmed for a file not made yet (choosing
        // a directory then must not lose the name the user gave the file to be saved).
        const bool named = current && ((current->getFlags() & ITEM_TYPED) ||
                                       ((current->getFlags() & ITEM_MISSING) && !current->exists()));
        const FXWString typed = named ? current->getName() : FXWString();
        // If the user typed report.txt, which doesn't exist yet, and then picks the directory
        // /tmp, the name is kept and becomes /tmp/report.txt. Picking a file drops the typed name,
        // since the file itself is then the choice.
        const bool keepsTyped =
            !typed.isEmpty() && (!current->exists() || !current->isDirectory()) && !item->isFile();
        if (keepsTyped && directory) {
            // The name the user typed moves into the chosen directory.
            FXQFileBrowserItem moved(directory, typed, TRUE);
            // Marked as typed again, so the name also survives the choice of a further directory.
            moved.setFlags(moved.getFlags() | ITEM_TYPED);
            browser->handle(this, FXSEL(SEL_SELECTED, 0), &moved);
        } else {
            browser->handle(this, FXSEL(SEL_SELECTED, 0), item);
        }
        if (item->getKind() == KIND_HD_PARTITION && !following) tellWhenUnmountable(item);
    }
    return FXTreeList::onPassOn(sender, sel, ptr);
}

// Tries to list the partition, as that shows whether it can be opened. An empty one ends at once
// with FO_SHORT and still counts as listed. The caller must have checked browser, which is used
// here without a test.
void FXQDirTreeList::tellWhenUnmountable(FXQFileBrowserItem* item) {
    std::unique_ptr<i_dir::iterator> look(item->iterate());
    const bool listed = look && (look->error == FO_OK || look->error == FO_SHORT);
    // The trial's error is wiped, so that it doesn't stay on the directory after this look.
    if (i_dir* directory = item->getDirectory()) directory->error = FO_OK;
    if (!listed) browser->tellUnopened(item);
}

long FXQDirTreeList::onDeselected(FXObject* sender, FXSelector sel, void* ptr) {
    FXQDirTreeItem* node = nodeOf(static_cast<FXTreeItem*>(ptr));
    // The browser hears of a deselection only when none of the SELECTION_MODE_BITS is set; the
    // message itself is passed on in either case.
    if (node && ownsItem(node) && browser && !(options & SELECTION_MODE_BITS) && node->getFileItem())
        browser->handle(this, FXSEL(SEL_DESELECTED, 0), node->getFileItem());
    return FXTreeList::onPassOn(sender, sel, ptr);
}

long FXQDirTreeList::onRightBtnPress(FXObject* sender, FXSelector sel, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    if (!event || event->click_count != 1) return FXTreeList::onRightBtnPress(sender, sel, ptr);
    // Treated as a left press first, so that the node under the pointer is current by the time the
    // menu is asked for.
    FXTreeList::onLeftBtnPress(sender, FXSEL(SEL_LEFTBUTTONPRESS, 0), ptr);
    FXQDirTreeItem* node = nodeOf(currentItem);
    // If the hook returns true, the left release is played at once to finish the press begun
    // above. Otherwise onRightBtnRelease finishes it when the button comes up.
    if (node && browser && node->getFileItem() &&
        browser->itemMenuHook(node->getFileItem(), this, event->win_x, event->win_y))
        FXTreeList::onLeftBtnRelease(sender, FXSEL(SEL_LEFTBUTTONRELEASE, 0), ptr);
    return 1;
}

long FXQDirTreeList::onRightBtnRelease(FXObject* sender, FXSelector, void* ptr) {
    return FXTreeList::onLeftBtnRelease(sender, FXSEL(SEL_LEFTBUTTONRELEASE, 0), ptr);
}
