// `tk-driver run`'s window commands: containers made by class name with their constructors'
// parameters, laid out and printed. Every expected rectangle is worked out in the comment beside
// it from the packing rules.
#include "files/process.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ScriptRun {
    std::string out;
    std::string err;
    int status = -1;
};

ScriptRun run_windows(const std::string& script) {
    temp_dir dir;
    write_file(dir / "script", script);
    std::string self = executable_path();
    std::string driver = self.substr(0, self.rfind('/')) + "/tk-driver";
    ScriptRun run;
    run.out = command_output("WIPER_DISPLAY=memory:320x200x16 " + shell_quote(driver) + " run " +
                                 shell_quote(dir / "script") + " 2>" + shell_quote(dir / "err"),
                             &run.status);
    run.err = read_file(dir / "err");
    return run;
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
                          "new TkWindow a p dw=20 dh=10\n"
                          "new TkWindow b p opts=LAYOUT_SIDE_LEFT|LAYOUT_FILL_Y dw=15 dh=5\n"
                          "new TkWindow c p opts=LAYOUT_SIDE_RIGHT|LAYOUT_CENTER_Y dw=10 dh=20\n"
                          "new TkWindow d p opts=0x1|LAYOUT_FILL_X dw=7 dh=8\n"
                          "new TkWindow e p opts=LAYOUT_CENTER_X|LAYOUT_CENTER_Y dw=11 dh=9\n"
                          "new TkWindow f p opts=LAYOUT_RIGHT|LAYOUT_FIX_WIDTH|LAYOUT_FIX_HEIGHT w=5 h=6\n"
                          "new TkWindow g p opts=LAYOUT_FILL_X shown=0 w=9 h=9\n"
                          "layout\n"
                          "geometry\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // The sunken frame is 1 wide: the cavity starts as left 3, right 197, top 3, bottom 117.
    EXPECT_EQ(run.out, line("s", "FXShell", 0, 0, 200, 120) + line("p", "FXPacker", 0, 0, 200, 120) +
                           // top: top becomes 3 + 10 + 4 = 17
                           line("a", "TkWindow", 3, 3, 20, 10) +
                           // left, filling 117 - 17; left becomes 3 + 15 + 3 = 21
                           line("b", "TkWindow", 3, 17, 15, 100) +
                           // right, centred: y 17 + (100 - 20) / 2; right becomes 197 - 13 = 184
                           line("c", "TkWindow", 187, 57, 10, 20) +
                           // bottom, filling 184 - 21; bottom becomes 117 - 12 = 105
                           line("d", "TkWindow", 21, 109, 163, 8) +
                           // centred in 21..184 x 17..105 without using it up
                           line("e", "TkWindow", 21 + (163 - 11) / 2, 17 + (88 - 9) / 2, 11, 9) +
                           // top, at the right edge, its own size
                           line("f", "TkWindow", 179, 17, 5, 6) +
                           // hidden: where it was made
                           line("g", "TkWindow", 0, 0, 9, 9));
}

TEST(TkWindows, NestsFramesAndMatricesWithStretch) {
    ScriptRun run = run_windows(
        "new FXShell s - w=300 h=200\n"
        "new FXPacker top s x=0 y=0 w=300 h=200 padLeft=0 padRight=0 padTop=0 padBottom=0 hSpacing=0 vSpacing=0\n"
        "new FXHorizontalFrame row top opts=LAYOUT_FILL_X padLeft=0 padRight=0 padTop=0 padBottom=0 hSpacing=0\n"
        "new TkWindow r1 row opts=LAYOUT_FILL_X dw=30 dh=5\n"
        "new TkWindow r2 row opts=LAYOUT_FILL_X dw=10 dh=5\n"
        "new FXMatrix m top n=2 opts=MATRIX_COUNT_COLUMNS|LAYOUT_FILL_X|LAYOUT_FILL_Y padLeft=0 padRight=0 "
        "padTop=0 padBottom=0 hSpacing=0 vSpacing=0\n"
        "new TkWindow k0 m opts=LAYOUT_FILL_COLUMN|LAYOUT_FILL_ROW|LAYOUT_FILL_X|LAYOUT_FILL_Y dw=10 dh=10\n"
        "new TkWindow k1 m dw=20 dh=10\n"
        "new TkWindow k2 m opts=LAYOUT_STRETCH_COLUMN|LAYOUT_STRETCH_ROW|LAYOUT_CENTER_X|LAYOUT_CENTER_Y dw=12 dh=20\n"
        "new TkWindow k3 m opts=LAYOUT_FILL_ROW|LAYOUT_BOTTOM|LAYOUT_RIGHT dw=6 dh=6\n"
        "layout\n"
        "geometry top\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              line("top", "FXPacker", 0, 0, 300, 200) +
                  // The row is asked its height at 300: both children 5 high.
                  line("row", "FXHorizontalFrame", 0, 0, 300, 5) +
                  // 300 shared 30 : 10.
                  line("r1", "TkWindow", 0, 0, 225, 5) + line("r2", "TkWindow", 225, 0, 75, 5) +
                  // The rest of the cavity.
                  line("m", "FXMatrix", 0, 5, 300, 195) +
                  // Column 0 (12, stretching) takes 300 - 20; row 0 (10, fixed: k1 does not stretch)
                  // leaves 185 to row 1.
                  line("k0", "TkWindow", 0, 0, 280, 10) + line("k1", "TkWindow", 280, 0, 20, 10) +
                  line("k2", "TkWindow", (280 - 12) / 2, 10 + (185 - 20) / 2, 12, 20) +
                  line("k3", "TkWindow", 300 - 6, 10 + 185 - 6, 6, 6));
}

TEST(TkWindows, MatrixRefusesMoreThan511Columns) {
    std::string script = "new FXShell s - w=300 h=200\nnew FXMatrix m s n=1 w=300 h=200\n";
    for (int i = 0; i < 512; ++i)
        script += "new TkWindow k" + std::to_string(i) + " m dw=1 dh=1\n";
    ScriptRun run = run_windows(script + "layout\ngeometry k511\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "FXMatrix::layout: 512 children make 512 columns; a matrix holds at most 511.\n");
    EXPECT_EQ(run.out, line("k511", "TkWindow", 0, 0, 1, 1));
}

TEST(TkWindows, WideSumsAreClampedToTheGeometryRange) {
    std::string script = "new FXShell s - w=300 h=200\n"
                         "new FXPacker p s x=0 y=0 w=300 h=200 hSpacing=1000\n"
                         "new FXPacker inner p opts=LAYOUT_SIDE_LEFT hSpacing=1000\n";
    for (int i = 0; i < 40; ++i)
        script += "new TkWindow k" + std::to_string(i) + " inner opts=LAYOUT_SIDE_LEFT dw=1000 dh=1\n";
    ScriptRun run = run_windows(script + "layout\ngeometry inner\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // 40 000 + 39 000 + 8 does not fit 16 bits: the packer asks for the most that does.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), line("inner", "FXPacker", 4, 4, 32767, 9));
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
