// Framed windows on the desktop driven by `tk-driver run` scripts, their input going through the
// application's event queue: the title buttons' commands, the states through the title buttons,
// moving and resizing by dragging (final rectangles, and a screen with no trace of the outline),
// and pictures of framed windows in both looks compared with the stored ones.
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string value(const char* name, const char* field, long v) {
    return std::string("{\"name\":\"") + name + "\",\"field\":\"" + field + "\",\"value\":" + std::to_string(v) + "}\n";
}

std::string geometry(const char* name, int x, int y, int w, int h) {
    return std::string("{\"name\":\"") + name + "\",\"class\":\"FXMDIChild\",\"x\":" + std::to_string(x) +
           ",\"y\":" + std::to_string(y) + ",\"width\":" + std::to_string(w) + ",\"height\":" + std::to_string(h) +
           "}\n";
}

// A frame f on the desktop at (20, 30), 200 x 120, with a painted content window and its title
// buttons named wb, mn, rs, mx and cl.
const std::string framed = "new FXMDIChild f - text=Frame x=20 y=30 w=200 h=120\n"
                           "new FXFrame c f opts=0\n"
                           "mdibuttons f wb mn rs mx cl\n"
                           "process\n";

TEST(MDIChildScript, TitleButtonsSendTheirCommands) {
    // Default sizes: pads 3, 3, 2, 2 and a one-pixel raised border round the 8 x 8 glyph (16 x 14);
    // under the image theme the close button alone takes the theme's 21 x 21.
    struct Case {
        const char* cls;
        const char* selector;
        int id;
        int themedSide;
    } cases[] = {{"FXMDIDeleteButton", "ID_MDI_CLOSE", 42, 21},
                 {"FXMDIMaximizeButton", "ID_MDI_MAXIMIZE", 39, 0},
                 {"FXMDIMinimizeButton", "ID_MDI_MINIMIZE", 40, 0},
                 {"FXMDIRestoreButton", "ID_MDI_RESTORE", 41, 0}};
    for (const Case& c : cases) {
        for (const char* display : {"memory:320x200x8", "memory:320x200x16"}) {
            SCOPED_TRACE(std::string(c.cls) + " on " + display);
            ScriptRun run = run_tk_script(std::string("target t\nnew FXShell s - w=100 h=60\nnew ") + c.cls +
                                              " b s target=t selector=" + c.selector +
                                              " x=10 y=10 w=16 h=14\ncall b layout\nshow s\nprocess\n"
                                              "query b defaultWidth\nquery b defaultHeight\n"
                                              "press b 5 5\nrelease b\n",
                                          {}, display);
            EXPECT_EQ(run.status, 0) << run.err;
            const bool themed = std::string(display).ends_with("16") && c.themedSide;
            EXPECT_NE(run.out.find(value("b", "defaultWidth", themed ? c.themedSide : 16) +
                                   value("b", "defaultHeight", themed ? c.themedSide : 14)),
                      std::string::npos)
                << run.out;
            const std::string command =
                "{\"target\":\"t\",\"sender\":\"b\",\"type\":33,\"id\":" + std::to_string(c.id) + "}";
            EXPECT_NE(run.out.find(command), std::string::npos) << run.out;
        }
    }
}

TEST(MDIChildScript, TheStatesThroughTheTitleButtons) {
    ScriptRun run = run_tk_script(framed +
                                      "press mn 8 8\nrelease mn\nprocess\n"
                                      "query f minimized\nquery rs shown\nquery mn shown\nquery c shown\n"
                                      "press rs 8 8\nrelease rs\nprocess\n"
                                      "query f minimized\ngeometry f\n"
                                      "press mx 8 8\nrelease mx\nprocess\n"
                                      "query f maximized\nquery f width\nquery f height\n"
                                      "call f restore\nprocess\nquery f maximized\n",
                                  {}, "memory:320x200x8");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string normal = geometry("f", 20, 30, 200, 120);
    EXPECT_EQ(run.out.substr(0, run.out.find(normal)),
              value("f", "minimized", 1) + value("rs", "shown", 1) + value("mn", "shown", 0) + value("c", "shown", 0) +
                  value("f", "minimized", 0));
    EXPECT_NE(run.out.find(value("f", "maximized", 1) + value("f", "width", 320) + value("f", "height", 200) +
                           value("f", "maximized", 0)),
              std::string::npos)
        << run.out;
}

TEST(MDIChildScript, CloseAskedOfATargetThatRefusesLeavesTheFrame) {
    ScriptRun run = run_tk_script("target t\nnew FXMDIChild f - text=Frame target=t x=20 y=30 w=200 h=120\n"
                                  "new FXFrame c f opts=0\nmdibuttons f wb mn rs mx cl\nprocess\n"
                                  "press cl 8 8\nrelease cl\nprocess\nquery f shown\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("{\"target\":\"t\",\"sender\":\"f\",\"type\":26,"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(value("f", "shown", 1)), std::string::npos) << run.out;
}

// The screen after a drag equals the screen of the same frame made at the final rectangle: the
// outline is gone without a trace. At 32 bits per pixel, because below that the desktop's logo is
// dithered by error diffusion over the area being painted, so a partly uncovered logo differs by
// one step of rounding from a whole one.
TEST(MDIChildScript, DraggingTheTitleAndTheBorderLeavesTheFrameWhereTheOutlineWas) {
    struct Case {
        const char* what;
        const char* drag;  // lines on f (frame coordinates)
        int x, y, w, h;
    } cases[] = {
        {"title", "press f 60 12\ndrag f 61 12\ndrag f 90 40\ndrag f 100 50\nrelease f\n", 60, 68, 200, 120},
        {"right edge", "press f 198 60\ndrag f 230 60\ndrag f 240 64\nrelease f\n", 20, 30, 242, 120},
        {"bottom-left corner", "press f 2 118\ndrag f 12 100\ndrag f 22 90\nrelease f\n", 40, 30, 180, 92},
        {"top edge past the minimum", "press f 100 1\ndrag f 100 60\ndrag f 100 300\nrelease f\n", 20, 89, 200, 61},
    };
    for (const Case& c : cases) {
        temp_dir dir;
        const std::string dragged = dir / "dragged.png", placed = dir / "placed.png";
        const std::string geo = "geometry f\n";
        ASSERT_EQ(screenshot(framed + c.drag + "process\n" + geo + "screenshot\n", "320x200x32", dir, dragged), 0)
            << c.what;
        ScriptRun run = run_tk_script(framed + c.drag + "process\nquery f x\nquery f y\nquery f width\n"
                                                         "query f height\nquery f action\n",
                                      {}, "memory:320x200x16");
        EXPECT_EQ(run.out, value("f", "x", c.x) + value("f", "y", c.y) + value("f", "width", c.w) +
                               value("f", "height", c.h) + value("f", "action", 0))
            << c.what;
        // The same frame made at the final rectangle, pressed and released once on its title as
        // the drag did (the press makes it the active frame).
        const std::string direct = "new FXMDIChild f - text=Frame x=" + std::to_string(c.x) +
                                   " y=" + std::to_string(c.y) + " w=" + std::to_string(c.w) +
                                   " h=" + std::to_string(c.h) + "\nnew FXFrame c f opts=0\nprocess\n"
                                   "press f 60 12\nrelease f\nprocess\nscreenshot\n";
        ASSERT_EQ(screenshot(direct, "320x200x32", dir, placed), 0) << c.what;
        png_uint_32 w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        EXPECT_TRUE(read_png(dragged, w1, h1) == read_png(placed, w2, h2)) << c.what << ": a trace of the outline";
    }
}

// A framed window with a long title, and a minimised one, on a small desktop in both looks (8 bits
// per pixel: the plain theme; 16 and 32: the image theme), compared with the stored pictures.
TEST(MDIChildScreenshot, FramedWindowsInBothThemesAsStored) {
    const std::string script = "new FXMDIMenu m -\n"
                               "new FXMDIChild f - text=Framed\\swindow menu=m x=8 y=8 w=150 h=80\n"
                               "new FXFrame c f opts=FRAME_SUNKEN\n"
                               "new FXMDIChild g - text=Minimised\\swith\\sa\\slong\\stitle x=20 y=100 w=150 h=80\n"
                               "new FXFrame d g opts=0\n"
                               "process\ncall g minimize\nprocess\nscreenshot\n";
    for (int depth : {8, 16, 32}) {
        temp_dir dir;
        const std::string shot = dir / "shot.png";
        ASSERT_EQ(screenshot(script, "180x140x" + std::to_string(depth), dir, shot), 0) << depth;
        EXPECT_TRUE(same_picture(shot, std::string(TK_EXPECTED_DIR) + "/mdichild_" + std::to_string(depth) + ".png"))
            << depth;
    }
}

}  // namespace
