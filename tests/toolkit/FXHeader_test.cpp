// Headers: item sizes, the press zones of button items and borders, resizing by dragging (live and
// with the split line), clicks on button items and what the target is told, a press or resize
// that ends any other way (lost grab, hidden, disabled, destroyed), hidden items, the index checks,
// icons that are never the header's, and the caption cut with "...".
#include "tests/toolkit/controls_fixture.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXHeader.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxutils.h"

#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace {

// A header that hides the items a list view would hide.
class HidingHeader : public FXHeader {
public:
    using FXHeader::FXHeader;
    // The header asks this anew for each query, so a test can change the set at any time without
    // telling the header.
    FXbool isItemShown(FXint index) const override { return hidden.count(index) == 0; }
    std::set<FXint> hidden;
};

class HeaderTest : public ControlsTest {
public:
    // Public, because the case lambdas reach the fixture through a HeaderTest reference, and
    // protected members cannot be used that way from a derived test class.
    FXShell* shellWindow() const { return shell; }

protected:
    // Items of the given sizes; the header 200 x 20 at (10, 10) of the shell, no paddings.
    template <typename T = FXHeader>
    T* header(std::initializer_list<FXint> sizes, FXuint opts = HEADER_BUTTON_ITEMS) {
        auto* h = new T(shell, &target, 7, opts, 0, 0, 0, 0, 0, 0, 0, 0);
        FXint n = 0;
        // Captions are numbered from 0: Item0, Item1 and so on.
        for (FXint s : sizes) h->appendItem(FXWString(u"Item") + FXWStringVal(n++), nullptr, s);
        // Pointer positions in the tests count from the header's corner, while shellRow counts
        // from the shell's: the header covers the shell's rows 10 to 29.
        return place(h, 10, 10, 200, 20);
    }
    long motion(FXWindow* w, FXint x, FXint y = 5) { return send(w, SEL_MOTION, x, y); }
    // Messages of one type the target got, their data in order.
    std::vector<intptr_t> got(FXuint type) const {
        // Messages of other types are skipped, so the order between two types has to be checked on
        // target.got itself.
        std::vector<intptr_t> out;
        for (const ControlTarget::Message& m : target.got)
            if (m.type == type) out.push_back(m.data);
        return out;
    }
    // The shell's pixels in one row, where the split line of a horizontal header is drawn.
    std::vector<FXColor> shellRow(FXint y) {
        FXDCWindow dc(shell);
        std::vector<FXColor> row;
        for (FXint x = 0; x < shell->getWidth(); ++x) row.push_back(dc.readPixel(x, y));
        return row;
    }
    ControlTarget target;
};

TEST_F(HeaderTest, ItemSizesFollowTheDirection) {
    FXFont* font = app->getNormalFont();
    const FXint fh = font->getFontHeight();
    const FXint tw = font->getTextWidth(FXWString(u"Name"));
    FXIcon icon(app, nullptr, 0, IMAGE_OWNED, 12, 9);
    // Paddings 1, 2, 3, 4 and FRAME_THICK (border 2).
    auto* h = new FXHeader(shell, nullptr, 0, FRAME_RAISED | FRAME_THICK, 0, 0, 0, 0, 1, 2, 3, 4);
    // Along the header an item is as long as its size, with a negative size taken as 0 and no
    // padding added. Across it the content decides, plus paddings and both borders: 3 + 4 + 4 = 11
    // for a height, 1 + 2 + 4 = 7 for a width. Side by side, icon and text need a further gap of
    // 4, but only when both are there. In a horizontal header the taller of the two counts.
    struct Case {
        FXuint style;
        const char16_t* text;
        FXIcon* icon;
        FXint size;
        FXint width, height;
    } cases[] = {
        {0, u"Name", nullptr, 30, 30, fh + 3 + 4 + 4},
        {0, u"Name", nullptr, -5, 0, fh + 11},
        {0, u"", nullptr, 30, 30, 0 + 11},
        {0, u"", &icon, 30, 30, 9 + 11},
        {0, u"Name", &icon, 30, 30, std::max(fh, 9) + 11},
        {HEADER_VERTICAL, u"Name", nullptr, 25, tw + 1 + 2 + 4, 25},
        {HEADER_VERTICAL, u"Name", &icon, 25, 12 + tw + 4 + 1 + 2 + 4, 25},
        {HEADER_VERTICAL, u"", &icon, 25, 12 + 1 + 2 + 4, 25},
        {HEADER_VERTICAL, u"", nullptr, -1, 1 + 2 + 4, 0},
    };
    for (const Case& c : cases) {
        // One header serves all cases; an item takes its direction from the header passed to it,
        // not from anything it stores.
        h->setHeaderStyle(c.style);
        FXHeaderItem item(FXWString(c.text), c.icon, c.size);
        EXPECT_EQ(item.getWidth(h), c.width) << c.style << " " << c.size;
        EXPECT_EQ(item.getHeight(h), c.height) << c.style << " " << c.size;
    }
}

TEST_F(HeaderTest, DefaultSizeAddsAlongAndTakesTheLargestAcross) {
    auto* h = header<HidingHeader>({40, 10, 30});
    const FXint itemHeight = h->retrieveItem(0)->getHeight(h);
    EXPECT_EQ(h->getDefaultWidth(), 80);
    EXPECT_EQ(h->getDefaultHeight(), itemHeight);
    // Without item 1 the rest closes up: 40 + 30 = 70, item 2 starts at 40, and 45 falls into it.
    h->hidden = {1};
    EXPECT_EQ(h->getDefaultWidth(), 70);
    EXPECT_EQ(h->getItemOffset(2), 40);
    EXPECT_EQ(h->getItemAt(45), 2);
    h->setHeaderStyle(HEADER_VERTICAL);
    // Vertical: items 40 and 30 high (item 1 hidden), as wide as the widest caption.
    EXPECT_EQ(h->getDefaultHeight(), 70);
    EXPECT_EQ(h->getDefaultWidth(), h->retrieveItem(0)->getWidth(h));
    // This header has neither paddings nor a frame, so with no items both sizes fall to exactly 0.
    h->clearItems();
    EXPECT_EQ(h->getDefaultWidth(), 0);
    EXPECT_EQ(h->getDefaultHeight(), 0);
}

TEST_F(HeaderTest, ItemAtAndOffsetsLayItemsEndToEnd) {
    auto* h = header<HidingHeader>({40, 0, 10, 40});
    // An item holds its start but not its end. Item 1 is 0 wide and starts and ends at 40, so no
    // coordinate finds it and 40 belongs to item 2. The sizes sum to 90, which is already past the
    // last item.
    struct Case {
        FXint coord, item;
    } cases[] = {{-1, -1}, {0, 0}, {39, 0}, {40, 2}, {49, 2}, {50, 3}, {89, 3}, {90, -1}};
    for (const Case& c : cases) EXPECT_EQ(h->getItemAt(c.coord), c.item) << c.coord;
    // The empty item 1 shares its offset of 40 with item 2.
    const FXint offsets[] = {0, 40, 40, 50};
    for (FXint i = 0; i < 4; ++i) EXPECT_EQ(h->getItemOffset(i), offsets[i]) << i;
    // Hidden items take no room.
    h->hidden = {0};
    // With item 0 hidden and item 1 empty, item 2 starts at 0 and item 3 at 10.
    EXPECT_EQ(h->getItemAt(0), 2);
    EXPECT_EQ(h->getItemOffset(3), 10);
}

// Where a press lands: a button item, the border of an item, or nothing. Items 40, 10, 40 and
// 12 wide: borders at 40, 50, 90 and 102.
TEST_F(HeaderTest, PressZones) {
    // The cases fit a grip of 8 pixels on either side of a border. Border 40 is gripped from 32,
    // and border 50 up to 57. Where two grips overlap, the item whose own right end is near wins:
    // border 102 claims 94 to 101 from border 90, whose grip would reach 97. Button presses count
    // only outside the grips, and the strip at the very start of the header, which has no border
    // to its left, gives nothing at 5.
    enum Kind { NOTHING, BUTTON, RESIZE };
    struct Case {
        FXint x;
        FXuint opts;
        Kind kind;
        FXint item;
    } cases[] = {
        {5, HEADER_BUTTON_ITEMS, NOTHING, -1},
        {20, HEADER_BUTTON_ITEMS, BUTTON, 0},
        {20, 0, NOTHING, -1},
        {31, HEADER_BUTTON_ITEMS, BUTTON, 0},
        {32, HEADER_BUTTON_ITEMS, RESIZE, 0},
        {39, HEADER_BUTTON_ITEMS, RESIZE, 0},
        // Right of border 40: item 0's outer zone, unless narrow item 1's own border zone
        // (42 .. 49) also holds the point.
        {41, HEADER_BUTTON_ITEMS, RESIZE, 0},
        {42, HEADER_BUTTON_ITEMS, RESIZE, 1},
        {49, HEADER_BUTTON_ITEMS, RESIZE, 1},
        {55, HEADER_BUTTON_ITEMS, RESIZE, 1},
        {57, HEADER_BUTTON_ITEMS, RESIZE, 1},
        {58, HEADER_BUTTON_ITEMS, BUTTON, 2},
        {81, HEADER_BUTTON_ITEMS, BUTTON, 2},
        {82, HEADER_BUTTON_ITEMS, RESIZE, 2},
        {93, HEADER_BUTTON_ITEMS, RESIZE, 2},
        {94, HEADER_BUTTON_ITEMS, RESIZE, 3},
        {109, HEADER_BUTTON_ITEMS, RESIZE, 3},
        {110, HEADER_BUTTON_ITEMS, NOTHING, -1},
    };
    for (const Case& c : cases) {
        // A new header for each case keeps a press or a size from leaking into the next.
        FXHeader* h = header({40, 10, 40, 12}, c.opts);
        EXPECT_EQ(press(h, c.x, 5), 1) << c.x;
        EXPECT_EQ(h->isResizing(), c.kind == RESIZE) << c.x;
        EXPECT_EQ(h->getActiveItem(), c.item) << c.x;
        // For a press on nothing this asks about item -1, which has to be answered with false
        // rather than stopped by an index check.
        EXPECT_EQ(h->isItemPressed(c.item), c.kind == BUTTON) << c.x;
        // The pointer is grabbed even when the press hits nothing, so the release must free it in
        // that case too.
        EXPECT_EQ(h->grabbed(), TRUE) << c.x;
        EXPECT_EQ((h->getFlags() & FLAG_PRESSED) != 0, c.kind != NOTHING) << c.x;
        release(h, c.x, 5);
        EXPECT_FALSE(h->grabbed()) << c.x;
        delete h;
    }
}

TEST_F(HeaderTest, VerticalHeaderPressesAlongY) {
    FXHeader* h = header({30, 30}, HEADER_BUTTON_ITEMS | HEADER_VERTICAL);
    // Only y matters here: item 1 runs from 30 to 59, and 45 is clear of the grips at both of its
    // ends.
    press(h, 100, 45);
    EXPECT_EQ(h->isItemPressed(1), TRUE);
    release(h, 100, 45);
    EXPECT_EQ(got(SEL_COMMAND), std::vector<intptr_t>{1});
    // The press is 2 short of the border at 30, and that distance is kept during the drag: 40 + 2
    // = 42.
    press(h, 3, 28);
    EXPECT_TRUE(h->isResizing());
    motion(h, 3, 40);
    release(h, 3, 40);
    EXPECT_EQ(h->getItemSize(0), 42);
}

// Dragging the border of item 0 (40 wide) from 38: the size is the pointer less the grip offset.
TEST_F(HeaderTest, DraggingABorderResizes) {
    // The grip offset is 38 - 40 = -2, so a pointer at 61 gives 63, and one at -30 gives -28,
    // which is cut to 0. Without live resizing the size is applied once, at the release. With it,
    // a message goes out only when the size really changes: 50, 50, 60, -30, -31 give 52, 52, 62,
    // 0, 0, which are three changes, and the release adds none.
    struct Case {
        FXuint opts;
        std::vector<FXint> moves;
        FXint size;
        std::vector<intptr_t> changed;  // SEL_CHANGED data, in order
    } cases[] = {
        {0, {}, 40, {0}},                 // one SEL_CHANGED even when nothing changed
        {0, {50, 60, 61}, 63, {0}},
        {0, {-30}, 0, {0}},               // never negative
        {HEADER_LIVE_RESIZE, {}, 40, {}},
        {HEADER_LIVE_RESIZE, {50, 50, 60, -30, -31}, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        FXHeader* h = header({40, 40}, HEADER_BUTTON_ITEMS | c.opts);
        // The target is shared by all cases, so its log has to be emptied before each one.
        target.got.clear();
        press(h, 38, 5);
        for (FXint x : c.moves) motion(h, x, 5);
        // The release comes at the last pointer position, so it brings no move of its own.
        release(h, c.moves.empty() ? 38 : c.moves.back(), 5);
        EXPECT_EQ(h->getItemSize(0), c.size) << c.opts << " " << c.moves.size();
        EXPECT_EQ(got(SEL_CHANGED), c.changed) << c.opts << " " << c.moves.size();
        EXPECT_TRUE(got(SEL_COMMAND).empty());
        EXPECT_FALSE(h->isResizing());
        // The neighbour is pushed along and keeps its size; the drag does not trade width between
        // the two.
        EXPECT_EQ(h->getItemSize(1), 40);
        delete h;
    }
}

TEST_F(HeaderTest, LiveResizeFollowsThePointer) {
    FXHeader* h = header({40, 40}, HEADER_LIVE_RESIZE);
    // Borders can be gripped without HEADER_BUTTON_ITEMS. The offset is now +2, so the pointer at
    // 52 gives 52 - 2 = 50.
    press(h, 42, 5);  // 2 right of the border
    motion(h, 52, 5);
    // Size and offset are checked before the release, as live resizing has to apply them during
    // the motion.
    EXPECT_EQ(h->getItemSize(0), 50);
    EXPECT_EQ(h->getItemOffset(1), 50);
    release(h, 52, 5);
    EXPECT_EQ(got(SEL_CHANGED), std::vector<intptr_t>{0});
}

TEST_F(HeaderTest, ButtonItemsClickLikePushButtons) {
    // Item 0 covers 0 to 39. Whether the click counts depends on where the pointer is at the end,
    // not on where it has been, so leaving the item and coming back still gives a command.
    struct Case {
        std::vector<std::pair<FXint, FXint>> moves;  // pointer positions while held
        std::pair<FXint, FXint> at;                  // release
        std::vector<intptr_t> commands;
    } cases[] = {
        {{}, {20, 5}, {0}},
        {{{25, 5}}, {25, 5}, {0}},
        {{{60, 5}}, {60, 5}, {}},                  // released over another item
        {{{20, 30}}, {20, 30}, {}},                 // below the header
        {{{60, 5}, {20, 5}}, {20, 5}, {0}},         // out and back in
    };
    for (const Case& c : cases) {
        FXHeader* h = header({40, 40});
        target.got.clear();
        press(h, 20, 5);
        for (auto [x, y] : c.moves) motion(h, x, y);
        release(h, c.at.first, c.at.second);
        EXPECT_EQ(got(SEL_COMMAND), c.commands) << c.moves.size();
        EXPECT_FALSE(h->isItemPressed(0));
        // A click must never be reported as a resize.
        EXPECT_TRUE(got(SEL_CHANGED).empty());
        // The target saw the raw press and release first.
        ASSERT_GE(target.got.size(), 2u);
        // The raw press comes ahead of everything the header sends itself and carries the target
        // id 7 given in header().
        EXPECT_EQ(target.got.front().type, FXuint(SEL_LEFTBUTTONPRESS));
        EXPECT_EQ(target.got.front().id, 7u);
        delete h;
    }
}

TEST_F(HeaderTest, ATargetTakingTheRawEventsEndsTheHandling) {
    FXHeader* h = header({40, 40});
    // When the target takes the press, the header does not arm the item, so the release that
    // follows has no click to complete.
    target.takes = {SEL_LEFTBUTTONPRESS};
    press(h, 20, 5);
    EXPECT_FALSE(h->isItemPressed(0));
    release(h, 20, 5);
    EXPECT_TRUE(got(SEL_COMMAND).empty());
    // Taking only the release after a resize began: no size, no message, no line left.
    target.takes = {SEL_LEFTBUTTONRELEASE};
    // The row is read before the press, so that the later comparison proves the split line was
    // wiped. Had the drag been applied, item 0 would be 60 + 2 = 62 wide.
    const std::vector<FXColor> before = shellRow(15);
    press(h, 38, 5);
    motion(h, 60, 5);
    release(h, 60, 5);
    EXPECT_EQ(shellRow(15), before);
    EXPECT_EQ(h->getItemSize(0), 40);
    EXPECT_FALSE(h->isResizing());
    EXPECT_TRUE(got(SEL_CHANGED).empty());
}

// A resize (its line on the screen) or a held button that ends any way but a release: nothing is
// applied or sent, the line is gone and no item looks pressed.
TEST_F(HeaderTest, InterruptedPressEndsCleanly) {
    struct Case {
        const char* what;
        // The test is passed in as well because these lambdas capture nothing, yet some need its
        // helpers or the shell.
        std::function<void(HeaderTest&, FXHeader*)> end;
        bool grabGone = true;  // the message alone does not move the application's grab
    } cases[] = {
        {"grab lost", [](HeaderTest& t, FXHeader* h) { t.send(h, SEL_UNGRABBED); }, false},
        {"another grab", [](HeaderTest& t, FXHeader*) {
             auto* other = new FXFrame(t.shellWindow(), 0, 0, 0, 10, 10);
             other->create();
             other->show();
             other->grab();
             other->ungrab();
         }},
        {"hidden", [](HeaderTest&, FXHeader* h) { h->hide(); }},
        {"disabled", [](HeaderTest&, FXHeader* h) { h->disable(); }},
        {"destroyed", [](HeaderTest&, FXHeader* h) { h->destroy(); }},
        {"item inserted", [](HeaderTest&, FXHeader* h) { h->prependItem(FXWString(u"New"), nullptr, 5); }},
        {"item removed", [](HeaderTest&, FXHeader* h) { h->removeItem(1); }},
    };
    // Two styles, seven endings and two press positions make 28 runs, each with a header of its
    // own.
    for (FXuint opts : {FXuint(HEADER_BUTTON_ITEMS), FXuint(HEADER_BUTTON_ITEMS | HEADER_LIVE_RESIZE)}) {
        for (const Case& c : cases) {
            for (FXint at : {38, 20}) {  // a border; a button
                FXHeader* h = header({40, 40}, opts);
                updatePass();
                // Row 35 is below the header, so repainting the header itself cannot account for a
                // difference there.
                const std::vector<FXColor> before = shellRow(35);
                target.got.clear();
                press(h, at, 5);
                // From 38 the border moves to 52, while from 20 the pointer reaches 32 and is
                // still over item 0.
                motion(h, at + 12, 5);
                if (at == 38 && !(opts & HEADER_LIVE_RESIZE)) {
                    // This shows that the line really reaches the sampled row; otherwise finding
                    // the row unchanged after the interruption would prove nothing. Live resizing
                    // is left out, as it changes the item directly.
                    EXPECT_NE(shellRow(35), before) << c.what;
                }
                // Inserting in front is the telling case for indexes: a kept index 0 would
                // afterwards name the new item instead of the pressed one.
                c.end(*this, h);
                EXPECT_EQ(shellRow(35), before) << c.what << " " << at;
                EXPECT_FALSE(h->isResizing()) << c.what;
                EXPECT_FALSE(h->isItemPressed(0)) << c.what;
                if (c.grabGone) {
                    EXPECT_FALSE(h->grabbed()) << c.what;
                }
                EXPECT_EQ(h->getFlags() & (FLAG_PRESSED | FLAG_DRAGGING), 0u) << c.what;
                // The button comes up after the press was already given up, and this late release
                // must not complete a click or a resize.
                release(h, at + 12, 5);
                EXPECT_TRUE(got(SEL_COMMAND).empty()) << c.what << " " << at;
                // With live resizing the motion had already sent its change before the
                // interruption, so silence can be asked only of the other style.
                if (!(opts & HEADER_LIVE_RESIZE)) {
                    EXPECT_TRUE(got(SEL_CHANGED).empty()) << c.what << " " << at;
                }
                delete h;
            }
        }
    }
}

TEST_F(HeaderTest, ItemOperationsTellTheTarget) {
    FXHeader* h = header({});
    // Each message carries the index at the time of the call. A goes in at 0, B at 1 and C in
    // front at 0, which gives the order C, A, B; D is added at 3 without a message.
    h->appendItem(FXWString(u"A"), nullptr, 10, nullptr, TRUE);
    h->appendItem(FXWString(u"B"), nullptr, -4, nullptr, TRUE);
    h->prependItem(FXWString(u"C"), nullptr, 30, nullptr, TRUE);
    h->insertItem(3, FXWString(u"D"), nullptr, 40, nullptr, FALSE);
    EXPECT_EQ(got(SEL_INSERTED), (std::vector<intptr_t>{0, 1, 0}));
    EXPECT_EQ(h->getItemSize(2), 0);  // a negative size is 0
    // The new item keeps the old one's size.
    h->replaceItem(0, FXWString(u"E"), nullptr, 99, nullptr, TRUE);
    EXPECT_EQ(h->getItemSize(0), 30);
    EXPECT_EQ(h->getItemText(0), FXWString(u"E"));
    EXPECT_EQ(got(SEL_REPLACED), std::vector<intptr_t>{0});
    // This removes A. E, B and D are left at 0, 1 and 2.
    h->removeItem(1, TRUE);
    EXPECT_EQ(h->getItemText(1), FXWString(u"B"));
    h->clearItems(TRUE);
    // The first 1 is from removing A. Clearing then reports each item by its index before the
    // clear, in rising order, and not 0 three times.
    EXPECT_EQ(got(SEL_DELETED), (std::vector<intptr_t>{1, 0, 1, 2}));
    EXPECT_EQ(h->getNumItems(), 0);
    EXPECT_TRUE(got(SEL_COMMAND).empty());
}

TEST_F(HeaderTest, SettersStoreAndClamp) {
    FXHeader* h = header({10, 20});
    // The setter cuts a negative size to 0, just as creating an item does.
    h->setItemSize(1, -3);
    EXPECT_EQ(h->getItemSize(1), 0);
    int cookie = 0;
    h->setItemData(0, &cookie);
    EXPECT_EQ(h->getItemData(0), &cookie);
    EXPECT_EQ(h->getArrowDir(0), HEADER_ARROW_NONE);
    h->setArrowDir(0, HEADER_ARROW_UP);
    EXPECT_EQ(h->getArrowDir(0), HEADER_ARROW_UP);
    h->setItemText(1, FXWString(u"Size"));
    EXPECT_EQ(h->getItemText(1), FXWString(u"Size"));
    // Only the header's own style bits are taken: the frame and layout bits are dropped, and
    // HEADER_BUTTON_ITEMS, set when the header was made, is replaced.
    h->setHeaderStyle(HEADER_VERTICAL | FRAME_THICK | LAYOUT_FILL_X);
    EXPECT_EQ(h->getHeaderStyle(), FXuint(HEADER_VERTICAL));
    EXPECT_EQ(h->getFrameStyle(), 0u);
    EXPECT_EQ(h->getTextColor(), app->getForeColor());
    EXPECT_EQ(h->getFont(), app->getNormalFont());
}

TEST_F(HeaderTest, IconsAreNeverTheHeaders) {
    auto* a = new FXIcon(app, nullptr, 0, IMAGE_OWNED, 8, 8);
    auto* b = new FXIcon(app, nullptr, 0, IMAGE_OWNED, 8, 8);
    // The references tell whether the icons still exist, without touching memory that may have
    // been freed.
    FXLiveRef<FXIcon> liveA(a), liveB(b);
    FXHeader* h = header({});
    h->appendItem(FXWString(u"A"), a, 20);
    // Two items share icon a, so an item that deleted its icon would leave the other with a
    // dangling pointer.
    h->appendItem(FXWString(u"B"), a, 20);
    // From here each way of letting go of an icon is tried once: setting another, replacing an
    // item, removing one, clearing all and deleting the header.
    h->setItemIcon(0, b);
    EXPECT_EQ(h->getItemIcon(0), b);
    h->replaceItem(1, FXWString(u"C"), b, 20);
    h->removeItem(0);
    h->clearItems();
    delete h;
    EXPECT_TRUE(liveA);
    EXPECT_TRUE(liveB);
    // The test made the icons and frees them itself, once the header that pointed to them is gone.
    delete a;
    delete b;
}

using HeaderDeathTest = HeaderTest;

// The suite gets its own name because googletest runs suites ending in DeathTest before the
// others.
TEST_F(HeaderDeathTest, EveryIndexIsChecked) {
    FXHeader* h = header({10, 20});
    // With two items the valid indexes are 0 and 1, so 2 and -1 are the nearest wrong ones.
    // Inserting also accepts 2, which appends, and fails first at 3. getItemOffset refuses the
    // item count too, so the end of the last item is found only as its offset plus its size.
    struct Case {
        const char* message;
        std::function<void(FXHeader*)> act;
    } cases[] = {
        {"FXHeader::retrieveItem: index out of range", [](FXHeader* x) { x->retrieveItem(2); }},
        {"FXHeader::retrieveItem: index out of range", [](FXHeader* x) { x->retrieveItem(-1); }},
        {"FXHeader::replaceItem: index out of range", [](FXHeader* x) { x->replaceItem(2, FXWString(u"X")); }},
        {"FXHeader::replaceItem: item is NULL", [](FXHeader* x) { x->replaceItem(0, nullptr); }},
        {"FXHeader::insertItem: index out of range", [](FXHeader* x) { x->insertItem(3, FXWString(u"X")); }},
        {"FXHeader::insertItem: index out of range", [](FXHeader* x) { x->insertItem(-1, FXWString(u"X")); }},
        {"FXHeader::insertItem: item is NULL", [](FXHeader* x) { x->insertItem(0, nullptr); }},
        {"FXHeader::removeItem: index out of range", [](FXHeader* x) { x->removeItem(2); }},
        {"FXHeader::setItemText: index out of range", [](FXHeader* x) { x->setItemText(2, FXWString(u"X")); }},
        {"FXHeader::getItemText: index out of range", [](FXHeader* x) { x->getItemText(-1); }},
        {"FXHeader::setItemIcon: index out of range", [](FXHeader* x) { x->setItemIcon(2, nullptr); }},
        {"FXHeader::getItemIcon: index out of range", [](FXHeader* x) { x->getItemIcon(2); }},
        {"FXHeader::setItemSize: index out of range", [](FXHeader* x) { x->setItemSize(2, 5); }},
        {"FXHeader::getItemSize: index out of range", [](FXHeader* x) { x->getItemSize(-1); }},
        {"FXHeader::getItemOffset: index out of range", [](FXHeader* x) { x->getItemOffset(2); }},
        {"FXHeader::setItemData: index out of range", [](FXHeader* x) { x->setItemData(2, nullptr); }},
        {"FXHeader::getItemData: index out of range", [](FXHeader* x) { x->getItemData(2); }},
        {"FXHeader::setArrowDir: index out of range", [](FXHeader* x) { x->setArrowDir(2, 0); }},
        {"FXHeader::getArrowDir: index out of range", [](FXHeader* x) { x->getArrowDir(-1); }},
        {"FXHeader::setFont: NULL font specified", [](FXHeader* x) { x->setFont(nullptr); }},
    };
    // In this style googletest starts the test program again for each check instead of only
    // forking, which also works when threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each call dies in a child process, so the same header serves every case and is unchanged for
    // the checks below.
    for (const Case& c : cases) EXPECT_DEATH(c.act(h), c.message);
    // The last valid indexes are taken.
    h->insertItem(2, FXWString(u"End"));
    // The new item starts behind the first two: 10 + 20 = 30.
    EXPECT_EQ(h->getItemOffset(2), 30);
    h->removeItem(2);
}

// The recorded text of a caption drawn into a rectangle w wide.
class TextDC : public FXDC {
public:
    explicit TextDC(FXApp* a) : FXDC(a) {}
    // The length comes separately, so a shortened caption may be passed as a pointer into the full
    // text. The y is dropped because the tests look only at horizontal placing.
    void drawText(FXint x, FXint, const UChar* s, FXuint n) override { texts.push_back({x, FXWString(s, FXint(n))}); }
    void drawLine(FXint x1, FXint y1, FXint x2, FXint y2) override { lines.push_back({x1, y1, x2, y2}); }
    std::vector<std::pair<FXint, FXWString>> texts;
    // Each line is kept as x1, y1, x2, y2, so [0] and [1] are its starting point.
    std::vector<std::vector<FXint>> lines;
};

TEST_F(HeaderTest, ALongCaptionEndsInDotsBehindTheLastWholeCharacter) {
    FXHeader* h = header({});
    FXFont* font = app->getNormalFont();
    const FXWString label(u"Partition");
    const FXint full = font->getTextWidth(label);
    const FXint dots = font->getTextWidth(FXWString(u"..."));
    const FXint first = font->getTextWidth(FXWString(u"P"));
    // The widths lie on and next to each limit. If each character were 6 wide, the limits would be
    // 54 for the whole label, 18 + 6 = 24 for one character with dots, and 6 for one character
    // alone. At 53 there would be 35 left beside the dots, enough for five characters (30 + 18 =
    // 48), as a sixth would need 54.
    for (FXint w : {full + 5, full, full - 1, dots + first + 3, dots + first, first + 1, first, first - 1, 0}) {
        FXHeaderItem item(label);
        TextDC dc(app);
        item.draw(h, dc, 0, 0, w, 20);
        if (w >= full) {
            ASSERT_EQ(dc.texts.size(), 1u) << w;
            EXPECT_EQ(dc.texts[0].second, label);
        } else if (w >= dots + first) {
            ASSERT_EQ(dc.texts.size(), 2u) << w;
            const FXWString& part = dc.texts[0].second;
            EXPECT_EQ(dc.texts[1].second, FXWString(u"...")) << w;
            // The header has no paddings or frame and drawing starts at 0, so the dots begin
            // exactly where the shortened text ends.
            EXPECT_EQ(dc.texts[1].first, font->getTextWidth(part)) << w;
            // The longest part that leaves room: one more character would not.
            EXPECT_LE(font->getTextWidth(part) + dots, w);
            EXPECT_GT(font->getTextWidth(FXWString(label.getBuffer(), part.length() + 1)) + dots, w);
        } else if (w >= first) {
            // Too narrow for a character and the dots together, the caption keeps its first
            // character and drops the dots.
            ASSERT_EQ(dc.texts.size(), 1u) << w;
            EXPECT_EQ(dc.texts[0].second, FXWString(u"P"));
        } else {
            // A character that does not fit whole is not drawn at all.
            EXPECT_TRUE(dc.texts.empty()) << w;
        }
    }
}

TEST_F(HeaderTest, SortArrowsPointTheirWay) {
    FXHeader* h = header({});
    // The | 1 makes the arrow's size odd, so it has a middle column for the apex. A font height of
    // 15 would give 12 | 1 = 13 and an apex at x = 6.
    const FXint a = (app->getNormalFont()->getFontHeight() - 3) | 1;
    for (FXuchar dir : {HEADER_ARROW_UP, HEADER_ARROW_DOWN, HEADER_ARROW_NONE}) {
        FXHeaderItem item(FXWString(u""), nullptr, 100);
        item.setArrowDir(dir);
        TextDC dc(app);
        item.draw(h, dc, 0, 0, 100, 40);
        // The arrow is centred in the height of 40: a size of 13 would put its top at 13 and its
        // bottom at 26.
        const FXint top = (40 - a) / 2;
        if (dir == HEADER_ARROW_NONE) {
            EXPECT_TRUE(dc.lines.empty());
            // With no arrow there are no lines, and the checks below would read past the end of an
            // empty list.
            continue;
        }
        ASSERT_EQ(dc.lines.size(), 3u) << int(dir);
        // The apex, at the top for an arrow pointing up, at the bottom for one pointing down.
        const FXint apexY = dir == HEADER_ARROW_UP ? top : top + a;
        // The first line drawn starts at the apex. The caption is empty, so the arrow begins at
        // the left edge.
        EXPECT_EQ(dc.lines[0][0], a / 2);
        EXPECT_EQ(dc.lines[0][1], apexY);
    }
}

// Makes the two content functions callable from the tests, so that contents can be loaded into a
// header that already exists.
class StoredHeader : public FXHeader {
public:
    using FXHeader::FXHeader;
    using FXHeader::loadContents;
    using FXHeader::saveContents;
};

TEST_F(HeaderTest, ContentsSaveAndLoadAndLyingStreamsFail) {
    auto* h = header<StoredHeader>({30, 40, 50});
    h->setArrowDir(1, HEADER_ARROW_UP);
    h->setHelpText(FXWString(u"Columns"));
    h->setTextColor(0xff123456);
    // The application is the streams' container: the font refers to it.
    FXMemoryStream out(app);
    out.open(FXStreamSave);
    h->saveContents(out);
    FXuchar* data = nullptr;
    FXulong size = 0;
    // The bytes now belong to the test, which has to free them when the last stream is done with
    // them.
    out.takeBuffer(data, size);
    out.close();
    const FXulong used = FXulong(out.position());

    // The item already there must be gone after loading: the result is three items, not four.
    auto* back = header<StoredHeader>({99});
    FXMemoryStream in(app);
    in.open(FXStreamLoad, data, size);
    back->loadContents(in);
    EXPECT_EQ(in.status(), FXStreamOK);
    in.close();
    // The test stops here on a wrong count, because the index checks behind the next calls would
    // end the whole program.
    ASSERT_EQ(back->getNumItems(), 3);
    EXPECT_EQ(back->getItemSize(2), 50);
    EXPECT_EQ(back->getItemText(0), FXWString(u"Item0"));
    EXPECT_EQ(back->getArrowDir(1), HEADER_ARROW_UP);
    EXPECT_EQ(back->getHelpText(), FXWString(u"Columns"));
    EXPECT_EQ(back->getTextColor(), 0xff123456u);

    // The contents begin with the item count in 4 bytes. Keeping only those promises three items
    // and delivers none, while the two false counts stand in front of otherwise complete data.
    struct Case {
        const char* name;
        FXulong keep;
        FXint count;  // written over the count at the start; 0 keeps it
    } cases[] = {
        {"cut in the middle", used / 2, 0},
        {"cut after the count", 4, 0},
        {"huge count", used, 0x7fffffff},
        {"negative count", used, -2},
    };
    for (const Case& c : cases) {
        // Each case spoils its own copy, so the saved bytes stay good for the next.
        std::vector<FXuchar> bytes(data, data + c.keep);
        if (c.count) std::memcpy(bytes.data(), &c.count, 4);
        auto* victim = header<StoredHeader>({10});
        FXMemoryStream bad(app);
        bad.open(FXStreamLoad, bytes.data(), bytes.size());
        victim->loadContents(bad);
        // Loading has to return and report the failure through the stream's status rather than
        // stop the program.
        EXPECT_NE(bad.status(), FXStreamOK) << c.name;
        bad.close();
        // Even a count of 0x7fffffff may not leave more items than the three that were really
        // saved.
        EXPECT_LE(victim->getNumItems(), 3) << c.name;
        // Whatever came in is whole: every item there can be read and laid out.
        for (FXint i = 0; i < victim->getNumItems(); ++i) EXPECT_GE(victim->getItemOffset(i), 0) << c.name;
        // The result does not matter; the call makes the header measure whatever items it was left
        // with.
        victim->getDefaultWidth();
        delete victim;
    }
    fxfree(&data);
}

TEST_F(HeaderTest, ItemsSaveAndLoad) {
    FXHeaderItem item(FXWString(u"Size"), nullptr, 33);
    item.setArrowDir(HEADER_ARROW_DOWN);
    FXMemoryStream out;
    out.open(FXStreamSave);
    // Unlike the test above, this saves a whole object, so loading creates a new item instead of
    // filling an existing one.
    out.saveObject(&item);
    FXuchar* data = nullptr;
    FXulong size = 0;
    out.takeBuffer(data, size);
    out.close();
    FXMemoryStream in;
    in.open(FXStreamLoad, data, size);
    FXHeaderItem* loaded = nullptr;
    // The new item belongs to the test, which deletes it below.
    in.loadObject(loaded);
    // Closing also reports whether the load went well, so it is checked before the item is used.
    EXPECT_TRUE(in.close());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getText(), FXWString(u"Size"));
    EXPECT_EQ(loaded->getSize(), 33);
    EXPECT_EQ(loaded->getArrowDir(), HEADER_ARROW_DOWN);
    EXPECT_EQ(loaded->getData(), nullptr);
    delete loaded;
    fxfree(&data);
}

} // namespace
