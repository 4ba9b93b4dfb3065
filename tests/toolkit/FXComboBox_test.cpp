// Combo boxes: committed texts entered by the insertion modes, the arrow keys stepping through the
// list, the relay to the target with the texts, the field following the list, the static style
// starting the list at the field's text, and the list closing (its grabs let go) when the combo
// box is hidden, disabled or destroyed.
#include "tests/toolkit/controls_fixture.h"
#include "toolkit/FXComboBox.h"
#include "toolkit/FXList.h"
#include "toolkit/FXMenuButton.h"
#include "toolkit/FXPopup.h"
#include "toolkit/FXTextField.h"

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr FXint KEY_UP = 0xff52;
constexpr FXint KEY_DOWN = 0xff54;

// Records what the combo box tells it: "changed TEXT" and "command TEXT".
class TextTarget : public FXObject {
public:
    // Answers 1 for the two types it records and 0 for the rest, so a test can compare the whole
    // of got without filtering out focus or other messages.
    long handle(FXObject*, FXSelector sel, void* data) override {
        const FXuint type = FXSELTYPE(sel);
        if (type != SEL_CHANGED && type != SEL_COMMAND) return 0;
        std::string text;
        // The message data is the text itself, read up to its terminator. Null data leaves text
        // empty, so the entry is then the bare prefix with its trailing space.
        if (data) FXWString(static_cast<const UChar*>(data)).toUTF8String(text);
        got.push_back((type == SEL_CHANGED ? "changed " : "command ") + text);
        return 1;
    }
    std::vector<std::string> got;
};

class ComboTest : public ControlsTest {
protected:
    // Makes a sunken, thick-framed box, 120 wide and 22 high, under the fixture's shell.
    // StyleAndParts depends on both the frame and the width. Tests that loop delete each box
    // before making the next one.
    FXComboBox* combo(FXuint opts, std::initializer_list<const char16_t*> items = {u"Zero", u"One", u"Two"}) {
        auto* c = new FXComboBox(shell, 10, 5, &target, 9, opts | FRAME_SUNKEN | FRAME_THICK);
        for (const char16_t* item : items) c->appendItem(FXWString(item));
        return place(c, 10, 10, 120, 22);
    }
    // The field commits its text as Return would.
    void commit(FXComboBox* c, const char16_t* text) {
        // A named string, because the message carries a raw pointer into its buffer, which has to
        // stay alive until handle returns.
        FXWString t(text);
        c->handle(c->getField(), FXSEL(SEL_COMMAND, FXComboBox::ID_TEXT), const_cast<UChar*>(t.getTerminatedBuffer()));
    }
    // Sends the focus message that an arrow key turns into, with the key press behind it as data.
    // The event is reset first so that no modifier from an earlier call stays in state, and its
    // code is chosen to agree with type.
    long arrow(FXComboBox* c, FXuint type, FXuint state = 0) {
        event = FXEvent{};
        event.type = SEL_KEYPRESS;
        event.code = type == SEL_FOCUS_UP ? KEY_UP : KEY_DOWN;
        event.state = state;
        return c->handle(c, FXSEL(type, 0), &event);
    }
    // Reads the list through the combo box's own accessors, in index order, as UTF-8 that failure
    // messages can print.
    std::vector<std::string> items(FXComboBox* c) {
        std::vector<std::string> out;
        for (FXint i = 0; i < c->getNumItems(); ++i) {
            std::string s;
            c->getItemText(i).toUTF8String(s);
            out.push_back(s);
        }
        return out;
    }
    std::string text(FXComboBox* c) {
        std::string s;
        c->getText().toUTF8String(s);
        return s;
    }
    TextTarget target;
};

using Items = std::vector<std::string>;
using Got = std::vector<std::string>;

// Replacing and inserting before or after work relative to the current item, so with none (-1)
// they leave the list as it was. First and last need no current item. The static style blocks
// insertion even when combined with an insertion mode.
TEST_F(ComboTest, ACommittedTextIsEnteredByTheInsertionMode) {
    struct Case {
        FXuint mode;
        FXint current;
        Items items;
    } cases[] = {
        {COMBOBOX_NO_REPLACE, 1, {"Zero", "One", "Two"}},
        {COMBOBOX_REPLACE, 1, {"Zero", "New", "Two"}},
        {COMBOBOX_REPLACE, -1, {"Zero", "One", "Two"}},
        {COMBOBOX_INSERT_BEFORE, 1, {"Zero", "New", "One", "Two"}},
        {COMBOBOX_INSERT_BEFORE, -1, {"Zero", "One", "Two"}},
        {COMBOBOX_INSERT_AFTER, 1, {"Zero", "One", "New", "Two"}},
        {COMBOBOX_INSERT_AFTER, -1, {"Zero", "One", "Two"}},
        {COMBOBOX_INSERT_FIRST, 1, {"New", "Zero", "One", "Two"}},
        {COMBOBOX_INSERT_LAST, -1, {"Zero", "One", "Two", "New"}},
        {COMBOBOX_STATIC | COMBOBOX_INSERT_LAST, 1, {"Zero", "One", "Two"}},
    };
    for (const Case& c : cases) {
        FXComboBox* box = combo(c.mode);
        // Set before the commit, since the mode reads it then, and before the clear, so that got
        // holds just what the commit sends.
        box->getList()->setCurrentItem(c.current);
        target.got.clear();
        commit(box, u"New");
        EXPECT_EQ(items(box), c.items) << std::hex << c.mode << " " << c.current;
        // Whatever the list did, the target hears of the commit.
        EXPECT_EQ(target.got, (Got{"changed New", "command New"})) << std::hex << c.mode;
        // The new item does not become current.
        const bool shifted = c.current >= 0 && (c.mode == COMBOBOX_INSERT_BEFORE || c.mode == COMBOBOX_INSERT_FIRST);
        // An insertion at or ahead of the current index pushes that item down by one. With current
        // 1, inserting before it gives Zero, New, One, Two, and the index becomes 2, which is
        // still One. Replacing, or inserting behind it, leaves the index at 1.
        EXPECT_EQ(box->getCurrentItem(), shifted ? c.current + 1 : c.current)
            << std::hex << c.mode;
        delete box;
    }
}

// Stepping stops at the ends and does not wrap: Down on 2 stays at 2 and Up on 0 stays at 0. With
// no current item, Down enters at the first item and Up at the last.
TEST_F(ComboTest, ArrowKeysStepThroughTheList) {
    struct Case {
        FXint current;
        FXuint key;
        FXint after;  // -1: nothing sent
    } cases[] = {
        {-1, SEL_FOCUS_DOWN, 0}, {0, SEL_FOCUS_DOWN, 1}, {2, SEL_FOCUS_DOWN, 2},
        {-1, SEL_FOCUS_UP, 2},   {2, SEL_FOCUS_UP, 1},   {0, SEL_FOCUS_UP, 0},
    };
    const char* names[] = {"Zero", "One", "Two"};
    for (const Case& c : cases) {
        FXComboBox* box = combo(COMBOBOX_NORMAL);
        box->getList()->setCurrentItem(c.current);
        target.got.clear();
        // The key counts as handled even at the ends, where the index does not move.
        EXPECT_EQ(arrow(box, c.key), 1);
        EXPECT_EQ(box->getCurrentItem(), c.after) << c.current;
        EXPECT_EQ(text(box), names[c.after]);
        // Also when the index stays: the item's text is sent again.
        EXPECT_EQ(target.got, (Got{std::string("changed ") + names[c.after], std::string("command ") + names[c.after]}));
        delete box;
    }
    // got still holds the two messages of the last pass above, so a size of 2 here means that
    // neither arrow on the empty list added one.
    FXComboBox* empty = combo(COMBOBOX_NORMAL, {});
    arrow(empty, SEL_FOCUS_DOWN);
    arrow(empty, SEL_FOCUS_UP);
    EXPECT_TRUE(target.got.empty() || target.got.size() == 2u);
    EXPECT_EQ(empty->getCurrentItem(), -1);
}

// For a normal box the modifier bits decide: 0x4 or 0x8 drops the list, while 0x1 or no bit leaves
// it closed. A static box needs no modifier.
TEST_F(ComboTest, DownDropsTheListOfAStaticComboOrWithControlOrAlt) {
    struct Case {
        FXuint opts;
        FXuint state;
        bool drops;
    } cases[] = {
        {COMBOBOX_STATIC, 0, true},
        {COMBOBOX_NORMAL, 0x4, true},
        {COMBOBOX_NORMAL, 0x8, true},
        {COMBOBOX_NORMAL, 0x1, false},
        {COMBOBOX_NORMAL, 0, false},
    };
    for (const Case& c : cases) {
        FXComboBox* box = combo(c.opts);
        target.got.clear();
        arrow(box, SEL_FOCUS_DOWN, c.state);
        EXPECT_EQ(box->isPaneShown(), c.drops) << std::hex << c.opts << " " << c.state;
        // Dropping the list chooses nothing, so nothing is sent. The other cases may step to an
        // item and notify, which is why they are not checked here.
        if (c.drops) {
            EXPECT_TRUE(target.got.empty());
        }
        // In the dropping cases the box is deleted with its list still down, so deletion itself
        // has to let go of both grabs. A grab left behind would also carry over into the next
        // case.
        delete box;
        EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
        EXPECT_EQ(app->getKeyboardGrabWindow(), nullptr);
    }
}

TEST_F(ComboTest, AStaticListStartsAtTheFieldsText) {
    struct Case {
        const char16_t* text;
        FXint current;
    } cases[] = {{u"Two", 2}, {u"two", 0}, {u"Tw", 0}, {u"", 0}};
    for (const Case& c : cases) {
        FXComboBox* box = combo(COMBOBOX_STATIC);
        // Gives the lookup a known starting point: a text that matches no item leaves the current
        // item at 0. The match is on the whole text and its case, so "Two" finds 2 while "two" and
        // "Tw" find nothing.
        box->getList()->setCurrentItem(0);
        box->setText(FXWString(c.text));
        box->getButton()->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_POST), nullptr);
        EXPECT_TRUE(box->isPaneShown());
        EXPECT_EQ(box->getCurrentItem(), c.current);
        EXPECT_FALSE(box->isEditable());
        delete box;
    }
}

TEST_F(ComboTest, ClickingAnItemTakesItsTextAndClosesTheList) {
    FXComboBox* box = combo(COMBOBOX_NORMAL);
    box->getButton()->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_POST), nullptr);
    ASSERT_TRUE(box->isPaneShown());
    // The item index travels in the data pointer's own value, not in memory it points to, so -1
    // can stand for a click on no item.
    box->handle(box->getList(), FXSEL(SEL_CLICKED, FXComboBox::ID_LIST), reinterpret_cast<void*>(intptr_t(2)));
    EXPECT_EQ(text(box), "Two");
    EXPECT_EQ(target.got, (Got{"changed Two", "command Two"}));
    EXPECT_FALSE(box->isPaneShown());
    EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
    EXPECT_EQ(app->getKeyboardGrabWindow(), nullptr);
    // A click on no item only closes.
    box->getButton()->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_POST), nullptr);
    // Drops the first click's two messages, so that an empty got proves the second click sent
    // nothing.
    target.got.clear();
    box->handle(box->getList(), FXSEL(SEL_CLICKED, FXComboBox::ID_LIST), reinterpret_cast<void*>(intptr_t(-1)));
    EXPECT_TRUE(target.got.empty());
    EXPECT_FALSE(box->isPaneShown());
}

// got is not cleared anywhere in this test, so the check at the end covers each of the calls
// before it.
TEST_F(ComboTest, TheFieldFollowsTheListWithoutNotifying) {
    FXComboBox* box = combo(COMBOBOX_NORMAL);
    box->setCurrentItem(1);
    EXPECT_EQ(text(box), "One");
    // Item 1 is current, so its new text shows in the field. Item 2 below is not, and renaming it
    // leaves the field alone.
    box->setItemText(1, FXWString(u"Uno"));
    EXPECT_EQ(text(box), "Uno");
    box->setItemText(2, FXWString(u"Dos"));
    EXPECT_EQ(text(box), "Uno");
    box->removeItem(1);
    // The list's new current item shows, or nothing without one.
    const FXint current = box->getCurrentItem();
    // Either outcome of the removal is accepted. What has to hold is that the field agrees with
    // whichever item is now current.
    EXPECT_EQ(text(box), current >= 0 ? items(box)[size_t(current)] : std::string());
    box->setCurrentItem(-1);
    EXPECT_EQ(text(box), "");
    // Puts a text back in the field, since it is already empty at this point and clearing the
    // items would otherwise prove nothing.
    box->setCurrentItem(0);
    box->clearItems();
    EXPECT_EQ(text(box), "");
    EXPECT_EQ(box->getNumItems(), 0);
    EXPECT_TRUE(target.got.empty());
}

// An edit in progress gives "changed" alone, where a commit gives "changed" and then "command".
TEST_F(ComboTest, EditsAreRelayedAsChanges) {
    FXComboBox* box = combo(COMBOBOX_NORMAL);
    FXWString t(u"Ab");
    box->handle(box->getField(), FXSEL(SEL_CHANGED, FXComboBox::ID_TEXT), const_cast<UChar*>(t.getTerminatedBuffer()));
    EXPECT_EQ(target.got, Got{"changed Ab"});
}

// The list is down and holds the grabs; each way of taking the combo box away closes it.
TEST_F(ComboTest, TheListClosesWhenTheComboBoxGoes) {
    struct Case {
        const char* what;
        std::function<void(FXComboBox*)> act;
        // Set when act frees the box, which must then be neither read nor deleted again.
        bool deleted;
    } cases[] = {
        {"hidden", [](FXComboBox* c) { c->hide(); }, false},
        {"disabled", [](FXComboBox* c) { c->disable(); }, false},
        {"destroyed", [](FXComboBox* c) { c->destroy(); }, false},
        {"deleted", [](FXComboBox* c) { delete c; }, true},
    };
    for (const Case& c : cases) {
        FXComboBox* box = combo(COMBOBOX_STATIC);
        FXPopup* pane = box->getPane();
        box->getButton()->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_POST), nullptr);
        ASSERT_TRUE(pane->shown()) << c.what;
        // Makes sure there is a grab to lose. Without one the null checks after act would pass
        // whatever act did.
        ASSERT_NE(app->getKeyboardGrabWindow(), nullptr) << c.what;
        c.act(box);
        EXPECT_EQ(app->getMouseGrabWindow(), nullptr) << c.what;
        EXPECT_EQ(app->getKeyboardGrabWindow(), nullptr) << c.what;
        if (!c.deleted) {
            EXPECT_FALSE(box->isPaneShown()) << c.what;
            // The button has to come back up along with the pane, or it would still look pressed
            // over a closed list.
            EXPECT_EQ(box->getButton()->getState(), 0) << c.what;
            delete box;
        }
    }
}

TEST_F(ComboTest, StyleAndParts) {
    FXComboBox* box = combo(COMBOBOX_INSERT_LAST);
    EXPECT_TRUE(box->isEditable());
    EXPECT_EQ(box->getComboStyle(), FXuint(COMBOBOX_INSERT_LAST));
    // Just the combo style bits are taken from the argument. FRAME_RAISED is ignored, and the
    // frame stays the sunken, thick one that combo() gave.
    box->setComboStyle(COMBOBOX_STATIC | FRAME_RAISED);
    EXPECT_EQ(box->getComboStyle(), FXuint(COMBOBOX_STATIC));
    EXPECT_FALSE(box->isEditable());
    EXPECT_EQ(box->getFrameStyle(), FXuint(FRAME_SUNKEN | FRAME_THICK));
    box->setComboStyle(COMBOBOX_NORMAL);
    EXPECT_TRUE(box->isEditable());
    // The drop-down button at the right, the field beside it, both inside the border.
    box->layout();
    const FXint b = box->getBorderWidth();
    // 120 is the width given by combo(). The button ends at the inner edge of the right border,
    // and the field fills the space from the left border up to the button without a gap.
    EXPECT_EQ(box->getButton()->getX() + box->getButton()->getWidth(), 120 - b);
    EXPECT_EQ(box->getField()->getX(), b);
    EXPECT_EQ(box->getField()->getWidth(), box->getButton()->getX() - b);
    EXPECT_EQ(box->getPane()->getWidth(), 120);
    box->setTextColor(FXRGB(1, 2, 3));
    EXPECT_EQ(box->getList()->getTextColor(), FXRGB(1, 2, 3));
    EXPECT_EQ(box->getTextColor(), FXRGB(1, 2, 3));
}

TEST_F(ComboTest, NoFocusKeepsTheFieldOutOfTheFocusChain) {
    FXComboBox* box = combo(COMBOBOX_NOFOCUS);
    EXPECT_FALSE(box->canFocus());
    // A box without the option, made the same way, shows that it is COMBOBOX_NOFOCUS that makes
    // canFocus false.
    FXComboBox* other = combo(COMBOBOX_NORMAL);
    EXPECT_TRUE(other->canFocus());
}

using ComboDeathTest = ComboTest;

TEST_F(ComboDeathTest, ANullFontIsFatal) {
    FXComboBox* box = combo(COMBOBOX_NORMAL);
    // In this style the child process runs the test again from its start instead of going on from
    // a fork, so the lines above are executed there too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(box->setFont(nullptr), "FXComboBox::setFont: NULL font specified");
}

} // namespace
