// The arithmetic of scroll areas that needs no window: which bars a scroll style and a content
// size call for, what is left for the viewport, and the step of automatic scrolling near an edge.
#pragma once

#include "toolkit/fxdefs.h"

// Scroll styles (window options under 0xF8000).
enum : FXuint {
    HSCROLLER_ALWAYS = 0x8000,
    HSCROLLER_NEVER = 0x10000,
    VSCROLLER_ALWAYS = 0x20000,
    VSCROLLER_NEVER = 0x40000,
    HSCROLLING_OFF = HSCROLLER_ALWAYS | HSCROLLER_NEVER,
    VSCROLLING_OFF = VSCROLLER_ALWAYS | VSCROLLER_NEVER,
    SCROLLERS_DONT_TRACK = 0x80000,
    SCROLLERS_MASK = 0xF8000,
};

struct FXScrollAreaSizes {
    FXint viewportWidth;   // before the bars take their room
    FXint viewportHeight;
    FXint contentWidth;
    FXlong contentHeight; // 64-bit for the sector editor's area; the toolkit's stay within 32 bits
};

struct FXScrollAreaBars {
    FXint horizontalHeight;  // 0 when the horizontal bar is hidden
    FXint verticalWidth;     // 0 when the vertical bar is hidden
    FXScrollAreaSizes sizes; // viewport less the bars; content at least the viewport
};

// hBar and vBar are the bars' default thickness.
FXScrollAreaBars fxScrollAreaBars(FXuint style, FXScrollAreaSizes in, FXint hBar, FXint vBar);

// Step of one automatic-scroll tick along one axis for a pointer at coord in a viewport of the
// given length: positive moves the content towards its start. Inside mode multiplies the step by
// a factor that grows towards the edge.
FXint fxAutoScrollStep(FXint coord, FXint viewport, bool insideOnly);
