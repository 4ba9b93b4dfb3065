/*
 * Runs a two-state button, up or armed, in which mouse and keys share one transition, pressAt(). A
 * click brings its own root position; a key press asks the root window where the pointer is. The
 * pointer grab lasts from arming to picking, so motion and the second click arrive here wherever
 * they happen. FLAG_PRESSED belongs to the keys alone and pairs a key's release with its press.
 */
#include "toolkit/FXPicker.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXRootWindow.h"

FXDEFMAP(FXPicker) FXPickerMap[] = {
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXPicker::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXPicker::onLeftBtnRelease),
    FXMAPFUNC(SEL_MOTION, 0, FXPicker::onMotion),
    FXMAPFUNC(SEL_ENTER, 0, FXPicker::onEnter),
    FXMAPFUNC(SEL_LEAVE, 0, FXPicker::onLeave),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXPicker::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXPicker::onKeyRelease),
    FXMAPFUNC(SEL_KEYPRESS, FXWindow::ID_HOTKEY, FXPicker::onHotKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, FXWindow::ID_HOTKEY, FXPicker::onHotKeyRelease),
};
FXIMPLEMENT(FXPicker, FXButton, FXPickerMap, ARRAYNUMBER(FXPickerMap))

namespace {
// The root position as the target receives it: truncated to 16 bits each.
struct RootPoint {
    // An array, so that it can be passed as the message data. A coordinate of 40000 would arrive
    // as -25536.
    FXshort xy[2];
    RootPoint(FXint x, FXint y) : xy{FXshort(x), FXshort(y)} {}
    explicit RootPoint(const FXEvent* ev) : RootPoint(ev->root_x, ev->root_y) {}
};
} // namespace

FXPicker::FXPicker(FXComposite* p, const FXWString& text, FXIcon* ic, FXObject* tgt, FXSelector sel, FXuint opts,
                   FXint x, FXint y, FXint w, FXint h, FXint pl, FXint pr, FXint pt, FXint pb)
    : FXButton(p, text, ic, tgt, sel, opts, x, y, w, h, pl, pr, pt, pb) {
    setDragCursor(getApp()->getDefaultCursor(DEF_CROSSHAIR_CURSOR));
}

void FXPicker::pressAt(FXint rootX, FXint rootY) {
    // Grab, flag and state are all put back before the target is told, so its handler finds the
    // button released and may take a grab itself. FLAG_UPDATE stays off while the picker is armed.
    if (state == STATE_DOWN) {
        ungrab();
        flags |= FLAG_UPDATE;
        setState(STATE_UP);
        RootPoint at(rootX, rootY);
        notify(SEL_COMMAND, at.xy);
    } else {
        grab();
        setState(STATE_DOWN);
        flags &= ~FLAG_UPDATE;
    }
}

void FXPicker::pressAtPointer() {
    FXint x = 0, y = 0;
    FXuint buttons = 0;
    getApp()->getRootWindow()->getCursorPosition(x, y, buttons);
    pressAt(x, y);
}

long FXPicker::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    // Focus is asked for before the enabled test, so a disabled picker makes the request too.
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    flags &= ~FLAG_TIP;
    if (!isEnabled()) return 0;
    const auto* ev = static_cast<const FXEvent*>(ptr);
    if (ev)
        pressAt(ev->root_x, ev->root_y);
    else
        pressAtPointer();
    return 1;
}

// Replaces the button's own release handling: letting go after the first click must leave the
// picker armed.
long FXPicker::onLeftBtnRelease(FXObject*, FXSelector, void*) {
    return 0;
}

long FXPicker::onMotion(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    // Motion over a picker that is not armed is left unhandled.
    if (state != STATE_DOWN || !ptr) return 0;
    RootPoint at(static_cast<const FXEvent*>(ptr));
    notify(SEL_CHANGED, at.xy);
    return 1;
}

// The key goes down and up as a button's does (repeats while held count once); the press happens
// on the release, where the pointer stands then.
long FXPicker::onKeyPress(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    if (!isEnabled() || !isActivationKey(static_cast<const FXEvent*>(ptr))) return 0;
    flags |= FLAG_PRESSED;
    return 1;
}

long FXPicker::onKeyRelease(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled() || !isActivationKey(static_cast<const FXEvent*>(ptr))) return 0;
    // A release without a press seen here, as when the key went down in another window, is
    // consumed but picks nothing.
    if (!(flags & FLAG_PRESSED)) return 1;
    flags &= ~FLAG_PRESSED;
    pressAtPointer();
    return 1;
}

long FXPicker::onHotKeyPress(FXObject*, FXSelector, void*) {
    flags &= ~FLAG_TIP;
    // A disabled picker still consumes its hot key but records no press, so the release does
    // nothing.
    if (isEnabled()) flags |= FLAG_PRESSED;
    return 1;
}

long FXPicker::onHotKeyRelease(FXObject*, FXSelector, void*) {
    if (isEnabled() && (flags & FLAG_PRESSED)) {
        flags &= ~FLAG_PRESSED;
        pressAtPointer();
    }
    return 1;
}

long FXPicker::onEnter(FXObject* sender, FXSelector sel, void* ptr) {
    // Goes straight to FXWindow, past the button's handler, and leaves the state alone: an armed
    // picker has to stay down while the pointer is elsewhere. Only the toolbar style is redrawn on
    // crossing.
    FXWindow::onEnter(sender, sel, ptr);
    if (isEnabled() && (options & BUTTON_TOOLBAR)) update();
    return 1;
}

long FXPicker::onLeave(FXObject* sender, FXSelector sel, void* ptr) {
    FXWindow::onLeave(sender, sel, ptr);
    if (isEnabled() && (options & BUTTON_TOOLBAR)) update();
    return 1;
}
