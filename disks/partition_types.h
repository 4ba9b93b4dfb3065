// Partition-type bytes: the classes the partition model and the table writer test, and the names
// shown for each type.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr bool is_extended_type(uint8_t t) {
    return t == 0x05 || t == 0x0F;
}
// FAT12/FAT16 in their CHS forms.
constexpr bool is_fat16_basic_type(uint8_t t) {
    return t == 0x01 || t == 0x04 || t == 0x06;
}
constexpr bool is_fat16_type(uint8_t t) {
    return is_fat16_basic_type(t) || t == 0x0E;
}
constexpr bool is_fat32_type(uint8_t t) {
    return t == 0x0B || t == 0x0C;
}
// Types DOS gives a drive letter.
constexpr bool is_dos_visible_type(uint8_t t) {
    return is_fat16_type(t) || is_fat32_type(t);
}
constexpr bool is_dos_or_ntfs_type(uint8_t t) {
    return is_fat16_basic_type(t) || t == 0x07;
}
constexpr bool is_dos_visible_or_ntfs_type(uint8_t t) {
    return is_dos_visible_type(t) || t == 0x07;
}
// Types whose partitions are reached by LBA only.
constexpr bool is_lba_type(uint8_t t) {
    return t == 0x0C || t == 0x0E || t == 0x0F;
}
constexpr bool types_compatible(uint8_t a, uint8_t b) {
    return a == b || (is_fat16_type(a) && is_fat16_type(b)) || (is_fat32_type(a) && is_fat32_type(b));
}
// A type that can be hidden by setting bit 4 (0x10) of its byte.
constexpr bool is_hideable_type(uint8_t t) {
    return is_dos_visible_or_ntfs_type(t);
}

// The name of a type byte, or null for a type without one.
const char* partition_type_name(uint8_t type);
// The rows of the name table, for checks.
size_t partition_type_name_count();
