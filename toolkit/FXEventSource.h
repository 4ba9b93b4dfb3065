// What the application's event loop needs of the display and the input devices, and of the
// clock. The framebuffer display fills these in; tests give scripted ones, so every loop of the
// toolkit runs without a screen and without waiting for real time.
#pragma once

#include "toolkit/fxdefs.h"

class FXGuiLock;

// Codes of a raw event.
enum : FXuint {
    RAW_MOTION = 0x0001,
    RAW_LEFT_PRESS = 0x0002,
    RAW_LEFT_RELEASE = 0x0004,
    RAW_RIGHT_PRESS = 0x0008,
    RAW_RIGHT_RELEASE = 0x0010,
    RAW_MIDDLE_PRESS = 0x0020,
    RAW_MIDDLE_RELEASE = 0x0040,
    RAW_KEY_PRESS = 0x0100,
    RAW_KEY_RELEASE = 0x0101,
    RAW_WINDOW_CREATED = 0x0102,
    RAW_WINDOW_DESTROYED = 0x0103,
    RAW_WINDOW_CONFIGURED = 0x0104,
    RAW_WINDOW_MAPPED = 0x0105,
    RAW_WINDOW_UNMAPPED = 0x0106,
    RAW_EXPOSE = 0x0107,
};

// One event as the display delivers it.
struct FXRawEvent {
    FXuint type = 0;
    // The display's window the event concerns (its owner word names the toolkit window); null for
    // none.
    void* window = nullptr;
    // Window events: absolute screen coordinates; exposures: relative to the window. x2 and y2
    // are exclusive.
    FXint x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    FXint rootX = 0, rootY = 0;
    FXuint keysym = 0;
    // 0 to 2 units; a negative first unit means the units are 8-bit characters of the console's
    // code page.
    FXint textCount = 0;
    FXint text[2] = {0, 0};
    FXbool repeat = FALSE;
    // Modifier bits: 0x1 Shift, 0x2 Caps Lock, 0x4 Control, 0x8 Alt, 0x10 AltGr, 0x20 Num Lock,
    // 0x40 Scroll Lock, 0x400 Insert.
    FXuint state = 0;
    // Milliseconds of the application's clock for input events (the loop stamps those the display
    // leaves at 0).
    FXuint time = 0;
};

// Microseconds of a clock that never goes back.
using FXTime = FXlong;

class FXClock {
public:
    virtual ~FXClock() = default;
    virtual FXTime now() = 0;

    // The system's monotonic clock, the one the program runs on.
    static FXClock& monotonic();
};

class FXEventSource {
public:
    virtual ~FXEventSource() = default;

    // Fills the event and answers TRUE when one is there: a pending exposure first, then the
    // mouse, then the keyboard. Otherwise waits at most timeout microseconds (-1: no limit; 0 only
    // polls) for input or wake(), and answers FALSE when nothing came. The caller holds the GUI
    // lock; the source gives it up (FXGuiLock::Released) while it blocks, and only then.
    virtual FXbool waitEvent(FXRawEvent& event, FXTime timeout, FXGuiLock& lock) = 0;
    // TRUE when waitEvent would answer at once.
    virtual FXbool eventsPending() = 0;
    // Makes a waiting waitEvent return. Called from signal handlers and other threads, so it
    // may do nothing but async-signal-safe work (a write to a pipe).
    virtual void wake() = 0;
    // Sounds the bell.
    virtual void beep() {}
};

// The display as the application object opens, uses and closes it.
class FXDisplayPort : public FXEventSource {
public:
    // Receives the window events (created, destroyed, configured, mapped, unmapped) that the
    // display's window calls report synchronously, from inside the call that caused them.
    using EventCallback = void (*)(FXRawEvent& event);

    // Opens the screen in the mode; FALSE when the mode does not work. A second open while open
    // does nothing and succeeds.
    virtual FXbool open(FXuint width, FXuint height, FXuint depth) = 0;
    // The mode the open display is actually in; a display that cannot tell leaves the arguments
    // (the mode asked for) as they are.
    virtual void getMode(FXuint& width, FXuint& height, FXuint& depth) {
        (void)width, (void)height, (void)depth;
    }
    // Puts the text console back; nothing when not open. Also called by fatal errors.
    virtual void close() = 0;
    virtual void setEventCallback(EventCallback callback) = 0;
    // Fills one exposure of the area not yet painted; FALSE (and the whole screen counts as
    // painted again) when there is none.
    virtual FXbool nextExpose(FXRawEvent& event) = 0;
    // The key symbol that types a lower-case character on the keyboard; 0 when none does.
    virtual FXuint keysymForChar(FXuint character) { return character; }
};
