// What a wipe needs of the disk beyond sector I/O: data that has really reached the device at the
// end of a pass, and verify reads that come from the medium rather than from the kernel's copy of
// what was just written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class stddisk;
class disk_u;

// While it lives, transfers of a Linux disk bypass the page cache (O_DIRECT on its descriptor)
// where the device allows, and the cached pages of the range are dropped in any case, so every
// read of a verify comes from the medium. Other disks are left as they are. `on_medium`: what was
// written is known to be on the medium already (a sync answered success and nothing was written
// since), so the device need not be waited for before the pages go.
class medium_transfers {
public:
    medium_transfers(stddisk* disk, uint64_t first, uint64_t count, bool on_medium = false);
    ~medium_transfers();
    medium_transfers(const medium_transfers&) = delete;
    medium_transfers& operator=(const medium_transfers&) = delete;

    bool direct() const { return direct_disk_ != nullptr; }

private:
    disk_u* direct_disk_ = nullptr; // the disk whose transfers this switched to direct
};

// Ends a pass: everything written reaches the device (fdatasync for a Linux disk, the disk's flush
// otherwise). A failure is put to the error hook as a flush error of `sector`: retry tries again,
// ignore goes on (counted as a skipped flush), abort answers false. `synced`, when given, is set to
// whether the data is on the medium: the sync answered success at the first try, not a failure
// passed over or retried.
bool flush_to_medium(stddisk* disk, uint64_t sector, bool* synced = nullptr);

// A block buffer aligned for direct transfers, zeroed; one of 2 MiB or more lies on huge pages where
// the kernel has them.
struct aligned_free {
    void operator()(uint8_t* p) const;
};
using aligned_block = std::unique_ptr<uint8_t[], aligned_free>;
aligned_block make_aligned_block(size_t bytes);
