/*
 * Turns a raw byte buffer into offsets, one span a layout, without copying any table data. Each
 * record gives a table count and the offset of its first table; later tables are found by stepping
 * over each stated size. Spans reach the caller only when the whole walk succeeds.
 */
#include "gr/keyboard_file.h"

#include "files/byte_order.h"

namespace {

bool fail(std::string& why, std::string text) {
    why = std::move(text);
    return false;
}

} // namespace

bool GrCheckKeyboardFile(const uint8_t* data, std::size_t size, std::vector<GrKbdLayoutSpan>& layouts,
                         std::string& why) {
    // Cleared first, so a failed check leaves the list empty rather than holding earlier spans.
    layouts.clear();
    if (!data || size < GrKbdMinFileBytes) return fail(why, "shorter than one layout");
    const std::size_t count = get_le16(data);
    if (count == 0) return fail(why, "no layout");
    // count is at most 65535, so this product cannot overflow.
    if (GrKbdHeaderBytes + count * GrKbdRecordBytes > size)
        return fail(why, "layout records run past the end");
    std::vector<GrKbdLayoutSpan> found(count);
    for (std::size_t k = 0; k < count; ++k) {
        GrKbdLayoutSpan& span = found[k];
        span.record = GrKbdHeaderBytes + k * GrKbdRecordBytes;
        const uint8_t* record = data + span.record;
        const uint32_t tables = get_le32(record + GrKbdDeadCountOffset);
        if (tables > GrKbdMaxDeadTables)
            return fail(why, "layout " + std::to_string(k) + " has too many dead-key tables");
        std::size_t at = get_le32(record + GrKbdDeadOffsetOffset);
        for (uint32_t t = 0; t < tables; ++t) {
            // The order matters: size - at is unsigned and would wrap to a huge value with at past
            // the end.
            if (at > size || size - at < GrKbdDeadHeaderBytes)
                return fail(why, "dead-key table of layout " + std::to_string(k) + " outside the file");
            const std::size_t table_bytes = get_le32(data + at);
            const std::size_t pairs = get_le32(data + at + 8);
            // Both are below 2^32, so the pair space is computed without overflow in 64 bits.
            const uint64_t needed = GrKbdDeadHeaderBytes + uint64_t(pairs) * GrKbdPairBytes;
            if (needed > size - at)
                return fail(why, "dead-key pairs of layout " + std::to_string(k) + " outside the file");
            // With 10 pairs, needed is 12 + 10 * 4 = 52: a stated size of 60 passes and puts the
            // next table 60 bytes on, while 51 fails. This also moves the walk at least 12 bytes a
            // table.
            if (table_bytes < needed)
                return fail(why, "dead-key table of layout " + std::to_string(k) + " smaller than its pairs");
            span.deadTables.push_back(at);
            at += table_bytes; // table_bytes < 2^32 and at <= size: no overflow
        }
    }
    layouts = std::move(found);
    return true;
}
