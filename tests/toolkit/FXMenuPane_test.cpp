// Popups and menu panes with their entries, driven by raw pointer and key events through the
// dispatcher: keyboard and pointer navigation, hot keys and accelerators, cascades, the grab
// hand-over, the loss of the grab and panes that go away while open.
#include "tests/toolkit/menu_fixture.h"
#include "toolkit/FXMenuCascade.h"
#include "toolkit/FXMenuCommand.h"
#include "toolkit/FXMenuPane.h"
#include "toolkit/FXMenuSeparator.h"
#include "toolkit/FXRootWindow.h"

namespace {

// Checks popup menus end to end: each test pops up or pokes a pane built by the fixture, feeds it
// raw key and pointer events, then reads back which windows are shown, which entry is active, who
// holds the two grabs and which command ids reached the target. The fixture creates its widgets
// before a test runs, so an entry added inside a test has to be created there. Tests that delete a
// fixture widget must also clear its pointer, and for a pane its place in the owned list, before
// teardown.
constexpr FXuint KEY_s = 's';
constexpr FXuint KEY_o = 'o';

// A pane "Open, separator, Save, More >" with a submenu "Close", all owned by the main window.
class Menus : public MenuApp {
protected:
    void SetUp() override {
        MenuApp::SetUp();
        // Kept before the submenu, so it is the first element of owned; the tests that delete the
        // pane erase owned.begin() on that basis.
        pane = keep(new FXMenuPane(main));
        // Tabs split the text: the label with its hot key, then the accelerator, then the help.
        // The ids 100, 101 and 102 tell the three commands apart in commands().
        open = new FXMenuCommand(pane, u"&Open\tCtrl+O\tOpen a file", nullptr, target.get(), 100);
        separator = new FXMenuSeparator(pane);
        save = new FXMenuCommand(pane, u"&Save", nullptr, target.get(), 101);
        // Has to exist before the cascade, whose constructor takes it. It belongs to the main
        // window, not to the cascade, so it outlives a deleted cascade or pane.
        sub = keep(new FXMenuPane(main));
        more = new FXMenuCascade(pane, u"&More", nullptr, sub);
        close = new FXMenuCommand(sub, u"&Close", nullptr, target.get(), 102);
        createAll();
    }
    void popupOwn() {
        // With no grab owner passed, the pane becomes its own owner and takes the keyboard and the
        // pointer itself.
        pane->popup(nullptr, 60, 40);
        settle();
    }
    FXWindow* active(FXWindow* w) const { return w->findActiveChild(); }

    FXMenuPane* pane = nullptr;
    FXMenuPane* sub = nullptr;
    FXMenuCommand* open = nullptr;
    FXMenuSeparator* separator = nullptr;
    FXMenuCommand* save = nullptr;
    FXMenuCascade* more = nullptr;
    FXMenuCommand* close = nullptr;
};

TEST_F(Menus, OpeningOnItsOwnTakesBothGrabsAndClosingGivesThemBack) {
    popupOwn();
    EXPECT_TRUE(pane->shown());
    EXPECT_EQ(pane->getX(), 60);
    EXPECT_EQ(app->getKeyboardGrabWindow(), pane);
    EXPECT_EQ(app->getMouseGrabWindow(), pane);
    EXPECT_EQ(pane->getGrabOwner(), pane);
    // Escape: nothing on the press, the pane closes on the release.
    key(RAW_KEY_PRESS, KEY_Escape);
    EXPECT_TRUE(pane->shown());
    key(RAW_KEY_RELEASE, KEY_Escape);
    EXPECT_FALSE(pane->shown());
    EXPECT_EQ(app->getKeyboardGrabWindow(), nullptr);
    EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
    EXPECT_TRUE(commands().empty());
}

TEST_F(Menus, ArrowKeysWalkTheAcceptingEntriesAndWrapRound) {
    // Nothing is active after opening, so the first Up lands on the last entry. From there Up
    // gives save, then open past the separator, and wraps to more; the first Down wraps the other
    // way, from more to open.
    popupOwn();
    struct Step {
        FXuint keysym;
        const char* active;
    };
    // The separator never takes the mark.
    const Step steps[] = {{KEY_Up, "more"},   {KEY_Up, "save"},   {KEY_Up, "open"},   {KEY_Up, "more"},
                          {KEY_Down, "open"}, {KEY_Down, "save"}, {KEY_Down, "more"}, {KEY_Down, "open"}};
    // The separator is left out on purpose: at() throws if it ever becomes the active child, which
    // fails the test.
    const std::map<FXWindow*, std::string> names{{open, "open"}, {save, "save"}, {more, "more"}};
    for (const Step& step : steps) {
        stroke(step.keysym);
        ASSERT_NE(active(pane), nullptr);
        EXPECT_EQ(names.at(active(pane)), step.active) << step.keysym;
        // At most one entry is active at a time.
        int count = 0;
        for (FXWindow* w = pane->getFirst(); w; w = w->getNext())
            count += w->isActive() ? 1 : 0;
        EXPECT_EQ(count, 1);
    }
    // Marking the cascade with the arrows does not open its submenu; that takes Right or Return.
    EXPECT_FALSE(sub->shown());
}

TEST_F(Menus, ReturnOnTheActiveCommandClosesTheMenuThenSendsTheCommandOnce) {
    popupOwn();
    // Starts false, so the check below passes only if the action ran and found the pane already
    // hidden.
    bool hiddenWhenSent = false;
    target->action = [&](FXObject*, FXSelector, void*) { hiddenWhenSent = !pane->shown(); };
    // The first Down marks open and the second steps over the separator to save, hence id 101.
    stroke(KEY_Down);
    stroke(KEY_Down);
    stroke(KEY_Return);
    EXPECT_EQ(commands(), std::vector<FXuint>{101});
    EXPECT_TRUE(hiddenWhenSent);
    EXPECT_FALSE(pane->shown());
    EXPECT_FALSE(save->isActive());
    EXPECT_EQ(app->getKeyboardGrabWindow(), nullptr);
}

TEST_F(Menus, APlainLetterChoosesTheEntryOfThatHotKey) {
    // A hot key packs the modifier into the upper 16 bits and the key into the lower 16. The key
    // is the lower-case s although the label has a capital S.
    EXPECT_EQ(save->getHotKey(), (ALTMASK << 16) | KEY_s);
    EXPECT_TRUE(pane->getAccelTable()->hasAccel(save->getHotKey()));
    popupOwn();
    // The entry is registered as Alt+S, yet an open pane also accepts the letter without a
    // modifier.
    stroke(KEY_s);
    EXPECT_EQ(commands(), std::vector<FXuint>{101});
    EXPECT_FALSE(pane->shown());
}

TEST_F(Menus, TheAcceleratorFiresFromTheMainWindowAndLeavesWithTheCommand) {
    const FXHotKey ctrlO = fxparseaccel(u"Ctrl+O");
    EXPECT_EQ(open->getAccel(), ctrlO);
    // The accelerator goes into the table of the pane's owner, which is why it works while the
    // pane is closed. The hot key is in the pane's own table.
    ASSERT_TRUE(main->getAccelTable()->hasAccel(ctrlO));
    app->setActiveWindow(main);
    stroke(KEY_o, CONTROLMASK);
    EXPECT_EQ(commands(), std::vector<FXuint>{100});
    EXPECT_FALSE(pane->shown());
    // Gone with the command: a later Ctrl+O reaches nothing.
    delete open;
    open = nullptr;
    EXPECT_FALSE(main->getAccelTable()->hasAccel(ctrlO));
    stroke(KEY_o, CONTROLMASK);
    // Still the single 100 from the first stroke, so the second one added nothing.
    EXPECT_EQ(commands(), std::vector<FXuint>{100});
}

TEST_F(Menus, AnAcceleratorTakenOverByAnotherWindowStaysWhenTheCommandGoes) {
    const FXHotKey ctrlO = fxparseaccel(u"Ctrl+O");
    // Puts another target on the same key. A command being destroyed may therefore remove the
    // entry only while it still points to that command.
    main->getAccelTable()->addAccel(ctrlO, spot, FXSEL(SEL_COMMAND, 7));
    delete open;
    open = nullptr;
    EXPECT_EQ(main->getAccelTable()->targetOfAccel(ctrlO), spot);
}

TEST_F(Menus, AHotKeyLeavesThePaneWithItsEntry) {
    // Read before the delete, because the key is needed afterwards to look in the pane's table.
    const FXHotKey altS = save->getHotKey();
    delete save;
    save = nullptr;
    EXPECT_FALSE(pane->getAccelTable()->hasAccel(altS));
    popupOwn();
    stroke(KEY_s);
    EXPECT_TRUE(commands().empty());
}

TEST_F(Menus, PointerOverAnEntryTakesTheGrabAwayAndAReleaseChoosesIt) {
    popupOwn();
    moveTo(save);
    moveTo(save, 5, 2);
    // The pane has held the pointer since it opened; it lets go over its entries so that they get
    // the events themselves.
    EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
    EXPECT_TRUE(save->isActive());
    click(save);
    EXPECT_EQ(commands(), std::vector<FXuint>{101});
    EXPECT_FALSE(pane->shown());
    // The click did not take the activation away from the main window.
    EXPECT_NE(app->getActiveWindow(), pane);
}

TEST_F(Menus, LeavingACommandDeactivatesItAndThePointerOutsideTakesTheGrabBack) {
    popupOwn();
    moveTo(save);
    moveTo(save, 5, 2);
    ASSERT_TRUE(save->isActive());
    // The pane's left edge is at 60, so an x of 5 is outside it however wide it is.
    pointer(RAW_MOTION, 5, 190);
    EXPECT_FALSE(save->isActive());
    EXPECT_EQ(app->getMouseGrabWindow(), pane);
}

TEST_F(Menus, AClickOutsideClosesTheMenuAndStillReachesTheWindowClicked) {
    app->setActiveWindow(main);
    popupOwn();
    // Drops what opening the pane produced, so that got[0] is the first event the click causes.
    log.clear();
    click(spot);
    EXPECT_FALSE(pane->shown());
    std::vector<FXuint> got;
    for (const Received& r : log)
        if (r.who == "spot") got.push_back(r.type);
    // Stops the test here if fewer than two events came, since both are indexed next.
    ASSERT_GE(got.size(), 2u);
    // While the pane held the pointer, spot had not been entered; the enter has to come before the
    // press.
    EXPECT_EQ(got[0], FXuint(SEL_ENTER));
    EXPECT_EQ(got[1], FXuint(SEL_LEFTBUTTONPRESS));
    EXPECT_TRUE(commands().empty());
}

TEST_F(Menus, RightOpensTheSubmenuOnItsFirstEntryAndReturnThereClosesTheWholeChain) {
    popupOwn();
    stroke(KEY_Up);
    ASSERT_TRUE(more->isActive());
    EXPECT_FALSE(sub->shown());
    stroke(KEY_Right);
    ASSERT_TRUE(sub->shown());
    EXPECT_TRUE(close->isActive());
    // To the right of the entry, one pixel up, for the first pane as grab owner.
    FXint rx = 0, ry = 0;
    // Turns the cascade's top right corner into root coordinates, the same ones getX() and getY()
    // of a popup use.
    more->translateCoordinatesTo(rx, ry, app->getRootWindow(), more->getWidth(), 0);
    EXPECT_EQ(sub->getX(), rx);
    EXPECT_EQ(sub->getY(), ry - 1);
    EXPECT_EQ(sub->getGrabOwner(), pane);
    // Left closes the submenu and leaves the entry active.
    stroke(KEY_Left);
    EXPECT_FALSE(sub->shown());
    EXPECT_TRUE(more->isActive());
    // Return on a cascade opens the submenu and sends no command. Its first entry is then active,
    // so the second Return chooses close and 102 is the only id sent.
    stroke(KEY_Return);
    ASSERT_TRUE(sub->shown());
    stroke(KEY_Return);
    EXPECT_EQ(commands(), std::vector<FXuint>{102});
    EXPECT_FALSE(sub->shown());
    EXPECT_FALSE(pane->shown());
    EXPECT_EQ(app->getKeyboardGrabWindow(), nullptr);
    EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
}

TEST_F(Menus, TheSubmenuOpensAfterTheMenuPauseOnlyWhileThePointerRestsOnTheCascade) {
    popupOwn();
    moveTo(more);
    moveTo(more, 5, 3);
    ASSERT_TRUE(more->isActive());
    // One short of the pause of 400, which together with the 400 further down pins the delay
    // exactly.
    elapse(399);
    EXPECT_FALSE(sub->shown());
    // Moving on before the pause ends: no submenu.
    moveTo(save);
    // Long past the pause, so a timer left running after the pointer moved away would show the
    // submenu here.
    elapse(1000);
    EXPECT_FALSE(sub->shown());
    moveTo(more);
    // Coming back starts a full new pause; the 399 spent earlier does not count.
    elapse(400);
    ASSERT_TRUE(sub->shown());
    // Into the submenu: the cascade stays open and the pointer grab stays away.
    moveTo(close);
    moveTo(close, 5, 2);
    EXPECT_TRUE(sub->shown());
    EXPECT_TRUE(more->isActive());
    EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
    click(close);
    EXPECT_EQ(commands(), std::vector<FXuint>{102});
    EXPECT_FALSE(pane->shown());
    EXPECT_FALSE(sub->shown());
}

TEST_F(Menus, AnotherEntryEnteredClosesTheOpenSubmenu) {
    popupOwn();
    moveTo(more);
    moveTo(more, 5, 3);
    FXLiveRef<FXMenuCascade> alive(more);
    // A press handed straight to the cascade opens the submenu at once, without waiting for the
    // pause.
    more->handle(app.get(), FXSEL(SEL_LEFTBUTTONPRESS, 0), &app->getEvent());
    ASSERT_TRUE(sub->shown());
    moveTo(save);
    EXPECT_FALSE(sub->shown());
    EXPECT_FALSE(more->isActive());
}

struct GrabThief {
    const char* what;
    void (*take)(FXWindow* thief);
};

TEST_F(Menus, APopupThatLosesAGrabClosesWithNothingLeftActive) {
    const GrabThief thieves[] = {
        {"pointer", [](FXWindow* w) { w->grab(); }},
        {"keyboard", [](FXWindow* w) { w->grabKeyboard(); }},
    };
    // Both rounds use the same pane, so a pane closed by a lost grab must also be able to open
    // again.
    for (const GrabThief& thief : thieves) {
        popupOwn();
        stroke(KEY_Down);
        if (std::string(thief.what) == "keyboard") pointer(RAW_MOTION, 5, 190);
        ASSERT_TRUE(pane->shown()) << thief.what;
        thief.take(spot);
        settle();
        EXPECT_FALSE(pane->shown()) << thief.what;
        EXPECT_EQ(active(pane), nullptr) << thief.what;
        // Compared with the pane and not with null, because spot may hold the grab it has just
        // taken.
        EXPECT_NE(app->getKeyboardGrabWindow(), pane) << thief.what;
        EXPECT_NE(app->getMouseGrabWindow(), pane) << thief.what;
        // Both are released whichever was taken, so the next round starts with spot holding
        // neither.
        spot->ungrab();
        spot->ungrabKeyboard();
    }
    EXPECT_TRUE(commands().empty());
}

TEST_F(Menus, APopupWhoseOwnerIsHiddenClosesAtTheNextUpdate) {
    popupOwn();
    main->hide();
    // Hiding the owner does not have to close the popup by itself; the update pass started here
    // notices it.
    app->refresh();
    settle();
    EXPECT_FALSE(pane->shown());
    EXPECT_EQ(app->getKeyboardGrabWindow(), nullptr);
    EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
}

TEST_F(Menus, APopupWhoseOwnerIsDeletedClosesAtTheNextUpdate) {
    popupOwn();
    stroke(KEY_Down);
    delete main;
    main = nullptr;
    // spot went with the main window, so its pointer is cleared as well.
    spot = nullptr;
    app->refresh();
    settle();
    EXPECT_FALSE(pane->shown());
    EXPECT_EQ(app->getKeyboardGrabWindow(), nullptr);
    EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
    // The accelerator's table went with the owner: deleting the command later must not touch it.
    delete open;
    open = nullptr;
}

TEST_F(Menus, APaneDeletedWhileOpenLeavesNoGrabBehind) {
    popupOwn();
    stroke(KEY_Right);
    delete pane;
    owned.erase(owned.begin());
    pane = nullptr;
    EXPECT_EQ(app->getKeyboardGrabWindow(), nullptr);
    EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
    // The cascade went with it and closed its submenu.
    EXPECT_FALSE(sub->shown());
    // Keys that arrive after the delete must not be routed to the pane that is gone.
    stroke(KEY_Down);
    EXPECT_TRUE(commands().empty());
}

TEST_F(Menus, APaneDeletedWhileOpenEndsItsPopupLoop) {
    popupOwn();
    Recorder deleter("deleter", log);
    deleter.action = [&](FXObject*, FXSelector, void*) {
        delete pane;
        owned.erase(owned.begin());
        pane = nullptr;
    };
    // Queued before the loop starts, since runPopup blocks; the timeout then fires inside the loop
    // and deletes the pane the loop is running for.
    app->addTimeout(0, &deleter, 1);
    // Returns once the pane is gone instead of reading the deleted window.
    app->runPopup(pane);
    // Null only if the timeout really ran, which rules out a loop that returned early.
    EXPECT_EQ(pane, nullptr);
    EXPECT_EQ(app->getKeyboardGrabWindow(), nullptr);
}

TEST_F(Menus, ACascadeDeletedWhileItsSubmenuIsOpenClosesIt) {
    popupOwn();
    stroke(KEY_Up);
    stroke(KEY_Right);
    ASSERT_TRUE(sub->shown());
    delete more;
    more = nullptr;
    EXPECT_FALSE(sub->shown());
}

TEST_F(Menus, ADisabledCommandTakesTheMarkButReturnOnItDoesNothing) {
    save->disable();
    popupOwn();
    stroke(KEY_Down);
    stroke(KEY_Down);
    EXPECT_TRUE(save->isActive());
    stroke(KEY_Return);
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(pane->shown());
    // Entering it with the pointer does not make it active.
    moveTo(open);
    moveTo(open, 4, 2);
    moveTo(save);
    EXPECT_FALSE(save->isActive());
}

TEST_F(Menus, AutoGrayDisablesAnUnansweredCommandForGood) {
    FXMenuCommand* lonely = new FXMenuCommand(pane, u"Lonely", nullptr, nullptr, 0, MENU_AUTOGRAY);
    lonely->create();
    EXPECT_TRUE(lonely->isEnabled());
    lonely->handle(app.get(), FXSEL(SEL_UPDATE, 0), nullptr);
    EXPECT_FALSE(lonely->isEnabled());
    // A second unanswered update must leave it disabled and not switch it back.
    lonely->handle(app.get(), FXSEL(SEL_UPDATE, 0), nullptr);
    EXPECT_FALSE(lonely->isEnabled());
}

TEST_F(Menus, ACommandWithoutTargetStillClosesTheMenu) {
    // Added last, so one Up from the unmarked pane reaches it by wrapping.
    FXMenuCommand* idle = new FXMenuCommand(pane, u"Idle");
    idle->create();
    popupOwn();
    stroke(KEY_Up);
    ASSERT_TRUE(idle->isActive());
    stroke(KEY_Return);
    EXPECT_FALSE(pane->shown());
    EXPECT_TRUE(commands().empty());
}

} // namespace
