// The layout managers' arithmetic over stand-in children of known default sizes. Every expected
// rectangle is worked out by hand in the comment beside it, following the packing rules step by
// step (cavity edges, shares and remainders).
#include "toolkit/fxlayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Rect {
    FXint x, y, w, h;
    bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.x << "," << r.y << "," << r.w << "," << r.h << ")";
}

class Child : public FXLayoutChild {
public:
    Child(FXuint hints, FXint dw, FXint dh) : hints_(hints), dw_(dw), dh_(dh) {}

    FXuint hints() const override { return hints_; }
    FXbool isShown() const override { return shown; }
    FXint x() const override { return rect.x; }
    FXint y() const override { return rect.y; }
    FXint width() const override { return rect.w; }
    FXint height() const override { return rect.h; }
    FXint defaultWidth() override { return dw_; }
    FXint defaultHeight(FXint width) override {
        asked.push_back(width);
        return dh_;
    }
    void place(FXint x, FXint y, FXint w, FXint h) override {
        rect = {x, y, w, h};
        ++placed;
    }
    FXshort layoutX() const override { return slotX; }
    FXshort layoutWidth() const override { return slotW; }
    void setLayoutSlot(FXshort x, FXshort w) override {
        slotX = x;
        slotW = w;
    }

    FXbool shown = TRUE;
    Rect rect{0, 0, 0, 0};
    int placed = 0;
    std::vector<FXint> asked;
    FXshort slotX = 0, slotW = 0;

private:
    FXuint hints_;
    FXint dw_, dh_;
};

// Layout hint values as the windows spell them.
enum : FXuint {
    TOP = 0,
    BOTTOM_SIDE = 0x1,
    LEFT = 0x2,
    RIGHT_SIDE = 0x3,
    RIGHT = 0x4,
    CENTER_X = 0x8,
    FIX_X = 0xc,
    BOTTOM = 0x10,
    CENTER_Y = 0x20,
    FIX_Y = 0x30,
    IGNORE_W = 0x80,
    FIX_W = 0x100,
    FIX_H = 0x200,
    FILL_X = 0x400,
    FILL_Y = 0x800,
    STRETCH_COL = 0x1,
    STRETCH_ROW = 0x2,
};

struct Kids {
    std::vector<std::unique_ptr<Child>> owned;
    std::vector<FXLayoutChild*> view;
    Child& add(FXuint hints, FXint dw, FXint dh) {
        owned.push_back(std::make_unique<Child>(hints, dw, dh));
        view.push_back(owned.back().get());
        return *owned.back();
    }
    Child& operator[](size_t i) { return *owned[i]; }
    FXLayoutChildren span() const { return view; }
};

FXLayoutBox box(FXint w, FXint h, FXint border, FXint pad, FXint hs, FXint vs) {
    FXLayoutBox b;
    b.width = w;
    b.height = h;
    b.border = border;
    b.padLeft = b.padRight = b.padTop = b.padBottom = pad;
    b.hSpacing = hs;
    b.vSpacing = vs;
    return b;
}

// A packer 100 x 80, no border, paddings 2, spacings 3 (h) and 4 (v): the cavity starts as
// left 2, right 98, top 2, bottom 78.
Kids packer_children() {
    Kids k;
    k.add(TOP, 20, 10);                 // 0
    k.add(LEFT | FILL_Y, 15, 5);        // 1
    k.add(RIGHT_SIDE | CENTER_Y, 10, 20); // 2
    k.add(BOTTOM_SIDE | FILL_X, 7, 8);  // 3
    k.add(TOP | CENTER_X | CENTER_Y, 11, 9); // 4
    Child& fixed = k.add(TOP | RIGHT | FIX_W | FIX_H, 99, 99); // 5
    fixed.rect = {0, 0, 5, 6};
    Child& hidden = k.add(TOP | FILL_X, 50, 50); // 6
    hidden.shown = FALSE;
    hidden.rect = {7, 7, 7, 7};
    Child& pinned = k.add(LEFT | FIX_X | FIX_Y, 3, 3); // 7
    pinned.rect = {1, 1, 0, 0};
    k.add(LEFT | BOTTOM, 4, 4); // 8
    return k;
}

TEST(PackerLayout, PacksEachChildAgainstItsSideOfTheCavity) {
    Kids k = packer_children();
    fxpackerlayout(k.span(), box(100, 80, 0, 2, 3, 4));
    struct Case {
        size_t child;
        Rect expected;
    } cases[] = {
        // top: x = left 2, y = top 2; top becomes 2 + 10 + 4 = 16
        {0, {2, 2, 20, 10}},
        // left, fill y: height bottom - top = 78 - 16 = 62; left becomes 2 + 15 + 3 = 20
        {1, {2, 16, 15, 62}},
        // right, centred y: y = 16 + (62 - 20) / 2 = 37, x = 98 - 10 = 88; right becomes 85
        {2, {88, 37, 10, 20}},
        // bottom, fill x: width 85 - 20 = 65, y = 78 - 8 = 70; bottom becomes 66
        {3, {20, 70, 65, 8}},
        // centred both ways, using no cavity: x = 20 + (65 - 11) / 2 = 47, y = 16 + (50 - 9) / 2 = 36
        {4, {47, 36, 11, 9}},
        // top with LAYOUT_RIGHT and a fixed 5 x 6: x = 85 - 5 = 80, y = 16; top becomes 26
        {5, {80, 16, 5, 6}},
        // hidden: left where it was
        {6, {7, 7, 7, 7}},
        // both coordinates fixed: keeps (1, 1), takes its default size
        {7, {1, 1, 3, 3}},
        // left, sticking to the bottom: y = 66 - 4 = 62, x = left 20
        {8, {20, 62, 4, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(k[c.child].rect, c.expected) << "child " << c.child;
    EXPECT_EQ(k[6].placed, 0);
}

TEST(PackerLayout, DefaultSizesSumSidesFromTheLastChild) {
    Kids k = packer_children();
    FXLayoutBox b = box(100, 80, 0, 2, 3, 4);
    // From the last: 8 left adds 4 (no spacing: last child); 7 fixed reaches 1 + 3 = 4; 5 top
    // widens to 5, 4 to 11; 3 stays; 2 right adds 10 + 3 (24); 1 left adds 15 + 3 (42); 0 top
    // stays: 42 + 2 + 2.
    EXPECT_EQ(fxpackerdefaultwidth(k.span(), b), 46);
    // From the last: 8 left 4; 7 fixed 1 + 3; 5 top adds 6 + 4 (14); 4 adds 9 + 4 (27); 3 adds
    // 8 + 4 (39); 2 and 1 side children are lower; 0 adds 10 + 4 (53): 53 + 2 + 2.
    EXPECT_EQ(fxpackerdefaultheight(k.span(), b, 100), 57);
    // Heights are asked at the inner width 100 - 2 - 2.
    EXPECT_EQ(k[0].asked, std::vector<FXint>{96});
}

TEST(PackerLayout, EmptyPackerIsItsFrameAndPaddings) {
    Kids k;
    FXLayoutBox b = box(10, 10, 2, 3, 5, 5);
    EXPECT_EQ(fxpackerdefaultwidth(k.span(), b), 2 * 2 + 3 + 3);
    EXPECT_EQ(fxpackerdefaultheight(k.span(), b, 10), 10);
}

TEST(PackerLayout, SpacingCountsAfterASideChildFollowedOnlyByHiddenSiblings) {
    Kids k;
    k.add(LEFT, 10, 1);
    k.add(LEFT, 10, 1).shown = FALSE;
    EXPECT_EQ(fxpackerdefaultwidth(k.span(), box(0, 0, 0, 0, 7, 0)), 17);
    k.view.pop_back();
    EXPECT_EQ(fxpackerdefaultwidth(k.span(), box(0, 0, 0, 0, 7, 0)), 10);
}

TEST(PackerLayout, FixedSizeWinsOverUniformWhichWinsOverFill) {
    Kids k;
    k.add(TOP | FILL_X | FILL_Y, 10, 10);
    k.add(TOP | FILL_X | FIX_W | FIX_H, 30, 12).rect = {0, 0, 4, 3};
    k.add(TOP, 30, 12);
    FXLayoutBox b = box(200, 200, 0, 0, 0, 0);
    b.uniformWidth = b.uniformHeight = TRUE;
    fxpackerlayout(k.span(), b);
    // Uniform sizes are the widest and tallest shown child, the fixed one counted by its own
    // size: 30 wide, 12 high; they win over filling, and the fixed child keeps its own.
    EXPECT_EQ(k[0].rect, (Rect{0, 0, 30, 12}));
    EXPECT_EQ(k[1].rect, (Rect{0, 12, 4, 3}));
    EXPECT_EQ(k[2].rect, (Rect{0, 15, 30, 12}));
}

TEST(PackerLayout, FillChildTakesTheRestAndLaterChildrenFallOutside) {
    Kids k;
    k.add(LEFT | FILL_X, 10, 10);
    k.add(LEFT, 10, 10);
    k.add(RIGHT_SIDE | FILL_X, 10, 10);
    fxpackerlayout(k.span(), box(50, 20, 0, 0, 2, 0));
    EXPECT_EQ(k[0].rect, (Rect{0, 0, 50, 10}));
    // left is 52: outside the cavity
    EXPECT_EQ(k[1].rect, (Rect{52, 0, 10, 10}));
    // fill width right - left = 50 - 64 < 0; the child makes it 0 itself
    EXPECT_EQ(k[2].rect, (Rect{64, 0, -14, 10}));
}

TEST(PackerLayout, IgnoredWidthLowersOnlyTheDefault) {
    Kids k;
    k.add(TOP | IGNORE_W, 40, 5);
    k.add(TOP, 10, 5);
    EXPECT_EQ(fxpackerdefaultwidth(k.span(), box(0, 0, 0, 0, 0, 0)), 10);
    fxpackerlayout(k.span(), box(20, 20, 0, 0, 0, 0));
    EXPECT_EQ(k[0].rect.w, 40);
}

TEST(PackerLayout, WideSumsAreClampedNotWrapped) {
    Kids k;
    for (int i = 0; i < 40; ++i)
        k.add(LEFT, 1000, 1000);
    FXLayoutBox b = box(0, 0, 0, 0, 0, 0);
    // 40 000 does not fit 16 bits: it clamps to the largest value that does.
    EXPECT_EQ(fxpackerdefaultwidth(k.span(), b), 32767);
    b.padLeft = 0x7FFFFFFF;
    b.padRight = 0x7FFFFFFF;
    EXPECT_EQ(fxpackerdefaultwidth(k.span(), b), 32767);
    b.padLeft = b.padRight = 0;
    b.width = 0x7FFFFFFF;
    b.height = 10;
    fxpackerlayout(k.span(), b);
    // The 33rd child starts at 32 000 + 1000 = 33 000, past the 16-bit range.
    EXPECT_EQ(k[32].rect.x, 32000);
    EXPECT_EQ(k[33].rect.x, 32767);
}

// --------------------------------------------------------------------------- horizontal frame

TEST(HorizontalFrameLayout, SharesProportionallyWithExactRemainders) {
    Kids k;
    k.add(FILL_X, 30, 5);
    k.add(FILL_X, 10, 5);
    fxhframelayout(k.span(), box(101, 20, 0, 0, 0, 0));
    // 101 * 30 / 40 = 75 rest 30; 101 * 10 / 40 = 25 rest 10; the rests reach 40: one more pixel.
    EXPECT_EQ(k[0].rect, (Rect{0, 0, 75, 5}));
    EXPECT_EQ(k[1].rect, (Rect{75, 0, 26, 5}));
}

TEST(HorizontalFrameLayout, StretchableChildrenAskingNothingShareEvenly) {
    Kids k;
    k.add(FILL_X, 0, 5);
    k.add(FILL_X, 0, 5);
    k.add(FILL_X, 0, 5);
    fxhframelayout(k.span(), box(100, 20, 0, 0, 0, 0));
    // 100 / 3 = 33 rest 1 each; the third rest brings the carry to 3: 33, 33, 34.
    EXPECT_EQ(k[0].rect.w, 33);
    EXPECT_EQ(k[1].rect, (Rect{33, 0, 33, 5}));
    EXPECT_EQ(k[2].rect, (Rect{66, 0, 34, 5}));
}

Kids hframe_children() {
    Kids k;
    k.add(0, 10, 40);                      // fixed part of the row
    k.add(CENTER_X | CENTER_Y, 20, 5);     // stretchable, centred in its share
    k.add(RIGHT | BOTTOM, 15, 8);          // from the right edge
    k.add(RIGHT | FILL_X | FILL_Y, 5, 9);  // stretchable at the right
    k.add(FILL_X, 30, 30).shown = FALSE;   // no part in it
    return k;
}

TEST(HorizontalFrameLayout, CentredAndRightChildren) {
    Kids k = hframe_children();
    fxhframelayout(k.span(), box(100, 30, 0, 0, 2, 0));
    // First pass: avail 100 - 10 - 15 = 75, stretch sum 20 + 5, four children: 75 - 3 * 2 = 69.
    // 0: x 0; the left edge goes to 12. Height min(40, 30) = 30.
    EXPECT_EQ(k[0].rect, (Rect{0, 0, 10, 30}));
    // 1: share 69 * 20 / 25 = 55 rest 5; slack 35, offset 17: x 12 + 17; y (30 - 5) / 2.
    EXPECT_EQ(k[1].rect, (Rect{29, 12, 20, 5}));
    // 2: x 100 - 15; the right edge goes to 83; at the bottom: y 30 - 8.
    EXPECT_EQ(k[2].rect, (Rect{85, 22, 15, 8}));
    // 3: share 69 * 5 / 25 = 13 rest 20; carry 25 reaches 25: 14; x 83 - 14; full height.
    EXPECT_EQ(k[3].rect, (Rect{69, 0, 14, 30}));
    EXPECT_EQ(k[4].slotX, 0);
    EXPECT_EQ(k[4].slotW, 0);
    EXPECT_EQ(k[4].placed, 0);
}

TEST(HorizontalFrameLayout, DefaultSizes) {
    Kids k = hframe_children();
    FXLayoutBox b = box(100, 30, 1, 2, 2, 0);
    // 10 + 20 + 15 + 5 and three spacings of 2, plus 2 + 2 + 2 * 1.
    EXPECT_EQ(fxhframedefaultwidth(k.span(), b), 56 + 6);
    // Dirty: the widths are shared out for the width asked first, heights asked at each one.
    EXPECT_EQ(fxhframedefaultheight(k.span(), b, 100, TRUE), 40 + 6);
    EXPECT_EQ(k[0].asked.back(), 10);
    Kids none;
    EXPECT_EQ(fxhframedefaultheight(none.span(), b, 100, TRUE), 0);
}

TEST(HorizontalFrameLayout, DefaultHeightOfACleanFrameUsesTheLastLayoutWidths) {
    Kids k;
    k.add(FILL_X, 10, 5);
    fxhframelayout(k.span(), box(80, 20, 0, 0, 0, 0));
    k[0].asked.clear();
    fxhframedefaultheight(k.span(), box(80, 20, 0, 0, 0, 0), 300, FALSE);
    EXPECT_EQ(k[0].asked, std::vector<FXint>{80});
    fxhframedefaultheight(k.span(), box(80, 20, 0, 0, 0, 0), 300, TRUE);
    EXPECT_EQ(k[0].asked.back(), 300);
}

TEST(HorizontalFrameLayout, ProductsBeyond32BitsAreComputedWideAndClampedWhenStored) {
    Kids k;
    k.add(FILL_X, 100000, 5);
    k.add(FILL_X, 100000, 5);
    fxhframelayout(k.span(), box(100000, 10, 0, 0, 0, 0));
    // 100 000 * 100 000 / 200 000 = 50 000 each: right, but wider than 16 bits when stored.
    EXPECT_EQ(k[0].rect, (Rect{0, 0, 32767, 5}));
    EXPECT_EQ(k[1].rect, (Rect{32767, 0, 32767, 5}));
}

// --------------------------------------------------------------------------------------- matrix

// Two columns counted, five children, the fourth hidden: rows 0 (0, 1), 1 (2, [3]), 2 (4).
Kids matrix_children() {
    Kids k;
    k.add(0, 10, 5);                        // r0 c0
    k.add(FILL_X | STRETCH_COL, 20, 6);     // r0 c1: column 1 stretches
    k.add(CENTER_X, 13, 7);                 // r1 c0
    k.add(0, 99, 99).shown = FALSE;         // r1 c1, empty
    k.add(FILL_Y | STRETCH_ROW, 15, 8);     // r2 c0: row 2 stretches
    return k;
}

TEST(MatrixLayout, CountingColumnsWithStretch) {
    Kids k = matrix_children();
    FXMatrixGrid grid{2, TRUE};
    EXPECT_EQ(grid.rows(5), 3);
    EXPECT_EQ(grid.rowOf(4), 2);
    EXPECT_EQ(grid.columnOf(4), 0);
    // 100 x 60, border 1, paddings 2, spacings 3 and 4: inner 94 x 54, starting at 3, 3.
    fxmatrixlayout(k.span(), box(100, 60, 1, 2, 3, 4), grid);
    // Columns 15 (fixed) and 20 (stretch): 94 - 15 - 3 = 76 for column 1. Starts 3, 21; end 100.
    // Rows 6, 7 fixed, 8 stretch: 54 - 13 - 2 * 4 = 33 for row 2. Starts 3, 13, 24; end 61.
    EXPECT_EQ(k[0].rect, (Rect{3, 3, 10, 5}));
    EXPECT_EQ(k[1].rect, (Rect{21, 3, 76, 6}));
    EXPECT_EQ(k[2].rect, (Rect{3 + (15 - 13) / 2, 13, 13, 7}));
    EXPECT_EQ(k[3].placed, 0);
    EXPECT_EQ(k[4].rect, (Rect{3, 24, 15, 33}));
    // 15 + 20 + 3 and 6 + 7 + 8 + 2 * 4, each plus 2 + 2 + 2 * 1.
    EXPECT_EQ(fxmatrixdefaultwidth(k.span(), box(0, 0, 1, 2, 3, 4), grid), 44);
    EXPECT_EQ(fxmatrixdefaultheight(k.span(), box(0, 0, 1, 2, 3, 4), grid, 100), 35);
}

TEST(MatrixLayout, CountingRowsFillsColumnsFirst) {
    Kids k;
    k.add(STRETCH_COL | STRETCH_ROW, 10, 10); // r0 c0
    k.add(STRETCH_COL, 10, 20);               // r1 c0: row 1 cannot stretch
    k.add(STRETCH_ROW, 30, 10);               // r0 c1: column 1 cannot stretch
    FXMatrixGrid grid{2, FALSE};
    EXPECT_EQ(grid.columns(3), 2);
    fxmatrixlayout(k.span(), box(100, 100, 0, 0, 0, 0), grid);
    // Column 0 stretches alone: 100 - 30 = 70; row 0 alone: 100 - 20 = 80.
    EXPECT_EQ(k[0].rect, (Rect{0, 0, 10, 10}));
    EXPECT_EQ(k[1].rect, (Rect{0, 80, 10, 20}));
    EXPECT_EQ(k[2].rect, (Rect{70, 0, 30, 10}));
}

TEST(MatrixLayout, UnlimitedGridsHaveTablesSizedFromTheirChildren) {
    Kids k;
    for (int i = 0; i < 1500; ++i)
        k.add(0, 2, 2);
    FXMatrixGrid grid{1, FALSE}; // one row: 1500 columns
    fxmatrixlayout(k.span(), box(10000, 10, 0, 0, 1, 0), grid);
    EXPECT_EQ(k[1499].rect, (Rect{1499 * 3, 0, 2, 2}));
    EXPECT_EQ(fxmatrixdefaultwidth(k.span(), box(0, 0, 0, 0, 1, 0), grid), 1500 * 2 + 1499);
}

} // namespace

namespace {

// ----------------------------------------------------------------------------- vertical frame

TEST(VerticalFrameLayout, FillingChildrenShareTheRoomWithTheRemaindersCarried) {
    // 50 x 106, border 1, paddings 2: interior 44 wide, top 3, bottom 103 (100 high), no spacing.
    // Three filling children of 10 each: each share is 100 * 10 / 30 = 33 remainder 10; the carry
    // (10, 20, 30) reaches the divisor 30 only at the third child.
    Kids k;
    for (int i = 0; i < 3; ++i) k.add(FILL_Y, 5, 10);
    fxvframelayout(k.span(), box(50, 106, 1, 2, 0, 0));
    EXPECT_EQ(k[0].rect, (Rect{3, 3, 5, 33}));
    EXPECT_EQ(k[1].rect, (Rect{3, 36, 5, 33}));
    EXPECT_EQ(k[2].rect, (Rect{3, 69, 5, 34}));
}

TEST(VerticalFrameLayout, ChildrenOfNoHeightShareByCount) {
    // remain 100 among three children asking 0: 33, 33, 34.
    Kids k;
    for (int i = 0; i < 3; ++i) k.add(FILL_Y | FILL_X, 5, 0);
    fxvframelayout(k.span(), box(50, 100, 0, 0, 0, 0));
    EXPECT_EQ(k[0].rect, (Rect{0, 0, 50, 33}));
    EXPECT_EQ(k[1].rect, (Rect{0, 33, 50, 33}));
    EXPECT_EQ(k[2].rect, (Rect{0, 66, 50, 34}));
}

TEST(VerticalFrameLayout, PlacesEachKindOfChild) {
    // 100 x 100, no border, paddings 0, spacing 4. Stacked: 10 (top), 20 (centred in a share),
    // 10 (bottom); remain = 100 - 10 - 10 - 2 * 4 = 72, all of it the centred child's share.
    Kids k;
    k.add(TOP | RIGHT, 30, 10);                   // 0
    k.add(CENTER_Y | CENTER_X, 40, 20);           // 1
    k.add(BOTTOM | FILL_X | CENTER_X, 30, 10);    // 2
    Child& pinned = k.add(FIX_X | FIX_Y, 12, 13); // 3: own x and y, default size
    pinned.rect = {5, 6, 0, 0};
    Child& hidden = k.add(FILL_Y, 50, 50);        // 4
    hidden.shown = FALSE;
    fxvframelayout(k.span(), box(100, 100, 0, 0, 0, 4));
    struct Case {
        size_t child;
        Rect expected;
    } cases[] = {
        // right edge: x = 100 - 30; top becomes 14
        {0, {70, 0, 30, 10}},
        // share 72, slack 52, extra 26: y = 14 + 26; x centred (100 - 40) / 2
        {1, {30, 40, 40, 20}},
        // from the bottom; fill x with centre x: the whole width at the left edge
        {2, {0, 90, 100, 10}},
        // pinned: its own place, its default size
        {3, {5, 6, 12, 13}},
    };
    for (const Case& c : cases) EXPECT_EQ(k[c.child].rect, c.expected) << c.child;
    EXPECT_EQ(k[4].placed, 0);
}

TEST(VerticalFrameLayout, SpareHeightStaysEmptyWithoutExpandingChildren) {
    Kids k;
    k.add(TOP, 10, 10);
    k.add(BOTTOM, 10, 10);
    k.add(TOP, 10, 10);
    fxvframelayout(k.span(), box(20, 100, 0, 0, 0, 2));
    EXPECT_EQ(k[0].rect, (Rect{0, 0, 10, 10}));
    EXPECT_EQ(k[1].rect, (Rect{0, 90, 10, 10}));
    EXPECT_EQ(k[2].rect, (Rect{0, 12, 10, 10}));
}

TEST(VerticalFrameLayout, HeightIsAskedAtTheWidthTheChildGets) {
    Kids k;
    Child& wrapping = k.add(TOP, 30, 10);
    fxvframelayout(k.span(), box(100, 100, 2, 3, 0, 0));
    // First at the interior width 100 - 6 - 4 = 90, then at its own width 30.
    EXPECT_EQ(wrapping.asked, (std::vector<FXint>{90, 30}));
}

TEST(VerticalFrameDefaultSize, WidthIsTheWidestChild) {
    Kids k;
    k.add(TOP, 30, 1);
    k.add(IGNORE_W, 80, 1);                 // not counted
    Child& pinned = k.add(FIX_X | FIX_Y, 20, 1);
    pinned.rect = {15, 0, 0, 0};            // 15 + 20 = 35
    Child& fixed = k.add(FIX_W, 99, 1);
    fixed.rect = {0, 0, 33, 0};             // its own 33
    EXPECT_EQ(fxvframedefaultwidth(k.span(), box(0, 0, 1, 2, 0, 0)), 35 + 2 * 2 + 2);
}

TEST(VerticalFrameDefaultSize, HeightForAWidth) {
    Kids k;
    k.add(TOP, 10, 10);
    k.add(BOTTOM, 10, 20);
    Child& pinned = k.add(FIX_Y, 10, 5);
    pinned.rect = {0, 40, 0, 0};  // 45 enters only the maximum
    const FXLayoutBox b = box(0, 0, 1, 2, 0, 3);
    struct Case {
        FXint width, expected;
    } cases[] = {
        {-1, 0},                        // not laid out yet
        {1, 0},
        {2, 45 + 4 + 2},                // max(45, 10 + 20 + 3) + paddings + border
    };
    for (const Case& c : cases) EXPECT_EQ(fxvframedefaultheight(k.span(), b, c.width), c.expected) << c.width;
    Kids none;
    EXPECT_EQ(fxvframedefaultheight(none.span(), b, 2), 4 + 2);
}

TEST(VerticalFrameDefaultSize, UniformHeightCountsTheTallestForEach) {
    Kids k;
    k.add(TOP, 10, 10);
    k.add(TOP, 10, 30);
    FXLayoutBox b = box(0, 0, 0, 0, 0, 0);
    b.uniformHeight = TRUE;
    EXPECT_EQ(fxvframedefaultheight(k.span(), b, 50), 60);
    b.width = 50;
    b.height = 100;
    fxvframelayout(k.span(), b);
    EXPECT_EQ(k[0].rect, (Rect{0, 0, 10, 30}));
    EXPECT_EQ(k[1].rect, (Rect{0, 30, 10, 30}));
}

}  // namespace
