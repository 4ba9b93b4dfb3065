// FXWString: the UTF-16 string of every text the user sees, an ICU UnicodeString with the field,
// search, formatting and number helpers the toolkit and the programs on it use.
//
// Positions, lengths and counts are in UTF-16 code units; surrogate pairs get no special treatment.
// "Terminated text" is a NUL-terminated array of UTF-16 units; where a helper takes one, a null
// pointer reads as the empty text. Nothing here throws.
//
// Numbers go through one shared ICU number format of the default locale (digits and grouping as the
// user expects them); printf-style formatting goes through the C library's wide printf, whose
// decimal point stays '.' because the program keeps LC_NUMERIC at "C".
#pragma once

#include "toolkit/fxformatcheck.h"
#include "toolkit/fxtypes.h"

#include <cstdarg>
#include <vector>

#include <unicode/unistr.h>

struct UConverter;

class FXWString : public icu::UnicodeString {
public:
    FXWString() = default;
    FXWString(const FXWString&) = default;
    FXWString(FXWString&&) noexcept = default;
    FXWString(const icu::UnicodeString& other) : icu::UnicodeString(other) {}
    // Copied, not moved: a temporary substring (tempSubString) only aliases its source's
    // units, and a moved alias would dangle once the source goes. Copying shares a long buffer
    // and copies an alias.
    FXWString(icu::UnicodeString&& other) : icu::UnicodeString(static_cast<const icu::UnicodeString&>(other)) {}
    // A terminated text; null gives the empty string.
    FXWString(const UChar* text);
    // The first length units of a text (length < 0: up to its terminator).
    FXWString(const UChar* text, FXint length);
    // Each character of a 32-bit wide text keeps its low 16 bits (the toolkit's constant texts).
    explicit FXWString(const wchar_t* text);
    // 8-bit text in an ICU code page; a null code page means ICU's default one (UTF-8 when that
    // is plain ASCII). A null text, or a code page ICU does not know, gives the empty string.
    FXWString(const char* text, const char* codepage = nullptr);

    FXWString& operator=(const FXWString&) = default;
    FXWString& operator=(FXWString&&) noexcept = default;
    FXWString& operator=(const icu::UnicodeString& other) {
        icu::UnicodeString::operator=(other);
        return *this;
    }

    // The units followed by a 0 unit, kept in the string's own buffer: valid until the string
    // next changes. Never null (an empty string gives an empty text).
    const UChar* text() const;

    // Field n (0 = first) of the string split at the delimiter; empty when there are fewer.
    // The second form also removes every strip unit from the field (menu captions drop '&').
    using icu::UnicodeString::extract;
    FXWString extract(FXint n, UChar delimiter) const;
    FXWString extract(FXint n, UChar delimiter, UChar strip) const;

    // The text before / after the n-th c: n > 0 counts from the start, n < 0 from the end,
    // n = 0 gives the empty string. Fewer occurrences than asked for: before gives the whole string
    // counting from the start and the empty string counting from the end; after the reverse.
    FXWString before(UChar c, FXint n = 1) const;
    FXWString after(UChar c, FXint n = 1) const;

    // First index >= pos holding c (pos clamped to 0..length), or -1.
    FXint findf(UChar c, FXint pos = 0) const;
    // Last index < pos holding c, or -1.
    FXint findb(UChar c, FXint pos = INT32_MAX) const;
    // First index >= pos where the whole terminated substring begins; -1 when there is none or the
    // substring is null or empty. The length argument is accepted for symmetry and not used.
    FXint findf(const UChar* substring, FXint length, FXint pos = 0) const;
    // Last index at which the first n units of the substring (n < 0: all of it) lie wholly before
    // pos; -1 when there is none, the substring is null or empty, or pos is negative.
    FXint findb(const UChar* substring, FXint n, FXint pos = INT32_MAX) const;

    FXWString& prepend(UChar c);
    FXWString& prepend(UChar c, FXint count);
    FXWString& prepend(const FXWString& other);

    // Replaces the contents with the C library's wide printf of a 32-bit format: "%s" takes an
    // 8-bit C string, "%ls" a wchar_t string. The whole output is kept however long it is; output
    // the C library cannot produce (an 8-bit text invalid in the locale) leaves the string empty.
    // A format whose conversions do not match the arguments passed (a wide string for "%s", a
    // 64-bit number for "%d", a missing or extra argument, "%n") is not run: the string is then
    // left empty.
    template <typename... Args> FXWString& format(const wchar_t* pattern, const Args&... arguments) {
        static constexpr fxformat::kind kinds[] = {fxformat::kind_of<Args>()..., {fxformat::NONE, 0}};
        remove();
        if (!fxformat::printf_matches(pattern, kinds, sizeof...(Args))) return *this;
        return formatChecked(pattern, arguments...);
    }
    // The same with a UTF-16 format whose "%s" conversions (with any flags, width or precision)
    // take wchar_t strings, such as the copies fxtowchar makes.
    template <typename... Args> FXWString& formatWide(const UChar* pattern, const Args&... arguments) {
        static constexpr fxformat::kind kinds[] = {fxformat::kind_of<Args>()..., {fxformat::NONE, 0}};
        remove();
        if (!pattern) return *this;
        std::vector<wchar_t> wide = widenedFormat(pattern);
        if (!fxformat::printf_matches(wide.data(), kinds, sizeof...(Args))) return *this;
        return formatChecked(wide.data(), arguments...);
    }

    // strtol / strtoul of the string with white space around it ignored. ok (when given) is TRUE
    // when the whole string was a number that fits; the value is returned in any case. A unit
    // above 127 gives 0 and FALSE.
    FXlong toLong(FXint base = 10, FXbool* ok = nullptr) const;
    FXulong toULong(FXint base = 10, FXbool* ok = nullptr) const;

private:
    // The C library's formatting of a format already checked against its arguments.
    FXWString& formatChecked(const wchar_t* pattern, ...);
    FXWString& vformatChecked(const wchar_t* pattern, va_list arguments);
    // A UTF-16 format as a 32-bit one, with "%s" conversions made "%ls".
    static std::vector<wchar_t> widenedFormat(const UChar* pattern);
};

FXWString operator+(const FXWString& a, const FXWString& b);
FXWString operator+(const FXWString& a, const UChar* b);
FXWString operator+(const UChar* a, const FXWString& b);
FXWString operator+(const FXWString& a, UChar b);
FXWString operator+(UChar a, const FXWString& b);

// Code-unit order. The forms with an FXWString answer -1, 0 or 1, except compare with a terminated
// left side, which like the forms over two terminated texts answers the difference of the first
// differing units (left minus right). n limits the comparison to the first n units (n <= 0:
// nothing is compared and the texts are equal).
FXint compare(const FXWString& a, const FXWString& b);
FXint compare(const FXWString& a, const UChar* b);
FXint compare(const UChar* a, const FXWString& b);
FXint compare(const UChar* a, const UChar* b);
FXint compare(const FXWString& a, const FXWString& b, FXint n);
FXint compare(const FXWString& a, const UChar* b, FXint n);
FXint compare(const UChar* a, const FXWString& b, FXint n);
FXint compare(const UChar* a, const UChar* b, FXint n);
// The same over copies lower-cased in the default locale.
FXint comparecase(const FXWString& a, const FXWString& b);
FXint comparecase(const FXWString& a, const UChar* b);
FXint comparecase(const UChar* a, const FXWString& b);
FXint comparecase(const UChar* a, const UChar* b);
FXint comparecase(const FXWString& a, const FXWString& b, FXint n);
FXint comparecase(const FXWString& a, const UChar* b, FXint n);
FXint comparecase(const UChar* a, const FXWString& b, FXint n);

// A new array (delete[]) of length + 1 wchar_t: each unit zero-extended, then 0; null for an empty
// string. For passing a string's whole text to a "%s" of formatWide.
void fxtowchar(wchar_t*& out, const FXWString& text);
// The first count characters of a 32-bit wide text; characters above U+FFFF become surrogate
// pairs (the C library's output, unlike the toolkit's constant texts, can hold them).
FXWString fxfromwchar(const wchar_t* text, size_t count);

// Numbers as text through the shared number format (the base is accepted and not used).
FXWString FXWStringVal(FXint value, FXint base = 10);
FXWString FXWStringVal(FXuint value, FXint base = 10);
FXWString FXWStringVal(FXlong value, FXint base = 10);
FXWString FXWStringVal(FXulong value, FXint base = 10);
// Real numbers with printf: mode 0 "%.*f", 1 "%.*G", 2 "%.*E" (other modes count as 0).
FXWString FXWStringVal(FXdouble value, FXint precision = 6, FXint mode = 0);
FXWString FXWStringVal(FXfloat value, FXint precision = 6, FXint mode = 0);

// The number at the start of the text, read with the shared number format; 0 when none can be
// read. Reals are truncated toward zero for the integer forms; values out of range saturate.
FXint FXIntVal(const FXWString& text, FXint base = 10);
FXuint FXUIntVal(const FXWString& text, FXint base = 10);
FXfloat FXFloatVal(const FXWString& text);
FXdouble FXDoubleVal(const FXWString& text);

// Makes the shared number format anew for the current default locale; the program's start-up and
// tests that pin the locale call it. Not safe while another thread uses the format.
void reset_shared_number_format();

// Code pages are ICU converter names; null means ICU's default code page (UTF-8 when that is plain
// ASCII, as under the "C" locale of a bare boot environment, so no character is lost needlessly).
// A conversion that cannot run (unknown code page) gives an empty text, never garbage.
//
// A new (delete[]) NUL-terminated text in the code page; null for a null text.
void fxcodepagedup(char*& out, const UChar* text, const char* codepage);
// A new (delete[]) terminated UTF-16 text from an 8-bit one; null for a null text.
void fxunicodedup(UChar*& out, const char* text, const char* codepage);
// Convert into a caller's buffer; each returns ICU's result length, which exceeds the capacity
// when the text did not fit. length < 0 means up to the terminator.
FXint fxtocodepage(char* destination, FXint capacity, const UChar* source, FXint length,
                   const char* codepage);
FXint fxfromcodepage(UChar* destination, FXint capacity, const char* source, FXint length,
                     const char* codepage);
// The shared converter of the code page (files/shared_converter.h), valid for the rest of the run.
// The conversion helpers above hold its lock while they use it; direct users of the pointer must
// keep to one thread.
UConverter* fxgetconverter(const char* codepage);

// Opens ICU's default converter, or UTF-8 when ICU's default is plain ASCII; null on failure.
UConverter* open_default_converter();
