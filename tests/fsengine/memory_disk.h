// A disk held in memory for the engine's tests, with the faults a test asks for: sectors whose
// reads or writes fail, and a hook called after every request (to set a cancel byte mid-run).
#pragma once

#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "disks/disk.h"

class memory_disk : public stddisk {
public:
    explicit memory_disk(uint64_t sectors, uint32_t sector_bytes = 512) {
        setSectorSize(sector_bytes);
        setLastSector(sectors - 1);
        bytes.assign(sectors * sector_bytes, 0);
    }

    bool raw_io(int op, uint64_t first, void* buffer, uint64_t count, uint64_t& done) override {
        done = 0;
        const uint64_t ss = sectorSize();
        if (op == DISK_FLUSH) return true;
        for (uint64_t i = 0; i < count; ++i) {
            const std::set<uint64_t>& bad = op == DISK_READ ? bad_reads : bad_writes;
            if (bad.count(first + i)) return false;
        }
        if (op == DISK_READ) {
            ++reads;
            std::memcpy(buffer, bytes.data() + first * ss, count * ss);
        } else {
            ++writes;
            sectors_written += count;
            std::memcpy(bytes.data() + first * ss, buffer, count * ss);
        }
        done = count;
        if (after_io) after_io(op, first, count);
        return true;
    }

    uint8_t* sector(uint64_t n) { return bytes.data() + n * sectorSize(); }

    std::vector<uint8_t> bytes;
    std::set<uint64_t> bad_reads, bad_writes;
    int reads = 0, writes = 0;
    uint64_t sectors_written = 0;
    std::function<void(int op, uint64_t first, uint64_t count)> after_io;
};

// Fills every sector with a pattern naming it, so a test can see where each sector went.
inline void fill_numbered(memory_disk& d) {
    const uint64_t ss = d.sectorSize();
    for (uint64_t s = 0; s < d.sectorCount(); ++s)
        for (uint64_t b = 0; b < ss; b += 8) {
            uint64_t v = (s << 16) | b;
            std::memcpy(d.sector(s) + b, &v, 8);
        }
}
