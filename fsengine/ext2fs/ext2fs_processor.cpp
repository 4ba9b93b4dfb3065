// Opening an ext2/ext3 file system, its geometry and the record it is described by.
#include "fsengine/ext2fs/ext2fs_processor.h"

#include <algorithm>
#include <cstring>

#include "files/byte_order.h"
#include "fsengine/ext2fs/ext2_format.h"
#include "fsengine/ext2fs/ext2_undo.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/old_area_guard.h"
#include "fsengine/generic/kinds.h"

namespace resizer {

using namespace ext2;

namespace {

FSProcessor* MakeExt2fsProcessor() {
    return new Ext2fsProcessor();
}
FSProcessor* MakeExt3fsProcessor() {
    return new Ext3fsProcessor();
}

bool IsPowerOf(uint32_t value, uint32_t base) {
    while (value > 1 && value % base == 0)
        value /= base;
    return value == 1;
}

} // namespace

void RegisterExt2fsProcessor() {
    processor_factories[FS_KIND_EXT2] = MakeExt2fsProcessor;
}
void RegisterExt3fsProcessor() {
    processor_factories[FS_KIND_EXT3] = MakeExt3fsProcessor;
}

Ext2fsProcessor::Ext2fsProcessor() = default;
Ext2fsProcessor::~Ext2fsProcessor() = default;

bool Ext2fsProcessor::GroupHasSuper(uint32_t group) const {
    if (!(features & FEAT_SPARSE_SUPER) || group <= 1) return true;
    return IsPowerOf(group, 3) || IsPowerOf(group, 5) || IsPowerOf(group, 7);
}

uint32_t Ext2fsProcessor::SuperCopies() const {
    if (!(features & FEAT_SPARSE_SUPER) || group_count <= 2) return group_count;
    uint32_t copies = 2;
    for (uint32_t base : {3u, 5u, 7u})
        for (uint64_t power = base; power < group_count; power *= base)
            ++copies;
    return copies;
}

uint64_t Ext2fsProcessor::MetadataBlocks() const {
    return uint64_t(SuperCopies()) * (descriptor_blocks + 1) + uint64_t(table_blocks + 2) * group_count +
           first_data_block;
}

uint64_t Ext2fsProcessor::MappableBytes() const {
    const uint64_t p = pointers_per_block;
    return (DIRECT_POINTERS + p + p * p + p * p * p) * BlockBytes();
}

uint32_t Ext2fsProcessor::BlocksWithIndirect(uint32_t n) const {
    if (n <= DIRECT_POINTERS) return n;
    const uint32_t p = pointers_per_block;
    const uint32_t e1 = (n - 13) / p + 1;
    const uint32_t e2 = e1 > 1 ? (e1 - 2) / p + 1 : 0;
    const uint32_t e3 = e2 > 1 ? (e2 - 2) / p + 1 : 0;
    if (e3 > 1) throw Error("\x01Internal error: too many indirect blocks in ext2fs/fs_ext2");
    return n + e1 + e2 + e3;
}

uint32_t Ext2fsProcessor::GroupEnd(uint32_t group) const {
    const uint64_t end = uint64_t(GroupStart(group)) + blocks_per_group;
    return uint32_t(std::min<uint64_t>(end, block_count));
}

void Ext2fsProcessor::LoadDescriptors() {
    group_descriptors.assign(size_t(descriptor_blocks) * BlockBytes(), 0);
    ReadBlocks(first_data_block + 1, descriptor_blocks, group_descriptors.data());
}

uint32_t Ext2fsProcessor::BlockBitmapBlock(uint32_t group) const {
    return get_le32(group_descriptors.data() + size_t(group) * GD_BYTES + GD_BLOCK_BITMAP);
}
uint32_t Ext2fsProcessor::InodeBitmapBlock(uint32_t group) const {
    return get_le32(group_descriptors.data() + size_t(group) * GD_BYTES + GD_INODE_BITMAP);
}
uint32_t Ext2fsProcessor::InodeTableBlock(uint32_t group) const {
    return get_le32(group_descriptors.data() + size_t(group) * GD_BYTES + GD_INODE_TABLE);
}

int64_t Ext2fsProcessor::InodeTableIndex(uint32_t block) const {
    if (block < first_data_block || blocks_per_group == 0) return -1;
    const uint32_t group = (block - first_data_block) / blocks_per_group;
    if (group >= group_count) return -1;
    const uint32_t table = InodeTableBlock(group);
    if (block < table || block - table >= table_blocks) return -1;
    return int64_t(group) * table_blocks + (block - table);
}

void Ext2fsProcessor::BuildBlockBitmap(uint32_t group, uint8_t* buffer) const {
    const uint32_t bytes = BlockBytes();
    std::memset(buffer, 0xFF, bytes);
    const uint32_t start = GroupStart(group), end = GroupEnd(group);
    const uint32_t bitmap = BlockBitmapBlock(group), inodes = InodeBitmapBlock(group),
                   table = InodeTableBlock(group);
    for (uint32_t b = start + SuperAreaBlocks(group); b < end; ++b) {
        if (b == bitmap || b == inodes || (b >= table && b - table < table_blocks)) continue;
        const uint32_t bit = b - start;
        buffer[bit / 8] &= uint8_t(~(1u << (bit % 8)));
    }
}

void Ext2fsProcessor::ReadBlocks(uint32_t first, uint32_t count, void* buffer) {
    ReadSectors(uint64_t(first) * block_size, uint64_t(count) * block_size, buffer);
}

void Ext2fsProcessor::WriteBlocks(uint32_t first, uint32_t count, const void* buffer) {
    if (undo && !undo->BeforeWrite(first, count, buffer)) {
        // The blocks hold these bytes already: counted as written, never touched.
        written += uint64_t(count) * block_size;
        return;
    }
    WriteSectors(uint64_t(first) * block_size, uint64_t(count) * block_size, buffer);
}

void Ext2fsProcessor::Open() {
    const uint32_t S = sector_size;
    if (S == 0 || fs_size < 2047 / S + 1) throw InvalidFileSystem();
    const uint32_t first_sector = SUPERBLOCK_OFFSET / S, last_sector = 2047 / S;
    std::vector<uint8_t> sectors(size_t(last_sector - first_sector + 1) * S);
    ReadSectors(first_sector, last_sector - first_sector + 1, sectors.data());
    superblock.assign(sectors.begin() + SUPERBLOCK_OFFSET % S,
                      sectors.begin() + SUPERBLOCK_OFFSET % S + SUPERBLOCK_BYTES);
    const uint8_t* sb = superblock.data();

    if (get_le16(sb + SB_MAGIC) != MAGIC) throw InvalidFileSystem();
    // Blocks of 8 KiB and more are the format too: read (the map must not show such a volume as
    // empty space), though never written.
    const uint32_t log_block = get_le32(sb + SB_LOG_BLOCK_SIZE);
    if (log_block > MAX_LOG_BLOCK) throw InvalidFileSystem();
    const uint32_t B = 1024u << log_block;
    if (B % S) throw InvalidFileSystem();
    block_size = B / S;
    pointers_per_block = B / 4;

    const uint32_t blocks = get_le32(sb + SB_BLOCKS_COUNT);
    if (blocks == 0) throw InvalidFileSystem();
    block_count = blocks;
    // Counted in 64 bits: a damaged count must not wrap into a plausible size.
    const uint64_t sectors_needed = uint64_t(blocks) * block_size;

    const uint32_t incompat = get_le32(sb + SB_INCOMPAT);
    // An external journal's superblock holds no file system: it is no ext2 or ext3 volume at all
    // (taken for one, it would be named "ext3" and lose its own name and label).
    if (incompat & INCOMPAT_JOURNAL_DEV) throw InvalidFileSystem();
    const uint32_t revision = get_le32(sb + SB_REVISION);
    const uint32_t first_inode = revision == 0 ? 11 : get_le32(sb + SB_FIRST_INODE);
    if (first_inode < 11) throw InvalidFileSystem();
    reserved_inodes = first_inode - 1;

    blocks_per_group = get_le32(sb + SB_BLOCKS_PER_GROUP);
    inodes_per_group = get_le32(sb + SB_INODES_PER_GROUP);
    // A group's bitmap block maps one bit per block, or with bigalloc one bit per cluster of
    // 2^(cluster log - block log) blocks (the cluster log is the fragment field's).
    const uint32_t ro_compat = get_le32(sb + SB_RO_COMPAT);
    uint64_t group_limit = 8ull * B;
    if (ro_compat & RO_COMPAT_BIGALLOC) {
        const uint32_t log_cluster = get_le32(sb + SB_LOG_FRAG_SIZE);
        if (log_cluster < log_block || log_cluster - log_block > 16) throw InvalidFileSystem();
        group_limit <<= log_cluster - log_block;
    }
    if (blocks_per_group == 0 || blocks_per_group > group_limit || inodes_per_group == 0 || inodes_per_group > 8 * B)
        throw InvalidFileSystem();

    const uint32_t inode_size = revision == 0 ? INODE_BYTES : get_le16(sb + SB_INODE_SIZE);
    if (inode_size < INODE_BYTES) throw InvalidFileSystem();
    inodes_per_block = B / inode_size;
    if (inodes_per_block == 0 || inodes_per_group % inodes_per_block) throw InvalidFileSystem();
    table_blocks = inodes_per_group / inodes_per_block;
    if (table_blocks == 0) throw InvalidFileSystem();

    first_data_block = get_le32(sb + SB_FIRST_DATA_BLOCK);
    if (first_data_block >= blocks) throw InvalidFileSystem();
    group_count = (blocks - first_data_block - 1) / blocks_per_group + 1;
    const uint64_t inodes = get_le32(sb + SB_INODES_COUNT);
    if (inodes != uint64_t(inodes_per_group) * group_count || reserved_inodes >= inodes)
        throw InvalidFileSystem();
    inode_count = uint32_t(inodes);
    descriptor_blocks = (group_count - 1) / (B / GD_BYTES) + 1;
    if (uint64_t(table_blocks) + descriptor_blocks + 3 >= std::min(blocks_per_group, blocks - first_data_block))
        throw InvalidFileSystem();

    const uint32_t compat = get_le32(sb + SB_COMPAT);
    journal_inode = NO_INODE;
    if (compat & COMPAT_HAS_JOURNAL) {
        if (Kind() == FS_KIND_EXT2) throw InvalidFileSystem();
        const uint32_t number = get_le32(sb + SB_JOURNAL_INODE);
        const uint32_t device = get_le32(sb + SB_JOURNAL_DEVICE);
        if (number != 0) {
            if (device != 0) throw InvalidFileSystem();
            if (number != JOURNAL_INDEX + 1 && (number <= reserved_inodes || number > inode_count))
                throw InvalidFileSystem();
            journal_inode = number - 1;
        } else if (device == 0) {
            throw InvalidFileSystem();
        }
    } else if (Kind() == FS_KIND_EXT3) {
        throw InvalidFileSystem();
    }

    const bool ext4_features =
        (incompat & ~uint32_t(INCOMPAT_EXT3)) || (ro_compat & ~uint32_t(RO_COMPAT_EXT3));
    if (sectors_needed > size) {
        // The entry is smaller than the volume (edited before the file system was shrunk): the
        // volume is refused, but named as its superblock names it, with its kind and label.
        named_ext4 = ext4_features;
        std::memset(label, 0, sizeof label);
        std::memcpy(label, sb + SB_VOLUME_NAME, LABEL_BYTES);
        std::memcpy(volume_id, sb + SB_UUID, sizeof volume_id);
        read_despite_refusal = true;
        throw ErrorInSuperblock(FS_MSG_INVALID_PARTITION_SIZE);
    }
    fs_size = uint32_t(sectors_needed);

    // Features and layouts this engine does not handle (today's mke2fs sets several by default): the
    // superblock is still read for the read side, and the refusal comes at the end of Open.
    const bool unsupported =
        log_block > MAX_WRITTEN_LOG_BLOCK || first_data_block != (B == 1024 ? 1u : 0u) ||
        get_le32(sb + SB_LOG_FRAG_SIZE) != log_block || get_le32(sb + SB_FRAGS_PER_GROUP) != blocks_per_group || revision > 1 || inode_size != INODE_BYTES ||
        (compat & ~(COMPAT_HAS_JOURNAL | COMPAT_EXT_ATTR)) || (incompat & ~(INCOMPAT_FILETYPE | INCOMPAT_RECOVER)) ||
        (ro_compat & ~(RO_COMPAT_SPARSE_SUPER | RO_COMPAT_LARGE_FILE)) || get_le32(sb + SB_CREATOR_OS) != 0 ||
        // The check keeps the reserved inodes' table blocks in memory; they must lie in the first
        // group's table, as in every file system Linux tools make, so a damaged count cannot size
        // that buffer.
        reserved_inodes > inodes_per_group;
    if (!unsupported && (incompat & INCOMPAT_RECOVER)) throw ErrorInSuperblock(FS_MSG_JOURNAL_UNFINISHED);
    named_ext4 = ext4_features;

    features = 0;
    if (ro_compat & RO_COMPAT_SPARSE_SUPER) features |= FEAT_SPARSE_SUPER;
    if (incompat & INCOMPAT_FILETYPE) features |= FEAT_FILETYPE;
    if (ro_compat & RO_COMPAT_LARGE_FILE) features |= FEAT_LARGE_FILE;
    if (compat & COMPAT_EXT_ATTR) features |= FEAT_EXT_ATTR;
    reserved_table_blocks = (reserved_inodes - 1) / inodes_per_block + 1;
    free_inodes = get_le32(sb + SB_FREE_INODES);
    free_blocks = get_le32(sb + SB_FREE_BLOCKS);
    // Counts beyond what the file system holds would make every size derived from them wrong.
    if (free_inodes > inode_count || free_blocks > block_count) throw InvalidFileSystem();
    std::memset(label, 0, sizeof label);
    std::memcpy(label, sb + SB_VOLUME_NAME, LABEL_BYTES);
    std::memcpy(volume_id, sb + SB_UUID, sizeof volume_id);
    const uint64_t used = uint64_t(block_count) - free_blocks;
    if (unsupported) {
        // Label, kind, block size and counts are what the superblock says; nothing else is known.
        used_data_blocks = uint32_t(used);
        read_despite_refusal = true;
        throw ErrorInSuperblock(FS_MSG_UNSUPPORTED_VERSION);
    }
    const uint64_t metadata = MetadataBlocks();
    used_data_blocks = used > metadata ? uint32_t(used - metadata) : 0;
    // Inodes an unclean shutdown left on the orphan list (unlinked while open, or cut short in a
    // truncate) are released by the recovery of the system that mounts the volume next, or by
    // e2fsck; until then they hold blocks that no directory names. Not damage, but nothing may be
    // written before that recovery.
    if (revision >= 1 && get_le32(sb + SB_LAST_ORPHAN) != 0) {
        read_despite_refusal = true;
        throw ErrorInSuperblock(FS_MSG_NOT_CLEANLY_UNMOUNTED);
    }
}

void Ext2fsProcessor::GetInfo(partition_info& info) const {
    FSProcessor::GetInfo(info);
    info.fs_flags = features | (named_ext4 ? FS_FLAG_EXT4 : 0);
    info.record_size = INODE_BYTES;
    info.record_count = inode_count;
    info.bytes_per_inode = table_blocks ? uint32_t(uint64_t(RatioGroupBlocks()) * INODE_BYTES / table_blocks)
                                        : ratio_from_record;
    info.free_records = free_inodes;
    info.object_counts[COUNT_EXTRA_LINKS] = extra_links;
    info.object_counts[COUNT_SYMLINKS] = symlink_count;
    info.object_counts[COUNT_BLOCK_DEVICES] = block_device_count;
    info.object_counts[COUNT_CHAR_DEVICES] = char_device_count;
    info.object_counts[COUNT_SOCKETS] = socket_count;
    info.object_counts[COUNT_FIFOS] = fifo_count;
    info.journal_size = journal_size;
    info.minimum_size_sectors = uint32_t(std::min<uint64_t>(uint64_t(min_blocks) * block_size, UINT32_MAX));
    info.usage_words[0] = used_data_blocks;
    info.usage_words[1] = journal_blocks;
    info.usage_byte_a = large_file_seen;
}

void Ext2fsProcessor::SetInfo(const partition_info& info) {
    FSProcessor::SetInfo(info);
    features = info.fs_flags & ~uint32_t(FS_FLAG_EXT4);
    named_ext4 = (info.fs_flags & FS_FLAG_EXT4) != 0;
    inode_count = info.record_count;
    free_inodes = info.free_records;
    extra_links = info.object_counts[COUNT_EXTRA_LINKS];
    symlink_count = info.object_counts[COUNT_SYMLINKS];
    block_device_count = info.object_counts[COUNT_BLOCK_DEVICES];
    char_device_count = info.object_counts[COUNT_CHAR_DEVICES];
    socket_count = info.object_counts[COUNT_SOCKETS];
    fifo_count = info.object_counts[COUNT_FIFOS];
    min_blocks = info.minimum_size_sectors / block_size;
    journal_size = info.journal_size;
    used_data_blocks = info.usage_words[0];
    journal_blocks = info.usage_words[1];
    large_file_seen = info.usage_byte_a;
    const uint32_t B = BlockBytes();
    if (B < 1024 || B > 4096 || (B & (B - 1)) || free_inodes > inode_count) throw Error(FS_MSG_INVALID_INFO);
    pointers_per_block = B / 4;
    inodes_per_block = B / INODE_BYTES;
    ratio_from_record = info.bytes_per_inode;
    reserved_inodes = 10;
    reserved_table_blocks = (reserved_inodes - 1) / inodes_per_block + 1;
    journal_inode = journal_blocks ? JOURNAL_INDEX : NO_INODE;
}

Bitmap Ext2fsProcessor::BlocksInUse() const {
    Bitmap blocks;
    if (BlockBitmap.Bits() != block_count) return blocks;
    blocks.Resize(block_count);
    for (uint32_t s = 0; s < block_count; ++s)
        if (BlockBitmap.Test(s) || BlockBitmap2.Test(s)) blocks.Set(s);
    if (first_data_block) blocks.SetRange(0, first_data_block, 1);
    for (uint32_t g = 0; g < group_count; ++g) {
        const uint32_t start = GroupStart(g);
        blocks.SetRange(start, start + SuperAreaBlocks(g), 1);
        blocks.Set(BlockBitmapBlock(g));
        blocks.Set(InodeBitmapBlock(g));
        const uint32_t table = InodeTableBlock(g);
        blocks.SetRange(table, table + table_blocks, 1);
    }
    return blocks;
}

void Ext2fsProcessor::UsedSectors(UsedSectorMap& used) const {
    // Every block the old volume's readers need: an indirect block (a file's, the journal's) is no
    // data block of the examination's first map, yet without it the blocks it names are lost.
    used.blocks = BlocksInUse();
    used.per_block = block_size;
}

} // namespace resizer
