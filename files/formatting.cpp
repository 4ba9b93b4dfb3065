/*
 * Turns sizes, numbers and percentages into text in the user's locale, and volume label bytes into
 * Unicode. init_number_formats fills the shared ICU formats and the label code-page names; until
 * then the formats are null and number texts come out empty, while choosing a unit already works.
 * format_size picks a unit, then a digit count, then one of the fraction formats. Labels take
 * another path: label_utf8_of_kind maps a file system type to a converter chosen once under a
 * mutex, and label_from_bytes decodes with a private clone of it.
 */
#include "files/formatting.h"

#include "files/catalogue.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include <unicode/ucnv.h>

#include "files/shared_converter.h"

namespace {

// Catalogue entries that name the label code pages (8-bit texts).
constexpr int FAT_LABEL_CODEPAGE_TEXT = 296;
constexpr int EXT_LABEL_CODEPAGE_TEXT = 298;

constexpr int UNIT_COUNT = 5;
constexpr int FRACTION_FORMATS = 4;

constexpr double power_of_1024(int unit) {
    double d = 1;
    for (int i = 0; i < unit; ++i)
        d *= 1024;
    return d;
}

// Plain constants rather than tables filled at start: sizes can be chosen before the formats exist.
constexpr double unit_divisors[UNIT_COUNT] = {power_of_1024(0), power_of_1024(1), power_of_1024(2),
                                              power_of_1024(3), power_of_1024(4)};
constexpr const char16_t* unit_suffixes[UNIT_COUNT] = {u" bytes", u" KB", u" MB", u" GB", u" TB"};

struct shared_formats {
    std::unique_ptr<icu::NumberFormat> number;
    std::unique_ptr<icu::NumberFormat> percent;
    std::unique_ptr<icu::NumberFormat> fraction[FRACTION_FORMATS];
};
shared_formats formats;

// Which shared converter serves each kind of label, chosen on first use; the converters themselves
// belong to the converter registry. A failed choice is not retried until the formats are made anew.
enum converter_kind { DEFAULT_CONVERTER, FAT_CONVERTER, EXT_CONVERTER, CONVERTER_KINDS };
struct label_converter {
    UConverter* converter = nullptr;
    bool tried = false;
};
label_converter converters[CONVERTER_KINDS];
std::mutex converters_mutex;

// Null means the built-in default. The pointers are kept as the catalogue gave them, without
// copying the text, so that text has to outlive them.
const char* fat_label_name = nullptr;
const char* ext_label_name = nullptr;

// The catalogue's code-page name, or null when the catalogue has none.
const char* catalogue_codepage(int text) {
    const char* name = message_text_narrow(text);
    return name && *name ? name : nullptr;
}

UConverter* open_label_converter(const char* name, const char* fallback) {
    UConverter* converter = shared_converter(name);
    // Pointers are compared, not texts: when the name already is the fallback pointer, a second
    // try would only repeat the failure.
    if (!converter && name != fallback) {
        std::fprintf(stderr, "code page \"%s\" of volume labels cannot be opened; using \"%s\"\n", name,
                     fallback);
        converter = shared_converter(fallback);
    }
    return converter;
}

UConverter* converter_of(converter_kind kind) {
    std::lock_guard<std::mutex> lock(converters_mutex);
    label_converter& slot = converters[kind];
    if (!slot.tried) {
        // Marked before opening, so a null result is remembered too. The lock is held throughout,
        // so threads arriving together on first use get the same converter.
        slot.tried = true;
        switch (kind) {
        case FAT_CONVERTER:
            slot.converter = open_label_converter(fat_label_codepage(), DEFAULT_FAT_LABEL_CODEPAGE);
            break;
        case EXT_CONVERTER:
            slot.converter = open_label_converter(ext_label_codepage(), DEFAULT_EXT_LABEL_CODEPAGE);
            break;
        default:
            slot.converter = shared_converter(nullptr);
            break;
        }
    }
    return slot.converter;
}

std::unique_ptr<icu::NumberFormat> made(icu::NumberFormat* format, UErrorCode status) {
    std::unique_ptr<icu::NumberFormat> owned(format);
    if (U_FAILURE(status)) owned.reset();
    return owned;
}

bool valid_unit(int unit) {
    return unit >= 0 && unit < UNIT_COUNT;
}

} // namespace

bool init_number_formats() {
    // Clears the remembered converters too; without that, converter_of would keep serving the code
    // page chosen earlier after the names below change.
    free_number_formats();

    // LC_ALL includes LC_NUMERIC, so this must come before the call that puts "C" back.
    std::setlocale(LC_ALL, "");
    // Everything the user reads is formatted by ICU in the user's locale; the C library keeps the
    // '.' of "C" so that number parsing of files and arguments means the same on every machine.
    std::setlocale(LC_NUMERIC, "C");

    bool complete = true;
    UErrorCode status = U_ZERO_ERROR;
    formats.number = made(icu::NumberFormat::createInstance(status), status);
    // ICU calls return at once when handed a failed status, so one failure left standing would
    // stop the next format from being made.
    status = U_ZERO_ERROR;
    formats.percent = made(icu::NumberFormat::createPercentInstance(status), status);
    complete = formats.number && formats.percent;
    // The index is the largest number of decimals. No minimum is set, so 1.5 through fraction[3]
    // stays 1.5 and is not padded with zeros.
    for (int i = 0; i < FRACTION_FORMATS; ++i) {
        status = U_ZERO_ERROR;
        formats.fraction[i] = made(icu::NumberFormat::createInstance(status), status);
        if (formats.fraction[i])
            formats.fraction[i]->setMaximumFractionDigits(i);
        else
            complete = false;
    }

    // Read at every start, so a catalogue loaded later is still honoured; an entry the catalogue
    // lacks leaves the default of that kind.
    fat_label_name = catalogue_codepage(FAT_LABEL_CODEPAGE_TEXT);
    ext_label_name = catalogue_codepage(EXT_LABEL_CODEPAGE_TEXT);
    return complete;
}

// Pointers obtained earlier from default_number_format and its siblings dangle after this. The
// converter slots are emptied without closing anything.
void free_number_formats() {
    formats.number.reset();
    formats.percent.reset();
    for (auto& f : formats.fraction)
        f.reset();
    std::lock_guard<std::mutex> lock(converters_mutex);
    for (auto& slot : converters)
        slot = label_converter();
}

const icu::NumberFormat* default_number_format() {
    return formats.number.get();
}

const icu::NumberFormat* percent_number_format() {
    return formats.percent.get();
}

const icu::NumberFormat* fraction_number_format(int digits) {
    if (digits < 0 || digits >= FRACTION_FORMATS) return nullptr;
    return formats.fraction[digits].get();
}

double size_unit_divisor(int unit) {
    return valid_unit(unit) ? unit_divisors[unit] : 0;
}

// With 999 rather than 1023, 1000 bytes already moves on to KB and shows as 0.977, which keeps the
// whole part to three digits below TB.
double size_unit_threshold(int unit) {
    return valid_unit(unit) ? 999 * unit_divisors[unit] : 0;
}

const char16_t* size_unit_suffix(int unit) {
    return valid_unit(unit) ? unit_suffixes[unit] : u"";
}

const char* fat_label_codepage() {
    return fat_label_name ? fat_label_name : DEFAULT_FAT_LABEL_CODEPAGE;
}

const char* ext_label_codepage() {
    return ext_label_name ? ext_label_name : DEFAULT_EXT_LABEL_CODEPAGE;
}

UConverter* fat_label_converter() {
    return converter_of(FAT_CONVERTER);
}

UConverter* ext_label_converter() {
    return converter_of(EXT_CONVERTER);
}

UConverter* default_label_converter() {
    return converter_of(DEFAULT_CONVERTER);
}

icu::UnicodeString label_from_bytes(const char* bytes, int32_t length, UConverter* converter) {
    icu::UnicodeString out;
    if (!converter || length <= 0) return out;
    // Decoding changes a converter's state, and this one is shared, so the work is done on a clone
    // that is closed below.
    UErrorCode status = U_ZERO_ERROR;
#if U_ICU_VERSION_MAJOR_NUM >= 71
    UConverter* own = ucnv_clone(converter, &status);
#else
    UConverter* own = ucnv_safeClone(converter, nullptr, nullptr, &status);
#endif
    if (U_FAILURE(status) || !own) return out;
    // A byte gives at most two UTF-16 units, a substitution included.
    std::vector<UChar> units(size_t(length) * 2 + 4);
    UChar* target = units.data();
    const char* source = bytes;
    // Not flushed: the bytes of a character cut short stay pending rather than turning into a
    // substitute.
    ucnv_toUnicode(own, &target, units.data() + units.size(), &source, bytes + length, nullptr, false, &status);
    const int32_t pending = U_SUCCESS(status) ? ucnv_toUCountPending(own, &status) : 0;
    ucnv_close(own);
    if (U_FAILURE(status)) return out;
    out.setTo(units.data(), int32_t(target - units.data()));
    // Bytes left over mean a label cut inside a character, and an ellipsis marks the cut. With
    // UTF-8, the bytes 41 C3 give "A" and then U+2026.
    if (pending > 0) out.append(char16_t(0x2026));
    return out;
}

std::string label_utf8_of_kind(const std::string& bytes, const std::string& type) {
    const bool fat = type == "vfat" || type == "msdos";
    const bool ext = type == "ext2" || type == "ext3" || type == "ext4" || type == "ext4dev" || type == "jbd";
    if (!fat && !ext) return bytes;
    const std::string text = bytes.substr(0, bytes.find('\0'));
    std::string out;
    label_from_bytes(text.data(), int32_t(std::min<size_t>(text.size(), 1024)),
                     fat ? fat_label_converter() : ext_label_converter())
        .toUTF8String(out);
    // When nothing could be decoded from a label that is not empty, for instance with no
    // converter, its raw bytes up to the NUL are returned so that the label is not lost.
    return out.empty() && !text.empty() ? text : out;
}

FXWString format_number(double value, const icu::NumberFormat* format) {
    FXWString text;
    if (format) format->format(value, text);
    return text;
}

FXWString format_number(double value) {
    return format_number(value, default_number_format());
}

FXWString format_percent(double value) {
    return format_number(value, percent_number_format());
}

int size_unit_for(double value, int minimum_unit) {
    int unit = SIZE_TB;
    // Takes the first unit whose limit holds the value: 1,000,000 is above 999 bytes but within
    // 999 KB (1,022,976), so KB. Anything past 999 GB stays at TB.
    for (int u = SIZE_BYTES; u < SIZE_TB; ++u) {
        if (value <= size_unit_threshold(u)) {
            unit = u;
            break;
        }
    }
    if (minimum_unit > unit) unit = minimum_unit > SIZE_TB ? SIZE_TB : minimum_unit;
    return unit;
}

int size_fraction_digits(double value, int unit, int maximum) {
    if (!valid_unit(unit)) unit = size_unit_for(value, SIZE_BYTES);
    double v = value / unit_divisors[unit];
    // Keeps about four significant digits: 1,000,000 bytes in KB is 976.56, so one decimal,
    // rounded to 976.6.
    int digits = v >= 1000 ? 0 : v >= 100 ? 1 : v >= 10 ? 2 : 3;
    return digits < maximum ? digits : (maximum < 0 ? 0 : maximum);
}

FXWString format_size(double value, int unit, int digits) {
    if (!valid_unit(unit)) unit = size_unit_for(value, SIZE_BYTES);
    // A digit count out of range, such as -1, asks for the automatic one.
    if (digits < 0 || digits >= FRACTION_FORMATS)
        digits = size_fraction_digits(value, unit, FRACTION_FORMATS - 1);
    FXWString text = format_number(value / unit_divisors[unit], fraction_number_format(digits));
    text.append(unit_suffixes[unit], -1);
    return text;
}
