// Arrow buttons on the fake clock: a click, the repeat after the scroll delay and at the scroll
// speed, pausing outside the button, and every way a press can end without its timer living on.
#include "tests/toolkit/controls_fixture.h"
#include "toolkit/FXArrowButton.h"

namespace {

class ArrowButtonTest : public ControlsTest {
protected:
    FXArrowButton* arrow(FXuint opts) {
        return place(new FXArrowButton(shell, &target, 7, opts), 10, 10, 20, 20);
    }
    ControlTarget target;
};

TEST_F(ArrowButtonTest, AClickSendsOneCommandOnRelease) {
    FXArrowButton* b = arrow(FRAME_RAISED | ARROW_UP);
    EXPECT_EQ(press(b), 1);
    EXPECT_TRUE(b->getState());
    EXPECT_TRUE(target.commands().empty());
    elapse(2000);  // no repeat without the option
    EXPECT_TRUE(target.commands().empty());
    EXPECT_EQ(release(b), 1);
    EXPECT_EQ(target.commands(), (std::vector<intptr_t>{1}));
    EXPECT_FALSE(b->getState());
    EXPECT_FALSE(b->grabbed());
}

TEST_F(ArrowButtonTest, ReleasedOutsideSendsNothing) {
    FXArrowButton* b = arrow(FRAME_RAISED | ARROW_DOWN);
    press(b);
    leave(b);
    release(b, 40, 40);
    EXPECT_TRUE(target.commands().empty());
}

TEST_F(ArrowButtonTest, HeldButtonRepeatsAfterTheDelayThenAtTheSpeed) {
    FXArrowButton* b = arrow(FRAME_RAISED | ARROW_UP | ARROW_REPEAT);
    press(b);
    elapse(599);
    EXPECT_TRUE(target.commands().empty());
    elapse(1);  // 600: the scroll delay
    EXPECT_EQ(target.commands().size(), 1u);
    elapse(79);
    EXPECT_EQ(target.commands().size(), 1u);
    elapse(1);  // 680: the scroll speed
    EXPECT_EQ(target.commands().size(), 2u);
    elapse(320);  // 760, 840, 920, 1000
    EXPECT_EQ(target.commands().size(), 6u);
    release(b);
    EXPECT_EQ(target.commands().size(), 6u);  // no extra command after a repeat
    EXPECT_FALSE(b->isRepeating());
}

TEST_F(ArrowButtonTest, OutsideTheButtonTheRepeatPausesWithoutRestartingTheDelay) {
    FXArrowButton* b = arrow(FRAME_RAISED | ARROW_LEFT | ARROW_REPEAT);
    press(b);
    elapse(300);
    leave(b);
    elapse(400);  // 600 and 680 fire with the pointer outside: nothing sent
    EXPECT_TRUE(target.commands().empty());
    EXPECT_TRUE(b->isRepeating());
    enter(b);
    elapse(60);  // 760
    EXPECT_EQ(target.commands().size(), 1u);
    release(b);
    EXPECT_EQ(target.commands().size(), 1u);
}

TEST_F(ArrowButtonTest, SpaceWorksTheButtonAndOtherKeysDoNot) {
    FXArrowButton* b = arrow(FRAME_RAISED | ARROW_RIGHT);
    EXPECT_EQ(key(b, SEL_KEYPRESS, 'a'), 0);
    EXPECT_EQ(key(b, SEL_KEYPRESS, 0x20), 1);
    EXPECT_EQ(key(b, SEL_KEYRELEASE, 0x20), 1);
    EXPECT_EQ(key(b, SEL_KEYPRESS, 0xFF80), 1);
    EXPECT_EQ(key(b, SEL_KEYRELEASE, 0xFF80), 1);
    EXPECT_EQ(target.commands(), (std::vector<intptr_t>{1, 1}));
}

// Every way a press can end early stops the repeat: nothing is sent afterwards.
TEST_F(ArrowButtonTest, APressEndedEarlyLeavesNoTimer) {
    struct Case {
        const char* how;
        void (*end)(ArrowButtonTest&, FXArrowButton*);
    } cases[] = {
        {"grab lost", [](ArrowButtonTest&, FXArrowButton* b) { b->handle(b, FXSEL(SEL_UNGRABBED, 0), nullptr); }},
        {"hidden", [](ArrowButtonTest&, FXArrowButton* b) { b->hide(); }},
        {"destroyed", [](ArrowButtonTest&, FXArrowButton* b) { b->destroy(); }},
        {"disabled and released", [](ArrowButtonTest& t, FXArrowButton* b) {
             b->handle(b, FXSEL(SEL_UNGRABBED, 0), nullptr);
             t.release(b);
         }},
    };
    for (const Case& c : cases) {
        target.got.clear();
        FXArrowButton* b = arrow(FRAME_RAISED | ARROW_UP | ARROW_REPEAT);
        press(b);
        c.end(*this, b);
        EXPECT_FALSE(b->isRepeating()) << c.how;
        EXPECT_FALSE(b->getState()) << c.how;
        EXPECT_FALSE(b->getFlags() & FLAG_PRESSED) << c.how;
        elapse(1000);
        EXPECT_TRUE(target.commands().empty()) << c.how;
        delete b;
    }
}

TEST_F(ArrowButtonTest, DeletingAHeldButtonRemovesItsTimer) {
    FXArrowButton* b = arrow(FRAME_RAISED | ARROW_UP | ARROW_REPEAT);
    press(b);
    elapse(100);
    delete b;
    elapse(1000);  // a timer left behind would reach the deleted button
    EXPECT_TRUE(target.commands().empty());
}

TEST_F(ArrowButtonTest, ATargetTakingThePressTakesTheClick) {
    target.takes = {SEL_LEFTBUTTONPRESS};
    FXArrowButton* b = arrow(FRAME_RAISED | ARROW_UP | ARROW_REPEAT);
    press(b);
    EXPECT_FALSE(b->getState());
    elapse(1000);
    release(b);
    EXPECT_TRUE(target.commands().empty());
}

TEST_F(ArrowButtonTest, DefaultSize) {
    FXArrowButton* b = new FXArrowButton(shell, nullptr, 0, FRAME_RAISED | FRAME_THICK | ARROW_UP, 0, 0, 0, 0, 1, 2, 3, 4);
    // The image theme's face is 15 wide whatever the arrow's size; the height adds it up.
    EXPECT_EQ(b->getDefaultWidth(), 15);
    EXPECT_EQ(b->getDefaultHeight(), 3 + 4 + 12 + 4);
    b->setArrowSize(30);
    EXPECT_EQ(b->getDefaultWidth(), 15);
    EXPECT_EQ(b->getDefaultHeight(), 3 + 4 + 30 + 4);
}

class PlainArrowButtonTest : public ArrowButtonTest {
protected:
    void SetUp() override { open(8); }
};

TEST_F(PlainArrowButtonTest, DefaultWidthFollowsTheArrowSize) {
    FXArrowButton* b = new FXArrowButton(shell, nullptr, 0, FRAME_RAISED | FRAME_THICK | ARROW_UP, 0, 0, 0, 0, 1, 2, 3, 4);
    EXPECT_EQ(b->getDefaultWidth(), 1 + 2 + 12 + 4);
}

} // namespace
