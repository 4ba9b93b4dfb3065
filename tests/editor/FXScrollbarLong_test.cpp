// The 64-bit scroll bar in a window: ranges far beyond 32 bits, the thumb at both ends, dragging
// to the end, the wheel's sixteenth steps, and the 64-bit values its messages carry.
#include <climits>
#include <vector>

#include "editor/FXScrollbarLong.h"
#include "tests/toolkit/live_app.h"
#include "toolkit/FXEvent.h"
#include "tests/toolkit/tk_text.h"
#include "toolkit/FXTopWindow.h"

namespace {

// Keeps the 64-bit positions the bar sends.
class PositionTarget : public FXObject {
public:
    // Other message types return 0 and leave no trace in the lists. The cast needs ptr to be the
    // address of an FXlong, so the bar has to send a pointer to the 64-bit position and not the
    // position itself.
    long handle(FXObject*, FXSelector sel, void* ptr) override {
        const FXuint type = FXSELTYPE(sel);
        if (type != SEL_CHANGED && type != SEL_COMMAND) return 0;
        (type == SEL_CHANGED ? changed : commands).push_back(*static_cast<FXlong*>(ptr));
        return 1;
    }
    std::vector<FXlong> changed, commands;
};

// Each test gets a fresh bar that reports to target. The tests pass events straight to the bar's
// handle(), so they depend on no real pointer movement or timer.
class ScrollbarLong : public LiveApp {
protected:
    void SetUp() override {
        open("320x240x32");
        shell = new FXTopWindow(app.get(), w("bar"), nullptr, nullptr, 0, 0, 0, 40, 215);
        bar = new FXScrollbarLong(shell, &target, 7,
                                  FXuint(SCROLLBAR_VERTICAL) | LAYOUT_FIX_WIDTH | LAYOUT_FILL_Y, 0, 0, 15, 0);
        shell->create();
        shell->show();
        // The bar is created with height 0 and LAYOUT_FILL_Y, so its real height exists only after
        // layout has run. The height check and the pixel sums in the tests rely on it.
        settle();
        ASSERT_GT(bar->getHeight(), 100);
    }
    void TearDown() override {
        delete shell;
        close();
    }
    // Hands one pointer event to the bar. last_y is the y of the previous send(), so a press
    // followed by a motion reads as one continuous movement; the first event of a test has last_y
    // 0.
    long send(FXuint type, FXint y, FXuint state = 0, FXint code = 0) {
        FXEvent ev;
        ev.win_y = y;
        ev.last_y = lastY;
        ev.state = state;
        ev.code = code;
        lastY = y;
        return bar->handle(nullptr, FXSEL(type, 0), &ev);
    }
    // The trough's lower edge, where the last arrow's 15 pixels begin: 200 for a bar 215 high.
    FXint travelEnd() const { return bar->getHeight() - 15; }

    PositionTarget target;
    FXTopWindow* shell = nullptr;
    FXScrollbarLong* bar = nullptr;
    FXint lastY = 0;
};

TEST_F(ScrollbarLong, RangePageAndPositionClampAsDocumented) {
    struct {
        FXlong range;
        FXint page;
        FXlong pos;
        // In the row that asks for LLONG_MAX, wantRange holds the expected position, range less
        // page, and wantPos is not read.
        FXlong wantRange, wantPos;
    } cases[] = {
        {0, 10, 5, 1, 0},                               // a range below 1 becomes 1, the page the range
        {-5, 1, 0, 1, 0},
        {100, 200, 50, 100, 0},                         // a page larger than the range becomes the range
        {LLONG_MAX / 2, 100, LLONG_MAX, LLONG_MAX / 2 - 100, 0},
        {(1ll << 44), 300, -7, 1ll << 44, 0},
        {(1ll << 44), 300, (1ll << 40) + 3, 1ll << 44, (1ll << 40) + 3},
    };
    for (auto& c : cases) {
        // The order matters because one bar serves all rows: the page is limited by the range, and
        // the position by both. With range 100, page 200 becomes 100, which leaves 0 as the only
        // position.
        bar->setRange(c.range);
        bar->setPage(c.page);
        bar->setPosition(c.pos);
        if (c.wantRange == 1 || c.page > c.range) {
            EXPECT_EQ(bar->getRange(), std::max<FXlong>(1, c.range));
            EXPECT_EQ(bar->getPage(), FXint(bar->getRange()));
            EXPECT_EQ(bar->getPosition(), 0);
            // The thumb then fills the travel area from the first arrow.
            EXPECT_EQ(bar->getThumbPos(), 15);
            // The two arrows take 15 pixels each, so a full thumb is the height less 30.
            EXPECT_EQ(bar->getThumbSize(), bar->getHeight() - 30);
        } else if (c.pos > c.wantRange) {
            EXPECT_EQ(bar->getPosition(), c.wantRange) << "clamped to range - page";
        } else {
            EXPECT_EQ(bar->getPosition(), c.wantPos);
        }
    }
}

TEST_F(ScrollbarLong, ATinyPageOnAHugeRangeGivesAnEightPixelThumbThatReachesTheEnd) {
    const FXlong range = 1ll << 50;
    bar->setRange(range);
    bar->setPage(16);
    bar->setPosition(0);
    // A thumb in proportion, 16 units out of 2^50, would be far less than a pixel; 8 is the
    // expected minimum.
    EXPECT_EQ(bar->getThumbSize(), 8);
    EXPECT_EQ(bar->getThumbPos(), 15);
    bar->setPosition(range - 16);
    EXPECT_EQ(bar->getThumbPos() + bar->getThumbSize(), travelEnd());
    // Halfway is halfway.
    bar->setPosition((range - 16) / 2);
    // The thumb's start can travel the trough less the thumb's own 8 pixels. A bar 215 high gives
    // 15 + 177 / 2 = 103, and the tolerance of 1 absorbs rounding.
    const FXint middle = 15 + (bar->getHeight() - 30 - 8) / 2;
    EXPECT_NEAR(bar->getThumbPos(), middle, 1);
}

TEST_F(ScrollbarLong, DraggingTheThumbToTheEndGivesExactlyRangeLessPage) {
    // The odd 12345 makes a lost upper half visible: the end position is 2^44 + 11945, which cut
    // to 32 bits would be 11945.
    const FXlong range = (1ll << 44) + 12345;
    bar->setRange(range);
    bar->setPage(400);
    bar->setPosition(0);
    // At position 0 the thumb starts at 15, so this press lands two pixels inside it.
    send(SEL_LEFTBUTTONPRESS, 15 + 2);
    EXPECT_EQ(bar->getMode(), 16);
    // The pointer goes well past the bar's end, so the position has to be clamped there.
    send(SEL_MOTION, bar->getHeight() * 2);
    EXPECT_EQ(bar->getPosition(), range - 400);
    ASSERT_FALSE(target.changed.empty());
    EXPECT_EQ(target.changed.back(), range - 400) << "SEL_CHANGED carries the 64-bit position";
    send(SEL_LEFTBUTTONRELEASE, bar->getHeight() * 2);
    // Comparing the whole list also proves that the drag sent a single SEL_COMMAND, however many
    // SEL_CHANGED came before it.
    EXPECT_EQ(target.commands, std::vector<FXlong>{range - 400});
    EXPECT_EQ(bar->getThumbPos() + bar->getThumbSize(), travelEnd());
}

TEST_F(ScrollbarLong, ArrowsAndTroughStepByLineAndPageBeyond32Bits) {
    const FXlong range = 1ll << 40;
    bar->setRange(range);
    bar->setPage(500);
    bar->setLine(16);
    bar->setPosition(range / 2);
    send(SEL_LEFTBUTTONPRESS, bar->getHeight() - 3); // the last arrow
    send(SEL_LEFTBUTTONRELEASE, bar->getHeight() - 3);
    EXPECT_EQ(bar->getPosition(), range / 2 + 16);
    // Position range / 2 keeps the thumb near the middle, so y 17, just past the first arrow, is
    // trough and steps back one page.
    send(SEL_LEFTBUTTONPRESS, 17); // the trough before the thumb
    send(SEL_LEFTBUTTONRELEASE, 17);
    EXPECT_EQ(bar->getPosition(), range / 2 + 16 - 500);
    send(SEL_RIGHTBUTTONPRESS, 3); // the first arrow with the right button: one unit
    send(SEL_RIGHTBUTTONRELEASE, 3);
    EXPECT_EQ(bar->getPosition(), range / 2 + 16 - 500 - 1);
    // One SEL_COMMAND for each press and release pair.
    EXPECT_EQ(target.commands.size(), 3u);
}

TEST_F(ScrollbarLong, TheWheelMovesInSixteenthsAndLandsOnItsTarget) {
    struct {
        const char* what;
        FXint code;
        FXuint state;
        // A negative distance means forward: five notches of 120 with a page of 400 give -2000, so
        // the goal is start + 2000.
        FXlong distance; // how far back the target lies
        // A distance of 400 moves by 25 a step: 15 steps are reported as SEL_CHANGED and the
        // sixteenth lands. Distances 16 and 1 land without any SEL_CHANGED.
        size_t steps;    // SEL_CHANGED before the landing (the step that reaches the target lands)
    } cases[] = {
        {"a page back with Ctrl", 120, CONTROLMASK, 400, 15},
        {"a line back", 120, 0, 16, 0},
        {"one unit back with Alt", 120, ALTMASK, 1, 0},
        {"five pages forward with Ctrl", -600, CONTROLMASK, -2000, 15},
        {"Shift leaves the page step as it is", 120, CONTROLMASK | SHIFTMASK, 400, 15},
        {"three lines back", 360, 0, 48, 15},
    };
    for (auto& c : cases) {
        const FXlong range = 1ll << 42, start = 1ll << 41;
        bar->setRange(range);
        bar->setPage(400);
        bar->setLine(16);
        bar->setPosition(start);
        // Both lists must be empty before the wheel event. A command left from the previous row
        // would end the timer loop before its first step.
        target.changed.clear();
        target.commands.clear();
        send(SEL_MOUSEWHEEL, 50, c.state, c.code);
        const FXlong goal = start - c.distance;
        // The drag point already holds the goal before the timer has been fired by hand.
        EXPECT_EQ(bar->getDragPoint(), goal) << c.what;
        // The 5 ms timer, fired by hand until the bar stops asking.
        for (int i = 0; i < 100 && target.commands.empty(); ++i)
            bar->handle(nullptr, FXSEL(SEL_TIMEOUT, FXScrollbar::ID_WHEEL_STEP), nullptr);
        EXPECT_EQ(bar->getPosition(), goal) << c.what;
        EXPECT_EQ(target.commands, std::vector<FXlong>{goal}) << c.what;
        EXPECT_EQ(target.changed.size(), c.steps) << c.what;
        // Each step is the sixteenth of the distance, truncated.
        for (size_t i = 0; i < target.changed.size(); ++i)
            EXPECT_EQ(target.changed[i], start - FXlong(i + 1) * (c.distance / 16)) << c.what << " step " << i;
    }
}

TEST_F(ScrollbarLong, ValueCommandsReadAndWrite64BitValues) {
    // The pair is the lower bound, then the range. Cut to 32 bits, 2^45 + 1 would be 1.
    FXlong values[2] = {0, (1ll << 45) + 1};
    bar->handle(nullptr, FXSEL(SEL_COMMAND, FXWindow::ID_SETINTRANGE), values);
    EXPECT_EQ(bar->getRange(), (1ll << 45) + 1);
    FXlong pos = 1ll << 44;
    bar->handle(nullptr, FXSEL(SEL_COMMAND, FXWindow::ID_SETVALUE), &pos);
    EXPECT_EQ(bar->getPosition(), 1ll << 44);
    FXlong read = 0;
    bar->handle(nullptr, FXSEL(SEL_COMMAND, FXWindow::ID_GETINTVALUE), &read);
    EXPECT_EQ(read, 1ll << 44);
    // Starting from -1 shows that the handler writes both elements; a 0 left untouched would look
    // like a correct lower bound.
    FXlong got[2] = {-1, -1};
    bar->handle(nullptr, FXSEL(SEL_COMMAND, FXWindow::ID_GETINTRANGE), got);
    EXPECT_EQ(got[0], 0);
    EXPECT_EQ(got[1], (1ll << 45) + 1);
}

} // namespace
