// Where the input devices and the software pointer plug into the display. The display itself opens
// none of them: it runs without keys and without a pointer until something installs these hooks
// (as on a machine where no mouse server runs), and every hook may be left empty.
//
// The console keyboard owns the console: the display asks it for the console descriptor (to answer
// console switches and to wait for key bytes), hands it the console-switch work that must happen on
// the GUI thread, and closes it when the display closes or the program ends. The keyboard puts the
// console into process-controlled switching with SIGUSR2 for release and acquire; the display has
// installed GrVtSwitchHandler for that signal (with SA_RESTART) before it opens the keyboard.
//
// Locks: the GUI lock (GrLockDisplay) before the mouse's own lock, the mouse's lock before the
// drawing lock (GrLockDrawing). The pointer hooks run with the drawing lock held.
#pragma once

#include "gr/event.h"
#include "gr/region.h"

#include <cstdint>

class GrKeyboardDevice {
public:
    virtual ~GrKeyboardDevice() = default;
    // The console descriptor, -1 when the console could not be opened.
    virtual int consoleDescriptor() const = 0;
    // A byte is ready on the console (a poll that never blocks).
    virtual bool byteReady() = 0;
    // Reads one byte and translates it into the record; false when no byte could be read (the
    // record is left alone). A key without a symbol leaves keysym 0.
    virtual bool readKey(GrEvent& event) = 0;
    virtual int32_t modifierState() const = 0;
    // The console came back: take the lock bits from the LEDs and set them again. GUI thread.
    virtual void refreshLeds() = 0;
    // Puts back exactly the console modes that opening saved, and closes the console. GUI thread.
    virtual void close() = 0;
    // The same from a fatal signal handler: only async-signal-safe calls (ioctl, tcsetattr) and
    // only the modes that were saved.
    virtual void restoreFromSignal() = 0;
    // Answers the kernel's release (true) or acquire (false) request of process-controlled
    // switching. Called from the signal handler: async-signal-safe.
    virtual bool answerSwitch(bool release);
};

struct GrInputHooks {
    // The console keyboard, opened when the display opens (none: no keys); the display owns it.
    GrKeyboardDevice* (*openKeyboard)() = nullptr;
    // The mouse reader: started while the display opens (before the keyboard), stopped first when
    // it closes, before the framebuffer goes.
    void (*startMouse)() = nullptr;
    void (*stopMouse)() = nullptr;
    // A pointer event is queued; take the next one (code, x, y filled). GUI thread, GUI lock held.
    bool (*mousePending)() = nullptr;
    bool (*nextMouseEvent)(GrEvent& event) = nullptr;
    // The reader's own wake-up descriptor, readable once a burst of events is queued (-1: none);
    // the wait selects on it besides the console and the wake-up pipe.
    int (*mouseWakeDescriptor)() = nullptr;
    // The wait woke up: the mouse empties its wake-up descriptor and may write its next wake-up
    // byte. Called without the drawing lock; the mouse takes its own lock.
    void (*wakeConsumed)() = nullptr;
    // The software pointer, inside the draw guards with the drawing lock held: each begin hides it
    // where `region` (screen pixels about to change) meets it; each end is paired with a show, of
    // which the outermost draws it again.
    void (*hidePointer)(const GrRegion& region) = nullptr;
    void (*showPointer)() = nullptr;
};

// Installs the hooks used from the next GrOpenDisplay on. Until then the display uses this layer's
// own devices (gr/input_devices.h).
void GrSetInputHooks(const GrInputHooks& hooks);
const GrInputHooks& GrGetInputHooks();
// The keyboard the display opened, or none.
GrKeyboardDevice* GrDisplayKeyboard();

// The drawing lock: held by the outermost draw guard, by pointer moves and, while another console
// is shown, by the console switch. Any thread may take it; a holder that is not the taker may give
// it back (the console switch takes it in one signal and gives it back in another).
void GrLockDrawing();
void GrUnlockDrawing();
// The draw guards every screen context calls around its pixel work (nested guards take the lock once).
void GrBeginDraw(const GrRegion& region);
void GrEndDraw();
// True while the calling thread is inside a draw guard, and so holds the drawing lock already.
bool GrInsideDrawGuard();

// Wakes the GUI thread's event wait: one byte through the wake-up pipe, so a wake-up that comes
// between the unlock and the wait is not lost. The mouse calls it once a burst; any thread may.
void GrWakeEventLoop();
