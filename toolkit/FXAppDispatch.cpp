// Dispatch: each raw event of the display becomes a message to the window that should have it —
// the pointer grab or the window under the pointer for the mouse, the keyboard grab, the active
// window or the key fallback window for keys, the window concerned for window events — with the
// crossings, click counts and modal refusals that go with it. Exposures are painted directly.
#include "toolkit/FXApp.h"

#include "toolkit/FXEventTranslation.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXTypedInput.h"
#include "toolkit/FXWindow.h"
#include "toolkit/fxutils.h"

#include "gr/window.h"

#include <vector>

namespace {

FXbool is_press(FXuint type) {
    return type == RAW_LEFT_PRESS || type == RAW_MIDDLE_PRESS || type == RAW_RIGHT_PRESS;
}

FXbool is_release(FXuint type) {
    return type == RAW_LEFT_RELEASE || type == RAW_MIDDLE_RELEASE || type == RAW_RIGHT_RELEASE;
}

FXbool inside(const FXWindow* w, FXint x, FXint y) {
    return 0 <= x && x < w->getWidth() && 0 <= y && y < w->getHeight();
}

// The window the last button press of an application went to: a press on another window starts
// a new count of clicks, however close in place and time. Only the GUI thread dispatches.
struct PressWindow {
    const FXApp* app = nullptr;
    FXLiveRef<FXWindow> window;
};
PressWindow last_press;

bool last_press_went_to(const FXApp* app, FXWindow* window) {
    return last_press.app == app && last_press.window.get() == window;
}

void note_press_window(const FXApp* app, FXWindow* window) {
    last_press.app = app;
    last_press.window = FXLiveRef<FXWindow>(window);
}

} // namespace

FXWindow* FXApp::findWindowWithId(void* grWindow) const {
    return grWindow ? static_cast<FXWindow*>(static_cast<GrWindow*>(grWindow)->owner) : nullptr;
}

FXWindow* FXApp::findWindowAt(FXint rootx, FXint rooty) const {
    if (!displayOpen_) return nullptr;
    GrWindow* found = GrWindowAtPoint(rootx, rooty, false);
    FXWindow* window = findWindowWithId(found);
    if (window && (window->getFlags() & FLAG_WINDOWLESSCHILDREN))
        return window->findWindowlessChild(rootx - found->x0, rooty - found->y0);
    return window;
}

FXbool FXApp::isInputAllowed(FXWindow* window) const {
    if (!invocation_ || invocation_->modality == MODAL_NONE || !invocation_->window) return TRUE;
    FXWindow* modal = invocation_->window;
    FXWindow* shell = window ? window->getShell() : nullptr;
    if (invocation_->modality == MODAL_FOR_WINDOW && window) {
        if (modal->containsChild(window)) return TRUE;
        if (shell == modal || (shell && shell->getOwner() == modal)) return TRUE;
    }
    return shell && shell->isModalExempt();
}

void FXApp::windowOrigin(const FXWindow* window, FXint& x, FXint& y) const {
    // The window's own coordinates of the screen's corner, negated.
    FXint ox = 0, oy = 0;
    if (rootWindow_ && window != rootWindow_) window->translateCoordinatesFrom(ox, oy, rootWindow_, 0, 0);
    x = -ox;
    y = -oy;
}

long FXApp::sendEvent(FXWindow* window, FXuint type) {
    event_.type = type;
    return window->handle(this, FXSEL(type, 0), &event_);
}

void FXApp::placePointer(const FXWindow* window) {
    FXint ox = 0, oy = 0;
    windowOrigin(window, ox, oy);
    event_.win_x = event_.root_x - ox;
    event_.win_y = event_.root_y - oy;
}

long FXApp::routeEvent(FXRawEvent& raw) {
    FXWindow* window = nullptr;
    if (raw.window) {
        window = findWindowWithId(raw.window);
        // A window of the display that no toolkit window owns: nothing to tell anyone.
        if (!window) return 0;
    }
    if (raw.type == RAW_MOTION) return dispatchMotion(raw, window);
    if (is_press(raw.type) || is_release(raw.type)) return dispatchButton(raw);
    if (raw.type == RAW_KEY_PRESS || raw.type == RAW_KEY_RELEASE) return dispatchKey(raw);
    if (!window) return 0;
    if (raw.type == RAW_EXPOSE) {
        fxtranslateexpose(event_, raw);
        // A window waiting for its layout paints once it is laid out; one too small ever to be
        // laid out paints as it is (exposing it again would only bring the exposure back, for ever).
        const FXbool laidOutLater = window->getWidth() > 1 && window->getHeight() > 0;
        if ((window->getFlags() & FLAG_DIRTY) && laidOutLater)
            window->update(event_.rect.x, event_.rect.y, event_.rect.w, event_.rect.h);
        else
            window->drawExposed(event_.rect, nullptr);
        return 0;
    }
    const FXuint type = fxmessagetype(raw.type);
    if (!type) return 0;
    if (raw.type == RAW_WINDOW_CREATED || raw.type == RAW_WINDOW_CONFIGURED) {
        const GrWindow* parent = window->getParent() ? window->getParent()->getGrWindow() : nullptr;
        fxtranslateconfigure(event_, raw, parent ? parent->x0 : 0, parent ? parent->y0 : 0);
    } else {
        event_.type = type;
        if (raw.type == RAW_WINDOW_DESTROYED && pointerWindow_ == window) pointerWindow_ = nullptr;
    }
    long handled = window->handle(this, FXSEL(type, 0), &event_);
    if (handled) refresh();
    return handled;
}

void FXApp::crossTo(FXWindow* receiver) {
    if (waitCount_ == 0 && receiver->getDefaultCursor()) showCursor(receiver->getDefaultCursor());
    FXWindow* ancestor = pointerWindow_ ? FXWindow::commonAncestor(receiver, pointerWindow_) : rootWindow_;
    // The chains are taken before any message goes out: a handler may delete windows.
    std::vector<FXLiveRef<FXWindow>> leaving, entering;
    for (FXWindow* w = pointerWindow_; w && w != ancestor; w = w->getParent())
        if (w->getParent()) leaving.emplace_back(w);
    for (FXWindow* w = receiver; w && w != ancestor; w = w->getParent())
        if (w->getParent()) entering.emplace(entering.begin(), w);
    event_.code = 0;
    for (const FXLiveRef<FXWindow>& w : leaving)
        if (FXWindow* alive = w.get()) {
            placePointer(alive);
            sendEvent(alive, SEL_LEAVE);
        }
    for (const FXLiveRef<FXWindow>& w : entering)
        if (FXWindow* alive = w.get()) {
            placePointer(alive);
            sendEvent(alive, SEL_ENTER);
        }
    refresh();
}

long FXApp::dispatchMotion(FXRawEvent& raw, FXWindow* window) {
    event_.time = 0;
    event_.root_x = raw.rootX;
    event_.root_y = raw.rootY;
    FXWindow* receiver = mouseGrabWindow_;
    if (receiver) {
        placePointer(receiver);
        FXbool now = inside(receiver, event_.win_x, event_.win_y);
        FXbool was = inside(receiver, event_.last_x, event_.last_y);
        if (now != was) {
            event_.code = 0;
            sendEvent(receiver, now ? SEL_ENTER : SEL_LEAVE);
            refresh();
            // The grab window's handler may have let go of the grab or deleted the window.
            receiver = mouseGrabWindow_;
            if (!receiver) return 0;
        }
    } else {
        receiver = window;
        if (receiver && (receiver->getFlags() & FLAG_WINDOWLESSCHILDREN)) receiver = findWindowAt(raw.rootX, raw.rootY);
        if (!receiver) return 0;
        if (!isInputAllowed(receiver)) receiver = rootWindow_;
        if (!receiver) return 0;
        if (receiver != pointerWindow_) {
            FXLiveRef<FXWindow> kept(receiver);
            crossTo(receiver);
            receiver = kept.get();
            if (!receiver) return 0;
        }
    }
    const FXbool grabbed = receiver == mouseGrabWindow_;
    pointerWindow_ = receiver;
    FXint ox = 0, oy = 0;
    windowOrigin(receiver, ox, oy);
    fxtranslatemotion(event_, raw, ox, oy, settings_.dragDelta);
    long handled = 0;
    if (grabbed || isInputAllowed(receiver)) handled = receiver->handle(this, FXSEL(SEL_MOTION, 0), &event_);
    if (handled) refresh();
    event_.last_x = event_.win_x;
    event_.last_y = event_.win_y;
    return handled;
}

long FXApp::dispatchButton(FXRawEvent& raw) {
    FXWindow* grab = mouseGrabWindow_;
    FXWindow* receiver = grab ? grab : findWindowAt(raw.rootX, raw.rootY);
    FXint ox = 0, oy = 0;
    if (receiver) windowOrigin(receiver, ox, oy);
    // The button bits follow every press and release, also those that reach nobody.
    if (is_press(raw.type)) {
        // Clicks on two windows are two single clicks (no button has code 0).
        if (!receiver || !last_press_went_to(this, receiver)) event_.click_button = 0;
        note_press_window(this, receiver);
        fxtranslatepress(event_, raw, ox, oy, settings_.clickSpeed);
    } else
        fxtranslaterelease(event_, raw, ox, oy);
    if (!receiver) return 0;
    if (!grab && !isInputAllowed(receiver)) {
        if (is_press(raw.type)) beep();
        return 0;
    }
    if (is_press(raw.type)) {
        FXLiveRef<FXWindow> kept(receiver);
        // A click activates its top window.
        FXWindow* shell = receiver->getShell();
        if (shell && !shell->hasFocus()) shell->setFocus();
        receiver = kept.get();
        if (!receiver) return 0;
    }
    long handled = receiver->handle(this, FXSEL(event_.type, 0), &event_);
    if (handled) refresh();
    return handled;
}

long FXApp::dispatchKey(FXRawEvent& raw) {
    if (fxkeyheldover(*this, raw)) return 0;
    fxtranslatekey(event_, raw);
    FXWindow* receiver = keyboardGrabWindow_ ? keyboardGrabWindow_ : activeWindow_;
    if (!receiver && keyFallbackWindow_) {
        FXLiveRef<FXWindow> fallback(keyFallbackWindow_);
        keyFallbackWindow_->handle(this, FXSEL(SEL_FOCUS_SELF, 0), nullptr);
        receiver = fallback.get();
    }
    keyWindow_ = receiver;
    if (!receiver) return 0;
    if (!isInputAllowed(receiver)) {
        beep();
        return 0;
    }
    long handled = receiver->handle(this, FXSEL(event_.type, 0), &event_);
    if (handled) refresh();
    return handled;
}
