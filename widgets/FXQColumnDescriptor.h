// The description of one column of the widget library's list views: id, widths, title, icon,
// flags and sort direction. A list view fills one per column and hands it to its header, whose
// item keeps its own copy; that copy is the live one from then on.
#pragma once

#include "toolkit/FXWString.h"

class FXIcon;

// Column flags. The first seven place a cell's icon and text, the others steer the column.
enum : FXuint {
    COLUMN_TEXT_CENTER = 0x1,  // text centred in the whole cell width
    COLUMN_TEXT_RIGHT = 0x2,   // text right-aligned
    COLUMN_ICON_CENTER = 0x4,  // icon centred horizontally
    COLUMN_ICON_RIGHT = 0x8,   // icon at the right edge
    COLUMN_ICON_ABOVE = 0x10,  // icon above the text, the two centred vertically as a block
    COLUMN_STRETCH = 0x20,     // takes part in sharing out the view's width
    COLUMN_NO_SHORTEN = 0x40,  // a text that does not fit is clipped, not shortened with "..."
    COLUMN_SORTABLE = 0x100,   // a click on its header item sorts by it
    COLUMN_HIDDEN = 0x200,     // not shown: no width anywhere
    COLUMN_FIXED = 0x400,      // the header's menu cannot hide it
    COLUMN_NOMENU = 0x800,     // not listed in the header's menu
    COLUMN_NO_MENU = COLUMN_NOMENU,
    COLUMN_NOSORTMENU = 0x1000, // not offered in the icon list's sort menu
    COLUMN_NUMBERS = 0x2000,    // the icon list compares its texts as numbers
    COLUMN_BYKEY = 0x4000,      // the icon list compares the document items' key words
};

struct FXQColumnDescriptor {
    FXint id = -1;
    // Initial width in pixels; -1 takes the natural width.
    FXint width = -1;
    // The width the contents need; -1 until measured.
    FXint naturalWidth = -1;
    FXWString title;
    FXIcon* icon = nullptr; // not owned
    FXuint flags = COLUMN_SORTABLE | COLUMN_STRETCH;
    // Sort direction: -1 ascending, 1 descending, 0 never sorted.
    FXint direction = 0;
    // User value, given to the header item as its data.
    void* data = nullptr;
};
