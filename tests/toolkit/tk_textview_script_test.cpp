// The multi-line text widget through `tk-driver run` scripts on the memory display: its rows and
// search from a script, the case change of a selection, and pictures of the selection and the
// caret in both looks.
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds the line a `query` prints for a numeric answer; the expected outputs below join these in
// query order.
std::string value(const std::string& name, const std::string& field, long v) {
    return "{\"name\":\"" + name + "\",\"field\":\"" + field + "\",\"value\":" + std::to_string(v) + "}\n";
}

const std::string fixed = "LAYOUT_FIX_X|LAYOUT_FIX_Y|LAYOUT_FIX_WIDTH|LAYOUT_FIX_HEIGHT";

TEST(TextViewScript, RowsAndSearchFromAScript) {
    // At 6 columns the text wraps into "wipe ", "the ", "disk", "now" and the empty row after the
    // last line end: 5 rows. The first two searches differ only in their flags: with 4, "DISK"
    // matches at 9; with 0 the case must agree, hence -1. The third starts at 20, past the 18
    // characters, and still finds "the" at 5, so it goes round the end. Bracket 1 of "f((a)b)"
    // pairs with 6, as the inner pair at 2 and 4 is skipped.
    ScriptRun run = run_tk_script("new FXShell s - w=200 h=100\n"
                                  "new FXText t s x=0 y=0 w=200 h=100 wrapColumns=6 opts=TEXT_WORDWRAP|TEXT_FIXEDWRAP|" +
                                  fixed +
                                  " text=wipe\\sthe\\sdisk\\nnow\\n\n"
                                  "show s\nprocess\nquery t rows\n"
                                  "query t searchText \"DISK\" 0 4\nquery t searchText \"DISK\" 0 0\n"
                                  "query t searchText \"the\" 20 6\ncall t setText \"f((a)b)\"\n"
                                  "query t findMatchingBracket 1\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, value("t", "rows", 5) + value("t", "searchText", 9) + value("t", "searchText", -1) +
                           value("t", "searchText", 5) + value("t", "findMatchingBracket", 6));
}

TEST(TextViewScript, UpperCaseOfALongerTextSelectsAllOfIt) {
    // The second number of setSelection is a length: 5 and 6 cover the six letters of the second
    // word. Its sharp s becomes SS, so the selection ends at 5 + 7 = 12 and the text grows from 16
    // to 17. The literal is split after \x9F because the following e is a hex digit and would be
    // read into the escape.
    ScriptRun run = run_tk_script("new FXShell s - w=200 h=100\n"
                                  "new FXText t s x=0 y=0 w=200 h=100 opts=" +
                                  fixed +
                                  " text=eine\\sStra\xC3\x9F"
                                  "e\\shier\n"
                                  "show s\nprocess\ncall t setSelection 5 6\ncall t upperCase\n"
                                  "query t selstart\nquery t selend\nquery t length\nquery t modified\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, value("t", "selstart", 5) + value("t", "selend", 12) + value("t", "length", 17) +
                           value("t", "modified", 1));
}

TEST(TextViewScript, TheCaretBlinksOnTheScriptsClockWhileFocused) {
    ScriptRun run = run_tk_script("new FXShell s - w=160 h=80\nnew FXText t s x=4 y=4 w=152 h=72 opts=" + fixed +
                                  " text=abc\nshow s\nprocess\nquery t caret\nfocus t\nkey t Ctrl+q\nprocess\n"
                                  "query t caret\nprocess 500\nquery t caret\nprocess 500\nquery t caret\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // 0 without the focus, 1 once the focus is in, then one flip for each `process 500`.
    EXPECT_EQ(run.out, value("t", "caret", 0) + value("t", "caret", 1) + value("t", "caret", 0) +
                           value("t", "caret", 1));
}

// A selection over a line end (its band reaches the right edge), a wrapped row and the caret at
// the selection's end.
TEST(TextViewScreenshot, SelectionAndCaretInBothLooks) {
    for (const char* look : {"plain", "image"}) {
        temp_dir dir;
        const std::string shot = dir / "shot.png";
        // The selection of 12 characters from 5 is "the disk", the line end and "aft", so it ends
        // at 17 on the second line.
        const std::string script = std::string("theme ") + look +
                                   "\nnew FXShell s - w=160 h=80\n"
                                   "new FXText t s x=4 y=4 w=152 h=72 opts=TEXT_WORDWRAP|" +
                                   fixed +
                                   " text=Wipe\\sthe\\sdisk\\nafter\\s(check)\\nand\\sthen\\swipe\\sthe\\snext\\sone\\s"
                                   "too\\n\n"
                                   "show s\nprocess\ncall t setSelection 5 12\nfocus t\nkey t Ctrl+q\nprocess\n"
                                   "screenshot\n";
        ASSERT_EQ(screenshot(script, "160x80x16", dir, shot), 0) << look;
        EXPECT_TRUE(same_picture(shot, std::string(TK_EXPECTED_DIR) + "/textview_" + look + ".png")) << look;
    }
}

} // namespace
