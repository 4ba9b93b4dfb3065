/*
 * Implements a recursive lock as an owner and a depth, where depth 0 means free. The mutex guards
 * only this bookkeeping and is not held while a thread owns the GUI lock.
 */
#include "toolkit/FXGuiLock.h"

void FXGuiLock::lock() {
    std::unique_lock<std::mutex> guard(mutex_);
    auto me = std::this_thread::get_id();
    if (depth_ > 0 && owner_ == me) {
        ++depth_;
        return;
    }
    // The condition is tested again after each wakeup, since another thread may have taken the
    // lock first.
    free_.wait(guard, [this] { return depth_ == 0; });
    owner_ = me;
    depth_ = 1;
}

void FXGuiLock::unlock() {
    std::unique_lock<std::mutex> guard(mutex_);
    // Releasing a lock the caller does not hold is a programming error; ignoring it keeps the
    // real holder's levels intact.
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
    if (--depth_ == 0) {
        owner_ = std::thread::id();
        // Unlocked before notifying, so the woken thread need not wait for this mutex.
        guard.unlock();
        free_.notify_one();
    }
}

FXbool FXGuiLock::heldByCaller() const {
    return depthOfCaller() > 0;
}

FXuint FXGuiLock::depthOfCaller() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return depth_ > 0 && owner_ == std::this_thread::get_id() ? depth_ : 0;
}

FXGuiLock::Released::Released(FXGuiLock& lock) : lock_(lock), depth_(0) {
    std::unique_lock<std::mutex> guard(lock_.mutex_);
    if (lock_.depth_ == 0 || lock_.owner_ != std::this_thread::get_id()) return;
    // A lock held three deep is freed at once, and the destructor restores depth 3; a remembered 0
    // means there is nothing to restore.
    depth_ = lock_.depth_;
    lock_.depth_ = 0;
    lock_.owner_ = std::thread::id();
    guard.unlock();
    lock_.free_.notify_one();
}

FXGuiLock::Released::~Released() {
    if (depth_ == 0) return;
    std::unique_lock<std::mutex> guard(lock_.mutex_);
    lock_.free_.wait(guard, [this] { return lock_.depth_ == 0; });
    lock_.owner_ = std::this_thread::get_id();
    lock_.depth_ = depth_;
}
