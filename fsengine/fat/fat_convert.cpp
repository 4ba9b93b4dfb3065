// Rewriting a directory for the volume it moves to: its entries keep their order, names and times;
// what the new volume has no use for (deleted entries, stray long-name pieces, old label entries of
// the root) is left out, and every first cluster becomes the one its file or directory got.
#include <cstring>

#include "files/byte_order.h"
#include "fsengine/fat/fat_entries.h"
#include "fsengine/fat/fat_messages.h"
#include "fsengine/fat/fat_processor.h"

namespace resizer {

uint32_t FATProcessor::ConvertDirectory(const FATProcessor& source, const uint8_t* in, uint32_t in_entries,
                                        uint8_t* out, uint32_t out_entries,
                                        const std::vector<uint32_t>* head_cluster, bool is_root) {
    if (!is_root && (in_entries < 2 || !IsDotEntry(in, ".") || !IsDotEntry(in + DIR_ENTRY_BYTES, "..")))
        throw Error(FAT_MSG_NOT_DIRECTORY);
    std::memset(out, 0, uint64_t(out_entries) * DIR_ENTRY_BYTES);
    const bool wide = source.Kind() == 6 || Kind() == 6;
    uint32_t kept = 0;
    auto keep = [&](const uint8_t* entry) -> uint8_t* {
        if (kept >= out_entries) throw Error(FAT_MSG_NOT_ENOUGH_SPACE_TO_CONVERT);
        uint8_t* to = out + uint64_t(kept++) * DIR_ENTRY_BYTES;
        std::memcpy(to, entry, DIR_ENTRY_BYTES);
        return to;
    };
    for (uint32_t i = 0; i < in_entries; ++i) {
        const uint8_t* entry = in + uint64_t(i) * DIR_ENTRY_BYTES;
        if (entry[0] == 0) break;
        if (entry[0] == ENTRY_DELETED) continue;
        if (IsLongNameEntry(entry)) {
            // A whole sequence goes over; a piece of none is dropped by itself.
            const uint32_t length = LongNameSequence(in, i, in_entries);
            for (uint32_t k = 0; k < length; ++k)
                keep(entry + uint64_t(k) * DIR_ENTRY_BYTES);
            if (length) i += length - 1;
            continue;
        }
        const uint8_t attributes = entry[11];
        if (attributes & ATTR_LABEL) {
            if (!is_root) keep(entry);
            continue;
        }
        uint8_t* to = keep(entry);
        const int32_t first = source.EntryCluster(entry);
        uint32_t number = 0;
        const bool names_root = (attributes & ATTR_DIRECTORY) && first == source.root_cluster;
        const bool empty_file = !(attributes & ATTR_DIRECTORY) && get_le32(entry + 28) == 0;
        if (!names_root && !empty_file && first != FAT_END) {
            if (first < 0 || uint32_t(first) >= source.block_count || !source.used.Test(uint32_t(first)))
                throw Error(FAT_MSG_DIRECTORY_BECAME_CORRUPTED);
            if (head_cluster) {
                number = (*head_cluster)[source.RankOf(uint32_t(first))];
                if (number < 2) throw Error(FAT_MSG_DIRECTORY_BECAME_CORRUPTED);
            }
        }
        put_le16(to + 26, uint16_t(number));
        if (wide) put_le16(to + 20, uint16_t(number >> 16));
    }
    if (is_root && !IsBlankLabel()) {
        if (kept >= out_entries) throw Error(FAT_MSG_NO_SPACE_FOR_LABEL);
        PlaceLabelEntry(out, out_entries);
        ++kept;
    }
    return kept;
}

} // namespace resizer
