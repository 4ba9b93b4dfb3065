// User-visible numbers, disk sizes and catalogue messages with placeholders, over ICU's number
// formats and MessageFormat, and the converters for the code pages of volume labels.
//
// The shared formats live from init_number_formats (the application's start) to
// free_number_formats (its end) and carry no lock: they are made and freed on the GUI thread.
// Before they exist, or where ICU could not make one, numbers format as empty texts.
#pragma once

#include "toolkit/FXWString.h"

#include <string>

#include <unicode/fmtable.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

struct UConverter;

// Size units.
constexpr int SIZE_BYTES = 0;
constexpr int SIZE_KB = 1;
constexpr int SIZE_MB = 2;
constexpr int SIZE_GB = 3;
constexpr int SIZE_TB = 4;
// Passed as a unit: choose the unit from the value.
constexpr int SIZE_AUTO = 5;

// Code pages of volume labels when the catalogue names none (or one ICU cannot open): FAT labels
// are written in the DOS code page that the Linux vfat driver also assumes; ext2/ext3 labels are
// UTF-8 like every other Linux text.
constexpr const char* DEFAULT_FAT_LABEL_CODEPAGE = "ibm-437";
constexpr const char* DEFAULT_EXT_LABEL_CODEPAGE = "UTF-8";

// Frees any formats there are, takes the C library's locale from the environment (keeping
// LC_NUMERIC at "C", so that parsing data files with sscanf and strtod keeps its '.' whatever the
// user's language), makes the shared formats for ICU's default locale and takes the label code
// pages from the catalogue. True when every format was made.
bool init_number_formats();
// Deletes the formats and closes the label converters.
void free_number_formats();

// The shared formats, or null.
const icu::NumberFormat* default_number_format();
const icu::NumberFormat* percent_number_format();
// At most digits (0-3) fraction digits, trailing zeros not shown; null outside 0-3.
const icu::NumberFormat* fraction_number_format(int digits);

// 1024^unit and 999 x 1024^unit, for units 0-4 (0 outside).
double size_unit_divisor(int unit);
double size_unit_threshold(int unit);
// " bytes", " KB", " MB", " GB", " TB"; empty outside 0-4.
const char16_t* size_unit_suffix(int unit);

// The code-page names in use for labels: the catalogue's (texts 296 and 298) or the defaults.
const char* fat_label_codepage();
const char* ext_label_codepage();
// Converters for the texts of volume labels, chosen on first use (and again after
// free_number_formats); they belong to the converter registry and stay valid for the run. A name the catalogue gives that ICU cannot open falls back to the default
// code page of that kind. Null only when no converter at all can be opened. A converter keeps
// state while it converts: use it from one thread at a time.
UConverter* fat_label_converter();
UConverter* ext_label_converter();
// ICU's default code page (UTF-8 where that is plain ASCII), for labels of the other kinds.
UConverter* default_label_converter();
// A label's bytes as every view reads them, through `converter` (one of the above; a copy of it is
// used, so any thread may call this): a character the bytes end in the middle of (a tool cut the
// label at its field's length) reads as "…"; empty without a converter.
icu::UnicodeString label_from_bytes(const char* bytes, int32_t length, UConverter* converter);
// A label as libblkid hands its bytes over, in UTF-8, read as the engine reads the kind's labels
// (libblkid's TYPE): a FAT's in its OEM code page, an ext file system's in its code page; the bytes
// as they are for the other kinds, which libblkid gives in UTF-8.
std::string label_utf8_of_kind(const std::string& bytes, const std::string& type);

// The value formatted with the format; empty for a null format.
FXWString format_number(double value, const icu::NumberFormat* format);
FXWString format_number(double value);
FXWString format_percent(double value);

// The smallest unit u (0-3) with value <= 999 x 1024^u, else 4; never below minimum_unit. So
// 1000 bytes already show as 0.977 KB.
int size_unit_for(double value, int minimum_unit);
// 0 when value / 1024^unit >= 1000, 1 when >= 100, 2 when >= 10, else 3; at most maximum.
// SIZE_AUTO (or any unit outside 0-4) chooses the unit with size_unit_for (value, 0).
int size_fraction_digits(double value, int unit, int maximum);
// The value in the unit with the unit's suffix. SIZE_AUTO (or any unit outside 0-4) chooses the
// unit, digits -1 (or any value outside 0-3) chooses the fraction digits.
FXWString format_size(double value, int unit, int digits = -1);

// Fills the pattern's placeholders from the arguments (numbers or texts, any count, nested choice,
// plural and select placeholders included) and appends the result to output. Does nothing when
// status already reports a failure; on a failure (a pattern ICU cannot read) status says so and
// output is left as it was. An empty placeholder ("{}") and a placeholder whose number is not below
// count disappear from the result; a placeholder named by a word reads argument 0.
void format_message(const icu::UnicodeString& pattern, const icu::Formattable* arguments, int32_t count,
                    icu::UnicodeString& output, UErrorCode& status);
// The filled text; empty when the pattern cannot be read.
FXWString format_message(const icu::UnicodeString& pattern, const icu::Formattable* arguments, int32_t count);

// Catalogue text `number` filled with the arguments, in UTF-8, for the texts that travel as the
// engine's narrow messages. Where the catalogue has no such text (a process that never loaded it),
// "message NUMBER" and the arguments' texts, so the text still says which and about what.
std::string catalogue_utf8(int number, const icu::Formattable* arguments = nullptr, int32_t count = 0);
// The same with one text (UTF-8) for placeholder {0}.
std::string catalogue_utf8(int number, const std::string& text);
