/*
 * Holds the texts the FAT code throws as errors, each opening with a code byte: 9 for a label that
 * is refused, 1 for a broken internal invariant. SetGivenLabel checks length and leading space
 * first, then passes each character that is no control code to FatLabelForbidden, which finds its
 * refusal in a table. The texts have static storage, so a pointer to one outlives the throw.
 */
#include "fsengine/fat/fat_messages.h"

namespace resizer {

// A hex escape swallows every hex digit after it, so the text behind the code byte must not begin
// with 0-9 or A-F in either case.
const char FAT_MSG_LABEL_TOO_LONG[] = "\x09Unable to set volume label: a FAT label holds at most 11 characters";
const char FAT_MSG_LABEL_LEADING_SPACE[] = "\x09Unable to set volume label: a FAT label cannot begin with a space";
const char FAT_MSG_LABEL_CONTROL[] = "\x09Unable to set volume label: a FAT label cannot contain control characters";

namespace {

// The two texts are joined as adjacent literals, so shown must itself be a string literal.
#define FORBIDDEN(c, shown) {c, "\x09Unable to set volume label: a FAT label cannot contain " shown}
const struct {
    char c;
    const char* message;
} forbidden_in_labels[] = {
    FORBIDDEN('*', "'*'"), FORBIDDEN('?', "'?'"), FORBIDDEN('/', "'/'"),  FORBIDDEN('\\', "'\\'"),
    FORBIDDEN('|', "'|'"), FORBIDDEN(':', "':'"), FORBIDDEN('"', "'\"'"), FORBIDDEN('<', "'<'"),
    FORBIDDEN('>', "'>'"), FORBIDDEN('+', "'+'"), FORBIDDEN(',', "','"),  FORBIDDEN(';', "';'"),
    FORBIDDEN('=', "'='"), FORBIDDEN('[', "'['"), FORBIDDEN(']', "']'"),  FORBIDDEN('.', "'.'"),
};
#undef FORBIDDEN

} // namespace

// SetGivenLabel also asks about the spaces that pad a short label, so a space in the table would
// refuse every label under 11 characters.
coded_message FatLabelForbidden(char c) {
    for (const auto& entry : forbidden_in_labels)
        if (entry.c == c) return entry.message;
    return nullptr;
}

const char FAT_MSG_FREE_BLOCK_IN_QUEUE[] = "\x01Internal error: free block in directory queue in fat/fs_fat";
const char FAT_MSG_CYCLE[] = "\x01Internal error: cycle in internal FAT in fat/fs_fat";
const char FAT_MSG_ZERO_SIZE[] = "\x01Internal error: zero size in StoreFileSize in fat/fs_fat";
const char FAT_MSG_INVALID_SECTOR_SIZE[] = "\x01Internal error: invalid sector size in fat/fs_fat";
// SetInfo throws this for no reserved sectors, a FAT count outside 1 to 127, or an active FAT not
// below that count.
const char FAT_MSG_INVALID_INFO[] = "\x01Internal error: invalid partition information in fat/fs_fat";
const char FAT_MSG_INVALID_CLUSTER_SIZE[] = "\x01Internal error: invalid cluster size in fat/fs_fat";
const char FAT_MSG_WRITE_BLOCK[] = "\x01Internal error: invalid number of block to be written in fat/fs_fat";
const char FAT_MSG_READ_BLOCK[] = "\x01Internal error: invalid number of block to be read in fat/fs_fat";
const char FAT_MSG_COUNT_DIFFERS[] =
    "\x01Internal error: number of written sectors differs from counted in fat/fs_fat";
// Three 512-byte sectors hold exactly 1024 FAT12 entries of 12 bits, so pieces that start and end
// on multiples of three split no entry.
const char FAT_MSG_BITMAP_PIECE_START[] =
    "\x01Internal error: sector % 3 != 0 in UpdateBlockBitmap in fat/fs_fat16";
const char FAT_MSG_BITMAP_PIECE_SIZE[] = "\x01Internal error: size % 3 != 0 in UpdateBlockBitmap in fat/fs_fat16";
// WriteFats throws this when a cluster's successor has a rank not below used_count.
const char FAT_MSG_INVALID_CLUSTER_VALUE[] = "\x01Internal error: invalid internal cluster value in fat/fs_fat";
const char FAT_MSG_TOO_MANY_EXACT[] = "\x01Internal error: too many exact mapped blocks in fat/fs_fat";
const char FAT_MSG_NOT_ENOUGH_BLOCKS[] = "\x01Internal error: not enough blocks on destination in fat/fs_fat";
const char FAT_MSG_DIRECTORY_BECAME_CORRUPTED[] = "\x01Internal error: directory became corrupted in fat/fs_fat";
const char FAT_MSG_NOT_ENOUGH_SPACE_TO_CONVERT[] =
    "\x01Internal error: not enough space to convert directory in fat/fs_fat";
const char FAT_MSG_NO_SPACE_FOR_LABEL[] = "\x01Internal error: not enough space to place volume label in fat/fs_fat";
const char FAT_MSG_NOT_DIRECTORY[] = "\x01Internal error: attempt to copy non-directory as directory in fat/fs_fat";
const char FAT_MSG_UNABLE_TO_INVERT[] = "\x01Internal error: unable to invert FAT in fat/fs_fat";
const char FAT_MSG_USED_COUNT[] = "\x01Internal error: used block count precalculated incorrectly in fat/fs_fat";
const char FAT16_MSG_INVALID_INFO[] = "\x01Internal error: invalid partition information in fat/fs_fat16";
const char FAT32_MSG_INVALID_INFO[] = "\x01Internal error: invalid partition information in fat/fs_fat32";

} // namespace resizer
