// The text editor's dialogs through `tk-driver run` scripts on the memory display: keys typed into
// the input dialog and the search and replace dialogs reach the editor as the program's dispatcher
// hands them over (the active window, its focus, the default button and the mnemonics).
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string line(const std::string& name, const std::string& field, const std::string& quoted) {
    return "{\"name\":\"" + name + "\",\"field\":\"" + field + "\",\"value\":" + quoted + "}\n";
}
std::string text(const std::string& name, const std::string& field, const std::string& value) {
    return line(name, field, "\"" + value + "\"");
}
std::string number(const std::string& name, const std::string& field, long value) {
    return line(name, field, std::to_string(value));
}
std::string command(const std::string& name, int id) {
    return "{\"textcommand\":\"" + name + "\",\"id\":" + std::to_string(id) + "}\n";
}

const std::string editor = "new FXShell s - w=300 h=100\n"
                           "new FXText t s x=0 y=0 w=300 h=100 "
                           "opts=LAYOUT_FIX_X|LAYOUT_FIX_Y|LAYOUT_FIX_WIDTH|LAYOUT_FIX_HEIGHT text=";

TEST(TextDialogsScript, TheInputDialogRefusesANumberOutOfRangeUntilOneIsIn) {
    ScriptRun run = run_tk_script("new FXInputDialog I - caption=Number label=&Number: opts=INPUTDIALOG_INTEGER "
                                  "lowest=1 highest=10\n"
                                  "call I setText \"12\"\nexecute I\nkey I Return\nquery I text\n"
                                  "key I 5\nkey I Return\nquery I text\n",
                                  {}, "memory:640x480x16");
    ASSERT_EQ(run.status, 0) << run.err;
    // One refusal, one beep (the driver prints a beep as BEL), though Return reached both the
    // field and the default button.
    EXPECT_EQ(run.out, "\a" + text("I", "text", "12") + "{\"dialog\":\"I\",\"result\":1}\n" + text("I", "text", "5"));
}

TEST(TextDialogsScript, GotoLineMovesToTheTypedLine) {
    ScriptRun run = run_tk_script(editor + "a\\nb\\nc\\nd\nshow s\nprocess\n"
                                           "textcommand t ID_GOTO_LINE G\nkey G 3\nkey G Return\nquery t cursorrow\n"
                                           "textcommand t ID_GOTO_LINE H\nkey H 0\nkey H Return\nkey H Escape\n"
                                           "query t cursorrow\n",
                                  {}, "memory:640x480x16");
    ASSERT_EQ(run.status, 0) << run.err;
    // 0 is refused with a beep; Escape then leaves the cursor where it was.
    EXPECT_EQ(run.out, command("t", 124) + number("t", "cursorrow", 2) + "\a" + command("t", 124) +
                           number("t", "cursorrow", 2));
}

TEST(TextDialogsScript, SearchTypedIntoTheDialogAndSteppedOnWithControlF) {
    ScriptRun run = run_tk_script(editor + "one\\stwo\\sone\\stwo\nshow s\nprocess\n"
                                           "textcommand t ID_SEARCH S\nkey S t\nkey S w\nkey S o\nkey S Return\n"
                                           "query t selstart\nquery t selend\n"
                                           "textcommand t ID_SEARCH S2\nkey S2 Up\nquery S2 search\nkey S2 Ctrl+f\n"
                                           "key S2 Ctrl+f\nkey S2 Escape\nquery t selstart\n",
                                  {}, "memory:640x480x16");
    ASSERT_EQ(run.status, 0) << run.err;
    // Without a registry (the driver has none) there is no history: Up empties the field, and
    // each step searches for nothing, which beeps and keeps the selection.
    EXPECT_EQ(run.out, command("t", 127) + number("t", "selstart", 4) + number("t", "selend", 7) +
                           text("S2", "search", "") + "\a\a" + command("t", 127) + number("t", "selstart", 4));
}

TEST(TextDialogsScript, ReplaceAllBackwardRoundTheText) {
    ScriptRun run = run_tk_script(editor + "aaa\\saaa\nshow s\nprocess\ncall t setCursorPos 3\n"
                                           "textcommand t ID_REPLACE R\nkey R a\nkey R a\ncall R setReplaceText \"X\"\n"
                                           "key R Alt+b\nquery R mode\nsend R SEL_COMMAND 67\nquery t text\n"
                                           "query t cursor\n",
                                  {}, "memory:640x480x16");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, number("R", "mode", 1) + command("t", 128) + text("t", "text", "aX aX") +
                           number("t", "cursor", 5));
}

TEST(TextDialogsScript, IgnoreCaseByItsMnemonic) {
    ScriptRun run = run_tk_script(editor + "Wipe\\sWIPE\\swipe\nshow s\nprocess\n"
                                           "textcommand t ID_SEARCH S\nkey S w\nkey S i\nkey S p\nkey S e\n"
                                           "key S Alt+i\nquery S mode\nkey S Return\nquery t selstart\n",
                                  {}, "memory:640x480x16");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, number("S", "mode", 4) + command("t", 127) + number("t", "selstart", 0));
}

} // namespace

namespace {

// The replace dialog with a search, a replacement and Ignore Case chosen, in both looks.
TEST(TextDialogsScreenshot, TheReplaceDialogInBothLooks) {
    const std::string script = "new FXReplaceDialog R - caption=Replace\nexecute R\nkey R d\nkey R i\nkey R s\n"
                               "key R k\ncall R setReplaceText \"volume\"\nkey R Alt+i\nprocess\nscreenshot\n"
                               "key R Escape\n";
    for (const char* mode : {"440x220x8", "440x220x32"})
        expect_screenshot(script, mode, std::string("replace_dialog_") + mode);
}

} // namespace
