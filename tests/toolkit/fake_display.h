// A display for the loop tests: scripted raw events, a clock that only moves when the loop would
// wait, and a wake-up pipe for tests with other threads. Nothing here touches a screen or sleeps
// on real time unless a test asks for real blocking.
#pragma once

#include "toolkit/FXEventSource.h"
#include "toolkit/FXGuiLock.h"

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

class FakeClock : public FXClock {
public:
    FXTime now() override { return now_; }
    void advance(FXTime microseconds) { now_ += microseconds; }

private:
    FXTime now_ = 1000000000; // any start will do; timers only see differences
};

class FakeDisplay : public FXDisplayPort {
public:
    explicit FakeDisplay(FakeClock* clock = nullptr) : clock_(clock) {
        if (pipe2(pipe_, O_NONBLOCK | O_CLOEXEC) != 0) pipe_[0] = pipe_[1] = -1;
    }
    ~FakeDisplay() override {
        close_fd(pipe_[0]);
        close_fd(pipe_[1]);
    }

    // Modes that open; empty: every mode opens.
    std::vector<FXuint> openable_depths;
    std::vector<std::vector<FXuint>> tried_modes;
    FXbool is_open = FALSE;
    EventCallback callback = nullptr;
    std::deque<FXRawEvent> exposures;
    FXuint beeps = 0;
    // Blocking waits with no limit: how many, and what they do (none: nothing comes).
    FXuint endless_waits = 0;
    std::function<void()> on_endless_wait;
    // Real blocking in poll() with the GUI lock released, for tests with other threads.
    FXbool block_for_real = FALSE;
    // Set by every wait: whether the caller held the GUI lock while this source blocked.
    FXbool lock_held_while_blocked = FALSE;

    void push(const FXRawEvent& event) {
        std::lock_guard<std::mutex> guard(mutex_);
        events_.push_back(event);
    }
    // From another thread: queue an event and wake the loop.
    void post(const FXRawEvent& event) {
        push(event);
        wake();
    }

    FXbool open(FXuint width, FXuint height, FXuint depth) override {
        tried_modes.push_back({width, height, depth});
        FXbool ok = openable_depths.empty();
        for (FXuint d : openable_depths)
            ok = ok || d == depth;
        is_open = is_open || ok;
        return ok;
    }
    void close() override { is_open = FALSE; }
    void setEventCallback(EventCallback c) override { callback = c; }
    FXbool nextExpose(FXRawEvent& event) override {
        if (exposures.empty()) return FALSE;
        event = exposures.front();
        exposures.pop_front();
        return TRUE;
    }
    // Reports a window event as the display's window calls do: at once, from inside the call.
    void report(FXRawEvent event) {
        if (callback) callback(event);
    }

    FXbool waitEvent(FXRawEvent& event, FXTime timeout, FXGuiLock& lock) override {
        if (take(event)) return TRUE;
        if (timeout == 0) return FALSE;
        if (block_for_real) {
            FXGuiLock::Released released(lock);
            lock_held_while_blocked = lock.heldByCaller();
            pollfd fd{pipe_[0], POLLIN, 0};
            poll(&fd, 1, timeout < 0 ? -1 : int(timeout / 1000) + 1);
            drain();
            return take(event);
        }
        if (timeout > 0) {
            if (clock_) clock_->advance(timeout);
            return FALSE;
        }
        ++endless_waits;
        if (on_endless_wait) on_endless_wait();
        return take(event);
    }
    FXbool eventsPending() override {
        std::lock_guard<std::mutex> guard(mutex_);
        return !events_.empty();
    }
    void wake() override {
        char byte = 1;
        [[maybe_unused]] ssize_t n = write(pipe_[1], &byte, 1);
    }
    void beep() override { ++beeps; }

    // Bytes in the wake-up pipe (read away).
    size_t drain() {
        size_t n = 0;
        char buffer[64];
        ssize_t got;
        while ((got = read(pipe_[0], buffer, sizeof buffer)) > 0)
            n += size_t(got);
        return n;
    }

private:
    static void close_fd(int fd) {
        if (fd >= 0) ::close(fd);
    }
    FXbool take(FXRawEvent& event) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (events_.empty()) return FALSE;
        event = events_.front();
        events_.pop_front();
        return TRUE;
    }

    FakeClock* clock_;
    std::mutex mutex_;
    std::deque<FXRawEvent> events_;
    int pipe_[2];
};
