// Mark-up built from a pattern and outside texts. The pattern is the program's own mark-up (a
// catalogue text or a literal); every text argument (a disk's name, a volume label, a file name, a
// text the user typed) is escaped first, so that it shows as typed and can add no tag. Numbers go
// in as the pattern formats them.
#pragma once

#include "toolkit/FXWString.h"

#include <unicode/fmtable.h>

#include <initializer_list>

FXWString markupFormat(const FXWString& pattern, std::initializer_list<icu::Formattable> arguments);
// Catalogue text n as such a pattern.
FXWString fxqmarkup(int n, std::initializer_list<icu::Formattable> arguments);
