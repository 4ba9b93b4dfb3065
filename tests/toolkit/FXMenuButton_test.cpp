// Menu buttons over the dispatcher: posting by click, key and hot key, choosing by dragging onto an
// entry or by keys, the popup's place by direction and alignment, the grab hand-over, and the
// button left released whenever the popup closes, whatever closed it.
#include "tests/toolkit/menu_fixture.h"
#include "toolkit/FXMenuButton.h"
#include "toolkit/FXMenuCommand.h"
#include "toolkit/FXMenuPane.h"
#include "toolkit/FXPacker.h"

namespace {

// A "File" menu button at the main window's top left (root (14, 14)) with a pane of two commands.
class MenuButtons : public MenuApp {
protected:
    void SetUp() override {
        MenuApp::SetUp();
        pane = keep(new FXMenuPane(main));
        open = new FXMenuCommand(pane, u"&Open", nullptr, target.get(), 100);
        save = new FXMenuCommand(pane, u"&Save", nullptr, target.get(), 101);
        button =
            new FXMenuButton(main, u"&File", nullptr, pane, FRAME_RAISED | ICON_AFTER_TEXT, 4, 4, 50, 20);
        button->setTarget(target.get());
        button->setSelector(7);
        // The target lets the button handle its presses, releases and keys itself.
        target->answer = 0;
        createAll();
        button->position(4, 4, 50, 20);
        settle();
        log.clear();
    }
    // The messages of a type the target received, as ids.
    std::vector<FXuint> heard(FXuint type) const {
        std::vector<FXuint> out;
        for (const Received& r : log)
            if (r.who == "t" && r.type == type) out.push_back(r.id);
        return out;
    }
    void expectReleased(const char* why) {
        EXPECT_FALSE(pane->shown()) << why;
        EXPECT_EQ(button->getState(), 0) << why;
        EXPECT_FALSE(button->getFlags() & FLAG_PRESSED) << why;
        EXPECT_NE(app->getMouseGrabWindow(), button) << why;
        EXPECT_NE(app->getKeyboardGrabWindow(), button) << why;
        EXPECT_EQ(pane->findActiveChild(), nullptr) << why;
    }

    FXMenuPane* pane = nullptr;
    FXMenuCommand* open = nullptr;
    FXMenuCommand* save = nullptr;
    FXMenuButton* button = nullptr;
};

TEST_F(MenuButtons, AClickPostsBelowTheButtonAndTheReleaseLeavesItOpen) {
    click(button);
    ASSERT_TRUE(pane->shown());
    EXPECT_EQ(button->getState(), 1);
    EXPECT_EQ(pane->getX(), 14);
    EXPECT_EQ(pane->getY(), 14 + 20);
    EXPECT_EQ(pane->getGrabOwner(), button);
    EXPECT_EQ(app->getKeyboardGrabWindow(), button);
    // The pointer is over the button, outside the popup: the button holds the pointer grab.
    EXPECT_EQ(app->getMouseGrabWindow(), button);
    EXPECT_EQ(heard(SEL_COMMAND), std::vector<FXuint>{FXWindow::ID_POST});
    // A second click on the button closes it again.
    click(button);
    expectReleased("second click");
    EXPECT_EQ(heard(SEL_COMMAND), (std::vector<FXuint>{FXWindow::ID_POST, FXWindow::ID_UNPOST}));
}

TEST_F(MenuButtons, PressDragOntoAnEntryAndReleaseChoosesItOnce) {
    FXint bx = 0, by = 0;
    button->translateCoordinatesTo(bx, by, app->getRootWindow(), 10, 10);
    pointer(RAW_LEFT_PRESS, bx, by);
    ASSERT_TRUE(pane->shown());
    moveTo(save);
    moveTo(save, 6, 3);
    EXPECT_TRUE(save->isActive());
    EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
    FXint sx = 0, sy = 0;
    save->translateCoordinatesTo(sx, sy, app->getRootWindow(), 6, 3);
    pointer(RAW_LEFT_RELEASE, sx, sy);
    EXPECT_EQ(heard(SEL_COMMAND), (std::vector<FXuint>{FXWindow::ID_POST, FXWindow::ID_UNPOST, 101}));
    expectReleased("chosen");
}

TEST_F(MenuButtons, KeysPostNavigateAndChoose) {
    app->setActiveWindow(main);
    button->handle(app.get(), FXSEL(SEL_KEYPRESS, FXWindow::ID_HOTKEY), &app->getEvent());
    ASSERT_TRUE(pane->shown());
    stroke(KEY_Down);
    EXPECT_TRUE(open->isActive());
    stroke(KEY_Down);
    EXPECT_TRUE(save->isActive());
    stroke(KEY_Return);
    EXPECT_EQ(heard(SEL_COMMAND), (std::vector<FXuint>{FXWindow::ID_POST, FXWindow::ID_UNPOST, 101}));
    expectReleased("Return");
}

TEST_F(MenuButtons, EscapeClosesOnItsReleaseAndTheHotKeyTogglesThePopup) {
    EXPECT_EQ(button->getHotKey(), (ALTMASK << 16) | 'f');
    button->handle(app.get(), FXSEL(SEL_KEYPRESS, FXWindow::ID_HOTKEY), &app->getEvent());
    ASSERT_TRUE(pane->shown());
    key(RAW_KEY_PRESS, KEY_Escape);
    EXPECT_TRUE(pane->shown());
    key(RAW_KEY_RELEASE, KEY_Escape);
    expectReleased("Escape");
    button->handle(app.get(), FXSEL(SEL_KEYPRESS, FXWindow::ID_HOTKEY), &app->getEvent());
    ASSERT_TRUE(pane->shown());
    button->handle(app.get(), FXSEL(SEL_KEYPRESS, FXWindow::ID_HOTKEY), &app->getEvent());
    expectReleased("hot key again");
    EXPECT_TRUE(heard(101).empty());
}

TEST_F(MenuButtons, AClickElsewhereClosesThePopup) {
    click(button);
    ASSERT_TRUE(pane->shown());
    click(spot);
    expectReleased("click elsewhere");
}

TEST_F(MenuButtons, LosingThePointerGrabToAnotherWindowClosesThePopup) {
    click(button);
    ASSERT_EQ(app->getMouseGrabWindow(), button);
    spot->grab();
    expectReleased("pointer grab taken");
    spot->ungrab();
}

TEST_F(MenuButtons, LosingTheKeyboardToAnotherWindowClosesThePopup) {
    click(button);
    moveTo(open);
    ASSERT_EQ(app->getMouseGrabWindow(), nullptr);
    spot->grabKeyboard();
    expectReleased("keyboard taken");
    EXPECT_EQ(app->getKeyboardGrabWindow(), spot);
    spot->ungrabKeyboard();
}

TEST_F(MenuButtons, HidingTheButtonOrItsWindowClosesThePopup) {
    click(button);
    button->hide();
    expectReleased("button hidden");
    button->show();
    click(button);
    ASSERT_TRUE(pane->shown());
    main->hide();
    app->refresh();
    settle();
    expectReleased("window hidden");
}

TEST_F(MenuButtons, TheButtonDeletedWhilePostedTakesThePopupDownAndItsGrabsAway) {
    click(button);
    delete button;
    button = nullptr;
    EXPECT_FALSE(pane->shown());
    EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
    EXPECT_EQ(app->getKeyboardGrabWindow(), nullptr);
    // The pane is still usable on its own.
    pane->popup(nullptr, 20, 20);
    settle();
    EXPECT_EQ(pane->getGrabOwner(), pane);
    stroke(KEY_Escape);
    EXPECT_FALSE(pane->shown());
}

TEST_F(MenuButtons, ThePopupDeletedWhilePostedLeavesTheButtonReleased) {
    click(button);
    delete pane;
    owned.clear();
    pane = nullptr;
    EXPECT_EQ(button->getState(), 0);
    EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
    EXPECT_EQ(app->getKeyboardGrabWindow(), nullptr);
    EXPECT_EQ(button->getMenu(), nullptr);
    // Clicking it again posts nothing and does not fail.
    click(button);
    EXPECT_EQ(button->getState(), 0);
}

struct Placement {
    const char* what;
    FXuint options;
    FXint bx, by, bw, bh; // the button in the main window (main at root (10, 10))
    FXint offsetX, offsetY;
    FXint x, y, w; // the popup's place and width on the 320 x 200 screen
};

TEST_F(MenuButtons, ThePopupGoesWhereDirectionAndAlignmentSay) {
    const FXint pw = pane->getDefaultWidth(), ph = pane->getDefaultHeight(0);
    const Placement cases[] = {
        {"down, start", MENUBUTTON_DOWN, 4, 4, 50, 20, 0, 0, 14, 34, pw},
        {"down, offsets", MENUBUTTON_DOWN, 4, 4, 50, 20, 3, 2, 17, 36, pw},
        {"down, end", MENUBUTTON_DOWN | MENUBUTTON_ATTACH_RIGHT, 4, 4, 100, 20, 0, 0, 14 + 100 - pw, 34, pw},
        {"down, centre", MENUBUTTON_DOWN | MENUBUTTON_ATTACH_CENTER, 4, 4, 100, 20, 0, 0, 14 + (100 - pw) / 2,
         34, pw},
        {"down, stretch", MENUBUTTON_DOWN | MENUBUTTON_ATTACH_BOTH, 4, 4, 150, 20, 0, 0, 14, 34, 150},
        {"right", MENUBUTTON_RIGHT, 4, 4, 50, 20, 0, 0, 64, 14, pw},
        {"up", MENUBUTTON_UP, 4, 140, 50, 20, 0, 5, 14, 150 - 5 - ph, pw},
        // Too low for the popup below: it opens above, its bottom offsetY above the button.
        {"down, no room", MENUBUTTON_DOWN, 4, 150, 50, 20, 0, 2, 14, 160 - 2 - ph, pw},
    };
    for (const Placement& c : cases) {
        button->setPopupStyle(c.options);
        button->setAttachment(c.options);
        button->setXOffset(c.offsetX);
        button->setYOffset(c.offsetY);
        button->position(c.bx, c.by, c.bw, c.bh);
        settle();
        // Each direction measures with the popup's current size (left and up need it known).
        pane->resize(pw, ph);
        button->handle(app.get(), FXSEL(SEL_COMMAND, FXWindow::ID_POST), nullptr);
        ASSERT_TRUE(pane->shown()) << c.what;
        EXPECT_EQ(pane->getX(), c.x) << c.what;
        EXPECT_EQ(pane->getY(), c.y) << c.what;
        EXPECT_EQ(pane->getWidth(), c.w) << c.what;
        button->handle(app.get(), FXSEL(SEL_COMMAND, FXWindow::ID_UNPOST), nullptr);
        expectReleased(c.what);
    }
}

TEST_F(MenuButtons, AnEndAlignedPopupAtTheScreenEdgeIsPushedBackOn) {
    // The button's right edge at the screen's: the popup's right edge lines up with it.
    main->position(200, 10, 120, 100);
    settle();
    button->setAttachment(MENUBUTTON_ATTACH_RIGHT);
    button->position(70, 4, 50, 20);
    settle();
    button->handle(app.get(), FXSEL(SEL_COMMAND, FXWindow::ID_POST), nullptr);
    EXPECT_EQ(pane->getX() + pane->getWidth(), 320);
}

TEST_F(MenuButtons, DefaultSizesFollowTheArrowIconAndThemedOptions) {
    struct Size {
        FXuint options;
        FXint w, h;
    };
    // Empty label: only the arrow block, the paddings (2 each) and the border.
    const Size sizes[] = {
        {FRAME_RAISED, 11 + 4 + 2, 5 + 4 + 2},
        {FRAME_RAISED | MENUBUTTON_RIGHT, 5 + 4 + 2, 11 + 4 + 2},
        {FRAME_RAISED | FRAME_THICK | MENUBUTTON_LEFT, 5 + 4 + 4, 11 + 4 + 4},
        {FRAME_RAISED | MENUBUTTON_NOARROWS, 4 + 2, 4 + 2},
        {FRAME_RAISED | MENUBUTTON_THEMED | MENUBUTTON_ATTACH_RIGHT, 15, 15},
    };
    for (const Size& s : sizes) {
        FXMenuButton* b = new FXMenuButton(main, FXWString(), nullptr, pane, s.options);
        EXPECT_EQ(b->getDefaultWidth(), s.w) << std::hex << s.options;
        EXPECT_EQ(b->getDefaultHeight(), s.h) << std::hex << s.options;
        delete b;
    }
}

TEST_F(MenuButtons, KeyPressesStopAtTheButtonWhileReleasesOtherThanSpaceGoOn) {
    click(button);
    FXEvent event;
    event.code = 'q';
    EXPECT_EQ(button->handle(app.get(), FXSEL(SEL_KEYPRESS, 0), &event), 1);
    EXPECT_EQ(button->handle(app.get(), FXSEL(SEL_KEYRELEASE, 0), &event), 0);
    event.code = ' ';
    EXPECT_EQ(button->handle(app.get(), FXSEL(SEL_KEYRELEASE, 0), &event), 1);
}

} // namespace
