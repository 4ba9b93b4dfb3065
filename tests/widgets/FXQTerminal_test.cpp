// The light-weight items: when position lays out, hit tests through nesting and overlap, the
// change mark travelling up to the window, drawing with the first child on top and the background
// only where no child lies, the directional rating, and contents wider than the toolkit's 16-bit
// rectangles.
#include "tests/toolkit/controls_fixture.h"

#include "toolkit/FXDCWindow.h"
#include "widgets/FXQContainerWindow.h"

#include <map>
#include <string>
#include <vector>

namespace {

// Every Window below takes this as its background, so a pixel that reads back as BACK was filled
// by the window and by no Tile.
constexpr FXColor BACK = FXRGB(255, 255, 255);

// A leaf of one solid colour that counts its layouts and draws, and may lay itself out cleanly.
class Tile : public FXQTerminal {
public:
    // The base constructor hangs the item into p, and the order of construction becomes the child
    // order. That order decides both who is hit and who lies on top, so moving a "new Tile" line
    // in a test changes what the test expects.
    Tile(FXQContainer* p, std::string n, FXColor c = FXRGB(255, 0, 0), bool clean = false)
        : FXQTerminal(p), name(std::move(n)), colour(c), cleansOnLayout(clean) {}
    void layout() override {
        ++layouts;
        // Without this the item stays dirty after its layout, and the next position() lays it out
        // again even with unchanged values. Both behaviours are wanted, hence the switch.
        if (cleansOnLayout) flags &= ~ITEM_DIRTY;
    }
    // The area arrives in the item's own coordinates, with the origin of the DC already moved to
    // the item: a tile at 20,20 is handed 0,0,30,30 and its fill still lands at 20,20. Filling
    // exactly the given area makes the pixels show what the caller asked for, and lastArea keeps
    // it for comparison.
    void draw(FXDC& dc, const FXRectangle& area) override {
        ++draws;
        lastArea = area;
        dc.setForeground(colour);
        dc.fillRectangle(area.x, area.y, area.w, area.h);
    }
    std::string name;
    FXColor colour;
    bool cleansOnLayout;
    int layouts = 0;
    int draws = 0;
    FXRectangle lastArea;
};

// A window whose content is as large as the test says, so that it can scroll.
class Window : public FXQContainerWindow {
public:
    Window(FXComposite* p, FXint cw, FXint ch) : FXQContainerWindow(p, 0), cw(cw), ch(ch) { setBackColor(BACK); }
    FXint getContentWidth() override { return cw; }
    FXint getContentHeight() override { return ch; }
    // The content size in pixels, apart from the window's own size. What exceeds the window is the
    // way it can scroll: a content 400 wide in a window 120 wide scrolls from 0 down to -280.
    FXint cw, ch;
};

class ItemFrameworkTest : public ControlsTest {
protected:
    // 32 bits a pixel: colours read back exactly.
    void SetUp() override { open(32); }
    // The window is 120 by 80 whatever the content, so the default 100 by 60 fits without
    // scrolling. It must be mapped before a test paints it and reads pixels back. The shell is its
    // parent, and no test deletes it.
    Window* window(FXint cw = 100, FXint ch = 60) {
        auto* w = new Window(shell, cw, ch);
        place(w, 0, 0, 120, 80);
        updatePass(); // maps it
        return w;
    }
    // Paints the whole window into its own pixels and reads one back.
    static void paint(FXQContainerWindow* w) {
        // The DC lives only as long as this call, so the drawing is finished before pixel() opens
        // a DC of its own on the same window.
        FXDCWindow dc(w);
        w->paint(dc, FXRectangle(0, 0, w->getWidth(), w->getHeight()));
    }
    static FXColor pixel(FXWindow* w, FXint x, FXint y) {
        FXDCWindow dc(w);
        // The top byte is forced to opaque so that the comparison with FXRGB values rests on red,
        // green and blue alone.
        return dc.readPixel(x, y) | 0xff000000;
    }
    // Gives "-" for no item and "container" for whatever is not a Tile, so nested containers
    // cannot be told apart by this name. The root's bare background counts as no item: a point
    // between its children is expected to give "-".
    static std::string nameOf(FXQTerminal* item) {
        if (!item) return "-";
        if (auto* t = dynamic_cast<Tile*>(item)) return t->name;
        return "container";
    }
};

TEST_F(ItemFrameworkTest, PositionLaysOutOnlyWhenSizedOrDirty) {
    struct Case {
        const char* what;
        bool clean;   // the item's layout clears the dirty mark
        bool settle;  // a first placement before the call under test
        FXint x, y, w, h;
        int layouts;  // layouts of the call under test
    } cases[] = {
        {"dirty item, first placement", true, false, 0, 0, 10, 10, 1},
        {"clean item, same values: nothing", true, true, 0, 0, 10, 10, 0},
        {"clean item, moved only: position stored, no layout", true, true, 5, 7, 10, 10, 0},
        {"clean item, resized: layout", true, true, 0, 0, 11, 10, 1},
        {"clean item, new height: layout", true, true, 0, 0, 10, 3, 1},
        {"item that stays dirty, same values: layout again", false, true, 0, 0, 10, 10, 1},
        {"item that stays dirty, moved: layout again", false, true, 3, 0, 10, 10, 1},
    };
    Window* w = window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* t = new Tile(w->getRootContainer(), "t", FXRGB(255, 0, 0), c.clean);
        // The settling call uses the same 0,0,10,10 as the "same values" cases, so the call under
        // test differs from it only in what the case names.
        if (c.settle) t->position(0, 0, 10, 10);
        // Taken after the settling call, so that its layout is not counted: an item that stays
        // dirty has one layout here and two after the call under test, which gives 1.
        const int before = t->layouts;
        t->position(c.x, c.y, c.w, c.h);
        EXPECT_EQ(t->layouts - before, c.layouts);
        EXPECT_EQ(t->getX(), c.x);
        EXPECT_EQ(t->getY(), c.y);
        EXPECT_EQ(t->getWidth(), c.w);
        EXPECT_EQ(t->getHeight(), c.h);
        EXPECT_EQ(t->isDirty(), !c.clean);
        delete t;
    }
    EXPECT_EQ(w->getRootContainer()->getNumChildren(), 0u) << "deleted items leave their parent";
}

// The right and bottom edges lie outside an item. A covers 0 to 49 and B 25 to 74 both ways, so
// 49,49 lies in both and goes to A, the earlier child, while 50,49 is already B's alone. D's place
// counts from its box: 80 + 5 makes it start at 85 and end before 95, so 95,15 falls back to the
// box.
TEST_F(ItemFrameworkTest, HitsFindTheFirstChildInListOrderAndTheDeepestItem) {
    Window* w = window(400, 60);
    FXQContainer* root = w->getRootContainer();
    (new Tile(root, "A"))->position(0, 0, 50, 50);
    (new Tile(root, "B"))->position(25, 25, 50, 50);
    auto* box = new FXQContainer(root);
    box->position(80, 0, 40, 40);
    (new Tile(box, "D"))->position(5, 5, 10, 10);
    (new Tile(root, "far"))->position(300, 0, 20, 20);
    struct Case {
        FXint x, y;
        FXint scroll;
        const char* expected;
    } cases[] = {
        {10, 10, 0, "A"},   {30, 30, 0, "A"},         {60, 60, 0, "B"},   {49, 49, 0, "A"},
        {50, 49, 0, "B"},   {80, 10, 0, "container"}, {86, 6, 0, "D"},    {85, 5, 0, "D"},
        {95, 15, 0, "container"}, {100, 60, 0, "-"},  {79, 0, 0, "-"},    {119, 0, 0, "container"},
        // Scrolled to the end, 280 to the left: viewport x 25 is content x 305.
        {25, 5, -280, "far"}, {15, 5, -280, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " scrolled " + std::to_string(c.scroll));
        w->setPosition(c.scroll, 0);
        // A scroll offset cut to a smaller range would make the hit below test another point, so
        // the offset is checked first.
        ASSERT_EQ(w->getScrollX(), c.scroll);
        EXPECT_EQ(nameOf(w->getItemAt(c.x, c.y)), c.expected);
    }
}

TEST_F(ItemFrameworkTest, RecalcOfADeeplyNestedItemReachesTheWindow) {
    Window* w = window();
    FXQContainer* level = w->getRootContainer();
    for (int i = 0; i < 6; ++i) level = new FXQContainer(level);
    auto* leaf = new Tile(level, "leaf");
    // The layout has to clear the window's mark first. Otherwise the mark found after recalc()
    // could be left over from building the tree and would prove nothing.
    w->layout();
    ASSERT_FALSE(w->getFlags() & FLAG_DIRTY);
    leaf->recalc();
    EXPECT_TRUE(w->getFlags() & FLAG_DIRTY);
    EXPECT_TRUE(leaf->isDirty());
    // Climbs from the innermost container through all six levels to the root, whose missing parent
    // ends the loop.
    for (FXQContainer* c = level; c; c = c->getParent()) EXPECT_TRUE(c->isDirty());
}

// A covers 10 to 39 and B 20 to 49 both ways, so 25,25 and 39,39 show A's red and 40,25, one past
// A's edge, shows B's blue. D starts at 60 + 10 across, so 75,15 is green, while 62,2 lies in the
// box but on no tile and shows the window's background.
TEST_F(ItemFrameworkTest, TheFirstChildIsDrawnOnTopAndTheBackgroundOnlyWhereNoChildLies) {
    Window* w = window();
    FXQContainer* root = w->getRootContainer();
    auto* a = new Tile(root, "A", FXRGB(255, 0, 0));
    a->position(10, 10, 30, 30);
    auto* b = new Tile(root, "B", FXRGB(0, 0, 255));
    b->position(20, 20, 30, 30);
    auto* box = new FXQContainer(root);
    box->position(60, 0, 40, 40);
    auto* d = new Tile(box, "D", FXRGB(0, 255, 0));
    d->position(10, 10, 10, 10);
    paint(w);
    struct Case {
        FXint x, y;
        FXColor colour;
    } cases[] = {
        {15, 15, FXRGB(255, 0, 0)}, {25, 25, FXRGB(255, 0, 0)}, {39, 39, FXRGB(255, 0, 0)},
        {45, 45, FXRGB(0, 0, 255)}, {40, 25, FXRGB(0, 0, 255)}, {5, 5, BACK},
        {75, 15, FXRGB(0, 255, 0)}, {62, 2, BACK},             {55, 55, BACK},
    };
    for (const Case& c : cases) EXPECT_EQ(pixel(w, c.x, c.y), c.colour) << c.x << "," << c.y;
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 1);
    EXPECT_EQ(b->lastArea, FXRectangle(0, 0, 30, 30)) << "the covered child gets its whole area, clipped";
}

TEST_F(ItemFrameworkTest, OnlyChildrenInTheExposedAreaAreDrawnAndAnEmptyClipDrawsNone) {
    Window* w = window();
    auto* a = new Tile(w->getRootContainer(), "A");
    a->position(0, 0, 20, 20);
    auto* b = new Tile(w->getRootContainer(), "B");
    b->position(50, 0, 20, 20);
    {
        FXDCWindow dc(w);
        // The exposed part runs from x 40 to 79. A ends before 20 and is skipped; B, from 50 to
        // 69, lies wholly inside and gets its full area.
        w->paint(dc, FXRectangle(40, 0, 40, 40));
    }
    EXPECT_EQ(a->draws, 0);
    EXPECT_EQ(b->draws, 1);
    EXPECT_EQ(b->lastArea, FXRectangle(0, 0, 20, 20));
    {
        FXDCWindow dc(w);
        dc.setForeground(FXRGB(1, 2, 3));
        dc.fillRectangle(0, 0, 120, 80);
        // Set after the fill, which needs the whole window, and dropped with this DC at the end of
        // the block. The counts below stay at 0 and 1 because the second paint adds no draw.
        dc.setClipRectangle(0, 0, 0, 0);
        w->paint(dc, FXRectangle(0, 0, 120, 80));
    }
    EXPECT_EQ(a->draws, 0);
    EXPECT_EQ(b->draws, 1);
    EXPECT_EQ(pixel(w, 100, 70), FXRGB(1, 2, 3) | 0xff000000) << "nothing visible was filled";
}

// 50000 does not fit a signed 16-bit coordinate and would wrap to -15536, so places in the content
// have to be reckoned in full integers. Scrolled by -49990 the tile stands at viewport x 10 to 33:
// 15 is content 50005 and hits it, 5 is content 49995 and hits only the line.
TEST_F(ItemFrameworkTest, ContentsBeyondTheSixteenBitRangeHitAndDraw) {
    // A line of thousands of minimum-width tiles reaches far past 32767 pixels.
    Window* w = window(60000, 60);
    auto* line = new FXQContainer(w->getRootContainer());
    line->position(0, 0, 60000, 40);
    auto* far = new Tile(line, "far", FXRGB(0, 0, 255));
    far->position(50000, 0, 24, 40);
    w->setPosition(-49990, 0);
    ASSERT_EQ(w->getScrollX(), -49990);
    EXPECT_EQ(nameOf(w->getItemAt(15, 5)), "far");
    EXPECT_EQ(nameOf(w->getItemAt(5, 5)), "container") << "the line, outside its tiles";
    paint(w);
    EXPECT_EQ(pixel(w, 12, 20), FXRGB(0, 0, 255));
    EXPECT_EQ(pixel(w, 5, 20), BACK);
    EXPECT_EQ(pixel(w, 40, 50), BACK);
    // Starts in the tile's own coordinates. Only the sum 50000 - 49990 = 10 fits the rectangle
    // again, not the steps on the way.
    FXRectangle r(0, 0, 24, 40);
    far->translateToView(r);
    EXPECT_EQ(r, FXRectangle(10, 0, 24, 40));
}

// Turning lets one rule for "above" serve all directions. Direction 0 swaps the axes, so what lay
// to the left lies above. Direction 1 swaps and mirrors: the right edge 10 + 30 becomes the top,
// -40. Direction 3 only mirrors: the bottom edge 20 + 40 becomes -60. Direction 2 is upwards
// already, and 7 shows that another value leaves the rectangle unturned as well.
TEST_F(ItemFrameworkTest, OrientRectangleTurnsEachDirectionUpwards) {
    Window* w = window();
    auto* t = new Tile(w->getRootContainer(), "t");
    t->position(10, 20, 30, 40);
    struct Case {
        FXint direction;
        FXRectangle expected;
    } cases[] = {
        {0, FXRectangle(20, 10, 40, 30)},
        {1, FXRectangle(20, -40, 40, 30)},
        {2, FXRectangle(10, 20, 30, 40)},
        {3, FXRectangle(10, -60, 30, 40)},
        {7, FXRectangle(10, 20, 30, 40)},
    };
    for (const Case& c : cases) {
        // Made afresh for each case, because orientRectangle() changes it in place.
        FXRectangle r(0, 0, 30, 40);
        t->orientRectangle(r, c.direction);
        EXPECT_EQ(r, c.expected) << "direction " << c.direction;
    }
}

// Distance is measured from a candidate's bottom to the reference's top: "near" ends at 180 and is
// 20 away, "far" ends at 120 and is 80 away. In the relaxed mode the sideways offset is weighed in
// too, so the last "aside", only 20 away in height but well to the right, loses to "above" at 80.
TEST_F(ItemFrameworkTest, RatingKeepsTheNearestThenTheLeftmostThenTheFirst) {
    Window* w = window(400, 400);
    FXQContainer* root = w->getRootContainer();
    // The reference lies at x 100..140, y 200..220; candidates above it (direction up).
    struct Candidate {
        const char* name;
        FXint x, y, wd, ht;
    };
    struct Case {
        const char* what;
        FXint mode;
        std::vector<Candidate> candidates;
        const char* best;
    } cases[] = {
        {"the nearer wins", 0, {{"far", 100, 100, 40, 20}, {"near", 100, 160, 40, 20}}, "near"},
        {"equal distance: the smaller left edge", 0, {{"right", 120, 160, 40, 20}, {"left", 90, 160, 40, 20}}, "left"},
        {"equal distance and edge: the first rated", 0, {{"first", 100, 160, 40, 20}, {"second", 100, 160, 40, 20}},
         "first"},
        {"strict: no overlap, no candidate", 0, {{"aside", 200, 160, 40, 20}}, "-"},
        {"strict: level items are no candidates", 0, {{"level", 100, 205, 40, 10}}, "-"},
        {"relaxed: aside counts, by distance plus offset", 2, {{"aside", 150, 170, 40, 20}, {"above", 100, 100, 40, 20}},
         "aside"},
        {"relaxed: the offset can make the one above win", 2,
         {{"aside", 200, 160, 40, 20}, {"above", 100, 100, 40, 20}}, "above"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Tile*> tiles;
        for (const Candidate& k : c.candidates) {
            tiles.push_back(new Tile(root, k.name));
            tiles.back()->position(k.x, k.y, k.wd, k.ht);
        }
        // The state carries the best candidate from one call to the next, so each case needs a new
        // one. rateNeighbour() returns true when the item takes the lead, which makes the last
        // name stored the winner.
        NavigationState s;
        s.refLeft = 100;
        s.refRight = 140;
        s.refTop = 200;
        s.refBottom = 220;
        std::string best = "-";
        for (Tile* t : tiles)
            if (t->rateNeighbour(s, 2, c.mode)) best = t->name;
        EXPECT_EQ(best, c.best);
        for (Tile* t : tiles) delete t;
    }
}

// Mode 1 gathers limits and accepts no candidate, so each call returns false. The limits are the
// edges facing the reference: the left item ends at 40 + 30 = 70 and the right one starts at 180.
// The item above, at y 100 to 119, shares no height with the reference and leaves them alone.
TEST_F(ItemFrameworkTest, RowLimitsGatherFromLevelItemsOnly) {
    Window* w = window(400, 400);
    FXQContainer* root = w->getRootContainer();
    auto* left = new Tile(root, "left");
    left->position(40, 200, 30, 20);
    auto* right = new Tile(root, "right");
    right->position(180, 205, 30, 10);
    auto* above = new Tile(root, "above");
    above->position(0, 100, 30, 20);
    NavigationState s;
    s.refLeft = 100;
    s.refRight = 140;
    s.refTop = 200;
    s.refBottom = 220;
    for (Tile* t : {left, right, above}) EXPECT_FALSE(t->rateNeighbour(s, 2, 1));
    EXPECT_EQ(s.rowLeft, 70);
    EXPECT_EQ(s.rowRight, 180);
    // The largest FXint stands for no candidate yet, so a first real distance is always smaller;
    // gathering must not touch it.
    EXPECT_EQ(s.bestDistance, 2147483647);
}

} // namespace
