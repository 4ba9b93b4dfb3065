// Character classes the text widgets test units by: white space as rows end and wrap, control
// characters as painting and measuring see them, and letters and digits as word moves stop at.
#pragma once

#include "toolkit/fxtypes.h"

#include <unicode/uchar.h>

// Space, line and paragraph separators, the ASCII and information separators and U+0085.
inline FXbool fxtextiswhite(UChar c) {
    if ((c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F) || c == 0x85) return TRUE;
    const int8_t type = u_charType(c);
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// Control and format characters and the line and paragraph separators (the tab among them).
inline FXbool fxtextiscontrol(UChar c) {
    const int8_t type = u_charType(c);
    return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR || type == U_LINE_SEPARATOR ||
           type == U_PARAGRAPH_SEPARATOR;
}

inline FXbool fxtextisword(UChar c) {
    switch (u_charType(c)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
        return TRUE;
    default:
        return FALSE;
    }
}

// The bracket pairs the text widget matches: braces, square brackets and parentheses, each opener
// at the index of its closer; index 3 (the terminator) stands for no pair.
inline constexpr UChar TEXT_OPENERS[] = u"{[(";
inline constexpr UChar TEXT_CLOSERS[] = u"}])";
