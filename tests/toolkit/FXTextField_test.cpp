// Text fields: editing by keys (insert, overstrike, caret and selection moves, Backspace and
// Delete at the edges), the answers that let keys reach accelerators, read-only fields refusing
// every editing command, filters and limits on typed, pasted and programmatic text, mouse
// selection, the selection and clipboard exchange between fields, password fields keeping their
// secret, focus and commit, and the caret's blink timer on a clock that moves only when told.
#include "tests/toolkit/text_field_fixture.h"

#include "gr/image.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXTheme.h"
#include "toolkit/fxsecret.h"

#include <string>
#include <vector>

namespace {

// The keypad keys carry codes of their own, so a handler that knew only the main block would miss
// them; that is why the cases below send both kinds. The fixed underlying type matches the code
// parameter the constants are passed as.
enum : FXint {
    K_BACKSPACE = 0xff08,
    K_RETURN = 0xff0d,
    K_HOME = 0xff50,
    K_LEFT = 0xff51,
    K_RIGHT = 0xff53,
    K_END = 0xff57,
    K_INSERT = 0xff63,
    K_KP_ENTER = 0xff8d,
    K_KP_HOME = 0xff95,
    K_KP_LEFT = 0xff96,
    K_KP_RIGHT = 0xff98,
    K_KP_END = 0xff9c,
    K_KP_DELETE = 0xff9f,
    K_DELETE = 0xffff,
    K_F1 = 0xffbe,
};
constexpr FXuint S = SHIFTMASK;
constexpr FXuint C = CONTROLMASK;

// One step of an editing case: a key (code, state) or, with code 0, each character typed.
struct Step {
    FXint code;
    FXuint state;
    const char16_t* typed;
};
// The code must not be 0: that value marks a typed step, and the runner would then hand the null
// text on to type().
Step K(FXint code, FXuint state = 0) {
    return {code, state, nullptr};
}
Step T(const char16_t* typed) {
    return {0, 0, typed};
}

using Texts = TextFieldApp;

} // namespace

// Every case starts from a new field with caret and anchor at the end of its text. For "shift+left
// extends from the anchor", "abcd" starts with both at 4; two shifted lefts move the caret to 2
// and leave the anchor at 4, so the selection is 2 to 4 with the caret at its lower end.
TEST_F(Texts, EditingByKeys) {
    struct Case {
        const char* name;
        const char16_t* start;
        std::vector<Step> steps;
        const char16_t* result;
        FXint cursor;
        // These are the lower and upper end of the selection, whichever of them is the caret. With
        // selFrom negative, selTo is not looked at.
        FXint selFrom, selTo; // -1: the field owns no selection
        // The exact number of beeps over all steps, so a beep too many fails as surely as a
        // missing one.
        int beeps;
    } cases[] = {
        {"typing into an empty field", u"", {T(u"abc")}, u"abc", 3, -1, -1, 0},
        {"home, then typing inserts", u"abc", {K(K_HOME), T(u"x")}, u"xabc", 1, -1, -1, 0},
        {"backspace in the middle", u"abc", {K(K_LEFT), K(K_BACKSPACE)}, u"ac", 1, -1, -1, 0},
        {"backspace at the start beeps", u"abc", {K(K_HOME), K(K_BACKSPACE)}, u"abc", 0, -1, -1, 1},
        {"delete at the end beeps", u"abc", {K(K_DELETE)}, u"abc", 3, -1, -1, 1},
        {"delete at the start", u"abc", {K(K_HOME), K(K_DELETE)}, u"bc", 0, -1, -1, 0},
        {"keypad home and delete", u"abc", {K(K_KP_HOME), K(K_KP_DELETE)}, u"bc", 0, -1, -1, 0},
        {"keypad left and right", u"abc", {K(K_KP_LEFT), K(K_KP_LEFT), K(K_KP_RIGHT)}, u"abc", 2, -1, -1, 0},
        {"right at the end stays", u"ab", {K(K_RIGHT)}, u"ab", 2, -1, -1, 0},
        {"left at the start stays", u"ab", {K(K_HOME), K(K_LEFT)}, u"ab", 0, -1, -1, 0},
        {"shift+left extends from the anchor", u"abcd", {K(K_LEFT, S), K(K_LEFT, S)}, u"abcd", 2, 2, 4, 0},
        {"left without shift drops the selection", u"abcd", {K(K_LEFT, S), K(K_LEFT)}, u"abcd", 2, -1, -1, 0},
        {"shift+home selects to the start", u"abc", {K(K_HOME, S)}, u"abc", 0, 0, 3, 0},
        {"shift+end from home", u"abc", {K(K_HOME), K(K_END, S)}, u"abc", 3, 0, 3, 0},
        {"keypad end with shift", u"abc", {K(K_HOME), K(K_KP_END, S)}, u"abc", 3, 0, 3, 0},
        {"shift+left at the start releases an empty selection", u"ab", {K(K_HOME), K(K_LEFT, S)}, u"ab", 0, -1, -1,
         0},
        {"typing replaces the selection", u"abc", {K(K_HOME, S), T(u"z")}, u"z", 1, -1, -1, 0},
        {"delete removes the selection", u"abcd", {K(K_LEFT, S), K(K_LEFT, S), K(K_DELETE)}, u"ab", 2, -1, -1, 0},
        {"backspace removes the selection", u"abcd", {K(K_HOME), K(K_RIGHT, S), K(K_RIGHT, S), K(K_BACKSPACE)},
         u"cd", 0, -1, -1, 0},
        {"insert toggles overstrike", u"abc", {K(K_HOME), K(K_INSERT), T(u"xy")}, u"xyc", 2, -1, -1, 0},
        {"overstrike runs past the end", u"abc", {K(K_LEFT), K(K_INSERT), T(u"xyz")}, u"abxyz", 5, -1, -1, 0},
        {"insert twice is insert again", u"abc", {K(K_HOME), K(K_INSERT), K(K_INSERT), T(u"x")}, u"xabc", 1, -1,
         -1, 0},
        {"ctrl+a then typing replaces everything", u"abc", {K('a', C), T(u"q")}, u"q", 1, -1, -1, 0},
        {"end after home", u"abc", {K(K_HOME), K(K_END), T(u"!")}, u"abc!", 4, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FXTextField* f = field();
        ASSERT_TRUE(f->setText(FXWString(c.start)));
        // Caret and anchor are both set, so that the first shifted move selects from the end of
        // the text and no selection exists before the steps run.
        f->setCursorPos(f->getLength());
        f->setAnchorPos(f->getLength());
        // The counter belongs to the display and outlives the field, so it is zeroed after the
        // setup and before the steps that are to be counted.
        display.beeps = 0;
        for (const Step& s : c.steps) {
            if (s.code == 0)
                type(f, s.typed);
            else
                key(f, s.code, s.state);
        }
        EXPECT_EQ(text(f), std::u16string(c.result));
        EXPECT_EQ(f->getCursorPos(), c.cursor);
        if (c.selFrom < 0) {
            EXPECT_FALSE(f->hasSelection());
        } else {
            EXPECT_TRUE(f->hasSelection());
            // The caret may be at either end: shift+home on "abc" leaves anchor 3 and caret 0,
            // while shift+end from home leaves anchor 0 and caret 3. Ordering the two lets one
            // pair of expected numbers serve both directions.
            EXPECT_EQ(std::min(f->getAnchorPos(), f->getCursorPos()), c.selFrom);
            EXPECT_EQ(std::max(f->getAnchorPos(), f->getCursorPos()), c.selTo);
        }
        EXPECT_EQ(display.beeps, c.beeps);
        // A new field for each case keeps the editing mode from carrying over: the overstrike
        // cases leave it switched on, and the cases after them expect typing to insert.
        delete f;
    }
}

// The answer of key() is what decides: 1 means the field used the key, 0 leaves it for others such
// as accelerators. A field that answered 1 to every key would swallow the shortcuts of its window.
TEST_F(Texts, KeysThatAreNotTheFieldsReachAccelerators) {
    FXTextField* f = field();
    EXPECT_EQ(key(f, 'b', C, FXWString(u"b")), 0);
    EXPECT_EQ(key(f, 'q', ALTMASK, FXWString(u"q")), 0);
    EXPECT_EQ(key(f, K_F1), 0);
    EXPECT_EQ(key(f, 'a', C, FXWString(u"a")), 1);
    // The text of the event counts here, not its code: the key is a plain 'x', but its text is a
    // control character, so it is neither inserted nor claimed.
    EXPECT_EQ(key(f, 'x', 0, FXWString(u"\x01")), 0);
    // This also covers the Ctrl and Alt keys above, whose events carried printable text that must
    // not have been inserted.
    EXPECT_EQ(text(f), u"");
    EXPECT_EQ(key(f, 'x', 0, FXWString(u"x")), 1);
    EXPECT_EQ(text(f), u"x");
}

TEST_F(Texts, ChangesAndCommitsReachTheTarget) {
    FXTextField* f = field();
    type(f, u"ab");
    key(f, K_BACKSPACE);
    key(f, K_RETURN);
    key(f, K_KP_ENTER);
    // Each edit reports the whole text after it, so Backspace gives "a" again. Both enter keys
    // commit, the second one although nothing changed since the first. take() also empties the
    // record, so every later check sees only what came after this one.
    EXPECT_EQ(target.take(), (std::vector<Told>{{SEL_CHANGED, 1, u"a"},
                                                 {SEL_CHANGED, 1, u"ab"},
                                                 {SEL_CHANGED, 1, u"a"},
                                                 {SEL_COMMAND, 1, u"a"},
                                                 {SEL_COMMAND, 1, u"a"}}));
    // Focus loss commits only after a change, and never in an enter-only field.
    f->setFocus();
    // Nothing is sent because the enter keys above have already committed the last change; a
    // second commit here would make the target act twice on the same text.
    f->killFocus();
    EXPECT_TRUE(target.take().empty());
    type(f, u"b");
    f->killFocus();
    EXPECT_EQ(target.take(), (std::vector<Told>{{SEL_CHANGED, 1, u"ab"}, {SEL_COMMAND, 1, u"ab"}}));
    // The change itself is still reported in an enter-only field; only the commit on losing the
    // focus is left out.
    FXTextField* g = field(TEXTFIELD_NORMAL | TEXTFIELD_ENTERONLY);
    type(g, u"z");
    g->killFocus();
    EXPECT_EQ(target.take(), (std::vector<Told>{{SEL_CHANGED, 1, u"z"}}));
    // Programmatic text tells nobody.
    f->setText(FXWString(u"quiet"));
    EXPECT_TRUE(target.take().empty());
}

namespace {

// Counts the commands it is sent and answers as told.
class FieldReturnCounter : public FXObject {
public:
    explicit FieldReturnCounter(long answer = 1) : answer_(answer) {}
    long handle(FXObject*, FXSelector sel, void*) override {
        // Other messages, change reports among them, are answered with 0 and not counted, so the
        // counter holds commits and button commands only.
        if (FXSELTYPE(sel) != SEL_COMMAND) return 0;
        ++commands;
        return answer_;
    }
    int commands = 0;

private:
    long answer_;
};

} // namespace

// One press of Return must not trigger two actions. The field commits first; if its target answers
// 1 the key ends there, and if the target answers 0 or there is none, the key goes on to the
// default button.
TEST_F(Texts, ReturnInAFieldActsOnceEitherInTheFieldOrOnTheDefaultButton) {
    const struct {
        const char* what;
        bool fieldHasTarget;
        long fieldTargetAnswer;
        int fieldCommands, buttonCommands;
    } cases[] = {
        {"the field's target takes it", true, 1, 1, 0},
        {"the field's target leaves it", true, 0, 1, 1},
        {"a field without a target", false, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The targets are declared before the widgets and outlive them, as the widgets are deleted
        // at the end of the loop body while they still hold these pointers.
        FieldReturnCounter fieldTarget(c.fieldTargetAnswer), buttonTarget;
        auto* f = new FXTextField(shell, 10, c.fieldHasTarget ? &fieldTarget : nullptr, 1, TEXTFIELD_NORMAL);
        auto* b = new FXButton(shell, FXWString(u"OK"), nullptr, &buttonTarget, 2, BUTTON_DEFAULT | FRAME_RAISED);
        f->create();
        b->create();
        // The routing below depends on this button being the shell's default, so the case stops
        // here if it is not.
        ASSERT_EQ(shell->getDefaultWidget(), b);
        // The shell is the active window, the field has the keyboard focus.
        shell->setFocus();
        shell->handle(shell, FXSEL(SEL_FOCUSIN, 0), nullptr);
        f->setFocus();
        ASSERT_EQ(shell->getFocusWindow(), f);
        // Both halves of the keystroke are sent before counting, so a command given on the press
        // and another on the release would show up as 2. The casts give the braced list a single
        // element type.
        for (FXuint type : {FXuint(SEL_KEYPRESS), FXuint(SEL_KEYRELEASE)}) {
            FXEvent& event = app->getEvent();
            // The application's event object is shared and reused, so it is cleared first;
            // otherwise fields of an earlier event would go along with this one.
            event = FXEvent{};
            event.type = type;
            event.code = K_RETURN;
            // The key goes to the shell and not straight to the field, because the handing on from
            // focus widget to default button is what is being tested.
            shell->handle(app.get(), FXSEL(type, 0), &event);
        }
        EXPECT_EQ(fieldTarget.commands, c.fieldCommands);
        EXPECT_EQ(buttonTarget.commands, c.buttonCommands);
        delete b;
        delete f;
    }
}

// A refusal has four parts: the command is answered with 1, so it goes no further; the text stays;
// the display beeps; and the target hears nothing. Commands and keys are checked apart, since they
// enter the field by different ways.
TEST_F(Texts, ReadOnlyFieldRefusesEveryEditingCommand) {
    const FXuint ids[] = {FXTextField::ID_CUT_SEL,        FXTextField::ID_PASTE_SEL,    FXTextField::ID_DELETE_SEL,
                          FXTextField::ID_OVERST_STRING, FXTextField::ID_INSERT_STRING, FXTextField::ID_BACKSPACE,
                          FXTextField::ID_DELETE_CHAR};
    // The clipboard is filled first, so that the paste commands have something to insert. With an
    // empty clipboard the text would stay the same even in an editable field.
    FXTextField* source = field(TEXTFIELD_NORMAL, 10, 0, 40);
    source->setText(FXWString(u"pasted"));
    source->selectAll();
    key(source, 'c', C, FXWString(u"c"));
    ASSERT_TRUE(source->hasClipboard());
    for (FXuint id : ids) {
        SCOPED_TRACE(id);
        FXTextField* f = field(TEXTFIELD_NORMAL | TEXTFIELD_READONLY);
        f->setText(FXWString(u"fixed"));
        // A selection inside the text gives cut and delete something they could remove, so that
        // unchanged text is proof of a refusal.
        f->setSelection(1, 2);
        f->setCursorPos(2);
        display.beeps = 0;
        FXWString data(u"zz");
        // The message carries a bare pointer into the string's buffer, so the string must live
        // until the call returns.
        EXPECT_EQ(f->handle(app.get(), FXSEL(SEL_COMMAND, id), const_cast<UChar*>(data.getTerminatedBuffer())), 1);
        EXPECT_EQ(text(f), u"fixed");
        EXPECT_GE(display.beeps, id == FXTextField::ID_CUT_SEL || id == FXTextField::ID_DELETE_SEL ? 1 : 1);
        EXPECT_TRUE(target.take().empty());
        delete f;
    }
    struct KeyCase {
        FXint code;
        FXuint state;
        const char16_t* text;
    } keys[] = {
        {'x', 0, u"x"},   {K_BACKSPACE, 0, u""}, {K_DELETE, 0, u""}, {'v', C, u"v"},
        {'x', C, u"x"},   {K_INSERT, S, u""},    {K_RETURN, 0, u""}, {K_KP_DELETE, 0, u""},
    };
    // Return is among the refused keys: in a read-only field it beeps and sends no command. Ctrl+V
    // and Shift+Insert are the two paste keys, and both must be stopped.
    for (const KeyCase& k : keys) {
        SCOPED_TRACE(k.code);
        FXTextField* f = field(TEXTFIELD_NORMAL | TEXTFIELD_READONLY);
        f->setText(FXWString(u"fixed"));
        f->setCursorPos(2);
        display.beeps = 0;
        EXPECT_EQ(key(f, k.code, k.state, FXWString(k.text)), 1);
        EXPECT_EQ(text(f), u"fixed");
        EXPECT_EQ(display.beeps, 1);
        EXPECT_TRUE(target.take().empty());
        delete f;
    }
    // Select-all and copy still work, and toggling makes the field editable again.
    FXTextField* f = field(TEXTFIELD_NORMAL | TEXTFIELD_READONLY);
    f->setText(FXWString(u"fixed"));
    key(f, 'a', C, FXWString(u"a"));
    key(f, 'c', C, FXWString(u"c"));
    EXPECT_TRUE(f->hasClipboard());
    f->handle(app.get(), FXSEL(SEL_COMMAND, FXTextField::ID_TOGGLE_EDITABLE), nullptr);
    EXPECT_TRUE(f->isEditable());
    // End drops the selection left by Ctrl+A. Without it the "!" would replace "fixed" instead of
    // following it.
    key(f, K_END);
    type(f, u"!");
    EXPECT_EQ(text(f), u"fixed!");
}

// Each character is judged by the text it would produce; a refused one beeps and is skipped, and
// typing goes on. For "1-2" in an integer field, "1" is taken, "1-" is refused with one beep, and
// "12" is taken. Beginnings of a number such as "-" or "1E-" must pass, or nobody could type the
// rest. With both number styles set, the integer rule wins.
TEST_F(Texts, FiltersWhileTyping) {
    struct Case {
        FXuint style;
        const char16_t* typed;
        const char16_t* result;
        int beeps;
    } cases[] = {
        {TEXTFIELD_INTEGER, u"-", u"-", 0},
        {TEXTFIELD_INTEGER, u"+12", u"+12", 0},
        {TEXTFIELD_INTEGER, u" 7 ", u" 7 ", 0},
        {TEXTFIELD_INTEGER, u"1-2", u"12", 1},
        {TEXTFIELD_INTEGER, u"1.5", u"15", 1},
        {TEXTFIELD_INTEGER, u"12a", u"12", 1},
        {TEXTFIELD_INTEGER, u"--", u"-", 1},
        {TEXTFIELD_INTEGER, u"1 2", u"1 ", 1}, // the 2 after blanks is refused, the blank is not
        {TEXTFIELD_INTEGER, u"\u0663\u0664", u"\u0663\u0664", 0},
        {TEXTFIELD_REAL, u"-1.5e+3", u"-1.5e+3", 0},
        {TEXTFIELD_REAL, u".", u".", 0},
        {TEXTFIELD_REAL, u"1.", u"1.", 0},
        {TEXTFIELD_REAL, u"e5", u"e5", 0},
        {TEXTFIELD_REAL, u"1.2.3", u"1.23", 1},
        {TEXTFIELD_REAL, u"1e5e", u"1e5", 1},
        {TEXTFIELD_REAL, u"1E-", u"1E-", 0},
        {TEXTFIELD_REAL, u"1e+-", u"1e+", 1},
        {TEXTFIELD_INTEGER | TEXTFIELD_REAL, u"1.5", u"15", 1},
        {TEXTFIELD_LIMITED, u"abcdef", u"abcde", 1},
        {TEXTFIELD_LIMITED | TEXTFIELD_INTEGER, u"1234567", u"12345", 2},
    };
    for (const Case& c : cases) {
        // Each 16-bit unit is cut down to one char, which is enough for a label in the failure
        // output. Digits outside ASCII come out as other letters there; the check itself uses the
        // full text.
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        // All cases get 5 columns, but the number limits the length only with the limited style:
        // "-1.5e+3" has 7 characters and is accepted whole. "1234567" in a limited field loses its
        // last two, one beep each.
        FXTextField* f = field(TEXTFIELD_NORMAL | c.style, 5);
        display.beeps = 0;
        type(f, c.typed);
        EXPECT_EQ(text(f), std::u16string(c.result));
        EXPECT_EQ(display.beeps, c.beeps);
        delete f;
    }
}

TEST_F(Texts, BackspaceAndDeleteBypassTheFilters) {
    FXTextField* f = field(TEXTFIELD_NORMAL | TEXTFIELD_REAL);
    ASSERT_TRUE(f->setText(FXWString(u"1e5")));
    key(f, K_END);
    key(f, K_BACKSPACE);
    EXPECT_EQ(text(f), u"1e");
}

TEST_F(Texts, FiltersAndLimitsHoldForProgrammaticAndPastedText) {
    FXTextField* limited = field(TEXTFIELD_NORMAL | TEXTFIELD_LIMITED, 5);
    EXPECT_FALSE(limited->setText(FXWString(u"abcdef")));
    EXPECT_TRUE(limited->setText(FXWString(u"abcde")));
    FXint big = 123456;
    // The number would need six digits in a field of five, so the message changes nothing and the
    // text set before it stays.
    limited->handle(app.get(), FXSEL(SEL_COMMAND, FXWindow::ID_SETINTVALUE), &big);
    EXPECT_EQ(text(limited), u"abcde");

    FXTextField* integer = field(TEXTFIELD_NORMAL | TEXTFIELD_INTEGER);
    EXPECT_FALSE(integer->setText(FXWString(u"12a")));
    FXWString value(u"x1");
    integer->handle(app.get(), FXSEL(SEL_COMMAND, FXWindow::ID_SETVALUE), const_cast<UChar*>(value.getTerminatedBuffer()));
    FXdouble real = 1.5;
    // The text of 1.5 needs a decimal point, which the integer filter refuses just as it does in
    // typing.
    integer->handle(app.get(), FXSEL(SEL_COMMAND, FXWindow::ID_SETREALVALUE), &real);
    EXPECT_EQ(text(integer), u"");
    FXint seven = -7;
    integer->handle(app.get(), FXSEL(SEL_COMMAND, FXWindow::ID_SETINTVALUE), &seven);
    EXPECT_EQ(text(integer), u"-7");

    // Pasting through the clipboard passes the same filters.
    FXTextField* source = field(TEXTFIELD_NORMAL, 10, 0, 40);
    source->setText(FXWString(u"12a"));
    source->selectAll();
    key(source, 'c', C, FXWString(u"c"));
    display.beeps = 0;
    // A paste is judged as a whole: "12a" is refused entirely with one beep, whereas typing the
    // same characters would have kept "12".
    key(integer, 'v', C, FXWString(u"v"));
    EXPECT_EQ(text(integer), u"-7");
    EXPECT_EQ(display.beeps, 1);
    source->setText(FXWString(u"12"));
    source->selectAll();
    key(source, 'c', C, FXWString(u"c"));
    // The caret goes to position 1, between the sign and the 7, so pasting "12" makes "-127".
    // Before the sign the result would be "12-7", which is no integer.
    key(integer, K_HOME);
    key(integer, K_RIGHT);
    key(integer, 'v', C, FXWString(u"v"));
    EXPECT_EQ(text(integer), u"-127");
}

TEST_F(Texts, TargetCanRejectProposedText) {
    FXTextField* f = field();
    // The callback gets the proposed text, not the new character, and a nonzero answer rejects it.
    // Typing "axb" proposes "a", "ax" and "ab"; only the second is turned down, hence one beep.
    target.verify = [](const std::u16string& t) { return t.find(u'x') != std::u16string::npos ? 1L : 0L; };
    display.beeps = 0;
    type(f, u"axb");
    EXPECT_EQ(text(f), u"ab");
    EXPECT_EQ(display.beeps, 1);
}

TEST_F(Texts, MouseClicksPlaceTheCaretAndSelect) {
    FXTextField* f = field();
    f->setText(FXWString(u"hello world"));
    // Click points are taken from positionX(), so the test does not depend on the font's character
    // widths.
    mouse(f, SEL_LEFTBUTTONPRESS, f->positionX(2));
    mouse(f, SEL_LEFTBUTTONRELEASE, f->positionX(2));
    EXPECT_EQ(f->getCursorPos(), 2);
    EXPECT_FALSE(f->hasSelection());
    // Shift+click extends from the anchor.
    mouse(f, SEL_LEFTBUTTONPRESS, f->positionX(7), 1, S);
    mouse(f, SEL_LEFTBUTTONRELEASE, f->positionX(7));
    EXPECT_TRUE(f->hasSelection());
    EXPECT_EQ(f->getAnchorPos(), 2);
    EXPECT_EQ(f->getCursorPos(), 7);
    // Dragging moves the cursor end of the selection while the button is down.
    mouse(f, SEL_LEFTBUTTONPRESS, f->positionX(1));
    FXEvent& motion = app->getEvent();
    motion = FXEvent{};
    motion.type = SEL_MOTION;
    motion.win_x = f->positionX(4);
    f->handle(app.get(), FXSEL(SEL_MOTION, 0), &motion);
    mouse(f, SEL_LEFTBUTTONRELEASE, f->positionX(4));
    EXPECT_EQ(f->getAnchorPos(), 1);
    EXPECT_EQ(f->getCursorPos(), 4);
    EXPECT_TRUE(f->isPosSelected(3));
    // Double and triple clicks select everything.
    for (FXint clicks : {2, 3}) {
        // The plain press collapses the selection left by the step before, so that selecting
        // everything can only come from the second press with its click count.
        mouse(f, SEL_LEFTBUTTONPRESS, f->positionX(3));
        mouse(f, SEL_LEFTBUTTONPRESS, f->positionX(3), clicks);
        EXPECT_EQ(f->getAnchorPos(), 0);
        EXPECT_EQ(f->getCursorPos(), 11);
        EXPECT_TRUE(f->hasSelection());
        mouse(f, SEL_LEFTBUTTONRELEASE, f->positionX(3));
    }
    // A click in a static field is only offered to the target.
    FXTextField* s = field(TEXTFIELD_NORMAL | TEXTFIELD_STATIC);
    s->setText(FXWString(u"static"));
    EXPECT_EQ(mouse(s, SEL_LEFTBUTTONPRESS, s->positionX(3)), 0);
    // The caret is still at 0, where it was before the click, although the click fell on position
    // 3.
    EXPECT_EQ(s->getCursorPos(), 0);
}

// positionX() and positionAt() must undo each other at all six edges of the five characters, for
// both justifications. "mimic" mixes wide and narrow letters, so a plain field cannot pass with an
// average width, while the password style measures glyphs instead.
TEST_F(Texts, ClickPositionsRoundToTheNearestCharacterEdge) {
    for (FXuint justify : {FXuint(JUSTIFY_LEFT), FXuint(JUSTIFY_RIGHT)}) {
        for (FXuint style : {0u, FXuint(TEXTFIELD_PASSWORD)}) {
            SCOPED_TRACE(justify | style);
            FXTextField* f = field(TEXTFIELD_NORMAL | justify | style);
            f->setText(FXWString(u"mimic"));
            for (FXint pos = 0; pos <= 5; ++pos) {
                EXPECT_EQ(f->positionAt(f->positionX(pos)), pos);
                EXPECT_TRUE(f->isPosVisible(pos));
            }
            EXPECT_EQ(f->positionAt(-1000), justify == JUSTIFY_RIGHT ? 0 : 0);
            // A point far beyond the text gives the end position, so a drag past the edge stays
            // within the text.
            EXPECT_EQ(f->positionAt(10000), 5);
            delete f;
        }
    }
}

// The sign of the shift follows the justification: left-justified text moves only to negative
// values, right-justified text only to positive ones. So End must scroll the left-justified field,
// and Home the right-justified one, to bring the caret into view.
TEST_F(Texts, ShiftStaysOnItsSideAndNarrowTextIsNotScrolled) {
    for (FXuint justify : {FXuint(JUSTIFY_LEFT), FXuint(JUSTIFY_RIGHT)}) {
        FXTextField* f = field(TEXTFIELD_NORMAL | justify, 4, 0, 0, 40, 20);
        f->setText(FXWString(u"a long text that does not fit in forty pixels"));
        key(f, K_END);
        if (justify == JUSTIFY_RIGHT)
            EXPECT_GE(f->getShift(), 0);
        else
            EXPECT_LT(f->getShift(), 0);
        EXPECT_TRUE(f->isPosVisible(f->getCursorPos()));
        key(f, K_HOME);
        EXPECT_TRUE(f->isPosVisible(0));
        if (justify == JUSTIFY_RIGHT)
            EXPECT_GT(f->getShift(), 0);
        else
            EXPECT_LE(f->getShift(), 0);
        // Once the text fits there is nothing to scroll, and a shift kept from the long text would
        // push the short one out of place.
        f->setText(FXWString(u"ab"));
        f->layout();
        EXPECT_EQ(f->getShift(), 0);
        delete f;
    }
}

TEST_F(Texts, SelectionAndClipboardPassBetweenFields) {
    FXTextField* a = field(TEXTFIELD_NORMAL, 10, 0, 0);
    FXTextField* b = field(TEXTFIELD_NORMAL, 10, 0, 40);
    a->setText(FXWString(u"hello world"));
    // The arguments are a start and a length: 6 and 5 cover "world". The cut further down uses 5
    // and 6, which takes the blank along and leaves "hello".
    a->setSelection(6, 5);
    ASSERT_TRUE(a->hasSelection());
    // Middle click pastes the primary selection where it was pressed.
    mouse(b, SEL_MIDDLEBUTTONPRESS, b->positionX(0));
    // The paste happens on the release, which answers 1 when text came in. The last part of this
    // test gets 0 from the same message when there is no selection to fetch.
    EXPECT_EQ(mouse(b, SEL_MIDDLEBUTTONRELEASE, b->positionX(0)), 1);
    EXPECT_EQ(text(b), u"world");
    // Copy and paste through the clipboard.
    a->setSelection(0, 5);
    key(a, 'c', C, FXWString(u"c"));
    EXPECT_TRUE(a->hasClipboard());
    // With the caret before "world", the pasted "hello" lands in front of it.
    key(b, K_HOME);
    key(b, 'v', C, FXWString(u"v"));
    EXPECT_EQ(text(b), u"helloworld");
    // Cut takes the text out of the source, and the clipboard still has it.
    a->setSelection(5, 6);
    key(a, 'x', C, FXWString(u"x"));
    EXPECT_EQ(text(a), u"hello");
    key(b, K_END);
    // With Shift, Insert pastes; alone it would toggle overstrike.
    key(b, K_INSERT, S);
    EXPECT_EQ(text(b), u"helloworld world");
    // Selecting in one field takes the selection from the other.
    b->selectAll();
    EXPECT_TRUE(b->hasSelection());
    EXPECT_FALSE(a->hasSelection());
    // A paste that finds nothing changes nothing.
    a->handle(app.get(), FXSEL(SEL_CLIPBOARD_LOST, 0), nullptr);
    b->releaseSelection();
    app->getExchange().release(FROM_CLIPBOARD, a);
    FXTextField* c = field(TEXTFIELD_NORMAL, 10, 0, 80);
    key(c, 'v', C, FXWString(u"v"));
    EXPECT_EQ(mouse(c, SEL_MIDDLEBUTTONRELEASE, 0), 0);
    EXPECT_EQ(text(c), u"");
}

TEST_F(Texts, PasswordTextNeverLeavesTheField) {
    FXTextField* p = field(TEXTFIELD_NORMAL | TEXTFIELD_PASSWORD);
    FXTextField* b = field(TEXTFIELD_NORMAL, 10, 0, 40);
    type(p, u"secret");
    EXPECT_EQ(text(p), u"secret");
    // The target, which owns the secret's use, still hears the text.
    EXPECT_EQ(target.take().back(), (Told{SEL_CHANGED, 1, u"secret"}));
    key(p, 'a', C, FXWString(u"a"));
    ASSERT_TRUE(p->hasSelection());
    // The middle click fetches the primary selection, which is offered as one glyph per character:
    // the six letters of "secret" arrive as six glyphs.
    mouse(b, SEL_MIDDLEBUTTONRELEASE, 0);
    const std::u16string glyphs(6, u'\u25CF');
    EXPECT_EQ(text(b), glyphs);
    // Copy and cut are refused, so the clipboard never holds it.
    display.beeps = 0;
    // Ctrl+C, Ctrl+Insert and Ctrl+X are tried in turn, and each beeps once. The text must also
    // survive the refused cut.
    key(p, 'c', C, FXWString(u"c"));
    key(p, K_INSERT, C);
    key(p, 'x', C, FXWString(u"x"));
    EXPECT_EQ(display.beeps, 3);
    EXPECT_FALSE(p->hasClipboard());
    EXPECT_EQ(text(p), u"secret");
    // Asking the field for clipboard data directly gets nothing of it either.
    FXWString fetched;
    b->selectAll();
    key(b, 'c', C, FXWString(u"c"));
    EXPECT_TRUE(b->getDNDData(FROM_CLIPBOARD, FXWindow::stringType, fetched));
    EXPECT_EQ(std::u16string(fetched.getTerminatedBuffer()), glyphs);
    // The glyph is what is measured: every character as wide as the others.
    EXPECT_EQ(p->positionX(2) - p->positionX(1), p->positionX(6) - p->positionX(5));
}

namespace {

// A field whose own buffers a test can look into.
class PeekField : public FXTextField {
public:
    using FXTextField::FXTextField;
    // Every unit of the text's buffer, up to its capacity.
    std::u16string buffer() const {
        // Reading up to the capacity and not the length takes in the units behind the text, where
        // remains of a longer one would stay.
        return std::u16string(contents.getBuffer(), size_t(contents.getCapacity()));
    }
};

bool holds(const std::u16string& haystack, const std::u16string& needle) {
    return haystack.find(needle) != std::u16string::npos;
}

} // namespace

TEST_F(Texts, SecretIsWipedFromTheFieldsBuffersWhenReplaced) {
    auto* p = new PeekField(shell, 10, &target, 1, TEXTFIELD_NORMAL | TEXTFIELD_PASSWORD);
    p->create();
    const std::u16string secret = u"correct horse battery staple, long enough for the heap";
    p->setText(FXWString(secret.c_str()));
    // This shows that buffer() can see the secret at all; without it the checks for its absence
    // would pass even if the wrong memory were read.
    ASSERT_TRUE(holds(p->buffer(), secret));
    // Reading it out leaves the field's buffer its own.
    FXWString out = p->getText();
    EXPECT_NE(out.getBuffer(), FXWString(p->getText()).getBuffer());
    fxwipe(out);
    p->setText(FXWString(u"x"));
    // The search is for a word from the middle, since the new "x" overwrites the first unit: the
    // complete secret would not be found even if all the rest of it were still there.
    EXPECT_FALSE(holds(p->buffer(), u"horse"));
    // Everything behind the one-character text must be zero up to the capacity, not merely hidden
    // behind a terminator.
    EXPECT_EQ(p->buffer().substr(1), std::u16string(p->buffer().size() - 1, u'\0'));
    // Editing keeps no stale copy behind either.
    key(p, K_END);
    type(p, u"hunter2");
    // From "xhunter2", Backspace takes the "2", and Home with Delete takes the "x", which moves
    // the rest down by one. Both the shortening and the move could leave an old tail behind the
    // new end.
    key(p, K_BACKSPACE);
    key(p, K_HOME);
    key(p, K_DELETE);
    EXPECT_EQ(text(p), u"hunter");
    EXPECT_FALSE(holds(p->buffer(), u"hunter2"));
}

TEST_F(Texts, FocusFromTheKeyboardSelectsEverythingAndFromAClickNot) {
    FXTextField* f = field();
    f->setText(FXWString(u"abc"));
    FXEvent event;
    event.type = SEL_LEFTBUTTONPRESS;
    // The event passed along tells the field how the focus came. A click places the caret itself,
    // so selecting everything then would work against it.
    f->handle(app.get(), FXSEL(SEL_FOCUS_SELF, 0), &event);
    EXPECT_FALSE(f->hasSelection());
    event.type = SEL_KEYPRESS;
    f->handle(app.get(), FXSEL(SEL_FOCUS_SELF, 0), &event);
    EXPECT_TRUE(f->hasSelection());
    EXPECT_EQ(f->getCursorPos(), 3);
    FXTextField* n = field(TEXTFIELD_NORMAL | TEXTFIELD_NOFOCUS);
    EXPECT_FALSE(n->canFocus());
    // The answer 0 leaves the request open, although the event is the same key press that the
    // other field accepted.
    EXPECT_EQ(n->handle(app.get(), FXSEL(SEL_FOCUS_SELF, 0), &event), 0);
}

TEST_F(Texts, CaretBlinksOnTheApplicationsClockWhileFocused) {
    FXTextField* f = field();
    shell->show();
    f->show();
    f->setFocus();
    // The focus message is sent by hand, so the caret and its timer start at a known moment of the
    // test clock.
    f->handle(app.get(), FXSEL(SEL_FOCUSIN, 0), nullptr);
    EXPECT_TRUE(f->getFlags() & FLAG_CARET);
    FXRawEvent raw;
    auto tick = [&](FXTime ms) {
        // The clock counts in microseconds. It moves first, and the non-blocking event poll then
        // gives timers that have come due their chance to run.
        clock.advance(ms * 1000);
        app->getNextEvent(raw, FALSE);
        return (f->getFlags() & FLAG_CARET) != 0;
    };
    // The caret changes every 500 ms: still shown after 499, hidden at 500, still hidden at 999
    // and shown again at 1000. Testing one millisecond before each change pins down the interval
    // exactly.
    EXPECT_TRUE(tick(499));
    EXPECT_FALSE(tick(1));
    EXPECT_FALSE(tick(499));
    EXPECT_TRUE(tick(1));
    // Losing the focus stops the timer and hides the caret for good.
    f->handle(app.get(), FXSEL(SEL_FOCUSOUT, 0), nullptr);
    EXPECT_FALSE(f->getFlags() & FLAG_CARET);
    // Two full intervals are tried, because a timer left running would turn the caret on again in
    // one of them.
    EXPECT_FALSE(tick(500));
    EXPECT_FALSE(tick(500));
    // A read-only field shows no caret.
    FXTextField* r = field(TEXTFIELD_NORMAL | TEXTFIELD_READONLY);
    r->handle(app.get(), FXSEL(SEL_FOCUSIN, 0), nullptr);
    EXPECT_FALSE(r->getFlags() & FLAG_CARET);
    EXPECT_FALSE(tick(500) && (r->getFlags() & FLAG_CARET));
}

TEST_F(Texts, SettingsAndDefaultSize) {
    FXTextField* f = field(TEXTFIELD_NORMAL, 4);
    EXPECT_EQ(f->getBorderWidth(), 1); // FRAME_THICK is dropped
    const FXint w = f->getDefaultWidth();
    // A negative number of columns becomes 0, so the default width shrinks to 6, of which the two
    // borders of 1 take 2.
    f->setNumColumns(-3);
    EXPECT_EQ(f->getNumColumns(), 0);
    EXPECT_EQ(f->getDefaultWidth(), 2 + 2 + 2);
    EXPECT_LT(f->getDefaultWidth(), w);
    // Bits that are no text style are dropped, and the frame bits outside the text style keep
    // their value.
    f->setTextStyle(TEXTFIELD_PASSWORD | TEXTFIELD_READONLY | 0x7000);
    EXPECT_EQ(f->getTextStyle(), TEXTFIELD_PASSWORD | TEXTFIELD_READONLY);
    EXPECT_FALSE(f->isEditable());
    EXPECT_EQ(f->getFrameStyle(), FRAME_SUNKEN);
    // The setter changes only the justification bits. Were the whole option word replaced, the
    // read-only style set above would be lost.
    f->setJustify(JUSTIFY_RIGHT | TEXTFIELD_PASSWORD);
    EXPECT_EQ(f->getJustify(), JUSTIFY_RIGHT);
    EXPECT_EQ(f->getTextStyle(), TEXTFIELD_PASSWORD | TEXTFIELD_READONLY);
    // Positions are clamped, never refused.
    f->setText(FXWString(u"abc"));
    f->setCursorPos(99);
    EXPECT_EQ(f->getCursorPos(), 3);
    f->setAnchorPos(-5);
    EXPECT_EQ(f->getAnchorPos(), 0);
    EXPECT_NE(FXMetaClass::getMetaClassFromName("FXTextField"), nullptr);
}

namespace {

// The field painted over a canvas of its size, as the colour words of its pixels.
std::vector<uint32_t> painted(FXApp* app, FXTextField* f) {
    GrImage image;
    image.create(f->getWidth(), f->getHeight(), 0);
    struct Canvas : FXDrawable {
        Canvas(FXApp* a, GrImage* i, int w, int h) : FXDrawable(a, w, h), image(i) { xid = i; }
        ~Canvas() override { xid = nullptr; }
        // A new context is made for every request and deleted in releaseContext(), so the two
        // calls must come in pairs. The image outlives the canvas because it is declared first.
        GrContext* getContext() override { return image->createContext(); }
        void releaseContext(GrContext* context) override { delete context; }
        GrImage* image;
    } canvas(app, &image, f->getWidth(), f->getHeight());
    {
        // The drawing context lives in a block of its own, so its destructor has run before the
        // pixels are read.
        FXDCWindow dc(&canvas);
        f->paint(dc, FXRectangle(0, 0, FXshort(f->getWidth()), FXshort(f->getHeight())));
    }
    std::vector<uint8_t> bytes(size_t(f->getWidth()) * size_t(f->getHeight()) * 4);
    image.getPixels(bytes.data(), 4);
    std::vector<uint32_t> out(bytes.size() / 4);
    // The first byte goes into the low bits and the fourth is left out, so expected colours are
    // masked with 0xFFFFFF before they are compared.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = bytes[4 * i] | bytes[4 * i + 1] << 8 | uint32_t(bytes[4 * i + 2]) << 16;
    return out;
}

} // namespace

TEST_F(Texts, BorderIsTheThemesFlatOutlineOrTheClassicSunkenFrame) {
    // The display is 32 bits deep, so the application runs the image theme.
    FXTextField* f = field(TEXTFIELD_NORMAL, 10, 0, 0, 60, 20);
    std::vector<uint32_t> px = painted(app.get(), f);
    // The pixels are captured by reference, so at() reads the new picture each time px is assigned
    // again. Its factor 60 must equal the field's width.
    auto at = [&](int x, int y) { return px[size_t(y) * 60 + size_t(x)]; };
    EXPECT_EQ(at(0, 0), 0xB99D7Fu);
    EXPECT_EQ(at(59, 19), 0xB99D7Fu);
    EXPECT_EQ(at(59, 10), 0xB99D7Fu);
    EXPECT_EQ(at(30, 0), 0xB99D7Fu);
    // The field has no text, so a point inside the border shows nothing but the fill.
    EXPECT_EQ(at(5, 10), f->getBackColor() & 0xFFFFFFu);
    // The plain theme leaves the field its bevelled frame: shadow above, hilite below.
    app->setTheme(new FXTheme);
    px = painted(app.get(), f);
    // The points lie in the middle of the top and bottom edge, away from the corners where the two
    // bevel colours meet.
    EXPECT_EQ(at(30, 0), app->getShadowColor() & 0xFFFFFFu);
    EXPECT_EQ(at(30, 19), app->getHiliteColor() & 0xFFFFFFu);
    // A disabled field is filled with its base colour.
    f->disable();
    px = painted(app.get(), f);
    EXPECT_EQ(at(5, 10), f->getBaseColor() & 0xFFFFFFu);
}

TEST_F(Texts, PasswordFieldDrawsGlyphsNotItsText) {
    // Two fields of the same width: one shows "il" in password mode, the other two glyphs as
    // plain text. Their pixels match, so nothing of the real characters reaches the screen.
    FXTextField* p = field(TEXTFIELD_NORMAL | TEXTFIELD_PASSWORD, 10, 0, 0, 60, 20);
    FXTextField* g = field(TEXTFIELD_NORMAL, 10, 0, 0, 60, 20);
    p->setText(FXWString(u"il"));
    g->setText(FXWString(u"\u25CF\u25CF"));
    EXPECT_EQ(painted(app.get(), p), painted(app.get(), g));
    FXTextField* plain = field(TEXTFIELD_NORMAL, 10, 0, 0, 60, 20);
    plain->setText(FXWString(u"il"));
    // The counter-check: the letters drawn as plain text do give other pixels, so the match above
    // does not come from a picture without any text.
    EXPECT_NE(painted(app.get(), p), painted(app.get(), plain));
}

TEST_F(Texts, AutoScrollTimerGoesWithTheField) {
    // A drag held past the edge arms one auto-scroll timer however many motions come; deleting
    // the field takes it away, so it never fires at a deleted window.
    FXTextField* f = field(TEXTFIELD_NORMAL, 4, 0, 0, 40, 20);
    f->setText(FXWString(u"a long text that does not fit in forty pixels"));
    // The press starts the drag, and no release follows, so the field is still in mid-drag when it
    // is deleted.
    mouse(f, SEL_LEFTBUTTONPRESS, f->positionX(0));
    for (int i = 0; i < 3; ++i) {
        FXEvent& motion = app->getEvent();
        motion = FXEvent{};
        motion.type = SEL_MOTION;
        // The field is 40 wide, so every motion lies past its right edge; the changing value makes
        // each one a real movement.
        motion.win_x = 100 + i;
        EXPECT_EQ(f->handle(app.get(), FXSEL(SEL_MOTION, 0), &motion), 1);
    }
    delete f;
    FXRawEvent raw;
    // The clock moves 500 ms in five steps, and each poll would run a timer that was left behind,
    // calling into the deleted field.
    for (int i = 0; i < 5; ++i) {
        clock.advance(100000);
        app->getNextEvent(raw, FALSE);
    }
    // Getting here is the result: a timer still pointing at the field would show as a crash or a
    // memory checker's report, not as a failed comparison.
    SUCCEED();
}
