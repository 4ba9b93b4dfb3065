/*
 * Links a top window with the frame around it: what happens to the frame or its content window is
 * passed to the top window as a message or call, and the frame finds that window through its owner
 * link. Either side may be torn down first. The frame calls frameGone only while the top window
 * still points to it, and FXTopWindow::destroy clears that pointer before deleting the frame, so
 * the two teardowns do not call each other in a circle.
 */
#include "toolkit/FXTopMDIChild.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXTopWindow.h"

#include "gr/window.h"

#include <cstdint>

FXDEFMAP(FXTopMDIChild) FXTopMDIChildMap[] = {
    FXMAPFUNC(SEL_CLOSE, 0, FXTopMDIChild::onClose),
    FXMAPFUNC(SEL_CLOSEALL, 0, FXTopMDIChild::onCloseAll),
    FXMAPFUNC(SEL_RESTORE, 0, FXTopMDIChild::onRestore),
    FXMAPFUNC(SEL_MAXIMIZE, 0, FXMDIChild::onMaximize),
    FXMAPFUNC(SEL_MINIMIZE, 0, FXTopMDIChild::onMinimize),
    FXMAPFUNC(SEL_SELECTED, 0, FXTopMDIChild::onSelected),
    FXMAPFUNC(SEL_DESELECTED, 0, FXTopMDIChild::onDeselected),
};
FXIMPLEMENT(FXTopMDIChild, FXMDIChild, FXTopMDIChildMap, ARRAYNUMBER(FXTopMDIChildMap))

namespace {

// The action number itself travels in the message's pointer argument; there is no memory behind
// it, so a receiver must convert it back and never dereference it.
void* owner_state(FXuint action) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(action));
}

} // namespace

FXTopMDIChild::FXTopMDIChild(FXMDIClient* client, FXTopWindow* top, const FXWString& name, FXIcon* ic,
                             FXPopup* menu, FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXMDIChild(client, name, ic, menu, (opts & TOPWINDOW_DECOR_MASK) | MDI_TOPFRAME, x, y, w, h) {
    if (top) owner = top;
    flags &= ~FLAG_SHOWN;
}

FXTopMDIChild::~FXTopMDIChild() {
    // Deleted by anything but its top window's destroy: the top window must not keep a window
    // (or a modal loop) that lived inside this frame.
    if (FXTopWindow* top = getTopWindow(); top && top->getFrame() == this) top->frameGone(TRUE);
}

void FXTopMDIChild::destroy() {
    // FALSE says that this object lives on: the top window releases its graphics-layer window but
    // keeps its pointer to the frame, so its own destroy can still delete it. The destructor
    // passes TRUE, which makes the top window forget the pointer.
    if (FXTopWindow* top = getTopWindow(); top && top->getFrame() == this) top->frameGone(FALSE);
    FXMDIChild::destroy();
}

FXTopWindow* FXTopMDIChild::getTopWindow() const {
    // Null when there is no owner or the owner is not a top window, and also while create has the
    // link put aside. Callers must test it; a message that arrives during create then simply finds
    // no top window.
    return dynamic_cast<FXTopWindow*>(owner);
}

void FXTopMDIChild::create() {
    // The top window has no graphics-layer window yet, and a window whose owner is not created
    // cannot be made: the link is put aside meanwhile.
    FXWindow* top = owner;
    owner = nullptr;
    FXMDIChild::create();
    if (GrWindow* window = getGrWindow()) window->setShadow(true);
    if (FXIcon* appIcon = getApp()->getAppIcon()) setIcon(appIcon);
    owner = top;
}

void FXTopMDIChild::setFocus() {
    if (FXTopWindow* top = getTopWindow()) top->setFocus();
}

void FXTopMDIChild::killFocus() {
    if (FXTopWindow* top = getTopWindow()) top->killFocus();
}

void FXTopMDIChild::raise() {
    FXTopWindow* top = getTopWindow();
    GrWindow* self = getGrWindow();
    if (self) {
        // Only the frames of the top window's own windows above this one: it stays where it is.
        FXbool onlyOwn = TRUE;
        // Walks the siblings above this frame and stops at the first that is not a frame of a
        // window owned from inside this top window. With only its own dialog above, the frame
        // stays put; with another application window above as well, it is raised. The cast needs
        // each sibling's owner to be an FXWindow or null.
        for (GrWindow* above = self->previous; above && onlyOwn; above = above->previous) {
            auto* other = dynamic_cast<FXTopMDIChild*>(static_cast<FXWindow*>(above->owner));
            FXTopWindow* otherTop = other ? other->getTopWindow() : nullptr;
            onlyOwn = otherTop && top && otherTop->getOwner() && otherTop->getOwner()->getShell() == top;
        }
        if (onlyOwn) return;
    }
    FXWindow::raise();
    // Sent after the frame's own raise, and not at all when the frame stayed where it was.
    if (top) top->handle(this, FXSEL(SEL_COMMAND, FXWindow::ID_OWNERSTATE), owner_state(FXShell::OWNER_RAISE));
}

void FXTopMDIChild::setNormalPlacement(FXint x, FXint y, FXint w, FXint h) {
    // Only the remembered rectangle changes; the frame is not moved or resized here.
    normalX = x;
    normalY = y;
    normalWidth = w;
    normalHeight = h;
}

long FXTopMDIChild::onClose(FXObject*, FXSelector, void*) {
    // Closing is the top window's to decide; the frame goes with the top window's destroy.
    if (FXTopWindow* top = getTopWindow()) top->handle(top, FXSEL(SEL_CLOSE, 0), nullptr);
    // No member is touched after the message: a target that handles the close may destroy the top
    // window, and this frame with it.
    return 0;
}

long FXTopMDIChild::onCloseAll(FXObject*, FXSelector, void*) {
    // Answers without calling the base class or the top window, so a close-all sent to the frame
    // does not close the top window.
    return 0;
}

long FXTopMDIChild::onMinimize(FXObject*, FXSelector, void*) {
    if (FXTopWindow* top = getTopWindow())
        top->handle(this, FXSEL(SEL_COMMAND, FXWindow::ID_OWNERSTATE), owner_state(FXShell::OWNER_HIDE));
    return 0;
}

long FXTopMDIChild::onRestore(FXObject*, FXSelector, void*) {
    if (FXTopWindow* top = getTopWindow())
        top->handle(this, FXSEL(SEL_COMMAND, FXWindow::ID_OWNERSTATE), owner_state(FXShell::OWNER_SHOW));
    return 0;
}

long FXTopMDIChild::onSelected(FXObject* sender, FXSelector sel, void* data) {
    FXTopWindow* top = getTopWindow();
    // The notice goes out only while FXTopWindow::setPopupOpen has set the flag; the base class
    // handles the selection in either case.
    if (top && (top->getFlags() & FLAG_POPUPOPEN))
        top->handle(this, FXSEL(SEL_COMMAND, FXWindow::ID_OWNERSTATE), owner_state(FXShell::OWNER_SELECTED));
    return FXMDIChild::onSelected(sender, sel, data);
}

long FXTopMDIChild::onDeselected(FXObject* sender, FXSelector sel, void* data) {
    FXTopWindow* top = getTopWindow();
    if (top && (top->getFlags() & FLAG_POPUPOPEN)) {
        // The top window's own popup takes over: the frame stays selected.
        auto* next = static_cast<FXWindow*>(data);
        // The data must be the window selected next, or null. 0x400000 is the bit FXToolbarShell.h
        // names FLAG_POPUPWINDOW. Comparing the shell of the popup's owner also accepts a popup
        // owned by a control deep inside the top window. Returning here skips the base class,
        // which would deselect the frame.
        if (next && (next->getFlags() & 0x400000) && next->getOwner() && next->getOwner()->getShell() == top)
            return 0;
        top->handle(this, FXSEL(SEL_COMMAND, FXWindow::ID_OWNERSTATE), owner_state(FXShell::OWNER_DESELECTED));
    }
    return FXMDIChild::onDeselected(sender, sel, data);
}

// ------------------------------------------------------------------------- the content window

FXDEFMAP(FXDummyContentWindow) FXDummyContentWindowMap[] = {
    FXMAPFUNC(SEL_FOCUSIN, 0, FXDummyContentWindow::onFocusIn),
    FXMAPFUNC(SEL_FOCUSOUT, 0, FXDummyContentWindow::onFocusOut),
};
FXIMPLEMENT(FXDummyContentWindow, FXWindow, FXDummyContentWindowMap, ARRAYNUMBER(FXDummyContentWindowMap))

FXDummyContentWindow::FXDummyContentWindow(FXComposite* p, FXTopWindow* top)
    : FXWindow(p, 0, 0, 0, 0, 0), topWindow(top) {
    flags |= FLAG_ENABLED | FLAG_DEFAULT;
}

FXDummyContentWindow::~FXDummyContentWindow() {
    // The window's own destructor would release the graphics-layer window, which is the top
    // window's.
    FXDummyContentWindow::destroy();
}

void FXDummyContentWindow::destroy() {
    dropGrabs();
    // With the handle cleared, the base destructor has no graphics-layer window left to release.
    xid = nullptr;
}

long FXDummyContentWindow::onFocusIn(FXObject* sender, FXSelector sel, void* data) {
    FXWindow::onFocusIn(sender, sel, data);
    if (topWindow) topWindow->handle(topWindow, FXSEL(SEL_FOCUSIN, 0), nullptr);
    return 0;
}

long FXDummyContentWindow::onFocusOut(FXObject* sender, FXSelector sel, void* data) {
    // Reverse of onFocusIn, where the content window's own handling comes first.
    if (topWindow) topWindow->handle(topWindow, FXSEL(SEL_FOCUSOUT, 0), nullptr);
    FXWindow::onFocusOut(sender, sel, data);
    return 0;
}
