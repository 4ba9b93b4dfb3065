/*
 * Opens and closes a submenu from an entry of its parent pane, driven by pointer, timer and keys.
 * Openings go through the ID_POST message to onCmdPost, which places the submenu at the entry's
 * right edge. onEnter starts the timer and activates the entry, onCascadeTimer posts if the entry
 * is still active, and onDeactivate unposts. The submenu is held by a live reference, because it
 * can be deleted while other handlers run. Opening, closing, leaving and tearing down each cancel
 * the pending timer, so at most one is outstanding.
 */
#include "toolkit/FXMenuCascade.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXComposite.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXPopup.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxmenukeys.h"

using namespace fxmenukeys;

FXDEFMAP(FXMenuCascade) FXMenuCascadeMap[] = {
    FXMAPFUNC(SEL_ENTER, 0, FXMenuCascade::onEnter),
    FXMAPFUNC(SEL_LEAVE, 0, FXMenuCascade::onLeave),
    FXMAPFUNC(SEL_ACTIVATE, 0, FXMenuCascade::onActivate),
    FXMAPFUNC(SEL_DEACTIVATE, 0, FXMenuCascade::onDeactivate),
    FXMAPFUNC(SEL_TIMEOUT, FXMenuCascade::ID_CASCADETIMER, FXMenuCascade::onCascadeTimer),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXMenuCascade::onButtonPress),
    FXMAPFUNC(SEL_MIDDLEBUTTONPRESS, 0, FXMenuCascade::onButtonPress),
    FXMAPFUNC(SEL_RIGHTBUTTONPRESS, 0, FXMenuCascade::onButtonPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXMenuCascade::onButtonRelease),
    FXMAPFUNC(SEL_MIDDLEBUTTONRELEASE, 0, FXMenuCascade::onButtonRelease),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, 0, FXMenuCascade::onButtonRelease),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXMenuCascade::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXMenuCascade::onKeyRelease),
    FXMAPFUNC(SEL_KEYPRESS, FXWindow::ID_HOTKEY, FXMenuCascade::onHotKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, FXWindow::ID_HOTKEY, FXMenuCascade::onHotKeyRelease),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_POST, FXMenuCascade::onCmdPost),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_UNPOST, FXMenuCascade::onCmdUnpost),
};
FXIMPLEMENT(FXMenuCascade, FXMenuCaption, FXMenuCascadeMap, ARRAYNUMBER(FXMenuCascadeMap))

FXMenuCascade::FXMenuCascade(FXComposite* p, const FXWString& text, FXIcon* ic, FXPopup* pup, FXuint opts)
    : FXMenuCaption(p, text, ic, opts), pane(pup) {
    flags |= FLAG_ENABLED;
    defaultCursor = getApp()->getDefaultCursor(DEF_MOVE_CURSOR);
}

FXMenuCascade::~FXMenuCascade() {
    // The timeout names this object as its receiver, so it has to be cancelled before the object
    // goes.
    stopTimer();
    FXPopup* sub = pane.get();
    if (!sub) return;
    if (options & MENU_OWNSPANE)
        delete sub;
    else if (sub->shown())
        // Nobody else would close a submenu whose entry is gone.
        sub->popdown();
    pane = FXLiveRef<FXPopup>();
}

void FXMenuCascade::stopTimer() {
    if (timer) timer = getApp()->removeTimeout(timer);
}

void FXMenuCascade::create() {
    FXMenuCaption::create();
    if (FXPopup* sub = pane.get()) sub->create();
}

void FXMenuCascade::detach() {
    stopTimer();
    FXMenuCaption::detach();
    if (FXPopup* sub = pane.get()) sub->detach();
}

void FXMenuCascade::destroy() {
    stopTimer();
    FXMenuCaption::destroy();
    // create and detach pass on to whatever submenu is set, but destroy only to an owned one,
    // since a submenu that is not owned may still be in use elsewhere.
    if (options & MENU_OWNSPANE)
        if (FXPopup* sub = pane.get()) sub->destroy();
}

FXPopup* FXMenuCascade::getMenu() const {
    return pane.get();
}

FXbool FXMenuCascade::contains(FXint parentx, FXint parenty) const {
    if (FXWindow::contains(parentx, parenty)) return TRUE;
    FXPopup* sub = pane.get();
    if (!sub || !sub->shown() || !getParent()) return FALSE;
    // The submenu is a child of the root window: its own containment takes root coordinates.
    FXint rx = 0, ry = 0;
    getParent()->translateCoordinatesTo(rx, ry, getRoot(), parentx, parenty);
    return sub->contains(rx, ry);
}

// ---------------------------------------------------------------------------------------------
// Painting

void FXMenuCascade::paint(FXDCWindow& dc, const FXRectangle& r) {
    const FXbool active = isActive();
    const FXint y = textBaseline();
    dc.setForeground(active ? selbackColor : backColor);
    dc.fillRectangle(r.x, r.y, r.w, r.h);
    FXint xx = 22;
    if (icon) {
        dc.drawIcon(icon, 3, (height - icon->getFrameHeight()) / 2);
        xx = textX();
    }
    drawLabel(dc, xx, y);
    if (active) {
        // The active entry is drawn again over the first pass, without the second text.
        dc.setForeground(selbackColor);
        dc.fillRectangle(1, 1, width - 2, height - 2);
        if (icon) {
            dc.drawIcon(icon, 3, (height - icon->getHeight()) / 2);
            if (icon->getWidth() + 5 > xx) xx = icon->getWidth() + 5;
        }
        if (!label.isEmpty()) {
            dc.setTextFont(font);
            dc.setForeground(isEnabled() ? seltextColor : shadowColor);
            dc.drawText(xx, y, label.text(), FXuint(label.length()));
            if (hotoff >= 0 && hotoff < label.length()) {
                const UChar* t = label.text();
                dc.fillRectangle(xx + 1 + font->getTextWidth(t, FXuint(hotoff)), y + 1,
                                 font->getTextWidth(t + hotoff, 1), 1);
            }
        }
    }
    dc.setForeground(active ? seltextColor : textColor);
    // With height 24 the arrow spans y 8 to 16 with its tip at 12, and x from width - 12 to width
    // - 6. That lies inside the 16 pixels getDefaultWidth keeps to the right of the label.
    const FXint l = (height - 8) / 2;
    const FXPoint arrow[3] = {{FXshort(width - 12), FXshort(l)},
                              {FXshort(width - 12), FXshort(l + 8)},
                              {FXshort(width - 6), FXshort(l + 4)}};
    dc.fillPolygon(arrow, 3);
}

// ---------------------------------------------------------------------------------------------
// Pointer

long FXMenuCascade::onEnter(FXObject* sender, FXSelector sel, void* data) {
    FXMenuCaption::onEnter(sender, sel, data);
    if (!isEnabled()) return 1;
    // A timer already running is kept, so entering again neither restarts the pause nor leaves a
    // second timeout behind.
    if (!timer) timer = getApp()->addTimeout(FXint(getApp()->getMenuPause()), this, ID_CASCADETIMER);
    FXWindow* pane_ = getParent();
    if (pane_) {
        // The previously active entry is deactivated first, which also closes its submenu if it is
        // a cascade. This entry is skipped: deactivating itself would close its own submenu when
        // the pointer comes back from there.
        FXWindow* active = pane_->findActiveChild();
        if (active && active != this) active->handle(this, FXSEL(SEL_DEACTIVATE, 0), nullptr);
    }
    handle(this, FXSEL(SEL_ACTIVATE, 0), nullptr);
    // The pane lets go of the pointer grab.
    if (pane_) pane_->handle(sender, sel, data);
    return 1;
}

long FXMenuCascade::onLeave(FXObject* sender, FXSelector sel, void* data) {
    FXMenuCaption::onLeave(sender, sel, data);
    stopTimer();
    // win_x and win_y are relative to this entry, while contains expects the parent's coordinates,
    // hence the added position: win_x 10 in an entry at xpos 2 is tested as 12. Without an event
    // there is no point to test, and the entry stays active.
    const FXEvent* event = static_cast<const FXEvent*>(data);
    if (!event) return 1;
    // Moving from the entry into its own submenu keeps it open.
    if (!contains(event->win_x + xpos, event->win_y + ypos)) handle(this, FXSEL(SEL_DEACTIVATE, 0), nullptr);
    return 1;
}

long FXMenuCascade::onActivate(FXObject*, FXSelector, void* data) {
    if (!data) setActive(TRUE);
    return 1;
}

long FXMenuCascade::onDeactivate(FXObject*, FXSelector, void*) {
    handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), nullptr);
    setActive(FALSE);
    return 1;
}

long FXMenuCascade::onCascadeTimer(FXObject*, FXSelector, void*) {
    // This timeout has fired, so its handle is dropped first. A stale one would make stopTimer
    // remove a timeout that is gone and keep onEnter from starting the next.
    timer = nullptr;
    if (isActive()) handle(this, FXSEL(SEL_COMMAND, ID_POST), nullptr);
    return 1;
}

long FXMenuCascade::onButtonPress(FXObject*, FXSelector, void*) {
    if (!isEnabled()) return 0;
    handle(this, FXSEL(SEL_COMMAND, ID_POST), nullptr);
    return 1;
}

// A plain click, with no movement between press and release, leaves the submenu open that
// onButtonPress posted. Only a release that ends a drag is passed to the parent.
long FXMenuCascade::onButtonRelease(FXObject*, FXSelector, void* data) {
    if (!isEnabled()) return 0;
    const FXEvent* event = static_cast<const FXEvent*>(data);
    // A release after dragging over the entry closes the whole menu.
    if (event && event->moved && getParent()) getParent()->handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), data);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Keys

long FXMenuCascade::onKeyPress(FXObject* sender, FXSelector sel, void* data) {
    if (!isEnabled()) return 0;
    const FXEvent* event = static_cast<const FXEvent*>(data);
    if (!event) return 0;
    // An open submenu is offered the key first, and this entry acts only on what the submenu
    // leaves unhandled.
    FXPopup* sub = pane.get();
    if (sub && sub->shown() && sub->handle(sender, sel, data)) return 1;
    // Handling the key may have closed or deleted the submenu, so the earlier pointer is not
    // reused.
    sub = pane.get();
    const FXbool open = sub && sub->shown();
    if (isLeft(event->code)) {
        if (!open) return 0;
        stopTimer();
        sub->popdown();
        return 1;
    }
    // The submenu is already open and did not want Right, so the key is reported as unhandled for
    // the caller to use.
    if (isRight(event->code) && open) return 0;
    if (isRight(event->code) || isReturn(event->code)) {
        handle(this, FXSEL(SEL_COMMAND, ID_POST), nullptr);
        // Posting can fail to show anything, for instance without a submenu, so the state is read
        // again before the focus moves into it.
        sub = pane.get();
        if (sub && sub->shown()) sub->handle(this, FXSEL(SEL_FOCUS_NEXT, 0), nullptr);
        return 1;
    }
    return 0;
}

long FXMenuCascade::onKeyRelease(FXObject* sender, FXSelector sel, void* data) {
    if (!isEnabled()) return 0;
    const FXEvent* event = static_cast<const FXEvent*>(data);
    if (!event) return 0;
    FXPopup* sub = pane.get();
    if (sub && sub->shown() && sub->handle(sender, sel, data)) return 1;
    // Releases of the keys that onKeyPress acts on are claimed here too, even when the matching
    // press was declined.
    return isLeft(event->code) || isRight(event->code) || isReturn(event->code) ? 1 : 0;
}

long FXMenuCascade::onHotKeyPress(FXObject*, FXSelector, void* data) {
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), data);
    if (isEnabled()) handle(this, FXSEL(SEL_COMMAND, ID_POST), nullptr);
    return 1;
}

long FXMenuCascade::onHotKeyRelease(FXObject*, FXSelector, void*) {
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Posting

long FXMenuCascade::onCmdPost(FXObject*, FXSelector, void* data) {
    // Non-null data is answered with 1 and opens nothing; the handlers in this class post with
    // null data.
    if (data) return 1;
    stopTimer();
    FXPopup* sub = pane.get();
    if (!sub || sub->shown()) return 1;
    FXint x = 0, y = 0;
    // The entry's top right corner becomes a root position: an entry 150 wide at root (100, 200)
    // opens its submenu at (250, 199), the one pixel coming off in the popup call.
    translateCoordinatesTo(x, y, getRoot(), width, 0);
    // The whole chain shares the first pane's grab owner. Outside a popup (not a supported
    // place) the submenu runs its own grabs.
    FXPopup* parentPopup = dynamic_cast<FXPopup*>(getParent());
    sub->popup(parentPopup ? parentPopup->getGrabOwner() : nullptr, x, y - 1, 0, 0);
    // An entry still active from an earlier showing is cleared, so that the submenu opens with
    // nothing highlighted.
    if (FXWindow* left = sub->findActiveChild()) left->handle(this, FXSEL(SEL_DEACTIVATE, 0), nullptr);
    return 1;
}

long FXMenuCascade::onCmdUnpost(FXObject*, FXSelector, void*) {
    stopTimer();
    FXPopup* sub = pane.get();
    if (sub && sub->shown()) sub->popdown();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Persistence

void FXMenuCascade::save(FXStream& store) const {
    FXMenuCaption::save(store);
    store.saveObject(pane.get());
}

void FXMenuCascade::load(FXStream& store) {
    FXMenuCaption::load(store);
    // The stream fills a plain pointer, which is then wrapped so that a later deletion of the
    // submenu is noticed. A null saved for a missing submenu comes back as no submenu.
    FXPopup* sub = nullptr;
    store.loadObject(sub);
    pane = FXLiveRef<FXPopup>(sub);
}
