// The mark-up text view through `tk-driver run` scripts on a memory display: a link clicked with
// the pointer reaches the target once and nothing else, outside texts are shown as typed, the view
// wraps to the width its container gives it, and pictures of the view in both looks.
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <string>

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
                                  "markup v \"<link url=help:wipe>manual</link> of the program\"\n"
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
    ScriptRun run = run_tk_script(VIEW + "markup v \"Size <b 20 GB, <b>done</b>\"\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"taken\":1,\"text\":\"Size <b 20 GB, done\""), std::string::npos) << run.out;
}

// The view wraps to the width its container gives it and takes the height of its lines.
TEST(MarkupScript, TheViewWrapsToTheWidthItIsGiven) {
    const std::string frame = "new FXShell s - w=300 h=100\n"
                              "new FXVerticalFrame f s x=0 y=0 w=%W h=100 padLeft=0 padRight=0 padTop=0 padBottom=0\n"
                              "new FXQTextView v f opts=LAYOUT_FILL|VSCROLLER_NEVER|HSCROLLER_NEVER\n"
                              "markup v \"Every sector of the selected disk is overwritten.\"\n"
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

// Alignment, bold, an indent, a tab, a hot-key letter and a link, with the vertical bar of a text
// taller than the view, in each look (tests/widgets/expected; WIPER_UPDATE_EXPECTED=1 writes them
// again on purpose).
TEST(MarkupScreenshot, BothLooksDrawTheViewAsStored) {
    for (const char* look : {"plain", "image"}) {
        const std::string script =
            std::string("theme ") + look +
            "\nnew FXShell s - w=200 h=90\nnew FXQTextView v s x=0 y=0 w=200 h=90\n"
            "markup v \"<c><b>Wipe finished</b></c>Disk <hotkey>D</hotkey>one: <link url=x>details</link>\\n"
            "<indent value=2>indented<tab>tab</indent>\\n<r>right</r>Last line of a text that is taller than "
            "the view.\"\nshow s\nprocess\nscreenshot\n";
        expect_screenshot(script, "200x90x16", std::string("markup_") + look);
    }
}

}  // namespace
