// FXQIconItemText: one cell of an icon-list row (a text with up to three icons), and the placement
// of its icon and text inside the row for each display mode. The wrapping keeps, per laid-out line,
// its first and end character and its pixel width; a text that needs more lines than allowed ends
// in "..." and is marked truncated.
#pragma once

#include "toolkit/FXRectangle.h"
#include "toolkit/FXWString.h"

#include <vector>

class FXApp;
class FXFont;
class FXIcon;

// Display modes of the icon list.
enum : FXint {
    ICONLIST_MODE_NONE = 0,
    ICONLIST_MODE_BIGICONS = 1,  // large icons, text beside
    ICONLIST_MODE_ICONTEXT = 2,  // large icons, text below
    ICONLIST_MODE_LIST = 3,
    ICONLIST_MODE_DETAILS = 4,
};

struct FXQIconItemText {
    enum : FXuint { TRUNCATED = 0x1 };

    FXIcon* icons[3] = {nullptr, nullptr, nullptr};  // not owned
    FXshort iconX = 0;
    FXshort iconY = 0;
    FXshort iconWidth = 0;
    FXshort iconHeight = 0;
    FXWString text;
    FXshort textX = 0;
    FXshort textY = 0;
    FXshort textWidth = 0;
    FXshort textHeight = 0;
    FXuint truncated = 0;
    // Three per line: first character, end character (exclusive), pixel width.
    std::vector<FXint> lines;

    FXint lineCount() const { return FXint(lines.size() / 3); }
    // The icon shown in a display mode: 0 in list and details modes, 1 below-text mode, 2 otherwise.
    static FXint iconIndexFor(FXint mode);
    FXIcon* iconFor(FXint mode) const { return icons[iconIndexFor(mode)]; }

    // Wraps the text into at most maxLines lines of width w; answers the widest line's width
    // (including "..." on a truncated last line; w when not even one character fits beside it).
    FXint wrap(FXApp* app, FXFont* font, FXint maxLines, FXint w);
    // Places icon and text inside r (item coordinates) for the mode. iconW and iconH are the
    // mode's icon size; without an icon (hasIcon false) the icon placements keep their values.
    void layout(FXApp* app, FXFont* font, FXint mode, const FXRectangle& r, bool hasIcon, FXint iconW, FXint iconH);
};
