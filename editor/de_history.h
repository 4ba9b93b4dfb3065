// A position to go back to: the cursor before a jump and the view that was shown. The switcher
// keeps these in an owning list without a size limit; Back takes the last one.
#pragma once

#include <cstdint>

#include "editor/de_cursor.h"
#include "editor/de_list.h"

class de_history : public list_element {
public:
    de_history(const de_cursor& position, int32_t view) : position(position), view(view) {}
    de_cursor position;
    int32_t view = 0;
};
