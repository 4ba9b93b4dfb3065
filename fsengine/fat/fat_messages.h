// Internal-error texts of the FAT processors (code 1): each names the source that found the broken
// invariant. The user-level findings use the engine's messages ("FAT corrupted", ...).
#pragma once

#include "fsengine/generic/coded_message.h"

namespace resizer {

// Labels FAT tools would not take (fsck.fat reports them invalid and removes them), refused before
// anything is written.
extern const char FAT_MSG_LABEL_TOO_LONG[];
extern const char FAT_MSG_LABEL_LEADING_SPACE[];
extern const char FAT_MSG_LABEL_CONTROL[];
// The refusal naming c when FAT forbids it in names and labels, else null.
coded_message FatLabelForbidden(char c);

extern const char FAT_MSG_FREE_BLOCK_IN_QUEUE[];
extern const char FAT_MSG_CYCLE[];
extern const char FAT_MSG_ZERO_SIZE[];
extern const char FAT_MSG_INVALID_SECTOR_SIZE[];
extern const char FAT_MSG_INVALID_INFO[];
extern const char FAT_MSG_INVALID_CLUSTER_SIZE[];
extern const char FAT_MSG_WRITE_BLOCK[];
extern const char FAT_MSG_READ_BLOCK[];
extern const char FAT_MSG_COUNT_DIFFERS[];
extern const char FAT_MSG_BITMAP_PIECE_START[];
extern const char FAT_MSG_BITMAP_PIECE_SIZE[];
extern const char FAT_MSG_INVALID_CLUSTER_VALUE[];
extern const char FAT_MSG_TOO_MANY_EXACT[];
extern const char FAT_MSG_NOT_ENOUGH_BLOCKS[];
extern const char FAT_MSG_DIRECTORY_BECAME_CORRUPTED[];
extern const char FAT_MSG_NOT_ENOUGH_SPACE_TO_CONVERT[];
extern const char FAT_MSG_NO_SPACE_FOR_LABEL[];
extern const char FAT_MSG_NOT_DIRECTORY[];
extern const char FAT_MSG_UNABLE_TO_INVERT[];
extern const char FAT_MSG_USED_COUNT[];
extern const char FAT16_MSG_INVALID_INFO[];
extern const char FAT32_MSG_INVALID_INFO[];

} // namespace resizer
