// A main window's menu bar, toolbar and status bar made by `tk-driver run` by class name: their
// places, and their pictures in both themes with the File menu open.
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A packer filling a 160 x 70 main window: a menu bar with two titles (File has a pane with one
// command), a toolbar with a double grip and two buttons, a status bar along the bottom.
const std::string window = "new FXShell main - x=0 y=0 w=160 h=70\n"
                           "new FXPacker dock main x=0 y=0 w=160 h=70 padLeft=0 padRight=0 padTop=0 padBottom=0 "
                           "hSpacing=0 vSpacing=0\n"
                           "new FXMenubar bar dock opts=LAYOUT_FILL_X\n"
                           "new FXMenuPane filepane main\n"
                           "new FXMenuCommand open filepane text=&Open\n"
                           "new FXMenuTitle file bar text=&File popup=filepane\n"
                           "new FXMenuTitle edit bar text=&Edit\n"
                           "new FXToolbar tools dock opts=LAYOUT_FILL_X\n"
                           "new FXToolbarGrip grip tools target=tools selector=ID_TOOLBAR_GRIP "
                           "opts=TOOLBARGRIP_DOUBLE\n"
                           "new FXButton one tools text=One\n"
                           "new FXButton two tools text=Two\n"
                           "new FXStatusbar sbar dock opts=LAYOUT_SIDE_BOTTOM|LAYOUT_FILL_X\n"
                           "new FXFrame content dock opts=LAYOUT_FILL\n"
                           "show main\nlayout\n";

std::string place(const char* name, const char* cls, int x, int y, int w, int h) {
    return std::string("{\"name\":\"") + name + "\",\"class\":\"" + cls + "\",\"x\":" + std::to_string(x) +
           ",\"y\":" + std::to_string(y) + ",\"width\":" + std::to_string(w) + ",\"height\":" + std::to_string(h) +
           "}\n";
}

TEST(BarsScript, TitlesAndToolsSitInRowsAndTheGripStandsAsHighAsItsRow) {
    ScriptRun run = run_tk_script(window + "geometry bar\ngeometry tools\ngeometry grip\ngeometry sbar\n", {},
                                  "memory:160x70x32");
    ASSERT_EQ(run.status, 0) << run.err;
    // Each below the other: the menu bar (titles 18 high, pads 2 + 2), the toolbar (buttons 22
    // high, pads 2 + 2); the grip as high as the toolbar's row, 7 wide with two bars.
    EXPECT_NE(run.out.find(place("bar", "FXMenubar", 0, 0, 160, 22)), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(place("tools", "FXToolbar", 0, 22, 160, 26)), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(place("grip", "FXToolbarGrip", 3, 2, 7, 22)), std::string::npos) << run.out;
    // The status bar along the bottom: the line's 20 (font 14, pads 2 + 2, border 1 + 1) and the
    // bar's pads 2 + 2.
    EXPECT_NE(run.out.find(place("sbar", "FXStatusbar", 0, 46, 160, 24)), std::string::npos) << run.out;
}

TEST(BarsScreenshot, BothThemesDrawTheBarsWithTheFileMenuOpen) {
    const std::string script = window + "press file 5 5\nrelease file\nprocess\nscreenshot\n";
    expect_screenshot(script, "160x70x32", "bars_32");
    expect_screenshot(script, "160x70x8", "bars_8");
}

} // namespace
