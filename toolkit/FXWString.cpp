/*
 * Extends ICU's UnicodeString with field cutting, searching, printf-style formatting, ordering and
 * conversion to and from numbers. Formatting goes through wchar_t: widenedFormat adapts a pattern,
 * vformatChecked prints into a growing buffer and append_wide brings the result back to 16-bit
 * units. The comparisons narrow down to difference, which walks two strings unit by unit. Integers
 * to text and numbers from text share one ICU number format made on first use, so they follow the
 * default locale, whereas toLong and toULong use the C library on plain ASCII. After
 * reset_shared_number_format the next use builds a new format.
 */
#include "toolkit/FXWString.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <unicode/numfmt.h>
#include <unicode/parsepos.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

FXWString::FXWString(const UChar* text) : icu::UnicodeString(text ? text : u"") {}

// A negative length means that text ends at its 0 unit; a null text or a length of 0 gives an
// empty string.
FXWString::FXWString(const UChar* text, FXint length) {
    if (text && length != 0) setTo(text, length < 0 ? -1 : length);
}

FXWString::FXWString(const wchar_t* text) {
    if (!text) return;
    for (; *text; ++text)
        append(UChar(uint32_t(*text) & 0xFFFF));
}

FXWString::FXWString(const char* text, const char* codepage) {
    if (!text) return;
    // Starts as null, so the string stays empty if fxunicodedup sets nothing. The array it hands
    // back belongs to this constructor, which copies it and then frees it.
    UChar* units = nullptr;
    fxunicodedup(units, text, codepage);
    if (units) setTo(units);
    delete[] units;
}

// The pointer leads into this string's own buffer, so it must not be kept once the string changes
// or goes away.
const UChar* FXWString::text() const {
    // Terminating in place changes only the capacity, not the value the caller sees; a const
    // string is still a modifiable object underneath (never placed in read-only storage).
    const UChar* t = const_cast<FXWString*>(this)->getTerminatedBuffer();
    return t ? t : u"";
}

// ---------------------------------------------------------------------------------------------
// Fields and searching

FXWString FXWString::extract(FXint n, UChar delimiter) const {
    // Fields count from 0. In "a|b|c", field 1 skips one delimiter, starts at index 2, ends at
    // index 3 and is "b". Field 3 finds no third delimiter and comes back empty, just as an
    // existing but empty field does.
    if (n < 0) return FXWString();
    FXint start = 0;
    for (FXint i = 0; i < n; ++i) {
        FXint at = indexOf(delimiter, start);
        if (at < 0) return FXWString();
        start = at + 1;
    }
    FXint end = indexOf(delimiter, start);
    if (end < 0) end = length();
    // A copy of its own: an alias into this string would dangle once a temporary source is gone
    // (and cutting a leading '&' off an alias keeps it an alias).
    return FXWString(icu::UnicodeString(*this, start, end - start));
}

FXWString FXWString::extract(FXint n, UChar delimiter, UChar strip) const {
    FXWString field = extract(n, delimiter);
    // The search resumes at the same index because removing a unit moves the rest left. In "a&&b"
    // the second '&' slides to index 1 and would be missed from index 2.
    for (FXint at = field.indexOf(strip); at >= 0; at = field.indexOf(strip, at))
        field.remove(at, 1);
    return field;
}

namespace {

// Index of the n-th c counted from the start (n > 0) or from the end (n < 0), or -1.
FXint nth_occurrence(const icu::UnicodeString& s, UChar c, FXint n) {
    // n is counted towards 0 on matching units alone, so 1 finds the first occurrence and -1 the
    // last.
    if (n > 0) {
        for (FXint i = 0; i < s.length(); ++i)
            if (s.charAt(i) == c && --n == 0) return i;
    } else if (n < 0) {
        for (FXint i = s.length() - 1; i >= 0; --i)
            if (s.charAt(i) == c && ++n == 0) return i;
    }
    return -1;
}

} // namespace

// For "a.b.c", n = 1 gives "a" and n = -1 gives "a.b". With too few occurrences, a positive n
// returns the whole string and a negative one an empty string.
FXWString FXWString::before(UChar c, FXint n) const {
    if (n == 0) return FXWString();
    FXint at = nth_occurrence(*this, c, n);
    if (at < 0) return n > 0 ? *this : FXWString();
    return FXWString(tempSubString(0, at));
}

// The counterpart of before: for "a.b.c", n = 1 gives "b.c" and n = -1 gives "c". With too few
// occurrences the results are swapped, empty for a positive n and the whole string for a negative
// one.
FXWString FXWString::after(UChar c, FXint n) const {
    if (n == 0) return FXWString();
    FXint at = nth_occurrence(*this, c, n);
    if (at < 0) return n > 0 ? FXWString() : *this;
    return FXWString(tempSubString(at + 1));
}

FXint FXWString::findf(UChar c, FXint pos) const {
    if (pos < 0) pos = 0;
    if (pos > length()) pos = length();
    return indexOf(c, pos);
}

// Looks at the units in front of pos, not at pos itself: in "a.b.c" a search for '.' from 3 finds
// index 1.
FXint FXWString::findb(UChar c, FXint pos) const {
    if (pos > length()) pos = length();
    if (pos <= 0) return -1;
    return lastIndexOf(c, 0, pos);
}

FXint FXWString::findf(const UChar* substring, FXint, FXint pos) const {
    if (!substring || !*substring) return -1;
    if (pos < 0) pos = 0;
    if (pos > length()) pos = length();
    return indexOf(substring, -1, pos);
}

// A match must end before pos. Looking for "abc" in "abcabc" from 5 searches "abcab" and so
// returns 0, not 3.
FXint FXWString::findb(const UChar* substring, FXint n, FXint pos) const {
    if (!substring || !*substring || pos < 0) return -1;
    // Never read past the substring's terminator, whatever n says.
    FXint available = u_strlen(substring);
    if (n < 0 || n > available) n = available;
    if (n == 0) return -1;
    if (pos > length()) pos = length();
    return lastIndexOf(substring, n, 0, pos);
}

FXWString& FXWString::prepend(UChar c) {
    insert(0, c);
    return *this;
}

// A count of 0 or less leaves the string as it is.
FXWString& FXWString::prepend(UChar c, FXint count) {
    if (count > 0) insert(0, icu::UnicodeString(count, UChar32(c), count));
    return *this;
}

FXWString& FXWString::prepend(const FXWString& other) {
    insert(0, other);
    return *this;
}

// ---------------------------------------------------------------------------------------------
// printf-style formatting

namespace {

// Large enough for every text the toolkit builds in one go; longer output is retried in larger
// buffers rather than cut.
constexpr size_t FIRST_FORMAT_CAPACITY = 0x7fff;
// Growing fourfold from 32767, the buffer sizes tried are 32767, 131068, 524272, 2097088 and
// 8388352 units; the next would pass this limit of 16777216.
constexpr size_t LAST_FORMAT_CAPACITY = size_t(1) << 24;

void append_wide(icu::UnicodeString& out, const wchar_t* text, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = uint32_t(text[i]);
        // Characters beyond the 16-bit range become surrogate pairs instead of losing bits.
        if (c > 0xFFFF && c <= 0x10FFFF)
            out.append(UChar32(c));
        else
            out.append(UChar(c & 0xFFFF));
    }
}

} // namespace

FXWString& FXWString::formatChecked(const wchar_t* pattern, ...) {
    va_list arguments;
    va_start(arguments, pattern);
    vformatChecked(pattern, arguments);
    va_end(arguments);
    return *this;
}

// The string is emptied first, so after a null pattern, a failed allocation, a conversion error or
// output too long for the last buffer it is empty rather than holding its old text.
FXWString& FXWString::vformatChecked(const wchar_t* pattern, va_list arguments) {
    remove();
    if (!pattern) return *this;
    for (size_t capacity = FIRST_FORMAT_CAPACITY; capacity <= LAST_FORMAT_CAPACITY; capacity *= 4) {
        std::unique_ptr<wchar_t[]> buffer(new (std::nothrow) wchar_t[capacity]);
        if (!buffer) break;
        va_list copy;
        // vswprintf uses up the list it is given, so each attempt needs a fresh copy of arguments.
        va_copy(copy, arguments);
        // Cleared so that an EILSEQ left by an earlier call is not taken for this one's.
        errno = 0;
        int produced = std::vswprintf(buffer.get(), capacity, pattern, copy);
        va_end(copy);
        // vswprintf reports a full buffer as a negative result without telling the size it needed,
        // which is why the sizes are tried in turn.
        if (produced >= 0) {
            append_wide(*this, buffer.get(), size_t(produced));
            return *this;
        }
        // An 8-bit text the locale cannot read fails at every size; only overflow is retried.
        if (errno == EILSEQ) break;
    }
    return *this;
}

// The result ends in a 0 and can be used as a C string. "%-10s" becomes "%-10ls" and "%1$s"
// becomes "%1$ls", while "%hs" and "%ls" stay as they are. pattern must not be null.
std::vector<wchar_t> FXWString::widenedFormat(const UChar* pattern) {
    // Rewrite every "%s" conversion without a length modifier into "%ls", so that the argument is
    // read as the wchar_t string the caller passes; "%%" stays a literal percent sign.
    std::vector<wchar_t> wide;
    for (const UChar* p = pattern; *p;) {
        if (*p != u'%') {
            wide.push_back(wchar_t(*p++));
            continue;
        }
        wide.push_back(L'%');
        ++p;
        if (*p == u'%') {
            wide.push_back(L'%');
            ++p;
            continue;
        }
        auto copy_while = [&](auto accept) {
            while (*p && accept(*p))
                wide.push_back(wchar_t(*p++));
        };
        auto is_digit = [](UChar c) { return c >= u'0' && c <= u'9'; };
        copy_while([](UChar c) {
            return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0' || c == u'\'';
        });
        copy_while([&](UChar c) { return is_digit(c) || c == u'*' || c == u'$'; });
        if (*p == u'.') {
            wide.push_back(L'.');
            ++p;
            copy_while([&](UChar c) { return is_digit(c) || c == u'*' || c == u'$'; });
        }
        bool has_length = false;
        // Runs as a loop because a length modifier can have two letters, as in "ll" or "hh".
        while (*p && (*p == u'h' || *p == u'l' || *p == u'L' || *p == u'q' || *p == u'j' || *p == u'z' ||
                      *p == u't')) {
            wide.push_back(wchar_t(*p++));
            has_length = true;
        }
        // Adds the 'l' without consuming the conversion letter, which the next round of the outer
        // loop copies as ordinary text. A pattern that breaks off inside a conversion ends that
        // loop at its terminator.
        if (*p == u's' && !has_length) wide.push_back(L'l');
    }
    wide.push_back(0);
    return wide;
}

// ---------------------------------------------------------------------------------------------
// Integers from text with the C library

namespace {

// The string without white space around it, as ASCII; false when a unit above 127 appears.
bool ascii_copy(const icu::UnicodeString& s, std::string& out) {
    // White space is trimmed before the ASCII test, so a wide space such as U+3000 around the
    // digits does no harm, but one between them makes the copy fail.
    FXint first = 0, last = s.length();
    while (first < last && u_isWhitespace(s.charAt(first)))
        ++first;
    while (last > first && u_isWhitespace(s.charAt(last - 1)))
        --last;
    for (FXint i = first; i < last; ++i) {
        UChar c = s.charAt(i);
        if (c > 127) return false;
        out.push_back(char(c));
    }
    return true;
}

// ok turns TRUE only if the C parser used up the whole trimmed text without overflow. "12abc" in
// base 10 returns 12 with ok FALSE, and a number too large returns the limit the C library gives,
// also with ok FALSE. Base 0 lets the prefix choose: "0x1F" is 31.
template <typename T, typename Parse>
T parse_integer(const icu::UnicodeString& s, FXint base, FXbool* ok, Parse parse) {
    if (ok) *ok = FALSE;
    std::string digits;
    if (s.isEmpty() || !ascii_copy(s, digits) || digits.empty()) return 0;
    if (base != 0 && (base < 2 || base > 36)) return 0;
    char* end = nullptr;
    errno = 0;
    T value = parse(digits.c_str(), &end, base);
    // Comparing with the string's full size also turns down a text with a 0 unit inside, where the
    // parser stops early.
    if (ok) *ok = (end == digits.c_str() + digits.size() && errno != ERANGE) ? TRUE : FALSE;
    return value;
}

} // namespace

FXlong FXWString::toLong(FXint base, FXbool* ok) const {
    return parse_integer<FXlong>(*this, base, ok,
                                 [](const char* s, char** e, int b) { return std::strtoll(s, e, b); });
}

FXulong FXWString::toULong(FXint base, FXbool* ok) const {
    return parse_integer<FXulong>(*this, base, ok,
                                  [](const char* s, char** e, int b) { return std::strtoull(s, e, b); });
}

// ---------------------------------------------------------------------------------------------
// Concatenation and comparison

FXWString operator+(const FXWString& a, const FXWString& b) {
    FXWString r(a);
    r.append(b);
    return r;
}

FXWString operator+(const FXWString& a, const UChar* b) {
    FXWString r(a);
    if (b) r.append(b, -1);
    return r;
}

// A null a counts as empty, since the constructor accepts null.
FXWString operator+(const UChar* a, const FXWString& b) {
    FXWString r(a);
    r.append(b);
    return r;
}

FXWString operator+(const FXWString& a, UChar b) {
    FXWString r(a);
    r.append(b);
    return r;
}

FXWString operator+(UChar a, const FXWString& b) {
    FXWString r;
    r.append(a);
    r.append(b);
    return r;
}

namespace {

// Stands for no limit: unit_difference stops at the first end of a text anyway.
constexpr FXint UNLIMITED = INT32_MAX;

const UChar* units_of(const UChar* t) {
    return t ? t : u"";
}

// Difference of the first differing units over at most n units, treating the end of a text as a
// 0 unit.
FXint unit_difference(const UChar* a, FXint a_length, const UChar* b, FXint b_length, FXint n) {
    // For "ab" and "abc" the units at index 2 are 0 and 99, giving -99. Units are compared, not
    // whole characters, so surrogate pairs sort before U+E000 to U+FFFF.
    for (FXint i = 0; i < n; ++i) {
        FXint x = i < a_length ? a[i] : 0;
        FXint y = i < b_length ? b[i] : 0;
        if (x != y || x == 0) return x - y;
    }
    return 0;
}

FXint sign(FXint d) {
    return (d > 0) - (d < 0);
}

FXint difference(const icu::UnicodeString& a, const icu::UnicodeString& b, FXint n) {
    // Comparing no units at all counts as equal.
    if (n <= 0) return 0;
    // A 0 unit inside a string compares like its end, as it would in a terminated text.
    return unit_difference(a.getBuffer(), a.length(), b.getBuffer(), b.length(), n);
}

// Lower-casing follows the default locale and may change the length: U+0130 can turn into two
// units. A limit n in comparecase therefore counts units of the lowered texts.
icu::UnicodeString lowered(const icu::UnicodeString& s) {
    icu::UnicodeString copy(s);
    copy.toLower();
    return copy;
}

// A null text becomes an empty string here, so the comparisons treat null and empty as equal.
icu::UnicodeString terminated(const UChar* t) {
    return icu::UnicodeString(units_of(t));
}

} // namespace

FXint compare(const FXWString& a, const FXWString& b) {
    return sign(difference(a, b, UNLIMITED));
}
FXint compare(const FXWString& a, const UChar* b) {
    return sign(difference(a, terminated(b), UNLIMITED));
}
// With a plain text on the left the raw difference comes back, not -1, 0 or 1: "a" against "c"
// gives -2, where the overloads with an FXWString first give -1. Callers should test only the
// sign.
FXint compare(const UChar* a, const FXWString& b) {
    return difference(terminated(a), b, UNLIMITED);
}
FXint compare(const UChar* a, const UChar* b) {
    return difference(terminated(a), terminated(b), UNLIMITED);
}
FXint compare(const FXWString& a, const FXWString& b, FXint n) {
    return sign(difference(a, b, n));
}
FXint compare(const FXWString& a, const UChar* b, FXint n) {
    return sign(difference(a, terminated(b), n));
}
FXint compare(const UChar* a, const FXWString& b, FXint n) {
    return difference(terminated(a), b, n);
}
FXint compare(const UChar* a, const UChar* b, FXint n) {
    return difference(terminated(a), terminated(b), n);
}

FXint comparecase(const FXWString& a, const FXWString& b) {
    return sign(difference(lowered(a), lowered(b), UNLIMITED));
}
FXint comparecase(const FXWString& a, const UChar* b) {
    return sign(difference(lowered(a), lowered(terminated(b)), UNLIMITED));
}
FXint comparecase(const UChar* a, const FXWString& b) {
    return sign(difference(lowered(terminated(a)), lowered(b), UNLIMITED));
}
// Unlike the other unlimited comparecase overloads, this one returns the raw difference.
FXint comparecase(const UChar* a, const UChar* b) {
    return difference(lowered(terminated(a)), lowered(terminated(b)), UNLIMITED);
}
FXint comparecase(const FXWString& a, const FXWString& b, FXint n) {
    return sign(difference(lowered(a), lowered(b), n));
}
FXint comparecase(const FXWString& a, const UChar* b, FXint n) {
    return sign(difference(lowered(a), lowered(terminated(b)), n));
}
FXint comparecase(const UChar* a, const FXWString& b, FXint n) {
    return sign(difference(lowered(terminated(a)), lowered(b), n));
}

// Reads exactly count elements and does not stop at a 0, so text must hold that many.
FXWString fxfromwchar(const wchar_t* text, size_t count) {
    FXWString out;
    if (text) append_wide(out, text, count);
    return out;
}

// The caller owns the array and frees it with delete[]; an empty text gives null, not an empty
// array. A surrogate pair stays two elements, which fxfromwchar turns back into the same pair.
void fxtowchar(wchar_t*& out, const FXWString& text) {
    out = nullptr;
    if (text.isEmpty()) return;
    out = new wchar_t[size_t(text.length()) + 1];
    for (FXint i = 0; i < text.length(); ++i)
        out[i] = wchar_t(text.charAt(i));
    out[text.length()] = 0;
}

// ---------------------------------------------------------------------------------------------
// Numbers through the shared number format

namespace {

// Made on first use rather than by a static initialiser: ICU's data may only become reachable
// once the program has started, and the default locale must be settled first.
std::unique_ptr<icu::NumberFormat>& shared_format_slot() {
    // Returned by reference so that shared_number_format can fill the slot and
    // reset_shared_number_format can empty it.
    static std::unique_ptr<icu::NumberFormat> slot;
    return slot;
}

const icu::NumberFormat* shared_number_format() {
    auto& slot = shared_format_slot();
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberFormat> made(icu::NumberFormat::createInstance(status));
        // After a failure the slot stays empty, so the next call tries again; until one succeeds,
        // callers get null.
        if (U_SUCCESS(status)) slot = std::move(made);
    }
    return slot.get();
}

FXWString integer_text(int64_t value) {
    FXWString out;
    if (const icu::NumberFormat* format = shared_number_format()) {
        icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
        format->format(value, out, position);
    }
    return out;
}

// The parsed number, as an exact integer when the parser gave one.
struct parsed_number {
    bool found = false;
    bool integral = false;
    int64_t integer = 0;
    // Set for integers too, so FXDoubleVal need not look at integral; beyond 2^53 it may be
    // rounded while integer stays exact.
    double real = 0;
};

parsed_number parse_number(const FXWString& text) {
    parsed_number result;
    const icu::NumberFormat* format = shared_number_format();
    if (!format || text.isEmpty()) return result;
    icu::Formattable value;
    icu::ParsePosition position(0);
    format->parse(text, value, position);
    // The index stays at 0 if no number begins the text. Text after a number is no obstacle:
    // "12abc" is found as 12.
    if (position.getIndex() == 0) return result;
    result.found = true;
    UErrorCode status = U_ZERO_ERROR;
    if (value.getType() == icu::Formattable::kLong || value.getType() == icu::Formattable::kInt64) {
        result.integral = true;
        result.integer = value.getInt64(status);
        result.real = double(result.integer);
    } else {
        result.real = value.getDouble(status);
    }
    if (U_FAILURE(status)) return parsed_number();
    return result;
}

// Clamps to T's range instead of wrapping: 5000000000 becomes 2147483647 as FXint, and -5 becomes
// 0 as FXuint. Fractions are cut towards zero, so -3.7 gives -3. T's limits must fit int64_t, or
// the integer comparisons would use a wrapped bound.
template <typename T> T saturated(const parsed_number& n) {
    constexpr double low = double(std::numeric_limits<T>::min());
    constexpr double high = double(std::numeric_limits<T>::max());
    if (!n.found) return 0;
    if (n.integral) {
        if (n.integer < int64_t(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
        if (n.integer > int64_t(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
        return T(n.integer);
    }
    // NaN fails both range tests below, and converting it to an integer is undefined.
    if (std::isnan(n.real)) return 0;
    double t = std::trunc(n.real);
    if (t <= low) return std::numeric_limits<T>::min();
    if (t >= high) return std::numeric_limits<T>::max();
    return T(t);
}

} // namespace

// Needed for a change of the default locale to reach these conversions. Pointers obtained from
// shared_number_format are dead afterwards.
void reset_shared_number_format() {
    shared_format_slot().reset();
}

// The second argument has no effect; the text follows the locale's format, so 1234567 reads
// "1,234,567" in US English.
FXWString FXWStringVal(FXint value, FXint) {
    return integer_text(value);
}
FXWString FXWStringVal(FXuint value, FXint) {
    // Through the 64-bit entry, so values from 2^31 up do not show as negative numbers.
    return integer_text(int64_t(value));
}
FXWString FXWStringVal(FXlong value, FXint) {
    return integer_text(value);
}
FXWString FXWStringVal(FXulong value, FXint) {
    if (value <= uint64_t(INT64_MAX)) return integer_text(int64_t(value));
    FXWString out;
    if (const icu::NumberFormat* format = shared_number_format()) {
        UErrorCode status = U_ZERO_ERROR;
        // Values above INT64_MAX go in as decimal text to keep every digit; as a double,
        // 18446744073709551615 would round up to 18446744073709551616.
        icu::Formattable big(icu::StringPiece(std::to_string(value)), status);
        icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
        if (U_SUCCESS(status)) format->format(big, out, position, status);
    }
    return out;
}

// Goes through printf-style formatting, not the shared number format, so no ICU digit grouping
// appears. With precision 2, 1234.5 gives "1234.50" in mode 0, "1.2E+03" in mode 1 and "1.23E+03"
// in mode 2; other modes count as 0.
FXWString FXWStringVal(FXdouble value, FXint precision, FXint mode) {
    static const UChar* const patterns[] = {u"%.*f", u"%.*G", u"%.*E"};
    if (mode < 0 || mode > 2) mode = 0;
    FXWString out;
    out.formatWide(patterns[mode], int(precision), value);
    return out;
}

FXWString FXWStringVal(FXfloat value, FXint precision, FXint mode) {
    return FXWStringVal(FXdouble(value), precision, mode);
}

// A text without a leading number gives 0, which cannot be told from a real 0.
FXint FXIntVal(const FXWString& text, FXint) {
    return saturated<FXint>(parse_number(text));
}

FXuint FXUIntVal(const FXWString& text, FXint) {
    return saturated<FXuint>(parse_number(text));
}

FXfloat FXFloatVal(const FXWString& text) {
    return FXfloat(FXDoubleVal(text));
}

FXdouble FXDoubleVal(const FXWString& text) {
    parsed_number n = parse_number(text);
    return n.found ? n.real : 0.0;
}
