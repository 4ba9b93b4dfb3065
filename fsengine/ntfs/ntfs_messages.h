// The coded messages only the NTFS processor gives: its internal errors (each names the source that
// found the broken invariant) and its refusals to change a volume Windows left in use.
#pragma once

#include "fsengine/generic/coded_message.h"

namespace resizer {

// Refusals before anything is written: a volume not cleanly unmounted or holding a hibernated
// system keeps data only its log or the hibernation file knows of; changing it would lose that.
extern const char NTFS_MSG_DIRTY_NO_RESIZE[];
extern const char NTFS_MSG_HIBERNATED_NO_RESIZE[];
extern const char NTFS_MSG_DIRTY_NO_LABEL[];
extern const char NTFS_MSG_HIBERNATED_NO_LABEL[];
// An area that holds a new volume's system files but too little room for a file of its own.
extern const char NTFS_MSG_NO_ROOM_FOR_FILES[];
// A label that does not fit the volume-name attribute of a file record.
extern const char NTFS_MSG_LABEL_TOO_LONG[];

// ntfs/fs_ntfs
extern const char NTFS_MSG_BACKUP_NOT_MARKED[];
extern const char NTFS_MSG_REMAP_INCORRECT[];
extern const char NTFS_MSG_MFT_FRAGMENTED[];
extern const char NTFS_MSG_UPDATE_UNUSED[];
extern const char NTFS_MSG_REMAP_INVALID[];
extern const char NTFS_MSG_REMAP_FREE[];
extern const char NTFS_MSG_COPIED_COUNT[];
extern const char NTFS_MSG_INVALID_SECTOR_SIZE[];
extern const char NTFS_MSG_INVALID_INFO[];
// ntfs/fs_ntfs2
extern const char NTFS_MSG_ROOT_OVERFLOW[];
extern const char NTFS_MSG_ZERO_NON_RESIDENT[];
extern const char NTFS_MSG_FIRST_BLOCK_RECORD[];
extern const char NTFS_MSG_FILE_NAME_RECORD[];
extern const char NTFS_MSG_CREATE_COUNT[];
// ntfs/fs_ntfs3
extern const char NTFS_MSG_RECORD_NOT_LOADED[];
extern const char NTFS_MSG_ATTRIBUTES_OF_UNUSED[];
extern const char NTFS_MSG_FINDATTR_TYPE[];
extern const char NTFS_MSG_ENUMATTRS_TYPE[];
extern const char NTFS_MSG_RECORD_OVERFLOW[];
extern const char NTFS_MSG_SAVE_INVALID[];
extern const char NTFS_MSG_CHECKFILEREF_CALL[];
extern const char NTFS_MSG_RESIDENT_RUNLIST[];
extern const char NTFS_MSG_RUNLIST_CLOSED[];
extern const char NTFS_MSG_EMPTY_RUN[];
extern const char NTFS_MSG_RUNLIST_OVERFLOW[];
extern const char NTFS_MSG_RUNLIST_CLOSED_TWICE[];
extern const char NTFS_MSG_STORED_ADD[];
extern const char NTFS_MSG_ALREADY_SORTING[];
extern const char NTFS_MSG_NOT_SORTING[];

} // namespace resizer
