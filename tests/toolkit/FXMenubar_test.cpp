// Menu bars over the graphics layer's memory display: raw pointer and key events go through the
// application's dispatch to a main window with a bar of three titles (the middle one's pane has
// two commands), so that grabs, hot keys and the accelerator table work as in the program.
#include "tests/toolkit/live_app.h"
#include "toolkit/FXAccelTable.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXMenuCommand.h"
#include "toolkit/FXMenuPane.h"
#include "toolkit/FXMenuTitle.h"
#include "toolkit/FXMenubar.h"
#include "toolkit/FXShell.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr FXuint KEY_ALT_L = 0xFFE9;
constexpr FXuint KEY_F10 = 0xFFC7;
constexpr FXuint KEY_ESCAPE = 0xFF1B;
constexpr FXuint KEY_RIGHT = 0xFF53;
constexpr FXuint KEY_LEFT = 0xFF51;
constexpr FXuint KEY_DOWN = 0xFF54;
constexpr FXuint KEY_RETURN = 0xFF0D;

// Counts the commands it gets, by message id.
class Target : public FXObject {
public:
    long handle(FXObject*, FXSelector sel, void*) override {
        if (FXSELTYPE(sel) == SEL_COMMAND) got.push_back(FXSELID(sel));
        return 1;
    }
    std::vector<FXuint> got;
};

// The main window. A popup raises its owner's shell when it opens; on the desktop that restacks
// the top window's frame beneath the popups, so this stand-in for it stays where it is.
class MainWindow : public FXShell {
public:
    using FXShell::FXShell;
    void raise() override {}
};

class Menubars : public LiveApp {
protected:
    void SetUp() override {
        open();
        main = new MainWindow(app.get(), 0, 10, 10, 300, 150);
        main->setAccelTable(new FXAccelTable);
        other = new FXShell(app.get(), 0, 10, 170, 100, 20);
        bar = new FXMenubar(main, LAYOUT_FILL_X);
        filePane = new FXMenuPane(main);
        editPane = new FXMenuPane(main);
        viewPane = new FXMenuPane(main);
        new FXMenuCommand(filePane, FXWString(u"&Quit"), nullptr, &target, 100);
        copy = new FXMenuCommand(editPane, FXWString(u"&Copy"), nullptr, &target, 101);
        paste = new FXMenuCommand(editPane, FXWString(u"&Paste"), nullptr, &target, 102);
        new FXMenuCommand(viewPane, FXWString(u"&Zoom"), nullptr, &target, 103);
        file = new FXMenuTitle(bar, FXWString(u"&File"), nullptr, filePane);
        edit = new FXMenuTitle(bar, FXWString(u"&Edit"), nullptr, editPane);
        view = new FXMenuTitle(bar, FXWString(u"&View"), nullptr, viewPane);
        field = new FXButton(main, FXWString(u"Field"));
        for (FXShell* s : {main, other}) {
            s->create();
            s->show();
        }
        bar->position(0, 0, 300, bar->getDefaultHeight(300));
        bar->layout();
        field->position(100, 100, 60, 20);
        // The main window is active with the keyboard focus on the field.
        main->setFocus();
        main->handle(main, FXSEL(SEL_FOCUSIN, 0), nullptr);
        field->setFocus();
        settle();
        ASSERT_TRUE(field->hasFocus());
        ASSERT_EQ(app->getActiveWindow(), main);
    }
    void TearDown() override {
        delete filePane;
        delete editPane;
        delete viewPane;
        delete main;
        delete other;
        close();
    }

    // Alt released alone carries the tap bit.
    void tap(FXuint keysym, FXuint state = 0, FXint text = 0) {
        LiveApp::tap(keysym, state, text,
                     keysym == KEY_ALT_L ? FXuint(ALTMASK) | FXuint(MODIFIERTAPMASK) : 0);
    }
    // Nothing open, nothing lit, no grab: the state before the menus were used.
    void expectIdle() {
        EXPECT_EQ(bar->getCurrent(), nullptr);
        for (FXMenuTitle* t : {file, edit, view})
            EXPECT_FALSE(t->isActive()) << t->getX();
        for (FXMenuPane* p : {filePane, editPane, viewPane})
            EXPECT_FALSE(p->shown());
        EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
        EXPECT_EQ(app->getKeyboardGrabWindow(), nullptr);
        EXPECT_EQ(app->getActiveWindow(), main);
        EXPECT_TRUE(field->hasFocus());
    }

    FXShell* main = nullptr;
    FXShell* other = nullptr;
    FXMenubar* bar = nullptr;
    FXMenuPane *filePane = nullptr, *editPane = nullptr, *viewPane = nullptr;
    FXMenuTitle *file = nullptr, *edit = nullptr, *view = nullptr;
    FXMenuCommand *copy = nullptr, *paste = nullptr;
    FXButton* field = nullptr;
    Target target;
};

TEST_F(Menubars, TitlesSitInARowAndOwnTheirPanes) {
    EXPECT_EQ(file->getX(), 3);
    EXPECT_EQ(edit->getX(), 3 + file->getWidth());
    // The label without its ampersand, and a margin of 12.
    EXPECT_EQ(file->getWidth(), file->getFont()->getTextWidth(FXWString(u"File")) + 12);
    EXPECT_EQ(file->getHeight(), file->getFont()->getFontHeight() + 4);
    EXPECT_EQ(file->getMenu(), filePane);
}

TEST_F(Menubars, PointerHighlightsThenClickOpensAndMovingSwitchesMenus) {
    moveTo(file);
    EXPECT_EQ(bar->getCurrent(), file);
    EXPECT_TRUE(file->isActive());
    EXPECT_FALSE(filePane->shown());
    moveTo(edit);
    EXPECT_EQ(bar->getCurrent(), edit);
    EXPECT_FALSE(file->isActive());
    EXPECT_TRUE(edit->isActive());
    click(edit);
    EXPECT_TRUE(editPane->shown());
    // The pane drops down below its title.
    FXint tx = 0, ty = 0;
    rootOf(edit, 0, 0, tx, ty);
    EXPECT_EQ(editPane->getX(), tx);
    EXPECT_EQ(editPane->getY(), ty + edit->getHeight() - 1);
    // With a menu open, moving onto another title opens its menu instead; one title is lit.
    moveTo(view);
    EXPECT_FALSE(editPane->shown());
    EXPECT_TRUE(viewPane->shown());
    EXPECT_EQ(bar->getCurrent(), view);
    EXPECT_FALSE(edit->isActive());
    EXPECT_TRUE(view->isActive());
    // Clicking the open title closes its menu and leaves it dark.
    click(view);
    EXPECT_FALSE(viewPane->shown());
    EXPECT_FALSE(view->isActive());
    // Out of the bar: nothing is left.
    moveTo(other);
    expectIdle();
}

TEST_F(Menubars, ClickOutsideClosesEverythingAndReturnsTheGrabs) {
    click(file);
    ASSERT_TRUE(filePane->shown());
    moveTo(other, 5, 5);
    // Outside bar and panes the bar holds the pointer.
    EXPECT_EQ(app->getMouseGrabWindow(), bar);
    click(other, 5, 5);
    expectIdle();
}

TEST_F(Menubars, ChosenCommandReachesItsTargetOnceAndLeavesMenuMode) {
    click(edit);
    moveTo(paste);
    click(paste);
    EXPECT_EQ(target.got, (std::vector<FXuint>{102}));
    expectIdle();
}

TEST_F(Menubars, AltAloneEntersMenuModeAndArrowsMoveAcrossTheTitles) {
    tap(KEY_ALT_L);
    EXPECT_EQ(bar->getCurrent(), file);
    EXPECT_TRUE(file->isActive());
    EXPECT_EQ(app->getKeyboardGrabWindow(), file);
    EXPECT_FALSE(filePane->shown());
    tap(KEY_RIGHT);
    EXPECT_EQ(bar->getCurrent(), edit);
    EXPECT_FALSE(file->isActive());
    EXPECT_EQ(app->getKeyboardGrabWindow(), edit);
    tap(KEY_LEFT);
    tap(KEY_LEFT);
    // Wrapped round to the last title.
    EXPECT_EQ(bar->getCurrent(), view);
    // Down opens the menu with its first entry active.
    tap(KEY_DOWN);
    EXPECT_TRUE(viewPane->shown());
    EXPECT_TRUE(viewPane->getFirst()->isActive());
    // With a menu open, Right opens the next title's menu.
    tap(KEY_RIGHT);
    EXPECT_FALSE(viewPane->shown());
    EXPECT_TRUE(filePane->shown());
    EXPECT_EQ(bar->getCurrent(), file);
    EXPECT_TRUE(filePane->getFirst()->isActive());
    // Escape closes the menu and stays in menu mode ...
    tap(KEY_ESCAPE);
    EXPECT_FALSE(filePane->shown());
    EXPECT_TRUE(file->isActive());
    EXPECT_EQ(app->getKeyboardGrabWindow(), file);
    // ... and again leaves it.
    tap(KEY_ESCAPE);
    expectIdle();
    EXPECT_TRUE(target.got.empty());
}

TEST_F(Menubars, AltWithALetterOpensThatTitlesMenu) {
    key(RAW_KEY_PRESS, KEY_ALT_L);
    key(RAW_KEY_PRESS, 'e', ALTMASK, 'e');
    EXPECT_TRUE(editPane->shown());
    EXPECT_EQ(bar->getCurrent(), edit);
    EXPECT_TRUE(copy->isActive());
    key(RAW_KEY_RELEASE, 'e', ALTMASK, 'e');
    // The Alt release after a letter is not menu mode: the menu stays open.
    key(RAW_KEY_RELEASE, KEY_ALT_L, ALTMASK);
    EXPECT_TRUE(editPane->shown());
    // Down and Return choose the second command.
    tap(KEY_DOWN);
    tap(KEY_RETURN);
    EXPECT_EQ(target.got, (std::vector<FXuint>{102}));
    expectIdle();
}

TEST_F(Menubars, InMenuModeAPlainLetterOpensItsTitle) {
    tap(KEY_F10);
    EXPECT_EQ(bar->getCurrent(), file);
    tap('v', 0, 'v');
    EXPECT_TRUE(viewPane->shown());
    EXPECT_EQ(bar->getCurrent(), view);
    tap(KEY_RETURN);
    EXPECT_EQ(target.got, (std::vector<FXuint>{103}));
    expectIdle();
}

TEST_F(Menubars, F10AndAltLeaveMenuModeFromEveryState) {
    struct Case {
        const char* name;
        FXuint leave;
        bool open;
    } cases[] = {
        {"F10 while lit", KEY_F10, false},
        {"Alt while lit", KEY_ALT_L, false},
        {"F10 with a menu open", KEY_F10, true},
        {"Alt with a menu open", KEY_ALT_L, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tap(KEY_F10);
        ASSERT_TRUE(file->isActive());
        if (c.open) tap(KEY_DOWN);
        EXPECT_EQ(filePane->shown(), c.open);
        tap(c.leave);
        expectIdle();
    }
    // The Alt release that closed an open menu was taken; the next Alt works again.
    tap(KEY_ALT_L);
    EXPECT_TRUE(file->isActive());
    tap(KEY_ALT_L);
    expectIdle();
}

TEST_F(Menubars, DisabledTitleIsSkippedByThePointerButNotByTheArrows) {
    edit->disable();
    moveTo(edit);
    EXPECT_FALSE(edit->isActive());
    click(edit);
    EXPECT_FALSE(editPane->shown());
    moveTo(other);
    tap(KEY_F10);
    tap(KEY_RIGHT);
    EXPECT_EQ(bar->getCurrent(), view);
    tap(KEY_ESCAPE);
    expectIdle();
}

// Takes every press of the title it is the target of.
class Taker : public FXObject {
public:
    long handle(FXObject*, FXSelector sel, void*) override { return FXSELTYPE(sel) == SEL_LEFTBUTTONPRESS; }
};

TEST_F(Menubars, ATitleWhoseTargetTakesThePressNeverOpensByTheMouse) {
    Taker taker;
    file->setTarget(&taker);
    click(file);
    EXPECT_FALSE(filePane->shown());
    moveTo(other);
    expectIdle();
}

TEST_F(Menubars, ClosingDeletedPanesAndTitlesLeavesNoGrab) {
    click(edit);
    ASSERT_TRUE(editPane->shown());
    delete editPane;
    editPane = nullptr;
    EXPECT_EQ(edit->getMenu(), nullptr);
    moveTo(other);
    filePane->hide();
    EXPECT_EQ(app->getKeyboardGrabWindow(), nullptr);
    EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
}

} // namespace
