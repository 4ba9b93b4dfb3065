// The drawing lock, the draw guards and the console-switch signal.
//
// The drawing lock is a semaphore rather than a mutex: the console switch takes it for the time
// another console is shown and gives it back in a later signal, and a holder other than the taker
// may give it back. The signal handler itself only answers the kernel and sets atomics; a release
// that comes while something draws is answered by whoever gives the lock back next, and the repaint
// and LED work after the console returns is done by the GUI thread when it next looks for events.
#include "gr/display.h"
#include "gr/display_internal.h"
#include "gr/input_hooks.h"
#include "gr/window.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <linux/vt.h>
#include <semaphore.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

sem_t drawing_lock;
std::atomic<bool> drawing_lock_made{false};
std::atomic<bool> active{false};
std::atomic<bool> release_wanted{false};  // the kernel asked; not yet answered
std::atomic<bool> away_holds_lock{false}; // the lock is kept while another console shows
std::atomic<bool> console_returned{false};
std::atomic<bool> in_handler{false};
thread_local int guard_depth = 0;

sem_t& lock_semaphore() {
    // Made once; both the GUI thread and the reader threads may be first.
    static const bool made = [] {
        sem_init(&drawing_lock, 0, 1);
        drawing_lock_made = true;
        return true;
    }();
    (void)made;
    return drawing_lock;
}

void beep_from_signal() {
    const char bel = 7;
    ssize_t ignored = write(STDOUT_FILENO, &bel, 1);
    (void)ignored;
}

bool answer(bool release) {
    GrKeyboardDevice* keyboard = GrDisplayKeyboard();
    return keyboard && keyboard->answerSwitch(release);
}

// Answers a release the kernel is waiting for once nothing draws: the lock is taken for the time
// another console is shown. Called from the handler and after every unlock.
void try_answer_release() {
    if (!release_wanted.load() || !drawing_lock_made.load()) return;
    if (sem_trywait(&drawing_lock) != 0) return; // someone draws; their unlock comes back here
    if (release_wanted.exchange(false)) {
        away_holds_lock = true;
        if (!answer(true)) beep_from_signal();
    } else {
        sem_post(&drawing_lock);
    }
}

} // namespace

bool GrKeyboardDevice::answerSwitch(bool release) {
    const int fd = consoleDescriptor();
    if (fd < 0) return false;
    return ioctl(fd, VT_RELDISP, release ? 1 : VT_ACKACQ) == 0;
}

void GrLockDrawing() {
    sem_t& lock = lock_semaphore();
    while (sem_wait(&lock) != 0 && errno == EINTR) {
    }
}

void GrUnlockDrawing() {
    sem_post(&lock_semaphore());
    try_answer_release();
}

bool GrInsideDrawGuard() {
    return guard_depth > 0;
}

void GrBeginDraw(const GrRegion& region) {
    if (guard_depth++ == 0) GrLockDrawing();
    const GrInputHooks& hooks = GrGetInputHooks();
    if (hooks.hidePointer) hooks.hidePointer(region);
}

void GrEndDraw() {
    if (guard_depth <= 0) return; // an end without a begin changes nothing
    const GrInputHooks& hooks = GrGetInputHooks();
    if (hooks.showPointer) hooks.showPointer();
    if (--guard_depth == 0) GrUnlockDrawing();
}

void GrVtSwitchHandler(int signal_number) {
    if (signal_number != SIGUSR2) return;
    if (in_handler.exchange(true)) return;
    const int saved_errno = errno;
    lock_semaphore();
    if (active.load()) {
        // Another console is wanted: stop drawing, then let the switch go ahead.
        active = false;
        release_wanted = true;
        try_answer_release();
    } else if (release_wanted.load()) {
        // The release is still waiting for a drawing to end: this is the kernel asking again.
    } else {
        if (!answer(false)) beep_from_signal();
        active = true;
        console_returned = true;
        if (away_holds_lock.exchange(false)) sem_post(&drawing_lock);
    }
    errno = saved_errno;
    in_handler = false;
}

bool GrDisplayActive() {
    return active.load();
}

void GrSetDisplayActive(bool on) {
    lock_semaphore();
    active = on;
}

void GrSettleConsoleSwitch() {
    if (!console_returned.exchange(false)) return;
    if (GrKeyboardDevice* keyboard = GrDisplayKeyboard()) keyboard->refreshLeds();
    GrMarkScreenUnpainted();
}

void GrResetConsoleSwitch() {
    active = false;
    release_wanted = false;
    console_returned = false;
    if (away_holds_lock.exchange(false)) sem_post(&lock_semaphore());
}
