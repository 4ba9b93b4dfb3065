// Several transfers of one pass in flight at once, so that a pass runs at the medium's speed while
// every request stays one block: the pass submits its blocks in order and collects their results
// in the same order. A request is made in one attempt that never asks anyone (as stddisk::io_once);
// one that did not go through is made again by the pass itself through io, which asks the user about
// each sector that fails, so the questions come in the pass's order and the earliest failed block is
// settled before anything after it counts as done.
//
// How the requests are made: a Linux disk whose transfers bypass the page cache gets them through
// the kernel's asynchronous I/O, several submitted in one call, so the block layer can merge
// neighbouring blocks into the large requests a device runs fastest with; other disks that take
// several transfers at once get them on worker threads; a disk that takes one at a time (depth 1)
// gets no help at all: collect answers "not made" and the pass makes the request through io, as a
// plain synchronous pass does.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <linux/aio_abi.h>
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
    bool full() const { return count_ >= depth_; }
    // Queues a request behind the others; the queue must not be full.
    void submit(const request& r);
    // Takes the oldest request off the queue, once it is finished: true when it went through in one
    // attempt, false when it did not or was not made (the caller makes it through io).
    bool collect(request& r);
    // No request is started from now on; those under way are waited for. The requests that went
    // through meanwhile, never collected, are appended to went_through when it is given: they are
    // on the disk, whatever stopped the pass.
    void stop(std::vector<request>* went_through = nullptr);

private:
    enum class state { queued, started, went_through, failed };
    struct slot {
        request r;
        state s = state::queued;
        iocb control{};
    };
    slot& at(unsigned i) { return slots_[(head_ + i) % depth_]; }
    void work();
    // The kernel's asynchronous I/O: hands every queued request over in one call, and takes at
    // least `least` finished ones back.
    void send();
    void reap(long least);

    stddisk* disk_;
    int op_;
    unsigned depth_;
    std::vector<slot> slots_; // a ring: head_ is the oldest, count_ submitted and not collected
    unsigned head_ = 0, count_ = 0;

    // Worker threads: the oldest request no worker took yet, and how many there are.
    unsigned next_start_ = 0, to_start_ = 0;
    bool stopping_ = false;
    std::mutex lock_;
    std::condition_variable work_ready_, work_done_;
    std::vector<std::thread> workers_;

    // Asynchronous I/O: the context (0: not used), and how many queued requests wait to be sent.
    aio_context_t aio_ = 0;
    unsigned unsent_ = 0;
    unsigned batch_ = 1;
    bool aio_failed_ = false; // getevents failed: requests may still be under way in the context
};
