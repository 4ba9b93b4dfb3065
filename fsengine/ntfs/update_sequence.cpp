/*
 * Checks and restores, or renews, the sector-end numbers in place; each sector is compared before
 * the first one is restored, so a refused block stays as it was read.
 */
#include "fsengine/ntfs/update_sequence.h"

#include "files/byte_order.h"

namespace resizer {

bool UndoUpdateSequence(uint8_t* block, uint32_t sectors, uint32_t min_offset) {
    const uint32_t count = get_le16(block + 6);
    const uint32_t offset = get_le16(block + 4);
    if (sectors == 0 || sectors > 254 || count != sectors + 1) return false;
    // The array must end before the first sector's own last two bytes: 2 sectors take 6 bytes, so
    // offset 504 is the last allowed.
    if (offset < min_offset || offset > 508 - 2 * sectors) return false;
    const uint16_t number = get_le16(block + offset);
    if (number == 0) return false;
    for (uint32_t i = 0; i < sectors; ++i)
        if (get_le16(block + 512 * i + 510) != number) return false;
    for (uint32_t i = 0; i < sectors; ++i)
        put_le16(block + 512 * i + 510, get_le16(block + offset + 2 * (i + 1)));
    return true;
}

void ApplyUpdateSequence(uint8_t* block) {
    const uint32_t offset = get_le16(block + 4);
    const uint32_t count = get_le16(block + 6);
    uint16_t number = uint16_t(get_le16(block + offset) + 1);
    // 0xFFFF wraps to 0, which UndoUpdateSequence() refuses.
    if (number == 0) number = 1;
    put_le16(block + offset, number);
    for (uint32_t i = 0; i + 1 < count; ++i) {
        put_le16(block + offset + 2 * (i + 1), get_le16(block + 512 * i + 510));
        put_le16(block + 512 * i + 510, number);
    }
}

} // namespace resizer
