// The follow box and the sizer in the process on the memory display: the range rules as tables,
// the commands, the geometry of the bar and the parts under the pointer, drags of each part, and
// the sizer's labels.
#include "tests/toolkit/controls_fixture.h"

#include "tests/toolkit/tk_text.h"
#include "widgets/FXQFollowBox.h"
#include "widgets/FXQSizer.h"

#include <string>

namespace {

class FollowBoxTest : public ControlsTest {
protected:
    // A 300 x 40 box: border 2, track from 12 + begin handle, 266 - handles wide.
    FXQFollowBox* box(FXuint opts) {
        // The thick sunken frame gives the border of 2 that the pixel positions in the tests count
        // on. The id 7 is the one changes() looks for.
        return place(new FXQFollowBox(shell, &target, 7, opts | FRAME_SUNKEN | FRAME_THICK), 0, 0, 300, 40);
    }
    // Other messages the target has recorded are passed over, so this counts change reports from
    // the box alone.
    FXint changes() const {
        FXint n = 0;
        for (const auto& m : target.got)
            if (m.type == SEL_CHANGED && m.id == 7) ++n;
        return n;
    }
    ControlTarget target;
};

TEST_F(FollowBoxTest, ANewBoxHoldsItsDefaults) {
    FXQFollowBox* b = box(0);
    EXPECT_EQ(b->getBegin(), 10000u);
    EXPECT_EQ(b->getEnd(), 15000u);
    EXPECT_EQ(b->getMinLength(), 4000u);
    EXPECT_EQ(b->getMaxLength(), 20000u);
    EXPECT_EQ(b->getTotal(), 20000u);
    EXPECT_EQ(b->getDragPart(), FXQFollowBox::PART_NONE);
    EXPECT_EQ(b->getDefaultHeight(), 40);
    EXPECT_TRUE(b->isEnabled());
    EXPECT_NE(b->getMoveCursor(), nullptr);
}

// The edge being set gives way and the other stays. Begin is held between end less the longest and
// end less the shortest length, and not below 0; end is held between begin plus the shortest and
// begin plus the longest, and not above the total.
TEST_F(FollowBoxTest, EdgesFollowTheLengthRules) {
    struct Case {
        const char* what;
        FXuint lo, hi;       // length range set first (0, 0: left as it is)
        bool isBegin;        // setBegin, else setEnd
        FXuint value;
        bool changed;
        FXuint begin, end;
    };
    // With the defaults, begin 14000 would leave a length of 1000, so it stops at 15000 - 4000 =
    // 11000. With a longest length of 6000, begin 500 is pulled up to 15000 - 6000 = 9000, and end
    // 20000 down to 10000 + 6000 = 16000.
    const Case cases[] = {
        {"begin too close to the end", 0, 0, true, 14000, true, 11000, 15000},
        {"begin past the end", 0, 0, true, 16000, true, 11000, 15000},
        {"begin at 0 within the longest", 0, 0, true, 0, true, 0, 15000},
        {"begin unchanged", 0, 0, true, 10000, false, 10000, 15000},
        {"begin too far from the end", 4000, 6000, true, 500, true, 9000, 15000},
        {"end past the total", 0, 0, false, 30000, true, 10000, 20000},
        {"end too close to the begin", 0, 0, false, 12000, true, 10000, 14000},
        {"end before the begin", 0, 0, false, 100, true, 10000, 14000},
        {"end too far from the begin", 4000, 6000, false, 20000, true, 10000, 16000},
        {"end unchanged", 0, 0, false, 15000, false, 10000, 15000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FXQFollowBox* b = box(0);
        // The starting length of 5000 fits the range 4000 to 6000, so setting the range moves no
        // edge by itself and the result is due to the call below.
        if (c.hi) b->setLengthRange(c.lo, c.hi);
        const FXbool changed = c.isBegin ? b->setBegin(c.value) : b->setEnd(c.value);
        EXPECT_EQ(bool(changed), c.changed);
        EXPECT_EQ(b->getBegin(), c.begin);
        EXPECT_EQ(b->getEnd(), c.end);
        // A new box for each row, so every row starts from 10000 and 15000.
        delete b;
    }
}

TEST_F(FollowBoxTest, AnEndShorterThanTheMinimumNeverWrapsTheBeginRound) {
    FXQFollowBox* b = box(0);
    // Begin has to move first: with begin still at 10000, an end of 4000 would be held at 14000.
    b->setBegin(0);
    b->setEnd(4000);
    ASSERT_EQ(b->getEnd(), 4000u);
    // The edges are unsigned, so 4000 - 8000 would wrap to a huge begin. Instead begin stays at 0
    // and the end moves out to 8000 to make the minimum.
    b->setLengthRange(8000, 20000);
    EXPECT_EQ(b->getBegin(), 0u);
    EXPECT_EQ(b->getEnd(), 8000u);
}

TEST_F(FollowBoxTest, LengthRangeCommandsAndTheTotal) {
    FXQFollowBox* b = box(0);
    FXint range[2] = {1000, 30000};
    EXPECT_EQ(b->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_SETINTRANGE), range), 1);
    FXint back[2] = {0, 0};
    EXPECT_EQ(b->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_GETINTRANGE), back), 1);
    EXPECT_EQ(back[0], 1000);
    EXPECT_EQ(back[1], 30000);
    EXPECT_EQ(b->getTotal(), 29000u);  // grown to hi - lo
    range[0] = 100;
    range[1] = 500;
    // Here hi - lo is just 400, so the total stays as it was, while the length of 5000 is cut to
    // the new longest, 500. Which edge gives way is not pinned down.
    b->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_SETINTRANGE), range);
    EXPECT_EQ(b->getTotal(), 29000u);  // never shrinks
    EXPECT_EQ(b->getEnd() - b->getBegin(), 500u);
}

// A value can be set when exactly one of the begin, end and move options is given; with none or
// with a pair it is ignored. Reading answers the end when there is no option or just the end
// handle, and the begin in the other rows.
TEST_F(FollowBoxTest, SetValueMovesTheEdgeTheOptionsMakeMovable) {
    struct Case {
        const char* what;
        FXuint opts;
        FXint value;
        FXuint begin, end;
        FXint read;  // ID_GETINTVALUE afterwards
    };
    // A move carries the length of 5000 along. From 19000 the end would be at 24000, past the
    // total of 20000, so the begin stops at 15000.
    const Case cases[] = {
        {"no option: nothing", 0, 3000, 10000, 15000, 15000},
        {"begin handle", FOLLOWBOX_BEGIN, 3000, 3000, 15000, 3000},
        {"end handle", FOLLOWBOX_END, 18000, 10000, 18000, 18000},
        {"both handles: nothing", FOLLOWBOX_BEGIN | FOLLOWBOX_END, 3000, 10000, 15000, 10000},
        {"move keeps the length", FOLLOWBOX_MOVE, 2000, 2000, 7000, 2000},
        {"move far right keeps the length", FOLLOWBOX_MOVE, 14000, 14000, 19000, 14000},
        {"move stops at the total", FOLLOWBOX_MOVE, 19000, 15000, 20000, 15000},
        {"move with the end handle: nothing", FOLLOWBOX_MOVE | FOLLOWBOX_END, 3000, 10000, 15000, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FXQFollowBox* b = box(c.opts);
        FXint v = c.value;
        // The command counts as handled even in the rows where it changes nothing.
        EXPECT_EQ(b->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_SETINTVALUE), &v), 1);
        EXPECT_EQ(b->getBegin(), c.begin);
        EXPECT_EQ(b->getEnd(), c.end);
        // Starts at a value that no row expects, so a read that is not answered shows up.
        FXint read = -1;
        b->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_GETINTVALUE), &read);
        EXPECT_EQ(read, c.read);
        delete b;
    }
}

TEST_F(FollowBoxTest, GeometryAndPartsUnderThePointer) {
    FXQFollowBox* b = box(FOLLOWBOX_BEGIN | FOLLOWBOX_END);
    EXPECT_EQ(b->getTrackStart(), 18);         // border 2 + cap 10 + handle 6
    // Taken off the 300 are two borders of 2, two caps of 10, the bar's own 10 and two handles of
    // 6. The 10 is kept back so that the bar still has a width when both edges meet.
    EXPECT_EQ(b->getTrackWidth(), 254);        // 300 - 4 - 20 - 10 - 12
    EXPECT_EQ(b->getBarX(), 18 + 127);         // 10000 of 20000
    // The end 15000 of 20000 falls at 254 * 3 / 4 = 190.5, cut to 190. The bar then stops before
    // 18 + 190 + 10 = 218 and is 73 wide, covering 145 to 217.
    EXPECT_EQ(b->getBarWidth(), 18 + 190 + 10 - 145);
    struct Case {
        FXint x, y, part;
    };
    // Points are in box coordinates, while the bar's position is counted from inside the border,
    // hence the 2 added to each. The rows take both edge pixels of each handle and of the bar: 139
    // to 144 is the begin handle, 145 to 217 the bar, 218 to 223 the end handle.
    const Case cases[] = {
        {2, 20, FXQFollowBox::PART_NONE},     // on the border
        {150, 2, FXQFollowBox::PART_NONE},    // on the top border
        {301, 20, FXQFollowBox::PART_NONE},   // outside
        {5, 20, FXQFollowBox::PART_LEFTCAP},  // x' = 3
        {12, 20, FXQFollowBox::PART_LEFTCAP}, // x' = 10: still the cap
        {290, 20, FXQFollowBox::PART_RIGHTCAP},
        {2 + 139, 20, FXQFollowBox::PART_BEGIN},  // barX - 6
        {2 + 144, 20, FXQFollowBox::PART_BEGIN},
        {2 + 145, 20, FXQFollowBox::PART_BAR},
        {2 + 217, 20, FXQFollowBox::PART_BAR},
        {2 + 218, 20, FXQFollowBox::PART_END},
        {2 + 223, 20, FXQFollowBox::PART_END},
        {2 + 224, 20, FXQFollowBox::PART_NONE},  // the track after the bar
        {2 + 100, 20, FXQFollowBox::PART_NONE},  // the track before it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(b->partAt(c.x, c.y), c.part);
    }
}

// Each row moves the pointer over a part, presses, moves and releases. In "bar by 40 pixels", 40 *
// 20000 / 266 is 3007.5, so both edges move on by 3007. Handles obey the same length limits as
// setBegin and setEnd: the begin handle stops at 11000.
TEST_F(FollowBoxTest, DraggingEachPart) {
    struct Case {
        const char* what;
        FXuint opts;
        FXint pressX;  // in the box; the part under it is dragged
        FXint toX;
        bool changed;
        FXuint begin, end;
    };
    // Track 266 - handles wide from 12 + begin handle; the bar of a move box starts at 12 + 133.
    const Case cases[] = {
        {"bar to the far right stops at the total", FOLLOWBOX_MOVE, 170, 400, true, 15000, 20000},
        {"bar to the far left stops at 0", FOLLOWBOX_MOVE, 170, -50, true, 0, 5000},
        {"bar by 40 pixels", FOLLOWBOX_MOVE, 170, 210, true, 13007, 18007},
        {"bar held still", FOLLOWBOX_MOVE, 170, 170, false, 10000, 15000},
        {"begin handle far left", FOLLOWBOX_BEGIN, 148, 0, true, 0, 15000},
        {"begin handle past the end", FOLLOWBOX_BEGIN, 148, 290, true, 11000, 15000},
        {"end handle far right", FOLLOWBOX_END, 221, 299, true, 10000, 20000},
        {"end handle held still", FOLLOWBOX_END, 221, 221, false, 10000, 15000},
        {"end handle before the begin", FOLLOWBOX_END, 221, 20, true, 10000, 14000},
        {"no option: the bar stays", 0, 170, 250, false, 10000, 15000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The target is shared by all rows and every box reports under the same id, so changes
        // left from the row before would be counted again.
        target.got.clear();
        FXQFollowBox* b = box(c.opts);
        send(b, SEL_MOTION, c.pressX, 20);
        press(b, c.pressX, 20);
        send(b, SEL_MOTION, c.toX, 20);
        release(b, c.toX, 20);
        EXPECT_EQ(b->getBegin(), c.begin);
        EXPECT_EQ(b->getEnd(), c.end);
        // Only whether a change was reported is checked, not how often, as one drag may report
        // more than once.
        EXPECT_EQ(changes() > 0, c.changed);
        EXPECT_FALSE(b->getFlags() & FLAG_PRESSED);
        // However far the pointer goes, the drag must not leave the bar shorter than the minimum.
        EXPECT_EQ(b->getEnd() - b->getBegin() >= b->getMinLength(), true);
        delete b;
    }
}

// Adds nothing to the fixture; it gives the sizer's tests a suite name of their own.
class SizerTest : public ControlsTest {};

TEST_F(SizerTest, TheHeadAlwaysRunsInsideTheBar) {
    // The vertical and head options are passed to show that they are dropped: the comparison below
    // is exact, so none of them may remain in the style.
    auto* s = place(new FXQSizer(shell, nullptr, 0, SLIDER_VERTICAL | SLIDER_HEAD_UP | SLIDER_HEAD_DOWN), 0, 0, 200, 30);
    EXPECT_EQ(s->getSliderStyle(), FXuint(SLIDER_HEAD_INSIDE));
    EXPECT_EQ(s->getLeftColor(), 0xffff0000u);
    EXPECT_EQ(s->getRightColor(), 0xffffffffu);
}

// One sizer goes through all the rows, so their order matters: the row for 51 expects the text
// that 50 left behind.
TEST_F(SizerTest, LabelsFollowTheIntegerPercentage) {
    auto* s = place(new FXQSizer(shell), 0, 0, 200, 30);
    s->setRange(0, 200);
    s->setLeftPattern(FXWString(u"{0}% ({1})"));
    s->setRightPattern(FXWString(u"{0}% ({1})"));
    struct Case {
        FXint value;
        const char* left;
        const char* right;
    };
    // {0} is the percentage and {1} the amount. 51 of 200 is 25.5, cut to 25, which equals the
    // percentage already shown, so the label keeps its old amount of 50. 52 gives 26, and the
    // right side gets the rest: 74 and 148.
    const Case cases[] = {
        {50, "25% (50)", "75% (150)"},
        {51, "25% (50)", "75% (150)"},  // still 25%: not formatted again
        {52, "26% (52)", "74% (148)"},
        {0, "0% (0)", "100% (200)"},
        {400, "100% (200)", "0% (0)"},  // clamped to the range first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        s->setValue(c.value);
        EXPECT_EQ(utf8(s->getLeftText()), c.left);
        EXPECT_EQ(utf8(s->getRightText()), c.right);
    }
}

TEST_F(SizerTest, DefaultPatternsShowAsTheyStandAndAnEmptyRangeIsSafe) {
    auto* s = place(new FXQSizer(shell), 0, 0, 200, 30);
    // The range has no width, so a percentage worked out as a share of it would divide by zero.
    s->setRange(0, 0);
    s->setValue(0);
    // The default pattern has no {0} or {1} to fill in, so it comes through unchanged, percent
    // signs included.
    EXPECT_EQ(utf8(s->getLeftText()), "%d%%");
    EXPECT_EQ(utf8(s->getRightText()), "%d%%");
    EXPECT_GT(s->getDefaultHeight(), 10);
}

} // namespace
