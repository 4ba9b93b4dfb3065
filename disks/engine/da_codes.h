// The numbers of the engine's one code space. The same number names a property that da_query reads
// and a command that da_execute runs; disks/engine/code_table.h says which of the two each code is.
#pragma once

#include <cstdint>

// Query and command codes.
constexpr uint32_t DA_ACTIVE = 2;
constexpr uint32_t DA_CLEAR_MARKS = 3;
constexpr uint32_t DA_ARCHIVE_COMPUTER = 4;
constexpr uint32_t DA_LOCAL_COMPUTER = 5;
constexpr uint32_t DA_BEGIN_CHANGE = 6;
constexpr uint32_t DA_BEGIN_COPY = 7;
constexpr uint32_t DA_BEGIN_COPY_EMPTY = 8;
constexpr uint32_t DA_BEGIN_CREATE = 9;
constexpr uint32_t DA_DELETE_PARTITION = 10;
constexpr uint32_t DA_END_OPERATION = 11;
constexpr uint32_t DA_NEXT_HOLDER = 12;
constexpr uint32_t DA_NEXT_PARTITION = 13;
constexpr uint32_t DA_OPEN_LOCAL_COMPUTER = 14;
constexpr uint32_t DA_BACKUP_RESET = 16;
constexpr uint32_t DA_CHECK_FS = 17;
constexpr uint32_t DA_CLOSE_COMPUTER = 18;
constexpr uint32_t DA_DISCARD_REDO = 19;
constexpr uint32_t DA_CHECK_DISK = 20;
constexpr uint32_t DA_MARKED = 21;
constexpr uint32_t DA_REPLAY_CAPTURED = 22;
constexpr uint32_t DA_NEXT_IN_ORDER = 23;
constexpr uint32_t DA_PUSH_ORDER = 24;
constexpr uint32_t DA_WIPE_DISK = 28;
constexpr uint32_t DA_COMPUTER_ID = 29;
constexpr uint32_t DA_COPY_DISK = 30;
constexpr uint32_t DA_COPY_TABLE_SECTOR = 31;
constexpr uint32_t DA_PARTITION_NUMBER = 32;
constexpr uint32_t DA_DISK_ID = 33;
constexpr uint32_t DA_DISK_NUMBER = 34;
constexpr uint32_t DA_DISK_TAG = 35;
constexpr uint32_t DA_SELECT_AT_SECTOR = 36;
constexpr uint32_t DA_HIDE_STATE = 37;
constexpr uint32_t DA_HOLDER = 38;
constexpr uint32_t DA_PARTITION_ID = 39;
constexpr uint32_t DA_VOLUME_LABEL = 40;
constexpr uint32_t DA_DISK_MBR_MODE = 41;
constexpr uint32_t DA_DRIVE_LETTER = 42;
constexpr uint32_t DA_OPERATION_MARK = 43;
constexpr uint32_t DA_OPEN_ARCHIVE = 44;
constexpr uint32_t DA_PATH_PARTITION = 45;
constexpr uint32_t DA_POP = 46;
constexpr uint32_t DA_PUSH = 47;
constexpr uint32_t DA_TABLE_ENTRY = 48;
constexpr uint32_t DA_PARTITION_TYPE = 49;
constexpr uint32_t DA_PARTITION_TAG = 50;
constexpr uint32_t DA_USER_OPERATION = 51;
constexpr uint32_t DA_TABLE_SLOT = 53;
constexpr uint32_t DA_LIKE_SOURCE = 55;
constexpr uint32_t DA_FORMAT = 56;
constexpr uint32_t DA_PARTITION_DISK_ID = 57;
constexpr uint32_t DA_REPLACE_PARTITION = 58;
constexpr uint32_t DA_START_SECTOR = 59;
constexpr uint32_t DA_NO_SIZE_TRIM = 60;
constexpr uint32_t DA_SECTORS_PER_CLUSTER = 61;
constexpr uint32_t DA_BIG_CLUSTERS = 62;
constexpr uint32_t DA_RESERVED_SECTORS = 63;
constexpr uint32_t DA_FAT_COUNT = 64;
constexpr uint32_t DA_FS_KIND = 65;
constexpr uint32_t DA_INODE_PARAMETER = 66;
constexpr uint32_t DA_KEEP_START = 67;
constexpr uint32_t DA_FS_FLAG_4 = 68;
constexpr uint32_t DA_FS_FLAG_8 = 69;
constexpr uint32_t DA_FS_FLAG_2 = 70;
constexpr uint32_t DA_PRIMARY = 71;
constexpr uint32_t DA_ROOT_ENTRIES = 72;
constexpr uint32_t DA_SIZE_SECTORS = 73;
constexpr uint32_t DA_ORIGINAL_PLACE = 74;
constexpr uint32_t DA_ARCHIVE_RATE = 78;
constexpr uint32_t DA_BACKUP_STEP_VALUE = 79;
constexpr uint32_t DA_BACKUP_RUN = 80;
constexpr uint32_t DA_DISK_BACKUP = 81;
constexpr uint32_t DA_BACKUP_PLAN = 82;
constexpr uint32_t DA_BACKUP_TEXT = 83;
constexpr uint32_t DA_PARTITION_BACKUP = 84;
constexpr uint32_t DA_BACKUP_RATE = 85;
constexpr uint32_t DA_BACKUP_TARGET = 86;
constexpr uint32_t DA_CANCEL = 87;
constexpr uint32_t DA_VERIFY_MODE = 88;
constexpr uint32_t DA_LOCK_DISK = 89;
constexpr uint32_t DA_NEXT_DISK = 90;
constexpr uint32_t DA_LAST_ERROR = 91;
constexpr uint32_t DA_VOLUME_LOCK = 92;
constexpr uint32_t DA_QUIET_COMMIT = 93;
constexpr uint32_t DA_SCHEDULE_VIEW = 94;
constexpr uint32_t DA_SCHEDULE_CURSOR = 95;
constexpr uint32_t DA_SCHEDULE_AFTER = 96;
constexpr uint32_t DA_INITIAL_VIEW = 97;
constexpr uint32_t DA_ORDER_TABLES = 98;
constexpr uint32_t DA_ORDER_COMPUTER_ID = 99;
constexpr uint32_t DA_ORDER_DESCENDING = 100;
constexpr uint32_t DA_ORDER_DISK_ID = 101;
constexpr uint32_t DA_LETTER_SET = 102;
constexpr uint32_t DA_ORDER_MODE = 103;
constexpr uint32_t DA_ORDER_BY_NUMBER = 104;
constexpr uint32_t DA_NUMBER_SCHEME = 105;
constexpr uint32_t DA_ORDER_NO_FREE_SPACE = 106;
constexpr uint32_t DA_PUSH_MARKER = 107;
constexpr uint32_t DA_CAPTURE = 108;
constexpr uint32_t DA_NO_JOURNAL = 109;
constexpr uint32_t DA_USER_WORD_A = 110;
constexpr uint32_t DA_USER_WORD_B = 111;
constexpr uint32_t DA_BOOT_PARTITION = 115;
constexpr uint32_t DA_ARCHIVE_VALUE = 116;
constexpr uint32_t DA_FS_BLOCK_COUNT = 117;
constexpr uint32_t DA_FS_BAD_BLOCKS = 118;
constexpr uint32_t DA_FS_FREE_BLOCKS = 119;
constexpr uint32_t DA_COMPUTER_FLAGGED = 120;
constexpr uint32_t DA_FS_KIND_SWITCH = 121;
constexpr uint32_t DA_LETTERS_ACTIVE = 122;
constexpr uint32_t DA_COMPUTER_STATUS = 123;
constexpr uint32_t DA_OPERATION_KIND = 124;
constexpr uint32_t DA_PENDING_SECTORS_PER_CLUSTER = 125;
constexpr uint32_t DA_PENDING_FAT_COUNT = 126;
constexpr uint32_t DA_PENDING_FS_KIND = 127;
constexpr uint32_t DA_PENDING_INODE_PARAMETER = 128;
constexpr uint32_t DA_PENDING_FS_FLAG_4 = 129;
constexpr uint32_t DA_PENDING_FS_FLAG_8 = 130;
constexpr uint32_t DA_PENDING_FS_FLAG_2 = 131;
constexpr uint32_t DA_PENDING_ROOT_ENTRIES = 132;
constexpr uint32_t DA_FS_BLOCK_DEVICES = 133;
constexpr uint32_t DA_FS_CHAR_DEVICES = 134;
constexpr uint32_t DA_FS_DIRECTORY_COUNT = 135;
constexpr uint32_t DA_DISK_BIOS_RECORD_B = 136;
constexpr uint32_t DA_DISK_BIOS_RECORD_A = 137;
constexpr uint32_t DA_DISK_VALUE_A = 138;
constexpr uint32_t DA_DISK_BIOS_NUMBER = 139;
constexpr uint32_t DA_DISK_SECTORS_READ = 140;
constexpr uint32_t DA_DISK_SECTORS_WRITTEN = 141;
constexpr uint32_t DA_DISK_MARKED = 142;
constexpr uint32_t DA_DISK_HAS_BIOS_NUMBER = 143;
constexpr uint32_t DA_DISK_BUS_KIND = 144;
constexpr uint32_t DA_DISK_HOST = 145;
constexpr uint32_t DA_DISK_BUS = 146;
constexpr uint32_t DA_DISK_TARGET = 147;
constexpr uint32_t DA_DISK_SIZE_FROM_BIOS = 148;
constexpr uint32_t DA_DISK_HAS_TABLES = 149;
constexpr uint32_t DA_DISK_HAS_BOOT_MARKER = 150;
constexpr uint32_t DA_DISK_WRITABLE = 151;
constexpr uint32_t DA_DISK_MODEL = 152;
constexpr uint32_t DA_DISK_CHS_LAST_SECTOR = 153;
constexpr uint32_t DA_DISK_SIGNATURE = 154;
constexpr uint32_t DA_DISK = 155;
constexpr uint32_t DA_DISK_LAST_SECTOR = 156;
constexpr uint32_t DA_DISK_RATE = 157;
constexpr uint32_t DA_DISK_NAME = 158;
constexpr uint32_t DA_DISK_MBR_STATE = 159;
constexpr uint32_t DA_DISK_COUNT = 160;
constexpr uint32_t DA_FS_SECTORS_PER_FAT = 161;
constexpr uint32_t DA_FAT_BITS = 162;
constexpr uint32_t DA_FS_FIFOS = 163;
constexpr uint32_t DA_FS_FILE_COUNT = 164;
constexpr uint32_t DA_FS_DATA_SECTORS = 165;
constexpr uint32_t DA_REGION_START = 166;
constexpr uint32_t DA_COMPUTER_LETTER_MASK = 167;
constexpr uint32_t DA_REGION_SIZE = 168;
constexpr uint32_t DA_FS_MESSAGE_CODE = 169;
constexpr uint32_t DA_FS_MESSAGE_TEXT = 170;
constexpr uint32_t DA_FS_CACHE_COUNT = 171;
constexpr uint32_t DA_FS_SIZE = 172;
constexpr uint32_t DA_FS_PROBLEMS = 173;
constexpr uint32_t DA_NEW_START = 174;
constexpr uint32_t DA_NEW_SIZE = 175;
constexpr uint32_t DA_JOURNAL_COUNT = 176;
constexpr uint32_t DA_FS_RECORD_SIZE = 177;
constexpr uint32_t DA_FS_RECORD_COUNT = 178;
constexpr uint32_t DA_FS_FREE_RECORDS = 179;
constexpr uint32_t DA_IS_NEW_PARTITION = 180;
constexpr uint32_t DA_NEW_VALID = 181;
constexpr uint32_t DA_CAN_CREATE = 182;
constexpr uint32_t DA_CAN_CREATE_LOGICAL = 183;
constexpr uint32_t DA_CAN_CREATE_PRIMARY = 184;
constexpr uint32_t DA_IS_FREE_SPACE = 185;
constexpr uint32_t DA_FS_IN_USE = 186;
constexpr uint32_t DA_FS_HAS_HOLDER = 187;
constexpr uint32_t DA_IS_MAIN_TABLE = 188;
constexpr uint32_t DA_IS_PARTITION = 189;
constexpr uint32_t DA_CHOICE_FIXED = 190;
constexpr uint32_t DA_IS_TABLE = 191;
constexpr uint32_t DA_VOLUME_STATE = 192;
constexpr uint32_t DA_FS_JOURNAL_SIZE = 193;
constexpr uint32_t DA_LETTER_VALUE = 194;
constexpr uint32_t DA_FS_EXTRA_LINKS = 195;
constexpr uint32_t DA_FS_SYMLINKS = 196;
constexpr uint32_t DA_DISK_IDENTIFY = 197;
constexpr uint32_t DA_DISK_CYLINDERS = 198;
constexpr uint32_t DA_DISK_BIOS_CYLINDERS = 199;
constexpr uint32_t DA_DISK_MAX_HEAD = 200;
constexpr uint32_t DA_DISK_SECTORS_PER_TRACK = 201;
constexpr uint32_t DA_NEW_SIZE_BOUND_B = 202;
constexpr uint32_t DA_NEW_SIZE_BOUND_A = 203;
constexpr uint32_t DA_COMPUTER_VALUE_B = 204;
constexpr uint32_t DA_VOLUME_LOCK_COUNT = 205;
constexpr uint32_t DA_SCHEME_NUMBER = 206;
constexpr uint32_t DA_STEP_OPERATION = 207;
constexpr uint32_t DA_STEP_DURATION = 208;
constexpr uint32_t DA_STEP_COUNT = 209;
constexpr uint32_t DA_FS_FLAG_16 = 210;
constexpr uint32_t DA_COMPUTER_VALUE_C = 211;
constexpr uint32_t DA_STEP_VALUE = 212;
constexpr uint32_t DA_LAST_MESSAGE_CODE = 213;
constexpr uint32_t DA_LAST_MESSAGE_TEXT = 214;
constexpr uint32_t DA_FS_ROOT_ENTRIES_USED = 215;
constexpr uint32_t DA_FS_MIN_SIZE = 216;
constexpr uint32_t DA_DISK_SECTOR_SIZE = 217;
constexpr uint32_t DA_FS_VOLUME_ID = 218;
constexpr uint32_t DA_FS_SOCKETS = 219;
constexpr uint32_t DA_ORDER_COUNT = 220;
constexpr uint32_t DA_SAVED_COUNT = 221;
constexpr uint32_t DA_HOLDER_FLAGS = 222;
constexpr uint32_t DA_FS_DATA_BYTES_HIGH = 223;
constexpr uint32_t DA_FS_DATA_BYTES_LOW = 224;
// 1 when the file system (kind ext3 or ext2) uses features of ext4 and is to be named so, else 0.
constexpr uint32_t DA_FS_EXT4 = 225;
// What libblkid named on a disk claimed whole by something the engine does not handle
// (DA_DISK_MBR_STATE DISK_CLAIM_FOREIGN): the address of a NUL-terminated UTF-8 text, valid until
// the disk is read again; empty for any other disk.
constexpr uint32_t DA_DISK_CLAIM_TYPE = 240;
constexpr uint32_t DA_DISK_CLAIM_LABEL = 241;
// 1 when what DA_DISK_CLAIM_TYPE names is a partition table (libblkid's PTTYPE), 2 when it is a
// GUID partition table found only by its backup header at the disk's end, else 0.
constexpr uint32_t DA_DISK_CLAIM_TABLE = 242;
// What claims the current holder's area (DISK_CLAIM_*): the disk's claim for the area of a disk
// claimed whole, DISK_CLAIM_FOREIGN for a stretch that a volume libblkid names beside the disk's
// partition table holds (the disk's DA_DISK_MBR_STATE then stays 0, and DA_DISK_CLAIM_TYPE and
// DA_DISK_CLAIM_LABEL name that volume); 0 for a partition, a table and free space.
constexpr uint32_t DA_HOLDER_CLAIM = 243;
// What libblkid names in the current partition where the engine knows no file system there (its
// analysis found none, and no operation planned one): its type word ("btrfs", "crypto_LUKS") and the
// volume's label, each the address of a NUL-terminated UTF-8 text, valid until the disk is read
// again; empty texts for a partition without such a finding. A schedule step answers them as its
// partition was.
constexpr uint32_t DA_FOUND_TYPE = 244;
constexpr uint32_t DA_FOUND_LABEL = 245;

// The last-error word (DA_LAST_ERROR). 9 and 10 are not used.
constexpr uint32_t DA_ERR_NO_PENDING = 1;
constexpr uint32_t DA_ERR_NO_ROOM = 2;
constexpr uint32_t DA_ERR_NO_DISK = 3;
constexpr uint32_t DA_ERR_NO_IMAGE_WRITER = 4;
constexpr uint32_t DA_ERR_FS_LAYOUT = 5;
constexpr uint32_t DA_ERR_UNKNOWN_CODE = 6;
constexpr uint32_t DA_ERR_NO_PARTITION = 7;
constexpr uint32_t DA_ERR_LOCK_FAILED = 8;
constexpr uint32_t DA_ERR_OPEN_DISK = 11;
constexpr uint32_t DA_ERR_NO_SLOT = 12;
constexpr uint32_t DA_ERR_LABEL = 13;
constexpr uint32_t DA_ERR_NOTHING_SAVED = 14;
constexpr uint32_t DA_ERR_FS_MESSAGE = 15;
constexpr uint32_t DA_ERR_FS_PLAN = 16;
constexpr uint32_t DA_ERR_BAD_TYPE = 17;
constexpr uint32_t DA_ERR_NOT_COMPUTED = 18;
constexpr uint32_t DA_ERR_NO_COMPUTER = 19;
constexpr uint32_t DA_ERR_VERIFY_MISMATCH = 20;
constexpr uint32_t DA_ERR_BACKUP_FAILED = 21;
constexpr uint32_t DA_ERR_READ_ONLY = 22;
constexpr uint32_t DA_ERR_USER_OPERATION = 23;
constexpr uint32_t DA_ERR_WRITE_FAILED = 24;

// Bits of the flag word given to da_init.
constexpr uint32_t DA_INIT_JOURNAL = 0x100; // start in planning mode: commands are journaled
constexpr uint32_t DA_INIT_NO_SCAN = 0x200; // do not open the local computer

// The code the operation-end hook receives when da_commit has finished.
constexpr uint32_t DA_COMMIT_FINISHED = 227;
