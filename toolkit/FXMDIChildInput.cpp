// FXMDIChild's messages: the pointer (hit areas, pointer shapes, moving and resizing with an
// outline, double clicks), focus and activation, closing and deleting, the title buttons'
// commands, and the update queries of the title buttons and of a menu bar's buttons.
//
// A drag ends cleanly whatever ends it: the release, a lost grab, the frame hidden or destroyed.
// The outline is inverted on the client, so it is taken off exactly once, before anything else can
// paint over it.
#include "toolkit/FXApp.h"
#include "toolkit/FXMDIButton.h"
#include "toolkit/FXMDIChild.h"
#include "toolkit/FXMDIChildGeometry.h"
#include "toolkit/FXTheme.h"
#include "toolkit/fxutils.h"

// The title buttons and the menu bar's buttons use different ids, but the commands of both end in
// the same handlers. The update queries stay separate because menu bar buttons are shown and
// hidden, not just enabled and disabled.
FXDEFMAP(FXMDIChild) FXMDIChildMap[] = {
    FXMAPFUNC(SEL_MOTION, 0, FXMDIChild::onMotion),
    FXMAPFUNC(SEL_FOCUSIN, 0, FXMDIChild::onFocusIn),
    FXMAPFUNC(SEL_FOCUSOUT, 0, FXMDIChild::onFocusOut),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXMDIChild::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXMDIChild::onLeftBtnRelease),
    FXMAPFUNC(SEL_MIDDLEBUTTONPRESS, 0, FXMDIChild::onMiddleBtnPress),
    FXMAPFUNC(SEL_MIDDLEBUTTONRELEASE, 0, FXMDIChild::onMiddleBtnRelease),
    FXMAPFUNC(SEL_RIGHTBUTTONPRESS, 0, FXMDIChild::onRightBtnPress),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, 0, FXMDIChild::onRightBtnRelease),
    FXMAPFUNC(SEL_UNGRABBED, 0, FXMDIChild::onUngrabbed),
    FXMAPFUNC(SEL_CLOSE, 0, FXMDIChild::onClose),
    FXMAPFUNC(SEL_CLOSEALL, 0, FXMDIChild::onCloseAll),
    FXMAPFUNC(SEL_DELETE, 0, FXMDIChild::onDelete),
    FXMAPFUNC(SEL_SELECTED, 0, FXMDIChild::onSelected),
    FXMAPFUNC(SEL_DESELECTED, 0, FXMDIChild::onDeselected),
    FXMAPFUNC(SEL_MINIMIZE, 0, FXMDIChild::onMinimize),
    FXMAPFUNC(SEL_RESTORE, 0, FXMDIChild::onRestore),
    FXMAPFUNC(SEL_MAXIMIZE, 0, FXMDIChild::onMaximize),
    FXMAPFUNC(SEL_FOCUS_SELF, 0, FXMDIChild::onFocusSelf),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_CLOSE, FXMDIChild::onUpdClose),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_MAXIMIZE, FXMDIChild::onUpdMaximize),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_MINIMIZE, FXMDIChild::onUpdMinimize),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_RESTORE, FXMDIChild::onUpdRestore),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_WINDOW, FXMDIChild::onUpdWindow),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_MENU_CLOSE, FXMDIChild::onUpdMenuClose),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_MENU_RESTORE, FXMDIChild::onUpdMenuRestore),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_MENU_MINIMIZE, FXMDIChild::onUpdMenuMinimize),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_MENU_WINDOW, FXMDIChild::onUpdMenuWindow),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_DELETE, FXMDIChild::onCmdDelete),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_MDI_CLOSE, FXMDIChild::onCmdClose),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_MDI_MENU_CLOSE, FXMDIChild::onCmdClose),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_MDI_MAXIMIZE, FXMDIChild::onCmdMaximize),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_MDI_MINIMIZE, FXMDIChild::onCmdMinimize),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_MDI_MENU_MINIMIZE, FXMDIChild::onCmdMinimize),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_MDI_RESTORE, FXMDIChild::onCmdRestore),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_MDI_MENU_RESTORE, FXMDIChild::onCmdRestore),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETSTRINGVALUE, FXMDIChild::onCmdSetStringValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_QUERY_MENU, FXMDIChild::onCmdQueryMenu),
};
FXIMPLEMENT(FXMDIChild, FXComposite, FXMDIChildMap, ARRAYNUMBER(FXMDIChildMap))

namespace {

// Answers an update query by sending a command back to whoever asked, with the frame as its
// sender.
void tell(FXObject* sender, FXObject* self, FXuint id) {
    sender->handle(self, FXSEL(SEL_COMMAND, id), nullptr);
}
void enableIf(FXObject* sender, FXObject* self, bool on) {
    tell(sender, self, on ? FXWindow::ID_ENABLE : FXWindow::ID_DISABLE);
}

}  // namespace

// Passes the message on to the content window, so a command aimed at the frame can be served by
// what it holds. Without content the result is 0, meaning not handled.
long FXMDIChild::onDefault(FXObject* sender, FXSelector sel, void* ptr) {
    FXWindow* content = contentWindow();
    return content ? content->handle(sender, sel, ptr) : 0;
}

// ---------------------------------------------------------------------------------------------
// Pointer

void FXMDIChild::changeCursor(FXuchar act) {
    FXCursor* cursor = app->getDefaultCursor(fxMDICursorFor(act));
    // When the application has no such cursor, the previous shape stays. Otherwise both cursors
    // are set, so the shape is the same before and during a grab.
    if (!cursor) return;
    setDefaultCursor(cursor);
    setDragCursor(cursor);
}

// Without a press this only adapts the pointer shape and returns 0. During a drag it takes the old
// outline off, computes the next one from the current fields, stores it and draws it.
long FXMDIChild::onMotion(FXObject*, FXSelector, void* ptr) {
    auto* ev = static_cast<FXEvent*>(ptr);
    if (!(flags & FLAG_PRESSED)) {
        changeCursor(where(ev->win_x, ev->win_y));
        return 0;
    }
    // Must come before newX to newHeight change: the outline is inverted onto the screen, so it
    // has to be removed where it was drawn.
    eraseRubberBox();
    // DRAG_INVERTED shares the action field with the drag code. It is masked out because
    // fxMDIDragMotion() compares the title code for equality and would not recognise it with an
    // extra bit.
    const FXuchar act = action & ~DRAG_INVERTED;
    const FXMDIDragStep step =
        fxMDIDragMotion(act, dragOffsetX, dragOffsetY, {newX, newY, newWidth, newHeight}, ev->win_x, ev->win_y, ev->moved);
    if (act == DRAG_TITLE && ev->moved) {
        // The grab cursor appears only once the pointer has really moved, so a plain click on the
        // title does not flash it.
        if (FXCursor* hand = app->getDefaultCursor(DEF_MOVE_CURSOR_GRAB)) setDragCursor(hand);
    }
    if (step.draw) {
        newX = step.outline.x;
        newY = step.outline.y;
        newWidth = step.outline.w;
        newHeight = step.outline.h;
        drawRubberBox(newX, newY, newWidth, newHeight);
        // Records that an outline is now on the screen. Setting it without drawing, or drawing
        // without setting it, would break the pairing of draw and erase.
        action |= DRAG_INVERTED;
    }
    return 1;
}

// Takes focus, grabs the pointer, offers the press to the target and only then starts a drag.
// Focus handling, the target and the forced refresh can all run other code that deletes the frame,
// so self is checked after each before any member is used.
long FXMDIChild::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    auto* ev = static_cast<FXEvent*>(ptr);
    flags &= ~FLAG_TIP;
    if (!isEnabled()) return 0;
    FXLiveRef<FXMDIChild> self(this);
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    if (!self) return 1;
    // A drag left over (its release never came) goes before a new one starts.
    cancelDrag();
    grab();
    // A target that handles the press suppresses the drag, but the grab stays until the release.
    // The second press of a double click starts no drag either; its release switches the state.
    if (notify(SEL_LEFTBUTTONPRESS, ptr)) return 1;
    if (!self || ev->click_count != 1) return 1;
    // The outline inverts what is on the screen: everything must be painted before it is drawn.
    app->forceRefresh();
    app->flush();
    if (!self) return 1;
    action = where(ev->win_x, ev->win_y);
    // The outline is in the frame's own coordinates, so it starts at (0, 0) with the frame's size,
    // whatever the frame's place in its parent.
    newX = newY = 0;
    newWidth = width;
    newHeight = height;
    fxMDIDragOffsets(action, width, height, ev->win_x, ev->win_y, dragOffsetX, dragOffsetY);
    // A resize shows its outline at once. A move shows nothing until fxMDIDragMotion() reports
    // that the drag threshold was passed.
    if (action != DRAG_NONE && action != DRAG_TITLE) {
        drawRubberBox(0, 0, width, height);
        action |= DRAG_INVERTED;
    }
    // Set last, so that onMotion() treats motion as a drag only when the action, outline and
    // offsets are all in place.
    flags |= FLAG_PRESSED;
    return 1;
}

// Ends the grab, then either drops the drag because the target handled the release, applies the
// outline after a single click, or toggles the window state after a double click.
long FXMDIChild::onLeftBtnRelease(FXObject*, FXSelector, void* ptr) {
    auto* ev = static_cast<FXEvent*>(ptr);
    if (!isEnabled()) return 0;
    ungrab();
    flags &= ~FLAG_PRESSED;
    FXLiveRef<FXMDIChild> self(this);
    if (notify(SEL_LEFTBUTTONRELEASE, ptr)) {
        if (self) cancelDrag();
        return 1;
    }
    if (!self) return 1;
    const FXuchar act = action & ~DRAG_INVERTED;
    if (ev->click_count == 1 && act != DRAG_NONE) {
        FXint x = 0, y = 0;
        // position() works in the parent's coordinates while the outline is relative to the frame.
        // For a frame at (50, 40), an outline at (10, 5) becomes (60, 45).
        parent->translateCoordinatesFrom(x, y, this, newX, newY);
        // Copied before cancelDrag() so that the new size does not depend on what that call
        // resets. The cancel in turn precedes position(), because the outline must come off before
        // the frame moves and repaints.
        const FXint w = newWidth, h = newHeight;
        cancelDrag();
        position(x, y, w, h);
        recalc();
        return 1;
    }
    cancelDrag();
    // Minimised or maximised goes back to normal, and normal becomes maximised. The animation runs
    // first because it starts from the geometry that the state change replaces.
    if (ev->click_count == 2) {
        if (isMinimized() || isMaximized(TRUE)) {
            animateRectangles(xpos, ypos, width, height, normalX, normalY, normalWidth, normalHeight);
            restore(TRUE);
        } else {
            animateRectangles(xpos, ypos, width, height, 0, 0, parent->getWidth(), parent->getHeight());
            maximize(TRUE);
        }
    }
    return 1;
}

long FXMDIChild::onUngrabbed(FXObject* sender, FXSelector sel, void* ptr) {
    // Another window took the pointer: the drag is over, nothing is applied.
    cancelDrag();
    // The base class still gets the message, so its own handling of a lost grab is kept.
    return FXComposite::onUngrabbed(sender, sel, ptr);
}

// Takes focus like the left button but starts no drag. The target's answer is ignored, and self
// guards against the frame being deleted by the focus change.
long FXMDIChild::onMiddleBtnPress(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    if (!isEnabled()) return 0;
    FXLiveRef<FXMDIChild> self(this);
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    if (!self) return 1;
    grab();
    notify(SEL_MIDDLEBUTTONPRESS, ptr);
    return 1;
}

long FXMDIChild::onMiddleBtnRelease(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled()) return 0;
    ungrab();
    notify(SEL_MIDDLEBUTTONRELEASE, ptr);
    return 1;
}

long FXMDIChild::onRightBtnPress(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    if (!isEnabled()) return 0;
    grab();
    FXLiveRef<FXMDIChild> self(this);
    // The right button does not take focus. If the target leaves the press unhandled, the frame
    // goes to the bottom of the stack, except with MDI_TOPFRAME. self is tested before options
    // because the target may have deleted the frame.
    if (!notify(SEL_RIGHTBUTTONPRESS, ptr) && self && !(options & MDI_TOPFRAME)) lower();
    return 1;
}

long FXMDIChild::onRightBtnRelease(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled()) return 0;
    ungrab();
    notify(SEL_RIGHTBUTTONRELEASE, ptr);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Focus and activation

void FXMDIChild::setWindowButtonBack(FXColor clr) {
    if (windowButton) windowButton->setBackColor(clr);
}

// Offers focus in three steps: to content that can take it itself, then to composite content that
// may pass it to something inside, and finally to the frame. In the first case the result is 1
// whatever the content answers.
long FXMDIChild::onFocusSelf(FXObject* sender, FXSelector sel, void* ptr) {
    FXWindow* content = contentWindow();
    if (content && content->isEnabled() && content->canFocus()) {
        content->handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
        return 1;
    }
    if (content && content->isComposite() && content->handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr)) return 1;
    return FXComposite::onFocusSelf(sender, sel, ptr);
}

long FXMDIChild::onFocusIn(FXObject* sender, FXSelector sel, void* ptr) {
    FXComposite::onFocusIn(sender, sel, ptr);
    setWindowButtonBack(isActive() ? titleBackColor : backColor);
    // Tells the parent which child now has the focus by passing the frame as data; onDelete()
    // sends the same message with null when no other child can take over.
    if (parent) parent->handle(this, FXSEL(SEL_CHANGED, 0), this);
    repaintTitle();
    return 1;
}

long FXMDIChild::onFocusOut(FXObject* sender, FXSelector sel, void* ptr) {
    FXComposite::onFocusOut(sender, sel, ptr);
    // A frame can stay active after losing the focus, for example to a window outside the child
    // area; it then gets the shadow colour, not the inactive one.
    setWindowButtonBack(isActive() ? shadowColor : backColor);
    repaintTitle();
    return 1;
}

long FXMDIChild::onSelected(FXObject*, FXSelector, void* ptr) {
    // A repeated selection is ignored, so the target hears of each activation once. The target is
    // told before FLAG_ACTIVE is set and still finds isActive() false during the call.
    if (isActive()) return 1;
    notify(SEL_SELECTED, ptr);
    setWindowButtonBack(hasFocus() ? titleBackColor : shadowColor);
    flags |= FLAG_ACTIVE;
    recalc();
    update();
    return 1;
}

// Mirror of onSelected(): the target is told while the frame still counts as active, and a frame
// that is already inactive does nothing.
long FXMDIChild::onDeselected(FXObject*, FXSelector, void* ptr) {
    if (!isActive()) return 1;
    notify(SEL_DESELECTED, ptr);
    setWindowButtonBack(backColor);
    flags &= ~FLAG_ACTIVE;
    recalc();
    update();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// States, closing, deleting

long FXMDIChild::onMinimize(FXObject*, FXSelector, void*) {
    // Only reports to the target and returns whether it handled the message; the state itself is
    // changed by minimize() in onCmdMinimize().
    return notify(SEL_MINIMIZE, nullptr) ? 1 : 0;
}

long FXMDIChild::onRestore(FXObject*, FXSelector, void*) {
    return notify(SEL_RESTORE, nullptr) ? 1 : 0;
}

long FXMDIChild::onMaximize(FXObject*, FXSelector, void*) {
    return notify(SEL_MAXIMIZE, nullptr) ? 1 : 0;
}

long FXMDIChild::onClose(FXObject*, FXSelector, void* ptr) {
    // The result is a permission that onCmdClose() reads. Without a target closing is allowed;
    // with one, the target must handle the message, so a target that ignores SEL_CLOSE keeps the
    // frame open.
    return (!target || notify(SEL_CLOSE, ptr)) ? 1 : 0;
}

long FXMDIChild::onCloseAll(FXObject*, FXSelector, void* ptr) {
    return (!target || notify(SEL_CLOSEALL, ptr)) ? 1 : 0;
}

// Asks through SEL_CLOSE first and deletes only on consent. A target may delete the frame while
// answering; self then is empty and nothing more is sent.
long FXMDIChild::onCmdClose(FXObject*, FXSelector, void*) {
    FXLiveRef<FXMDIChild> self(this);
    if (!handle(this, FXSEL(SEL_CLOSE, 0), nullptr) || !self) return 0;
    handle(this, FXSEL(SEL_COMMAND, ID_DELETE), nullptr);
    return 1;
}

long FXMDIChild::onCmdDelete(FXObject*, FXSelector, void*) {
    // Shrinks the outline to the frame's centre: a 200 x 100 frame at (10, 20) ends at (110, 70)
    // with size 0.
    animateRectangles(xpos, ypos, width, height, xpos + width / 2, ypos + height / 2, 0, 0);
    // The null data makes onDelete() free the object, so no member may be used after this call.
    handle(this, FXSEL(SEL_DELETE, 0), nullptr);
    return 1;
}

// Hands the focus to another child, tells the target, destroys the window and, for null data,
// frees the object. The order matters: the siblings are found through this frame's links, which
// are needed while it still exists.
long FXMDIChild::onDelete(FXObject*, FXSelector, void* ptr) {
    cancelDrag();
    // Hidden children and those barred from input, for example by a modal dialog, are passed over.
    // The search runs forward from this frame first and goes backward only when that finds none.
    auto usable = [this](FXMDIChild* c) { return c->shown() && app->isInputAllowed(c); };
    FXMDIChild* next = nullptr;
    for (FXMDIChild* c = mdiNext; c && !next; c = c->mdiNext)
        if (usable(c)) next = c;
    for (FXMDIChild* c = mdiPrev; c && !next; c = c->mdiPrev)
        if (usable(c)) next = c;
    FXLiveRef<FXMDIChild> self(this);
    if (next)
        next->handle(this, FXSEL(SEL_FOCUS_SELF, 0), nullptr);
    else if (parent)
        parent->handle(this, FXSEL(SEL_CHANGED, 0), nullptr);
    // Both the focus change and the target's SEL_DELETE handler may already have deleted the
    // frame; a second delete would follow without these checks.
    if (!self) return 1;
    notify(SEL_DELETE, ptr);
    if (!self) return 1;
    destroy();
    // With non-null data the object outlives its window and remains for others to free.
    if (!ptr) delete this;
    return 1;
}

long FXMDIChild::onCmdMaximize(FXObject*, FXSelector, void*) {
    animateRectangles(xpos, ypos, width, height, 0, 0, parent->getWidth(), parent->getHeight());
    maximize(TRUE);
    return 1;
}

long FXMDIChild::onCmdMinimize(FXObject*, FXSelector, void*) {
    // The animation ends at the icon position with the default size, the place where the minimised
    // frame is expected to appear.
    animateRectangles(xpos, ypos, width, height, iconX, iconY, getDefaultWidth(), getDefaultHeight());
    minimize(TRUE);
    return 1;
}

long FXMDIChild::onCmdRestore(FXObject*, FXSelector, void*) {
    animateRectangles(xpos, ypos, width, height, normalX, normalY, normalWidth, normalHeight);
    restore(TRUE);
    return 1;
}

long FXMDIChild::onCmdSetStringValue(FXObject*, FXSelector, void* ptr) {
    if (!ptr) fxerror("%s::onCmdSetStringValue: NULL pointer.\n", getClassName());
    setTitle(*static_cast<FXWString*>(ptr));
    return 1;
}

long FXMDIChild::onCmdQueryMenu(FXObject*, FXSelector, void* ptr) {
    return windowButton->handle(this, FXSEL(SEL_COMMAND, ID_POST), ptr);
}

// ---------------------------------------------------------------------------------------------
// Update queries: the sender is told to enable or disable, show or hide itself.

long FXMDIChild::onUpdClose(FXObject* sender, FXSelector, void*) {
    enableIf(sender, this, options & DECOR_CLOSE);
    return 1;
}

long FXMDIChild::onUpdMaximize(FXObject* sender, FXSelector, void*) {
    enableIf(sender, this, (options & DECOR_MAXIMIZE) && !isMaximized(TRUE));
    return 1;
}

long FXMDIChild::onUpdMinimize(FXObject* sender, FXSelector, void*) {
    // A top-maximised frame enables the sender even without DECOR_MINIMIZE; in other states the
    // decoration is required and the frame must not be minimised yet.
    enableIf(sender, this, ((options & DECOR_MINIMIZE) && !isMinimized()) || isTopMaximized());
    return 1;
}

long FXMDIChild::onUpdRestore(FXObject* sender, FXSelector, void*) {
    // Restoring makes sense only from a state other than normal, so the decorations play no part
    // here.
    enableIf(sender, this, isMinimized() || isMaximized(TRUE));
    return 1;
}

long FXMDIChild::onUpdWindow(FXObject* sender, FXSelector, void*) {
    enableIf(sender, this, options & DECOR_MENU);
    return 1;
}

// The menu bar's button is visible only while the frame is maximised; otherwise it is told to hide
// and its enabled state is left alone.
long FXMDIChild::onUpdMenuClose(FXObject* sender, FXSelector, void*) {
    if (isMaximized(TRUE)) {
        tell(sender, this, ID_ENABLE);
        tell(sender, this, ID_SHOW);
    } else {
        tell(sender, this, ID_HIDE);
    }
    return 1;
}

long FXMDIChild::onUpdMenuRestore(FXObject* sender, FXSelector, void*) {
    if (isMaximized()) {
        tell(sender, this, ID_SHOW);
        tell(sender, this, ID_ENABLE);
    } else {
        tell(sender, this, ID_HIDE);
    }
    return 1;
}

long FXMDIChild::onUpdMenuMinimize(FXObject* sender, FXSelector sel, void* ptr) {
    // Minimise follows the same rule as restore in the menu bar: shown and enabled while
    // maximised, hidden otherwise.
    return onUpdMenuRestore(sender, sel, ptr);
}

long FXMDIChild::onUpdMenuWindow(FXObject* sender, FXSelector, void*) {
    if (!isMaximized()) {
        tell(sender, this, ID_HIDE);
        return 1;
    }
    tell(sender, this, ID_ENABLE);
    tell(sender, this, ID_SHOW);
    // The sender can be any object that asks, so only a real menu button gets the menu and icon.
    // They are set again at each query, so the button follows whichever frame answers.
    if (auto* button = dynamic_cast<FXMenuButton*>(sender)) {
        button->setMenu(getWindowMenu());
        button->setIcon(getIcon());
    }
    return 1;
}
