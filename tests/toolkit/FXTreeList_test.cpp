// The tree list's structure, marks, selection modes, expansion, search, sorting, item sizes and
// placement, on the memory display with a target that records what the list tells it.
#include "tests/toolkit/controls_fixture.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXTreeList.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Records each message about an item as "TYPE:label" when it comes, so that deleted items can be
// named. The window's own messages (a configure, a button's event) carry no item and are left out.
class LabelTarget : public FXObject {
public:
    // Every path returns 0, so the list sees its messages as unhandled. The label is copied out
    // while the message is being delivered, because after SEL_DELETED the item may no longer be
    // read.
    long handle(FXObject*, FXSelector sel, void* data) override {
        const FXuint type = FXSELTYPE(sel);
        static constexpr FXuint itemTypes[] = {SEL_INSERTED, SEL_DELETED,  SEL_CHANGED,   SEL_SELECTED,
                                               SEL_DESELECTED, SEL_EXPANDED, SEL_COLLAPSED, SEL_OPENED,
                                               SEL_CLOSED,   SEL_CLICKED,  SEL_DOUBLECLICKED,
                                               SEL_TRIPLECLICKED, SEL_COMMAND};
        // This filter must come before the cast below: for other message types the data pointer is
        // not an FXTreeItem, and reading a label through it would be undefined behaviour.
        if (std::find(std::begin(itemTypes), std::end(itemTypes), type) == std::end(itemTypes)) return 0;
        std::string word = std::to_string(type) + ":";
        // toUTF8String appends to the string, so the word keeps its "TYPE:" prefix. A message with
        // null data, such as a change to no current item, is recorded as the prefix alone.
        if (data) static_cast<FXTreeItem*>(data)->getText().toUTF8String(word);
        got.push_back(word + " ");
        return 0;
    }
    std::vector<std::string> got;
};

// Fixture with an empty tree in extended selection mode, reporting to the recording target. Tests
// that need items call build(), and table tests run TearDown, SetUp and build again for each row
// so that no marks carry over from the row before.
class TreeTest : public ControlsTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, since the list is constructed as a child of its shell.
        // The recorded messages are not cleared here but in build().
        ControlsTest::SetUp();
        tree = new FXTreeList(shell, 0, &target, 7, TREELIST_SELECT_EXTENDED);
    }
    // Notification is on by default, so a test that does not call build() finds the SEL_INSERTED
    // messages of its own additions in got().
    FXTreeItem* add(FXTreeItem* parent, const char* text, FXbool notify = TRUE) {
        return tree->addItemLast(parent, FXWString(text), nullptr, nullptr, nullptr, notify);
    }
    // Root "a" with children "a0", "a1"; "a0" with child "a00"; root "b" with child "b0".
    void build() {
        // As the first item of an empty list, "a" also becomes the current item, which several
        // tests rely on. No item is expanded here, so "a0", "a00", "a1" and "b0" start out hidden.
        a = add(nullptr, "a");
        a0 = add(a, "a0");
        a00 = add(a0, "a00");
        a1 = add(a, "a1");
        b = add(nullptr, "b");
        b0 = add(b, "b0");
        // Drops the insertion messages, so that a test sees only what its own calls cause.
        target.got.clear();
    }
    // The labels in plain pre-order, each with its depth in dots.
    std::string outline() const {
        std::string out;
        // getBelow goes down into children whether or not their parent is expanded, so hidden
        // items are listed too. "a00" has the two ancestors "a0" and "a" and comes out as "..a00".
        for (FXTreeItem* i = tree->getFirstItem(); i; i = i->getBelow()) {
            for (FXTreeItem* p = i->getParent(); p; p = p->getParent()) out += ".";
            std::string s;
            i->getText().toUTF8String(s);
            out += s + " ";
        }
        return out;
    }
    // What the target got, as "TYPE:label" words (types by number, items by label).
    std::string got() const {
        std::string out;
        for (const std::string& m : target.got) out += m;
        return out;
    }
    LabelTarget target;
    FXTreeList* tree = nullptr;
    // Set by build() and not reset when an item is removed. After a removal such a pointer may be
    // compared but no longer followed.
    FXTreeItem *a = nullptr, *a0 = nullptr, *a00 = nullptr, *a1 = nullptr, *b = nullptr, *b0 = nullptr;
};

constexpr FXuint S = SEL_SELECTED, D = SEL_DESELECTED;

// Builds one word exactly as LabelTarget records it, with the trailing space. Joining several
// gives the expected text of got(), so a comparison checks the order of the messages as well as
// their content.
std::string msg(FXuint type, const char* label) {
    return std::to_string(type) + ":" + label + " ";
}

TEST_F(TreeTest, AddingLinksEveryWayAndTheFirstRootBecomesCurrent) {
    FXTreeItem* x = add(nullptr, "x");
    EXPECT_EQ(tree->getCurrentItem(), x);
    // The insertion is reported before the change of the current item, and nothing reports the
    // item as opened.
    EXPECT_EQ(got(), msg(SEL_INSERTED, "x") + msg(SEL_CHANGED, "x"));
    tree->addItemFirst(nullptr, FXWString("w"), nullptr, nullptr, nullptr, TRUE);
    tree->addItemAfter(x, FXWString("y"), nullptr, nullptr, nullptr, TRUE);
    tree->addItemBefore(x, FXWString("x-"), nullptr, nullptr, nullptr, TRUE);
    // "x1" goes in first and "x0" is then put ahead of it, so with "x2" added last the children
    // read x0, x1, x2.
    tree->addItemFirst(x, FXWString("x1"), nullptr, nullptr, nullptr, TRUE);
    tree->addItemFirst(x, FXWString("x0"), nullptr, nullptr, nullptr, TRUE);
    add(x, "x2");
    EXPECT_EQ(outline(), "w x- x .x0 .x1 .x2 y ");
    // Only the roots are counted: w, x-, x and y make 4, while the three children of x are left
    // out.
    EXPECT_EQ(tree->getNumItems(), 4);
    EXPECT_EQ(x->getNumChildren(), 3);
    EXPECT_EQ(tree->getCurrentItem(), x);  // only the first item of an empty list becomes current
}

TEST_F(TreeTest, TheFirstItemIsSelectedInBrowseModeAndAddingAfterLeavesNoCurrent) {
    tree->setListStyle(TREELIST_SELECT_BROWSE);
    FXTreeItem* x = add(nullptr, "x");
    EXPECT_TRUE(x->isSelected());
    // In browse mode the first item of an empty list is selected as well as made current, and the
    // selection is reported last.
    EXPECT_EQ(got(), msg(SEL_INSERTED, "x") + msg(SEL_CHANGED, "x") + msg(S, "x"));
    tree->setCurrentItem(nullptr);
    // The list has no current item but is not empty, so the new item must not become current.
    tree->addItemAfter(x, FXWString("y"));
    EXPECT_EQ(tree->getCurrentItem(), nullptr);
}

TEST_F(TreeTest, RemovingTheCurrentItemMovesTheMarkToASibling) {
    build();
    // The columns hold the addresses of the fixture's pointers, not the items themselves. Each row
    // rebuilds the tree, and reading through the address then yields the new item, where a stored
    // item pointer would be stale.
    struct Case {
        const char* name;
        FXTreeItem** current;
        FXTreeItem** removed;
        FXTreeItem** after;
    } cases[] = {
        {"first of two: the next", &a0, &a0, &a1},
        {"last of two: the previous", &a1, &a1, &a0},
        {"only child: none, not the parent", &b0, &b0, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh tree for each row, since the removal changes it. The TearDown that the test
        // framework runs at the end pairs with the last SetUp made here.
        TearDown();
        SetUp();
        build();
        tree->setCurrentItem(*c.current);
        tree->setAnchorItem(*c.current);
        tree->removeItem(*c.removed, TRUE);
        // Read after the removal, which is sound because this column names a surviving sibling or
        // is null. The removed item's own pointer is not followed again.
        FXTreeItem* want = c.after ? *c.after : nullptr;
        EXPECT_EQ(tree->getCurrentItem(), want) << c.name;
        EXPECT_EQ(tree->getAnchorItem(), want) << c.name;
    }
}

TEST_F(TreeTest, RemovingASubtreeReportsEachItemChildrenFirst) {
    build();
    tree->removeItem(a, TRUE);
    // Children in sibling order, each child's subtree before the child, the item last.
    EXPECT_EQ(got(), msg(SEL_DELETED, "a00") + msg(SEL_DELETED, "a0") + msg(SEL_DELETED, "a1") +
                         msg(SEL_DELETED, "a") + msg(SEL_CHANGED, "b"));
    EXPECT_EQ(outline(), "b .b0 ");
}

TEST_F(TreeTest, RemoveItemsTakesARangeOfSiblingsAndRefusesAnEndThatIsNotOne) {
    build();
    FXTreeItem* a2 = add(a, "a2");
    // Both ends belong to the range: "a1" and "a2" go, "a0" before them stays.
    tree->removeItems(a1, a2);
    EXPECT_EQ(outline(), "a .a0 ..a00 b .b0 ");
    // The call must leave the tree untouched instead of deleting from "a0" up to the last sibling
    // while looking for an end it never meets.
    tree->removeItems(a0, b0);  // b0 is no later sibling of a0
    EXPECT_EQ(outline(), "a .a0 ..a00 b .b0 ");
    tree->clearItems();
    EXPECT_EQ(outline(), "");
    EXPECT_EQ(tree->getCurrentItem(), nullptr);
}

// Moving an item into its own subtree would cut both off the tree; every member refuses an item
// of another list.
TEST_F(TreeTest, AnItemCannotMoveIntoItsOwnSubtree) {
    build();
    const std::string before = outline();
    // Three depths of the same refusal: the item itself, its child and its grandchild, so a check
    // of the direct parent alone would not pass.
    EXPECT_FALSE(tree->reparentItem(a, a));
    EXPECT_FALSE(tree->reparentItem(a, a0));
    EXPECT_FALSE(tree->reparentItem(a, a00));
    EXPECT_EQ(outline(), before);
    // A null parent makes the item a root, placed after the existing ones. "b" then moves below
    // "a1" and takes its child along, which is why "b0" ends up three levels deep.
    EXPECT_TRUE(tree->reparentItem(a00, nullptr));
    EXPECT_TRUE(tree->reparentItem(b, a1));
    EXPECT_EQ(outline(), "a .a0 .a1 ..b ...b0 a00 ");
}

TEST_F(TreeTest, MembersRefuseItemsOfAnotherListAndItemsAlreadyLinked) {
    build();
    auto* other = new FXTreeList(shell, 0);
    FXTreeItem* foreign = other->addItemLast(nullptr, FXWString("f"));
    // An item that belongs to no list yet. It must survive all the refused calls, because the end
    // of the test links it in.
    auto* loose = new FXTreeItem(FXWString("loose"));
    const std::string before = outline();
    EXPECT_EQ(tree->addItemLast(foreign, FXWString("x")), nullptr);
    EXPECT_EQ(tree->addItemAfter(foreign, FXWString("x")), nullptr);
    // Linking an item a second time would leave it reachable from two places, so the item form of
    // addItemLast answers null for one that already has a place, in this list or in another.
    EXPECT_EQ(tree->addItemLast(nullptr, a0), nullptr);  // already linked here
    EXPECT_EQ(tree->addItemLast(nullptr, foreign), nullptr);
    EXPECT_FALSE(tree->reparentItem(foreign, nullptr));
    EXPECT_FALSE(tree->reparentItem(a0, foreign));
    EXPECT_FALSE(tree->reparentItem(loose, a));
    EXPECT_FALSE(tree->selectItem(foreign));
    EXPECT_FALSE(tree->expandTree(foreign));
    tree->removeItem(foreign);
    // A refused removal must not delete the item either: "loose" is used again below.
    tree->removeItem(loose);
    tree->setCurrentItem(foreign);
    tree->setAnchorItem(loose);
    tree->setItemText(foreign, FXWString("changed"));
    EXPECT_EQ(outline(), before);
    // The current item is still the one build() left, and the anchor is still null because no
    // accepted call has set it.
    EXPECT_EQ(tree->getCurrentItem(), a);
    EXPECT_EQ(tree->getAnchorItem(), nullptr);
    EXPECT_EQ(other->getFirstItem(), foreign);
    EXPECT_EQ(foreign->getText(), FXWString("f"));
    // A free item may be linked in.
    EXPECT_EQ(tree->addItemLast(b, loose), loose);
    EXPECT_EQ(outline(), "a .a0 ..a00 .a1 b .b0 .loose ");
}

// What an emptied list answers as its current item goes back into every member that takes an item:
// each answers FALSE, null or an empty text and changes nothing, instead of ending the program.
TEST_F(TreeTest, TheCurrentItemOfAnEmptiedListIsSafeToPassBack) {
    build();
    tree->clearItems(TRUE);
    // Clearing with notification reports the deletions. They are dropped here so that the final
    // check sees only messages caused by the calls with a null item.
    target.got.clear();
    FXTreeItem* none = tree->getCurrentItem();
    ASSERT_EQ(none, nullptr);
    // Wraps members of different return types as one FXbool answer, so a single loop can check
    // them all. Pointers and texts are turned into "not null" and "not empty".
    struct Call {
        const char* member;
        std::function<FXbool(FXTreeList*, FXTreeItem*)> call;
    };
    const std::vector<Call> calls = {
        {"selectItem", [](FXTreeList* t, FXTreeItem* i) { return t->selectItem(i, TRUE); }},
        {"deselectItem", [](FXTreeList* t, FXTreeItem* i) { return t->deselectItem(i, TRUE); }},
        {"toggleItem", [](FXTreeList* t, FXTreeItem* i) { return t->toggleItem(i, TRUE); }},
        {"openItem", [](FXTreeList* t, FXTreeItem* i) { return t->openItem(i, TRUE); }},
        {"closeItem", [](FXTreeList* t, FXTreeItem* i) { return t->closeItem(i, TRUE); }},
        {"expandTree", [](FXTreeList* t, FXTreeItem* i) { return t->expandTree(i, TRUE); }},
        {"collapseTree", [](FXTreeList* t, FXTreeItem* i) { return t->collapseTree(i, TRUE); }},
        {"enableItem", [](FXTreeList* t, FXTreeItem* i) { return t->enableItem(i); }},
        {"disableItem", [](FXTreeList* t, FXTreeItem* i) { return t->disableItem(i); }},
        {"reparentItem", [](FXTreeList* t, FXTreeItem* i) { return t->reparentItem(i, nullptr); }},
        {"isItemSelected", [](FXTreeList* t, FXTreeItem* i) { return t->isItemSelected(i); }},
        {"isItemCurrent", [](FXTreeList* t, FXTreeItem* i) { return t->isItemCurrent(i); }},
        {"isItemExpanded", [](FXTreeList* t, FXTreeItem* i) { return t->isItemExpanded(i); }},
        {"isItemLeaf", [](FXTreeList* t, FXTreeItem* i) { return t->isItemLeaf(i); }},
        {"isItemEnabled", [](FXTreeList* t, FXTreeItem* i) { return t->isItemEnabled(i); }},
        {"isItemOpen", [](FXTreeList* t, FXTreeItem* i) { return t->isItemOpen(i); }},
        {"isItemVisible", [](FXTreeList* t, FXTreeItem* i) { return t->isItemVisible(i); }},
        {"getItemText", [](FXTreeList* t, FXTreeItem* i) { return FXbool(!t->getItemText(i).isEmpty()); }},
        {"getItemOpenIcon", [](FXTreeList* t, FXTreeItem* i) { return FXbool(t->getItemOpenIcon(i) != nullptr); }},
        {"getItemClosedIcon",
         [](FXTreeList* t, FXTreeItem* i) { return FXbool(t->getItemClosedIcon(i) != nullptr); }},
        {"getItemData", [](FXTreeList* t, FXTreeItem* i) { return FXbool(t->getItemData(i) != nullptr); }},
        {"addItemAfter",
         [](FXTreeList* t, FXTreeItem* i) { return FXbool(t->addItemAfter(i, FXWString("x")) != nullptr); }},
        {"addItemBefore",
         [](FXTreeList* t, FXTreeItem* i) { return FXbool(t->addItemBefore(i, FXWString("x")) != nullptr); }},
    };
    // Where a member takes a notify argument the table passes TRUE, so a message sent by mistake
    // would turn up in got() at the end.
    for (const Call& c : calls) {
        SCOPED_TRACE(c.member);
        EXPECT_FALSE(c.call(tree, none));
    }
    // These setters give no answer to check. Their lack of effect shows in the list staying empty
    // and the target hearing nothing.
    tree->setItemText(none, FXWString("x"));
    tree->setItemOpenIcon(none, nullptr);
    tree->setItemClosedIcon(none, nullptr);
    tree->setItemData(none, &target);
    EXPECT_EQ(tree->getFirstItem(), nullptr);
    EXPECT_EQ(got(), "");
}

TEST_F(TreeTest, ReplacingTextOrIconsKeepsTheRestOfTheItem) {
    // Only the address matters: it serves as user data that can be recognised again, and its value
    // is never read.
    int cookie = 0;
    FXTreeItem* x = tree->addItemLast(nullptr, FXWString("Disk"), nullptr, nullptr, &cookie);
    auto* icon = new FXIcon(app, nullptr, 0, 0, 16, 16);
    tree->setItemText(x, FXWString("Local disk"));
    EXPECT_EQ(tree->getItemData(x), &cookie);
    tree->setItemOpenIcon(x, icon);
    tree->setItemClosedIcon(x, icon);
    EXPECT_EQ(tree->getItemText(x), FXWString("Local disk"));
    EXPECT_EQ(tree->getItemData(x), &cookie);
    tree->setItemData(x, nullptr);
    EXPECT_EQ(tree->getItemText(x), FXWString("Local disk"));
    EXPECT_EQ(tree->getItemOpenIcon(x), icon);
    // The item goes before the icon is deleted, so that no item is left pointing at a deleted
    // icon.
    tree->clearItems();
    delete icon;  // not owned by the item
}

// What select, deselect and toggle do to item "a1" (selected beforehand or not, with "a0"
// selected), and what the target is told, in each mode.
TEST_F(TreeTest, SelectionModesAsATable) {
    // Each row gives the mode, the call on "a1" and its starting mark, then the expected answer,
    // marks and messages. The row with a bare number as its mode expects the same as
    // TREELIST_SELECT_NONE: the call changes nothing.
    struct Case {
        FXuint mode;
        const char* op;
        bool before;  // a1 selected beforehand
        // The answer tells whether "a1" was not yet in the state asked for, not whether its mark
        // changed. Deselecting a selected item in browse mode answers 1 although the item stays
        // selected, while selecting one that is already selected answers 0.
        long answer;
        bool a0After, a1After;
        // In single and browse mode the old selection is reported as deselected before the new one
        // is reported as selected, so the target is never told of two selected items at once.
        std::string messages;
    } cases[] = {
        {TREELIST_SELECT_EXTENDED, "select", false, 1, true, true, msg(S, "a1")},
        {TREELIST_SELECT_MULTIPLE, "select", false, 1, true, true, msg(S, "a1")},
        {TREELIST_SELECT_SINGLE, "select", false, 1, false, true, msg(D, "a0") + msg(S, "a1")},
        {TREELIST_SELECT_BROWSE, "select", false, 1, false, true, msg(D, "a0") + msg(S, "a1")},
        {TREELIST_SELECT_NONE, "select", false, 1, true, false, ""},
        {0x500000, "select", false, 1, true, false, ""},
        {TREELIST_SELECT_EXTENDED, "select", true, 0, true, true, ""},
        {TREELIST_SELECT_EXTENDED, "deselect", true, 1, true, false, msg(D, "a1")},
        {TREELIST_SELECT_SINGLE, "deselect", true, 1, true, false, msg(D, "a1")},
        {TREELIST_SELECT_MULTIPLE, "deselect", true, 1, true, false, msg(D, "a1")},
        {TREELIST_SELECT_BROWSE, "deselect", true, 1, true, true, ""},
        {TREELIST_SELECT_NONE, "deselect", true, 1, true, true, ""},
        {TREELIST_SELECT_EXTENDED, "deselect", false, 0, true, false, ""},
        {TREELIST_SELECT_EXTENDED, "toggle", false, 1, true, true, msg(S, "a1")},
        {TREELIST_SELECT_MULTIPLE, "toggle", true, 1, true, false, msg(D, "a1")},
        {TREELIST_SELECT_SINGLE, "toggle", true, 1, true, false, msg(D, "a1")},
        {TREELIST_SELECT_SINGLE, "toggle", false, 1, false, true, msg(D, "a0") + msg(S, "a1")},
        {TREELIST_SELECT_BROWSE, "toggle", true, 1, true, true, ""},
        {TREELIST_SELECT_BROWSE, "toggle", false, 1, false, true, msg(D, "a0") + msg(S, "a1")},
        {TREELIST_SELECT_NONE, "toggle", false, 1, true, false, ""},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        build();
        // The starting selection, set without the mode's rules.
        const_cast<FXTreeItem*>(a0)->setSelected(TRUE);
        // Setting the mark on the item directly allows two selected items even for single mode.
        // The row that deselects "a1" there can then show that "a0" keeps its mark.
        if (c.before) a1->setSelected(TRUE);
        // The mode comes after the marks and the recording is cleared after both, so the messages
        // compared below stem from the one call under test.
        tree->setListStyle(c.mode);
        target.got.clear();
        // One side is made a std::string because == on two char pointers would compare addresses
        // instead of the words.
        long answer = c.op == std::string("select")     ? tree->selectItem(a1, TRUE)
                      : c.op == std::string("deselect") ? tree->deselectItem(a1, TRUE)
                                                        : tree->toggleItem(a1, TRUE);
        const std::string what = std::string(c.op) + " in mode " + std::to_string(c.mode);
        EXPECT_EQ(answer, c.answer) << what;
        EXPECT_EQ(bool(a0->isSelected()), c.a0After) << what;
        EXPECT_EQ(bool(a1->isSelected()), c.a1After) << what;
        EXPECT_EQ(got(), c.messages) << what;
    }
}

TEST_F(TreeTest, KillSelectionReportsEachDeselectedItemHiddenOnesToo) {
    build();
    // In extended mode selectItem adds to the selection, so all three stay selected, spread over
    // different depths and both roots.
    for (FXTreeItem* i : {a00, a1, b0}) tree->selectItem(i);
    target.got.clear();
    EXPECT_TRUE(tree->killSelection(TRUE));
    // The reports follow the pre-order of the tree, not the order of selection, and include items
    // inside collapsed parents.
    EXPECT_EQ(got(), msg(D, "a00") + msg(D, "a1") + msg(D, "b0"));
    // With nothing left to deselect the answer is FALSE.
    EXPECT_FALSE(tree->killSelection(TRUE));
}

TEST_F(TreeTest, ExtendingOverACollapsedFolderSelectsItsHiddenChildren) {
    build();
    tree->setAnchorItem(a);
    tree->selectItem(a);
    target.got.clear();
    EXPECT_TRUE(tree->extendSelection(a1, TRUE));
    // The range runs in pre-order from the anchor "a" to "a1". "a" was selected beforehand and so
    // is not reported again.
    EXPECT_EQ(got(), msg(S, "a0") + msg(S, "a00") + msg(S, "a1"));
    // Back towards the anchor: what the old range covered beyond the new end is deselected.
    target.got.clear();
    EXPECT_TRUE(tree->extendSelection(a0, TRUE));
    EXPECT_EQ(got(), msg(D, "a00") + msg(D, "a1"));
    // Past the anchor to the other side.
    tree->setAnchorItem(a1);
    // Starts afresh without messages, so only the extension from "a1" back to "a0" is recorded.
    // The range is still reported from top to bottom, and "a1" is left out because it is already
    // selected.
    tree->killSelection();
    tree->selectItem(a1);
    target.got.clear();
    EXPECT_TRUE(tree->extendSelection(a0, TRUE));
    EXPECT_EQ(got(), msg(S, "a0") + msg(S, "a00"));
    tree->setAnchorItem(nullptr);
    // Without an anchor there is no range to extend, so the call is refused.
    EXPECT_FALSE(tree->extendSelection(b, TRUE));
}

TEST_F(TreeTest, ExpandingAndCollapsing) {
    build();
    EXPECT_TRUE(tree->expandTree(a, TRUE));
    // A repeated call finds the item already in that state, answers FALSE and sends nothing. Four
    // calls therefore leave only two messages.
    EXPECT_FALSE(tree->expandTree(a, TRUE));
    EXPECT_TRUE(tree->collapseTree(a, TRUE));
    EXPECT_FALSE(tree->collapseTree(a, TRUE));
    EXPECT_EQ(got(), msg(SEL_EXPANDED, "a") + msg(SEL_COLLAPSED, "a"));
    // Recursively: only children that say they have items.
    a0->setHasItems(TRUE);
    target.got.clear();
    EXPECT_TRUE(tree->expandTreeRecursive(a, TRUE));
    // The descent goes by the has-items flag set by hand above. "a1" lacks it, so it is neither
    // expanded nor reported.
    EXPECT_EQ(got(), msg(SEL_EXPANDED, "a") + msg(SEL_EXPANDED, "a0"));
    EXPECT_FALSE(a1->isExpanded());
    // Everything shows as expanded with autoselect; the bit still changes and is reported.
    tree->setListStyle(TREELIST_AUTOSELECT);
    EXPECT_TRUE(tree->isItemExpanded(b));
    target.got.clear();
    // The answer depends on the item's own expanded bit, which is still off for "b", and not on
    // isItemExpanded, which already says TRUE in this style.
    EXPECT_TRUE(tree->expandTree(b, TRUE));
    EXPECT_TRUE(b->isExpanded());
    EXPECT_EQ(got(), msg(SEL_EXPANDED, "b"));
}

TEST_F(TreeTest, TheCurrentItemIsOpenedAndTheOldOneClosed) {
    build();
    tree->setCurrentItem(a0, TRUE);
    // No SEL_CLOSED for "a", although it was current: it became so by insertion, which does not
    // open an item, so there is nothing to close.
    EXPECT_EQ(got(), msg(SEL_OPENED, "a0") + msg(SEL_CHANGED, "a0"));
    target.got.clear();
    tree->setCurrentItem(b, TRUE);
    EXPECT_TRUE(b->isOpened());
    EXPECT_FALSE(a0->isOpened());
    // The old item closes before the new one opens, and the change is reported last, when both
    // marks are already in place.
    EXPECT_EQ(got(), msg(SEL_CLOSED, "a0") + msg(SEL_OPENED, "b") + msg(SEL_CHANGED, "b"));
    target.got.clear();
    tree->setCurrentItem(b, TRUE);  // the same item again: nothing
    EXPECT_EQ(got(), "");
}

// Removes one item of its list when the list reports the old current item closed.
class TreeRemoverOnClose : public FXObject {
public:
    long handle(FXObject*, FXSelector sel, void*) override {
        if (FXSELTYPE(sel) == SEL_CLOSED && victim) {
            FXTreeItem* gone = victim;
            // Cleared before the removal, so that a further SEL_CLOSED arriving during it cannot
            // remove the same item twice.
            victim = nullptr;
            list->removeItem(gone, FALSE);
        }
        return 0;
    }
    FXTreeList* list = nullptr;
    // Null means disarmed: the handler then ignores SEL_CLOSED. The tests set it just before the
    // call that should trigger the removal.
    FXTreeItem* victim = nullptr;
};

TEST_F(TreeTest, ANewCurrentItemRemovedWhileTheOldOneClosesIsNotTaken) {
    build();
    TreeRemoverOnClose remover;
    remover.list = tree;
    tree->setTarget(&remover);
    tree->setCurrentItem(a0, FALSE);
    // Armed only after "a0" has become current, so that the removal happens during the second
    // switch and not the first.
    remover.victim = b0;
    // Keeps the address for the comparison below. The item is gone by then, so it must not be
    // followed.
    FXTreeItem* removed = b0;
    // Switching to "b0" first reports "a0" as closed. The handler deletes "b0" during that
    // message, and the list must notice this before it marks "b0" as current. It stays with "a0".
    tree->setCurrentItem(b0, TRUE);
    EXPECT_NE(tree->getCurrentItem(), removed);
    EXPECT_EQ(tree->getCurrentItem(), a0);
    EXPECT_EQ(outline(), "a .a0 ..a00 .a1 b ");
    // The remover lives on this test's stack. The list outlasts it and would otherwise go on
    // sending messages to a destroyed object.
    tree->setTarget(&target);
}

TEST_F(TreeTest, FindSearchesOnlyTheSiblingsOfTheStartAndWraps) {
    // Five roots; "x" matches the second and the fourth, "y" only a child of the third.
    const char* labels[] = {"a", "x2", "c", "x4", "e"};
    FXTreeItem* roots[5];
    for (int i = 0; i < 5; ++i) roots[i] = add(nullptr, labels[i]);
    add(roots[2], "y");
    // From "c", a forward search for the prefix "x" meets "x4" first and a backward one meets
    // "x2". The whole label "x2" lies behind the start, so going forward it is found only with
    // SEARCH_WRAP, after passing the end. A null start means the first root going forward and the
    // last root going backward.
    struct Case {
        const char* text;
        FXTreeItem* start;
        FXuint flags;
        FXTreeItem* found;
    } cases[] = {
        {"x", roots[2], SEARCH_PREFIX | SEARCH_WRAP, roots[3]},
        {"x", roots[2], SEARCH_PREFIX | SEARCH_WRAP | SEARCH_BACKWARD, roots[1]},
        {"x2", roots[2], SEARCH_WRAP, roots[1]},
        {"x2", roots[2], 0, nullptr},
        {"x2", roots[2], SEARCH_BACKWARD, roots[1]},
        {"X", roots[0], SEARCH_PREFIX, nullptr},
        {"X", roots[0], SEARCH_PREFIX | SEARCH_IGNORECASE, roots[1]},
        {"x", roots[0], 0, nullptr},  // whole labels without the prefix flag
        {"y", roots[2], SEARCH_PREFIX | SEARCH_WRAP, nullptr},  // children are never entered
        {"x", nullptr, SEARCH_PREFIX, roots[1]},
        {"x", nullptr, SEARCH_PREFIX | SEARCH_BACKWARD, roots[3]},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tree->findItem(FXWString(c.text), c.start, c.flags), c.found) << c.text << " " << c.flags;
}

TEST_F(TreeTest, SortingIsStableAndOneLevelOnly) {
    FXTreeItem* r = add(nullptr, "r");
    // The labels go in mixed up and with both cases of "a" and "b", so that ties occur when case
    // is ignored.
    for (const char* s : {"b", "A", "c", "a", "B"}) add(r, s);
    FXTreeItem* c = r->getFirst()->getNext()->getNext();
    add(c, "z");
    add(c, "y");
    tree->sortChildItems(r);  // collapsed: reordered without a relayout
    // "A" stays before "a" and "b" before "B", as they were inserted: labels that differ only in
    // case count as equal. The children of "c" keep the order z, y because only one level is
    // sorted.
    EXPECT_EQ(outline(), "r .A .a .b .B .c ..z ..y ");
    tree->setSortFunc(FXTreeList::descendingCase);
    tree->sortChildItems(r);
    // Descending order turns the groups round but not the ties: "b" still precedes "B", where
    // simply reversing the list would swap them.
    EXPECT_EQ(outline(), "r .c ..z ..y .b .B .A .a ");
    // Without a sort function the call leaves the order alone, so the children of "c" stay z, y.
    tree->setSortFunc(nullptr);
    tree->sortChildItems(r->getFirst());
    EXPECT_EQ(outline(), "r .c ..z ..y .b .B .A .a ");
}

TEST_F(TreeTest, ItemSizesFollowLabelAndIcons) {
    auto* icon = new FXIcon(app, nullptr, 0, 0, 16, 12);
    FXFont* font = tree->getFont();
    // Measured with the list's own font, so the expected sizes hold whatever font the display
    // provides.
    const FXint tw = font->getTextWidth(FXWString("Disk")), fh = font->getFontHeight();
    // With both parts the width is text plus 32, which is 4 more than the icon row and the text
    // row together: (16 + 4) + (tw + 8) = tw + 28. An item with neither still has a width of 4 but
    // no height.
    struct Case {
        const char* label;
        FXIcon* icon;
        FXint width, height;
    } cases[] = {
        {"Disk", nullptr, tw + 8, fh + 4},
        {"", icon, 16 + 4, 12},
        {"Disk", icon, 16 + tw + 16, std::max(12, fh + 4)},
        {"", nullptr, 4, 0},
    };
    for (const Case& c : cases) {
        // The item is never linked into the list. It is only handed the list to measure itself,
        // and it is destroyed at the end of each pass, before the icon is deleted.
        FXTreeItem item(FXWString(c.label), c.icon, nullptr);
        EXPECT_EQ(item.getWidth(tree), c.width) << c.label;
        EXPECT_EQ(item.getHeight(tree), c.height) << c.label;
    }
    delete icon;
}

TEST_F(TreeTest, ChildrenArePlacedHalfTheParentsHeightAndAnIndentToTheRight) {
    FXTreeItem* r = add(nullptr, "root");
    FXTreeItem* c1 = add(r, "one");
    FXTreeItem* c2 = add(r, "two");
    tree->expandTree(r);
    place(tree, 0, 0, 200, 150);
    const FXint h = r->getHeight(tree);
    // With a row height of 18, for example, the child starts at 18 / 2 + 8 = 17. The rows are
    // stacked without gaps, at 0, h and 2h.
    EXPECT_EQ(c1->getX(), h / 2 + 8);
    EXPECT_EQ(c1->getY(), h);
    EXPECT_EQ(c2->getY(), 2 * h);
    EXPECT_EQ(tree->getContentHeight(), 3 * h);
    tree->setListStyle(TREELIST_ROOT_BOXES);
    // Laid out explicitly so that the positions read below already reflect the new style. Root
    // boxes shift the whole tree by 12, children included.
    tree->layout();
    EXPECT_EQ(r->getX(), 12);
    EXPECT_EQ(c1->getX(), h / 2 + 8 + 12);
}

TEST_F(TreeTest, AnItemAtTheTopEdgeIsNotCountedVisible) {
    // Thirty rows are far taller than the viewport of 60, so the list can scroll and its last row
    // starts out of view.
    for (int i = 0; i < 30; ++i) add(nullptr, "row");
    place(tree, 0, 0, 100, 60);
    FXTreeItem* first = tree->getFirstItem();
    FXTreeItem* second = first->getNext();
    const FXint h = first->getHeight(tree);
    // The test at the top is strict: a row counts as visible only if its top lies below the edge.
    // At scroll position 0 the first row's top is at 0, so it fails although it is fully drawn.
    EXPECT_FALSE(tree->isItemVisible(first));  // its top exactly at the edge
    EXPECT_TRUE(tree->isItemVisible(second));
    // Negative positions move the content up. The first row is now cut in half, while the second
    // starts at h - h / 2, still below the edge.
    tree->setPosition(0, -(h / 2));
    EXPECT_FALSE(tree->isItemVisible(first));  // cut at the top
    EXPECT_TRUE(tree->isItemVisible(second));
    tree->setPosition(0, -h);
    EXPECT_FALSE(tree->isItemVisible(second));  // now exactly at the edge
    FXTreeItem* last = tree->getLastItem();
    EXPECT_FALSE(tree->isItemVisible(last));  // below the viewport
    tree->makeItemVisible(last);
    EXPECT_TRUE(tree->isItemVisible(last));
}

TEST_F(TreeTest, HitTestFindsTheBoxIconAndText) {
    FXTreeItem* r = add(nullptr, "root");
    FXTreeItem* c = add(r, "child");
    tree->expandTree(r);
    tree->setListStyle(TREELIST_SHOWS_BOXES | TREELIST_ROOT_BOXES);
    place(tree, 0, 0, 200, 100);
    const FXint yc = r->getY() + r->getHeight(tree) / 2;
    // hitItem answers with a code for the part hit: 3 for the expander box, 2 for the text and 0
    // for neither. The box lies to the left of the item's own x, hence the offset of -8 with 2
    // more to get inside it.
    EXPECT_EQ(tree->hitItem(r, r->getX() - 8 + 2, yc), 3);  // the expander box
    EXPECT_EQ(tree->hitItem(r, r->getX() + 4, yc), 2);      // the text
    EXPECT_EQ(tree->hitItem(c, c->getX() - 8 + 2, c->getY() + 2), 0);  // a leaf has no box
    // getItemAt goes by the row alone: x = 0 is left of the indented child and still finds it.
    // Below the last row the answer is null.
    EXPECT_EQ(tree->getItemAt(0, c->getY() + 1), c);
    EXPECT_EQ(tree->getItemAt(0, tree->getContentHeight() + 5), nullptr);
}

// Pointer selection in extended mode with the modifiers a script cannot press: rows a, b (collapsed,
// with hidden a0, a00, a1 under a), then b0 hidden under b.
TEST_F(TreeTest, ExtendedSelectionByPointerWithModifiers) {
    build();
    place(tree, 0, 0, 200, 150);
    const FXint h = a->getHeight(tree);
    // Press and release fall on the same point, so the list sees a plain click and no drag. The
    // offset of 4 from the item's x lands on the text.
    auto click = [&](FXTreeItem* item, FXuint state) {
        const FXint y = item->getY() + h / 2;
        send(tree, SEL_LEFTBUTTONPRESS, item->getX() + 4, y, state);
        send(tree, SEL_LEFTBUTTONRELEASE, item->getX() + 4, y, state);
    };
    auto selected = [&] {
        std::string out;
        // Walks hidden items too, which is needed to see the selected children of the collapsed
        // "a". Each label gets a space in front.
        for (FXTreeItem* i = tree->getFirstItem(); i; i = i->getBelow())
            if (i->isSelected()) i->getText().toUTF8String(out += " ");
        return out;
    };
    click(a, 0);
    EXPECT_EQ(selected(), " a");
    // Shift+click from the anchor over the collapsed folder: its hidden children too.
    click(b, SHIFTMASK);
    EXPECT_EQ(selected(), " a a0 a00 a1 b");
    // Control toggles one item and moves the anchor.
    click(a, CONTROLMASK);
    // Control+click on the selected "a" takes only that item out of the selection. The anchor
    // moves to it even though it is now deselected.
    EXPECT_EQ(selected(), " a0 a00 a1 b");
    EXPECT_EQ(tree->getAnchorItem(), a);
    click(a, CONTROLMASK);
    EXPECT_EQ(selected(), " a a0 a00 a1 b");
    // A press on one of several selected items keeps them until the release reduces them to it.
    const FXint y = b->getY() + h / 2;
    // A press without modifiers on "b", one of five selected items. The selection must stay whole
    // until the button comes up without a drag.
    send(tree, SEL_LEFTBUTTONPRESS, b->getX() + 4, y);
    EXPECT_EQ(selected(), " a a0 a00 a1 b");
    send(tree, SEL_LEFTBUTTONRELEASE, b->getX() + 4, y);
    EXPECT_EQ(selected(), " b");
}

TEST_F(TreeTest, TooltipsAndHelpAnswerOnlyWhenDue) {
    build();
    place(tree, 0, 0, 200, 150);
    ControlTarget asker;
    // No pause yet: no tip.
    event = FXEvent{};
    // The asker stands in for the tooltip sending its query. An answer of 0 means that the list
    // offers no tip.
    EXPECT_EQ(tree->handle(&asker, FXSEL(SEL_UPDATE, FXWindow::ID_QUERY_TIP), &event), 0);
    // Delivers the timer message by hand instead of letting time pass. It sets FLAG_TIP, which
    // marks the pause as over.
    tree->handle(tree, FXSEL(SEL_TIMEOUT, FXTreeList::ID_TIPTIMER), nullptr);
    EXPECT_TRUE(tree->getFlags() & FLAG_TIP);
    // Motion starts the pause again.
    send(tree, SEL_MOTION, 5, 5);
    // Without clearing the flag here, a tip could come up while the pointer is still moving across
    // the rows.
    EXPECT_FALSE(tree->getFlags() & FLAG_TIP);
    EXPECT_EQ(tree->handle(&asker, FXSEL(SEL_UPDATE, FXWindow::ID_QUERY_HELP), &event), 0);
    // The help text alone is not enough: the query is answered the same way before and after it is
    // set, because FLAG_HELP is off.
    tree->setHelpText(FXWString("Folders"));
    EXPECT_EQ(tree->handle(&asker, FXSEL(SEL_UPDATE, FXWindow::ID_QUERY_HELP), &event), 0);  // no FLAG_HELP
}

}  // namespace
