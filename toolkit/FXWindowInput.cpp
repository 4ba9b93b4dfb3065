// The window's side of input: the focus chain, default and initial widgets, enabling, grabs and
// cursors, hot keys, the GUI-update handler, crossings, button handling and coordinates.
#include "toolkit/FXWindow.h"

#include "toolkit/FXAccelTable.h"
#include "toolkit/FXApp.h"
#include "toolkit/fxutils.h"

#include "gr/mouse.h"
#include "gr/window.h"

namespace {

// The state bits that keep a tip from showing: shift, control and any mouse button.
constexpr FXuint NO_TIP_STATE = 0x385;
// Crossing codes of the window layer: caused by a grab, by an ungrab.
constexpr FXint CROSSING_GRAB = 1;
constexpr FXint CROSSING_UNGRAB = 2;
// setDefault's third answer: only repaint the shell's current default widget.
constexpr FXbool MAYBE = 2;

// Pre-order from w (w first) for the first window with the flag.
FXWindow* find_flagged(FXWindow* w, FXuint flag) {
    // Climbs back through parent links instead of using a stack, so the walk must stop at the
    // start window. With start A holding B and C, and B holding D, the order is A, B, D, C. From D
    // it climbs to B, whose next sibling is C. From C it climbs to A and ends. A null start gives
    // null.
    FXWindow* start = w;
    while (w) {
        if (w->getFlags() & flag) return w;
        if (w->getFirst()) {
            w = w->getFirst();
            continue;
        }
        while (w != start && !w->getNext())
            w = w->getParent();
        // Checked before the step to the next sibling, as the start window may have siblings of
        // its own, which lie outside the subtree being searched.
        if (w == start) return nullptr;
        w = w->getNext();
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Focus

void FXWindow::setFocus() {
    // Nothing in the chain changes when the parent already points here; only the help flag below
    // is set again.
    if (parent && parent->focus != this) {
        // The chain is built from the top: the parent joins it first, or the sibling that had it
        // leaves it.
        if (parent->focus)
            parent->focus->killFocus();
        else
            parent->setFocus();
        parent->focus = this;
        // SEL_FOCUSIN goes out at once only when the parent really has the focus. Otherwise just
        // the link is recorded, and focusChanged() passes the message down this link once the
        // parent gets its own SEL_FOCUSIN.
        if (parent->flags & FLAG_FOCUSED) handle(this, FXSEL(SEL_FOCUSIN, 0), nullptr);
    }
    flags |= FLAG_HELP;
}

void FXWindow::killFocus() {
    if (parent && parent->focus == this) {
        // The chain is taken down from the leaf up. The child's killFocus() resets this window's
        // focus link, so when onFocusOut() runs for this window, focusChanged() finds no child and
        // doesn't send the child a second SEL_FOCUSOUT.
        if (focus) focus->killFocus();
        if (flags & FLAG_FOCUSED) handle(this, FXSEL(SEL_FOCUSOUT, 0), nullptr);
        parent->focus = nullptr;
    }
    flags &= ~FLAG_HELP;
}

// Shared tail of onFocusIn() and onFocusOut(), which change FLAG_FOCUSED first. The message
// travels down the focus links one window at a time, and a window's own target hears of it only
// after the windows below it have been told.
long FXWindow::focusChanged(FXuint type, void* ptr) {
    FXWindow* shell = getShell();
    FXWindow* d = shell ? shell->getDefaultWidget() : nullptr;
    if (focus)
        focus->handle(focus, FXSEL(type, 0), nullptr);
    else if (d && d != this)
        // The default widget shows itself as default only while no other leaf has the focus.
        d->handle(nullptr, FXSEL(SEL_FOCUSOUT, 0), nullptr);
    notify(type, ptr);
    return 1;
}

long FXWindow::onFocusIn(FXObject*, FXSelector, void* ptr) {
    // Set before the message is passed on, because a setFocus() on a child made from a handler
    // tests this flag to decide whether that child gets SEL_FOCUSIN immediately.
    flags |= FLAG_FOCUSED;
    return focusChanged(SEL_FOCUSIN, ptr);
}

long FXWindow::onFocusOut(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_FOCUSED;
    return focusChanged(SEL_FOCUSOUT, ptr);
}

// Answers 0 and leaves the focus where it is when the window is disabled or can't take the focus.
// pressed() sends this message on every click and ignores the answer.
long FXWindow::onFocusSelf(FXObject*, FXSelector, void*) {
    if (!isEnabled() || !canFocus()) return 0;
    setFocus();
    return 1;
}

// TRUE moves the default here, FALSE drops the flag, and MAYBE changes no flag and only repaints.
// This window is repainted in each case.
void FXWindow::setDefault(FXbool enable) {
    if (enable == TRUE) {
        // The old holder is cleared before the flag is set here, so it also works when this window
        // is itself the current default: its flag goes off and comes straight back on.
        if (FXWindow* current = findDefault(getShell())) {
            current->flags &= ~FLAG_DEFAULT;
            current->update();
        }
        flags |= FLAG_DEFAULT;
    } else if (enable == MAYBE) {
        if (FXWindow* current = findDefault(getShell())) current->update();
    } else if (!enable) {
        flags &= ~FLAG_DEFAULT;
    }
    update();
}

void FXWindow::setInitial(FXbool enable) {
    if (!enable) {
        flags &= ~FLAG_INITIAL;
    } else if (!(flags & FLAG_INITIAL)) {
        // The search has to run before this window gets the flag, or it could find this window
        // instead of the previous holder.
        if (FXWindow* current = findInitial(getShell())) current->setInitial(FALSE);
        flags |= FLAG_INITIAL;
    }
}

FXWindow* FXWindow::findDefault(FXWindow* w) {
    return find_flagged(w, FLAG_DEFAULT);
}

FXWindow* FXWindow::findInitial(FXWindow* w) {
    return find_flagged(w, FLAG_INITIAL);
}

FXbool FXWindow::underCursor() const {
    return app && app->getCursorWindow() == this;
}

// Looks at direct children only, in sibling order, and returns null when none is active.
FXWindow* FXWindow::findActiveChild() const {
    for (FXWindow* child = first; child; child = child->next)
        if (child->flags & FLAG_ACTIVE) return child;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Enabling

void FXWindow::enable() {
    flags |= FLAG_ENABLED;
}

void FXWindow::disable() {
    // Done before the early return, so a window that is already disabled still gives up the focus.
    killFocus();
    if (!(flags & FLAG_ENABLED)) return;
    flags &= ~FLAG_ENABLED;
    // The grab is cleared directly, so this window gets no SEL_UNGRABBED for it, unlike a holder
    // displaced by grabKeyboard().
    if (xid && app && app->getKeyboardGrabWindow() == this) app->setKeyboardGrabWindow(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Cursors and grabs

void FXWindow::setDefaultCursor(FXCursor* cur) {
    if (cur == defaultCursor) return;
    if (!cur) fxerror("%s::setDefaultCursor: NULL cursor argument.\n", getClassName());
    // The cursor on display changes at once only if this is the one that applies: no grab by this
    // window and no wait in progress. Otherwise it is just stored, and ungrab() shows it later.
    if (xid && app && !grabbed() && app->getWaitCount() == 0) app->showCursor(cur);
    defaultCursor = cur;
}

void FXWindow::setDragCursor(FXCursor* cur) {
    if (cur == dragCursor) return;
    if (!cur) fxerror("%s::setDragCursor: NULL cursor argument.\n", getClassName());
    if (xid && app && grabbed() && app->getWaitCount() == 0) app->showCursor(cur);
    dragCursor = cur;
}

void FXWindow::grab() {
    if (!app || (!xid && !isWindowless())) return;
    if (!shown()) fxwarning("%s::grab: Window is not visible.\n", getClassName());
    // The old holder is told first. If its handler calls ungrab(), that clears the grab and shows
    // its default cursor, and the two steps below then put this window's cursor and grab in place.
    if (FXWindow* holder = app->getMouseGrabWindow()) holder->handle(this, FXSEL(SEL_UNGRABBED, 0), &app->getEvent());
    if (app->getWaitCount() == 0) app->showCursor(dragCursor);
    app->setMouseGrabWindow(this);
}

// Clears the grab without checking who holds it, so a caller that isn't sure must ask grabbed()
// first, as released() does.
void FXWindow::ungrab() {
    if (!app || (!xid && !isWindowless())) return;
    app->setMouseGrabWindow(nullptr);
    if (app->getWaitCount() == 0) app->showCursor(defaultCursor);
}

FXbool FXWindow::grabbed() const {
    return app && app->getMouseGrabWindow() == this;
}

void FXWindow::grabKeyboard() {
    if (!app || !xid) return;
    FXWindow* holder = app->getKeyboardGrabWindow();
    app->setKeyboardGrabWindow(this);
    // The holder is told it lost the keyboard (an open popup closes), after the grab moved, so
    // that its letting go cannot undo the new grab.
    if (holder && holder != this) holder->handle(this, FXSEL(SEL_UNGRABBED, 0), &app->getEvent());
}

void FXWindow::ungrabKeyboard() {
    if (app && xid) app->setKeyboardGrabWindow(nullptr);
}

FXbool FXWindow::grabbedKeyboard() const {
    return app && app->getKeyboardGrabWindow() == this;
}

// ---------------------------------------------------------------------------------------------
// Hot keys

FXAccelTable* FXWindow::nearestAccelTable() const {
    // The search starts at the window itself, so its own table wins over those of its ancestors.
    for (const FXWindow* w = this; w; w = w->parent)
        if (w->accelTable) return w->accelTable;
    return nullptr;
}

void FXWindow::addHotKey(FXHotKey code) {
    // With no table on the way up to the root, the hot key is silently not registered.
    if (FXAccelTable* table = nearestAccelTable())
        table->addAccel(code, this, FXSEL(SEL_KEYPRESS, ID_HOTKEY), FXSEL(SEL_KEYRELEASE, ID_HOTKEY));
}

void FXWindow::remHotKey(FXHotKey code) {
    // Only the window's own entry: another window may have taken the same key since.
    FXAccelTable* table = nearestAccelTable();
    // The table is looked up afresh, so the entry is found only if the nearest table is still the
    // one addHotKey() used.
    if (table && table->targetOfAccel(code) == this) table->removeAccel(code);
}

// ---------------------------------------------------------------------------------------------
// The GUI update

long FXWindow::onUpdate(FXObject*, FXSelector, void*) {
    // Changes made while the window or an ancestor is hidden stay pending and are applied on the
    // first update after it becomes visible.
    if ((flags & FLAG_DEFERCHANGES) && pendingChanges && shown() && !(flags & FLAG_ANCESTORHIDDEN)) {
        // The flag is off while the changes are applied, so that changes they cause are applied
        // at once.
        flags &= ~FLAG_DEFERCHANGES;
        applyPendingChanges(pendingChanges);
        pendingChanges = 0;
        flags |= FLAG_DEFERCHANGES;
    }
    if (width > 1 && height > 0 && (flags & FLAG_DIRTY)) layout();
    // The answers differ: 1 when updates are off or changes are being deferred, 0 when there is no
    // target, and otherwise whatever the target's SEL_UPDATE handler returns.
    if (!(flags & FLAG_UPDATE)) return 1;
    if (!target) return 0;
    // Has to come before the target is used, since the virtual call below on a deleted object
    // would be undefined.
    if (!FXObject::isAlive(target))
        fxerror("%s::onUpdate: %p references a deleted target object at %p.\n", getClassName(),
                static_cast<void*>(this), static_cast<void*>(target));
    if (flags & FLAG_DEFERCHANGES) return 1;
    return target->handle(this, FXSEL(SEL_UPDATE, message), nullptr);
}

void FXWindow::forceRefresh() {
    // A parent is updated before its children, so the children run their updates after any layout
    // it did.
    handle(this, FXSEL(SEL_UPDATE, 0), nullptr);
    for (FXWindow* child = first; child; child = child->next)
        child->forceRefresh();
}

void FXWindow::remap() {
    flags &= ~FLAG_SHOWN;
    show();
}

// ---------------------------------------------------------------------------------------------
// Crossings and buttons

long FXWindow::onEnter(FXObject*, FXSelector, void* ptr) {
    const FXEvent* event = static_cast<const FXEvent*>(ptr);
    // A crossing caused by a grab leaves the cursor window and the tip and help flags alone,
    // though an enabled window still reports SEL_ENTER. A missing event counts as an ordinary
    // crossing.
    if (!event || event->code != CROSSING_GRAB) {
        if (app) app->setCursorWindow(this);
        // Any one bit in common with the mask is enough: a state of 0x101 shares 0x100 and 0x1
        // with 0x385, so no tip is armed, while the help flag is still set.
        if (!event || !(event->state & NO_TIP_STATE)) flags |= FLAG_TIP;
        flags |= FLAG_HELP;
    }
    if (isEnabled()) notify(SEL_ENTER, ptr);
    return 1;
}

long FXWindow::onLeave(FXObject*, FXSelector, void* ptr) {
    const FXEvent* event = static_cast<const FXEvent*>(ptr);
    if (!event || event->code != CROSSING_UNGRAB) {
        // The pointer is taken to be over the parent now; for a window without a parent the cursor
        // window becomes null.
        if (app) app->setCursorWindow(parent);
        flags &= ~(FLAG_TIP | FLAG_HELP);
    }
    if (isEnabled()) notify(SEL_LEAVE, ptr);
    return 1;
}

long FXWindow::pressed(FXuint type, void* ptr) {
    flags &= ~FLAG_TIP;
    // A focusable window takes the focus with the click; the handler may delete the window.
    FXLiveRef<FXWindow> self(this);
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    // The reference is tested before isEnabled(), which would otherwise read a deleted window. A
    // disabled window neither grabs nor notifies.
    if (!self || !isEnabled()) return 0;
    // A second button pressed while the first is held finds the grab already here and doesn't take
    // it again.
    if (!grabbed()) grab();
    return notify(type, ptr) ? 1 : 0;
}

long FXWindow::released(FXuint type, void* ptr) {
    if (!isEnabled()) return 0;
    // Let go before the target is notified, so its handler runs with the mouse free and may start
    // a grab of its own.
    if (grabbed()) ungrab();
    return notify(type, ptr) ? 1 : 0;
}

long FXWindow::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    return pressed(SEL_LEFTBUTTONPRESS, ptr);
}

long FXWindow::onLeftBtnRelease(FXObject*, FXSelector, void* ptr) {
    return released(SEL_LEFTBUTTONRELEASE, ptr);
}

long FXWindow::onMiddleBtnPress(FXObject*, FXSelector, void* ptr) {
    return pressed(SEL_MIDDLEBUTTONPRESS, ptr);
}

long FXWindow::onMiddleBtnRelease(FXObject*, FXSelector, void* ptr) {
    return released(SEL_MIDDLEBUTTONRELEASE, ptr);
}

long FXWindow::onRightBtnPress(FXObject*, FXSelector, void* ptr) {
    return pressed(SEL_RIGHTBUTTONPRESS, ptr);
}

long FXWindow::onRightBtnRelease(FXObject*, FXSelector, void* ptr) {
    return released(SEL_RIGHTBUTTONRELEASE, ptr);
}

// ---------------------------------------------------------------------------------------------
// Coordinates

void FXWindow::translateCoordinatesFrom(FXint& tox, FXint& toy, const FXWindow* from, FXint fromx,
                                        FXint fromy) const {
    if (!from) fxerror("%s::translateCoordinatesFrom: from-window is NULL.\n", getClassName());
    const GrWindow* mine = getGrWindow();
    const GrWindow* theirs = from->getGrWindow();
    if (mine && theirs) {
        // Goes through the coordinates both origins share. With theirs at 100, mine at 40 and
        // fromx 5, the result is 5 + 100 - 40 = 65.
        tox = fromx + theirs->x0 - mine->x0;
        toy = fromy + theirs->y0 - mine->y0;
        return;
    }
    tox = fromx;
    toy = fromy;
    // Without both display windows, positions are summed up to the root and taken off again on
    // this side. Common ancestors cancel out, so none has to be searched for. If both windows sit
    // in a parent at 30, from at 10 and this at 4, then fromx 5 gives 5 + 10 + 30 - 4 - 30 = 11.
    for (const FXWindow* w = from; w; w = w->parent) {
        tox += w->xpos;
        toy += w->ypos;
    }
    for (const FXWindow* w = this; w; w = w->parent) {
        tox -= w->xpos;
        toy -= w->ypos;
    }
}

void FXWindow::translateCoordinatesTo(FXint& tox, FXint& toy, const FXWindow* to, FXint fromx, FXint fromy) const {
    // Checked here because the call below is made on the to-window itself, with the two roles
    // swapped.
    if (!to) fxerror("%s::translateCoordinatesTo: to-window is NULL.\n", getClassName());
    to->translateCoordinatesFrom(tox, toy, this, fromx, fromy);
}

FXbool FXWindow::getCursorPosition(FXint& x, FXint& y, FXuint& buttons) const {
    const GrWindow* window = getGrWindow();
    // The three outputs are left untouched on this path, so the caller must test the result before
    // using them.
    if (!window) return FALSE;
    int px = 0, py = 0, state = 0;
    GrGetMouseState(px, py, state);
    // Relative to the window's origin, so the values are negative when the pointer is left of or
    // above it.
    x = px - window->x0;
    y = py - window->y0;
    buttons = FXuint(state);
    return TRUE;
}

void FXWindow::setDropEnabled(FXbool enable) {
    if (enable)
        flags |= FLAG_DROPTARGET;
    else
        flags &= ~FLAG_DROPTARGET;
}
