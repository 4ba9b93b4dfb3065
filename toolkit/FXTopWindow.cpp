/*
 * Puts a shell on the desktop by building a frame with an empty content window and taking over the
 * content's graphics-layer window as its own. The window's position and size are those of the
 * content area, and the frame fits itself around them; before create, the geometry calls only
 * store numbers. Focus, icons, title and minimising are passed to the frame when there is one.
 * Teardown starts in destroy when the window goes first and in frameGone when the frame does; both
 * release this window's graphics-layer windows before the frame's.
 */
#include "toolkit/FXTopWindow.h"

#include "toolkit/FXAccelTable.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXMDIMenu.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXVisual.h"
#include "toolkit/FXTopMDIChild.h"
#include "toolkit/fxutils.h"

#include "gr/window.h"

#include <vector>

FXDEFMAP(FXTopWindow) FXTopWindowMap[] = {
    FXMAPFUNC(SEL_CLOSE, 0, FXTopWindow::onClose),
    FXMAPFUNC(SEL_FOCUS_UP, 0, FXTopWindow::onFocusUp),
    FXMAPFUNC(SEL_FOCUS_DOWN, 0, FXTopWindow::onFocusDown),
    FXMAPFUNC(SEL_FOCUS_LEFT, 0, FXTopWindow::onFocusLeft),
    FXMAPFUNC(SEL_FOCUS_RIGHT, 0, FXTopWindow::onFocusRight),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETSTRINGVALUE, FXTopWindow::onCmdSetStringValue),
    FXMAPFUNC(SEL_COMMAND, FXTopWindow::ID_ICONIFY, FXTopWindow::onCmdIconify),
    FXMAPFUNC(SEL_COMMAND, FXTopWindow::ID_DEICONIFY, FXTopWindow::onCmdDeiconify),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_QUERY_MENU, FXTopWindow::onCmdQueryMenu),
    FXMAPFUNC(SEL_KEYPRESS, FXWindow::ID_HOTKEY, FXTopWindow::onHotKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, FXWindow::ID_HOTKEY, FXTopWindow::onHotKeyRelease),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXTopWindow::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXTopWindow::onKeyRelease),
};
FXIMPLEMENT_ABSTRACT(FXTopWindow, FXShell, FXTopWindowMap, ARRAYNUMBER(FXTopWindowMap))

namespace {

// Alt+space opens the window menu of every top window; the Menu key that of owned ones.
constexpr FXHotKey HOTKEY_ALT_SPACE = 0x80020;
constexpr FXHotKey HOTKEY_MENU = 0xFF67;
constexpr FXuint KEY_F4 = 0xFFC1;
constexpr FXuint DECORATION_CLOSE = 0x100000;

} // namespace

FXTopWindow::FXTopWindow(FXApp* a, const FXWString& name, FXIcon* ic, FXIcon* mi, FXuint opts, FXint x, FXint y,
                         FXint w, FXint h, FXint pl, FXint pr, FXint pt, FXint pb, FXint hs, FXint vs)
    : FXShell(a, opts, x, y, w, h) {
    init(name, ic, mi, pl, pr, pt, pb, hs, vs);
}

FXTopWindow::FXTopWindow(FXWindow* own, const FXWString& name, FXIcon* ic, FXIcon* mi, FXuint opts, FXint x,
                         FXint y, FXint w, FXint h, FXint pl, FXint pr, FXint pt, FXint pb, FXint hs, FXint vs)
    : FXShell(own, opts, x, y, w, h) {
    init(name, ic, mi, pl, pr, pt, pb, hs, vs);
    addHotKey(HOTKEY_MENU);
}

void FXTopWindow::init(const FXWString& name, FXIcon* ic, FXIcon* mi, FXint pl, FXint pr, FXint pt, FXint pb,
                       FXint hs, FXint vs) {
    title = name;
    icon = ic;
    miniIcon = mi;
    padLeft = pl;
    padRight = pr;
    padTop = pt;
    padBottom = pb;
    hSpacing = hs;
    vSpacing = vs;
    accelTable = new FXAccelTable;
    addHotKey(HOTKEY_ALT_SPACE);
    // NONE means that no placement is waiting; showPlaced tests this state before it places the
    // window or applies a saved rectangle.
    savedPlacement = FXWindowPlacement{FXWindowPlacement::NONE, FXshort(xpos), FXshort(ypos), FXshort(width),
                                       FXshort(height)};
}

FXTopWindow::~FXTopWindow() {
    // A window that goes while it is on the screen takes its frame with it: the frame would
    // otherwise keep a graphics-layer window and an owner that are gone.
    endModalLoop();
    // The frame is tested as well because it can outlive this window's graphics-layer window:
    // frameGone(FALSE) releases that window and keeps the frame.
    if (id() || frame) FXTopWindow::destroy();
    icon = nullptr;
    miniIcon = nullptr;
}

// May be null. recalcDesktop then does nothing, while create treats it as an error.
FXMDIClient* FXTopWindow::desktop() const {
    return getApp()->getRootMDIClient();
}

void FXTopWindow::recalcDesktop() const {
    if (FXWindow* d = desktop()) d->recalc();
}

void FXTopWindow::endModalLoop() {
    FXApp* a = getApp();
    // Only a loop running for this very window is stopped, and its result is 0.
    if (a && a->isModalRunning(this)) a->stopModal(this, 0);
}

// ------------------------------------------------------------------------------------ lifecycle

void FXTopWindow::create() {
    // A repeated create skips building the frame but still runs the steps after this block.
    if (!id()) {
        // Comes first because the frame below is built and placed from the window's rectangle.
        restoreGeometry();
        FXMDIClient* client = desktop();
        if (!client) fxerror("%s::create: there is no desktop to show the window on.\n", getClassName());
        FXPopup* menu = getWindowMenu(getRoot(), client);
        frame = new FXTopMDIChild(client, this, title, miniIcon, nullptr, options, xpos, ypos, width, height);
        content = new FXDummyContentWindow(frame, this);
        frame->setWindowMenu(menu);
        frame->create();
        // The frame goes round the window's rectangle: the content area is the window, whatever
        // the border and title take (also when the window is created again after a destroy).
        frame->positionForContent(xpos, ypos, width, height);
        // From here on the content area's exposes, input and configure reports are this window's.
        xid = content->id();
        // The content window and this one now hold the same graphics-layer window. This one
        // releases it; FXDummyContentWindow::destroy merely forgets it.
        if (GrWindow* window = getGrWindow()) window->owner = this;
        if (visual) visual->create();
        createCursors();
    }
    FXShell::create();
    // The frame casts the shadow.
    if (GrWindow* window = getGrWindow()) window->setShadow(false);
    if (icon) icon->create();
    if (miniIcon) miniIcon->create();
    // An empty title is not passed on; the frame was already given the title when it was
    // constructed.
    if (!title.isEmpty() && frame) frame->setTitle(title);
    updateTitleButtons(createX, createY);
    if (icon && frame) frame->setIcon(icon);
    // Shown before it was created: the new frame appears with it.
    if (shown() && frame && !frame->shown()) frame->show();
}

void FXTopWindow::detach() {
    FXComposite::detach();
    if (icon) icon->detach();
    if (miniIcon) miniIcon->detach();
}

void FXTopWindow::releaseWindows() {
    // The graphics layer's notice of each window it destroys hides that window; the children
    // shown now are shown again when the window is created again (a dialog executed twice).
    std::vector<FXWindow*> shownChildren;
    // Visits every descendant, parents before children, and also looks inside hidden windows. For
    // children A (with A1 and A2) and B the order is A, A1, A2, B. The list must be complete
    // before the destroy below, which clears the shown state it records.
    for (FXWindow* w = getFirst(); w;) {
        if (w->shown()) shownChildren.push_back(w);
        if (w->getFirst()) {
            w = w->getFirst();
            continue;
        }
        // Climbs until a window with a next sibling is found; reaching this window ends the walk.
        while (w != this && !w->getNext())
            w = w->getParent();
        w = w == this ? nullptr : w->getNext();
    }
    FXComposite::destroy();
    for (FXWindow* w : shownChildren)
        w->show();
}

void FXTopWindow::destroy() {
    if (!id()) {
        // Only a frame left over (its window's graphics-layer window already gone) is deleted.
        if (!frame) return;
    } else {
        releaseWindows();
    }
    // The members are cleared before the frame is deleted. The frame's destroy and destructor
    // compare getFrame() with themselves, so they find no match and do not call frameGone back
    // into this half-finished teardown.
    FXTopMDIChild* gone = frame;
    frame = nullptr;
    content = nullptr;
    if (gone) {
        FXPopup* menu = gone->getWindowMenu();
        // The application's menu is shared by the top windows and must survive. Any other menu
        // belongs to this window and is deleted here, once the frame has let go of it.
        if (menu && menu != getApp()->getWindowMenu()) {
            gone->setWindowMenu(nullptr);
            menu->destroy();
            delete menu;
        }
        // The frame deletes itself and its content window.
        gone->handle(this, FXSEL(SEL_DELETE, 0), nullptr);
    }
    recalcDesktop();
}

// Called by the frame when it goes first: with TRUE from its destructor, with FALSE from its
// destroy. After FALSE the frame object still exists, so the pointer is kept and a later destroy
// deletes it.
void FXTopWindow::frameGone(FXbool deleted) {
    // Whatever closed the frame, the window's modal loop ends as a cancel would end it.
    endModalLoop();
    // The flag is cleared directly because hide would send messages to a frame that is going away.
    // For the same reason the active window is reset without killFocus.
    flags &= ~FLAG_SHOWN;
    if (getApp()->getActiveWindow() == this) getApp()->setActiveWindow(nullptr);
    if (deleted) {
        frame = nullptr;
        content = nullptr;
    }
    // The graphics-layer window is a child of the frame's and must go before it.
    if (id()) releaseWindows();
}

// ------------------------------------------------------------------------------------- geometry

void FXTopWindow::move(FXint x, FXint y) {
    if (x == xpos && y == ypos) return;
    xpos = x;
    ypos = y;
    // Before create the new position is only stored; create then places the frame by it. The
    // coordinates are the content area's, and the frame works out its own corner from them.
    if (id() && frame) {
        frame->moveForContent(x, y);
        recalcDesktop();
    }
}

void FXTopWindow::resize(FXint w, FXint h) {
    // An unchanged size still goes through while the window is marked dirty, so that an
    // outstanding layout is done.
    if (w == width && h == height && !(flags & FLAG_DIRTY)) return;
    // The stored size is at least 1 by 1: resize(0, -5) gives width 1 and height 1.
    width = w > 1 ? w : 1;
    height = h > 1 ? h : 1;
    if (id() && frame) {
        frame->resizeForContent(w, h);
        recalcDesktop();
        update();
        // A window only 1 pixel wide is not laid out.
        if (width > 1 && height > 0) layout();
    }
}

void FXTopWindow::position(FXint x, FXint y, FXint w, FXint h) {
    // Compared before the members are overwritten; afterwards a change of size could no longer be
    // told from a mere move, which needs no layout.
    const FXbool resized = w != width || h != height;
    if (x == xpos && y == ypos && !resized && !(flags & FLAG_DIRTY)) return;
    xpos = x;
    ypos = y;
    width = w > 1 ? w : 1;
    height = h > 1 ? h : 1;
    if (id() && frame) {
        frame->positionForContent(x, y, w, h);
        recalcDesktop();
        if (resized && width > 1 && height > 0) layout();
    }
}

void FXTopWindow::raise() {
    if (frame) frame->raise();
}

void FXTopWindow::lower() {
    if (frame) frame->lower();
}

// ------------------------------------------------------------------------------- showing, state

void FXTopWindow::show() {
    showPlaced(PLACEMENT_NONE);
}

void FXTopWindow::showPlaced(FXuint placement) {
    // A saved placement wins over the requested one, which is used only when none is waiting.
    if (placement != PLACEMENT_NONE && savedPlacement.state == FXWindowPlacement::NONE) place(placement);
    if (!shown() && frame) {
        frame->show();
        setFocus();
    }
    // Showing the frame does not set this window's own flag, so shown() is still false on a first
    // show. The saved placement is applied here, before FXComposite::show sets the flag, and is
    // then used up, so a later hide and show keeps the window where the user left it.
    if (!shown() && savedPlacement.state != FXWindowPlacement::NONE) {
        setNormalPlacement(savedPlacement, TRUE);
        savedPlacement.state = FXWindowPlacement::NONE;
    }
    FXComposite::show();
    // A plain show does not raise the window; asking for a placement does.
    if (placement != PLACEMENT_NONE) raise();
}

void FXTopWindow::hide() {
    if (!shown()) return;
    // Focus is given up while the window still counts as shown and its frame is still visible, so
    // both get their SEL_FOCUSOUT before they disappear.
    killFocus();
    flags &= ~FLAG_SHOWN;
    if (id() && frame) {
        frame->hide();
        recalcDesktop();
    }
}

void FXTopWindow::iconify() {
    // Does nothing before create, and the request is not remembered.
    if (id() && frame) frame->handle(this, FXSEL(SEL_MINIMIZE, 0), nullptr);
}

void FXTopWindow::deiconify() {
    if (id() && frame) frame->handle(this, FXSEL(SEL_RESTORE, 0), nullptr);
}

FXbool FXTopWindow::isMaximized() const {
    return id() && frame ? frame->isTopMaximized() : FALSE;
}

FXbool FXTopWindow::isMinimized() const {
    return id() && frame ? frame->isMinimized() : FALSE;
}

// The flag is read by the frame: while it is set, FXTopMDIChild reports being selected and
// deselected to this window.
void FXTopWindow::setPopupOpen(FXbool flag) {
    if (flag)
        flags |= FLAG_POPUPOPEN;
    else
        flags &= ~FLAG_POPUPOPEN;
}

// ---------------------------------------------------------------------------------------- focus

void FXTopWindow::setFocus() {
    FXApp* a = getApp();
    FXWindow* active = a->getActiveWindow();
    // The previous window loses the focus while it is still the active one. If it is a top window,
    // its killFocus clears the active window, which is why this window is entered only afterwards.
    if (active && active != this) active->killFocus();
    a->setActiveWindow(this);
    // The frame is likewise sent a message below instead of a setFocus call:
    // FXTopMDIChild::setFocus calls this method, so the two would call each other without end.
    handle(this, FXSEL(SEL_FOCUSIN, 0), nullptr);
    // The frame shows the focus in its title bar and becomes the desktop's active child.
    if (id() && frame) frame->handle(this, FXSEL(SEL_FOCUSIN, 0), nullptr);
}

void FXTopWindow::killFocus() {
    FXApp* a = getApp();
    // Only the active window gives up the application's focus; hiding a window in the
    // background must not take it from the one the user works in.
    const FXbool wasActive = a->getActiveWindow() == this;
    if (wasActive) a->setActiveWindow(nullptr);
    // The messages go out even if this window was not the active one; only the application's
    // active window is protected by the test above.
    handle(this, FXSEL(SEL_FOCUSOUT, 0), nullptr);
    if (id() && frame) frame->handle(this, FXSEL(SEL_FOCUSOUT, 0), nullptr);
}

// ------------------------------------------------------------------------------ title and icons

void FXTopWindow::setTitle(const FXWString& name) {
    if (name == title) return;
    title = name;
    // An empty title is stored but not passed on, so the frame keeps the text it shows. Before
    // create the title is just stored.
    if (id() && frame && !title.isEmpty()) frame->setTitle(title);
}

void FXTopWindow::setIcon(FXIcon* ic) {
    if (icon == ic) return;
    icon = ic;
    // The icon must be created before the frame can draw it. A null icon is stored, but the frame
    // keeps the one it has.
    if (id() && frame && icon) {
        icon->create();
        frame->setIcon(icon);
    }
}

void FXTopWindow::setMiniIcon(FXIcon* ic) {
    if (miniIcon == ic) return;
    miniIcon = ic;
    if (id() && frame) {
        // The large icon is set first as the fallback, so removing the mini icon brings it back to
        // the title bar.
        if (icon) {
            icon->create();
            frame->setIcon(icon);
        }
        // The mini icon wins.
        if (miniIcon) frame->setIcon(miniIcon);
    }
}

void FXTopWindow::setDecorations(FXuint decorations) {
    // Only the bits inside the decoration mask are replaced. The frame is treated the same way, so
    // its other options, which differ from this window's, survive.
    FXuint opts = (options & ~TOPWINDOW_DECOR_MASK) | (decorations & TOPWINDOW_DECOR_MASK);
    if (opts == options) return;
    options = opts;
    if (frame) frame->setMDIOptions((frame->getOptions() & ~TOPWINDOW_DECOR_MASK) | (options & TOPWINDOW_DECOR_MASK));
}

void FXTopWindow::updateTitleButtons(FXint, FXint) {
    if (frame) frame->updateButtons();
}

// The first call makes the menu and hands it to the application; later calls return that same one.
// This sharing is why destroy compares a frame's menu with the application's before deleting it.
// The arguments are not used here.
FXPopup* FXTopWindow::getWindowMenu(FXWindow*, FXWindow*) {
    FXApp* a = getApp();
    FXPopup* menu = dynamic_cast<FXPopup*>(a->getWindowMenu());
    if (!menu) {
        menu = new FXMDIMenu(a->getRootWindow(), desktop());
        a->setWindowMenu(menu);
        if (a->getRootWindow()->isCreated()) menu->create();
    }
    return menu;
}

// ------------------------------------------------------------------------------------- messages

long FXTopWindow::onClose(FXObject*, FXSelector, void*) {
    // A nonzero answer means the target has dealt with the close. The method then returns without
    // touching a member, so the target may have deleted the window. Otherwise the window is only
    // hidden, not destroyed.
    if (target && target->handle(this, FXSEL(SEL_CLOSE, message), nullptr)) return 1;
    hide();
    return 1;
}

FXbool FXTopWindow::isCloseKey(const FXEvent* event) const {
    if (!event || FXuint(event->code) != KEY_F4) return FALSE;
    // Of Shift, Control and Alt exactly Alt must be down: Alt+Shift+F4 is refused, while state
    // bits outside these three, such as a lock key, do not matter. A window without the close
    // decoration does not take the key.
    return (event->state & (SHIFTMASK | CONTROLMASK | ALTMASK)) == ALTMASK && (options & DECORATION_CLOSE);
}

long FXTopWindow::onKeyPress(FXObject* sender, FXSelector sel, void* data) {
    // The shell's own handling comes first, so the close key acts only when nothing there has used
    // it.
    if (FXShell::onKeyPress(sender, sel, data)) return 1;
    if (!isCloseKey(static_cast<const FXEvent*>(data))) return 0;
    // As the frame's close button sends it.
    handle(this, FXSEL(SEL_CLOSE, 0), nullptr);
    return 1;
}

long FXTopWindow::onKeyRelease(FXObject* sender, FXSelector sel, void* data) {
    if (FXShell::onKeyRelease(sender, sel, data)) return 1;
    // The release is claimed under the same test as the press, though it closes nothing.
    return isCloseKey(static_cast<const FXEvent*>(data)) ? 1 : 0;
}

long FXTopWindow::onCmdSetStringValue(FXObject*, FXSelector, void* data) {
    // A missing text changes nothing.
    if (data) setTitle(*static_cast<const FXWString*>(data));
    return 1;
}

long FXTopWindow::onCmdIconify(FXObject*, FXSelector, void*) {
    iconify();
    return 1;
}

long FXTopWindow::onCmdDeiconify(FXObject*, FXSelector, void*) {
    deiconify();
    return 1;
}

long FXTopWindow::onCmdQueryMenu(FXObject* sender, FXSelector sel, void* data) {
    // The base class gets the first chance, except for a message from this window itself, such as
    // the one onHotKeyPress sends; that goes straight to the frame. Without a frame the answer is
    // 0.
    if (sender != this && FXComposite::onCmdQueryMenu(sender, sel, data)) return 1;
    return frame ? frame->handle(this, FXSEL(SEL_COMMAND, ID_QUERY_MENU), data) : 0;
}

long FXTopWindow::onHotKeyPress(FXObject*, FXSelector, void*) {
    // The null data tells that the menu was asked for by key, with no event to go with it.
    return handle(this, FXSEL(SEL_COMMAND, ID_QUERY_MENU), nullptr);
}

long FXTopWindow::onHotKeyRelease(FXObject*, FXSelector, void*) {
    return 1;
}

// ---------------------------------------------------------------------------------- persistence

void FXTopWindow::save(FXStream& store) const {
    // Frame and content are not stored, since create builds them anew. The paddings go top,
    // bottom, left, right, unlike the order of init's parameters; load must read them in exactly
    // this order.
    FXShell::save(store);
    store << title;
    store.saveObject(icon);
    store.saveObject(miniIcon);
    store << padTop << padBottom << padLeft << padRight << hSpacing << vSpacing;
}

void FXTopWindow::load(FXStream& store) {
    FXShell::load(store);
    store >> title;
    store.loadObject(icon);
    store.loadObject(miniIcon);
    // Loading fills the members only and passes nothing to a frame; create hands the title and
    // icons on.
    store >> padTop >> padBottom >> padLeft >> padRight >> hSpacing >> vSpacing;
}
