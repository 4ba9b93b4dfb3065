// Reading directory entries the same way wherever they are parsed: the "." and ".." entries and
// long-name sequences.
#pragma once

#include <cstdint>
#include <cstring>

#include "files/byte_order.h"
#include "fsengine/fat/fat_processor.h"

namespace resizer {

inline bool IsDotEntry(const uint8_t* entry, const char* name) {
    char padded[LABEL_BYTES];
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, name, std::strlen(name));
    return std::memcmp(entry, padded, LABEL_BYTES) == 0 && (entry[11] & ATTR_DIRECTORY) &&
           !(entry[11] & ATTR_LABEL);
}

inline bool IsLongNameEntry(const uint8_t* entry) {
    return (entry[11] & 0x3F) == ATTR_LONG_NAME;
}

// The entries of the long-name sequence that begins at entry i, or 0 when it is not a valid one.
inline uint32_t LongNameSequence(const uint8_t* image, uint32_t i, uint32_t entries) {
    const uint8_t* first = image + uint64_t(i) * DIR_ENTRY_BYTES;
    const uint8_t order = first[0];
    if (!(order & 0x40) || get_le16(first + 26) != 0) return 0;
    const uint32_t length = order & 0xBF;
    if (length < 1 || length > 20 || length > entries - i) return 0;
    for (uint32_t k = 1; k < length; ++k) {
        const uint8_t* part = first + uint64_t(k) * DIR_ENTRY_BYTES;
        if (!IsLongNameEntry(part) || part[13] != first[13]) return 0;
    }
    return length;
}

} // namespace resizer
