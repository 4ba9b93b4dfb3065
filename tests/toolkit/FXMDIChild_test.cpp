// Framed windows driven as the user drives them, through the dispatcher on a memory display:
// moving and resizing with the outline (final rectangles, nothing left on the screen), the drag
// ended by a lost grab, hiding or destroying the frame, double clicks, the title buttons, pointer
// shapes over the hit areas, and the state changes with the placements they remember.
#include "tests/toolkit/mdi_fixture.h"

#include "tests/toolkit/rectangle_text.h"
#include "toolkit/FXMDIButton.h"
#include "toolkit/FXMDIMenu.h"

#include <string>
#include <utility>
#include <vector>

namespace {

std::string rectOf(const FXWindow* w) {
    return str({FXshort(w->getX()), FXshort(w->getY()), FXshort(w->getWidth()), FXshort(w->getHeight())});
}

// Screen rows that differ between two pictures of a 32-bit screen of width W.
int differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
    return n;
}

TEST_F(MDIFrames, DraggingTheTitleMovesTheFrameAndLeavesNoOutline) {
    open();
    FXMDIChild* f = frame("Move me", 20, 30, 200, 120);
    const std::vector<uint8_t> before = screen();
    // (20 + 60, 30 + 12): on the title, away from the buttons.
    press(80, 42);
    settle();
    EXPECT_EQ(f->getDragAction(), FXMDIChild::DRAG_TITLE);
    // Within the drag threshold nothing is drawn yet.
    move(81, 42);
    settle();
    EXPECT_EQ(differingPixels(before, screen()), 0);
    move(120, 70);
    settle();
    EXPECT_EQ(f->getDragAction(), FXMDIChild::DRAG_TITLE | FXMDIChild::DRAG_INVERTED);
    EXPECT_GT(differingPixels(before, screen()), 0) << "the outline shows where the frame will go";
    move(130, 80);
    release(130, 80);
    settle();
    EXPECT_EQ(rectOf(f), "(70,68,200,120)");
    EXPECT_EQ(f->getDragAction(), 0);
    const std::vector<uint8_t> after = screen();
    EXPECT_EQ(differingPixels(after, repainted()), 0) << "no trace of the outline";
}

}  // namespace

namespace {

TEST_F(MDIFrames, DraggingTheBorderResizesDownToTheMinimum) {
    open();
    FXMDIChild* f = frame("Resize me", 20, 30, 200, 120);
    struct Case {
        const char* what;
        FXint px, py;                           // the press, on the screen
        std::vector<std::pair<FXint, FXint>> moves;  // the pointer's way; let go at the last
        const char* rect;
    } cases[] = {
        // Right edge (x 218 is 2 from the frame's right edge 220): 40 wider.
        {"right edge", 218, 90, {{257, 95}, {258, 95}}, "(20,30,240,120)"},
        // Bottom-right corner of the new rectangle: 20 narrower, 30 higher.
        {"bottom-right corner", 258, 148, {{240, 170}, {238, 178}}, "(20,30,220,150)"},
        // Left edge to 92 wide, then far past the right edge: the step that would make it
        // narrower than 80 keeps the outline where it was.
        {"left edge past the minimum", 22, 90, {{150, 90}, {230, 90}}, "(148,30,92,150)"},
        // Top edge to 31 high, then far down.
        {"top edge past the minimum", 200, 31, {{200, 150}, {200, 400}}, "(148,149,92,31)"},
    };
    for (const Case& c : cases) {
        press(c.px, c.py);
        for (auto [x, y] : c.moves) move(x, y);
        release(c.moves.back().first, c.moves.back().second);
        settle();
        EXPECT_EQ(rectOf(f), c.rect) << c.what;
        EXPECT_EQ(f->getDragAction(), 0) << c.what;
        const std::vector<uint8_t> after = screen();
        EXPECT_EQ(differingPixels(after, repainted()), 0) << c.what << ": no trace of the outline";
    }
}

// A press on an edge draws the outline at once; whatever ends the drag takes it off again.
class MDIDragEnds : public MDIFrames {
protected:
    void startResize() {
        f = frame("Frame", 40, 40, 160, 100);
        before = screen();
        press(198, 100);  // right edge
        move(230, 120);
        settle();
        ASSERT_EQ(f->getDragAction(), FXMDIChild::DRAG_RIGHT | FXMDIChild::DRAG_INVERTED);
        ASSERT_GT(differingPixels(before, screen()), 0);
    }
    FXMDIChild* f = nullptr;
    std::vector<uint8_t> before;
};

TEST_F(MDIDragEnds, ALostGrabEndsTheDragAndRestoresTheScreen) {
    open();
    startResize();
    // Another window takes the pointer.
    client->grab();
    settle();
    EXPECT_EQ(f->getDragAction(), 0);
    EXPECT_EQ(differingPixels(before, screen()), 0);
    client->ungrab();
    release(230, 120);
    settle();
    EXPECT_EQ(rectOf(f), "(40,40,160,100)") << "nothing is applied";
    EXPECT_EQ(differingPixels(before, screen()), 0);
}

TEST_F(MDIDragEnds, HidingTheFrameEndsTheDrag) {
    open();
    startResize();
    f->hide();
    settle();
    EXPECT_EQ(f->getDragAction(), 0);
    EXPECT_FALSE(f->grabbed());
    const std::vector<uint8_t> hidden = screen();
    EXPECT_EQ(differingPixels(hidden, repainted()), 0) << "no trace of the outline";
    release(230, 120);
    settle();
    EXPECT_EQ(rectOf(f), "(40,40,160,100)");
}

TEST_F(MDIDragEnds, DestroyingOrDeletingTheFrameEndsTheDrag) {
    for (bool remove : {false, true}) {
        open();
        startResize();
        if (remove)
            delete f;
        else
            f->destroy();
        settle();
        const std::vector<uint8_t> gone = screen();
        EXPECT_EQ(differingPixels(gone, repainted()), 0) << (remove ? "deleted" : "destroyed");
        EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
        release(230, 120);
        settle();
        TearDown();
    }
}

TEST_F(MDIDragEnds, AReleaseTheTargetTakesStillTakesTheOutlineOff) {
    // The target answers the release itself: the frame does not move, and the outline goes.
    struct Taker : FXObject {
        long handle(FXObject*, FXSelector sel, void*) override { return FXSELTYPE(sel) == SEL_LEFTBUTTONRELEASE; }
    } taker;
    open();
    startResize();
    f->setTarget(&taker);
    release(230, 120);
    settle();
    EXPECT_EQ(rectOf(f), "(40,40,160,100)");
    EXPECT_EQ(differingPixels(before, screen()), 0);
    f->setTarget(nullptr);
}

}  // namespace

namespace {

TEST_F(MDIFrames, TitleButtonsMinimiseMaximiseRestoreAndClose) {
    for (const char* mode : {"320x240x32", "320x240x8"}) {
        SCOPED_TRACE(mode);
        open(mode);
        FXMDIChild* f = frame("Buttons", 30, 40, 200, 120);
        FXMDIChild* g = frame("Other", 100, 100, 150, 100);
        EXPECT_TRUE(f->getMinimizeButton()->shown());
        EXPECT_TRUE(f->getMaximizeButton()->shown());
        EXPECT_FALSE(f->getRestoreButton()->shown()) << "the restore button shows only while minimised";
        clickOn(f->getMinimizeButton());
        EXPECT_TRUE(f->isMinimized());
        EXPECT_EQ(rectOf(f), str({30, 40, FXshort(f->getDefaultWidth()), FXshort(f->getDefaultHeight())}));
        EXPECT_TRUE(f->getRestoreButton()->shown());
        EXPECT_FALSE(f->getMinimizeButton()->shown());
        EXPECT_FALSE(f->contentWindow()->shown());
        clickOn(f->getRestoreButton());
        EXPECT_FALSE(f->isMinimized());
        EXPECT_EQ(rectOf(f), "(30,40,200,120)");
        EXPECT_TRUE(f->contentWindow()->shown());
        clickOn(f->getMaximizeButton());
        EXPECT_TRUE(f->isMaximized());
        EXPECT_EQ(rectOf(f), rectOf(client));
        EXPECT_EQ(rectOf(f->contentWindow()), rectOf(client)) << "the content fills a maximised frame";
        f->restore(TRUE);
        settle();
        EXPECT_EQ(rectOf(f), "(30,40,200,120)");
        // Without a target the close button closes the frame; the other one takes its place.
        f->raise();
        settle();
        FXLiveRef<FXMDIChild> alive(f);
        clickOn(f->getDeleteButton());
        EXPECT_FALSE(alive);
        EXPECT_EQ(client->getMDIChildFirst(), g);
        EXPECT_EQ(g->getMDIPrev(), nullptr);
        TearDown();
    }
}

TEST_F(MDIFrames, DoubleClicksOnTheTitleMaximiseAndRestore) {
    open();
    // A top-level window's frame keeps its title when maximised, so it can be double-clicked again.
    const FXuint top = MDI_TOPFRAME | DECOR_TITLE | DECOR_MINIMIZE | DECOR_MAXIMIZE | DECOR_CLOSE | DECOR_BORDER |
                       DECOR_RESIZE | DECOR_MENU;
    FXMDIChild* f = frame("Top", 33, 44, 180, 110, top);
    doubleClick(33 + 90, 44 + 12);
    settle();
    EXPECT_TRUE(f->isTopMaximized());
    EXPECT_EQ(rectOf(f), rectOf(client));
    doubleClick(90, 8);
    settle();
    EXPECT_FALSE(f->isMaximized(TRUE));
    EXPECT_EQ(rectOf(f), "(33,44,180,110)") << "the rectangle comes back exactly";
    // An ordinary frame maximises too.
    FXMDIChild* g = frame("Ordinary", 60, 70, 150, 90);
    doubleClick(60 + 75, 70 + 12);
    settle();
    EXPECT_TRUE(g->isMaximized());
    g->restore();
    settle();
    EXPECT_EQ(rectOf(g), "(60,70,150,90)");
}

TEST_F(MDIFrames, ThePointerShapeFollowsTheHitAreas) {
    open();
    frame("Shapes", 50, 50, 200, 150);
    FXMDIChild* f = client->getMDIChildLast();
    // Screen points over the frame itself (not over its buttons or content) and the stock cursor
    // each shows: up-down 8, left-right 9, the diagonals 10 and 11, the arrow 0.
    struct Case {
        FXint x, y;
        FXuint cursor;
    } cases[] = {
        {52, 52, 10},   {247, 197, 10}, {247, 52, 11},  {52, 197, 11}, {150, 51, 8},
        {150, 198, 8},  {51, 120, 9},   {248, 120, 9},  {100, 62, 0},  {60, 62, 0},
    };
    for (const Case& c : cases) {
        move(c.x, c.y);
        settle();
        EXPECT_EQ(f->getDefaultCursor(), app->getDefaultCursor(c.cursor)) << c.x << "," << c.y;
        EXPECT_EQ(f->getDragCursor(), app->getDefaultCursor(c.cursor)) << c.x << "," << c.y;
    }
}

TEST_F(MDIFrames, StateChangesRememberBothPlacements) {
    open();
    FXMDIChild* f = frame("States", 10, 20, 160, 100);
    // Minimised at its own place, moved there, maximised, restored: the normal rectangle again.
    f->minimize();
    f->move(5, 200);
    EXPECT_EQ(str(f->getMinimizedPlacement()).substr(0, 7), "(5,200,");
    f->maximize();
    f->restore();
    EXPECT_EQ(rectOf(f), "(10,20,160,100)");
    // The next minimise goes to the same minimised place.
    f->minimize();
    EXPECT_EQ(f->getX(), 5);
    EXPECT_EQ(f->getY(), 200);
    f->restore();
    // Minimising a maximised frame and restoring: the normal, not the maximised, rectangle.
    f->maximize();
    f->move(77, 77);  // ignored while maximised
    f->minimize();
    f->restore();
    EXPECT_EQ(rectOf(f), "(10,20,160,100)");
    // State changes the decorations forbid are ignored.
    f->setMDIOptions(f->getOptions() & ~(DECOR_MAXIMIZE | DECOR_MINIMIZE));
    EXPECT_FALSE(f->maximize());
    EXPECT_FALSE(f->minimize());
    EXPECT_FALSE(f->isMaximized(TRUE));
}

TEST_F(MDIFrames, TopMaximisedStaysAtTheEdgeOnlyForPositionsAtTheEdge) {
    open();
    const FXuint top = MDI_TOPFRAME | DECOR_TITLE | DECOR_MAXIMIZE | DECOR_MINIMIZE | DECOR_BORDER;
    struct Case {
        const char* what;
        FXint x, y;
        bool resize;
        bool stays;
    } cases[] = {{"position at x 0", 0, 50, false, true},
                 {"position at y 0", 10, 0, false, true},
                 {"position inside", 10, 50, false, false},
                 {"resize", 0, 0, true, false}};
    for (const Case& c : cases) {
        FXMDIChild* f = frame("Top", 20, 20, 100, 80, top);
        ASSERT_TRUE(f->maximize());
        ASSERT_TRUE(f->isTopMaximized());
        if (c.resize)
            f->resize(120, 90);
        else
            f->position(c.x, c.y, 120, 90);
        EXPECT_EQ(bool(f->isTopMaximized()), c.stays) << c.what;
        delete f;
    }
}

}  // namespace

namespace {

// The window menu of the frames, sent to the client, which passes the state commands on to the
// active frame; opened by the frame's window-menu button.
class MDIWindowMenu : public MDIFrames {
protected:
    void SetUp() override {
        open();
        // The shell is the active window with the keyboard focus, as a top window would be.
        shell->setFocus();
        shell->handle(shell, FXSEL(SEL_FOCUSIN, 0), nullptr);
        menu = new FXMDIMenu(shell, client);
        menu->create();
    }
    void TearDown() override {
        delete menu;
        MDIFrames::TearDown();
    }
    FXMDIChild* framed(FXuint opts = 0) {
        auto* f = new FXMDIChild(client, FXWString("Menu"), nullptr, menu, opts, 30, 40, 200, 120);
        new FilledContent(f, FXRGB(40, 120, 40));
        f->create();
        settle();
        // A click on the title makes it the client's active frame.
        click(30 + 100, 40 + 12);
        settle();
        return f;
    }
    // Opens the window menu from the frame's button and chooses entry n (0 next, 1 previous,
    // 2 restore, 3 minimise, 4 maximise, 5 close).
    void choose(FXMDIChild* f, FXint n) {
        clickOn(f->getWindowButton());
        ASSERT_TRUE(menu->shown()) << "the window menu is open";
        clickOn(menu->childAtIndex(n));
        EXPECT_FALSE(menu->shown());
    }
    FXMDIMenu* menu = nullptr;
};

TEST_F(MDIWindowMenu, MinimiseRestoreAndMaximiseTheActiveFrame) {
    FXMDIChild* f = framed();
    ASSERT_EQ(client->getActiveChild(), f);
    EXPECT_TRUE(f->isActive());
    choose(f, 3);
    EXPECT_TRUE(f->isMinimized());
    choose(f, 2);
    EXPECT_FALSE(f->isMinimized());
    EXPECT_EQ(rectOf(f), "(30,40,200,120)");
    choose(f, 4);
    EXPECT_TRUE(f->isMaximized());
    EXPECT_EQ(rectOf(f), rectOf(client));
}

TEST_F(MDIWindowMenu, ATopFrameKeepsItsMenuWhileMaximised) {
    FXMDIChild* f = framed(MDI_TOPFRAME | DECOR_TITLE | DECOR_MINIMIZE | DECOR_MAXIMIZE | DECOR_CLOSE | DECOR_BORDER |
                           DECOR_RESIZE | DECOR_MENU);
    choose(f, 4);
    EXPECT_TRUE(f->isTopMaximized());
    EXPECT_TRUE(f->getWindowButton()->shown());
    choose(f, 2);
    EXPECT_FALSE(f->isMaximized(TRUE));
    EXPECT_EQ(rectOf(f), "(30,40,200,120)");
    FXLiveRef<FXMDIChild> alive(f);
    choose(f, 5);
    EXPECT_FALSE(alive) << "close";
}

}  // namespace

namespace {

// What a button or menu entry is told by the frame's update handlers, as a list of ids.
struct Sender : FXObject {
    std::vector<FXuint> ids;
    long handle(FXObject*, FXSelector sel, void*) override {
        if (FXSELTYPE(sel) == SEL_COMMAND) ids.push_back(FXSELID(sel));
        return 1;
    }
};

TEST_F(MDIFrames, UpdateQueriesEnableShowAndHideByStateAndDecorations) {
    open();
    const FXuint E = FXWindow::ID_ENABLE, D = FXWindow::ID_DISABLE, S = FXWindow::ID_SHOW, H = FXWindow::ID_HIDE;
    const FXuint top = MDI_TOPFRAME | DECOR_TITLE | DECOR_MINIMIZE | DECOR_MAXIMIZE | DECOR_CLOSE | DECOR_MENU;
    struct Case {
        const char* what;
        FXuint opts;
        const char* state;  // "", "min", "max"
        FXuint id;
        std::vector<FXuint> told;
    } cases[] = {
        {"close", 0, "", FXWindow::ID_MDI_CLOSE, {E}},
        {"close without the decoration", MDI_TOPFRAME | DECOR_TITLE, "", FXWindow::ID_MDI_CLOSE, {D}},
        {"maximise", 0, "", FXWindow::ID_MDI_MAXIMIZE, {E}},
        {"maximise while maximised", 0, "max", FXWindow::ID_MDI_MAXIMIZE, {D}},
        {"maximise while top-maximised", top, "max", FXWindow::ID_MDI_MAXIMIZE, {D}},
        {"minimise", 0, "", FXWindow::ID_MDI_MINIMIZE, {E}},
        {"minimise while minimised", 0, "min", FXWindow::ID_MDI_MINIMIZE, {D}},
        {"minimise while top-maximised", top, "max", FXWindow::ID_MDI_MINIMIZE, {E}},
        {"restore", 0, "", FXWindow::ID_MDI_RESTORE, {D}},
        {"restore while minimised", 0, "min", FXWindow::ID_MDI_RESTORE, {E}},
        {"restore while maximised", 0, "max", FXWindow::ID_MDI_RESTORE, {E}},
        {"window menu", 0, "", FXWindow::ID_MDI_WINDOW, {E}},
        {"menu-bar close, normal", 0, "", FXWindow::ID_MDI_MENU_CLOSE, {H}},
        {"menu-bar close, maximised", 0, "max", FXWindow::ID_MDI_MENU_CLOSE, {E, S}},
        {"menu-bar restore, maximised", 0, "max", FXWindow::ID_MDI_MENU_RESTORE, {S, E}},
        {"menu-bar minimise, normal", 0, "", FXWindow::ID_MDI_MENU_MINIMIZE, {H}},
        {"menu-bar window, maximised", 0, "max", FXWindow::ID_MDI_MENU_WINDOW, {E, S}},
        {"menu-bar window, normal", 0, "", FXWindow::ID_MDI_MENU_WINDOW, {H}},
    };
    for (const Case& c : cases) {
        FXMDIChild* f = frame("Updates", 10, 10, 150, 100, c.opts);
        if (std::string(c.state) == "min") f->minimize();
        if (std::string(c.state) == "max") f->maximize();
        Sender sender;
        f->handle(&sender, FXSEL(SEL_UPDATE, c.id), nullptr);
        EXPECT_EQ(sender.ids, c.told) << c.what;
        delete f;
    }
}

TEST_F(MDIFrames, ClosingAsksTheTargetAndActivatesTheNextFrame) {
    open();
    struct Refuser : FXObject {
        long answer = 0;
        long handle(FXObject*, FXSelector sel, void*) override { return FXSELTYPE(sel) == SEL_CLOSE ? answer : 0; }
    } target;
    FXMDIChild* a = frame("A", 10, 10, 120, 80);
    FXMDIChild* b = frame("B", 40, 40, 120, 80);
    FXMDIChild* c = frame("C", 70, 70, 120, 80);
    b->setTarget(&target);
    FXLiveRef<FXMDIChild> alive(b);
    b->handle(b, FXSEL(SEL_COMMAND, FXWindow::ID_MDI_CLOSE), nullptr);
    settle();
    EXPECT_TRUE(alive) << "the target refused";
    target.answer = 1;
    b->handle(b, FXSEL(SEL_COMMAND, FXWindow::ID_MDI_CLOSE), nullptr);
    settle();
    EXPECT_FALSE(alive);
    EXPECT_EQ(a->getMDINext(), c);
    EXPECT_EQ(c->getMDIPrev(), a);
}

}  // namespace
