// The read-only consistency check of an ext2/ext3 file system: group descriptors, inodes, block
// lists, directories, extended-attribute blocks, link counts and block bitmaps. It stops at the
// first inconsistency with the message that names it, counts what it finds, and leaves the maps a
// later move or resize works from.
#include <algorithm>
#include <cstring>

#include "files/byte_order.h"
#include "fsengine/ext2fs/ext2_format.h"
#include "fsengine/ext2fs/ext2fs_processor.h"

namespace resizer {

using namespace ext2;

namespace {

constexpr uint32_t SCAN_BATCH_BYTES = 61440;

enum file_kind { KIND_OTHER = 0, KIND_FILE = 1, KIND_DIRECTORY = 2, KIND_SYMLINK = 7 };

[[noreturn]] void Fail(coded_message message) {
    throw Error(message);
}

} // namespace

struct Ext2fsProcessor::walk_context {
    uint64_t position = 0;      // data blocks passed, holes included
    uint64_t expected_next = 0; // where the next data block of a directory must be
    uint64_t blocks = 0;        // data and indirect blocks counted
    uint64_t data_blocks = 0;
    uint64_t file_size = 0;
    bool trusted = false;
    file_kind kind = KIND_OTHER;
    // The bad-block inode: blocks it lists inside a backup superblock area are metadata already.
    bool bad_block_list = false;
    // A reserved inode other than the root and the journal: an attribute word that names no
    // possible attribute block is ignored.
    bool reserved_owner = false;
    std::vector<uint8_t> buffers[4]; // one block per indirect level, the data block at 0
};

void Ext2fsProcessor::ReadInode(uint32_t index, uint8_t* inode) {
    const uint32_t group = index / inodes_per_group, in_group = index % inodes_per_group;
    std::vector<uint8_t> block(BlockBytes());
    ReadBlocks(InodeTableBlock(group) + in_group / inodes_per_block, 1, block.data());
    std::memcpy(inode, block.data() + (in_group % inodes_per_block) * INODE_BYTES, INODE_BYTES);
}

void Ext2fsProcessor::Examine(bool quick, bool, const partition_info* checked_info) {
    const bool trusted = checked_info != nullptr;
    const uint32_t B = BlockBytes();

    // Group pass: every group's metadata inside its group, nothing claimed twice.
    LoadDescriptors();
    BlockBitmap.Resize(block_count);
    if (first_data_block) BlockBitmap.SetRange(0, first_data_block, 1);
    for (uint32_t g = 0; g < group_count; ++g) {
        const uint32_t start = GroupStart(g), end = GroupEnd(g);
        if (GroupHasSuper(g)) {
            if (descriptor_blocks >= end - start) Fail(FS_MSG_GROUP_DESCRIPTOR_CORRUPTED);
            BlockBitmap.SetRange(start, start + descriptor_blocks + 1, 1);
        }
        for (uint32_t block : {BlockBitmapBlock(g), InodeBitmapBlock(g)}) {
            if (block < start || block >= end || BlockBitmap.Test(block)) Fail(FS_MSG_GROUP_DESCRIPTOR_CORRUPTED);
            BlockBitmap.Set(block);
        }
        const uint32_t table = InodeTableBlock(g);
        if (table < start || table >= end || end - table < table_blocks) Fail(FS_MSG_GROUP_DESCRIPTOR_CORRUPTED);
        if (BlockBitmap.CountSet(table, table + table_blocks) != 0) Fail(FS_MSG_GROUP_DESCRIPTOR_CORRUPTED);
        BlockBitmap.SetRange(table, table + table_blocks, 1);
    }

    if (quick) {
        if (journal_inode < inode_count) {
            uint8_t inode[INODE_BYTES];
            ReadInode(journal_inode, inode);
            if ((get_le16(inode + IN_MODE) & MODE_TYPE) != MODE_FILE || get_le16(inode + IN_LINKS) == 0)
                Fail(FS_MSG_INODE_CORRUPTED);
            const uint64_t size = get_le32(inode + IN_SIZE) | (uint64_t(get_le32(inode + IN_SIZE_HIGH)) << 32);
            journal_size = size == 0 ? 0 : uint32_t(std::min<uint64_t>((size - 1) / B + 1, UINT32_MAX));
            journal_blocks = get_le32(inode + IN_BLOCKS) / (B / 512);
        }
        return;
    }

    // Full check.
    problems &= ~uint32_t(0x18 | EXT2_PROBLEM_GROUP_COUNTS | EXT2_PROBLEM_BITMAP_PADDING);
    used_data_blocks = 0;
    InodeBitmap.Resize(inode_count);
    {
        std::vector<uint8_t> block(B);
        for (uint32_t g = 0; g < group_count; ++g) {
            ReadBlocks(InodeBitmapBlock(g), 1, block.data());
            // inodes_per_group is a multiple of the inodes of a block, so whole bytes.
            std::memcpy(InodeBitmap.Bytes() + uint64_t(g) * inodes_per_group / 8, block.data(), inodes_per_group / 8);
            CheckBitmapPadding(block.data(), inodes_per_group / 8);
        }
    }
    BlockBitmap2.Resize(block_count);
    reserved_table_buffer.assign(size_t(reserved_table_blocks) * B, 0);
    if (!trusted) {
        inode_ranks.Build(InodeBitmap);
        const uint64_t used = InodeBitmap.CountSet(0, inode_count);
        free_inodes = uint32_t(inode_count - used);
        link_counts.Resize(used, MAX_LINKS);
        file_types.Resize(used, FILE_TYPE_LAST);
        scanned_inode = 0;
        group_directories.assign(group_count, 0);
        min_blocks = 0;
    } else {
        free_inodes = checked_info->free_records;
        free_blocks = checked_info->free_blocks;
        min_blocks = checked_info->minimum_size_sectors / block_size;
    }
    if (features & FEAT_EXT_ATTR) EABitmap.Resize(block_count);
    directory_count = 0;
    file_count = 0;
    data_bytes = 0;
    bad_blocks = 0;
    extra_links = symlink_count = block_device_count = char_device_count = socket_count = fifo_count = 0;
    large_file_seen = 0;
    {
        const uint8_t* sb = superblock.data();
        const auto small_time = [&](uint32_t field) {
            const uint32_t time = get_le32(sb + field);
            return time != 0 && time < inode_count;
        };
        low_dtime_check =
            !small_time(SB_MOUNT_TIME) && !small_time(SB_WRITE_TIME) && !small_time(SB_MKFS_TIME);
    }

    // Inode scan, table block by table block in index order, in batches of adjacent blocks.
    const uint32_t batch_blocks = std::max<uint32_t>(1, SCAN_BATCH_BYTES / B);
    std::vector<uint8_t> batch(size_t(batch_blocks) * B);
    const uint64_t total_table_blocks = uint64_t(group_count) * table_blocks;
    for (uint64_t t = 0; t < total_table_blocks;) {
        if (trusted && t >= reserved_table_blocks) {
            const uint64_t next = InodeBitmap.Find(t * inodes_per_block, 0, inode_count);
            if (next == Bitmap::NOT_FOUND) break;
            t = next / inodes_per_block;
        }
        const uint32_t group = uint32_t(t / table_blocks), offset = uint32_t(t % table_blocks);
        const uint32_t n = std::min<uint32_t>(batch_blocks, table_blocks - offset);
        ReadBlocks(InodeTableBlock(group) + offset, n, batch.data());
        for (uint32_t k = 0; k < n; ++k, ++t) {
            const uint8_t* block = batch.data() + size_t(k) * B;
            if (t < reserved_table_blocks) std::memcpy(reserved_table_buffer.data() + t * B, block, B);
            for (uint32_t j = 0; j < inodes_per_block; ++j)
                CheckInode(uint32_t(t * inodes_per_block + j), block + j * INODE_BYTES, trusted);
        }
    }

    if (features & FEAT_EXT_ATTR) {
        if (!trusted) CheckAttributeBlocks();
        EABitmap.Resize(0);
    }
    if (trusted) return;

    if (link_counts.Get(inode_ranks.Rank(0, ROOT_INDEX)) != MAX_LINKS) Fail(FS_MSG_LINK_COUNT);
    for (uint64_t i = InodeBitmap.Find(reserved_inodes, 0, inode_count); i != Bitmap::NOT_FOUND;
         i = InodeBitmap.Find(i + 1, 0, inode_count))
        if (link_counts.Get(inode_ranks.Rank(0, i)) != MAX_LINKS) Fail(FS_MSG_LINK_COUNT);
    link_counts.Resize(0, 0);
    file_types.Resize(0, 0);

    ComputeSmallestSize();
    inode_ranks = CountedBitmap();
    CheckBlockBitmaps();
    group_directories.clear();
}

void Ext2fsProcessor::CheckInode(uint32_t i, const uint8_t* inode, bool trusted) {
    if (i >= inode_count) Fail("\x01Internal error: invalid number of inode to be processed in ext2fs/fs_ext2");
    const uint32_t links = get_le16(inode + IN_LINKS);
    if (links > MAX_LINKS) Fail(FS_MSG_INODE_CORRUPTED);
    // A deletion time below the inode count is the link of an orphan list, and none is pending (Open
    // refuses such volumes): it is left from a broken list, on whatever inode it is.
    const uint32_t dtime = get_le32(inode + IN_DTIME);
    if (low_dtime_check && dtime != 0 && dtime < inode_count) Fail(FS_MSG_INODE_CORRUPTED);
    const uint16_t mode = get_le16(inode + IN_MODE);
    const bool reserved = i < reserved_inodes;
    if (links == 0 && !reserved) {
        if (InodeBitmap.Test(i)) Fail(FS_MSG_INODE_BITMAP_CORRUPTED);
        if (get_le32(inode + IN_DTIME) == 0 && mode != 0) Fail(FS_MSG_INODE_CORRUPTED);
        return;
    }
    if (!InodeBitmap.Test(i)) Fail(FS_MSG_INODE_BITMAP_CORRUPTED);
    if (!trusted) {
        const uint64_t rank = inode_ranks.Rank(0, i);
        const uint32_t seen = link_counts.Get(rank);
        if (seen > links) Fail(FS_MSG_LINK_COUNT);
        link_counts.Set(rank, seen - links + MAX_LINKS);
        // Every directory entry that gave this inode a type must have given it the mode's. (A mode
        // of no type is the inode's own damage, named below.)
        const uint8_t own_type = FileTypeOfMode(mode);
        const uint32_t told = file_types.Get(rank);
        if (told != 0 && own_type != 0 && told != own_type) Fail(FS_MSG_DIRECTORY_CORRUPTED);
        file_types.Set(rank, own_type);
        scanned_inode = i;
    }

    const uint16_t type = mode & MODE_TYPE;
    const uint32_t block_units = B512PerBlock();
    const uint32_t blocks_count = get_le32(inode + IN_BLOCKS);
    // Flags of ext4's extent trees, of data kept inside the inode and of B-tree directories, none
    // of which this format has: a driver that honours them reads the inode's pointers as something
    // else. e2fsck weighs the extents flag on every inode in use (and the first reserved ones), the
    // inline-data flag on files in use, and the index flag wherever it walks the pointers.
    const uint32_t flags = get_le32(inode + IN_FLAGS);
    if ((flags & FLAG_EXTENTS) && (links || i == BAD_BLOCKS_INDEX || i == ROOT_INDEX || i == JOURNAL_INDEX))
        Fail(FS_MSG_INODE_CORRUPTED);
    if ((flags & (FLAG_INLINE_DATA | FLAG_INDEX)) && (!reserved || i == ROOT_INDEX || i == journal_inode))
        Fail(FS_MSG_INODE_CORRUPTED);
    walk_context context;
    context.trusted = trusted;
    if (i == ROOT_INDEX || i == journal_inode) {
        const uint16_t wanted = i == ROOT_INDEX ? MODE_DIR : MODE_FILE;
        if (type != wanted || links == 0) Fail(FS_MSG_INODE_CORRUPTED);
    } else if (reserved) {
        CheckReservedInode(i, inode, context);
        return;
    }

    if (get_le32(inode + IN_DTIME) || get_le32(inode + IN_FRAGMENT_ADDRESS) || get_le16(inode + IN_FRAGMENT))
        Fail(FS_MSG_INODE_CORRUPTED);
    // The high half of the attribute block's number exists only with 64-bit block numbers, which
    // this format never has.
    if (i != journal_inode && get_le16(inode + IN_FILE_ACL_HIGH)) Fail(FS_MSG_INODE_CORRUPTED);
    const uint32_t size_low = get_le32(inode + IN_SIZE);
    switch (type) {
    case MODE_BLOCK:
    case MODE_CHAR:
    case MODE_SOCKET:
    case MODE_FIFO: {
        ++(type == MODE_BLOCK ? block_device_count : type == MODE_CHAR ? char_device_count
                                                : type == MODE_SOCKET ? socket_count : fifo_count);
        // No blocks and no size: their pointers hold at most a device number, in the first ones.
        // The immutable and append-only flags (which a special file cannot honour) together with
        // anything in the pointers past the device number make the inode something its mode is not.
        if (flags & (FLAG_IMMUTABLE | FLAG_APPEND))
            for (uint32_t k = DEVICE_NUMBER_POINTERS; k < POINTERS; ++k)
                if (get_le32(inode + IN_BLOCK + 4 * k)) Fail(FS_MSG_INODE_CORRUPTED);
        if (size_low || get_le32(inode + IN_SIZE_HIGH)) Fail(FS_MSG_INVALID_FILE_SIZE);
        // An attribute block (a security label) is still theirs and must not be counted free; it is
        // all their blocks count may hold.
        WalkAttributeBlock(inode, context);
        if (blocks_count % block_units || blocks_count / block_units != context.blocks)
            Fail(FS_MSG_INVALID_BLOCK_LIST);
        return;
    }
    case MODE_DIR:
        if (size_low == 0 || size_low % BlockBytes() || get_le32(inode + IN_SIZE_HIGH))
            Fail(FS_MSG_INODE_CORRUPTED);
        ++directory_count;
        if (!group_directories.empty()) ++group_directories[i / inodes_per_group];
        context.kind = KIND_DIRECTORY;
        break;
    case MODE_FILE:
        if (!reserved) ++file_count;
        extra_links += links - 1;
        context.kind = KIND_FILE;
        break;
    case MODE_SYMLINK:
        ++symlink_count;
        context.kind = KIND_SYMLINK;
        context.file_size = size_low;
        // A link's text is shorter than a block: a size in the high word makes it no link.
        if (size_low == 0 || get_le32(inode + IN_SIZE_HIGH)) problems |= 0x10;
        // A short target kept in the inode may come with an extended-attribute block (a security
        // label), which its blocks count then counts: still a link without blocks of its own.
        if (blocks_count == 0 ||
            (size_low < 60 && get_le32(inode + IN_FILE_ACL) != 0 && blocks_count == block_units)) {
            if (!(problems & 0x10)) {
                const uint8_t* text = inode + IN_BLOCK;
                if (size_low > 59 || text[size_low] != 0 || std::memchr(text, 0, size_low)) problems |= 0x10;
            }
            if (blocks_count) WalkAttributeBlock(inode, context);
            return;
        }
        if (get_le32(inode + IN_BLOCK) == 0 || size_low >= BlockBytes()) problems |= 0x10;
        break;
    default: Fail(FS_MSG_INODE_CORRUPTED);
    }

    WalkBlocks(inode, context);
    if (blocks_count / block_units != context.blocks) Fail(FS_MSG_INVALID_BLOCK_LIST);
    if (context.kind == KIND_SYMLINK) return;
    if (context.kind == KIND_FILE) {
        const uint32_t high = get_le32(inode + IN_SIZE_HIGH);
        if (high) large_file_seen = 1;
        const uint64_t size = size_low | (uint64_t(high) << 32);
        // A size beyond what the direct and indirect pointers can reach belongs to no file; one of
        // 2 GiB or more needs the large-file feature, which tells drivers that the whole size word
        // is in use.
        if (size > MappableBytes()) Fail(FS_MSG_INVALID_FILE_SIZE);
        if (size >= 0x80000000u && !(features & FEAT_LARGE_FILE)) Fail(FS_MSG_INVALID_FILE_SIZE);
        // The last mapped block starts no later than where the size ends (e2fsck lets one start
        // right there); a block further on holds data that no size covers.
        if (context.expected_next > 0 && size < (context.expected_next - 1) * BlockBytes())
            Fail(FS_MSG_INVALID_FILE_SIZE);
        if (i == journal_inode) {
            journal_size = size == 0 ? 0 : uint32_t(std::min<uint64_t>((size - 1) / BlockBytes() + 1, UINT32_MAX));
            journal_blocks = uint32_t(context.blocks);
        } else {
            data_bytes += size;
        }
        return;
    }
    if ((uint64_t(size_low) - 1) / BlockBytes() + 1 != context.expected_next) Fail(FS_MSG_INVALID_FILE_SIZE);
}

// The reserved inodes other than the root and the journal, judged as e2fsck judges them: the
// bad-block inode is a bare list of blocks; the quota inodes of volumes without quotas and the
// journal's inode of volumes without a journal are empty;
// the boot loader may be anything but a directory and the resize inode a regular file; every other
// one has no mode. Only a mode of mapped data (a regular file, here) gives meaning to the block
// pointers; the others own at most an attribute block, and their stale pointers are left alone.
void Ext2fsProcessor::CheckReservedInode(uint32_t i, const uint8_t* inode, walk_context& context) {
    const uint16_t mode = get_le16(inode + IN_MODE), type = mode & MODE_TYPE;
    const uint32_t blocks_count = get_le32(inode + IN_BLOCKS);
    const uint32_t block_units = B512PerBlock();
    if (i == BAD_BLOCKS_INDEX) {
        if (mode || get_le16(inode + IN_UID) || get_le16(inode + IN_GID) || get_le16(inode + IN_LINKS) ||
            get_le32(inode + IN_FILE_ACL) || (get_le32(inode + IN_FLAGS) & FLAG_INLINE_DATA))
            Fail(FS_MSG_INODE_CORRUPTED);
        // Its pointers name blocks that must never hold data, whatever its blocks count says: a
        // list a resize trusts must be a sound one. The format counts its data blocks alone, not
        // its indirect blocks.
        context.bad_block_list = true;
        WalkBlocks(inode, context);
        bad_blocks = uint32_t(context.data_blocks);
        if (blocks_count / block_units != context.data_blocks) Fail(FS_MSG_INVALID_BLOCK_LIST);
        return;
    }
    // The journal's inode on a volume without a journal is kept empty as well.
    if (i == USER_QUOTA_INDEX || i == GROUP_QUOTA_INDEX || i == JOURNAL_INDEX) {
        if (get_le16(inode + IN_LINKS) || blocks_count || get_le32(inode + IN_BLOCK))
            Fail(FS_MSG_INODE_CORRUPTED);
        return;
    }
    // The others' pointers are walked whatever their mode: no index flag, and no flag that maps
    // blocks another way on one that counts blocks.
    const uint32_t flags = get_le32(inode + IN_FLAGS);
    if ((flags & FLAG_INDEX) || ((flags & (FLAG_EXTENTS | FLAG_INLINE_DATA)) && blocks_count))
        Fail(FS_MSG_INODE_CORRUPTED);
    const bool mode_allowed = i == BOOT_LOADER_INDEX ? type != MODE_DIR
                              : i == RESIZE_INDEX    ? mode == 0 || type == MODE_FILE
                                                     : mode == 0;
    if (!mode_allowed) Fail(FS_MSG_INODE_CORRUPTED);
    context.reserved_owner = true;
    if (type == MODE_FILE) {
        WalkBlocks(inode, context);
    } else {
        WalkAttributeBlock(inode, context);
        if (blocks_count % block_units) Fail(FS_MSG_INVALID_BLOCK_LIST);
    }
    if (blocks_count / block_units != context.blocks) Fail(FS_MSG_INVALID_BLOCK_LIST);
    // Whatever its mode, its size is a file's: within the pointers' reach and reaching its last block.
    const uint64_t size = get_le32(inode + IN_SIZE) | (uint64_t(get_le32(inode + IN_SIZE_HIGH)) << 32);
    if (size > MappableBytes()) Fail(FS_MSG_INVALID_FILE_SIZE);
    if (context.expected_next > 0 && size < (context.expected_next - 1) * BlockBytes())
        Fail(FS_MSG_INVALID_FILE_SIZE);
}

void Ext2fsProcessor::WalkBlocks(const uint8_t* inode, walk_context& context) {
    const uint32_t blocks_count = get_le32(inode + IN_BLOCKS);
    if (blocks_count % B512PerBlock()) Fail(FS_MSG_INODE_CORRUPTED);
    for (uint32_t k = 0; k < POINTERS; ++k)
        if (get_le32(inode + IN_BLOCK + 4 * k) >= block_count) Fail(FS_MSG_INODE_CORRUPTED);
    WalkAttributeBlock(inode, context);
    for (uint32_t k = 0; k < POINTERS; ++k) {
        const int level = k < DIRECT_POINTERS ? 0 : int(k - DIRECT_POINTERS + 1);
        WalkPointer(get_le32(inode + IN_BLOCK + 4 * k), level, context);
    }
}

void Ext2fsProcessor::WalkAttributeBlock(const uint8_t* inode, walk_context& context) {
    const uint32_t attributes = get_le32(inode + IN_FILE_ACL);
    if (attributes) {
        // A reserved inode's attribute word names a block only where one can be: otherwise the
        // inode owns no attribute block, and its blocks count must say so.
        if (context.reserved_owner &&
            (!(features & FEAT_EXT_ATTR) || attributes < first_data_block || attributes >= block_count))
            return;
        if (!(features & FEAT_EXT_ATTR)) Fail(FS_MSG_INODE_CORRUPTED);
        if (attributes >= block_count) Fail(FS_MSG_INVALID_BLOCK_LIST);
        ++context.blocks;
        if (!EABitmap.Test(attributes)) {
            if (BlockBitmap.Test(attributes) || BlockBitmap2.Test(attributes)) Fail(FS_MSG_INVALID_BLOCK_LIST);
            ++used_data_blocks;
            min_blocks = std::max(min_blocks, attributes);
            BlockBitmap.Set(attributes);
            EABitmap.Set(attributes);
        }
    }
}

void Ext2fsProcessor::WalkPointer(uint32_t block, int level, walk_context& context) {
    const uint64_t p = pointers_per_block;
    if (block == 0) {
        context.position += level == 0 ? 1 : level == 1 ? p : level == 2 ? p * p : 0;
        return;
    }
    if (block >= block_count) Fail(FS_MSG_INVALID_BLOCK_LIST);
    const bool claimed = BlockBitmap.Test(block) || BlockBitmap2.Test(block);
    if (claimed) {
        // A bad block inside a backup superblock copy or its descriptors: the format lists it in
        // the bad-block inode while the area stays metadata.
        const uint32_t group = block >= first_data_block ? (block - first_data_block) / blocks_per_group : 0;
        const bool backup_area = context.bad_block_list && level == 0 && group > 0 && group < group_count &&
                                 block - GroupStart(group) < SuperAreaBlocks(group);
        if (!backup_area) Fail(FS_MSG_INVALID_BLOCK_LIST);
        ++context.blocks;
        ++context.data_blocks;
        context.position = context.expected_next = context.position + 1;
        return;
    }
    ++context.blocks;
    ++used_data_blocks;
    min_blocks = std::max(min_blocks, block);
    std::vector<uint8_t>& buffer = context.buffers[level];
    if (level > 0) {
        BlockBitmap2.Set(block);
        buffer.resize(BlockBytes());
        ReadBlocks(block, 1, buffer.data());
        for (uint32_t k = 0; k < pointers_per_block; ++k)
            WalkPointer(get_le32(buffer.data() + 4 * k), level - 1, context);
        return;
    }
    BlockBitmap.Set(block);
    ++context.data_blocks;
    if (context.kind == KIND_DIRECTORY) {
        BlockBitmap2.Set(block);
        if (context.position != context.expected_next) Fail(FS_MSG_DIRECTORY_CORRUPTED);
        if (!context.trusted) {
            buffer.resize(BlockBytes());
            ReadBlocks(block, 1, buffer.data());
            CheckDirectoryBlock(buffer.data(), context.position == 0);
        }
    } else if (context.kind == KIND_SYMLINK && context.position == 0 && !context.trusted && !(problems & 0x10)) {
        buffer.resize(BlockBytes());
        ReadBlocks(block, 1, buffer.data());
        const uint64_t size = context.file_size;
        if (size >= BlockBytes() || buffer[size] != 0 || std::memchr(buffer.data(), 0, size)) problems |= 0x10;
    }
    context.position = context.expected_next = context.position + 1;
}

void Ext2fsProcessor::AddReference(uint32_t number) {
    const uint64_t rank = inode_ranks.Rank(0, number - 1);
    const uint32_t seen = link_counts.Get(rank);
    if (seen == MAX_LINKS) Fail(FS_MSG_LINK_COUNT);
    link_counts.Set(rank, seen + 1);
}

void Ext2fsProcessor::CheckDirectoryBlock(const uint8_t* block, bool first) {
    enum { EXPECT_DOT, EXPECT_DOT_DOT, OTHER } state = first ? EXPECT_DOT : OTHER;
    const uint32_t B = BlockBytes();
    for (uint32_t offset = 0; offset < B;) {
        const uint32_t left = B - offset;
        if (left < DIR_ENTRY_HEADER) Fail(FS_MSG_DIRECTORY_CORRUPTED);
        const uint8_t* entry = block + offset;
        const uint32_t number = get_le32(entry);
        const uint32_t record = get_le16(entry + 4);
        const uint32_t name_length = entry[6];
        if (record < name_length + DIR_ENTRY_HEADER || record > left || record % 4 || number > inode_count)
            Fail(FS_MSG_DIRECTORY_CORRUPTED);
        const char* name = reinterpret_cast<const char*>(entry + DIR_ENTRY_HEADER);
        const bool dot = name_length == 1 && name[0] == '.';
        const bool dot_dot = name_length == 2 && name[0] == '.' && name[1] == '.';
        if (number != 0) {
            if (name_length == 0 || !InodeBitmap.Test(number - 1)) Fail(FS_MSG_DIRECTORY_CORRUPTED);
            if (std::memchr(name, '/', name_length) || std::memchr(name, 0, name_length))
                Fail(FS_MSG_DIRECTORY_CORRUPTED);
            // "." and ".." are the first two entries of a directory and nowhere else.
            if (state == OTHER && (dot || dot_dot)) Fail(FS_MSG_DIRECTORY_CORRUPTED);
            // The type byte: without the file-type feature the high byte of an old 16-bit name
            // length, always 0; with it 0 (not told) or the type of the inode's mode.
            const uint8_t type = entry[7];
            if (type != 0) {
                if (!(features & FEAT_FILETYPE) || type > FILE_TYPE_LAST) Fail(FS_MSG_DIRECTORY_CORRUPTED);
                // An inode scanned already holds its mode's type; a later one the type an earlier
                // entry gave it, if any, which the inode's scan compares.
                const uint64_t rank = inode_ranks.Rank(0, number - 1);
                const uint32_t known = file_types.Get(rank);
                if (known != 0 && known != type) Fail(FS_MSG_DIRECTORY_CORRUPTED);
                if (number - 1 > scanned_inode) file_types.Set(rank, type);
            }
        }
        // "." and ".." are also ended by a NUL, inside their records (which hold at least 12 bytes).
        if (state == EXPECT_DOT) {
            if (number == 0 || !dot || name[1] != 0) Fail(FS_MSG_DIRECTORY_CORRUPTED);
            state = EXPECT_DOT_DOT;
        } else if (state == EXPECT_DOT_DOT) {
            if (number == 0 || !dot_dot || name[2] != 0) Fail(FS_MSG_DIRECTORY_CORRUPTED);
            state = OTHER;
        }
        if (number != 0) AddReference(number);
        offset += record;
    }
}

void Ext2fsProcessor::CheckAttributeBlocks() {
    const uint32_t B = BlockBytes();
    std::vector<uint8_t> block(B), taken(B);
    auto take = [&](uint64_t first, uint64_t count) {
        if (first > B || count > B - first) Fail(FS_MSG_EA_CORRUPTED);
        for (uint64_t k = first; k < first + count; ++k) {
            if (taken[k]) Fail(FS_MSG_EA_CORRUPTED);
            taken[k] = 1;
        }
    };
    for (uint64_t b = EABitmap.Find(0, 0, block_count); b != Bitmap::NOT_FOUND; b = EABitmap.Find(b + 1, 0, block_count)) {
        ReadBlocks(uint32_t(b), 1, block.data());
        if (get_le32(block.data()) != EA_MAGIC || get_le32(block.data() + 8) != 1) Fail(FS_MSG_EA_CORRUPTED);
        std::fill(taken.begin(), taken.end(), 0);
        std::fill(taken.begin(), taken.begin() + EA_HEADER_BYTES, 1);
        for (uint32_t offset = EA_HEADER_BYTES;;) {
            take(offset, 4);
            const uint8_t* entry = block.data() + offset;
            if (get_le32(entry) == 0) break;
            if (offset > B - 16 || entry[1] == 0 || get_le32(entry + 4) != 0) Fail(FS_MSG_EA_CORRUPTED);
            const uint32_t length = (entry[0] + 16 + 3) & ~3u;
            take(offset + 4, length - 4);
            const uint32_t value_size = get_le32(entry + 8);
            if (value_size) take(get_le16(entry + 2), value_size);
            offset += length;
        }
    }
}

void Ext2fsProcessor::ComputeSmallestSize() {
    const uint64_t used = InodeBitmap.CountSet(0, inode_count);
    const uint64_t last_used = used ? InodeBitmap.Find(0, used - 1, inode_count) : 0;
    const uint64_t m = std::max<uint64_t>(reserved_inodes - 1, last_used);
    const uint64_t t = m / inodes_per_block;
    const uint64_t data_group = min_blocks > first_data_block ? (min_blocks - first_data_block) / blocks_per_group : 0;
    const uint32_t G = uint32_t(std::min<uint64_t>(std::max<uint64_t>(data_group, t / table_blocks), group_count - 1));
    uint64_t smallest = std::max<uint64_t>({min_blocks, BlockBitmapBlock(G), InodeBitmapBlock(G)}) + 1;
    if (G > 0) {
        smallest = std::max<uint64_t>(smallest, uint64_t(InodeTableBlock(G)) + table_blocks);
    } else {
        smallest = std::max<uint64_t>({smallest, uint64_t(InodeTableBlock(0)) + t + 1,
                                       (t + 1) * inodes_per_block + first_data_block});
    }
    min_blocks = uint32_t(std::min<uint64_t>(smallest, block_count));
}

// A bitmap block's bits past its group (inodes or blocks per group) stand for nothing and are kept
// set; e2fsck sets them again, losing nothing, and so does a resize, which writes every bitmap anew.
void Ext2fsProcessor::CheckBitmapPadding(const uint8_t* bitmap, uint32_t used_bytes) {
    if (std::any_of(bitmap + used_bytes, bitmap + BlockBytes(), [](uint8_t byte) { return byte != 0xFF; }))
        problems |= EXT2_PROBLEM_BITMAP_PADDING;
}

void Ext2fsProcessor::CheckBlockBitmaps() {
    free_blocks = 0;
    std::vector<uint8_t> bitmap(BlockBytes());
    for (uint32_t g = 0; g < group_count; ++g) {
        ReadBlocks(BlockBitmapBlock(g), 1, bitmap.data());
        CheckBitmapPadding(bitmap.data(), blocks_per_group / 8);
        const uint64_t start = GroupStart(g);
        uint32_t clear_on_disk = 0;
        for (uint32_t bit = 0; bit < blocks_per_group; ++bit) {
            const uint64_t b = start + bit;
            const bool on_disk = bitmap[bit / 8] & (1u << (bit % 8));
            if (b >= block_count) {
                if (!on_disk) Fail(FS_MSG_BLOCK_BITMAP_CORRUPTED);
                continue;
            }
            if (!on_disk) ++clear_on_disk;
            if (BlockBitmap.Test(b) || BlockBitmap2.Test(b)) {
                if (!on_disk) Fail(FS_MSG_BLOCK_BITMAP_CORRUPTED);
            } else {
                ++free_blocks;
                if (on_disk) problems |= 0x08;
            }
        }
        // The group's descriptor keeps its counts of what the bitmaps and inodes say; wrong counts
        // mislead whoever allocates from the group, though nothing is lost (a resize writes them anew).
        const uint8_t* descriptor = group_descriptors.data() + size_t(g) * GD_BYTES;
        const uint64_t first_inode = uint64_t(g) * inodes_per_group;
        const uint64_t free_inodes_here =
            inodes_per_group - InodeBitmap.CountSet(first_inode, first_inode + inodes_per_group);
        if (get_le16(descriptor + GD_FREE_BLOCKS) != clear_on_disk ||
            get_le16(descriptor + GD_FREE_INODES) != free_inodes_here ||
            get_le16(descriptor + GD_DIRECTORIES) != group_directories[g])
            problems |= EXT2_PROBLEM_GROUP_COUNTS;
    }
}

} // namespace resizer
