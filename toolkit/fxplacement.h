// The arithmetic of placing a top-level window: the placement codes of its first show and the
// checks a placement read back from the registry goes through. Apart from any window, so that it
// can be checked alone.
#pragma once

#include "toolkit/fxdefs.h"

// Placement codes of the placed show.
enum : FXuint {
    PLACEMENT_NONE = 0,     // not placed
    PLACEMENT_DEFAULT = 1,  // position and size kept
    PLACEMENT_VISIBLE = 2,  // moved to where the whole window is on the screen
    PLACEMENT_CURSOR = 3,   // near the pointer
    PLACEMENT_OWNER = 4,    // centred on the owner
    PLACEMENT_SCREEN = 5,   // centred on the screen
    PLACEMENT_MAXIMIZED = 6 // covering the screen
};

// A placement as the frame and the registry keep it. state: -1 none, 0 normal, 6 maximised, 7
// minimised.
struct FXWindowPlacement {
    enum : FXint { NONE = -1, NORMAL = 0, MAXIMIZED = 6, MINIMIZED = 7 };
    FXint state = NONE;
    FXshort x = 0;
    FXshort y = 0;
    FXshort w = 0;
    FXshort h = 0;
};

// What placing looks at: the window's position (in screen coordinates) and size, the root
// window's size, the owner's rectangle in screen coordinates (the screen when there is none) and
// the pointer's screen position. fxplacewindow answers the rectangle to give the window.
struct FXPlacementInput {
    FXint x = 0, y = 0, w = 0, h = 0;
    FXint screenW = 0, screenH = 0;
    FXint ownerX = 0, ownerY = 0, ownerW = 0, ownerH = 0;
    FXint pointerX = 0, pointerY = 0;
};
struct FXPlacementRect {
    FXint x = 0, y = 0, w = 0, h = 0;
};
FXPlacementRect fxplacewindow(FXuint code, const FXPlacementInput& in);
// The smallest frame a drag leaves.
constexpr FXint FRAME_MIN_WIDTH = 80;
constexpr FXint FRAME_MIN_HEIGHT = 30;
// A frame's placement read back from the registry made safe: a state other than -1, 0, 6 or 7
// reads as 0; a size below the smallest frame is raised to it and one beyond the screen cut to
// the screen; a position that leaves any part of the frame off the screen (a value from another
// screen size, or one that wrapped on its way through 16 bits) is moved so that the whole frame
// is on the screen. A placement of state -1 (none) is answered as it is.
FXWindowPlacement fxvalidplacement(const FXWindowPlacement& saved, FXint screenW, FXint screenH);
