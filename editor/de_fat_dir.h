// FAT directory entries as the directory view reads them: the kind of each 32-byte entry, the
// pieces of long names and their checksums and sequence numbers. Everything reads only the bytes
// it is given, entry by entry through the byte-order helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr uint32_t DE_DIR_ENTRY_SIZE = 32;
constexpr uint32_t DE_LFN_UNITS = 13;           // UTF-16 units in one long-name entry
constexpr uint32_t DE_LFN_MAX_NAME = 255;       // the longest name a chain may carry
constexpr uint8_t DE_LFN_LAST_PIECE = 0x40;     // flag of the sequence number of the name's last piece
constexpr uint8_t DE_ENTRY_DELETED = 0xE5;

// Entry kinds: how a row of the directory view reads its entry.
enum : int32_t { DE_ENTRY_SHORT = 0, DE_ENTRY_LONG = 1, DE_ENTRY_LABEL = 2 };

// 0x0F is always a long-name part; otherwise the volume bit makes a label.
int32_t de_entry_kind(uint8_t attributes);

// The checksum a long-name entry carries for the 11 name bytes of its short entry (rotate right
// by one, then add, in 8 bits).
uint8_t de_short_name_checksum(const uint8_t* name11);

// The 13 UTF-16 units of a long-name entry, up to the first NUL.
std::u16string de_lfn_piece(const uint8_t* entry);
// The 26 name bytes of a long-name entry for a piece of at most 13 units: the units, a 0x0000
// after them when there are fewer than 13, and 0xFFFF in every unit after that. False (out
// untouched) for a longer piece: nothing is cut silently.
bool de_lfn_encode(std::u16string_view piece, uint8_t out[26]);

// What the directory's entries say about their long names. A chain is read backwards from a
// short entry (pieces numbered 1, 2, ... upwards, the last one flagged 0x40) and must carry the
// short entry's checksum in every piece.
enum class de_lfn_state : uint8_t {
    none,           // not a long-name piece and no long name
    ok,             // piece (or short entry) of a complete, consistent chain
    bad_checksum,   // the piece's checksum is not that of the short entry it belongs to
    bad_sequence,   // the piece's number is out of order, or the chain ends without its last piece
    too_long,       // the chain claims more than 255 characters
    open,           // the chain runs past the bytes given (starts or ends in another sector)
    deleted,        // a deleted entry (never checked)
};

struct de_dir_entry_info {
    int32_t kind = DE_ENTRY_SHORT;
    de_lfn_state state = de_lfn_state::none;
    // Short entries: the long name assembled from the chain before it (empty without one).
    std::u16string longName;
    // Long-name pieces: the checksum of the short entry that ends the chain, when it lies inside
    // the bytes given.
    bool hasShortEntry = false;
    uint8_t expectedChecksum = 0;
};

// Reads every whole 32-byte entry of the bytes given (a sector, or a directory's sectors in a
// row). Stops at the end marker (first byte 0) only in the sense that such entries are short
// entries with no name; nothing is read past `length`.
std::vector<de_dir_entry_info> de_analyse_directory(const uint8_t* bytes, size_t length);
