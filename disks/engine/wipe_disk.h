// DA_WIPE_DISK: clears the current disk's partitions and partition table and, when carried out with
// passes, overwrites the whole disk with the engine's own alternating 0x00 / 0xFF passes. The quiet
// form (no schedule step, no operation-end hook) clears a disk that another operation then fills.
// Not part of the interface.
#pragma once

#include <atomic>
#include <cstdint>

class stddisk;

uint64_t execute_wipe_disk(uint64_t passes, bool quiet);

// The overwrite: `passes` alternating passes (0x00 first) over [first, first + count), in blocks of
// the 256 KiB buffer. Answers false when a write failed; a cancel seen before a block ends the
// overwrite with true, so that only the cancel flag (not a write error) tells the caller.
bool overwrite_disk_range(stddisk* disk, uint64_t first, uint64_t count, uint64_t passes,
                          const std::atomic<uint8_t>& cancel);
