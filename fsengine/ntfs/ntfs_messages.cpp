/*
 * Defines the texts that the NTFS code throws as errors. Each array is one byte of code followed
 * directly by readable words, so the two must stay together in one literal. The header has to be
 * included here: a const array at namespace scope is private to its source unless an extern
 * declaration came first, and other sources would then fail to link. The refusals tell a user what
 * to do, while the internal errors name the source whose invariant was broken.
 */
#include "fsengine/ntfs/ntfs_messages.h"

namespace resizer {

// A hex escape takes in every hex digit that follows it. The R after the code byte is not one, so
// this text can go on in the same literal.
const char NTFS_MSG_DIRTY_NO_RESIZE[] =
    "\x08Resize impossible: the NTFS volume was not cleanly unmounted; check it in Windows first";
const char NTFS_MSG_HIBERNATED_NO_RESIZE[] =
    "\x08Resize impossible: the NTFS volume holds a hibernated Windows; shut Windows down fully first";
// SetLabel tests for this state before hibernation, so a volume in both states is refused with
// this text.
const char NTFS_MSG_DIRTY_NO_LABEL[] =
    "\x09Unable to set volume label: the NTFS volume was not cleanly unmounted; check it in Windows first";
const char NTFS_MSG_HIBERNATED_NO_LABEL[] =
    "\x09Unable to set volume label: the NTFS volume holds a hibernated Windows; shut Windows down fully "
    "first";
// The code byte stands in a literal of its own because F is a hex digit: written together, the
// escape would be read as 0x7F and the word would lose its first letter.
const char NTFS_MSG_NO_ROOM_FOR_FILES[] =
    "\x07"
    "Format impossible: an NTFS volume needs at least 3.3 MiB to hold its system files and room for files";
// SetLabel gives this in place of FullCopyingRequired, which would mean nothing to a user who only
// changes a label.
const char NTFS_MSG_LABEL_TOO_LONG[] = "\x09Unable to set volume label: the label is too long";

// Thrown by Examine when an earlier check reported a boot-sector copy in the middle cluster but
// the bitmap shows that cluster free.
const char NTFS_MSG_BACKUP_NOT_MARKED[] =
    "\x01Internal error: backup boot sector is not marked as used in ntfs/fs_ntfs";
const char NTFS_MSG_REMAP_INCORRECT[] = "\x01Internal error: block remap function is incorrect in ntfs/fs_ntfs";
const char NTFS_MSG_MFT_FRAGMENTED[] = "\x01Internal error: MFT is fragmented in ntfs/fs_ntfs";
const char NTFS_MSG_UPDATE_UNUSED[] = "\x01Internal error: attempt to update unused FILE record in ntfs/fs_ntfs";
const char NTFS_MSG_REMAP_INVALID[] = "\x01Internal error: invalid block in RemapBlock in ntfs/fs_ntfs";
const char NTFS_MSG_REMAP_FREE[] = "\x01Internal error: free block in RemapBlock in ntfs/fs_ntfs";
const char NTFS_MSG_COPIED_COUNT[] =
    "\x01Internal error: number of copied sectors differs from counted in ntfs/fs_ntfs";
// SetInfo throws this and the next message for values handed over by a caller, whereas a bad boot
// sector on the disk makes Open throw InvalidFileSystem.
const char NTFS_MSG_INVALID_SECTOR_SIZE[] = "\x01Internal error: invalid sector size in ntfs/fs_ntfs";
const char NTFS_MSG_INVALID_INFO[] = "\x01Internal error: invalid partition information in ntfs/fs_ntfs";
const char NTFS_MSG_ROOT_OVERFLOW[] = "\x01Internal error: root directory has overflowed in ntfs/fs_ntfs2";
const char NTFS_MSG_ZERO_NON_RESIDENT[] =
    "\x01Internal error: non-resident attribute can't have zero size in ntfs/fs_ntfs2";
const char NTFS_MSG_FIRST_BLOCK_RECORD[] =
    "\x01Internal error: invalid FILE record number in FileFirstBlock in ntfs/fs_ntfs2";
const char NTFS_MSG_FILE_NAME_RECORD[] =
    "\x01Internal error: invalid FILE record number in GetFileNameStream in ntfs/fs_ntfs2";
const char NTFS_MSG_CREATE_COUNT[] =
    "\x01Internal error: number of copied sectors differs from counted in ntfs/fs_ntfs2";
const char NTFS_MSG_RECORD_NOT_LOADED[] =
    "\x01Internal error: attempt to read non-initialized file record in ntfs/fs_ntfs3";
const char NTFS_MSG_ATTRIBUTES_OF_UNUSED[] =
    "\x01Internal error: FileRecord::Atributes called for unused record in ntfs/fs_ntfs3";
const char NTFS_MSG_FINDATTR_TYPE[] =
    "\x01Internal error: invalid attribute type in FileRecord::FindAttr in ntfs/fs_ntfs3";
const char NTFS_MSG_ENUMATTRS_TYPE[] =
    "\x01Internal error: invalid attribute type in FileRecord::EnumAttrs in ntfs/fs_ntfs3";
const char NTFS_MSG_RECORD_OVERFLOW[] = "\x01Internal error: file record has overflowed in ntfs/fs_ntfs3";
const char NTFS_MSG_SAVE_INVALID[] = "\x01Internal error: attempt to save invalid record in ntfs/fs_ntfs3";
const char NTFS_MSG_CHECKFILEREF_CALL[] =
    "\x01Internal error: invalid call of FileRecord::CheckFileRef in ntfs/fs_ntfs3";
const char NTFS_MSG_RESIDENT_RUNLIST[] =
    "\x01Internal error: only non-resident attribute has runlist in ntfs/fs_ntfs3";
const char NTFS_MSG_RUNLIST_CLOSED[] = "\x01Internal error: runlist already closed in ntfs/fs_ntfs3";
const char NTFS_MSG_EMPTY_RUN[] = "\x01Internal error: attempt to add empty run in ntfs/fs_ntfs3";
const char NTFS_MSG_RUNLIST_OVERFLOW[] = "\x01Internal error: runlist has overflowed in ntfs/fs_ntfs3";
const char NTFS_MSG_RUNLIST_CLOSED_TWICE[] = "\x01Internal error: runlist closed twice in ntfs/fs_ntfs3";
const char NTFS_MSG_STORED_ADD[] = "\x01Internal error: invalid call of StoredRunlist::Add in ntfs/fs_ntfs3";
const char NTFS_MSG_ALREADY_SORTING[] = "\x01Internal error: runlist is already sorting in ntfs/fs_ntfs3";
const char NTFS_MSG_NOT_SORTING[] = "\x01Internal error: runlist is not sorting yet in ntfs/fs_ntfs3";

} // namespace resizer
