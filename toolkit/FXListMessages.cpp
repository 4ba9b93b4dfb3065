// The list's message map: keys and type-ahead, the mouse in the four selection modes, drag start,
// panning, auto-scroll, tooltips and status-line help. Every user action ends in messages the
// list sends itself (SEL_CLICKED, SEL_COMMAND, SEL_CHANGED ...), which the map passes on to the
// target, so that a subclass can step in.
#include "toolkit/FXApp.h"
#include "toolkit/FXList.h"
#include "toolkit/FXScrollbar.h"
#include "toolkit/FXStream.h"

#include <algorithm>
#include <cstdint>

namespace {

// These are X11 keysym values. The keypad keys have codes of their own, so the switch in
// onKeyPress lists them beside the main ones.
enum : FXuint {
    K_space = 0x20,
    K_Return = 0xff0d,
    K_Home = 0xff50,
    K_Up = 0xff52,
    K_Down = 0xff54,
    K_Prior = 0xff55,
    K_Next = 0xff56,
    K_End = 0xff57,
    K_Menu = 0xff67,
    K_KP_Space = 0xff80,
    K_KP_Enter = 0xff8d,
    K_KP_Home = 0xff95,
    K_KP_Up = 0xff97,
    K_KP_Down = 0xff99,
    K_KP_Prior = 0xff9a,
    K_KP_Next = 0xff9b,
    K_KP_End = 0xff9c,
    K_Shift_L = 0xffe1,
    K_Shift_R = 0xffe2,
    K_Control_L = 0xffe3,
    K_Control_R = 0xffe4,
    K_Alt_L = 0xffe9,
    K_Alt_R = 0xffea,
};

bool is_modifier_key(FXuint code) {
    switch (code) {
    case K_Shift_L:
    case K_Shift_R:
    case K_Control_L:
    case K_Control_R:
    case K_Alt_L:
    case K_Alt_R:
        return true;
    default:
        return false;
    }
}

// Undoes the cast used when an item index travels in a message's pointer argument, as with
// ID_QUERY_MENU below. The pointer is a plain number and must not be dereferenced.
FXint index_of(void* ptr) {
    return FXint(reinterpret_cast<intptr_t>(ptr));
}

} // namespace

// Rows are matched on message type and id together, which is how the three timers, all
// SEL_TIMEOUT, reach different handlers. The drag messages sent further down have no row here, so
// they are left to the base class's map or to a subclass.
FXDEFMAP(FXList)
FXListMap[] = {
    FXMAPFUNC(SEL_ENTER, 0, FXList::onEnter),
    FXMAPFUNC(SEL_LEAVE, 0, FXList::onLeave),
    FXMAPFUNC(SEL_MOTION, 0, FXList::onMotion),
    FXMAPFUNC(SEL_TIMEOUT, FXWindow::ID_AUTOSCROLL, FXList::onAutoScroll),
    FXMAPFUNC(SEL_TIMEOUT, FXList::ID_TIPTIMER, FXList::onTipTimer),
    FXMAPFUNC(SEL_TIMEOUT, FXList::ID_LOOKUPTIMER, FXList::onLookupTimer),
    FXMAPFUNC(SEL_UNGRABBED, 0, FXList::onUngrabbed),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXList::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXList::onLeftBtnRelease),
    FXMAPFUNC(SEL_RIGHTBUTTONPRESS, 0, FXList::onRightBtnPress),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, 0, FXList::onRightBtnRelease),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXList::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXList::onKeyRelease),
    FXMAPFUNC(SEL_FOCUSIN, 0, FXList::onFocusIn),
    FXMAPFUNC(SEL_FOCUSOUT, 0, FXList::onFocusOut),
    FXMAPFUNC(SEL_CLICKED, 0, FXList::onClicked),
    FXMAPFUNC(SEL_DOUBLECLICKED, 0, FXList::onDoubleClicked),
    FXMAPFUNC(SEL_TRIPLECLICKED, 0, FXList::onTripleClicked),
    FXMAPFUNC(SEL_COMMAND, 0, FXList::onCommand),
    FXMAPFUNC(SEL_CHANGED, 0, FXList::onChanged),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_TIP, FXList::onQueryTip),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_HELP, FXList::onQueryHelp),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETVALUE, FXList::onCmdSetValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTVALUE, FXList::onCmdSetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETINTVALUE, FXList::onCmdGetIntValue),
};

FXIMPLEMENT(FXList, FXScrollArea, FXListMap, ARRAYNUMBER(FXListMap))
FXLOADABLE(FXList)

// ---------------------------------------------------------------------------------------------
// Helpers

FXbool FXList::offerToTarget(FXuint type, void* ptr) {
    // Sends the event under the list's own message id. A non-zero answer means the target has
    // dealt with it; the press, key and left-release handlers then skip their own work.
    return target && target->handle(this, FXSEL(type, message), ptr) != 0;
}

void FXList::commandCurrent() {
    // Without a current item, or with a disabled one, no command goes out. Callers rely on this
    // and call it without checking first.
    if (current >= 0 && items[current]->isEnabled()) sendSelf(SEL_COMMAND, current);
}

// Applies the extended-mode rules after a key has moved the current item. With the anchor at 2,
// Shift+Down from 4 to 5 extends to 5 and leaves the anchor at 2, so later Shift moves still start
// from there. Control alone falls through both branches: the current item moves and the selection
// stays as it was. Shift is tested first and so wins when both are held.
void FXList::extendedKeySelect(FXint index, FXuint state) {
    if (state & SHIFTMASK) {
        if (anchor >= 0) {
            selectItem(anchor, TRUE);
            extendSelection(index, TRUE);
        } else {
            selectItem(index, TRUE);
            setAnchorItem(index);
        }
    } else if (!(state & CONTROLMASK)) {
        killSelection(TRUE);
        selectItem(index, TRUE);
        setAnchorItem(index);
    }
}

// Shared by onMotion and onAutoScroll. Returning early when the pointer is still on the current
// item keeps each small movement from sending further notifications.
FXbool FXList::followPointer(FXint x, FXint y) {
    const FXint index = getItemAt(x, y);
    if (index < 0 || index == current) return FALSE;
    setCurrentItem(index, TRUE);
    if ((options & LIST_SELECT_MASK) == LIST_SELECT_EXTENDED) {
        // The gesture has become a sweep, so the release must not treat it as a click on an item
        // that was already selected and cut the selection down to one.
        wasSelected = FALSE;
        extendSelection(index, TRUE);
    }
    return TRUE;
}

void FXList::stopTipTimer() {
    if (tipTimer) app->removeTimeout(tipTimer);
    tipTimer = nullptr;
}

void FXList::startTipTimer() {
    stopTipTimer();
    tipTimer = app->addTimeout(FXint(app->getMenuPause()), this, ID_TIPTIMER);
}

// Ends a drag that will get no button release. The drag itself is closed first, with FALSE for not
// accepted, and then SEL_ENDDRAG tells the list's own handlers that it is over.
void FXList::callOffDrag(void* ptr) {
    // Called off, not dropped: whatever is under the pointer now was not chosen by a release.
    if (getGrWindow() && isDragging()) endDrag(FALSE);
    handle(this, FXSEL(SEL_ENDDRAG, 0), ptr);
}

// ---------------------------------------------------------------------------------------------
// Passing on to the target

long FXList::onClicked(FXObject*, FXSelector, void* ptr) {
    return target ? target->handle(this, FXSEL(SEL_CLICKED, message), ptr) : 0;
}

long FXList::onDoubleClicked(FXObject*, FXSelector, void* ptr) {
    return target ? target->handle(this, FXSEL(SEL_DOUBLECLICKED, message), ptr) : 0;
}

long FXList::onTripleClicked(FXObject*, FXSelector, void* ptr) {
    return target ? target->handle(this, FXSEL(SEL_TRIPLECLICKED, message), ptr) : 0;
}

long FXList::onCommand(FXObject*, FXSelector, void* ptr) {
    return target ? target->handle(this, FXSEL(SEL_COMMAND, message), ptr) : 0;
}

long FXList::onChanged(FXObject*, FXSelector, void* ptr) {
    if (target) target->handle(this, FXSEL(SEL_CHANGED, message), ptr);
    // Answers 1 whatever the target returns, while the handlers above hand back the target's own
    // answer.
    return 1;
}

long FXList::onCmdSetValue(FXObject*, FXSelector, void* ptr) {
    // The index comes from outside, and FALSE keeps the change silent, so a target that sets the
    // value is not notified of its own action.
    setCurrentItem(index_of(ptr), FALSE);
    return 1;
}

long FXList::onCmdSetIntValue(FXObject*, FXSelector, void* ptr) {
    setCurrentItem(*static_cast<FXint*>(ptr), FALSE);
    return 1;
}

long FXList::onCmdGetIntValue(FXObject*, FXSelector, void* ptr) {
    *static_cast<FXint*>(ptr) = current;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Focus, crossings, tips and help

long FXList::onFocusIn(FXObject* sender, FXSelector sel, void* ptr) {
    FXScrollArea::onFocusIn(sender, sel, ptr);
    if (current >= 0) {
        items[current]->setFocus(TRUE);
        updateItem(current);
    }
    return 1;
}

long FXList::onFocusOut(FXObject* sender, FXSelector sel, void* ptr) {
    FXScrollArea::onFocusOut(sender, sel, ptr);
    if (current >= 0) {
        items[current]->setFocus(FALSE);
        updateItem(current);
    }
    // Forgetting the anchor means that the next Shift selection after the focus returns starts
    // afresh at its own item instead of stretching from an old one.
    anchor = -1;
    return 1;
}

long FXList::onEnter(FXObject* sender, FXSelector sel, void* ptr) {
    FXScrollArea::onEnter(sender, sel, ptr);
    if (!tipTimer) tipTimer = app->addTimeout(FXint(app->getMenuPause()), this, ID_TIPTIMER);
    // No item counts as being under the pointer until the first onMotion looks it up, so a tip
    // cannot show the text of an item from an earlier visit.
    cursor = -1;
    return 1;
}

long FXList::onLeave(FXObject* sender, FXSelector sel, void* ptr) {
    FXScrollArea::onLeave(sender, sel, ptr);
    stopTipTimer();
    cursor = -1;
    return 1;
}

long FXList::onTipTimer(FXObject*, FXSelector, void*) {
    flags |= FLAG_TIP;
    // The timeout has fired, so its handle is dropped; otherwise stopTipTimer would try to remove
    // a timer that is already gone.
    tipTimer = nullptr;
    return 1;
}

long FXList::onQueryTip(FXObject* sender, FXSelector, void*) {
    // A tip needs the pause to have run out and an item recorded by onMotion. The upper bound
    // catches an index left over from a time when the list was longer.
    if (!(flags & FLAG_TIP) || (options & LIST_AUTOSELECT) || cursor < 0 || cursor >= nitems) return 0;
    FXWString tip = items[cursor]->getText();
    sender->handle(this, FXSEL(SEL_COMMAND, ID_SETSTRINGVALUE), &tip);
    return 1;
}

long FXList::onQueryHelp(FXObject* sender, FXSelector, void*) {
    if (help.isEmpty() || !(flags & FLAG_HELP)) return 0;
    sender->handle(this, FXSEL(SEL_COMMAND, ID_SETSTRINGVALUE), &help);
    return 1;
}

long FXList::onLookupTimer(FXObject*, FXSelector, void*) {
    // A pause in typing ends the search text, so the next letter begins a new search.
    lookup.remove();
    lookupTimer = nullptr;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Keys

long FXList::onKeyPress(FXObject*, FXSelector, void* ptr) {
    const FXEvent* event = static_cast<const FXEvent*>(ptr);
    flags &= ~FLAG_TIP;
    if (!isEnabled()) return 0;
    // The target sees the key before the list acts on it and can take it over completely,
    // type-ahead included.
    if (offerToTarget(SEL_KEYPRESS, ptr)) return 1;
    FXint index = current >= 0 ? current : 0;
    const FXuint code = FXuint(event->code);
    switch (code) {
    case K_Home:
    case K_KP_Home:
        index = 0;
        break;
    case K_End:
    case K_KP_End:
        // In an empty list this gives -1, which the range check after the switch turns away, as it
        // does the -1 from Up on the first item.
        index = nitems - 1;
        break;
    case K_Up:
    case K_KP_Up:
        index--;
        break;
    case K_Down:
    case K_KP_Down:
        index++;
        break;
    case K_Prior:
    case K_KP_Prior:
        // Paging scrolls the view without touching the current item or the selection, so it
        // returns here and skips the shared code for the arrows. Page Up adds to posY and Page
        // Down subtracts, since the position is the offset of the content, not of the view.
        lookup.remove();
        setPosition(posX, posY + vertical->getPage());
        return 1;
    case K_Next:
    case K_KP_Next:
        lookup.remove();
        setPosition(posX, posY - vertical->getPage());
        return 1;
    case K_Return:
    case K_KP_Enter:
        lookup.remove();
        sendSelf(SEL_CLICKED, current);
        commandCurrent();
        return 1;
    case K_space:
    case K_KP_Space:
        lookup.remove();
        if (0 <= index && index < nitems && items[index]->isEnabled()) {
            // Browse mode lands in the default branch and changes nothing, as moving the current
            // item already governs its selection. In extended mode Shift selects from the anchor,
            // Control toggles one item, and a plain space leaves just this one selected.
            switch (options & LIST_SELECT_MASK) {
            case LIST_SELECT_SINGLE:
            case LIST_SELECT_MULTIPLE:
                toggleItem(index, TRUE);
                break;
            case LIST_SELECT_EXTENDED:
                if (event->state & SHIFTMASK) {
                    if (anchor >= 0) {
                        selectItem(anchor, TRUE);
                        extendSelection(index, TRUE);
                    } else {
                        selectItem(index, TRUE);
                    }
                } else if (event->state & CONTROLMASK) {
                    toggleItem(index, TRUE);
                } else {
                    killSelection(TRUE);
                    selectItem(index, TRUE);
                }
                break;
            default:
                break;
            }
            setAnchorItem(index);
        }
        sendSelf(SEL_CLICKED, current);
        commandCurrent();
        return 1;
    case K_Menu:
        return handle(this, FXSEL(SEL_COMMAND, ID_QUERY_MENU), reinterpret_cast<void*>(intptr_t(current)))
                   ? 1
                   : 0;
    default:
        if (is_modifier_key(code)) {
            // Pressing or letting go of a modifier during a drag sends SEL_DRAGGED again, so that
            // the drag can respond to the new state without waiting for the pointer to move.
            if (flags & FLAG_DRAGGING) handle(this, FXSEL(SEL_DRAGGED, 0), ptr);
            return 1;
        }
        return typeAhead(event);
    }
    // Home, End and the arrows.
    lookup.remove();
    // A move past either end leaves the current item where it is, yet commandCurrent below still
    // runs for it.
    if (0 <= index && index < nitems) {
        setCurrentItem(index, TRUE);
        makeItemVisible(index);
        if ((options & LIST_SELECT_MASK) == LIST_SELECT_EXTENDED && items[index]->isEnabled())
            extendedKeySelect(index, event->state);
    }
    commandCurrent();
    return 1;
}

// Collects typed text into a prefix and jumps to a matching item. Space is caught by the switch in
// onKeyPress, where it also clears the text, so it never becomes part of a prefix.
long FXList::typeAhead(const FXEvent* event) {
    // Control and Alt combinations are left for others to use. The code limit keeps out function
    // and cursor keys, whose codes begin at 0xff00, far above 0x1000.
    if ((event->state & (CONTROLMASK | ALTMASK)) || FXuint(event->code) >= 0x1000) return 0;
    lookup += event->text;
    // Each letter restarts the clock, so the text lasts as long as the gaps between letters stay
    // shorter than the typing speed setting.
    if (lookupTimer) app->removeTimeout(lookupTimer);
    lookupTimer = app->addTimeout(FXint(app->getTypingSpeed()), this, ID_LOOKUPTIMER);
    const FXint index = findItem(lookup, current, SEARCH_WRAP | SEARCH_PREFIX);
    if (index >= 0) {
        setCurrentItem(index, TRUE);
        makeItemVisible(index);
        if ((options & LIST_SELECT_MASK) == LIST_SELECT_EXTENDED && items[index]->isEnabled()) {
            killSelection(TRUE);
            selectItem(index, TRUE);
        }
        setAnchorItem(index);
    }
    commandCurrent();
    return 0;
}

long FXList::onKeyRelease(FXObject*, FXSelector, void* ptr) {
    const FXEvent* event = static_cast<const FXEvent*>(ptr);
    if (!isEnabled()) return 0;
    if (offerToTarget(SEL_KEYRELEASE, ptr)) return 1;
    if (is_modifier_key(FXuint(event->code))) {
        if (flags & FLAG_DRAGGING) handle(this, FXSEL(SEL_DRAGGED, 0), ptr);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Mouse

long FXList::beginPress(FXuint type, void* ptr) {
    // The steps common to both buttons. An answer of 0 or 1 is final and the caller returns it; -1
    // tells the caller to carry on. The grab is taken before the target is asked, so the matching
    // release reaches the list even if the target handles the press.
    flags &= ~FLAG_TIP;
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    if (!isEnabled()) return 0;
    grab();
    flags &= ~FLAG_UPDATE;
    if (offerToTarget(type, ptr)) return 1;
    return -1;
}

long FXList::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    const FXEvent* event = static_cast<const FXEvent*>(ptr);
    if (const long answer = beginPress(SEL_LEFTBUTTONPRESS, ptr); answer >= 0) return answer;
    // In this mode the selection follows the pointer, so a press has nothing to choose.
    // FLAG_PRESSED stays unset, which the release handler allows for.
    if (options & LIST_AUTOSELECT) return 1;
    const FXint index = getItemAt(event->win_x, event->win_y);
    if (index < 0) return 1;
    const FXint part = hitItem(index, event->win_x, event->win_y);
    setCurrentItem(index, TRUE);
    FXListItem* item = items[index];
    // Read before the switch below can select the item. The release uses it to tell a click that
    // has just selected the item from one on an item that was selected before.
    wasSelected = item->isSelected();
    const FXbool enabled = item->isEnabled();
    switch (options & LIST_SELECT_MASK) {
    case LIST_SELECT_SINGLE:
    case LIST_SELECT_MULTIPLE:
        if (enabled && !wasSelected) selectItem(index, TRUE);
        break;
    case LIST_SELECT_EXTENDED:
        if (event->state & SHIFTMASK) {
            if (anchor >= 0) {
                // A disabled anchor is not selected, but it still marks where the range begins.
                if (items[anchor]->isEnabled()) selectItem(anchor, TRUE);
                extendSelection(index, TRUE);
            } else {
                if (enabled) selectItem(index, TRUE);
                setAnchorItem(index);
            }
        } else {
            // Pressing an item that is already selected changes nothing yet. With 2, 3 and 4
            // selected, a press on 3 keeps all three so that they can be dragged together; if no
            // drag follows, the release cuts the selection down to 3.
            if (enabled && !wasSelected) {
                if (!(event->state & CONTROLMASK)) killSelection(TRUE);
                selectItem(index, TRUE);
            }
            setAnchorItem(index);
        }
        break;
    default:
        break;
    }
    // Tested after the selection, so an item that this press has just selected can be dragged at
    // once. This only arms the drag; onMotion starts it when the pointer has moved far enough.
    if (part && item->isSelected() && item->isDraggable()) flags |= FLAG_DRAG_ARMED;
    flags |= FLAG_PRESSED;
    return 1;
}

long FXList::onLeftBtnRelease(FXObject*, FXSelector, void* ptr) {
    const FXEvent* event = static_cast<const FXEvent*>(ptr);
    // The bits are cleared below before the target is asked, so the old ones are kept to tell a
    // click from a drag.
    const FXuint old = flags;
    if (!isEnabled()) return 0;
    ungrab();
    stopAutoScroll();
    flags &= ~(FLAG_PRESSED | FLAG_DRAG_ARMED | FLAG_DRAGGING);
    flags |= FLAG_UPDATE;
    if (offerToTarget(SEL_LEFTBUTTONRELEASE, ptr)) return 1;
    if (!(old & FLAG_PRESSED) && !(options & LIST_AUTOSELECT)) return 1;
    // The end of a drag is not a click: selection, anchor and click messages are all left alone.
    if (old & FLAG_DRAGGING) {
        handle(this, FXSEL(SEL_ENDDRAG, 0), ptr);
        return 1;
    }
    if (current >= 0 && items[current]->isEnabled()) {
        switch (options & LIST_SELECT_MASK) {
        case LIST_SELECT_SINGLE:
        case LIST_SELECT_MULTIPLE:
            // The press selected an item that was not selected, so only one that was selected
            // before is switched off here. Together the two make a click a toggle.
            if (wasSelected) deselectItem(current, TRUE);
            break;
        case LIST_SELECT_EXTENDED:
            if (event->state & CONTROLMASK) {
                if (wasSelected) deselectItem(current, TRUE);
            } else if (!(event->state & SHIFTMASK)) {
                // Finishes what the press put off: a plain click on one of several selected items
                // leaves that one alone.
                if (wasSelected) {
                    killSelection(TRUE);
                    selectItem(current, TRUE);
                }
            }
            break;
        default:
            break;
        }
    }
    makeItemVisible(current);
    setAnchorItem(current);
    // Clicks beyond the third send no click message, but the command below goes out for every
    // count.
    switch (event->click_count) {
    case 1:
        sendSelf(SEL_CLICKED, current);
        break;
    case 2:
        sendSelf(SEL_DOUBLECLICKED, current);
        break;
    case 3:
        sendSelf(SEL_TRIPLECLICKED, current);
        break;
    default:
        break;
    }
    commandCurrent();
    return 1;
}

long FXList::onRightBtnPress(FXObject*, FXSelector, void* ptr) {
    const FXEvent* event = static_cast<const FXEvent*>(ptr);
    if (const long answer = beginPress(SEL_RIGHTBUTTONPRESS, ptr); answer >= 0) return answer;
    const FXint index = getItemAt(event->win_x, event->win_y);
    if (index < 0)
        killSelection(FALSE);
    else if (!items[index]->isSelected())
        setCurrentItem(index, TRUE);
    if (handle(this, FXSEL(SEL_COMMAND, ID_QUERY_MENU), reinterpret_cast<void*>(intptr_t(index)))) return 0;
    flags |= FLAG_PANNING;
    // Keeps the distance between pointer and content. With the pointer at 120 and posX at -40,
    // grabx is 160; moving to 130 sets the position to -30, so the content follows by the same 10
    // pixels.
    grabx = event->win_x - posX;
    graby = event->win_y - posY;
    return 1;
}

long FXList::onRightBtnRelease(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled()) return 0;
    ungrab();
    flags &= ~FLAG_PANNING;
    flags |= FLAG_UPDATE;
    offerToTarget(SEL_RIGHTBUTTONRELEASE, ptr);
    return 1;
}

long FXList::onUngrabbed(FXObject* sender, FXSelector sel, void* ptr) {
    // The base handler and the lines below may change the flags, so the drag bit is saved first
    // for the test at the end.
    const FXuint old = flags;
    FXScrollArea::onUngrabbed(sender, sel, ptr);
    flags &= ~(FLAG_PRESSED | FLAG_DRAG_ARMED | FLAG_DRAGGING | FLAG_PANNING | FLAG_CHANGED);
    flags |= FLAG_UPDATE;
    stopAutoScroll();
    // A drag that lost its grab will see no release: call it off here, so that no drag is left
    // running with nobody to end it. The selection stays as the last completed step left it.
    if (old & FLAG_DRAGGING) callOffDrag(ptr);
    return 1;
}

// One movement is handled by the first state that claims it, in this order: panning, a running
// drag, an armed drag, auto-scroll, selecting, and last the tip. The order matters, since
// FLAG_PRESSED is still set during a drag and would otherwise turn it into a selection sweep.
long FXList::onMotion(FXObject*, FXSelector, void* ptr) {
    const FXEvent* event = static_cast<const FXEvent*>(ptr);
    const FXint oldcursor = cursor;
    const FXuint oldflags = flags;
    flags &= ~FLAG_TIP;
    stopTipTimer();
    if (flags & FLAG_PANNING) {
        setPosition(event->win_x - grabx, event->win_y - graby);
        return 1;
    }
    if (flags & FLAG_DRAGGING) {
        // While auto-scroll is running, onAutoScroll sends SEL_DRAGGED in its place.
        if (!startAutoScroll(event->win_x, event->win_y, TRUE)) handle(this, FXSEL(SEL_DRAGGED, 0), ptr);
        return 1;
    }
    if ((flags & FLAG_DRAG_ARMED) && event->moved) {
        flags &= ~FLAG_DRAG_ARMED;
        // The drag begins only if a handler accepts it. The armed bit is already cleared, so a
        // refusal is not asked about again during this press and later movement selects instead.
        if (handle(this, FXSEL(SEL_BEGINDRAG, 0), ptr)) flags |= FLAG_DRAGGING;
        return 1;
    }
    if ((flags & FLAG_PRESSED) || (options & LIST_AUTOSELECT)) {
        if (startAutoScroll(event->win_x, event->win_y, FALSE)) return 1;
    }
    if ((flags & FLAG_PRESSED) || (options & 0xa00000)) {
        followPointer(event->win_x, event->win_y);
        return 1;
    }
    // Each movement restarts the pause, so the tip waits until the pointer rests.
    tipTimer = app->addTimeout(FXint(app->getMenuPause()), this, ID_TIPTIMER);
    cursor = getItemAt(event->win_x, event->win_y);
    return (cursor != oldcursor || (oldflags & FLAG_TIP)) ? 1 : 0;
}

long FXList::onAutoScroll(FXObject* sender, FXSelector sel, void* ptr) {
    FXScrollArea::onAutoScroll(sender, sel, ptr);
    if (flags & FLAG_DRAGGING) {
        handle(this, FXSEL(SEL_DRAGGED, 0), ptr);
        return 1;
    }
    // Scrolling may outlast the gesture that started it; with no button held and no automatic
    // selection there is nothing to follow.
    if (!(flags & FLAG_PRESSED) && !(options & LIST_AUTOSELECT)) return 0;
    FXint x = 0, y = 0;
    FXuint buttons = 0;
    getCursorPosition(x, y, buttons);
    // The pointer is usually outside the view here, so it is pulled back to the nearest edge: with
    // a viewport 200 high, y = 260 becomes 199 and the last visible item is followed. The inner
    // max keeps the upper limit at 0 or more, because std::clamp is undefined when the upper limit
    // is below the lower one.
    x = std::clamp(x, 0, std::max(viewportWidth - 1, 0));
    y = std::clamp(y, 0, std::max(viewportHeight - 1, 0));
    followPointer(x, y);
    return 1;
}
