// The keyboard, mouse and pointer of this layer behind the display's hooks.
#include "gr/input_devices.h"

#include "gr/console_keyboard.h"
#include "gr/display.h"
#include "gr/input_script.h"
#include "gr/mouse.h"
#include "gr/pointer.h"

namespace {

// The display's view of the one keyboard object (GrKeyboardStart makes it): the display owns this
// wrapper, and deleting it stops the keyboard.
class ConsoleKeyboard final : public GrKeyboardDevice {
public:
    explicit ConsoleKeyboard(GrLinuxKeyboard& keyboard) : keyboard_(keyboard) {}

    int consoleDescriptor() const override { return keyboard_.descriptor(); }
    bool byteReady() override { return keyboard_.poll(); }
    // True means a byte was consumed, not that a key resulted: the caller must check keysym. It is
    // cleared before translation so that a symbol left in a reused record is not taken for a new
    // key.
    bool readKey(GrEvent& event) override {
        uint8_t byte = 0;
        if (!keyboard_.readByte(byte)) return false;
        GrKeyEvent key;
        event.keysym = 0;
        if (!keyboard_.takeByte(byte, key) || key.keysym == 0) return true; // used up, no symbol
        event.code = key.code;
        event.window = nullptr;
        event.keysym = int32_t(key.keysym);
        event.textCount = key.textCount;
        event.text1 = key.text[0];
        event.text2 = key.text[1];
        event.repeat = key.repeat;
        event.state = int32_t(key.state);
        return true;
    }
    int32_t modifierState() const override { return int32_t(keyboard_.modifierState()); }
    void refreshLeds() override { keyboard_.syncLeds(); }
    void close() override {
        // The script stop joins its reader thread and closes its pipes; with no script started it
        // finds nothing to do.
        GrKeyboardStop();
        GrInputScriptStop();
    }
    // Leaves the script running, since stopping it takes a mutex and joins a thread, which a
    // signal handler must not do.
    void restoreFromSignal() override { keyboard_.restoreModes(); }

private:
    GrLinuxKeyboard& keyboard_;
};

GrKeyboardDevice* open_keyboard() {
    const bool opened = GrKeyboardStart();
    // The cast is unchecked, so the current keyboard must really be a GrLinuxKeyboard.
    auto* keyboard = static_cast<GrLinuxKeyboard*>(GrCurrentKeyboard());
    if (!opened || !keyboard) {
        // A failed start is undone here because no wrapper exists whose close() could do it.
        GrKeyboardStop();
        GrInputScriptStop();
        return nullptr;
    }
    return new ConsoleKeyboard(*keyboard);
}

void start_mouse() {
    // The pointer gets its screen before the mouse starts, and stop_mouse() undoes the two in
    // reverse, so the mouse does not run without a pointer surface.
    GrPointerAttachScreen(GrScreenFramebuffer(), GrScreenFactory(), GrColorDepth());
    GrStartMouse(GrScreenWidth(), GrScreenHeight());
}

void stop_mouse() {
    GrStopMouse();
    GrPointerDetachScreen();
}

bool next_mouse_event(GrEvent& event) {
    GrPointerEvent pointer;
    // An empty queue leaves the record untouched; otherwise only the four fields below are written
    // and the rest keep the caller's values.
    if (!GrNextMouseEvent(pointer)) return false;
    event.code = pointer.code;
    event.x = pointer.x;
    event.y = pointer.y;
    event.buttons = pointer.buttons;
    return true;
}

int mouse_wake_descriptor() {
    return GrTheMouse().running() ? GrTheMouse().wakeDescriptor() : -1;
}

} // namespace

GrInputHooks GrDeviceInputHooks() {
    GrInputHooks hooks;
    hooks.openKeyboard = open_keyboard;
    hooks.startMouse = start_mouse;
    hooks.stopMouse = stop_mouse;
    hooks.mousePending = GrMousePending;
    hooks.nextMouseEvent = next_mouse_event;
    hooks.mouseWakeDescriptor = mouse_wake_descriptor;
    // The hook is a plain function pointer, which a lambda without captures converts to; it looks
    // up the mouse at each call.
    hooks.wakeConsumed = [] { GrTheMouse().clearWake(); };
    hooks.hidePointer = GrPointerHide;
    hooks.showPointer = GrPointerRedraw;
    return hooks;
}
