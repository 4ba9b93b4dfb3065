// The update-sequence protection of NTFS file records and index blocks: the last two bytes of every
// 512-byte sector carry one number, whose saved original bytes sit in an array in the header, so a
// torn multi-sector write is found on reading.
#pragma once

#include <cstdint>

namespace resizer {

// Checks the protection of a block of sectors and puts the saved bytes back; false when it does not
// check out (count, array place, zero number, or a sector end without the number). min_offset is the
// smallest array offset the block's header allows.
bool UndoUpdateSequence(uint8_t* block, uint32_t sectors, uint32_t min_offset);
// Protects a block whose header fields are already valid: the number goes up by one (never 0), each
// sector's last two bytes are saved into the array and replaced by it.
void ApplyUpdateSequence(uint8_t* block);

} // namespace resizer
