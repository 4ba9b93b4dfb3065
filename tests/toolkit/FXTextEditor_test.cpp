// The text widget's editor commands beyond the keys: bracket selections and jumps, shifting lines,
// searching for the selection, the state it answers menus with, the mouse, drag and drop between
// two editors, and the flash of the matching bracket on the application's clock.
#include "tests/toolkit/text_editor_fixture.h"
#include "tests/toolkit/text_state.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace {

// One row of the command table: the state an editor starts in, the commands sent to it, and the
// state and number of beeps expected afterwards. Positions count characters from 0, and a
// selection runs from its start up to but not including its end.
struct CommandCase {
    const char* name;
    std::u16string before;
    FXint cursor;
    FXint selFrom; // a selection from here to the cursor; -1 for none
    FXuint style;
    // Sent in turn to the same editor, so each command starts from the cursor and selection the
    // one before it left.
    std::vector<FXuint> ids;
    std::u16string after;
    FXint cursorAfter;
    // Rows that expect no selection give the cursor's position for both ends.
    FXint selStart; // the expected selection; equal ends for none
    FXint selEnd;
    int beeps = 0;
};

using TextEditorCommands = TextEditorApp;

TEST_F(TextEditorCommands, EachLeavesTextCursorAndSelection) {
    // x(a(b)c)y: ( at 1 and 3, ) at 5 and 7.
    const std::u16string nest = u"x(a(b)c)y";
    const std::vector<CommandCase> cases = {
        {"select matching: after a closer, back to its opener", u"f(a(b)c)d", 8, -1, 0, {FXText::ID_SELECT_MATCHING}, u"f(a(b)c)d", 8, 1, 8},
        {"select matching: after an opener, on to its closer", u"f(a)", 2, -1, 0, {FXText::ID_SELECT_MATCHING}, u"f(a)", 2, 1, 4},
        {"select matching after no bracket beeps", u"abc", 2, -1, 0, {FXText::ID_SELECT_MATCHING}, u"abc", 2, 2, 2, 1},
        {"select parens: the block round the cursor", nest, 2, -1, 0, {FXText::ID_SELECT_PARENS}, nest, 2, 1, 8},
        {"select parens: the innermost block", nest, 4, -1, 0, {FXText::ID_SELECT_PARENS}, nest, 4, 3, 6},
        {"select parens again: the enclosing block", nest, 4, -1, 0, {FXText::ID_SELECT_PARENS, FXText::ID_SELECT_PARENS}, nest, 4, 1, 8},
        {"select parens with no enclosing block beeps", nest, 4, -1, 0, {FXText::ID_SELECT_PARENS, FXText::ID_SELECT_PARENS, FXText::ID_SELECT_PARENS}, nest, 4, 1, 8, 1},
        {"select braces", u"{a[b]c}", 3, -1, 0, {FXText::ID_SELECT_BRACES}, u"{a[b]c}", 3, 0, 7},
        {"select brackets", u"{a[b]c}", 3, -1, 0, {FXText::ID_SELECT_BRACKETS}, u"{a[b]c}", 3, 2, 5},
        {"select braces outside any beeps", nest, 4, -1, 0, {FXText::ID_SELECT_BRACES}, nest, 4, 4, 4, 1},
        {"select unpaired beeps", nest, 4, -1, 0, {FXText::ID_SELECT_UNPAIRED}, nest, 4, 4, 4, 1},
        {"goto matching: after the opener", u"(ab)", 4, -1, 0, {FXText::ID_GOTO_MATCHING}, u"(ab)", 1, 1, 1},
        {"goto matching after no bracket beeps", u"(ab)", 2, -1, 0, {FXText::ID_GOTO_MATCHING}, u"(ab)", 2, 2, 2, 1},
        {"goto open paren skips a closed pair", u"f(a(b)c)", 7, -1, 0, {FXText::ID_GOTO_OPEN_PAREN}, u"f(a(b)c)", 2, 2, 2},
        {"goto open paren just after one goes to the enclosing one", u"f(a(b", 4, -1, 0, {FXText::ID_GOTO_OPEN_PAREN}, u"f(a(b", 2, 2, 2},
        {"goto open brace with none beeps", u"f(a(b", 4, -1, 0, {FXText::ID_GOTO_OPEN_BRACE}, u"f(a(b", 4, 4, 4, 1},
        {"goto close paren skips a closed pair", u"f(a(b)c)", 2, -1, 0, {FXText::ID_GOTO_CLOSE_PAREN}, u"f(a(b)c)", 7, 7, 7},
        {"goto close bracket on one goes to the enclosing one", u"[a[b]]", 4, -1, 0, {FXText::ID_GOTO_CLOSE_BRACKET}, u"[a[b]]", 5, 5, 5},
        {"goto close unpaired beeps", u"(a)", 1, -1, 0, {FXText::ID_GOTO_CLOSE_UNPAIRED}, u"(a)", 1, 1, 1, 1},
        {"shift right: the cursor's line, selected", u"ab\ncd", 1, -1, 0, {FXText::ID_SHIFT_RIGHT}, u" ab\ncd", 0, 0, 4},
        {"shift left takes one blank", u"  ab\ncd", 3, -1, 0, {FXText::ID_SHIFT_LEFT}, u" ab\ncd", 0, 0, 4},
        {"shift tab right: the selected lines, by a tab", u"ab\ncd\nef", 4, 1, 0, {FXText::ID_SHIFT_TAB_RIGHT}, u"\tab\n\tcd\nef", 0, 0, 8},
        {"shift tab right without tabs: spaces", u"ab", 1, -1, TEXT_NO_TABS, {FXText::ID_SHIFT_TAB_RIGHT}, u"        ab", 0, 0, 10},
        {"shift tab left takes a tab", u"\tab\n", 2, -1, 0, {FXText::ID_SHIFT_TAB_LEFT}, u"ab\n", 0, 0, 3},
        {"shift of a last line without a newline", u"ab\ncd", 4, -1, 0, {FXText::ID_SHIFT_RIGHT}, u"ab\n cd", 3, 3, 6},
        {"reindent evens the blanks out into tabs", u"        ab", 9, -1, 0, {FXText::ID_REINDENT}, u"\tab", 0, 0, 3},
        {"a read-only editor does not shift", u"ab", 1, -1, TEXT_READONLY, {FXText::ID_SHIFT_RIGHT}, u"ab", 1, 1, 1},
        {"search forward for the selection", u"ab cd ab cd", 2, 0, 0, {FXText::ID_SEARCH_FORWARD_SEL}, u"ab cd ab cd", 8, 6, 8},
        {"search backward for the selection", u"ab cd ab cd", 8, 6, 0, {FXText::ID_SEARCH_BACKWARD_SEL}, u"ab cd ab cd", 2, 0, 2},
        {"search forward for the selection wraps round", u"ab cd ab cd", 8, 6, 0, {FXText::ID_SEARCH_FORWARD_SEL}, u"ab cd ab cd", 2, 0, 2},
        {"search backward from the start wraps round", u"ab cd ab cd", 2, 0, 0, {FXText::ID_SEARCH_BACKWARD_SEL}, u"ab cd ab cd", 8, 6, 8},
        {"search for a selection found only there beeps", u"ab cd", 2, 0, 0, {FXText::ID_SEARCH_FORWARD_SEL}, u"ab cd", 2, 0, 2, 1},
        {"goto selected: the selected number is a line", u"x\ny\nz\n3", 7, 6, 0, {FXText::ID_GOTO_SELECTED}, u"x\ny\nz\n3", 5, 6, 7},
        {"upper case of the selection", u"ab cd", 5, 3, 0, {FXText::ID_UPPER_CASE}, u"ab CD", 5, 3, 5},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        FXText* t = editor(u"", c.style);
        start_text_state(t, c.before, c.cursor, c.selFrom);
        // Cleared after the starting state is set up, so that only the commands are counted.
        display.beeps = 0;
        // Each command must report itself handled, including those that only beep and the shift
        // refused by a read-only editor.
        for (FXuint id : c.ids)
            EXPECT_EQ(command(t, id), 1);
        expect_text_state(t, c.after, c.cursorAfter, c.selStart, c.selEnd);
        EXPECT_EQ(display.beeps, c.beeps);
        delete t;
    }
}

// What a menu entry or button is told when it asks the editor for its state.
class StateRecorder : public FXObject {
public:
    // One message received back from the editor. Value stays 0 for messages that carry no number,
    // such as enable or check.
    struct Answer {
        FXuint id;
        intptr_t value; // the integer or colour, where the answer carries one
        // Lets whole lists of answers be compared, which checks their order and number as well as
        // their contents.
        bool operator==(const Answer&) const = default;
    };
    std::vector<Answer> answers;
    // Takes over the handling of all messages instead of using a message map, so whatever the
    // editor sends back is recorded, whoever sends it.
    long handle(FXObject*, FXSelector sel, void* data) override {
        const FXuint id = FXSELID(sel);
        intptr_t value = 0;
        // Here data points at an integer, which is read at once rather than kept as a pointer that
        // may not outlive the call.
        if (id == FXWindow::ID_SETINTVALUE) value = *static_cast<FXint*>(data);
        // Here the value itself travels in the pointer's bits, as colours do, so data must not be
        // followed.
        if (id == FXWindow::ID_SETVALUE) value = reinterpret_cast<intptr_t>(data);
        // A question instead of an answer: the editor passes the address of its own integer, and
        // reply is written there for it to use.
        if (id == FXWindow::ID_GETINTVALUE) *static_cast<FXint*>(data) = reply;
        answers.push_back({id, value});
        return 1;
    }
    // The number a spinner or similar control would hold. A test sets it before sending a command
    // that asks for it.
    FXint reply = 0;
};

// Lets a failed comparison print each answer as id=value instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const StateRecorder::Answer& a) {
    return out << a.id << "=" << a.value;
}

TEST_F(TextEditorCommands, AnswersMenusWithItsState) {
    using A = StateRecorder::Answer;
    const FXuint SHOW = FXWindow::ID_SHOW, ENABLE = FXWindow::ID_ENABLE, DISABLE = FXWindow::ID_DISABLE,
                 CHECK = FXWindow::ID_CHECK, UNCHECK = FXWindow::ID_UNCHECK, INT = FXWindow::ID_SETINTVALUE,
                 VALUE = FXWindow::ID_SETVALUE;
    struct Case {
        const char* name;
        FXuint style;
        bool selected;
        FXuint id;
        // The messages expected back, in the order they are sent. An editor that sent an extra
        // one, or the same ones in another order, would fail the row.
        std::vector<A> answers;
    };
    const std::vector<Case> cases = {
        {"cut without a selection", 0, false, FXText::ID_CUT_SEL, {{DISABLE, 0}}},
        {"cut with one", 0, true, FXText::ID_CUT_SEL, {{ENABLE, 0}}},
        {"copy with one", 0, true, FXText::ID_COPY_SEL, {{ENABLE, 0}}},
        {"delete without one", 0, false, FXText::ID_DELETE_SEL, {{DISABLE, 0}}},
        {"lower case with one", 0, true, FXText::ID_LOWER_CASE, {{ENABLE, 0}}},
        {"paste always", 0, false, FXText::ID_PASTE_SEL, {{ENABLE, 0}, {SHOW, 0}}},
        {"editable", 0, false, FXText::ID_TOGGLE_EDITABLE, {{SHOW, 0}, {ENABLE, 0}, {CHECK, 0}}},
        {"read-only", TEXT_READONLY, false, FXText::ID_TOGGLE_EDITABLE, {{SHOW, 0}, {ENABLE, 0}, {UNCHECK, 0}}},
        {"overstrike", TEXT_OVERSTRIKE, false, FXText::ID_TOGGLE_OVERSTRIKE, {{SHOW, 0}, {ENABLE, 0}, {CHECK, 0}}},
        {"hard tabs: tabs are inserted", 0, false, FXText::ID_TOGGLE_HARD_TABS, {{CHECK, 0}}},
        {"no tabs", TEXT_NO_TABS, false, FXText::ID_TOGGLE_HARD_TABS, {{UNCHECK, 0}}},
        {"auto-indent", TEXT_AUTOINDENT, false, FXText::ID_TOGGLE_AUTOINDENT, {{CHECK, 0}}},
        {"no auto-indent", 0, false, FXText::ID_TOGGLE_AUTOINDENT, {{UNCHECK, 0}}},
        {"cursor row counted from 1", 0, false, FXText::ID_CURSOR_ROW, {{INT, 2}}},
        {"cursor column", 0, false, FXText::ID_CURSOR_COLUMN, {{INT, 1}}},
        {"wrap columns", 0, false, FXText::ID_WRAP_COLUMNS, {{INT, 80}}},
        {"tab columns", 0, false, FXText::ID_TAB_COLUMNS, {{INT, 8}}},
        {"caret colour", 0, false, FXText::ID_CURSOR_COLOR, {{VALUE, intptr_t(0xFF0000C0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FXText* t = editor(u"ab\ncd", c.style);
        // Position 4 lies between c and d. The second line starts at 3, so this is column 1,
        // counted from 0, of row 2, counted from 1, as the two cursor rows of the table expect.
        t->setCursorPos(4);
        if (c.selected) select(t, 0, 2);
        StateRecorder menu;
        // The recorder is passed as the sender, since the editor replies to an update by sending
        // messages back to whoever asked.
        EXPECT_EQ(t->handle(&menu, FXSEL(SEL_UPDATE, c.id), nullptr), 1);
        EXPECT_EQ(menu.answers, c.answers);
        delete t;
    }
}

// A value command carries no number itself. The editor asks its sender for one during the call, so
// reply has to be set before each handle.
TEST_F(TextEditorCommands, ValueCommandsAskTheSender) {
    FXText* t = editor(u"ab\ncdef\ngh");
    StateRecorder spinner;
    spinner.reply = 3; // the third row, counted from 1
    t->handle(&spinner, FXSEL(SEL_COMMAND, FXText::ID_CURSOR_ROW), nullptr);
    // The rows of ab\ncdef\ngh start at 0, 3 and 8, so the third row puts the cursor at 8.
    EXPECT_EQ(t->getCursorPos(), 8);
    spinner.reply = 1;
    // Puts the cursor on the second row, which starts at 3. Column 1, counted from 0, is then
    // position 4; the row is kept.
    t->setCursorPos(5);
    t->handle(&spinner, FXSEL(SEL_COMMAND, FXText::ID_CURSOR_COLUMN), nullptr);
    EXPECT_EQ(t->getCursorPos(), 4);
    spinner.reply = 4;
    t->handle(&spinner, FXSEL(SEL_COMMAND, FXText::ID_TAB_COLUMNS), nullptr);
    EXPECT_EQ(t->getTabColumns(), 4);
    spinner.reply = 30;
    t->handle(&spinner, FXSEL(SEL_COMMAND, FXText::ID_WRAP_COLUMNS), nullptr);
    EXPECT_EQ(t->getWrapColumns(), 30);
    // Five different values, so that a colour stored in the wrong place shows up below.
    const FXColor colors[] = {0xFF112233, 0xFF223344, 0xFF334455, 0xFF445566, 0xFF556677};
    // Relies on the five colour commands having consecutive numbers in the order of the checks
    // below: text, background, selected text, selected background, caret. The colour goes in the
    // pointer itself, not behind it.
    for (FXuint id = FXText::ID_TEXT_COLOR; id <= FXText::ID_CURSOR_COLOR; ++id)
        command(t, id, reinterpret_cast<void*>(uintptr_t(colors[id - FXText::ID_TEXT_COLOR])));
    EXPECT_EQ(t->getTextColor(), colors[0]);
    EXPECT_EQ(t->getBackColor(), colors[1]);
    EXPECT_EQ(t->getSelTextColor(), colors[2]);
    EXPECT_EQ(t->getSelBackColor(), colors[3]);
    EXPECT_EQ(t->getCursorColor(), colors[4]);
    delete t;
}

// The query is tried in three states: without a text, with a text but before the pointer has
// entered, and after it has. Only the last is answered.
TEST_F(TextEditorCommands, TipAndHelpOnlyWhenSetAndAsked) {
    FXText* t = editor(u"ab");
    StateRecorder tooltip;
    EXPECT_EQ(t->handle(&tooltip, FXSEL(SEL_UPDATE, FXWindow::ID_QUERY_TIP), nullptr), 0) << "no tip text";
    t->setTipText(FXWString(u"tip"));
    t->setHelpText(FXWString(u"help"));
    EXPECT_EQ(t->handle(&tooltip, FXSEL(SEL_UPDATE, FXWindow::ID_QUERY_TIP), nullptr), 0) << "not while FLAG_TIP is off";
    // The enter event is what turns FLAG_TIP on; setting the text alone did not.
    t->handle(app.get(), FXSEL(SEL_ENTER, 0), &app->getEvent());
    EXPECT_EQ(t->handle(&tooltip, FXSEL(SEL_UPDATE, FXWindow::ID_QUERY_TIP), nullptr), 1);
    EXPECT_EQ(t->handle(&tooltip, FXSEL(SEL_UPDATE, FXWindow::ID_QUERY_HELP), nullptr), 1);
    // Two answers for four queries: the two refused ones sent nothing to the asker.
    ASSERT_EQ(tooltip.answers.size(), 2u);
    EXPECT_EQ(tooltip.answers[0].id, FXWindow::ID_SETSTRINGVALUE);
    delete t;
}

// ---------------------------------------------------------------------------------------------
// The mouse

using TextEditorMouse = TextEditorApp;

TEST_F(TextEditorMouse, ClicksPlaceTheCursorAndSelectByCharactersWordsAndRows) {
    FXText* t = editor(u"wipe the disk\nnow or never\n");
    FXint x = 0, y = 0;
    pointOf(t, 5, x, y);
    // Checks first that the point and the position agree in both directions; the clicks below
    // would mean little if they did not.
    ASSERT_EQ(t->positionAt(x, y), 5);
    pointer(t, SEL_LEFTBUTTONPRESS, x, y);
    EXPECT_EQ(t->getCursorPos(), 5);
    EXPECT_EQ(t->getMouseMode(), FXText::MOUSE_CHARS);
    // Dragging to the start of "disk" and past it selects the characters between.
    FXint x2 = 0, y2 = 0;
    pointOf(t, 11, x2, y2);
    pointer(t, SEL_MOTION, x2, y2, 1, 0, TRUE);
    EXPECT_EQ(std::make_pair(t->getSelStartPos(), t->getSelEndPos()), std::make_pair(5, 11));
    EXPECT_EQ(t->getCursorPos(), 11);
    pointer(t, SEL_LEFTBUTTONRELEASE, x2, y2);
    EXPECT_EQ(t->getMouseMode(), FXText::MOUSE_NONE);
    // Shift and a click extend the selection from the anchor.
    FXint x3 = 0, y3 = 0;
    pointOf(t, 2, x3, y3);
    // The anchor is still at 5 from the first press, so a click at 2 turns the selection round to
    // 2 to 5 and drops the part up to 11.
    pointer(t, SEL_LEFTBUTTONPRESS, x3, y3, 1, SHIFTMASK);
    pointer(t, SEL_LEFTBUTTONRELEASE, x3, y3);
    EXPECT_EQ(std::make_pair(t->getSelStartPos(), t->getSelEndPos()), std::make_pair(2, 5));
    // A second click selects the word, a third the row with its newline.
    pointOf(t, 16, x, y);
    pointer(t, SEL_LEFTBUTTONPRESS, x, y, 1);
    pointer(t, SEL_LEFTBUTTONRELEASE, x, y, 1);
    // The fifth argument is the click count; the editor chooses words or rows by it. Position 16
    // is inside now, which spans 14 to 17.
    pointer(t, SEL_LEFTBUTTONPRESS, x, y, 2);
    EXPECT_EQ(std::make_pair(t->getSelStartPos(), t->getSelEndPos()), std::make_pair(14, 17));
    EXPECT_EQ(t->getMouseMode(), FXText::MOUSE_WORDS);
    pointer(t, SEL_LEFTBUTTONRELEASE, x, y, 2);
    pointer(t, SEL_LEFTBUTTONPRESS, x, y, 3);
    // The second row runs from 14 to 26 and its newline brings the end to 27, the length of the
    // text.
    EXPECT_EQ(std::make_pair(t->getSelStartPos(), t->getSelEndPos()), std::make_pair(14, 27));
    pointer(t, SEL_LEFTBUTTONRELEASE, x, y, 3);
    // A motion within the drag distance of the press does not select yet.
    pointOf(t, 3, x, y);
    pointer(t, SEL_LEFTBUTTONPRESS, x, y, 1);
    pointer(t, SEL_MOTION, x + 1, y, 1, 0, TRUE);
    EXPECT_EQ(t->getSelStartPos(), t->getSelEndPos());
    pointer(t, SEL_LEFTBUTTONRELEASE, x + 1, y);
    // Without a button held, motion is not the editor's.
    EXPECT_EQ(pointer(t, SEL_MOTION, x, y), 0);
    delete t;
}

// Covers the other two buttons. The middle one pastes here because nothing is selected under the
// pointer; pressed on a selection it would begin a drag instead, as dragSelection relies on.
TEST_F(TextEditorMouse, TheRightButtonScrollsAndTheMiddleButtonPastesThePrimarySelection) {
    std::u16string many;
    for (int i = 0; i < 30; ++i)
        many += u"line\n";
    FXText* t = editor(many, 0, 0, 60);
    pointer(t, SEL_RIGHTBUTTONPRESS, 50, 50);
    EXPECT_EQ(t->getMouseMode(), FXText::MOUSE_SCROLL);
    pointer(t, SEL_MOTION, 50, 20, 1, 0, TRUE);
    FXint px = 0, py = 0;
    t->getPosition(px, py);
    // The pointer went from 50 up to 20, so the text moves by 20 - 50 = -30. The thirty lines give
    // it enough room to scroll that far.
    EXPECT_EQ(py, -30) << "the text follows the pointer";
    pointer(t, SEL_RIGHTBUTTONRELEASE, 50, 20);
    EXPECT_EQ(t->getMouseMode(), FXText::MOUSE_NONE);

    FXText* source = editor(u"abc def", 0, 0, 40);
    FXText* target = editor(u"xy", 0, 50, 40);
    // Selecting in one editor is enough to offer def to the other; no copy command is sent.
    select(source, 4, 7);
    FXint x = 0, y = 0;
    pointOf(target, 1, x, y);
    pointer(target, SEL_MIDDLEBUTTONPRESS, x, y);
    EXPECT_EQ(target->getMouseMode(), FXText::MOUSE_PASTE);
    pointer(target, SEL_MIDDLEBUTTONRELEASE, x, y);
    EXPECT_EQ(text_of(target), u"xdefy");
    // The three characters go in at 1, and the cursor follows them to 1 + 3 = 4.
    EXPECT_EQ(target->getCursorPos(), 4);
    // A read-only editor beeps and pastes nothing.
    target->setEditable(FALSE);
    display.beeps = 0;
    pointer(target, SEL_MIDDLEBUTTONPRESS, x, y);
    pointer(target, SEL_MIDDLEBUTTONRELEASE, x, y);
    EXPECT_EQ(text_of(target), u"xdefy");
    EXPECT_EQ(display.beeps, 1);
    delete target;
    delete source;
    delete t;
}

class TextEditorDrag : public TextEditorApp {
protected:
    // Drags the selection of `from` with the middle button (grabbed at position grabAt) onto
    // position `at` of `to` with the modifiers held, and drops it there.
    // `meanwhile` runs over the target before the drop, with the pointer's root position.
    void dragSelection(FXText* from, FXint grabAt, FXText* to, FXint at, FXuint state,
                       const std::function<void(FXint, FXint)>& meanwhile = nullptr) {
        FXint x = 0, y = 0;
        pointOf(from, grabAt, x, y);
        // grabAt has to lie inside the selection of from: a middle press there prepares a drag,
        // whereas elsewhere it would start a paste.
        pointer(from, SEL_MIDDLEBUTTONPRESS, x, y, 1, state);
        // Ends only this helper when it fails; the calling test goes on to its own checks.
        ASSERT_EQ(from->getMouseMode(), FXText::MOUSE_TRYDRAG);
        // Six pixels are beyond the drag distance, which turns the attempt into a real drag. A
        // single pixel would not be.
        pointer(from, SEL_MOTION, x + 6, y, 1, state, TRUE);
        ASSERT_EQ(from->getMouseMode(), FXText::MOUSE_DRAG);
        FXint tx = 0, ty = 0;
        pointOf(to, at, tx, ty);
        FXint fx = 0, fy = 0;
        // The pointer over the target, in the source's coordinates (the source holds the grab).
        to->translateCoordinatesTo(fx, fy, from, tx, ty);
        pointer(from, SEL_MOTION, fx, fy, 1, state, TRUE);
        pointer(from, SEL_MOTION, fx, fy, 1, state, TRUE);
        if (meanwhile) {
            // Worked out in root coordinates because the callback builds events of its own, which
            // need the pointer's place on the screen. The drag is still under way while it runs.
            FXint rx = 0, ry = 0;
            from->translateCoordinatesTo(rx, ry, app->getRootWindow(), fx, fy);
            meanwhile(rx, ry);
        }
        // The release goes to from, not to the target, even though the pointer is over to. A drag
        // has one source that gets all its mouse events, and the drop reaches the target through
        // it.
        pointer(from, SEL_MIDDLEBUTTONRELEASE, fx, fy, 1, state);
        EXPECT_EQ(from->getMouseMode(), FXText::MOUSE_NONE);
    }
};

// disk is grabbed at 6 and dropped at the end of now, so the target gains four characters and its
// cursor ends at 3 + 4 = 7. Only the source tells a copy from a move: a move takes the dragged
// text out and leaves the blank before it.
TEST_F(TextEditorDrag, ASelectionIsCopiedOrMovedBetweenTwoEditors) {
    struct Case {
        const char* name;
        FXuint state;
        std::u16string source, target;
    };
    const Case cases[] = {
        {"a plain drag copies", 0, u"wipe disk", u"nowdisk"},
        {"Shift moves", SHIFTMASK, u"wipe ", u"nowdisk"},
        {"Control copies too", CONTROLMASK, u"wipe disk", u"nowdisk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FXText* a = editor(u"wipe disk", 0, 0, 40);
        FXText* b = editor(u"now", 0, 50, 40);
        select(a, 5, 9);
        dragSelection(a, 6, b, 3, c.state);
        EXPECT_EQ(text_of(a), c.source);
        EXPECT_EQ(text_of(b), c.target);
        EXPECT_EQ(b->getCursorPos(), 7);
        delete b;
        delete a;
    }
}

// Shift and Control pressed or released during the drag change its action at once.
TEST_F(TextEditorDrag, ModifierKeysDuringTheDragChangeItsAction) {
    struct Case {
        const char* name;
        // The state is the one after the key has acted, so pressing Shift comes with SHIFTMASK and
        // releasing it with 0.
        std::vector<std::pair<FXuint, FXuint>> keys; // SEL_KEYPRESS or SEL_KEYRELEASE, state after
        std::u16string source;
    };
    const Case cases[] = {
        {"Shift pressed: a move", {{SEL_KEYPRESS, SHIFTMASK}}, u"wipe "},
        {"Shift pressed and released: a copy", {{SEL_KEYPRESS, SHIFTMASK}, {SEL_KEYRELEASE, 0}}, u"wipe disk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FXText* a = editor(u"wipe disk", 0, 0, 40);
        FXText* b = editor(u"now", 0, 50, 40);
        select(a, 5, 9);
        FXuint held = 0;
        // The drag itself, including the final button release, is sent with state 0 throughout. A
        // move in the first case can therefore come only from the key event sent here.
        dragSelection(a, 6, b, 3, 0, [&](FXint rx, FXint ry) {
            for (auto [type, state] : c.keys) {
                FXEvent& event = app->getEvent();
                // This is the application's one shared event, so it is wiped first to keep fields
                // of the last mouse event out of the key event.
                event = FXEvent{};
                event.type = type;
                event.code = 0xffe1; // Shift_L
                event.state = held = state;
                event.root_x = rx;
                event.root_y = ry;
                EXPECT_EQ(a->handle(app.get(), FXSEL(type, 0), &event), 1);
            }
        });
        EXPECT_EQ(text_of(a), c.source);
        EXPECT_EQ(text_of(b), u"nowdisk");
        // Shows that the callback ran through its keys. In the first case held would still be 0 if
        // the drag had stopped before reaching it.
        EXPECT_EQ(held, c.keys.back().second);
        delete b;
        delete a;
    }
}

// Unlike a plain drag between two editors, one inside the same editor moves the text without
// Shift.
TEST_F(TextEditorDrag, WithinOneEditorADragMovesTheTextToTheDropPoint) {
    FXText* a = editor(u"one two three", 0, 0, 40);
    select(a, 0, 4); // "one "
    dragSelection(a, 1, a, 8, 0);
    EXPECT_EQ(text_of(a), u"two one three");
    // The text goes in at 8, but the four characters taken from in front of that point shift
    // everything back: 8 + 4 - 4 = 8, the end of the moved text.
    EXPECT_EQ(a->getCursorPos(), 8);
    // Dropped into the selection itself: refused, nothing changes.
    select(a, 4, 8);
    // Position 6 lies inside the selection from 4 to 8, where the text would have to be moved into
    // itself.
    dragSelection(a, 5, a, 6, 0);
    EXPECT_EQ(text_of(a), u"two one three");
    delete a;
}

// Shift asks for a move, the case where a refusal matters most: the source may take its text out
// only if the target has accepted it, or disk would be lost from both.
TEST_F(TextEditorDrag, AReadOnlyEditorTakesNoDrop) {
    FXText* a = editor(u"wipe disk", 0, 0, 40);
    FXText* b = editor(u"now", TEXT_READONLY, 50, 40);
    select(a, 5, 9);
    dragSelection(a, 6, b, 3, SHIFTMASK);
    EXPECT_EQ(text_of(a), u"wipe disk");
    EXPECT_EQ(text_of(b), u"now");
    delete b;
    delete a;
}

// ---------------------------------------------------------------------------------------------
// The flash of the matching bracket

using TextEditorFlash = TextEditorApp;

TEST_F(TextEditorFlash, TheCaretVisitsTheMatchByATimerWhileEditsStayAtTheCursor) {
    FXText* t = editor(u"(ab");
    // In the same units as clock.advance below, so the flash should last until the clock has gone
    // on by exactly 200000.
    t->setMatchTime(200000);
    t->setCursorPos(3);
    t->setFocus();
    t->handle(app.get(), FXSEL(SEL_FOCUSIN, 0), nullptr);
    type(t, u")");
    // The key came back at once with the flash still showing: nothing waited for it.
    EXPECT_TRUE(t->isFlashing());
    // The flash shows just after the opening bracket, at 1, while the real cursor stays behind the
    // typed one at 4.
    EXPECT_EQ(t->getFlashPos(), 1);
    EXPECT_EQ(t->getCursorPos(), 4);
    // Typing during the flash acts at the cursor and ends the flash.
    type(t, u"x");
    EXPECT_EQ(text_of(t), u"(ab)x");
    EXPECT_EQ(t->getCursorPos(), 5);
    EXPECT_FALSE(t->isFlashing());
    // Left over the bracket flashes again; the timer ends it on the application's clock.
    key(t, 0xff51);
    EXPECT_TRUE(t->isFlashing());
    FXRawEvent raw;
    // One step short of the full time, so the flash must still be there; the 1000 added next makes
    // it 200000 and ends it.
    clock.advance(199000);
    // Advancing the clock does nothing to the editor by itself. Asking for the next event without
    // waiting gives the application its chance to run timers that are due.
    app->getNextEvent(raw, FALSE);
    EXPECT_TRUE(t->isFlashing());
    clock.advance(1000);
    app->getNextEvent(raw, FALSE);
    EXPECT_FALSE(t->isFlashing());
    // The end of the flash leaves the cursor where the key had put it.
    EXPECT_EQ(t->getCursorPos(), 4);
    // Without a match time nothing flashes.
    t->setMatchTime(0);
    // Goes right and then left again, to arrive once more just behind the closing bracket, the
    // same move that flashed above.
    key(t, 0xff53);
    key(t, 0xff51);
    EXPECT_FALSE(t->isFlashing());
    delete t;
}

} // namespace
