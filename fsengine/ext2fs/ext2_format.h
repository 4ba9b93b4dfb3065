// Byte offsets and values of the ext2/ext3 on-disk records, read and written through
// files/byte_order.h. Internal to fsengine/ext2fs.
#pragma once

#include <cstdint>

namespace resizer::ext2 {

// Superblock (1024 bytes at byte 1024 of the file system; copies at the start of some groups).
enum : uint32_t {
    SB_INODES_COUNT = 0x00,
    SB_BLOCKS_COUNT = 0x04,
    SB_RESERVED_BLOCKS = 0x08,
    SB_FREE_BLOCKS = 0x0C,
    SB_FREE_INODES = 0x10,
    SB_FIRST_DATA_BLOCK = 0x14,
    SB_LOG_BLOCK_SIZE = 0x18,
    SB_LOG_FRAG_SIZE = 0x1C,
    SB_BLOCKS_PER_GROUP = 0x20,
    SB_FRAGS_PER_GROUP = 0x24,
    SB_INODES_PER_GROUP = 0x28,
    SB_MOUNT_TIME = 0x2C,
    SB_WRITE_TIME = 0x30,
    SB_MOUNT_COUNT = 0x34,
    SB_MAX_MOUNT_COUNT = 0x36,
    SB_MAGIC = 0x38,
    SB_STATE = 0x3A,
    SB_ERRORS = 0x3C,
    SB_LAST_CHECK = 0x40,
    SB_CHECK_INTERVAL = 0x44,
    SB_CREATOR_OS = 0x48,
    SB_REVISION = 0x4C,
    SB_FIRST_INODE = 0x54,
    SB_INODE_SIZE = 0x58,
    SB_GROUP_NUMBER = 0x5A,
    SB_COMPAT = 0x5C,
    SB_INCOMPAT = 0x60,
    SB_RO_COMPAT = 0x64,
    SB_UUID = 0x68,
    SB_VOLUME_NAME = 0x78,
    SB_JOURNAL_INODE = 0xE0,
    SB_JOURNAL_DEVICE = 0xE4,
    SB_LAST_ORPHAN = 0xE8, // revision 1: the first inode of the orphan list, 0 when there is none
    SB_MKFS_TIME = 0x108,
    SB_JOURNAL_BACKUP = 0x10C, // 17 words: the journal inode's block pointers, size high and low
    SB_JOURNAL_BACKUP_TYPE = 0xFD,
    SUPERBLOCK_BYTES = 1024,
    SUPERBLOCK_OFFSET = 1024,
    LABEL_BYTES = 16,
};

constexpr uint16_t MAGIC = 0xEF53;
constexpr uint8_t JOURNAL_BACKUP_BLOCKS = 1;

// On-disk feature bits.
enum : uint32_t {
    COMPAT_HAS_JOURNAL = 0x0004,
    COMPAT_EXT_ATTR = 0x0008,
    INCOMPAT_FILETYPE = 0x0002,
    INCOMPAT_RECOVER = 0x0004,
    INCOMPAT_JOURNAL_DEV = 0x0008,
    RO_COMPAT_SPARSE_SUPER = 0x0001,
    RO_COMPAT_LARGE_FILE = 0x0002,
    RO_COMPAT_BIGALLOC = 0x0200,
    // What ext3 knows; a volume using any other incompatible or read-only compatible feature is
    // ext4 (blkid draws the same line).
    INCOMPAT_EXT3 = 0x0002 | 0x0004 | 0x0008 | 0x0010, // file type, recovery, journal device, meta groups
    RO_COMPAT_EXT3 = 0x0001 | 0x0002 | 0x0004,        // sparse superblocks, large files, B-tree directories
};

// Block sizes a volume may have: 1 KiB shifted by 0 to 6. The engine writes only 1, 2 and 4 KiB.
constexpr uint32_t MAX_LOG_BLOCK = 6;
constexpr uint32_t MAX_WRITTEN_LOG_BLOCK = 2;

// Group descriptor (32 bytes).
enum : uint32_t {
    GD_BLOCK_BITMAP = 0,
    GD_INODE_BITMAP = 4,
    GD_INODE_TABLE = 8,
    GD_FREE_BLOCKS = 12,
    GD_FREE_INODES = 14,
    GD_DIRECTORIES = 16,
    GD_BYTES = 32,
};

// Inode (128 bytes).
enum : uint32_t {
    IN_MODE = 0x00,
    IN_UID = 0x02,
    IN_SIZE = 0x04,
    IN_ATIME = 0x08,
    IN_CTIME = 0x0C,
    IN_MTIME = 0x10,
    IN_DTIME = 0x14,
    IN_GID = 0x18,
    IN_LINKS = 0x1A,
    IN_BLOCKS = 0x1C,
    IN_FLAGS = 0x20,
    IN_BLOCK = 0x28, // 15 pointers: 12 direct, single, double, triple indirect
    IN_FILE_ACL = 0x68,
    IN_SIZE_HIGH = 0x6C,
    IN_FRAGMENT_ADDRESS = 0x70,
    IN_FRAGMENT = 0x74,
    IN_FILE_ACL_HIGH = 0x76, // the attribute block's high 16 bits, only with 64-bit block numbers
    POINTERS = 15,
    DIRECT_POINTERS = 12,
};

// Inode flags: the immutable and append-only ones, which a special file (device, FIFO, socket) may
// not carry with anything in its block pointers past the device number; and those of ext4's B-tree
// directories, extent trees and data inside the inode, which this format never has.
enum : uint32_t {
    FLAG_IMMUTABLE = 0x10,
    FLAG_APPEND = 0x20,
    FLAG_INDEX = 0x1000,
    FLAG_EXTENTS = 0x80000,
    FLAG_INLINE_DATA = 0x10000000,
    // A device keeps its number in the first pointers; the others must be empty.
    DEVICE_NUMBER_POINTERS = 4,
};

enum : uint16_t {
    MODE_TYPE = 0xF000,
    MODE_FIFO = 0x1000,
    MODE_CHAR = 0x2000,
    MODE_DIR = 0x4000,
    MODE_BLOCK = 0x6000,
    MODE_FILE = 0x8000,
    MODE_SYMLINK = 0xA000,
    MODE_SOCKET = 0xC000,
};

// Inode indexes (counted from 0) of the special inodes.
enum : uint32_t {
    BAD_BLOCKS_INDEX = 0,
    ROOT_INDEX = 1,
    USER_QUOTA_INDEX = 2,
    GROUP_QUOTA_INDEX = 3,
    BOOT_LOADER_INDEX = 4,
    RESIZE_INDEX = 6,
    JOURNAL_INDEX = 7,
};

// Directory entry: inode (4), record length (2), name length (1), file type (1), name.
constexpr uint32_t DIR_ENTRY_HEADER = 8;
constexpr uint8_t FILE_TYPE_DIRECTORY = 2;
// The file-type byte of each inode type (0: not told); the largest is 7.
constexpr uint8_t FILE_TYPE_LAST = 7;
inline uint8_t FileTypeOfMode(uint16_t mode) {
    switch (mode & MODE_TYPE) {
    case MODE_FILE: return 1;
    case MODE_DIR: return 2;
    case MODE_CHAR: return 3;
    case MODE_BLOCK: return 4;
    case MODE_FIFO: return 5;
    case MODE_SOCKET: return 6;
    case MODE_SYMLINK: return 7;
    default: return 0;
    }
}

// Extended-attribute block.
constexpr uint32_t EA_MAGIC = 0xEA020000;
constexpr uint32_t EA_HEADER_BYTES = 32;

// Journal superblock (big-endian).
constexpr uint32_t JOURNAL_MAGIC = 0xC03B3998;
constexpr uint32_t JOURNAL_SUPERBLOCK_V2 = 4;

} // namespace resizer::ext2
