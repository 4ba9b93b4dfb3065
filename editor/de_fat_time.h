// FAT dates and times (16-bit words of directory entries) as the directory view shows and takes
// them: shown through the editor's calendar and its short date and medium time formats, typed
// text parsed back through the same formats. One function per direction and kind, so the field's
// check and its conversion are the same code.
#pragma once

#include <cstdint>
#include <optional>

#include "toolkit/FXWString.h"

struct de_fat_date {
    int32_t year = 1980, month = 1, day = 1;
};
struct de_fat_time {
    int32_t hour = 0, minute = 0, second = 0;
};

// year = (d >> 9) + 1980, month = (d >> 5) & 15, day = d & 31.
de_fat_date de_unpack_fat_date(uint16_t word);
// None for a year of 2100 or later, or a month or day outside 1..12 / 1..31; years before 1980
// count as 1980.
std::optional<uint16_t> de_pack_fat_date(const de_fat_date& date);
// hour = t >> 11, minute = (t >> 5) & 63, second = (t & 31) x 2.
de_fat_time de_unpack_fat_time(uint16_t word);
// None for a time outside 0..23:0..59:0..59; seconds are kept in steps of two.
std::optional<uint16_t> de_pack_fat_time(const de_fat_time& time);

// The text a date or time field shows (empty before de_init made the formats). A date the
// calendar refuses (month 0, day 31 of February) is shown as 1 January 1980; such a time as
// 00:00:00.
FXWString de_format_fat_date(uint16_t word);
FXWString de_format_fat_time(uint16_t word);
// The typed text as a word; none when the format cannot read it or the value does not fit.
std::optional<uint16_t> de_parse_fat_date(const FXWString& text);
std::optional<uint16_t> de_parse_fat_time(const FXWString& text);
