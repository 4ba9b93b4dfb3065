// The widget library's user-visible texts: catalogue texts by number, and catalogue texts used as
// message patterns. A missing catalogue or an empty entry reads as an empty text.
#pragma once

#include "toolkit/FXWString.h"

#include <unicode/fmtable.h>

#include <initializer_list>

// Catalogue text n as it stands.
FXWString fxqtext(int n);
// Catalogue text n as a message pattern filled with the arguments ({0}, {1} ...).
FXWString fxqformat(int n, std::initializer_list<icu::Formattable> arguments = {});
