/*
 * Checks two placement functions against tables of hand-worked rectangles. The first table runs
 * fxplacewindow over placement codes, with the screen, owner and pointer geometry built up by
 * small helpers that can be nested. The second gives fxvalidplacement saved placements on an
 * 800x600 screen and compares the state as well as the rectangle. A last test uses a screen
 * smaller than the minimum frame size. The tests share no state, so rows can be added or reordered
 * freely.
 */
#include "toolkit/fxplacement.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The code is a plain FXuint so that a row can pass a number such as 9, which has no placement of
// its own and must leave the rectangle unchanged.
struct PlaceCase {
    const char* what;
    FXuint code;
    FXPlacementInput in;
    FXPlacementRect expected;
};

// The owner gets the size of the screen. The owner's position and the pointer keep the values a
// new FXPlacementInput starts with, so rows that depend on them must go through the helpers below.
FXPlacementInput window(FXint x, FXint y, FXint w, FXint h, FXint sw = 800, FXint sh = 600) {
    FXPlacementInput in;
    in.x = x;
    in.y = y;
    in.w = w;
    in.h = h;
    in.screenW = sw;
    in.screenH = sh;
    in.ownerW = sw;
    in.ownerH = sh;
    return in;
}

// Takes the input by value and returns the changed copy, so it wraps a window() call inside a
// table row. It replaces the owner size that window() set.
FXPlacementInput with_owner(FXPlacementInput in, FXint ox, FXint oy, FXint ow, FXint oh) {
    in.ownerX = ox;
    in.ownerY = oy;
    in.ownerW = ow;
    in.ownerH = oh;
    return in;
}

FXPlacementInput with_pointer(FXPlacementInput in, FXint px, FXint py) {
    in.pointerX = px;
    in.pointerY = py;
    return in;
}

TEST(FXPlacement, EachCodePlacesAsItSays) {
    // Kept on screen, a window stays 10 away from the right and bottom edges: x 750 with width 100
    // becomes 800 - 100 - 10 = 690. Centring halves the spare space and drops the fraction: (1024
    // - 301) / 2 gives 361. For the cursor code the window is first centred, then moved so the
    // pointer lies 20 inside the nearest edge: pointer x 600 gives 600 - 200 + 20 = 420.
    const PlaceCase cases[] = {
        {"none keeps everything", PLACEMENT_NONE, window(-30, 700, 100, 300), {-30, 700, 100, 300}},
        {"default keeps everything", PLACEMENT_DEFAULT, window(-30, 700, 100, 300), {-30, 700, 100, 300}},
        {"an unknown code keeps everything", 9, window(5000, 5, 100, 300), {5000, 5, 100, 300}},
        {"visible: negative to 10, bottom kept inside", PLACEMENT_VISIBLE, window(-30, 700, 100, 300),
         {10, 290, 100, 300}},
        {"visible: a window on the screen stays", PLACEMENT_VISIBLE, window(20, 30, 100, 100), {20, 30, 100, 100}},
        {"visible: past the right edge", PLACEMENT_VISIBLE, window(750, 0, 100, 100), {690, 0, 100, 100}},
        {"screen: centred on 800x600", PLACEMENT_SCREEN, window(0, 0, 400, 300), {200, 150, 400, 300}},
        {"screen: centred on 640x480", PLACEMENT_SCREEN, window(7, 9, 300, 200, 640, 480), {170, 140, 300, 200}},
        {"screen: centred on 1024x768", PLACEMENT_SCREEN, window(7, 9, 301, 201, 1024, 768), {361, 283, 301, 201}},
        {"screen: larger than the screen is not adjusted", PLACEMENT_SCREEN, window(0, 0, 900, 700),
         {-50, -50, 900, 700}},
        {"maximised covers the screen", PLACEMENT_MAXIMIZED, window(3, 4, 10, 10, 640, 480), {0, 0, 640, 480}},
        {"owner: centred on the owner", PLACEMENT_OWNER, with_owner(window(0, 0, 200, 100), 100, 100, 400, 300),
         {200, 200, 200, 100}},
        {"owner: pushed back inside", PLACEMENT_OWNER, with_owner(window(0, 0, 200, 100), 700, 550, 100, 40),
         {590, 490, 200, 100}},
        {"owner: negative to 10", PLACEMENT_OWNER, with_owner(window(0, 0, 200, 100), -100, -100, 50, 50),
         {10, 10, 200, 100}},
        {"cursor: pointer inside a placed window keeps it", PLACEMENT_CURSOR,
         with_pointer(window(100, 100, 200, 100), 150, 150), {100, 100, 200, 100}},
        {"cursor: a window at (0, 0) counts as not placed", PLACEMENT_CURSOR,
         with_pointer(window(0, 0, 200, 100), 400, 300), {300, 250, 200, 100}},
        {"cursor: pointer left of the centred window", PLACEMENT_CURSOR,
         with_pointer(window(100, 100, 200, 100), 50, 300), {30, 250, 200, 100}},
        {"cursor: pointer right of and below it", PLACEMENT_CURSOR,
         with_pointer(window(0, 0, 200, 100), 600, 400), {420, 320, 200, 100}},
        {"cursor: pointer above it", PLACEMENT_CURSOR, with_pointer(window(0, 0, 200, 100), 400, 100),
         {300, 80, 200, 100}},
        {"cursor: the result is kept on the screen", PLACEMENT_CURSOR,
         with_pointer(window(0, 0, 200, 100), 5, 595), {10, 490, 200, 100}},
    };
    for (const PlaceCase& c : cases) {
        // Size is compared too, because the maximised code replaces it with the screen's. EXPECT
        // lets the remaining rows run after a mismatch, and the row's text tells which one failed.
        FXPlacementRect r = fxplacewindow(c.code, c.in);
        EXPECT_EQ(r.x, c.expected.x) << c.what;
        EXPECT_EQ(r.y, c.expected.y) << c.what;
        EXPECT_EQ(r.w, c.expected.w) << c.what;
        EXPECT_EQ(r.h, c.expected.h) << c.what;
    }
}

struct SavedCase {
    const char* what;
    FXWindowPlacement saved;
    FXWindowPlacement expected;
};

// The casts are needed because braces reject an implicit narrowing from FXint. Values must fit in
// FXshort to reach the function unchanged.
FXWindowPlacement placement(FXint state, FXint x, FXint y, FXint w, FXint h) {
    return FXWindowPlacement{state, FXshort(x), FXshort(y), FXshort(w), FXshort(h)};
}

TEST(FXPlacement, ASavedPlacementAlwaysLeavesTheFrameReachable) {
    // Unlike the table above, no margin is kept here: x 5000 with width 300 becomes 800 - 300 =
    // 500. Sizes are limited to between 80x30 and the screen. State -1 passes through untouched,
    // even with a zero size, while 3 turns into 0.
    const SavedCase cases[] = {
        {"none is left alone", placement(-1, 5000, -5000, 0, 0), placement(-1, 5000, -5000, 0, 0)},
        {"a normal placement on the screen stays", placement(0, 10, 20, 300, 200), placement(0, 10, 20, 300, 200)},
        {"maximised keeps its state", placement(6, 10, 20, 300, 200), placement(6, 10, 20, 300, 200)},
        {"minimised keeps its state", placement(7, 10, 20, 300, 200), placement(7, 10, 20, 300, 200)},
        {"an unknown state is normal", placement(3, 10, 20, 300, 200), placement(0, 10, 20, 300, 200)},
        {"off the right and bottom edges", placement(0, 5000, 4000, 300, 200), placement(0, 500, 400, 300, 200)},
        {"off the left and top edges", placement(0, -400, -10, 300, 200), placement(0, 0, 0, 300, 200)},
        {"partly off the right edge", placement(0, 700, 100, 300, 200), placement(0, 500, 100, 300, 200)},
        {"a value that wrapped negative", placement(0, SHRT_MIN, SHRT_MIN, 300, 200), placement(0, 0, 0, 300, 200)},
        {"larger than the screen", placement(0, 10, 10, SHRT_MAX, 2000), placement(0, 0, 0, 800, 600)},
        {"a size that wrapped to nothing", placement(0, 10, 10, 0, -20), placement(0, 10, 10, 80, 30)},
    };
    for (const SavedCase& c : cases) {
        FXWindowPlacement p = fxvalidplacement(c.saved, 800, 600);
        EXPECT_EQ(p.state, c.expected.state) << c.what;
        EXPECT_EQ(p.x, c.expected.x) << c.what;
        EXPECT_EQ(p.y, c.expected.y) << c.what;
        EXPECT_EQ(p.w, c.expected.w) << c.what;
        EXPECT_EQ(p.h, c.expected.h) << c.what;
    }
}

TEST(FXPlacement, AScreenSmallerThanTheSmallestFrameTakesTheScreen) {
    // The screen limit wins over the 80x30 minimum: the empty size ends as 40x20, which leaves no
    // room for an offset, so position 5, 5 becomes 0, 0.
    FXWindowPlacement p = fxvalidplacement(placement(0, 5, 5, 0, 0), 40, 20);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.w, 40);
    EXPECT_EQ(p.h, 20);
}

} // namespace
