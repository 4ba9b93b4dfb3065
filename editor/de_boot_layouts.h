// The rows of the boot-sector views (FAT12/16, FAT32, FAT32 information sector, NTFS): for each
// row its label and the fields it holds, each bound to an offset and a width of the sector. The
// views build their forms from these tables, and the tests read the same tables against what the
// file-system tools report.
#pragma once

#include <cstdint>
#include <span>

// Field kinds of the boot-sector rows.
enum class de_part_kind : uint8_t {
    byte_dec, byte_hex, word_dec, word_hex, dword_dec, dword_hex, qword_dec,
    text,      // `width` bytes decoded through the editor's encoding
    dash,      // the plain separator label "-" (no bytes)
    dot,       // the plain separator label "." (no bytes)
};

struct de_part {
    de_part_kind kind;
    uint32_t offset = 0;
    uint32_t width = 0; // bytes covered; 0 for separators
};

// A row: its catalogue label and up to seven parts (fields and separators) in display order.
struct de_row {
    int label;
    uint8_t count;
    de_part parts[7];
};

std::span<const de_row> de_fat16_rows();
std::span<const de_row> de_fat32_rows();
std::span<const de_row> de_fs32_rows();
std::span<const de_row> de_ntfs_rows();

// Bytes a part covers in the sector for its kind (1, 2, 4, 8 or the text's length; 0 for
// separators).
uint32_t de_part_width(const de_part& part);
