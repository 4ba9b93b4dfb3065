// The numbers of a framed window (FXMDIChild) that need no window: which part of the frame a point
// is on, the pointer shape there, how a drag moves the outline, where the outline's lines go, the
// classic title layout, where the classic title text goes, and the in-between rectangles of the
// state-change animation. The frame reads its fields and hands them to these; tests check them
// directly.
#pragma once

#include <vector>

#include "toolkit/FXThemeXPGeometry.h"

// The drag action of the point (x, y) of a frame with these options and size; t is the height of
// the title strip below the border. Resize zones reach 20 pixels in from every edge (only with
// DECOR_RESIZE, never while minimised); the title strip wins over them.
FXuchar fxMDIHitTest(FXuint options, FXint width, FXint height, FXint border, FXint t, FXint x, FXint y);

// The application's stock cursor for a drag action: up-down, left-right and the two diagonals,
// the arrow elsewhere.
FXuint fxMDICursorFor(FXuchar action);

// The outline of a drag, in the frame's coordinates.
struct FXMDIOutline {
    FXint x, y, w, h;
    bool operator==(const FXMDIOutline&) const = default;
};
// Smallest outline a resize drag makes.
constexpr FXint FXMDIMinDragWidth = 80;
constexpr FXint FXMDIMinDragHeight = 30;

// One pointer motion of a drag: the outline for the pointer at (x, y) (frame coordinates), the
// offsets recorded at the press. A resize that would make the outline narrower than 80 or lower
// than 30 keeps that edge where it was. A move follows only once the pointer has left the drag
// threshold (moved); before that the outline is unchanged and `draw` is false. Action 0 (a press
// on no part that drags) never draws.
struct FXMDIDragStep {
    FXMDIOutline outline;
    bool draw;
};
FXMDIDragStep fxMDIDragMotion(FXuchar action, FXint offsetX, FXint offsetY, FXMDIOutline cur, FXint x, FXint y,
                              bool moved);

// The offsets a press records: into the grabbed edges (left/top: the pointer coordinate,
// right/bottom: the coordinate less the width/height), the pointer itself for a move.
void fxMDIDragOffsets(FXuchar action, FXint width, FXint height, FXint x, FXint y, FXint& offsetX, FXint& offsetY);

// The one-pixel rectangles (x, y, w, h as a device context's drawRectangle takes them: the far
// edges at x + w and y + h) that together draw an outline `border` pixels thick along the inside
// of the rectangle. None when the rectangle is not wider and higher than twice the border.
std::vector<FXRectangle> fxMDIOutlineRects(FXint x, FXint y, FXint w, FXint h, FXint border);

// The 21 rectangles of the state-change animation from the old to the new one (steps of 5 %).
std::vector<FXRectangle> fxMDIAnimationSteps(FXRectangle from, FXRectangle to);

// The classic title layout (the frame's own, without a theme). titleHeight is 0 without
// DECOR_TITLE; every title button is taken to be buttonWidth x buttonHeight.
FXThemeTitleLayout fxMDIClassicLayout(const FXThemeTitleInput& in);

// The classic title's height: the tallest of the font and the two button kinds, plus 4.
FXint fxMDIClassicTitleHeight(FXint fontHeight, FXint menuHeight, FXint closeHeight);

// Where the classic title text starts and how much room it has.
FXThemeTitleText fxMDIClassicTitleText(FXuint options, FXint width, FXint border, FXint menuWidth);
