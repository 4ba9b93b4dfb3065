// Toolbars: rows and columns that wrap, their default sizes, the side hints when docking, docking
// and floating, and the grip's drag.
#include "tests/toolkit/container_fixture.h"
#include "toolkit/FXShell.h"
#include "toolkit/FXToolbar.h"
#include "toolkit/FXToolbarGrip.h"
#include "toolkit/FXToolbarShell.h"

#include <tuple>

namespace {

using Toolbars = Containers;

struct Place {
    FXint x, y, w, h;
    bool operator==(const Place&) const = default;
};

Place place_of(const FXWindow* w) {
    return {w->getX(), w->getY(), w->getWidth(), w->getHeight()};
}

std::ostream& operator<<(std::ostream& out, const Place& p) {
    return out << "(" << p.x << "," << p.y << " " << p.w << "x" << p.h << ")";
}

// A toolbar without frame, paddings or spacing, with three 40 x 20 buttons.
struct Bar {
    Bar(FXApp& app, FXuint opts, FXint w, FXint h) {
        shell = new FXShell(&app, 0, 0, 0, 400, 400);
        bar = new FXToolbar(shell, opts, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (auto& b : buttons)
            b = new Leaf(bar, "b", nullptr, 0, 40, 20);
        bar->position(0, 0, w, h);
        bar->layout();
    }
    ~Bar() { delete shell; }
    FXShell* shell;
    FXToolbar* bar;
    Leaf* buttons[3];
};

TEST_F(Toolbars, HorizontalToolbarWrapsItsButtonsIntoRows) {
    struct Case {
        FXint width;
        Place second, third;
    } cases[] = {
        {120, {40, 0, 40, 20}, {80, 0, 40, 20}},  // all in one row
        {119, {40, 0, 40, 20}, {0, 20, 40, 20}},  // the third does not fit
        {100, {40, 0, 40, 20}, {0, 20, 40, 20}},  // two rows
        {79, {0, 20, 40, 20}, {0, 40, 40, 20}},   // one a row
        {30, {0, 20, 40, 20}, {0, 40, 40, 20}},   // each first of its row, however narrow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Bar b(app, 0, c.width, 100);
        EXPECT_EQ(place_of(b.buttons[0]), (Place{0, 0, 40, 20}));
        EXPECT_EQ(place_of(b.buttons[1]), c.second);
        EXPECT_EQ(place_of(b.buttons[2]), c.third);
    }
}

TEST_F(Toolbars, DefaultHeightCountsTheRowsTheWidthNeeds) {
    // Inside 100 pixels (pads 3 + 3, border 2 on each side: 110 wide), three 40-pixel buttons
    // need two rows.
    auto* shell = new FXShell(&app, 0, 0, 0, 400, 400);
    auto* bar = new FXToolbar(shell, FRAME_RAISED | FRAME_THICK, 0, 0, 0, 0, 3, 3, 2, 2, 0, 0);
    for (int i = 0; i < 3; ++i)
        new Leaf(bar, "b", nullptr, 0, 40, 20);
    EXPECT_EQ(bar->getDefaultHeight(110), 2 * 20 + 2 + 2 + 2 * 2);
    EXPECT_EQ(bar->getDefaultHeight(130), 20 + 8);
    // No room at all, or no width asked: one row.
    EXPECT_EQ(bar->getDefaultHeight(5), 20 + 8);
    EXPECT_EQ(bar->getDefaultHeight(), 20 + 8);
    EXPECT_EQ(bar->getDefaultWidth(), 120 + 6 + 4);
    bar->setHSpacing(5);
    EXPECT_EQ(bar->getDefaultWidth(), 130 + 6 + 4);
    // 40 + 5 + 40 fits in 100, the third starts a row.
    EXPECT_EQ(bar->getDefaultHeight(110), 2 * 20 + 8);
    delete shell;
}

TEST_F(Toolbars, WidthForHeightCountsColumns) {
    auto* shell = new FXShell(&app, 0, 0, 0, 400, 400);
    auto* bar = new FXToolbar(shell, LAYOUT_SIDE_LEFT, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0);
    new Leaf(bar, "a", nullptr, 0, 30, 20);
    new Leaf(bar, "b", nullptr, 0, 40, 20);
    new Leaf(bar, "c", nullptr, 0, 20, 20);
    struct Case {
        FXint height, width;
    } cases[] = {
        {62, 40 + 2},     // 60 inside: one column
        {61, 2 * 40 + 2}, // two
        {2, 3 * 40 + 2},  // no room: a column each
        {-7, 3 * 40 + 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bar->getWidthForHeight(c.height), c.width) << c.height;
    // A vertical toolbar is as wide as its widest child.
    EXPECT_EQ(bar->getDefaultWidth(), 42);
    delete shell;
}

TEST_F(Toolbars, RightAlignedButtonsFlowFromTheRightEdge) {
    auto* shell = new FXShell(&app, 0, 0, 0, 400, 400);
    auto* bar = new FXToolbar(shell, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0);
    Leaf* a = new Leaf(bar, "a", nullptr, 0, 40, 20);
    Leaf* r1 = new Leaf(bar, "r1", nullptr, LAYOUT_RIGHT, 30, 10);
    Leaf* r2 = new Leaf(bar, "r2", nullptr, LAYOUT_RIGHT, 30, 20);
    bar->position(0, 0, 100, 40);
    bar->layout();
    EXPECT_EQ(place_of(a), (Place{0, 0, 40, 20}));
    // The right-hand row starts at the bottom: 40 - 20; r1 is centred in it.
    EXPECT_EQ(place_of(r1), (Place{70, 25, 30, 10}));
    EXPECT_EQ(place_of(r2), (Place{38, 20, 30, 20}));
    bar->position(0, 0, 50, 40);
    bar->layout();
    // 50 - 30 - 2 - 30 < 0: r2 goes one row up.
    EXPECT_EQ(place_of(r2), (Place{20, 0, 30, 20}));
    delete shell;
}

TEST_F(Toolbars, VerticalToolbarWrapsIntoColumnsAndCentresItsChildren) {
    auto* shell = new FXShell(&app, 0, 0, 0, 400, 400);
    auto* bar = new FXToolbar(shell, LAYOUT_SIDE_RIGHT, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    auto* grip = new FXToolbarGrip(bar, bar, FXToolbar::ID_TOOLBAR_GRIP, TOOLBARGRIP_DOUBLEBAR);
    Leaf* a = new Leaf(bar, "a", nullptr, 0, 20, 20);
    Leaf* b = new Leaf(bar, "b", nullptr, 0, 10, 20);
    Leaf* c = new Leaf(bar, "c", nullptr, LAYOUT_BOTTOM, 20, 10);
    bar->position(0, 0, 60, 50);
    bar->layout();
    // The grip lies across the column, as wide as the widest child.
    EXPECT_EQ(place_of(grip), (Place{0, 0, 20, 7}));
    EXPECT_EQ(place_of(a), (Place{0, 7, 20, 20}));
    // 27 + 20 fits in 50 ...
    EXPECT_EQ(place_of(b), (Place{5, 27, 10, 20}));
    // ... the bottom-aligned child flows up from the bottom in the right-hand column.
    EXPECT_EQ(place_of(c), (Place{40, 40, 20, 10}));
    delete shell;
}

TEST_F(Toolbars, GripStandsAsHighAsTheRow) {
    auto* shell = new FXShell(&app, 0, 0, 0, 400, 400);
    auto* bar = new FXToolbar(shell, PACK_UNIFORM_WIDTH, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    auto* grip = new FXToolbarGrip(bar, bar, FXToolbar::ID_TOOLBAR_GRIP);
    Leaf* a = new Leaf(bar, "a", nullptr, 0, 20, 24);
    Leaf* b = new Leaf(bar, "b", nullptr, 0, 30, 16);
    bar->position(0, 0, 200, 24);
    bar->layout();
    // Uniform widths do not widen the grip.
    EXPECT_EQ(place_of(grip), (Place{0, 0, 3, 24}));
    EXPECT_EQ(place_of(a), (Place{3, 0, 30, 24}));
    EXPECT_EQ(place_of(b), (Place{33, 4, 30, 16}));
    EXPECT_EQ(bar->getDefaultWidth(), 63);
    delete shell;
}

TEST_F(Toolbars, DockingHintsFollowTheSide) {
    struct Case {
        FXuint hints, side, expected;
    } cases[] = {
        // Horizontal to vertical: x alignment and fill become y's.
        {LAYOUT_RIGHT | LAYOUT_FILL_X, TOOLBAR_SIDE_LEFT, LAYOUT_BOTTOM | LAYOUT_FILL_Y | LAYOUT_SIDE_LEFT},
        {LAYOUT_CENTER_X | LAYOUT_FIX_WIDTH, TOOLBAR_SIDE_RIGHT, LAYOUT_CENTER_Y | LAYOUT_FIX_WIDTH | LAYOUT_SIDE_RIGHT},
        {LAYOUT_FIX_X | LAYOUT_BOTTOM | LAYOUT_FILL_Y, TOOLBAR_SIDE_LEFT, LAYOUT_FIX_Y | LAYOUT_SIDE_LEFT},
        // Vertical to horizontal: the reverse.
        {LAYOUT_SIDE_LEFT | LAYOUT_BOTTOM | LAYOUT_FILL_Y | LAYOUT_FIX_HEIGHT, TOOLBAR_SIDE_BOTTOM,
         LAYOUT_RIGHT | LAYOUT_FILL_X | LAYOUT_FIX_HEIGHT | LAYOUT_SIDE_BOTTOM},
        // Between two horizontal (vertical) sides the x (y) hints stay, the others go.
        {LAYOUT_RIGHT | LAYOUT_FILL_X | LAYOUT_FILL_Y | LAYOUT_BOTTOM, TOOLBAR_SIDE_BOTTOM,
         LAYOUT_RIGHT | LAYOUT_FILL_X | LAYOUT_SIDE_BOTTOM},
        {LAYOUT_SIDE_LEFT | LAYOUT_CENTER_Y | LAYOUT_FILL_X | LAYOUT_RIGHT, TOOLBAR_SIDE_RIGHT,
         LAYOUT_CENTER_Y | LAYOUT_SIDE_RIGHT},
        // The same side changes nothing, whatever the hints.
        {LAYOUT_FILL_X | LAYOUT_FILL_Y | LAYOUT_RIGHT | LAYOUT_BOTTOM, TOOLBAR_SIDE_TOP,
         LAYOUT_FILL_X | LAYOUT_FILL_Y | LAYOUT_RIGHT | LAYOUT_BOTTOM},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fxtoolbardockhints(c.hints, c.side), c.expected) << std::hex << c.hints << " to " << c.side;
}

// A main window with a content area, a docked toolbar of one button with a target, and a
// floating shell.
class DockingToolbars : public Toolbars {
protected:
    void SetUp() override {
        main = new FXShell(&app, 0, 100, 50, 300, 200);
        main->position(100, 50, 300, 200);
        dock = new FXPacker(main, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        dock->position(0, 0, 300, 200);
        above = new Leaf(dock, "above", nullptr, LAYOUT_SIDE_TOP | LAYOUT_FILL_X, 10, 30);
        content = new Leaf(dock, "content", nullptr, LAYOUT_FILL, 10, 10);
        floating = new FXToolbarShell(main);
        bar = new FXToolbar(dock, floating, LAYOUT_SIDE_TOP | LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        grip = new FXToolbarGrip(bar, bar, FXToolbar::ID_TOOLBAR_GRIP);
        button = new Leaf(bar, "button", nullptr, 0, 40, 20);
        button->setTarget(&app);
        button->setSelector(77);
        bar->dock(TOOLBAR_SIDE_TOP);
        dock->layout();
    }
    void TearDown() override {
        delete floating;
        delete main;
    }
    // The grip pressed at (1, 1) and the pointer at a root position.
    FXEvent pointerAt(FXint rx, FXint ry) {
        FXEvent e;
        e.root_x = rx;
        e.root_y = ry;
        e.click_x = 1;
        e.click_y = 1;
        e.moved = TRUE;
        return e;
    }
    long grip_message(FXuint type, FXEvent& e) {
        return bar->handle(grip, FXSEL(type, FXToolbar::ID_TOOLBAR_GRIP), &e);
    }

    FXShell* main = nullptr;
    FXPacker* dock = nullptr;
    Leaf* above = nullptr;
    Leaf* content = nullptr;
    FXToolbarShell* floating = nullptr;
    FXToolbar* bar = nullptr;
    FXToolbarGrip* grip = nullptr;
    Leaf* button = nullptr;
};

TEST_F(DockingToolbars, DockPutsTheToolbarBeforeTheContentArea) {
    EXPECT_EQ(bar->getPrev(), above);
    EXPECT_EQ(bar->getNext(), content);
    EXPECT_EQ(place_of(bar), (Place{0, 30, 300, 20}));
    bar->dock(TOOLBAR_SIDE_LEFT, nullptr);
    EXPECT_EQ(dock->getFirst(), bar);
    EXPECT_EQ(bar->getLayoutHints(), LAYOUT_SIDE_LEFT | LAYOUT_FILL_Y);
    dock->layout();
    EXPECT_EQ(place_of(bar), (Place{0, 0, 40, 200}));
}

TEST_F(DockingToolbars, UndockAndDockKeepTheButtonsAndTheirTargets) {
    EXPECT_TRUE(bar->isDocked());
    bar->undock();
    EXPECT_FALSE(bar->isDocked());
    EXPECT_EQ(bar->getParent(), floating);
    EXPECT_TRUE(floating->shown());
    // The shell shows where the toolbar's point (8, 8) was.
    EXPECT_EQ(floating->getX(), 100 + 8);
    EXPECT_EQ(floating->getY(), 50 + 30 + 8);
    EXPECT_EQ(floating->getWidth(), 3 + 40 + 2 * floating->getBorderWidth());
    floating->layout();
    EXPECT_EQ(place_of(bar).x, floating->getBorderWidth());
    // Undocking again changes nothing.
    bar->undock();
    EXPECT_EQ(bar->getParent(), floating);
    EXPECT_EQ(button->getParent(), bar);
    EXPECT_EQ(button->getTarget(), &app);
    EXPECT_EQ(button->getSelector(), 77u);

    bar->dock(TOOLBAR_SIDE_BOTTOM);
    EXPECT_TRUE(bar->isDocked());
    EXPECT_EQ(bar->getParent(), dock);
    EXPECT_FALSE(floating->shown());
    EXPECT_EQ(bar->getNext(), content);
    EXPECT_EQ(button->getTarget(), &app);
    EXPECT_EQ(button->getSelector(), 77u);
}

// Records the check and enable commands a menu entry gets from the toolbar's update handlers.
class Entry : public FXObject {
public:
    long handle(FXObject*, FXSelector sel, void*) override {
        if (FXSELTYPE(sel) == SEL_COMMAND) got.push_back(FXSELID(sel));
        return 1;
    }
    std::vector<FXuint> got;
};

TEST_F(DockingToolbars, MenuCommandsDockAndUndockAndShowTheState) {
    Entry entry;
    bar->handle(&entry, FXSEL(SEL_UPDATE, FXToolbar::ID_TOOLBAR_UNDOCK), nullptr);
    bar->handle(&entry, FXSEL(SEL_UPDATE, FXToolbar::ID_TOOLBAR_DOCK_TOP), nullptr);
    bar->handle(&entry, FXSEL(SEL_UPDATE, FXToolbar::ID_TOOLBAR_DOCK_LEFT), nullptr);
    EXPECT_EQ(entry.got, (std::vector<FXuint>{FXWindow::ID_UNCHECK, FXWindow::ID_ENABLE, FXWindow::ID_CHECK,
                                               FXWindow::ID_UNCHECK}));
    EXPECT_EQ(bar->handle(&entry, FXSEL(SEL_COMMAND, FXToolbar::ID_TOOLBAR_UNDOCK), nullptr), 1);
    EXPECT_FALSE(bar->isDocked());
    entry.got.clear();
    bar->handle(&entry, FXSEL(SEL_UPDATE, FXToolbar::ID_TOOLBAR_UNDOCK), nullptr);
    bar->handle(&entry, FXSEL(SEL_UPDATE, FXToolbar::ID_TOOLBAR_DOCK_TOP), nullptr);
    EXPECT_EQ(entry.got, (std::vector<FXuint>{FXWindow::ID_CHECK, FXWindow::ID_ENABLE, FXWindow::ID_UNCHECK}));
    EXPECT_EQ(bar->handle(&entry, FXSEL(SEL_COMMAND, FXToolbar::ID_TOOLBAR_DOCK_RIGHT), nullptr), 1);
    EXPECT_TRUE(bar->isDocked());
    EXPECT_EQ(bar->getDockingSide(), TOOLBAR_SIDE_RIGHT);
    // Without a shell the undock entry is disabled.
    auto* fixed = new FXToolbar(dock, FXuint(0));
    entry.got.clear();
    fixed->handle(&entry, FXSEL(SEL_UPDATE, FXToolbar::ID_TOOLBAR_UNDOCK), nullptr);
    EXPECT_EQ(entry.got, (std::vector<FXuint>{FXWindow::ID_UNCHECK, FXWindow::ID_DISABLE}));
}

TEST_F(DockingToolbars, DraggingNearTheLeftEdgeDocksThereAsAColumn) {
    FXEvent e = pointerAt(0, 0);
    EXPECT_EQ(grip_message(SEL_BEGINDRAG, e), 1);
    EXPECT_EQ(bar->getDragOutline(), FXRectangle(100, 80, 300, 20));
    // The toolbar's origin would be at (100 + 20, 50 + 100): 20 from the left edge, below the
    // toolbar above.
    e = pointerAt(100 + 20 + 1 + grip->getX(), 150 + 1 + grip->getY());
    grip_message(SEL_DRAGGED, e);
    EXPECT_TRUE(bar->dragDocks());
    EXPECT_EQ(bar->dragSide(), TOOLBAR_SIDE_LEFT);
    // The last cavity the pointer is near is the one after the toolbar itself (docking after
    // itself keeps its place after `above`); the column is as wide as the button.
    EXPECT_EQ(bar->dragAfter(), bar);
    EXPECT_EQ(bar->getDragOutline(), FXRectangle(100, 80, 40, 200 - 30));
    grip_message(SEL_ENDDRAG, e);
    EXPECT_EQ(bar->getPrev(), above);
    EXPECT_EQ(bar->getDockingSide(), TOOLBAR_SIDE_LEFT);
    EXPECT_EQ(bar->getLayoutHints() & LAYOUT_FILL, LAYOUT_FILL_Y);
}

TEST_F(DockingToolbars, DroppingFarFromTheEdgesFloatsUnderThePointer) {
    FXEvent e = pointerAt(0, 0);
    grip_message(SEL_BEGINDRAG, e);
    e = pointerAt(250, 150);
    grip_message(SEL_DRAGGED, e);
    EXPECT_FALSE(bar->dragDocks());
    EXPECT_EQ(bar->getDragOutline(), FXRectangle(249, 149, 300, 20));
    grip_message(SEL_ENDDRAG, e);
    EXPECT_FALSE(bar->isDocked());
    // The pressed point of the grip stays under the pointer.
    EXPECT_EQ(floating->getX(), 249);
    EXPECT_EQ(floating->getY(), 149);
    // Dragged back to just above the main window's top edge (and more than 29 pixels above the
    // edge below `above`) it docks at the top, first.
    e = pointerAt(0, 0);
    grip_message(SEL_BEGINDRAG, e);
    e = pointerAt(150 + 1, 50 - 5 + 1);
    grip_message(SEL_DRAGGED, e);
    EXPECT_TRUE(bar->dragDocks());
    EXPECT_EQ(bar->dragSide(), TOOLBAR_SIDE_TOP);
    EXPECT_EQ(bar->dragAfter(), nullptr);
    grip_message(SEL_ENDDRAG, e);
    EXPECT_EQ(bar->getParent(), dock);
    EXPECT_EQ(dock->getFirst(), bar);
    EXPECT_FALSE(floating->shown());
}

TEST_F(DockingToolbars, WithoutAShellAFarDropLeavesTheToolbarWhereItWas) {
    auto* fixed = new FXToolbar(dock, LAYOUT_SIDE_BOTTOM, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    auto* g = new FXToolbarGrip(fixed, fixed, FXToolbar::ID_TOOLBAR_GRIP);
    new Leaf(fixed, "x", nullptr, 0, 20, 20);
    fixed->linkAfter(bar);
    dock->layout();
    FXWindow* before = fixed->getPrev();
    FXEvent e = pointerAt(0, 0);
    fixed->handle(g, FXSEL(SEL_BEGINDRAG, FXToolbar::ID_TOOLBAR_GRIP), &e);
    e = pointerAt(250, 150);
    fixed->handle(g, FXSEL(SEL_DRAGGED, FXToolbar::ID_TOOLBAR_GRIP), &e);
    EXPECT_TRUE(fixed->dragDocks());
    fixed->handle(g, FXSEL(SEL_ENDDRAG, FXToolbar::ID_TOOLBAR_GRIP), &e);
    EXPECT_EQ(fixed->getParent(), dock);
    EXPECT_EQ(fixed->getPrev(), before);
    EXPECT_EQ(fixed->getDockingSide(), TOOLBAR_SIDE_BOTTOM);
}

// Logs the drag messages a grip sends its target.
class GripTarget : public FXObject {
public:
    long handle(FXObject*, FXSelector sel, void*) override {
        got.push_back(FXSELTYPE(sel));
        return answer;
    }
    std::vector<FXuint> got;
    long answer = 1;
};

TEST_F(Toolbars, GripTellsItsTargetTheDrag) {
    auto* shell = new FXShell(&app, 0, 0, 0, 100, 100);
    GripTarget target;
    auto* grip = new FXToolbarGrip(shell, &target, 61);
    auto* fixed = new FXToolbarGrip(shell, &target, 61, TOOLBARGRIP_FIXED);
    FXEvent still, moved;
    moved.moved = TRUE;
    struct Step {
        FXToolbarGrip* grip;
        FXuint type;
        FXEvent* event;
        std::vector<FXuint> sent;
    } steps[] = {
        // Press and release without moving: nothing.
        {grip, SEL_LEFTBUTTONPRESS, &still, {}},
        {grip, SEL_MOTION, &still, {}},
        {grip, SEL_LEFTBUTTONRELEASE, &still, {}},
        // Press, move, move, release.
        {grip, SEL_LEFTBUTTONPRESS, &still, {}},
        {grip, SEL_MOTION, &moved, {SEL_BEGINDRAG}},
        {grip, SEL_MOTION, &moved, {SEL_DRAGGED}},
        {grip, SEL_LEFTBUTTONRELEASE, &moved, {SEL_ENDDRAG}},
        // A fixed grip does not start anything.
        {fixed, SEL_LEFTBUTTONPRESS, &still, {}},
        {fixed, SEL_MOTION, &moved, {}},
        {fixed, SEL_LEFTBUTTONRELEASE, &moved, {}},
    };
    int n = 0;
    for (Step& s : steps) {
        SCOPED_TRACE(n++);
        target.got.clear();
        s.grip->handle(&app, FXSEL(s.type, 0), s.event);
        EXPECT_EQ(target.got, s.sent);
    }
    EXPECT_FALSE(fixed->isEnabled());
    EXPECT_EQ(fixed->getHiliteColor(), app.getShadowColor());
    // A target that refuses the drag gets no further messages.
    target.answer = 0;
    target.got.clear();
    grip->handle(&app, FXSEL(SEL_LEFTBUTTONPRESS, 0), &still);
    grip->handle(&app, FXSEL(SEL_MOTION, 0), &moved);
    grip->handle(&app, FXSEL(SEL_MOTION, 0), &moved);
    grip->handle(&app, FXSEL(SEL_LEFTBUTTONRELEASE, 0), &moved);
    EXPECT_EQ(target.got, (std::vector<FXuint>{SEL_BEGINDRAG}));
    EXPECT_EQ(grip->getDefaultWidth(), 3);
    grip->setDoubleBar();
    EXPECT_EQ(grip->getDefaultHeight(), 7);
    delete shell;
}

} // namespace
