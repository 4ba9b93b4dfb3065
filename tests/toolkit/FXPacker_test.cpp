// Frames, packers, horizontal frames and matrices as windows: border widths and setters, the
// frame drawers, nested default sizes, the matrix's cells, counts and refusals.
#include "tests/toolkit/container_fixture.h"
#include "toolkit/FXDC.h"
#include "toolkit/FXFrame.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXMatrix.h"
#include "toolkit/FXShell.h"

namespace {

using Packers = Containers;

TEST_F(Packers, FrameStyleGivesTheBorderWidth) {
    auto* shell = new FXShell(&app, 0, 0, 0, 100, 100);
    const std::pair<FXuint, FXint> cases[] = {
        {0, 0},           {FRAME_LINE, 1},  {FRAME_SUNKEN, 1},          {FRAME_RAISED, 1},
        {FRAME_THICK, 2}, {FRAME_RIDGE, 2}, {FRAME_SUNKEN | FRAME_THICK, 2}, {FRAME_RAISED | FRAME_THICK, 2},
    };
    for (const auto& [style, border] : cases) {
        // LAYOUT_FILL_X rides along so that the frame style change below can show it surviving.
        // The last six numbers are the paddings left 3, right 4, top 5 and bottom 6, then zero
        // spacing. For FRAME_RIDGE, with a border of 2, the default size is 4 + 7 = 11 by 4 + 11 =
        // 15.
        auto* packer = new FXPacker(shell, style | LAYOUT_FILL_X, 0, 0, 0, 0, 3, 4, 5, 6, 0, 0);
        EXPECT_EQ(packer->getBorderWidth(), border) << style;
        // An empty packer is its frame and paddings.
        EXPECT_EQ(packer->getDefaultWidth(), 2 * border + 3 + 4) << style;
        EXPECT_EQ(packer->getDefaultHeight(50), 2 * border + 5 + 6) << style;
        packer->setFrameStyle(FRAME_THICK);
        EXPECT_EQ(packer->getBorderWidth(), 2);
        // setFrameStyle() replaces the frame bits only; the layout hint given at construction is
        // still there.
        EXPECT_EQ(packer->getOptions(), FRAME_THICK | LAYOUT_FILL_X);
        delete packer;
    }
    delete shell;
}

TEST_F(Packers, GeometrySettersLayOutAgainOnlyOnAChange) {
    auto* shell = new FXShell(&app, 0, 0, 0, 100, 100);
    auto* packer = new FXPacker(shell, 0, 0, 0, 50, 50);
    // A layout clears FLAG_DIRTY, which gives the checks below a known start: a flag seen later
    // was raised by the setter just called.
    packer->layout();
    ASSERT_FALSE(packer->getFlags() & FLAG_DIRTY);
    packer->setPadLeft(packer->getPadLeft());
    packer->setHSpacing(packer->getHSpacing());
    packer->setPackingHints(0);
    // A colour does not alter the geometry, so even a new one leaves the flag clear. The three
    // setters before it pass values the packer already has.
    packer->setBorderColor(1);
    EXPECT_FALSE(packer->getFlags() & FLAG_DIRTY);
    packer->setVSpacing(9);
    EXPECT_TRUE(packer->getFlags() & FLAG_DIRTY);
    EXPECT_EQ(packer->getVSpacing(), 9);
    packer->layout();
    // FRAME_SUNKEN is not a packing hint: the setter masks it off, so only PACK_UNIFORM_WIDTH is
    // stored and the frame style stays 0.
    packer->setPackingHints(PACK_UNIFORM_WIDTH | FRAME_SUNKEN);
    EXPECT_TRUE(packer->getFlags() & FLAG_DIRTY);
    EXPECT_EQ(packer->getPackingHints(), PACK_UNIFORM_WIDTH);
    EXPECT_EQ(packer->getFrameStyle(), 0u);
    packer->layout();
    // The frame style lays out again even when it does not change.
    packer->setFrameStyle(0);
    EXPECT_TRUE(packer->getFlags() & FLAG_DIRTY);
    // The shell owns the windows made in it, so the packer goes with it and must not be deleted
    // again afterwards.
    delete shell;
}

TEST_F(Packers, AChildAddedAfterALayoutIsLaidOutWithTheNext) {
    auto* shell = new FXShell(&app, 0, 0, 0, 100, 100);
    // Padding and spacing are all zero, so a child's y is the sum of the heights above it: 0, 10,
    // then 20 for the third.
    auto* packer = new FXPacker(shell, 0, 0, 0, 100, 100, 0, 0, 0, 0, 0, 0);
    new Leaf(packer, "a", nullptr, 0, 10, 10);
    auto* b = new Leaf(packer, "b", nullptr, 0, 10, 10);
    // The layout pass reaches the packer as the GUI update does: when it needs one.
    auto layOut = [&] {
        // The guard is what gives the test its force: had the new child not raised the flag,
        // layout() would be skipped and c would not reach y = 20.
        if (packer->getFlags() & FLAG_DIRTY) packer->layout();
    };
    layOut();
    ASSERT_FALSE(packer->getFlags() & FLAG_DIRTY);
    ASSERT_EQ(b->getY(), 10);
    auto* c = new Leaf(packer, "c", nullptr, 0, 10, 10);
    EXPECT_TRUE(packer->getFlags() & FLAG_DIRTY) << "the packer lays out again for the new child";
    EXPECT_TRUE(shell->getFlags() & FLAG_DIRTY) << "and its shell asks for the pass";
    layOut();
    EXPECT_EQ(c->getY(), 20);
    EXPECT_EQ(c->getHeight(), 10);
    delete shell;
}

TEST_F(Packers, AChildHiddenOrShownAgainAfterALayoutIsLaidOutWithTheNext) {
    auto* shell = new FXShell(&app, 0, 0, 0, 100, 100);
    auto* packer = new FXPacker(shell, 0, 0, 0, 100, 100, 0, 0, 0, 0, 0, 0);
    auto* a = new Leaf(packer, "a", nullptr, 0, 10, 10);
    auto* b = new Leaf(packer, "b", nullptr, 0, 10, 10);
    auto layOut = [&] {
        // As in the test before, the layout runs only if hide() or show() marked the packer dirty;
        // calling it regardless would hide a missing mark.
        if (packer->getFlags() & FLAG_DIRTY) packer->layout();
    };
    layOut();
    ASSERT_EQ(b->getY(), 10);
    // Hidden: the others take its room.
    a->hide();
    EXPECT_TRUE(packer->getFlags() & FLAG_DIRTY);
    layOut();
    // A hidden child takes no room, so b moves up from 10 to 0, although a is still the first
    // child.
    EXPECT_EQ(b->getY(), 0);
    // Shown again: back in its place.
    a->show();
    EXPECT_TRUE(packer->getFlags() & FLAG_DIRTY);
    layOut();
    EXPECT_EQ(a->getY(), 0);
    EXPECT_EQ(b->getY(), 10);
    delete shell;
}

TEST_F(Packers, NestedPackersAskTheirChildrenAtTheWidthTheyWillGive) {
    auto* shell = new FXShell(&app, 0, 0, 0, 100, 100);
    auto* outer = new FXPacker(shell, FRAME_SUNKEN, 0, 0, 0, 0, 2, 2, 2, 2, 0, 0);
    // LAYOUT_SIDE_LEFT on both children of outer puts them side by side, so their widths add up
    // while only the larger height counts. Without it they would stack from the top, as in the
    // tests above.
    auto* inner = new FXPacker(outer, LAYOUT_SIDE_LEFT, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0);
    new Leaf(inner, "a", nullptr, 0, 30, 7);
    new Leaf(outer, "b", nullptr, LAYOUT_SIDE_LEFT, 10, 20);
    // inner: 30 + 1 + 1 by 7 + 1 + 1; outer: (32 + 10) + 2 + 2 + 2 by max(9, 20) + 2 + 2 + 2.
    EXPECT_EQ(inner->getDefaultWidth(), 32);
    EXPECT_EQ(inner->getDefaultHeight(32), 9);
    EXPECT_EQ(outer->getDefaultWidth(), 48);
    EXPECT_EQ(outer->getDefaultHeight(48), 26);
    delete shell;
}

TEST_F(Packers, MatrixCountsAreKeptWithin1To511) {
    auto* shell = new FXShell(&app, 0, 0, 0, 100, 100);
    const std::pair<FXint, FXint> counts[] = {{-5, 1}, {0, 1}, {1, 1}, {511, 511}, {512, 511}, {100000, 511}};
    for (const auto& [given, kept] : counts) {
        // The constructor clamps silently, so -5 becomes 1 and 100000 becomes 511. The default
        // style counts rows, hence getNumRows() returns the stored count even without children.
        auto* m = new FXMatrix(shell, given);
        EXPECT_EQ(m->getNumRows(), kept) << given;
        delete m;
    }
    auto* m = new FXMatrix(shell, 3, MATRIX_COUNT_COLUMNS);
    // Counting columns, the number of rows is not stored.
    m->setNumRows(7);
    EXPECT_EQ(m->getNumColumns(), 3);
    m->setNumColumns(511);
    EXPECT_EQ(m->getNumColumns(), 511);
    // The setters, unlike the constructor, do not clamp: 0 and 512, the values just outside the
    // range, end the process. That happens in a child process, so the matrix here keeps its 511
    // columns.
    EXPECT_DEATH(m->setNumColumns(0), "FXMatrix::setNumColumns: bad number of columns specified\\.");
    EXPECT_DEATH(m->setNumColumns(512), "FXMatrix::setNumColumns: bad number of columns specified\\.");
    // The range is checked before the style matters: a bad row count is fatal even though this
    // matrix counts columns and would not store it.
    EXPECT_DEATH(m->setNumRows(-1), "FXMatrix::setNumRows: bad number of rows specified\\.");
    delete shell;
}

TEST_F(Packers, MatrixMapsChildrenToCells) {
    auto* shell = new FXShell(&app, 0, 0, 0, 100, 100);
    // With 2 columns counted, the child at index i sits at row i / 2, column i % 2; k[3] is at (1,
    // 1) and k[4] at (2, 0).
    auto* m = new FXMatrix(shell, 2, MATRIX_COUNT_COLUMNS);
    Leaf* k[5];
    for (int i = 0; i < 5; ++i)
        k[i] = new Leaf(m, "k");
    k[3]->hide();
    // The rows the shown children fill: 4 in 2 columns. Cells still count the hidden one.
    EXPECT_EQ(m->getNumRows(), 2);
    // Row 2 is a third row, while getNumRows() has just said 2: the count goes by shown children,
    // the cell by the index among all of them. Code that loops over cells must not take one for
    // the other.
    EXPECT_EQ(m->rowOfChild(k[4]), 2);
    EXPECT_EQ(m->colOfChild(k[4]), 0);
    EXPECT_EQ(m->childAtRowCol(1, 1), k[3]);
    EXPECT_EQ(m->childAtRowCol(2, 1), nullptr);
    // Column 2 has to be refused on its own account: 0 * 2 + 2 is 2, a valid index, and would
    // otherwise give k[2], which lies in the next row.
    EXPECT_EQ(m->childAtRowCol(0, 2), nullptr);
    EXPECT_EQ(m->childAtRowCol(-1, 0), nullptr);
    EXPECT_EQ(m->rowOfChild(shell), -1);
    // Clearing MATRIX_COUNT_COLUMNS turns the same stored 2 into a row count. The child at index i
    // is now at row i % 2, column i / 2, so k[1] is at row 1 and k[2] at column 1.
    m->setMatrixStyle(0);
    // Counting 2 rows: the first column is filled top to bottom.
    EXPECT_EQ(m->rowOfChild(k[1]), 1);
    EXPECT_EQ(m->colOfChild(k[2]), 1);
    // Again from the 4 shown children, 4 / 2 = 2, although k[4] at index 4 lies in column 2, the
    // third.
    EXPECT_EQ(m->getNumColumns(), 2);
    delete shell;
}

TEST_F(Packers, MatrixRefusesToLayOutMoreThan511Columns) {
    auto* shell = new FXShell(&app, 0, 0, 0, 100, 100);
    // One counted row makes a column of every child, and a width of 10000 leaves ample room for
    // 511 columns of 3 pixels, 1533 in all.
    auto* m = new FXMatrix(shell, 1, 0, 0, 0, 10000, 100, 0, 0, 0, 0, 0, 0);
    for (int i = 0; i < 511; ++i)
        new Leaf(m, "k", nullptr, 0, 3, 3);
    m->layout();
    // The limit itself is still accepted: the last of 511 children has index 510 and starts at
    // 1530.
    EXPECT_EQ(m->getLast()->getX(), 510 * 3);
    Leaf* extra = new Leaf(m, "extra", nullptr, 0, 3, 3);
    // Capturing starts after the good layout and spans one refused one, so the exact comparison
    // also shows that the warning is written once per call.
    testing::internal::CaptureStderr();
    m->layout();
    std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_EQ(warning, "FXMatrix::layout: 512 children make 512 columns; a matrix holds at most 511.\n");
    // Refused: the new child was not placed (it keeps the size it was made with), and the matrix
    // is not asked again and again.
    EXPECT_EQ(extra->getX(), 0);
    EXPECT_EQ(extra->getWidth(), 1);
    // The refusal clears the flag too; left set, it would bring the layout and its warning back on
    // the next pass.
    EXPECT_FALSE(m->getFlags() & FLAG_DIRTY);
    // Its default size is still that of every column.
    EXPECT_EQ(m->getDefaultWidth(), 512 * 3);
    delete shell;
}

// Records the frame drawers' calls instead of drawing.
class RecordingDC : public FXDC {
public:
    explicit RecordingDC(FXApp* a) : FXDC(a) {}
    // Colour changes go into the same list as the shapes, so a comparison checks which colour was
    // set when a bar was drawn, and not only the bars.
    void setForeground(FXColor c) override { calls.push_back("fg " + std::to_string(c)); }
    void fillRectangle(FXint x, FXint y, FXint w, FXint h) override { calls.push_back(four("fill", x, y, w, h)); }
    void drawRectangle(FXint x, FXint y, FXint w, FXint h) override { calls.push_back(four("rect", x, y, w, h)); }
    void drawLine(FXint x1, FXint y1, FXint x2, FXint y2) override { calls.push_back(four("line", x1, y1, x2, y2)); }
    void drawFocusRectangle(FXint x, FXint y, FXint w, FXint h) override {
        calls.push_back(four("focus", x, y, w, h));
    }
    // In call order and not cleared between drawings, so a fresh RecordingDC is needed for each
    // expected list.
    std::vector<std::string> calls;

private:
    // Joins the name and numbers with single spaces: four("fill", 1, 2, 10, 1) gives "fill 1 2 10
    // 1", the form used in the expected lists.
    static std::string four(const char* what, FXint a, FXint b, FXint c, FXint d) {
        return std::string(what) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) +
               " " + std::to_string(d);
    }
};

TEST_F(Packers, FrameStylesFillTheirBarsInOrder) {
    auto* shell = new FXShell(&app, 0, 0, 0, 100, 100);
    auto* packer = new FXPacker(shell);
    // base 1, hilite 2, shadow 3, border 4; the rectangle (1, 2, 10, 8).
    packer->setBaseColor(1);
    packer->setHiliteColor(2);
    packer->setShadowColor(3);
    packer->setBorderColor(4);
    using Calls = std::vector<std::string>;
    // The rectangle covers x 1 to 10 and y 2 to 9, so the far bars lie at x = 10 and y = 9.
    // FRAME_LINE passes 9 by 7 because an outline's far edges fall at x + w and y + h. Order
    // matters where bars share a corner: for both FRAME_SUNKEN and FRAME_RAISED the hilite comes
    // second and so keeps pixel (1, 9).
    const std::pair<FXuint, Calls> cases[] = {
        {0, {}},
        {FRAME_LINE, {"fg 4", "rect 1 2 9 7"}},
        {FRAME_SUNKEN, {"fg 3", "fill 1 2 10 1", "fill 1 2 1 8", "fg 2", "fill 1 9 10 1", "fill 10 2 1 8"}},
        {FRAME_RAISED, {"fg 3", "fill 1 9 10 1", "fill 10 2 1 8", "fg 2", "fill 1 2 10 1", "fill 1 2 1 8"}},
        // The groove's outer light lines reach one pixel past the rectangle.
        {FRAME_THICK,
         {"fg 3", "fill 1 2 10 1", "fill 1 2 1 8", "fill 2 8 8 1", "fill 9 3 1 6", "fg 2", "fill 2 3 8 1",
          "fill 2 3 1 6", "fill 2 9 10 1", "fill 10 3 1 8"}},
        {FRAME_RIDGE,
         {"fg 2", "fill 1 2 10 1", "fill 1 2 1 8", "fill 2 8 8 1", "fill 9 3 1 6", "fg 3", "fill 2 3 7 1",
          "fill 2 3 1 5", "fill 1 9 10 1", "fill 10 2 1 8"}},
        {FRAME_SUNKEN | FRAME_THICK,
         {"fg 3", "fill 1 2 9 1", "fill 1 2 1 7", "fg 4", "fill 2 3 7 1", "fill 2 3 1 5", "fg 2", "fill 1 9 10 1",
          "fill 10 2 1 8", "fg 1", "fill 2 8 8 1", "fill 9 3 1 6"}},
        {FRAME_RAISED | FRAME_THICK,
         {"fg 2", "fill 1 2 9 1", "fill 1 2 1 7", "fg 1", "fill 2 3 8 1", "fill 2 3 1 6", "fg 3", "fill 2 8 8 1",
          "fill 9 3 1 7", "fg 4", "fill 1 9 10 1", "fill 10 2 1 8"}},
    };
    for (const auto& [style, expected] : cases) {
        packer->setFrameStyle(style);
        RecordingDC dc(&app);
        // The rectangle comes from the arguments, so the packer needs neither a layout nor a size
        // of its own here.
        packer->drawFrame(dc, 1, 2, 10, 8);
        EXPECT_EQ(dc.calls, expected) << style;
    }
    // The group box's line frame: corners cut by 2 (x2 = 10, y2 = 9).
    RecordingDC dc(&app);
    packer->drawCutCornerRectangle(dc, 1, 2, 10, 8, 2);
    // The cut of 2 gives the inner ends x = 3 and 8, y = 4 and 7. The lines run clockwise from the
    // top edge, but the right edge goes down to 8, one pixel past the start of the lower right
    // corner at 7.
    EXPECT_EQ(dc.calls, (Calls{"fg 4", "line 3 2 8 2", "line 8 2 10 4", "line 10 4 10 8", "line 10 7 8 9",
                               "line 3 9 8 9", "line 1 7 3 9", "line 1 4 1 7", "line 1 4 3 2"}));
    delete shell;
}

TEST_F(Packers, FrameSizesAndStyleChanges) {
    auto* shell = new FXShell(&app, 0, 0, 0, 100, 100);
    // Neither frame nor padding leaves a default size of 0 by 0; the layout hint adds nothing to
    // it.
    auto* bare = new FXFrame(shell, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(bare->getDefaultWidth(), 0);
    EXPECT_EQ(bare->getDefaultHeight(), 0);
    auto* frame = new FXFrame(shell, FRAME_SUNKEN | LAYOUT_FILL_X, 0, 0, 0, 0, 1, 2, 3, 4);
    // The trailing 2 is the one-pixel sunken border counted on both sides: 5 wide and, below, 9
    // high.
    EXPECT_EQ(frame->getDefaultWidth(), 1 + 2 + 2);
    EXPECT_EQ(frame->getDefaultHeight(), 3 + 4 + 2);
    // A new frame takes its border colour from the application; nothing has set one on it yet.
    EXPECT_EQ(frame->getBorderColor(), app.getBorderColor());
    frame->layout();
    // Same width: repainted, not laid out again; the layout hints stay.
    frame->setFrameStyle(FRAME_RAISED);
    // Sunken and raised borders are both 1 wide, so the contents do not move. A packer differs
    // here: its setFrameStyle() marks it dirty even for the style it already has.
    EXPECT_FALSE(frame->getFlags() & FLAG_DIRTY);
    EXPECT_EQ(frame->getOptions(), FRAME_RAISED | LAYOUT_FILL_X);
    // Adding FRAME_THICK widens the border from 1 to 2, which shifts the contents and so calls for
    // a layout.
    frame->setFrameStyle(FRAME_SUNKEN | FRAME_THICK);
    EXPECT_TRUE(frame->getFlags() & FLAG_DIRTY);
    EXPECT_EQ(frame->getBorderWidth(), 2);
    frame->layout();
    // The frame was made with a left padding of 1, so this changes nothing; the 5 further down
    // does.
    frame->setPadLeft(1);
    EXPECT_FALSE(frame->getFlags() & FLAG_DIRTY);
    frame->setPadLeft(5);
    EXPECT_TRUE(frame->getFlags() & FLAG_DIRTY);
    // The frame draws with the same drawers as the packer, and its focus outline in the border
    // colour.
    frame->setBorderColor(4);
    frame->setHiliteColor(2);
    frame->setShadowColor(3);
    frame->setFrameStyle(FRAME_RAISED);
    RecordingDC dc(&app);
    frame->drawFrame(dc, 0, 0, 4, 3);
    // The focus outline sets the border colour 4 itself, since the raised frame has left the
    // hilite colour 2 in force, and passes its rectangle on unchanged.
    frame->drawFocusRectangle(dc, 1, 1, 2, 1);
    EXPECT_EQ(dc.calls, (std::vector<std::string>{"fg 3", "fill 0 2 4 1", "fill 3 0 1 3", "fg 2", "fill 0 0 4 1",
                                                  "fill 0 0 1 3", "fg 4", "focus 1 1 2 1"}));
    delete shell;
}

} // namespace
