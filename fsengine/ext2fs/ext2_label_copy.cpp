// The volume label, the block-for-block copy of the used blocks and the refresh of the superblock
// copies of an opened ext2/ext3 file system.
#include <algorithm>
#include <cstring>

#include "files/byte_order.h"
#include "fsengine/ext2fs/ext2_format.h"
#include "fsengine/ext2fs/ext2fs_processor.h"

namespace resizer {

using namespace ext2;

void Ext2fsProcessor::PatchSuperblockLabel(uint64_t byte_offset, bool primary) {
    const uint64_t first = byte_offset / sector_size;
    const uint64_t last = (byte_offset + SUPERBLOCK_BYTES - 1) / sector_size;
    std::vector<uint8_t> sectors(size_t(last - first + 1) * sector_size);
    ReadSectors(first, last - first + 1, sectors.data());
    uint8_t* copy = sectors.data() + byte_offset % sector_size;
    // A copy that is not a superblock of this file system (a damaged backup) is left alone.
    if (!primary && (get_le16(copy + SB_MAGIC) != MAGIC || std::memcmp(copy + SB_UUID, volume_id, 16) != 0)) return;
    std::memcpy(copy + SB_VOLUME_NAME, label, LABEL_BYTES);
    WriteSectors(first, last - first + 1, sectors.data());
}

void Ext2fsProcessor::SetLabel(const fs_parameters& params) {
    if (!params.label_given) return;
    // The name field has 16 bytes; a longer name is refused rather than cut.
    if (strnlen(reinterpret_cast<const char*>(params.label), sizeof params.label) > LABEL_BYTES)
        throw Error(FS_MSG_LABEL_FAILED);
    DetachCancel();
    std::memset(label, 0, sizeof label);
    std::memcpy(label, params.label, LABEL_BYTES);
    std::memcpy(superblock.data() + SB_VOLUME_NAME, label, LABEL_BYTES);
    PatchSuperblockLabel(SUPERBLOCK_OFFSET, true);
    // The copies carry the same name, so that a check comparing them finds no difference and a
    // file system recovered from a copy keeps its label.
    for (uint32_t g = 1; g < group_count; ++g)
        if (GroupHasSuper(g)) PatchSuperblockLabel(uint64_t(GroupStart(g)) * BlockBytes(), false);
}

void Ext2fsProcessor::CopyUsedBlocks(FSProcessor& target) {
    Open();
    LoadDescriptors();
    const uint32_t B = BlockBytes();
    const uint32_t n = std::max<uint32_t>(COPY_BUFFER_LIMIT / (B + 4), 2);
    std::vector<uint8_t> buffer(size_t(n - 1) * B);
    std::vector<uint8_t> bitmap(B);
    std::vector<uint32_t> list;
    list.reserve(n - 1);
    // The used blocks less the superblock copies and descriptors of later groups, which are not
    // copied, so that the progress ends at its total.
    uint64_t to_copy = uint64_t(block_count) - free_blocks;
    for (uint32_t g = 1; g < group_count; ++g)
        if (GroupHasSuper(g)) to_copy -= std::min<uint64_t>(to_copy, descriptor_blocks + 1);
    target.total_to_write = to_copy * block_size;
    target.progress(target.written, target.total_to_write);

    auto flush = [&] {
        if (list.empty()) return;
        TransferBlocks(*this, &FSProcessor::ReadInto, list.data(), list.size(), buffer.data());
        TransferBlocks(target, &FSProcessor::WriteFrom, list.data(), list.size(), buffer.data());
        target.progress(target.written, target.total_to_write);
        list.clear();
    };
    if (first_data_block == 1) list.push_back(0);
    for (uint32_t g = 0; g < group_count; ++g) {
        const uint32_t start = GroupStart(g), end = GroupEnd(g);
        const uint32_t bitmap_block = BlockBitmapBlock(g);
        if (bitmap_block < start || bitmap_block >= end) throw Error(FS_MSG_GROUP_DESCRIPTOR_CORRUPTED);
        ReadBlocks(bitmap_block, 1, bitmap.data());
        auto is_set = [&](uint32_t b) { return (bitmap[(b - start) / 8] >> ((b - start) % 8)) & 1; };
        if (!is_set(bitmap_block)) throw Error(FS_MSG_BLOCK_BITMAP_CORRUPTED);
        uint32_t from = start;
        if (GroupHasSuper(g)) {
            if (descriptor_blocks >= bitmap_block - start) throw Error(FS_MSG_GROUP_DESCRIPTOR_CORRUPTED);
            if (g > 0) from = start + descriptor_blocks + 1;
        }
        for (uint32_t b = from; b < end; ++b) {
            if (!is_set(b)) continue;
            list.push_back(b);
            if (list.size() == n - 1) flush();
        }
    }
    flush();
}

void Ext2fsProcessor::UpdateBootSectors(const fs_parameters&, const partition_info&) {
    Open();
    LoadDescriptors();
    std::vector<uint8_t> block(BlockBytes());
    for (uint32_t g = 1; g < group_count; ++g) {
        if (!GroupHasSuper(g)) continue;
        std::fill(block.begin(), block.end(), 0);
        std::memcpy(block.data(), superblock.data(), SUPERBLOCK_BYTES);
        put_le16(block.data() + SB_GROUP_NUMBER, uint16_t(g));
        WriteBlocks(GroupStart(g), 1, block.data());
        WriteBlocks(GroupStart(g) + 1, descriptor_blocks, group_descriptors.data());
    }
}

} // namespace resizer
