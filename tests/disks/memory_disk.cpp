/*
 * Serves disk requests from one byte vector and injects the faults a test has set up. A transfer
 * passes the before hook, takes the lock, moves sector by sector while consulting the failure and
 * lie maps, and is then logged; the after hook follows only on success. Medium reads share the
 * lock and both maps but bypass hooks and log.
 */
#include "tests/disks/memory_disk.h"

#include <algorithm>
#include <cstring>

memory_disk::memory_disk(uint64_t sectors, uint32_t sector_size) {
    setSectorSize(sector_size);
    data.assign(sectors * sector_size, 0);
    setLastSector(sectors - 1);
    recomputeCylinders();
    setPresent(true);
}

void memory_disk::fill_with_sector_numbers() {
    for (uint64_t s = 0; s <= lastSector(); ++s)
        std::memset(sector(s), int(s & 0xFF), sectorSize());
}

// A positive count is used up by one per call, a negative one fails for good, and zero or no entry
// passes. With a count of 2, two attempts fail and the third succeeds, so ask once per attempt.
bool memory_disk::fails(std::map<uint64_t, int>& failures, uint64_t s) {
    auto it = failures.find(s);
    if (it == failures.end() || it->second == 0) return false;
    if (it->second > 0) --it->second;
    return true;
}

bool memory_disk::raw_io(int op, uint64_t first, void* buffer, uint64_t count, uint64_t& done) {
    if (before_io) before_io(op, first, count);
    // Still held when after_io runs, so that hook may call back into this disk on the same thread
    // only because the mutex is recursive.
    std::lock_guard<std::recursive_mutex> hold(lock);
    done = 0;
    bool ok = true;
    if (op == DISK_FLUSH) {
        if (flush_failures > 0) {
            --flush_failures;
            ok = false;
        } else {
            ++flushes;
            done = 1;
        }
    } else if (op != DISK_READ && op != DISK_WRITE) {
        ok = false;
    } else {
        // Like a device: sectors before the first bad one are transferred, then the call fails.
        const uint32_t size = sectorSize();
        auto* bytes = static_cast<uint8_t*>(buffer);
        // Writing 4 sectors from 10 with 12 failing stores 10 and 11, leaves done at 2 and never
        // tries 13.
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t s = first + i;
            if (s > lastSector()) {
                ok = false;
                break;
            }
            if (op == DISK_READ) {
                if (fails(read_failures, s)) {
                    // A failed read may leave junk behind in the caller's buffer.
                    std::memset(bytes + i * size, 0xEE, size);
                    ok = false;
                    break;
                }
                auto lie = lies.find(s);
                std::memcpy(bytes + i * size, lie != lies.end() ? lie->second.data() : sector(s), size);
            } else {
                if (fails(write_failures, s)) {
                    if (!failed_write_leaves.empty())
                        std::memcpy(sector(s), failed_write_leaves.data(), std::min<size_t>(size, failed_write_leaves.size()));
                    write_failed_once = true;
                    ok = false;
                    break;
                }
                // A dropped sector still advances done but stays out of written; failing sectors
                // were already turned away above.
                if (!(drop_writes_after_failure && write_failed_once)) {
                    std::memcpy(sector(s), bytes + i * size, size);
                    written.insert(s);
                }
            }
            done = i + 1;
        }
    }
    // Logs the count asked for, even when fewer sectors moved.
    transfers.push_back({op, first, count, ok});
    if (ok && (op == DISK_READ || op == DISK_WRITE)) ++(op == DISK_READ ? reads : writes);
    if (ok && after_io) after_io(op, first, count);
    return ok;
}

bool memory_disk::readMedium(uint64_t first, void* buffer, uint64_t count) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (!buffer || !inRange(first, count)) return false;
    ++medium_reads;
    const uint32_t size = sectorSize();
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t s = first + i;
        // Uses up the same limited failure counts as raw_io.
        if (fails(read_failures, s)) return false;
        auto lie = lies.find(s);
        std::memcpy(bytes + i * size, lie != lies.end() ? lie->second.data() : sector(s), size);
    }
    return true;
}
