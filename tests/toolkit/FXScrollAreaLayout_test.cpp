// Which bars a scroll area shows as its content grows, and the automatic-scroll steps.
#include <gtest/gtest.h>

#include "toolkit/FXScrollAreaLayout.h"

namespace {

// One bar can force the other, because it takes its 15 pixels from the other direction. Content of
// 150 x 90 is too wide for 100, the horizontal bar leaves 85 of height, and 90 no longer fits, so
// both bars show. Small content is stretched to the viewport, and a direction with scrolling off
// takes the viewport's size whatever was asked for.
TEST(ScrollAreaLayout, BarsShowAndHideAsTheContentGrows) {
    struct Case {
        const char* what;
        FXuint style;
        FXint contentW, contentH;
        FXint sh, sv, viewW, viewH, wantContentW, wantContentH;
    } cases[] = {
        {"content 1 x 1 shows no bar", 0, 1, 1, 0, 0, 100, 100, 100, 100},
        {"content that just fits", 0, 100, 100, 0, 0, 100, 100, 100, 100},
        {"too wide: a horizontal bar", 0, 150, 50, 15, 0, 100, 85, 150, 85},
        {"too high: a vertical bar", 0, 50, 150, 0, 15, 85, 100, 85, 150},
        {"wide, and the bar makes it too high: both", 0, 150, 90, 15, 15, 85, 85, 150, 90},
        {"high, and the bar makes it too wide: both", 0, 90, 150, 15, 15, 85, 85, 90, 150},
        {"high, width fitting beside the bar", 0, 85, 150, 0, 15, 85, 100, 85, 150},
        {"both bars always", HSCROLLER_ALWAYS | VSCROLLER_ALWAYS, 1, 1, 15, 15, 85, 85, 85, 85},
        {"horizontal bar never", HSCROLLER_NEVER, 300, 50, 0, 0, 100, 100, 300, 100},
        {"no horizontal scrolling", HSCROLLING_OFF, 300, 300, 0, 15, 85, 100, 85, 300},
        {"no vertical scrolling", VSCROLLING_OFF, 300, 300, 15, 0, 100, 85, 300, 85},
        {"no scrolling at all", HSCROLLING_OFF | VSCROLLING_OFF, 300, 300, 0, 0, 100, 100, 100, 100},
    };
    for (const auto& c : cases) {
        // The area is 100 x 100 and both bars are 15 thick; a thickness of 0 in the result means
        // the bar is hidden.
        FXScrollAreaBars r = fxScrollAreaBars(c.style, {100, 100, c.contentW, c.contentH}, 15, 15);
        EXPECT_EQ(r.horizontalHeight, c.sh) << c.what;
        EXPECT_EQ(r.verticalWidth, c.sv) << c.what;
        EXPECT_EQ(r.sizes.viewportWidth, c.viewW) << c.what;
        EXPECT_EQ(r.sizes.viewportHeight, c.viewH) << c.what;
        EXPECT_EQ(r.sizes.contentWidth, c.wantContentW) << c.what;
        EXPECT_EQ(r.sizes.contentHeight, c.wantContentH) << c.what;
    }
}

// The window is 100 long with a 10-pixel margin at both ends. Inside, the depth into the margin is
// multiplied by a factor that grows towards the edge. Outside, the distance is measured from the
// margin's inner edge: -20 gives 20 + 10 = 30, and 130 gives -(130 - 90) = -40.
TEST(ScrollAreaLayout, AutoScrollSteps) {
    struct Case {
        FXint coord;
        bool inside;
        FXint step;
    } cases[] = {
        {3, true, 49},    // 7 inside the margin, factor 7
        {9, true, 1},
        {0, true, 320},   // at the very edge: 10 × 32
        {50, true, 0},
        {90, true, 0},    // the margin's inner edge on the far side
        {91, true, -1},
        {99, true, -144}, // 9 × 16
        {-20, false, 30}, // outside: the distance grows the step, no factor
        {130, false, -40},
    };
    for (const auto& c : cases) EXPECT_EQ(fxAutoScrollStep(c.coord, 100, c.inside), c.step) << c.coord;
}

}  // namespace
