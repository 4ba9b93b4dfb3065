#include "wipe/transfer_queue.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

#include "disks/disk.h"
#include "disks/disk_u.h"

namespace {

// More threads than this only wait on the same device.
constexpr unsigned MOST_WORKERS = 8;

long aio_call_setup(unsigned events, aio_context_t* context) {
    return ::syscall(SYS_io_setup, events, context);
}
long aio_call_destroy(aio_context_t context) {
    return ::syscall(SYS_io_destroy, context);
}
long aio_call_submit(aio_context_t context, long n, iocb** controls) {
    return ::syscall(SYS_io_submit, context, n, controls);
}
long aio_call_getevents(aio_context_t context, long least, long most, io_event* events) {
    return ::syscall(SYS_io_getevents, context, least, most, events, nullptr);
}

// Contexts of queues that are gone, kept for the next queue. The kernel's io_destroy waits for a
// grace period of its own, tens of milliseconds on a busy machine: as long as a verify of a gigabyte
// takes to read a fifth of it, paid again at every pass. A context comes back here only with
// nothing under way in it and nothing left to reap, so the next queue hears only of its own
// requests. Contexts belong to the process that made them: a child forked without exec makes its
// own.
class idle_contexts {
public:
    // A context that holds at least `events` requests at once; 0 when none can be had.
    aio_context_t take(unsigned events) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (owner_ != ::getpid()) {
                kept_.clear();
                owner_ = ::getpid();
            }
            for (size_t i = 0; i < kept_.size(); ++i)
                if (kept_[i].events >= events) {
                    const aio_context_t context = kept_[i].context;
                    kept_.erase(kept_.begin() + long(i));
                    return context;
                }
        }
        aio_context_t context = 0;
        return aio_call_setup(events, &context) == 0 ? context : 0;
    }
    void give_back(aio_context_t context, unsigned events) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (owner_ == ::getpid() && kept_.size() < MOST_KEPT) {
                kept_.push_back({context, events});
                return;
            }
        }
        aio_call_destroy(context);
    }
    // Made once and never destroyed: a queue may still give its context back while statics go.
    static idle_contexts& shared() {
        static idle_contexts* contexts = new idle_contexts;
        return *contexts;
    }

private:
    // One per disk a run wipes at once, the write and the verify of a pass after one another.
    static constexpr size_t MOST_KEPT = 8;
    struct kept {
        aio_context_t context;
        unsigned events;
    };
    std::mutex lock_;
    pid_t owner_ = 0;
    std::vector<kept> kept_;
};

} // namespace

transfer_queue::transfer_queue(stddisk* disk, int op, unsigned depth)
    : disk_(disk), op_(op), depth_(depth ? depth : 1), slots_(depth_) {
    if (depth_ < 2) return;
    // Only transfers that bypass the page cache are really asynchronous; buffered ones would be made
    // one after another inside the submitting call.
    auto* linux_disk = dynamic_cast<disk_u*>(disk);
    if (linux_disk && linux_disk->direct_transfers() && (aio_ = idle_contexts::shared().take(depth_)) != 0) {
        // Half the queue at a time: big enough to be merged, and the device is never left idle.
        batch_ = std::max(1u, depth_ / 2);
        return;
    }
    aio_ = 0;
    try {
        for (unsigned i = 0; i < std::min(depth_, MOST_WORKERS); ++i)
            workers_.emplace_back([this] { work(); });
    } catch (...) {
        // Fewer threads than asked for still carry every request, only less of them at once; with
        // none at all the pass makes its requests itself.
        if (workers_.empty()) depth_ = 1;
    }
}

transfer_queue::~transfer_queue() {
    stop();
    if (aio_) {
        // A context that failed may still hand back requests of this queue: it goes with it.
        if (aio_failed_)
            aio_call_destroy(aio_);
        else
            idle_contexts::shared().give_back(aio_, depth_);
    }
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

void transfer_queue::submit(const request& r) {
    if (aio_) {
        slot& s = at(count_++);
        s.r = r;
        s.s = state::failed; // unless it may be made: then the pass makes it through io and hears why
        if (!disk_->may_transfer(op_, r.first, r.buffer, r.count)) return;
        // The descriptor after the checks: the first write opens the disk for writing.
        const auto* linux_disk = static_cast<const disk_u*>(disk_);
        const uint64_t size = disk_->sectorSize();
        s.control = iocb{};
        s.control.aio_fildes = uint32_t(linux_disk->descriptor());
        s.control.aio_lio_opcode = op_ == DISK_WRITE ? IOCB_CMD_PWRITE : IOCB_CMD_PREAD;
        s.control.aio_buf = uint64_t(reinterpret_cast<uintptr_t>(r.buffer));
        s.control.aio_nbytes = r.count * size;
        s.control.aio_offset = int64_t(r.first * size);
        s.control.aio_data = uint64_t(&s - slots_.data());
        s.s = state::queued;
        if (++unsent_ >= batch_) send();
        return;
    }
    std::lock_guard<std::mutex> hold(lock_);
    slot& s = at(count_++);
    s.r = r;
    s.s = state::queued;
    if (workers_.empty()) return;
    if (to_start_++ == 0) next_start_ = unsigned(&s - slots_.data());
    work_ready_.notify_one();
}

void transfer_queue::send() {
    std::vector<iocb*> controls;
    std::vector<slot*> sent;
    for (unsigned i = 0; i < count_; ++i) {
        slot& s = at(i);
        if (s.s != state::queued) continue;
        controls.push_back(&s.control);
        sent.push_back(&s);
    }
    unsent_ = 0;
    size_t taken = 0;
    while (taken < controls.size()) {
        const long n = aio_call_submit(aio_, long(controls.size() - taken), controls.data() + taken);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (long k = 0; k < n; ++k)
            sent[taken + size_t(k)]->s = state::started;
        taken += size_t(n);
    }
    // What the kernel did not take is made by the pass itself.
    for (size_t k = taken; k < sent.size(); ++k)
        sent[k]->s = state::failed;
}

void transfer_queue::reap(long least) {
    io_event events[64];
    long n;
    do
        n = aio_call_getevents(aio_, least, long(std::size(events)), events);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        // The context itself failed: nothing more comes back from it, so every request under way
        // counts as failed (and is made again by the pass).
        aio_failed_ = true;
        for (slot& s : slots_)
            if (s.s == state::started) s.s = state::failed;
        return;
    }
    // A failed write is noted before the others of the batch: they may have come after it.
    for (long k = 0; k < n; ++k)
        if (op_ == DISK_WRITE && events[k].res != int64_t(slots_[size_t(events[k].data)].control.aio_nbytes))
            disk_->writeRecord().writeFailed();
    for (long k = 0; k < n; ++k) {
        slot& s = slots_[size_t(events[k].data)];
        const bool whole = events[k].res == int64_t(s.control.aio_nbytes);
        s.s = whole ? state::went_through : state::failed;
        if (whole) {
            disk_->count_transferred(op_, s.r.count);
            if (op_ == DISK_WRITE) {
                disk_->writeRecord().wrote(s.r.first, s.r.count);
                // After a failed write the device's answer is not enough (disks/write_record.h).
                if (disk_->readBackEachWrite()) disk_->confirmWritten(s.r.first, s.r.buffer, s.r.count);
            }
        }
    }
}

bool transfer_queue::collect(request& r) {
    if (count_ == 0) return false;
    slot& s = at(0);
    if (aio_) {
        if (s.s == state::queued) send();
        while (s.s == state::started)
            reap(1);
    } else if (!workers_.empty()) {
        std::unique_lock<std::mutex> hold(lock_);
        work_done_.wait(hold, [&] { return s.s == state::went_through || s.s == state::failed; });
    }
    r = s.r;
    const bool through = s.s == state::went_through;
    head_ = (head_ + 1) % depth_;
    --count_;
    return through;
}

void transfer_queue::stop(std::vector<request>* went_through) {
    auto keep_finished = [&] {
        if (!went_through) return;
        for (unsigned i = 0; i < count_; ++i)
            if (at(i).s == state::went_through) went_through->push_back(at(i).r);
    };
    if (aio_) {
        // What was not sent is dropped; what was is waited for.
        for (unsigned i = 0; i < count_; ++i)
            if (at(i).s == state::queued) at(i).s = state::failed;
        unsent_ = 0;
        for (;;) {
            bool under_way = false;
            for (unsigned i = 0; i < count_; ++i)
                under_way = under_way || at(i).s == state::started;
            if (!under_way) break;
            reap(1);
        }
        keep_finished();
        count_ = 0;
        return;
    }
    std::unique_lock<std::mutex> hold(lock_);
    // What no worker took is dropped (the newest requests); what they took is waited for.
    count_ -= to_start_;
    to_start_ = 0;
    work_done_.wait(hold, [&] {
        for (unsigned i = 0; i < count_; ++i)
            if (at(i).s == state::started) return false;
        return true;
    });
    keep_finished();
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
        s.s = state::started;
        const request r = s.r;
        hold.unlock();
        const bool ok = disk_->io_once(op_, r.first, r.buffer, r.count);
        hold.lock();
        s.s = ok ? state::went_through : state::failed;
        work_done_.notify_all();
    }
}
