// The icon list over a small document of rows, in the process on the memory display: its columns
// at creation, sorting by header clicks and sort commands (indices that name no column refused),
// the current and checked rows staying on their entries through a sort, the check column in check
// mode, the keys in details and icon modes and browse-only, the item size and placement per
// display mode, group headings, the cells of a row, the fitting of the columns and the context
// menu.
#include "tests/toolkit/controls_fixture.h"
#include "tests/widgets/icon_rows.h"

#include "files/catalogue.h"
#include "tests/support/text_support.h"
#include "toolkit/FXComposite.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXImage.h"
#include "toolkit/FXMenuCascade.h"
#include "toolkit/FXMenuCommand.h"
#include "toolkit/FXMenuPane.h"
#include "toolkit/FXScrollbar.h"
#include "widgets/FXQHeader.h"

#include <string>
#include <vector>

namespace {

constexpr FXuint KEY_SPACE = 0x20;
constexpr FXuint KEY_KP_SPACE = 0xFF80;
constexpr FXuint KEY_KP_PAGE_UP = 0xFF9A;
constexpr FXuint KEY_KP_PAGE_DOWN = 0xFF9B;

class IconListTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
        doc = new RowsDocument(app);
        doc->add({"a", "20", "disk", 5, 0});
        doc->add({"b", "3", "dis", 9, 0});
        doc->add({"c", "100", "disk", 1, 0});
        doc->add({"d", "3", "tape", 7, 0});
    }
    void TearDown() override {
        ControlsTest::TearDown();
        delete doc;
    }
    RowsList* list(FXuint opts = 0, FXint w = 300, FXint h = 150) {
        auto* l = new RowsList(shell, doc, opts);
        place(l, 0, 0, w, h);
        updatePass();
        return l;
    }
    void addRows(const std::vector<std::string>& names) {
        doc->rows.clear();
        for (size_t i = 0; i < names.size(); ++i) doc->add({names[i], std::to_string(i), "k", std::intptr_t(i), 0});
    }
    // Makes a row current in the document (the view follows at the update pass).
    void makeCurrent(RowsList* l, const std::string& name) {
        RowItem i = doc->item(name);
        doc->setCurrentItem(&i, TRUE);
        doc->changed(FXQBrowser::CHANGED_CURRENT);
        updatePass();
        ASSERT_EQ(l->current(), name);
    }
    long keyPress(RowsList* l, FXuint code) {
        const long answer = key(l, SEL_KEYPRESS, FXint(code));
        updatePass();
        return answer;
    }
    long headerClick(RowsList* l, FXint index) {
        const long answer = l->handle(l->getHeader(), FXSEL(SEL_COMMAND, FXQIconList::ID_HEADER),
                                      reinterpret_cast<void*>(std::intptr_t(index)));
        updatePass();
        return answer;
    }

    RowsDocument* doc = nullptr;
};

TEST_F(IconListTest, ANewListIsInDetailsModeWithTheCheckColumnHiddenAndTheSubclassColumns) {
    RowsList* l = list();
    EXPECT_EQ(l->getMode(), ICONLIST_MODE_DETAILS);
    EXPECT_TRUE(l->getHeader()->shown());
    struct Column {
        FXint id;
        FXuint flags;
        const char* title;
    };
    const std::vector<Column> expected = {
        {FXQIconList::CHECK_COLUMN, 0xE24, ""},
        {0, 0x420, "Name"},
        {1, COLUMN_SORTABLE | COLUMN_STRETCH | COLUMN_NUMBERS, "Size"},
        {2, COLUMN_SORTABLE | COLUMN_STRETCH, "Kind"},
        {3, COLUMN_SORTABLE | COLUMN_STRETCH | COLUMN_BYKEY | COLUMN_NOSORTMENU, "Key"},
    };
    ASSERT_EQ(l->getNumColumns(), FXint(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const FXQColumnDescriptor* c = l->getColumn(FXint(i));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->id, expected[i].id) << i;
        EXPECT_EQ(c->flags, expected[i].flags) << i;
        EXPECT_EQ(utf8(c->title), expected[i].title) << i;
    }
    EXPECT_EQ(l->getColumnWidth(FXQIconList::CHECK_COLUMN), 0);
    EXPECT_GT(l->getColumnWidth(0), 0);
    // Unknown and negative ids have neither offset nor width.
    for (FXint id : {-1, 7, 1001}) {
        EXPECT_EQ(l->getColumnOffset(id), 0) << id;
        EXPECT_EQ(l->getColumnWidth(id), 0) << id;
    }
    EXPECT_EQ(l->order(), "a b c d");
    EXPECT_EQ(FXQIconGroup::metaClass.getBaseClass(), &FXObject::metaClass);
    EXPECT_EQ(FXQIconItem::metaClass.getBaseClass(), &FXQBrowserViewItem::metaClass);
    EXPECT_EQ(FXQIconList::metaClass.getBaseClass(), &FXQBrowserView::metaClass);
}

// Header clicks: a sortable column sorts descending first, then flips; an unsortable column or an
// index that names no column changes nothing. The sort is stable.
TEST_F(IconListTest, HeaderClicksSortByTheColumnBothWaysAndRefuseIndicesThatNameNoColumn) {
    RowsList* l = list();
    // Before any sort no column shows an arrow (the sort column is 0, the check column).
    for (FXint i = 0; i < l->getNumColumns(); ++i) EXPECT_EQ(l->getHeader()->getArrowDir(i), HEADER_ARROW_NONE) << i;
    struct Step {
        FXint index;
        const char* order;
        FXint sortColumn;
        FXint direction;
    };
    const std::vector<Step> steps = {
        {2, "c a b d", 2, -1},  // size as numbers, descending: 100 20 3 3
        {2, "b d a c", 2, 1},   // ascending; b and d (both 3) keep their order
        {1, "b d a c", 2, 1},   // the name column is not sortable
        {3, "d a c b", 3, -1},  // kind descending: tape disk disk dis
        {4, "c a d b", 4, -1},  // key words, descending: the smaller keys first
        {4, "b d a c", 4, 1},   // ascending: the larger keys first
        {-1, "b d a c", 4, 1},  // indices that name no column
        {5, "b d a c", 4, 1},
        {1000, "b d a c", 4, 1},
        {0x7fffffff, "b d a c", 4, 1},
        {0, "b d a c", 4, 1},   // the check column is not sortable
    };
    for (const Step& s : steps) {
        EXPECT_EQ(headerClick(l, s.index), 1) << s.index;
        EXPECT_EQ(l->order(), s.order) << s.index;
        EXPECT_EQ(l->getSortColumn(), s.sortColumn) << s.index;
        EXPECT_EQ(l->getSortDirection(), s.direction) << s.index;
        // The arrows follow at the update pass: only the sort column shows one.
        for (FXint i = 0; i < l->getNumColumns(); ++i) {
            const FXuchar arrow = i != s.sortColumn ? HEADER_ARROW_NONE : s.direction == 1 ? HEADER_ARROW_DOWN : HEADER_ARROW_UP;
            EXPECT_EQ(l->getHeader()->getArrowDir(i), arrow) << s.index << " column " << i;
        }
    }
}

// A plain list keeps the document's order at a rebuild until the user sorts; from then on every
// rebuild sorts again by the chosen column.
TEST_F(IconListTest, ARebuildKeepsTheOrderTheUserChose) {
    RowsList* l = list();
    doc->add({"e", "50", "k", 0, 0});
    doc->changed(~0u);
    updatePass();
    EXPECT_EQ(l->order(), "a b c d e");
    EXPECT_FALSE(l->isSorted());
    headerClick(l, 2);
    EXPECT_EQ(l->order(), "c e a b d");
    doc->add({"f", "60", "k", 0, 0});
    doc->changed(~0u);
    updatePass();
    EXPECT_TRUE(l->isSorted());
    EXPECT_EQ(l->order(), "c f e a b d");
}

TEST_F(IconListTest, SortCommandsNameColumnsByIdAndRefuseOthers) {
    RowsList* l = list();
    struct Step {
        FXint columnId;
        const char* order;
    };
    const std::vector<Step> steps = {
        {1, "c a b d"}, {1, "b d a c"}, {0, "b d a c"}, {7, "b d a c"}, {1000, "b d a c"}, {3, "c a d b"},
    };
    for (const Step& s : steps) {
        l->handle(app, FXSEL(SEL_COMMAND, FXQIconList::ID_SORT_FIRST + s.columnId), nullptr);
        updatePass();
        EXPECT_EQ(l->order(), s.order) << s.columnId;
    }
}

TEST_F(IconListTest, CompareItemsAnswersExactlyMinusOneZeroOrOne) {
    doc->rows.clear();
    doc->add({"abc", "10", "ab", 3, 0});
    doc->add({"abd", "9.5", "ab", 3, 0});
    doc->add({"ab", "1e3", "abc", 4, 0});
    doc->add({"Abc", "x", "", -2, 0});
    RowsList* l = list();
    struct Case {
        const char* a;
        const char* b;
        FXint column;
        FXint answer;
    };
    const std::vector<Case> cases = {
        {"abc", "abd", 1, 1},   // 10 > 9.5 as numbers (as texts "10" < "9.5")
        {"abd", "abc", 1, -1},
        {"ab", "abc", 1, 1},    // 1e3 > 10
        {"Abc", "abc", 1, -1},  // a text reads as 0
        {"abc", "abc", 1, 0},
        {"abc", "abd", 0, 0},   // the check column: neither checked
        {"ab", "abc", 2, 1},    // kind "abc" after its prefix "ab"
        {"abc", "ab", 2, -1},
        {"abc", "abd", 2, 0},
        {"Abc", "abc", 2, -1},  // empty first
        {"abc", "abd", 3, 0},   // keys 3 and 3
        {"abc", "ab", 3, 1},    // key 3 vs 4: the larger key is less
        {"ab", "abc", 3, -1},
        {"Abc", "abc", 3, 1},
        {"abc", "abd", 4, 0},   // index 4 names no column
        {"abc", "abd", -1, 0},
    };
    // Header indices: 0 check, 1 name... so the table's column is the header index - 1 for ids.
    for (const Case& c : cases) {
        const FXint index = c.column == 0 ? 0 : c.column < 0 ? -1 : c.column + 1;
        EXPECT_EQ(l->compareItems(l->itemOf(c.a), l->itemOf(c.b), index), c.answer) << c.a << " " << c.b << " " << c.column;
    }
    // Names: the column is not sortable but compares as texts.
    EXPECT_EQ(l->compareItems(l->itemOf("Abc"), l->itemOf("abc"), 1), -1);
    doc->setChecked("abd", true);
    EXPECT_EQ(l->compareItems(l->itemOf("abc"), l->itemOf("abd"), 0), -1);
    EXPECT_EQ(l->compareItems(l->itemOf("abd"), l->itemOf("abc"), 0), 1);
}

// Sorting reorders the view's items only: the current row and the checked rows stay the same
// entries, and the keys go on from the current row in the new order.
TEST_F(IconListTest, SortingKeepsTheCurrentAndTheCheckedRowsOnTheirEntries) {
    doc->setSelectMode(FXQBrowser::SELECT_MODIFIERS | FXQBrowser::SELECT_CHECKS);
    RowsList* l = list();
    doc->setChecked("b", true);
    doc->setChecked("c", true);
    updatePass();
    makeCurrent(l, "d");
    struct Step {
        FXint index;
        const char* order;
        const char* afterDown;
    };
    const std::vector<Step> steps = {{2, "c a b d", "d"}, {2, "b d a c", "a"}, {3, "d a c b", "a"}};
    for (const Step& s : steps) {
        makeCurrent(l, "d");
        headerClick(l, s.index);
        EXPECT_EQ(l->order(), s.order);
        EXPECT_EQ(l->current(), "d");
        EXPECT_EQ(doc->current(), "d");
        for (const char* name : {"a", "b", "c", "d"}) {
            const bool checked = std::string(name) == "b" || std::string(name) == "c";
            EXPECT_EQ(doc->checked(name), checked) << name;
            EXPECT_EQ(l->isItemChecked(l->itemOf(name)), checked) << name;
        }
        keyPress(l, KEY_Down);
        EXPECT_EQ(l->current(), s.afterDown) << s.order;
    }
}

TEST_F(IconListTest, TheCheckColumnShowsInCheckModeAndSpaceTogglesOnlyInDetailsMode) {
    RowsList* l = list();
    EXPECT_EQ(l->getColumnWidth(FXQIconList::CHECK_COLUMN), 0);
    doc->setSelectMode(FXQBrowser::SELECT_MODIFIERS | FXQBrowser::SELECT_CHECKS);
    doc->changed(~0u);
    updatePass();
    // The check picture's width + 4.
    EXPECT_EQ(l->getColumnWidth(FXQIconList::CHECK_COLUMN), 20);
    EXPECT_EQ(l->getColumnOffset(0), 20);
    makeCurrent(l, "b");
    struct Case {
        FXint mode;
        FXuint key;
        long answer;
        bool checked;
    };
    const std::vector<Case> cases = {
        {ICONLIST_MODE_DETAILS, KEY_SPACE, 1, true},     {ICONLIST_MODE_DETAILS, KEY_KP_SPACE, 1, false},
        {ICONLIST_MODE_LIST, KEY_SPACE, 0, false},        {ICONLIST_MODE_BIGICONS, KEY_SPACE, 0, false},
        {ICONLIST_MODE_ICONTEXT, KEY_KP_SPACE, 0, false}, {ICONLIST_MODE_DETAILS, KEY_SPACE, 1, true},
    };
    for (const Case& c : cases) {
        l->setMode(c.mode);
        updatePass();
        EXPECT_EQ(keyPress(l, c.key), c.answer) << c.mode;
        EXPECT_EQ(doc->checked("b"), c.checked) << c.mode;
    }
    // Browse-only lists toggle nothing.
    auto* browse = list(BROWSERVIEW_BROWSEONLY);
    browse->setFocus();
    EXPECT_EQ(keyPress(browse, KEY_SPACE), 0);
    EXPECT_TRUE(doc->checked("b"));
}

struct KeyCase {
    const char* start;
    FXuint key;
    const char* end;
};

// Details mode over 12 rows of 20 pixels in a view 130 high under an 18-pixel header (a page of
// 112); e and k are disabled. Page Up from l (shown at the bottom, its top at 110): the target is
// 110 - 112 = -2, and g (top 10, less its height -10) is the first row back at or above it.
TEST_F(IconListTest, KeysInDetailsModeMoveOverEnabledRows) {
    addRows({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"});
    RowsList* l = list(0, 300, 130);
    doc->setEnabled("e", false);
    doc->setEnabled("k", false);
    updatePass();
    ASSERT_EQ(l->getItemHeight(), 20);
    const FXint page = l->verticalScrollBar()->getPage();
    ASSERT_GT(page, 60);
    ASSERT_LT(page, 120);
    const std::vector<KeyCase> cases = {
        {"a", KEY_Down, "b"},         {"d", KEY_Down, "f"},         {"f", KEY_Up, "d"},
        {"d", KEY_KP_Down, "f"},      {"f", KEY_KP_Up, "d"},        {"c", KEY_Home, "a"},
        {"c", KEY_End, "l"},          {"c", KEY_KP_End, "l"},       {"l", KEY_KP_Home, "a"},
        {"a", KEY_Up, "a"},           {"l", KEY_Down, "l"},         {"c", KEY_Left, "c"},
        {"c", KEY_Right, "c"},        {"j", KEY_Down, "l"},         {"l", KEY_Up, "j"},
        {"a", KEY_Page_Down, "f"},    {"a", KEY_KP_PAGE_DOWN, "f"}, {"l", KEY_Page_Up, "g"},
        {"l", KEY_KP_PAGE_UP, "g"},   {"a", KEY_Page_Up, "a"},      {"l", KEY_Page_Down, "l"},
    };
    for (const KeyCase& c : cases) {
        makeCurrent(l, c.start);
        EXPECT_EQ(keyPress(l, c.key), 1) << c.start << " " << std::hex << c.key;
        EXPECT_EQ(l->current(), c.end) << c.start << " " << std::hex << c.key;
        EXPECT_EQ(doc->current(), c.end) << c.start << " " << std::hex << c.key;
    }
    // Home and End when the ends are disabled.
    doc->setEnabled("a", false);
    doc->setEnabled("l", false);
    updatePass();
    for (const KeyCase& c : std::vector<KeyCase>{{"f", KEY_Home, "b"}, {"f", KEY_End, "j"}}) {
        makeCurrent(l, c.start);
        keyPress(l, c.key);
        EXPECT_EQ(l->current(), c.end) << std::hex << c.key;
    }
    // Keys the list does not know are not taken; their releases neither.
    EXPECT_EQ(keyPress(l, 'x'), 0);
    EXPECT_EQ(key(l, SEL_KEYRELEASE, 'x'), 0);
    EXPECT_EQ(key(l, SEL_KEYRELEASE, KEY_Down), 1);
    EXPECT_EQ(key(l, SEL_KEYRELEASE, KEY_Home), 0);
}

TEST_F(IconListTest, UpOnTheFirstRowAndDownOnTheLastScrollTheList) {
    addRows({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"});
    RowsList* l = list(0, 300, 130);
    makeCurrent(l, "l");
    keyPress(l, KEY_Down);
    EXPECT_LT(l->getScrollY(), 0);
    const FXint bottom = l->getScrollY();
    makeCurrent(l, "a");
    EXPECT_EQ(l->getScrollY(), 0);
    l->setPosition(0, bottom);
    keyPress(l, KEY_Up);
    EXPECT_EQ(l->getScrollY(), 0);
    EXPECT_EQ(l->current(), "a");
}

// Large icons with the text below: 72 x 72 items, three to a row at this width.
TEST_F(IconListTest, KeysInAnIconModeMoveToTheNearestItemInTheDirection) {
    addRows({"a", "b", "c", "d", "e", "f", "g", "h"});
    RowsList* l = list(0, 300, 150);
    l->setMode(ICONLIST_MODE_ICONTEXT);
    updatePass();
    ASSERT_EQ(l->getItemWidth(), 72);
    ASSERT_EQ(l->itemOf("c")->getY(), l->itemOf("a")->getY());
    ASSERT_GT(l->itemOf("d")->getY(), l->itemOf("a")->getY());
    const std::vector<KeyCase> cases = {
        {"a", KEY_Right, "b"}, {"b", KEY_Down, "e"}, {"e", KEY_Up, "b"},     {"e", KEY_Left, "d"},
        {"a", KEY_Left, "a"},  {"c", KEY_Right, "c"}, {"g", KEY_KP_Down, "g"}, {"e", KEY_KP_Right, "f"},
        {"h", KEY_Up, "e"},    {"b", KEY_End, "h"},   {"h", KEY_Home, "a"},
    };
    for (const KeyCase& c : cases) {
        makeCurrent(l, c.start);
        EXPECT_EQ(keyPress(l, c.key), 1) << c.start << " " << std::hex << c.key;
        EXPECT_EQ(l->current(), c.end) << c.start << " " << std::hex << c.key;
    }
}

TEST_F(IconListTest, BrowseOnlyKeysScrollByPagesAndMoveNothing) {
    addRows({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t"});
    RowsList* l = list(BROWSERVIEW_BROWSEONLY, 300, 130);
    const std::string before = l->current();
    const FXint page = l->verticalScrollBar()->getPage();
    struct Case {
        FXuint key;
        FXint scroll;
    };
    const std::vector<Case> cases = {
        {KEY_Down, -page}, {KEY_Page_Down, -2 * page}, {KEY_Up, -page}, {KEY_KP_PAGE_UP, 0}, {KEY_Up, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyPress(l, c.key), 1) << std::hex << c.key;
        EXPECT_EQ(l->getScrollY(), c.scroll) << std::hex << c.key;
        EXPECT_EQ(l->current(), before);
    }
}

TEST_F(IconListTest, EachModeSizesAndPlacesItsItems) {
    RowsList* l = list(0, 300, 150);
    const FXint avail = l->getAvailableWidth();
    const FXint hh = l->getHeader()->getDefaultHeight();
    FXint widest = 0;
    for (const char* name : {"a", "b", "c", "d"}) widest = std::max(widest, l->itemOf(name)->getDefaultWidth());
    struct Case {
        FXint mode;
        FXint width, height;
        FXint ax, ay, bx, by;  // where a and b are in their group
        FXint groupY;
        bool header;
    };
    const std::vector<Case> cases = {
        {ICONLIST_MODE_BIGICONS, 196, 68, 20, 0, 20, 84, 0, false},
        {ICONLIST_MODE_ICONTEXT, 72, 72, 20, 0, 108, 0, 0, false},
        {ICONLIST_MODE_LIST, widest, 20, 0, 0, 0, 20, 0, false},
        {ICONLIST_MODE_DETAILS, std::max(avail, l->getHeader()->getDefaultWidth()), 20, 0, 0, 0, 20, hh, true},
    };
    for (const Case& c : cases) {
        l->setMode(c.mode);
        updatePass();
        EXPECT_EQ(l->getItemWidth(), c.width) << c.mode;
        EXPECT_EQ(l->getItemHeight(), c.height) << c.mode;
        FXQIconItem* a = l->itemOf("a");
        FXQIconItem* b = l->itemOf("b");
        EXPECT_EQ(a->getX(), c.ax) << c.mode;
        EXPECT_EQ(a->getY(), c.ay) << c.mode;
        EXPECT_EQ(b->getX(), c.bx) << c.mode;
        EXPECT_EQ(b->getY(), c.by) << c.mode;
        EXPECT_EQ(a->getParent()->getY(), c.groupY) << c.mode;
        EXPECT_EQ(l->getHeader()->shown(), c.header) << c.mode;
        if (c.mode != ICONLIST_MODE_LIST) {
            EXPECT_EQ(a->getWidth(), c.width) << c.mode;
        }
        EXPECT_EQ(a->getHeight(), c.height) << c.mode;
    }
    // Mode 4 again from another mode, and modes out of range refused.
    l->setMode(7);
    l->setMode(-1);
    EXPECT_EQ(l->getMode(), ICONLIST_MODE_DETAILS);
    l->handle(app, FXSEL(SEL_COMMAND, FXQIconList::ID_MODE_FIRST + int(ICONLIST_MODE_LIST)), nullptr);
    EXPECT_EQ(l->getMode(), ICONLIST_MODE_LIST);
}

TEST_F(IconListTest, GroupsWithHeadingsStartTheirItemsBelowTheHeading) {
    doc->rows[2].group = 1;
    doc->rows[3].group = 1;
    auto* l = new RowsList(shell, doc, 0);
    l->headings = {"", "Second disk"};
    place(l, 0, 0, 300, 150);
    updatePass();
    EXPECT_EQ(l->order(), "a b / c d");
    auto* first = dynamic_cast<FXQIconGroup*>(l->itemOf("a")->getParent());
    auto* second = dynamic_cast<FXQIconGroup*>(l->itemOf("c")->getParent());
    ASSERT_TRUE(first && second);
    const FXint H = l->getHeadingFont()->getFontHeight() + 12;
    EXPECT_EQ(first->getHeadingHeight(), 0);
    EXPECT_EQ(second->getHeadingHeight(), H);
    EXPECT_EQ(l->itemOf("c")->getY(), H);
    EXPECT_EQ(first->getHeight(), 40);
    EXPECT_EQ(second->getHeight(), H + 40 + 4);
    EXPECT_EQ(second->getY(), first->getY() + 40);
    // Icon modes: rows of 3 (the width minus 4 over 88) of 68 + 16 pixels.
    l->setMode(ICONLIST_MODE_BIGICONS);
    updatePass();
    // Two to a row need 2 x (196 + 16) + 4 pixels.
    EXPECT_EQ(second->getDefaultHeightFor(428), H + 84 + 4);
    EXPECT_EQ(second->getDefaultHeightFor(427), H + 2 * 84 + 4);
    EXPECT_EQ(first->getDefaultHeightFor(50), 2 * 84);
    l->setMode(ICONLIST_MODE_NONE);
    updatePass();
    EXPECT_EQ(second->getDefaultHeightFor(300), 0);
    // A new heading only when it differs; none and empty are the same.
    second->setText(FXWString(u"Other"));
    EXPECT_EQ(utf8(second->getText()), "Other");
    first->setText(FXWString());
    EXPECT_EQ(first->getHeadingHeight(), 0);
}

TEST(IconGroup, TheUnderlineRunsFromBlueTowardsTheBackColour) {
    struct Case {
        FXint x;
        FXColor back;
        FXColor colour;
    };
    const std::vector<Case> cases = {
        {0, FXRGB(255, 255, 255), FXRGB(0, 0, 200)},       {150, FXRGB(255, 255, 255), FXRGB(127, 127, 227)},
        {299, FXRGB(255, 255, 255), FXRGB(254, 254, 254)}, {150, FXRGB(0, 0, 0), FXRGB(0, 0, 100)},
        {100, FXRGB(30, 60, 90), FXRGB(10, 20, 164)},      {299, FXRGB(212, 208, 200), FXRGB(211, 207, 200)},
    };
    for (const Case& c : cases) EXPECT_EQ(FXQIconGroup::underlineColor(c.x, c.back), c.colour) << c.x;
}

TEST_F(IconListTest, ARowKeepsItsCellsAndRefusesIconIndicesOutOfRange) {
    RowsList* l = list();
    FXQIconItem* a = l->itemOf("a");
    ASSERT_NE(a, nullptr);
    FXIcon* icon = a->getColumnIcon(0, 0);
    ASSERT_NE(icon, nullptr);
    for (FXint index : {-1, 3, 100}) {
        a->setColumnIcon(1, icon, index);
        EXPECT_EQ(a->getColumnIcon(1, index), nullptr) << index;
    }
    EXPECT_EQ(a->getColumnIcon(1, 0), nullptr);
    EXPECT_EQ(utf8(a->getColumnText(99)), "");
    EXPECT_EQ(a->findCell(99), nullptr);
    a->setColumnText(FXQIconItem::CHECK_COLUMN, FXWString(u"x"));
    EXPECT_EQ(a->findCell(FXQIconItem::CHECK_COLUMN), nullptr);
    EXPECT_EQ(a->getColumnWidth(FXQIconItem::CHECK_COLUMN), 20);
    // Name column in details mode: the text + 4 and the 16-pixel icon + 2.
    const FXint text = l->getFont()->getTextWidth(FXWString(u"a"));
    EXPECT_EQ(a->getColumnWidth(0), text + 4 + 18);
    EXPECT_EQ(a->getDefaultHeight(), std::max(l->getFont()->getFontHeight() + 4, 20));
    // Large icons: the 48-pixel picture.
    l->setMode(ICONLIST_MODE_BIGICONS);
    updatePass();
    EXPECT_EQ(a->getColumnWidth(0), text + 4 + 50);
    EXPECT_EQ(a->getDefaultHeight(), 52);
    // The cell's placement in the mode: icon at 2, centred vertically; text beside it.
    const FXQIconItemText* cell = a->findCell(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->iconX, 2);
    EXPECT_EQ(cell->iconY, (68 - 48) / 2);
    EXPECT_EQ(cell->textX, 2 + 48 + 4);
}

TEST_F(IconListTest, ColumnsFitTheWidthButNeverShrinkBelowTheirNaturalWidth) {
    RowsList* l = list(0, 300, 150);
    for (FXint width : {300, 200, 120, 80, 400, 400}) {
        l->position(0, 0, width, 150);
        updatePass();
        FXint total = 0;
        for (FXint i = 0; i < l->getNumColumns(); ++i) {
            const FXQColumnDescriptor* c = l->getColumn(i);
            const FXint size = l->getHeader()->getColumnSize(i);
            total += size;
            if (!(c->flags & COLUMN_HIDDEN)) {
                EXPECT_GE(size, c->naturalWidth) << width << " column " << i;
            }
        }
        const FXint target = l->getFitWidth();
        EXPECT_EQ(l->getFittedWidth(), target) << width;
        // Wide enough: the columns take the width exactly.
        if (width >= 200) {
            EXPECT_EQ(total, target) << width;
        }
    }
}

// A colour as the 16-bit display keeps it (5, 6 and 5 bits), opaque.
FXColor shown(FXColor c) {
    return (c & 0x00f8fcf8) | 0xff000000;
}

FXColor pixel(FXWindow* w, FXint x, FXint y) {
    FXDCWindow dc(w);
    return shown(dc.readPixel(x, y));
}

void paint(FXQIconList* l) {
    FXDCWindow dc(l);
    l->paint(dc, FXRectangle(0, 0, FXshort(l->getWidth()), FXshort(l->getHeight())));
}

// A selected row: in details mode the whole row in the selection colour, in the other modes only
// its text box. A picture behind the items sits in the bottom-right corner.
TEST_F(IconListTest, SelectionColoursAndTheBackgroundPicture) {
    RowsList* l = list(0, 300, 150);
    RowItem b = doc->item("b");
    doc->selectItem(&b, 0, TRUE);
    updatePass();
    const FXColor back = shown(l->getColor(FXQIconList::COLOR_BACK));
    const FXColor selback = shown(l->getColor(FXQIconList::COLOR_SELBACK));
    ASSERT_NE(back, selback);
    auto middle = [&](const char* name) {
        FXlong dx = 0, dy = 0;
        l->itemOf(name)->offsetToView(dx, dy);
        return FXint(dy) + l->itemOf(name)->getHeight() / 2;
    };
    paint(l);
    EXPECT_EQ(pixel(l, 295, middle("b")), selback);
    EXPECT_EQ(pixel(l, 295, middle("a")), back);
    l->setMode(ICONLIST_MODE_LIST);
    updatePass();
    paint(l);
    FXQIconItem* item = l->itemOf("b");
    const FXQIconItemText* cell = item->findCell(0);
    ASSERT_NE(cell, nullptr);
    FXlong dx = 0, dy = 0;
    item->offsetToView(dx, dy);
    EXPECT_EQ(pixel(l, FXint(dx) + cell->textX - 1, middle("b")), selback);
    EXPECT_EQ(pixel(l, 295, middle("b")), back);
    // A row without an icon in list mode starts its text 2 pixels in.
    item->setColumnIcon(0, nullptr, 0);
    item->markDirty();
    item->layout();
    EXPECT_EQ(item->findCell(0)->textX, 2);

    l->setMode(ICONLIST_MODE_DETAILS);
    auto* picture = new FXImage(app, nullptr, IMAGE_OWNED | IMAGE_KEEP, 20, 20);
    for (FXint i = 0; i < 20 * 20; ++i) {
        picture->getData()[i * 3] = 255;
        picture->getData()[i * 3 + 1] = 0;
        picture->getData()[i * 3 + 2] = 0;
    }
    l->setBackgroundImage(picture);
    EXPECT_TRUE(l->paintsBackground());
    updatePass();
    paint(l);
    EXPECT_EQ(pixel(l, 295, 145), shown(FXRGB(255, 0, 0)));
    EXPECT_EQ(pixel(l, 280, 135), shown(FXRGB(255, 0, 0)));
    EXPECT_EQ(pixel(l, 279, 145), back);
    EXPECT_EQ(pixel(l, 295, 129), back);
    l->setBackgroundImage(nullptr);
    EXPECT_FALSE(l->paintsBackground());
    delete picture;
}

std::vector<std::string> captions(FXMenuPane* pane) {
    std::vector<std::string> out;
    for (FXWindow* w = pane ? pane->getFirst() : nullptr; w; w = w->getNext()) {
        if (auto* c = dynamic_cast<FXMenuCaption*>(w))
            out.push_back(utf8(c->getText()));
        else
            out.push_back("--");
    }
    return out;
}

TEST_F(IconListTest, TheContextMenuOffersTheModesAndTheSortableColumns) {
    RowsList* l = list();
    // Fewer than two modes: no menu on empty space.
    l->addMode(ICONLIST_MODE_DETAILS);
    send(l, SEL_RIGHTBUTTONRELEASE, 150, 140);
    EXPECT_TRUE(captions(l->getPopupMenu()).empty());
    auto* pane = new FXMenuPane(l);
    EXPECT_FALSE(l->fillPopupMenu(pane, nullptr, TRUE));
    delete pane;
    l->addMode(ICONLIST_MODE_ICONTEXT);
    l->addMode(9);  // no command can carry it
    pane = new FXMenuPane(l);
    ASSERT_TRUE(l->fillPopupMenu(pane, nullptr, TRUE));
    EXPECT_EQ(captions(pane), (std::vector<std::string>{"View", "--", "Sort by", "Refresh"}));
    auto* view = dynamic_cast<FXMenuCascade*>(pane->getFirst());
    ASSERT_NE(view, nullptr);
    auto* modes = dynamic_cast<FXMenuPane*>(view->getMenu());
    EXPECT_EQ(captions(modes), (std::vector<std::string>{"Small icons", "Details"}));
    auto* sort = dynamic_cast<FXMenuCascade*>(pane->getFirst()->getNext()->getNext());
    ASSERT_NE(sort, nullptr);
    auto* sorts = dynamic_cast<FXMenuPane*>(sort->getMenu());
    EXPECT_EQ(captions(sorts), (std::vector<std::string>{"Size", "Kind"}));
    // The mode commands carry the radio mark of the current mode, the sort commands that of the
    // sort column.
    auto* details = dynamic_cast<FXMenuCommand*>(modes->getFirst()->getNext());
    auto* small = dynamic_cast<FXMenuCommand*>(modes->getFirst());
    l->handle(details, FXSEL(SEL_UPDATE, details->getSelector()), nullptr);
    l->handle(small, FXSEL(SEL_UPDATE, small->getSelector()), nullptr);
    EXPECT_TRUE(details->getCheckRadio());
    EXPECT_FALSE(small->getCheckRadio());
    auto* size = dynamic_cast<FXMenuCommand*>(sorts->getFirst());
    l->handle(size, FXSEL(SEL_UPDATE, size->getSelector()), nullptr);
    EXPECT_FALSE(size->getCheckRadio());
    headerClick(l, 2);
    l->handle(size, FXSEL(SEL_UPDATE, size->getSelector()), nullptr);
    EXPECT_TRUE(size->getCheckRadio());
    // Without a cascade the modes go into the menu itself.
    auto* flat = new FXMenuPane(l);
    ASSERT_TRUE(l->fillPopupMenu(flat, nullptr, FALSE));
    EXPECT_EQ(captions(flat), (std::vector<std::string>{"Small icons", "Details", "--", "Sort by", "Refresh"}));
    delete pane;
    delete flat;
}

TEST_F(IconListTest, RefreshRebuildsEveryViewOfTheDocument) {
    RowsList* l = list();
    RowsList* other = list();
    doc->add({"e", "1", "k", 0, 0});
    l->handle(app, FXSEL(SEL_COMMAND, FXQIconList::ID_REFRESH), nullptr);
    updatePass();
    EXPECT_EQ(l->order(), "a b c d e");
    EXPECT_EQ(other->order(), "a b c d e");
}

} // namespace
