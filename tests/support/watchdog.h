// A watchdog for tests of hangs: while it lives, a thread of its own waits for the given time;
// if the scope has not ended by then, the test program says what hung and ends at once with status
// 3 (a hang cannot be unwound from outside, and a deadlocked or spinning thread never comes back to
// report a failure itself). A test that passes never waits for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class hang_watchdog {
public:
    hang_watchdog(std::chrono::milliseconds limit, std::string what) : what_(std::move(what)) {
        thread_ = std::thread([this, limit] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (finished_.wait_for(lock, limit, [this] { return done_; })) return;
            std::fprintf(stderr, "\nwatchdog: %s did not end within %lld ms (hang)\n", what_.c_str(),
                         static_cast<long long>(limit.count()));
            std::fflush(stderr);
            std::_Exit(3);
        });
    }
    ~hang_watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        finished_.notify_all();
        thread_.join();
    }
    hang_watchdog(const hang_watchdog&) = delete;
    hang_watchdog& operator=(const hang_watchdog&) = delete;

private:
    std::string what_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::thread thread_;
};
