// What the number filters of the text field accept while the user types: a whole text that is
// on its way to being a number, so a lone sign or point and the empty text pass. Blanks are
// U+0009..U+000D and the space; digits are the characters of Unicode's decimal-digit,
// letter-number and other-number categories, tested on whole characters (surrogate pairs
// joined).
#pragma once

#include "toolkit/fxtypes.h"

#include <unicode/utypes.h>

// Blanks, at most one sign, digits, blanks.
FXbool fxtextisinteger(const UChar* text, FXint length);
// Blanks, at most one sign, digits, at most one point, digits, optionally 'E' or 'e' with at most
// one sign and digits, blanks.
FXbool fxtextisreal(const UChar* text, FXint length);
