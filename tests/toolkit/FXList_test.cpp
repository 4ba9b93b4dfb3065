// The list's model: insertion and removal with the current item, anchor and extent following;
// selection in the four modes with the notices the target gets; range extension; search; sorting
// that keeps the marks on their items; item sizes and hit tests; icons the items own and do not
// own; replacing; index checks; save and load, also of streams that lie; a drag or pan whose grab
// is lost.
#include "tests/toolkit/controls_fixture.h"
#include "tests/toolkit/fixed_font.h"

#include "toolkit/FXIcon.h"
#include "toolkit/FXList.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxutils.h"

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Counts the icons deleted, so that a test can tell a leak (too few) from a double free or a
// borrowed icon freed (too many).
class CountedIcon : public FXIcon {
public:
    // No pixel data is passed, only a size, since the tests need just the object's lifetime and
    // its width and height.
    explicit CountedIcon(FXApp* a, FXint w = 16, FXint h = 16) : FXIcon(a, nullptr, 0, 0, w, h) { ++alive; }
    ~CountedIcon() override { --alive; }
    // One counter serves every test in the file, so a test that reads it first sets it to a known
    // value. A test that makes icons without checking the count may leave it alone.
    static inline int alive = 0;
};

using Notice = std::pair<FXuint, intptr_t>; // type, data

// Each list made here points at the target member, so a test deletes its list before it ends,
// while the target still exists.
class Lists : public ControlsTest {
protected:
    // The default five labels make the index easy to read off: "c" is item 2. Items go in without
    // notify, yet the first one becomes current, and in browse mode also selected, before a test
    // starts. Tests that count notices therefore rely on that silent state, such as the
    // deselection of item 0 when another is chosen. An empty list of labels gives a list with no
    // items.
    FXList* make(FXuint opts,
                 std::initializer_list<const char16_t*> labels = {u"a", u"b", u"c", u"d", u"e"}) {
        auto* list = new FXList(shell, 0, &target, 7, opts);
        for (const char16_t* l : labels)
            list->appendItem(FXWString(l));
        return list;
    }
    // Walks the items from 0 up, so the result is in ascending order whatever order the items were
    // selected in. An expected vector must be written the same way.
    static std::vector<int> selected(const FXList* list) {
        std::vector<int> out;
        for (int i = 0; i < list->getNumItems(); i++)
            if (list->isItemSelected(i)) out.push_back(i);
        return out;
    }
    // Joins the labels without a separator, so a whole order can be checked as one string: items
    // "b1" and "a1" give "b1a1". The length is passed explicitly instead of relying on a
    // terminator.
    static std::u16string labels(const FXList* list) {
        std::u16string out;
        for (int i = 0; i < list->getNumItems(); i++) {
            FXWString t = list->getItemText(i);
            out += std::u16string(t.getBuffer(), size_t(t.length()));
        }
        return out;
    }
    // The item notices since the last call (the raw events the list offers first left out);
    // every one from the list with id 7.
    std::vector<Notice> notices() {
        // Reading the notices also uses them up: the record is cleared at the end, so a second
        // call right away returns nothing and each check covers only what came since the last one.
        std::vector<Notice> out;
        for (const auto& m : target.got) {
            // The filter is a range test on the values of the SEL_ types, so it depends on their
            // order in the enumeration. The two types excluded by name lie inside that range but
            // are not item notices.
            if (m.type < SEL_COMMAND || m.type > SEL_DELETED || m.type == SEL_MOUSEWHEEL ||
                m.type == SEL_VERIFY)
                continue;
            EXPECT_EQ(m.id, 7u);
            out.push_back({m.type, m.data});
        }
        // Everything goes, the skipped raw events included. A test that needs those has to read
        // target.got before it calls this.
        target.got.clear();
        return out;
    }
    ControlTarget target;
};

// ---------------------------------------------------------------------------------------------
// Insertion and removal

TEST_F(Lists, InsertAndRemoveMoveTheMarks) {
    // Each case is a setup whose notices are thrown away, one action with notify on, and the full
    // state expected afterwards. The indexes in the notices are the ones valid at the time of
    // sending: after item 1 is removed, the old current item 3 is reported as 2.
    struct Case {
        const char* name;
        FXuint opts;
        std::function<void(FXList*)> setup; // before the notices are collected
        std::function<void(FXList*)> act;
        int current, anchor, extent;
        // The order counts too: the insertion or deletion is told first, then the new current
        // index, then any selection that follows from it.
        std::vector<Notice> told;
        std::vector<int> sel;
    } cases[] = {
        {"first item of an empty list becomes current",
         LIST_SELECT_EXTENDED,
         [](FXList* l) { l->clearItems(); },
         [](FXList* l) { l->appendItem(FXWString(u"x"), nullptr, nullptr, TRUE); },
         0,
         -1,
         -1,
         {{SEL_INSERTED, 0}, {SEL_CHANGED, 0}},
         {}},
        {"in browse mode it is selected too",
         LIST_SELECT_BROWSE,
         [](FXList* l) { l->clearItems(); },
         [](FXList* l) { l->appendItem(FXWString(u"x"), nullptr, nullptr, TRUE); },
         0,
         -1,
         -1,
         {{SEL_INSERTED, 0}, {SEL_CHANGED, 0}, {SEL_SELECTED, 0}},
         {0}},
        {"insert before the marks moves them up",
         LIST_SELECT_EXTENDED,
         [](FXList* l) {
             // In extended mode making an item current does not select it, so this line adds
             // nothing to the expected selection.
             l->setCurrentItem(2);
             l->setAnchorItem(1);
             // Extending from anchor 1 to 3 selects 2 and 3, while the anchor itself was never
             // selected. After the insertion at 0 the pair becomes {3, 4}, and current 2, anchor 1
             // and extent 3 become 3, 2 and 4.
             l->extendSelection(3);
         },
         [](FXList* l) { l->insertItem(0, FXWString(u"x"), nullptr, nullptr, TRUE); },
         3,
         2,
         4,
         {{SEL_INSERTED, 0}, {SEL_CHANGED, 3}},
         {3, 4}},
        {"insert after the marks leaves them",
         LIST_SELECT_EXTENDED,
         [](FXList* l) { l->setCurrentItem(2); },
         [](FXList* l) { l->insertItem(4, FXWString(u"x"), nullptr, nullptr, TRUE); },
         2,
         -1,
         -1,
         {{SEL_INSERTED, 4}},
         {}},
        {"removing the last item while current makes the one before current",
         LIST_SELECT_EXTENDED,
         [](FXList* l) { l->setCurrentItem(4); },
         [](FXList* l) { l->removeItem(4, TRUE); },
         3,
         -1,
         -1,
         {{SEL_DELETED, 4}, {SEL_CHANGED, 3}},
         {}},
        {"removing below the current item moves it down",
         LIST_SELECT_EXTENDED,
         [](FXList* l) {
             // The same item stays current when item 1 goes, but its index drops from 3 to 2, and
             // that alone is reason for a SEL_CHANGED. The selected items 3 and 4 become 2 and 3
             // without any selection notice, because their state did not change.
             l->setCurrentItem(3);
             l->selectItem(3);
             l->selectItem(4);
         },
         [](FXList* l) { l->removeItem(1, TRUE); },
         2,
         -1,
         -1,
         {{SEL_DELETED, 1}, {SEL_CHANGED, 2}},
         {2, 3}},
        {"removing a selected item keeps the others",
         LIST_SELECT_MULTIPLE,
         [](FXList* l) {
             // Items 1, 2 and 3 are selected and 2 is removed, so old item 3 slides into place 2
             // and the result is {1, 2}. No SEL_DESELECTED is expected for the removed item, and
             // no SEL_CHANGED, as the current item 0 lies before it.
             l->selectItem(1);
             l->selectItem(2);
             l->selectItem(3);
         },
         [](FXList* l) { l->removeItem(2, TRUE); },
         0,
         -1,
         -1,
         {{SEL_DELETED, 2}},
         {1, 2}},
        {"removing the current item in browse mode selects the next current",
         LIST_SELECT_BROWSE,
         [](FXList* l) { l->setCurrentItem(4); },
         [](FXList* l) { l->removeItem(4, TRUE); },
         3,
         -1,
         -1,
         {{SEL_DELETED, 4}, {SEL_CHANGED, 3}, {SEL_SELECTED, 3}},
         {3}},
        {"removing the only item leaves no current item",
         LIST_SELECT_EXTENDED,
         [](FXList* l) {
             // The list starts with five items, so it is emptied first to get one with a single
             // item. Removing that one sends SEL_CHANGED with -1, whereas clearing a whole list
             // sends only the deletions.
             l->clearItems();
             l->appendItem(FXWString(u"x"));
         },
         [](FXList* l) { l->removeItem(0, TRUE); },
         -1,
         -1,
         -1,
         {{SEL_DELETED, 0}, {SEL_CHANGED, -1}},
         {}},
        {"clear reports each index from 0 up and no change",
         LIST_SELECT_EXTENDED,
         [](FXList* l) { l->setCurrentItem(2); },
         [](FXList* l) { l->clearItems(TRUE); },
         -1,
         -1,
         -1,
         {{SEL_DELETED, 0}, {SEL_DELETED, 1}, {SEL_DELETED, 2}, {SEL_DELETED, 3}, {SEL_DELETED, 4}},
         {}},
    };
    for (const Case& c : cases) {
        FXList* list = make(c.opts);
        c.setup(list);
        // Drops whatever making the list and the setup sent, so that only the action's notices are
        // compared.
        target.got.clear();
        c.act(list);
        EXPECT_EQ(notices(), c.told) << c.name;
        // The marks and the selection are checked apart from the notices, because a list could
        // report the right indexes and still hold wrong ones.
        EXPECT_EQ(list->getCurrentItem(), c.current) << c.name;
        EXPECT_EQ(list->getAnchorItem(), c.anchor) << c.name;
        EXPECT_EQ(list->getExtentItem(), c.extent) << c.name;
        EXPECT_EQ(selected(list), c.sel) << c.name;
        delete list;
    }
}

// The selected and disabled state belongs to the place in the list and passes to the new item,
// while icon ownership belongs to the item that was given the icon. Carrying the ownership bit
// over would make the list free an icon it was only lent.
TEST_F(Lists, ReplaceKeepsTheStateButNotTheIconOwnership) {
    FXList* list = make(LIST_SELECT_MULTIPLE);
    list->selectItem(1);
    list->disableItem(1);
    auto* lent = new CountedIcon(app);
    auto* given = new CountedIcon(app);
    // Set after both icons exist, so the count is exact whatever earlier tests left in it.
    CountedIcon::alive = 2;
    list->setItemIcon(1, given, TRUE); // the old item owns this one
    target.got.clear();
    list->replaceItem(1, new FXListItem(FXWString(u"B"), lent), TRUE);
    EXPECT_EQ(notices(), (std::vector<Notice>{{SEL_REPLACED, 1}}));
    EXPECT_TRUE(list->isItemSelected(1));
    EXPECT_FALSE(list->isItemEnabled(1));
    // With this bit set, deleting the list would free the lent icon, and the delete at the end of
    // the test would free it a second time.
    EXPECT_FALSE(list->retrieveItem(1)->isIconOwned());
    EXPECT_EQ(CountedIcon::alive, 1); // the old item's own icon went with it, the lent one stays
    delete list;
    EXPECT_EQ(CountedIcon::alive, 1); // and the lent one outlives the list
    // Still the test's own object, so the test has to free it.
    delete lent;
}

// The new item is built without owning the icon, while the old item owns the very same one.
// Freeing it along with the old item would leave the new item showing a dead icon, so ownership
// has to pass over instead. This is the one case here in which the ownership bit does move to the
// new item.
TEST_F(Lists, ReplacingWithAnItemShowingTheSameOwnedIconKeepsItAlive) {
    FXList* list = make(LIST_SELECT_EXTENDED);
    CountedIcon::alive = 0;
    auto* icon = new CountedIcon(app);
    list->setItemIcon(0, icon, TRUE);
    list->replaceItem(0, new FXListItem(FXWString(u"A"), icon));
    EXPECT_EQ(CountedIcon::alive, 1);
    EXPECT_TRUE(list->retrieveItem(0)->isIconOwned());
    delete list;
    // Exactly one delete has happened: 1 would mean the ownership got lost on the way, and -1 a
    // double free.
    EXPECT_EQ(CountedIcon::alive, 0);
}

// Runs through the four pairings of old and new ownership. In "owned replaced by lent" the first
// icon is freed by the replacement, so the count goes from 2 to 1, and deleting the item leaves
// the second one alive. In "lent replaced by owned" both survive the replacement and only the
// second goes with the item, again leaving 1.
TEST_F(Lists, IconsAreFreedOnlyByTheirOwner) {
    struct Case {
        const char* name;
        bool ownFirst, ownSecond;
        int aliveAfterReplace, aliveAfterDelete;
    } cases[] = {
        {"owned replaced by owned", true, true, 1, 0},
        {"owned replaced by lent", true, false, 1, 1},
        {"lent replaced by owned", false, true, 2, 1},
        {"lent replaced by lent", false, false, 2, 2},
    };
    for (const Case& c : cases) {
        CountedIcon::alive = 0;
        auto* first = new CountedIcon(app);
        auto* second = new CountedIcon(app);
        // A new item does not own the icon it is built with, so the ownership of the first one is
        // set in a separate step.
        auto* item = new FXListItem(FXWString(u"x"), first);
        // This call takes a state mask and not a yes or no, so the bit itself is passed for owned
        // and 0 for lent. Ownership in setIcon is a plain flag.
        item->setIconOwned(c.ownFirst ? FXListItem::ITEM_ICON_OWNED : 0);
        item->setIcon(second, c.ownSecond);
        EXPECT_EQ(CountedIcon::alive, c.aliveAfterReplace) << c.name;
        EXPECT_EQ(item->isIconOwned(), c.ownSecond) << c.name;
        // Giving the same icon again never frees it.
        item->setIcon(second, c.ownSecond);
        EXPECT_EQ(CountedIcon::alive, c.aliveAfterReplace) << c.name;
        delete item;
        EXPECT_EQ(CountedIcon::alive, c.aliveAfterDelete) << c.name;
        // Whatever the item did not own is still the test's to free. After that the count must be
        // 0 in each case, which catches a leak and a double free alike.
        if (!c.ownFirst) delete first;
        if (!c.ownSecond) delete second;
        EXPECT_EQ(CountedIcon::alive, 0) << c.name;
    }
}

// The argument may hold any bits. With all of them set only the ownership bit arrives in the
// state, and with all but that one set the bit is cleared and nothing else is touched.
TEST_F(Lists, SetIconOwnedCopiesOnlyItsBit) {
    FXListItem item(FXWString(u"x"));
    item.setIconOwned(~0u);
    EXPECT_EQ(item.getState(), FXListItem::ITEM_ICON_OWNED);
    item.setIconOwned(~FXListItem::ITEM_ICON_OWNED);
    EXPECT_EQ(item.getState(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Selection

TEST_F(Lists, SelectDeselectAndToggleByMode) {
    // Each operation stands for one call on the list, made with notify on. KILL works on the whole
    // selection, so the index in its steps is ignored.
    enum Op { SEL, DESEL, TOGGLE, KILL };
    struct Step {
        Op op;
        int index;
        // The expected return value. It does not always mean that the state changed: in browse
        // mode deselecting the selected item answers TRUE though the item stays selected.
        bool answer;
    };
    struct Case {
        const char* name;
        FXuint opts;
        std::vector<Step> steps;
        // All notices of the case's steps taken together, in order. Replacing a selection tells
        // the deselection before the new selection, so selecting 1 and then 3 in single mode gives
        // selected 1, deselected 1, selected 3.
        std::vector<Notice> told;
        std::vector<int> sel;
    } cases[] = {
        {"single: selecting another replaces",
         LIST_SELECT_SINGLE,
         {{SEL, 1, true}, {SEL, 3, true}},
         {{SEL_SELECTED, 1}, {SEL_DESELECTED, 1}, {SEL_SELECTED, 3}},
         {3}},
        {"single: selecting the selected answers FALSE",
         LIST_SELECT_SINGLE,
         {{SEL, 1, true}, {SEL, 1, false}},
         {{SEL_SELECTED, 1}},
         {1}},
        {"single: toggle of the selected deselects",
         LIST_SELECT_SINGLE,
         {{SEL, 1, true}, {TOGGLE, 1, true}},
         {{SEL_SELECTED, 1}, {SEL_DESELECTED, 1}},
         {}},
        {"single: toggle of another replaces",
         LIST_SELECT_SINGLE,
         {{SEL, 1, true}, {TOGGLE, 2, true}},
         {{SEL_SELECTED, 1}, {SEL_DESELECTED, 1}, {SEL_SELECTED, 2}},
         {2}},
        // In browse mode the first item came in selected.
        {"browse: deselect answers TRUE and keeps it",
         LIST_SELECT_BROWSE,
         {{SEL, 2, true}, {DESEL, 2, true}},
         {{SEL_DESELECTED, 0}, {SEL_SELECTED, 2}},
         {2}},
        {"browse: toggle of the selected sends nothing",
         LIST_SELECT_BROWSE,
         {{SEL, 2, true}, {TOGGLE, 2, true}},
         {{SEL_DESELECTED, 0}, {SEL_SELECTED, 2}},
         {2}},
        {"browse: selecting another replaces the first",
         LIST_SELECT_BROWSE,
         {{SEL, 4, true}},
         {{SEL_DESELECTED, 0}, {SEL_SELECTED, 4}},
         {4}},
        {"extended: selections add up",
         LIST_SELECT_EXTENDED,
         {{SEL, 1, true}, {SEL, 3, true}},
         {{SEL_SELECTED, 1}, {SEL_SELECTED, 3}},
         {1, 3}},
        {"extended: deselect of an unselected answers FALSE",
         LIST_SELECT_EXTENDED,
         {{DESEL, 1, false}},
         {},
         {}},
        {"multiple: toggle inverts",
         LIST_SELECT_MULTIPLE,
         {{TOGGLE, 1, true}, {TOGGLE, 2, true}, {TOGGLE, 1, true}},
         {{SEL_SELECTED, 1}, {SEL_SELECTED, 2}, {SEL_DESELECTED, 1}},
         {2}},
        {"kill reports every selected item in order",
         LIST_SELECT_MULTIPLE,
         {{SEL, 3, true}, {SEL, 0, true}, {KILL, 0, true}, {KILL, 0, false}},
         {{SEL_SELECTED, 3}, {SEL_SELECTED, 0}, {SEL_DESELECTED, 0}, {SEL_DESELECTED, 3}},
         {}},
    };
    for (const Case& c : cases) {
        FXList* list = make(c.opts);
        // In browse mode item 0 is already selected at this point, which is why those cases begin
        // with its deselection.
        target.got.clear();
        for (const Step& s : c.steps) {
            FXbool answer = FALSE;
            switch (s.op) {
            case SEL:
                answer = list->selectItem(s.index, TRUE);
                break;
            case DESEL:
                answer = list->deselectItem(s.index, TRUE);
                break;
            case TOGGLE:
                answer = list->toggleItem(s.index, TRUE);
                break;
            case KILL:
                // Reports go by index and not by the time of selecting: 3 was selected before 0,
                // yet 0 is reported first. A second call finds nothing selected and answers FALSE.
                answer = list->killSelection(TRUE);
                break;
            }
            // The answer is turned into a bool first, so that any non-zero value counts as TRUE.
            EXPECT_EQ(bool(answer), s.answer) << c.name;
        }
        EXPECT_EQ(notices(), c.told) << c.name;
        EXPECT_EQ(selected(list), c.sel) << c.name;
        delete list;
    }
}

// Leaves out the last argument of each call, so it also pins down that notify is off by default.
// Every one of these calls does change the list, so silence is not due to nothing having happened.
TEST_F(Lists, NoNoticesWithoutNotify) {
    FXList* list = make(LIST_SELECT_EXTENDED);
    target.got.clear();
    list->selectItem(1);
    list->toggleItem(2);
    list->setCurrentItem(3);
    list->removeItem(0);
    list->clearItems();
    EXPECT_TRUE(notices().empty());
    delete list;
}

TEST_F(Lists, ExtendSelectionFromTheAnchor) {
    struct Case {
        const char* name;
        // Where the range starts, where it ends before the call under test, and where that call
        // moves its end.
        int anchor, extent, to;
        std::vector<int> sel;
        std::vector<Notice> told;
        bool answer;
    } cases[] = {
        {"shrinking towards the anchor", 2, 5, 3, {2, 3}, {{SEL_DESELECTED, 4}, {SEL_DESELECTED, 5}}, true},
        {"crossing the anchor",
         2,
         5,
         0,
         {0, 1, 2},
         {{SEL_SELECTED, 0},
          {SEL_SELECTED, 1},
          {SEL_DESELECTED, 3},
          {SEL_DESELECTED, 4},
          {SEL_DESELECTED, 5}},
         true},
        {"growing",
         2,
         3,
         6,
         {2, 3, 4, 5, 6},
         {{SEL_SELECTED, 4}, {SEL_SELECTED, 5}, {SEL_SELECTED, 6}},
         true},
        {"to the extent itself changes nothing", 2, 5, 5, {2, 3, 4, 5}, {}, false},
    };
    for (const Case& c : cases) {
        FXList* list = make(LIST_SELECT_EXTENDED, {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7"});
        // Setting the anchor does not select it, so the starting range is selected item by item,
        // the anchor included.
        for (int i = c.anchor; i <= c.extent; i++)
            list->selectItem(i);
        list->setAnchorItem(c.anchor);
        // Puts the extent in place without notify; the items are selected already, so the
        // selection stays as it is.
        list->extendSelection(c.extent);
        target.got.clear();
        // The answer tells whether any item changed, so extending to the present extent gives
        // FALSE.
        EXPECT_EQ(bool(list->extendSelection(c.to, TRUE)), c.answer) << c.name;
        EXPECT_EQ(selected(list), c.sel) << c.name;
        EXPECT_EQ(notices(), c.told) << c.name;
        EXPECT_EQ(list->getExtentItem(), c.to) << c.name;
        delete list;
    }
    FXList* list = make(LIST_SELECT_EXTENDED);
    EXPECT_FALSE(list->extendSelection(2, TRUE)); // no anchor
    list->setAnchorItem(1);
    // An index of -1 means no item and is answered with FALSE, unlike an index past the end, which
    // ends the program.
    EXPECT_FALSE(list->extendSelection(-1, TRUE));
    delete list;
}

// In browse mode the selection follows the current item, but only to items that are enabled, so
// the two can point at different rows.
TEST_F(Lists, SetCurrentItemReportsToTheListAndSelectsInBrowseMode) {
    FXList* list = make(LIST_SELECT_BROWSE);
    target.got.clear();
    list->setCurrentItem(3, TRUE);
    // The new current item is reported first, and the selection moves after it.
    EXPECT_EQ(notices(), (std::vector<Notice>{{SEL_CHANGED, 3}, {SEL_DESELECTED, 0}, {SEL_SELECTED, 3}}));
    list->setCurrentItem(3, TRUE); // no change: nothing new, selected already
    EXPECT_TRUE(notices().empty());
    list->disableItem(1);
    list->setCurrentItem(1, TRUE); // a disabled item is not selected
    EXPECT_EQ(notices(), (std::vector<Notice>{{SEL_CHANGED, 1}}));
    // Item 3 keeps the selection while the disabled item 1 is current, so the list is not left
    // without a selected item.
    EXPECT_EQ(selected(list), (std::vector<int>{3}));
    // Having no current item is a valid state, and -1 is the one negative index accepted here.
    list->setCurrentItem(-1, TRUE);
    EXPECT_EQ(list->getCurrentItem(), -1);
    delete list;
}

// ---------------------------------------------------------------------------------------------
// Search and sorting

TEST_F(Lists, FindItem) {
    // The labels hold an exact duplicate (1 and 4), a variant in upper case (2) and shared
    // beginnings, so each flag changes some answer. Looking for "ab" from 2 as a prefix skips
    // "Abd" and finds 4, but with case ignored it stops at 2.
    FXList* list = make(LIST_SELECT_EXTENDED, {u"alpha", u"abc", u"Abd", u"beta", u"abc"});
    struct Case {
        const char16_t* text;
        // The start itself is tried first: an empty prefix from 3 matches at once and answers 3. A
        // start of -1 stands for the natural end to begin at, item 0 going forward and the last
        // item going backward.
        int start;
        // With 0 the search goes forward, compares whole labels with case and does not wrap, so
        // "ab" finds nothing in this list. Going backward from 0 without wrapping tries item 0
        // alone.
        FXuint flags;
        int found;
    } cases[] = {
        {u"abc", 0, 0, 1},
        {u"abc", 2, 0, 4},
        {u"abc", 0, SEARCH_BACKWARD, -1},
        {u"abc", 0, SEARCH_BACKWARD | SEARCH_WRAP, 4},
        {u"ab", 0, 0, -1},
        {u"ab", 0, SEARCH_PREFIX, 1},
        {u"ab", 2, SEARCH_PREFIX, 4},
        {u"ab", 2, SEARCH_PREFIX | SEARCH_IGNORECASE, 2},
        {u"ABC", 0, SEARCH_IGNORECASE, 1},
        {u"alpha", 1, 0, -1},
        {u"alpha", 1, SEARCH_WRAP, 0},
        {u"", 3, SEARCH_PREFIX, 3},
        {u"beta", -1, 0, 3},
        {u"beta", -1, SEARCH_BACKWARD, 3},
        // A start beyond the list: forward finds only by wrapping, backward starts at the end.
        {u"beta", 99, 0, -1},
        {u"beta", 99, SEARCH_WRAP, 3},
        {u"abc", 99, SEARCH_BACKWARD, 4},
    };
    // The message shows one question mark for each character of the text, so a failing case is
    // told by its length, start and flags.
    for (const auto& c : cases)
        EXPECT_EQ(list->findItem(FXWString(c.text), c.start, c.flags), c.found)
            << std::string(FXWString(c.text).length(), '?') << " start " << c.start << " flags " << c.flags;
    delete list;
    // With no items there is nothing to wrap around to, and the search must still end and answer
    // -1.
    FXList* empty = make(LIST_SELECT_EXTENDED, {});
    EXPECT_EQ(empty->findItem(FXWString(u"a")), -1);
    delete empty;
}

TEST_F(Lists, FindItemWrapsInOrder) {
    // Five items all matching the prefix but each a different full label: from start 3 the
    // forward search tries 3, 4, 0, 1, 2 and the backward one 3, 2, 1, 0, 4.
    FXList* list = make(LIST_SELECT_EXTENDED, {u"x0", u"x1", u"x2", u"x3", u"x4"});
    // Each label occurs once, so every answer must be that item's own index. Forward from 3, "x2"
    // is the farthest and is reached only after passing the end and items 0 and 1; backward, "x4"
    // is the farthest and is reached after wrapping below 0.
    std::vector<int> forward, backward;
    for (const char16_t* t : {u"x3", u"x4", u"x0", u"x1", u"x2"})
        forward.push_back(list->findItem(FXWString(t), 3, SEARCH_WRAP));
    EXPECT_EQ(forward, (std::vector<int>{3, 4, 0, 1, 2}));
    for (const char16_t* t : {u"x3", u"x2", u"x1", u"x0", u"x4"})
        backward.push_back(list->findItem(FXWString(t), 3, SEARCH_WRAP | SEARCH_BACKWARD));
    EXPECT_EQ(backward, (std::vector<int>{3, 2, 1, 0, 4}));
    delete list;
}

// The marks are stored as indexes, so sorting has to work out anew where their items went. From d,
// b, e, a, c the ascending order puts e at 4, b at 1 and a at 0; the descending one puts them at
// 0, 3 and 4.
TEST_F(Lists, SortingKeepsTheMarksOnTheirItems) {
    struct Case {
        const char* name;
        FXListSortFunc func;
        std::u16string order;
        int current, anchor, extent; // where "e", "b" and "a" end up
    } cases[] = {
        {"ascending", FXList::ascending, u"abcde", 4, 1, 0},
        {"descending", FXList::descending, u"edcba", 0, 3, 4},
    };
    for (const Case& c : cases) {
        FXList* list = make(LIST_SELECT_EXTENDED, {u"d", u"b", u"e", u"a", u"c"});
        list->setCurrentItem(2); // "e"
        list->setAnchorItem(1);  // "b"
        // The anchor has to be selected by itself, since extending from it to item 3 adds only
        // items 2 and 3.
        list->selectItem(1);
        list->extendSelection(3); // extent on "a"
        // The function must be set before sorting, as a list without one is left in its present
        // order.
        list->setSortFunc(c.func);
        list->sortItems();
        EXPECT_EQ(labels(list), c.order) << c.name;
        // Checked by label as well as by index, so the test shows that the item is the same one
        // and not just that the number fits.
        EXPECT_EQ(list->getItemText(list->getCurrentItem()), FXWString(u"e")) << c.name;
        EXPECT_EQ(list->getCurrentItem(), c.current) << c.name;
        EXPECT_EQ(list->getAnchorItem(), c.anchor) << c.name;
        EXPECT_EQ(list->getExtentItem(), c.extent) << c.name;
        // The selection (b, e and a) travels with the items.
        std::u16string sel;
        for (int i : selected(list))
            sel += std::u16string(list->getItemText(i).getBuffer(), 1);
        // The letters are collected in index order, so the same three items read "abe" one way
        // round and "eba" the other.
        EXPECT_EQ(sel, c.func == FXList::ascending ? u"abe" : u"eba") << c.name;
        delete list;
    }
}

// Two promises: no sort function means no change, and items that compare equal keep their relative
// order. The second matters for a list that is sorted again after each addition, where equal rows
// would otherwise jump about.
TEST_F(Lists, SortingWithoutFunctionOrEqualKeys) {
    FXList* list = make(LIST_SELECT_EXTENDED, {u"b1", u"a1", u"b2", u"a2"});
    list->sortItems(); // no function: nothing
    EXPECT_EQ(labels(list), u"b1a1b2a2");
    // Looks at the first letter only, so "b1" and "b2" count as equal. Negative means that the
    // first item comes earlier, positive that it comes later.
    list->setSortFunc([](const FXListItem* a, const FXListItem* b) -> FXint {
        return FXint(a->getText().charAt(0)) - FXint(b->getText().charAt(0));
    });
    list->sortItems();
    EXPECT_EQ(labels(list), u"a1a2b1b2"); // equal first letters keep their order
    delete list;
    // A longer list goes through several gaps and still ends sorted.
    FXList* longer = make(LIST_SELECT_EXTENDED, {});
    std::u16string expect;
    // Steps of 7 through 26 letters give z, s, l, e and then x, so the order is well mixed. As 7
    // and 26 share no factor, the first 26 items use each letter once and the other 24 repeat
    // some, which brings in equal keys.
    for (int i = 0; i < 50; i++)
        longer->appendItem(FXWString(std::u16string(1, char16_t(u'z' - (i * 7) % 26)).c_str()));
    longer->setSortFunc(FXList::ascending);
    longer->sortItems();
    // Comparing neighbours is enough to prove the whole order, and equal labels are allowed to
    // stand side by side.
    for (int i = 1; i < longer->getNumItems(); i++)
        EXPECT_LE(compare(longer->getItemText(i - 1), longer->getItemText(i)), 0) << i;
    delete longer;
}

// ---------------------------------------------------------------------------------------------
// Sizes and hit tests

TEST_F(Lists, ItemSizesAndHits) {
    // The fixed metrics make the expected sizes plain arithmetic on any machine. The font lives on
    // the stack and the list only points to it, so the list is deleted before the function ends.
    FixedFont font(app); // 6 pixels a unit, 10 high
    FXList* list = make(LIST_SELECT_EXTENDED, {});
    list->setFont(&font);
    auto* icon = new CountedIcon(app, 16, 12);
    // Three pixels of margin on each side and two above and below explain the sizes: "abc" is 3 *
    // 6 + 6 = 24 wide and 10 + 4 = 14 high. With icon and text there are 4 more pixels between
    // them, so "ab" beside the 16 wide icon takes 16 + 12 + 10 = 38. The height follows the taller
    // of the two, 12 + 4 = 16.
    struct Case {
        const char* name;
        const char16_t* text;
        bool withIcon;
        int width, height;
        // hit answers at (x, y) relative to the item
        std::vector<std::tuple<int, int, int>> hits;
    } cases[] = {
        {"text only", u"abc", false, 18 + 6, 14, {{2, 5, 0}, {3, 5, 2}, {3 + 22 - 1, 5, 2}, {3 + 22, 5, 0}}},
        {"icon only", u"", true, 16 + 6, 16, {{3, 2, 1}, {18, 13, 1}, {19, 2, 0}, {3, 14, 0}}},
        {"both",
         u"ab",
         true,
         16 + 12 + 10,
         16,
         {{3, 3, 1}, {3, 2, 0}, {23, 3, 2}, {22, 3, 0}, {23 + 16, 3, 0}}},
        {"empty", u"", false, 6, 4, {{3, 1, 0}}},
    };
    // The hit answers are 0 for neither, 1 for the icon and 2 for the text. In "both" the icon
    // covers x from 3 to 18, the text begins at 23 and its area ends before 39, so 22 falls in the
    // gap. The end of each area is tested on its last pixel inside and the first one outside.
    for (const Case& c : cases) {
        // The items are never put into the list, which only supplies the font for measuring. The
        // icon is lent, so one icon serves all cases and outlives each item.
        FXListItem item(FXWString(c.text), c.withIcon ? icon : nullptr);
        EXPECT_EQ(item.getWidth(list), c.width) << c.name;
        EXPECT_EQ(item.getHeight(list), c.height) << c.name;
        for (auto [x, y, part] : c.hits)
            EXPECT_EQ(item.hitItem(list, x, y), part) << c.name << " " << x << "," << y;
    }
    list->appendItem(FXWString(u"abcdef"));
    list->appendItem(FXWString(u"x"), icon);
    // The list takes the widest item for its width: "abcdef" needs 42, while "x" with the icon
    // needs 16 + 6 + 10 = 32.
    EXPECT_EQ(list->getItemWidth(), 6 * 6 + 6);
    // All rows share the height of the tallest. The text row alone would need 14, yet the second
    // row begins at y 16 and the content is 2 * 16 = 32 high.
    EXPECT_EQ(list->getItemHeight(), 16);
    EXPECT_EQ(list->getContentHeight(), 32);
    EXPECT_EQ(list->getItemAt(0, 15), 0);
    EXPECT_EQ(list->getItemAt(0, 16), 1);
    EXPECT_EQ(list->getItemAt(0, 32), -1);
    // Positions above the first row and below the last one both answer -1 and are not clamped to
    // the nearest item.
    EXPECT_EQ(list->getItemAt(0, -1), -1);
    EXPECT_EQ(list->hitItem(7, 5, 5), 0);
    // The list takes the point in its own coordinates: y 19 in row 1 is 3 pixels below that row's
    // top, which falls on the icon.
    EXPECT_EQ(list->hitItem(1, 4, 16 + 3), 1);
    list->setNumVisible(3);
    // The default height is reckoned from the font and not from the items, so three visible rows
    // ask for 42 pixels even though the rows here are 16 high.
    EXPECT_EQ(list->getDefaultHeight(), (10 + 4) * 3);
    // A negative number of rows is taken as 0.
    list->setNumVisible(-2);
    EXPECT_EQ(list->getNumVisible(), 0);
    // The items go before the icon that they were lent.
    delete list;
    delete icon;
}

TEST_F(Lists, ListStyleKeepsTheOtherOptions) {
    // The layout bits sit in the same options word as the list's own bits, so changing the style
    // has to mask both the old value and the new one.
    FXList* list = make(FXuint(LIST_SELECT_SINGLE) | LAYOUT_FILL_X);
    // LAYOUT_FILL_Y is passed in on purpose: it is no list style and must be dropped, while
    // LAYOUT_FILL_X from the constructor must survive.
    list->setListStyle(LIST_SELECT_MULTIPLE | LIST_AUTOSELECT | LAYOUT_FILL_Y);
    EXPECT_EQ(list->getListStyle(), FXuint(LIST_SELECT_MULTIPLE | LIST_AUTOSELECT));
    EXPECT_EQ(list->getOptions() & LAYOUT_MASK, FXuint(LAYOUT_FILL_X));
    delete list;
}

TEST_F(Lists, ValueMessages) {
    FXList* list = make(LIST_SELECT_EXTENDED);
    // For ID_SETVALUE the number itself travels in the data pointer. The two messages below pass
    // the address of an FXint instead, so mixing them up would read a small number as an address.
    list->handle(nullptr, FXSEL(SEL_COMMAND, FXWindow::ID_SETVALUE), reinterpret_cast<void*>(intptr_t(3)));
    EXPECT_EQ(list->getCurrentItem(), 3);
    FXint v = 1;
    list->handle(nullptr, FXSEL(SEL_COMMAND, FXWindow::ID_SETINTVALUE), &v);
    EXPECT_EQ(list->getCurrentItem(), 1);
    // A value that no item has, so the check fails if the list leaves the variable unwritten.
    v = 99;
    list->handle(nullptr, FXSEL(SEL_COMMAND, FXWindow::ID_GETINTVALUE), &v);
    EXPECT_EQ(v, 1);
    delete list;
}

// ---------------------------------------------------------------------------------------------
// Index checks: a programming error ends the program with the class and the operation named.

TEST_F(Lists, BadIndexesEndTheProgram) {
    // In this style each death test starts the test program afresh for its child instead of only
    // forking, which suits a program that may have other threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With two items the first bad index is 2, which tests the edge exactly. Only insertItem
    // accepts 2, as the place after the last item, so its case uses 3.
    FXList* list = make(LIST_SELECT_EXTENDED, {u"a", u"b"});
    struct Case {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"retrieveItem", [&] { list->retrieveItem(2); }},
        {"replaceItem", [&] { list->replaceItem(-1, FXWString(u"x")); }},
        {"insertItem", [&] { list->insertItem(3, FXWString(u"x")); }},
        {"removeItem", [&] { list->removeItem(2); }},
        {"setItemText", [&] { list->setItemText(5, FXWString(u"x")); }},
        {"getItemText", [&] { list->getItemText(-1); }},
        {"setItemIcon", [&] { list->setItemIcon(2, nullptr); }},
        {"getItemIcon", [&] { list->getItemIcon(2); }},
        {"setItemData", [&] { list->setItemData(2, nullptr); }},
        {"getItemData", [&] { list->getItemData(2); }},
        {"isItemSelected", [&] { list->isItemSelected(2); }},
        {"isItemCurrent", [&] { list->isItemCurrent(2); }},
        {"isItemEnabled", [&] { list->isItemEnabled(2); }},
        {"isItemVisible", [&] { list->isItemVisible(2); }},
        {"enableItem", [&] { list->enableItem(2); }},
        {"disableItem", [&] { list->disableItem(2); }},
        {"selectItem", [&] { list->selectItem(2); }},
        {"deselectItem", [&] { list->deselectItem(-1); }},
        {"toggleItem", [&] { list->toggleItem(2); }},
        {"setCurrentItem", [&] { list->setCurrentItem(-2); }},
        {"setCurrentItem", [&] { list->setCurrentItem(2); }},
        {"setAnchorItem", [&] { list->setAnchorItem(2); }},
        {"extendSelection",
         [&] {
             // Without an anchor an extension is answered with FALSE, so one is set first to make
             // sure the index is what stops the program. The call runs in the child process, and
             // the list in the parent keeps its state.
             list->setAnchorItem(0);
             list->extendSelection(2);
         }},
    };
    // The text is a pattern matched against what the child writes to its error output, so both the
    // class and the operation in the message are fixed by this test.
    for (const Case& c : cases)
        EXPECT_DEATH(c.call(), std::string("^FXList::") + c.what + ": index out of range") << c.what;
    // The cast picks the overload that takes an item over the one that takes a label.
    EXPECT_DEATH(list->insertItem(0, static_cast<FXListItem*>(nullptr)), "^FXList::insertItem: item is NULL");
    EXPECT_DEATH(list->replaceItem(0, static_cast<FXListItem*>(nullptr)),
                 "^FXList::replaceItem: item is NULL");
    EXPECT_DEATH(list->setFont(nullptr), "^FXList::setFont: NULL font specified");
    // The checks that answer instead of ending: no item there.
    EXPECT_EQ(list->hitItem(5, 0, 0), 0);
    // These four get their index from places where a row may be absent, and they treat a bad one
    // as no row: a neutral answer, or nothing done.
    EXPECT_EQ(list->isSelectedAfter(7), -1);
    list->updateItem(9);
    list->makeItemVisible(-3);
    delete list;
}

// Looks only behind the given index, so with 3 selected, starting from 3 itself finds nothing. The
// answers are 1 and -1, both true as a condition, so a caller has to compare the value. A negative
// start covers the whole list.
TEST_F(Lists, IsSelectedAfter) {
    FXList* list = make(LIST_SELECT_MULTIPLE);
    list->selectItem(3);
    EXPECT_EQ(list->isSelectedAfter(2), 1);
    EXPECT_EQ(list->isSelectedAfter(-5), 1);
    EXPECT_EQ(list->isSelectedAfter(3), -1);
    delete list;
}

// ---------------------------------------------------------------------------------------------
// Save and load

// The window's own part goes out as references to the windows around it, which a stream may not
// make again; the list's part is what this tests.
class StoredList : public FXList {
public:
    using FXList::FXList;
    using FXList::loadContents;
    using FXList::saveContents;
};

// First a round trip over items, marks, help text and colour, then damaged copies of the same
// bytes. The damaged ones have to leave a list that can still be used and deleted, whether or not
// the load reports an error.
TEST_F(Lists, SaveAndLoadRoundTrip) {
    auto* list = new StoredList(shell, 0, &target, 7, LIST_SELECT_MULTIPLE);
    for (const char16_t* l : {u"one", u"two", u"three"})
        list->appendItem(FXWString(l));
    list->selectItem(2);
    list->disableItem(0);
    list->setCurrentItem(1);
    list->setHelpText(FXWString(u"help"));
    list->setTextColor(0xff112233);
    // The application is the streams' container: the font refers to it.
    FXMemoryStream out(app);
    out.open(FXStreamSave);
    list->saveContents(out);
    FXuchar* data = nullptr;
    FXulong size = 0;
    // The buffer leaves the stream here and belongs to the test from now on. All later cases copy
    // from it, and it is freed once at the end.
    out.takeBuffer(data, size);
    out.close();
    // The number of bytes written. The damaged copies are measured by it, so cutting at half
    // really loses content.
    const FXulong used = FXulong(out.position());

    auto* back = new StoredList(shell, 0, &target, 7, LIST_SELECT_MULTIPLE);
    // An item from before the load, to show that loading replaces the contents: the labels must
    // read "onetwothree" with no "old" left among them.
    back->appendItem(FXWString(u"old"));
    FXMemoryStream in(app);
    in.open(FXStreamLoad, data, size);
    back->loadContents(in);
    EXPECT_EQ(in.status(), FXStreamOK);
    in.close();
    EXPECT_EQ(labels(back), u"onetwothree");
    EXPECT_EQ(selected(back), (std::vector<int>{2}));
    EXPECT_FALSE(back->isItemEnabled(0));
    EXPECT_EQ(back->getCurrentItem(), 1);
    EXPECT_EQ(back->getHelpText(), FXWString(u"help"));
    EXPECT_EQ(back->getTextColor(), 0xff112233u);

    // The same bytes cut short, with a count that lies, and with marks outside the list: the
    // load fails without sizing anything by the count, and the marks stay inside the list.
    struct Case {
        // The three faults are independent of each other, and 0 in a column means that this part
        // is left as saved. Marks outside the list are no stream error: the load succeeds and
        // brings them into range.
        const char* name;
        FXulong keep;
        FXint count; // written over the count at the start; 0 keeps it
        FXint marks; // written over anchor, current and extent; 0 keeps them
        bool fails;
    } cases[] = {
        {"cut after the first item", used / 2, 0, 0, true},
        {"huge count", used, 0x7fffffff, 0, true},
        {"negative count", used, -5, 0, true},
        {"marks beyond the items", used, 0, 7, false},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so the damage of one does not carry into the next and the
        // saved bytes stay whole.
        std::vector<FXuchar> bytes(data, data + c.keep);
        // Copies the four bytes instead of writing through an FXint pointer, since the place in
        // the buffer need not be aligned.
        auto put = [&](size_t at, FXint v) { std::memcpy(bytes.data() + at, &v, 4); };
        if (c.count) put(0, c.count);
        if (c.marks) {
            // After the count and the three item objects come anchor, current and extent.
            FXMemoryStream probe(app);
            // Writing the same count and the same three items into a second stream shows where the
            // marks start, without fixed knowledge of an item's size. This mirrors the order in
            // which saveContents writes, so a change there has to be repeated here.
            probe.open(FXStreamSave);
            FXint n = 3;
            probe << n;
            for (FXint i = 0; i < 3; i++)
                probe.saveObject(list->retrieveItem(i));
            const size_t at = size_t(probe.position());
            probe.close();
            // Anchor, current and extent are three FXints in a row, at the found place and 4 and 8
            // bytes after it. All three become 7, which no item of a three item list has.
            for (int k = 0; k < 3; k++)
                put(at + 4 * size_t(k), c.marks);
        }
        auto* victim = new StoredList(shell, 0, &target, 7, LIST_SELECT_MULTIPLE);
        // The list is not empty before the load, so a failed one also has old contents to deal
        // with.
        victim->appendItem(FXWString(u"x"));
        FXMemoryStream bad(app);
        bad.open(FXStreamLoad, bytes.data(), bytes.size());
        victim->loadContents(bad);
        EXPECT_EQ(bad.status() != FXStreamOK, c.fails) << c.name;
        bad.close();
        // Three items were saved, so no damaged stream may yield more, whatever count it claims.
        EXPECT_LE(victim->getNumItems(), 3) << c.name;
        // Comparing with the number of items also holds for an empty list, where a mark of -1 is
        // below 0. A mark of 0 in an empty list would fail.
        EXPECT_LT(victim->getCurrentItem(), victim->getNumItems()) << c.name;
        EXPECT_LT(victim->getAnchorItem(), victim->getNumItems()) << c.name;
        EXPECT_LT(victim->getExtentItem(), victim->getNumItems()) << c.name;
        delete victim;
    }
    // Takes the address of the pointer, hence the cast. None of the streams uses the buffer any
    // more at this point.
    fxfree(reinterpret_cast<void**>(&data));
    delete list;
    delete back;
}

// ---------------------------------------------------------------------------------------------
// Tips, help, keys and clicks straight through the message map

// Keeps the text a tip or help query hands over.
class TextSink : public FXObject {
public:
    // Stands in as the sender of the query. The list answers a query by sending the text back to
    // the sender, and this catches it; other messages are accepted and ignored.
    long handle(FXObject*, FXSelector sel, void* data) override {
        if (FXSELTYPE(sel) == SEL_COMMAND && FXSELID(sel) == FXWindow::ID_SETSTRINGVALUE) {
            // The string is copied, so the sink can be read after the list has gone on.
            text = *static_cast<FXWString*>(data);
            ++count;
        }
        return 1;
    }
    FXWString text;
    // Tells a query that was never answered from one that was answered with an empty text.
    int count = 0;
};

TEST_F(Lists, TipShowsTheRowUnderThePointerAfterThePause) {
    struct Case {
        const char* name;
        FXuint opts;
        // 399 and 400 stand on the two sides of the pause, so the limit is tested to the
        // millisecond.
        FXint wait;     // ms after the motion
        bool moveAgain; // another motion after the pause
        bool shown;
    } cases[] = {
        {"after the pause", LIST_SELECT_EXTENDED, 400, false, true},
        {"not before it", LIST_SELECT_EXTENDED, 399, false, false},
        {"any motion hides it until the next pause", LIST_SELECT_EXTENDED, 400, true, false},
        {"never with auto-select", LIST_SELECT_BROWSE | LIST_AUTOSELECT, 400, false, false},
    };
    for (const Case& c : cases) {
        FXList* list = place(make(c.opts), 0, 0, 100, 100);
        const FXint h = list->getItemHeight();
        enter(list);
        // Two rows down and 2 pixels in, which is item 2, labelled "c".
        send(list, SEL_MOTION, 5, 2 * h + 2);
        elapse(c.wait);
        // The pointer stays within the same row, so the tip is hidden by the motion itself and not
        // by a change of row.
        if (c.moveAgain) send(list, SEL_MOTION, 6, 2 * h + 3);
        TextSink sink;
        // The return value and the text must agree: a non-zero answer comes with exactly one text,
        // and a zero answer with none.
        const long answer = list->handle(&sink, FXSEL(SEL_UPDATE, FXWindow::ID_QUERY_TIP), nullptr);
        EXPECT_EQ(answer != 0, c.shown) << c.name;
        EXPECT_EQ(sink.count, c.shown ? 1 : 0) << c.name;
        if (c.shown) {
            EXPECT_EQ(sink.text, FXWString(u"c")) << c.name;
        }
        if (!(c.opts & LIST_AUTOSELECT)) {
            // The row under the pointer is known at once, even in the cases where no tip shows.
            EXPECT_EQ(list->getCursorItem(), 2) << c.name;
        }
        delete list;
    }
}

TEST_F(Lists, HelpTextForTheStatusLine) {
    FXList* list = place(make(LIST_SELECT_EXTENDED), 0, 0, 100, 100);
    TextSink sink;
    enter(list);
    // The pointer is inside, but with no help text set the list leaves the query unanswered.
    EXPECT_EQ(list->handle(&sink, FXSEL(SEL_UPDATE, FXWindow::ID_QUERY_HELP), nullptr), 0);
    list->setHelpText(FXWString(u"Pick a disk"));
    EXPECT_EQ(list->handle(&sink, FXSEL(SEL_UPDATE, FXWindow::ID_QUERY_HELP), nullptr), 1);
    EXPECT_EQ(sink.text, FXWString(u"Pick a disk"));
    leave(list);
    // The text is still set, so it is the pointer's leaving that silences the list.
    EXPECT_EQ(list->handle(&sink, FXSEL(SEL_UPDATE, FXWindow::ID_QUERY_HELP), nullptr), 0);
    delete list;
}

TEST_F(Lists, TypeAheadAnswersZeroSoTheKeyGoesOn) {
    FXList* list = place(make(LIST_SELECT_EXTENDED, {u"alpha", u"beta", u"gamma"}), 0, 0, 100, 100);
    // The event is filled in by hand because the typed text and the modifier state both matter
    // here.
    auto typed = [&](FXint code, const char16_t* text, FXuint state = 0) {
        event = FXEvent{};
        event.type = SEL_KEYPRESS;
        event.code = code;
        event.state = state;
        event.text = FXWString(text);
        return list->handle(app, FXSEL(SEL_KEYPRESS, 0), &event);
    };
    // The return value says that the key was not used up, so others can still see it, although the
    // lookup did move the current item.
    EXPECT_EQ(typed('g', u"g"), 0);
    EXPECT_EQ(list->getCurrentItem(), 2); // it moved all the same
    EXPECT_EQ(list->getLookupText(), FXWString(u"g"));
    EXPECT_EQ(typed('b', u"b", CONTROLMASK), 0); // not with Control
    // A key without text adds nothing to the lookup string, so both the current item and the
    // string stay as they were.
    EXPECT_EQ(typed(0xffbe, u""), 0);            // nor a function key
    EXPECT_EQ(list->getCurrentItem(), 2);
    EXPECT_EQ(list->getLookupText(), FXWString(u"g"));
    // Once the typing pause has passed the lookup starts over, and the next letter begins a new
    // search instead of extending "g".
    elapse(FXint(app->getTypingSpeed()));
    EXPECT_TRUE(list->getLookupText().isEmpty());
    delete list;
}

TEST_F(Lists, PageKeysScrollByTheViewport) {
    FXList* list = make(LIST_SELECT_EXTENDED, {});
    for (int i = 0; i < 20; i++)
        list->appendItem(FXWString(u"row"));
    // The viewport is 50 high and the twenty rows are far higher, so a whole page can be scrolled
    // without reaching the end.
    place(list, 0, 0, 100, 50);
    FXint x = 0, y = 0;
    EXPECT_EQ(key(list, SEL_KEYPRESS, 0xff56), 1); // Page_Down
    list->getPosition(x, y);
    // The position is the offset of the content, so scrolling down makes it negative: one page is
    // -50.
    EXPECT_EQ(y, -50);
    EXPECT_EQ(key(list, SEL_KEYPRESS, 0xff55), 1); // Page_Up
    list->getPosition(x, y);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(list->getCurrentItem(), 0); // the current row stays
    delete list;
}

TEST_F(Lists, AutoSelectFollowsThePointerAndTheReleaseClicks) {
    FXList* list = place(make(LIST_SELECT_BROWSE | LIST_AUTOSELECT), 0, 0, 100, 100);
    const FXint h = list->getItemHeight();
    target.got.clear();
    // No button is down: with auto-select a motion alone moves the current item and the selection.
    send(list, SEL_MOTION, 5, 3 * h + 2);
    EXPECT_EQ(list->getCurrentItem(), 3);
    EXPECT_EQ(selected(list), (std::vector<int>{3}));
    EXPECT_EQ(notices(), (std::vector<Notice>{{SEL_CHANGED, 3}, {SEL_DESELECTED, 0}, {SEL_SELECTED, 3}}));
    // A press elsewhere changes nothing; the release clicks the current row.
    send(list, SEL_LEFTBUTTONPRESS, 5, 1);
    // The release is passed by hand on the event left from the press, so that its click count can
    // be set.
    event.click_count = 1;
    list->handle(app, FXSEL(SEL_LEFTBUTTONRELEASE, 0), &event);
    // Item 3 is reported although the press was on the first row, as the current item had not
    // moved.
    EXPECT_EQ(notices(), (std::vector<Notice>{{SEL_CLICKED, 3}, {SEL_COMMAND, 3}}));
    delete list;
}

// The count picks the first notice, and SEL_COMMAND follows in each case. From the fourth click on
// there is no notice of its own, only the command.
TEST_F(Lists, ClickCountsChooseTheNotice) {
    struct Case {
        FXint count;
        std::vector<Notice> told;
    } cases[] = {
        {1, {{SEL_CLICKED, 1}, {SEL_COMMAND, 1}}},
        {2, {{SEL_DOUBLECLICKED, 1}, {SEL_COMMAND, 1}}},
        {3, {{SEL_TRIPLECLICKED, 1}, {SEL_COMMAND, 1}}},
        {4, {{SEL_COMMAND, 1}}},
    };
    for (const Case& c : cases) {
        FXList* list = place(make(LIST_SELECT_BROWSE), 0, 0, 100, 100);
        // Makes item 1 current and selected beforehand, so the press on it moves nothing and the
        // release alone is examined.
        list->setCurrentItem(1);
        const FXint h = list->getItemHeight();
        send(list, SEL_LEFTBUTTONPRESS, 5, h + 2);
        target.got.clear();
        event.type = SEL_LEFTBUTTONRELEASE;
        event.click_count = c.count;
        list->handle(app, FXSEL(SEL_LEFTBUTTONRELEASE, 0), &event);
        EXPECT_EQ(notices(), c.told) << c.count;
        delete list;
    }
}

TEST_F(Lists, ADisabledListTakesNoInput) {
    FXList* list = place(make(LIST_SELECT_EXTENDED), 0, 0, 100, 100);
    list->disable();
    target.got.clear();
    // An answer of 0 means the list did not use the event, so it can go elsewhere.
    EXPECT_EQ(key(list, SEL_KEYPRESS, 0xff54), 0);
    EXPECT_EQ(press(list, 5, 30), 0);
    EXPECT_EQ(release(list, 5, 30), 0);
    // Item 0 has been current since the list was filled, so this shows that neither the key nor
    // the click moved it.
    EXPECT_EQ(list->getCurrentItem(), 0);
    EXPECT_TRUE(selected(list).empty());
    EXPECT_TRUE(notices().empty());
    delete list;
}

TEST_F(Lists, TheTargetMayTakeTheRawEventFirst) {
    FXList* list = place(make(LIST_SELECT_EXTENDED), 0, 0, 100, 100);
    // The target answers these two event types as handled. The list then reports them as used and
    // leaves out its own reaction, so neither the current item nor the selection changes.
    target.takes = {SEL_LEFTBUTTONPRESS, SEL_KEYPRESS};
    EXPECT_EQ(press(list, 5, 30), 1);
    EXPECT_EQ(key(list, SEL_KEYPRESS, 0xff54), 1);
    EXPECT_EQ(list->getCurrentItem(), 0);
    EXPECT_TRUE(selected(list).empty());
    delete list;
}

// A list whose owner shows a context menu: it answers the menu query with the index it was given.
class MenuList : public FXList {
public:
    using FXList::FXList;
    long handle(FXObject* sender, FXSelector sel, void* data) override {
        // The index comes in the data pointer itself, with -1 for no row. Answering 1 says that a
        // menu was shown; for a plain list the same query goes unanswered, and a right press
        // starts a pan instead.
        if (sel == FXSEL(SEL_COMMAND, ID_QUERY_MENU)) {
            asked.push_back(FXint(reinterpret_cast<intptr_t>(data)));
            return 1;
        }
        return FXList::handle(sender, sel, data);
    }
    std::vector<FXint> asked;
};

// One right button serves two purposes: the list first asks for a menu and pans only if nobody
// takes the query. The plain list and the one with a menu show the two outcomes.
TEST_F(Lists, MenuQueriesFromTheMenuKeyAndTheRightButton) {
    FXList* plain = place(make(LIST_SELECT_EXTENDED), 0, 0, 100, 100);
    EXPECT_EQ(key(plain, SEL_KEYPRESS, 0xff67), 0); // nobody shows a menu
    send(plain, SEL_RIGHTBUTTONPRESS, 5, 5);
    EXPECT_TRUE(plain->getFlags() & FLAG_PANNING);
    // Ends the pan before the list is deleted.
    send(plain, SEL_RIGHTBUTTONRELEASE, 5, 5);
    delete plain;

    auto* list = new MenuList(shell, 0, &target, 7, LIST_SELECT_EXTENDED);
    for (const char16_t* l : {u"a", u"b", u"c"})
        list->appendItem(FXWString(l));
    place(list, 0, 0, 100, 100);
    const FXint h = list->getItemHeight();
    list->setCurrentItem(1);
    // The key asks for the current item, here 1, and not for the row under the pointer.
    EXPECT_EQ(key(list, SEL_KEYPRESS, 0xff67), 1);
    // A right press on a row makes it current and asks with its index; on empty space with -1.
    EXPECT_EQ(send(list, SEL_RIGHTBUTTONPRESS, 5, 2 * h + 2), 0);
    // The query was taken, so no pan may begin as well.
    EXPECT_FALSE(list->getFlags() & FLAG_PANNING);
    send(list, SEL_RIGHTBUTTONRELEASE, 5, 2 * h + 2);
    // Ten rows down lies below the three items. The current item stays 2, as there is no row to
    // move to.
    send(list, SEL_RIGHTBUTTONPRESS, 5, 10 * h);
    send(list, SEL_RIGHTBUTTONRELEASE, 5, 10 * h);
    EXPECT_EQ(list->asked, (std::vector<FXint>{1, 2, -1}));
    EXPECT_EQ(list->getCurrentItem(), 2);
    delete list;
}

// ---------------------------------------------------------------------------------------------
// A grab lost in the middle of a drag or a pan

TEST_F(Lists, LostGrabEndsADragWithoutChangingTheSelection) {
    // Goes through the stages of a drag in order: the press arms it, a motion starts it, and the
    // loss of the grab has to undo both. The selection must survive the whole way, since a press
    // on a selected item may still turn out to be a simple click.
    FXList* list = place(make(LIST_SELECT_EXTENDED), 0, 0, 100, 100);
    for (int i = 0; i < 5; i++)
        list->retrieveItem(i)->setDraggable(TRUE);
    const FXint h = list->getItemHeight();
    list->selectItem(1);
    list->selectItem(2);
    list->setAnchorItem(1);
    // The drag starts only if the target accepts SEL_BEGINDRAG, so without this the list would
    // never reach the dragging state that the test needs.
    target.takes = {SEL_BEGINDRAG};
    // Press on the selected item 2's text: the whole selection stays for the drag.
    send(list, SEL_LEFTBUTTONPRESS, 5, 2 * h + h / 2);
    EXPECT_EQ(selected(list), (std::vector<int>{1, 2}));
    EXPECT_TRUE(list->getFlags() & FLAG_DRAG_ARMED);
    event = FXEvent{};
    event.type = SEL_MOTION;
    event.win_x = 20;
    event.win_y = 4 * h;
    // Marks the pointer as having really moved away from the press, so that this motion counts as
    // a drag and not as a shaky click.
    event.moved = TRUE;
    list->handle(app, FXSEL(SEL_MOTION, 0), &event);
    EXPECT_TRUE(list->getFlags() & FLAG_DRAGGING);
    target.got.clear();
    send(list, SEL_UNGRABBED);
    // Any of these left set would make a later motion or release act on a press that is over.
    EXPECT_EQ(list->getFlags() & (FLAG_PRESSED | FLAG_DRAG_ARMED | FLAG_DRAGGING | FLAG_PANNING), 0u);
    // Updating is switched back on once the interaction ends, and a lost grab must do this just as
    // a release does.
    EXPECT_TRUE(list->getFlags() & FLAG_UPDATE);
    EXPECT_EQ(selected(list), (std::vector<int>{1, 2}));
    // The target heard that the drag is over.
    bool ended = false;
    // The raw record is read here, because the end of the drag is only one of several messages and
    // its place among them does not matter.
    for (const auto& m : target.got)
        ended |= m.type == SEL_ENDDRAG;
    EXPECT_TRUE(ended);
    // A release that comes afterwards finds no press and changes nothing.
    target.got.clear();
    send(list, SEL_LEFTBUTTONRELEASE, 5, 2 * h + h / 2);
    EXPECT_EQ(selected(list), (std::vector<int>{1, 2}));
    for (const auto& m : target.got)
        EXPECT_NE(m.type, SEL_COMMAND);
    delete list;
}

TEST_F(Lists, LostGrabEndsAPan) {
    // The window is only 30 high, so the five rows do not fit and a pan would have room to move
    // the content.
    FXList* list = place(make(LIST_SELECT_EXTENDED), 0, 0, 100, 30);
    send(list, SEL_RIGHTBUTTONPRESS, 5, 5);
    EXPECT_TRUE(list->getFlags() & FLAG_PANNING);
    send(list, SEL_UNGRABBED);
    EXPECT_FALSE(list->getFlags() & FLAG_PANNING);
    FXint x = 0, y = 0;
    // Taken after the grab is lost, so the comparison covers only the motion that follows.
    list->getPosition(x, y);
    send(list, SEL_MOTION, 5, 50); // no longer pans
    FXint x2 = 0, y2 = 0;
    list->getPosition(x2, y2);
    // The motion goes 45 pixels down from the press, enough to show in the position if the pan
    // were still on.
    EXPECT_EQ(y, y2);
    delete list;
}

} // namespace
