// After the device failed a write, what a pass writes counts only once read back from the medium
// (disks/write_record.h): a device may answer writes as done and drop them. The pass reads back in
// batches of at least READ_BACK_BATCH_BYTES, one wait for the device and one read each (narrowed
// only where a read fails), rather than waiting for and reading each block on its own.
//
// Which writes: every block the device answered after the failed one was sent may have been
// dropped, also blocks before it in the range that were still in flight then. Blocks are settled in
// the order of the range, and when the pass first sees the device distrusted, the failed request is
// one not settled yet; so whatever the device answered after it was sent lies at or after the
// oldest block that was in flight when the block being settled was sent. From there on everything
// the pass wrote is read back (but the sectors it skipped, which hold what they held).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "disks/sector_set.h"
#include "wipe/wipe_medium.h"

class stddisk;

constexpr uint64_t READ_BACK_BATCH_BYTES = 8u << 20;

class pass_read_back {
public:
    // The bytes the pass writes to the sector (one sector's worth).
    using expected_bytes = std::function<const uint8_t*(uint64_t sector)>;

    // The pass writes from `first` on.
    pass_read_back(stddisk* disk, uint64_t first, expected_bytes expected);

    // A block was sent to the device; `oldest` is the first sector of the oldest block sent and not
    // settled yet (the block's own when there is none).
    void sent(uint64_t oldest) { oldest_at_send_.push_back(oldest); }
    // The oldest block sent is settled: everything before `end` was written or skipped. Reads back
    // a batch once one is due.
    void settled(uint64_t end);
    void skipped(uint64_t sector) { skipped_.add(sector, 1); }
    // The pass ends here, whole or stopped: what it wrote and has not read back is read back now,
    // up to `end` and, of a pass that stops, the blocks that went through beyond it, as ranges.
    void finish(uint64_t end, const std::vector<std::pair<uint64_t, uint64_t>>& beyond = {});

private:
    static constexpr uint64_t NONE = UINT64_MAX;
    // Notes the start of what is read back, once the device is first seen distrusted.
    void look(uint64_t oldest);
    void readBack(uint64_t first, uint64_t end);

    stddisk* disk_;
    expected_bytes expected_;
    uint32_t sector_size_;
    uint64_t batch_sectors_;
    std::deque<uint64_t> oldest_at_send_;
    uint64_t from_ = NONE; // the first sector written and not read back yet, once reading back
    sector_set skipped_;
    aligned_block read_; // what a batch reads back, aligned so that the device reads into it itself
};
