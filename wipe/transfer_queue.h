// Several transfers of one pass in flight at once, so that a pass runs at the medium's speed while
// every request stays one block: a request is made on a worker thread in one attempt that never
// asks anyone (stddisk::io_once), and the pass collects the results in the order it submitted them.
// A request that did not go through is made again by the pass itself through io, which asks the user
// about each sector that fails, so the questions come in the pass's order and the earliest failed
// block is settled before anything after it counts as done.
//
// A disk that allows only one transfer at a time (depth 1) gets no threads: nothing is attempted
// before it is collected, collect answers "not made", and the pass makes the request through io as
// a plain synchronous pass does.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class stddisk;

class transfer_queue {
public:
    struct request {
        uint64_t first = 0;
        uint8_t* buffer = nullptr;
        uint64_t count = 0;
    };

    // op DISK_READ or DISK_WRITE; depth: requests in flight at most.
    transfer_queue(stddisk* disk, int op, unsigned depth);
    // Waits for the requests in flight; nothing more is started.
    ~transfer_queue();
    transfer_queue(const transfer_queue&) = delete;
    transfer_queue& operator=(const transfer_queue&) = delete;

    unsigned depth() const { return depth_; }
    // Submitted and not yet collected.
    unsigned waiting() const { return count_; }
    bool full() const { return count_ >= depth_; }
    // Queues a request behind the others; the queue must not be full.
    void submit(const request& r);
    // Takes the oldest request off the queue, once it is finished: true when it went through in one
    // attempt, false when it did not or was not made (the caller makes it through io).
    bool collect(request& r);
    // No request is started from now on; those under way are waited for.
    void stop();

private:
    struct slot {
        request r;
        enum { queued, started, went_through, failed } state = queued;
    };
    void work();

    stddisk* disk_;
    int op_;
    unsigned depth_;
    std::vector<slot> slots_; // a ring: head_ is the oldest, count_ submitted and not collected
    unsigned head_ = 0, count_ = 0;
    unsigned next_start_ = 0, to_start_ = 0; // the oldest request no worker took yet, and how many
    bool stopping_ = false;
    std::mutex lock_;
    std::condition_variable work_ready_, work_done_;
    std::vector<std::thread> workers_;
};
