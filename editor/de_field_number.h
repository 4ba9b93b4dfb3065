// The numbers of the structure views' fields: how a typed text becomes a value and how a value is
// shown. Every numeric field, and every check of a typed number (the partition-type field's live
// name lookup included), goes through this one parser, so what is accepted is exactly what is
// stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Display and limits of one numeric field kind.
struct de_number_format {
    uint8_t width = 1;      // bytes in the sector (1, 2, 4 or 8)
    bool hex = false;       // shown as "0%llXh"
    uint64_t maxValue = 0;  // 0: any 64-bit value
    uint64_t minValue = 0;
};

// Formats of the field kinds: byte, word, dword, qword, each decimal or hexadecimal.
de_number_format de_format_of_width(uint8_t width, bool hex);

// The typed text as a number: blanks around it are allowed; a last "h"/"H" or a leading "0x"/"0X"
// selects base 16, otherwise base 10. None when the text is not a number of that base, when the
// value does not fit in 64 bits (no wrap-around), or when it lies outside the format's limits.
std::optional<uint64_t> de_parse_number(std::u16string_view text, const de_number_format& format);
// Without limits: only the syntax and the 64-bit range.
std::optional<uint64_t> de_parse_number(std::u16string_view text);

// "%llu", or "0%llXh" for hexadecimal kinds (0AA55h).
std::u16string de_format_number(uint64_t value, bool hex);
// "0%02xh": the form the partition-type chooser writes into its hexadecimal field (00bh).
std::u16string de_format_type_code(uint8_t code);

// The value of `width` bytes at offset, little-endian; none when the bytes do not all lie inside
// the sector.
std::optional<uint64_t> de_read_le(const uint8_t* sector, uint32_t sectorSize, uint32_t offset, uint32_t width);
// Whether `width` bytes from offset lie inside a sector of that size (computed without overflow).
bool de_fits_in_sector(uint32_t offset, uint32_t width, uint32_t sectorSize);
