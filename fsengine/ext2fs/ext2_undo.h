// The old bytes of the blocks a resize in place overwrites while the old volume still reads them,
// so that a write error can put them back and leave the volume as its checker knew it. Internal to
// fsengine/ext2fs.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "fsengine/library/bitmap.h"

namespace resizer {

class Ext2fsProcessor;

class Ext2UndoLog {
public:
    // volume: the processor whose writes are logged, over the same area as the old volume, so that a
    // block number names the same sectors in both. matters: the blocks the old volume's checker reads
    // (its metadata and every block a file, directory or attribute owns). Beyond limit_bytes of kept
    // bytes the log gives up and puts nothing back.
    Ext2UndoLog(Ext2fsProcessor& volume, Bitmap matters, uint64_t limit_bytes);

    // Called before blocks first to first + count - 1 are written with bytes: keeps the old bytes of
    // those that matter, are not kept yet and change. False when the run changes nothing the old
    // volume reads and holds these bytes already (there is nothing to write).
    bool BeforeWrite(uint32_t first, uint32_t count, const void* bytes);
    // Writes every kept block back (each on its own, failures passed over), then waits for them.
    void Restore() noexcept;

private:
    Ext2fsProcessor& volume_;
    Bitmap matters_, kept_;
    // One allocation per block, so that the bytes kept never ask for more than they hold.
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> blocks_;
    uint64_t kept_bytes_ = 0, limit_;
    bool gave_up_ = false;
};

} // namespace resizer
