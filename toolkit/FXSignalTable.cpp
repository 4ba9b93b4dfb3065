/*
 * Connects POSIX signals to an event loop through a set of atomic marks. A signal's arrival sets
 * its mark and wakes the source given to setWakeTarget; takeRaised later clears the mark and gives
 * out the target and message of the slot. Marks and wake target are static and so shared by all
 * tables, while the slots belong to one table and are not touched by the handler.
 */
#include "toolkit/FXSignalTable.h"

#include "toolkit/FXEventSource.h"

#include <atomic>
#include <csignal>

namespace {

// Shared with the signal handler: lock-free atomics only.
std::atomic<bool> raised_marks[FXSignalTable::SLOTS];
std::atomic<FXEventSource*> wake_target{nullptr};

// A handler can interrupt a thread that holds a lock, so atomics built on a lock could deadlock
// here; such a platform fails to build.
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<FXEventSource*>::is_always_lock_free);

extern "C" void mark_signal(int sig) {
    FXSignalTable::raise(sig);
}

} // namespace

void FXSignalTable::setWakeTarget(FXEventSource* source) {
    wake_target.store(source);
}

void FXSignalTable::raise(int sig) {
    if (sig < 0 || sig >= SLOTS) return;
    // The mark is set before the wake-up, so a loop that wakes at once already finds it.
    raised_marks[sig].store(true);
    if (FXEventSource* source = wake_target.load()) source->wake();
}

FXSignalTable::~FXSignalTable() {
    for (int sig = 0; sig < SLOTS; ++sig)
        remove(sig);
}

FXbool FXSignalTable::installed(int sig) const {
    return sig >= 0 && sig < SLOTS && slots_[sig].installed;
}

// A repeated add for an installed signal only replaces target and message; the flags of the first
// call stay in force.
FXbool FXSignalTable::add(int sig, FXObject* target, FXuint message, int flags) {
    Slot& slot = slots_[sig];
    slot.target = target;
    slot.message = message;
    if (slot.installed) return TRUE;
    struct sigaction action = {};
    action.sa_handler = mark_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    FXbool ok = sigaction(sig, &action, nullptr) == 0;
    raised_marks[sig].store(false);
    slot.installed = TRUE;
    ++count_;
    return ok;
}

FXbool FXSignalTable::remove(int sig) {
    Slot& slot = slots_[sig];
    if (!slot.installed) return TRUE;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    FXbool ok = sigaction(sig, &action, nullptr) == 0;
    slot = Slot();
    raised_marks[sig].store(false);
    --count_;
    return ok;
}

int FXSignalTable::takeRaised(int start, FXObject*& target, FXuint& message) {
    for (int sig = start < 0 ? 0 : start; sig < SLOTS; ++sig) {
        // The exchange reads and clears in one step, so a signal arriving just afterwards sets the
        // mark anew and is not lost. Several arrivals before this point count as one. Calling
        // again with the returned number plus one continues the scan.
        if (!slots_[sig].installed || !raised_marks[sig].exchange(false)) continue;
        target = slots_[sig].target;
        message = slots_[sig].message;
        return sig;
    }
    return -1;
}
