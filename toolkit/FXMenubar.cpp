/*
 * Keeps track of the current title and moves the highlight, the open pane and the keyboard from
 * one title to the next. Hovering, arrow keys and titles that open themselves all arrive in
 * onCmdPost, and closing goes through onCmdUnpost, so the current title and the shell's popup flag
 * change together there. While a title is lit, the bar grabs the pointer whenever it is outside
 * the bar and the open pane chain, so that a click elsewhere can close the menus. Alt and F10
 * enter or leave menu mode on release.
 */
#include "toolkit/FXMenubar.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXMenuTitle.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/fxmenukeys.h"

using namespace fxmenukeys;

FXDEFMAP(FXMenubar) FXMenubarMap[] = {
    FXMAPFUNC(SEL_ENTER, 0, FXMenubar::onEnter),
    FXMAPFUNC(SEL_LEAVE, 0, FXMenubar::onLeave),
    FXMAPFUNC(SEL_MOTION, 0, FXMenubar::onMotion),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXMenubar::onButtonPress),
    FXMAPFUNC(SEL_MIDDLEBUTTONPRESS, 0, FXMenubar::onButtonPress),
    FXMAPFUNC(SEL_RIGHTBUTTONPRESS, 0, FXMenubar::onButtonPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXMenubar::onButtonRelease),
    FXMAPFUNC(SEL_MIDDLEBUTTONRELEASE, 0, FXMenubar::onButtonRelease),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, 0, FXMenubar::onButtonRelease),
    FXMAPFUNC(SEL_FOCUS_NEXT, 0, FXMenubar::onFocusNext),
    FXMAPFUNC(SEL_FOCUS_PREV, 0, FXMenubar::onFocusPrev),
    FXMAPFUNC(SEL_KEYPRESS, FXWindow::ID_HOTKEY, FXMenubar::onHotKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, FXWindow::ID_HOTKEY, FXMenubar::onHotKeyRelease),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_POST, FXMenubar::onCmdPost),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_UNPOST, FXMenubar::onCmdUnpost),
};
FXIMPLEMENT(FXMenubar, FXToolbar, FXMenubarMap, ARRAYNUMBER(FXMenubarMap))

namespace {

void* const withData = reinterpret_cast<void*>(1);

constexpr FXuint KEY_F10 = 0xFFC7;

FXbool isAltKey(FXint code) {
    return FXuint(code) == Alt_L || FXuint(code) == Alt_R;
}

} // namespace

FXMenubar::FXMenubar() {
    flags |= FLAG_ENABLED;
}

FXMenubar::FXMenubar(FXComposite* p, FXToolbarShell* q, FXuint opts, FXint x, FXint y, FXint w, FXint h, FXint pl,
                     FXint pr, FXint pt, FXint pb, FXint hs, FXint vs)
    : FXToolbar(p, q, opts, x, y, w, h, pl, pr, pt, pb, hs, vs) {
    flags |= FLAG_ENABLED;
    dragCursor = getApp()->getDefaultCursor(DEF_MOVE_CURSOR);
}

FXMenubar::FXMenubar(FXComposite* p, FXuint opts, FXint x, FXint y, FXint w, FXint h, FXint pl, FXint pr, FXint pt,
                     FXint pb, FXint hs, FXint vs)
    : FXToolbar(p, opts, x, y, w, h, pl, pr, pt, pb, hs, vs) {
    flags |= FLAG_ENABLED;
    dragCursor = getApp()->getDefaultCursor(DEF_MOVE_CURSOR);
}

void FXMenubar::create() {
    // A hot key holds the modifier mask above the low 16 bits and the key code in them. Alt is
    // entered both with and without ALTMASK, since its own press and release can differ in whether
    // the Alt bit is already set.
    FXToolbar::create();
    addHotKey(FXHotKey(Alt_L) | (FXHotKey(ALTMASK) << 16));
    addHotKey(FXHotKey(Alt_R) | (FXHotKey(ALTMASK) << 16));
    addHotKey(Alt_L);
    addHotKey(Alt_R);
    addHotKey(KEY_F10);
}

FXbool FXMenubar::contains(FXint parentx, FXint parenty) const {
    if (FXWindow::contains(parentx, parenty)) return TRUE;
    FXMenuTitle* c = current.get();
    // The title expects the bar's coordinates, so the bar's position is subtracted. Through it the
    // open pane counts as inside the bar.
    return c && c->contains(parentx - xpos, parenty - ypos);
}

FXMenuTitle* FXMenubar::activeCurrent() const {
    FXMenuTitle* c = current.get();
    // A current title may have gone dark by itself, so being in the menus is judged by its active
    // flag and not by the reference alone.
    return (c && c->isActive()) ? c : nullptr;
}

// ------------------------------------------------------------------------------- pointer grab

void FXMenubar::grabOutside(FXint parentx, FXint parenty) {
    // Inside, the grab is released so that titles and entries get their own events; outside, it is
    // taken so that the next press comes to the bar wherever it falls.
    if (contains(parentx, parenty)) {
        if (grabbed()) ungrab();
    } else if (!grabbed()) {
        grab();
    }
}

void FXMenubar::checkGrab() {
    if (grabbed()) return;
    FXint x = 0, y = 0;
    FXuint buttons = 0;
    if (!getCursorPosition(x, y, buttons)) return;
    // The cursor position is relative to the bar, and adding the bar's own position gives the
    // parent coordinates that grabOutside expects. This method can take the grab but never
    // releases it.
    grabOutside(x + xpos, y + ypos);
}

long FXMenubar::onEnter(FXObject* sender, FXSelector sel, void* data) {
    FXWindow::onEnter(sender, sel, data);
    auto* event = static_cast<FXEvent*>(data);
    if (activeCurrent() && event && event->code == 0)
        if (contains(event->win_x + xpos, event->win_y + ypos) && grabbed()) ungrab();
    return 1;
}

long FXMenubar::onLeave(FXObject* sender, FXSelector sel, void* data) {
    FXWindow::onLeave(sender, sel, data);
    auto* event = static_cast<FXEvent*>(data);
    if (activeCurrent() && event && event->code == 0) checkGrab();
    return 1;
}

long FXMenubar::onMotion(FXObject*, FXSelector, void* data) {
    auto* event = static_cast<FXEvent*>(data);
    if (activeCurrent() && event) {
        grabOutside(event->win_x + xpos, event->win_y + ypos);
        return 0;
    }
    // With no lit title there is nothing to close by an outside click, so a leftover grab is given
    // back.
    if (grabbed()) ungrab();
    return 1;
}

long FXMenubar::onButtonPress(FXObject*, FXSelector, void* data) {
    // Only while the bar holds the grab: the press is outside the bar and the panes.
    if (!grabbed()) return 0;
    auto* event = static_cast<FXEvent*>(data);
    // Remembered before closing, which clears the current title. A press that lands on that same
    // title then only closes its menu and is not passed on to open it again.
    FXWindow* was = current.get();
    // Closing the menus runs other handlers that may delete the bar, so no member is touched until
    // this reference has been checked.
    FXLiveRef<FXMenubar> self(this);
    handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), withData);
    if (!self.get() || !event) return 1;
    // The click closes the menus and still reaches the window that was clicked.
    FXWindow* hit = getApp()->findWindowAt(event->root_x, event->root_y);
    if (!hit || hit == this || hit == was) return 1;
    hit->translateCoordinatesFrom(event->win_x, event->win_y, this, event->win_x, event->win_y);
    FXLiveRef<FXWindow> alive(hit);
    // While the bar held the grab the clicked window got no enter event of its own, so one is sent
    // before the press. That handler may delete the window, hence the check in between.
    hit->handle(this, FXSEL(SEL_ENTER, 0), event);
    if (!alive.get()) return 1;
    return hit->handle(this, FXSEL(SEL_LEFTBUTTONPRESS, 0), event);
}

long FXMenubar::onButtonRelease(FXObject*, FXSelector, void* data) {
    auto* event = static_cast<FXEvent*>(data);
    // Null data makes a drag released outside close the open pane but leave its title lit; with no
    // pane open, the title goes dark.
    if (event && event->moved) handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), nullptr);
    return 1;
}

// ------------------------------------------------------------------------ switching and closing

long FXMenubar::onCmdPost(FXObject* sender, FXSelector, void* data) {
    auto* s = dynamic_cast<FXMenuTitle*>(sender);
    long r = 0;
    FXMenuTitle* c = current.get();
    if (s && s != c) {
        // Posting with data only asks the new title whether it can open. The old title is not
        // disturbed by a switching request until the answer is yes.
        r = s->handle(this, FXSEL(SEL_COMMAND, ID_POST), withData);
        FXbool keyboard = FALSE;
        long unposted = 0;
        FXbool skip = FALSE;
        if (c) {
            if (data && !r) {
                skip = TRUE;
            } else {
                // Read before the unpost, because a title that goes dark lets go of the keyboard,
                // and the new title must take it over to stay in menu mode.
                keyboard = c->grabbedKeyboard();
                unposted = c->handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), nullptr);
            }
        }
        if (!skip && r) {
            // With one pane open, moving to a neighbour gives unposted = 1 and opens the
            // neighbour's pane. With the old title merely lit it is 0, and the neighbour is only
            // highlighted, taking the keyboard if the old one had it.
            if (data && unposted) {
                // A menu was open: the old title only closed its pane and is still lit; it goes
                // dark before the new title opens, so that one title only is highlighted and
                // the new one keeps the keyboard it takes.
                if (c && c->isActive()) c->handle(this, FXSEL(SEL_DEACTIVATE, 0), nullptr);
                r = s->handle(this, FXSEL(SEL_COMMAND, ID_POST), nullptr);
                if (r) current = FXLiveRef<FXMenuTitle>(s);
            } else {
                current = FXLiveRef<FXMenuTitle>(s);
                if (data) {
                    s->handle(this, FXSEL(SEL_ACTIVATE, 0), keyboard ? withData : nullptr);
                    checkGrab();
                }
            }
        }
    }
    // Also reached when the sender is already current, as when a lit title opens its own pane, so
    // the shell learns of that as well.
    if (data)
        if (FXWindow* shell = getShell()) shell->setPopupOpen(TRUE);
    return r;
}

long FXMenubar::onCmdUnpost(FXObject*, FXSelector, void* data) {
    FXMenuTitle* c = current.get();
    if (!c) return 1;
    FXLiveRef<FXMenubar> self(this);
    c->handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), data);
    if (!self.get()) return 1;
    // The title is forgotten only once it is dark. After null data closed just its pane it stays
    // current, and the arrow keys still have a place to start from.
    if (FXMenuTitle* still = current.get())
        if (!still->isActive()) current = FXLiveRef<FXMenuTitle>();
    // Out of the menus, the pointer goes back to whoever had it.
    if (!activeCurrent() && grabbed()) ungrab();
    if (FXWindow* shell = getShell()) shell->setPopupOpen(FALSE);
    // An Alt press closes an open menu at once (the pane does it); its release, which comes to
    // the bar's hot key once the title has let go of the keyboard, must not light the bar again.
    const FXEvent& event = getApp()->getEvent();
    if (!activeCurrent() && event.type == SEL_KEYPRESS && isAltKey(event.code)) altClosedMenus = TRUE;
    return 1;
}

// --------------------------------------------------------------------------------- menu mode

FXbool FXMenubar::offerSwitch(FXWindow* from, FXbool forward) {
    for (FXWindow* w = from; w; w = forward ? w->getNext() : w->getPrev()) {
        if (!w->isEnabled()) continue;
        // Each window is passed as the sender of its own request. onCmdPost returns 0 for one that
        // is not a title and for the current title, so the walk passes over separators and the
        // like.
        if (handle(w, FXSEL(SEL_COMMAND, ID_POST), withData)) return TRUE;
    }
    return FALSE;
}

long FXMenubar::onFocusNext(FXObject*, FXSelector, void*) {
    FXMenuTitle* c = current.get();
    if (!c) return 0;
    // The second walk wraps around. With titles A, B, C and C current, the first finds nothing and
    // the second takes A. With a single title both fail and the result is 0.
    return (offerSwitch(c->getNext(), TRUE) || offerSwitch(getFirst(), TRUE)) ? 1 : 0;
}

long FXMenubar::onFocusPrev(FXObject*, FXSelector, void*) {
    FXMenuTitle* c = current.get();
    if (!c) return 0;
    return (offerSwitch(c->getPrev(), FALSE) || offerSwitch(getLast(), FALSE)) ? 1 : 0;
}

long FXMenubar::onHotKeyPress(FXObject*, FXSelector, void*) {
    // A new key press starts afresh, so a mark left by an earlier Alt press cannot swallow this
    // key's release. Returning 0 leaves the press itself unhandled.
    altClosedMenus = FALSE;
    return 0;
}

long FXMenubar::onHotKeyRelease(FXObject*, FXSelector, void* data) {
    if (!isEnabled()) return 0;
    auto* event = static_cast<FXEvent*>(data);
    if (!event) return 0;
    // The mark is copied and cleared before any decision, so it counts for one release at most,
    // even if that release is of F10.
    FXbool closedByThisKey = altClosedMenus;
    altClosedMenus = FALSE;
    if (isAltKey(event->code)) {
        if (closedByThisKey) return 1;
        // Alt released after another key was pressed with it is not menu mode.
        if (!(event->state & MODIFIERTAPMASK)) return 0;
    }
    // The same key works as a toggle: it leaves the menus if a title is lit, and otherwise lights
    // the first enabled title that agrees to be posted.
    if (activeCurrent()) {
        handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), withData);
        return 1;
    }
    flags &= ~FLAG_ACTIVE;
    current = FXLiveRef<FXMenuTitle>();
    for (FXWindow* w = getFirst(); w; w = w->getNext()) {
        auto* title = dynamic_cast<FXMenuTitle*>(w);
        if (!title || !w->isEnabled() || !w->handle(this, FXSEL(SEL_COMMAND, ID_POST), withData)) continue;
        current = FXLiveRef<FXMenuTitle>(title);
        // Data makes the title grab the keyboard without opening its pane, so arrows and letters
        // go to it from here on.
        title->handle(this, FXSEL(SEL_ACTIVATE, 0), withData);
        checkGrab();
        break;
    }
    return 1;
}
