// The second extended file system (ext2) and the same format with an internal journal (ext3):
// recognised, opened, checked read-only, laid out, created, labelled and copied block for block.
// Both kinds share this code; every ext3 difference is a test of Kind().
//
// Supported: revisions 0 and 1 with 1, 2 or 4 KiB blocks, 128-byte inodes, fragments equal to
// blocks, made by Linux, with at most the features sparse superblocks, large files, file types in
// directory entries, extended-attribute blocks and (ext3) an internal journal. Other volumes of the
// format (ext4 features, blocks up to 64 KiB, bigalloc) are read for what their superblock tells
// and refused for everything else; a volume with ext4 features says so in the record's fs_flags
// (FS_FLAG_EXT4), under the kind ext3 (with a journal) or ext2 (without).
#pragma once

#include <cstdint>
#include <vector>

#include "fsengine/generic/fs_processor.h"
#include "fsengine/library/bitmap.h"
#include "fsengine/library/compact_array.h"
#include "fsengine/library/counted_bitmap.h"

namespace resizer {

// Problem flags of the check (partition_info::problems) beyond 0x08 (blocks marked in use that
// nothing uses) and 0x10 (a damaged symbolic link): group descriptors whose free-block, free-inode or
// directory counts disagree with the bitmaps and the inodes; bitmap blocks whose bits past their
// group are not all set. A resize or move writes both anew.
enum : uint32_t {
    EXT2_PROBLEM_GROUP_COUNTS = 0x20,
    EXT2_PROBLEM_BITMAP_PADDING = 0x40,
};

// The processor's own feature word (what partition_info::fs_flags carries), not the on-disk bits.
enum : uint32_t {
    FEAT_SPARSE_SUPER = 0x02,
    FEAT_FILETYPE = 0x04,
    FEAT_LARGE_FILE = 0x08,
    FEAT_EXT_ATTR = 0x10,
};

class Ext2UndoLog;

class Ext2fsProcessor : public FSProcessor {
public:
    static constexpr uint32_t NO_INODE = UINT32_MAX;
    static constexpr uint32_t INODE_BYTES = 128;
    static constexpr uint32_t MAX_LINKS = 32000;

    Ext2fsProcessor();
    ~Ext2fsProcessor() override;

    int32_t Kind() const override { return 3; }
    void Open() override;
    void Examine(bool quick, bool skip_fat_compare, const partition_info* checked_info) override;
    void Layout(const fs_parameters& params, FSProcessor* source) override;
    void CopyFrom(FSProcessor& source) override;
    void Create() override;
    void CopyUsedBlocks(FSProcessor& target) override;
    // The blocks the full examination found in use (metadata, data, directories, attributes).
    void ReadEverythingMoved() override { ReadMarkedBlocks(BlocksInUse(), 0, block_size); }
    void UsedSectors(UsedSectorMap& used) const override;
    // Every block the volume's checker reads: its metadata, and each block a file, directory or
    // attribute owns, indirect blocks too (as the full examination found them, before a relocation
    // takes the metadata out of its maps); empty before that examination.
    Bitmap BlocksInUse() const;
    void UpdateBootSectors(const fs_parameters& params, const partition_info& info) override;
    void GetInfo(partition_info& info) const override;
    void SetInfo(const partition_info& info) override;
    void SetLabel(const fs_parameters& params) override;

    // --- geometry ---
    uint32_t BlockBytes() const { return block_size * sector_size; }
    // An inode's blocks count is kept in 512-byte units.
    uint32_t B512PerBlock() const { return BlockBytes() / 512; }
    bool GroupHasSuper(uint32_t group) const;
    uint32_t SuperCopies() const;
    uint64_t MetadataBlocks() const;
    // The largest size the direct and indirect pointers can map.
    uint64_t MappableBytes() const;
    // Blocks a file of n data blocks occupies together with its indirect blocks.
    uint32_t BlocksWithIndirect(uint32_t n) const;
    uint32_t GroupStart(uint32_t group) const { return first_data_block + group * blocks_per_group; }
    // The blocks a group spans for its inode ratio: a volume of one group spans its blocks, whatever
    // larger group its superblock names.
    uint32_t RatioGroupBlocks() const { return group_count == 1 ? block_count - first_data_block : blocks_per_group; }
    uint32_t GroupEnd(uint32_t group) const;
    // Blocks at the start of a group taken by its superblock copy and descriptors.
    uint32_t SuperAreaBlocks(uint32_t group) const { return GroupHasSuper(group) ? descriptor_blocks + 1 : 0; }
    void LoadDescriptors();
    // For a block of an inode table, its index in the concatenation of all tables; -1 otherwise.
    int64_t InodeTableIndex(uint32_t block) const;
    // One block of group's block bitmap with only its metadata (and the blocks past the end) set.
    void BuildBlockBitmap(uint32_t group, uint8_t* buffer) const;

    // Group descriptor fields.
    uint32_t BlockBitmapBlock(uint32_t group) const;
    uint32_t InodeBitmapBlock(uint32_t group) const;
    uint32_t InodeTableBlock(uint32_t group) const;

    // --- writing, shared with the relocation ---
    void BuildSuperblock();
    void WriteJournalInode(uint8_t* inode);
    void FinishWrite();
    // Group 0's superblock block, its superblock's sectors last of all after a flush.
    void WritePrimarySuperblock(const uint8_t* block);

    // --- state ---
    uint32_t unified_base = 0;
    std::vector<uint8_t> superblock;        // 1024 bytes
    std::vector<uint8_t> group_descriptors; // descriptor_blocks blocks
    uint32_t reserved_inodes = 0;
    uint32_t reserved_table_blocks = 0;
    uint32_t blocks_per_group = 0;
    uint32_t inodes_per_block = 0;
    uint32_t inodes_per_group = 0;
    uint32_t table_blocks = 0;
    uint32_t first_data_block = 0;
    uint32_t group_count = 0;
    uint32_t descriptor_blocks = 0;
    uint32_t inode_count = 0;
    uint32_t extra_links = 0, symlink_count = 0, block_device_count = 0, char_device_count = 0,
             socket_count = 0, fifo_count = 0;
    uint32_t free_inodes = 0;
    uint32_t pointers_per_block = 0;
    std::vector<uint8_t> reserved_table_buffer;
    CompactArray link_counts;
    // Per used inode (by rank), during an untrusted check: the file-type byte of its mode once the
    // inode is scanned, before that the one a directory entry gave it (0: none yet).
    CompactArray file_types;
    uint32_t scanned_inode = 0;                // the inode CheckInode is at
    // Deletion times below the inode count are taken for orphan-list links (the volume's own times
    // are not that small).
    bool low_dtime_check = false;
    std::vector<uint32_t> group_directories; // directories found per group (untrusted check)
    Bitmap InodeBitmap;
    CountedBitmap inode_ranks;
    uint32_t used_data_blocks = 0;
    uint32_t needed_table_blocks = 0;
    uint32_t min_blocks = 0;
    Bitmap BlockBitmap;  // metadata, data, directory and extended-attribute blocks
    Bitmap BlockBitmap2; // blocks that name blocks or inodes: indirect and directory blocks
    Bitmap EABitmap;     // extended-attribute blocks already counted
    uint32_t features = 0;
    // The volume uses features only ext4 knows (GetInfo sets FS_FLAG_EXT4).
    bool named_ext4 = false;
    uint8_t large_file_seen = 0;
    uint8_t clear_file_types = 0;
    uint32_t journal_inode = NO_INODE;
    uint32_t journal_size = 0;
    uint32_t journal_blocks = 0;
    std::vector<uint32_t> journal_list;
    // The bytes per inode a processor filled from a record hands to a later Layout.
    uint32_t ratio_from_record = 0;
    // While Layout plans from a source: the source's inodes per group, which every group of the
    // plan keeps at least where the space allows (0: no such floor).
    uint32_t kept_inodes_per_group = 0;
    // While a resize in place writes: the old bytes of what it overwrites (WriteBlocks keeps them).
    Ext2UndoLog* undo = nullptr;

protected:
    friend struct Ext2Relocation;
    struct walk_context;
    // The check (ext2_check.cpp).
    void CheckInode(uint32_t i, const uint8_t* inode, bool trusted);
    void CheckReservedInode(uint32_t i, const uint8_t* inode, walk_context& context);
    void WalkBlocks(const uint8_t* inode, walk_context& context);
    void WalkAttributeBlock(const uint8_t* inode, walk_context& context);
    void WalkPointer(uint32_t block, int level, walk_context& context);
    void CheckDirectoryBlock(const uint8_t* block, bool first);
    void AddReference(uint32_t inode_number);
    void CheckAttributeBlocks();
    void CheckBlockBitmaps();
    void CheckBitmapPadding(const uint8_t* bitmap, uint32_t used_bytes);
    void ComputeSmallestSize();
    void ReadInode(uint32_t index, uint8_t* inode);
    // Layout (ext2_layout.cpp).
    bool DoCalculateParameters(const fs_parameters& params, uint32_t ratio);
    // Writing helpers (ext2_create.cpp).
    void Progress() { progress(written, total_to_write); }
    void WriteBlocks(uint32_t first, uint32_t count, const void* buffer);
    void ReadBlocks(uint32_t first, uint32_t count, void* buffer);
    void WriteZeroBlocks(uint32_t first, uint32_t count);
    void WriteGroupOfNewFileSystem(uint32_t group, uint32_t root_block, std::vector<uint8_t>& buffer);
    uint32_t LayoutJournal();
    // Patches the volume name in the superblock copy at byte offset of the area.
    void PatchSuperblockLabel(uint64_t byte_offset, bool primary);
};

class Ext3fsProcessor : public Ext2fsProcessor {
public:
    int32_t Kind() const override { return 2; }
};

} // namespace resizer
