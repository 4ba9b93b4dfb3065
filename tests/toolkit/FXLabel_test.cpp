// Frames, labels and buttons without a display: border widths, default sizes, wrapping, one-line
// modes, the placement of icon and text, the hot-key fields, accessors that change nothing, and
// the button's messages as its target sees them.
#include "tests/toolkit/container_fixture.h"
#include "toolkit/FXAccelTable.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXShell.h"
#include "toolkit/fxutils.h"

#include <cstdint>

namespace {

// A font of fixed metrics: 6 pixels a unit, 10 high, ascent 8.
class FixedFont : public FXFont {
public:
    explicit FixedFont(FXApp* a) : FXFont(a, FXWString(u"fixed")) {}
    FXint getFontHeight() const override { return 10; }
    FXint getFontAscent() const override { return 8; }
    FXint getTextWidth(const UChar*, FXuint n) const override { return FXint(6 * n); }
};

class Labels : public Containers {
protected:
    // A keyboard that types every character with the key of the same symbol, so labels have hot
    // keys.
    Labels() {
        FXDisplayServices services;
        services.keysym_for_char = [](FXuint c) { return c; };
        fxsetdisplayservices(services);
    }
    ~Labels() override { fxsetdisplayservices(FXDisplayServices()); }

    FXLabel* label(const char16_t* text, FXuint opts = LABEL_NORMAL, FXIcon* ic = nullptr) {
        auto* l = new FXLabel(shell, FXWString(text), ic, opts);
        l->setFont(&font);
        return l;
    }
    // Laid out at the size.
    void place(FXLabel* l, FXint w, FXint h) {
        l->position(0, 0, w, h);
        l->layout();
    }

    FixedFont font{&app};
    FXShell* shell = new FXShell(&app, 0, 0, 0, 300, 200);
    FXIcon icon{&app, nullptr, 0, 0, 16, 16};
};

TEST_F(Labels, FrameStyleDecidesTheBorderAndOnlyAWidthChangeAsksForLayout) {
    auto* frame = new FXFrame(shell, FRAME_SUNKEN | LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(frame->getBorderWidth(), 1);
    frame->position(0, 0, 50, 50);
    frame->layout();
    shell->layout();
    frame->setFrameStyle(FRAME_RAISED);
    EXPECT_EQ(frame->getBorderWidth(), 1);
    EXPECT_FALSE(frame->getFlags() & FLAG_DIRTY);
    frame->setFrameStyle(FRAME_LINE);
    EXPECT_FALSE(frame->getFlags() & FLAG_DIRTY);
    frame->setFrameStyle(FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_Y);
    EXPECT_EQ(frame->getBorderWidth(), 2);
    EXPECT_TRUE(frame->getFlags() & FLAG_DIRTY);
    // Bits outside the frame style stay as they were.
    EXPECT_EQ(frame->getOptions(), FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X);
    frame->setFrameStyle(0);
    EXPECT_EQ(frame->getBorderWidth(), 0);
    EXPECT_EQ(frame->getDefaultWidth(), 0);
    EXPECT_EQ(frame->getDefaultHeight(), 0);
    // The same padding again asks for nothing.
    frame->layout();
    frame->setPadLeft(0);
    EXPECT_FALSE(frame->getFlags() & FLAG_DIRTY);
    frame->setPadLeft(3);
    EXPECT_TRUE(frame->getFlags() & FLAG_DIRTY);
    EXPECT_EQ(frame->getDefaultWidth(), 3);
}

TEST_F(Labels, DefaultSizeAddsIconTextGapPaddingsAndBorder) {
    struct Case {
        const char16_t* text;
        FXuint opts;
        bool withIcon;
        FXint width, height;
    } cases[] = {
        {u"", LABEL_NORMAL, false, 4, 4},
        {u"", LABEL_NORMAL, true, 20, 20},
        {u"Hello", LABEL_NORMAL, false, 34, 14},
        {u"He&llo", LABEL_NORMAL, false, 34, 14},
        {u"Hello\ttip\thelp", LABEL_NORMAL, false, 34, 14},
        {u"Hi", ICON_BEFORE_TEXT, true, 36, 20},
        {u"Hi", ICON_AFTER_TEXT, true, 36, 20},
        {u"Hi", ICON_ABOVE_TEXT, true, 20, 30},
        {u"Hi", ICON_BELOW_TEXT, true, 20, 30},
        // Neither icon bit: they overlap.
        {u"Hi", 0, true, 20, 20},
        {u"Hi", FRAME_SUNKEN | FRAME_THICK, false, 20, 18},
        {u"Hi", FRAME_LINE, false, 18, 16},
        {u"a\nb", LABEL_NORMAL, false, 10, 24},
        {u"a\n\nb", LABEL_NORMAL, false, 10, 34},
    };
    for (const Case& c : cases) {
        FXLabel* l = label(c.text, c.opts, c.withIcon ? &icon : nullptr);
        EXPECT_EQ(l->getDefaultWidth(), c.width) << (const char*)FXWString(c.text).text();
        EXPECT_EQ(l->getDefaultHeight(), c.height);
    }
}

TEST_F(Labels, TextFieldsAndHotKeyComeFromTheGivenText) {
    FXLabel* l = label(u"&File name\tthe tip\tthe help");
    EXPECT_EQ(l->getText(), FXWString(u"File name"));
    EXPECT_EQ(l->getTipText(), FXWString(u"the tip"));
    EXPECT_EQ(l->getHelpText(), FXWString(u"the help"));
    EXPECT_EQ(l->getHotOff(), 0);
    EXPECT_EQ(l->getHotKey(), (ALTMASK << 16) | 'f');
    // Only the position of '&' differs: the old hot key stays.
    l->setText(FXWString(u"File &name"));
    EXPECT_EQ(l->getHotKey(), (ALTMASK << 16) | 'f');
    l->setText(FXWString(u"&Name"));
    EXPECT_EQ(l->getHotKey(), (ALTMASK << 16) | 'n');
    l->setText(FXWString(u"None"));
    EXPECT_EQ(l->getHotKey(), 0u);
    EXPECT_EQ(l->getHotOff(), -1);
    // The tip and help are not changed by a new text.
    EXPECT_EQ(l->getTipText(), FXWString(u"the tip"));
}

TEST_F(Labels, WrappingBreaksAtWordsAndNewlinesAndTrailingSpacesDoNotCount) {
    struct Case {
        const char16_t* text;
        FXint width;  // of the label; the room is 4 less
        FXint lines, textWidth;
    } cases[] = {
        {u"one two three", 54, 2, 42},
        {u"one two three", 200, 1, 78},
        // Seven characters' room for "one two ": the space after "two" does not count.
        {u"one two three", 46, 2, 42},
        {u"one two three", 45, 3, 30},
        // A word wider than the room stays whole and overflows.
        {u"abcdefghij", 24, 1, 60},
        {u"a\nb", 200, 2, 6},
        {u"ab   cd", 34, 2, 12},
        {u"", 100, 0, 0},
    };
    for (const Case& c : cases) {
        FXLabel* l = label(c.text);
        place(l, c.width, 60);
        EXPECT_EQ(l->getNumLines(), c.lines) << (const char*)FXWString(c.text).text() << " at " << c.width;
        EXPECT_EQ(l->getTextRect().w, c.textWidth) << c.width;
        EXPECT_EQ(l->getTextRect().h, 10 * c.lines);
    }
    // The height follows the width the container will give.
    FXLabel* l = label(u"one two three");
    EXPECT_EQ(l->getDefaultHeight(54), 24);
    EXPECT_EQ(l->getDefaultHeight(200), 14);
}

TEST_F(Labels, OneLineModesCutTheTextAndTheEllipsisModeMarksIt) {
    FXLabel* l = label(u"Hello world");
    l->setTextMode(LABEL_ONELINE | LABEL_ELLIPSIS);
    place(l, 100, 20);
    EXPECT_EQ(l->getTextRect().w, 66);
    EXPECT_FALSE(l->getLabelFlags() & LABEL_CUT);
    place(l, 44, 20);
    EXPECT_TRUE(l->getLabelFlags() & LABEL_CUT);
    EXPECT_LE(l->getTextRect().w, 40);
    EXPECT_EQ(l->getNumLines(), 1);
    // One line without the ellipsis: cut, but not marked.
    l->setTextMode(LABEL_ONELINE);
    place(l, 44, 20);
    EXPECT_FALSE(l->getLabelFlags() & LABEL_CUT);
    EXPECT_EQ(l->getNumLines(), 1);
    // A label a few pixels wide: the cut text cannot reach past the label's own characters.
    l->setText(FXWString(u"Hi"));
    place(l, 6, 20);
    EXPECT_EQ(l->getNumLines(), 1);
    // One-line modes size by the whole text.
    EXPECT_EQ(l->getDefaultWidth(), 16);
    EXPECT_EQ(l->getDefaultHeight(), 14);
}

TEST_F(Labels, PlacementFollowsJustifyAndIconPosition) {
    // 100 × 30, paddings 2: the room is 2..98 across and 2..28 down; text 12 × 10, icon 16 × 16.
    struct Case {
        FXuint opts;
        FXint ix, tx, iy, ty;
    } cases[] = {
        {ICON_BEFORE_TEXT, 34, 54, 7, 10},
        {ICON_BEFORE_TEXT | JUSTIFY_LEFT, 2, 22, 7, 10},
        {ICON_BEFORE_TEXT | JUSTIFY_RIGHT, 66, 86, 7, 10},
        {ICON_BEFORE_TEXT | JUSTIFY_HZ_APART, 2, 86, 7, 10},
        {ICON_AFTER_TEXT, 50, 34, 7, 10},
        {ICON_AFTER_TEXT | JUSTIFY_LEFT, 18, 2, 7, 10},
        {ICON_AFTER_TEXT | JUSTIFY_RIGHT, 82, 66, 7, 10},
        {ICON_AFTER_TEXT | JUSTIFY_HZ_APART, 82, 2, 7, 10},
        {0, 42, 44, 7, 10},
        {JUSTIFY_LEFT, 2, 2, 7, 10},
        {JUSTIFY_RIGHT, 82, 86, 7, 10},
        {ICON_ABOVE_TEXT | JUSTIFY_TOP, 42, 44, 2, 18},
        {ICON_ABOVE_TEXT, 42, 44, 2, 18},
        {ICON_BELOW_TEXT | JUSTIFY_BOTTOM, 42, 44, 12, 2},
        {ICON_BELOW_TEXT | JUSTIFY_VT_APART, 42, 44, 12, 2},
        {JUSTIFY_TOP, 42, 44, 2, 2},
        {JUSTIFY_BOTTOM, 42, 44, 12, 18},
    };
    for (const Case& c : cases) {
        FXLabel* l = label(u"Hi", c.opts, &icon);
        place(l, 100, 30);
        EXPECT_EQ(l->getIconRect().x, c.ix) << std::hex << c.opts;
        EXPECT_EQ(l->getTextRect().x, c.tx) << std::hex << c.opts;
        EXPECT_EQ(l->getIconRect().y, c.iy) << std::hex << c.opts;
        EXPECT_EQ(l->getTextRect().y, c.ty) << std::hex << c.opts;
        EXPECT_FALSE(l->getFlags() & FLAG_RECALC);
    }
}

TEST_F(Labels, SettersOfTheSameValueChangeNothingAndANullFontIsRefused) {
    FXLabel* l = label(u"Hi", ICON_BEFORE_TEXT | JUSTIFY_LEFT);
    place(l, 50, 20);
    shell->layout();
    l->setJustify(JUSTIFY_LEFT);
    l->setIconPosition(ICON_BEFORE_TEXT);
    l->setFont(&font);
    l->setIcon(nullptr);
    l->setText(FXWString(u"Hi"));
    EXPECT_FALSE(l->getFlags() & FLAG_DIRTY);
    l->setFont(nullptr);
    EXPECT_EQ(l->getFont(), &font);
    l->setJustify(JUSTIFY_RIGHT | LAYOUT_FILL_X);
    EXPECT_TRUE(l->getFlags() & FLAG_DIRTY);
    EXPECT_EQ(l->getJustify(), JUSTIFY_RIGHT);
    EXPECT_FALSE(l->getOptions() & LAYOUT_FILL_X);
}

TEST_F(Labels, ValueMessagesReadAndWriteTheText) {
    FXLabel* l = label(u"Old");
    FXWString text(u"&New");
    l->handle(&app, FXSEL(SEL_COMMAND, FXWindow::ID_SETSTRINGVALUE), &text);
    FXWString out;
    l->handle(&app, FXSEL(SEL_COMMAND, FXWindow::ID_GETSTRINGVALUE), &out);
    EXPECT_EQ(out, FXWString(u"New"));
}

// The hot key comes out of the table only while the entry is the label's own.
TEST_F(Labels, DeletingALabelTakesOnlyItsOwnHotKeyOutOfTheTable) {
    auto* table = new FXAccelTable;
    shell->setAccelTable(table);
    FXLabel* first = label(u"&Name");
    const FXHotKey key = first->getHotKey();
    ASSERT_NE(key, 0u);
    first->setText(FXWString(u"&Number"));  // entered again under the same key
    EXPECT_EQ(table->targetOfAccel(key), first);
    delete first;
    EXPECT_FALSE(table->hasAccel(key));
    FXLabel* a = label(u"&Name");
    a->setText(FXWString(u"&Nom"));
    FXLabel* b = label(u"&Zip");
    b->setText(FXWString(u"&New"));  // b now owns the entry for Alt+N
    EXPECT_EQ(table->targetOfAccel(key), b);
    delete a;
    EXPECT_EQ(table->targetOfAccel(key), b);
    delete b;
    EXPECT_FALSE(table->hasAccel(key));
}

// The button's target: what it was sent, with the data as an integer.
class Target : public FXObject {
public:
    long handle(FXObject*, FXSelector sel, void* data) override {
        if (FXSELTYPE(sel) == SEL_COMMAND) commands.push_back(reinterpret_cast<intptr_t>(data));
        return FXSELTYPE(sel) == answered ? 1 : 0;
    }
    std::vector<intptr_t> commands;
    FXuint answered = 0;
};

TEST_F(Labels, ButtonValueMessagesAndTheHotKeyReachTheState) {
    Target target;
    auto* button = new FXButton(shell, FXWString(u"&Go"), nullptr, &target, 70);
    button->handle(&app, FXSEL(SEL_COMMAND, FXWindow::ID_CHECK), nullptr);
    EXPECT_EQ(button->getState(), STATE_ENGAGED);
    button->handle(&app, FXSEL(SEL_COMMAND, FXWindow::ID_UNCHECK), nullptr);
    EXPECT_EQ(button->getState(), STATE_UP);
    button->handle(&app, FXSEL(SEL_COMMAND, FXWindow::ID_SETVALUE), reinterpret_cast<void*>(intptr_t(2)));
    EXPECT_EQ(button->getState(), STATE_ENGAGED);
    FXint value = 1;
    button->handle(&app, FXSEL(SEL_COMMAND, FXWindow::ID_SETINTVALUE), &value);
    value = 7;
    button->handle(&app, FXSEL(SEL_COMMAND, FXWindow::ID_GETINTVALUE), &value);
    EXPECT_EQ(value, 1);
    button->setState(STATE_UP);
    // The hot key's press sends the command at once with the data 1; its release only tidies.
    button->handle(&app, FXSEL(SEL_KEYPRESS, FXWindow::ID_HOTKEY), nullptr);
    button->handle(&app, FXSEL(SEL_KEYRELEASE, FXWindow::ID_HOTKEY), nullptr);
    EXPECT_EQ(target.commands, std::vector<intptr_t>{1});
    EXPECT_EQ(button->getState(), STATE_UP);
    // Only the style bits are taken.
    button->setButtonStyle(BUTTON_TOOLBAR | LAYOUT_FILL_X);
    EXPECT_EQ(button->getButtonStyle(), BUTTON_TOOLBAR);
    EXPECT_FALSE(button->canFocus());
}

TEST_F(Labels, AnInitialButtonIsTheOnlyDefaultOfItsShell) {
    auto* a = new FXButton(shell, FXWString(u"A"), nullptr, nullptr, 0, BUTTON_NORMAL | BUTTON_DEFAULT);
    EXPECT_TRUE(a->isDefault());
    EXPECT_TRUE(a->isInitial());
    EXPECT_TRUE(a->getButtonStyle() & BUTTON_DEFAULT);
    auto* b = new FXButton(shell, FXWString(u"B"), nullptr, nullptr, 0, BUTTON_NORMAL | BUTTON_INITIAL);
    EXPECT_TRUE(b->isDefault());
    EXPECT_TRUE(b->isInitial());
    EXPECT_FALSE(a->isDefault());
    EXPECT_FALSE(a->isInitial());
    EXPECT_EQ(FXWindow::findDefault(shell), b);
}

}  // namespace
