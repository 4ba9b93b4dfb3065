// Scroll-bar behaviour without a window: thumb arithmetic, presses, drags, repeats on a fake clock,
// the wheel, and the clean-up when the grab is lost.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "toolkit/FXScrollbarModel.h"

namespace {

// Records what the bar asks of its window; timers run on a clock the test advances.
struct FakeHost : FXScrollbarHost {
    std::vector<std::pair<FXuint, FXint>> messages;  // (SEL_CHANGED or SEL_COMMAND, position)
    FXuint timerId = 0;
    // This alone tells whether a timer is pending; timerId keeps its old value after a removal, so
    // read it only while a timer is due.
    FXint timerDue = -1;  // time the pending timer fires; -1 none
    FXint now = 0;
    bool grabbed = false;
    FXuint takePress = 0;  // selector type the target takes over
    int repaints = 0;

    bool offerToTarget(FXuint type) override { return type == takePress; }
    void notifyTarget(FXuint type, FXlong position) override { messages.emplace_back(type, FXint(position)); }
    // There is a single timer slot, so arming again replaces the pending timer. The due time
    // counts from the fake clock, not from real time.
    void armTimer(FXuint id, FXint ms) override { timerId = id, timerDue = now + ms; }
    void removeTimer() override { timerDue = -1; }
    bool timerPending() const override { return timerDue >= 0; }
    void repaintSpan(FXint, FXint) override { ++repaints; }
    void grabPointer() override { grabbed = true; }
    void releasePointer() override { grabbed = false; }
    FXint scrollDelay() const override { return 600; }
    FXint scrollSpeed() const override { return 80; }
    FXint wheelLines() const override { return 1; }

    // Advances the clock to t, firing every timer due on the way; answers the firing times.
    std::vector<FXint> runUntil(FXScrollbarModel& bar, FXint t) {
        std::vector<FXint> fired;
        // The condition is read again after each callback, so a timer the bar arms while handling
        // a timeout fires in the same call if it falls due by t.
        while (timerDue >= 0 && timerDue <= t) {
            // The clock stands at the firing time during the callback, so a repeat armed there is
            // due exactly one interval later instead of one interval after t.
            now = timerDue;
            // The slot must be emptied before the callback; clearing it afterwards would wipe out
            // the repeat that timeout has just armed.
            timerDue = -1;
            fired.push_back(now);
            bar.timeout(timerId);
        }
        now = t;
        return fired;
    }
    int count(FXuint type) const {
        int n = 0;
        for (auto& m : messages) n += m.first == type;
        return n;
    }
};

struct ThumbCase {
    FXint length, thickness, range, page, pos;
    FXint size, start;
};

// The thumb's size is trough x page / range with a minimum of 8, but never more than the trough.
// For length 200 the trough is 170, so page 10 of 100 gives 17. That leaves 153 pixels of travel,
// and the last position, 90, starts the thumb at 15 + 153 = 168. With INT_MAX the products need
// 64-bit arithmetic.
TEST(ScrollThumb, StaysInsideTheTroughForEveryRangePageAndSize) {
    const ThumbCase cases[] = {
        {200, 15, 100, 100, 0, 170, 15},         // page = range: the whole trough
        {200, 15, 100, 10, 0, 17, 15},
        {200, 15, 100, 10, 90, 17, 168},         // last position: thumb ends at the trough's end
        {40, 15, 100, 1, 0, 8, 15},              // 10-pixel trough, 8-pixel minimum
        {40, 15, 100, 1, 99, 8, 17},
        {36, 15, 100, 1, 99, 6, 15},             // trough shorter than the minimum thumb
        {30, 15, 100, 1, 50, 0, 15},             // no trough at all
        {20, 15, 100, 1, 50, 0, 15},
        {200, 15, 1, 1, 0, 170, 15},             // range 1
        {200, 15, 0, 0, 0, 0, 15},               // a range below 1 (never stored) draws nothing
        {30015, 15, INT_MAX, 1, INT_MAX - 1, 8, 29992},  // range × travel passes 32 bits
        {30015, 15, INT_MAX, INT_MAX / 2, INT_MAX / 2 + 1, 14992, 15008},
    };
    for (const auto& c : cases) {
        FXScrollThumb t = fxScrollThumb(c.length, c.thickness, c.range, c.page, c.pos);
        std::string at = std::to_string(c.length) + "/" + std::to_string(c.range) + "/" + std::to_string(c.page) +
                         "/" + std::to_string(c.pos);
        EXPECT_EQ(t.size, c.size) << at;
        EXPECT_EQ(t.pos, c.start) << at;
        // Without a trough these bounds cannot hold: at length 20 the thumb starts at 15 while the
        // far arrow would begin at 5.
        if (c.length > 2 * c.thickness) {
            EXPECT_GE(t.pos, c.thickness) << at;
            EXPECT_LE(t.pos + t.size, c.length - c.thickness) << at;
        }
    }
}

TEST(ScrollThumb, PositionsAcrossTheWholeRangeStayInside) {
    // Less the two 15-pixel arrows, these lengths leave troughs of 1, 8, 16, 70 and 970 pixels, so
    // the first is below the 8-pixel minimum thumb and the second equals it.
    for (FXint length : {31, 38, 46, 100, 1000})
        for (FXint range : {1, 2, 7, 100, 1 << 20, INT_MAX})
            for (FXint page : {1, 3, range / 2 + 1, range}) {
                // Small ranges make some of these pages larger than the range, which the model's
                // setters would have clamped.
                if (page > range || page < 1) continue;
                // When the page equals the range the last position is 0, so position 1 also checks
                // that a position past the end cannot push the thumb out of the trough.
                for (FXint pos : {0, 1, (range - page) / 2, range - page}) {
                    FXScrollThumb t = fxScrollThumb(length, 15, range, page, pos);
                    ASSERT_GE(t.pos, 15);
                    ASSERT_LE(t.pos + t.size, length - 15) << length << " " << range << " " << page << " " << pos;
                }
            }
}

struct Bar {
    // Must stay declared before the model, which is constructed with a reference to it.
    FakeHost host;
    FXScrollbarModel model{host, true};
    // The range goes in before the page because the page is clamped to the current range.
    Bar(FXint length, FXint range, FXint page) {
        model.setSize(length, 15);
        model.setRange(range);
        model.setPage(page);
    }
};

TEST(ScrollbarModel, SettersClampRangePageLineAndPosition) {
    struct Case {
        const char* what;
        FXint range, page, line, pos;
        FXint wantRange, wantPage, wantLine, wantPos;
    } cases[] = {
        {"page 0 gives 1", 100, 0, 1, 0, 100, 1, 1, 0},
        {"page beyond the range gives the range", 100, 110, 1, 5, 100, 100, 1, 0},
        {"range 0 gives 1", 0, 1, 1, 0, 1, 1, 1, 0},
        {"line 0 gives 1", 100, 10, 0, 0, 100, 10, 1, 0},
        {"position past the end", 100, 10, 1, 500, 100, 10, 1, 90},
        {"negative position", 100, 10, 1, -5, 100, 10, 1, 0},
    };
    for (const auto& c : cases) {
        // A fresh bar for every row keeps one row's clamped values from hiding a failure in the
        // next.
        Bar b(200, 100, 1);
        b.model.setRange(c.range);
        b.model.setPage(c.page);
        b.model.setLine(c.line);
        // The position comes last, since its upper limit is range - page: 500 becomes 100 - 10 =
        // 90, and with the page clamped to the full range of 100 a position of 5 becomes 0.
        b.model.setPosition(c.pos);
        EXPECT_EQ(b.model.getRange(), c.wantRange) << c.what;
        EXPECT_EQ(b.model.getPage(), c.wantPage) << c.what;
        EXPECT_EQ(b.model.getLine(), c.wantLine) << c.what;
        EXPECT_EQ(b.model.getPosition(), c.wantPos) << c.what;
    }
}

TEST(ScrollbarModel, ShrinkingTheRangeUnderTheSamePageKeepsThePositionInside) {
    Bar b(200, 100, 10);
    b.model.setPosition(90);
    // The last position is now 50 - 10 = 40, so setRange itself has to pull the stored 90 back.
    b.model.setRange(50);
    EXPECT_EQ(b.model.getPosition(), 40);
}

TEST(ScrollbarModel, PageEqualToRangeFillsTheTrough) {
    Bar b(200, 100, 100);
    EXPECT_EQ(b.model.getPosition(), 0);
    EXPECT_EQ(b.model.getThumbPos(), 15);
    EXPECT_EQ(b.model.getThumbSize(), 170);
}

TEST(ScrollbarModel, HeldArrowRepeatsAfterTheDelayThenAtTheSpeedAndStopsAtTheEnd) {
    Bar b(200, 10, 5);  // positions 0 .. 5
    // The increment arrow covers pixels 185 to 199. The press steps once at once and arms the 600
    // ms delay; the repeats then follow 80 ms apart.
    b.model.press(1, 195, 0);
    EXPECT_EQ(b.model.getPosition(), 1);
    EXPECT_EQ(b.model.getMode(), SCROLL_MODE_INC_ARROW);
    std::vector<FXint> fired = b.host.runUntil(b.model, 5000);
    // These four repeats go from position 1 to 5. The step that reaches the end arms no further
    // timer, though the button is still held.
    EXPECT_EQ(fired, (std::vector<FXint>{600, 680, 760, 840}));
    EXPECT_EQ(b.model.getPosition(), 5);
    EXPECT_FALSE(b.host.timerPending());
    // One message for the press and one for each of the four repeats; the command waits for the
    // release.
    EXPECT_EQ(b.host.count(SEL_CHANGED), 5);
    b.model.release(1);
    EXPECT_EQ(b.host.count(SEL_COMMAND), 1);
    EXPECT_EQ(b.host.messages.back(), (std::pair<FXuint, FXint>{SEL_COMMAND, 5}));
    EXPECT_FALSE(b.host.grabbed);
}

// The left button moves by a line on the arrows and by a page in the trough; the right button is
// finer, by one unit on the arrows and by a line in the trough. With range 110, page 10 and
// position 50 the thumb is 170 x 10 / 110 = 15 pixels long and starts about 77 pixels into the
// trough, so pixel 95 hits it while 20 and 180 fall on either side.
TEST(ScrollbarModel, PressesByButtonAndPart) {
    struct Case {
        const char* what;
        int button;
        FXint c;
        FXuchar mode;
        FXuint timer;  // 0 none
        FXint pos;     // from 50
    } cases[] = {
        {"left on the decrement arrow", 1, 3, SCROLL_MODE_DEC_ARROW, SCROLL_ID_REPEAT_LINE_DEC, 47},
        {"left before the thumb", 1, 20, SCROLL_MODE_PAGE_DEC, SCROLL_ID_REPEAT_PAGE_DEC, 40},
        {"left after the thumb", 1, 180, SCROLL_MODE_PAGE_INC, SCROLL_ID_REPEAT_PAGE_INC, 60},
        {"left on the increment arrow", 1, 190, SCROLL_MODE_INC_ARROW, SCROLL_ID_REPEAT_LINE_INC, 53},
        {"right on the decrement arrow", 3, 3, SCROLL_MODE_DEC_ARROW, SCROLL_ID_REPEAT_PIXEL_DEC, 49},
        {"right before the thumb", 3, 20, SCROLL_MODE_PAGE_DEC, SCROLL_ID_REPEAT_LINE_DEC, 47},
        {"right after the thumb", 3, 180, SCROLL_MODE_PAGE_INC, SCROLL_ID_REPEAT_LINE_INC, 53},
        {"right on the increment arrow", 3, 190, SCROLL_MODE_INC_ARROW, SCROLL_ID_REPEAT_PIXEL_INC, 51},
        {"left on the thumb", 1, 95, SCROLL_MODE_DRAG, 0, 50},
        {"right on the thumb", 3, 95, SCROLL_MODE_FINE_DRAG, 0, 50},
    };
    for (const auto& c : cases) {
        Bar b(200, 110, 10);
        b.model.setLine(3);
        b.model.setPosition(50);
        b.model.press(c.button, c.c, 0);
        EXPECT_EQ(b.model.getMode(), c.mode) << c.what;
        // Thumb presses start a drag that follows the pointer, so they must leave no repeat
        // pending.
        EXPECT_EQ(b.host.timerPending(), c.timer != 0) << c.what;
        if (c.timer) {
            EXPECT_EQ(b.host.timerId, c.timer) << c.what;
            // The fake clock has not moved from 0, so the due time equals the scroll delay.
            EXPECT_EQ(b.host.timerDue, 600) << c.what;
        }
        EXPECT_EQ(b.model.getPosition(), c.pos) << c.what;
        EXPECT_FALSE(b.model.takesUpdates()) << c.what;
    }
}

TEST(ScrollbarModel, ModifiersMakeAVerticalThumbDragFine) {
    FakeHost host;
    FXScrollbarModel bar(host, false);
    bar.setSize(200, 15);
    bar.setPage(10);
    // The bar is at position 0, so this is the thumb's second pixel. Shift turns the left button's
    // normal drag into a fine one.
    bar.press(1, bar.getThumbPos() + 1, SHIFTMASK);
    EXPECT_EQ(bar.getMode(), SCROLL_MODE_FINE_DRAG);
}

TEST(ScrollbarModel, APressTheTargetTakesChangesNothing) {
    Bar b(200, 100, 10);
    // The target is offered the press first; when it answers true the bar must not move, arm a
    // timer or send a message.
    b.host.takePress = SEL_LEFTBUTTONPRESS;
    b.model.press(1, 190, 0);
    EXPECT_EQ(b.model.getPosition(), 0);
    EXPECT_EQ(b.model.getMode(), SCROLL_MODE_NONE);
    EXPECT_TRUE(b.host.messages.empty());
    EXPECT_FALSE(b.host.timerPending());
}

TEST(ScrollbarModel, AReleaseWithoutAChangeSendsNoCommand) {
    Bar b(200, 100, 10);
    b.model.press(1, 3, 0);  // decrement at position 0: nothing moves
    // The command marks the end of a real change, so a release after a press that moved nothing
    // stays silent.
    b.model.release(1);
    EXPECT_TRUE(b.host.messages.empty());
}

// range − page = 200, thumb travel 300 pixels: a trough of 308 with an 8-pixel thumb.
TEST(ScrollbarModel, DragsRoundWhileJumpsTruncate) {
    struct Case {
        // One pixel is worth 200 / 300 of a unit. An offset of 1 gives 0.67, which a drag rounds
        // to 1 and a jump cuts to 0; an offset of 299 gives 199.33, where both agree on 199.
        FXint thumbOffset;  // thumb start − T
        FXint dragged, jumped;
    } cases[] = {{1, 1, 0}, {2, 1, 1}, {3, 2, 2}, {150, 100, 100}, {299, 199, 199}, {300, 200, 200}};
    for (const auto& c : cases) {
        Bar drag(338, 201, 1);
        // The offsets in the table are valid only for this thumb size, so a different one ends the
        // test here.
        ASSERT_EQ(drag.model.getThumbSize(), 8);
        // Pressing the first pixel makes the grip offset 0, so afterwards the pointer's coordinate
        // is the thumb's start.
        drag.model.press(1, 15, 0);  // on the thumb's first pixel
        drag.model.motion(15 + c.thumbOffset, 15, 0);
        EXPECT_EQ(drag.model.getPosition(), c.dragged) << c.thumbOffset;

        Bar jump(338, 201, 1);
        jump.model.press(2, 15 + c.thumbOffset + 4, 0);  // centres the thumb on the pointer
        EXPECT_EQ(jump.model.getThumbPos(), 15 + c.thumbOffset);
        EXPECT_EQ(jump.model.getPosition(), c.jumped) << c.thumbOffset;
    }
}

TEST(ScrollbarModel, FineDragMovesOneUnitPerPixelAndTheThumbCatchesUpAtRelease) {
    Bar b(200, 1000, 10);
    b.model.press(3, b.model.getThumbPos() + 2, 0);
    // The second argument is the previous pointer coordinate: the move is 30 - 20 = 10 pixels,
    // hence 10 units, wherever the press was.
    b.model.motion(30, 20, 0);
    EXPECT_EQ(b.model.getPosition(), 10);
    EXPECT_EQ(b.model.getThumbPos(), 15);  // still where position 0 puts it
    // No distance since the last motion, so the position must stay at 10.
    b.model.motion(30, 30, 0);
    b.model.release(3);
    // Position 10 of 990 lies about 1.6 pixels along the 162 pixels of travel; the thumb is placed
    // from the position again once the drag ends.
    EXPECT_EQ(b.model.getThumbPos(), fxScrollThumb(200, 15, 1000, 10, 10).pos);
    EXPECT_EQ(b.host.count(SEL_COMMAND), 1);
}

TEST(ScrollbarModel, MotionWithoutAPressDoesNothing) {
    Bar b(200, 100, 10);
    // The answer 0 says that the bar did not handle the event.
    EXPECT_EQ(b.model.motion(100, 20, 0), 0);
    EXPECT_TRUE(b.host.messages.empty());
}

TEST(ScrollbarModel, LostGrabStopsTheRepeatAndLeavesNoPressedState) {
    Bar b(200, 100, 10);
    b.model.press(1, 190, 0);
    ASSERT_TRUE(b.host.timerPending());
    b.model.ungrabbed();
    EXPECT_FALSE(b.host.timerPending());
    EXPECT_EQ(b.model.getMode(), SCROLL_MODE_NONE);
    EXPECT_FALSE(b.model.isPressed());
    EXPECT_FALSE(b.model.hasChanged());
    EXPECT_TRUE(b.model.takesUpdates());
    // The press had already moved the bar to 1 and reported it, but a lost grab is not a release
    // and sends no command.
    EXPECT_EQ(b.host.count(SEL_COMMAND), 0);
    // Running the clock on shows that no repeat survives: the position stays where the press left
    // it.
    b.host.runUntil(b.model, 5000);
    EXPECT_EQ(b.model.getPosition(), 1);
}

TEST(ScrollbarModel, LostGrabDuringADragSnapsTheThumbBack) {
    Bar b(200, 100, 10);
    b.model.press(2, 100, 0);
    FXint pos = b.model.getPosition();
    b.model.ungrabbed();
    // During the drag the thumb follows the pointer, between the places that whole positions give
    // it; afterwards its place must come from the position again.
    EXPECT_EQ(b.model.getThumbPos(), fxScrollThumb(200, 15, 100, 10, pos).pos);
    EXPECT_EQ(b.model.getDragPoint(), 0);
}

TEST(ScrollbarModel, HidingStopsTheRepeat) {
    Bar b(200, 100, 10);
    b.model.press(1, 20, 0);
    b.model.stop();
    EXPECT_FALSE(b.host.timerPending());
    EXPECT_EQ(b.model.getMode(), SCROLL_MODE_NONE);
}

TEST(ScrollbarModel, WheelGlidesInSixteenthsAndLandsOnTheTarget) {
    Bar b(200, 1000, 200);
    // With one wheel line per notch, this makes a single notch of 120 worth 200 units.
    b.model.setLine(200);
    b.model.wheel(-120, 0, false);
    // During a glide the drag point holds the target position, which is why it must be back at 0
    // once the glide has landed.
    EXPECT_EQ(b.model.getDragPoint(), 200);
    // 200 / 16 is 12.5, cut to 12. Sixteen such steps reach only 192, so a seventeenth firing has
    // to set the target itself rather than add another step.
    EXPECT_EQ(b.model.getWheelStep(), 12);
    std::vector<FXint> fired = b.host.runUntil(b.model, 1000);
    EXPECT_EQ(b.model.getPosition(), 200);
    // The glide ends with a single command, sent with the landing position.
    EXPECT_EQ(b.host.count(SEL_COMMAND), 1);
    EXPECT_EQ(b.host.messages.back(), (std::pair<FXuint, FXint>{SEL_COMMAND, 200}));
    EXPECT_EQ(fired.size(), 17u);  // 16 steps of 12, then the landing
    EXPECT_EQ(fired.front(), 5);
    EXPECT_EQ(b.model.getDragPoint(), 0);
}

TEST(ScrollbarModel, WheelIsRefusedWhileAButtonIsHeld) {
    Bar b(200, 1000, 200);
    // The last argument says that a button is down; a glide would otherwise compete with the drag
    // or repeat in progress for the timer and the drag point.
    EXPECT_EQ(b.model.wheel(-120, 0, true), 0);
    EXPECT_FALSE(b.host.timerPending());
}

TEST(ScrollbarModel, DisabledBarIgnoresPresses) {
    Bar b(200, 100, 10);
    b.model.setEnabled(false);
    EXPECT_EQ(b.model.press(1, 190, 0), 0);
    EXPECT_FALSE(b.host.grabbed);
}

}  // namespace
