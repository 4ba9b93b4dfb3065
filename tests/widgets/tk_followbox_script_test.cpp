// The follow box and the sizer through `tk-driver run` scripts: drags of the bar and the handles by
// injected pointer events, the target's SEL_CHANGED, and pictures of both controls in both looks
// against the stored ones (tests/widgets/expected; WIPER_UPDATE_EXPECTED=1 writes them again).
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string fixed = "LAYOUT_FIX_X|LAYOUT_FIX_Y|LAYOUT_FIX_WIDTH|LAYOUT_FIX_HEIGHT";

// A box 300 x 40 at the shell's corner; `more` adds windows before the shell is shown.
std::string box_script(const std::string& opts, const std::string& more = "") {
    return "new FXShell s - w=320 h=90\nnew FXQFollowBox B s x=0 y=0 w=300 h=40 opts=" + opts +
           "|FRAME_SUNKEN|FRAME_THICK|" + fixed + "\n" + more + "show s\nprocess\n";
}

std::string value(const std::string& field, long v) {
    return "{\"name\":\"B\",\"field\":\"" + field + "\",\"value\":" + std::to_string(v) + "}\n";
}

TEST(FollowBoxScript, PointerDragsMoveThePartUnderThePress) {
    struct Case {
        const char* what;
        const char* opts;
        int from, to;
        long begin, end;
    };
    // Track from 12 (+6 with a begin handle), 266 wide less the handles; see the in-process table.
    const Case cases[] = {
        {"the bar by 40 pixels", "FOLLOWBOX_MOVE", 170, 210, 13007, 18007},
        {"the bar past the right end", "FOLLOWBOX_MOVE", 170, 319, 15000, 20000},
        {"the begin handle to the left", "FOLLOWBOX_BEGIN", 148, 5, 0, 15000},
        {"the end handle to the right", "FOLLOWBOX_END", 221, 299, 10000, 20000},
        {"a bar that may not move", "FOLLOWBOX_BEGIN", 170, 250, 10000, 15000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string from = std::to_string(c.from), to = std::to_string(c.to);
        ScriptRun run = run_tk_script(box_script(c.opts) + "drag B " + from + " 20\nprocess\npress B " + from +
                                      " 20\ndrag B " + to + " 20\nrelease B\nprocess\nquery B begin\nquery B end\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(value("begin", c.begin) + value("end", c.end)), std::string::npos) << run.out;
    }
}

TEST(FollowBoxScreenshot, BothLooksDrawTheControlsAsStored) {
    for (const char* look : {"plain", "image"}) {
        const std::string script =
            std::string("theme ") + look + "\n" +
            box_script("FOLLOWBOX_BEGIN|FOLLOWBOX_END", "new FXQSizer Z s x=0 y=50 w=300 h=30 opts=" + fixed + "\n") +
            "call Z setRange 0 200\ncall Z setLeftPattern \"{0}%\"\ncall Z setRightPattern \"{0}%\""
            "\ncall Z setValue 60\nprocess\nscreenshot\n";
        expect_screenshot(script, "320x90x16", std::string("followbox_") + look);
    }
}

} // namespace
