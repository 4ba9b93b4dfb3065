/*
 * Defines the engine's fixed messages, lists them in a table and makes further ones at run time.
 * Each is a single byte string with its code in front, so one pointer carries both what
 * MessageCode reads for decisions and what MessageText shows. The fixed ones are constant arrays
 * that need no set-up, while InternMessage keeps its own in a locked set that only grows.
 * AllMessages exposes just the fixed table.
 */
#include "fsengine/generic/coded_message.h"

#include <iterator>
#include <mutex>
#include <set>

namespace resizer {

// A new message needs three entries: its definition here, an extern declaration in the header and
// an ENTRY in the table below. The header's declaration is what gives these const arrays external
// linkage; without it they would be local to this source.
const char FS_MSG_NO_MEMORY[] = "\x02Not enough memory";
const char FS_MSG_READ_ERROR[] = "\x03Read error";
const char FS_MSG_WRITE_ERROR[] = "\x04Write error";
const char FS_MSG_INVALID_FORMAT[] = "\x05Invalid format";
const char FS_MSG_INVALID_PARTITION_SIZE[] = "\x06Invalid partition size";
// Shares code 6 with the message above, so callers that decide by code treat both alike and only
// the text tells them apart.
const char FS_MSG_AREA_BEYOND_DISK[] = "\x06Invalid partition size: the area does not fit on the disk";
// The literal is split because a hex escape takes in every hex digit that follows: in one piece,
// the F of Format would be read as part of the code. The same goes for the other split texts,
// which begin with A, B, D, E or F.
const char FS_MSG_FORMAT_IMPOSSIBLE[] = "\x07"
                                        "Format impossible";
const char FS_MSG_RESIZE_IMPOSSIBLE[] = "\x08Resize impossible";
const char FS_MSG_RAW_AREA_RESIZE[] =
    "\x08Resize impossible: the file system is not recognised, so its area is carried whole and keeps its size";
const char FS_MSG_KEEP_LIMIT[] =
    "\x08Resize impossible: the move would overwrite more of the volume than can be kept in memory to put "
    "it back after a write error";
const char FS_MSG_LABEL_FAILED[] = "\x09Unable to set volume label";
const char FS_MSG_UNSUPPORTED_VERSION[] = "\x0AUnsupported FS version";
const char FS_MSG_FAT_CORRUPTED[] = "\x0B"
                                    "FAT corrupted";
const char FS_MSG_DIRECTORY_CORRUPTED[] = "\x0E"
                                          "Directory corrupted";
const char FS_MSG_INVALID_FILE_SIZE[] = "\x0FInvalid file size";
const char FS_MSG_GROUP_DESCRIPTOR_CORRUPTED[] = "\x11Group descriptor corrupted";
const char FS_MSG_INODE_CORRUPTED[] = "\x12I-node corrupted";
const char FS_MSG_LINK_COUNT[] = "\x13Inconsistent link count";
const char FS_MSG_INVALID_BLOCK_LIST[] = "\x14Invalid block list";
const char FS_MSG_BLOCK_BITMAP_CORRUPTED[] = "\x16"
                                             "Block bitmap corrupted";
const char FS_MSG_INODE_BITMAP_CORRUPTED[] = "\x17I-node bitmap corrupted";
const char FS_MSG_MFT_BITMAP_CORRUPTED[] = "\x18MFT bitmap corrupted";
const char FS_MSG_FILE_RECORD_CORRUPTED[] = "\x19"
                                            "File record corrupted";
const char FS_MSG_INVALID_FILE_REFERENCE[] = "\x1AInvalid file reference";
const char FS_MSG_ATTRIBUTE_LIST_CORRUPTED[] = "\x1B"
                                               "Attribute list corrupted";
const char FS_MSG_RUNLIST_CORRUPTED[] = "\x1CRunlist corrupted";
const char FS_MSG_NODE_CORRUPTED[] = "\x1DNode corrupted";
const char FS_MSG_JOURNAL_UNFINISHED[] = "\x1EJournal contains unfinished transactions";
const char FS_MSG_IMAGE_VERSION[] = "\x1FUnsupported image version";
const char FS_MSG_IMAGE_CORRUPTED[] = "\x20Image corrupted";
// The escape is hexadecimal and the header's constants are decimal: 0x22 is 34, FS_CODE_CANCELLED.
// The two are matched by hand, so a change to one needs the other.
const char FS_MSG_CANCELLED[] = "\x22Operation canceled by user";
const char FS_MSG_EA_CORRUPTED[] = "\x23"
                                   "Extended attributes corrupted";
const char FS_MSG_NOT_CLEANLY_UNMOUNTED[] = "\x24"
                                            "File system was not cleanly unmounted";

// From here on the code is 1 throughout, so the text alone says which check failed.
const char FS_MSG_UNHANDLED_EXCEPTION[] = "\x01Internal error: unhandled exception";
const char FS_MSG_NO_DESTINATION_DRIVE[] =
    "\x01Internal error: destination drive not specified in generic/iface";
const char FS_MSG_BACKUP_UNCHECKED[] =
    "\x01Internal error: unable to backup unchecked filesystem in generic/iface";
const char FS_MSG_NO_SOURCE_DRIVE[] = "\x01Internal error: source drive not specified in generic/iface";
const char FS_MSG_UNEXPECTED_RESIZE_REQUIRED[] =
    "\x01Internal error: unexpected ResizeRequired exception in generic/iface";
const char FS_MSG_NO_PARAMETERS[] = "\x01Internal error: parameters not specified in generic/iface";
const char FS_MSG_SECTOR_SIZE_MISMATCH[] = "\x01Internal error: sector size does not match in generic/fs";
const char FS_MSG_SECTOR_SIZE_MISSING[] = "\x01Internal error: sector size not specified in generic/fs";
const char FS_MSG_READ_OUTSIDE[] = "\x01Internal error: attempt to read outside partition in generic/fs";
const char FS_MSG_WRITE_OUTSIDE[] = "\x01Internal error: attempt to write outside partition in generic/fs";
const char FS_MSG_NO_DISK[] = "\x01Internal error: sector access without a drive in generic/fs";
const char FS_MSG_INVALID_INFO[] = "\x01Internal error: invalid partition information in generic/fs";
const char FS_MSG_SNAPSHOT_UNSUPPORTED[] =
    "\x01Internal error: FreezeKit is not supported for this filesystem in generic/fs";
const char FS_MSG_ARRAY_GET_INDEX[] = "\x01Internal error: invalid array index to get in library/array";
const char FS_MSG_ARRAY_GET_EMPTY[] =
    "\x01Internal error: attempt to get element from empty array in library/array";
const char FS_MSG_ARRAY_SET_INDEX[] = "\x01Internal error: invalid array index to set in library/array";
const char FS_MSG_ARRAY_SET_EMPTY[] =
    "\x01Internal error: attempt to set element in empty array in library/array";
const char FS_MSG_ARRAY_SET_VALUE[] = "\x01Internal error: invalid array value to set in library/array";
const char FS_MSG_BITMAP_INDEX[] = "\x01Internal error: invalid bitmap index in library/bitmap";

namespace {

// Takes the name from the identifier itself, so the name and the message in an entry cannot drift
// apart.
#define ENTRY(name)                                                                                          \
    { #name, name }
// Holds only addresses of constants, so it is filled in before any code runs and can be read even
// from static constructors.
const message_entry all_messages[] = {
    ENTRY(FS_MSG_NO_MEMORY),
    ENTRY(FS_MSG_READ_ERROR),
    ENTRY(FS_MSG_WRITE_ERROR),
    ENTRY(FS_MSG_INVALID_FORMAT),
    ENTRY(FS_MSG_INVALID_PARTITION_SIZE),
    ENTRY(FS_MSG_AREA_BEYOND_DISK),
    ENTRY(FS_MSG_FORMAT_IMPOSSIBLE),
    ENTRY(FS_MSG_RESIZE_IMPOSSIBLE),
    ENTRY(FS_MSG_RAW_AREA_RESIZE),
    ENTRY(FS_MSG_KEEP_LIMIT),
    ENTRY(FS_MSG_LABEL_FAILED),
    ENTRY(FS_MSG_UNSUPPORTED_VERSION),
    ENTRY(FS_MSG_FAT_CORRUPTED),
    ENTRY(FS_MSG_DIRECTORY_CORRUPTED),
    ENTRY(FS_MSG_INVALID_FILE_SIZE),
    ENTRY(FS_MSG_GROUP_DESCRIPTOR_CORRUPTED),
    ENTRY(FS_MSG_INODE_CORRUPTED),
    ENTRY(FS_MSG_LINK_COUNT),
    ENTRY(FS_MSG_INVALID_BLOCK_LIST),
    ENTRY(FS_MSG_BLOCK_BITMAP_CORRUPTED),
    ENTRY(FS_MSG_INODE_BITMAP_CORRUPTED),
    ENTRY(FS_MSG_MFT_BITMAP_CORRUPTED),
    ENTRY(FS_MSG_FILE_RECORD_CORRUPTED),
    ENTRY(FS_MSG_INVALID_FILE_REFERENCE),
    ENTRY(FS_MSG_ATTRIBUTE_LIST_CORRUPTED),
    ENTRY(FS_MSG_RUNLIST_CORRUPTED),
    ENTRY(FS_MSG_NODE_CORRUPTED),
    ENTRY(FS_MSG_JOURNAL_UNFINISHED),
    ENTRY(FS_MSG_IMAGE_VERSION),
    ENTRY(FS_MSG_IMAGE_CORRUPTED),
    ENTRY(FS_MSG_CANCELLED),
    ENTRY(FS_MSG_EA_CORRUPTED),
    ENTRY(FS_MSG_NOT_CLEANLY_UNMOUNTED),
    ENTRY(FS_MSG_UNHANDLED_EXCEPTION),
    ENTRY(FS_MSG_NO_DESTINATION_DRIVE),
    ENTRY(FS_MSG_BACKUP_UNCHECKED),
    ENTRY(FS_MSG_NO_SOURCE_DRIVE),
    ENTRY(FS_MSG_UNEXPECTED_RESIZE_REQUIRED),
    ENTRY(FS_MSG_NO_PARAMETERS),
    ENTRY(FS_MSG_SECTOR_SIZE_MISMATCH),
    ENTRY(FS_MSG_SECTOR_SIZE_MISSING),
    ENTRY(FS_MSG_READ_OUTSIDE),
    ENTRY(FS_MSG_WRITE_OUTSIDE),
    ENTRY(FS_MSG_NO_DISK),
    ENTRY(FS_MSG_INVALID_INFO),
    ENTRY(FS_MSG_SNAPSHOT_UNSUPPORTED),
    ENTRY(FS_MSG_ARRAY_GET_INDEX),
    ENTRY(FS_MSG_ARRAY_GET_EMPTY),
    ENTRY(FS_MSG_ARRAY_SET_INDEX),
    ENTRY(FS_MSG_ARRAY_SET_EMPTY),
    ENTRY(FS_MSG_ARRAY_SET_VALUE),
    ENTRY(FS_MSG_BITMAP_INDEX),
};
#undef ENTRY

} // namespace

// The code must not be 0, which MessageCode also returns for null, meaning success. The result
// belongs to the set and must not be freed. Each new text stays in memory, so texts with endlessly
// varying words would make the set grow without bound.
coded_message InternMessage(uint8_t code, const std::string& text) {
    static std::mutex lock;
    // The container has to be one whose elements stay put: a set's nodes do not move on insertion,
    // so pointers handed out earlier remain valid. A vector could move its strings when growing
    // and leave those pointers dangling.
    static std::set<std::string> made;
    std::lock_guard<std::mutex> hold(lock);
    // When the same code and text are already there, insert returns the existing element, so
    // repeated calls give the same pointer. The same text under another code is a separate entry,
    // because the code is part of the key.
    return made.insert(std::string(1, char(code)) + text).first->c_str();
}

// count is only written, and follows the table's length by itself. Messages from InternMessage are
// not included.
const message_entry* AllMessages(int& count) {
    count = int(std::size(all_messages));
    return all_messages;
}

} // namespace resizer
