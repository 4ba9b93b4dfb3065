// `gr-driver play`: window scripts over the memory display, their events and their screenshots,
// read back with libpng.
#include "tests/gr/png_io.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Played {
    int status = 0;
    std::string output;
    RgbImage screen;
};

// `input`, when not empty, is the input script the driver reads through WIPER_INPUT.
Played play(const std::string& display, const std::string& script, bool screenshot = true,
            const std::string& input = "") {
    temp_dir dir;
    write_file(dir / "script", script);
    Played p;
    const std::string shot = dir / "screen.png";
    std::string env = "WIPER_DISPLAY=" + shell_quote(display) + " ";
    if (!input.empty()) {
        write_file(dir / "input", input);
        env += "WIPER_INPUT=" + shell_quote(dir / "input") + " ";
    } else {
        env += "env -u WIPER_INPUT ";
    }
    if (screenshot)
        env += "WIPER_SCREENSHOT=" + shell_quote(shot) + " ";
    else
        env += "env -u WIPER_SCREENSHOT ";
    // A driver that never ends (a reader thread left waiting at exit) is stopped by a watchdog
    // and reads as status 124.
    p.output = command_output(env + "timeout -s KILL 60 " + GR_DRIVER + std::string(" play ") +
                                  shell_quote(dir / "script") + " 2>&1",
                              &p.status);
    if (screenshot && p.status == 0) read_png(shot, p.screen);
    return p;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Two overlapping windows with shadows over a grey root; the lower one moved and raised.
const char* Scene = R"(open
draw 0 setForeground #404040
draw 0 fillRegion 0,0,1024,768
window 1 100 100 400 300 shadow
draw 1 setForeground #0000ff
draw 1 fillRegion 0,0,300,200
window 2 300 200 700 500 shadow
draw 2 setForeground #ffff00
draw 2 fillRegion 0,0,400,300
show 1
show 2
wait
move 1 150 120
raise 1
wait
screenshot
close
)";

TEST(GrDriverPlay, WindowsWithShadowsMatchTheScriptInTheScreenshot) {
    Played p = play("memory:1024x768x32", Scene);
    ASSERT_EQ(p.status, 0) << p.output;
    ASSERT_EQ(p.screen.width, 1024);
    ASSERT_EQ(p.screen.height, 768);
    const uint32_t grey = 0x404040, blue = 0xFF0000, yellow = 0x00FFFF;
    EXPECT_EQ(p.screen.word(10, 10), grey);
    EXPECT_EQ(p.screen.word(200, 200), blue);   // window 1, moved to 150,120, raised
    EXPECT_EQ(p.screen.word(420, 300), blue);   // over window 2 now
    EXPECT_EQ(p.screen.word(600, 450), yellow); // window 2
    EXPECT_EQ(p.screen.word(120, 110), grey);   // where window 1 was
    // Shadows: the root darkened right of and below each window, window 2 darkened below window 1.
    auto darker = [](uint32_t shadowed, uint32_t plain) {
        for (int k = 0; k < 24; k += 8) {
            const int s = int(shadowed >> k & 0xFF), q = int(plain >> k & 0xFF);
            // Black over it at opacity 40 of 255 keeps about 215 / 255 of each channel.
            if (s > q * 216 / 255 + 1 || s < q * 214 / 255 - 1) return false;
        }
        return true;
    };
    EXPECT_TRUE(darker(p.screen.word(702, 300), grey)) << std::hex << p.screen.word(702, 300);
    EXPECT_TRUE(darker(p.screen.word(500, 502), grey)) << std::hex << p.screen.word(500, 502);
    EXPECT_TRUE(darker(p.screen.word(452, 300), yellow)) << std::hex << p.screen.word(452, 300);
    EXPECT_TRUE(darker(p.screen.word(300, 322), yellow)) << std::hex << p.screen.word(300, 322);
    EXPECT_EQ(p.screen.word(704, 203), grey) << "the shadow starts 5 pixels down";
    EXPECT_EQ(p.screen.word(706, 300), grey) << "the shadow is 5 pixels wide";

    // The window events come in the order the calls made them, and every exposure is a JSON line.
    std::vector<std::string> out = lines(p.output);
    ASSERT_GE(out.size(), 8u);
    EXPECT_EQ(out[0], R"({"code":258,"window":1,"rect":[100,100,400,300]})");
    EXPECT_EQ(out[1], R"({"code":260,"window":1,"rect":[100,100,400,300]})");
    EXPECT_EQ(out[2], R"({"code":258,"window":2,"rect":[300,200,700,500]})");
    EXPECT_EQ(out[3], R"({"code":260,"window":2,"rect":[300,200,700,500]})");
    EXPECT_EQ(out[4], R"({"code":261,"window":1,"rect":[0,0,0,0]})");
    EXPECT_EQ(out[5], R"({"code":261,"window":2,"rect":[0,0,0,0]})");
    // The first exposure is the root's, at the top left of the screen.
    EXPECT_EQ(out[6].rfind(R"({"code":263,"window":0,"rect":[0,0,1024,)", 0), 0u) << out[6];
    bool moved = false;
    for (const std::string& line : out)
        moved = moved || line == R"({"code":260,"window":1,"rect":[150,120,450,320]})";
    EXPECT_TRUE(moved);
}

TEST(GrDriverPlay, EveryDepthPlaysTheSameScene) {
    for (const char* depth : {"4", "8", "15", "16", "24"}) {
        Played p = play(std::string("memory:1024x768x") + depth, Scene);
        ASSERT_EQ(p.status, 0) << depth << ": " << p.output;
        if (std::string(depth) == "4") {
            // The 16 VGA colours hold neither pure blue nor pure yellow: only the layout is checked.
            EXPECT_NE(p.screen.word(200, 200), p.screen.word(600, 450));
            EXPECT_EQ(p.screen.word(200, 200), p.screen.word(420, 300));
            continue;
        }
        // Blue and yellow within what the format's channels hold (5 bits: steps of 8).
        auto near = [](uint32_t got, uint32_t want) {
            for (int k = 0; k < 24; k += 8)
                if (std::abs(int(got >> k & 0xFF) - int(want >> k & 0xFF)) > 7) return false;
            return true;
        };
        EXPECT_TRUE(near(p.screen.word(200, 200), 0xFF0000u))
            << depth << std::hex << " " << p.screen.word(200, 200);
        EXPECT_TRUE(near(p.screen.word(600, 450), 0x00FFFFu))
            << depth << std::hex << " " << p.screen.word(600, 450);
    }
}

// The scene's two windows, then moved, raised, lowered and hidden under the pointer (it starts at
// 512,384 and the mouse moves it around there) while the driver draws: the screenshot equals the same
// played without input and without a pointer, so the pointer left nothing behind anywhere.
std::string under_the_pointer(const std::string& pointer_line) {
    const std::string scene = Scene;
    return scene.substr(0, scene.find("wait\n")) + pointer_line + "\n" + R"(wait
move 1 400 300
wait
raise 1
move 2 450 330
wait
lower 2
move 1 380 280
wait
hide 1
move 2 420 310
wait
show 1
wait
screenshot
close
)";
}

const char* PointerMoves = "mouse 3 2 7\nmouse -4 5 7\nmouse 5 -5 7\nmouse 0 0 3\nmouse -2 1 7\n"
                           "mouse 4 4 7\nmouse -5 -3 7\nmouse 1 -1 7\n";

TEST(GrDriverPlay, PointerLeavesNoTraceWhenWindowsMoveUnderIt) {
    for (const char* depth : {"4", "8", "16", "24", "32"}) {
        SCOPED_TRACE(std::string("depth ") + depth);
        const std::string display = std::string("memory:1024x768x") + depth;
        Played plain = play(display, under_the_pointer("# no pointer"));
        Played pointed = play(display, under_the_pointer("pointer on"), true, PointerMoves);
        ASSERT_EQ(plain.status, 0) << plain.output;
        ASSERT_EQ(pointed.status, 0) << pointed.output;
        // The mouse's events were taken in by the driver's waits.
        EXPECT_NE(pointed.output.find(R"({"code":2,)"), std::string::npos) << pointed.output;
        ASSERT_EQ(pointed.screen.rgb.size(), plain.screen.rgb.size());
        int differing = 0, first_x = -1, first_y = -1;
        for (int y = 0; y < plain.screen.height; ++y)
            for (int x = 0; x < plain.screen.width; ++x)
                if (plain.screen.word(x, y) != pointed.screen.word(x, y) && differing++ == 0) {
                    first_x = x;
                    first_y = y;
                }
        EXPECT_EQ(differing, 0) << "first at " << first_x << "," << first_y;
    }
}

TEST(GrDriverPlay, ScriptedInputPrintsKeyAndPointerEvents) {
    Played p = play("memory:200x100x32", "open\nlayout 2\nwait\nclose\n", false,
                    "keys 21 149\nmouse 2 3 7\n");
    ASSERT_EQ(p.status, 0) << p.output;
    // German: the key at the place of a US Y types z.
    EXPECT_EQ(lines(p.output), (std::vector<std::string>{
                                   R"({"code":263,"window":0,"rect":[0,0,200,100]})",
                                   R"({"code":1,"x":102,"y":53,"state":0})",
                                   R"({"code":256,"keysym":122,"text":"z","state":0,"repeat":false})",
                                   R"({"code":257,"keysym":122,"text":"z","state":0,"repeat":false})",
                               }));
}

// An input script's `idle` lines (the next line waits until the loop has nothing left to do) hold
// the driver's wait no longer than the script does: it ends as the same script without them does,
// with the same events, each line's taken before the next line is sent.
TEST(GrDriverPlay, IdleLinesInTheInputScriptEndAsTheScriptDoes) {
    Played p = play("memory:200x100x32", "open\nlayout 2\nwait\nclose\n", false,
                    "idle\nkeys 21 149\nidle\nmouse 2 3 7\nidle\n");
    ASSERT_EQ(p.status, 0) << p.output;
    EXPECT_EQ(lines(p.output), (std::vector<std::string>{
                                   R"({"code":263,"window":0,"rect":[0,0,200,100]})",
                                   R"({"code":256,"keysym":122,"text":"z","state":0,"repeat":false})",
                                   R"({"code":257,"keysym":122,"text":"z","state":0,"repeat":false})",
                                   R"({"code":1,"x":102,"y":53,"state":0})",
                               }));
}

// The boot image's scripts wait for input as it comes and mark where they are for the harness.
TEST(GrDriverPlay, UntilTakesEventsAsTheyComeUpToTheNamedOne) {
    Played p = play("memory:200x100x32", "open\nlayout 2\nmark ready\nuntil 257 122\nmark done\nclose\n", false,
                    "keys 21 149\n");
    ASSERT_EQ(p.status, 0) << p.output;
    const std::vector<std::string> out = lines(p.output);
    ASSERT_GE(out.size(), 3u) << p.output;
    EXPECT_EQ(out.front(), R"({"mark":"ready"})");
    EXPECT_EQ(out[out.size() - 2], R"({"code":257,"keysym":122,"text":"z","state":0,"repeat":false})");
    EXPECT_EQ(out.back(), R"({"mark":"done"})");
}

struct BadScript {
    const char* name;
    const char* display;
    const char* script;
    const char* message;
    bool screenshot;
    const char* input = nullptr; // an input script (WIPER_INPUT), whose reader runs when the line fails
};
void PrintTo(const BadScript& c, std::ostream* os) {
    *os << c.name;
}

const BadScript bad_scripts[] = {
    {"no_display", "nothing", "open\n", "line 1: the display does not open", true},
    {"window_before_open", "memory:64x64x32", "window 1 0 0 10 10\n", "line 1: the display is not open",
     true},
    {"unknown_window", "memory:64x64x32", "open\nshow 3\n", "line 2: no window 3", true},
    {"window_id_twice", "memory:64x64x32", "open\nwindow 1 0 0 5 5\nwindow 1 0 0 5 5\n", "line 3:", true},
    {"bad_draw_line", "memory:64x64x32", "open\nwindow 1 0 0 5 5\ndraw 1 fillRegion 1,2\n", "line 3:", true},
    {"unknown_command", "memory:64x64x32", "open\nexplode\n", "line 2: unknown command", true},
    {"screenshot_without_a_path", "memory:64x64x32", "open\nscreenshot\n", "line 2: WIPER_SCREENSHOT", false},
    {"root_cannot_move", "memory:64x64x32", "open\nmove 0 1 1\n", "line 2:", true},
    {"layout_without_input", "memory:64x64x32", "open\nlayout 1\n", "line 2: no keyboard", true},
    {"pointer_neither_on_nor_off", "memory:64x64x32", "open\npointer maybe\n", "line 2: pointer on|off", true},
    {"until_without_input", "memory:64x64x32", "open\nuntil 4\n", "line 2: until needs input devices", true},
    {"console_after_open", "memory:64x64x32", "open\nconsole\n", "line 2: console comes before open", true},
    {"mark_without_a_name", "memory:64x64x32", "open\nmark\n", "line 2: mark takes 1 arguments", true},
    {"unknown_command_with_input", "memory:64x64x32", "open\nexplode\n", "line 2: unknown command", true,
     "keys 21 149\n"},
    {"unknown_command_while_the_input_waits_for_idle", "memory:64x64x32", "open\nlayout 0\nexplode\n",
     "line 3: unknown command", true, "idle\nkeys 21 149\nidle\n"},
};

class GrDriverPlayErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(GrDriverPlayErrors, NameTheLineAndExitWithOne) {
    const BadScript& b = GetParam();
    Played p = play(b.display, b.script, b.screenshot, b.input ? b.input : "");
    EXPECT_EQ(p.status, 1) << p.output;
    EXPECT_NE(p.output.find(b.message), std::string::npos) << p.output;
}

INSTANTIATE_TEST_SUITE_P(Scripts, GrDriverPlayErrors, ::testing::ValuesIn(bad_scripts),
                         [](const ::testing::TestParamInfo<BadScript>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
