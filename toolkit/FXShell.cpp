/*
 * Handles what a top-level window must do for itself: activation, keyboard routing, geometry and
 * the windows it owns. Keys go through the composite's routing first and reach the default widget
 * only when nothing took them. Tab requests step from the child in focus to its neighbours and
 * start over from the other end. Configure events bring in the rectangle, and only a changed size
 * leads to a new layout. Owned windows are found by walking the root window's children, since the
 * shell keeps no list of them.
 */
#include "toolkit/FXShell.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXRootWindow.h"

#include "gr/window.h"

#include <cstdint>

FXDEFMAP(FXShell) FXShellMap[] = {
    FXMAPFUNC(SEL_CONFIGURE, 0, FXShell::onConfigure),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXShell::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXShell::onKeyRelease),
    FXMAPFUNC(SEL_FOCUS_NEXT, 0, FXShell::onFocusNext),
    FXMAPFUNC(SEL_FOCUS_PREV, 0, FXShell::onFocusPrev),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_OWNERSTATE, FXShell::onCmdOwnerState),
};
FXIMPLEMENT(FXShell, FXComposite, FXShellMap, ARRAYNUMBER(FXShellMap))

FXShell::FXShell(FXApp* a, FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXComposite(a, nullptr, opts, x, y, w, h) {}

// The owner must not be null, because the application is taken from it.
FXShell::FXShell(FXWindow* owner, FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXComposite(owner->getApp(), owner, opts, x, y, w, h) {}

void FXShell::create() {
    FXComposite::create();
    // Only sizes of 1 or less are left to the shell's contents.
    FXint w = width > 1 ? width : getDefaultWidth();
    // The height is asked for at the width just chosen, so contents whose height depends on their
    // width get a matching size.
    FXint h = height > 1 ? height : getDefaultHeight(w);
    if (GrWindow* window = getGrWindow()) window->setShadow(true);
    defaultWidget = findDefault(this);
    resize(w, h);
}

void FXShell::setFocus() {
    // A shell has no parent focus chain to join: it becomes the active window.
    getApp()->setActiveWindow(this);
    // The mark stays set until killFocus clears it.
    flags |= FLAG_HELP;
}

void FXShell::killFocus() {
    // The chain below is emptied while this shell is still the active window.
    if (focus) focus->killFocus();
    FXApp* app = getApp();
    // Only a shell that is still active hands the activity on; when another window has already
    // taken over, the owner's shell must not take it back. The active window is cleared first, so
    // the owner's shell starts from none.
    if (app->getActiveWindow() == this && owner) {
        app->setActiveWindow(nullptr);
        if (FXWindow* shell = owner->getShell()) shell->setFocus();
    }
    flags &= ~FLAG_HELP;
    flags |= FLAG_UPDATE;
}

void FXShell::recalc() {
    getApp()->setRefresher(this);
    getApp()->refresh();
    flags |= FLAG_DIRTY;
}

// Follows the focus links from child to child until a window has no focus child of its own. The
// links alone do not prove that the window has the focus, so the last one is asked before it is
// returned.
FXWindow* FXShell::getFocusWindow() const {
    FXWindow* w = focus;
    if (!w) return nullptr;
    while (w->getFocus())
        w = w->getFocus();
    return w->hasFocus() ? w : nullptr;
}

long FXShell::onConfigure(FXObject* sender, FXSelector sel, void* data) {
    FXWindow::onConfigure(sender, sel, data);
    const FXEvent* event = static_cast<const FXEvent*>(data);
    if (!event) return 1;
    // The shell's window is a child of the root window: the rectangle is in screen coordinates.
    xpos = event->rect.x;
    ypos = event->rect.y;
    // A mere move stores the new position and stops there. On a size change both fields are set
    // before layout() runs, so that it works with the new size.
    if (event->rect.w != width || event->rect.h != height) {
        width = event->rect.w;
        height = event->rect.h;
        layout();
    }
    return 1;
}

// Looks the default widget up afresh with findDefault instead of reading defaultWidget, and passes
// the same message on, so the widget gets the press as well as the release. The result is 0
// whether or not the widget used the key.
long FXShell::returnToDefault(FXObject* sender, FXSelector sel, void* data) {
    const FXEvent* event = static_cast<const FXEvent*>(data);
    if (event && (FXuint(event->code) == KEY_Return || FXuint(event->code) == KEY_KP_Enter)) {
        if (FXWindow* d = findDefault(this)) d->handle(sender, sel, data);
    }
    return 0;
}

long FXShell::onKeyPress(FXObject* sender, FXSelector sel, void* data) {
    if (FXComposite::onKeyPress(sender, sel, data)) return 1;
    return returnToDefault(sender, sel, data);
}

long FXShell::onKeyRelease(FXObject* sender, FXSelector sel, void* data) {
    if (FXComposite::onKeyRelease(sender, sel, data)) return 1;
    return returnToDefault(sender, sel, data);
}

// Makes two passes: from the neighbour of the focus child to the end, then from the opposite end
// over the children. With children A, B, C and the focus in B, a forward move offers it to C, then
// to A, B and C. The first child that accepts ends the search; 0 means none did.
long FXShell::moveFocus(FXObject* sender, FXSelector sel, void* data, FXbool forward) {
    auto step = [forward](FXWindow* w) { return forward ? w->getNext() : w->getPrev(); };
    if (focus) {
        for (FXWindow* child = step(focus); child; child = step(child))
            if (offerFocus(child, this, sender, sel, data)) return 1;
        // The end: empty the chain so that nested containers start again from their ends.
        focus->killFocus();
    }
    for (FXWindow* child = forward ? first : last; child; child = step(child))
        if (offerFocus(child, this, sender, sel, data)) return 1;
    return 0;
}

long FXShell::onFocusNext(FXObject* sender, FXSelector sel, void* data) {
    return moveFocus(sender, sel, data, TRUE);
}

long FXShell::onFocusPrev(FXObject* sender, FXSelector sel, void* data) {
    return moveFocus(sender, sel, data, FALSE);
}

long FXShell::onCmdOwnerState(FXObject*, FXSelector, void* data) {
    FXuint action = FXuint(reinterpret_cast<uintptr_t>(data));
    FXWindow* shell = getShell();
    for (FXWindow* w = getRoot()->getFirst(); w; w = w->getNext()) {
        // The owner may be any window inside this shell, so the owners' shells are compared and
        // not the owners themselves.
        if (!w->getOwner() || w->getOwner()->getShell() != shell) continue;
        switch (action) {
        case OWNER_HIDE:
            // Only windows that were showing get the mark, so OWNER_SHOW brings back just those
            // and a window hidden earlier for another reason stays hidden.
            if (w->shown()) {
                w->hide();
                w->setOwnerHidden(TRUE);
            }
            break;
        case OWNER_SHOW:
            if (w->getFlags() & FLAG_OWNERHIDDEN) {
                w->setOwnerHidden(FALSE);
                w->show();
            }
            break;
        case OWNER_DESTROY:
            w->destroy();
            break;
        case OWNER_RAISE:
            w->raise();
            break;
        case OWNER_SELECTED:
            w->handle(this, FXSEL(SEL_SELECTED, 0), nullptr);
            break;
        case OWNER_DESELECTED:
            w->handle(this, FXSEL(SEL_DESELECTED, 0), nullptr);
            break;
        default:
            break;
        }
    }
    return 0;
}
