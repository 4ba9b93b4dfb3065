#include "editor/de_fat_dir.h"

#include <algorithm>

#include "files/byte_order.h"

namespace {

// Byte offsets of the 13 units of a long-name entry: 5 from 1, 6 from 14, 2 from 28.
constexpr uint8_t UNIT_OFFSETS[DE_LFN_UNITS] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
constexpr uint8_t ATTR_LONG_NAME = 0x0F;
constexpr uint8_t ATTR_VOLUME = 0x08;
constexpr uint32_t ATTR_OFFSET = 11;
constexpr uint32_t CHECKSUM_OFFSET = 13;
constexpr uint8_t SEQUENCE_MASK = 0x3F;

bool is_long(const uint8_t* entry) {
    return entry[ATTR_OFFSET] == ATTR_LONG_NAME;
}

} // namespace

int32_t de_entry_kind(uint8_t attributes) {
    if (attributes == ATTR_LONG_NAME) return DE_ENTRY_LONG;
    if (attributes & ATTR_VOLUME) return DE_ENTRY_LABEL;
    return DE_ENTRY_SHORT;
}

uint8_t de_short_name_checksum(const uint8_t* name11) {
    uint8_t sum = 0;
    for (int i = 0; i < 11; ++i) sum = uint8_t(((sum >> 1) | (sum << 7)) + name11[i]);
    return sum;
}

std::u16string de_lfn_piece(const uint8_t* entry) {
    std::u16string out;
    for (uint8_t at : UNIT_OFFSETS) {
        const char16_t unit = char16_t(get_le16(entry + at));
        if (unit == 0) break;
        out.push_back(unit);
    }
    return out;
}

bool de_lfn_encode(std::u16string_view piece, uint8_t out[26]) {
    if (piece.size() > DE_LFN_UNITS) return false;
    for (uint32_t i = 0; i < DE_LFN_UNITS; ++i) {
        uint16_t unit = 0xFFFF;
        if (i < piece.size()) unit = piece[i];
        else if (i == piece.size()) unit = 0;
        put_le16(out + 2 * i, unit);
    }
    return true;
}

std::vector<de_dir_entry_info> de_analyse_directory(const uint8_t* bytes, size_t length) {
    const size_t count = bytes ? length / DE_DIR_ENTRY_SIZE : 0;
    std::vector<de_dir_entry_info> out(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = bytes + i * DE_DIR_ENTRY_SIZE;
        out[i].kind = de_entry_kind(e[ATTR_OFFSET]);
        if (e[0] == DE_ENTRY_DELETED) out[i].state = de_lfn_state::deleted;
    }
    // Pieces not claimed by a short entry below stay open (their short entry is elsewhere) unless
    // a check says otherwise.
    for (size_t i = 0; i < count; ++i)
        if (out[i].kind == DE_ENTRY_LONG && out[i].state == de_lfn_state::none) out[i].state = de_lfn_state::open;

    for (size_t s = 0; s < count; ++s) {
        const uint8_t* shortEntry = bytes + s * DE_DIR_ENTRY_SIZE;
        if (out[s].kind == DE_ENTRY_LONG || out[s].state == de_lfn_state::deleted || shortEntry[0] == 0) continue;
        if (s == 0 || !is_long(bytes + (s - 1) * DE_DIR_ENTRY_SIZE)) continue;
        const uint8_t sum = de_short_name_checksum(shortEntry);
        // Walk the chain upwards: the piece just above the short entry is number 1.
        size_t first = s;
        while (first > 0 && is_long(bytes + (first - 1) * DE_DIR_ENTRY_SIZE) &&
               out[first - 1].state != de_lfn_state::deleted)
            --first;
        const size_t pieces = s - first;
        // The name buffer is sized by the pieces found, never by what a sequence byte claims.
        std::u16string name;
        name.reserve(pieces * DE_LFN_UNITS);
        bool sequenceOk = true, checksumOk = true, complete = false;
        size_t chainLength = pieces;
        for (size_t k = 1; k <= pieces; ++k) {
            const uint8_t* e = bytes + (s - k) * DE_DIR_ENTRY_SIZE;
            de_dir_entry_info& info = out[s - k];
            info.hasShortEntry = true;
            info.expectedChecksum = sum;
            info.state = de_lfn_state::ok;
            if ((e[0] & SEQUENCE_MASK) != k) {
                info.state = de_lfn_state::bad_sequence;
                sequenceOk = false;
            } else if (e[CHECKSUM_OFFSET] != sum) {
                info.state = de_lfn_state::bad_checksum;
                checksumOk = false;
            }
            name += de_lfn_piece(e);
            // The flagged piece is the name's last; pieces above it belong to no chain of this
            // entry (the pass at the end judges them).
            if (e[0] & DE_LFN_LAST_PIECE) {
                complete = true;
                chainLength = k;
                break;
            }
        }
        for (size_t k = chainLength + 1; k <= pieces; ++k) out[s - k].hasShortEntry = false;
        // Without a flagged piece the chain either goes on above the bytes given (open: what
        // can be checked was checked) or lost its top piece.
        const bool open = !complete && first == 0;
        if (!complete)
            for (size_t k = 1; k <= chainLength; ++k) {
                de_lfn_state& state = out[s - k].state;
                if (state == de_lfn_state::ok) state = open ? de_lfn_state::open : de_lfn_state::bad_sequence;
            }
        if (complete && name.size() > DE_LFN_MAX_NAME) {
            for (size_t k = 1; k <= chainLength; ++k) out[s - k].state = de_lfn_state::too_long;
            out[s].state = de_lfn_state::too_long;
        } else if (complete && sequenceOk && checksumOk) {
            out[s].state = de_lfn_state::ok;
            out[s].longName = std::move(name);
        } else if (!sequenceOk || (!complete && !open)) {
            out[s].state = de_lfn_state::bad_sequence;
        } else if (!checksumOk) {
            out[s].state = de_lfn_state::bad_checksum;
        } else {
            out[s].state = de_lfn_state::open;
        }
    }
    // Pieces no short entry claimed: open when only pieces follow them to the end of the bytes
    // (their short entry lies further on), otherwise orphans out of sequence.
    bool reachesEnd = true;
    for (size_t i = count; i-- > 0;) {
        if (out[i].kind == DE_ENTRY_LONG && !out[i].hasShortEntry && out[i].state == de_lfn_state::open) {
            if (!reachesEnd) out[i].state = de_lfn_state::bad_sequence;
        } else {
            reachesEnd = false;
        }
    }
    return out;
}
