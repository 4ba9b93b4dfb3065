// ReiserFS 3.5 and 3.6 volumes with the superblock at 64 KiB and the journal on the same device right
// behind the first bitmap block: opened, checked by walking the whole tree from the root, created
// (3.6), resized in place, moved with their used blocks packed towards the start (the part the old
// and the new place share may stay where it is), copied and labelled.
//
// Block numbers are 32-bit on disk; a used data block's "index" is its rank among the used blocks
// outside the reserved area and the bitmap blocks.
#pragma once

#include <cstdint>
#include <vector>

#include "fsengine/generic/fs_processor.h"
#include "fsengine/library/bitmap.h"
#include "fsengine/library/counted_bitmap.h"

namespace resizer {

// The record's flag of a 3.5 volume (no label, no identifier).
constexpr uint32_t REISERFS_OLD_FORMAT_FLAG = 32;

class ReiserFSProcessor : public FSProcessor {
public:
    ReiserFSProcessor();
    ~ReiserFSProcessor() override;

    int32_t Kind() const override { return 1; }
    void Open() override;
    void Examine(bool quick, bool skip_fat_compare, const partition_info* checked_info) override;
    void Layout(const fs_parameters& params, FSProcessor* source) override;
    void CopyFrom(FSProcessor& source) override;
    void Create() override;
    void CopyUsedBlocks(FSProcessor& target) override;
    void ReadEverythingMoved() override;
    void UsedSectors(UsedSectorMap& used) const override;
    void GetInfo(partition_info& info) const override;
    void SetInfo(const partition_info& info) override;
    void SetLabel(const fs_parameters& params) override;

    // --- geometry ---
    uint32_t BlockBytes() const { return block_size * sector_size; }
    uint32_t BitsPerBitmap() const { return BlockBytes() * 8; }
    uint32_t BitmapCount() const { return block_count ? (block_count - 1) / BitsPerBitmap() + 1 : 0; }
    // Block of the bitmap that describes group k.
    uint32_t BitmapBlock(uint32_t k) const { return k ? k * BitsPerBitmap() : sb_block + 1; }
    uint32_t UsableBlocks() const { return block_count - BitmapCount() - free_blocks; }
    uint32_t JournalHeaderBlock() const { return sb_block + 2 + journal_size; }

    // --- the check (reiserfs_walk.cpp) ---
    void CheckJournal();
    void Walk();
    // Checks (remap false) or rewrites the block pointers of (remap true) one tree node; true when it
    // named at least one block.
    bool ProcessNode(uint8_t* node, bool remap);

    // --- relocation (reiserfs_relocate.cpp) ---
    uint32_t RemapBlock(uint32_t block) const;
    bool BlockIsCopied(uint32_t block) const;
    uint32_t MapPackedIndex(uint64_t index) const;
    uint32_t PackedToBlock(uint64_t index) const;
    uint32_t FreeSlotInWindow(uint64_t n) const;

    // --- state ---
    uint32_t sb_block = 16;
    uint32_t reserved_end = 0;
    uint32_t root_block = 0;
    uint32_t journal_size = 0;
    uint32_t extra_links = 0, symlinks = 0, block_devices = 0, char_devices = 0, sockets = 0, fifos = 0;
    Bitmap used_map;    // by block: used data blocks (reserved area and bitmap blocks left out)
    CountedBitmap ranked;
    Bitmap node_map;    // by index: nodes whose block pointers a move rewrites
    Bitmap visited_map; // by index: reached by the walk
    uint64_t pending = 0;
    Bitmap to_read; // by index: nodes marked but not read yet (the walk's queue)
    ReiserFSProcessor* target = nullptr;
    // The window: the blocks that stay where they are in a move on one disk, in this volume's numbers.
    uint32_t window_first = 0, window_end = 0;
    uint64_t packed_before_window = 0, packed_at_window_end = 0; // destination
    uint64_t used_before_window = 0, free_in_window = 0, used_on_bitmap_slots = 0; // source
    uint32_t first_bitmap_slot = 0;
    // (source) the window's places where the destination puts bitmap blocks, free and used, ascending
    std::vector<uint32_t> free_slots, used_slots;
    uint32_t SafeShrinkBlocks = 0;
    uint8_t scanned = 0;
    uint8_t old_format = 0;

protected:
    friend struct ReiserRelocation;
    void ReadBlocks(uint32_t first, uint32_t count, void* buffer);
    void WriteBlocks(uint32_t first, uint32_t count, const void* buffer);
    void WriteZeroBlocks(uint32_t first, uint32_t count, std::vector<uint8_t>& buffer);
    void Progress() { progress(written, total_to_write); }
    // Blocks moved in one batch: bounded by the copy buffer with a 4-byte list entry per block.
    uint32_t BatchBlocks() const;
    // The check's counters as a record (of a checked volume) gives them.
    void TakeCounts(const partition_info& info);
    // The label field has 16 bytes: a longer label is refused rather than cut.
    static void CheckLabelFits(const fs_parameters& params);
    void ClearWindow();
    void TryWindow(ReiserFSProcessor& source, int64_t shift, uint64_t area, uint32_t needed);
    // The superblock of this volume as it goes to disk over source bytes: sizes, root, identity.
    void PatchSuperblock(uint8_t* sb) const;
    // A grow or shrink where the volume lies (sb: the source's superblock block).
    void ResizeInPlace(ReiserFSProcessor& source, std::vector<uint8_t>& sb);
    void FinishWrite() const;
};

} // namespace resizer
