// Check and radio buttons: the three values by click, space and hot key, what the box shows while
// pressed, the keys that do not count, a target taking the click, radio groups kept exclusive by
// their group box, and the check following the focus that an arrow key moves.
#include "tests/toolkit/controls_fixture.h"
#include "toolkit/FXCheckButton.h"
#include "toolkit/FXGroupBox.h"
#include "toolkit/FXRadioButton.h"

namespace {

constexpr FXint SPACE = 0x20, KP_SPACE = 0xFF80, RETURN = 0xFF0D;

class BoxButtonTest : public ControlsTest {
protected:
    // The ampersand in the default text gives the button its hot key, which one of the ways below
    // relies on.
    FXCheckButton* checkButton(const char* text = "&Wipe") {
        return place(new FXCheckButton(shell, FXWString(text), &target, 5), 10, 10, 80, 20);
    }
    // Gathers the messages of the button, so that a test can ask which commands came and with what
    // values.
    ControlTarget target;
};

// One way to work a button: press and release.
struct Way {
    // Names the way in failure messages, since the same checks run for all of them.
    const char* name;
    void (*down)(BoxButtonTest&, FXWindow*);
    void (*up)(BoxButtonTest&, FXWindow*);
};
// Lambdas that capture nothing turn into plain function pointers, so the fixture has to be passed
// in for each call. Down and up are kept apart so that a test can look at the button while it is
// held.
const Way ways[] = {
    {"click", [](BoxButtonTest& t, FXWindow* w) { t.press(w); }, [](BoxButtonTest& t, FXWindow* w) { t.release(w); }},
    {"space", [](BoxButtonTest& t, FXWindow* w) { t.key(w, SEL_KEYPRESS, SPACE); },
     [](BoxButtonTest& t, FXWindow* w) { t.key(w, SEL_KEYRELEASE, SPACE); }},
    {"keypad space", [](BoxButtonTest& t, FXWindow* w) { t.key(w, SEL_KEYPRESS, KP_SPACE); },
     [](BoxButtonTest& t, FXWindow* w) { t.key(w, SEL_KEYRELEASE, KP_SPACE); }},
    {"hot key", [](BoxButtonTest& t, FXWindow* w) { t.hotkey(w, SEL_KEYPRESS); },
     [](BoxButtonTest& t, FXWindow* w) { t.hotkey(w, SEL_KEYRELEASE); }},
};

// The new value shows as soon as the button goes down, but the command waits for the release. From
// 2, for example, the press shows 0, nothing is sent yet, and the release leaves 0 and sends a
// single 0.
TEST_F(BoxButtonTest, EveryWayCyclesTheThreeValues) {
    // From each value: what a press shows, what the release leaves and sends.
    struct Case {
        FXuint from;
        FXuchar shown;
        std::vector<intptr_t> sent;
    } cases[] = {
        {0, 1, {1}},
        {1, 0, {0}},
        {2, 0, {0}},  // unknown becomes unchecked
    };
    for (const Way& way : ways) {
        for (const Case& c : cases) {
            FXCheckButton* b = checkButton();
            b->setCheck(c.from);
            // Cleared after setCheck, so that only what the press and release send is counted.
            target.got.clear();
            way.down(*this, b);
            EXPECT_EQ(b->getCheck(), c.shown) << way.name << " from " << c.from;
            EXPECT_TRUE(target.commands().empty()) << way.name;
            way.up(*this, b);
            EXPECT_EQ(b->getCheck(), c.shown) << way.name << " from " << c.from;
            EXPECT_EQ(target.commands(), c.sent) << way.name << " from " << c.from;
            EXPECT_FALSE(b->getFlags() & FLAG_PRESSED) << way.name;
            // Each round places its button at the same spot, so the old one is removed first.
            delete b;
        }
    }
}

// The value goes 0, 1 on the press, 0 outside, 1 back inside, and 0 again when the grab is lost.
// The release that follows finds no press under way, so it neither changes the value nor sends a
// command.
TEST_F(BoxButtonTest, ThePointerLeavingShowsTheOldValueAndALostGrabRestoresIt) {
    FXCheckButton* b = checkButton();
    press(b);
    EXPECT_EQ(b->getCheck(), 1);
    leave(b);
    EXPECT_EQ(b->getCheck(), 0);
    enter(b);
    EXPECT_EQ(b->getCheck(), 1);
    b->handle(b, FXSEL(SEL_UNGRABBED, 0), nullptr);
    EXPECT_EQ(b->getCheck(), 0);
    EXPECT_FALSE(b->getFlags() & FLAG_PRESSED);
    release(b);
    EXPECT_TRUE(target.commands().empty());
}

TEST_F(BoxButtonTest, KeysThatDoNotCount) {
    struct Case {
        const char* name;
        FXint code;
        FXuint state;
    } cases[] = {
        {"Control+space", SPACE, CONTROLMASK},
        {"Alt+space", SPACE, ALTMASK},
        {"Return", RETURN, 0},
        {"a letter", 'w', 0},
    };
    for (const Case& c : cases) {
        FXCheckButton* b = checkButton();
        target.got.clear();
        EXPECT_EQ(key(b, SEL_KEYPRESS, c.code, c.state), 0) << c.name;
        // The release is sent as well, because a press taken by mistake would only send its
        // command then.
        key(b, SEL_KEYRELEASE, c.code, c.state);
        EXPECT_EQ(b->getCheck(), 0) << c.name;
        EXPECT_TRUE(target.commands().empty()) << c.name;
        delete b;
    }
}

// A target that handles the raw press keeps the button from ever going down. In the second half
// the press gets through and the target takes the release instead, and again no command is sent.
TEST_F(BoxButtonTest, ATargetTakingTheRawPressTakesTheClick) {
    target.takes = {SEL_LEFTBUTTONPRESS};
    FXCheckButton* b = checkButton();
    press(b);
    release(b);
    EXPECT_EQ(b->getCheck(), 0);
    EXPECT_TRUE(target.commands().empty());
    target.takes = {SEL_LEFTBUTTONRELEASE};
    press(b);
    release(b);
    EXPECT_TRUE(target.commands().empty());
}

TEST_F(BoxButtonTest, DisabledButtonsIgnoreInput) {
    FXCheckButton* b = checkButton();
    b->disable();
    EXPECT_EQ(press(b), 0);
    EXPECT_EQ(key(b, SEL_KEYPRESS, SPACE), 0);
    // The result is not looked at here; what counts is that the value below has not changed.
    hotkey(b, SEL_KEYPRESS);
    EXPECT_EQ(b->getCheck(), 0);
}

TEST_F(BoxButtonTest, ValueMessages) {
    FXCheckButton* b = checkButton();
    struct Case {
        // The cases run one after another on the same button, so each starts from the value the
        // one before it left.
        FXuint id;
        intptr_t data;
        FXuchar expected;
    } cases[] = {
        {FXWindow::ID_CHECK, 0, 1}, {FXWindow::ID_UNKNOWN, 0, 2}, {FXWindow::ID_UNCHECK, 0, 0},
        {FXWindow::ID_SETVALUE, 0x102, 2},  // the low eight bits
    };
    for (const Case& c : cases) {
        // The number itself travels in the pointer argument and is not an address. For 0x102 only
        // the low byte 0x02 is kept, which gives the value 2.
        b->handle(app, FXSEL(SEL_COMMAND, c.id), reinterpret_cast<void*>(c.data));
        EXPECT_EQ(b->getCheck(), c.expected) << c.id;
    }
    FXint value = 1;
    b->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_SETINTVALUE), &value);
    EXPECT_EQ(b->getCheck(), 1);
    // Set to something the button never holds, so that a message that wrote nothing back would be
    // noticed.
    value = 7;
    b->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_GETINTVALUE), &value);
    EXPECT_EQ(value, 1);
}

TEST_F(BoxButtonTest, TheBoxTakesTheIconPlaceInTheThemesSize) {
    // An empty text shows that the size of the box comes from the theme and not from the label.
    FXCheckButton* b = checkButton("");
    EXPECT_EQ(b->getIconWidth(), 16);
    EXPECT_EQ(b->getIconHeight(), 16);
}

// ------------------------------------------------------------------------------------ radio

class RadioTest : public BoxButtonTest {
protected:
    // The base comes first because it makes the shell that the group is a child of, and the group
    // is created before its radio buttons are. They are not placed one by one: the layout of the
    // group does that once it has its size.
    void SetUp() override {
        BoxButtonTest::SetUp();
        group = new FXGroupBox(shell, FXWString(u"Choice"), 0, 0, 0, 200, 150);
        group->create();
        for (int i = 0; i < 3; ++i) {
            radios[i] = new FXRadioButton(group, FXWString(u"&Option"), &targets[i], FXSelector(i));
            radios[i]->create();
        }
        // A child of the shell and not of the group, so it has to stay out of whatever the group
        // does. It sits below the group, which ends at 150.
        loner = place(new FXRadioButton(shell, FXWString(u"Alone"), &lonerTarget, 9), 0, 160, 100, 20);
        group->position(0, 0, 200, 150);
        group->layout();
    }
    FXGroupBox* group = nullptr;
    FXRadioButton* radios[3] = {};
    // One target for each radio button, so that a test can tell which of them sent a command.
    ControlTarget targets[3];
    FXRadioButton* loner = nullptr;
    ControlTarget lonerTarget;
};

TEST_F(RadioTest, SettingOneClearsTheSetOneOfItsGroupOnly) {
    radios[0]->setCheck(1);
    loner->setCheck(1);
    for (const Way& way : ways) {
        for (ControlTarget& t : targets) t.got.clear();
        // The values are put back after each round, so every way starts with the first radio set
        // and the second clear: next is the second and before is the first.
        FXRadioButton* next = radios[1]->getCheck() ? radios[2] : radios[1];
        FXRadioButton* before = radios[1]->getCheck() ? radios[1] : radios[0];
        way.down(*this, next);
        way.up(*this, next);
        EXPECT_EQ(next->getCheck(), 1) << way.name;
        EXPECT_EQ(before->getCheck(), 0) << way.name;
        EXPECT_EQ(targets[next == radios[1] ? 1 : 2].commands(), (std::vector<intptr_t>{1})) << way.name;
        // The radio that is cleared reports it too, sending 0 to its own target, while the newly
        // set one sends 1.
        EXPECT_EQ(targets[before == radios[0] ? 0 : 1].commands(), (std::vector<intptr_t>{0})) << way.name;
        // Back for the next way.
        next->setCheck(0);
        before->setCheck(1);
    }
    // The lone radio was set before the loop and is still set after all the ways, as it shares no
    // group with the others.
    EXPECT_EQ(loner->getCheck(), 1);
    EXPECT_TRUE(lonerTarget.commands().empty());
}

// A radio button is cleared by setting another one and not by working it again. As its value does
// not change, neither it nor the others send anything.
TEST_F(RadioTest, ASetRadioButtonStaysSetAndSendsNothing) {
    radios[0]->setCheck(1);
    for (const Way& way : ways) {
        way.down(*this, radios[0]);
        way.up(*this, radios[0]);
        EXPECT_EQ(radios[0]->getCheck(), 1) << way.name;
    }
    for (ControlTarget& t : targets) EXPECT_TRUE(t.commands().empty());
}

// A plain check button ignores Return, as the test of the keys that do not count shows; a radio
// button takes it like a space.
TEST_F(RadioTest, ReturnSetsARadioButton) {
    key(radios[2], SEL_KEYPRESS, RETURN);
    key(radios[2], SEL_KEYRELEASE, RETURN);
    EXPECT_EQ(radios[2]->getCheck(), 1);
    EXPECT_EQ(targets[2].commands(), (std::vector<intptr_t>{1}));
}

// The keys go to the shell, as the dispatcher hands them over, and the focus chain takes them from
// there: an arrow that moves the focus onto a radio button moves the check with it, so Return then
// keeps the choice that is shown; Tab moves the focus alone.
TEST_F(RadioTest, AnArrowKeyMovesTheCheckWithTheFocusAndReturnKeepsWhatIsShown) {
    constexpr FXint DOWN = 0xFF54, UP = 0xFF52, KP_UP = 0xFF97, KP_DOWN = 0xFF99, TAB = 0xFF09;
    struct arrow_case {
        const char* name;
        int from;
        FXint code;
        int to; // the radio that has the focus and the check after the key
    } cases[] = {
        {"down", 0, DOWN, 1},
        {"keypad down", 1, KP_DOWN, 2},
        {"up", 2, UP, 1},
        {"keypad up", 1, KP_UP, 0},
    };
    // Only shown windows take the focus.
    group->show();
    for (FXRadioButton* r : radios)
        r->show();
    group->layout();
    for (const arrow_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every radio is given its value, since the case before left the check elsewhere: after
        // the first case it is on the second radio.
        for (int i = 0; i < 3; ++i)
            radios[i]->setCheck(i == c.from ? 1 : 0);
        radios[c.from]->setFocus();
        // Cleared once the check and the focus are in place, so that only the commands caused by
        // the key are compared.
        for (ControlTarget& t : targets)
            t.got.clear();
        key(shell, SEL_KEYPRESS, c.code);
        key(shell, SEL_KEYRELEASE, c.code);
        // Stops the test on a wrong focus, since the checks after it all suppose that the focus
        // has moved to this radio.
        ASSERT_EQ(group->getFocus(), radios[c.to]);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(radios[i]->getCheck(), i == c.to ? 1 : 0) << i;
        EXPECT_EQ(targets[c.to].commands(), (std::vector<intptr_t>{1}));
        EXPECT_EQ(targets[c.from].commands(), (std::vector<intptr_t>{0}));
        // The radio with the focus is already set, so Return leaves all three as they are.
        key(shell, SEL_KEYPRESS, RETURN);
        key(shell, SEL_KEYRELEASE, RETURN);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(radios[i]->getCheck(), i == c.to ? 1 : 0) << "after Return, " << i;
    }
    // Tab is no arrow: the focus moves, the check stays where it was.
    for (int i = 0; i < 3; ++i)
        radios[i]->setCheck(i == 0 ? 1 : 0);
    radios[0]->setFocus();
    for (ControlTarget& t : targets)
        t.got.clear();
    key(shell, SEL_KEYPRESS, TAB);
    key(shell, SEL_KEYRELEASE, TAB);
    // Only that the focus leaves this radio matters here, not where it goes.
    EXPECT_NE(group->getFocus(), radios[0]);
    EXPECT_EQ(radios[0]->getCheck(), 1);
    for (const ControlTarget& t : targets)
        EXPECT_TRUE(t.commands().empty());
    // A disabled radio button takes neither the focus nor the check.
    radios[1]->disable();
    // The first radio still has the check from the Tab step. Down passes over the disabled second
    // one, so the focus and the check land on the third.
    radios[0]->setFocus();
    key(shell, SEL_KEYPRESS, DOWN);
    key(shell, SEL_KEYRELEASE, DOWN);
    EXPECT_EQ(radios[1]->getCheck(), 0);
    EXPECT_EQ(radios[2]->getCheck(), 1);
}

// The press already shows the radio as set; losing the grab before the release has to take that
// back.
TEST_F(RadioTest, ALostGrabRestoresTheOldValue) {
    press(radios[1]);
    EXPECT_EQ(radios[1]->getCheck(), 1);
    radios[1]->handle(radios[1], FXSEL(SEL_UNGRABBED, 0), nullptr);
    EXPECT_EQ(radios[1]->getCheck(), 0);
}

// The answer tells the sender whether this radio was the one that was set: 0 while it is clear, 1
// once it was set and has been cleared. The target takes commands in both calls, so the difference
// comes from the value alone.
TEST_F(RadioTest, UncheckRadioAnswersOnlyWhenItCleared) {
    targets[0].takes = {SEL_COMMAND};
    EXPECT_EQ(radios[0]->handle(group, FXSEL(SEL_UNCHECK_RADIO, 0), nullptr), 0);
    radios[0]->setCheck(1);
    EXPECT_EQ(radios[0]->handle(group, FXSEL(SEL_UNCHECK_RADIO, 0), nullptr), 1);
    EXPECT_EQ(radios[0]->getCheck(), 0);
}

} // namespace
