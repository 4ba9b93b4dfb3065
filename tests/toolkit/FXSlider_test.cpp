// Sliders on the fake clock: the mapping between head positions and values at both ends of every
// kind of range, paging with its repeat ending exactly at the ends, the head dragged and jumped,
// the keys of both orientations, what the target hears, the value messages with numbers from
// outside, and the default sizes.
#include "tests/toolkit/controls_fixture.h"
#include "toolkit/FXSlider.h"

#include <climits>
#include <cmath>
#include <limits>

namespace {

constexpr FXint KEY_Home = 0xff50, KEY_Left = 0xff51, KEY_Up = 0xff52, KEY_Right = 0xff53, KEY_Down = 0xff54,
                KEY_End = 0xff57, KEY_KP_Up = 0xff97;

class SliderTest : public ControlsTest {
protected:
    // Horizontal: 115 wide, no border or paddings, head 11: travel 100 from x = 2.
    // Vertical: 115 high: travel 100 from y = 2.
    FXSlider* slider(FXuint opts = SLIDER_NORMAL, FXint length = 115) {
        auto* s = new FXSlider(shell, &target, 7, opts);
        return (opts & SLIDER_VERTICAL) ? place(s, 10, 10, 20, length) : place(s, 10, 10, length, 20);
    }
    // The data of every message of that type, in order.
    std::vector<intptr_t> sent(FXuint type) const {
        std::vector<intptr_t> out;
        for (const ControlTarget::Message& m : target.got)
            if (m.type == type) out.push_back(m.data);
        return out;
    }
    long motion(FXSlider* s, FXint x, FXint y) { return send(s, SEL_MOTION, x, y); }
    long middle(FXSlider* s, FXuint type, FXint x, FXint y) { return send(s, type, x, y); }
    ControlTarget target;
};

TEST_F(SliderTest, BothEndsOfTheTravelAreBothEndsOfTheRange) {
    struct Case {
        FXint lo, hi;
    } ranges[] = {{0, 100}, {0, 1}, {-50, 50}, {0, 1000}, {0, 7}, {INT_MIN, INT_MAX}, {-5, -5}, {3, 3}};
    for (FXuint orientation : {SLIDER_NORMAL, SLIDER_VERTICAL}) {
        FXSlider* s = slider(orientation);
        const FXint lo = s->headLow(), T = s->headTravel();
        ASSERT_EQ(lo, 2);
        ASSERT_EQ(T, 100);
        const FXbool vertical = orientation == SLIDER_VERTICAL;
        for (const Case& c : ranges) {
            s->setRange(c.lo, c.hi);
            // The minimum's end: the left end, or the bottom of a vertical slider.
            EXPECT_EQ(s->valueOfHead(vertical ? lo + T : lo), c.lo) << c.lo << ".." << c.hi << " " << vertical;
            EXPECT_EQ(s->valueOfHead(vertical ? lo : lo + T), c.hi) << c.lo << ".." << c.hi << " " << vertical;
            // Beyond the travel the value stays at the ends.
            EXPECT_EQ(s->valueOfHead(vertical ? lo + T + 50 : lo - 50), c.lo);
            EXPECT_EQ(s->valueOfHead(vertical ? lo - 50 : lo + T + 50), c.hi);
            s->setValue(c.hi);
            EXPECT_EQ(s->getHeadPos(), c.lo == c.hi ? lo : (vertical ? lo : lo + T)) << c.lo << ".." << c.hi;
            s->setValue(c.lo);
            EXPECT_EQ(s->getHeadPos(), vertical && c.lo != c.hi ? lo + T : lo) << c.lo << ".." << c.hi;
        }
        delete s;
    }
}

TEST_F(SliderTest, EveryValueOfASmallRangeComesBackFromItsHeadPosition) {
    for (FXuint orientation : {SLIDER_NORMAL, SLIDER_VERTICAL}) {
        FXSlider* s = slider(orientation);
        for (FXint hi : {1, 3, 10, 37, 100}) {
            s->setRange(0, hi);
            for (FXint v = 0; v <= hi; ++v) EXPECT_EQ(s->valueOfHead(s->headPosOf(v)), v) << hi << " " << v;
        }
        delete s;
    }
}

TEST_F(SliderTest, DraggingTheHeadToEitherEndGivesThatEnd) {
    struct Case {
        FXuint orientation;
        FXint to;        // pointer position along the slider, far beyond the end
        intptr_t value;  // the value at the release
        FXint head;
    } cases[] = {
        {SLIDER_NORMAL, 500, 100, 102},
        {SLIDER_NORMAL, -500, 0, 2},
        {SLIDER_VERTICAL, -500, 100, 2},  // the top is the maximum
        {SLIDER_VERTICAL, 500, 0, 102},
    };
    for (const Case& c : cases) {
        target.got.clear();
        FXSlider* s = slider(c.orientation);
        const FXbool vertical = c.orientation == SLIDER_VERTICAL;
        const FXint on = s->getHeadPos() + 5;  // the middle of the head at 50
        vertical ? press(s, 5, on) : press(s, on, 5);
        EXPECT_TRUE(sent(SEL_CHANGED).empty());
        vertical ? motion(s, 5, c.to) : motion(s, c.to, 5);
        EXPECT_EQ(s->getValue(), c.value);
        vertical ? release(s, 5, c.to) : release(s, c.to, 5);
        EXPECT_EQ(s->getValue(), c.value);
        EXPECT_EQ(s->getHeadPos(), c.head);
        EXPECT_EQ(sent(SEL_CHANGED), (std::vector<intptr_t>{c.value}));
        EXPECT_EQ(sent(SEL_COMMAND), (std::vector<intptr_t>{c.value}));
        delete s;
    }
}

TEST_F(SliderTest, AClickOnTheHeadWithoutMovingSendsNothing) {
    FXSlider* s = slider();
    press(s, s->getHeadPos() + 3, 5);
    release(s, s->getHeadPos() + 3, 5);
    EXPECT_TRUE(sent(SEL_CHANGED).empty());
    EXPECT_TRUE(sent(SEL_COMMAND).empty());
    EXPECT_EQ(s->getValue(), 50);
}

TEST_F(SliderTest, DraggingReportsEachNewValueOnceAndTheFinalOneOnRelease) {
    FXSlider* s = slider();
    const FXint grab = s->getHeadPos() + 5;
    press(s, grab, 5);
    motion(s, grab + 1, 5);
    motion(s, grab + 1, 5);  // the same place again: nothing new
    motion(s, grab + 3, 5);
    release(s, grab + 3, 5);
    EXPECT_EQ(sent(SEL_CHANGED), (std::vector<intptr_t>{51, 53}));
    EXPECT_EQ(sent(SEL_COMMAND), (std::vector<intptr_t>{53}));
}

TEST_F(SliderTest, PagingStepsAtOnceThenAfterTheDelayThenAtTheSpeedAndStopsAtTheEnd) {
    FXSlider* s = slider();
    s->setIncrement(7);
    press(s, 110, 5);  // right of the head
    EXPECT_EQ(sent(SEL_CHANGED), (std::vector<intptr_t>{57}));
    elapse(599);
    EXPECT_EQ(sent(SEL_CHANGED).size(), 1u);
    elapse(1);
    EXPECT_EQ(sent(SEL_CHANGED), (std::vector<intptr_t>{57, 64}));
    elapse(80);
    EXPECT_EQ(sent(SEL_CHANGED).back(), 71);
    elapse(2000);
    // 78, 85, 92, 99, then exactly the maximum.
    EXPECT_EQ(sent(SEL_CHANGED), (std::vector<intptr_t>{57, 64, 71, 78, 85, 92, 99, 100}));
    EXPECT_FALSE(s->isRepeating());
    release(s, 110, 5);
    EXPECT_EQ(sent(SEL_COMMAND), (std::vector<intptr_t>{100}));
}

TEST_F(SliderTest, PagingDownEndsExactlyAtTheMinimumAndTheReleaseStopsTheRepeat) {
    struct Case {
        FXuint orientation;
        FXint x, y;  // where the press is, beside the head toward the minimum
    } cases[] = {{SLIDER_NORMAL, 3, 5}, {SLIDER_VERTICAL, 5, 110}};
    for (const Case& c : cases) {
        target.got.clear();
        FXSlider* s = slider(c.orientation);
        s->setIncrement(20);
        s->setValue(30);
        press(s, c.x, c.y);
        elapse(700);
        EXPECT_EQ(sent(SEL_CHANGED), (std::vector<intptr_t>{10, 0}));
        release(s, c.x, c.y);
        EXPECT_FALSE(s->isRepeating());
        EXPECT_EQ(sent(SEL_COMMAND), (std::vector<intptr_t>{0}));
        // A second page click and release before the delay: one step, no repeat after it.
        s->setValue(50);
        target.got.clear();
        press(s, c.x, c.y);
        release(s, c.x, c.y);
        elapse(2000);
        EXPECT_EQ(sent(SEL_CHANGED), (std::vector<intptr_t>{30}));
        delete s;
    }
}

TEST_F(SliderTest, TheMiddleButtonJumpsTheHeadUnderThePointerAndDragsFromThere) {
    FXSlider* s = slider();
    send(s, SEL_MIDDLEBUTTONPRESS, 2 + 5 + 80, 5);  // the head's middle at 80 pixels along
    EXPECT_EQ(s->getValue(), 80);
    motion(s, 500, 5);
    send(s, SEL_MIDDLEBUTTONRELEASE, 500, 5);
    EXPECT_EQ(sent(SEL_CHANGED), (std::vector<intptr_t>{80, 100}));
    EXPECT_EQ(sent(SEL_COMMAND), (std::vector<intptr_t>{100}));
}

TEST_F(SliderTest, KeysStepByTheIncrementAndHomeAndEndReachTheEnds) {
    struct Step {
        FXint key;
        FXint value;     // after the key
        long answer;     // 0: the value did not change (or the key is not the slider's)
    };
    struct Case {
        FXuint orientation;
        std::vector<Step> steps;
    } cases[] = {
        {SLIDER_NORMAL,
         {{KEY_Right, 60, 1}, {KEY_Left, 50, 1}, {KEY_Up, 50, 0}, {KEY_Down, 50, 0}, {KEY_End, 100, 1},
          {KEY_Right, 100, 0}, {KEY_Left, 90, 1}, {KEY_Home, 0, 1}, {KEY_Left, 0, 0}, {KEY_Home, 0, 0}}},
        // The maximum is at the top: Up raises the value.
        {SLIDER_VERTICAL,
         {{KEY_Up, 60, 1}, {KEY_KP_Up, 70, 1}, {KEY_Down, 60, 1}, {KEY_Left, 60, 0}, {KEY_Right, 60, 0},
          {KEY_End, 100, 1}, {KEY_Up, 100, 0}, {KEY_Home, 0, 1}, {KEY_Down, 0, 0}}},
    };
    for (const Case& c : cases) {
        target.got.clear();
        FXSlider* s = slider(c.orientation);
        s->setIncrement(10);
        for (const Step& step : c.steps) {
            const FXint head = s->getHeadPos(), before = s->getValue();
            EXPECT_EQ(key(s, SEL_KEYPRESS, step.key), step.answer) << std::hex << step.key;
            EXPECT_EQ(s->getValue(), step.value) << std::hex << step.key;
            key(s, SEL_KEYRELEASE, step.key);
            // A rise moves the head right, or up when vertical; a fall the other way.
            if (step.answer) {
                const FXbool rose = s->getValue() > before;
                const FXbool towardMaximum = c.orientation == SLIDER_VERTICAL ? s->getHeadPos() < head
                                                                              : s->getHeadPos() > head;
                EXPECT_EQ(towardMaximum, rose) << std::hex << step.key;
            }
        }
        EXPECT_TRUE(sent(SEL_COMMAND).empty());  // keys send SEL_CHANGED only
        delete s;
    }
}

TEST_F(SliderTest, ValueMessagesCutNumbersFromOutsideToTheRange) {
    FXSlider* s = slider();
    s->setRange(-10, 10);
    struct Case {
        double real;
        FXint value;
    } reals[] = {{3.9, 3},
                 {-3.9, -3},
                 {1e300, 10},
                 {-1e300, -10},
                 {std::numeric_limits<double>::infinity(), 10},
                 {std::nan(""), 0}};
    for (const Case& c : reals) {
        double v = c.real;
        s->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_SETREALVALUE), &v);
        EXPECT_EQ(s->getValue(), c.value) << c.real;
    }
    FXint i = 99;
    s->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_SETINTVALUE), &i);
    EXPECT_EQ(s->getValue(), 10);
    double range[2] = {-1e20, 1e20};
    s->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_SETREALRANGE), range);
    EXPECT_EQ(s->getMinimum(), INT_MIN);
    EXPECT_EQ(s->getMaximum(), INT_MAX);
    FXint got[2] = {0, 0};
    s->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_GETINTRANGE), got);
    EXPECT_EQ(got[0], INT_MIN);
    EXPECT_EQ(got[1], INT_MAX);
    // Steps at the ends of the widest range do not wrap.
    s->setIncrement(1000);
    s->setValue(INT_MAX);
    key(s, SEL_KEYPRESS, KEY_Right);
    EXPECT_EQ(s->getValue(), INT_MAX);
    s->setValue(INT_MIN);
    key(s, SEL_KEYPRESS, KEY_Left);
    EXPECT_EQ(s->getValue(), INT_MIN);
    EXPECT_TRUE(sent(SEL_CHANGED).empty());
}

TEST_F(SliderTest, AnEmptyRangePutsTheHeadAtTheLowEnd) {
    FXSlider* s = slider();
    s->setRange(5, 5);
    s->setValue(99);
    EXPECT_EQ(s->getValue(), 5);
    EXPECT_EQ(s->getHeadPos(), s->headLow());
}

TEST_F(SliderTest, DefaultSizes) {
    struct Case {
        FXuint opts;
        FXint w, h;
    } cases[] = {
        {SLIDER_NORMAL, 15, 11},                              // head 11 + 4; slot 5 + 6
        {SLIDER_HEAD_UP, 15, 22},                             // 11 + 5 + 6
        {SLIDER_HEAD_INSIDE, 24, 14},                         // head 20: 24; 20 / 2 + 4
        {SLIDER_NORMAL | SLIDER_TICKS_BEFORE | SLIDER_TICKS_AFTER, 15, 19},
        {SLIDER_VERTICAL, 11, 15},
        {SLIDER_VERTICAL | SLIDER_HEAD_DOWN, 16, 15},         // 11 / 2 + 5 + 6
        {SLIDER_VERTICAL | SLIDER_HEAD_INSIDE | SLIDER_TICKS_AFTER, 18, 24},
    };
    for (const Case& c : cases) {
        FXSlider s(shell, nullptr, 0, c.opts);
        EXPECT_EQ(s.getDefaultWidth(), c.w) << std::hex << c.opts;
        EXPECT_EQ(s.getDefaultHeight(), c.h) << std::hex << c.opts;
    }
}

TEST_F(SliderTest, ChangingTheStyleResetsTheHeadSize) {
    FXSlider* s = slider();
    s->setHeadSize(30);
    s->setSliderStyle(SLIDER_HEAD_INSIDE);
    EXPECT_EQ(s->getHeadSize(), 20);
    s->setHeadSize(30);
    s->setSliderStyle(SLIDER_HEAD_INSIDE);  // no change: kept
    EXPECT_EQ(s->getHeadSize(), 30);
    s->setSliderStyle(SLIDER_NORMAL);
    EXPECT_EQ(s->getHeadSize(), 11);
}

TEST_F(SliderTest, ADisabledSliderTakesNoInputAndALostGrabEndsThePress) {
    FXSlider* s = slider();
    s->disable();
    EXPECT_EQ(press(s, 110, 5), 0);
    EXPECT_EQ(key(s, SEL_KEYPRESS, KEY_Right), 0);
    EXPECT_EQ(s->getValue(), 50);
    s->enable();
    press(s, 110, 5);
    EXPECT_TRUE(s->isRepeating());
    s->handle(app, FXSEL(SEL_UNGRABBED, 0), &event);
    EXPECT_FALSE(s->isRepeating());
    EXPECT_FALSE(s->getFlags() & FLAG_PRESSED);
    elapse(2000);
    EXPECT_EQ(sent(SEL_CHANGED), (std::vector<intptr_t>{51}));
}

} // namespace
