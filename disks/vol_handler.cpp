/*
 * Locks and unlocks the volumes behind a disk's partitions, keeping each hold as bits in the
 * handler's flags; nonzero means held. When tryLock fails, lockVolume may ask the user through a
 * hook, and lockDiskVolumes undoes its earlier locks when it is stopped. The force counter and
 * progress pair are shared by all calls, so one forced lock changes how later failures are
 * answered.
 */
#include "disks/vol_handler.h"

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/disk_hooks.h"
#include "disks/holder.h"
#include "disks/table_io.h"

namespace {

uint32_t force_lock_counter = 0;
// Progress of locking a disk's volumes, reported through disk_progress_hook.
uint32_t progress_done = 0, progress_total = 0;

// A null disk or one without a root table gives an empty list, so locking it succeeds and counting
// it gives 0.
std::vector<holder*> holders_of(stddisk* disk) {
    std::vector<holder*> out;
    if (disk && disk->rootTable()) forEachHolder(disk->rootTable(), [&](holder* h) { out.push_back(h); });
    return out;
}

} // namespace

vol_handler::vol_handler(vol_handler& other) : flags(other.flags), dont_ask_again(other.dont_ask_again) {
    twin_ = &other;
    other.twin_ = this;
}

vol_handler::~vol_handler() {
    // A second copy takes over the original's link, so an earlier copy must leave that link alone
    // when it dies.
    if (twin_ && twin_->twin_ == this) twin_->twin_ = nullptr;
}

void vol_handler::syncTwin() {
    if (!twin_) return;
    twin_->flags = flags;
    twin_->dont_ask_again = dont_ask_again;
}

uint32_t forceLockCount() {
    return force_lock_counter;
}

bool lockVolume(vol_handler* h, uint32_t lock_flags, void* caller, bool quiet) {
    if (!h) return true;
    if ((h->flags & VOLUME_LOCK_FORCED) && (lock_flags & VOLUME_LOCK_FORCED)) {
        h->flags |= VOLUME_LOCK_QUIET;
        h->syncTwin();
        return true;
    }
    // Must be read before flag 1 is cleared below: a handler whose only flag is 1 still counts as
    // held.
    bool locked = h->flags != 0 || !h->isMounted();
    const bool report = !locked && !quiet;
    if (report) {
        if (progress_total == 0) progress_done = 0, progress_total = 1;
        call_disk_progress_hook(caller, progress_done, progress_total);
    }
    h->flags &= ~1u;
    bool ask = true;
    if (lock_flags & VOLUME_LOCK_QUIET) {
        ask = false;
        // Keeps the quiet bit from being stored at the end: a request of 3 is recorded as 1, and
        // the undo in lockDiskVolumes drops the same bit to match.
        if (lock_flags & VOLUME_LOCK_STOP_ON_FAILURE) lock_flags &= ~VOLUME_LOCK_QUIET;
    } else if (h->dont_ask_again) {
        ask = false;
    }
    bool ok = locked;
    bool answered = false;
    while (!locked && !answered) {
        if (h->tryLock()) {
            locked = ok = true;
            break;
        }
        if (!ask) {
            answered = true;
            ok = false;
            break;
        }
        // While the force counter is nonzero, 4 stands as the answer without asking, so this
        // volume is forced too.
        int answer = 4;
        if (force_lock_counter == 0) {
            std::u16string text = h->description();
            answer = call_volume_locked_hook(caller, h->id(), text.empty() ? nullptr : text.c_str());
        }
        // Answers 5 and 6 go round to tryLock again; 3 and the default return true with the volume
        // not locked, so lock_flags are not recorded.
        switch (answer) {
        case 1:
            ok = false, answered = true;
            break;
        case 3:
            h->dont_ask_again = true, ok = true, answered = true;
            break;
        case 4:
            ++force_lock_counter;
            h->flags |= VOLUME_LOCK_FORCED;
            locked = ok = true;
            break;
        case 5:
            break;
        case 6:
            h->forceUnmount();
            break;
        default:
            ok = true, answered = true;
            break;
        }
    }
    if (report) {
        if (++progress_done >= progress_total) {
            call_disk_progress_hook(nullptr, progress_total, progress_total);
            progress_done = progress_total = 0;
        }
    }
    if (locked) h->flags |= lock_flags;
    h->syncTwin();
    return ok;
}

void unlockVolume(vol_handler* h, uint32_t unlock_flags) {
    if (!h) return;
    const uint32_t before = h->flags;
    h->flags &= ~unlock_flags;
    // Only the last bit cleared releases: flags 3 unlocked with 1 leave 2 and the hold stays, then
    // clearing 2 ends it.
    if (before && !h->flags) {
        if (before & VOLUME_LOCK_FORCED) {
            if (force_lock_counter) --force_lock_counter;
        } else if (h->isMounted()) {
            h->unlock();
        }
    }
    h->syncTwin();
}

uint32_t countLockable(stddisk* disk) {
    uint32_t n = 0;
    for (holder* h : holders_of(disk))
        if (h->isPartition() && h->lockState() == 0) ++n;
    return n;
}

bool lockDiskVolumes(stddisk* disk, uint32_t lock_flags, const std::atomic<uint8_t>* cancel,
                     bool no_progress) {
    if (!no_progress) progress_done = 0, progress_total = countLockable(disk);
    holder* stopped_at = nullptr;
    for (holder* h : holders_of(disk)) {
        const bool ok = h->lockVolume(lock_flags);
        if ((!ok && (lock_flags & VOLUME_LOCK_STOP_ON_FAILURE)) || (cancel && cancel->load())) {
            stopped_at = h;
            break;
        }
    }
    if (!no_progress) {
        // Nonzero here means the count never reached its total, as after an early stop, so the
        // closing report is still due.
        if (progress_total) call_disk_progress_hook(nullptr, progress_total, progress_total);
        progress_done = progress_total = 0;
    }
    if (!stopped_at) return true;
    uint32_t undo = lock_flags;
    if (undo & VOLUME_LOCK_STOP_ON_FAILURE) undo &= ~VOLUME_LOCK_QUIET;
    unlockDiskVolumes(disk, undo, stopped_at);
    return false;
}

void unlockDiskVolumes(stddisk* disk, uint32_t unlock_flags, holder* up_to) {
    for (holder* h : holders_of(disk)) {
        // The holder up_to keeps its flags; null matches no holder, so the whole disk is walked.
        if (h == up_to) break;
        h->unlockVolume(unlock_flags);
    }
}

void unlockAllVolumes(uint32_t unlock_flags, holder* up_to) {
    for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d))
        unlockDiskVolumes(d, unlock_flags, up_to);
}
