// FXFormattable: one argument of ICU message formatting, made from a text or a number.
//
// It adds no data to ICU's Formattable, so an array of them can be handed to MessageFormat::format
// and format_message wherever an array of Formattable is expected.
#pragma once

#include "toolkit/fxtypes.h"

#include <unicode/fmtable.h>
#include <unicode/unistr.h>

class FXFormattable : public icu::Formattable {
public:
    FXFormattable() = default;
    FXFormattable(const icu::Formattable& other) : icu::Formattable(other) {}
    // Texts, FXWString included; a null terminated text is the empty text.
    FXFormattable(const icu::UnicodeString& text) : icu::Formattable(text) {}
    FXFormattable(const UChar* text);
    // Every integer width keeps its exact value (unsigned 64-bit values beyond the signed range
    // become reals); truth values are the numbers 0 and 1, for choice patterns.
    FXFormattable(int value) : icu::Formattable(int32_t(value)) {}
    FXFormattable(unsigned value) : icu::Formattable(int64_t(value)) {}
    FXFormattable(long value) : icu::Formattable(int64_t(value)) {}
    FXFormattable(long long value) : icu::Formattable(int64_t(value)) {}
    FXFormattable(unsigned long value);
    FXFormattable(unsigned long long value);
    FXFormattable(double value) : icu::Formattable(value) {}
    FXFormattable(float value) : icu::Formattable(double(value)) {}
};

static_assert(sizeof(FXFormattable) == sizeof(icu::Formattable),
              "arrays of FXFormattable are passed where ICU expects arrays of Formattable");
