// The keyboard layout file "keyboard.kbd": little-endian, a 4-byte header (the number of layouts in
// its first two bytes), one 1816-byte record a layout, then the dead-key tables the records point
// to. The file comes from outside the program, so it is checked as a whole before any layout is
// used: every record and every dead-key table must lie inside the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::size_t GrKbdHeaderBytes = 4;
constexpr std::size_t GrKbdRecordBytes = 1816;
constexpr std::size_t GrKbdNameUnits = 8;
constexpr std::size_t GrKbdKeyEntryBytes = 14;
constexpr int GrKbdKeys = 128;
constexpr std::size_t GrKbdDeadCountOffset = 1808;
constexpr std::size_t GrKbdDeadOffsetOffset = 1812;
constexpr std::size_t GrKbdDeadHeaderBytes = 12;
constexpr std::size_t GrKbdPairBytes = 4;
// A layout points to at most this many dead-key tables.
constexpr uint32_t GrKbdMaxDeadTables = 127;
// The smallest file that holds one layout.
constexpr std::size_t GrKbdMinFileBytes = GrKbdHeaderBytes + GrKbdRecordBytes;

// Fields of a key entry, by byte offset inside the entry.
enum GrKbdKeyField : std::size_t {
    GrKbdKeySym = 0,        // the key's symbol
    GrKbdPlain = 2,         // character without Shift
    GrKbdShifted = 4,       // character with Shift
    GrKbdFlags = 6,         // bit 0: Caps Lock acts as Shift; bit 2: keypad key
    GrKbdAltGr = 8,         // with AltGr; a keypad key's character with Num Lock
    GrKbdAltGrShifted = 10, // with AltGr and Shift; a keypad key's symbol with Num Lock
    GrKbdAltGrFlags = 12,   // bit 0: Caps Lock acts as Shift on the AltGr characters
};
constexpr uint8_t GrKbdCapsFlag = 0x1;
constexpr uint8_t GrKbdKeypadFlag = 0x4;

// Where one layout's pieces lie inside the file.
struct GrKbdLayoutSpan {
    std::size_t record = 0;              // offset of the 1816-byte record
    std::vector<std::size_t> deadTables; // offsets of its dead-key tables
};

// Checks the whole file and finds every layout's record and dead-key tables. False, with the
// reason in `why`, when the file is shorter than one layout, holds no layout, or has a record, a
// table or a pair list outside the file, a table whose stated size does not hold its pairs, or more
// than GrKbdMaxDeadTables tables in a layout.
bool GrCheckKeyboardFile(const uint8_t* data, std::size_t size, std::vector<GrKbdLayoutSpan>& layouts,
                         std::string& why);
