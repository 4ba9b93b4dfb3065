// The volume label: kept in a label entry of the root directory and, where the boot sector has the
// extended fields, in the boot sector's label field.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "files/byte_order.h"
#include "fsengine/fat/fat_messages.h"
#include "fsengine/fat/fat_processor.h"

namespace resizer {

namespace {

bool IsLabelEntry(const uint8_t* entry) {
    return entry[0] != 0 && entry[0] != ENTRY_DELETED && (entry[11] & 0x3F) != ATTR_LONG_NAME &&
           (entry[11] & ATTR_LABEL);
}

} // namespace

void FATProcessor::SetLabel(const fs_parameters& params) {
    if (!params.label_given) return;
    // The walk finds the root's label entries and counts the entries in use.
    // A label FAT tools would refuse is refused before the volume is even read; the walk then reads
    // the old label, which the new one replaces.
    SetGivenLabel(params.label);
    Examine(true, false, nullptr);
    SetGivenLabel(params.label);
    // Once the label is being written it is written whole: a half-written root is worse than either.
    DetachCancel();
    WriteLabel();
}

void FATProcessor::SetLabelText(const uint8_t* text) {
    for (uint32_t i = 0; i < LABEL_BYTES; ++i)
        label[i] = text[i] ? text[i] : ' ';
    // 0xE5 in the first byte would read as a deleted entry; FAT keeps such a name with 0x05.
    if (label[0] == ENTRY_DELETED) label[0] = ENTRY_E5_STORED;
    std::memset(label + LABEL_BYTES, 0, sizeof label - LABEL_BYTES);
}

void FATProcessor::SetGivenLabel(const uint8_t* text) {
    const size_t given = strnlen(reinterpret_cast<const char*>(text), 64);
    size_t length = given;
    while (length > 0 && text[length - 1] == ' ')
        --length;
    if (length > LABEL_BYTES) throw Error(FAT_MSG_LABEL_TOO_LONG);
    if (length > 0 && text[0] == ' ') throw Error(FAT_MSG_LABEL_LEADING_SPACE);
    uint8_t stored[LABEL_BYTES];
    for (size_t i = 0; i < LABEL_BYTES; ++i) {
        const uint8_t c = i < length ? text[i] : ' ';
        // Bytes from 0x80 on are characters of the caller's OEM code page and stay as given.
        if (c < 0x20 || c == 0x7F) throw Error(FAT_MSG_LABEL_CONTROL);
        if (coded_message refusal = FatLabelForbidden(char(c))) throw Error(refusal);
        // Windows and the FAT tools keep labels in capitals.
        stored[i] = c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c;
    }
    SetLabelText(stored);
}

void FATProcessor::PutBootLabel(uint8_t* sector) const {
    if (!has_label_field) return;
    uint8_t* field = sector + extended_bpb + 5;
    // A volume without a label says so in its boot sector the way FAT tools expect to read it.
    if (IsBlankLabel()) {
        std::memcpy(field, "NO NAME    ", LABEL_BYTES);
        return;
    }
    std::memcpy(field, label, LABEL_BYTES);
    // The boot sector's field is no directory entry: it keeps the name's own first byte.
    if (field[0] == ENTRY_E5_STORED) field[0] = ENTRY_DELETED;
}

void FATProcessor::DosDateTime(uint16_t& date, uint16_t& time) {
    const std::time_t stamp = std::time_t(CreationTime());
    std::tm local{};
    localtime_r(&stamp, &local);
    const int year = std::max(local.tm_year + 1900, 1980);
    date = uint16_t(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    time = uint16_t((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

bool FATProcessor::IsBlankLabel() const {
    for (uint32_t i = 0; i < LABEL_BYTES; ++i)
        if (label[i] != ' ') return false;
    return true;
}

bool FATProcessor::PlaceLabelEntry(uint8_t* image, uint32_t entries) {
    const bool blank = IsBlankLabel();

    int64_t label_slot = -1, end_slot = -1, deleted_slot = -1;
    for (uint32_t i = 0; i < entries; ++i) {
        uint8_t* entry = image + uint64_t(i) * DIR_ENTRY_BYTES;
        if (entry[0] == 0) {
            end_slot = i;
            break;
        }
        if (entry[0] == ENTRY_DELETED) {
            if (deleted_slot < 0) deleted_slot = i;
            continue;
        }
        if (!IsLabelEntry(entry)) continue;
        if (label_slot < 0)
            label_slot = i;
        else
            entry[0] = ENTRY_DELETED; // one label entry is enough
    }
    if (blank) {
        if (label_slot >= 0) image[uint64_t(label_slot) * DIR_ENTRY_BYTES] = ENTRY_DELETED;
        return true;
    }
    // An existing label entry is rewritten where it stands; otherwise the end of the directory is
    // preferred to a deleted entry, which may follow long-name entries a careless tool left behind.
    int64_t slot = label_slot >= 0 ? label_slot : end_slot >= 0 ? end_slot : deleted_slot;
    if (slot < 0) return false;
    uint8_t* entry = image + uint64_t(slot) * DIR_ENTRY_BYTES;
    if (slot == end_slot && uint64_t(slot) + 1 < entries) entry[DIR_ENTRY_BYTES] = 0; // the end moves on
    std::memset(entry, 0, DIR_ENTRY_BYTES);
    std::memcpy(entry, label, LABEL_BYTES);
    entry[11] = ATTR_LABEL;
    uint16_t date = 0, time = 0;
    DosDateTime(date, time);
    put_le16(entry + 14, time);
    put_le16(entry + 16, date);
    put_le16(entry + 18, date);
    put_le16(entry + 22, time);
    put_le16(entry + 24, date);
    return true;
}

} // namespace resizer
