// The window tree over the graphics layer's memory display: links and keys, reparenting,
// stacking, geometry handed to the layer (clamped to what its windows can hold), showing and
// hiding, the exposures that reach each window after create, show, move, raise and update, and
// the destruction of a subtree.
#include "tests/toolkit/window_fixture.h"

#include "tests/support/test_support.h"
#include "tests/toolkit/recorder.h"
#include "toolkit/FXRegistry.h"
#include "toolkit/FXVisual.h"

#include "gr/display.h"

#include <climits>
#include <functional>
#include <utility>

namespace {

using Exposures = std::vector<Painted>;

// Each child is cast without a check, so the window asked must hold test windows only; the root
// will not do, its first child being the desktop.
std::vector<std::string> child_names(const FXWindow* w) {
    std::vector<std::string> out;
    for (FXWindow* c = w->getFirst(); c; c = c->getNext())
        out.push_back(static_cast<TestWindow*>(c)->name());
    return out;
}

// Owners of the layer's children of a window, topmost first.
std::vector<FXWindow*> gr_stack(const FXWindow* w) {
    std::vector<FXWindow*> out;
    for (GrWindow* g = w->getGrWindow()->firstChild; g; g = g->next)
        out.push_back(static_cast<FXWindow*>(g->owner));
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Tree

TEST_F(WindowTree, ChildrenTakeKeysInOrderAndAreNeverRenumbered) {
    // A key is not given out again once its window has gone: with b (key 2) deleted, d still takes
    // 4, while its index among the three children left is 2.
    auto* shell = new Box(app, nullptr, "shell", log, 0, 0, 100, 100);
    auto* a = new TestWindow(shell, "a", log);
    auto* b = new TestWindow(shell, "b", log);
    auto* c = new TestWindow(shell, "c", log);
    EXPECT_EQ(a->getKey(), 1u);
    EXPECT_EQ(b->getKey(), 2u);
    EXPECT_EQ(c->getKey(), 3u);
    delete b;
    auto* d = new TestWindow(shell, "d", log);
    EXPECT_EQ(d->getKey(), 4u);
    EXPECT_EQ(child_names(shell), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(shell->numChildren(), 3);
    EXPECT_EQ(shell->indexOfChild(d), 2);
    EXPECT_EQ(shell->indexOfChild(nullptr), -1);
    EXPECT_EQ(shell->indexOfChild(shell), -1);
    EXPECT_EQ(shell->childAtIndex(0), a);
    EXPECT_EQ(shell->childAtIndex(-1), nullptr);
    EXPECT_EQ(shell->childAtIndex(3), nullptr);
    // The shell joined the root after the desktop, the root's first child.
    EXPECT_EQ(shell->getParent(), root);
    EXPECT_EQ(root->getFirst(), app->getRootMDIClient());
    EXPECT_EQ(shell->getKey(), 2u);
}

TEST_F(WindowTree, ShellRootAncestryAndCommonAncestors) {
    auto* shell = new Box(app, nullptr, "shell", log, 0, 0, 100, 100);
    auto* left = new Box(shell, "left", log);
    auto* leaf = new TestWindow(left, "leaf", log);
    auto* right = new TestWindow(shell, "right", log);
    // Built from the application and an owner, so its parent is the root while shell is just its
    // owner: it is its own shell, and has the root alone in common with leaf.
    auto* owned = new TestWindow(app, shell, "owned", log, 0, 0, 10, 10);

    EXPECT_EQ(leaf->getShell(), shell);
    EXPECT_EQ(shell->getShell(), shell);
    EXPECT_EQ(owned->getShell(), owned);
    EXPECT_EQ(leaf->getRoot(), root);
    EXPECT_TRUE(leaf->isChildOf(shell));
    EXPECT_FALSE(leaf->isChildOf(leaf));
    EXPECT_FALSE(leaf->isChildOf(nullptr));
    EXPECT_TRUE(shell->containsChild(shell));
    EXPECT_TRUE(shell->containsChild(leaf));
    EXPECT_FALSE(left->containsChild(right));

    struct Case {
        FXWindow *a, *b, *ancestor;
    };
    // A window counts as its own ancestor, so leaf and left meet at left. One null gives the root,
    // two give null.
    const Case cases[] = {
        {leaf, right, shell}, {leaf, left, left},    {right, leaf, shell},  {leaf, owned, root},
        {leaf, leaf, leaf},   {nullptr, leaf, root}, {leaf, nullptr, root}, {nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FXWindow::commonAncestor(c.a, c.b), c.ancestor);
}

TEST_F(WindowTree, LinkBeforeAndAfterReorderSiblingsAndMarkForLayout) {
    auto* shell = new Box(app, nullptr, "shell", log, 0, 0, 100, 100);
    auto* a = new TestWindow(shell, "a", log);
    auto* b = new TestWindow(shell, "b", log);
    auto* c = new TestWindow(shell, "c", log);
    // moved is linked before or after sibling, and order is what the shell holds then. A null
    // sibling means the far end in the direction of the call: linkBefore(nullptr) puts the window
    // last, linkAfter(nullptr) puts it first.
    struct Step {
        FXWindow* moved;
        bool before;
        FXWindow* sibling;
        std::vector<std::string> order;
    };
    // Each step starts from the order the one before it left: c goes to the front and back to the
    // end, then a goes to the end and back to the front. In the last two b is already in its place
    // and the order must hold, with b even named as its own sibling.
    const Step steps[] = {
        {c, true, a, {"c", "a", "b"}},  {c, true, nullptr, {"a", "b", "c"}},
        {a, false, c, {"b", "c", "a"}}, {a, false, nullptr, {"a", "b", "c"}},
        {b, true, b, {"a", "b", "c"}},  {b, false, a, {"a", "b", "c"}},
    };
    for (const Step& s : steps) {
        // Clears the mark, so the check after the loop sees the one set by the last step, which
        // changed no order.
        shell->layout();
        if (s.before)
            s.moved->linkBefore(s.sibling);
        else
            s.moved->linkAfter(s.sibling);
        EXPECT_EQ(child_names(shell), s.order);
        EXPECT_EQ(shell->getFirst()->getPrev(), nullptr);
        EXPECT_EQ(shell->getLast()->getNext(), nullptr);
    }
    EXPECT_TRUE(shell->getFlags() & FLAG_DIRTY);
}

TEST_F(WindowTree, ChildAtAPointIsTheTopmostShownChild) {
    auto* shell = new Box(app, nullptr, "shell", log, 0, 0, 100, 100);
    auto* under = new TestWindow(shell, "under", log, 10, 10, 50, 50);
    auto* over = new TestWindow(shell, "over", log, 30, 30, 50, 50);
    auto* hidden = new TestWindow(shell, "hidden", log, 40, 40, 10, 10);
    under->show();
    over->show();
    (void)hidden;
    struct Case {
        FXint x, y;
        FXWindow* child;
    };
    // over spans 30 to 79 both ways, so (79, 79) is its last point and (80, 80) lies outside. At
    // (35, 35) under is there too, but over was linked later and wins.
    const Case cases[] = {{15, 15, under},   {35, 35, over},  {45, 45, over},    {79, 79, over},
                          {80, 80, nullptr}, {5, 5, nullptr}, {-1, 20, nullptr}, {100, 20, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(shell->getChildAt(c.x, c.y), c.child) << c.x << "," << c.y;
}

// ---------------------------------------------------------------------------------------------
// Creation, geometry and the graphics layer

TEST_F(WindowTree, CreatedWindowsSitAtTheirParentsAbsolutePositionAndFollowMoves) {
    auto* shell = new Box(app, nullptr, "shell", log, 20, 30, 200, 100);
    auto* inner = new Box(shell, "inner", log, 5, 6, 100, 50);
    auto* leaf = new TestWindow(inner, "leaf", log, 7, 8, 10, 10);
    app->create();
    ASSERT_TRUE(leaf->isCreated());
    EXPECT_EQ(leaf->getCreateX(), 7);
    GrWindow* g = leaf->getGrWindow();
    EXPECT_EQ(g->owner, leaf);
    EXPECT_EQ(g->parent, inner->getGrWindow());
    // Layer positions are absolute: x is 20 + 5 + 7 = 32 and y is 30 + 6 + 8 = 44, and x1 and y1
    // lie one past the last pixel, ten further on.
    EXPECT_EQ((GrRect{g->x0, g->y0, g->x1, g->y1}), (GrRect{32, 44, 42, 54}));
    // Moving a window moves its subtree in the layer.
    inner->layout();
    // The leaf keeps its own (7, 8) and is not moved itself: 20 + 50 + 7 = 77 and 30 + 60 + 8 =
    // 98.
    inner->move(50, 60);
    EXPECT_EQ((GrRect{g->x0, g->y0, g->x1, g->y1}), (GrRect{77, 98, 87, 108}));
    // A move to where the window already is does nothing while it is laid out.
    leaf->layout();
    leaf->move(7, 8);
    EXPECT_EQ(g->x0, 77);
}

TEST_F(WindowTree, GeometryBeyondSixteenBitsIsClampedNotWrapped) {
    auto* shell = new Box(app, nullptr, "shell", log, 100, 100, 50, 50);
    auto* child = new TestWindow(shell, "child", log, 0, 0, 10, 10);
    app->create();
    struct Case {
        FXint x, y, w, h;
        GrRect expected; // absolute, the parent at (100, 100)
    };
    // Position and size are clamped apart. 100 + 40000 becomes 32767, and the far edge is then
    // 32767 + 10 = 32777, itself beyond the limit. 100 - 40000 becomes -32768, which shows that
    // the parent's offset is added before the clamp. With INT_MAX that sum does not fit an int. A
    // width of 70000 becomes 32767.
    const Case cases[] = {
        {10, 20, 30, 40, {110, 120, 140, 160}},
        {40000, 0, 10, 10, {32767, 100, 32777, 110}},
        {0, -40000, 10, 10, {100, -32768, 110, -32758}},
        {INT_MAX, INT_MIN, 5, 5, {32767, -32768, 32772, -32763}},
        {0, 0, 70000, 10, {100, 100, 100 + 32767, 110}},
        {0, 0, INT_MAX, INT_MAX, {100, 100, 100 + 32767, 100 + 32767}},
        {-5, -5, 0, 0, {95, 95, 95, 95}},
    };
    for (const Case& c : cases) {
        child->position(c.x, c.y, c.w, c.h);
        GrWindow* g = child->getGrWindow();
        EXPECT_EQ((GrRect{g->x0, g->y0, g->x1, g->y1}), c.expected)
            << c.x << "," << c.y << " " << c.w << "x" << c.h;
        // The toolkit window keeps what it was given.
        EXPECT_EQ(child->getX(), c.x);
        EXPECT_EQ(child->getWidth(), c.w);
    }
}

TEST_F(WindowTree, ResizeAndPositionLayOutOnlyWhenTheyShould) {
    auto* shell = new Box(app, nullptr, "shell", log, 0, 0, 50, 50);
    auto* child = new TestWindow(shell, "child", log, 0, 0, 10, 10);
    app->create();
    // dirty says whether the child is marked before the change, use_resize which of the two
    // methods makes it, and layouts how often layout must then run.
    struct Case {
        bool dirty;
        bool use_resize;
        FXint w, h;
        int layouts;
        FXint width;
        GrRect place; // the layer's window afterwards
    };
    // Layout needs either a new size or the mark, and a window big enough: 1 by 10 and 2 by 0 are
    // not laid out even when dirty. resize follows the same rules as position.
    const Case cases[] = {
        {false, false, 10, 10, 0, 10, {0, 0, 10, 10}}, // same geometry, laid out: nothing to do
        {true, false, 10, 10, 1, 10, {0, 0, 10, 10}},  // same geometry, dirty: layout
        {false, false, 20, 10, 1, 20, {0, 0, 20, 10}}, // new size: new shape and layout
        {true, false, -3, 10, 0, 0, {}}, // negative becomes 0 (an empty shape), too small to lay out
        {true, false, 1, 10, 0, 1, {0, 0, 1, 10}},
        {true, false, 2, 0, 0, 2, {}},
        {false, true, 10, 10, 0, 10, {0, 0, 10, 10}},
        {true, true, 10, 10, 1, 10, {0, 0, 10, 10}},
        {false, true, 30, 5, 1, 30, {0, 0, 30, 5}},
        {false, true, -3, 10, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // Brings each case back to the same start, 10 by 10 and laid out, whatever the case before
        // it left. The count is zeroed last, because position and layout may add to it.
        child->position(0, 0, 10, 10);
        child->layout();
        if (c.dirty) child->recalc();
        child->layouts = 0;
        if (c.use_resize)
            child->resize(c.w, c.h);
        else
            child->position(0, 0, c.w, c.h);
        EXPECT_EQ(child->layouts, c.layouts) << c.dirty << " " << c.w << "x" << c.h;
        EXPECT_EQ(child->getWidth(), c.width);
        GrWindow* g = child->getGrWindow();
        EXPECT_EQ(g->shape.bounds(), c.place) << c.w << "x" << c.h;
    }
}

TEST_F(WindowTree, RecalcClimbsToTheRootAndAsksForAnUpdatePass) {
    auto* shell = new Box(app, nullptr, "shell", log, 0, 0, 50, 50);
    auto* child = new TestWindow(shell, "child", log);
    // Clears marks left by construction, then the loop uses up the pending update work; without
    // both, the flags and the request seen below could be left over from the setup.
    shell->layout();
    root->layout();
    while (app->updateStep()) {
    }
    ASSERT_FALSE(app->refreshRequested());
    child->setX(5);
    EXPECT_TRUE(child->getFlags() & FLAG_DIRTY);
    EXPECT_TRUE(shell->getFlags() & FLAG_DIRTY);
    EXPECT_TRUE(root->getFlags() & FLAG_DIRTY);
    EXPECT_EQ(app->getRefresher(), root);
    EXPECT_TRUE(app->refreshRequested());
    // Layout hints that do not change the word do not mark anything.
    child->layout();
    // Bit 0x40 is dropped when the hints are stored. The value is set here so that the next call
    // repeats it after a layout has cleared the mark.
    child->setLayoutHints(LAYOUT_FILL_X | 0x40);
    EXPECT_EQ(child->getLayoutHints(), FXuint(LAYOUT_FILL_X));
    child->layout();
    child->setLayoutHints(LAYOUT_FILL_X);
    EXPECT_FALSE(child->getFlags() & FLAG_DIRTY);
}

// ---------------------------------------------------------------------------------------------
// Visibility and stacking

TEST_F(WindowTree, ShowMapsOnlyWindowsThatAreLaidOut) {
    auto* shell = new Box(app, nullptr, "shell", log, 0, 0, 50, 50);
    app->create();
    shell->show();
    EXPECT_TRUE(shell->shown());
    EXPECT_FALSE(shell->isMapped()); // still waiting for layout
    shell->layout();
    shell->hide();
    shell->show();
    EXPECT_TRUE(shell->isMapped());
    shell->hide();
    EXPECT_FALSE(shell->shown());
    EXPECT_FALSE(shell->isMapped());
    // Not created: shown is only a flag, and counts as mapped.
    auto* later = new Box(app, nullptr, "later", log, 0, 0, 5, 5);
    later->show();
    EXPECT_TRUE(later->isMapped());
}

TEST_F(WindowTree, AnOwnedShellWaitsForItsOwnersShellToBeMapped) {
    auto* owner = new Box(app, nullptr, "owner", log, 0, 0, 50, 50);
    auto* owned = new Box(app, owner, "owned", log, 10, 10, 20, 20);
    app->create();
    owner->show(); // shown, not mapped: dirty
    // owned is laid out first, so the one thing left to keep it unmapped is its owner's shell.
    owned->layout();
    owned->show();
    EXPECT_FALSE(owned->isMapped());
    owner->layout();
    // The order counts: owner is mapped first, by showing it anew when clean, and owned is shown
    // after that.
    owner->hide();
    owner->show();
    owned->hide();
    owned->show();
    EXPECT_TRUE(owned->isMapped());
}

TEST_F(WindowTree, RaiseAndLowerRestackTheLayersWindows) {
    auto* a = new Box(app, nullptr, "a", log, 0, 0, 10, 10);
    auto* b = new Box(app, nullptr, "b", log, 0, 0, 10, 10);
    auto* c = new Box(app, nullptr, "c", log, 0, 0, 10, 10);
    app->create();
    // The layer links each new window on top, all of them over the desktop made first.
    FXWindow* desktop = app->getRootMDIClient();
    EXPECT_EQ(gr_stack(root), (std::vector<FXWindow*>{c, b, a, desktop}));
    a->raise();
    EXPECT_EQ(gr_stack(root), (std::vector<FXWindow*>{a, c, b, desktop}));
    c->lower();
    // Lowest of the top-level windows, but never under the desktop (out of sight).
    EXPECT_EQ(gr_stack(root), (std::vector<FXWindow*>{a, b, c, desktop}));
    // Raising a window through its command does the same.
    c->handle(nullptr, FXSEL(SEL_COMMAND, FXWindow::ID_RAISE), nullptr);
    EXPECT_EQ(gr_stack(root), (std::vector<FXWindow*>{c, a, b, desktop}));
}

// ---------------------------------------------------------------------------------------------
// Reparenting

TEST_F(WindowTree, ReparentMovesTheWindowToTheEndOfItsNewParent) {
    auto* shell = new Box(app, nullptr, "shell", log, 0, 0, 100, 100);
    auto* from = new Box(shell, "from", log, 0, 0, 50, 50);
    auto* to = new Box(shell, "to", log, 50, 0, 50, 50);
    auto* first = new TestWindow(to, "first", log);
    auto* moved = new TestWindow(from, "moved", log);
    auto* stays = new TestWindow(from, "stays", log);
    app->create();
    // Clears the mark on the new parent, so that the dirty flag checked below has to come from the
    // reparenting.
    to->layout();
    moved->reparent(to);
    EXPECT_EQ(child_names(to), (std::vector<std::string>{"first", "moved"}));
    EXPECT_EQ(child_names(from), (std::vector<std::string>{"stays"}));
    EXPECT_EQ(moved->getParent(), to);
    EXPECT_EQ(moved->getOwner(), to);
    // first holds key 1 in the same parent as well, so after a reparent keys no longer tell
    // siblings apart.
    EXPECT_EQ(moved->getKey(), 1u); // kept
    EXPECT_EQ(moved->getGrWindow()->parent, to->getGrWindow());
    EXPECT_TRUE(to->getFlags() & FLAG_DIRTY);
    // To the parent it has: nothing changes.
    moved->reparent(to);
    EXPECT_EQ(child_names(to), (std::vector<std::string>{"first", "moved"}));
    (void)first;
    (void)stays;
}

using WindowTreeDeathTest = WindowTree;

TEST_F(WindowTreeDeathTest, ReparentingThatCannotBeDoneIsFatal) {
    auto* shell = new Box(app, nullptr, "shell", log, 0, 0, 100, 100);
    auto* box = new Box(shell, "box", log);
    auto* inside = new TestWindow(box, "inside", log);
    auto* other = new Box(shell, "other", log);
    // The refusals up to create depend on the tree alone: the root and top-level windows stay
    // where they are, no window becomes top-level, and none goes under itself or its own
    // descendant, which would cut the subtree off from the root.
    EXPECT_DEATH(box->reparent(nullptr), "FXWindow::reparent: NULL parent specified");
    EXPECT_DEATH(root->reparent(shell), "cannot reparent root window");
    EXPECT_DEATH(shell->reparent(other), "cannot reparent toplevel window");
    EXPECT_DEATH(box->reparent(root), "cannot reparent toplevel window");
    EXPECT_DEATH(box->reparent(inside), "new parent is child of window");
    EXPECT_DEATH(box->reparent(box), "new parent is child of window");
    app->create();
    // Added after create, so fresh exists in the tree but not in the layer. A created window
    // cannot go under it, and its child loose cannot go under other, which is created.
    auto* fresh = new Box(shell, "fresh", log);
    EXPECT_DEATH(box->reparent(fresh), "new parent not created yet");
    auto* loose = new TestWindow(fresh, "loose", log);
    EXPECT_DEATH(loose->reparent(other), "window not created yet");
}

TEST_F(WindowTreeDeathTest, CreatingBeforeTheParentIsFatal) {
    auto* shell = new Box(app, nullptr, "shell", log, 0, 0, 100, 100);
    auto* child = new TestWindow(shell, "child", log);
    EXPECT_DEATH(child->create(), "FXWindow::create: trying to create window before creating parent window");
    app->create();
    auto* owner = new Box(app, nullptr, "owner", log, 0, 0, 5, 5);
    // owned sits under the root, which is created by now, so it is the owner that stops it.
    auto* owned = new TestWindow(app, owner, "owned", log, 0, 0, 5, 5);
    EXPECT_DEATH(owned->create(), "trying to create window before creating owner window");
    // A windowless owner has no layer window to wait for.
    owner->makeWindowless();
    owned->create();
    EXPECT_TRUE(owned->isCreated());
}

// ---------------------------------------------------------------------------------------------
// Exposures

// An exposure is the bounding box of the part of one window that needs painting; the exposures
// come for the topmost window over the first unpainted point of the screen, row by row.
TEST_F(WindowTree, ShowingATreeExposesEachWindowOnce) {
    auto* shell = new Box(app, nullptr, "shell", log, 10, 10, 100, 80);
    new TestWindow(shell, "left", log, 0, 0, 40, 30);
    new TestWindow(shell, "right", log, 30, 20, 40, 30);
    app->create();
    EXPECT_EQ(paint(), Exposures{}); // nothing shown yet but the root
    showAll(shell);
    // Traced from the shell's corner (10, 10): left is on top there and comes first; next in that
    // row is (50, 10), where the shell shows. Its visible part surrounds the children, so the box
    // is the whole 100 by 80. right starts at row 30 and comes last.
    EXPECT_EQ(paint(),
              (Exposures{{"left", {0, 0, 40, 30}}, {"shell", {0, 0, 100, 80}}, {"right", {0, 0, 40, 30}}}));
    EXPECT_EQ(paint(), Exposures{});
}

TEST_F(WindowTree, RaiseUpdateAndMoveExposeWhatChanged) {
    auto* shell = new Box(app, nullptr, "shell", log, 10, 10, 100, 80);
    auto* left = new TestWindow(shell, "left", log, 0, 0, 40, 30);
    auto* right = new TestWindow(shell, "right", log, 30, 20, 40, 30);
    app->create();
    showAll(shell);
    paint();
    struct Step {
        const char* what;
        std::function<void()> change;
        Exposures expected;
    };
    // The steps are not independent: raise puts left over the first 10 by 10 pixels of right, and
    // later steps rely on it. A covered part can still lie in a reported box: update whole gives
    // the full size of right, as the rest of it spans 40 by 30. Moving right from (30, 20) to (60,
    // 50) exposes the shell's box at the old place for the same reason.
    const Step steps[] = {
        // The lower child comes up and its hidden corner is painted.
        {"raise", [&] { left->raise(); }, {{"left", {30, 20, 10, 10}}}},
        // Updates are cut to the window.
        {"update clipped", [&] { right->update(-5, 15, 10, 10); }, {{"right", {0, 15, 5, 10}}}},
        // Where a sibling covers the window nothing of it needs painting.
        {"update covered", [&] { right->update(0, 0, 10, 10); }, {}},
        {"update outside",
         [&] {
             // Each rectangle just touches the window from outside: the first starts at its width
             // 40, the second at its height 30, and the third ends at -9 + 9 = 0.
             right->update(40, 0, 5, 5);
             right->update(0, 30, 5, 5);
             right->update(-9, 0, 9, 9);
         },
         {}},
        {"update beyond", [&] { right->update(INT_MAX, INT_MAX, INT_MAX, INT_MAX); }, {}},
        // A rectangle reaching past the largest integer stays inside the window instead of wrapping.
        {"update huge", [&] { right->update(35, 25, INT_MAX, INT_MAX); }, {{"right", {35, 25, 5, 5}}}},
        {"update whole", [&] { right->update(); }, {{"right", {0, 0, 40, 30}}}},
        // The moved child at its new place, and the shell where the child was.
        {"move", [&] { right->move(60, 50); }, {{"shell", {30, 20, 40, 30}}, {"right", {0, 0, 40, 30}}}},
        {"scroll",
         [&] {
             // Scrolling a part by one line exposes that part in full; the second call moves by
             // nothing and must add no exposure.
             right->scroll(1, 2, 3, 4, 0, 1);
             right->scroll(9, 9, 9, 9, 0, 0);
         },
         {{"right", {1, 2, 3, 4}}}},
        {"update command",
         [&] { left->handle(nullptr, FXSEL(SEL_COMMAND, FXWindow::ID_UPDATE), nullptr); },
         {{"left", {0, 0, 40, 30}}}},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(paint(), s.expected) << s.what;
    }
}

TEST_F(WindowTree, ADirtyWindowQueuesItsExposureUntilItIsLaidOut) {
    auto* shell = new Box(app, nullptr, "shell", log, 0, 0, 60, 60);
    app->create();
    showAll(shell);
    paint();
    shell->recalc();
    // The window stays shown, so the mark alone holds the exposure back. After layout the 10 by 10
    // asked for comes out, neither lost nor grown to the whole window.
    shell->update(0, 0, 10, 10);
    EXPECT_EQ(paint(), Exposures{});
    shell->layout();
    EXPECT_EQ(paint(), (Exposures{{"shell", {0, 0, 10, 10}}}));
}

TEST_F(WindowTree, AWindowlessWindowPassesItsUpdateToItsParent) {
    auto* shell = new Box(app, nullptr, "shell", log, 0, 0, 60, 60);
    auto* flat = new TestWindow(shell, "flat", log, 10, 20, 30, 30);
    // Done before create, so flat never gets a window in the layer; isMapped still answers true
    // for it.
    flat->makeWindowless();
    app->create();
    EXPECT_FALSE(flat->isCreated());
    EXPECT_TRUE(flat->isMapped());
    showAll(shell);
    paint();
    // Shifted by flat's place in the shell: 10 + 1 = 11 and 20 + 2 = 22, the size unchanged.
    flat->update(1, 2, 3, 4);
    EXPECT_EQ(paint(), (Exposures{{"shell", {11, 22, 3, 4}}}));
}

// ---------------------------------------------------------------------------------------------
// Destruction

TEST_F(WindowTree, DestroyingASubtreeFreesItsLayerWindowsAndDeletionClearsReferences) {
    auto* shell = new Box(app, nullptr, "shell", log, 0, 0, 60, 60);
    auto* inner = new Box(shell, "inner", log, 0, 0, 30, 30);
    auto* leaf = new TestWindow(inner, "leaf", log, 0, 0, 10, 10);
    auto* other = new Box(app, nullptr, "other", log, 0, 0, 5, 5);
    app->create();
    showAll(shell);
    paint();
    inner->destroy();
    EXPECT_FALSE(inner->isCreated());
    EXPECT_FALSE(leaf->isCreated());
    EXPECT_EQ(shell->getGrWindow()->firstChild, nullptr);
    // The area the subtree covered is painted by the shell.
    EXPECT_EQ(paint(), (Exposures{{"shell", {0, 0, 30, 30}}}));

    // leaf is named in these roles after it has been destroyed, so clearing them is the work of
    // deletion. leaf is then deleted through inner, not directly, and so the cursor window has to
    // climb from leaf past inner to shell.
    app->setActiveWindow(leaf);
    app->setMouseGrabWindow(leaf);
    app->setKeyboardGrabWindow(leaf);
    app->setKeyWindow(leaf);
    app->setPointerWindow(leaf);
    app->setCursorWindow(leaf);
    app->setRefresher(leaf);
    delete inner;
    EXPECT_EQ(shell->numChildren(), 0);
    EXPECT_EQ(app->getActiveWindow(), nullptr);
    EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
    EXPECT_EQ(app->getKeyboardGrabWindow(), nullptr);
    EXPECT_EQ(app->getKeyWindow(), nullptr);
    EXPECT_EQ(app->getPointerWindow(), nullptr);
    // The cursor window moves to the parent of the window that went; so does the refresher, and
    // the parent's recalc then hands it to the root, which asks for the update pass.
    EXPECT_EQ(app->getCursorWindow(), shell);
    EXPECT_EQ(app->getRefresher(), root);
    (void)other;
}

TEST_F(WindowTree, AWindowDeletedWhileTheDisplayIsClosedLeavesNothingInTheLayer) {
    auto* shell = new Box(app, nullptr, "shell", log, 0, 0, 60, 60);
    new TestWindow(shell, "leaf", log, 0, 0, 10, 10);
    app->create();
    showAll(shell);
    // Deletion has to take the layer's windows away even with no display open; otherwise the layer
    // would still hold them when it is opened again.
    app->closeDisplay();
    delete shell;
    // Only the desktop is left on the screen.
    GrWindow* desktop = app->getRootMDIClient()->getGrWindow();
    EXPECT_EQ(GrRootWindow()->firstChild, desktop);
    EXPECT_EQ(desktop->next, nullptr);
    ASSERT_TRUE(app->openDisplay());
    EXPECT_EQ(GrWindowAtPoint(5, 5, false), desktop);
}

// ---------------------------------------------------------------------------------------------
// Messages

TEST_F(WindowTree, NotificationsReachTheTargetWithTheWindowsId) {
    auto* shell = new Box(app, nullptr, "shell", log, 0, 0, 60, 60);
    auto* child = new TestWindow(shell, "child", log, 0, 0, 10, 10);
    std::vector<Received> got;
    Recorder target("target", got);
    child->setTarget(&target);
    child->setSelector(9);
    struct Case {
        FXuint type;
        bool enabled;
        long answer; // the target's
        long result; // the window's
        bool forwarded;
    };
    // The result need not be the target's own number: an answer of 5 to SEL_MAP comes back as 1,
    // and SEL_SELECTION_LOST gives 1 though the target answered 0. SEL_CLIPBOARD_REQUEST, in
    // contrast, passes the 0 on. Wheel and key press messages go no further while the window is
    // disabled.
    const Case cases[] = {
        {SEL_CONFIGURE, false, 1, 1, true},
        {SEL_CONFIGURE, false, 0, 0, true},
        {SEL_MAP, false, 5, 1, true},
        {SEL_DRAGGED, false, 1, 1, true},
        {SEL_MOUSEWHEEL, false, 1, 0, false},
        {SEL_MOUSEWHEEL, true, 1, 1, true},
        {SEL_KEYPRESS, false, 1, 0, false},
        {SEL_KEYRELEASE, true, 0, 0, true},
        {SEL_SELECTION_LOST, false, 0, 1, true},
        {SEL_CLIPBOARD_REQUEST, false, 0, 0, true},
        {SEL_UNGRABBED, false, 0, 1, true},
        {SEL_DND_DROP, false, 1, 1, true},
        {SEL_MOTION, true, 1, 0, false},
    };
    for (const Case& c : cases) {
        got.clear();
        if (c.enabled) {
            child->enable();
            child->show();
        } else {
            child->disable();
        }
        target.answer = c.answer;
        EXPECT_EQ(child->handle(nullptr, FXSEL(c.type, 0), nullptr), c.result) << c.type;
        std::vector<Received> expected;
        if (c.forwarded) expected.push_back(Received{"target", c.type, 9});
        EXPECT_EQ(got, expected) << c.type;
    }
}

TEST_F(WindowTree, CommandsShowHideAndDeleteTheWindow) {
    auto* shell = new Box(app, nullptr, "shell", log, 0, 0, 60, 60);
    auto* child = new TestWindow(shell, "child", log, 0, 0, 10, 10);
    auto command = [&](FXuint id, void* data = nullptr) {
        return child->handle(nullptr, FXSEL(SEL_COMMAND, id), data);
    };
    EXPECT_EQ(command(FXWindow::ID_SHOW), 1);
    EXPECT_TRUE(child->shown());
    EXPECT_EQ(command(FXWindow::ID_TOGGLESHOWN), 1);
    EXPECT_FALSE(child->shown());
    EXPECT_EQ(command(FXWindow::ID_TOGGLESHOWN), 1);
    EXPECT_TRUE(child->shown());
    // A shown window learns whether an ancestor is hidden.
    static int some;
    // The data is a yes or no: null means that an ancestor is hidden, a non-null pointer that none
    // is. some is there just for its address.
    command(FXWindow::ID_PARENTSHOWN, nullptr);
    EXPECT_TRUE(child->getFlags() & FLAG_ANCESTORHIDDEN);
    command(FXWindow::ID_PARENTSHOWN, &some);
    EXPECT_FALSE(child->getFlags() & FLAG_ANCESTORHIDDEN);
    EXPECT_EQ(command(FXWindow::ID_HIDE), 1);
    EXPECT_FALSE(child->shown());
    // A hidden window takes no note: the message that set the flag on the shown child leaves it
    // clear here.
    command(FXWindow::ID_PARENTSHOWN, nullptr);
    EXPECT_FALSE(child->getFlags() & FLAG_ANCESTORHIDDEN);
    EXPECT_EQ(command(FXWindow::ID_QUERY_MENU), 0);

    // Asked for its state, the window tells the asker to enable and to show its value.
    std::vector<Received> got;
    Recorder asker("asker", got);
    std::vector<void*> values;
    // The messages that come back carry their value in the data pointer itself, so the pointers
    // are kept: the first belongs to ID_ENABLE, the second to ID_SETVALUE.
    asker.action = [&](FXObject*, FXSelector, void* data) { values.push_back(data); };
    EXPECT_EQ(child->handle(&asker, FXSEL(SEL_UPDATE, FXWindow::ID_TOGGLESHOWN), nullptr), 1);
    EXPECT_EQ(got, (std::vector<Received>{{"asker", SEL_COMMAND, FXWindow::ID_ENABLE},
                                          {"asker", SEL_COMMAND, FXWindow::ID_SETVALUE}}));
    EXPECT_EQ(values[1], nullptr); // hidden: 0

    // The window is deleted while it handles this message, so neither child nor command may be
    // used afterwards.
    EXPECT_EQ(command(FXWindow::ID_DELETE), 1);
    EXPECT_EQ(shell->numChildren(), 0);
}

// ---------------------------------------------------------------------------------------------
// The application's window side

TEST_F(WindowTree, TheRootWindowIsTheScreenAndTheVideoModeIsTheOneOpened) {
    EXPECT_EQ(app->getVideoWidth(), 320u);
    EXPECT_EQ(app->getVideoHeight(), 200u);
    // The mode the framebuffer is in, not the 16 bits per pixel asked for first.
    EXPECT_EQ(app->getVideoDepth(), FXuint(GrColorDepth()));
    EXPECT_EQ(root->getDefaultWidth(), 320);
    EXPECT_EQ(root->getDefaultHeight(), 200);
    EXPECT_TRUE(root->shown());
    EXPECT_TRUE(root->isShell());
    EXPECT_TRUE(root->isModalExempt());
    EXPECT_EQ(root->getLayoutHints(), FXuint(LAYOUT_EXPLICIT));
    EXPECT_EQ(app->getKeyFallbackWindow(), root);
    app->create();
    EXPECT_TRUE(root->isCreated());
    EXPECT_EQ(root->getGrWindow(), GrRootWindow());
    EXPECT_EQ(GrRootWindow()->owner, root);
    EXPECT_EQ(root->getWidth(), 320);
    EXPECT_EQ(root->getHeight(), 200);
    EXPECT_TRUE(app->getDefaultVisual()->isCreated());
    EXPECT_TRUE(app->getMonoVisual()->isCreated());
    // The screen's geometry cannot be changed.
    root->position(5, 5, 10, 10);
    EXPECT_EQ(root->getWidth(), 320);
    root->create();
    app->destroy();
    EXPECT_FALSE(root->isCreated());
    EXPECT_EQ(GrRootWindow()->owner, nullptr);
    EXPECT_FALSE(app->getDefaultVisual()->isCreated());
}

TEST_F(WindowTree, DumpWidgetsListsTheTreeInPreOrder) {
    auto* shell = new Box(app, nullptr, "shell", log, 1, 2, 30, 40);
    auto* child = new TestWindow(shell, "child", log, 3, 4, 5, 6);
    child->setTarget(app);
    child->setSelector(7);
    shell->show();
    testing::internal::CaptureStderr();
    app->handle(nullptr, FXSEL(SEL_COMMAND, FXApp::ID_DUMP), nullptr);
    std::string out = testing::internal::GetCapturedStderr();
    std::vector<std::string> lines;
    // Cuts the text at each newline; text after the last newline would be left out, so the count
    // below also depends on the final line being ended.
    for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(out.substr(at, end - at));
    // The desktop (with its scroll bars and corner) is the root's first child.
    ASSERT_EQ(lines.size(), 9u) << out;
    // The nine are the root, the desktop and its three children, an empty line closing that group,
    // then the shell, its child and another empty line. Searching backwards from position 0 can
    // match only at the start, so these are prefix checks; what follows the bracket is not
    // compared.
    EXPECT_EQ(lines[0].rfind("+FXRootWindow (", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind(" +FXRootMDIClient (", 0), 0u) << lines[1];
    EXPECT_EQ(lines[4].rfind("   -FXScrollCorner (", 0), 0u) << lines[4];
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6].rfind(" +FXWindow (", 0), 0u) << lines[6];
    // Nothing has been created, so the id is a null pointer, which the C library prints as (nil).
    // wk is the key, 2 because the desktop came first.
    EXPECT_NE(lines[6].find("wk=2 id=(nil) x=1 y=2 w=30 h=40"), std::string::npos) << lines[6];
    EXPECT_EQ(lines[7].rfind("   -FXWindow (", 0), 0u) << lines[7];
    EXPECT_NE(lines[7].find("target=FXApp ("), std::string::npos) << lines[7];
    EXPECT_NE(lines[7].find("sel=7 x=3 y=4 w=5 h=6"), std::string::npos) << lines[7];
    EXPECT_EQ(lines[8], "");
}

TEST_F(WindowTree, GeometryKeptInTheRegistryComesBackWithTheNextCreate) {
    temp_dir dir;
    const char* home = getenv("HOME");
    // Copied now because the pointer from getenv may no longer be good after setenv changes the
    // variable; later home serves just to tell whether HOME was set.
    std::string saved_home = home ? home : "";
    // HOME and FXDIR have to point into the temporary directory before init runs, because the
    // registry is there as soon as init returns.
    setenv("HOME", dir.path().c_str(), 1);
    setenv("FXDIR", (dir / "shared").c_str(), 1);
    int argc = 1;
    std::string a0 = "wiper";
    char* argv[] = {a0.data(), nullptr};
    app->init(argc, argv);
    ASSERT_NE(app->getRegistry(), nullptr);
    app->create();
    EXPECT_EQ(root->getVisual()->getMaxColors(), app->getMaxColors());

    auto* first = new Box(app, nullptr, "first", log, 1, 2, 30, 40);
    first->setRegistrySection(u"Editor");
    first->create(); // nothing saved yet: the window keeps its own geometry
    EXPECT_EQ((std::vector<FXint>{first->getX(), first->getY(), first->getWidth(), first->getHeight()}),
              (std::vector<FXint>{1, 2, 30, 40}));
    first->position(5, 6, 70, 80);
    first->show();
    // The geometry is saved by destroy, from what the window has at that moment: 5, 6, 70, 80 and
    // shown.
    first->destroy();
    FXRegistry& reg = *app->getRegistry();
    EXPECT_EQ(reg.readIntEntry(u"Editor", u"X", -1), 5);
    EXPECT_EQ(reg.readIntEntry(u"Editor", u"Height", -1), 80);
    EXPECT_EQ(reg.readIntEntry(u"Editor", u"Shown", -1), 1);

    auto* second = new Box(app, nullptr, "second", log, 0, 0, 10, 10);
    second->setRegistrySection(u"Editor");
    // Reads the section back during create, in place of the 0, 0, 10, 10 the window was built
    // with, and shows the window because Shown was saved as 1. The layer's window gets the same: 5
    // + 70 = 75 and 6 + 80 = 86.
    second->create();
    EXPECT_EQ((std::vector<FXint>{second->getX(), second->getY(), second->getWidth(), second->getHeight()}),
              (std::vector<FXint>{5, 6, 70, 80}));
    EXPECT_TRUE(second->shown());
    GrWindow* g = second->getGrWindow();
    EXPECT_EQ((GrRect{g->x0, g->y0, g->x1, g->y1}), (GrRect{5, 6, 75, 86}));

    // Without a section nothing is written (the registry takes no empty section name at all).
    auto* plain = new Box(app, nullptr, "plain", log, 9, 9, 9, 9);
    plain->create();
    plain->destroy();
    EXPECT_EQ(reg.readIntEntry(u"Editor", u"X", -1), 5);
    delete first;
    app->destroy(); // writes the registry while HOME still points here
    unsetenv("FXDIR");
    if (home)
        setenv("HOME", saved_home.c_str(), 1);
    else
        unsetenv("HOME");
}

// ---------------------------------------------------------------------------------------------
// Resource bases

TEST_F(WindowTree, VisualsAreMarkedCreatedOnlyWithAnOpenDisplayAndKeepAColourLimit) {
    FXVisual visual(app, VISUAL_DEFAULT, 0);
    EXPECT_EQ(visual.getHint(), 1u);
    EXPECT_EQ(visual.getMaxColors(), 1000000u);
    // Pairs of the limit given and the limit kept: 0 and 1 are raised to 2, the lowest limit,
    // while 2 and 125 stay as they are.
    const std::pair<FXuint, FXuint> limits[] = {{0, 2}, {1, 2}, {2, 2}, {125, 125}};
    for (const auto& [given, kept] : limits) {
        visual.setMaxColors(given);
        EXPECT_EQ(visual.getMaxColors(), kept);
    }
    app->closeDisplay();
    // Without a display create leaves the visual unmarked and does not fail, so it can simply be
    // tried again once the display is open.
    visual.create();
    EXPECT_FALSE(visual.isCreated());
    ASSERT_TRUE(app->openDisplay());
    visual.create();
    EXPECT_TRUE(visual.isCreated());
    // The limit may change until create. The attempt runs in a child process, so this visual stays
    // created and can be destroyed next.
    EXPECT_DEATH(visual.setMaxColors(5), "FXVisual::setMaxColors: visual already initialized");
    visual.destroy();
    EXPECT_FALSE(visual.isCreated());
}

TEST_F(WindowTreeDeathTest, AVisualCannotChangeOnceTheWindowIsCreated) {
    auto* shell = new Box(app, nullptr, "shell", log, 0, 0, 10, 10);
    // A null visual is refused even before create, when a change would still be allowed.
    EXPECT_DEATH(shell->setVisual(nullptr), "FXWindow::setVisual: NULL visual");
    app->create();
    EXPECT_DEATH(shell->setVisual(app->getMonoVisual()), "visual should be set before calling create");
}
