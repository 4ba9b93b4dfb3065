// The framed window's arithmetic: hit areas and pointer shapes, drag steps with the minimum size,
// the outline's lines, the animation's steps, the classic title layout and title text room.
#include <gtest/gtest.h>

#include <string>

#include "tests/toolkit/rectangle_text.h"
#include "toolkit/FXMDIChild.h"
#include "toolkit/FXMDIChildGeometry.h"

namespace {

// Runs the frame's arithmetic on plain numbers, with no window or display, mostly through tables
// of cases. An action code links the first groups: the hit test turns a point into a code, the
// code picks a pointer shape, and the drag helpers turn code, grab offsets and pointer position
// into the next outline. The later groups check the lines drawn for an outline, the animation
// between two rectangles, and the title layout. kAll is the fully decorated baseline; cases clear
// a decoration from it or add a state bit to it.
constexpr FXuint kAll = DECOR_TITLE | DECOR_MINIMIZE | DECOR_MAXIMIZE | DECOR_CLOSE | DECOR_BORDER | DECOR_RESIZE |
                        DECOR_MENU;

// A 200 x 150 frame, border 5, title strip 22.
TEST(MDIHitTest, AreasOfANormalFrame) {
    // The title is tested before the edge zones, so (10,10) gives 15 although it lies within 20 of
    // the top and the left. The points come in pairs on either side of a limit: y 129 is still
    // content while y 130, which is 150 - 20, is the bottom zone. Without DECOR_RESIZE or when
    // minimised the edges go dead but the title still answers; top-maximised frames answer 0 even
    // on the title.
    struct Case {
        FXuint options;
        FXint x, y;
        // Edges add up as bits: 1 top, 2 bottom, 4 left, 8 right. A corner is the sum of its two
        // edges, so bottom-right is 2 + 8 = 10, and 15 stands for the title.
        FXuchar action;
    } cases[] = {
        {kAll, 3, 3, 5},        // top-left corner
        {kAll, 10, 10, 15},     // on the title although within 20 of two edges
        {kAll, 4, 10, 5},       // left of the title, within 20 of the top and the left
        {kAll, 100, 2, 1},      // above the title: top edge
        {kAll, 100, 26, 15},    // last title row (5 + 22 - 1)
        {kAll, 100, 27, 0},     // first content row, away from the edges
        {kAll, 195, 10, 15},    // x = width - border still on the title
        {kAll, 196, 40, 8},     // right edge
        {kAll, 190, 140, 10},   // bottom-right corner
        {kAll, 10, 140, 6},     // bottom-left corner
        {kAll, 190, 2, 9},      // top-right corner, above the title
        {kAll, 100, 130, 2},    // bottom zone starts at height - 20
        {kAll, 100, 129, 0},
        {kAll, 19, 80, 4},      // left zone is 20 deep
        {kAll, 20, 80, 0},
        {kAll, 180, 80, 8},     // right zone starts at width - 20
        {kAll & ~DECOR_RESIZE, 3, 3, 0},
        {kAll & ~DECOR_RESIZE, 10, 10, 15},
        {kAll | MDI_MINIMIZED, 3, 3, 0},
        {kAll | MDI_MINIMIZED, 10, 10, 15},
        {kAll | MDI_TOPMAXIMIZED, 10, 10, 0},
        {kAll | MDI_TOPMAXIMIZED, 3, 3, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fxMDIHitTest(c.options, 200, 150, 5, 22, c.x, c.y), c.action)
            << std::hex << c.options << std::dec << " at " << c.x << "," << c.y;
}

TEST(MDIHitTest, PointerShapes) {
    struct Case {
        FXuchar action;
        // Diagonally opposite corners share a shape: 5 and 10 give 10, 6 and 9 give 11. Codes 3
        // and 12 join two opposite edges, which is no corner, so they fall back to 0 as the title
        // does.
        FXuint cursor;
    } cases[] = {{0, 0}, {1, 8}, {2, 8}, {4, 9}, {8, 9}, {5, 10}, {10, 10}, {6, 11}, {9, 11}, {15, 0}, {3, 0}, {12, 0}};
    for (const auto& c : cases) EXPECT_EQ(fxMDICursorFor(c.action), c.cursor) << int(c.action);
}

TEST(MDIDrag, OffsetsIntoTheGrabbedEdges) {
    struct Case {
        FXuchar action;
        // Offsets are taken from the edge that is grabbed: for action 10, 197 - 200 = -3 and 148 -
        // 150 = -2, while left and top edges count from 0. An axis whose edges are not grabbed
        // gets 0, as x does for action 1.
        FXint x, y, ox, oy;
    } cases[] = {{15, 40, 12, 40, 12}, {5, 3, 4, 3, 4}, {10, 197, 148, -3, -2}, {9, 196, 2, -4, 2}, {6, 2, 149, 2, -1},
                 {1, 100, 1, 0, 1},    {2, 100, 147, 0, -3}};
    for (const auto& c : cases) {
        // No case expects 99, so an output the function failed to write would show up, even where
        // the right answer is 0.
        FXint ox = 99, oy = 99;
        fxMDIDragOffsets(c.action, 200, 150, c.x, c.y, ox, oy);
        EXPECT_EQ(ox, c.ox) << int(c.action);
        EXPECT_EQ(oy, c.oy) << int(c.action);
    }
}

TEST(MDIDrag, ResizeStepsKeepTheMinimumSize) {
    const FXMDIOutline start{0, 0, 200, 150};
    struct Case {
        const char* what;
        FXuchar action;
        FXint ox, oy, x, y;
        // Subtracting the offset gives the new edge: 247 + 3 = 250 wide on the right; on the left,
        // 52 - 2 = 50 becomes x and the width shrinks to 150, so the right edge stays put. The
        // limits are 80 wide and 30 high, both still allowed. A step below a limit is dropped
        // rather than clamped, for each axis by itself: the corner case takes width 150 but
        // refuses height 20 + 2 = 22.
        FXMDIOutline want;
    } cases[] = {
        {"right edge out", 8, -3, 0, 247, 40, {0, 0, 250, 150}},
        {"right edge in to 80", 8, -3, 0, 77, 40, {0, 0, 80, 150}},
        {"right edge in to 79 keeps", 8, -3, 0, 76, 40, {0, 0, 200, 150}},
        {"left edge in", 4, 2, 0, 52, 40, {50, 0, 150, 150}},
        {"left edge out", 4, 2, 0, -18, 40, {-20, 0, 220, 150}},
        {"left edge to 79 keeps", 4, 2, 0, 123, 40, {0, 0, 200, 150}},
        {"left edge to 80", 4, 2, 0, 122, 40, {120, 0, 80, 150}},
        {"top edge", 1, 0, 3, 10, 33, {0, 30, 200, 120}},
        {"top edge to 29 keeps", 1, 0, 3, 10, 124, {0, 0, 200, 150}},
        {"top edge to 30", 1, 0, 3, 10, 123, {0, 120, 200, 30}},
        {"bottom edge", 2, 0, -2, 10, 58, {0, 0, 200, 60}},
        {"bottom edge to 29 keeps", 2, 0, -2, 10, 27, {0, 0, 200, 150}},
        {"corner, width allowed, height not", 10, -3, -2, 147, 20, {0, 0, 150, 150}},
        {"top-left corner", 5, 3, 4, 23, 44, {20, 40, 180, 110}},
        {"far outside the screen", 8, -3, 0, INT32_MIN, 40, {0, 0, 200, 150}},
    };
    for (const auto& c : cases) {
        // The last argument is false, yet an outline is expected: unlike a move, a resize does not
        // wait for the pointer to leave the threshold.
        FXMDIDragStep step = fxMDIDragMotion(c.action, c.ox, c.oy, start, c.x, c.y, false);
        EXPECT_TRUE(step.draw) << c.what;
        EXPECT_EQ(step.outline, c.want) << c.what << ": " << step.outline.x << "," << step.outline.y << ","
                                        << step.outline.w << "," << step.outline.h;
    }
}

TEST(MDIDrag, DraggingTheRightEdgeFarLeftStopsAt80) {
    // A 200-wide frame dragged 150 pixels to the left in single steps: every step that would
    // make it narrower than 80 keeps the previous width.
    FXMDIOutline o{0, 0, 200, 150};
    // Each outline is fed back as the start of the next step, so a refused step keeps the last
    // accepted width, not the original 200.
    for (FXint x = 199; x >= 49; --x) {
        o = fxMDIDragMotion(8, -1, 0, o, x, 50, true).outline;
        EXPECT_GE(o.w, 80);
    }
    // With offset -1 the width is x + 1, so x = 79 gives exactly 80 and the remaining steps down
    // to x = 49 are all refused.
    EXPECT_EQ(o.w, 80);
    EXPECT_EQ(o.x, 0);
}

TEST(MDIDrag, AMoveFollowsOnlyOnceThePointerLeftTheThreshold) {
    const FXMDIOutline start{0, 0, 200, 150};
    // The moved flag is false here, so the outline stays at the start although the pointer is
    // already 2 and 1 pixels away from the grab point.
    FXMDIDragStep before = fxMDIDragMotion(15, 40, 10, start, 42, 11, false);
    EXPECT_FALSE(before.draw);
    EXPECT_EQ(before.outline, start);
    FXMDIDragStep after = fxMDIDragMotion(15, 40, 10, start, 100, -20, true);
    EXPECT_TRUE(after.draw);
    // The position is the pointer less the grab offset, 100 - 40 = 60 and -20 - 10 = -30. Negative
    // positions are kept, and the size does not change.
    EXPECT_EQ(after.outline, (FXMDIOutline{60, -30, 200, 150}));
}

TEST(MDIDrag, APressOnNoDraggingPartDrawsNoOutline) {
    const FXMDIOutline start{0, 0, 200, 150};
    // Action 0 must stay without an outline even when the pointer has moved, so both values of the
    // flag are tried.
    for (bool moved : {false, true}) {
        FXMDIDragStep step = fxMDIDragMotion(0, 0, 0, start, 120, 90, moved);
        EXPECT_FALSE(step.draw);
        EXPECT_EQ(step.outline, start);
    }
}

TEST(MDIOutline, LinesAlongTheInsideOfTheRectangle) {
    auto rects = fxMDIOutlineRects(10, 20, 100, 50, 3);
    ASSERT_EQ(rects.size(), 3u);
    // One rectangle per border pixel, each inset by one more. The size is one less than the
    // frame's so that 10 + 99 = 109 is the last column of a frame 100 wide at x 10.
    EXPECT_EQ(str(rects[0]), "(10,20,99,49)");
    EXPECT_EQ(str(rects[1]), "(11,21,97,47)");
    EXPECT_EQ(str(rects[2]), "(12,22,95,45)");
    struct Case {
        FXint w, h, border;
        size_t n;
    } cases[] = {{10, 50, 5, 0}, {11, 50, 5, 5}, {50, 10, 5, 0}, {50, 11, 5, 5}, {50, 50, 0, 0}, {1, 1, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(fxMDIOutlineRects(0, 0, c.w, c.h, c.border).size(), c.n) << c.w << "x" << c.h << " b" << c.border;
}

TEST(MDIAnimation, TwentyOneStepsFromOldToNew) {
    auto steps = fxMDIAnimationSteps({10, 20, 200, 100}, {0, 0, 640, 480});
    ASSERT_EQ(steps.size(), 21u);
    EXPECT_EQ(str(steps.front()), "(10,20,200,100)");
    // Step i lies i twentieths of the way, with both ends included, hence 21 entries. Step 1 is a
    // width of 200 + 440 / 20 = 222, and an x of 9.5 that loses its fraction and becomes 9.
    EXPECT_EQ(str(steps[1]), "(9,19,222,119)");
    EXPECT_EQ(str(steps[10]), "(5,10,420,290)");
    EXPECT_EQ(str(steps.back()), "(0,0,640,480)");
}

TEST(MDIClassicLayout, ButtonsAndContentByState) {
    // 300 x 200, border 5, title 22, buttons 16 x 14, window-menu button 16 x 14.
    auto layout = [](FXuint o) {
        return fxMDIClassicLayout({o, 300, 200, 22, 5, 16, 14, 16, 14});
    };
    struct Case {
        const char* what;
        FXuint options;
        // An all-zero rectangle means the button is not laid out. Buttons are placed from the
        // right, 300 - 5 - 2 - 16 = 277, then every 19 pixels (16 plus a gap of 3), and a missing
        // one lets the next move up: without maximise, minimise takes 258. Top-maximised frames
        // drop the border, so close moves to 282 and the content starts at x 0 below the title.
        const char *menu, *close, *maximize, *minimize, *restore, *content;
        bool contentShown;
    } cases[] = {
        {"normal", kAll, "(7,9,16,14)", "(277,9,16,14)", "(258,9,16,14)", "(239,9,16,14)", "(0,0,0,0)",
         "(5,27,290,168)", true},
        {"normal without maximise", kAll & ~DECOR_MAXIMIZE, "(7,9,16,14)", "(277,9,16,14)", "(0,0,0,0)",
         "(258,9,16,14)", "(0,0,0,0)", "(5,27,290,168)", true},
        {"minimised", kAll | MDI_MINIMIZED, "(7,9,16,14)", "(277,9,16,14)", "(258,9,16,14)", "(0,0,0,0)",
         "(239,9,16,14)", "(0,27,0,0)", false},
        {"maximised", kAll | MDI_MAXIMIZED, "(7,9,16,14)", "(0,0,0,0)", "(0,0,0,0)", "(0,0,0,0)", "(0,0,0,0)",
         "(0,0,300,200)", true},
        {"top-maximised", kAll | MDI_TOPMAXIMIZED, "(2,4,16,14)", "(282,4,16,14)", "(0,0,0,0)", "(244,4,16,14)",
         "(263,4,16,14)", "(0,22,300,178)", true},
        {"top-maximised, close only", DECOR_TITLE | DECOR_CLOSE | MDI_TOPMAXIMIZED, "(0,0,0,0)", "(282,4,16,14)",
         "(0,0,0,0)", "(0,0,0,0)", "(0,0,0,0)", "(0,22,300,178)", true},
    };
    for (const auto& c : cases) {
        FXThemeTitleLayout l = layout(c.options);
        EXPECT_EQ(str(l.menu), c.menu) << c.what;
        EXPECT_EQ(str(l.close), c.close) << c.what;
        EXPECT_EQ(str(l.maximize), c.maximize) << c.what;
        EXPECT_EQ(str(l.minimize), c.minimize) << c.what;
        EXPECT_EQ(str(l.restore), c.restore) << c.what;
        EXPECT_EQ(str(l.content), c.content) << c.what;
        EXPECT_EQ(l.contentShown, c.contentShown) << c.what;
    }
}

TEST(MDIClassicLayout, TitleHeightAndTextRoom) {
    // The height is the largest of the three arguments plus 4; each call lets a different one
    // decide or tie: 14, 20, then 21.
    EXPECT_EQ(fxMDIClassicTitleHeight(13, 14, 14), 18);
    EXPECT_EQ(fxMDIClassicTitleHeight(20, 14, 14), 24);
    EXPECT_EQ(fxMDIClassicTitleHeight(10, 16, 21), 25);
    struct Case {
        FXuint options;
        // The sums are left unfolded to show their parts: the menu button's 16 moves the text
        // right and also comes off the room. When top-maximised the border's 5 goes from x, and
        // the 25 is no longer taken off the room.
        FXint x, room;
    } cases[] = {{kAll, 5 + 6 + 16, 300 - 25 - 18 - 16},
                 {kAll & ~DECOR_MENU, 11, 300 - 25 - 18},
                 {kAll | MDI_TOPMAXIMIZED, 6 + 16, 300 - 18 - 16}};
    for (const auto& c : cases) {
        FXThemeTitleText t = fxMDIClassicTitleText(c.options, 300, 5, 16);
        EXPECT_EQ(t.x, c.x) << std::hex << c.options;
        EXPECT_EQ(t.room, c.room) << std::hex << c.options;
    }
}

}  // namespace
