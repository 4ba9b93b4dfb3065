// A one-way signal between threads of a test: opened once, waited for with a limit, so that a test
// whose other side never comes fails with a message instead of hanging the suite. The limit is a
// watchdog, never a measure of speed: it is far beyond anything the awaited side needs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class test_latch {
public:
    static constexpr std::chrono::seconds WATCHDOG{30};

    void open() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            open_ = true;
        }
        changed_.notify_all();
    }
    // True once opened; false when the watchdog ran out first.
    bool wait() {
        std::unique_lock<std::mutex> hold(lock_);
        return changed_.wait_for(hold, WATCHDOG, [this] { return open_; });
    }
    bool is_open() {
        std::lock_guard<std::mutex> hold(lock_);
        return open_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Opens once `expected` parties arrived; each waits (under the watchdog) for the rest.
class test_rendezvous {
public:
    explicit test_rendezvous(int expected) : expected_(expected) {}
    bool arrive_and_wait() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (++arrived_ >= expected_) all_.open();
        }
        return all_.wait();
    }

private:
    std::mutex lock_;
    int expected_;
    int arrived_ = 0;
    test_latch all_;
};
