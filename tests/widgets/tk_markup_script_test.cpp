// The mark-up text view through `tk-driver run` scripts on a memory display: a link clicked with
// the pointer reaches the target once and nothing else, outside texts are shown as typed, the view
// wraps to the width its container gives it, and pictures of the view in both looks.
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size())
        ++n;
    return n;
}

const std::string VIEW = "new FXShell s - w=300 h=100\nvaluetarget t\n"
                         "new FXQTextView v s x=0 y=0 w=300 h=100 target=t selector=5\n";

// Fault 3: the click tells the target the URL, once, on the press; the view runs nothing itself.
TEST(MarkupScript, ALinkClickedWithThePointerIsReportedOnce) {
    ScriptRun run = run_tk_script(VIEW +
                                  "call v setText \"<link url=help:wipe>manual</link> of the program\"\n"
                                  "show s\nprocess\n"
                                  "press v 8 8\nrelease v\nprocess\n"
                                  "press v 290 8\nrelease v\npress v 8 90\nrelease v\nprocess\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string reported =
        "{\"target\":\"t\",\"sender\":\"v\",\"type\":\"SEL_COMMAND\",\"id\":5,\"text\":\"help:wipe\"}";
    EXPECT_EQ(count(run.out, reported), 1u) << run.out;
    EXPECT_EQ(count(run.out, "SEL_COMMAND"), 1u) << run.out;
}

// Fault 2: a name read from a disk, placed into the program's mark-up, adds no tag.
TEST(MarkupScript, OutsideTextsAreShownAsTyped) {
    ScriptRun run = run_tk_script(VIEW + "markupfill v \"Disk <b>{}</b> wiped\" \"<link url=x>evil</link><c><hotkey>Q\"\n"
                                         "query v links\nquery v hotKey\nquery v numParagraphs\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"text\":\"Disk <link url=x>evil</link><c><hotkey>Q wiped\""), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"field\":\"links\",\"value\":0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"field\":\"hotKey\",\"value\":0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"field\":\"numParagraphs\",\"value\":1"), std::string::npos) << run.out;
}

// Fault 1: a '<' without its '>' hides nothing.
TEST(MarkupScript, AnUnclosedTagIsShownAndTheRestStays) {
    ScriptRun run = run_tk_script(VIEW + "call v setText \"Size <b 20 GB, <b>done</b>\"\nquery v getText\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "{\"name\":\"v\",\"field\":\"getText\",\"value\":\"Size <b 20 GB, done\"}\n");
}

// The view wraps to the width its container gives it and takes the height of its lines.
TEST(MarkupScript, TheViewWrapsToTheWidthItIsGiven) {
    const std::string frame = "new FXShell s - w=300 h=100\n"
                              "new FXVerticalFrame f s x=0 y=0 w=%W h=100 padLeft=0 padRight=0 padTop=0 padBottom=0\n"
                              "new FXQTextView v f opts=LAYOUT_FILL|VSCROLLER_NEVER|HSCROLLER_NEVER\n"
                              "call v setText \"Every sector of the selected disk is overwritten.\"\n"
                              "show s\nprocess\nmarkuplines v\n";
    auto at = [&](const char* w) {
        std::string script = frame;
        script.replace(script.find("%W"), 2, w);
        ScriptRun run = run_tk_script(script);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    };
    EXPECT_NE(at("300").find("\"lines\":[\"Every sector of the selected disk is overwritten.\"],\"x\":[4]"),
              std::string::npos);
    EXPECT_NE(at("60").find("\"lines\":[\"Every \",\"sector of \",\"the \",\"selected \",\"disk is \","
                            "\"overwritten.\"]"),
              std::string::npos);
}

// With the focus the lines are drawn off screen and copied: the same picture as without it (in the
// plain look, whose bars do not change with the focus). A key first makes the shell active; the
// view scrolls down and back up to be painted again while focused.
TEST(MarkupScreenshot, TheFocusedViewLooksTheSame) {
    const std::string view = "theme plain\nnew FXShell s - w=200 h=40\nnew FXQTextView v s x=0 y=0 w=200 h=40\n"
                             "call v setText \"<c><b>Title</b></c>A <link url=x>link</link> and text that wraps "
                             "over a few lines, more than fit.\"\nshow s\nprocess\n";
    std::vector<png_byte> shots[2];
    for (int focused = 0; focused < 2; ++focused) {
        temp_dir dir;
        const std::string shot = dir / "shot.png";
        const std::string focus = focused ? "key v a\npress v 150 30\nrelease v\nkey v Down\nkey v Up\nprocess\n" : "";
        ASSERT_EQ(screenshot(view + focus + "screenshot\n", "200x40x16", dir, shot), 0);
        png_uint_32 w = 0, h = 0;
        shots[focused] = read_png(shot, w, h);
        ASSERT_FALSE(shots[focused].empty());
    }
    EXPECT_TRUE(shots[0] == shots[1]);
    ScriptRun run = run_tk_script(view + "key v a\npress v 150 30\nrelease v\nprocess\nquery v active\n");
    EXPECT_NE(run.out.find("\"field\":\"active\",\"value\":1"), std::string::npos) << run.out << run.err;
}

// Alignment, bold, an indent, a tab, a hot-key letter and a link, with the vertical bar of a text
// taller than the view, in each look (tests/widgets/expected; WIPER_UPDATE_EXPECTED=1 writes them
// again on purpose).
TEST(MarkupScreenshot, BothLooksDrawTheViewAsStored) {
    for (const char* look : {"plain", "image"}) {
        const std::string script =
            std::string("theme ") + look +
            "\nnew FXShell s - w=200 h=90\nnew FXQTextView v s x=0 y=0 w=200 h=90\n"
            "call v setText \"<c><b>Wipe finished</b></c>Disk <hotkey>D</hotkey>one: <link url=x>details</link>"
            "<l><indent value=2>indented<tab>tab</indent><r>right</r>Last line of a text that is taller than "
            "the view.\"\nshow s\nprocess\nscreenshot\n";
        expect_screenshot(script, "200x90x16", std::string("markup_") + look);
    }
}

}  // namespace
