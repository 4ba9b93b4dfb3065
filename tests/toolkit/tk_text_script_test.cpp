// Text fields and spinners driven by `tk-driver run` scripts: keys and clicks go through the
// application's own event queue and dispatcher (focus chain, pointer grab, click counts from the
// application's clock), and the fields' messages to their target are printed.
#include "tests/toolkit/tk_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string fixed = "opts=TEXTFIELD_NORMAL|LAYOUT_FIX_X|LAYOUT_FIX_Y|LAYOUT_FIX_WIDTH|LAYOUT_FIX_HEIGHT";

// A shell with a recording target t and two fields f (at 10,10) and g (at 10,40), 200x20 each, of
// the extra options given; the script's lines follow.
std::string two_fields(const std::string& extra, const std::string& lines) {
    return "new FXShell s - w=320 h=200\n"
           "valuetarget t\n"
           "new FXTextField f s target=t columns=10 " + fixed + extra + " x=10 y=10 w=200 h=20\n"
           "new FXTextField g s target=t columns=10 " + fixed + " x=10 y=40 w=200 h=20\n"
           "show s\nlayout\nprocess 10\nfocus f\n" + lines;
}

std::string field_line(const std::string& name, const std::string& text, int cursor, int anchor, int selected) {
    return "{\"field\":\"" + name + "\",\"text\":\"" + text + "\",\"cursor\":" + std::to_string(cursor) +
           ",\"anchor\":" + std::to_string(anchor) + ",\"selected\":" + std::to_string(selected) + "}\n";
}

std::string told(const std::string& sender, const char* type, const std::string& text) {
    return std::string("{\"target\":\"t\",\"sender\":\"") + sender + "\",\"type\":\"" + type +
           "\",\"id\":0,\"text\":\"" + text + "\"}\n";
}

} // namespace

TEST(TextFieldScript, KeysEditThroughTheFocusChain) {
    struct Case {
        const char* keys; // one key text a line
        const char* text;
        int cursor, anchor, selected;
    } cases[] = {
        {"a\nb\nc\n", "abc", 3, 3, 0},
        {"a\nb\nHome\nx\n", "xab", 1, 1, 0},
        {"a\nb\nc\nLeft\nBackSpace\n", "ac", 1, 1, 0},
        {"a\nb\nc\nShift+Home\n", "abc", 0, 3, 1},
        {"a\nb\nc\nShift+Left\nShift+Left\nDelete\n", "a", 1, 1, 0},
        {"a\nb\nc\nHome\nInsert\nx\ny\n", "xyc", 2, 2, 0},
        {"a\nb\nCtrl+a\nz\n", "z", 1, 1, 0},
        {"a\nHome\nBackSpace\nEnd\nDelete\n", "a", 1, 1, 0},
    };
    for (const Case& c : cases) {
        std::string lines;
        std::string keys = c.keys;
        for (size_t at = 0, end; (end = keys.find('\n', at)) != std::string::npos; at = end + 1)
            lines += "key f " + keys.substr(at, end - at) + "\n";
        ScriptRun run = run_tk_script(two_fields("", lines + "fieldtext f\n"));
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string last = field_line("f", c.text, c.cursor, c.anchor, c.selected);
        ASSERT_GE(run.out.size(), last.size()) << c.keys;
        EXPECT_EQ(run.out.substr(run.out.size() - last.size()), last) << c.keys << run.out;
    }
}

TEST(TextFieldScript, ChangesAndEnterReachTheTarget) {
    ScriptRun run = run_tk_script(two_fields("", "key f 1\nkey f 2\nkey f BackSpace\nkey f Return\nkey f Return\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, told("f", "SEL_CHANGED", "1") + told("f", "SEL_CHANGED", "12") + told("f", "SEL_CHANGED", "1") +
                           told("f", "SEL_COMMAND", "1") + told("f", "SEL_COMMAND", "1"));
}

TEST(TextFieldScript, IntegerFieldTakesOnlyIntegerText) {
    ScriptRun run = run_tk_script(two_fields("|TEXTFIELD_INTEGER", "key f -\nkey f 1\nkey f .\nkey f a\nkey f 5\n"
                                                                    "fieldtext f\nsettext f 3x\nsettext f \\s42\\s\n"
                                                                    "fieldtext f\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(field_line("f", "-15", 3, 3, 0)), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("{\"field\":\"f\",\"taken\":0}\n{\"field\":\"f\",\"taken\":1}\n"), std::string::npos);
    EXPECT_NE(run.out.find(field_line("f", " 42 ", 3, 3, 0)), std::string::npos) << run.out;
}

TEST(TextFieldScript, ClicksOnTheApplicationsClock) {
    // Two presses within the click speed make a double click, which selects everything; after a
    // pause a press is a single click again and only places the caret.
    ScriptRun run = run_tk_script(two_fields("", "settext f hello\\sworld\n"
                                                 "press f 30 10\nrelease f\nfieldtext f\n"
                                                 "press f 30 10\nrelease f\nfieldtext f\n"
                                                 "process 1000\n"
                                                 "press f 30 10\nrelease f\nfieldtext f\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "{\"field\":\"f\",\"taken\":1}\n" + field_line("f", "hello world", 5, 5, 0) +
                           field_line("f", "hello world", 11, 0, 1) + field_line("f", "hello world", 5, 5, 0));
}

TEST(TextFieldScript, MiddleClickPastesAnotherFieldsSelection) {
    ScriptRun run = run_tk_script(two_fields("", "settext f hello\\sworld\ncall f setSelection 6 5\n"
                                                 "press g 5 10 middle\nrelease g\nfieldtext g\n"
                                                 "query f selected\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(told("g", "SEL_CHANGED", "world") + field_line("g", "world", 5, 5, 0)), std::string::npos)
        << run.out;
}

TEST(TextFieldScript, PasswordFieldGivesOnlyGlyphs) {
    ScriptRun run = run_tk_script(two_fields("|TEXTFIELD_PASSWORD", "key f p\nkey f w\nkey f Ctrl+a\nkey f Ctrl+c\n"
                                                                     "key f Ctrl+x\nfieldtext f\n"
                                                                     "press g 5 10 middle\nrelease g\n"
                                                                     "focus g\nkey g Ctrl+v\nfieldtext g\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(field_line("f", "pw", 2, 0, 1)), std::string::npos) << run.out;
    // The middle click brought two glyphs; the clipboard had nothing to give.
    EXPECT_NE(run.out.find(field_line("g", "\u25CF\u25CF", 2, 2, 0)), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(told("g", "SEL_CHANGED", "pw")), std::string::npos) << run.out;
}

TEST(SpinnerScript, StepsTypedValuesAndTheirMessages) {
    ScriptRun run = run_tk_script("new FXShell s - w=320 h=200\n"
                                  "valuetarget t\n"
                                  "new FXSpinner n s target=t columns=5 "
                                  "opts=LAYOUT_FIX_X|LAYOUT_FIX_Y|LAYOUT_FIX_WIDTH|LAYOUT_FIX_HEIGHT x=10 y=10 w=100 h=22\n"
                                  "show s\nlayout\nprocess 10\n"
                                  "call n spinRange 0 10\nfocus n\n"
                                  "key n Up\nkey n Up\nkey n Down\nfieldtext n\n"
                                  "key n End\nkey n BackSpace\nfieldtext n\nquery n value\n"
                                  "key n 1\nkey n 2\nfieldtext n\nquery n value\n"
                                  "key n Return\nfieldtext n\n");
    ASSERT_EQ(run.status, 0) << run.err;
    auto value = [](const char* type, int v) {
        return std::string("{\"target\":\"t\",\"sender\":\"n\",\"type\":\"") + type + "\",\"id\":0,\"value\":" +
               std::to_string(v) + "}\n";
    };
    EXPECT_EQ(run.out, value("SEL_COMMAND", 1) + value("SEL_COMMAND", 2) + value("SEL_COMMAND", 1) +
                           field_line("n", "1", 0, 0, 0) +
                           // Clearing the text leaves the value as it was.
                           field_line("n", "", 0, 0, 0) + "{\"name\":\"n\",\"field\":\"value\",\"value\":1}\n" +
                           // Typing 12 in 0..10: 1, then 10, while the text stays as typed.
                           value("SEL_CHANGED", 10) + field_line("n", "12", 2, 2, 0) +
                           "{\"name\":\"n\",\"field\":\"value\",\"value\":10}\n" +
                           // Enter writes the value back and commits it.
                           value("SEL_COMMAND", 10) + field_line("n", "10", 2, 2, 0));
}

TEST(TextFieldScript, TheCaretBlinksOnTheScriptsClockWhileFocusedAndStopsWhenNot) {
    // A key makes the shell active and gives f the focus: the caret shows, then turns every 500 ms
    // of script time; once g has the focus (which commits f's text), f's caret stays off however
    // long the script waits.
    const std::string caret = "query f caret\n";
    ScriptRun run = run_tk_script(two_fields("", "key f a\n" + caret + "process 499\n" + caret + "process 1\n" + caret +
                                                     "process 500\n" + caret + "focus g\n" + caret + "process 1500\n" +
                                                     caret));
    ASSERT_EQ(run.status, 0) << run.err;
    auto on = [](int v) { return "{\"name\":\"f\",\"field\":\"caret\",\"value\":" + std::to_string(v) + "}\n"; };
    EXPECT_EQ(run.out, told("f", "SEL_CHANGED", "a") + on(1) + on(1) + on(0) + on(1) + told("f", "SEL_COMMAND", "a") + on(0) +
                           on(0));
}

TEST(TextFieldScript, CallAndQueryTakeQuotedTextsAndFindTheMemberOfTheWindowsOwnClass) {
    // setText and getText are registered for labels and for text fields alike: each window finds
    // its own class's, a button its base label's; a getter takes an argument.
    ScriptRun run = run_tk_script(two_fields("", "new FXButton b s text=x opts=LAYOUT_FIX_X|LAYOUT_FIX_Y x=10 y=70\n"
                                                 "call f setText \"Disk 1 of two\"\n"
                                                 "call b setText \"Wipe now\"\n"
                                                 "call f setSelection 0 4\n"
                                                 "query f getText\nquery b getText\n"
                                                 "query f isPosSelected 2\nquery f isPosSelected 5\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "{\"name\":\"f\",\"field\":\"getText\",\"value\":\"Disk 1 of two\"}\n"
                       "{\"name\":\"b\",\"field\":\"getText\",\"value\":\"Wipe now\"}\n"
                       "{\"name\":\"f\",\"field\":\"isPosSelected\",\"value\":1}\n"
                       "{\"name\":\"f\",\"field\":\"isPosSelected\",\"value\":0}\n");
    for (const char* bad : {"call f setText \"open\n", "call f setText one two\n", "query f isPosSelected x\n",
                            "call f noSuchMember\n"})
        EXPECT_EQ(run_tk_script(two_fields("", bad)).status, 1) << bad;
}
