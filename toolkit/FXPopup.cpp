#include "toolkit/FXPopup.h"

#include "toolkit/FXAccelTable.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/fxmenukeys.h"

using namespace fxmenukeys;

FXDEFMAP(FXPopup)
FXPopupMap[] = {
    FXMAPFUNC(SEL_UPDATE, 0, FXPopup::onUpdate),
    FXMAPFUNC(SEL_ENTER, 0, FXPopup::onEnter),
    FXMAPFUNC(SEL_LEAVE, 0, FXPopup::onLeave),
    FXMAPFUNC(SEL_MOTION, 0, FXPopup::onMotion),
    FXMAPFUNC(SEL_MAP, 0, FXPopup::onMap),
    FXMAPFUNC(SEL_FOCUS_NEXT, 0, FXPopup::onFocusNext),
    FXMAPFUNC(SEL_FOCUS_PREV, 0, FXPopup::onFocusPrev),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXPopup::onButtonPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXPopup::onButtonRelease),
    FXMAPFUNC(SEL_MIDDLEBUTTONPRESS, 0, FXPopup::onButtonPress),
    FXMAPFUNC(SEL_MIDDLEBUTTONRELEASE, 0, FXPopup::onButtonRelease),
    FXMAPFUNC(SEL_RIGHTBUTTONPRESS, 0, FXPopup::onButtonPress),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, 0, FXPopup::onButtonRelease),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXPopup::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXPopup::onKeyRelease),
    FXMAPFUNC(SEL_UNGRABBED, 0, FXPopup::onUngrabbed),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_UNPOST, FXPopup::onCmdUnpost),
    FXMAPFUNCS(SEL_COMMAND, FXWindow::ID_LAST, FXWindow::ID_LAST + 999, FXPopup::onCmdChoice),
};
FXIMPLEMENT(FXPopup, FXShell, FXPopupMap, ARRAYNUMBER(FXPopupMap))

namespace {

void* const questionData = reinterpret_cast<void*>(1);

} // namespace

FXPopup::FXPopup() = default;

FXPopup::FXPopup(FXWindow* owner, FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXShell(owner, opts, x, y, w, h), ownerRef(owner) {
    FXApp* a = getApp();
    // The second stock cursor: the hand shown while the popup holds the pointer.
    setDragCursor(a->getDefaultCursor(DEF_MOVE_CURSOR));
    flags |= FLAG_ENABLED | FLAG_POPUPWINDOW;
    baseColor = a->getBaseColor();
    hiliteColor = a->getHiliteColor();
    shadowColor = a->getShadowColor();
    borderColor = a->getShadowColor();
    border = fxframeborder(options & FRAME_MASK);
}

FXPopup::~FXPopup() {
    closeForGood();
}

void FXPopup::destroy() {
    closeForGood();
    FXShell::destroy();
}

void FXPopup::closeForGood() {
    if (!shown()) return;
    // The grab owner is told as for any close request, so that it lets go of its grabs and shows
    // itself released; a popup without one closes itself.
    if (FXWindow* g = grabOwner.get()) {
        g->handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), nullptr);
        // Whatever the owner did, this popup is going away: it must not stay up.
        if (shown()) popdown();
    } else {
        popdown();
        if (grabbedKeyboard()) ungrabKeyboard();
    }
}

void FXPopup::hide() {
    if (shown()) closeForGood();
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

FXWindow* FXPopup::getGrabOwner() {
    FXWindow* g = grabOwner.get();
    return g ? g : this;
}

void FXPopup::popup(FXWindow* grabto, FXint x, FXint y, FXint w, FXint h) {
    FXWindow* root = getRoot();
    const FXint rw = root ? root->getWidth() : 0;
    const FXint rh = root ? root->getHeight() : 0;
    grabOwner = FXLiveRef<FXWindow>(grabto);
    if ((options & POPUP_AUTOSIZE) || w <= 1) w = getDefaultWidth();
    if ((options & POPUP_AUTOSIZE) || h <= 1) h = getDefaultHeight(0);
    // Pushed back onto the screen, never flipped to the other side of the anchor.
    if (x + w > rw) x = rw - w;
    if (y + h > rh) y = rh - h;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    position(x, y, w, h);
    show();
    // The owner's shell comes up too, but under the popup: all windows share one stacking order
    // here, so the popup is raised last. A submenu opens over a menu that already brought the shell
    // up: raising the shell again would bury that menu under it.
    if (FXWindow* o = ownerRef.get())
        if (FXWindow* shell = o->getShell()) {
            shell->setPopupOpen(TRUE);
            if (!chainOpen(grabto)) shell->raise();
        }
    raise();
    if (!grabto) {
        grab();
        grabKeyboard();
    }
}

FXbool FXPopup::chainOpen(FXWindow* grabto) const {
    if (!grabto) return FALSE;
    const FXWindow* root = getRoot();
    for (FXWindow* w = root ? root->getFirst() : nullptr; w; w = w->getNext()) {
        if (w == this || !w->shown()) continue;
        if (FXPopup* other = dynamic_cast<FXPopup*>(w))
            if (other->getGrabOwner() == grabto) return TRUE;
    }
    return FALSE;
}

void FXPopup::popdown() {
    if (!grabOwner.get()) ungrab();
    grabOwner = FXLiveRef<FXWindow>();
    // Nothing stays marked active in a closed popup.
    if (FXWindow* active = findActiveChild()) active->handle(this, FXSEL(SEL_DEACTIVATE, 0), nullptr);
    FXShell::hide();
    // Opening marks only the nearest shell; closing clears every shell up the owner chain.
    FXWindow* o = ownerRef.get();
    while (o) {
        FXWindow* shell = o->getShell();
        if (!shell) break;
        shell->setPopupOpen(FALSE);
        o = shell->getOwner();
    }
}

void FXPopup::unpost(void* data) {
    handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), data);
}

long FXPopup::onCmdUnpost(FXObject*, FXSelector, void* data) {
    FXLiveRef<FXPopup> self(this);
    if (FXWindow* g = grabOwner.get()) {
        // The grab owner closes the whole chain, this popup with it.
        g->handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), data);
    } else {
        popdown();
        if (grabbed()) ungrab();
        if (grabbedKeyboard()) ungrabKeyboard();
    }
    if (!self.get()) return 1;
    // Cascade entries close their submenus this way, recursively.
    for (FXWindow* child = getFirst(); child;) {
        FXLiveRef<FXWindow> next(child->getNext());
        child->handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), nullptr);
        if (!self.get()) return 1;
        child = next.get();
    }
    return 1;
}

long FXPopup::onCmdChoice(FXObject*, FXSelector, void*) {
    return 1;
}

long FXPopup::onUngrabbed(FXObject* sender, FXSelector sel, void* data) {
    FXShell::onUngrabbed(sender, sel, data);
    unpost(nullptr);
    return 1;
}

long FXPopup::onUpdate(FXObject* sender, FXSelector sel, void* data) {
    FXLiveRef<FXPopup> self(this);
    FXShell::onUpdate(sender, sel, data);
    if (!self.get()) return 1;
    // An open popup whose owner went away or out of sight closes, so that no grab or pressed look
    // stays behind for a window nobody can see.
    if (shown() && !anchorVisible()) unpost(nullptr);
    return 1;
}

FXbool FXPopup::anchorVisible() const {
    const FXWindow* o = ownerRef.get();
    if (!o) return FALSE;
    if (!o->shown() || (o->getFlags() & FLAG_ANCESTORHIDDEN)) return FALSE;
    const FXWindow* shell = o->getShell();
    if (shell && (!shell->shown() || (shell->getFlags() & FLAG_OWNERHIDDEN))) return FALSE;
    if (const FXWindow* g = grabOwner.get())
        if (!g->shown() || (g->getFlags() & FLAG_ANCESTORHIDDEN)) return FALSE;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Grab hand-over

long FXPopup::onEnter(FXObject* sender, FXSelector sel, void* data) {
    FXShell::onEnter(sender, sel, data);
    const FXEvent* event = static_cast<const FXEvent*>(data);
    FXWindow* g = getGrabOwner();
    if (event && event->code == 0 && g->grabbed()) g->ungrab();
    return 1;
}

long FXPopup::onLeave(FXObject* sender, FXSelector sel, void* data) {
    FXShell::onLeave(sender, sel, data);
    FXEvent* event = static_cast<FXEvent*>(data);
    if (!event || event->code != 0 || !shown()) return 1;
    FXWindow* g = getGrabOwner();
    if (g->grabbed()) return 1;
    if (g != this)
        g->handle(this, FXSEL(SEL_LEAVE, 0), event);
    else if (!contains(event->root_x, event->root_y))
        grab();
    return 1;
}

long FXPopup::onMotion(FXObject*, FXSelector, void* data) {
    const FXEvent* event = static_cast<const FXEvent*>(data);
    if (!event) return 1;
    FXWindow* g = getGrabOwner();
    if (contains(event->root_x, event->root_y)) {
        if (g->grabbed()) g->ungrab();
        return 1;
    }
    FXint px = event->root_x, py = event->root_y;
    if (FXWindow* gp = g->getParent())
        gp->translateCoordinatesFrom(px, py, getRoot(), event->root_x, event->root_y);
    // Moving over the window that opened the popup (a menu title) does not grab.
    if (!g->contains(px, py) && !g->grabbed()) g->grab();
    return 1;
}

long FXPopup::onMap(FXObject* sender, FXSelector sel, void* data) {
    FXShell::onMap(sender, sel, data);
    FXint x = 0, y = 0;
    FXuint buttons = 0;
    if (!getCursorPosition(x, y, buttons)) return 1;
    FXWindow* g = getGrabOwner();
    if (0 <= x && x < width && 0 <= y && y < height && g->grabbed()) g->ungrab();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Buttons

long FXPopup::onButtonPress(FXObject*, FXSelector, void* data) {
    FXLiveRef<FXPopup> self(this);
    unpost(questionData);
    FXEvent* event = static_cast<FXEvent*>(data);
    if (!event || !self.get()) return 1;
    // A click outside an open menu closes it and still reaches the window that was clicked.
    FXWindow* hit = getApp()->findWindowAt(event->root_x, event->root_y);
    if (!hit || hit == this) return 1;
    hit->translateCoordinatesFrom(event->win_x, event->win_y, getRoot(), event->root_x, event->root_y);
    FXLiveRef<FXWindow> alive(hit);
    hit->handle(this, FXSEL(SEL_ENTER, 0), event);
    if (!alive.get()) return 1;
    const FXuint type = (event->state & LEFTBUTTONMASK) ? SEL_LEFTBUTTONPRESS : SEL_RIGHTBUTTONPRESS;
    return hit->handle(this, FXSEL(type, 0), event);
}

long FXPopup::onButtonRelease(FXObject*, FXSelector, void* data) {
    const FXEvent* event = static_cast<const FXEvent*>(data);
    // The release of the click that opened the popup leaves it open.
    if (event && event->moved) unpost(nullptr);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Keys

namespace {

// Inside a popup a plain printable key works as Alt+key, which is how the entries' hot keys are
// entered in the pane's table.
void plainKeyAsAlt(FXEvent* event) {
    event->state |= ALTMASK;
    event->code = FXint(FXuint(event->code) & ~codeHighBit);
}

} // namespace

long FXPopup::onKeyPress(FXObject* sender, FXSelector sel, void* data) {
    FXEvent* event = static_cast<FXEvent*>(data);
    if (!event) return 0;
    const FXuint code = FXuint(event->code);
    if (code == Cancel || code == Alt_L || code == Alt_R) {
        unpost(questionData);
        event->state &= ~MODIFIERTAPMASK;
        return 1;
    }
    if (FXWindow* active = findActiveChild())
        if (active->handle(sender, sel, data)) return 1;
    if (isUp(event->code)) return handle(this, FXSEL(SEL_FOCUS_PREV, 0), questionData);
    if (isDown(event->code)) return handle(this, FXSEL(SEL_FOCUS_NEXT, 0), questionData);
    FXAccelTable* table = getAccelTable();
    if (!table) return 0;
    if (!(event->state & CONTROLMASK) && !event->text.isEmpty() && event->text.charAt(0) > 0x20)
        plainKeyAsAlt(event);
    return table->handle(sender, sel, data) ? 1 : 0;
}

long FXPopup::onKeyRelease(FXObject* sender, FXSelector sel, void* data) {
    FXEvent* event = static_cast<FXEvent*>(data);
    if (!event) return 0;
    if (FXWindow* active = findActiveChild())
        if (active->handle(sender, sel, data)) return 1;
    const FXuint code = FXuint(event->code);
    // Escape closes on its release, not its press.
    if (code == Escape || code == Cancel) {
        unpost(nullptr);
        return 1;
    }
    if (isUp(event->code) || isDown(event->code)) return 1;
    FXAccelTable* table = getAccelTable();
    if (!table) return 0;
    if (!(event->state & CONTROLMASK)) plainKeyAsAlt(event);
    return table->handle(sender, sel, data) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Keyboard navigation

long FXPopup::onFocusNext(FXObject*, FXSelector, void* data) {
    return moveActive(TRUE, data);
}

long FXPopup::onFocusPrev(FXObject*, FXSelector, void* data) {
    return moveActive(FALSE, data);
}

long FXPopup::moveActive(FXbool forward, void* data) {
    FXWindow* active = findActiveChild();
    auto step = [forward](FXWindow* w) { return forward ? w->getNext() : w->getPrev(); };
    // A hidden entry is passed over: the active mark must never rest where nobody sees it.
    auto accepts = [this](FXWindow* w) {
        return w->shown() && w->handle(this, FXSEL(SEL_ACTIVATE, 0), questionData) != 0;
    };
    FXWindow* found = nullptr;
    if (active)
        for (FXWindow* w = step(active); w && !found; w = step(w))
            if (accepts(w)) found = w;
    // Wraps round, and may come back to the active entry itself.
    if (!found)
        for (FXWindow* w = forward ? getFirst() : getLast(); w && !found; w = step(w))
            if (accepts(w)) found = w;
    if (!found) return 0;
    FXLiveRef<FXWindow> next(found);
    if (active) active->handle(this, FXSEL(SEL_DEACTIVATE, 0), data);
    if (FXWindow* n = next.get()) n->handle(this, FXSEL(SEL_ACTIVATE, 0), nullptr);
    return 1;
}
