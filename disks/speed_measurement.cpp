#include "disks/speed_measurement.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "disks/disk.h"

namespace {

struct measurement {
    stddisk* disk;
    std::thread worker;
    bool finished = false; // under the registry's lock
};

std::mutex registry_lock;
std::condition_variable registry_changed;
std::list<std::unique_ptr<measurement>> running; // joined and removed by whoever waits
std::list<stddisk*> waiting;                      // their turn not yet come, in order
bool held = false;
std::atomic<bool> stopping{false};

constexpr uint64_t BUFFER_BYTES = 0x40000;
// Longer than any disk needs that answers at all: a slow or failing one gives up here.
constexpr uint64_t GIVE_UP_MS = 3000;
constexpr unsigned FAILURES_BEFORE_GIVING_UP = 16;

void measure(stddisk* disk) {
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[BUFFER_BYTES]);
    if (!buffer) return; // without the buffer the disk stays unmeasured
    const uint64_t last = disk->lastSector();
    const uint64_t per_buffer = std::max<uint64_t>(1, BUFFER_BYTES / disk->sectorSize());
    if (last < 1) return;
    // Sector 0 is left out: it may be served from elsewhere (an overlay), which the partition code
    // can switch while this runs, and one sector is nothing to a rate.
    const uint64_t block = std::min(per_buffer, last);
    const uint64_t starts = last - block + 1; // first sectors 1 .. last - block + 1
    const uint64_t began = stddisk::monotonic_ms();
    std::minstd_rand pick{uint32_t(began)};
    disk->startSpeedMeasurement();
    bool read_any = false;
    unsigned failed = 0;
    for (;;) {
        if (stopping.load()) break;
        if (stddisk::monotonic_ms() - began > GIVE_UP_MS) break;
        const uint64_t start = 1 + uint64_t((unsigned __int128)(pick() & 0x7FFFFFFF) * (starts - 1) / 0x7FFFFFFF);
        // A block that fails is passed over: the next one is somewhere else. A disk none of whose
        // first blocks can be read gives no rate at all; it is not read on for nothing.
        if (disk->io_once(DISK_READ, start, buffer.get(), block))
            read_any = true;
        else if (!read_any && ++failed >= FAILURES_BEFORE_GIVING_UP)
            break;
        if (disk->updateSpeed(false)) break;
    }
    disk->updateSpeed(true);
}

// Caller holds the lock; takes the disk's measurements (every one without a disk) off the list once
// they finished, joining them. Another thread may reap meanwhile: each pass looks afresh.
void reap(std::unique_lock<std::mutex>& lock, const stddisk* disk) {
    auto mine = [disk](const std::unique_ptr<measurement>& m) { return !disk || m->disk == disk; };
    for (;;) {
        auto it = std::find_if(running.begin(), running.end(), mine);
        if (it == running.end()) return;
        if (!(*it)->finished) {
            registry_changed.wait(lock);
            continue;
        }
        std::unique_ptr<measurement> done = std::move(*it);
        running.erase(it);
        lock.unlock();
        done->worker.join();
        lock.lock();
    }
}

// A program that ends without ending the engine first still ends its measurements before the list
// above goes (a thread still running there would end the program abnormally).
struct stop_at_exit {
    ~stop_at_exit() { stop_speed_measurements(); }
} stop_measurements_at_exit;

// Caller holds the lock. Starts the disk's measurement on a thread of its own; false when no
// thread can be had (the disk then stays unmeasured, as a disk that could not be read).
bool launch(stddisk* disk);

unsigned active_count() {
    unsigned n = 0;
    for (const auto& m : running)
        n += !m->finished;
    return n;
}

// Caller holds the lock: the waiting measurements whose turn has come start.
void start_turns() {
    while (!held && !stopping.load() && !waiting.empty() && active_count() < SPEED_MEASUREMENTS_AT_ONCE) {
        stddisk* next = waiting.front();
        waiting.pop_front();
        launch(next);
    }
}

bool launch(stddisk* disk) {
    auto m = std::make_unique<measurement>();
    m->disk = disk;
    measurement* mine = m.get();
    try {
        m->worker = std::thread([mine] {
            measure(mine->disk);
            std::lock_guard<std::mutex> done_lock(registry_lock);
            mine->finished = true;
            // The next one in line takes this one's place.
            start_turns();
            registry_changed.notify_all();
        });
    } catch (...) {
        return false;
    }
    running.push_back(std::move(m));
    return true;
}

bool known(const stddisk* disk) {
    for (const auto& m : running)
        if (m->disk == disk) return true;
    return std::find(waiting.begin(), waiting.end(), disk) != waiting.end();
}

} // namespace

void start_speed_measurement(stddisk* disk) {
    if (!disk || disk->speed() >= 2) return;
    std::lock_guard<std::mutex> lock(registry_lock);
    if (known(disk)) return;
    stopping.store(false);
    waiting.push_back(disk);
    start_turns();
}

void hold_speed_measurements() {
    std::lock_guard<std::mutex> lock(registry_lock);
    held = true;
}

void release_speed_measurements() {
    std::lock_guard<std::mutex> lock(registry_lock);
    held = false;
    start_turns();
}

void await_speed_measurement(const stddisk* disk) {
    if (!disk) return;
    std::unique_lock<std::mutex> lock(registry_lock);
    if (auto it = std::find(waiting.begin(), waiting.end(), disk); it != waiting.end()) {
        stddisk* now = *it;
        waiting.erase(it);
        stopping.store(false);
        launch(now);
    }
    reap(lock, disk);
}

void forget_speed_measurement(const stddisk* disk) {
    if (!disk) return;
    std::unique_lock<std::mutex> lock(registry_lock);
    waiting.remove(const_cast<stddisk*>(disk));
    reap(lock, disk);
}

void stop_speed_measurements() {
    std::unique_lock<std::mutex> lock(registry_lock);
    waiting.clear();
    if (running.empty()) return;
    stopping.store(true);
    reap(lock, nullptr);
}

bool speed_measurement_running(const stddisk* disk) {
    std::lock_guard<std::mutex> lock(registry_lock);
    for (const auto& m : running)
        if (m->disk == disk && !m->finished) return true;
    return false;
}

bool speed_measurement_waiting(const stddisk* disk) {
    std::lock_guard<std::mutex> lock(registry_lock);
    return std::find(waiting.begin(), waiting.end(), disk) != waiting.end();
}
