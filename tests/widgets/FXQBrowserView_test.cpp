// The browser view over a small tree document: building groups and items from the folder,
// rebuilding on the document's notices and following its current item, clicks in every mode,
// the keyboard helpers, iteration across groups, scrolling an item into view, sorting and the
// context menu.
#include "tests/toolkit/controls_fixture.h"
#include "tests/widgets/tree_document.h"

#include "toolkit/FXMenuPane.h"
#include "widgets/FXQBrowserView.h"

#include <string>
#include <vector>

namespace {

// Yields null both for a null view item and for one whose browser item is not a TreeItem, so
// name_of can treat the two cases alike.
const TreeItem* tree_item(const FXQBrowserViewItem* item) {
    return item ? dynamic_cast<const TreeItem*>(item->getBrowserItem()) : nullptr;
}

// Returns "-" when there is no TreeItem to name. The test tables rely on this: dereferencing an
// iterator at its end and naming the result also gives "-", so "nothing found" can be written as
// an ordinary expected name.
std::string name_of(const FXQBrowserViewItem* item) {
    const TreeItem* t = tree_item(item);
    return t ? t->name : "-";
}

// Items grouped by the first letter of their names; a group is a row 10 high, its items 20 wide.
class RowView : public FXQBrowserView {
public:
    RowView(FXComposite* p, FXQBrowser* doc, FXuint opts) : FXQBrowserView(p, doc, opts) {}
    // The group id is the character code of the first letter, so a1, a2 and a3 share one group and
    // b1 starts another. An empty name or a foreign item type falls into group 0.
    FXint getGroupId(const FXQBrowserItem* item) const override {
        const TreeItem* t = dynamic_cast<const TreeItem*>(item);
        return t && !t->name.empty() ? t->name[0] : 0;
    }
    FXint getContentWidth() override { return contentWidth; }
    // Counts the groups the view has built, so the height follows a rebuild: the groups a and b
    // give 20.
    FXint getContentHeight() override { return FXint(root.getNumChildren()) * 10; }
    // Stacks the groups downwards and fills each from the left. Item positions are relative to
    // their group, which is why x restarts at 0 and y stays 0: b2 sits at 20,0 in the second
    // group, so it covers x 20 to 40 and y 10 to 20 of the content. The pointer coordinates in the
    // tests are worked out from this grid.
    void layout() override {
        FXint y = 0;
        for (FXQTerminal* g : root.getChildren()) {
            g->position(0, y, contentWidth, 10);
            FXint x = 0;
            // The cast is unchecked: it relies on the root's children being containers, here the
            // groups.
            for (FXQTerminal* item : static_cast<FXQContainer*>(g)->getChildren()) {
                item->position(x, 0, 20, 10);
                x += 20;
            }
            y += 10;
        }
        FXQBrowserView::layout();
    }
    FXbool isSorted() const override { return sorted; }
    // With byName off all items compare equal, which lets a test see whether sorting keeps the
    // build order. The last argument is ignored and the result is always ascending, so a
    // descending order has to come from the view that calls this.
    FXint compareItems(const FXQBrowserViewItem* a, const FXQBrowserViewItem* b, FXint) const override {
        if (!byName) return 0;
        // name_of returns temporaries; binding them to const references keeps them alive until the
        // function returns.
        const std::string &x = name_of(a), &y = name_of(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Puts the higher group id first, the reverse of compareItems: group b comes before group a.
    // An expected order thus shows whether the groups were sorted by this function or by their
    // items.
    FXint compareGroups(const FXQBrowserViewGroup* a, const FXQBrowserViewGroup* b) const override {
        if (!byName) return 0;
        return a->getGroupId() < b->getGroupId() ? 1 : a->getGroupId() > b->getGroupId() ? -1 : 0;
    }
    // Reads back the built tree, not the document: one string per group, with the item names
    // separated by spaces. A test compares it to see grouping and order at once.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (FXQTerminal* g : root.getChildren()) {
            std::string row;
            for (FXQTerminal* item : static_cast<FXQContainer*>(g)->getChildren())
                row += (row.empty() ? "" : " ") + name_of(dynamic_cast<FXQBrowserViewItem*>(item));
            out.push_back(row);
        }
        return out;
    }
    // Public so that a test can widen the content beyond the view; a recalc and an update pass
    // must follow for the new width to take effect.
    FXint contentWidth = 100;
    bool sorted = false;
    // Switches both comparisons from "all equal" to ordering by name and group id.
    bool byName = false;
};

// Gives each test its own document and builds views on request. The document outlives the views
// within a test, so tests that loop over cases delete the view and then reset what they changed in
// the document, or the next case would start from leftovers.
class BrowserViewTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // Maps folder names to their children. Views start at "root", which yields a row of three
        // and a row of two; "box" is both an item of "top" and a folder itself, which the tests
        // for opening and showing folders need.
        doc = new TreeDocument({{"root", {"a1", "a2", "a3", "b1", "b2"}},
                                {"box", {"x1", "x2"}},
                                {"top", {"box", "c1"}},
                                {"empty", {}}});
    }
    void TearDown() override {
        // The base fixture is torn down first, so the document still exists during that step;
        // views hold a pointer to it and deregister from it when destroyed.
        ControlsTest::TearDown();
        delete doc;
    }
    // Returns a view that is already filled: the update pass builds the groups, so callers can
    // look at rows or click at once. Options that affect the build must be passed in here, and
    // document state that should shape the first build must be set before the call.
    RowView* view(FXuint opts = 0) {
        auto* v = new RowView(shell, doc, opts);
        v->setTarget(&target);
        // Differs from the id 3 the click test gives the document, so a message from the view can
        // be told by its id.
        v->setSelector(7);
        place(v, 0, 0, 100, 60);
        updatePass();
        return v;
    }
    // Clicks the item's middle.
    long click(RowView* v, const std::string& name, FXint count = 1, FXuint state = 0) {
        for (FXQBrowserView::Iterator it = v->begin(); !it.end; ++it) {
            if (name_of(*it) != name) continue;
            // Converts the item's origin to view coordinates; adding 10 and 5 reaches the middle
            // of a 20x10 item. For b1, first in the second row, the press lands at 10,15.
            FXlong dx = 0, dy = 0;
            (*it)->offsetToView(dx, dy);
            return pressAt(v, FXint(dx) + 10, FXint(dy) + 5, count, state);
        }
        // A fatal assertion cannot be used in a function that returns a value, so this records the
        // failure and lets the test go on with 0.
        ADD_FAILURE() << "no item " << name;
        return 0;
    }
    // Hands the press straight to the view's handler and returns its answer, which tells whether
    // the click was handled. The event is reset first so that no field of an earlier one carries
    // over.
    long pressAt(RowView* v, FXint x, FXint y, FXint count = 1, FXuint state = 0) {
        event = FXEvent{};
        event.type = SEL_LEFTBUTTONPRESS;
        event.win_x = x;
        event.win_y = y;
        event.click_count = count;
        event.state = state;
        return v->handle(app, FXSEL(SEL_LEFTBUTTONPRESS, 0), &event);
    }
    std::vector<FXuint> targetTypes() const {
        std::vector<FXuint> types;
        for (const ControlTarget::Message& m : target.got) types.push_back(m.type);
        return types;
    }
    // Makes the named item the view's current one.
    void makeCurrent(RowView* v, const std::string& name) {
        // Serves as a search key: the view is asked for its own item that matches the document's
        // item of that name.
        TreeItem i = doc->item(name);
        FXQBrowserView::Iterator it = v->findItem(&i);
        // Leaves this helper only; the calling test continues after the failure.
        ASSERT_FALSE(it.end) << name;
        v->setCurrentItem(*it);
    }

    TreeDocument* doc = nullptr;
    ControlTarget target;
};

TEST_F(BrowserViewTest, CreateRegistersWithTheDocumentAndDestroyLeavesIt) {
    RowView* v = view();
    EXPECT_TRUE(doc->hasView(v));
    v->destroy();
    EXPECT_FALSE(doc->hasView(v));
}

TEST_F(BrowserViewTest, TheFirstUpdateBuildsGroupsFromTheFolderAndMakesTheFirstItemCurrent) {
    RowView* v = view();
    EXPECT_EQ(v->rows(), (std::vector<std::string>{"a1 a2 a3", "b1 b2"}));
    EXPECT_EQ(v->countItems(), 5u);
    EXPECT_EQ(name_of(v->getCurrentItem()), "a1");
    // The document's iterator count serves as a rebuild counter: a rebuild raises it by one, so an
    // unchanged count proves that the folder was not read again.
    const int iterators = doc->iterators;
    updatePass();
    EXPECT_EQ(doc->iterators, iterators) << "no notice, no rebuild";
}

// Sends one notice mask per case and checks two things separately: whether the view rebuilt and
// which item is current. Mask 0x21 joins 0x01 and 0x20: with the document's current item at b2,
// 0x01 alone resets the view to a1, while 0x21 rebuilds and then moves to b2.
TEST_F(BrowserViewTest, RebuildsAndTheCurrentItemFollowTheNotices) {
    struct Case {
        const char* what;
        FXuint mask;
        const char* documentCurrent;
        bool rebuilt;
        const char* viewCurrent;
    } cases[] = {
        {"items changed: rebuilt, the first item current", 0x01, "b2", true, "a1"},
        {"enabled states changed: rebuilt", 0x10, "b2", true, "a1"},
        {"items and current together: the document's current wins", 0x21, "b2", true, "b2"},
        {"current only: no rebuild, follows", 0x20, "b1", false, "b1"},
        {"current not shown: none", 0x20, "box", false, "-"},
        {"checks only: nothing", 0x80, "b2", false, "a1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RowView* v = view();
        ASSERT_EQ(name_of(v->getCurrentItem()), "a1");
        TreeItem current = doc->item(c.documentCurrent);
        // Set silently, so the mask sent below is the only notice the view gets. Otherwise the
        // checks-only case could not expect the view to stay on a1.
        doc->setCurrentItem(&current, FALSE);
        // Taken after the view's first build, which must not count as a rebuild.
        const int iterators = doc->iterators;
        doc->changed(c.mask);
        updatePass();
        EXPECT_EQ(doc->iterators - iterators, c.rebuilt ? 1 : 0);
        EXPECT_EQ(name_of(v->getCurrentItem()), c.viewCurrent);
        delete v;
        // The next view is expected to start on a1, so the document must not keep a current item
        // from this case.
        doc->setCurrentItem(nullptr, FALSE);
    }
}

// With this option the view lists the children of the document's current item. Making "box"
// current gives one group, x; "top" then gives two, since box and c1 start with different letters.
TEST_F(BrowserViewTest, ShowingTheCurrentItemRebuildsAroundTheNewCurrentItem) {
    RowView* v = view(BROWSERVIEW_SHOWCURRENT);
    TreeItem box = doc->item("box");
    doc->setCurrentItem(&box, TRUE);
    updatePass();
    EXPECT_EQ(v->rows(), (std::vector<std::string>{"x1 x2"}));
    TreeItem top = doc->item("top");
    doc->setCurrentItem(&top, TRUE);
    updatePass();
    EXPECT_EQ(v->rows(), (std::vector<std::string>{"box", "c1"}));
}

TEST_F(BrowserViewTest, ClicksSelectToggleOrGoToTheTarget) {
    struct Case {
        const char* what;
        FXuint opts;
        FXuint mode;
        bool targetTakesClicks;
        FXint count;
        const char* where;   // an item, or "-" for empty space
        long answer;
        const char* current; // the document's afterwards
        bool checked;
        std::vector<FXuint> fromView; // what the view told its target
        bool documentTold;           // whether the document told its target anything
    } cases[] = {
        {"plain click selects", 0, FXQBrowser::SELECT_SINGLE, false, 1, "b1", 1, "b1", false, {SEL_CLICKED}, true},
        {"check mode: toggles and selects", 0, FXQBrowser::SELECT_SINGLE | FXQBrowser::SELECT_CHECKS, false, 1, "b1", 1,
         "b1", true, {SEL_CLICKED}, true},
        {"the target handled the click: nothing else", 0, FXQBrowser::SELECT_CHECKS, true, 1, "b1", 1, "-", false,
         {SEL_CLICKED}, false},
        {"double click: only the target hears, and answers", 0, FXQBrowser::SELECT_CHECKS, false, 2, "b1", 0, "-",
         false, {SEL_DOUBLECLICKED}, false},
        {"browse only: no selection", BROWSERVIEW_BROWSEONLY, FXQBrowser::SELECT_SINGLE, false, 1, "b1", 1, "-", false,
         {}, false},
        {"empty space: nothing", 0, FXQBrowser::SELECT_SINGLE, false, 1, "-", 1, "-", false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->setSelectMode(c.mode);
        // One target listens to both the document and the view; the loop below separates their
        // messages by sender.
        doc->setTarget(&target, 3);
        RowView* v = view(c.opts);
        // Drops whatever arrived while the view was being built, so that only the click's messages
        // are examined.
        target.got.clear();
        target.takes = c.targetTakesClicks ? std::vector<FXuint>{SEL_CLICKED} : std::vector<FXuint>{};
        // The two rows end at y 20, so 90,55 is inside the 100x60 view but on no item.
        const long answer = std::string(c.where) == "-" ? pressAt(v, 90, 55) : click(v, c.where, c.count);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(doc->current(), c.current);
        EXPECT_EQ(doc->checked("b1"), c.checked);
        std::vector<FXuint> fromView;
        bool documentTold = false;
        for (const ControlTarget::Message& m : target.got) {
            if (m.sender == v) {
                fromView.push_back(m.type);
                EXPECT_EQ(m.id, 7u) << "the view's own id";
                // The message data carries the clicked view item as a pointer; its name shows that
                // the right item was reported.
                EXPECT_EQ(name_of(reinterpret_cast<FXQBrowserViewItem*>(m.data)), c.where);
            } else if (m.sender == doc) {
                documentTold = true;
            }
        }
        EXPECT_EQ(fromView, c.fromView);
        EXPECT_EQ(documentTold, c.documentTold);
        delete v;
        // Needed because the case with checks leaves b1 current and checked, while the next one
        // expects no current item and b1 unchecked.
        doc->setCurrentItem(nullptr, FALSE);
        doc->getChecked().clear(FALSE);
        doc->setTarget(nullptr, 0);
    }
}

TEST_F(BrowserViewTest, ADisabledViewSelectsNothing) {
    RowView* v = view();
    v->disable();
    click(v, "b1");
    EXPECT_EQ(doc->current(), "-");
}

// The ends behave differently: going forward from the last enabled item gives the end iterator,
// named "-", but going back from a1 stays on a1, even if a1 is disabled. Without a current item,
// forward starts at the first item and back at the last.
TEST_F(BrowserViewTest, KeyboardHelpersSkipDisabledItemsAndStopAtTheEnds) {
    struct Case {
        const char* what;
        const char* from; // "-" for no current item
        std::vector<const char*> disabled;
        const char* next;
        const char* previous;
    } cases[] = {
        {"no current item", "-", {}, "a1", "b2"},
        {"into the next group", "a3", {}, "b1", "a2"},
        {"back into the previous group", "b1", {}, "b2", "a3"},
        {"from the last item", "b2", {}, "-", "b1"},
        {"from the first item", "a1", {}, "a2", "a1"},
        {"disabled skipped", "a3", {"b1", "a2"}, "b2", "a1"},
        {"disabled first item is still where going back stops", "a2", {"a1"}, "a3", "a1"},
        {"disabled last items: nowhere forward", "a3", {"b1", "b2"}, "-", "a2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RowView* v = view();
        // Disabled after the view was built and with no update pass in between, so the helpers
        // must see the change without waiting for one.
        for (const char* d : c.disabled) doc->disable(d);
        if (std::string(c.from) == "-")
            v->setCurrentItem(nullptr);
        else
            makeCurrent(v, c.from);
        EXPECT_EQ(name_of(*v->nextEnabledItem()), c.next);
        // Starts from the same item as the call before it, so nextEnabledItem must not move the
        // current item.
        EXPECT_EQ(name_of(*v->previousEnabledItem()), c.previous);
        delete v;
        doc->getDisabled().clear(FALSE);
    }
}

// On this grid 0 goes left, 1 right, 2 up and 3 down. Unlike the keyboard helpers, the search does
// not run on into another row: right of a3 and left of b1 there is nothing. Below a3 there is
// nothing either, as the second row ends at x 40 where a3 begins.
TEST_F(BrowserViewTest, DirectionsFindTheNeighbourOrNothing) {
    struct Case {
        const char* from;
        FXint direction;
        const char* found;
    } cases[] = {
        {"a2", 3, "b2"}, {"b2", 2, "a2"}, {"a1", 2, "-"}, {"a3", 1, "-"}, {"a2", 1, "a3"},
        {"a2", 0, "a1"}, {"b1", 1, "b2"}, {"a3", 3, "-"}, {"b1", 0, "-"}, {"b2", 3, "-"},
    };
    RowView* v = view();
    for (const Case& c : cases) {
        makeCurrent(v, c.from);
        EXPECT_EQ(name_of(*v->findItemInDirection(c.direction)), c.found) << c.from << " direction " << c.direction;
    }
    v->setCurrentItem(nullptr);
    EXPECT_EQ(name_of(*v->findItemInDirection(3)), "a1") << "without a current item: the first";
}

TEST_F(BrowserViewTest, AnEmptyFolderGivesNoGroupsAndNothingToGoTo) {
    TreeItem empty = doc->item("empty");
    doc->setRoot(&empty, FALSE);
    RowView* v = view();
    EXPECT_EQ(v->getRootContainer()->getNumChildren(), 0u);
    EXPECT_TRUE(v->begin().end);
    EXPECT_TRUE(v->nextEnabledItem().end);
    EXPECT_TRUE(v->previousEnabledItem().end);
    EXPECT_TRUE(v->findItemInDirection(1).end);
    EXPECT_EQ(v->getCurrentItem(), nullptr);
    // A press that hits no item is still answered with 1, though the document's current item stays
    // unset.
    EXPECT_EQ(pressAt(v, 10, 5), 1);
    EXPECT_EQ(doc->current(), "-");
}

TEST_F(BrowserViewTest, IteratorsStepAcrossGroupsBothWays) {
    RowView* v = view();
    std::vector<std::string> forward, backward;
    for (FXQBrowserView::Iterator it = v->begin(); !it.end; ++it) forward.push_back(name_of(*it));
    EXPECT_EQ(forward, (std::vector<std::string>{"a1", "a2", "a3", "b1", "b2"}));
    FXQBrowserView::Iterator it = v->end();
    // Six steps over five items: the first step from the end reaches b2, and the sixth must stay
    // on a1 instead of running off the front.
    for (int i = 0; i < 6; ++i) {
        --it;
        backward.push_back(name_of(*it));
    }
    EXPECT_EQ(backward, (std::vector<std::string>{"b2", "b1", "a3", "a2", "a1", "a1"}));
    EXPECT_TRUE(v->end() == v->end());
    EXPECT_FALSE(v->begin() == v->end());
    TreeItem b1 = doc->item("b1");
    EXPECT_TRUE(v->findItem(&b1) == v->iteratorAt(*v->findItem(&b1)));
    TreeItem none = doc->item("zz");
    EXPECT_TRUE(v->findItem(&none).end);
}

TEST_F(BrowserViewTest, MakeItemVisibleScrollsOnlyWhenNeeded) {
    doc->tree["root"] = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"};
    RowView* v = view();
    // Nine items of 20 make 180, wider than the view. The view was already laid out with the old
    // width, hence the recalc and update pass.
    v->contentWidth = 180;
    v->recalc();
    updatePass();
    ASSERT_EQ(v->getScrollX(), 0);
    // The cases depend on their order, as each starts at the scroll position the last one left.
    // Scrolling right is negative: if 100 is visible, a9 at 160 to 180 needs -80. At that position
    // a8, at 140 to 160, is already in view and nothing moves; a1 then brings it back to 0.
    struct Case {
        const char* item;
        FXint scroll;
    } cases[] = {{"a2", 0}, {"a9", -(180 - v->getVisibleWidth())}, {"a8", -(180 - v->getVisibleWidth())}, {"a1", 0}};
    for (const Case& c : cases) {
        TreeItem i = doc->item(c.item);
        v->makeItemVisible(*v->findItem(&i));
        EXPECT_EQ(v->getScrollX(), c.scroll) << c.item;
    }
}

TEST_F(BrowserViewTest, SortingIsStableAndFollowsTheDirection) {
    doc->tree["root"] = {"b2", "a3", "b1", "a1", "a2"};
    RowView* v = view();
    // Groups appear in the order their first item is met, so b comes first because b2 leads the
    // folder.
    EXPECT_EQ(v->rows(), (std::vector<std::string>{"b2 b1", "a3 a1 a2"}));
    v->sorted = true;
    v->sortItems();
    EXPECT_EQ(v->rows(), (std::vector<std::string>{"b2 b1", "a3 a1 a2"})) << "all equal: build order kept";
    v->byName = true;
    v->sortItems();
    EXPECT_EQ(v->rows(), (std::vector<std::string>{"b1 b2", "a1 a2 a3"}));
    // The direction reverses the items within a group but not the groups: b stays ahead of a.
    v->setSort(0, -1);
    v->sortItems();
    EXPECT_EQ(v->rows(), (std::vector<std::string>{"b2 b1", "a3 a2 a1"}));
    // An unsorted rebuild would give "a3 a1 a2" for the second row, so the descending row proves
    // that sorting ran after the build.
    doc->changed(0x01);
    updatePass();
    EXPECT_EQ(v->rows(), (std::vector<std::string>{"b2 b1", "a3 a2 a1"})) << "a rebuild sorts again";
}

TEST_F(BrowserViewTest, TheContextMenuAsksTheDocumentAndNeedsAnItemOrAPointer) {
    RowView* v = view();
    // No event and no current item: the document is not even asked.
    v->setCurrentItem(nullptr);
    EXPECT_EQ(v->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_QUERY_MENU), nullptr), 0);
    EXPECT_TRUE(doc->menuAsked.empty());
    // The document offers nothing.
    makeCurrent(v, "a2");
    // Without an event the view falls back on its current item, so the document is asked about a2
    // and the answer stays 0 because it offers no menu.
    EXPECT_EQ(v->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_QUERY_MENU), nullptr), 0);
    EXPECT_EQ(doc->menuAsked, (std::vector<std::string>{"a2"}));
    // It offers a menu: it opens for the item under the pointer.
    doc->offerMenu = true;
    event = FXEvent{};
    event.win_x = 25;
    event.win_y = 15;
    // The point 25,15 lies on b2 while a2 is current: with an event, the item under the pointer
    // decides.
    EXPECT_EQ(v->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_QUERY_MENU), &event), 1);
    EXPECT_EQ(doc->menuAsked.back(), "b2");
    ASSERT_NE(v->getPopupMenu(), nullptr);
    EXPECT_TRUE(v->getPopupMenu()->shown());
}

// A left click leaves the document's current item unset in this mode, but a right button release
// over a2 selects it and asks for its menu. The answer is 0 because the document offers none.
TEST_F(BrowserViewTest, ARightClickSelectsEvenWhenBrowsingOnly) {
    RowView* v = view(BROWSERVIEW_BROWSEONLY);
    event = FXEvent{};
    event.win_x = 25;
    event.win_y = 5;
    EXPECT_EQ(v->handle(app, FXSEL(SEL_RIGHTBUTTONRELEASE, 0), &event), 0);
    EXPECT_EQ(doc->current(), "a2");
    EXPECT_EQ(doc->menuAsked, (std::vector<std::string>{"a2"}));
}

// Clicking a folder changes the document's root at once; the view's rows follow in the next update
// pass, which is why they are checked after it.
TEST_F(BrowserViewTest, OpeningContainersMakesThemTheRoot) {
    TreeItem top = doc->item("top");
    doc->setRoot(&top, FALSE);
    RowView* v = view(BROWSERVIEW_OPENCONTAINERS);
    click(v, "box");
    auto* root = dynamic_cast<const TreeItem*>(doc->getRoot());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "box");
    updatePass();
    EXPECT_EQ(v->rows(), (std::vector<std::string>{"x1 x2"}));
}

// Two items are compared: a1, selected, and a2, disabled. Showing the current item's folder
// suppresses the selected look, and browse-only makes the disabled a2 count as enabled and hides
// the focus on a1.
TEST_F(BrowserViewTest, SelectionPredicatesFollowTheDocumentAndTheMode) {
    struct Case {
        FXuint opts;
        bool selected, disabledShown, focused;
    } cases[] = {
        {0, true, false, true},
        {BROWSERVIEW_SHOWCURRENT, false, false, true},
        {BROWSERVIEW_BROWSEONLY, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opts);
        TreeItem a1 = doc->item("a1"), a2 = doc->item("a2");
        if (c.opts & BROWSERVIEW_SHOWCURRENT) {
            // The folder is the current item: the root, and then a1 becomes current.
            TreeItem root("root", true);
            doc->setCurrentItem(&root, FALSE);
        }
        RowView* v = view(c.opts);
        doc->selectItem(&a1, 0, FALSE);
        doc->disable("a2");
        FXQBrowserViewItem* first = *v->findItem(&a1);
        FXQBrowserViewItem* second = *v->findItem(&a2);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        v->setCurrentItem(first);
        // The view must have the focus and a1 must be its current item before isItemFocused is
        // asked; a2 then shows that an item that is not current does not report it.
        send(v, SEL_FOCUSIN);
        EXPECT_EQ(v->isItemSelected(first), c.selected);
        EXPECT_FALSE(v->isItemSelected(second));
        EXPECT_TRUE(v->isItemEnabled(first));
        EXPECT_EQ(v->isItemEnabled(second), c.disabledShown);
        EXPECT_EQ(v->isItemFocused(first), c.focused);
        EXPECT_FALSE(v->isItemFocused(second));
        delete v;
        doc->getDisabled().clear(FALSE);
        doc->getSelected().clear(FALSE);
        doc->setCurrentItem(nullptr, FALSE);
    }
}

} // namespace
