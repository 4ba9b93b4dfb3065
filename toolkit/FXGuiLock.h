// The GUI lock: held by the GUI thread at all times except while it waits for input. Another
// thread that wants to touch the user interface takes it, and on release wakes the GUI thread so
// that it sees the change (FXApp::lockGui / unlockGui). Recursive: the holder may take it again.
#pragma once

#include "toolkit/fxdefs.h"

#include <condition_variable>
#include <mutex>
#include <thread>

class FXGuiLock {
public:
    FXGuiLock() = default;
    FXGuiLock(const FXGuiLock&) = delete;
    FXGuiLock& operator=(const FXGuiLock&) = delete;

    void lock();
    void unlock();
    FXbool heldByCaller() const;
    // How many times the calling thread holds it (0 when it does not).
    FXuint depthOfCaller() const;

    // While it lives, the calling thread holds no level of the lock; every level is taken back
    // when it ends. Event sources wrap their blocking wait in one. Nothing happens when the
    // calling thread does not hold the lock.
    class Released {
    public:
        explicit Released(FXGuiLock& lock);
        ~Released();
        Released(const Released&) = delete;
        Released& operator=(const Released&) = delete;

    private:
        FXGuiLock& lock_;
        FXuint depth_;
    };

private:
    mutable std::mutex mutex_;
    std::condition_variable free_;
    std::thread::id owner_;
    FXuint depth_ = 0;
};
