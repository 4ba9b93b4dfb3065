/*
 * Walks a wide format string and pairs each conversion with the next argument kind, refusing the
 * format at the first mismatch. Both public checks use the same walk and differ only in the
 * function that reads one conversion. That function gets the text position and the argument list
 * by reference: it moves the position past the conversion and takes the arguments it needs. A
 * format passes only if the walk reaches its end with every argument taken.
 */
#include "toolkit/fxformatcheck.h"

#include <cwchar>

namespace fxformat {

namespace {

bool is_digit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// The arguments still to be matched, in order.
struct argument_list {
    const kind* kinds;
    size_t count;
    size_t next = 0;

    // The argument is used up even when it is refused, which does no harm because a refusal ends
    // the whole check.
    bool take(bool (*accepts)(kind, unsigned char), unsigned char size) {
        if (next >= count) return false;
        return accepts(kinds[next++], size);
    }
    bool all_taken() const { return next == count; }
};

bool is_integer(kind k, unsigned char size) {
    return k.what == INTEGER && k.size == size;
}
bool is_real(kind k, unsigned char size) {
    return k.what == REAL && k.size == size;
}
bool is_text8(kind k, unsigned char) {
    return k.what == TEXT8;
}
bool is_text32(kind k, unsigned char) {
    return k.what == TEXT32;
}
bool is_any_pointer(kind k, unsigned char) {
    return k.what == POINTER || k.what == TEXT8 || k.what == TEXT32 || k.what == INT_POINTER ||
           k.what == REAL_POINTER;
}
// scanf stores through the pointer, so the size of the target must agree exactly.
bool is_int_pointer(kind k, unsigned char size) {
    // A char array doubles as the destination of "%hhd".
    return (k.what == INT_POINTER && k.size == size) || (size == 1 && k.what == TEXT8);
}
bool is_real_pointer(kind k, unsigned char size) {
    return k.what == REAL_POINTER && k.size == size;
}

enum length_modifier { NO_LENGTH, HH, H, L_LONG, LL, BIG_L, J, Z, T };

// Leaves the position alone when there is no modifier. A doubled letter is tested before the
// single one is settled, so "lld" reads as LL and not as L_LONG followed by a stray 'l'.
length_modifier read_length(const wchar_t*& p) {
    switch (*p) {
    case L'h':
        ++p;
        if (*p == L'h') {
            ++p;
            return HH;
        }
        return H;
    case L'l':
        ++p;
        if (*p == L'l') {
            ++p;
            return LL;
        }
        return L_LONG;
    case L'q':
        ++p;
        return LL;
    case L'L':
        ++p;
        return BIG_L;
    case L'j':
        ++p;
        return J;
    case L'z':
        ++p;
        return Z;
    case L't':
        ++p;
        return T;
    default:
        return NO_LENGTH;
    }
}

// Size of the integer a length modifier names, after the default promotions (printf).
unsigned char promoted_integer_size(length_modifier m) {
    // A char or short passed through "..." arrives as an int, so "%hhd" and "%hd" expect an
    // int-sized argument just as "%d" does.
    switch (m) {
    case NO_LENGTH:
    case HH:
    case H:
        return sizeof(int);
    case L_LONG:
        return sizeof(long);
    case LL:
        return sizeof(long long);
    case J:
        return sizeof(long long);
    case Z:
        return sizeof(size_t);
    case T:
        return sizeof(ptrdiff_t);
    default:
        return 0;
    }
}

// Size of the integer a length modifier names exactly (scanf writes that many bytes).
unsigned char integer_size(length_modifier m) {
    // Only the sizes that promotion would hide differ here: "%hd" must point to a short, or scanf
    // would write a different number of bytes than the target has.
    switch (m) {
    case HH:
        return sizeof(char);
    case H:
        return sizeof(short);
    case NO_LENGTH:
        return sizeof(int);
    default:
        return promoted_integer_size(m);
    }
}

// A field width or precision: digits, or '*' taking an int argument (printf only).
bool read_number_or_star(const wchar_t*& p, argument_list& args, bool star_allowed) {
    // The star takes its int before the value does, so "%*d" needs two ints, the width first.
    if (*p == L'*') {
        if (!star_allowed) return false;
        ++p;
        return args.take(is_integer, sizeof(int));
    }
    // No digits at all is fine too: the width is optional, and "%.f" has an empty precision.
    while (is_digit(*p))
        ++p;
    return true;
}

// Works on its own copy of the pointer, so "%5d" is still read from its first digit afterwards.
bool positional(const wchar_t* p) {
    while (is_digit(*p))
        ++p;
    return *p == L'$';
}

bool is_integer_conversion(wchar_t c) {
    // wcschr also finds the terminating zero, so without the first test the end of the format
    // would pass as a conversion letter.
    return c && std::wcschr(L"diouxX", c);
}

bool is_real_conversion(wchar_t c) {
    return c && std::wcschr(L"eEfFgGaA", c);
}

// Walks the conversions of a format, "%%" skipped: check reads each one from just after its '%'
// and takes its arguments. False when check refuses one, for positional arguments, or when
// arguments are left over.
template <typename Check>
bool each_conversion(const wchar_t* format, const kind* kinds, size_t count, Check check) {
    if (!format) return false;
    argument_list args{kinds, count};
    for (const wchar_t* p = format; *p;) {
        // Ordinary text is passed over; from here on the position is just after a '%'.
        if (*p++ != L'%') continue;
        if (*p == L'%') {
            ++p;
            continue;
        }
        if (positional(p) || !check(p, args)) return false;
    }
    // A format without conversions therefore matches only an empty argument list.
    return args.all_taken();
}

// Reads flags, width, precision, length and letter in the order printf defines, so that arguments
// for stars are taken before the value itself.
bool printf_conversion(const wchar_t*& p, argument_list& args) {
    while (*p && std::wcschr(L"-+ #0'I", *p))
        ++p;
    if (!read_number_or_star(p, args, true)) return false;
    if (*p == L'.') {
        ++p;
        if (!read_number_or_star(p, args, true)) return false;
    }
    length_modifier m = read_length(p);
    wchar_t conversion = *p;
    // The format ends inside a conversion, as in "100%".
    if (!conversion) return false;
    ++p;
    if (is_integer_conversion(conversion))
        return m != BIG_L && args.take(is_integer, promoted_integer_size(m));
    if (is_real_conversion(conversion)) {
        // A float is promoted to double, and an 'l' changes nothing for printf, so "%f" and "%lf"
        // take the same argument.
        if (m == NO_LENGTH || m == L_LONG) return args.take(is_real, sizeof(double));
        return m == BIG_L && args.take(is_real, sizeof(long double));
    }
    switch (conversion) {
    case L'c':
        return (m == NO_LENGTH || m == L_LONG) && args.take(is_integer, sizeof(int));
    case L'C':
        return m == NO_LENGTH && args.take(is_integer, sizeof(int));
    // The length decides the width of the text even in a wide format: "%s" takes char text and
    // "%ls" wchar_t text.
    case L's':
        if (m == NO_LENGTH) return args.take(is_text8, 0);
        return m == L_LONG && args.take(is_text32, 0);
    case L'S':
        return m == NO_LENGTH && args.take(is_text32, 0);
    case L'p':
        return m == NO_LENGTH && args.take(is_any_pointer, 0);
    // Prints the text for errno and takes no argument.
    case L'm':
        return m == NO_LENGTH;
    default:
        // "%n" writes through its argument; anything else is not a conversion at all.
        return false;
    }
}

// Narrower than the printf test, because "%p" in scanf stores a pointer through its argument and
// must not be aimed at text or a number.
bool is_plain_pointer(kind k, unsigned char) {
    return k.what == POINTER;
}

// A suppressed conversion reads input but stores nothing, so it needs no argument; its letter and
// length must be valid all the same.
bool scanf_conversion(const wchar_t*& p, argument_list& args) {
    bool suppressed = false;
    if (*p == L'*') {
        suppressed = true;
        ++p;
    }
    bool has_width = false;
    while (is_digit(*p)) {
        has_width = true;
        ++p;
    }
    length_modifier m = read_length(p);
    wchar_t conversion = *p;
    if (!conversion) return false;
    ++p;
    if (conversion == L'[') {
        // A ']' right at the start, or right after '^', belongs to the set. In "%9[^]]" both are
        // stepped over and the second ']' closes it.
        if (*p == L'^') ++p;
        if (*p == L']') ++p;
        while (*p && *p != L']')
            ++p;
        // The set was never closed.
        if (!*p) return false;
        ++p;
    }
    // Without a width a text conversion writes as much as the input holds.
    if ((conversion == L's' || conversion == L'[') && !has_width && !suppressed) return false;
    bool (*accepts)(kind, unsigned char) = nullptr;
    unsigned char size = 0;
    if (is_integer_conversion(conversion)) {
        if (m != BIG_L) {
            accepts = is_int_pointer;
            size = integer_size(m);
        }
    } else if (is_real_conversion(conversion)) {
        // Unlike printf, scanf must tell float from double: "%f" needs a float pointer and "%lf" a
        // double pointer. Size 0 marks a length that does not go with a real.
        size = m == NO_LENGTH ? sizeof(float)
               : m == L_LONG  ? sizeof(double)
               : m == BIG_L   ? sizeof(long double)
                              : 0;
        if (size) accepts = is_real_pointer;
    } else if (conversion == L's' || conversion == L'c' || conversion == L'[') {
        if (m == NO_LENGTH)
            accepts = is_text8;
        else if (m == L_LONG)
            accepts = is_text32;
    } else if (conversion == L'p' && m == NO_LENGTH) {
        accepts = is_plain_pointer;
    }
    // Still empty for an unknown letter or a length that does not suit it.
    if (!accepts) return false;
    // For "%*d %d" the first conversion leaves the list untouched, so a single int pointer serves
    // the second.
    return suppressed || args.take(accepts, size);
}

} // namespace

bool printf_matches(const wchar_t* format, const kind* kinds, size_t count) {
    return each_conversion(format, kinds, count, printf_conversion);
}

bool scanf_matches(const wchar_t* format, const kind* kinds, size_t count) {
    return each_conversion(format, kinds, count, scanf_conversion);
}

} // namespace fxformat
