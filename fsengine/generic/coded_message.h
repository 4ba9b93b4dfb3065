// Coded messages: how the file-system engine reports a failure to its callers. A message is a
// constant byte string whose first byte is the code and whose remaining bytes are the NUL-terminated
// text; a pointer to the code byte travels, and null means success.
#pragma once

#include <cstdint>
#include <string>

namespace resizer {

using coded_message = const char*;

inline uint8_t MessageCode(coded_message m) {
    return m ? uint8_t(m[0]) : 0;
}
inline const char* MessageText(coded_message m) {
    return m ? m + 1 : "";
}

// Codes, the callers' basis for decisions.
enum : uint8_t {
    FS_CODE_INTERNAL = 1,
    FS_CODE_NO_MEMORY = 2,
    FS_CODE_READ_ERROR = 3,
    FS_CODE_WRITE_ERROR = 4,
    FS_CODE_INVALID_FORMAT = 5,
    FS_CODE_INVALID_PARTITION_SIZE = 6,
    FS_CODE_FORMAT_IMPOSSIBLE = 7,
    FS_CODE_RESIZE_IMPOSSIBLE = 8,
    FS_CODE_LABEL_FAILED = 9,
    FS_CODE_UNSUPPORTED_VERSION = 10,
    FS_CODE_CANCELLED = 34,
    // Not damage: the volume is left as an unclean shutdown leaves it (pending orphans), and only
    // its own system's recovery may finish that; nothing here writes it until then.
    FS_CODE_NOT_CLEANLY_UNMOUNTED = 36,
    // An operation turned down before it wrote anything (a read-only disk, a GUID table, an area
    // that overlaps another): its text is the whole reason, and no sentence of a code goes before it.
    FS_CODE_REFUSED = 37,
};

// The engine's messages. Each internal-error text names the source that found the broken invariant.
extern const char FS_MSG_NO_MEMORY[];
extern const char FS_MSG_READ_ERROR[];
extern const char FS_MSG_WRITE_ERROR[];
extern const char FS_MSG_INVALID_FORMAT[];
extern const char FS_MSG_INVALID_PARTITION_SIZE[];
// A destination area that reaches past the end of its disk (or image file).
extern const char FS_MSG_AREA_BEYOND_DISK[];
extern const char FS_MSG_RAW_AREA_RESIZE[];
extern const char FS_MSG_FORMAT_IMPOSSIBLE[];
extern const char FS_MSG_RESIZE_IMPOSSIBLE[];
// A relocation over its own area whose old bytes would take more memory than it may keep (it stopped
// and put back what it had written).
extern const char FS_MSG_KEEP_LIMIT[];
extern const char FS_MSG_LABEL_FAILED[];
extern const char FS_MSG_UNSUPPORTED_VERSION[];
extern const char FS_MSG_FAT_CORRUPTED[];
extern const char FS_MSG_DIRECTORY_CORRUPTED[];
extern const char FS_MSG_INVALID_FILE_SIZE[];
extern const char FS_MSG_GROUP_DESCRIPTOR_CORRUPTED[];
extern const char FS_MSG_INODE_CORRUPTED[];
extern const char FS_MSG_LINK_COUNT[];
extern const char FS_MSG_INVALID_BLOCK_LIST[];
extern const char FS_MSG_BLOCK_BITMAP_CORRUPTED[];
extern const char FS_MSG_INODE_BITMAP_CORRUPTED[];
extern const char FS_MSG_MFT_BITMAP_CORRUPTED[];
extern const char FS_MSG_FILE_RECORD_CORRUPTED[];
extern const char FS_MSG_INVALID_FILE_REFERENCE[];
extern const char FS_MSG_ATTRIBUTE_LIST_CORRUPTED[];
extern const char FS_MSG_RUNLIST_CORRUPTED[];
extern const char FS_MSG_NODE_CORRUPTED[];
extern const char FS_MSG_JOURNAL_UNFINISHED[];
extern const char FS_MSG_IMAGE_VERSION[];
extern const char FS_MSG_IMAGE_CORRUPTED[];
extern const char FS_MSG_CANCELLED[];
extern const char FS_MSG_EA_CORRUPTED[];
extern const char FS_MSG_NOT_CLEANLY_UNMOUNTED[];

// Internal errors of the engine's own sources (code 1).
extern const char FS_MSG_UNHANDLED_EXCEPTION[];
extern const char FS_MSG_NO_DESTINATION_DRIVE[];
extern const char FS_MSG_BACKUP_UNCHECKED[];
extern const char FS_MSG_NO_SOURCE_DRIVE[];
extern const char FS_MSG_UNEXPECTED_RESIZE_REQUIRED[];
extern const char FS_MSG_NO_PARAMETERS[];
extern const char FS_MSG_SECTOR_SIZE_MISMATCH[];
extern const char FS_MSG_SECTOR_SIZE_MISSING[];
extern const char FS_MSG_READ_OUTSIDE[];
extern const char FS_MSG_WRITE_OUTSIDE[];
extern const char FS_MSG_NO_DISK[];
extern const char FS_MSG_INVALID_INFO[];
extern const char FS_MSG_SNAPSHOT_UNSUPPORTED[];
extern const char FS_MSG_ARRAY_GET_INDEX[];
extern const char FS_MSG_ARRAY_GET_EMPTY[];
extern const char FS_MSG_ARRAY_SET_INDEX[];
extern const char FS_MSG_ARRAY_SET_EMPTY[];
extern const char FS_MSG_ARRAY_SET_VALUE[];
extern const char FS_MSG_BITMAP_INDEX[];

// A message made while the engine runs (a fixed one with words added): kept, like the fixed ones, for
// as long as the program runs, one copy of each text.
coded_message InternMessage(uint8_t code, const std::string& text);

// Every message above, for checks of the table.
struct message_entry {
    const char* name;
    coded_message message;
};
const message_entry* AllMessages(int& count);

} // namespace resizer
