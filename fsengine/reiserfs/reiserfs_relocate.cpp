// Resizing and moving a ReiserFS volume (CopyFrom on the destination; the source's maps from its walk do
// the work). In place only the superblock and the bitmap blocks change. Otherwise the used blocks are
// packed towards the destination's start in their old order; on one disk the part both places share
// (the window) may stay where it is, its free blocks taking packed blocks and the blocks where the
// destination puts a bitmap moving away. Every tree pointer that names a moved block is rewritten.
#include <algorithm>
#include <cstring>

#include "files/byte_order.h"
#include "fsengine/reiserfs/reiserfs_format.h"
#include "fsengine/reiserfs/reiserfs_processor.h"

namespace resizer {

using namespace reiserfs;

namespace {

// Nothing would stay in place untouched: the move packs every block instead.
class FittingImpossible : public Error {
public:
    FittingImpossible() : Error("\x01Internal error: fitting is impossible in reiserfs/fs_reis") {}
};

// Data positions (neither reserved nor a bitmap block) below block x, for x at or after the reserved end.
uint64_t PackedBelow(uint64_t x, uint32_t reserved_end, uint32_t bpb) {
    return x - reserved_end - (x - 1) / bpb;
}

} // namespace

void ReiserFSProcessor::ClearWindow() {
    window_first = window_end = 0;
    free_slots.clear();
    used_slots.clear();
    packed_before_window = packed_at_window_end = 0;
    used_before_window = free_in_window = used_on_bitmap_slots = 0;
    first_bitmap_slot = 0;
}

void ReiserFSProcessor::TryWindow(ReiserFSProcessor& S, int64_t shift, uint64_t area, uint32_t needed) {
    const uint32_t saved_count = block_count, saved_free = free_blocks;
    const uint32_t bpb = BitsPerBitmap(), C = block_size;
    try {
        const uint64_t count = (area - shift) / C;
        if (count > UINT32_MAX || count <= reserved_end) throw FittingImpossible();
        block_count = uint32_t(count);
        free_blocks = 0;
        if (UsableBlocks() < needed) throw FittingImpossible();
        free_blocks = UsableBlocks() - needed;
        const uint64_t d_start = uint64_t(start) + shift;
        const uint64_t w_start = uint64_t(C) * reserved_end + std::max<uint64_t>(d_start, S.start);
        const uint64_t w_end = std::min<uint64_t>(uint64_t(S.start) + S.fs_size, d_start + uint64_t(C) * count);
        if (w_start >= w_end) throw FittingImpossible();
        window_first = uint32_t((w_start - d_start) / C);
        window_end = uint32_t((w_end - d_start) / C);
        S.window_first = uint32_t((w_start - S.start) / C);
        S.window_end = uint32_t((w_end - S.start) / C);
        const int64_t offset = int64_t(S.window_first) - int64_t(window_first); // source number - ours

        S.used_before_window = S.ranked.Rank(0, S.window_first);
        const uint64_t used_in = S.ranked.Rank(S.window_first, S.window_end);
        uint64_t staying = used_in - S.node_map.CountSet(S.used_before_window, S.used_before_window + used_in);
        S.free_in_window = (S.window_end - S.window_first) - used_in;
        first_bitmap_slot = std::min<uint32_t>(window_end, (window_first + bpb - 1) / bpb * bpb);
        S.first_bitmap_slot = uint32_t(first_bitmap_slot + offset);
        S.used_on_bitmap_slots = 0;
        for (uint64_t p = first_bitmap_slot; p < window_end; p += bpb) {
            const uint64_t q = p + offset;
            if (S.used_map.Test(q)) {
                ++S.used_on_bitmap_slots;
                S.used_slots.push_back(uint32_t(q));
                if (!S.node_map.Test(S.ranked.Rank(0, q))) --staying;
            } else {
                --S.free_in_window;
                S.free_slots.push_back(uint32_t(q));
            }
        }
        if (staying == 0) throw FittingImpossible();
        packed_before_window = PackedBelow(window_first, reserved_end, bpb);
        packed_at_window_end = PackedBelow(window_end, reserved_end, bpb);
        start += uint32_t(shift);
        size -= uint32_t(shift);
        fs_size = block_count * C;
    } catch (const FittingImpossible&) {
        block_count = saved_count;
        free_blocks = saved_free;
        ClearWindow();
        S.ClearWindow();
    }
}

uint32_t ReiserFSProcessor::PackedToBlock(uint64_t index) const {
    const uint64_t j = index + reserved_end;
    return uint32_t(j + (j - 1) / (BitsPerBitmap() - 1));
}

uint32_t ReiserFSProcessor::FreeSlotInWindow(uint64_t n) const {
    // A free place where the destination puts a bitmap block takes no data: the n-th free place is
    // searched again past as many of those as lie before it, until that number no longer grows.
    uint64_t skipped = 0, position;
    for (;;) {
        position = ranked.FindClear(window_first, n + skipped);
        const uint64_t below = std::upper_bound(free_slots.begin(), free_slots.end(), position) - free_slots.begin();
        if (below == skipped) break;
        skipped = below;
    }
    return uint32_t(position);
}

uint32_t ReiserFSProcessor::MapPackedIndex(uint64_t index) const {
    const ReiserFSProcessor& D = *target;
    if (index < D.packed_before_window) return D.PackedToBlock(index);
    index -= D.packed_before_window;
    if (index < free_in_window) return uint32_t(FreeSlotInWindow(index) - (int64_t(window_first) - D.window_first));
    return D.PackedToBlock(index - free_in_window + D.packed_at_window_end);
}

uint32_t ReiserFSProcessor::RemapBlock(uint32_t block) const {
    if (block >= block_count) throw Error("\x01Internal error: invalid block in RemapBlock in reiserfs/fs_reis");
    if (!used_map.Test(block)) throw Error("\x01Internal error: free block in RemapBlock in reiserfs/fs_reis");
    if (window_end == 0 || block < window_first) return MapPackedIndex(ranked.Rank(0, block));
    const uint32_t bpb = BitsPerBitmap();
    if (block < window_end) {
        const uint32_t place = uint32_t(block - (int64_t(window_first) - target->window_first));
        if (place % bpb) return place;
        const uint64_t slots = std::lower_bound(used_slots.begin(), used_slots.end(), block) - used_slots.begin();
        return MapPackedIndex(used_before_window + slots);
    }
    return MapPackedIndex(used_on_bitmap_slots + used_before_window + ranked.Rank(window_end, block));
}

bool ReiserFSProcessor::BlockIsCopied(uint32_t block) const {
    if (block >= block_count) throw Error("\x01Internal error: invalid block in BlockIsCopied in reiserfs/fs_reis");
    if (!used_map.Test(block)) throw Error("\x01Internal error: free block in BlockIsCopied in reiserfs/fs_reis");
    if (window_end == 0 || block < window_first || block >= window_end) return true;
    return (block - (int64_t(window_first) - target->window_first)) % BitsPerBitmap() == 0;
}

void ReiserFSProcessor::PatchSuperblock(uint8_t* sb) const {
    put_le32(sb + SB_BLOCK_COUNT, block_count);
    put_le16(sb + SB_BITMAP_COUNT, uint16_t(BitmapCount()));
    put_le32(sb + SB_FREE_BLOCKS, free_blocks);
    put_le32(sb + SB_ROOT_BLOCK, root_block);
    if (!old_format) {
        std::memcpy(sb + SB_UUID, volume_id, sizeof volume_id);
        std::memcpy(sb + SB_LABEL, label, LABEL_BYTES);
    }
}

// The state of one relocation: the source's used blocks are read in batches, their nodes' pointers
// rewritten, and written to their new places.
struct ReiserRelocation {
    ReiserFSProcessor& S;
    ReiserFSProcessor& D;
    uint32_t B;
    uint32_t batch;
    std::vector<uint8_t> buffer;

    ReiserRelocation(ReiserFSProcessor& s, ReiserFSProcessor& d)
        : S(s), D(d), B(d.BlockBytes()),
          batch(std::max<uint32_t>({64, d.BatchBlocks(), d.sb_block})), buffer(size_t(batch) * B) {}

    void Copy(std::vector<uint32_t>& list) {
        S.TransferBlocks(S, &FSProcessor::ReadInto, list.data(), list.size(), buffer.data());
        for (size_t n = 0; n < list.size(); ++n) {
            if (!S.node_map.Test(S.ranked.Rank(0, list[n]))) continue;
            try {
                S.ProcessNode(buffer.data() + n * B, true);
            } catch (const Error& e) {
                if (e.Message() != FS_MSG_NODE_CORRUPTED) throw;
                throw Error("\x01Internal error: node became corrupted in reiserfs/fs_reis");
            }
        }
        for (uint32_t& block : list)
            block = S.RemapBlock(block);
        D.TransferBlocks(D, &FSProcessor::WriteFrom, list.data(), list.size(), buffer.data());
        D.Progress();
    }
    // Copies blocks[first, end) in batches, lowest first or (downwards) highest batch first.
    void CopyRange(const std::vector<uint32_t>& blocks, size_t first, size_t end, bool downwards) {
        std::vector<uint32_t> list;
        while (first < end) {
            const size_t n = std::min<size_t>(batch, end - first);
            const size_t from = downwards ? end - n : first;
            list.assign(blocks.begin() + from, blocks.begin() + from + n);
            Copy(list);
            if (downwards)
                end -= n;
            else
                first += n;
        }
    }
};

// The same volume made larger or smaller where it lies: only the superblock and the bitmaps change.
// The bitmaps of a grow's new blocks lie beyond the old end and are written (and waited for) first.
// The two blocks the old volume's checker reads, its last bitmap (its bits past the volume's end
// set) and the superblock, come last, one after the other; a failure puts back what was written
// (the operation driver does, as for any failed relocation over the volume's own area).
void ReiserFSProcessor::ResizeInPlace(ReiserFSProcessor& S, std::vector<uint8_t>& sb) {
    const uint32_t B = BlockBytes(), bpb = BitsPerBitmap(), C = block_size;
    const uint32_t last = BitmapCount() - 1, source_last = S.BitmapCount() - 1;
    const uint32_t first = block_count < S.block_count ? last : source_last;
    total_to_write = uint64_t(last - first + 2) * C;
    PatchSuperblock(sb.data());
    auto pad = [&](std::vector<uint8_t>& bitmap, uint32_t k) {
        bitmap[0] |= 1;
        const uint64_t group = uint64_t(k) * bpb;
        if (k == last)
            for (uint64_t b = block_count; b < group + bpb; ++b)
                bitmap[(b - group) / 8] |= uint8_t(1u << ((b - group) % 8));
    };
    std::vector<uint8_t> bitmap(B);
    for (uint32_t k = first + 1; k <= last; ++k) {
        std::fill(bitmap.begin(), bitmap.end(), 0);
        pad(bitmap, k);
        WriteBlocks(BitmapBlock(k), 1, bitmap.data());
        Progress();
    }
    SyncWrites();

    S.ReadBlocks(BitmapBlock(first), 1, bitmap.data());
    const uint64_t group = uint64_t(first) * bpb;
    for (uint64_t b = std::max<uint64_t>(S.block_count, group); b < group + bpb; ++b)
        bitmap[(b - group) / 8] &= uint8_t(~(1u << ((b - group) % 8)));
    pad(bitmap, first);
    WriteBlocks(BitmapBlock(first), 1, bitmap.data());
    Progress();
    SyncWrites();
    WriteBlocks(sb_block, 1, sb.data());
    SyncWrites();
    FinishWrite();
}

void ReiserFSProcessor::CopyFrom(FSProcessor& from) {
    ReiserFSProcessor& S = static_cast<ReiserFSProcessor&>(from);
    const uint32_t B = BlockBytes(), bpb = BitsPerBitmap(), C = block_size;
    S.target = this;
    target = nullptr;
    std::vector<uint8_t> sb(B);
    S.ReadBlocks(sb_block, 1, sb.data());

    if (SafeShrinkBlocks) {
        ResizeInPlace(S, sb);
        return;
    }

    if (!S.scanned) S.Walk();
    // The boot code before the superblock goes with the volume; read now, as the move may overwrite it.
    std::vector<uint8_t> boot(size_t(sb_block) * B);
    S.ReadBlocks(0, sb_block, boot.data());
    root_block = S.RemapBlock(S.root_block);
    total_to_write = uint64_t(block_count - free_blocks) * C;
    const uint64_t after = S.window_end ? S.ranked.Rank(S.window_end, S.block_count) : 0;
    const uint64_t used = S.ranked.Rank(0, S.block_count);
    const uint32_t packed_end = S.MapPackedIndex(S.window_end ? S.used_on_bitmap_slots + S.used_before_window + after
                                                              : used);
    SafeShrinkBlocks = packed_end;

    std::vector<uint32_t> blocks;
    blocks.reserve(used);
    for (uint64_t b = S.used_map.Find(0, 0, S.block_count); b != Bitmap::NOT_FOUND;
         b = S.used_map.Find(b + 1, 0, S.block_count))
        blocks.push_back(uint32_t(b));
    ReiserRelocation move(S, *this);
    const bool overlap = S.disk == disk && uint64_t(start) < uint64_t(S.start) + S.fs_size &&
                         uint64_t(S.start) < uint64_t(start) + fs_size;
    // Our blocks [source_first, source_end) lie (in part) on the source volume; none when apart.
    uint64_t source_first = 0, source_end = 0;
    if (overlap) {
        const uint64_t s_first = S.start, s_end = uint64_t(S.start) + S.fs_size;
        source_first = s_first > start ? (s_first - start) / C : 0;
        source_end = (s_end - start + C - 1) / C;
    }
    // Calls write(first, count) for the parts of blocks [first, end) off the source (beyond true) or
    // on it (beyond false).
    auto parts = [&](uint64_t first, uint64_t end, bool beyond, auto write) {
        if (!beyond) {
            first = std::max(first, source_first);
            end = std::min(end, source_end);
            if (first < end) write(uint32_t(first), uint32_t(end - first));
            return;
        }
        if (first < std::min(end, source_first))
            write(uint32_t(first), uint32_t(std::min(end, source_first) - first));
        if (std::max(first, source_end) < end)
            write(uint32_t(std::max(first, source_end)), uint32_t(end - std::max(first, source_end)));
    };
    const int64_t window_offset = int64_t(S.window_first) - int64_t(window_first);
    std::vector<uint32_t> copied, staying_nodes;
    if (S.window_end) {
        for (uint32_t b : blocks) {
            if (S.BlockIsCopied(b)) {
                copied.push_back(b);
                continue;
            }
            const bool node = S.node_map.Test(S.ranked.Rank(0, b));
            if (node)
                staying_nodes.push_back(b);
            else
                total_to_write -= C;
            SafeShrinkBlocks = std::max<uint32_t>(SafeShrinkBlocks, uint32_t(b - window_offset + 1));
        }
    }
    if (overlap) {
        // A move over itself writes everything its new place holds beyond the source first and waits
        // for it: a sector there that cannot be written then fails the move while the source is
        // still whole. The journal there is written as it stays (zero); the boot blocks, superblock
        // and bitmaps are written with zeros now and with their bytes at the end, once the tree they
        // describe is in place.
        parts(0, reserved_end, true, [&](uint32_t first, uint32_t count) {
            const uint32_t described = std::min(first + count, sb_block + 2) - std::min(first, sb_block + 2);
            total_to_write += uint64_t(described) * C;
            WriteZeroBlocks(first, count, move.buffer);
        });
        for (uint32_t k = 1; k < BitmapCount(); ++k)
            parts(BitmapBlock(k), BitmapBlock(k) + 1, true, [&](uint32_t first, uint32_t count) {
                total_to_write += uint64_t(count) * C;
                WriteZeroBlocks(first, count, move.buffer);
            });
        // A block that lies partly on the source is written only after the barrier below; the
        // sectors of it beyond the source are tried now with the bytes they hold.
        auto retry_sectors = [&](uint64_t first, uint64_t end) {
            end = std::min<uint64_t>(end, fs_size);
            if (first >= end) return;
            std::vector<uint8_t> bytes(size_t(end - first) * sector_size);
            ReadSectors(first, end - first, bytes.data());
            total_to_write += end - first;
            WriteSectors(first, end - first, bytes.data());
        };
        if (S.start > start) retry_sectors(uint64_t(source_first) * C, S.start - start);
        retry_sectors(uint64_t(S.start) + S.fs_size - start, uint64_t(source_end) * C);
        std::vector<uint32_t>& moving = S.window_end ? copied : blocks;
        std::vector<uint32_t> beyond, on_source;
        for (uint32_t b : moving) {
            const uint64_t place = S.RemapBlock(b);
            (place < source_first || place >= source_end ? beyond : on_source).push_back(b);
        }
        move.CopyRange(beyond, 0, beyond.size(), false);
        SyncWrites();
        moving.swap(on_source);
    }
    if (S.window_end) {
        move.CopyRange(copied, 0, copied.size(), false);
        std::vector<uint8_t> node(B);
        for (uint32_t b : staying_nodes) {
            S.ReadBlocks(b, 1, node.data());
            try {
                S.ProcessNode(node.data(), true);
            } catch (const Error& e) {
                if (e.Message() != FS_MSG_NODE_CORRUPTED) throw;
                throw Error("\x01Internal error: node became corrupted in reiserfs/fs_reis");
            }
            WriteBlocks(uint32_t(b - window_offset), 1, node.data());
            Progress();
        }
    } else if (overlap) {
        // Blocks that move up are copied from the highest down, those that move down from the lowest
        // up, so no block is overwritten before it was read.
        auto displacement = [&](uint32_t b) {
            return int64_t(start) + int64_t(S.RemapBlock(b)) * C - (int64_t(S.start) + int64_t(b) * C);
        };
        size_t v = 0;
        while (v < blocks.size() && displacement(blocks[v]) >= 0)
            ++v;
        for (size_t n = v; n < blocks.size(); ++n)
            if (displacement(blocks[n]) > 0)
                throw Error("\x01Internal error: block remap function is incorrect in reiserfs/fs_reis");
        move.CopyRange(blocks, 0, v, true);
        move.CopyRange(blocks, v, blocks.size(), false);
    } else {
        move.CopyRange(blocks, 0, blocks.size(), false);
    }

    PatchSuperblock(sb.data());
    // The moved tree must be on the disk before the superblock that points at it.
    SyncWrites();
    WriteBlocks(sb_block, 1, sb.data());
    WriteBlocks(0, sb_block, boot.data());
    Progress();
    std::vector<uint8_t> bitmap(B);
    for (uint32_t k = 0; k < BitmapCount(); ++k) {
        std::fill(bitmap.begin(), bitmap.end(), 0xFF);
        const uint64_t group = uint64_t(k) * bpb;
        const uint64_t end = std::min<uint64_t>(group + bpb, block_count);
        for (uint64_t b = std::max<uint64_t>(group + 1, packed_end); b < end; ++b) {
            if (window_end && b >= window_first && b < window_end && S.used_map.Test(b + window_offset)) continue;
            bitmap[(b - group) / 8] &= uint8_t(~(1u << ((b - group) % 8)));
        }
        WriteBlocks(BitmapBlock(k), 1, bitmap.data());
        Progress();
    }
    // Off the source the journal was zeroed before anything else.
    if (overlap)
        parts(sb_block + 2, reserved_end, false,
              [&](uint32_t first, uint32_t count) { WriteZeroBlocks(first, count, move.buffer); });
    else
        WriteZeroBlocks(sb_block + 2, reserved_end - sb_block - 2, move.buffer);
    FinishWrite();
}

} // namespace resizer
