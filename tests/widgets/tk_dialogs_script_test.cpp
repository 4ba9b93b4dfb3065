// The pending, progress and finish dialogs driven by `tk-driver run` scripts: the pending dialog's
// time left on the script's clock, its Escape, and its picture at a fixed progress in both looks;
// the progress dialogs' bar, text and pointer grab; the finish dialog's pictures, text, answers
// and picture in both looks.
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"
#include "tests/widgets/tk_widget_lines.h"
#include "toolkit/fxdefs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Returns the whole output line a text query prints, line end included, so a test can join these
// results in the order of its queries and compare the sum with all of run.out.
std::string value(const char* name, const char* field, const std::string& text) {
    return tk_text_line(name, field, text);
}
std::string number(const char* name, const char* field, long n) {
    return tk_number_line(name, field, n);
}
// Gives the line with the answer of an executed dialog, unlike the two above, which stand for a
// query's line.
std::string result(const char* name, int r) {
    return tk_result_line(name, r);
}

// A pending dialog D with cancel button, half-way through a two-pass wipe.
const std::string pending = "catalogue\n"
                            "new FXQPendingDialog D - caption=Wiping opts=0xb20000\n"
                            "call D setOverallTotal 100\n"
                            "call D setOperationText \"Wiping <b>disk 1</b> with <b>two passes</b>\"\n"
                            "call D setPhaseText \"Pass 1 of 2: writing\"\n"
                            "call D setProgress 40\n";

// The expected times fit elapsed time * work left / work done, with a total of 100. After 1 + 19 =
// 20 s half is done, so 20 * 50 / 50 = 20 s are left. After 60 s more, 60 is done: 80 * 40 / 60 =
// 53.3, shown as 53 s. Ten done at 0 s and again at 1 s still reads as estimating.
TEST(PendingDialogScript, TheTimeLeftRunsOnTheScriptsClock) {
    ScriptRun run = run_tk_script(pending + "call D setOverallProgress 10\nquery D timeLeft\n"
                                            "process 1000\ncall D setOverallProgress 10\nquery D timeLeft\n"
                                            "process 19000\ncall D setOverallProgress 50\nquery D timeLeft\n"
                                            "process 60000\ncall D setOverallProgress 60\nquery D timeLeft\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, value("D", "timeLeft", "Time left: estimating...") +
                           value("D", "timeLeft", "Time left: estimating...") +
                           value("D", "timeLeft", "Time left: 20 s") + value("D", "timeLeft", "Time left: 53 s"));
}

TEST(PendingDialogScript, EscapeReachesTheCancelOnlyWithTheCloseBox) {
    struct Case {
        const char* opts;
        int button;
    } cases[] = {{"0xb20000", 1}, {"0x220000", 0}};
    // The options are fixed when the dialog is made, so each case runs a script with a dialog of
    // its own.
    for (const Case& c : cases) {
        // The base dialog does nothing on a cancel: it stays open either way.
        ScriptRun run = run_tk_script(std::string("catalogue\nnew FXQPendingDialog D - caption=Wiping opts=") + c.opts +
                                      "\nopen D\nprocess 10\nkey D Escape\nprocess 10\nquery D shown\n"
                                      "query D cancelButton\nquery D cancelled\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, number("D", "shown", 1) + number("D", "cancelButton", c.button) + number("D", "cancelled", 0))
            << c.opts;
    }
}

// No theme line is given: the two looks come from the two screen modes alone, and each mode has
// its own stored picture, such as pending_dialog_560x400x8. The script's clock moves before the
// progress is set, so the time left doesn't depend on the speed of the machine.
TEST(PendingDialogScript, ItsPictureAtAFixedProgressInBothLooks) {
    const std::string script = pending + "process 20000\ncall D setOverallProgress 50\nopen D\nprocess 10\nscreenshot\n";
    for (const char* mode : {"560x400x8", "560x400x32"})
        expect_screenshot(script, mode, std::string("pending_dialog_") + mode);
}

// Progress is held between 0 and the total, which is 100 when none is set: 250 reads back as 100
// and -5 as 0. The -5 case sets 30 first, so that its 0 can't be just the starting value. A dialog
// given no text reads back a single blank.
TEST(ProgressDialogScript, TheBarTheTextAndADialogWithoutBar) {
    struct Case {
        const char* what;
        const char* params;
        const char* lines;
        const char* text;
        long progress;
    } cases[] = {
        {"progress and text", "", "call P setProgress 30\ncall P setText \"Scanning disk 2\"\n", "Scanning disk 2", 30},
        {"above the total the bar is full", "", "call P setProgress 250\n", " ", 100},
        {"below 0 the bar is empty", "", "call P setProgress 30\ncall P setProgress -5\n", " ", 0},
        {"without a bar only the text changes", "opts=0x10220000",
         "call P setProgress 30\ncall P setText \"Reading\"\n", "Reading", -1},
    };
    for (const Case& c : cases) {
        ScriptRun run = run_tk_script(std::string("new FXQProgressDialog P - caption=Busy ") + c.params + "\n" +
                                      c.lines + "query P text\nquery P progress\n");
        ASSERT_EQ(run.status, 0) << c.what << "\n" << run.err;
        // Without a bar the progress reads -1, and setProgress is still accepted: the script ends
        // with status 0.
        EXPECT_EQ(run.out, value("P", "text", c.text) + number("P", "progress", c.progress)) << c.what;
    }
}

// The same click on b is made twice, once while P is open and once after it is hidden. Target t
// prints the messages b sends, so their place in the output tells which click caused them.
TEST(ProgressDialogScript, ASimpleProgressDialogTakesEveryClickAndIgnoresEscapeWhileShown) {
    ScriptRun run = run_tk_script("new FXShell s - x=300 y=300 w=200 h=100\n"
                                  "target t\n"
                                  "new FXButton b s text=Hit target=t selector=7 opts=FRAME_RAISED|LAYOUT_FIX_X|"
                                  "LAYOUT_FIX_Y|LAYOUT_FIX_WIDTH|LAYOUT_FIX_HEIGHT x=10 y=10 w=80 h=30\n"
                                  "show s\nlayout\nprocess 10\n"
                                  "new FXQSimpleProgressDialog P - caption=Busy\n"
                                  "open P\nprocess 10\nquery P grabbed\n"
                                  "press b 4 4\nrelease b\nkey P Escape\nprocess 10\nquery P shown\n"
                                  "call P hide\nprocess 10\nquery P grabbed\n"
                                  "press b 4 4\nrelease b\n",
                                  {}, "memory:640x480x16");
    ASSERT_EQ(run.status, 0) << run.err;
    // The button hears of no press while the dialog holds the grab; once it is hidden, the same
    // click reaches the button and makes its command.
    const size_t hidden = run.out.find(number("P", "grabbed", 0));
    // The "grabbed 0" line divides the output into the time before and after the hiding. Its
    // position must be known before the comparisons below mean anything.
    ASSERT_NE(hidden, std::string::npos) << run.out;
    EXPECT_NE(run.out.find(number("P", "grabbed", 1)), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(number("P", "shown", 1)), std::string::npos) << "Escape leaves it open\n" << run.out;
    // The comma after the number keeps a longer number with the same first digits from matching,
    // as 7 would match in 70.
    const std::string press = "\"type\":" + std::to_string(SEL_LEFTBUTTONPRESS) + ",";
    const std::string command = "\"type\":" + std::to_string(SEL_COMMAND) + ",";
    // find gives the first match, so a press printed while the dialog was still open would lie
    // before hidden and fail here.
    EXPECT_GT(run.out.find(press), hidden) << run.out;
    EXPECT_GT(run.out.find(command), hidden) << run.out;
    // Two command lines would make the first and the last match differ.
    EXPECT_EQ(run.out.find(command), run.out.rfind(command)) << run.out;
}

// A finish dialog F with the text; the lines follow.
std::string finish(const std::string& params, const std::string& lines) {
    // The script splits its lines at blanks, so the blanks inside the text are written \s. The
    // real blank at the end separates the text from params, which belong to the same line, for
    // example banner=i.
    return "catalogue\nnew FXQFinishDialog F - caption=Done text=<b>All\\sdone.</b>\\sThe\\sdisks\\swere\\swiped. " +
           params + "\n" + lines;
}

TEST(FinishDialogScript, ItsPicturesAndText) {
    ScriptRun plain = run_tk_script(finish("", "query F pictures\nquery F text\n"));
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The text reads back without its <b> tags.
    EXPECT_EQ(plain.out, value("F", "pictures", "120,120,240") + value("F", "text", "All done. The disks were wiped."));
    // A banner given replaces the banner only, never the mark.
    ScriptRun given = run_tk_script("icon i " TK_PICTURES_DIR "/drive16.png\n" +
                                    finish("banner=i", "query F pictures\n"));
    ASSERT_EQ(given.status, 0) << given.err;
    // The icon line prints a line of its own first, which is cut off here. Only the first of the
    // three numbers changes, from 120 to 16.
    EXPECT_EQ(given.out.substr(given.out.find('\n') + 1), value("F", "pictures", "16,120,240"));
}

// The lines that end the dialog follow execute, and the result line is the only output. The close
// box case needs its frame line first, as that introduces the name C used in C.close.
TEST(FinishDialogScript, AcceptAnswers1AndEscapeOrTheCloseBox0) {
    struct Case {
        const char* how;
        const char* lines;
        int answer;
    } cases[] = {
        {"Return on the default button", "key F Return\n", 1},
        {"Escape", "key F Escape\n", 0},
        {"the close box", "frame F C\npress C.close 3 3\nrelease C.close\n", 0},
    };
    for (const Case& c : cases) {
        ScriptRun run = run_tk_script(finish("", std::string("execute F\n") + c.lines), {}, "memory:640x480x16");
        ASSERT_EQ(run.status, 0) << c.how << "\n" << run.err;
        EXPECT_EQ(run.out, result("F", c.answer)) << c.how;
    }
}

// The screenshot has to stand between execute and Escape, while the dialog is open. Escape then
// ends the dialog so that the script can finish.
TEST(FinishDialogScript, ItsPictureInBothLooks) {
    const std::string script = finish("", "execute F\nscreenshot\nkey F Escape\n");
    for (const char* mode : {"560x400x8", "560x400x32"})
        expect_screenshot(script, mode, std::string("finish_dialog_") + mode);
}

} // namespace
