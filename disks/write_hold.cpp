#include "disks/write_hold.h"

#include "disks/write_record.h"

#include <condition_variable>
#include <mutex>

namespace {

enum class hold_state { open, held, refused };

struct write_hold {
    std::mutex mutex;
    std::condition_variable changed;
    hold_state state = hold_state::open;
    unsigned waiting = 0;
};

// Made once and never destroyed: a write at exit (a drive released by a static's destructor) may
// still come here after function-local statics made later are gone.
write_hold& hold() {
    static write_hold* h = new write_hold;
    return *h;
}

void set_state(hold_state s) {
    write_hold& h = hold();
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        h.state = s;
    }
    h.changed.notify_all();
}

} // namespace

void hold_disk_writes() {
    write_hold& h = hold();
    std::lock_guard<std::mutex> lock(h.mutex);
    // A refusal stands until the run ends: holding again must not lift it.
    if (h.state == hold_state::open) h.state = hold_state::held;
}

void release_disk_writes() {
    write_hold& h = hold();
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        if (h.state == hold_state::held) h.state = hold_state::open;
    }
    h.changed.notify_all();
}

void refuse_disk_writes() {
    set_state(hold_state::refused);
}

void allow_disk_writes() {
    set_state(hold_state::open);
}

bool disk_write_may_go_on(write_record& record, uint64_t first, uint64_t count) {
    write_hold& h = hold();
    std::unique_lock<std::mutex> lock(h.mutex);
    if (h.state == hold_state::held) {
        ++h.waiting;
        h.changed.notify_all();
        h.changed.wait(lock, [&] { return h.state != hold_state::held; });
        --h.waiting;
    }
    if (h.state == hold_state::refused) return false;
    // Under the hold's lock: a hold set after this is set after the record knows of the write.
    record.sending(first, count);
    return true;
}

bool disk_writes_refused() {
    write_hold& h = hold();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.state == hold_state::refused;
}

unsigned disk_writes_waiting() {
    write_hold& h = hold();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.waiting;
}
