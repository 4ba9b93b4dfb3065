// The refusals only the ext2/ext3 processors give, with the reason in their words.
#pragma once

#include <cstdint>

#include "fsengine/generic/coded_message.h"

namespace resizer {

// A move over the volume's own area by a part of a block: blocks move in place only whole, so the
// new start must lie a whole number of blocks (of block_bytes: 1024, 2048 or 4096) from the old one.
coded_message Ext2PartBlockMoveRefusal(uint32_t block_bytes);

} // namespace resizer
