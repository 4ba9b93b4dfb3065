// The search flags that the item widgets (findItem of lists, trees and combo boxes) and the text
// widget (findText) take: one set, so that a file may use both kinds of widget.
#pragma once

#include "toolkit/fxtypes.h"

enum : FXuint {
    SEARCH_FORWARD = 0,
    SEARCH_BACKWARD = 0x1,
    SEARCH_NOWRAP = 0,
    SEARCH_WRAP = 0x2,
    SEARCH_EXACT = 0,
    SEARCH_IGNORECASE = 0x4,
    SEARCH_PREFIX = 0x10,
};
