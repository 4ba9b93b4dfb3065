// The event wait, the GUI lock and the wake-up pipe.
#include "gr/event_wait.h"

#include "gr/display.h"
#include "gr/display_internal.h"
#include "gr/input_hooks.h"
#include "gr/input_script.h"
#include "gr/window.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/select.h>
#include <unistd.h>

namespace {

std::recursive_mutex gui_lock;

struct WakePipe {
    int read_end = -1, write_end = -1;
    WakePipe() {
        int ends[2];
        if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
            read_end = ends[0];
            write_end = ends[1];
        }
    }
};

// Made on first use and kept for the life of the process: a thread that wakes the loop late never
// writes into a descriptor that was closed and reused.
WakePipe& wake_pipe() {
    static WakePipe pipe;
    return pipe;
}

bool usable(int fd) {
    return fd >= 0 && fd < FD_SETSIZE;
}

bool pointer_event(GrEvent* event) {
    const GrInputHooks& hooks = GrGetInputHooks();
    if (!hooks.mousePending || !hooks.nextMouseEvent || !hooks.mousePending()) return false;
    if (!hooks.nextMouseEvent(*event)) return false;
    GrWindow* w = GrWindowAtPoint(event->x, event->y, false);
    event->window = w ? w : GrRootWindow();
    GrKeyboardDevice* keyboard = GrDisplayKeyboard();
    event->state = keyboard ? keyboard->modifierState() : 0;
    return true;
}

int mouse_wake_descriptor() {
    const GrInputHooks& hooks = GrGetInputHooks();
    return hooks.mouseWakeDescriptor ? hooks.mouseWakeDescriptor() : -1;
}

bool mouse_pending() {
    const GrInputHooks& hooks = GrGetInputHooks();
    return hooks.mousePending && hooks.mousePending();
}

// The wait is about to block: an input script holding a line until the loop is idle goes on when
// nothing is readable on what the wait watches and nothing is pending. The request is read first,
// so input the script wrote before making it is seen by the look that follows.
void report_idle(const fd_set& watched, int top) {
    const uint64_t request = GrInputScriptIdleWanted();
    if (request == 0) return;
    fd_set readable = watched;
    timeval now{};
    if (select(top + 1, &readable, nullptr, nullptr, &now) != 0) return;
    if (mouse_pending() || GrNextExpose(nullptr)) return;
    GrInputScriptIdleReached(request);
}

// Takes this layer's GUI lock back after the wait, and with it the caller's lock (given up around
// the select when `entered`, kept through a poll). A worker may hold the two in either order (the
// layer's lock for a dialog's progress, the toolkit's for its own changes, one inside the other), so
// the waiting thread never waits for one of them while it holds the other: when the layer's lock is
// taken it gives the caller's back, waits for the layer's lock alone and tries again.
void take_back_after_wait(GrBlockingSection* section, bool entered) {
    if (!section) {
        gui_lock.lock();
        return;
    }
    if (entered) section->leave();
    while (!gui_lock.try_lock()) {
        section->enter();
        gui_lock.lock();
        gui_lock.unlock();
        section->leave();
    }
}

} // namespace

int GrWakeDescriptor() {
    return wake_pipe().read_end;
}

bool GrDrainWakePipe() {
    const int fd = wake_pipe().read_end;
    if (fd < 0) return false;
    bool got = false;
    char bytes[64];
    for (;;) {
        ssize_t n = read(fd, bytes, sizeof bytes);
        if (n > 0) {
            got = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    if (const auto consumed = GrGetInputHooks().wakeConsumed) consumed();
    return got;
}

void GrWakeEventLoop() {
    const int fd = wake_pipe().write_end;
    if (fd < 0) return;
    const char byte = 1;
    // A full pipe already holds a wake-up: nothing is lost when this write fails.
    ssize_t ignored = write(fd, &byte, 1);
    (void)ignored;
}

void GrReleaseGuiLockForWait() {
    gui_lock.unlock();
}
void GrTakeGuiLockAfterWait() {
    gui_lock.lock();
}

bool GrLockDisplay() {
    gui_lock.lock();
    return true;
}

bool GrUnlockDisplay(bool wake) {
    if (wake) GrWakeEventLoop();
    gui_lock.unlock();
    return true;
}

bool GrEventsPending() {
    GrSettleConsoleSwitch();
    if (GrNextExpose(nullptr)) return true;
    if (mouse_pending()) return true;
    GrKeyboardDevice* keyboard = GrDisplayKeyboard();
    return keyboard && keyboard->byteReady();
}

bool GrWaitEvent(GrEvent* event, const timeval* timeout) {
    return GrWaitEvent(event, timeout, nullptr);
}

bool GrWaitEvent(GrEvent* event, const timeval* timeout, GrBlockingSection* section) {
    GrSettleConsoleSwitch();
    if (GrNextExpose(event)) return true;
    for (;;) {
        if (pointer_event(event)) return true;
        GrKeyboardDevice* keyboard = GrDisplayKeyboard();
        if (keyboard && keyboard->byteReady()) {
            event->keysym = 0;
            // A byte reported but not readable: back to the caller rather than around again.
            if (!keyboard->readKey(*event)) return false;
            if (event->keysym != 0) return true;
            continue; // a key without a symbol is used up
        }
        fd_set ready;
        FD_ZERO(&ready);
        int top = -1;
        const int console = keyboard ? keyboard->consoleDescriptor() : -1;
        const int wake = GrWakeDescriptor();
        const int mouse = mouse_wake_descriptor();
        for (int fd : {console, wake, mouse})
            if (usable(fd)) {
                FD_SET(fd, &ready);
                if (fd > top) top = fd;
            }
        timeval limit{};
        if (timeout) limit = *timeout;
        const bool polling = timeout && timeout->tv_sec == 0 && timeout->tv_usec == 0;
        if (!polling) report_idle(ready, top);
        GrReleaseGuiLockForWait();
        // A poll does not block, so the caller's lock stays taken.
        GrBlockingSection* blocking = polling ? nullptr : section;
        if (blocking) blocking->enter();
        const int n = select(top + 1, &ready, nullptr, nullptr, timeout ? &limit : nullptr);
        take_back_after_wait(section, blocking != nullptr);
        if (n <= 0) return false;
        GrSettleConsoleSwitch();
        if (usable(mouse) && FD_ISSET(mouse, &ready)) {
            // The reader queued a burst: its events are taken at the top of the loop.
            if (const auto consumed = GrGetInputHooks().wakeConsumed) consumed();
        }
        if (!usable(wake) || !FD_ISSET(wake, &ready)) continue; // the console or the mouse
        // A poll leaves a wake-up where it is: a loop polls before it blocks, and a wake-up taken
        // by the poll would leave the blocking wait that follows asleep while the thread that
        // woke it (a worker giving back the GUI lock) has changed what the loop waits for.
        if (polling) {
            if (mouse_pending()) continue;
            return false;
        }
        // A mouse burst goes on to its event; any other wake-up returns to the caller's loop.
        if (!GrDrainWakePipe() || !mouse_pending()) return false;
    }
}
