// The tooltip on the fake clock: asked in every GUI-update pass, shown a pause after a window with
// a tip first answers, following the pointer to another window's tip, hidden after its time, and
// never left waiting on a window that has gone.
#include "gr/mouse.h"
#include "tests/toolkit/controls_fixture.h"
#include "tests/toolkit/tk_text.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXTooltip.h"

namespace {

class TooltipTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        tip = new FXTooltip(app);
        tip->create();
        first = place(new FXLabel(shell, FXWString(u"One\tFirst tip")), 10, 10, 60, 20);
        second = place(new FXLabel(shell, FXWString(u"Two\tThe second tip")), 10, 40, 60, 20);
        plain = place(new FXLabel(shell, FXWString(u"Three")), 10, 70, 60, 20);
    }
    // The pointer at a point of the screen, over the window (entered as the dispatcher does).
    void hover(FXWindow* w, FXint x, FXint y, FXuint state = 0) {
        GrTheMouse().queue(GrPointerMotion, 7, x, y);
        send(w, SEL_ENTER, 1, 1, state);
    }
    // Where the tip goes for a pointer at (x, y) on the 320 x 200 screen.
    static FXint expectedX(FXTooltip* t, FXint x) { return x - t->getDefaultWidth() / 3 + 16; }

public:
    FXTooltip* tip = nullptr;
    FXLabel* first = nullptr;
    FXLabel* second = nullptr;
    FXLabel* plain = nullptr;
};

TEST_F(TooltipTest, ShowsAfterThePauseBelowThePointerAndHidesAfterItsTime) {
    hover(first, 100, 50);
    updatePass();
    EXPECT_FALSE(tip->shown());
    EXPECT_TRUE(tip->isWaiting());
    elapse(799);
    updatePass();
    EXPECT_FALSE(tip->shown());
    elapse(1);
    EXPECT_TRUE(tip->shown());
    EXPECT_EQ(utf8(tip->getText()), "First tip");
    EXPECT_EQ(tip->getX(), expectedX(tip, 100));
    EXPECT_EQ(tip->getY(), 70);
    EXPECT_EQ(tip->getWidth(), tip->getDefaultWidth());
    elapse(2999);
    updatePass();
    EXPECT_TRUE(tip->shown());
    elapse(1);
    EXPECT_FALSE(tip->shown());
    // The same window goes on answering: the tip does not come back.
    for (int i = 0; i < 5; ++i) {
        updatePass();
        elapse(1000);
    }
    EXPECT_FALSE(tip->shown());
    EXPECT_FALSE(tip->isWaiting());
}

TEST_F(TooltipTest, AShownTipFollowsThePointerToAnotherTipAndKeepsItsHideTimer) {
    hover(first, 100, 50);
    updatePass();
    elapse(800);
    ASSERT_TRUE(tip->shown());
    const FXint widthBefore = tip->getWidth();
    elapse(1000);
    hover(second, 150, 80);
    updatePass();
    EXPECT_TRUE(tip->shown());
    EXPECT_EQ(utf8(tip->getText()), "The second tip");
    EXPECT_GT(tip->getWidth(), widthBefore);
    EXPECT_EQ(tip->getX(), expectedX(tip, 150));
    EXPECT_EQ(tip->getY(), 100);
    elapse(2000);  // 3000 after it was first shown
    EXPECT_FALSE(tip->shown());
}

TEST_F(TooltipTest, NoTipWithoutAnAnsweringWindow) {
    struct Case {
        const char* name;
        FXLabel* TooltipTest::*window;
        FXuint state;
    } cases[] = {
        {"a window without a tip", &TooltipTest::plain, 0},
        {"entered with a button held", &TooltipTest::first, LEFTBUTTONMASK},
        {"entered with a modifier held", &TooltipTest::first, SHIFTMASK},
    };
    for (const Case& c : cases) {
        send(this->*c.window, SEL_LEAVE);
        hover(this->*c.window, 100, 50, c.state);
        updatePass();
        elapse(1000);
        updatePass();
        EXPECT_FALSE(tip->shown()) << c.name;
        EXPECT_FALSE(tip->isWaiting()) << c.name;
    }
}

TEST_F(TooltipTest, LeavingWhileWaitingStopsTheShowTimer) {
    hover(first, 100, 50);
    updatePass();
    ASSERT_TRUE(tip->isWaiting());
    hover(plain, 100, 80);
    updatePass();
    EXPECT_FALSE(tip->isWaiting());
    elapse(1000);
    EXPECT_FALSE(tip->shown());
}

// The window under the pointer goes away, in each way: the tip neither shows nor refers to it.
TEST_F(TooltipTest, AWindowThatGoesLeavesNoTipBehind) {
    struct Case {
        const char* name;
        void (*end)(FXLabel*);
    } cases[] = {
        {"hidden", [](FXLabel* l) { l->hide(); }},
        {"deleted", [](FXLabel* l) { delete l; }},
    };
    for (const Case& c : cases) {
        auto* label = place(new FXLabel(shell, FXWString(u"Gone\tA tip")), 100, 100, 60, 20);
        hover(label, 120, 110);
        updatePass();
        ASSERT_TRUE(tip->isWaiting()) << c.name;
        c.end(label);
        if (std::string(c.name) == "hidden") send(label, SEL_LEAVE);
        updatePass();
        EXPECT_FALSE(tip->isWaiting()) << c.name;
        elapse(1000);
        EXPECT_FALSE(tip->shown()) << c.name;
        if (std::string(c.name) == "hidden") delete label;
    }
}

TEST_F(TooltipTest, HidingOrDeletingTheTooltipStopsItsTimers) {
    hover(first, 100, 50);
    updatePass();
    elapse(800);
    ASSERT_TRUE(tip->shown());
    ASSERT_TRUE(tip->isWaiting());  // the hide timer
    tip->hide();
    EXPECT_FALSE(tip->isWaiting());
    hover(second, 100, 80);
    updatePass();
    ASSERT_TRUE(tip->isWaiting());
    delete tip;
    tip = nullptr;
    elapse(1000);  // a timer left behind would reach the deleted tooltip
}

TEST_F(TooltipTest, PlacementKeepsTheTipOnTheScreenAndOffThePointer) {
    tip->setText(FXWString(u"Tip"));
    const FXint w = tip->getDefaultWidth(), h = tip->getDefaultHeight();
    struct Case {
        FXint x, y, px, py;
    } cases[] = {
        {100, 50, 100 - w / 3 + 16, 70},
        {319, 50, 320 - w, 70},           // the right edge touches the screen's
        {0, 50, 16 - w / 3 < 0 ? 0 : 16 - w / 3, 70},
        {100, 195, 100 - w / 3 + 16, 195 - h - 10},  // above the pointer, 10 pixels apart
    };
    for (const Case& c : cases) {
        tip->placeNear(c.x, c.y);
        EXPECT_EQ(tip->getX(), c.px) << c.x << "," << c.y;
        EXPECT_EQ(tip->getY(), c.py) << c.x << "," << c.y;
    }
}

TEST_F(TooltipTest, SizeOfTheLines) {
    FXFont* font = app->getNormalFont();
    tip->setText(FXWString(u"ab\nlonger line"));
    EXPECT_EQ(tip->getDefaultHeight(), 2 * font->getFontHeight() + 6);
    EXPECT_EQ(tip->getDefaultWidth(), font->getTextWidth(FXWString(u"longer line")) + 10);
    tip->setText(FXWString());
    EXPECT_EQ(tip->getDefaultHeight(), font->getFontHeight() + 6);
    EXPECT_EQ(tip->getDefaultWidth(), 10);
}

TEST_F(TooltipTest, TheSameTextRestartsNothing) {
    hover(first, 100, 50);
    updatePass();
    ASSERT_TRUE(tip->isArmed());
    tip->setText(FXWString(u"First tip"));
    EXPECT_TRUE(tip->isArmed());
    tip->setText(FXWString(u"Other"));
    EXPECT_FALSE(tip->isArmed());
}

TEST_F(TooltipTest, DisplayTimeByLength) {
    delete tip;
    tip = new FXTooltip(app, TOOLTIP_BYLENGTH);
    tip->create();
    auto* label = place(new FXLabel(shell, FXWString(u"L\t12345678901234567890")), 100, 100, 60, 20);
    hover(label, 120, 110);
    updatePass();
    elapse(800);
    ASSERT_TRUE(tip->shown());
    elapse(1686);  // 3000 / 4 + 3000 * 20 / 64 = 750 + 937
    EXPECT_TRUE(tip->shown());
    elapse(1);
    EXPECT_FALSE(tip->shown());
}

} // namespace
