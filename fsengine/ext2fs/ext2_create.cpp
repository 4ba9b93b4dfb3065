// Writing a new ext2/ext3 file system laid out by Layout, and the writing routines a relocation
// shares: the superblock and descriptors, the journal inode and the final pass over the journal,
// the counters and the superblock copies.
#include <algorithm>
#include <cstring>

#include "files/byte_order.h"
#include "fsengine/ext2fs/ext2_format.h"
#include "fsengine/ext2fs/ext2_undo.h"
#include "fsengine/ext2fs/ext2fs_processor.h"
#include "fsengine/generic/kinds.h"

namespace resizer {

using namespace ext2;

namespace {

// Turns a finished plan into disk contents. Create fills the superblock and descriptors in memory,
// places the journal, then writes the groups in ascending order before FinishWrite adds the
// journal's contents, the counters and the superblock copies. The steps share three members:
// journal_list holds the journal's blocks until FinishWrite empties it, min_blocks parts the used
// front of the volume from the rest, and group_descriptors carries the free counts to the end. The
// sectors written must come to total_to_write exactly.
constexpr uint32_t WRITE_CHUNK_BYTES = 61440;

// The bytes between the name and the end of the record are not touched, so the caller hands in a
// zeroed block. The record must hold header and name, rounded up to 4: "lost+found" needs 8 + 10 =
// 18 and gets 20.
void PutDirectoryEntry(uint8_t* at, uint32_t inode, uint16_t record, const char* name, uint8_t type) {
    const size_t length = std::strlen(name);
    put_le32(at, inode);
    put_le16(at + 4, record);
    at[6] = uint8_t(length);
    at[7] = type;
    std::memcpy(at + DIR_ENTRY_HEADER, name, length);
}

// Leaves the other fields and pointers alone, so the slot must be zero beforehand. The block count
// is in 512-byte units: a 4096-byte directory counts 8.
void PutDirectoryInode(uint8_t* inode, uint16_t mode, uint32_t bytes, uint32_t time, uint16_t links,
                       uint32_t block) {
    put_le16(inode + IN_MODE, mode);
    put_le32(inode + IN_SIZE, bytes);
    put_le32(inode + IN_ATIME, time);
    put_le32(inode + IN_CTIME, time);
    put_le32(inode + IN_MTIME, time);
    put_le16(inode + IN_LINKS, links);
    put_le32(inode + IN_BLOCKS, bytes / 512);
    put_le32(inode + IN_BLOCK, block);
}

} // namespace

void Ext2fsProcessor::WriteZeroBlocks(uint32_t first, uint32_t count) {
    const uint32_t per_chunk = std::max<uint32_t>(1, WRITE_CHUNK_BYTES / BlockBytes());
    const std::vector<uint8_t> zeros(size_t(std::min(per_chunk, count)) * BlockBytes(), 0);
    while (count) {
        const uint32_t n = std::min(per_chunk, count);
        WriteBlocks(first, n, zeros.data());
        first += n;
        count -= n;
        Progress();
    }
}

// Needs a superblock buffer that already has its full size. Fields not set here keep their value,
// and the free counters are left to FinishWrite. The descriptors are rebuilt from zeros, with all
// inodes and data blocks still counted as free.
void Ext2fsProcessor::BuildSuperblock() {
    const uint32_t B = BlockBytes();
    uint8_t* sb = superblock.data();
    uint32_t compat = 0, incompat = 0, ro_compat = 0;
    if (features & FEAT_EXT_ATTR) compat |= COMPAT_EXT_ATTR;
    if (features & FEAT_FILETYPE) incompat |= INCOMPAT_FILETYPE;
    if (features & FEAT_SPARSE_SUPER) ro_compat |= RO_COMPAT_SPARSE_SUPER;
    if (features & FEAT_LARGE_FILE) ro_compat |= RO_COMPAT_LARGE_FILE;
    if (Kind() == FS_KIND_EXT3) compat |= COMPAT_HAS_JOURNAL;
    put_le16(sb + SB_MAGIC, MAGIC);
    put_le32(sb + SB_REVISION, 1);
    put_le32(sb + SB_COMPAT, compat);
    put_le32(sb + SB_INCOMPAT, incompat);
    put_le32(sb + SB_RO_COMPAT, ro_compat);
    put_le32(sb + SB_INODES_COUNT, inode_count);
    put_le32(sb + SB_BLOCKS_COUNT, block_count);
    put_le32(sb + SB_FIRST_DATA_BLOCK, first_data_block);
    const uint32_t log = B == 1024 ? 0 : B == 2048 ? 1 : 2;
    put_le32(sb + SB_LOG_BLOCK_SIZE, log);
    put_le32(sb + SB_LOG_FRAG_SIZE, log);
    put_le32(sb + SB_BLOCKS_PER_GROUP, blocks_per_group);
    put_le32(sb + SB_FRAGS_PER_GROUP, blocks_per_group);
    put_le32(sb + SB_INODES_PER_GROUP, inodes_per_group);
    put_le32(sb + SB_FIRST_INODE, reserved_inodes + 1);
    put_le16(sb + SB_INODE_SIZE, INODE_BYTES);
    std::memcpy(sb + SB_UUID, volume_id, 16);
    std::memcpy(sb + SB_VOLUME_NAME, label, LABEL_BYTES);
    const uint32_t now = CreationTime();
    put_le32(sb + SB_LAST_CHECK, now);
    put_le32(sb + SB_WRITE_TIME, now);
    put_le32(sb + SB_MOUNT_TIME, now);
    put_le16(sb + SB_STATE, 1);
    put_le16(sb + SB_MOUNT_COUNT, 0);
    if (Kind() == FS_KIND_EXT3) {
        // The disk counts inodes from 1 and uses 0 for no journal inode, so JOURNAL_INDEX 7 is
        // stored as 8.
        put_le32(sb + SB_JOURNAL_INODE, journal_inode == NO_INODE ? 0 : journal_inode + 1);
        put_le32(sb + SB_JOURNAL_DEVICE, 0);
    }

    group_descriptors.assign(size_t(descriptor_blocks) * B, 0);
    for (uint32_t g = 0; g < group_count; ++g) {
        uint8_t* d = group_descriptors.data() + size_t(g) * GD_BYTES;
        const uint32_t f = GroupStart(g) + SuperAreaBlocks(g);
        put_le32(d + GD_BLOCK_BITMAP, f);
        put_le32(d + GD_INODE_BITMAP, f + 1);
        put_le32(d + GD_INODE_TABLE, f + 2);
        // What remains between the inode table and the group's end. With 8192 blocks, 2 of them
        // superblock area, and a 256-block table: 8192 - 2 - 2 - 256 = 7932.
        put_le16(d + GD_FREE_BLOCKS, uint16_t(GroupEnd(g) - table_blocks - f - 2));
        put_le16(d + GD_FREE_INODES, uint16_t(inodes_per_group));
        put_le16(d + GD_DIRECTORIES, 0);
    }
}

// Takes journal_blocks blocks in a row from min_blocks on, skipping the metadata at the start of
// every later group; answers the block after the last.
uint32_t Ext2fsProcessor::LayoutJournal() {
    journal_list.assign(journal_blocks, 0);
    uint64_t b = min_blocks;
    for (uint32_t n = 0; n < journal_blocks; ++n, ++b) {
        // Goes round again after a jump, so that the new block is also checked against the end of
        // the volume. A block that falls in a group's metadata moves on to that group's first data
        // block.
        for (;;) {
            if (b >= block_count) throw Error("\x01Internal error: not enough space for journal in ext2fs/fs_ext2");
            const uint32_t g = uint32_t((b - first_data_block) / blocks_per_group);
            const uint64_t data_start = uint64_t(InodeTableBlock(g)) + table_blocks;
            if (b >= data_start) break;
            b = data_start;
        }
        journal_list[n] = uint32_t(b);
        uint8_t* d = group_descriptors.data() + size_t((b - first_data_block) / blocks_per_group) * GD_BYTES;
        put_le16(d + GD_FREE_BLOCKS, uint16_t(get_le16(d + GD_FREE_BLOCKS) - 1));
    }
    // Only metadata was passed over, so everything below this block is in use. That lets
    // WriteGroupOfNewFileSystem find the used blocks by comparing with min_blocks.
    return uint32_t(b);
}

void Ext2fsProcessor::Create() {
    const uint32_t B = BlockBytes();
    superblock.assign(SUPERBLOCK_BYTES, 0);
    BuildSuperblock();
    uint8_t* sb = superblock.data();
    put_le32(sb + SB_CREATOR_OS, 0);
    put_le16(sb + SB_MAX_MOUNT_COUNT, 20);
    put_le16(sb + SB_ERRORS, 1);
    put_le32(sb + SB_CHECK_INTERVAL, 15552000);
    put_le32(sb + SB_RESERVED_BLOCKS, uint32_t((uint64_t(free_blocks) + used_data_blocks) / 20));

    // The root directory and lost+found take the first two blocks after group 0's metadata.
    uint8_t* d0 = group_descriptors.data();
    put_le16(d0 + GD_FREE_BLOCKS, uint16_t(get_le16(d0 + GD_FREE_BLOCKS) - 2));
    // The 3 stands for the superblock and the two bitmaps. With 1 KiB blocks, one descriptor block
    // and a 256-block table, the superblock is block 1, the descriptors 2, the bitmaps 3 and 4,
    // the table 5 to 260 and the root 261.
    const uint32_t root_block = first_data_block + descriptor_blocks + table_blocks + 3;
    min_blocks = root_block + 2;
    if (journal_size) min_blocks = LayoutJournal();

    const uint32_t lost_found = reserved_inodes; // index of the first ordinary inode
    // Takes the reserved inodes and lost+found out of the free counts. A small table spreads them
    // over groups: of 11 inodes at 8 per group, 8 come from group 0 and 3 from group 1.
    for (uint32_t i = 0; i <= lost_found; ++i) {
        uint8_t* d = group_descriptors.data() + size_t(i / inodes_per_group) * GD_BYTES;
        put_le16(d + GD_FREE_INODES, uint16_t(get_le16(d + GD_FREE_INODES) - 1));
    }
    for (uint32_t i : {uint32_t(ROOT_INDEX), lost_found}) {
        uint8_t* d = group_descriptors.data() + size_t(i / inodes_per_group) * GD_BYTES;
        put_le16(d + GD_DIRECTORIES, uint16_t(get_le16(d + GD_DIRECTORIES) + 1));
    }

    // In sectors, for metadata and data alike. FinishWrite compares it with written, so a used
    // block left out or written twice ends in an error.
    total_to_write = uint64_t(block_count - free_blocks) * block_size;
    written = 0;
    Progress();
    std::vector<uint8_t> buffer(std::max<uint32_t>(WRITE_CHUNK_BYTES, B), 0);
    for (uint32_t g = 0; g < group_count; ++g)
        WriteGroupOfNewFileSystem(g, root_block, buffer);
    FinishWrite();
}

void Ext2fsProcessor::WriteGroupOfNewFileSystem(uint32_t g, uint32_t root_block, std::vector<uint8_t>& buffer) {
    const uint32_t B = BlockBytes();
    uint8_t* buf = buffer.data();
    const uint32_t start = GroupStart(g), end = GroupEnd(g);

    BuildBlockBitmap(g, buf);
    for (uint32_t b = start; b < end && b < min_blocks; ++b)
        buf[(b - start) / 8] |= uint8_t(1u << ((b - start) % 8));
    WriteBlocks(BlockBitmapBlock(g), 1, buf);

    // Starting from all ones keeps the bits past inodes_per_group set. The used inodes are the
    // volume's lowest: with 11 used, group 0 clears its bits from 11 on.
    std::memset(buf, 0xFF, B);
    const uint64_t used_inodes = uint64_t(inode_count) - free_inodes;
    for (uint32_t k = 0; k < inodes_per_group; ++k)
        if (uint64_t(g) * inodes_per_group + k >= used_inodes) buf[k / 8] &= uint8_t(~(1u << (k % 8)));
    WriteBlocks(InodeBitmapBlock(g), 1, buf);

    const uint32_t lost_found = reserved_inodes;
    const uint32_t now = CreationTime();
    const uint32_t per_chunk = std::max<uint32_t>(1, WRITE_CHUNK_BYTES / B);
    for (uint32_t done = 0; done < table_blocks;) {
        const uint32_t n = std::min(per_chunk, table_blocks - done);
        std::memset(buf, 0, size_t(n) * B);
        const uint64_t first = uint64_t(g) * inodes_per_group + uint64_t(done) * inodes_per_block;
        const uint64_t last = first + uint64_t(n) * inodes_per_block;
        auto slot = [&](uint64_t index) { return buf + (index - first) * INODE_BYTES; };
        // The mode is MODE_DIR with permissions 0755. The three links are the root's own "." and
        // ".." and the ".." of lost+found.
        if (ROOT_INDEX >= first && ROOT_INDEX < last)
            PutDirectoryInode(slot(ROOT_INDEX), 0x41ED, B, now, 3, root_block);
        if (journal_size && JOURNAL_INDEX >= first && JOURNAL_INDEX < last) WriteJournalInode(slot(JOURNAL_INDEX));
        if (lost_found >= first && lost_found < last) {
            PutDirectoryInode(slot(lost_found), 0x41C0, B, now, 2, root_block + 1);
            min_blocks = std::max(min_blocks, InodeTableBlock(g) + table_blocks);
        }
        WriteBlocks(InodeTableBlock(g) + done, n, buf);
        done += n;
    }

    if (g == 0) {
        // Without the file-type feature this byte is the high half of the name length, so it has
        // to be 0.
        const uint8_t type = (features & FEAT_FILETYPE) ? FILE_TYPE_DIRECTORY : 0;
        std::memset(buf, 0, size_t(2) * B);
        PutDirectoryEntry(buf, ROOT_INDEX + 1, 12, ".", type);
        PutDirectoryEntry(buf + 12, ROOT_INDEX + 1, 12, "..", type);
        PutDirectoryEntry(buf + 24, lost_found + 1, 20, "lost+found", type);
        // Inode 0 marks unused space. The records must fill the block exactly: 12 + 12 + 20 leaves
        // 980 bytes of a 1 KiB block.
        PutDirectoryEntry(buf + 44, 0, uint16_t(B - 44), "", 0);
        uint8_t* lf = buf + B;
        PutDirectoryEntry(lf, lost_found + 1, 12, ".", type);
        PutDirectoryEntry(lf + 12, ROOT_INDEX + 1, 12, "..", type);
        PutDirectoryEntry(lf + 24, 0, uint16_t(B - 24), "", 0);
        WriteBlocks(root_block, 2, buf);
    }
    Progress();
}

// Relies on the order of journal_list: first the indirect blocks, journal_blocks - journal_size of
// them, then the journal's own blocks. It must run before FinishWrite, which fills the indirect
// blocks and then drops the list.
void Ext2fsProcessor::WriteJournalInode(uint8_t* inode) {
    if (journal_list.empty()) throw Error("\x01Internal error: journal block list is not initialized in ext2fs/fs_ext2");
    const uint32_t B = BlockBytes();
    std::memset(inode, 0, INODE_BYTES);
    const uint64_t bytes = uint64_t(journal_size) * B;
    put_le16(inode + IN_MODE, 0x8180);
    put_le32(inode + IN_SIZE, uint32_t(bytes));
    put_le32(inode + IN_SIZE_HIGH, uint32_t(bytes >> 32));
    const uint32_t now = CreationTime();
    put_le32(inode + IN_ATIME, now);
    put_le32(inode + IN_CTIME, now);
    put_le32(inode + IN_MTIME, now);
    put_le16(inode + IN_LINKS, 1);
    put_le32(inode + IN_BLOCKS, journal_blocks * B512PerBlock());
    const uint32_t indirect = journal_blocks - journal_size;
    for (uint32_t k = 0; k < DIRECT_POINTERS && k < journal_size; ++k)
        put_le32(inode + IN_BLOCK + 4 * k, journal_list[indirect + k]);
    if (journal_size > DIRECT_POINTERS) {
        // Past 12 + pointers_per_block blocks a double indirect block is needed; it takes the
        // first place in the list and the single indirect one the second. 1024 journal blocks need
        // it with 1 KiB blocks (limit 268), not with 4 KiB (limit 1036).
        if (pointers_per_block + DIRECT_POINTERS < journal_size) {
            put_le32(inode + IN_BLOCK + 4 * DIRECT_POINTERS, journal_list[1]);
            put_le32(inode + IN_BLOCK + 4 * (DIRECT_POINTERS + 1), journal_list[0]);
        } else {
            put_le32(inode + IN_BLOCK + 4 * DIRECT_POINTERS, journal_list[0]);
        }
    }
}

void Ext2fsProcessor::FinishWrite() {
    const uint32_t B = BlockBytes(), p = pointers_per_block;
    if (!journal_list.empty()) {
        if (journal_size <= DIRECT_POINTERS)
            throw Error("\x01Internal error: total journal size is miscalculated in ext2fs/fs_ext2");
        // e1 counts the single and e2 the double indirect blocks. 1024 journal blocks with p = 256
        // give d = 1011 / 256 = 3, e1 = 4 and e2 = 258 / 256 = 1, so 1029 in all. The check above
        // keeps the subtraction from wrapping.
        const uint32_t d = (journal_size - 13) / p, e1 = d + 1, e2 = (p + d - 1) / p;
        if (e2 >= 2) throw Error("\x01Internal error: too many indirect blocks for journal in ext2fs/fs_ext2");
        if (uint64_t(journal_size) + e1 + e2 != journal_blocks || journal_list.size() != journal_blocks)
            throw Error("\x01Internal error: total journal size is miscalculated in ext2fs/fs_ext2");
        std::vector<uint8_t> block(B);
        if (e2 == 1) {
            std::fill(block.begin(), block.end(), 0);
            for (uint32_t k = 2; k <= e1; ++k)
                put_le32(block.data() + 4 * (k - 2), journal_list[k]);
            WriteBlocks(journal_list[0], 1, block.data());
        }
        const uint32_t data = e1 + e2;
        uint64_t next = DIRECT_POINTERS;
        for (uint32_t k = 0; k < e1; ++k) {
            std::fill(block.begin(), block.end(), 0);
            // The inode itself points at the first 12 journal blocks, so next starts there. For
            // 1024 blocks with p = 256 the four indirect blocks take 256, 256, 256 and 244
            // pointers.
            for (uint32_t j = 0; j < p && next < journal_size; ++j, ++next)
                put_le32(block.data() + 4 * j, journal_list[data + next]);
            WriteBlocks(journal_list[e2 + k], 1, block.data());
        }
        Progress();

        std::fill(block.begin(), block.end(), 0);
        // The journal superblock is big-endian, unlike the rest of the file system. The log begins
        // at journal block 1, and the start field at byte 28 stays zero, which means nothing to
        // replay.
        put_be32(block.data() + 0, JOURNAL_MAGIC);
        put_be32(block.data() + 4, JOURNAL_SUPERBLOCK_V2);
        put_be32(block.data() + 12, B);
        put_be32(block.data() + 16, journal_size);
        put_be32(block.data() + 20, 1);
        put_be32(block.data() + 24, 1);
        std::memcpy(block.data() + 48, volume_id, 16);
        put_be32(block.data() + 64, 1);
        WriteBlocks(journal_list[data], 1, block.data());
        // Blocks adjacent on the disk are cleared as one run, which ends where the journal jumps
        // over a group's metadata.
        for (uint32_t k = data + 1; k < journal_blocks;) {
            uint32_t n = 1;
            while (k + n < journal_blocks && journal_list[k + n] == journal_list[k] + n)
                ++n;
            WriteZeroBlocks(journal_list[k], n);
            k += n;
        }
        journal_list.clear();
        journal_list.shrink_to_fit();
    }

    // Must precede the loop below, so that the primary superblock and its copies carry the same
    // counts.
    put_le32(superblock.data() + SB_FREE_BLOCKS, free_blocks);
    put_le32(superblock.data() + SB_FREE_INODES, free_inodes);
    if (first_data_block == 1) WriteZeroBlocks(0, 1);

    std::vector<uint8_t> block(B), primary(B);
    for (uint32_t g = 0; g < group_count; ++g) {
        if (!GroupHasSuper(g)) continue;
        uint8_t* at = g == 0 ? primary.data() : block.data();
        std::fill(at, at + B, 0);
        // Only in group 0 with blocks over 1 KiB does the superblock lie 1024 bytes into its
        // block. With 1 KiB blocks it fills block 1, and copies start at the first byte of their
        // group.
        uint8_t* copy = at + (g == 0 && B > SUPERBLOCK_BYTES ? uint32_t(SUPERBLOCK_OFFSET) : 0u);
        std::memcpy(copy, superblock.data(), SUPERBLOCK_BYTES);
        put_le16(copy + SB_GROUP_NUMBER, uint16_t(g));
        if (g) WriteBlocks(GroupStart(g), 1, at);
        WriteBlocks(GroupStart(g) + 1, descriptor_blocks, group_descriptors.data());
        if (g) Progress();
    }
    WritePrimarySuperblock(primary.data());
    Progress();
    if (written != total_to_write)
        throw Error("\x01Internal error: number of copied sectors differs from counted in ext2fs/fs_ext2");
}

// The primary superblock is what makes a layout take effect: its sectors go last of all, once
// everything it describes (and the rest of its block) is on the disk, so that a write that fails
// before it leaves a volume in place still described by its old superblock.
void Ext2fsProcessor::WritePrimarySuperblock(const uint8_t* block) {
    // Sector ranges, ends excluded. With 4 KiB blocks and 512-byte sectors the block is 0 to 8 and
    // the superblock 2 to 4, so 0 to 2 and 4 to 8 go first. With 1 KiB blocks both ranges are 2 to
    // 4 and the first two writes are empty.
    const uint64_t block_first = uint64_t(GroupStart(0)) * block_size, block_end = block_first + block_size;
    const uint64_t sb_first = SUPERBLOCK_OFFSET / sector_size;
    const uint64_t sb_end = (SUPERBLOCK_OFFSET + SUPERBLOCK_BYTES + sector_size - 1) / sector_size;
    // On a false answer the block is not written here, but it is still counted so that the total
    // in FinishWrite agrees.
    if (undo && !undo->BeforeWrite(GroupStart(0), 1, block)) {
        written += block_size;
        return;
    }
    auto write = [&](uint64_t first, uint64_t end) {
        if (first < end) WriteSectors(first, end - first, block + (first - block_first) * sector_size);
    };
    write(block_first, sb_first);
    write(sb_end, block_end);
    SyncWrites();
    write(sb_first, sb_end);
}

} // namespace resizer
