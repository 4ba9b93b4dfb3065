// `tk-driver run`: scripts over a memory display, with and without scripted input, and the JSON
// lines of the messages their windows and objects receive.
#include "tests/toolkit/tk_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs a script on a 320x200 memory display; with `input`, through the scripted keyboard and mouse.
ScriptRun run_script(const std::string& script, const std::string& input = {}) {
    return run_tk_script(script, input);
}

// The value of a field in a JSON line of the driver (a number, or a string without its quotes);
// empty when the line has no such field.
std::string field(const std::string& line, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    size_t at = line.find(key);
    if (at == std::string::npos) return {};
    at += key.size();
    if (line[at] == '"') return line.substr(at + 1, line.find('"', at + 1) - at - 1);
    return line.substr(at, line.find_first_of(",}", at) - at);
}

// The lines of the given messages as "WINDOW MESSAGE", with the extra field's value when asked
// ("b SEL_LEFTBUTTONPRESS 2"); modal loops' ends as "modal NAME CODE".
std::vector<std::string> summary(const std::string& out, const std::vector<std::string>& messages,
                                 const std::string& extra = {}) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (!field(line, "modal").empty()) {
            lines.push_back("modal " + field(line, "modal") + " " + field(line, "code"));
            continue;
        }
        const std::string message = field(line, "message");
        bool wanted = false;
        for (const std::string& m : messages)
            wanted = wanted || m == message;
        if (!wanted) continue;
        std::string entry = field(line, "window") + " " + message;
        if (!extra.empty() && !field(line, extra).empty()) entry += " " + field(line, extra);
        lines.push_back(entry);
    }
    return lines;
}

using Lines = std::vector<std::string>;

// A top-level window a with a child b, another c with a child d; the pointer starts in the
// middle of the 320x200 screen (160, 100). Mouse steps beyond 5 pixels count double.
const char* two_nested_pairs = "window a 10 10 100 80\n"
                               "window b 20 20 40 30 parent a\n"
                               "window c 200 10 100 80\n"
                               "window d 10 10 40 30 parent c\n"
                               "show a\nshow b\nshow c\nshow d\n";

} // namespace

TEST(TkScript, TimersFireInDueOrderAndAChoreRunsOnceIdle) {
    // The first pass also paints the whole desktop: the timers are far enough off that the chore
    // runs first even on a loaded machine.
    ScriptRun run = run_script("object a\nobject b\ntimer 300 a\ntimer 100 b\nchore a\nprocess\nprocess 400\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "{\"window\":\"a\",\"message\":\"SEL_CHORE\",\"type\":58,\"id\":1}\n"
                       "{\"window\":\"b\",\"message\":\"SEL_TIMEOUT\",\"type\":53,\"id\":2}\n"
                       "{\"window\":\"a\",\"message\":\"SEL_TIMEOUT\",\"type\":53,\"id\":1}\n");
}

TEST(TkScript, AFailingLineEndsTheScriptWithStatusOne) {
    const char* scripts[] = {"object a\nobject a\n", "nosuchcommand\n", "timer x a\n", "timer 5 nobody\n",
                             "process -1\n", "stop a\n"};
    for (const char* script : scripts) {
        ScriptRun run = run_script(std::string(script) + "object late\nchore late\nprocess\n");
        EXPECT_EQ(run.status, 1) << script;
        EXPECT_EQ(run.out, "") << script;
    }
    EXPECT_EQ(run_script("# nothing\n\n").status, 0);
}

TEST(TkScript, PressesCountClicksUntilTheButtonChangesOrThePointerMoves) {
    // Into b at (40, 40); three left clicks; a middle click; a left click; six pixels to the
    // right (the drag distance) and a left click; one more in the same place.
    ScriptRun run = run_script(std::string(two_nested_pairs) + "process\n",
                               "mouse -60 -30 7\n"
                               "mouse 0 0 3\nmouse 0 0 7\nmouse 0 0 3\nmouse 0 0 7\nmouse 0 0 3\nmouse 0 0 7\n"
                               "mouse 0 0 5\nmouse 0 0 7\n"
                               "mouse 0 0 3\nmouse 0 0 7\n"
                               "mouse 3 0 7\nmouse 3 0 7\nmouse 0 0 3\nmouse 0 0 7\n"
                               "mouse 0 0 3\nmouse 0 0 7\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(summary(run.out, {"SEL_LEFTBUTTONPRESS", "SEL_MIDDLEBUTTONPRESS"}, "click_count"),
              (Lines{"b SEL_LEFTBUTTONPRESS 1", "b SEL_LEFTBUTTONPRESS 2", "b SEL_LEFTBUTTONPRESS 3",
                     "b SEL_MIDDLEBUTTONPRESS 1", "b SEL_LEFTBUTTONPRESS 1", "b SEL_LEFTBUTTONPRESS 1",
                     "b SEL_LEFTBUTTONPRESS 2"}));
    // The press grabs the pointer for b, so the release reaches it at the same place.
    EXPECT_EQ(summary(run.out, {"SEL_LEFTBUTTONRELEASE"}, "x").front(), "b SEL_LEFTBUTTONRELEASE 10");
}

TEST(TkScript, CrossingsLeaveInnermostFirstAndEnterOutermostFirst) {
    // Into b at (40, 40), into d at (220, 35), then onto the bare screen at (220, 149), with a
    // right click at each place (the display reports only the last of several moves in a row).
    ScriptRun run = run_script(std::string(two_nested_pairs) + "process\n",
                               "mouse -60 -30 7\nmouse 0 0 6\nmouse 0 0 7\n"
                               "mouse 90 -5 7\nmouse 0 0 6\nmouse 0 0 7\n"
                               "mouse 0 57 7\nmouse 0 0 6\nmouse 0 0 7\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(summary(run.out, {"SEL_ENTER", "SEL_LEAVE"}),
              (Lines{"a SEL_ENTER", "b SEL_ENTER", "b SEL_LEAVE", "a SEL_LEAVE", "c SEL_ENTER", "d SEL_ENTER",
                     "d SEL_LEAVE", "c SEL_LEAVE"}));
}

TEST(TkScript, AGrabWindowAloneSeesTheCrossingsOfItsOwnRectangle) {
    // Into b at (40, 40), out of it into a at (76, 40), back into b at (56, 40); a button goes
    // down after each move (a release would end the grab).
    ScriptRun run = run_script(std::string(two_nested_pairs) + "grab b\nprocess\n",
                               "mouse -60 -30 7\nmouse 0 0 3\nmouse 18 0 3\nmouse 0 0 2\nmouse -10 0 2\n"
                               "mouse 0 0 0\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(summary(run.out, {"SEL_ENTER", "SEL_LEAVE", "SEL_MOTION"}, "x"),
              (Lines{"b SEL_MOTION 10", "b SEL_LEAVE 46", "b SEL_MOTION 46", "b SEL_ENTER 26", "b SEL_MOTION 26"}));
}

TEST(TkScript, TabMovesTheFocusAroundReturnReachesTheDefaultWidgetAndAnAcceleratorItsTarget) {
    // Tab, Tab, Shift+Tab, Shift+Tab (wrapping back), Tab (wrapping on), Return, Ctrl+S.
    ScriptRun run = run_script("window d 10 10 200 100\n"
                               "window x 10 10 30 20 parent d\nwindow y 50 10 30 20 parent d\n"
                               "window z 90 10 30 20 parent d\n"
                               "show d\nshow x\nshow y\nshow z\n"
                               "default z\naccel Ctrl+S y\nfocus d\nprocess\n",
                               "keys 15 143\nkeys 15 143\nkeys 42 15 143 170\nkeys 42 15 143 170\nkeys 15 143\n"
                               "keys 28 156\nkeys 29 31 159 157\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(summary(run.out, {"SEL_FOCUSIN", "SEL_COMMAND"}, "id"),
              (Lines{"d SEL_FOCUSIN 0", "x SEL_FOCUSIN 0", "y SEL_FOCUSIN 0", "x SEL_FOCUSIN 0", "z SEL_FOCUSIN 0",
                     "x SEL_FOCUSIN 0", "y SEL_COMMAND 33"}));
    // Return goes down the focus chain to x, which does not take it, and then to the default
    // widget z.
    Lines presses = summary(run.out, {"SEL_KEYPRESS"}, "code");
    Lines returns;
    for (const std::string& line : presses)
        if (line.ends_with(" 65293")) returns.push_back(line);
    EXPECT_EQ(returns, (Lines{"d SEL_KEYPRESS 65293", "x SEL_KEYPRESS 65293", "z SEL_KEYPRESS 65293"}));
}

TEST(TkScript, AModalLoopRefusesOtherWindowsRunsTimersInOrderAndEndsWithItsCode) {
    // Inside the loop for a: a click in c at (220, 40) is refused, one in b at (40, 40) is not.
    ScriptRun run = run_script(std::string(two_nested_pairs) +
                                   "object early\nobject soon\ntimer 40 early\ntimer 10 soon\n"
                                   "modal a\nprocess 80\nstop 7\nobject after\nchore after\nprocess\n",
                               "mouse 30 -30 7\nmouse 0 0 3\nmouse 0 0 7\nmouse -90 0 7\nmouse 0 0 3\nmouse 0 0 7\n");
    EXPECT_EQ(run.status, 0);
    // The timers and the input interleave as the clock goes; each keeps its own order.
    EXPECT_EQ(summary(run.out, {"SEL_LEFTBUTTONPRESS", "SEL_ENTER"}),
              (Lines{"a SEL_ENTER", "b SEL_ENTER", "b SEL_LEFTBUTTONPRESS", "modal a 7"}));
    EXPECT_EQ(summary(run.out, {"SEL_TIMEOUT", "SEL_CHORE"}),
              (Lines{"soon SEL_TIMEOUT", "early SEL_TIMEOUT", "modal a 7", "after SEL_CHORE"}));
}
