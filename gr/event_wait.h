// The event wait and the GUI lock. The toolkit's loop gets its raw input here: pending exposures
// first, then pointer events, then key events; otherwise it blocks with the GUI lock released until
// the console or the wake-up pipe has something. The GUI lock is held by the GUI thread at all
// other times; another thread that changes the user interface takes it and wakes the GUI thread
// when it gives it back.
#pragma once

#include "gr/event.h"

#include <sys/time.h>

// Fills the record with the next event: true; false when none came within the timeout (none: no
// limit; zero: only a poll) or the wait was woken.
bool GrWaitEvent(GrEvent* event, const timeval* timeout);

// A caller's own lock, given up while the wait blocks in select (entered after this layer's GUI lock
// is given up) and, on the way back, whenever this layer's lock is taken by another thread: the wait
// takes its lock back only while it holds the caller's, and waits for it with neither held. So enter
// and leave may come more than once in one wait, also in a poll, and always in pairs.
class GrBlockingSection {
public:
    virtual ~GrBlockingSection() = default;
    virtual void enter() = 0;
    virtual void leave() = 0;
};
// The same wait with `section` (may be none) around the blocking part only.
bool GrWaitEvent(GrEvent* event, const timeval* timeout, GrBlockingSection* section);
bool GrEventsPending();
bool GrLockDisplay();
// With `wake`, the GUI thread's wait returns (the wake-up goes through the pipe, so it cannot be
// missed however the unlock and the wait interleave).
bool GrUnlockDisplay(bool wake);
