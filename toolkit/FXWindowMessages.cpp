// The window's message map, and the handlers that forward a message to the target or carry out a
// command on the window itself.
#include "toolkit/FXWindow.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXStream.h"

#include <cstdint>

// clang-format off
FXDEFMAP(FXWindow) FXWindowMap[] = {
    FXMAPFUNC(SEL_UPDATE, 0, FXWindow::onUpdate),
    FXMAPFUNC(SEL_MOTION, 0, FXWindow::onMotion),
    FXMAPFUNC(SEL_CONFIGURE, 0, FXWindow::onConfigure),
    FXMAPFUNC(SEL_MOUSEWHEEL, 0, FXWindow::onMouseWheel),
    FXMAPFUNC(SEL_MAP, 0, FXWindow::onMap),
    FXMAPFUNC(SEL_UNMAP, 0, FXWindow::onUnmap),
    FXMAPFUNC(SEL_DRAGGED, 0, FXWindow::onDragged),
    FXMAPFUNC(SEL_ENTER, 0, FXWindow::onEnter),
    FXMAPFUNC(SEL_LEAVE, 0, FXWindow::onLeave),
    FXMAPFUNC(SEL_DESTROY, 0, FXWindow::onDestroy),
    FXMAPFUNC(SEL_FOCUSIN, 0, FXWindow::onFocusIn),
    FXMAPFUNC(SEL_FOCUSOUT, 0, FXWindow::onFocusOut),
    FXMAPFUNC(SEL_SELECTION_LOST, 0, FXWindow::onSelectionLost),
    FXMAPFUNC(SEL_SELECTION_GAINED, 0, FXWindow::onSelectionGained),
    FXMAPFUNC(SEL_SELECTION_REQUEST, 0, FXWindow::onSelectionRequest),
    FXMAPFUNC(SEL_CLIPBOARD_LOST, 0, FXWindow::onClipboardLost),
    FXMAPFUNC(SEL_CLIPBOARD_GAINED, 0, FXWindow::onClipboardGained),
    FXMAPFUNC(SEL_CLIPBOARD_REQUEST, 0, FXWindow::onClipboardRequest),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXWindow::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXWindow::onLeftBtnRelease),
    FXMAPFUNC(SEL_MIDDLEBUTTONPRESS, 0, FXWindow::onMiddleBtnPress),
    FXMAPFUNC(SEL_MIDDLEBUTTONRELEASE, 0, FXWindow::onMiddleBtnRelease),
    FXMAPFUNC(SEL_RIGHTBUTTONPRESS, 0, FXWindow::onRightBtnPress),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, 0, FXWindow::onRightBtnRelease),
    FXMAPFUNC(SEL_UNGRABBED, 0, FXWindow::onUngrabbed),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXWindow::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXWindow::onKeyRelease),
    FXMAPFUNC(SEL_DND_ENTER, 0, FXWindow::onDNDEnter),
    FXMAPFUNC(SEL_DND_LEAVE, 0, FXWindow::onDNDLeave),
    FXMAPFUNC(SEL_DND_DROP, 0, FXWindow::onDNDDrop),
    FXMAPFUNC(SEL_DND_MOTION, 0, FXWindow::onDNDMotion),
    FXMAPFUNC(SEL_DND_REQUEST, 0, FXWindow::onDNDRequest),
    FXMAPFUNC(SEL_FOCUS_SELF, 0, FXWindow::onFocusSelf),
    FXMAPFUNC(SEL_BEGINDRAG, 0, FXWindow::onBeginDrag),
    FXMAPFUNC(SEL_ENDDRAG, 0, FXWindow::onEndDrag),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_TOGGLESHOWN, FXWindow::onUpdToggleShown),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_DELETE, FXWindow::onUpdYes),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SHOW, FXWindow::onCmdShow),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_HIDE, FXWindow::onCmdHide),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_TOGGLESHOWN, FXWindow::onCmdToggleShown),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_RAISE, FXWindow::onCmdRaise),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_LOWER, FXWindow::onCmdLower),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_ENABLE, FXWindow::onCmdEnable),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_DISABLE, FXWindow::onCmdDisable),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_UPDATE, FXWindow::onCmdUpdate),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_DELETE, FXWindow::onCmdDelete),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_QUERY_MENU, FXWindow::onCmdQueryMenu),
    FXMAPFUNC(SEL_CHANGED, FXWindow::ID_CHANGES, FXWindow::onChanges),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_PARENTSHOWN, FXWindow::onCmdParentShown),
};
// clang-format on

FXIMPLEMENT(FXWindow, FXDrawable, FXWindowMap, ARRAYNUMBER(FXWindowMap))
FXLOADABLE(FXWindow)

long FXWindow::notify(FXuint type, void* data) {
    // The target receives the window's own message id in place of the one that arrived. Without a
    // target the answer is 0, the same as from a target that did not handle the event.
    return target ? target->handle(this, FXSEL(type, message), data) : 0;
}

namespace {
long handled(long answer) {
    // Reduces any non-zero answer to 1, so a target that returns 5 or -1 counts simply as having
    // handled the event.
    return answer ? 1 : 0;
}
} // namespace

// Motion ends here with 0 and the target is not told, unlike the wheel and key events, which go
// through notify.
long FXWindow::onMotion(FXObject*, FXSelector, void*) {
    return 0;
}

long FXWindow::onConfigure(FXObject*, FXSelector, void* ptr) {
    return handled(notify(SEL_CONFIGURE, ptr));
}

long FXWindow::onMouseWheel(FXObject*, FXSelector, void* ptr) {
    // A disabled window answers 0 without asking its target, so the event counts as unhandled. The
    // key handlers follow the same rule.
    return isEnabled() ? handled(notify(SEL_MOUSEWHEEL, ptr)) : 0;
}

long FXWindow::onMap(FXObject*, FXSelector, void* ptr) {
    return handled(notify(SEL_MAP, ptr));
}

long FXWindow::onUnmap(FXObject*, FXSelector, void* ptr) {
    // The grabs are dropped before the target hears of the unmapping, and also when there is no
    // target at all.
    dropGrabs();
    return handled(notify(SEL_UNMAP, ptr));
}

long FXWindow::onDragged(FXObject*, FXSelector, void* ptr) {
    return handled(notify(SEL_DRAGGED, ptr));
}

// Handles the loss of the native window, not of this object: the object stays, with no handle and
// marked neither shown nor focused. The target is not notified.
long FXWindow::onDestroy(FXObject*, FXSelector, void*) {
    dropGrabs();
    flags &= ~(FLAG_SHOWN | FLAG_FOCUSED);
    xid = nullptr;
    return 1;
}

long FXWindow::onSelectionLost(FXObject*, FXSelector, void* ptr) {
    // The target's answer is discarded and the event counts as handled either way. The other lost
    // and gained notices and onUngrabbed do the same, while the request handlers pass the answer
    // back, so a sender can learn that nobody served the request.
    notify(SEL_SELECTION_LOST, ptr);
    return 1;
}

long FXWindow::onSelectionGained(FXObject*, FXSelector, void* ptr) {
    notify(SEL_SELECTION_GAINED, ptr);
    return 1;
}

long FXWindow::onSelectionRequest(FXObject*, FXSelector, void* ptr) {
    return handled(notify(SEL_SELECTION_REQUEST, ptr));
}

long FXWindow::onClipboardLost(FXObject*, FXSelector, void* ptr) {
    notify(SEL_CLIPBOARD_LOST, ptr);
    return 1;
}

long FXWindow::onClipboardGained(FXObject*, FXSelector, void* ptr) {
    notify(SEL_CLIPBOARD_GAINED, ptr);
    return 1;
}

long FXWindow::onClipboardRequest(FXObject*, FXSelector, void* ptr) {
    return handled(notify(SEL_CLIPBOARD_REQUEST, ptr));
}

long FXWindow::onUngrabbed(FXObject*, FXSelector, void* ptr) {
    notify(SEL_UNGRABBED, ptr);
    return 1;
}

long FXWindow::onKeyPress(FXObject*, FXSelector, void* ptr) {
    return isEnabled() ? handled(notify(SEL_KEYPRESS, ptr)) : 0;
}

long FXWindow::onKeyRelease(FXObject*, FXSelector, void* ptr) {
    return isEnabled() ? handled(notify(SEL_KEYRELEASE, ptr)) : 0;
}

// The drag and drop handlers do not look at isEnabled(), so a disabled window still forwards these
// events to its target.
long FXWindow::onDNDEnter(FXObject*, FXSelector, void* ptr) {
    return handled(notify(SEL_DND_ENTER, ptr));
}

long FXWindow::onDNDLeave(FXObject*, FXSelector, void* ptr) {
    return handled(notify(SEL_DND_LEAVE, ptr));
}

long FXWindow::onDNDDrop(FXObject*, FXSelector, void* ptr) {
    return handled(notify(SEL_DND_DROP, ptr));
}

long FXWindow::onDNDMotion(FXObject*, FXSelector, void* ptr) {
    return handled(notify(SEL_DND_MOTION, ptr));
}

long FXWindow::onDNDRequest(FXObject*, FXSelector, void* ptr) {
    return handled(notify(SEL_DND_REQUEST, ptr));
}

long FXWindow::onBeginDrag(FXObject*, FXSelector, void* ptr) {
    return handled(notify(SEL_BEGINDRAG, ptr));
}

long FXWindow::onEndDrag(FXObject*, FXSelector, void* ptr) {
    return handled(notify(SEL_ENDDRAG, ptr));
}

long FXWindow::onUpdToggleShown(FXObject* sender, FXSelector, void*) {
    // Both commands go back to the sender, not to this window: a control bound to ID_TOGGLESHOWN
    // is enabled first and then given the window's shown state.
    sender->handle(this, FXSEL(SEL_COMMAND, ID_ENABLE), nullptr);
    // The value travels in the pointer itself, 1 for shown and 0 for not shown, so the receiver
    // must read it as a number and not dereference it.
    sender->handle(this, FXSEL(SEL_COMMAND, ID_SETVALUE),
                   reinterpret_cast<void*>(uintptr_t(shown() ? 1 : 0)));
    return 1;
}

long FXWindow::onUpdYes(FXObject* sender, FXSelector, void*) {
    sender->handle(this, FXSEL(SEL_COMMAND, ID_ENABLE), nullptr);
    // ID_SHOW is addressed to the sender: it asks the control bound to ID_DELETE to show itself
    // and leaves this window's visibility alone.
    sender->handle(this, FXSEL(SEL_COMMAND, ID_SHOW), nullptr);
    return 1;
}

long FXWindow::onCmdShow(FXObject*, FXSelector, void*) {
    // A window already shown is left alone, which spares a needless recalc(). onCmdHide has the
    // mirrored test, while onCmdToggleShown needs none because it always asks for the opposite
    // state.
    if (!shown()) {
        show();
        recalc();
    }
    return 1;
}

long FXWindow::onCmdHide(FXObject*, FXSelector, void*) {
    if (shown()) {
        hide();
        recalc();
    }
    return 1;
}

long FXWindow::onCmdToggleShown(FXObject*, FXSelector, void*) {
    if (shown())
        hide();
    else
        show();
    recalc();
    return 1;
}

long FXWindow::onCmdRaise(FXObject*, FXSelector, void*) {
    raise();
    return 1;
}

long FXWindow::onCmdLower(FXObject*, FXSelector, void*) {
    lower();
    return 1;
}

long FXWindow::onCmdEnable(FXObject*, FXSelector, void*) {
    enable();
    return 1;
}

long FXWindow::onCmdDisable(FXObject*, FXSelector, void*) {
    disable();
    return 1;
}

long FXWindow::onCmdUpdate(FXObject*, FXSelector, void*) {
    update();
    return 1;
}

long FXWindow::onCmdDelete(FXObject*, FXSelector, void*) {
    // The window must have been made with new, and no member may be touched after this line.
    // Returning 1 needs no object, but whoever dispatched the message must not use the window
    // again.
    delete this;
    return 1;
}

long FXWindow::onCmdQueryMenu(FXObject*, FXSelector, void*) {
    return 0;
}

long FXWindow::onChanges(FXObject*, FXSelector, void* ptr) {
    // The pointer carries a bit mask, not an address. Its bits join those still pending: 0x1
    // already there and 0x4 arriving leave 0x5, and a null pointer adds nothing.
    pendingChanges |= FXuint(reinterpret_cast<uintptr_t>(ptr));
    return 0;
}

long FXWindow::onCmdParentShown(FXObject*, FXSelector, void* ptr) {
    // Here ptr is only a yes or no, non-null meaning that the parent is shown. A window that is
    // not shown itself keeps its flag as it was, yet still answers 1.
    if (shown()) {
        if (ptr)
            flags &= ~FLAG_ANCESTORHIDDEN;
        else
            flags |= FLAG_ANCESTORHIDDEN;
    }
    return 1;
}
