// `tk-driver run`'s window commands: containers made by class name with their constructors'
// parameters, laid out and printed. Every expected rectangle is worked out in the comment beside
// it from the packing rules.
#include "tests/toolkit/tk_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// On a 320x200 memory display; with `input`, through the scripted keyboard.
ScriptRun run_windows(const std::string& script, const std::string& input = {}) {
    return run_tk_script(script, input);
}

std::string line(const char* name, const char* cls, int x, int y, int w, int h) {
    return std::string("{\"name\":\"") + name + "\",\"class\":\"" + cls + "\",\"x\":" + std::to_string(x) +
           ",\"y\":" + std::to_string(y) + ",\"width\":" + std::to_string(w) + ",\"height\":" + std::to_string(h) +
           "}\n";
}

TEST(TkWindows, PacksChildrenAgainstTheSidesOfTheCavity) {
    ScriptRun run = run_windows("new FXShell s - w=200 h=120\n"
                          "new FXPacker p s x=0 y=0 w=200 h=120 opts=FRAME_SUNKEN padLeft=2 padRight=2 padTop=2 "
                          "padBottom=2 hSpacing=3 vSpacing=4\n"
                          "new TkLeaf a p dw=20 dh=10\n"
                          "new TkLeaf b p opts=LAYOUT_SIDE_LEFT|LAYOUT_FILL_Y dw=15 dh=5\n"
                          "new TkLeaf c p opts=LAYOUT_SIDE_RIGHT|LAYOUT_CENTER_Y dw=10 dh=20\n"
                          "new TkLeaf d p opts=0x1|LAYOUT_FILL_X dw=7 dh=8\n"
                          "new TkLeaf e p opts=LAYOUT_CENTER_X|LAYOUT_CENTER_Y dw=11 dh=9\n"
                          "new TkLeaf f p opts=LAYOUT_RIGHT|LAYOUT_FIX_WIDTH|LAYOUT_FIX_HEIGHT w=5 h=6\n"
                          "new TkLeaf g p opts=LAYOUT_FILL_X shown=0 w=9 h=9\n"
                          "layout\n"
                          "geometry\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // The sunken frame is 1 wide: the cavity starts as left 3, right 197, top 3, bottom 117.
    EXPECT_EQ(run.out, line("s", "FXShell", 0, 0, 200, 120) + line("p", "FXPacker", 0, 0, 200, 120) +
                           // top: top becomes 3 + 10 + 4 = 17
                           line("a", "TkLeaf", 3, 3, 20, 10) +
                           // left, filling 117 - 17; left becomes 3 + 15 + 3 = 21
                           line("b", "TkLeaf", 3, 17, 15, 100) +
                           // right, centred: y 17 + (100 - 20) / 2; right becomes 197 - 13 = 184
                           line("c", "TkLeaf", 187, 57, 10, 20) +
                           // bottom, filling 184 - 21; bottom becomes 117 - 12 = 105
                           line("d", "TkLeaf", 21, 109, 163, 8) +
                           // centred in 21..184 x 17..105 without using it up
                           line("e", "TkLeaf", 21 + (163 - 11) / 2, 17 + (88 - 9) / 2, 11, 9) +
                           // top, at the right edge, its own size
                           line("f", "TkLeaf", 179, 17, 5, 6) +
                           // hidden: where it was made
                           line("g", "TkLeaf", 0, 0, 9, 9));
}

TEST(TkWindows, NestsFramesAndMatricesWithStretch) {
    ScriptRun run = run_windows(
        "new FXShell s - w=300 h=200\n"
        "new FXPacker top s x=0 y=0 w=300 h=200 padLeft=0 padRight=0 padTop=0 padBottom=0 hSpacing=0 vSpacing=0\n"
        "new FXHorizontalFrame row top opts=LAYOUT_FILL_X padLeft=0 padRight=0 padTop=0 padBottom=0 hSpacing=0\n"
        "new TkLeaf r1 row opts=LAYOUT_FILL_X dw=30 dh=5\n"
        "new TkLeaf r2 row opts=LAYOUT_FILL_X dw=10 dh=5\n"
        "new FXMatrix m top n=2 opts=MATRIX_COUNT_COLUMNS|LAYOUT_FILL_X|LAYOUT_FILL_Y padLeft=0 padRight=0 "
        "padTop=0 padBottom=0 hSpacing=0 vSpacing=0\n"
        "new TkLeaf k0 m opts=LAYOUT_FILL_COLUMN|LAYOUT_FILL_ROW|LAYOUT_FILL_X|LAYOUT_FILL_Y dw=10 dh=10\n"
        "new TkLeaf k1 m dw=20 dh=10\n"
        "new TkLeaf k2 m opts=LAYOUT_STRETCH_COLUMN|LAYOUT_STRETCH_ROW|LAYOUT_CENTER_X|LAYOUT_CENTER_Y dw=12 dh=20\n"
        "new TkLeaf k3 m opts=LAYOUT_FILL_ROW|LAYOUT_BOTTOM|LAYOUT_RIGHT dw=6 dh=6\n"
        "layout\n"
        "geometry top\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              line("top", "FXPacker", 0, 0, 300, 200) +
                  // The row is asked its height at 300: both children 5 high.
                  line("row", "FXHorizontalFrame", 0, 0, 300, 5) +
                  // 300 shared 30 : 10.
                  line("r1", "TkLeaf", 0, 0, 225, 5) + line("r2", "TkLeaf", 225, 0, 75, 5) +
                  // The rest of the cavity.
                  line("m", "FXMatrix", 0, 5, 300, 195) +
                  // Column 0 (12, stretching) takes 300 - 20; row 0 (10, fixed: k1 does not stretch)
                  // leaves 185 to row 1.
                  line("k0", "TkLeaf", 0, 0, 280, 10) + line("k1", "TkLeaf", 280, 0, 20, 10) +
                  line("k2", "TkLeaf", (280 - 12) / 2, 10 + (185 - 20) / 2, 12, 20) +
                  line("k3", "TkLeaf", 300 - 6, 10 + 185 - 6, 6, 6));
}

TEST(TkWindows, GroupBoxTitleTakesRoomAboveTheChildren) {
    ScriptRun run = run_windows("new FXShell s - w=300 h=200\n"
                          "new FXPacker p s x=0 y=0 w=300 h=200 padTop=0 padLeft=0 vSpacing=0 hSpacing=0\n"
                          "new FXGroupBox titled p text=Disk\\sgroup opts=FRAME_RIDGE|LAYOUT_SIDE_LEFT "
                          "padTop=1 padLeft=1 padRight=1 padBottom=1\n"
                          "new TkLeaf a titled dw=7 dh=7\n"
                          "new FXGroupBox plain p opts=FRAME_RIDGE|LAYOUT_SIDE_LEFT "
                          "padTop=1 padLeft=1 padRight=1 padBottom=1\n"
                          "new TkLeaf b plain dw=7 dh=7\n"
                          "layout\n"
                          "geometry\n");
    ASSERT_EQ(run.status, 0) << run.err;
    std::string check = python_output(
        "import json,sys\n"
        "g = {w['name']: w for w in map(json.loads, sys.argv[1].splitlines())}\n"
        "t, p, a, b = g['titled'], g['plain'], g['a'], g['b']\n"
        // Without a title: ridge 2 and padding 1 around the child.
        "ok = (p['width'], p['height'], b['x'], b['y']) == (7 + 6, 7 + 6, 3, 3)\n"
        // With one: the title's height (font height + 4) above, the padding raised by it less the
        // border; at least as wide as the title.
        "title = t['height'] - p['height']\n"
        "ok = ok and title > 5 and a['y'] == 3 + title - 2 and a['x'] == 3 and t['width'] > p['width']\n"
        "print(ok)\n",
        shell_quote(run.out));
    EXPECT_EQ(check, "True\n") << run.out;
}

TEST(TkWindows, FramesTakeTheirPaddingsAndBorder) {
    ScriptRun run = run_windows("new FXShell s - w=100 h=50\n"
                                "new FXPacker p s w=100 h=50 padLeft=0 padTop=0 hSpacing=0\n"
                                "new FXFrame plain p opts=LAYOUT_SIDE_LEFT\n"
                                "new FXFrame line p opts=FRAME_LINE|LAYOUT_SIDE_LEFT padLeft=2\n"
                                "new FXFrame usual p opts=0x2|0x5000\n"
                                "layout\ngeometry plain\ngeometry line\ngeometry usual\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // Without a style: the paddings, 1 + 1 each way; the line frame 2 + 1 + 2 * 1 by 1 + 1 + 2;
    // double sunken 1 + 1 + 2 * 2.
    EXPECT_EQ(run.out, line("plain", "FXFrame", 0, 0, 2, 2) + line("line", "FXFrame", 2, 0, 5, 4) +
                           line("usual", "FXFrame", 7, 0, 6, 6));
}

TEST(TkWindows, MatrixRefusesMoreThan511Columns) {
    std::string script = "new FXShell s - w=300 h=200\nnew FXMatrix m s n=1 w=300 h=200\n";
    for (int i = 0; i < 512; ++i)
        script += "new TkLeaf k" + std::to_string(i) + " m dw=1 dh=1\n";
    ScriptRun run = run_windows(script + "layout\ngeometry k511\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "FXMatrix::layout: 512 children make 512 columns; a matrix holds at most 511.\n");
    EXPECT_EQ(run.out, line("k511", "TkLeaf", 0, 0, 1, 1));
}

TEST(TkWindows, WideSumsAreClampedToTheGeometryRange) {
    std::string script = "new FXShell s - w=300 h=200\n"
                         "new FXPacker p s x=0 y=0 w=300 h=200 hSpacing=1000\n"
                         "new FXPacker inner p opts=LAYOUT_SIDE_LEFT hSpacing=1000\n";
    for (int i = 0; i < 40; ++i)
        script += "new TkLeaf k" + std::to_string(i) + " inner opts=LAYOUT_SIDE_LEFT dw=1000 dh=1\n";
    ScriptRun run = run_windows(script + "layout\ngeometry inner\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // 40 000 + 39 000 + 8 does not fit 16 bits: the packer asks for the most that does.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), line("inner", "FXPacker", 4, 4, 32767, 9));
}

// "NAME MESSAGE" for each recorded message of the given types, with a key's code.
std::string messages(const std::string& out, const std::string& types) {
    return python_output("import json,sys\n"
                         "for l in sys.argv[1].splitlines():\n"
                         "  m = json.loads(l)\n"
                         "  if m.get('message') in sys.argv[2].split():\n"
                         "    print(m['window'], m['message'], m.get('code', ''))\n",
                         shell_quote(out) + " " + shell_quote(types));
}

TEST(TkWindows, ShellMovesTheFocusThroughNestedContainersAndGivesReturnToTheDefault) {
    // Medium-raw keys: Tab x4, Shift+Tab, Left, Up, Return.
    ScriptRun run = run_windows("new FXShell d - x=10 y=10 w=200 h=100 record=1\n"
                                "new FXPacker p d w=200 h=100\n"
                                "new TkLeaf a p focus=1 dw=20 dh=10 record=1\n"
                                "new FXHorizontalFrame row p\n"
                                "new TkLeaf b row focus=1 dw=20 dh=10 record=1\n"
                                "new TkLeaf c row focus=1 dw=20 dh=10 enabled=0 record=1\n"
                                "new TkLeaf e row focus=1 dw=20 dh=10 default=1 record=1\n"
                                "show d\nfocus d\nprocess\n",
                                "keys 15 143\nkeys 15 143\nkeys 15 143\nkeys 15 143\nkeys 42 15 143 170\n"
                                "keys 105 233\nkeys 103 231\nkeys 28 156\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // Each move sends the leaf that takes the focus SEL_FOCUS_SELF. c is disabled; after e the
    // shell wraps to a; Shift+Tab wraps back to e; Left goes to the nearest focusable child on
    // the left (past c), Up leaves the row for the child above it.
    EXPECT_EQ(messages(run.out, "SEL_FOCUS_SELF"), "a SEL_FOCUS_SELF \nb SEL_FOCUS_SELF \ne SEL_FOCUS_SELF \n"
                                                   "a SEL_FOCUS_SELF \ne SEL_FOCUS_SELF \nb SEL_FOCUS_SELF \n"
                                                   "a SEL_FOCUS_SELF \n");
    // Return goes down the focus chain to a, which does not take it, then to the default widget.
    std::string keys = messages(run.out, "SEL_KEYPRESS");
    EXPECT_NE(keys.find("d SEL_KEYPRESS 65293\na SEL_KEYPRESS 65293\ne SEL_KEYPRESS 65293\n"), std::string::npos)
        << keys;
}

TEST(TkWindows, RefusesWhatItCannotMake) {
    const char* scripts[] = {
        "new FXNothing x -\n",
        "new FXPacker p\n",
        "new FXPacker p nobody\n",
        "new FXShell s - w=10 h=10\nnew FXPacker p s colour=red\n",
        "new FXShell s - w=10 h=10\nnew FXPacker p s opts=LAYOUT_SIDEWAYS\n",
        "new FXShell s - w=10 h=10\nnew FXPacker p s w=wide\n",
        "new FXShell s - w=10 h=10\nnew FXPacker p s w=1 w=2\n",
        "new FXShell s - w=10 h=10\nnew FXPacker p s target=nobody\n",
        "new FXPacker p -\n",
        "new FXShell s - w=10 h=10\nnew FXShell s - w=10 h=10\n",
        "geometry nobody\n",
        "layout now\n",
    };
    for (const char* script : scripts) {
        ScriptRun run = run_windows(script);
        EXPECT_EQ(run.status, 1) << script;
        EXPECT_EQ(run.out, "") << script;
    }
}

} // namespace

namespace {

TEST(TkWindows, SeparatorsTakeTheirLineThicknessInAPacker) {
    ScriptRun run = run_windows("new FXShell s - w=200 h=100\n"
                                "new FXPacker p s x=0 y=0 w=200 h=100 opts=0 padLeft=0 padRight=0 padTop=0 "
                                "padBottom=0 hSpacing=0 vSpacing=0\n"
                                "new FXHorizontalSeparator h p\n"
                                "new FXVerticalSeparator v p opts=SEPARATOR_LINE|LAYOUT_SIDE_LEFT|LAYOUT_FILL_Y\n"
                                "new FXHorizontalSeparator r p opts=SEPARATOR_RIDGE|LAYOUT_SIDE_BOTTOM|LAYOUT_FILL_X "
                                "padTop=3 padBottom=1\n"
                                "layout\n"
                                "geometry\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // In child order: the groove on top is 2 high across the width; the plain line on the left
    // is 1 wide over the 98 rows below it; the ridge at the bottom is 3 + 2 + 1 = 6 high over
    // the 199 columns right of the line.
    EXPECT_EQ(run.out, line("s", "FXShell", 0, 0, 200, 100) + line("p", "FXPacker", 0, 0, 200, 100) +
                           line("h", "FXHorizontalSeparator", 0, 0, 200, 2) +
                           line("v", "FXVerticalSeparator", 0, 2, 1, 98) +
                           line("r", "FXHorizontalSeparator", 1, 94, 199, 6));
}

}  // namespace
