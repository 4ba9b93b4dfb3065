// Scroll bars as windows, driven by `tk-driver run` scripts on a memory display: presses, drags,
// repeats on the application's clock, the lost grab, and the theme chosen by the display's depth.
#include "files/process.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ScriptRun {
    std::string out;
    int status = -1;
};

ScriptRun run_script(const std::string& script, const char* display = "memory:320x200x16") {
    temp_dir dir;
    write_file(dir / "script", script);
    std::string self = executable_path();
    std::string driver = self.substr(0, self.rfind('/')) + "/tk-driver";
    ScriptRun run;
    run.out = command_output(std::string("WIPER_DISPLAY=") + display + " " + shell_quote(driver) + " run " +
                                 shell_quote(dir / "script") + " 2>/dev/null",
                             &run.status);
    return run;
}

std::string value(const char* name, const char* field, long v) {
    return std::string("{\"name\":\"") + name + "\",\"field\":\"" + field + "\",\"value\":" + std::to_string(v) + "}\n";
}

TEST(ScrollbarScript, TheThemeFollowsTheDisplayDepth) {
    EXPECT_EQ(run_script("theme\n").out, "{\"theme\":\"image\"}\n");
    EXPECT_EQ(run_script("theme\n", "memory:320x200x8").out, "{\"theme\":\"plain\"}\n");
    // The image theme's arrows are 17 pixels, the plain ones 15.
    EXPECT_EQ(run_script("scrollbar b vertical 0 0 17 100\nquery b defaultWidth\n").out, value("b", "defaultWidth", 17));
    EXPECT_EQ(run_script("scrollbar b vertical 0 0 15 100\nquery b defaultWidth\n", "memory:320x200x8").out,
              value("b", "defaultWidth", 15));
}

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
    const std::string pressed = "{\"window\":\"t\",\"message\":\"SEL_LEFTBUTTONPRESS\",\"type\":3,\"id\":1";
    EXPECT_NE(run.out.find(pressed), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(value("b", "position", 1)), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(value("b", "position", 5)), std::string::npos) << run.out;
    size_t commands = 0;
    for (size_t at = 0; (at = run.out.find("SEL_COMMAND", at)) != std::string::npos; ++at) ++commands;
    EXPECT_EQ(commands, 1u) << run.out;
    EXPECT_NE(run.out.find(value("b", "mode", 0)), std::string::npos);
}

TEST(ScrollbarScript, LostGrabStopsTheRepeatAndClearsThePress) {
    ScriptRun run = run_script("scrollbar b vertical 0 0 15 200\n"
                               "press b 5 195\nquery b grabbed\n"
                               "call b onUngrabbed\nquery b mode\n"
                               "process 1000\nquery b position\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, value("b", "grabbed", 1) + value("b", "mode", 0) + value("b", "position", 1));
}

TEST(ScrollbarScript, HidingStopsTheRepeat) {
    ScriptRun run = run_script("scrollbar b vertical 0 0 15 200\n"
                               "press b 5 195\ncall b hide\nprocess 1000\nquery b position\nquery b grabbed\n");
    EXPECT_EQ(run.out, value("b", "position", 1) + value("b", "grabbed", 0));
}

TEST(ScrollbarScript, DragRoundsWhileTheMiddleButtonTruncates) {
    // 338 long, thickness 15: 308 trough, 8-pixel thumb, 300 pixels of travel for 200 positions.
    ScriptRun drag = run_script("scrollbar b horizontal 0 0 338 15\ncall b setRange 201\n"
                                "press b 15 5\ndrag b 16 5\nquery b position\nrelease b\n");
    EXPECT_EQ(drag.out, value("b", "position", 1));
    ScriptRun jump = run_script("scrollbar b horizontal 0 0 338 15\ncall b setRange 201\n"
                                "press b 20 5 middle\nquery b position\nquery b thumbPos\n");
    EXPECT_EQ(jump.out, value("b", "position", 0) + value("b", "thumbPos", 16));
}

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
