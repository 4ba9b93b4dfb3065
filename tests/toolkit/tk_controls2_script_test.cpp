// Vertical frames, switchers, drag corners, check buttons and progress bars through `tk-driver
// run` scripts, and pictures of each control in both looks against the stored ones
// (tests/toolkit/expected; WIPER_UPDATE_EXPECTED=1 writes them again on purpose).
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds the exact line a query prints, newline included, so a test can join several and compare
// them with a run's whole output. value("a", "y", 33) gives {"name":"a","field":"y","value":33}.
std::string value(const std::string& name, const char* field, long v) {
    return "{\"name\":\"" + name + "\",\"field\":\"" + field + "\",\"value\":" + std::to_string(v) + "}\n";
}

// Writes one query line per field in the order given. The answers come back in that order, so the
// expected value() lines must follow it.
std::string queries(const std::string& name, std::initializer_list<const char*> fields) {
    std::string out;
    for (const char* f : fields) out += "query " + name + " " + f + "\n";
    return out;
}

TEST(Controls2Script, VerticalFrameSharesTheSpareHeight) {
    // Interior 100 high (no border, paddings 0, spacing 0): three filling children asking 10
    // each get 33, 33 and 34.
    ScriptRun run = run_tk_script("new FXShell s - w=60 h=100\n"
                                  "new FXVerticalFrame v s x=0 y=0 w=60 h=100 padLeft=0 padRight=0 "
                                  "padTop=0 padBottom=0 vSpacing=0\n"
                                  "new TkLeaf a v opts=LAYOUT_FILL_Y dh=10\nnew TkLeaf b v opts=LAYOUT_FILL_Y dh=10\n"
                                  "new TkLeaf c v opts=LAYOUT_FILL_Y dh=10\nlayout\n" +
                                  queries("a", {"y", "height"}) + queries("b", {"y", "height"}) +
                                  queries("c", {"y", "height"}));
    EXPECT_EQ(run.status, 0) << run.err;
    // The offsets are running sums of the heights: 0, 33, 66, and 66 + 34 = 100. The pixel that
    // 100 / 3 leaves over goes to the last child, so the frame is filled exactly.
    EXPECT_EQ(run.out, value("a", "y", 0) + value("a", "height", 33) + value("b", "y", 33) + value("b", "height", 33) +
                           value("c", "y", 66) + value("c", "height", 34));
}

TEST(Controls2Script, SwitcherShowsOneChild) {
    const std::string base = "new FXShell s - w=100 h=100\nnew FXSwitcher w s x=0 y=0 w=100 h=100\n"
                             "new TkLeaf a w\nnew TkLeaf b w\nnew TkLeaf c w\nlayout\n";
    // The two ends differ: -1 reads back as 0 and shows the first child, while 5 reads back as 5
    // and shows none. The empty row pins the state before a setCurrent call.
    struct Case {
        const char* lines;
        int current;
        int shown[3];
    } cases[] = {
        {"", 0, {1, 0, 0}},
        {"call w setCurrent 2\nlayout\n", 2, {0, 0, 1}},
        {"call w setCurrent -1\nlayout\n", 0, {1, 0, 0}},
        {"call w setCurrent 5\nlayout\n", 5, {0, 0, 0}},  // past the last child: none shown
    };
    // Each case builds its widgets anew in its own run, so no current child carries over from the
    // row before.
    for (const Case& c : cases) {
        ScriptRun run = run_tk_script(base + c.lines + "query w current\n" + queries("a", {"shown"}) +
                                      queries("b", {"shown"}) + queries("c", {"shown"}));
        EXPECT_EQ(run.status, 0) << c.lines << run.err;
        EXPECT_EQ(run.out, value("w", "current", c.current) + value("a", "shown", c.shown[0]) +
                               value("b", "shown", c.shown[1]) + value("c", "shown", c.shown[2]))
            << c.lines;
    }
}

TEST(Controls2Script, DragCornerResizesItsTopWindowAndNeverBelowTheMinimum) {
    const std::string base = "dialog d \"Sized\" 200 120\nnew FXDragCorner c d\nopen d\nprocess\n";
    // The opened size is read from a run without a drag, so the cases need to state only the
    // change, whatever size the dialog really opens with.
    ScriptRun before = run_tk_script(base + queries("d", {"width", "height"}));
    ASSERT_EQ(before.status, 0) << before.err;
    struct Case {
        const char* lines;
        // The change is the drag's end less its press point: from (8, 8) to (28, 18) is 20 and 10.
        // -1000 is a marker, not a distance.
        int dw, dh;  // change of the size; -1000: the minimum
    } cases[] = {
        {"press c 8 8\nrelease c\n", 0, 0},
        {"press c 8 8\ndrag c 28 18\nrelease c\n", 20, 10},
        {"press c 8 8\ndrag c -500 -500\nrelease c\n", -1000, -1000},
        // Interrupted: the outline goes, the size stays.
        {"press c 8 8\ndrag c 28 18\ncall c onUngrabbed\n", 0, 0},
        {"press c 8 8\ndrag c 28 18\ncall c hide\n", 0, 0},
    };
    for (const Case& c : cases) {
        // The process step comes before the queries, so they see the dialog after pending work is
        // done. The dragging answer is asked first because the checks below cut it off the front.
        ScriptRun run = run_tk_script(base + c.lines + "process\nquery c dragging\n" + queries("d", {"width", "height"}));
        EXPECT_EQ(run.status, 0) << c.lines << run.err;
        // rfind with position 0 tests for a prefix: the drag must be over in every case,
        // interrupted ones included. It is an ASSERT because the substr below relies on this line
        // being there.
        ASSERT_EQ(run.out.rfind(value("c", "dragging", 0), 0), 0u) << c.lines << run.out;
        const size_t at = value("c", "dragging", 0).size();
        long w0 = 0, h0 = 0;
        // Reads the two numbers back out of the first run's answers; the pattern has to match the
        // text value() writes, with width before height.
        sscanf(before.out.c_str(), "{\"name\":\"d\",\"field\":\"width\",\"value\":%ld}\n{\"name\":\"d\",\"field\":"
                                   "\"height\",\"value\":%ld}", &w0, &h0);
        // The minimum is 50 by 20, chosen for each axis on its own. Had the dialog opened at 200
        // by 120, the drag by 20 and 10 would be expected to give 220 by 130.
        long w = c.dw == -1000 ? 50 : w0 + c.dw, h = c.dh == -1000 ? 20 : h0 + c.dh;
        EXPECT_EQ(run.out.substr(at), value("d", "width", w) + value("d", "height", h)) << c.lines;
    }
}

TEST(Controls2Script, CheckButtonHotKeyAndSpace) {
    // The check starts at 2, so the first answer, 0, can only come from Alt+W having reached the
    // button. Space then turns 0 into 1, and Ctrl+Space must leave that 1 alone.
    ScriptRun run = run_tk_script("new FXShell s - w=200 h=60\ncall s accelTable\n"
                                  "new FXCheckButton b s text=&Wipe\nshow s\nprocess\n"
                                  "call b setCheck 2\nkey b Alt+W\nquery b check\n"
                                  "key b Space\nquery b check\nkey b Ctrl+Space\nquery b check\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, value("b", "check", 0) + value("b", "check", 1) + value("b", "check", 1));
}

TEST(Controls2Script, ProgressValuesInBothLooks) {
    for (const char* look : {"plain", "image"}) {
        // The bar is already shown when its values change. With no total set, progress 4 reads as
        // 4 percent. Then 500 followed by a total of 0 must bring both values to 0, and the last
        // process step runs with that zero total.
        ScriptRun run = run_tk_script(std::string("theme ") + look +
                                      "\nnew FXShell s - w=200 h=40\nnew FXProgressBar p s opts=LAYOUT_FILL_X\n"
                                      "show s\nprocess\ncall p setProgress 3\ncall p setProgress 4\n" +
                                      queries("p", {"progress", "percent"}) +
                                      "call p setProgress 500\ncall p setTotal 0\n" +
                                      queries("p", {"progress", "percent"}) + "process\n");
        EXPECT_EQ(run.status, 0) << look << run.err;
        // Searches for the four answers as one unbroken block, so their order is checked while
        // other output around them is allowed.
        EXPECT_NE(run.out.find(value("p", "progress", 4) + value("p", "percent", 4) + value("p", "progress", 0) +
                               value("p", "percent", 0)),
                  std::string::npos)
            << look << run.out;
    }
}

// One of each control, in each look.
TEST(Controls2Screenshot, BothLooksDrawTheControlsAsStored) {
    const std::string fixed = "LAYOUT_FIX_X|LAYOUT_FIX_Y|LAYOUT_FIX_WIDTH|LAYOUT_FIX_HEIGHT";
    const std::string box = "ICON_BEFORE_TEXT|JUSTIFY_LEFT|" + fixed;
    for (const char* look : {"plain", "image"}) {
        // A fresh directory for each look, so the picture compared is the one this pass made and
        // not one left by the other look.
        temp_dir dir;
        const std::string shot = dir / "shot.png";
        // The checks and the progress are set before the shell is shown and processed, so the
        // picture holds the final states: c1 at 1, c2 at 2, r1 on, r2 left as created, and the bar
        // at 45.
        const std::string script =
            std::string("theme ") + look + "\nnew FXShell s - w=200 h=80\n" +
            "new FXCheckButton c1 s text=&Check x=2 y=2 w=70 h=18 opts=" + box +
            "\nnew FXCheckButton c2 s text=Unknown x=2 y=20 w=70 h=18 opts=" + box +
            "\nnew FXRadioButton r1 s text=Radio x=74 y=2 w=60 h=18 opts=" + box +
            "\nnew FXRadioButton r2 s text=Off x=74 y=20 w=60 h=18 opts=" + box +
            "\nnew FXArrowButton a1 s x=140 y=2 w=15 h=16 opts=FRAME_RAISED|FRAME_THICK|ARROW_UP|" + fixed +
            "\nnew FXArrowButton a2 s x=160 y=2 w=15 h=16 opts=FRAME_RAISED|FRAME_THICK|ARROW_RIGHT|" + fixed +
            "\nnew FXProgressBar p s x=2 y=42 w=150 h=18 opts=FRAME_SUNKEN|FRAME_THICK|PROGRESSBAR_PERCENTAGE|" +
            fixed + "\nnew FXDragCorner g s\n" +
            "call c1 setCheck 1\ncall c2 setCheck 2\ncall r1 setCheck 1\ncall p setProgress 45\n"
            "show s\nprocess\nscreenshot\n";
        // Stops here on failure, since the comparison below needs the picture this run writes.
        ASSERT_EQ(screenshot(script, "200x80x16", dir, shot), 0) << look;
        EXPECT_TRUE(same_picture(shot, std::string(TK_EXPECTED_DIR) + "/controls2_" + look + ".png")) << look;
    }
}

} // namespace
