// The prompts and searches of the text editor, driven by keys inside their modal loops: the input
// dialog and go to line, the search and replace dialogs with their modes, directions, wrapping
// and Replace All, and the search history in the registry.
#include "tests/toolkit/text_editor_fixture.h"
#include "tests/toolkit/text_keys.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXInputDialog.h"
#include "toolkit/FXReplaceDialog.h"
#include "toolkit/FXTextField.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives dialogs from the inside. A test queues steps with then, thenKey or thenType and only
// afterwards makes the call that opens a dialog, because that call does not return until the
// dialog ends; the modal loop runs the queued steps meanwhile. The last step for each dialog
// therefore has to end it, usually with Return or Escape. TearDown checks that the queue ran dry
// and that no dialog stayed open, so a test with a step too many or too few fails there even if
// its own checks pass.
class TextDialogs : public TextEditorApp {
protected:
    void SetUp() override {
        TextEditorApp::SetUp();
        steps = std::make_unique<ModalSteps>(app.get());
    }
    void TearDown() override {
        EXPECT_TRUE(steps->done()) << "steps left over";
        EXPECT_EQ(steps->leftRunning, 0) << "a dialog was left running";
        // The steps were built on app's raw pointer, so they go before the base fixture is taken
        // down.
        steps.reset();
        TextEditorApp::TearDown();
    }
    // Steps inside the next modal loops.
    void then(std::function<void(FXDialogBox*)> step) { steps->add(std::move(step)); }
    // The step runs later, inside the modal loop, so it keeps its own copy of the text rather than
    // the reference passed in.
    void thenKey(FXint code, FXuint state = 0, const std::u16string& text = u"") {
        then([this, code, state, text](FXDialogBox* d) { keyTo(d, code, state, text); });
    }
    void thenType(const std::u16string& text) {
        then([this, text](FXDialogBox* d) { typeTo(d, text); });
    }
    // Null for a dialog of another class, so this is for steps queued ahead of a search or replace
    // command. The search dialog passes the cast too.
    static FXReplaceDialog* replacer(FXDialogBox* d) { return dynamic_cast<FXReplaceDialog*>(d); }
    static std::u16string field(const FXTextField* f) {
        FXWString t = f->getText();
        return std::u16string(t.getBuffer(), size_t(t.length()));
    }
    // Keys are S for a search or R for its replacement, then a letter for its age: SA and RA are
    // the newest pair, SB and RB the one before. An entry that was not written reads as empty, so
    // u"" stands for both an absent entry and an empty one.
    std::u16string history(const char* key) {
        FXWString v = app->getRegistry()->readStringEntry(FXWString(u"SearchReplace"), FXWString(key, "UTF-8"));
        return std::u16string(v.getBuffer(), size_t(v.length()));
    }

    std::unique_ptr<ModalSteps> steps;
};

// ---------------------------------------------------------------------------------------------
// The input dialog and go to line

TEST_F(TextDialogs, GotoLineAsksForALineNumberAndRefusesOnesBelowOne) {
    struct Case {
        const char* name;
        std::vector<std::u16string> typed; // each followed by Return
        bool cancel;                       // Escape after the last instead
        FXint cursor;
        int beeps;
    };
    const std::vector<Case> cases = {
        // The cursor keeps its column, 1.
        {"a line", {u"3"}, false, 5, 0},
        {"0 is refused, then a line", {u"0", u"2"}, false, 3, 1},
        {"past the end: the last line", {u"99"}, false, 7, 0},
        {"cancelled: the cursor stays", {u"3"}, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FXText* t = editor(u"a\nb\nc\nd");
        t->setCursorPos(1);
        display.beeps = 0;
        // One step for each typed entry. A refused entry uses up its step, and the next entry's
        // step then finds the prompt open for another try.
        for (size_t i = 0; i < c.typed.size(); ++i) {
            const std::u16string typed = c.typed[i];
            // Only the last entry of a cancelled case ends in Escape; an earlier one would still
            // be confirmed with Return.
            const FXint end = c.cancel && i + 1 == c.typed.size() ? ESCAPE : RETURN;
            then([this, typed, end](FXDialogBox* d) {
                auto* input = dynamic_cast<FXInputDialog*>(d);
                ASSERT_NE(input, nullptr);
                // The field's text is selected, so typing replaces it.
                const FXTextField* f = input->getField();
                EXPECT_TRUE(f->isPosSelected(0));
                EXPECT_TRUE(f->isPosSelected(f->getLength()));
                // The selection may run in either direction, so the lower of anchor and cursor has
                // to be 0, whichever end the cursor is on.
                EXPECT_EQ(std::min(f->getAnchorPos(), f->getCursorPos()), 0);
                typeTo(d, typed);
                keyTo(d, end);
            });
        }
        command(t, FXText::ID_GOTO_LINE);
        EXPECT_EQ(t->getCursorPos(), c.cursor);
        EXPECT_EQ(display.beeps, c.beeps);
        delete t;
    }
}

TEST_F(TextDialogs, TheInputDialogsStaticAsksClampAcceptAndCancel) {
    // An integer out of the range starts clamped into it.
    FXint number = 5;
    then([this](FXDialogBox* d) {
        EXPECT_EQ(field(dynamic_cast<FXInputDialog*>(d)->getField()), u"3");
        keyTo(d, RETURN);
    });
    EXPECT_TRUE(FXInputDialog::getInteger(number, shell, FXWString(u"N"), FXWString(u"&N:"), nullptr, 1, 3));
    EXPECT_EQ(number, 3);
    // A number of four digits and more starts in the field whole, as the field can hold it.
    FXint big = 12345;
    then([this](FXDialogBox* d) {
        EXPECT_EQ(field(dynamic_cast<FXInputDialog*>(d)->getField()), u"12345");
        keyTo(d, RETURN);
    });
    EXPECT_TRUE(FXInputDialog::getInteger(big, shell, FXWString(u"N"), FXWString(u"&N:"), nullptr, 1, 99999));
    EXPECT_EQ(big, 12345);
    // Cancel leaves the answer as it was.
    thenType(u"2");
    // The 2 typed before Escape would be a valid answer, so number staying 3 shows that the
    // variable is written on acceptance only.
    thenKey(ESCAPE);
    EXPECT_FALSE(FXInputDialog::getInteger(number, shell, FXWString(u"N"), FXWString(u"&N:"), nullptr, 1, 3));
    EXPECT_EQ(number, 3);
    // A text may be empty.
    FXWString text(u"old");
    // The old text starts out selected, so a single Backspace empties the field.
    thenKey(BACKSPACE);
    thenKey(RETURN);
    EXPECT_TRUE(FXInputDialog::getString(text, shell, FXWString(u"T"), FXWString(u"&T:")));
    EXPECT_TRUE(text.isEmpty());
    // A real number starts in its exponent form and comes back read.
    FXdouble real = 2.5;
    then([this](FXDialogBox* d) {
        EXPECT_EQ(field(dynamic_cast<FXInputDialog*>(d)->getField()), u"1.0000000000E+00");
        keyTo(d, RETURN);
    });
    EXPECT_TRUE(FXInputDialog::getReal(real, shell, FXWString(u"R"), FXWString(u"&R:"), nullptr, 0.0, 1.0));
    // Exact comparison works here because 1.0, and 0.25 further down, have exact binary forms and
    // come back from the text without rounding.
    EXPECT_EQ(real, 1.0);
    // Out of the range: refused until it is in.
    display.beeps = 0;
    real = 0.5;
    // 1.5 is outside 0.0 to 1.0, so Return beeps and leaves the dialog open. The next step runs in
    // that same dialog, sees the one beep and enters a value within the range, which ends it.
    then([this](FXDialogBox* d) {
        dynamic_cast<FXInputDialog*>(d)->setText(FXWString(u"1.5"));
        keyTo(d, RETURN);
    });
    then([this](FXDialogBox* d) {
        EXPECT_EQ(display.beeps, 1);
        dynamic_cast<FXInputDialog*>(d)->setText(FXWString(u"0.25"));
        keyTo(d, RETURN);
    });
    EXPECT_TRUE(FXInputDialog::getReal(real, shell, FXWString(u"R"), FXWString(u"&R:"), nullptr, 0.0, 1.0));
    EXPECT_EQ(real, 0.25);
}

// ---------------------------------------------------------------------------------------------
// Search and replace through the editor

TEST_F(TextDialogs, SearchStepsOnForwardAndBackwardAndWrapsRound) {
    // The matches of two are at 4 to 7 and 12 to 15. The cursor starts ahead of both, so the first
    // search takes the one at 4.
    FXText* t = editor(u"one two one two one");
    // Enter searches once and ends the dialog.
    thenType(u"two");
    thenKey(RETURN);
    command(t, FXText::ID_SEARCH);
    EXPECT_EQ(std::make_pair(t->getSelStartPos(), t->getSelEndPos()), std::make_pair(4, 7));
    EXPECT_EQ(t->getCursorPos(), 7);
    // The arrows (Control+F, Control+B) search on and keep the dialog; Up recalls the search.
    thenKey(UP);
    // The search goes on from the match at 4 to the one at 12. The next Control+F finds nothing
    // after that and comes round to 4, so the final selection is the same as before but was
    // reached by two searches.
    thenKey('f', CONTROLMASK, u"f");
    then([](FXDialogBox* d) { EXPECT_EQ(replacer(d)->getSearchMode() & FXReplaceDialog::MODE_BACKWARD, 0u); });
    thenKey('f', CONTROLMASK, u"f"); // past the last: round to the first
    thenKey(ESCAPE);
    command(t, FXText::ID_SEARCH);
    EXPECT_EQ(std::make_pair(t->getSelStartPos(), t->getSelEndPos()), std::make_pair(4, 7));
    thenKey(UP);
    // From the match at 4 there is nothing further back, so this goes round to 12, and the second
    // Control+B returns to 4. The check between them shows that the key also switches the dialog's
    // direction, not just this one search.
    thenKey('b', CONTROLMASK, u"b"); // back round the start to the last
    then([](FXDialogBox* d) { EXPECT_NE(replacer(d)->getSearchMode() & FXReplaceDialog::MODE_BACKWARD, 0u); });
    thenKey('b', CONTROLMASK, u"b");
    thenKey(ESCAPE);
    command(t, FXText::ID_SEARCH);
    EXPECT_EQ(std::make_pair(t->getSelStartPos(), t->getSelEndPos()), std::make_pair(4, 7));
    // No match: a beep, nothing selected anew.
    display.beeps = 0;
    thenType(u"three");
    thenKey(RETURN);
    command(t, FXText::ID_SEARCH);
    EXPECT_EQ(display.beeps, 1);
    // The failed search leaves the previous selection in place instead of clearing it.
    EXPECT_EQ(std::make_pair(t->getSelStartPos(), t->getSelEndPos()), std::make_pair(4, 7));
    delete t;
}

TEST_F(TextDialogs, TheModeButtonsSelectWhatTheyAreLabelledWith) {
    struct Case {
        const char* name;
        FXuint modeKey; // a mnemonic pressed with Alt; 0 none
        // Where the selection should start. Wipe, WIPE and wipe begin at 0, 5 and 10, so an exact
        // search for wipe passes over the first two, while folding case stops at the first.
        FXint found;
    };
    const Case cases[] = {
        {"the default is exact", 0, 10},
        {"Ignore Case folds case", 'i', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FXText* t = editor(u"Wipe WIPE wipe");
        thenType(u"wipe");
        if (c.modeKey) thenKey(FXint(c.modeKey), ALTMASK, std::u16string(1, char16_t(c.modeKey)));
        thenKey(RETURN);
        command(t, FXText::ID_SEARCH);
        EXPECT_EQ(t->getSelStartPos(), c.found);
        delete t;
    }
    // The radio buttons show the mode they set; the case-folding one is the text widget's bit.
    FXSearchDialog dialog(shell, FXWString(u"Search"));
    dialog.handle(shell, FXSEL(SEL_COMMAND, FXReplaceDialog::ID_MODE + FXReplaceDialog::MODE_IGNORECASE), nullptr);
    EXPECT_EQ(dialog.getSearchMode(), FXuint(SEARCH_IGNORECASE));
    // No mode has this number, so the command must leave the mode chosen just before untouched.
    dialog.handle(shell, FXSEL(SEL_COMMAND, FXReplaceDialog::ID_MODE + 8), nullptr);
    EXPECT_EQ(dialog.getSearchMode(), FXuint(SEARCH_IGNORECASE)) << "no expression search to select";
    // The order matters: the direction is switched first, so that choosing the exact mode
    // afterwards could wipe it out. The final value is the backward bit alone, which shows that
    // the case bit went and the direction bit survived.
    dialog.handle(shell, FXSEL(SEL_COMMAND, FXReplaceDialog::ID_DIR), nullptr);
    dialog.handle(shell, FXSEL(SEL_COMMAND, FXReplaceDialog::ID_MODE + FXReplaceDialog::MODE_EXACT), nullptr);
    EXPECT_EQ(dialog.getSearchMode(), FXReplaceDialog::MODE_BACKWARD) << "the direction stays";
}

TEST_F(TextDialogs, ReplaceAllReplacesEveryMatchInTheChosenDirectionRoundTheText) {
    struct Case {
        const char* name;
        std::u16string text;
        FXint cursor;
        bool backward;
        std::u16string search, replacement;
        std::u16string after;
        // The cursor ends after the last replacement made, so it tells the order of the
        // replacements. Backward over aaa aaa from 3, the match at 1 to 3 goes first, then the one
        // at 5 to 7, giving aX aX with the cursor at 5. For ab ab ab the expected 9 is the end of
        // the middle abab, 5 + 4, so the middle match is the last one replaced. Without a match
        // the cursor stays where it was.
        FXint cursorAfter;
    };
    // Overlapping matches show the direction: the first found of two overlapping ones wins.
    const std::vector<Case> cases = {
        {"forward from the middle, round the end", u"aaa aaa", 3, false, u"aa", u"X", u"Xa Xa", 1},
        {"backward from the middle, round the start", u"aaa aaa", 3, true, u"aa", u"X", u"aX aX", 5},
        {"backward from the start wraps to the end", u"ab ab ab", 0, true, u"ab", u"abab", u"abab abab abab", 9},
        {"a replacement holding the match is not searched again", u"a a", 0, false, u"a", u"aa", u"aa aa", 5},
        {"a longer match than the text", u"ab", 0, false, u"abc", u"X", u"ab", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FXText* t = editor(c.text);
        t->setCursorPos(c.cursor);
        then([this, c](FXDialogBox* d) {
            typeTo(d, c.search);
            replacer(d)->setReplaceText(wide(c.replacement));
            // Alt+B is the Backward check button's mnemonic.
            if (c.backward) keyTo(d, 'b', ALTMASK, u"b");
            // Sent as the button's command instead of a key. It also ends the dialog, as no
            // further step is queued to close it.
            d->handle(d, FXSEL(SEL_COMMAND, FXReplaceDialog::ID_ALL), nullptr);
        });
        command(t, FXText::ID_REPLACE);
        EXPECT_EQ(text_of(t), c.after);
        EXPECT_EQ(t->getCursorPos(), c.cursorAfter);
        // A Replace All that found nothing must not mark the text as changed.
        EXPECT_EQ(t->isModified(), c.after != c.text);
        delete t;
    }
}

TEST_F(TextDialogs, ReplaceStepsThroughTheMatches) {
    FXText* t = editor(u"a1 a2 a3");
    // The matches of a are at 0, 3 and 6. Starting at 2 makes a2 the first one replaced and a1 the
    // last, reached by going round the end.
    t->setCursorPos(2);
    then([this](FXDialogBox* d) {
        typeTo(d, u"a");
        replacer(d)->setReplaceText(FXWString(u"b"));
        keyTo(d, 'f', CONTROLMASK, u"f"); // a2
    });
    thenKey('f', CONTROLMASK, u"f"); // a3
    thenKey('f', CONTROLMASK, u"f"); // round to a1
    thenKey(ESCAPE);
    command(t, FXText::ID_REPLACE);
    EXPECT_EQ(text_of(t), u"b1 b2 b3");
    // The last replacement was the b at 0 to 1, and the cursor stands just after it.
    EXPECT_EQ(t->getCursorPos(), 1);
    EXPECT_EQ(t->getSelStartPos(), t->getSelEndPos()) << "the replaced text is not selected";
    // Enter replaces the next one and ends; with none left, a beep.
    display.beeps = 0;
    then([this](FXDialogBox* d) {
        typeTo(d, u"b");
        replacer(d)->setReplaceText(FXWString(u"c"));
        keyTo(d, RETURN);
    });
    command(t, FXText::ID_REPLACE);
    // The search starts from the cursor at 1, past the first b, so the b at 3 is the one replaced.
    EXPECT_EQ(text_of(t), u"b1 c2 b3");
    then([this](FXDialogBox* d) {
        typeTo(d, u"z");
        keyTo(d, RETURN);
    });
    command(t, FXText::ID_REPLACE);
    // The count was cleared before the successful replacement, so that one made no sound and the
    // beep belongs to the search for z.
    EXPECT_EQ(display.beeps, 1);
    delete t;
}

// ---------------------------------------------------------------------------------------------
// The history

TEST_F(TextDialogs, TheHistoryKeepsEachSearchOnceNewestFirstWithItsOwnValues) {
    FXReplaceDialog dialog(shell, FXWString(u"Replace"));
    struct Step {
        const char16_t* search;
        const char16_t* replacement;
    };
    // one comes twice with different replacements, to show that the repeat moves to the front and
    // takes the newer value. The empty search is dropped along with its replacement, so it takes
    // up no place between one and three.
    const Step searches[] = {{u"one", u"1"}, {u"two", u""}, {u"one", u"uno"}, {u"", u"ignored"}, {u"three", u""}};
    for (const Step& s : searches)
        dialog.appendHistory(FXWString(s.search), FXWString(s.replacement), 0);
    EXPECT_EQ(history("SA"), u"three");
    EXPECT_EQ(history("RA"), u"");
    EXPECT_EQ(history("SB"), u"one");
    EXPECT_EQ(history("RB"), u"uno");
    EXPECT_EQ(history("SC"), u"two");
    EXPECT_EQ(history("RC"), u"") << "not the older entry's replacement";
    EXPECT_EQ(history("SD"), u"") << "no second entry for one";
    // Twenty more push the oldest out.
    for (int i = 0; i < 20; ++i)
        dialog.appendHistory(FXWString(std::to_string(i).c_str(), "UTF-8"), FXWString(), 0);
    EXPECT_EQ(history("SA"), u"19");
    // T is the twentieth letter, so ST is the oldest of the 20 entries kept. The numbers 0 to 19
    // are all different and fill the list exactly, pushing out three, one and two.
    EXPECT_EQ(history("ST"), u"0");
    EXPECT_EQ(history("SU"), u"") << "20 entries only";
}

TEST_F(TextDialogs, UpAndDownStepThroughTheHistoryOfSearchesMadeInTheDialog) {
    FXText* t = editor(u"one two three");
    for (const char16_t* word : {u"one", u"two", u"one", u"three"}) {
        thenType(word);
        thenKey(RETURN);
        command(t, FXText::ID_SEARCH);
    }
    EXPECT_EQ(history("SA"), u"three");
    EXPECT_EQ(history("SB"), u"one");
    EXPECT_EQ(history("SC"), u"two");
    EXPECT_EQ(history("SD"), u"");
    std::vector<std::u16string> seen;
    // Only queues a step. The key is pressed and the field read once the command below runs its
    // modal loop, so seen, held by reference, fills up during that call, while code is copied
    // because the loop variable changes.
    auto look = [this, &seen](FXint code) {
        then([this, &seen, code](FXDialogBox* d) {
            keyTo(d, code);
            seen.push_back(field(replacer(d)->getSearchField()));
        });
    };
    for (FXint code : {UP, UP, UP, UP, DOWN, DOWN, DOWN, DOWN})
        look(code);
    thenKey(ESCAPE);
    command(t, FXText::ID_SEARCH);
    // The walk starts before the newest entry. The fourth Up has nothing older than two and stays
    // there; the third Down passes the newest entry into an empty field, and the fourth stays in
    // it.
    const std::vector<std::u16string> expected = {u"three", u"one", u"two", u"two", u"one", u"three", u"", u""};
    EXPECT_EQ(seen, expected);
    delete t;
}

TEST_F(TextDialogs, TheSearchDialogHasNoReplacement) {
    FXSearchDialog search(shell, FXWString(u"Search"));
    FXReplaceDialog replace(shell, FXWString(u"Replace"));
    EXPECT_EQ(search.getAcceptButton()->getText(), FXWString(u"Search"));
    EXPECT_FALSE(search.getReplaceAllButton()->shown());
    // The check is on the field's parent, since hiding that takes the field out of sight with it.
    EXPECT_FALSE(search.getReplaceField()->getParent()->shown());
    EXPECT_EQ(replace.getAcceptButton()->getText(), FXWString(u"Replace"));
    EXPECT_TRUE(replace.getReplaceAllButton()->shown());
}

} // namespace
