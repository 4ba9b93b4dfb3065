// Laying out a ReiserFS volume (new, or the source's resized or moved) and creating a new 3.6 volume:
// a superblock, the first bitmap, an empty journal and a root directory holding "." and "..".
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/byte_order.h"
#include "fsengine/generic/kinds.h"
#include "fsengine/reiserfs/reiserfs_format.h"
#include "fsengine/reiserfs/reiserfs_processor.h"

namespace resizer {

using namespace reiserfs;

namespace {

// The root directory of a new volume: one leaf with its stat data and its "." and ".." entries. reiserfsck
// wants the names of a directory with new-style keys padded to 8 bytes and the directory's stat data
// to count the one block it takes.
constexpr uint32_t ROOT_ENTRIES_BYTES = 2 * DEH_BYTES + 2 * 8;

void BuildRootLeaf(uint8_t* leaf, uint32_t B, uint32_t now) {
    std::memset(leaf, 0, B);
    put_le16(leaf + BH_LEVEL, LEAF_LEVEL);
    put_le16(leaf + BH_ITEM_COUNT, 2);
    put_le16(leaf + BH_FREE_SPACE, uint16_t(B - BLOCK_HEAD_BYTES - 2 * ITEM_HEAD_BYTES - SD1_BYTES - ROOT_ENTRIES_BYTES));
    std::memset(leaf + BH_RIGHT_KEY, 0xFF, KEY_BYTES);

    const uint32_t stat_at = B - SD1_BYTES, entries_at = stat_at - ROOT_ENTRIES_BYTES;
    uint8_t* head = leaf + BLOCK_HEAD_BYTES;
    put_le32(head + IH_KEY + KEY_DIR_ID, 1);
    put_le32(head + IH_KEY + KEY_OBJECT_ID, 2);
    put_le64(head + IH_KEY + KEY_OFFSET, V1_TYPE_STAT << V1_TYPE_SHIFT);
    put_le16(head + IH_LENGTH, uint16_t(SD1_BYTES));
    put_le16(head + IH_LOCATION, uint16_t(stat_at));
    put_le16(head + IH_VERSION, 1);
    head += ITEM_HEAD_BYTES;
    put_le32(head + IH_KEY + KEY_DIR_ID, 1);
    put_le32(head + IH_KEY + KEY_OBJECT_ID, 2);
    put_le64(head + IH_KEY + KEY_OFFSET, (V1_TYPE_DIRECTORY << V1_TYPE_SHIFT) | 1);
    put_le16(head + IH_ENTRY_COUNT, 2);
    put_le16(head + IH_LENGTH, uint16_t(ROOT_ENTRIES_BYTES));
    put_le16(head + IH_LOCATION, uint16_t(entries_at));
    put_le16(head + IH_VERSION, 1);

    uint8_t* sd = leaf + stat_at;
    put_le16(sd + SD_MODE, MODE_DIR | 0755);
    put_le32(sd + SD1_LINKS, 3);
    put_le64(sd + SD1_SIZE, ROOT_ENTRIES_BYTES);
    put_le32(sd + SD1_ATIME, now);
    put_le32(sd + SD1_MTIME, now);
    put_le32(sd + SD1_CTIME, now);
    put_le32(sd + SD1_BLOCKS, 1);

    uint8_t* dir = leaf + entries_at;
    const struct {
        uint32_t offset, dir_id, object_id;
        uint16_t location;
    } entries[2] = {{1, 1, 2, 40}, {2, 0, 1, 32}};
    for (int n = 0; n < 2; ++n) {
        uint8_t* deh = dir + DEH_BYTES * n;
        put_le32(deh + DEH_OFFSET, entries[n].offset);
        put_le32(deh + DEH_DIR_ID, entries[n].dir_id);
        put_le32(deh + DEH_OBJECT_ID, entries[n].object_id);
        put_le16(deh + DEH_LOCATION, entries[n].location);
        put_le16(deh + DEH_STATE, DEH_VISIBLE);
    }
    std::memcpy(dir + 32, "..", 2);
    std::memcpy(dir + 40, ".", 1);
}

// The least size a volume that must hold `needed` blocks besides its bitmaps can have: whole groups
// of 8 blocks, each bitmap block mapping BlockBytes() * 8 of them.
uint64_t reiserfs_least_blocks(uint64_t needed, uint64_t bits_per_bitmap) {
    uint64_t n = needed;
    for (;;) {
        const uint64_t bitmaps = n ? (n - 1) / bits_per_bitmap + 1 : 0;
        const uint64_t next = (needed + bitmaps + 7) & ~uint64_t(7);
        if (next <= n) return n;
        n = next;
    }
}

// A resize the area cannot hold, with the least size that holds what the volume holds, as a shrink
// of a FAT32 volume names its least size.
coded_message reiserfs_too_small_to_resize(uint64_t needed, uint64_t bits_per_bitmap, uint64_t block_sectors,
                                           uint64_t sector_bytes) {
    const uint64_t least_sectors = reiserfs_least_blocks(needed, bits_per_bitmap) * block_sectors;
    char size[32];
    std::snprintf(size, sizeof size, "%.1f", double(least_sectors) * double(sector_bytes) / (1024 * 1024));
    return InternMessage(FS_CODE_RESIZE_IMPOSSIBLE,
                         std::string("Resize impossible: this ReiserFS volume needs at least ") + size +
                             " MiB (" + std::to_string(least_sectors) + " sectors) to hold what it holds");
}

} // namespace

void ReiserFSProcessor::Layout(const fs_parameters& params, FSProcessor* from) {
    ReiserFSProcessor* source = nullptr;
    if (from) {
        if (from->Kind() != FS_KIND_REISERFS) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
        source = static_cast<ReiserFSProcessor*>(from);
    }
    const coded_message impossible = source ? FS_MSG_RESIZE_IMPOSSIBLE : FS_MSG_FORMAT_IMPOSSIBLE;
    const uint32_t B = source ? source->BlockBytes() : NEW_BLOCK_BYTES;
    if (sector_size == 0 || B % sector_size) throw Error(impossible);
    if (params.cluster_size && params.cluster_size != B / sector_size) throw Error(impossible);
    block_size = B / sector_size;
    sb_block = SUPERBLOCK_OFFSET / B;
    const uint64_t area = fs_size;
    block_count = uint32_t(area / block_size) & ~7u;
    if (block_count == 0) throw Error(FS_MSG_FORMAT_IMPOSSIBLE);
    target = nullptr;
    ClearWindow();

    uint32_t needed;
    if (source) {
        // Every later decision needs the source's used blocks: walk it now if nothing did yet.
        if (!source->scanned && source->disk) {
            source->CheckJournal();
            source->Walk();
        }
        reserved_end = source->reserved_end;
        journal_size = source->journal_size;
        old_format = source->old_format;
        root_block = source->root_block;
        extra_links = source->extra_links;
        symlinks = source->symlinks;
        block_devices = source->block_devices;
        char_devices = source->char_devices;
        sockets = source->sockets;
        fifos = source->fifos;
        file_count = source->file_count;
        directory_count = source->directory_count;
        data_bytes = source->data_bytes;
        needed = source->UsableBlocks();
        SafeShrinkBlocks = 0;
        std::memset(label, 0, sizeof label);
        if (old_format) {
            std::memset(volume_id, 0, sizeof volume_id);
        } else {
            std::memcpy(label, source->label, LABEL_BYTES);
            if (!params.new_serial) std::memcpy(volume_id, source->volume_id, sizeof volume_id);
        }
    } else {
        reserved_end = sb_block + 3 + NEW_JOURNAL_BLOCKS;
        root_block = reserved_end;
        journal_size = NEW_JOURNAL_BLOCKS;
        old_format = 0;
        needed = reserved_end;
        SafeShrinkBlocks = needed + 1;
        file_count = 0;
        directory_count = 1;
        data_bytes = 0;
        std::memset(label, 0, sizeof label);
    }
    if (params.label_given && !old_format) {
        CheckLabelFits(params);
        std::memset(label, 0, sizeof label);
        std::memcpy(label, params.label, LABEL_BYTES);
    }
    if (reserved_end > BitsPerBitmap()) throw Error(impossible);

    free_blocks = 0;
    uint32_t u = block_count - BitmapCount();
    if (u < needed)
        throw Error(source ? reiserfs_too_small_to_resize(needed, BitsPerBitmap(), block_size, sector_size)
                           : impossible);
    if (params.minimum_size) {
        while (u > needed) {
            block_count -= u - needed;
            u = block_count - BitmapCount();
        }
        if (u < needed) throw Error(impossible);
    }
    free_blocks = u - needed;
    fs_size = block_count * block_size;
    if (!source || source->disk != disk) return;

    // On one disk: the source's blocks stay on their grid only when both starts agree modulo a block.
    int64_t shift = int64_t(source->start % block_size) - int64_t(start % block_size);
    if (shift != 0 && params.keep_start) return;
    if (shift < 0) shift += block_size;
    if (area <= uint64_t(shift)) return;
    const uint64_t whole = (area - shift) / block_size;
    if (uint64_t(start) + shift == source->start && whole >= source->SafeShrinkBlocks && whole <= UINT32_MAX) {
        // In place: only the superblock and the bitmap blocks change.
        start += uint32_t(shift);
        size -= uint32_t(shift);
        block_count = uint32_t(whole);
        SafeShrinkBlocks = source->SafeShrinkBlocks;
        free_blocks = 0;
        if (UsableBlocks() < needed)
            throw Error("\x01Internal error: invalid value of SafeShrinkBlocks in reiserfs/fs_reis");
        free_blocks = UsableBlocks() - needed;
        fs_size = block_count * block_size;
        return;
    }
    // Without the source's maps (a plan made from its record alone) the plain layout stands.
    if (source->scanned) TryWindow(*source, shift, area, needed);
}

void ReiserFSProcessor::Create() {
    const uint32_t B = BlockBytes(), bpb = BitsPerBitmap();
    total_to_write = uint64_t(block_count - free_blocks) * block_size;
    Progress();
    std::vector<uint8_t> buffer(std::max<size_t>(SUPERBLOCK_OFFSET, size_t(2) * B));
    WriteZeroBlocks(0, sb_block, buffer);

    std::fill(buffer.begin(), buffer.end(), 0);
    uint8_t* sb = buffer.data();
    put_le32(sb + SB_BLOCK_COUNT, block_count);
    put_le32(sb + SB_FREE_BLOCKS, free_blocks);
    put_le32(sb + SB_ROOT_BLOCK, reserved_end);
    put_le32(sb + SB_JOURNAL_FIRST, sb_block + 2);
    put_le32(sb + SB_JOURNAL_SIZE, reserved_end - sb_block - 3);
    put_le16(sb + SB_BLOCK_BYTES, uint16_t(B));
    put_le16(sb + SB_OID_MAX, uint16_t((B - OID_MAP_36) / 8 * 2));
    put_le16(sb + SB_OID_CURRENT, 2);
    put_le16(sb + SB_UMOUNT_STATE, 1);
    std::memcpy(sb + SB_MAGIC, MAGIC_36, std::strlen(MAGIC_36));
    put_le32(sb + SB_HASH, HASH_R5);
    put_le16(sb + SB_TREE_HEIGHT, 2);
    put_le16(sb + SB_BITMAP_COUNT, uint16_t(BitmapCount()));
    put_le16(sb + SB_VERSION, 2);
    std::memcpy(sb + SB_UUID, volume_id, sizeof volume_id);
    std::memcpy(sb + SB_LABEL, label, LABEL_BYTES);
    // Object identifiers 1 and 2 (the root's parent and the root) are in use.
    put_le32(sb + OID_MAP_36, 1);
    put_le32(sb + OID_MAP_36 + 4, 3);
    uint8_t* bitmap = buffer.data() + B;
    std::memset(bitmap, 0xFF, B);
    for (uint32_t b = reserved_end + 1; b < std::min(block_count, bpb); ++b)
        bitmap[b / 8] &= uint8_t(~(1u << (b % 8)));
    WriteBlocks(sb_block, 2, buffer.data());
    WriteZeroBlocks(sb_block + 2, reserved_end - sb_block - 2, buffer);

    BuildRootLeaf(buffer.data(), B, CreationTime());
    WriteBlocks(reserved_end, 1, buffer.data());
    Progress();

    for (uint32_t k = 1; k < BitmapCount(); ++k) {
        std::memset(bitmap, 0, B);
        bitmap[0] = 1;
        const uint64_t first = uint64_t(k) * bpb;
        for (uint64_t b = block_count; b < first + bpb; ++b)
            bitmap[(b - first) / 8] |= uint8_t(1u << ((b - first) % 8));
        WriteBlocks(BitmapBlock(k), 1, bitmap);
        Progress();
    }
    FinishWrite();
}

} // namespace resizer
