// File-name patterns and character sets.
//
// fxfilematch is the shell-style match of the file lists and the file helpers: "*", "?", bracket
// expressions, backslash escapes, and alternatives separated by ',' or '|', also inside
// parentheses ("*.(exe|com)"). FXCharset is a set of 8-bit character codes for the text widgets.
#pragma once

#include "toolkit/FXWString.h"

class FXStream;

enum : FXuint {
    MATCH_PATHNAME = 1,   // '*', '?' and brackets never match '/'
    MATCH_NOESCAPE = 2,   // a backslash is an ordinary character
    MATCH_PERIOD = 4,     // a leading '.' is matched only by a literal '.'
    MATCH_LEADINGDIR = 8, // the match may end where the rest of the name begins with '/'
    MATCH_CASEFOLD = 16,  // compare lower-cased
};

// TRUE when any alternative of the pattern matches the whole name.
FXbool fxfilematch(const FXWString& pattern, const FXWString& name, FXuint flags = 0);

// 256 bits, one per 8-bit code; a UTF-16 unit counts by its low 8 bits.
class FXCharset {
public:
    FXCharset() = default;
    explicit FXCharset(const FXWString& characters);
    FXCharset& operator=(const FXWString& characters);
    FXCharset& operator+=(const FXWString& characters);
    FXCharset& operator-=(const FXWString& characters);
    // The codes 1..255 in the set, ascending.
    operator FXWString() const;
    FXbool has(UChar c) const { return (bits_[(c & 0xFF) >> 5] >> (c & 31)) & 1; }
    const FXuint* words() const { return bits_; }

    friend FXStream& operator<<(FXStream& store, const FXCharset& set);
    friend FXStream& operator>>(FXStream& store, FXCharset& set);

private:
    FXuint bits_[8] = {};
};
