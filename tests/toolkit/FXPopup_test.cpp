// A popup's sizes, layout and place on the screen, and the menu entries' text fields and sizes,
// from tables of cases.
#include "tests/toolkit/menu_fixture.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXMenuCaption.h"
#include "toolkit/FXMenuCommand.h"
#include "toolkit/FXMenuPane.h"
#include "toolkit/FXMenuSeparator.h"
#include "toolkit/FXPopup.h"

namespace {

// The fixture builds popups whose leaves have known default sizes, so that each test can work out
// the expected geometry by hand. The layout tests go through popupWith and then ask for default
// sizes, lay the popup out or open it on the screen. The menu tests put entries straight into an
// FXMenuPane and look at their text, their place in the pane's accelerator table and their answers
// to messages. Windows passed to keep are listed in owned, so a test that deletes one itself must
// also take it off that list.
class Popups : public MenuApp {
protected:
    // A popup owned by the main window with leaves of the given default heights and hints.
    FXPopup* popupWith(FXuint opts, std::initializer_list<std::pair<FXint, FXuint>> leaves) {
        FXPopup* p = keep(new FXPopup(main, opts));
        for (const auto& [h, hints] : leaves) {
            MenuSpot* leaf = new MenuSpot(reinterpret_cast<FXComposite*>(p), "leaf", log, 0, 0, 0, 0);
            leaf->dh = h;
            // The width is twice the height, so one number per leaf gives different sizes along
            // and across: a leaf of 10 is 20 wide.
            leaf->dw = 2 * h;
            leaf->setLayoutHints(hints);
        }
        return p;
    }
};

// A single popup is restyled through the whole table, so a row also shows that the border is
// worked out afresh and not added to the previous one.
TEST_F(Popups, TheBorderFollowsTheFrameStyle) {
    const std::pair<FXuint, FXint> styles[] = {
        {0, 0},
        {FRAME_SUNKEN, 1},
        {FRAME_RAISED, 1},
        {FRAME_LINE, 1},
        {FRAME_THICK, 2},
        {FRAME_SUNKEN | FRAME_THICK, 2},
        {FRAME_RAISED | FRAME_THICK, 2},
        {FRAME_RIDGE, 2},
    };
    FXPopup* p = popupWith(0, {});
    for (const auto& [style, border] : styles) {
        p->setFrameStyle(style);
        EXPECT_EQ(p->getBorderWidth(), border) << std::hex << style;
        EXPECT_EQ(p->getFrameStyle(), style);
    }
    // A menu pane always has the line.
    FXMenuPane* pane = keep(new FXMenuPane(main));
    EXPECT_EQ(pane->getFrameStyle(), FRAME_LINE);
    EXPECT_EQ(pane->getBorderWidth(), 1);
}

// Along the packing direction the sizes add up, across it the largest counts, and the border of 2
// is added on both sides. The column is max(20, 40) + 4 wide and 10 + 20 + 4 high. Uniform packing
// gives each child the largest size: 2 * 20 high as a column, 2 * 40 wide as a row.
TEST_F(Popups, DefaultSizesCountShownChildrenAlongAndAcross) {
    struct Case {
        const char* what;
        FXuint opts;
        FXint w, h;
    };
    // Leaves 10 and 20 high (20 and 40 wide), border 2.
    const Case cases[] = {
        {"column", FRAME_RAISED | FRAME_THICK, 40 + 4, 30 + 4},
        {"uniform column", FRAME_RAISED | FRAME_THICK | PACK_UNIFORM_HEIGHT, 40 + 4, 40 + 4},
        {"row", FRAME_RAISED | FRAME_THICK | POPUP_HORIZONTAL, 60 + 4, 20 + 4},
        {"uniform row", FRAME_RAISED | FRAME_THICK | POPUP_HORIZONTAL | PACK_UNIFORM_WIDTH, 80 + 4, 20 + 4},
    };
    for (const Case& c : cases) {
        FXPopup* p = popupWith(c.opts, {{10, 0}, {20, 0}});
        EXPECT_EQ(p->getDefaultWidth(), c.w) << c.what;
        EXPECT_EQ(p->getDefaultHeight(), c.h) << c.what;
    }
    FXPopup* hidden = popupWith(0, {{10, 0}, {20, 0}});
    // The hidden leaf of 10 no longer counts, which leaves 20 of the 30; with no frame there is no
    // border to add.
    hidden->getFirst()->hide();
    EXPECT_EQ(hidden->getDefaultHeight(), 20);
}

TEST_F(Popups, StretchableChildrenShareTheSpareHeightWithoutLosingAPixel) {
    // Default heights 10 and 20 share 40 pixels: 13 (r 10) and 27 (26 r 20, 30 >= 30).
    FXPopup* p = popupWith(0, {{10, LAYOUT_FILL_Y}, {20, LAYOUT_FILL_Y}});
    createAll();
    p->position(0, 0, 50, 40);
    p->layout();
    EXPECT_EQ(p->getFirst()->getHeight(), 13);
    // Rounding both shares down would give 13 + 26 = 39. The remainders 10 and 20 are carried
    // along and make up the missing pixel at the second child.
    EXPECT_EQ(p->getLast()->getHeight(), 27);
    EXPECT_EQ(p->getLast()->getY(), 13);
    // Every child fills the cross direction.
    EXPECT_EQ(p->getFirst()->getWidth(), 50);
}

// The far edge is corrected first and the near edge last: 310 + 100 passes 320, so x becomes 320 -
// 100 = 220. With a width of 400 the same step gives -80, which the near edge then raises to 0.
TEST_F(Popups, APopupIsPushedBackOntoTheScreenNeverFlipped) {
    struct Case {
        FXint x, y, w, h;
        FXint px, py;
    };
    // The screen is 320 x 200.
    const Case cases[] = {
        {310, 10, 100, 50, 220, 10},
        {10, 180, 50, 40, 10, 160},
        {-5, -5, 30, 30, 0, 0},
        // Larger than the screen: at 0, keeping its size.
        {50, 50, 400, 30, 0, 50},
    };
    FXPopup* p = popupWith(0, {{10, 0}});
    createAll();
    for (const Case& c : cases) {
        p->popup(nullptr, c.x, c.y, c.w, c.h);
        EXPECT_EQ(p->getX(), c.px) << c.x << "," << c.y;
        EXPECT_EQ(p->getY(), c.py) << c.x << "," << c.y;
        EXPECT_EQ(p->getWidth(), c.w);
        // The same popup serves the whole table, so it is closed before the next row opens it at
        // another place.
        p->popdown();
    }
    // A size of 1 or less, or the autosize option, takes the default size.
    p->popup(nullptr, 5, 5, 1, 0);
    EXPECT_EQ(p->getWidth(), p->getDefaultWidth());
    EXPECT_EQ(p->getHeight(), p->getDefaultHeight(0));
    p->popdown();
    // With shrink wrap on, the 100 x 100 asked for below is ignored, although both numbers are
    // above 1.
    p->setShrinkWrap(TRUE);
    p->popup(nullptr, 5, 5, 100, 100);
    EXPECT_EQ(p->getWidth(), p->getDefaultWidth());
    p->popdown();
    // Popups opened above may have grabbed the mouse and keyboard; after the last popdown neither
    // grab may remain, or input would keep going to a closed window.
    EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
    EXPECT_EQ(app->getKeyboardGrabWindow(), nullptr);
}

TEST_F(Popups, OpeningMarksTheOwnersShellAndClosingClearsIt) {
    FXPopup* p = popupWith(0, {{10, 0}});
    createAll();
    // Records the calls in order, so that a missing, doubled or swapped notification shows up in
    // one comparison.
    struct Watch : FXShell {
        using FXShell::FXShell;
        void setPopupOpen(FXbool open) override { opened.push_back(open); }
        std::vector<FXbool> opened;
    };
    Watch* shell = new Watch(app.get(), 0, 0, 0, 10, 10);
    FXPopup* q = keep(new FXPopup(shell));
    shell->create();
    q->create();
    q->popup(nullptr, 10, 10, 20, 20);
    q->popdown();
    EXPECT_EQ(shell->opened, (std::vector<FXbool>{TRUE, FALSE}));
    // The popup goes before the shell that owns it. It was the last window kept, so pop_back
    // removes exactly its pointer and leaves no dangling one in owned.
    delete q;
    owned.pop_back();
    delete shell;
    (void)p;
}

// One raw text and the fields it must split into. Tabs separate label, accelerator and help;
// hotoff is -1 and hotkey 0 when no character is marked.
struct TextCase {
    const char16_t* text;
    const char16_t* label;
    FXint hotoff;
    FXHotKey hotkey;
    const char16_t* accel;
    const char16_t* help;
};

TEST_F(Popups, ACommandSplitsItsTextIntoLabelHotKeyAcceleratorAndHelp) {
    FXMenuPane* pane = keep(new FXMenuPane(main));
    // A hot key holds the modifiers in its upper 16 bits and the character in the lower ones. The
    // character is in lower case even where the label has a capital: "Save &As" gives 'a'.
    const FXHotKey alt = ALTMASK << 16;
    const TextCase cases[] = {
        {u"&File\tCtrl+F\tOpens a file", u"File", 0, alt | 'f', u"Ctrl+F", u"Opens a file"},
        {u"Save &As", u"Save As", 5, alt | 'a', u"", u""},
        {u"Plain", u"Plain", -1, 0, u"", u""},
        {u"\tF2", u"", -1, 0, u"F2", u""},
        // Every '&' leaves the label, while the marked place is counted in the raw text.
        {u"R&&D &Notes", u"RD Notes", 5, alt | 'n', u"", u""},
    };
    for (const TextCase& c : cases) {
        FXMenuCommand* command = new FXMenuCommand(pane, FXWString(c.text));
        EXPECT_EQ(command->getText(), FXWString(c.label));
        EXPECT_EQ(command->getHotOffset(), c.hotoff);
        EXPECT_EQ(command->getHotKey(), c.hotkey);
        EXPECT_EQ(command->getAccelText(), FXWString(c.accel));
        EXPECT_EQ(command->getHelpText(), FXWString(c.help));
        // Holds for rows without an accelerator too, where both sides come from an empty text.
        EXPECT_EQ(command->getAccel(), fxparseaccel(FXWString(c.accel)));
        if (c.hotkey) {
            EXPECT_EQ(pane->getAccelTable()->targetOfAccel(c.hotkey), command);
        }
        delete command;
        if (c.hotkey) {
            // Deleting the command must take its hot key out of the pane's table, which would
            // otherwise keep pointing at a dead target.
            EXPECT_FALSE(pane->getAccelTable()->hasAccel(c.hotkey));
        }
    }
}

// The new text is compared after its '&' is removed. "S&ave" strips to "Save", the label already
// set, so the key stays Alt+S and the offset stays 0 instead of becoming 1.
TEST_F(Popups, SetTextThatOnlyMovesTheAmpersandChangesNothing) {
    FXMenuPane* pane = keep(new FXMenuPane(main));
    FXMenuCommand* command = new FXMenuCommand(pane, u"&Save");
    const FXHotKey altS = command->getHotKey();
    command->setText(u"S&ave");
    EXPECT_EQ(command->getHotKey(), altS);
    EXPECT_EQ(command->getHotOffset(), 0);
    EXPECT_TRUE(pane->getAccelTable()->hasAccel(altS));
    // A new label re-enters the hot key.
    command->setText(u"&Keep");
    EXPECT_FALSE(pane->getAccelTable()->hasAccel(altS));
    EXPECT_EQ(pane->getAccelTable()->targetOfAccel(command->getHotKey()), command);
    EXPECT_EQ(command->getText(), FXWString(u"Keep"));
}

// Expected sizes come from the font's own metrics plus fixed margins, so the test holds for
// whichever font is loaded. An entry is its text + 22 + 16 wide, and 5 more separate label and
// accelerator only when both are present. A separator has no text, which leaves 22 + 16 = 38.
TEST_F(Popups, EntrySizesFollowTheirTexts) {
    FXMenuPane* pane = keep(new FXMenuPane(main));
    FXFont* font = app->getNormalFont();
    const FXint fh = font->getFontHeight();
    FXMenuCaption* caption = new FXMenuCaption(pane, u"Title");
    EXPECT_EQ(caption->getDefaultWidth(), font->getTextWidth(FXWString(u"Title")) + 22 + 16);
    EXPECT_EQ(caption->getDefaultHeight(), fh + 5);
    EXPECT_FALSE(caption->isEnabled());
    FXMenuCommand* both = new FXMenuCommand(pane, u"Open\tCtrl+O");
    EXPECT_EQ(both->getDefaultWidth(), font->getTextWidth(FXWString(u"Open")) +
                                           font->getTextWidth(FXWString(u"Ctrl+O")) + 5 + 22 + 16);
    FXMenuCommand* accelOnly = new FXMenuCommand(pane, u"\tCtrl+O");
    EXPECT_EQ(accelOnly->getDefaultWidth(), font->getTextWidth(FXWString(u"Ctrl+O")) + 22 + 16);
    EXPECT_EQ(accelOnly->getDefaultHeight(), fh + 5);
    FXMenuCaption* empty = new FXMenuCaption(pane, FXWString());
    EXPECT_EQ(empty->getDefaultHeight(), 0);
    FXMenuSeparator* separator = new FXMenuSeparator(pane);
    EXPECT_EQ(separator->getDefaultWidth(), 38);
    EXPECT_EQ(separator->getDefaultHeight(), 2);
    EXPECT_EQ(separator->getBackColor(), app->getBaseColor());
}

TEST_F(Popups, ChecksAndRadioDotsChangeOnlyThroughTheirMessages) {
    FXMenuPane* pane = keep(new FXMenuPane(main));
    FXMenuCommand* command = new FXMenuCommand(pane, u"Mark");
    // The data travels as the message's pointer argument: ID_SETVALUE carries the number itself in
    // it, ID_SETINTVALUE the address of an integer.
    struct Step {
        FXuint id;
        std::intptr_t data;
        FXbool check, radio;
    };
    FXint one = 1, zero = 0;
    // All steps act on one command and alternate between setting and clearing, so none passes
    // merely because the state was already right.
    const Step steps[] = {
        {FXWindow::ID_CHECK, 0, TRUE, FALSE},
        {FXWindow::ID_UNCHECK, 0, FALSE, FALSE},
        {FXWindow::ID_SETVALUE, 1, TRUE, FALSE},
        {FXWindow::ID_SETVALUE, 0, FALSE, FALSE},
        {FXWindow::ID_SETINTVALUE, reinterpret_cast<std::intptr_t>(&one), TRUE, FALSE},
        {FXWindow::ID_SETINTVALUE, reinterpret_cast<std::intptr_t>(&zero), FALSE, FALSE},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(command->handle(app.get(), FXSEL(SEL_COMMAND, s.id), reinterpret_cast<void*>(s.data)), 1);
        EXPECT_EQ(command->getCheck(), s.check) << s.id;
        EXPECT_EQ(command->getCheckRadio(), s.radio) << s.id;
    }
    command->checkRadio();
    // Starts at 7 so that the 0 below must have been written by the handler. The integer reports
    // the check mark alone: a radio dot reads as 0.
    FXint got = 7;
    command->handle(app.get(), FXSEL(SEL_COMMAND, FXWindow::ID_GETINTVALUE), &got);
    EXPECT_EQ(got, 0);
    EXPECT_TRUE(command->getCheckRadio());
    // Without an integer to read or write the message is refused, not a crash.
    EXPECT_EQ(command->handle(app.get(), FXSEL(SEL_COMMAND, FXWindow::ID_SETINTVALUE), nullptr), 0);
    EXPECT_EQ(command->handle(app.get(), FXSEL(SEL_COMMAND, FXWindow::ID_GETINTVALUE), nullptr), 0);
}

} // namespace
