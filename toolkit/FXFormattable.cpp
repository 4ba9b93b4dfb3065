/*
 * Builds message arguments from nullable text and unsigned numbers, with unsigned long delegating
 * to the 64-bit constructor.
 */
#include "toolkit/FXFormattable.h"

#include <cstdint>

FXFormattable::FXFormattable(const UChar* text) : icu::Formattable(icu::UnicodeString(text ? text : u"")) {}

FXFormattable::FXFormattable(unsigned long value) : FXFormattable(static_cast<unsigned long long>(value)) {}

FXFormattable::FXFormattable(unsigned long long value) {
    // INT64_MAX itself stays an integer; one more, 2^63, becomes a real, whose 53-bit precision
    // may round larger values.
    if (value <= uint64_t(INT64_MAX))
        setInt64(int64_t(value));
    else
        setDouble(double(value));
}
