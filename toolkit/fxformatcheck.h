// Checks a wide printf or scanf format against the types of the arguments a caller passes, so
// that a conversion that would read or write an argument as something it is not never reaches
// the C library. The variadic formatting templates (FXWString::format, fxwsscanf) use it; the
// kinds of their arguments are known when they are compiled, the format only when they run.
#pragma once

#include <cstddef>
#include <type_traits>

namespace fxformat {

enum category : unsigned char {
    NONE,
    INTEGER,      // integers and enumerations, size after the default promotions
    REAL,         // floating point, size after the default promotions
    TEXT8,        // char arrays
    TEXT32,       // wchar_t arrays
    POINTER,      // any other object pointer
    INT_POINTER,  // pointer to an integer of the given size (scanf)
    REAL_POINTER, // pointer to a floating-point value of the given size (scanf)
    UNSUPPORTED,  // class objects and everything else: never matches a conversion
};

struct kind {
    category what;
    unsigned char size;
};

template <typename T> constexpr kind kind_of() {
    using U = std::remove_cv_t<std::decay_t<T>>;
    if constexpr (std::is_enum_v<U>) {
        return kind_of<std::underlying_type_t<U>>();
    } else if constexpr (std::is_integral_v<U>) {
        return {INTEGER, static_cast<unsigned char>(sizeof(U) < sizeof(int) ? sizeof(int) : sizeof(U))};
    } else if constexpr (std::is_floating_point_v<U>) {
        return {REAL, static_cast<unsigned char>(sizeof(U) < sizeof(double) ? sizeof(double) : sizeof(U))};
    } else if constexpr (std::is_null_pointer_v<U>) {
        return {POINTER, sizeof(void*)};
    } else if constexpr (std::is_pointer_v<U>) {
        using P = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (std::is_same_v<P, char> || std::is_same_v<P, signed char> ||
                      std::is_same_v<P, unsigned char>)
            return {TEXT8, 1};
        else if constexpr (std::is_same_v<P, wchar_t>)
            return {TEXT32, sizeof(wchar_t)};
        else if constexpr (std::is_integral_v<P>)
            return {INT_POINTER, sizeof(P)};
        else if constexpr (std::is_floating_point_v<P>)
            return {REAL_POINTER, sizeof(P)};
        else
            return {POINTER, sizeof(void*)};
    } else {
        return {UNSUPPORTED, 0};
    }
}

// True when every conversion of the format takes exactly the argument of that kind, in order, and
// there are as many arguments as conversions. Formats that write through "%n", positional
// arguments ("%1$d") and conversions the C library does not define never match. The scanf form
// also refuses "%s" and "%[" without a field width, which could write past any buffer.
bool printf_matches(const wchar_t* format, const kind* kinds, size_t count);
bool scanf_matches(const wchar_t* format, const kind* kinds, size_t count);

} // namespace fxformat
