// Scroll bars as windows, driven by `tk-driver run` scripts on a memory display: presses, drags,
// repeats on the application's clock, the lost grab, and the theme chosen by the display's depth.
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The default display has 16 bits per pixel and so gets the image theme. Tests that count on
// 15-pixel plain arrows pass a display ending in x8.
ScriptRun run_script(const std::string& script, const char* display = "memory:320x200x16") {
    return run_tk_script(script, {}, display);
}

// Builds the exact line, newline included, that run_query prints for a number. Tests join several
// of these and compare the whole output, so a change of format there must be made here too.
std::string value(const char* name, const char* field, long v) {
    return std::string("{\"name\":\"") + name + "\",\"field\":\"" + field + "\",\"value\":" + std::to_string(v) + "}\n";
}

// The depths lie on either side of the limit of 9 bits per pixel: 16 gives the image theme, 8 the
// plain one.
TEST(ScrollbarScript, TheThemeFollowsTheDisplayDepth) {
    EXPECT_EQ(run_script("theme\n").out, "{\"theme\":\"image\"}\n");
    EXPECT_EQ(run_script("theme\n", "memory:320x200x8").out, "{\"theme\":\"plain\"}\n");
    // The image theme's arrows are 17 pixels, the plain ones 15.
    EXPECT_EQ(run_script("scrollbar b vertical 0 0 17 100\nquery b defaultWidth\n").out, value("b", "defaultWidth", 17));
    EXPECT_EQ(run_script("scrollbar b vertical 0 0 15 100\nquery b defaultWidth\n", "memory:320x200x8").out,
              value("b", "defaultWidth", 15));
}

TEST(ScrollbarScript, TheThemeCanBeSwitchedEitherWay) {
    // Switching back and forth: the image theme's sprites are given up and made again on the way.
    EXPECT_EQ(run_script("theme plain\ntheme image\ntheme plain\n").out,
              "{\"theme\":\"plain\"}\n{\"theme\":\"image\"}\n{\"theme\":\"plain\"}\n");
    // The chosen look overrides the depth: on an 8-bit display a bar made after "theme image" is
    // 17 wide, and below, a bar on the 16-bit display is 15 wide after "theme plain".
    EXPECT_EQ(run_script("theme image\nscrollbar b vertical 0 0 17 100\nquery b defaultWidth\n",
                         "memory:320x200x8")
                  .out,
              "{\"theme\":\"image\"}\n" + value("b", "defaultWidth", 17));
    EXPECT_EQ(run_script("theme plain\nscrollbar b vertical 0 0 15 100\nquery b defaultWidth\n").out,
              "{\"theme\":\"plain\"}\n" + value("b", "defaultWidth", 15));
    // An unknown look and a second argument must both make the script fail.
    for (const char* bad : {"theme fancy\n", "theme plain image\n"}) EXPECT_EQ(run_script(bad).status, 1) << bad;
}

// Holds the right arrow for 1700 ms of script time. The position steps to 1 on the press, then
// repeats until it reaches the end of the range.
TEST(ScrollbarScript, HeldArrowRepeatsThenReleaseSendsOneCommand) {
    ScriptRun run = run_script("object t\n"
                               "scrollbar b horizontal 0 0 200 15 t\n"
                               "call b setRange 10\ncall b setPage 5\n"
                               "press b 195 5\nquery b position\n"
                               "process 500\nquery b position\n"
                               "process 200\nquery b position\n"
                               "process 1000\nquery b position\n"
                               "release b\nquery b mode\n");
    EXPECT_EQ(run.status, 0);
    // The text stops before the closing brace, so whatever follows the id in the line is not
    // compared.
    const std::string pressed = "{\"window\":\"t\",\"message\":\"SEL_LEFTBUTTONPRESS\",\"type\":3,\"id\":1";
    EXPECT_NE(run.out.find(pressed), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(value("b", "position", 1)), std::string::npos) << run.out;
    // With range 10 and page 5 the last position is 10 - 5 = 5, and the long hold must stop there.
    EXPECT_NE(run.out.find(value("b", "position", 5)), std::string::npos) << run.out;
    size_t commands = 0;
    // Stepping past each hit is needed, because find would otherwise return the same place
    // forever. However many steps the repeat made, the release must send a single SEL_COMMAND.
    for (size_t at = 0; (at = run.out.find("SEL_COMMAND", at)) != std::string::npos; ++at) ++commands;
    EXPECT_EQ(commands, 1u) << run.out;
    EXPECT_NE(run.out.find(value("b", "mode", 0)), std::string::npos);
}

// The press moves the bar to 1 and takes the grab. After the ungrab message the mode is 0, and
// another 1000 ms must leave the position at 1.
TEST(ScrollbarScript, LostGrabStopsTheRepeatAndClearsThePress) {
    ScriptRun run = run_script("scrollbar b vertical 0 0 15 200\n"
                               "press b 5 195\nquery b grabbed\n"
                               "call b onUngrabbed\nquery b mode\n"
                               "process 1000\nquery b position\n");
    EXPECT_EQ(run.status, 0);
    // The bar has no target, so the queries are all that prints and the whole output can be
    // compared.
    EXPECT_EQ(run.out, value("b", "grabbed", 1) + value("b", "mode", 0) + value("b", "position", 1));
}

// The button is never released here: hiding alone has to end both the repeat and the grab.
TEST(ScrollbarScript, HidingStopsTheRepeat) {
    ScriptRun run = run_script("scrollbar b vertical 0 0 15 200\n"
                               "press b 5 195\ncall b hide\nprocess 1000\nquery b position\nquery b grabbed\n");
    EXPECT_EQ(run.out, value("b", "position", 1) + value("b", "grabbed", 0));
}

TEST(ScrollbarScript, DragRoundsWhileTheMiddleButtonTruncates) {
    // 338 long, thickness 15: 308 trough, 8-pixel thumb, 300 pixels of travel for 200 positions.
    ScriptRun drag = run_script("scrollbar b horizontal 0 0 338 15\ncall b setRange 201\n"
                                "press b 15 5\ndrag b 16 5\nquery b position\nrelease b\n");
    // One pixel of drag is worth 200 / 300 = 0.67 positions, which rounds to 1.
    EXPECT_EQ(drag.out, value("b", "position", 1));
    // The middle button brings the thumb to the pointer: 20 less half of the 8-pixel thumb is 16,
    // one pixel past the trough's start at 15.
    ScriptRun jump = run_script("scrollbar b horizontal 0 0 338 15\ncall b setRange 201\n"
                                "press b 20 5 middle\nquery b position\nquery b thumbPos\n");
    // The same 0.67 is cut to 0 here, yet the thumb stays at pixel 16 and does not snap back to
    // 15, the place of position 0.
    EXPECT_EQ(jump.out, value("b", "position", 0) + value("b", "thumbPos", 16));
}

// Each script ends in its one bad line: an unknown window, direction, member, field or button, a
// missing number, or a release without a press. The lines before it are valid, so the status comes
// from that line.
TEST(ScrollbarScript, BadLinesFail) {
    for (const char* script : {"press nobody 1 1\n", "scrollbar b sideways 0 0 1 1\n",
                               "scrollbar b vertical 0 0 15 100\ncall b setRange\n",
                               "scrollbar b vertical 0 0 15 100\ncall b fly 1\n",
                               "scrollbar b vertical 0 0 15 100\nquery b colour\n",
                               "scrollbar b vertical 0 0 15 100\nrelease b\n",
                               "scrollbar b vertical 0 0 15 100\npress b 1 1 thumb\n"})
        EXPECT_EQ(run_script(script).status, 1) << script;
}

}  // namespace

namespace {

// A 100 × 100 scroll window on a plain display (15-pixel bars) holding content of the given size.
std::string area_script(int w, int h, const char* opts = "0") {
    // The closing position call also lays the window out, so queries can follow directly. The
    // 15-pixel bars depend on the caller running the script on an 8-bit display.
    return "new FXShell s - w=320 h=200\n"
           "new FXScrollWindow sw s opts=" + std::string(opts) + " w=100 h=100\n"
           "new TkLeaf c sw dw=" + std::to_string(w) + " dh=" + std::to_string(h) + "\n"
           "call sw position 0 0 100 100\n";
}

// The order of these five queries is the order in which the tests join their expected values.
std::string shown(const char* n) {
    return "query " + std::string(n) + " horizontalShown\nquery " + n + " verticalShown\nquery " + n +
           " cornerShown\nquery " + n + " viewportWidth\nquery " + n + " viewportHeight\n";
}

TEST(ScrollAreaScript, BarsShowAndHideAsTheContentGrows) {
    // The fields are the content's size, the scroll window's options, then the expected bars,
    // corner and viewport. For 150 x 50 the horizontal bar leaves 100 - 15 = 85 pixels of height,
    // enough for 50, so no vertical bar appears.
    struct Case {
        int w, h;
        const char* opts;
        int hs, vs, cs, vw, vh;
    } cases[] = {
        {1, 1, "0", 0, 0, 0, 100, 100},
        {100, 100, "0", 0, 0, 0, 100, 100},
        {150, 50, "0", 1, 0, 0, 100, 85},
        {150, 90, "0", 1, 1, 1, 85, 85},  // the horizontal bar makes the content too high
        {300, 300, "HSCROLLING_OFF", 0, 1, 0, 85, 100},
        {1, 1, "HSCROLLER_ALWAYS|VSCROLLER_ALWAYS", 1, 1, 1, 85, 85},
    };
    for (const auto& c : cases) {
        ScriptRun run = run_script(area_script(c.w, c.h, c.opts) + shown("sw"), "memory:320x200x8");
        EXPECT_EQ(run.out, value("sw", "horizontalShown", c.hs) + value("sw", "verticalShown", c.vs) +
                               value("sw", "cornerShown", c.cs) + value("sw", "viewportWidth", c.vw) +
                               value("sw", "viewportHeight", c.vh))
            << c.w << "x" << c.h << " " << c.opts;
    }
}

// Both bars are shown, so the viewport is 85 x 85. The content's position runs from 0 down to 85 -
// 300 = -215 across and 85 - 200 = -115 down, so -1000 stops at those ends and +50 stops at 0.
TEST(ScrollAreaScript, ContentMovesWithThePositionAndClampsAtTheEnds) {
    ScriptRun run = run_script(area_script(300, 200) +
                                   "call sw setPosition 0 -50\nquery c y\nquery sw posY\n"
                                   "call sw setPosition -1000 -1000\nquery c x\nquery c y\n"
                                   "call sw setPosition 50 0\nquery c x\n",
                               "memory:320x200x8");
    EXPECT_EQ(run.out, value("c", "y", -50) + value("sw", "posY", -50) + value("c", "x", -215) +
                           value("c", "y", -115) + value("c", "x", 0));
}

// -200 is within reach while the viewport is 85 wide. At a width of 250 less the 15-pixel vertical
// bar the limit becomes 235 - 300 = -65, and the layout has to pull the content back to it.
TEST(ScrollAreaScript, ShrinkingBringsTheContentBack) {
    ScriptRun run = run_script(area_script(300, 200) +
                                   "call sw setPosition -200 0\ncall sw position 0 0 250 100\nquery sw posX\n",
                               "memory:320x200x8");
    EXPECT_EQ(run.out, value("sw", "posX", -65));  // 300 wide in a 235-pixel viewport
}

TEST(ScrollAreaScript, DraggingTheBarMovesTheContentUnlessItDoesNotTrack) {
    // The horizontal bar of a 100 × 100 window on 300 × 200 content: 85 long, a 15-pixel thumb
    // at 15, 40 pixels of travel for 215 positions; ten pixels of drag give position 54.
    // The pointer reaches only what is on the screen: the shell is shown first.
    const std::string drag = "show s\nscrollbars sw hbar vbar\npress hbar 20 5\ndrag hbar 30 5\nquery c x\n"
                             "release hbar\nquery c x\n";
    // Ten of 40 pixels for 215 positions are 53.75, rounded to 54. The content stands at -54
    // already during the drag, and the release changes nothing.
    ScriptRun tracking = run_script(area_script(300, 200) + drag, "memory:320x200x8");
    EXPECT_EQ(tracking.out, value("c", "x", -54) + value("c", "x", -54));
    ScriptRun still = run_script(area_script(300, 200, "SCROLLERS_DONT_TRACK") + drag, "memory:320x200x8");
    // With SCROLLERS_DONT_TRACK the content waits at 0 while the button is held and moves to -54
    // on release.
    EXPECT_EQ(still.out, value("c", "x", 0) + value("c", "x", -54));
}

// Without a child the default size is 1 x 1, no bar is needed, and the viewport is the full 100 x
// 100.
TEST(ScrollAreaScript, AnEmptyScrollWindowStaysOneByOne) {
    ScriptRun run = run_script("new FXShell s - w=320 h=200\nnew FXScrollWindow sw s w=100 h=100\n"
                               "call sw position 0 0 100 100\nquery sw defaultWidth\nquery sw defaultHeight\n" +
                                   shown("sw"),
                               "memory:320x200x8");
    EXPECT_EQ(run.out, value("sw", "defaultWidth", 1) + value("sw", "defaultHeight", 1) +
                           value("sw", "horizontalShown", 0) + value("sw", "verticalShown", 0) +
                           value("sw", "cornerShown", 0) + value("sw", "viewportWidth", 100) +
                           value("sw", "viewportHeight", 100));
}

}  // namespace

namespace {

// Two bars, horizontal with the thumb a third of the way and vertical at the start, drawn by the
// theme of each depth and compared with the stored pictures (tests/toolkit/expected; run with
// WIPER_UPDATE_EXPECTED=1 to write them again on purpose).
TEST(ScrollbarScreenshot, BothThemesDrawTheBarsAsStored) {
    // The process line before the screenshot gives the application a chance to handle pending
    // painting.
    const std::string script = "scrollbar b horizontal 0 0 120 17\ncall b setRange 100\ncall b setPage 20\n"
                               "call b setPosition 30\nscrollbar v vertical 130 0 17 80\ncall v setRange 100\n"
                               "call v setPage 50\nprocess\nscreenshot\n";
    // Depths 16 and 32 both get the image theme and 8 the plain one. Each depth has its own stored
    // picture, since the name ends in the depth.
    for (int depth : {16, 32, 8})
        expect_screenshot(script, "320x200x" + std::to_string(depth), "scrollbars_" + std::to_string(depth));
}

// The same bar drawn at 16 bits per pixel with each look switched in: the pictures differ.
TEST(ScrollbarScreenshot, BothLooksDrawTheBarDifferentlyAtTheSameDepth) {
    std::vector<png_byte> shots[2];
    const char* looks[2] = {"plain", "image"};
    for (int i = 0; i < 2; ++i) {
        // A fresh directory for each look, which must live until the picture has been read below.
        temp_dir dir;
        std::string shot = dir / "shot.png";
        // The theme line has to come first, because a bar takes its sizes from the theme in force
        // when it is made.
        const std::string script = std::string("theme ") + looks[i] +
                                   "\nscrollbar b horizontal 0 0 120 17\ncall b setRange 100\n"
                                   "call b setPage 20\ncall b setPosition 30\nprocess\nscreenshot\n";
        // An assertion, so that a failed run ends the test before a picture that may not exist is
        // read.
        ASSERT_EQ(screenshot(script, "320x200x16", dir, shot), 0) << looks[i];
        png_uint_32 w = 0, h = 0;
        shots[i] = read_png(shot, w, h);
        ASSERT_FALSE(shots[i].empty()) << looks[i];
    }
    // Equal sizes show that the difference checked next lies in the pixels and not in the
    // dimensions.
    EXPECT_EQ(shots[0].size(), shots[1].size());
    EXPECT_FALSE(shots[0] == shots[1]);
}

}  // namespace
