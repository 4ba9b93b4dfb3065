// Byte offsets and values of the ReiserFS on-disk records this processor reads and writes. Every field
// goes through files/byte_order.h at these offsets.
#pragma once

#include <cstdint>

namespace resizer::reiserfs {

// The superblock sits at this byte of the volume in both 3.5 and 3.6; the oldest 3.5 layout had it at
// OLD_SUPERBLOCK_OFFSET instead, which this processor recognises only to refuse.
constexpr uint32_t SUPERBLOCK_OFFSET = 65536;
constexpr uint32_t OLD_SUPERBLOCK_OFFSET = 8192;
constexpr uint32_t SUPERBLOCK_BYTES = 204;
constexpr uint32_t MIN_BLOCK_BYTES = 4096;
// The journal a new volume gets, in blocks (without its header block).
constexpr uint32_t NEW_JOURNAL_BLOCKS = 8192;
constexpr uint32_t NEW_BLOCK_BYTES = 4096;

// Superblock.
constexpr uint32_t SB_BLOCK_COUNT = 0;
constexpr uint32_t SB_FREE_BLOCKS = 4;
constexpr uint32_t SB_ROOT_BLOCK = 8;
constexpr uint32_t SB_JOURNAL_FIRST = 12;
constexpr uint32_t SB_JOURNAL_SIZE = 20;
constexpr uint32_t SB_BLOCK_BYTES = 44;
constexpr uint32_t SB_OID_MAX = 46;
constexpr uint32_t SB_OID_CURRENT = 48;
constexpr uint32_t SB_UMOUNT_STATE = 50;
constexpr uint32_t SB_MAGIC = 52;
constexpr uint32_t SB_MAGIC_BYTES = 10;
constexpr uint32_t SB_HASH = 64;
constexpr uint32_t SB_TREE_HEIGHT = 68;
constexpr uint32_t SB_BITMAP_COUNT = 70;
constexpr uint32_t SB_VERSION = 72;
constexpr uint32_t SB_UUID = 84;
constexpr uint32_t SB_LABEL = 100;
constexpr uint32_t LABEL_BYTES = 16;
constexpr uint32_t OID_MAP_35 = 76;
constexpr uint32_t OID_MAP_36 = 204;
// Where the oldest 3.5 layout kept its magic.
constexpr uint32_t OLD_LAYOUT_MAGIC = 20;

constexpr char MAGIC_35[] = "ReIsErFs";
constexpr char MAGIC_36[] = "ReIsEr2Fs";
constexpr char MAGIC_JR[] = "ReIsEr3Fs"; // journal relocated to another place or device
constexpr uint32_t HASH_R5 = 3;

// Journal header block and description blocks.
constexpr uint32_t JH_LAST_FLUSHED = 0;
constexpr uint32_t JH_FIRST_UNFLUSHED = 4;
constexpr uint32_t JD_TRANSACTION_LENGTH = 4;
constexpr uint32_t JD_MAGIC_FROM_END = 12; // "ReIsErLB" this many bytes before the block's end
constexpr char JOURNAL_DESC_MAGIC[] = "ReIsErLB";

// Tree nodes.
constexpr uint32_t BLOCK_HEAD_BYTES = 24;
constexpr uint32_t BH_LEVEL = 0;
constexpr uint32_t BH_ITEM_COUNT = 2;
constexpr uint32_t BH_FREE_SPACE = 4;
constexpr uint32_t BH_RIGHT_KEY = 8;
constexpr uint32_t KEY_BYTES = 16;
constexpr uint32_t CHILD_BYTES = 8;
constexpr uint32_t ITEM_HEAD_BYTES = 24;
constexpr uint32_t IH_KEY = 0;
constexpr uint32_t IH_ENTRY_COUNT = 16;
constexpr uint32_t IH_LENGTH = 18;
constexpr uint32_t IH_LOCATION = 20;
constexpr uint32_t IH_VERSION = 22;
constexpr uint16_t LEAF_LEVEL = 1;
constexpr uint16_t MAX_LEVEL = 5;

// Key words behind the directory and object identifiers.
constexpr uint32_t KEY_DIR_ID = 0;
constexpr uint32_t KEY_OBJECT_ID = 4;
constexpr uint32_t KEY_OFFSET = 8;
constexpr uint32_t KEY_UNIQUENESS = 12; // version 0 keys
constexpr uint32_t V1_TYPE_SHIFT = 60;  // version 1 keys: the type in the top four bits of the offset
constexpr uint64_t V1_TYPE_STAT = 0, V1_TYPE_INDIRECT = 1, V1_TYPE_DIRECTORY = 3;
constexpr uint32_t V0_UNIQ_STAT = 0, V0_UNIQ_INDIRECT = 0xFFFFFFFE;

// Stat data.
constexpr uint32_t SD_MODE = 0;
constexpr uint32_t SD1_LINKS = 4, SD1_SIZE = 8, SD1_ATIME = 24, SD1_MTIME = 28, SD1_CTIME = 32, SD1_BLOCKS = 36;
constexpr uint32_t SD1_BYTES = 44;
constexpr uint32_t SD0_LINKS = 2, SD0_SIZE = 8;
constexpr uint32_t SD0_BYTES = 32;
constexpr uint16_t MODE_TYPE = 0xF000, MODE_DIR = 0x4000, MODE_FILE = 0x8000, MODE_SYMLINK = 0xA000,
                   MODE_BLOCK = 0x6000, MODE_CHAR = 0x2000, MODE_SOCKET = 0xC000, MODE_FIFO = 0x1000;

// Directory entry heads.
constexpr uint32_t DEH_BYTES = 16;
constexpr uint32_t DEH_OFFSET = 0, DEH_DIR_ID = 4, DEH_OBJECT_ID = 8, DEH_LOCATION = 12, DEH_STATE = 14;
constexpr uint16_t DEH_VISIBLE = 4;

} // namespace resizer::reiserfs
