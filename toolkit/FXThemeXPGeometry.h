// The image theme's numbers that need no window: its colour table, the frame metrics, the rounded
// window shape, where a frame's title buttons and content go, where the title text goes, and the
// pieces a scroll bar is drawn from. The theme's drawing operations read the widgets' fields and
// hand them to these; tests check them directly.
#pragma once

#include <vector>

#include "toolkit/FXEvent.h"
#include "toolkit/fxdefs.h"

// Decorations and states of framed windows (window options).
enum : FXuint {
    MDI_MAXIMIZED = 0x100,
    MDI_MINIMIZED = 0x200,
    MDI_TOPMAXIMIZED = 0x400,
    MDI_TOPFRAME = 0x800,
    DECOR_TITLE = 0x20000,
    DECOR_MINIMIZE = 0x40000,
    DECOR_MAXIMIZE = 0x80000,
    DECOR_CLOSE = 0x100000,
    DECOR_BORDER = 0x200000,
    DECOR_RESIZE = 0x400000,
    DECOR_MENU = 0x800000,
    MDI_SMALLTITLE = 0x1000000,
    DECOR_SMALLTITLE = MDI_SMALLTITLE,
};

// The colour the image theme gives for a scheme index; FALSE for an index it has no answer for.
// Indexes 3 to 7 answer TRUE and leave `out` alone (the application keeps its defaults).
FXbool fxThemeXPColor(FXuint index, FXColor& out);
// The outer border of framed composites, text-field borders and enabled combo borders.
constexpr FXColor FXThemeXPLineColor = 0xFFB99D7F;

// Title height of a frame with these options (fontHeight: the frame's font).
FXint fxThemeXPTitleHeight(FXuint options, FXint fontHeight);
FXint fxThemeXPBorderWidth(FXuint options);
// Side of the square title buttons of a frame with these options.
FXint fxThemeXPButtonSize(FXuint frameOptions);
// The rectangles whose union is a frame's shape; empty for the plain rectangle.
std::vector<FXRectangle> fxThemeXPWindowShape(FXuint options, FXint width, FXint height);

// Where a frame's title layout puts things. A rectangle of width 0 means "not placed".
struct FXThemeTitleLayout {
    bool menuShown = false;
    FXRectangle menu{};
    FXRectangle close{}, maximize{}, minimize{}, restore{};
    bool contentShown = true;
    FXRectangle content{};
};
struct FXThemeTitleInput {
    FXuint options;
    FXint width, height;
    FXint titleHeight;       // 0 without DECOR_TITLE
    FXint borderWidth;
    FXint buttonWidth, buttonHeight;
    FXint menuWidth, menuHeight;  // the window-menu button's default size
};
FXThemeTitleLayout fxThemeXPTitleLayout(const FXThemeTitleInput& in);

// Start and room of the title text: x from the left edge, room the width it may take.
struct FXThemeTitleText {
    FXint x;
    FXint room;
};
FXThemeTitleText fxThemeXPTitleText(FXuint options, FXint frameWidth, FXint menuWidth, FXint closeWidth);
constexpr FXColor FXThemeXPTitleShadow = 0xFFB42814;

// Looks of a scroll-bar part: 0 normal, 1 hot, 2 pressed, 3 disabled.
FXint fxThemeXPScrollState(bool enabled, bool hot, FXuchar mode, FXuchar partBit);

// One step of drawing a scroll bar: a sprite frame stretched (nine-part, all parts) or copied.
struct FXThemePiece {
    FXint sprite;
    FXint frame;
    bool stretched;       // partial nine-part with all parts; else a plain copy
    FXRectangle dest;     // in the bar's coordinates
    FXint srcX, srcY;     // offset into the frame (copies only)
};
// The pieces of a bar of size w × h, in drawing order, over a picture filled with the back colour.
std::vector<FXThemePiece> fxThemeXPScrollbarPieces(bool horizontal, FXint w, FXint h, FXuchar mode,
                                                   FXint thumbSize, FXint thumbPos, bool enabled, bool hot);
