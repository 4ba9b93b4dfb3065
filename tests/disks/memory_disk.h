// A disk in memory for tests: sectors can be made to fail on read or write (a number of times, or
// for good) or to answer other bytes than were written, and every transfer the disk layer makes is
// logged, so tests can see which sectors were tried and which were touched.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "disks/disk.h"

class memory_disk : public plain_disk {
public:
    static constexpr int FOREVER = -1;

    struct transfer {
        int op;
        uint64_t first, count;
        bool ok;
        bool operator==(const transfer&) const = default;
    };

    explicit memory_disk(uint64_t sectors, uint32_t sector_size = 512);

    bool raw_io(int op, uint64_t first, void* buffer, uint64_t count, uint64_t& done) override;
    // What the medium holds (lies and read failures as for any read), counted in medium_reads and
    // not among the transfers: a read-back past the caches is no request of the retry protocol.
    bool readMedium(uint64_t first, void* buffer, uint64_t count) override;
    // While refusal is set, every write is turned down before the device with it as the reason, as a
    // disk that cannot be opened for writing does.
    bool prepareWrite() override { return refusal.empty(); }
    std::string writeRefusal() const override { return refusal; }
    // Transfers a wipe may keep in flight on this disk (1: one after another, as a plain disk).
    unsigned concurrentTransfers() const override { return in_flight; }

    // The sector's bytes as stored.
    uint8_t* sector(uint64_t n) { return data.data() + n * sectorSize(); }
    // Fills every sector with its own number in each byte (low 8 bits), so misplaced data shows.
    void fill_with_sector_numbers();

    void fail_read(uint64_t sector, int times = FOREVER) { read_failures[sector] = times; }
    void fail_write(uint64_t sector, int times = FOREVER) { write_failures[sector] = times; }
    // Reads of the sector answer these bytes (one sector's worth) instead of what is stored.
    void lie(uint64_t sector, std::vector<uint8_t> bytes) { lies[sector] = std::move(bytes); }

    std::vector<uint8_t> data;
    std::map<uint64_t, int> read_failures, write_failures;
    int flush_failures = 0;
    std::map<uint64_t, std::vector<uint8_t>> lies;
    // A write that fails at a sector leaves these bytes in it (a medium that half took the write), or
    // leaves it as it was when empty.
    std::vector<uint8_t> failed_write_leaves;
    // A device that, once a write failed, answers every later write as done and drops it.
    bool drop_writes_after_failure = false;
    bool write_failed_once = false;
    int medium_reads = 0;

    // Transfers come from several threads at once (a rate measurement beside the engine, a wipe
    // with several blocks in flight): one at a time passes this.
    std::recursive_mutex lock;
    std::vector<transfer> transfers; // every raw_io call, in order
    std::set<uint64_t> written;      // every sector a write reached
    std::string refusal;
    int flushes = 0;                 // flushes that reached the device
    int reads = 0, writes = 0;       // read and write calls that succeeded
    // Called after every successful read, write or flush (to raise a cancel flag mid-run, or to
    // hold the caller once a range is on the medium, say).
    std::function<void(int op, uint64_t first, uint64_t count)> after_io;
    // Called before every transfer, on the thread that makes it and before the disk's lock is
    // taken, so it may hold one transfer back while others go on.
    std::function<void(int op, uint64_t first, uint64_t count)> before_io;
    unsigned in_flight = 1;

private:
    bool fails(std::map<uint64_t, int>& failures, uint64_t sector);
};
