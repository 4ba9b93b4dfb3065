// The tree list's selection in its five modes, the current item, opening and expansion, and the
// visibility of items.
#include "toolkit/FXTreeList.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXImage.h"
#include "toolkit/fxutils.h"

#include <vector>

// In single and browse mode the old selection is emptied first through killSelection, so with
// notify on, the SEL_DESELECTED messages go out before SEL_SELECTED. FALSE means the item was
// null, refused by checkOwned or already selected.
FXbool FXTreeList::selectItem(FXTreeItem* item, FXbool notify) {
    if (!item) return FALSE;
    if (!checkOwned(item, "selectItem") || item->isSelected()) return FALSE;
    switch (selectMode()) {
    case TREELIST_SELECT_SINGLE:
    case TREELIST_SELECT_BROWSE:
        killSelection(notify);
        break;
    case TREELIST_SELECT_EXTENDED:
    case TREELIST_SELECT_MULTIPLE:
        break;
    default:
        return TRUE;
    }
    item->setSelected(TRUE);
    updateItem(item);
    if (notify) notifySelf(SEL_SELECTED, item);
    return TRUE;
}

// Browse mode leaves the item selected and still returns TRUE, so TRUE does not prove that
// anything changed.
FXbool FXTreeList::deselectItem(FXTreeItem* item, FXbool notify) {
    if (!item) return FALSE;
    if (!checkOwned(item, "deselectItem") || !item->isSelected()) return FALSE;
    switch (selectMode()) {
    case TREELIST_SELECT_EXTENDED:
    case TREELIST_SELECT_SINGLE:
    case TREELIST_SELECT_MULTIPLE:
        item->setSelected(FALSE);
        updateItem(item);
        // The item that lost its selection, never another one.
        if (notify) notifySelf(SEL_DESELECTED, item);
        break;
    default:
        break;
    }
    return TRUE;
}

// Single mode may end with nothing selected, while browse mode can only switch an item on:
// toggling its selected item does nothing.
FXbool FXTreeList::toggleItem(FXTreeItem* item, FXbool notify) {
    if (!item) return FALSE;
    if (!checkOwned(item, "toggleItem")) return FALSE;
    auto set = [&](FXbool on) {
        item->setSelected(on);
        updateItem(item);
        if (notify) notifySelf(on ? SEL_SELECTED : SEL_DESELECTED, item);
    };
    switch (selectMode()) {
    case TREELIST_SELECT_EXTENDED:
    case TREELIST_SELECT_MULTIPLE:
        set(!item->isSelected());
        break;
    case TREELIST_SELECT_SINGLE:
        if (item->isSelected()) {
            set(FALSE);
        } else {
            killSelection(notify);
            set(TRUE);
        }
        break;
    case TREELIST_SELECT_BROWSE:
        if (!item->isSelected()) {
            killSelection(notify);
            set(TRUE);
        }
        break;
    default:
        break;
    }
    return TRUE;
}

FXbool FXTreeList::killSelection(FXbool notify) {
    FXbool changed = FALSE;
    for (FXTreeItem* i = firstItem; i; i = i->getBelow()) {
        if (!i->isSelected()) continue;
        i->setSelected(FALSE);
        updateItem(i);
        changed = TRUE;
        if (notify) notifySelf(SEL_DESELECTED, i);
    }
    return changed;
}

// Moves the far end of the range from extentItem to item while anchorItem stays. Rows that only
// the new range covers are selected, rows that only the old one covers are deselected. With rows 1
// to 9, anchor 3 and extent 7, item 5 gives lo 3, mid 5, hi 7: rows 3 and 4 are left alone, 6 and
// 7 deselected. Item 1 instead selects 1 and 2 and deselects 4 to 7.
FXbool FXTreeList::extendSelection(FXTreeItem* item, FXbool notify) {
    if (!item || !anchorItem || !extentItem) return FALSE;
    if (!checkOwned(item, "extendSelection")) return FALSE;
    // The three ends in pre-order over the whole tree, collapsed branches included.
    std::vector<FXTreeItem*> order;
    // Ends may coincide, so one row can enter the list up to three times; a size of 3 means that
    // all ends were met and the walk can stop.
    for (FXTreeItem* i = firstItem; i && order.size() < 3; i = i->getBelow()) {
        for (FXTreeItem* end : {item, anchorItem, extentItem})
            if (end == i) order.push_back(i);
    }
    if (order.size() != 3) return FALSE;
    FXTreeItem *lo = order[0], *mid = order[1], *hi = order[2];
    FXbool changed = FALSE;
    auto change = [&](FXTreeItem* i, FXbool on) {
        if (i->isSelected() == on) return;
        i->setSelected(on);
        updateItem(i);
        changed = TRUE;
        if (notify) notifySelf(on ? SEL_SELECTED : SEL_DESELECTED, i);
    };
    // Whichever end mid is, it lies in both the old and the new range, so neither loop touches it.
    for (FXTreeItem* i = lo; i && i != mid; i = i->getBelow()) {
        if (item == lo)
            change(i, TRUE);
        else if (extentItem == lo)
            change(i, FALSE);
    }
    // With mid equal to hi the second stretch is empty; starting below mid would then miss the
    // break at hi and run on to the end of the tree.
    if (mid != hi) {
        for (FXTreeItem* i = mid->getBelow(); i; i = i->getBelow()) {
            if (item == hi)
                change(i, TRUE);
            else if (extentItem == hi)
                change(i, FALSE);
            if (i == hi) break;
        }
    }
    extentItem = item;
    return changed;
}

// member is the calling method's name, handed to checkOwned. The state changes before the message
// goes out, so a target that asks the item sees the new state.
FXbool FXTreeList::setOpening(FXTreeItem* item, FXbool open, FXbool notify, const char* member) {
    if (!item) return FALSE;
    if (!checkOwned(item, member) || item->isOpened() == open) return FALSE;
    item->setOpened(open);
    updateItem(item);
    if (notify) notifySelf(open ? SEL_OPENED : SEL_CLOSED, item);
    return TRUE;
}

FXbool FXTreeList::openItem(FXTreeItem* item, FXbool notify) {
    return setOpening(item, TRUE, notify, "openItem");
}

FXbool FXTreeList::closeItem(FXTreeItem* item, FXbool notify) {
    return setOpening(item, FALSE, notify, "closeItem");
}

FXbool FXTreeList::setExpansion(FXTreeItem* tree, FXbool expand, FXbool notify, const char* member) {
    if (!tree) return FALSE;
    if (!checkOwned(tree, member) || tree->isExpanded() == expand) return FALSE;
    tree->setExpanded(expand);
    // With autoselect every level is shown already; a childless item only changes its box.
    if (!(options & TREELIST_AUTOSELECT)) {
        if (tree->first)
            recalc();
        else
            updateItem(tree);
    }
    if (notify) notifySelf(expand ? SEL_EXPANDED : SEL_COLLAPSED, tree);
    return TRUE;
}

FXbool FXTreeList::expandTree(FXTreeItem* tree, FXbool notify) {
    return setExpansion(tree, TRUE, notify, "expandTree");
}

FXbool FXTreeList::collapseTree(FXTreeItem* tree, FXbool notify) {
    return setExpansion(tree, FALSE, notify, "collapseTree");
}

FXbool FXTreeList::expandTreeRecursive(FXTreeItem* tree, FXbool notify) {
    if (!tree || !checkOwned(tree, "expandTreeRecursive")) return TRUE;
    // The result is ignored, so a branch that was expanded before is still descended into.
    // tree->first is read afterwards, so children that a target adds on SEL_EXPANDED are walked
    // too.
    expandTree(tree, notify);
    for (FXTreeItem* c = tree->first; c; c = c->next)
        if (c->hasItems()) expandTreeRecursive(c, notify);
    return TRUE;
}

void FXTreeList::setCurrentItem(FXTreeItem* item, FXbool notify) {
    if (item && !checkOwned(item, "setCurrentItem")) return;
    // The order of a change: the old item loses the focus and is closed, currentItem moves, the
    // new item gets the focus and is opened, and SEL_CHANGED comes last. A null item leaves the
    // list without a current one.
    if (item != currentItem) {
        if (FXTreeItem* old = currentItem) {
            if (hasFocus()) {
                old->setFocus(FALSE);
                updateItem(old);
            }
            // The target told of the closing may remove the new item: then nothing more changes.
            const FXLiveRef<FXTreeItem> coming(item);
            closeItem(old, notify);
            if (item && !coming) return;
        }
        currentItem = item;
        if (item) {
            if (hasFocus()) {
                item->setFocus(TRUE);
                updateItem(item);
            }
            // The tree takes Return while its current item can be opened or closed; otherwise
            // Return goes on to the shell's default button.
            const FXbool takesReturn = item->isExpanded() || item->canOpen();
            if (takesReturn && !(flags & FLAG_ENTER)) {
                flags |= FLAG_ENTER;
                setDefault(2);
            } else if (!takesReturn && (flags & FLAG_ENTER)) {
                flags &= ~FLAG_ENTER;
                setDefault(2);
            }
            openItem(item, notify);
        }
        if (notify) notifySelf(SEL_CHANGED, currentItem);
    }
    // This stands outside the test for a change, so naming the current item again in browse mode
    // selects it if it was not selected. It uses currentItem, which a target may have moved during
    // SEL_CHANGED.
    if (selectMode() == TREELIST_SELECT_BROWSE && currentItem && currentItem->isEnabled())
        selectItem(currentItem, notify);
}

void FXTreeList::setAnchorItem(FXTreeItem* item) {
    if (item && !checkOwned(item, "setAnchorItem")) return;
    // Both ends start on one item, so the next extendSelection has no old range to deselect.
    anchorItem = extentItem = item;
}

FXint FXTreeList::hitItem(const FXTreeItem* item, FXint x, FXint y) const {
    if (!item || !ownsItem(item)) return 0;
    const FXint cx = x - posX, cy = y - posY;
    const FXint h = item->getHeight(this);
    if (cy < item->y || cy >= item->y + h) return 0;
    if ((options & TREELIST_SHOWS_BOXES) && (item->first || item->hasItems())) {
        // The box takes 9 by 9 pixels around the row's middle. With item->x 40, indent 16, item->y
        // 20 and height 18, bx is 24 and yc 29, so columns 22 to 30 and rows 25 to 33 of the
        // content return 3.
        const FXint bx = item->x - indent, yc = item->y + h / 2;
        if (bx - 2 <= cx && cx <= bx + 6 && yc - 4 <= cy && cy <= yc + 4) return 3;
    }
    return item->hitItem(this, cx - item->x, cy - item->y);
}

void FXTreeList::updateItem(const FXTreeItem* item, FXbool withBox) const {
    if (!xid || !item) return;
    FXint x = item->x + posX;
    FXint w = contentWidth;
    if (withBox) {
        // Without an expander image this is 9 + 8 = 17 pixels. x moves left by as much as w grows,
        // so the right edge of the repainted area stays put.
        const FXint extra = (expanderImage ? expanderImage->getWidth() : 9) + 8;
        x -= extra;
        w += extra;
    }
    update(x, item->y + posY, w, item->getHeight(this));
}

void FXTreeList::makeItemVisible(FXTreeItem* item) {
    if (flags & FLAG_RECALC) {
        place();
        recalc();
        if (xid && width > 1 && height > 1) layout();
    }
    if (!item || !checkOwned(item, "makeItemVisible")) return;
    if (!(options & TREELIST_AUTOSELECT)) {
        FXbool opened = FALSE;
        for (FXTreeItem* p = item->parent; p; p = p->parent) {
            if (p->isExpanded()) continue;
            // Set directly rather than through expandTree, so no SEL_EXPANDED is sent for the
            // ancestors and one recalc after the loop serves them all.
            p->setExpanded(TRUE);
            opened = TRUE;
        }
        if (opened) {
            recalc();
            if (xid) layout();
        }
    }
    if (!xid) return;
    if (flags & FLAG_RECALC) place();
    FXint px = posX, py = posY;
    const FXint w = item->getWidth(this), h = item->getHeight(this);
    // The far edge is tested first and the near edge last, so an item larger than the viewport
    // shows its beginning. With a viewport 100 wide, item->x 10, w 150 and px 0, the first test
    // gives -60 and the second corrects it to -10.
    if (item->x + px + w >= viewportWidth) px = viewportWidth - item->x - w;
    if (item->x + px <= 0) px = -item->x;
    if (item->y + py + h >= viewportHeight) py = viewportHeight - item->y - h;
    if (item->y + py <= 0) py = -item->y;
    setPosition(px, py);
}
