// The list view's parts in the process: where a cell's icon and text go for every placement flag,
// row heights, the header's columns (hidden, fixed, listed), the view's checks of the indexes and
// columns it is given, and the rebuild of the rows that a target may take over.
#include "tests/toolkit/controls_fixture.h"
#include "tests/toolkit/fixed_font.h"

#include "toolkit/FXIcon.h"
#include "widgets/FXQListView.h"

#include <string>
#include <vector>

namespace {

// Each test gets its own font, icon and recording target. SetUp makes the font and icon after the
// base fixture, since both need its app.
class ListViewTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        font = new FixedFont(app);
        font->create();
        // The icon has a size but no pixel data, as the tests only measure. Unequal sides, 16 by
        // 12, make a mix-up of width and height show in the expected numbers.
        icon = new FXIcon(app, nullptr, 0, 0, 16, 12);
    }
    void TearDown() override {
        // The base goes first, so the font and icon outlive whatever it destroys; views and items
        // were given plain pointers to both.
        ControlsTest::TearDown();
        delete font;
        delete icon;
    }

    FXQListView* view(FXuint opts = 0) {
        auto* v = new FXQListView(shell, &target, 5, opts);
        // The expected sizes rest on this font's fixed measures, so it has to be set on the inner
        // list before anything is laid out.
        v->getList()->setFont(font);
        return v;
    }

    // The id names a column and is separate from its position in the header: below, the column
    // with id 9 sits at position 1.
    static FXQColumnDescriptor column(FXint id, FXuint flags, FXint width = 100, const char16_t* title = u"Title") {
        FXQColumnDescriptor c;
        c.id = id;
        c.flags = flags;
        c.width = width;
        c.title = FXWString(title);
        return c;
    }

    FixedFont* font = nullptr;
    FXIcon* icon = nullptr;
    ControlTarget target;
};

TEST_F(ListViewTest, CellsPlaceIconAndTextByTheColumnFlags) {
    struct Case {
        const char* what;
        FXuint flags;
        bool withIcon;
        const char16_t* text;
        FXint w;
        // Expected: textX, textY, textWidth, iconX, iconY, shortened, contentWidth
        FXint textX, textY, textWidth, iconX, iconY;
        // Set only when text was cut. 72 pixels of text in a 40 wide cell become "abc..." at 36,
        // as one more letter would make 42. Text exactly as wide as its cell counts as fitting.
        bool shortened;
        // The text's width plus 8, or plus 12 and the icon's 16 when the icon stands at the left
        // or right. A cut text counts with its cut width, so 36 + 8 and not 72 + 8.
        FXint contentWidth;
        const char16_t* shown;
    };
    // A cell at (10, 20), 30 high; text 6 pixels a unit and 10 high, the icon 16 x 12.
    const Case cases[] = {
        {"left text", 0, false, u"abc", 60, 10, 30, 60, 0, 0, false, 26, u"abc"},
        {"centred text", COLUMN_TEXT_CENTER, false, u"abc", 60, 10 + 21, 30, 60, 0, 0, false, 26, u"abc"},
        {"right text", COLUMN_TEXT_RIGHT, false, u"abc", 60, 10 + 42, 30, 60, 0, 0, false, 26, u"abc"},
        {"icon then text", 0, true, u"abc", 60, 10 + 20, 30, 40, 10, 29, false, 16 + 18 + 12, u"abc"},
        {"icon centred, text over the whole cell", COLUMN_ICON_CENTER, true, u"abc", 60, 10, 30, 40, 10 + 22, 29, false,
         18 + 8, u"abc"},
        {"icon right", COLUMN_ICON_RIGHT, true, u"abc", 60, 10, 30, 40, 10 + 44, 29, false, 16 + 18 + 12, u"abc"},
        {"icon above, both centred as a block", COLUMN_ICON_ABOVE, true, u"abc", 60, 10, 20 + 4 + 12, 60, 10, 24,
         false, 18 + 8, u"abc"},
        {"icon above and centred", COLUMN_ICON_ABOVE | COLUMN_ICON_CENTER, true, u"abcd", 60, 10, 36, 60, 32, 24, false,
         24 + 8, u"abcd"},
        {"too long: shortened with dots", 0, false, u"abcdefghijkl", 40, 10, 30, 36, 0, 0, true, 36 + 8, u"abc..."},
        {"too long but never shortened", COLUMN_NO_SHORTEN, false, u"abcdefghijkl", 40, 10, 30, 40, 0, 0, false, 72 + 8,
         u"abcdefghijkl"},
        {"exactly as wide: kept whole, no tip", 0, false, u"abcde", 30, 10, 30, 30, 0, 0, false, 30 + 8, u"abcde"},
        {"no text, an icon", 0, true, u"", 60, 10 + 20, 20 + 15, 40, 10, 29, false, 16 + 0 + 12, u""},
    };
    FXQListView* v = view();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The item lives on the stack and never joins the list; the column and the cell's
        // rectangle are handed straight to layoutCell, so one view serves all cases.
        FXQListViewItem item{FXWString(c.text), c.withIcon ? icon : nullptr};
        FXQCellLayout cell;
        // "abc" is 18 wide, so 60 - 18 = 42 is left over: right-aligned text moves by 42, centred
        // text by 21. Vertically, text starts at 20 + (30 - 10) / 2 = 30 and an icon at 20 + (30 -
        // 12) / 2 = 29. A left icon takes 16 + 4 from the text's room, leaving 40. With the icon
        // above, the block is 12 + 10 = 22 high, so it starts at 20 + 4 = 24 and the text follows
        // at 36.
        item.layoutCell(cell, column(0, c.flags), v->getList(), 10, 20, c.w, 30);
        EXPECT_EQ(cell.textX, c.textX);
        EXPECT_EQ(cell.textY, c.textY);
        EXPECT_EQ(cell.textWidth, c.textWidth);
        if (c.withIcon) {
            EXPECT_EQ(cell.icon, icon);
            EXPECT_EQ(cell.iconX, c.iconX);
            EXPECT_EQ(cell.iconY, c.iconY);
        } else {
            // Without an icon its position is not checked; the zeros in those table rows are only
            // fillers.
            EXPECT_EQ(cell.icon, nullptr);
        }
        EXPECT_EQ(cell.shortened, c.shortened);
        EXPECT_EQ(cell.contentWidth, c.contentWidth);
        EXPECT_EQ(cell.text, FXWString(c.shown));
        // Empty text has no height, which is why its y in the last case is the cell's middle, 20 +
        // 15.
        EXPECT_EQ(cell.textHeight, *c.text ? 10 : 0);
    }
}

TEST_F(ListViewTest, RowHeightsFollowIconsAndIconsAbove) {
    struct Case {
        std::vector<FXuint> columns;
        bool withIcon;
        // Side by side, the taller of text (10) and icon (12) decides. Icon above adds both and a
        // gap of 4, and a row without an icon still gets 10 in the icon's place. With no columns
        // the height is 1, not 0.
        FXint height;
    } cases[] = {
        {{0}, false, 10},
        {{0}, true, 12},
        {{0, 0}, true, 12},
        {{COLUMN_ICON_ABOVE}, true, 10 + 12 + 4},
        {{COLUMN_ICON_ABOVE}, false, 10 + 10 + 4},
        {{}, true, 1},
    };
    for (const Case& c : cases) {
        FXQListView* v = view();
        for (size_t i = 0; i < c.columns.size(); i++) v->insertColumn(column(FXint(i), c.columns[i]));
        v->appendItem(v->createItem(FXWString(u"row"), c.withIcon ? icon : nullptr, nullptr));
        EXPECT_EQ(v->getRowHeight(), c.height);
        delete v;
    }
}

TEST_F(ListViewTest, TheHeaderAnswersForColumnsThatDoNotExist) {
    FXQListView* v = view();
    FXQHeader* h = v->getHeader();
    // The ids 4 and 9 differ from the positions 0 and 1, so a lookup by id cannot pass for one by
    // position. The header's findColumn answers with a position, the view's with a descriptor.
    v->insertColumn(column(4, COLUMN_STRETCH, 60));
    v->insertColumn(column(9, COLUMN_HIDDEN, 40));
    EXPECT_EQ(h->findColumn(9), 1);
    EXPECT_EQ(h->findColumn(7), -1);
    EXPECT_EQ(v->findColumn(7), nullptr);
    EXPECT_EQ(h->getColumn(-1), nullptr);
    EXPECT_EQ(h->getColumn(2), nullptr);
    EXPECT_EQ(h->getColumnSize(0), 60);
    EXPECT_EQ(h->getColumnSize(1), 0); // hidden: no width
    EXPECT_EQ(h->getItemSize(1), 40);  // but it keeps its size
    EXPECT_EQ(h->getColumnSize(5), 0);
    EXPECT_EQ(h->getItemNaturalWidth(-1), 0);
    EXPECT_EQ(h->getItemNaturalWidth(2), 0);
    EXPECT_FALSE(h->isItemShown(1));
    EXPECT_FALSE(h->isItemShown(7));
    // Only the shown column counts: 60, not 60 + 40.
    EXPECT_EQ(h->getDefaultWidth(), 60);
    // Each header item keeps its own copy of the descriptor.
    EXPECT_EQ(v->findColumn(4)->width, 60);
    // An item made without a descriptor gets one from its text and size.
    h->appendItem(FXWString(u"Plain"), nullptr, 30, nullptr);
    // An ASSERT, because the next line reads through this pointer.
    ASSERT_NE(h->getColumn(2), nullptr);
    EXPECT_EQ(h->getColumn(2)->title, FXWString(u"Plain"));
    EXPECT_EQ(h->getColumnSize(2), 30);
}

TEST_F(ListViewTest, HeaderMenuEntriesHideAndShowColumnsAndTellTheTarget) {
    FXQHeader* h = new FXQHeader(shell, &target, 3);
    FXQColumnDescriptor a = column(0, 0, 60), b = column(1, COLUMN_FIXED, 40);
    h->appendItem(a.title, nullptr, 0, &a);
    h->appendItem(b.title, nullptr, 0, &b);
    // The offset from ID_COLUMN_FIRST picks the column, so one range of ids serves the whole menu.
    const FXSelector entry0 = FXSEL(SEL_COMMAND, FXQHeader::ID_COLUMN_FIRST);
    const FXSelector entry1 = FXSEL(SEL_COMMAND, FXQHeader::ID_COLUMN_FIRST + 1);
    // Drops anything sent while the columns were added, so the counts below start from zero.
    target.got.clear();
    EXPECT_EQ(h->handle(h, entry0, nullptr), 1);
    EXPECT_EQ(h->getColumnSize(0), 0);
    EXPECT_EQ(h->getItemOffset(1), 0); // the hidden column takes no room
    ASSERT_EQ(target.got.size(), 1u);
    EXPECT_EQ(target.got[0].type, FXuint(SEL_CHANGED));
    EXPECT_EQ(target.got[0].id, 3u);
    EXPECT_EQ(target.got[0].data, -1);
    EXPECT_EQ(h->handle(h, entry1, nullptr), 0); // a fixed column stays
    EXPECT_EQ(h->getColumnSize(1), 40);
    EXPECT_EQ(h->handle(h, FXSEL(SEL_COMMAND, FXQHeader::ID_COLUMN_FIRST + 5), nullptr), 0);
    h->showColumn(0);
    // Showing a column again restores the 60 it had before it was hidden.
    EXPECT_EQ(h->getColumnSize(0), 60);
    h->showColumn(0); // already shown: nothing
    h->showColumn(9);
    // One message for the hide and one for the first showColumn(0). The fixed column, the missing
    // ones and the repeated show sent nothing.
    EXPECT_EQ(target.got.size(), 2u);

    // The entries' update: a fixed column's entry disabled and checked; others checked while shown.
    struct Entry : FXObject {
        std::vector<FXuint> ids;
        long handle(FXObject*, FXSelector sel, void*) override {
            ids.push_back(FXSELID(sel));
            return 1;
        }
    } e0, e1;
    // The sender is the menu entry, and the header answers by sending it two messages: first
    // enable or disable, then check or uncheck. Entry records their ids in that order.
    h->handle(&e0, FXSEL(SEL_UPDATE, FXQHeader::ID_COLUMN_FIRST), nullptr);
    h->handle(&e1, FXSEL(SEL_UPDATE, FXQHeader::ID_COLUMN_FIRST + 1), nullptr);
    EXPECT_EQ(e0.ids, (std::vector<FXuint>{FXWindow::ID_ENABLE, FXWindow::ID_CHECK}));
    EXPECT_EQ(e1.ids, (std::vector<FXuint>{FXWindow::ID_DISABLE, FXWindow::ID_CHECK}));
    // The same command that hid the column before hides it again, so the entry must now be
    // unchecked.
    h->handle(h, entry0, nullptr);
    e0.ids.clear();
    h->handle(&e0, FXSEL(SEL_UPDATE, FXQHeader::ID_COLUMN_FIRST), nullptr);
    EXPECT_EQ(e0.ids, (std::vector<FXuint>{FXWindow::ID_ENABLE, FXWindow::ID_UNCHECK}));
}

TEST_F(ListViewTest, IndexesAndColumnsThatNameNothingAreRefused) {
    FXQListView* v = view();
    v->create();
    // Nothing to sort, no column to sort by, no such header item: nothing happens.
    v->sortItems();
    v->sortByColumn(nullptr);
    v->insertColumn(column(0, COLUMN_SORTABLE | COLUMN_STRETCH));
    v->sortByColumn(v->findColumn(0)); // an empty list sorts to itself
    EXPECT_EQ(v->getSortColumn(), 0);
    // The message's data carries the header item's index as a pointer value. An index that names
    // no item still answers 1, as handled.
    EXPECT_EQ(v->handle(v->getHeader(), FXSEL(SEL_COMMAND, FXQListView::ID_HEADER), reinterpret_cast<void*>(7)), 1);
    EXPECT_EQ(v->handle(v->getHeader(), FXSEL(SEL_COMMAND, FXQListView::ID_HEADER), reinterpret_cast<void*>(-1)), 1);
    for (const char16_t* t : {u"b", u"a"}) v->appendItem(v->createItem(FXWString(t), nullptr, nullptr));
    v->appendItem(nullptr);
    EXPECT_EQ(v->getNumItems(), 2);
    // The same item is offered again after each refusal, so a refused replaceItem must not delete
    // it. The call that succeeds puts it in row 0.
    auto* spare = v->createItem(FXWString(u"z"), nullptr, nullptr);
    // With two rows, 2 is the first index past the end.
    EXPECT_FALSE(v->replaceItem(2, spare));
    EXPECT_FALSE(v->replaceItem(-1, spare));
    EXPECT_FALSE(v->replaceItem(0, nullptr));
    EXPECT_TRUE(v->replaceItem(0, spare)); // the label stays the row's own
    EXPECT_EQ(v->getList()->getItemText(0), FXWString(u"z"));
    v->removeItem(5);
    v->removeItem(-1);
    EXPECT_EQ(v->getNumItems(), 2);
    EXPECT_EQ(v->retrieveItem(2), nullptr);
    v->deselectItem(9);
    v->makeItemVisible(9);
    EXPECT_EQ(v->getNextSelected(-5), -1);
    EXPECT_EQ(v->findItem(nullptr), -1);
    FXQListViewItemId second(1), none(8);
    EXPECT_EQ(v->findItem(&second), 1);
    EXPECT_EQ(v->findItem(&none), -1);
    // Stretchable columns with no width at all share nothing out, and nothing divides by zero.
    v->findColumn(0)->flags |= COLUMN_STRETCH;
    // Stretchable columns share spare room by their widths, and here those widths add up to 0.
    v->getHeader()->setItemSize(0, 0);
    v->position(0, 0, 100, 80);
    v->layout();
    EXPECT_EQ(v->getHeader()->getColumnSize(0), 100); // the last stretchable column takes the room
}

TEST_F(ListViewTest, NoSelectViewsOnlyScroll) {
    FXQListView* v = view(LISTVIEW_NOSELECT);
    v->insertColumn(column(0, COLUMN_STRETCH));
    for (int i = 0; i < 3; i++) v->appendItem(v->createItem(FXWString(u"row"), nullptr, nullptr));
    // Both ways in are tried, through the inner list and through the view; neither may leave a
    // selection.
    v->getList()->selectItem(0);
    v->selectItem(2);
    EXPECT_EQ(v->getNextSelected(-1), -1);
    // The counterpart without the flag: here the same selectItem(2) does select, so the empty
    // result above comes from LISTVIEW_NOSELECT.
    FXQListView* w = view();
    w->insertColumn(column(0, COLUMN_STRETCH));
    for (int i = 0; i < 3; i++) w->appendItem(w->createItem(FXWString(u"row"), nullptr, nullptr));
    w->getList()->disableItem(1);
    w->selectItem(2);
    EXPECT_EQ(w->getNextSelected(-1), 2);
    w->selectItem(1); // disabled: the selection is emptied
    EXPECT_EQ(w->getNextSelected(-1), -1);
}

namespace {

class FillingView : public FXQListView {
public:
    FillingView(FXComposite* p, FXObject* tgt) : FXQListView(p, tgt, 5) {}
    // Only appends and never clears. The single row the test finds after a rebuild therefore shows
    // that the view removed the old one itself.
    void fillItems() override {
        ++fills;
        appendItem(createItem(FXWString(u"fresh"), nullptr, nullptr));
    }
    int fills = 0;
};

// Takes the rebuild over (answers 1 and clears the flag) or lets the view do it.
class RebuildTarget : public FXObject {
public:
    long handle(FXObject*, FXSelector sel, void* data) override {
        // Other messages must be turned away before the cast, since their data need not be a
        // rebuild record.
        if (FXSELTYPE(sel) != SEL_COMMAND) return 0;
        auto* record = static_cast<FXQListViewRebuild*>(data);
        EXPECT_EQ(record->kind, 1);
        EXPECT_TRUE(record->rebuild);
        EXPECT_EQ(record->reserved, 0);
        // The flag and the answer are set independently, so the test can try all four
        // combinations.
        if (takeOver) record->rebuild = FALSE;
        return answer;
    }
    bool takeOver = false;
    long answer = 0;
};

} // namespace

TEST_F(ListViewTest, PendingChangesRebuildTheRowsUnlessTheTargetTakesOver) {
    struct Case {
        bool takeOver;
        long answer;
        // Expected calls of fillItems: none only if the target both clears the flag and answers 1.
        // Either one alone still gets the view's own rebuild.
        int fills;
    } cases[] = {{false, 0, 1}, {true, 1, 0}, {true, 0, 1}, {false, 1, 1}};
    for (const Case& c : cases) {
        // Declared before the view, which is deleted inside the loop, so the target outlives each
        // view that sends to it.
        RebuildTarget t;
        t.takeOver = c.takeOver;
        t.answer = c.answer;
        auto* v = new FillingView(shell, &t);
        v->appendItem(v->createItem(FXWString(u"old"), nullptr, nullptr));
        v->applyPendingChanges(0x10);
        EXPECT_EQ(v->fills, c.fills);
        // Row 0 tells who acted: "old" is still there when the target took over, "fresh" came from
        // fillItems.
        EXPECT_EQ(v->getList()->getItemText(0), FXWString(c.fills ? u"fresh" : u"old"));
        EXPECT_EQ(v->getNumItems(), 1);
        delete v;
    }
}

} // namespace
