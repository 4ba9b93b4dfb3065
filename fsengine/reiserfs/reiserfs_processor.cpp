// Opening a ReiserFS volume, the record it is described by, its label and the block-for-block copy of
// its used blocks.
#include "fsengine/reiserfs/reiserfs_processor.h"

#include <algorithm>
#include <cstring>

#include "files/byte_order.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/old_area_guard.h"
#include "fsengine/generic/kinds.h"
#include "fsengine/reiserfs/reiserfs_format.h"

namespace resizer {

using namespace reiserfs;

namespace {

FSProcessor* MakeReiserFSProcessor() {
    return new ReiserFSProcessor();
}

// Compares just the magic's own characters, so whatever fills the field behind them does not
// matter. The 3.5 magic is no prefix of the others: they differ from it at the seventh character.
bool HasMagic(const uint8_t* field, const char* magic) {
    return std::memcmp(field, magic, std::strlen(magic)) == 0;
}

} // namespace

void RegisterReiserFSProcessor() {
    processor_factories[FS_KIND_REISERFS] = MakeReiserFSProcessor;
}

ReiserFSProcessor::ReiserFSProcessor() = default;
ReiserFSProcessor::~ReiserFSProcessor() = default;

void ReiserFSProcessor::ReadBlocks(uint32_t first, uint32_t count, void* buffer) {
    ReadSectors(uint64_t(first) * block_size, uint64_t(count) * block_size, buffer);
}

void ReiserFSProcessor::WriteBlocks(uint32_t first, uint32_t count, const void* buffer) {
    WriteSectors(uint64_t(first) * block_size, uint64_t(count) * block_size, buffer);
}

// The buffer's size sets how much goes out per write: 64 KiB with 4096-byte blocks gives 16
// blocks. It must hold at least one block, and its former contents are lost, so a caller fills it
// anew afterwards.
void ReiserFSProcessor::WriteZeroBlocks(uint32_t first, uint32_t count, std::vector<uint8_t>& buffer) {
    const uint32_t per_write = uint32_t(std::max<size_t>(1, buffer.size() / BlockBytes()));
    std::fill(buffer.begin(), buffer.end(), 0);
    while (count) {
        const uint32_t n = std::min(count, per_write);
        WriteBlocks(first, n, buffer.data());
        first += n;
        count -= n;
        Progress();
    }
}

uint32_t ReiserFSProcessor::BatchBlocks() const {
    return std::max<uint32_t>(1, COPY_BUFFER_LIMIT / (BlockBytes() + 4));
}

// Called after the last write: Create() sets total_to_write from the block counts beforehand, so a
// layout whose counts do not match the blocks really written ends in this error.
void ReiserFSProcessor::FinishWrite() const {
    if (written != total_to_write)
        throw Error("\x01Internal error: number of copied sectors differs from counted in reiserfs/fs_reis");
}

// Identifies the superblock by its magic, then checks each field before a later step relies on it.
// Most members are set along the way, so after an exception the object may be half filled.
void ReiserFSProcessor::Open() {
    const uint32_t S = sector_size;
    if (S == 0) throw InvalidFileSystem();
    // Rounded up to whole sectors: the 204 bytes take one sector of 512 bytes, but two of 128.
    const uint32_t tail = (SUPERBLOCK_BYTES - 1) / S + 1; // sectors of the superblock's fields
    std::vector<uint8_t> sb;
    bool found = false;
    if (SUPERBLOCK_OFFSET % S == 0 && uint64_t(size) >= SUPERBLOCK_OFFSET / S + tail) {
        sb.resize(size_t(tail) * S);
        ReadSectors(SUPERBLOCK_OFFSET / S, tail, sb.data());
        found = HasMagic(sb.data() + SB_MAGIC, MAGIC_35) || HasMagic(sb.data() + SB_MAGIC, MAGIC_36) ||
                HasMagic(sb.data() + SB_MAGIC, MAGIC_JR);
    }
    if (!found) {
        // The superblock of the oldest layout is recognised, to say why such a volume is refused.
        if (OLD_SUPERBLOCK_OFFSET % S || uint64_t(size) < OLD_SUPERBLOCK_OFFSET / S + tail) throw InvalidFileSystem();
        sb.resize(size_t(tail) * S);
        ReadSectors(OLD_SUPERBLOCK_OFFSET / S, tail, sb.data());
        // The magic is looked for at two places in the old superblock, its usual field and byte
        // 20; either one gives the clearer refusal instead of "not this file system".
        if (HasMagic(sb.data() + SB_MAGIC, MAGIC_35) || HasMagic(sb.data() + OLD_LAYOUT_MAGIC, MAGIC_35))
            throw ErrorInSuperblock(FS_MSG_UNSUPPORTED_VERSION);
        throw InvalidFileSystem();
    }
    const uint8_t* p = sb.data();
    const uint16_t version = get_le16(p + SB_VERSION);
    if (HasMagic(p + SB_MAGIC, MAGIC_JR)) throw ErrorInSuperblock(FS_MSG_UNSUPPORTED_VERSION);
    if (HasMagic(p + SB_MAGIC, MAGIC_36)) {
        // The 3.6 magic is accepted with version 2 or 0, the 3.5 magic below with 0 alone.
        if (version != 2 && version != 0) throw ErrorInSuperblock(FS_MSG_UNSUPPORTED_VERSION);
        old_format = 0;
    } else {
        if (version != 0) throw InvalidFileSystem();
        old_format = 1;
    }

    const uint32_t B = get_le16(p + SB_BLOCK_BYTES);
    if (B < MIN_BLOCK_BYTES || B % S) throw InvalidFileSystem();
    block_size = B / S;
    // The superblock has to begin a block, since sb_block and the block-wise reads count from the
    // volume's start. With 512-byte sectors, 4096-byte blocks put it at block 16, while 12288-byte
    // blocks are refused (128 % 24 is 8).
    if ((SUPERBLOCK_OFFSET / S) % block_size) throw InvalidFileSystem();
    sb_block = SUPERBLOCK_OFFSET / B;
    const uint32_t bpb = BitsPerBitmap();
    const uint32_t count = get_le32(p + SB_BLOCK_COUNT);
    const uint32_t journal_first = get_le32(p + SB_JOURNAL_FIRST);
    const uint32_t journal = get_le32(p + SB_JOURNAL_SIZE);
    const uint32_t oid_max = get_le16(p + SB_OID_MAX), oid_current = get_le16(p + SB_OID_CURRENT);
    // The object identifier map fills the rest of the superblock's block in 4-byte entries: a
    // 4096-byte block has room for 973 in the 3.6 format and 1005 in 3.5.
    const uint32_t oid_limit = (B - (old_format ? OID_MAP_35 : OID_MAP_36)) / 4;
    // The order matters: journal_first is compared with count before the subtraction, which would
    // otherwise wrap and let a huge journal pass.
    if (journal_first != sb_block + 2 || oid_max > oid_limit || oid_current > oid_max || journal_first >= count ||
        journal >= count - journal_first)
        throw InvalidFileSystem();
    // Set before BitmapCount() is asked, as the number of bitmaps follows from it.
    block_count = count;
    if (get_le16(p + SB_BITMAP_COUNT) != BitmapCount()) throw InvalidFileSystem();
    // The extra block is the journal's header: with 4096-byte blocks and a journal of 8192, the
    // reserved area is blocks 0 to 8210 and the root can be 8211 at the earliest.
    const uint64_t end = uint64_t(journal_first) + journal + 1;
    const uint32_t root = get_le32(p + SB_ROOT_BLOCK);
    // The reserved area has to fit in the first bitmap's group, and the root may not lie on a
    // later group's first block, which is that group's bitmap.
    if (end > bpb || root < end || root >= count || root % bpb == 0) throw InvalidFileSystem();
    // UsableBlocks() leaves out the free blocks, so they are zeroed first to compare against all
    // blocks besides the bitmaps. A free count equal to that is refused too, since the reserved
    // area and the root are in use.
    free_blocks = 0;
    const uint32_t free_count = get_le32(p + SB_FREE_BLOCKS);
    if (free_count >= UsableBlocks()) throw InvalidFileSystem();
    free_blocks = free_count;
    reserved_end = uint32_t(end);
    root_block = root;
    journal_size = journal;
    const uint64_t sectors = uint64_t(count) * block_size;
    if (sectors > size) throw ErrorInSuperblock(FS_MSG_INVALID_PARTITION_SIZE);
    fs_size = uint32_t(sectors);

    std::memset(label, 0, sizeof label);
    if (old_format) {
        std::memset(volume_id, 0, sizeof volume_id);
    } else {
        std::memcpy(label, p + SB_LABEL, LABEL_BYTES);
        std::memcpy(volume_id, p + SB_UUID, sizeof volume_id);
    }
}

void ReiserFSProcessor::GetInfo(partition_info& info) const {
    FSProcessor::GetInfo(info);
    info.object_counts[COUNT_EXTRA_LINKS] = extra_links;
    info.object_counts[COUNT_SYMLINKS] = symlinks;
    info.object_counts[COUNT_BLOCK_DEVICES] = block_devices;
    info.object_counts[COUNT_CHAR_DEVICES] = char_devices;
    info.object_counts[COUNT_SOCKETS] = sockets;
    info.object_counts[COUNT_FIFOS] = fifos;
    info.journal_size = journal_size;
    // Capped instead of wrapped, so a limit beyond 32 bits does not turn into a small one.
    info.minimum_size_sectors = uint32_t(std::min<uint64_t>(uint64_t(SafeShrinkBlocks) * block_size, UINT32_MAX));
    info.fs_flags = old_format ? REISERFS_OLD_FORMAT_FLAG : 0;
}

void ReiserFSProcessor::TakeCounts(const partition_info& info) {
    extra_links = info.object_counts[COUNT_EXTRA_LINKS];
    symlinks = info.object_counts[COUNT_SYMLINKS];
    block_devices = info.object_counts[COUNT_BLOCK_DEVICES];
    char_devices = info.object_counts[COUNT_CHAR_DEVICES];
    sockets = info.object_counts[COUNT_SOCKETS];
    fifos = info.object_counts[COUNT_FIFOS];
    file_count = info.file_count;
    directory_count = info.directory_count;
    data_bytes = info.data_bytes;
}

// Rebuilds the processor from a record without reading the disk. The base class goes first because
// block_size, block_count and free_blocks are used right below.
void ReiserFSProcessor::SetInfo(const partition_info& info) {
    FSProcessor::SetInfo(info);
    TakeCounts(info);
    journal_size = info.journal_size;
    old_format = (info.fs_flags & REISERFS_OLD_FORMAT_FLAG) ? 1 : 0;
    const uint64_t B = uint64_t(block_size) * sector_size;
    // Besides refusing odd block sizes, this keeps block_size from being zero in the division
    // below.
    if (B < MIN_BLOCK_BYTES || SUPERBLOCK_OFFSET % B) throw Error(FS_MSG_INVALID_INFO);
    sb_block = uint32_t(SUPERBLOCK_OFFSET / B);
    SafeShrinkBlocks = info.minimum_size_sectors / block_size;
    // The reserved area follows from the journal's size: a record does not carry it.
    const uint64_t end = uint64_t(sb_block) + 2 + journal_size + 1;
    if (end > BitsPerBitmap() || end > block_count) throw Error(FS_MSG_INVALID_INFO);
    reserved_end = uint32_t(end);
    // Added in 64 bits, so a huge free count in the record cannot wrap past the check.
    if (BitmapCount() + uint64_t(free_blocks) > block_count) throw Error(FS_MSG_INVALID_INFO);
}

// Layout() uses this too. A label of exactly 16 bytes fits: the field on disk needs no terminator.
void ReiserFSProcessor::CheckLabelFits(const fs_parameters& params) {
    if (strnlen(reinterpret_cast<const char*>(params.label), sizeof params.label) > LABEL_BYTES)
        throw Error(FS_MSG_LABEL_FAILED);
}

void ReiserFSProcessor::SetLabel(const fs_parameters& params) {
    if (!params.label_given) return;
    // A 3.5 superblock has no place for a label: saying it was set would be a lie.
    if (old_format) throw Error(FS_MSG_LABEL_FAILED);
    CheckLabelFits(params);
    DetachCancel();
    std::memset(label, 0, sizeof label);
    std::memcpy(label, params.label, LABEL_BYTES);
    // Whole sectors are read, patched and written back, so the superblock's other fields survive.
    // The label is at byte 65636: with 512-byte sectors that is byte 100 of sector 128, and one
    // sector is enough.
    const uint32_t first = (SUPERBLOCK_OFFSET + SB_LABEL) / sector_size;
    const uint32_t last = (SUPERBLOCK_OFFSET + SB_LABEL + LABEL_BYTES - 1) / sector_size;
    std::vector<uint8_t> sectors(size_t(last - first + 1) * sector_size);
    ReadSectors(first, last - first + 1, sectors.data());
    std::memcpy(sectors.data() + (SUPERBLOCK_OFFSET + SB_LABEL) % sector_size, label, LABEL_BYTES);
    WriteSectors(first, last - first + 1, sectors.data());
}

void ReiserFSProcessor::ReadEverythingMoved() {
    // An examination that trusted an earlier check left no map of the blocks in use: the volume's
    // own bitmaps tell them then.
    Bitmap on_disk;
    const Bitmap* blocks = &used_map;
    if (used_map.Bits() != block_count) {
        const uint32_t B = BlockBytes(), bpb = BitsPerBitmap();
        // Sized to whole groups, so that each bitmap block can be read straight into its place,
        // even the last one that is only partly used.
        on_disk.Resize(uint64_t(BitmapCount()) * bpb);
        for (uint32_t k = 0; k < BitmapCount(); ++k)
            ReadBlocks(BitmapBlock(k), 1, on_disk.Bytes() + uint64_t(k) * B);
        // Bits behind the volume's end are set on disk, as Create() writes them; left so, they
        // would name blocks that do not exist. For 40000 blocks of 4096 bytes, bits 40000 to 65535
        // are cleared.
        if (on_disk.Bits() > block_count) on_disk.SetRange(block_count, on_disk.Bits(), 0);
        blocks = &on_disk;
    }
    ReadMarkedBlocks(*blocks, 0, block_size);
}

// Copies the blocks in use to the same block numbers, in ascending order and in batches. The
// source's own bitmaps, picked up as they pass through the buffer, decide which blocks are taken,
// so no earlier walk is needed.
void ReiserFSProcessor::CopyUsedBlocks(FSProcessor& copy) {
    const uint32_t B = BlockBytes();
    copy.total_to_write = uint64_t(block_size) * (block_count - free_blocks);
    // At least two slots: the last one keeps the current bitmap, the others carry the batch. The 4
    // bytes added per block are its number in the list.
    const uint32_t slots = std::max<uint32_t>(2, COPY_BUFFER_LIMIT / (B + 4));
    const uint32_t batch = slots - 1;
    std::vector<uint8_t> buffer(size_t(slots) * B);
    uint8_t* map = buffer.data() + size_t(batch) * B; // the bitmap block of the current group
    bool have_map = false;
    std::vector<uint32_t> list;
    list.reserve(batch);
    auto flush = [&] {
        if (list.empty()) return;
        TransferBlocks(*this, &FSProcessor::ReadInto, list.data(), list.size(), buffer.data());
        TransferBlocks(copy, &FSProcessor::WriteFrom, list.data(), list.size(), buffer.data());
        // A bitmap block read in this batch describes the blocks that follow it.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == sb_block + 1 || (list[i] % BitsPerBitmap() == 0 && list[i] != 0)) {
                // Kept apart from the batch, since the next read overwrites the buffer from its
                // start.
                std::memcpy(map, buffer.data() + i * B, B);
                have_map = true;
            }
        list.clear();
        copy.progress(copy.written, copy.total_to_write);
    };
    const uint32_t bpb = BitsPerBitmap();
    for (uint32_t b = 0; b < block_count; ++b) {
        // The first group's bitmap follows the superblock, each later group's is the group's first
        // block: 17, 32768, 65536 and so on with 4096-byte blocks.
        const bool bitmap_block = b == sb_block + 1 || (b % bpb == 0 && b != 0);
        const uint32_t bit = b % bpb;
        // Blocks ahead of the first bitmap are taken unseen. A bitmap block is taken without a
        // look at the map, which still describes the group before it.
        const bool used = !have_map || bitmap_block || (map[bit / 8] >> (bit % 8) & 1);
        if (!used) continue;
        list.push_back(b);
        // The next group's bitmap must be read before the blocks it describes are judged.
        if (list.size() == batch || bitmap_block) flush();
    }
    // The last batch is seldom full; an empty one is skipped.
    flush();
}

void ReiserFSProcessor::UsedSectors(UsedSectorMap& used) const {
    // The blocks in use the walk found, the reserved area with the superblock and the journal, and
    // the bitmap blocks.
    if (used_map.Bits() != block_count || reserved_end > block_count) return;
    // Without a matching map from the walk the caller's map was left untouched above; from here on
    // the additions go into a copy, and used_map itself stays as the walk made it.
    used.blocks = used_map;
    used.blocks.SetRange(0, reserved_end, 1);
    for (uint32_t k = 0; k < BitmapCount(); ++k)
        if (BitmapBlock(k) < block_count) used.blocks.Set(BitmapBlock(k));
    used.per_block = block_size;
}

} // namespace resizer
