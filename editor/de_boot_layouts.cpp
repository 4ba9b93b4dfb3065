/*
 * Describes four boot-sector layouts as constant tables, with no reading or parsing of a disk. The
 * helpers field, text and one build the rows at compile time; field derives the width from the
 * kind, so an entry gives just kind and offset. The four accessors hand the tables out as spans
 * over static storage, which stay valid for the whole run and need no freeing.
 */
#include "editor/de_boot_layouts.h"

namespace {

using K = de_part_kind;

// The width follows from the kind: word_hex at 510 covers bytes 510 and 511. K::text, K::dash and
// K::dot fall to the default and get width 0, so a text part must be built with text, which takes
// its length.
constexpr de_part field(K kind, uint32_t offset) {
    uint32_t width = 0;
    switch (kind) {
    case K::byte_dec:
    case K::byte_hex: width = 1; break;
    case K::word_dec:
    case K::word_hex: width = 2; break;
    case K::dword_dec:
    case K::dword_hex: width = 4; break;
    case K::qword_dec: width = 8; break;
    default: break;
    }
    return {kind, offset, width};
}
constexpr de_part text(uint32_t offset, uint32_t width) {
    return {K::text, offset, width};
}
constexpr de_part DASH{K::dash, 0, 0};
constexpr de_part DOT{K::dot, 0, 0};

// Just parts[0] is given; the other six are value-initialised, which reads as byte_dec with width
// 0. Code that walks a row must therefore stop at count, not at an empty-looking kind.
constexpr de_row one(int label, de_part p) {
    return {label, 1, {p}};
}

// Rows up to offset 32 are the same in both FAT boot sectors but for three labels.
#define FAT_COMMON_ROWS(RESERVED, ROOT, PER_FAT)                                                                      \
    one(994, text(3, 8)), one(1308, field(K::word_dec, 11)), one(1303, field(K::byte_dec, 13)),                       \
        one(RESERVED, field(K::word_dec, 14)), one(449, field(K::byte_dec, 16)), one(ROOT, field(K::word_dec, 17)),   \
        one(1412, field(K::word_dec, 19)), one(900, field(K::byte_hex, 21)), one(PER_FAT, field(K::word_dec, 22)),    \
        one(1304, field(K::word_dec, 24)), one(984, field(K::word_dec, 26)), one(757, field(K::dword_dec, 28)),       \
        one(38, field(K::dword_dec, 32))

// Serial number bytes 78 56 34 12 from offset 39, read as little-endian words, show as 1234-5678.
constexpr de_row FAT16[] = {
    FAT_COMMON_ROWS(1258, 1264, 451),
    one(750, field(K::byte_hex, 36)),
    one(1253, field(K::byte_hex, 37)),
    one(443, field(K::byte_hex, 38)),
    // The serial number, high word first.
    {1315, 3, {field(K::word_hex, 41), DASH, field(K::word_hex, 39)}},
    one(1492, text(43, 11)),
    one(513, text(54, 8)),
    one(42, field(K::word_hex, 510)),
};

// From offset 64 on, the FAT16 rows of offsets 36 to 54 come again 28 bytes higher with the same
// labels, for example 43 to 71 for the 11-byte text. Label 451 names the word at 22 in FAT16 but
// the dword at 36 here.
constexpr de_row FAT32[] = {
    FAT_COMMON_ROWS(1256, 1266, 446),
    one(451, field(K::dword_dec, 36)),
    one(5, field(K::byte_dec, 40)),
    // The version as major.minor from bytes 42 and 41; byte 43 has a row of its own.
    {517, 3, {field(K::byte_dec, 42), DOT, field(K::byte_dec, 41)}},
    one(1253, field(K::byte_hex, 43)),
    one(495, field(K::dword_dec, 44)),
    one(490, field(K::word_dec, 48)),
    one(34, field(K::word_dec, 50)),
    one(750, field(K::byte_hex, 64)),
    one(1253, field(K::byte_hex, 65)),
    one(443, field(K::byte_hex, 66)),
    {1315, 3, {field(K::word_hex, 69), DASH, field(K::word_hex, 67)}},
    one(1492, text(71, 11)),
    one(513, text(82, 8)),
    one(42, field(K::word_hex, 510)),
};

constexpr de_row FS32[] = {
    one(510, field(K::dword_hex, 0)),
    one(511, field(K::dword_hex, 484)),
    one(503, field(K::dword_dec, 488)),
    one(979, field(K::dword_dec, 492)),
    one(42, field(K::word_hex, 510)),
};

// The serial number row uses all seven parts a de_row can hold. Bytes 88 77 66 55 44 33 22 11 from
// offset 72, read as little-endian words, come out as 1122-3344-5566-7788.
constexpr de_row NTFS[] = {
    one(513, text(3, 8)),
    one(1308, field(K::word_dec, 11)),
    one(1303, field(K::byte_dec, 13)),
    one(1257, field(K::word_dec, 14)),
    one(450, field(K::byte_dec, 16)),
    one(1265, field(K::word_dec, 17)),
    one(39, field(K::word_dec, 19)),
    one(900, field(K::byte_hex, 21)),
    one(452, field(K::word_dec, 22)),
    one(1304, field(K::word_dec, 24)),
    one(984, field(K::word_dec, 26)),
    one(757, field(K::dword_dec, 28)),
    one(39, field(K::dword_dec, 32)),
    one(750, field(K::byte_hex, 36)),
    one(1254, field(K::byte_hex, 37)),
    one(1255, field(K::word_hex, 38)),
    one(38, field(K::qword_dec, 40)),
    one(928, field(K::qword_dec, 48)),
    one(927, field(K::qword_dec, 56)),
    one(929, field(K::dword_hex, 64)),
    one(770, field(K::dword_hex, 68)),
    // The serial number, highest word first.
    {1315, 7, {field(K::word_hex, 78), DASH, field(K::word_hex, 76), DASH, field(K::word_hex, 74), DASH,
               field(K::word_hex, 72)}},
    one(42, field(K::word_hex, 510)),
};

#undef FAT_COMMON_ROWS

} // namespace

std::span<const de_row> de_fat16_rows() {
    return FAT16;
}
std::span<const de_row> de_fat32_rows() {
    return FAT32;
}
std::span<const de_row> de_fs32_rows() {
    return FS32;
}
std::span<const de_row> de_ntfs_rows() {
    return NTFS;
}

uint32_t de_part_width(const de_part& part) {
    return part.width;
}
