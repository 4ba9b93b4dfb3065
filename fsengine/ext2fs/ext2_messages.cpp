/*
 * Picks a ready-made refusal text by block size, so that the message names the exact step in
 * bytes.
 */
#include "fsengine/ext2fs/ext2_messages.h"

namespace resizer {

namespace {

// The size must be a string literal, since adjacent literals are joined at compile time. The hex
// escape ends only because R is no hex digit.
#define PART_BLOCK_MOVE(bytes)                                                                                \
    "\x08Resize impossible: an ext2/ext3 volume moving over its own area can only move by whole blocks of " \
    bytes " bytes; choose a start a multiple of " bytes " bytes away from its present start, or an area "     \
    "that does not overlap it"
const char EXT2_MSG_PART_BLOCK_MOVE_1K[] = PART_BLOCK_MOVE("1024");
const char EXT2_MSG_PART_BLOCK_MOVE_2K[] = PART_BLOCK_MOVE("2048");
const char EXT2_MSG_PART_BLOCK_MOVE_4K[] = PART_BLOCK_MOVE("4096");
#undef PART_BLOCK_MOVE

} // namespace

coded_message Ext2PartBlockMoveRefusal(uint32_t block_bytes) {
    switch (block_bytes) {
    case 1024: return EXT2_MSG_PART_BLOCK_MOVE_1K;
    case 2048: return EXT2_MSG_PART_BLOCK_MOVE_2K;
    case 4096: return EXT2_MSG_PART_BLOCK_MOVE_4K;
    // Any other size has no text of its own and gets the general refusal.
    default: return FS_MSG_RESIZE_IMPOSSIBLE;
    }
}

} // namespace resizer
