// The text widget's keys: sequences of key presses from a known text, cursor and selection, with
// the text, cursor, selection and beeps they must leave. The widget is created on the memory display
// so that it can own the selection.
#include "tests/toolkit/text_field_fixture.h"
#include "tests/toolkit/text_keys.h"
#include "tests/toolkit/text_state.h"
#include "toolkit/FXText.h"

#include <string>
#include <vector>

namespace {

// The defaults let a case name just a key code, as {LEFT} does; keys that move or delete carry no
// text.
struct Key {
    FXint code;
    FXuint state = 0;
    std::u16string text = u"";
};

// The press of a printable character: its key code is the character itself, and it is also the
// text delivered.
Key typed(char16_t c) {
    return Key{FXint(c), 0, std::u16string(1, c)};
}

constexpr FXuint SHIFT = SHIFTMASK, CTRL = CONTROLMASK;

// A starting text and state, the keys pressed in order, and what must be left. Positions are
// offsets into the whole text, with a newline counting as one character.
struct KeyCase {
    const char* name;
    std::u16string before;
    FXint cursor;
    FXint selFrom; // anchor of a starting selection up to the cursor; -1 for none
    FXuint style;
    std::vector<Key> keys;
    std::u16string after;
    FXint cursorAfter;
    FXint selStart; // the expected selection; equal ends for none
    FXint selEnd;
    int beeps = 0;
};

class TextKeys : public TextFieldApp {
protected:
    static std::u16string text_of(FXText* t) { return text_state_of(t); }
};

TEST_F(TextKeys, SequencesLeaveTextCursorAndSelection) {
    // Some expected positions follow from columns. Moving down from column 3 passes the row "ef",
    // which is too short, and still reaches column 3 of "ghij", offset 8 + 3 = 11. Tab stops are 8
    // columns apart, so a tab at column 1 becomes 7 spaces. For the same reason overstriking keeps
    // a tab that starts at column 1 but takes one that covers column 7 alone.
    const std::vector<KeyCase> cases = {
        {"type inserts at the cursor", u"abc", 1, -1, 0, {typed(u'X'), typed(u'Y')}, u"aXYbc", 3, 3, 3},
        {"type replaces the selection holding the cursor", u"abcd", 3, 1, 0, {typed(u'X')}, u"aXd", 2, 2, 2},
        {"shift right selects one character", u"abc", 0, -1, 0, {{RIGHT, SHIFT}}, u"abc", 1, 0, 1},
        {"right drops the selection", u"abc", 2, 0, 0, {{RIGHT}}, u"abc", 3, 3, 3},
        {"keypad left moves", u"abc", 2, -1, 0, {{KP_LEFT}}, u"abc", 1, 1, 1},
        {"left at the start stays", u"abc", 0, -1, 0, {{LEFT}}, u"abc", 0, 0, 0},
        {"backspace removes before the cursor", u"abc", 2, -1, 0, {{BACKSPACE}}, u"ac", 1, 1, 1},
        {"backspace at the start beeps", u"abc", 0, -1, 0, {{BACKSPACE}}, u"abc", 0, 0, 0, 1},
        {"backspace removes the selection", u"abcd", 3, 1, 0, {{BACKSPACE}}, u"ad", 1, 1, 1},
        {"delete removes at the cursor", u"abc", 1, -1, 0, {{DEL}}, u"ac", 1, 1, 1},
        {"delete at the end beeps", u"abc", 3, -1, 0, {{DEL}}, u"abc", 3, 3, 3, 1},
        {"shift delete removes to the row end", u"ab cd\nef", 1, -1, 0, {{DEL, SHIFT}}, u"a\nef", 1, 1, 1},
        {"shift backspace removes to the row start", u"ab\ncd ef", 6, -1, 0, {{BACKSPACE, SHIFT}}, u"ab\nef", 3, 3, 3},
        {"home and end move in the row", u"ab\ncde\nf", 4, -1, 0, {{HOME}}, u"ab\ncde\nf", 3, 3, 3},
        {"end goes to the row end", u"ab\ncde\nf", 4, -1, 0, {{END}}, u"ab\ncde\nf", 6, 6, 6},
        {"control end goes to the text end", u"ab\ncde\nf", 1, -1, 0, {{END, CTRL}}, u"ab\ncde\nf", 8, 8, 8},
        {"shift home selects to the row start", u"ab\ncde", 5, -1, 0, {{HOME, SHIFT}}, u"ab\ncde", 3, 3, 5},
        {"down keeps the column", u"abcd\nef\nghij", 3, -1, 0, {{DOWN}, {DOWN}}, u"abcd\nef\nghij", 11, 11, 11},
        {"up to a shorter row ends it", u"ab\ncdef", 6, -1, 0, {{UP}}, u"ab\ncdef", 2, 2, 2},
        {"control up scrolls only", u"ab\ncd", 4, 3, 0, {{UP, CTRL}}, u"ab\ncd", 4, 3, 4},
        {"return inserts a newline", u"abcd", 2, -1, 0, {{RETURN}}, u"ab\ncd", 3, 3, 3},
        {"return indents with auto-indent", u"  ab", 4, -1, TEXT_AUTOINDENT, {{RETURN}}, u"  ab\n  ", 7, 7, 7},
        {"tab inserts a tab", u"ab", 1, -1, 0, {{TAB}}, u"a\tb", 2, 2, 2},
        {"tab without hard tabs fills to the stop", u"ab", 1, -1, TEXT_NO_TABS, {{TAB}}, u"a       b", 8, 8, 8},
        {"control tab inserts a tab anyway", u"ab", 1, -1, TEXT_NO_TABS, {{TAB, CTRL}}, u"a\tb", 2, 2, 2},
        {"overstrike covers characters", u"abcd", 1, -1, TEXT_OVERSTRIKE, {typed(u'X'), typed(u'Y')}, u"aXYd", 3, 3, 3},
        {"overstrike stops at the newline", u"ab\ncd", 1, -1, TEXT_OVERSTRIKE, {typed(u'X'), typed(u'Y')}, u"aXY\ncd", 3, 3, 3},
        {"overstrike keeps a tab it covers only partly", u"a\tb", 1, -1, TEXT_OVERSTRIKE, {typed(u'X')}, u"aX\tb", 2, 2, 2},
        {"overstrike of a tab's last column takes it", u"abcdefg\tb", 7, -1, TEXT_OVERSTRIKE, {typed(u'X')}, u"abcdefgXb", 8, 8, 8},
        {"insert key toggles overstrike", u"abc", 0, -1, 0, {{0xff63}, typed(u'X')}, u"Xbc", 1, 1, 1},
        {"control a selects all", u"abc", 1, -1, 0, {{'a', CTRL}}, u"abc", 1, 0, 3},
        {"read-only ignores typing", u"abc", 1, -1, TEXT_READONLY, {typed(u'X'), {BACKSPACE}, {RETURN}}, u"abc", 1, 1, 1, 3},
        {"control characters are left alone", u"abc", 1, -1, 0, {{0x1b, 0, u"\x1b"}}, u"abc", 1, 1, 1},
        {"control letters other than the bound ones are left alone", u"abc", 1, -1, 0, {{'q', CTRL, u"q"}}, u"abc", 1, 1, 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a widget of its own, so a mode switched by a key, such as overstrike,
        // does not reach the next case.
        auto* t = new FXText(shell, nullptr, 0, c.style, 0, 0, 300, 150);
        t->create();
        // Size and layout are settled before any key is sent, since rows and scrolling depend on
        // them.
        t->position(0, 0, 300, 150);
        t->layout();
        // The display is shared by all cases and its counter keeps running, so it starts again at
        // zero for each.
        display.beeps = 0;
        start_text_state(t, c.before, c.cursor, c.selFrom);
        // The keys go to the same widget one after another, each starting from the state the last
        // one left; only the final state is compared.
        for (const Key& k : c.keys)
            key(t, k.code, k.state, FXWString(k.text.c_str(), FXint(k.text.size())));
        expect_text_state(t, c.after, c.cursorAfter, c.selStart, c.selEnd);
        EXPECT_EQ(display.beeps, c.beeps);
        delete t;
    }
}

// Copy, cut and paste through the clipboard between two editors; the clipboard keeps the cut text
// after its owner lost the selection, and a read-only editor beeps at paste.
TEST_F(TextKeys, ClipboardBetweenTwoEditors) {
    // Makes an editor ready for keys at the given height. The three callers stand 70 apart with a
    // height of 60, so they do not overlap.
    auto made = [&](const char16_t* text, FXuint opts, FXint y) {
        auto* t = new FXText(shell, nullptr, 0, opts, 0, y, 300, 60);
        t->create();
        t->position(0, y, 300, 60);
        t->layout();
        t->setText(FXWString(text));
        return t;
    };
    FXText* a = made(u"abcd", 0, 0);
    FXText* b = made(u"xy", 0, 70);
    FXText* readOnly = made(u"r", TEXT_READONLY, 140);
    // Anchor and cursor both start at 1, so two presses of Shift+Right select offsets 1 to 3, the
    // "bc" that is copied.
    a->setCursorPos(1);
    a->setAnchorPos(1);
    key(a, RIGHT, SHIFT);
    key(a, RIGHT, SHIFT);
    key(a, 'c', CTRL);
    b->setCursorPos(1);
    key(b, 'v', CTRL);
    EXPECT_EQ(text_of(b), u"xbcy");
    // The cursor ends behind the pasted text, at 1 + 2 = 3. The later Shift+Insert relies on it:
    // it adds the next "bc" there, giving "xbcbcy".
    EXPECT_EQ(b->getCursorPos(), 3);
    // The copy left the selection in place, so the cut needs no new one. It takes the same "bc",
    // and the cursor falls back to where that began.
    key(a, 'x', CTRL);
    EXPECT_EQ(text_of(a), u"ad");
    EXPECT_EQ(a->getCursorPos(), 1);
    key(b, 0xff63, SHIFT); // Shift+Insert pastes too
    EXPECT_EQ(text_of(b), u"xbcbcy");
    // Cleared so that only the refused paste is counted.
    display.beeps = 0;
    key(readOnly, 'v', CTRL);
    EXPECT_EQ(text_of(readOnly), u"r");
    EXPECT_EQ(display.beeps, 1);
    // Pasting over a selection replaces it.
    b->setAnchorPos(0);
    b->extendSelection(6);
    // The selection covers all six characters, and the cursor is set to its end, so the paste
    // finds the cursor at the selection it replaces.
    b->setCursorPos(6);
    key(b, 'v', CTRL);
    EXPECT_EQ(text_of(b), u"bc");
    delete readOnly;
    delete b;
    delete a;
}

} // namespace
