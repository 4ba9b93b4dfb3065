#include "toolkit/fxformatcheck.h"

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
bool is_int_pointer(kind k, unsigned char size) {
    // A char array doubles as the destination of "%hhd".
    return (k.what == INT_POINTER && k.size == size) || (size == 1 && k.what == TEXT8);
}
bool is_real_pointer(kind k, unsigned char size) {
    return k.what == REAL_POINTER && k.size == size;
}

enum length_modifier { NO_LENGTH, HH, H, L_LONG, LL, BIG_L, J, Z, T };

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
    if (*p == L'*') {
        if (!star_allowed) return false;
        ++p;
        return args.take(is_integer, sizeof(int));
    }
    while (is_digit(*p))
        ++p;
    return true;
}

bool positional(const wchar_t* p) {
    while (is_digit(*p))
        ++p;
    return *p == L'$';
}

} // namespace

bool printf_matches(const wchar_t* format, const kind* kinds, size_t count) {
    if (!format) return false;
    argument_list args{kinds, count};
    for (const wchar_t* p = format; *p;) {
        if (*p++ != L'%') continue;
        if (*p == L'%') {
            ++p;
            continue;
        }
        if (positional(p)) return false;
        while (*p == L'-' || *p == L'+' || *p == L' ' || *p == L'#' || *p == L'0' || *p == L'\'' ||
               *p == L'I')
            ++p;
        if (!read_number_or_star(p, args, true)) return false;
        if (*p == L'.') {
            ++p;
            if (!read_number_or_star(p, args, true)) return false;
        }
        length_modifier m = read_length(p);
        wchar_t conversion = *p;
        if (!conversion) return false;
        ++p;
        bool ok = false;
        switch (conversion) {
        case L'd':
        case L'i':
        case L'o':
        case L'u':
        case L'x':
        case L'X':
            ok = m != BIG_L && args.take(is_integer, promoted_integer_size(m));
            break;
        case L'c':
            ok = (m == NO_LENGTH || m == L_LONG) && args.take(is_integer, sizeof(int));
            break;
        case L'C':
            ok = m == NO_LENGTH && args.take(is_integer, sizeof(int));
            break;
        case L'e':
        case L'E':
        case L'f':
        case L'F':
        case L'g':
        case L'G':
        case L'a':
        case L'A':
            if (m == NO_LENGTH || m == L_LONG)
                ok = args.take(is_real, sizeof(double));
            else if (m == BIG_L)
                ok = args.take(is_real, sizeof(long double));
            break;
        case L's':
            if (m == NO_LENGTH)
                ok = args.take(is_text8, 0);
            else if (m == L_LONG)
                ok = args.take(is_text32, 0);
            break;
        case L'S':
            ok = m == NO_LENGTH && args.take(is_text32, 0);
            break;
        case L'p':
            ok = m == NO_LENGTH && args.take(is_any_pointer, 0);
            break;
        case L'm':
            ok = m == NO_LENGTH;
            break;
        default:
            // "%n" writes through its argument; anything else is not a conversion at all.
            ok = false;
            break;
        }
        if (!ok) return false;
    }
    return args.all_taken();
}

bool scanf_matches(const wchar_t* format, const kind* kinds, size_t count) {
    if (!format) return false;
    argument_list args{kinds, count};
    for (const wchar_t* p = format; *p;) {
        if (*p++ != L'%') continue;
        if (*p == L'%') {
            ++p;
            continue;
        }
        if (positional(p)) return false;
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
            if (*p == L'^') ++p;
            if (*p == L']') ++p;
            while (*p && *p != L']')
                ++p;
            if (!*p) return false;
            ++p;
        }
        // Without a width a text conversion writes as much as the input holds.
        if ((conversion == L's' || conversion == L'[') && !has_width && !suppressed) return false;
        bool (*accepts)(kind, unsigned char) = nullptr;
        unsigned char size = 0;
        switch (conversion) {
        case L'd':
        case L'i':
        case L'o':
        case L'u':
        case L'x':
        case L'X':
            if (m != BIG_L) {
                accepts = is_int_pointer;
                size = integer_size(m);
            }
            break;
        case L'e':
        case L'E':
        case L'f':
        case L'F':
        case L'g':
        case L'G':
        case L'a':
        case L'A':
            accepts = is_real_pointer;
            size = m == NO_LENGTH ? sizeof(float)
                   : m == L_LONG  ? sizeof(double)
                   : m == BIG_L   ? sizeof(long double)
                                  : 0;
            if (!size) accepts = nullptr;
            break;
        case L's':
        case L'c':
        case L'[':
            if (m == NO_LENGTH)
                accepts = is_text8;
            else if (m == L_LONG)
                accepts = is_text32;
            break;
        case L'p':
            if (m == NO_LENGTH) accepts = [](kind k, unsigned char) { return k.what == POINTER; };
            break;
        default:
            break;
        }
        if (!accepts) return false;
        if (!suppressed && !args.take(accepts, size)) return false;
    }
    return args.all_taken();
}

} // namespace fxformat
