// The tree list's message map: keyboard navigation and expansion, type-ahead among siblings,
// selection by pointer in the five modes, drag start, right-button panning, auto-scroll, tooltips
// and status-line help. Every user action ends in messages the list sends itself and passes on to
// its target, so that a subclass can intercept them.
#include "toolkit/FXTreeList.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXScrollbar.h"

namespace {

// The keypad keys have codes of their own, so the key handlers list both forms of a key. All codes
// here but the space have bits set in 0xf000, which typeAhead uses to turn away keys that stand
// for no character.
enum : FXint {
    TREEKEY_space = 0x20,
    TREEKEY_Return = 0xff0d,
    TREEKEY_Home = 0xff50,
    TREEKEY_Left = 0xff51,
    TREEKEY_Up = 0xff52,
    TREEKEY_Right = 0xff53,
    TREEKEY_Down = 0xff54,
    TREEKEY_Prior = 0xff55,
    TREEKEY_Next = 0xff56,
    TREEKEY_End = 0xff57,
    TREEKEY_KP_Space = 0xff80,
    TREEKEY_KP_Enter = 0xff8d,
    TREEKEY_KP_Home = 0xff95,
    TREEKEY_KP_Left = 0xff96,
    TREEKEY_KP_Up = 0xff97,
    TREEKEY_KP_Right = 0xff98,
    TREEKEY_KP_Down = 0xff99,
    TREEKEY_KP_Prior = 0xff9a,
    TREEKEY_KP_Next = 0xff9b,
    TREEKEY_KP_End = 0xff9c,
    TREEKEY_KP_Multiply = 0xffaa,
    TREEKEY_KP_Add = 0xffab,
    TREEKEY_KP_Subtract = 0xffad,
    TREEKEY_Shift_L = 0xffe1,
    TREEKEY_Shift_R = 0xffe2,
    TREEKEY_Control_L = 0xffe3,
    TREEKEY_Control_R = 0xffe4,
    TREEKEY_Alt_L = 0xffe9,
    TREEKEY_Alt_R = 0xffea,
};

// Shared by key press and release, so that a change of Shift, Control or Alt during a drag is
// reported both ways.
bool isModifierKey(FXint code) {
    switch (code) {
    case TREEKEY_Shift_L:
    case TREEKEY_Shift_R:
    case TREEKEY_Control_L:
    case TREEKEY_Control_R:
    case TREEKEY_Alt_L:
    case TREEKEY_Alt_R:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The entries from SEL_SELECTED to SEL_CHANGED catch what the list sends itself. A subclass that
// maps one of them sees the message before the target does.
FXDEFMAP(FXTreeList) FXTreeListMap[] = {
    FXMAPFUNC(SEL_MOTION, 0, FXTreeList::onMotion),
    FXMAPFUNC(SEL_TIMEOUT, FXWindow::ID_AUTOSCROLL, FXTreeList::onAutoScroll),
    FXMAPFUNC(SEL_TIMEOUT, FXTreeList::ID_TIPTIMER, FXTreeList::onTipTimer),
    FXMAPFUNC(SEL_TIMEOUT, FXTreeList::ID_LOOKUPTIMER, FXTreeList::onLookupTimer),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXTreeList::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXTreeList::onLeftBtnRelease),
    FXMAPFUNC(SEL_RIGHTBUTTONPRESS, 0, FXTreeList::onRightBtnPress),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, 0, FXTreeList::onRightBtnRelease),
    FXMAPFUNC(SEL_UNGRABBED, 0, FXTreeList::onUngrabbed),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXTreeList::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXTreeList::onKeyRelease),
    FXMAPFUNC(SEL_ENTER, 0, FXTreeList::onEnter),
    FXMAPFUNC(SEL_LEAVE, 0, FXTreeList::onLeave),
    FXMAPFUNC(SEL_FOCUSIN, 0, FXTreeList::onFocusIn),
    FXMAPFUNC(SEL_FOCUSOUT, 0, FXTreeList::onFocusOut),
    FXMAPFUNC(SEL_SELECTED, 0, FXTreeList::onPassOn),
    FXMAPFUNC(SEL_DESELECTED, 0, FXTreeList::onPassOn),
    FXMAPFUNC(SEL_OPENED, 0, FXTreeList::onPassOn),
    FXMAPFUNC(SEL_CLOSED, 0, FXTreeList::onPassOn),
    FXMAPFUNC(SEL_EXPANDED, 0, FXTreeList::onPassOn),
    FXMAPFUNC(SEL_COLLAPSED, 0, FXTreeList::onPassOn),
    FXMAPFUNC(SEL_CLICKED, 0, FXTreeList::onPassOn),
    FXMAPFUNC(SEL_COMMAND, 0, FXTreeList::onPassOn),
    FXMAPFUNC(SEL_DOUBLECLICKED, 0, FXTreeList::onDoubleClicked),
    FXMAPFUNC(SEL_TRIPLECLICKED, 0, FXTreeList::onTripleClicked),
    FXMAPFUNC(SEL_CHANGED, 0, FXTreeList::onChanged),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_TIP, FXTreeList::onQueryTip),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_HELP, FXTreeList::onQueryHelp),
};

FXIMPLEMENT(FXTreeList, FXScrollArea, FXTreeListMap, ARRAYNUMBER(FXTreeListMap))

// ------------------------------------------------------------------------------------- passing on

long FXTreeList::onPassOn(FXObject*, FXSelector sel, void* ptr) {
    // The type is kept and the id replaced by the list's own message number. The target's answer
    // goes back to the caller, and without a target it is 0.
    return target ? target->handle(this, FXSEL(FXSELTYPE(sel), message), ptr) : 0;
}

long FXTreeList::onChanged(FXObject* sender, FXSelector sel, void* ptr) {
    // The target's answer is dropped here: a change counts as handled whatever it says.
    onPassOn(sender, sel, ptr);
    return 1;
}

long FXTreeList::onDoubleClicked(FXObject*, FXSelector, void* ptr) {
    // A nonzero answer from the target replaces the default toggling below.
    if (target && target->handle(this, FXSEL(SEL_DOUBLECLICKED, message), ptr)) return 1;
    auto* item = static_cast<FXTreeItem*>(ptr);
    // The target has just run and may have removed the item, so ownership is checked before the
    // item is used.
    if (item && ownsItem(item)) {
        if (isItemExpanded(item))
            collapseTree(item, TRUE);
        else
            expandTree(item, TRUE);
    }
    return 0;
}

long FXTreeList::onTripleClicked(FXObject*, FXSelector, void* ptr) {
    if (target && target->handle(this, FXSEL(SEL_TRIPLECLICKED, message), ptr)) return 1;
    auto* item = static_cast<FXTreeItem*>(ptr);
    // By default a whole branch opens, where a double click toggles a single level. The keypad's
    // multiply key arrives here too.
    if (item && ownsItem(item)) expandTreeRecursive(item, TRUE);
    return 0;
}

void FXTreeList::clickedAndCommand() {
    // The click goes out even when there is no current item, with a null pointer as its data. The
    // current item is read again for the command, since a handler of the click may have changed
    // it.
    notifySelf(SEL_CLICKED, currentItem);
    if (currentItem && currentItem->isEnabled()) notifySelf(SEL_COMMAND, currentItem);
}

// Shift's extension from the anchor, or a fresh anchor at the item.
void FXTreeList::extendOrSelect(FXTreeItem* item) {
    // The anchor is selected first, so it belongs to the range even if it had been deselected
    // since.
    if (anchorItem) {
        selectItem(anchorItem, TRUE);
        extendSelection(item, TRUE);
    } else {
        selectItem(item, TRUE);
        setAnchorItem(item);
    }
}

// ------------------------------------------------------------------------------------- keys

long FXTreeList::moveTo(FXTreeItem* item, FXuint state) {
    // Moving by key ends the word being typed, so the next character starts a new search.
    lookup = FXWString();
    // The target told of the change may remove the item.
    const FXLiveRef<FXTreeItem> alive(item);
    // A null item, as in an empty list or past the last row, leaves the current item as it is.
    if (item) setCurrentItem(item, TRUE);
    if (alive) {
        makeItemVisible(item);
        // In the other modes this method itself selects nothing and only moves the current item.
        if (selectMode() == TREELIST_SELECT_EXTENDED && item->isEnabled()) {
            // Shift extends from the anchor and wins if Control is held as well. Control alone
            // moves the current item but leaves selection and anchor alone, so that Space can then
            // toggle single items. With neither, the item replaces the selection and becomes the
            // anchor.
            if (state & SHIFTMASK) {
                extendOrSelect(item);
            } else if (!(state & CONTROLMASK)) {
                killSelection(TRUE);
                selectItem(item, TRUE);
                setAnchorItem(item);
            }
        }
    }
    // Sent even if nothing moved or the item is gone, because it works from currentItem and not
    // from the argument.
    clickedAndCommand();
    return 1;
}

long FXTreeList::typeAhead(const FXEvent* event) {
    // A code such as 0xff55 leaves 0xf000 after the mask and is answered with 0, as not handled.
    // The space never gets here from onKeyPress, which uses it for selecting.
    if ((event->state & (CONTROLMASK | ALTMASK)) || (event->code & 0xf000)) return 0;
    lookup.append(event->text);
    // The timer is restarted at each character, so it measures the pause since the last one.
    // Typing "a" and then "b" within that time searches for "ab"; after a longer pause it searches
    // for "b".
    if (lookupTimer) app->removeTimeout(lookupTimer);
    lookupTimer = app->addTimeout(FXint(app->getTypingSpeed()), this, ID_LOOKUPTIMER);
    // The search begins at the current item and wraps around. Without a match the current item
    // stays, yet the click and command below are still sent for it.
    FXTreeItem* found = findItem(lookup, currentItem, SEARCH_WRAP | SEARCH_PREFIX);
    const FXLiveRef<FXTreeItem> alive(found);
    if (found) setCurrentItem(found, TRUE);
    if (alive) {
        makeItemVisible(found);
        if (selectMode() == TREELIST_SELECT_EXTENDED && found->isEnabled()) {
            killSelection(TRUE);
            selectItem(found, TRUE);
        }
        // The anchor follows in all modes, so a later Shift movement extends from the item found.
        setAnchorItem(found);
    }
    clickedAndCommand();
    return 1;
}

long FXTreeList::onKeyPress(FXObject*, FXSelector, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    flags &= ~FLAG_TIP;
    if (!isEnabled()) return 0;
    // The target sees the key first, and a nonzero answer stops all navigation.
    if (target && target->handle(this, FXSEL(SEL_KEYPRESS, message), ptr)) return 1;
    // With no current item the keys start from the first one, so Down then goes to the second row
    // shown.
    FXTreeItem* item = currentItem ? currentItem : firstItem;
    const FXbool autoselect = (options & TREELIST_AUTOSELECT) != 0;
    // An item counts as having a box if it has children or merely says that it has, as when they
    // are to be filled in on expansion.
    auto boxed = [](const FXTreeItem* i) { return i->getFirst() || i->hasItems(); };
    switch (event->code) {
    case TREEKEY_Home:
    case TREEKEY_KP_Home:
        return moveTo(firstItem, event->state);
    case TREEKEY_End:
    case TREEKEY_KP_End: {
        // The last row shown is found by going from the last top-level item down through last
        // children, as long as they are shown. If that item is open and its last child is closed,
        // the child is the answer.
        FXTreeItem* i = lastItem;
        while (i && childrenShown(i)) i = i->last;
        return moveTo(i, event->state);
    }
    case TREEKEY_Up:
    case TREEKEY_KP_Up:
        if (item) {
            // The reverse of nextShown: the row above is the deepest last child shown under the
            // previous sibling, or else the parent. The first top-level item has neither and
            // stays.
            if (item->prev) {
                item = item->prev;
                while (childrenShown(item)) item = item->last;
            } else if (item->parent) {
                item = item->parent;
            }
        }
        return moveTo(item, event->state);
    case TREEKEY_Down:
    case TREEKEY_KP_Down:
        // On the last row nextShown gives null, and moveTo then keeps the current item.
        return moveTo(item ? nextShown(item) : nullptr, event->state);
    case TREEKEY_Left:
    case TREEKEY_KP_Left:
        if (item) {
            // An open branch is closed first and stays current; a further press steps out to the
            // parent, or at the top level to the previous sibling. Automatic selection shows
            // children whatever their parent's state, so closing is skipped there.
            if (!autoselect && item->isExpanded() && boxed(item))
                collapseTree(item, TRUE);
            else if (item->parent)
                item = item->parent;
            else if (item->prev)
                item = item->prev;
        }
        return moveTo(item, event->state);
    case TREEKEY_Right:
    case TREEKEY_KP_Right:
        if (item) {
            // A closed branch is opened and stays current; the next press enters its first child.
            // An item without children passes on to the next row shown.
            if (!autoselect && !item->isExpanded() && boxed(item))
                expandTree(item, TRUE);
            else
                item = item->first ? item->first : nextShown(item);
        }
        return moveTo(item, event->state);
    case TREEKEY_Prior:
    case TREEKEY_KP_Prior:
        lookup = FXWString();
        // Row positions start at posY, which falls as the view moves down, so paging up adds. With
        // posY at -300 and a page of 100 the new position is -200. The current item does not
        // change.
        setPosition(posX, posY + vertical->getPage());
        return 1;
    case TREEKEY_Next:
    case TREEKEY_KP_Next:
        lookup = FXWString();
        setPosition(posX, posY - vertical->getPage());
        return 1;
    case TREEKEY_Return:
    case TREEKEY_KP_Enter:
        lookup = FXWString();
        // Unless the target takes it, this toggles the branch in onDoubleClicked, so the tests
        // below see the state after the toggle and read currentItem anew.
        notifySelf(SEL_DOUBLECLICKED, currentItem);
        if (!currentItem || !currentItem->isEnabled()) return 0;
        if (currentItem->isExpanded() || currentItem->canOpen()) {
            notifySelf(SEL_COMMAND, currentItem);
            return 1;
        }
        return 0;
    case TREEKEY_space:
    case TREEKEY_KP_Space:
        lookup = FXWString();
        // The item may be the first one, standing in for a missing current item. Modes not listed
        // here change no selection on Space.
        if (item && item->isEnabled()) {
            switch (selectMode()) {
            case TREELIST_SELECT_SINGLE:
            case TREELIST_SELECT_MULTIPLE:
                toggleItem(item, TRUE);
                break;
            case TREELIST_SELECT_EXTENDED:
                if (event->state & SHIFTMASK) {
                    extendOrSelect(item);
                } else if (event->state & CONTROLMASK) {
                    toggleItem(item, TRUE);
                } else {
                    killSelection(TRUE);
                    selectItem(item, TRUE);
                }
                break;
            default:
                break;
            }
        }
        // The messages sent while selecting may have led the target to remove the item, so it
        // becomes the anchor only if the list still owns it.
        if (item && ownsItem(item)) setAnchorItem(item);
        clickedAndCommand();
        return 1;
    case TREEKEY_KP_Add:
        // The message toggles, so it is sent only for a closed item; otherwise the plus key would
        // close a branch. The minus key tests the opposite state for the same reason.
        if (currentItem && !currentItem->isExpanded()) notifySelf(SEL_DOUBLECLICKED, currentItem);
        return 1;
    case TREEKEY_KP_Subtract:
        if (currentItem && currentItem->isExpanded()) notifySelf(SEL_DOUBLECLICKED, currentItem);
        return 1;
    case TREEKEY_KP_Multiply:
        notifySelf(SEL_TRIPLECLICKED, currentItem);
        return 1;
    default:
        if (isModifierKey(event->code)) {
            // A running drag is told of the new modifiers at once, without waiting for the pointer
            // to move.
            if (flags & FLAG_DRAGGING) handle(this, FXSEL(SEL_DRAGGED, 0), ptr);
            return 1;
        }
        return typeAhead(event);
    }
}

long FXTreeList::onKeyRelease(FXObject*, FXSelector, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    if (!isEnabled()) return 0;
    if (target && target->handle(this, FXSEL(SEL_KEYRELEASE, message), ptr)) return 1;
    // The answer depends on the state the press left behind: 1 when the current item is open,
    // otherwise 0.
    if (event->code == TREEKEY_Return || event->code == TREEKEY_KP_Enter)
        return currentItem && currentItem->isExpanded() ? 1 : 0;
    if (isModifierKey(event->code)) {
        if (flags & FLAG_DRAGGING) handle(this, FXSEL(SEL_DRAGGED, 0), ptr);
        return 1;
    }
    return 0;
}

long FXTreeList::onLookupTimer(FXObject*, FXSelector, void*) {
    lookup = FXWString();
    // The timeout is spent once it fires, so the pointer is cleared to keep typeAhead from
    // removing it again.
    lookupTimer = nullptr;
    return 1;
}

// ------------------------------------------------------------------------------------- pointer

// The start both presses share: the focus, the grab and the target's first look at the event.
// The press's answer, or -1 when the handler goes on.
long FXTreeList::beginPress(FXuint type, void* ptr) {
    flags &= ~FLAG_TIP;
    // The focus is asked for before the test for enabled, so a disabled list sends itself this
    // message too.
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    if (!isEnabled()) return 0;
    // The pointer is grabbed before the target is asked. A press the target takes for itself thus
    // still needs the release handler, which gives the grab back.
    grab();
    flags &= ~FLAG_UPDATE;
    if (target && target->handle(this, FXSEL(type, message), ptr)) return 1;
    // Any answer of 0 or more ends the press, which is why going on needs a negative value.
    return -1;
}

long FXTreeList::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    if (long answer = beginPress(SEL_LEFTBUTTONPRESS, ptr); answer >= 0) return answer;
    // With automatic selection the item follows the pointer in onMotion, and the release does the
    // rest.
    if (options & TREELIST_AUTOSELECT) return 1;
    FXTreeItem* item = getItemAt(event->win_x, event->win_y);
    // A press below the last row leaves FLAG_PRESSED unset, so the release sends no click.
    if (!item) return 1;
    const FXint part = hitItem(item, event->win_x, event->win_y);
    // This part only opens or closes the branch. Current item and selection are untouched, and
    // without FLAG_PRESSED the release does nothing more.
    if (part == 3) {
        if (isItemExpanded(item))
            collapseTree(item, TRUE);
        else
            expandTree(item, TRUE);
        return 1;
    }
    flags |= FLAG_PRESSED;
    const FXLiveRef<FXTreeItem> alive(item);
    setCurrentItem(item, TRUE);
    // The target may have removed the item when it was told of the change.
    if (!alive || !ownsItem(item)) return 1;
    // Noted before the press selects anything, so the release can tell an old selection from a new
    // one. In multiple mode the first click finds FALSE and leaves the item selected; the second
    // finds TRUE and deselects it.
    wasSelected = item->isSelected();
    const FXbool unselectedEnabled = item->isEnabled() && !wasSelected;
    switch (selectMode()) {
    case TREELIST_SELECT_SINGLE:
    case TREELIST_SELECT_MULTIPLE:
        if (unselectedEnabled) selectItem(item, TRUE);
        break;
    case TREELIST_SELECT_EXTENDED:
        if (event->state & SHIFTMASK) {
            if (anchorItem) {
                if (anchorItem->isEnabled()) selectItem(anchorItem, TRUE);
                extendSelection(item, TRUE);
            } else {
                if (item->isEnabled()) selectItem(item, TRUE);
                setAnchorItem(item);
            }
        } else {
            // Pressing an item already selected keeps the whole selection, so that several items
            // can be dragged together. If no drag follows, the release narrows it to this item.
            if (unselectedEnabled) {
                if (!(event->state & CONTROLMASK)) killSelection(TRUE);
                selectItem(item, TRUE);
            }
            setAnchorItem(item);
        }
        break;
    default:
        break;
    }
    // The drag is only armed here and starts in onMotion once the pointer has really moved. The
    // test comes after the selecting, so an item selected by this very press can be dragged at
    // once.
    if ((part == 1 || part == 2) && item->isSelected() && item->isDraggable()) flags |= FLAG_DRAG_ARMED;
    return 1;
}

long FXTreeList::onLeftBtnRelease(FXObject*, FXSelector, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    // The flags are copied before they are cleared, since what follows depends on the state the
    // press left.
    const FXuint old = flags;
    if (!isEnabled()) return 0;
    ungrab();
    stopAutoScroll();
    flags &= ~(FLAG_PRESSED | FLAG_DRAG_ARMED | FLAG_DRAGGING);
    flags |= FLAG_UPDATE;
    if (target && target->handle(this, FXSEL(SEL_LEFTBUTTONRELEASE, message), ptr)) return 1;
    // Without FLAG_PRESSED the press hit no item, toggled a branch or was taken by the target, so
    // there is no click to finish.
    if (!(old & FLAG_PRESSED) && !(options & TREELIST_AUTOSELECT)) return 1;
    // The end of a drag changes no selection here and sends no click.
    if (old & FLAG_DRAGGING) {
        handle(this, FXSEL(SEL_ENDDRAG, 0), ptr);
        return 1;
    }
    // The second half of the press: only an item selected beforehand is changed. In extended mode
    // Control takes it out, no modifier reduces the selection to it, and Shift leaves the range
    // made by the press.
    if (currentItem && currentItem->isEnabled()) {
        switch (selectMode()) {
        case TREELIST_SELECT_EXTENDED:
            if (event->state & CONTROLMASK) {
                if (wasSelected) deselectItem(currentItem, TRUE);
            } else if (!(event->state & SHIFTMASK)) {
                if (wasSelected) {
                    killSelection(TRUE);
                    selectItem(currentItem, TRUE);
                    if (!isItemVisible(currentItem)) makeItemVisible(currentItem);
                }
            }
            break;
        case TREELIST_SELECT_SINGLE:
        case TREELIST_SELECT_MULTIPLE:
            if (wasSelected) deselectItem(currentItem, TRUE);
            break;
        default:
            break;
        }
    }
    setAnchorItem(currentItem);
    // A count above 2 sends neither message, but the command below goes out for each release on an
    // enabled item.
    if (event->click_count == 1)
        notifySelf(SEL_CLICKED, currentItem);
    else if (event->click_count == 2)
        notifySelf(SEL_DOUBLECLICKED, currentItem);
    if (currentItem && currentItem->isEnabled()) notifySelf(SEL_COMMAND, currentItem);
    return 1;
}

void FXTreeList::followPointer(FXint x, FXint y) {
    FXTreeItem* item = getItemAt(x, y);
    // Staying on the same item sends nothing, so small movements within a row don't repeat the
    // change message.
    if (!item || item == currentItem) return;
    setCurrentItem(item, TRUE);
    if (selectMode() == TREELIST_SELECT_EXTENDED && ownsItem(item)) {
        // The pointer has left the pressed item. With the old value kept, the release would treat
        // the new item as selected beforehand and undo the range.
        wasSelected = FALSE;
        extendSelection(item, TRUE);
    }
}

long FXTreeList::onMotion(FXObject*, FXSelector, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    FXTreeItem* oldCursor = cursorItem;
    const FXuint oldFlags = flags;
    // Any movement withdraws the tip and its timer, so a tip needs the pointer to rest for the
    // full pause.
    flags &= ~FLAG_TIP;
    if (tipTimer) app->removeTimeout(tipTimer);
    tipTimer = nullptr;
    // The order of these tests matters: panning comes before a drag, a drag before arming, and
    // arming before selection, since FLAG_PRESSED stays set during a drag.
    if (flags & FLAG_PANNING) {
        setPosition(event->win_x - grabX, event->win_y - grabY);
        return 1;
    }
    if (flags & FLAG_DRAGGING) {
        // While scrolling runs, onAutoScroll reports the drag instead, after the contents have
        // moved.
        if (!startAutoScroll(event->win_x, event->win_y, TRUE)) handle(this, FXSEL(SEL_DRAGGED, 0), ptr);
        return 1;
    }
    if ((flags & FLAG_DRAG_ARMED) && event->moved) {
        // Disarmed before asking, so a refused drag isn't offered again at each movement. Later
        // movement then extends the selection, as FLAG_PRESSED is still set.
        flags &= ~FLAG_DRAG_ARMED;
        if (handle(this, FXSEL(SEL_BEGINDRAG, 0), ptr)) flags |= FLAG_DRAGGING;
        return 1;
    }
    if ((flags & FLAG_PRESSED) || (options & TREELIST_AUTOSELECT)) {
        if (startAutoScroll(event->win_x, event->win_y, FALSE)) return 1;
        followPointer(event->win_x, event->win_y);
        return 1;
    }
    tipTimer = app->addTimeout(FXint(app->getMenuPause()), this, ID_TIPTIMER);
    cursorItem = getItemAt(event->win_x, event->win_y);
    // The answer is 1 only if the item under the pointer changed or a tip was due, not for every
    // movement.
    return (cursorItem != oldCursor || (oldFlags & FLAG_TIP)) ? 1 : 0;
}

long FXTreeList::onAutoScroll(FXObject* sender, FXSelector sel, void* ptr) {
    // The base class scrolls first. The drag or the selection then catches up with the rows that
    // came under a pointer that may not have moved.
    FXScrollArea::onAutoScroll(sender, sel, ptr);
    if (flags & FLAG_DRAGGING) {
        handle(this, FXSEL(SEL_DRAGGED, 0), ptr);
        return 1;
    }
    if (!(flags & FLAG_PRESSED) && !(options & TREELIST_AUTOSELECT)) return 0;
    FXint x = 0, y = 0;
    FXuint buttons = 0;
    getCursorPosition(x, y, buttons);
    // The pointer may be outside the view while scrolling, where no visible row would be found.
    // With a viewport 200 high, 250 becomes 199 and -5 becomes 0, so the row at the edge is taken.
    x = x < 0 ? 0 : x >= viewportWidth ? viewportWidth - 1 : x;
    y = y < 0 ? 0 : y >= viewportHeight ? viewportHeight - 1 : y;
    followPointer(x, y);
    return 1;
}

long FXTreeList::onRightBtnPress(FXObject*, FXSelector, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    if (long answer = beginPress(SEL_RIGHTBUTTONPRESS, ptr); answer >= 0) return answer;
    flags |= FLAG_PANNING;
    // Keeps the distance between pointer and contents, which onMotion takes off again. A press at
    // 120 with posX at -50 stores 170; moving to 130 gives -40, so the contents move the same 10
    // as the pointer.
    grabX = event->win_x - posX;
    grabY = event->win_y - posY;
    return 1;
}

long FXTreeList::onRightBtnRelease(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled()) return 0;
    ungrab();
    flags &= ~FLAG_PANNING;
    flags |= FLAG_UPDATE;
    // Panning has already ended, so the target is only told and its answer does not count.
    if (target) target->handle(this, FXSEL(SEL_RIGHTBUTTONRELEASE, message), ptr);
    return 1;
}

long FXTreeList::onUngrabbed(FXObject* sender, FXSelector sel, void* ptr) {
    FXScrollArea::onUngrabbed(sender, sel, ptr);
    // When the grab is lost, all pointer states end together. No click or end of drag is sent from
    // here.
    flags &= ~(FLAG_PRESSED | FLAG_DRAG_ARMED | FLAG_DRAGGING | FLAG_PANNING | FLAG_CHANGED);
    flags |= FLAG_UPDATE;
    stopAutoScroll();
    return 1;
}

// ------------------------------------------------------------------------------------- focus

long FXTreeList::onFocusIn(FXObject* sender, FXSelector sel, void* ptr) {
    FXScrollArea::onFocusIn(sender, sel, ptr);
    // The item keeps a focus mark of its own, so it has to be repainted along with the list's
    // change of focus.
    if (currentItem) {
        currentItem->setFocus(TRUE);
        updateItem(currentItem);
    }
    return 1;
}

long FXTreeList::onFocusOut(FXObject* sender, FXSelector sel, void* ptr) {
    const FXuint old = flags;
    FXScrollArea::onFocusOut(sender, sel, ptr);
    if (currentItem) {
        currentItem->setFocus(FALSE);
        updateItem(currentItem);
        // After the focus returns, a Shift movement finds no anchor and extendOrSelect starts a
        // new one.
        anchorItem = nullptr;
    }
    if (isEnabled()) {
        ungrab();
        stopAutoScroll();
        flags &= ~(FLAG_PRESSED | FLAG_DRAG_ARMED | FLAG_DRAGGING);
        // A drag cut short by the loss of focus still gets its end message. It is judged by the
        // copied flags, because the live ones are already cleared.
        if ((old & FLAG_DRAGGING) && ((old & FLAG_PRESSED) || (options & TREELIST_AUTOSELECT)))
            handle(this, FXSEL(SEL_ENDDRAG, 0), ptr);
    }
    return 1;
}

// ------------------------------------------------------------------------------------- tips, help

long FXTreeList::onEnter(FXObject* sender, FXSelector sel, void* ptr) {
    FXScrollArea::onEnter(sender, sel, ptr);
    // A timer still running is kept, so there is never a second one whose pointer would be lost.
    if (!tipTimer || !app->hasTimeout(tipTimer)) tipTimer = app->addTimeout(FXint(app->getMenuPause()), this, ID_TIPTIMER);
    cursorItem = nullptr;
    return 1;
}

long FXTreeList::onLeave(FXObject* sender, FXSelector sel, void* ptr) {
    FXScrollArea::onLeave(sender, sel, ptr);
    if (tipTimer) app->removeTimeout(tipTimer);
    tipTimer = nullptr;
    cursorItem = nullptr;
    return 1;
}

long FXTreeList::onTipTimer(FXObject*, FXSelector, void*) {
    // The timer only permits a tip. The text is supplied when onQueryTip is asked for it.
    flags |= FLAG_TIP;
    tipTimer = nullptr;
    return 1;
}

long FXTreeList::onQueryTip(FXObject* sender, FXSelector, void*) {
    if (!(flags & FLAG_TIP) || (options & TREELIST_AUTOSELECT)) return 0;
    FXint x = 0, y = 0;
    FXuint buttons = 0;
    // The pointer is looked up afresh instead of using cursorItem, which recalc, onEnter and
    // onLeave reset.
    getCursorPosition(x, y, buttons);
    FXTreeItem* item = getItemAt(x, y);
    if (!item) return 0;
    FXWString tip = item->getText();
    sender->handle(this, FXSEL(SEL_COMMAND, FXWindow::ID_SETSTRINGVALUE), &tip);
    return 1;
}

long FXTreeList::onQueryHelp(FXObject* sender, FXSelector, void*) {
    if (help.isEmpty() || !(flags & FLAG_HELP)) return 0;
    // The string is handed over by address and lives only until this handler returns.
    FXWString text = help;
    sender->handle(this, FXSEL(SEL_COMMAND, FXWindow::ID_SETSTRINGVALUE), &text);
    return 1;
}
