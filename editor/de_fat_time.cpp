#include "editor/de_fat_time.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uchar.h>

#include <memory>

#include "editor/de_init.h"

namespace {

constexpr int32_t FIRST_YEAR = 1980;
constexpr int32_t END_YEAR = 2100;

// The calendar set to the fields; false when it refuses them (lenient interpretation is off).
bool set_calendar(icu::Calendar& calendar, int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                  int32_t second) {
    calendar.clear();
    calendar.set(year, month - 1, day, hour, minute, second);
    UErrorCode status = U_ZERO_ERROR;
    calendar.getTime(status);
    return U_SUCCESS(status);
}

FXWString format_with(icu::DateFormat* format, int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                      int32_t second, int32_t fallbackHour) {
    icu::Calendar* calendar = de_calendar();
    if (!format || !calendar) return FXWString();
    if (!set_calendar(*calendar, year, month, day, hour, minute, second))
        set_calendar(*calendar, FIRST_YEAR, 1, 1, fallbackHour, 0, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate when = calendar->getTime(status);
    icu::UnicodeString text;
    format->format(when, text);
    // ICU's patterns separate with narrow and no-break spaces (12:00:00 AM with U+202F) that the
    // editor's fonts need not have: a plain space reads the same and parses back.
    for (int32_t i = 0; i < text.length(); ++i)
        if (text[i] != u' ' && u_isUWhiteSpace(text[i])) text.setCharAt(i, u' ');
    return FXWString(text);
}

// The typed text read by the format into the editor's calendar; false when unreadable.
bool parse_with(icu::DateFormat* format, const FXWString& text) {
    icu::Calendar* calendar = de_calendar();
    if (!format || !calendar) return false;
    UErrorCode status = U_ZERO_ERROR;
    UDate when = format->parse(text, status);
    if (U_FAILURE(status)) {
        // The text as shown has plain spaces where the pattern may have others.
        icu::UnicodeString spaced(text);
        icu::UnicodeString pattern;
        if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format)) simple->toPattern(pattern);
        for (int32_t i = 0; i < pattern.length(); ++i)
            if (pattern[i] != u' ' && u_isUWhiteSpace(pattern[i])) spaced.findAndReplace(u" ", icu::UnicodeString(pattern[i]));
        status = U_ZERO_ERROR;
        when = format->parse(spaced, status);
    }
    if (U_FAILURE(status)) return false;
    calendar->clear();
    status = U_ZERO_ERROR;
    calendar->setTime(when, status);
    return U_SUCCESS(status);
}

// The editor's short date format with the whole year: a two-digit year would read 2099 back as
// 1999, so a date shown could not be typed back as it stands.
icu::DateFormat* date_format() {
    static icu::DateFormat* source = nullptr;
    static std::unique_ptr<icu::DateFormat> full;
    icu::DateFormat* editor = de_date_format();
    if (editor != source) {
        source = editor;
        full.reset();
        if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(editor)) {
            std::unique_ptr<icu::SimpleDateFormat> copy(simple->clone());
            icu::UnicodeString pattern;
            copy->toPattern(pattern);
            icu::UnicodeString widened;
            for (int32_t i = 0; i < pattern.length();) {
                int32_t run = 1;
                while (i + run < pattern.length() && pattern[i + run] == pattern[i]) ++run;
                // Quoted literals never hold a bare y run in the short patterns ICU ships.
                if (pattern[i] == u'y' && run == 2) widened += u'y';
                else widened.append(pattern, i, run);
                i += run;
            }
            copy->applyPattern(widened);
            full = std::move(copy);
        }
    }
    return full ? full.get() : editor;
}

int32_t field(UCalendarDateFields which) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t v = de_calendar()->get(which, status);
    return U_SUCCESS(status) ? v : -1;
}

} // namespace

de_fat_date de_unpack_fat_date(uint16_t d) {
    return {int32_t(d >> 9) + FIRST_YEAR, int32_t((d >> 5) & 0x0F), int32_t(d & 0x1F)};
}

std::optional<uint16_t> de_pack_fat_date(const de_fat_date& date) {
    if (date.year >= END_YEAR || date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31)
        return std::nullopt;
    const int32_t year = date.year < FIRST_YEAR ? FIRST_YEAR : date.year;
    return uint16_t(((year - FIRST_YEAR) << 9) | (date.month << 5) | date.day);
}

de_fat_time de_unpack_fat_time(uint16_t t) {
    return {int32_t(t >> 11), int32_t((t >> 5) & 0x3F), int32_t(t & 0x1F) * 2};
}

std::optional<uint16_t> de_pack_fat_time(const de_fat_time& time) {
    if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 || time.second > 59)
        return std::nullopt;
    return uint16_t((time.hour << 11) | (time.minute << 5) | (time.second / 2));
}

FXWString de_format_fat_date(uint16_t word) {
    const de_fat_date d = de_unpack_fat_date(word);
    return format_with(date_format(), d.year, d.month, d.day, 12, 0, 0, 12);
}

FXWString de_format_fat_time(uint16_t word) {
    const de_fat_time t = de_unpack_fat_time(word);
    return format_with(de_time_format(), FIRST_YEAR, 1, 1, t.hour, t.minute, t.second, 0);
}

std::optional<uint16_t> de_parse_fat_date(const FXWString& text) {
    if (!parse_with(date_format(), text)) return std::nullopt;
    return de_pack_fat_date({field(UCAL_YEAR), field(UCAL_MONTH) + 1, field(UCAL_DATE)});
}

std::optional<uint16_t> de_parse_fat_time(const FXWString& text) {
    if (!parse_with(de_time_format(), text)) return std::nullopt;
    return de_pack_fat_time({field(UCAL_HOUR_OF_DAY), field(UCAL_MINUTE), field(UCAL_SECOND)});
}
