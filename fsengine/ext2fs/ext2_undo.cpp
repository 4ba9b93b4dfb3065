// Keeping and putting back the old bytes of a resize in place.
#include "fsengine/ext2fs/ext2_undo.h"

#include <cstring>
#include <utility>

#include "fsengine/ext2fs/ext2fs_processor.h"

namespace resizer {

Ext2UndoLog::Ext2UndoLog(Ext2fsProcessor& volume, Bitmap matters, uint64_t limit_bytes)
    : volume_(volume), matters_(std::move(matters)), limit_(limit_bytes) {
    kept_.Resize(matters_.Bits());
}

bool Ext2UndoLog::BeforeWrite(uint32_t first, uint32_t count, const void* bytes) {
    const uint32_t B = volume_.BlockBytes();
    const auto* to = static_cast<const uint8_t*>(bytes);
    bool changes = false, unread = false;
    for (uint32_t k = 0; k < count; ++k) {
        const uint64_t b = uint64_t(first) + k;
        if (!matters_.Test(b) || kept_.Test(b))
            changes = true; // free in the old volume, or changed already: written as it comes
        else
            unread = true;
    }
    if (!unread) return true;
    // Blocks never written before in this resize: what the disk holds is the old volume's.
    std::vector<uint8_t> old(size_t(count) * B);
    volume_.ReadSectors(uint64_t(first) * volume_.block_size, uint64_t(count) * volume_.block_size, old.data());
    for (uint32_t k = 0; k < count; ++k) {
        const uint64_t b = uint64_t(first) + k;
        if (!matters_.Test(b) || kept_.Test(b)) continue;
        const uint8_t* was = old.data() + size_t(k) * B;
        if (std::memcmp(was, to + size_t(k) * B, B) == 0) continue;
        changes = true;
        if (gave_up_) continue;
        if (kept_bytes_ + B > limit_) {
            // Putting back only some of the blocks would leave neither volume: none are.
            gave_up_ = true;
            blocks_.clear();
            blocks_.shrink_to_fit();
            continue;
        }
        kept_.Set(b);
        kept_bytes_ += B;
        blocks_.emplace_back(uint32_t(b), std::vector<uint8_t>(was, was + B));
    }
    return changes;
}

void Ext2UndoLog::Restore() noexcept {
    if (gave_up_) return;
    // The last kept first: the superblock, kept last of all, takes the old size back before the
    // blocks it describes are put back.
    for (auto kept = blocks_.rbegin(); kept != blocks_.rend(); ++kept) {
        try {
            volume_.WriteSectors(uint64_t(kept->first) * volume_.block_size, volume_.block_size, kept->second.data());
        } catch (...) {
        }
    }
    try {
        volume_.SyncWrites();
    } catch (...) {
    }
}

} // namespace resizer
