#include "wipe/transfer_queue.h"

#include "disks/disk.h"

transfer_queue::transfer_queue(stddisk* disk, int op, unsigned depth)
    : disk_(disk), op_(op), depth_(depth ? depth : 1), slots_(depth_) {
    if (depth_ < 2) return;
    try {
        for (unsigned i = 0; i < depth_; ++i)
            workers_.emplace_back([this] { work(); });
    } catch (...) {
        // Fewer threads than asked for still carry every request, only less of them at once; with
        // none at all the pass makes its requests itself.
        if (workers_.empty()) depth_ = 1;
    }
}

transfer_queue::~transfer_queue() {
    stop();
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

void transfer_queue::submit(const request& r) {
    std::lock_guard<std::mutex> hold(lock_);
    slot& s = slots_[(head_ + count_) % depth_];
    s.r = r;
    s.state = slot::queued;
    ++count_;
    if (workers_.empty()) return;
    if (to_start_++ == 0) next_start_ = (head_ + count_ - 1) % depth_;
    work_ready_.notify_one();
}

bool transfer_queue::collect(request& r) {
    std::unique_lock<std::mutex> hold(lock_);
    if (count_ == 0) return false;
    slot& s = slots_[head_];
    if (!workers_.empty())
        work_done_.wait(hold, [&] { return s.state == slot::went_through || s.state == slot::failed; });
    r = s.r;
    const bool through = s.state == slot::went_through;
    head_ = (head_ + 1) % depth_;
    --count_;
    return through;
}

void transfer_queue::stop() {
    std::unique_lock<std::mutex> hold(lock_);
    // What no worker took is dropped; what they took is waited for.
    count_ -= to_start_;
    to_start_ = 0;
    work_done_.wait(hold, [&] {
        for (unsigned i = 0; i < count_; ++i)
            if (slots_[(head_ + i) % depth_].state == slot::started) return false;
        return true;
    });
    count_ = 0;
}

void transfer_queue::work() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        work_ready_.wait(hold, [&] { return stopping_ || to_start_ > 0; });
        if (to_start_ == 0) return; // stopping, and nothing left to start
        slot& s = slots_[next_start_];
        next_start_ = (next_start_ + 1) % depth_;
        --to_start_;
        s.state = slot::started;
        const request r = s.r;
        hold.unlock();
        const bool ok = disk_->io_once(op_, r.first, r.buffer, r.count);
        hold.lock();
        s.state = ok ? slot::went_through : slot::failed;
        work_done_.notify_all();
    }
}
