// Push buttons and labels driven by `tk-driver run` scripts on a memory display, with their input
// going through the application's event queue: clicks, drags off and back, keys, the default
// button, the engaged state, hot keys and their removal, and pictures of both looks.
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A shown shell with an accelerator table and a button b at (10, 10), 60 × 25, reporting to the
// recording target t with the message id 56.
const std::string fixed = "LAYOUT_FIX_X|LAYOUT_FIX_Y|LAYOUT_FIX_WIDTH|LAYOUT_FIX_HEIGHT";
std::string shell_with_button(const std::string& opts = "BUTTON_NORMAL", const std::string& more = "") {
    return "target t\nnew FXShell s - w=200 h=100\ncall s accelTable\n"
           "new FXButton b s text=&Push target=t selector=ID_LAST x=10 y=10 w=60 h=25 opts=" +
           opts + "|" + fixed + "\n" + more + "show s\nprocess\n";
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size())
        ++n;
    return n;
}

// The commands target t got from b.
size_t commands(const ScriptRun& run) {
    return count(run.out, "{\"target\":\"t\",\"sender\":\"b\",\"type\":33,\"id\":56}");
}

std::string value(const char* name, const char* field, long v) {
    return std::string("{\"name\":\"") + name + "\",\"field\":\"" + field + "\",\"value\":" + std::to_string(v) + "}\n";
}

TEST(ButtonScript, ClicksKeysAndTheEngagedStateGiveOneCommandOrNone) {
    struct Case {
        const char* lines;
        size_t commands;
    } cases[] = {
        {"press b 5 5\nrelease b\n", 1},
        {"press b 59 24\nrelease b\n", 1},
        // Dragged off: the state goes up and the release sends nothing.
        {"press b 5 5\ndrag b 100 60\nrelease b\n", 0},
        // Off and back on before the release.
        {"press b 5 5\ndrag b 100 60\ndrag b 30 10\nrelease b\n", 1},
        {"press b 5 5\nrelease b\npress b 5 5\nrelease b\n", 2},
        {"press b 5 5 right\nrelease b\n", 0},
        {"call b disable\npress b 5 5\nrelease b\n", 0},
        // Keys reach the focus of the active shell.
        {"focus b\nkey b Space\n", 1},
        {"focus b\nkey b Return\n", 1},
        {"focus b\nkey b KP_Enter\n", 1},
        {"focus b\nkey b KP_Space\n", 1},
        {"focus b\nkey b Ctrl+Space\n", 0},
        {"focus b\nkey b Alt+Space\n", 0},
        {"focus b\nkey b a\n", 0},
        {"focus b\ncall b disable\nkey b Space\n", 0},
        // The hot key sends the command at once, focus or not.
        {"key b Alt+P\n", 1},
        {"key b Alt+Q\n", 0},
        {"call b disable\nkey b Alt+P\n", 0},
        // An engaged button stays engaged through a click and sends nothing.
        {"call b check\npress b 5 5\nrelease b\n", 0},
        {"call b check\ncall b uncheck\npress b 5 5\nrelease b\n", 1},
    };
    for (const Case& c : cases) {
        ScriptRun run = run_tk_script(shell_with_button() + c.lines);
        EXPECT_EQ(run.status, 0) << c.lines << run.err;
        EXPECT_EQ(commands(run), c.commands) << c.lines << run.out;
    }
}

TEST(ButtonScript, TheStateFollowsThePointerWhilePressed) {
    ScriptRun run = run_tk_script(shell_with_button() +
                                  "press b 5 5\nquery b state\nquery b pressed\n"
                                  "drag b 100 60\nquery b state\ndrag b 6 6\nquery b state\n"
                                  "release b\nquery b state\nquery b pressed\n"
                                  "call b check\npress b 5 5\nquery b state\nrelease b\nquery b state\n");
    EXPECT_EQ(run.status, 0) << run.err;
    std::string queries;
    for (size_t at = 0, end; (at = run.out.find("{\"name\"", at)) != std::string::npos; at = end)
        queries += run.out.substr(at, (end = run.out.find('\n', at) + 1) - at);
    EXPECT_EQ(queries, value("b", "state", 1) + value("b", "pressed", 1) + value("b", "state", 0) +
                           value("b", "state", 1) + value("b", "state", 0) + value("b", "pressed", 0) +
                           value("b", "state", 2) + value("b", "state", 2));
}

TEST(ButtonScript, ATargetThatTakesTheRawPressSuppressesTheCommand) {
    ScriptRun run = run_tk_script(
        "target u SEL_LEFTBUTTONPRESS\n" +
        shell_with_button("BUTTON_NORMAL", "new FXButton c s target=u selector=57 x=100 y=10 w=60 h=25 opts=BUTTON_NORMAL|" +
                                               fixed + "\n") +
        "press c 5 5\nquery c state\nrelease c\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("{\"target\":\"u\",\"sender\":\"c\",\"type\":3,\"id\":57}"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(value("c", "state", 0)), std::string::npos) << run.out;
    EXPECT_EQ(count(run.out, "\"sender\":\"c\",\"type\":33"), 0u) << run.out;
}

// A shell with a default button d (target t, id 56), a plain button a and a focusable leaf.
std::string dialog(const char* leafParams) {
    return "target t\ntarget v\nnew FXShell s - w=200 h=100\n"
           "new FXButton a s text=A target=v selector=58 x=10 y=10 w=50 h=25 opts=BUTTON_NORMAL|" +
           fixed +
           "\nnew FXButton d s text=OK target=t selector=56 x=70 y=10 w=50 h=25 opts=BUTTON_NORMAL|BUTTON_DEFAULT|" +
           fixed + "\nnew TkLeaf f s focus=1 " + leafParams + " x=10 y=50 w=20 h=20 opts=" + fixed +
           "\nshow s\nprocess\n";
}

TEST(ButtonScript, ReturnGoesToTheDefaultButtonUnlessTheFocusTakesItItself) {
    struct Case {
        const char* leaf;
        const char* lines;
        size_t toDefault, toA;
    } cases[] = {
        {"", "focus f\nkey f Return\n", 1, 0},
        {"", "focus f\nkey f KP_Enter\n", 1, 0},
        {"", "focus f\nkey f Space\n", 0, 0},
        // A focused push button takes its own Return.
        {"", "focus a\nkey a Return\n", 0, 1},
        {"", "focus d\nkey d Return\n", 1, 0},
        {"", "call d disable\nfocus f\nkey f Return\n", 0, 0},
        // The default button deleted: Return reaches nothing, and nothing breaks.
        {"", "call d delete\nfocus f\nkey f Return\n", 0, 0},
    };
    for (const Case& c : cases) {
        ScriptRun run = run_tk_script(dialog(c.leaf) + c.lines);
        EXPECT_EQ(run.status, 0) << c.lines << run.err;
        EXPECT_EQ(count(run.out, "\"sender\":\"d\",\"type\":33"), c.toDefault) << c.lines << run.out;
        EXPECT_EQ(count(run.out, "\"sender\":\"a\",\"type\":33"), c.toA) << c.lines << run.out;
    }
}

TEST(ButtonScript, TheDefaultFlagMovesWithTheFocusAmongDefaultButtons) {
    ScriptRun run = run_tk_script(
        "new FXShell s - w=200 h=100\n"
        "new FXButton x s text=X x=10 y=10 w=50 h=25 opts=BUTTON_NORMAL|BUTTON_DEFAULT|" + fixed +
        "\nnew FXButton y s text=Y x=70 y=10 w=50 h=25 opts=BUTTON_NORMAL|BUTTON_DEFAULT|" + fixed +
        "\nshow s\nprocess\n"
        // Built last, y is the initial one and has the default flag.
        "query x isDefault\nquery y isDefault\n"
        "focus x\nquery x isDefault\nquery y isDefault\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, value("x", "isDefault", 0) + value("y", "isDefault", 1) + value("x", "isDefault", 1) +
                           value("y", "isDefault", 0));
}

TEST(ButtonScript, AToolbarButtonNeverTakesTheFocus) {
    ScriptRun run = run_tk_script(shell_with_button("BUTTON_TOOLBAR|FRAME_RAISED") +
                                  "press b 5 5\nrelease b\nquery b focused\nkey b Space\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(commands(run), 1u) << run.out;
    EXPECT_NE(run.out.find(value("b", "focused", 0)), std::string::npos) << run.out;
}

// Labels: the hot key moves the focus to the next widget that can take it, also inside a
// container; a deleted label's key reaches nothing, and another label's entry for the same key
// stays.
TEST(LabelScript, TheHotKeyFocusesTheNextWidget) {
    const std::string base = "new FXShell s - w=200 h=100\ncall s accelTable\n"
                             "new FXLabel l s text=&Name\nnew FXButton b s text=B\n"
                             "new FXHorizontalFrame h s\nnew FXLabel m s text=&Other\n"
                             "new FXHorizontalFrame g s\nnew FXButton c g text=C\nshow s\nprocess\n";
    struct Case {
        const char* lines;
        const char* name;
        int focused;
    } cases[] = {
        {"key l Alt+N\n", "b", 1},
        {"key l Alt+n\n", "b", 1},
        {"key l N\n", "b", 0},
        {"key l Alt+O\n", "c", 1},
        {"call l delete\nkey b Alt+N\n", "b", 0},
        {"call l disable\nkey b Alt+N\n", "b", 1},
    };
    for (const Case& c : cases) {
        ScriptRun run = run_tk_script(base + c.lines + "query " + c.name + " focused\n");
        EXPECT_EQ(run.status, 0) << c.lines << run.err;
        EXPECT_EQ(run.out, value(c.name, "focused", c.focused)) << c.lines;
    }
    ScriptRun shared = run_tk_script("new FXShell s - w=200 h=100\ncall s accelTable\n"
                                     "new FXLabel l s text=&Name\nnew FXButton b s text=B\n"
                                     "new FXLabel m s text=&Number\nnew FXButton c s text=C\nshow s\nprocess\n"
                                     "call l delete\nkey c Alt+N\nquery c focused\n");
    EXPECT_EQ(shared.out, value("c", "focused", 1)) << shared.err;
}

// A button with an icon, a default button and a sunken label with an icon, in each look at 16
// bits per pixel, against the stored pictures (tests/toolkit/expected).
TEST(ButtonScreenshot, BothLooksDrawButtonsAndLabelsAsStored) {
    for (const char* look : {"plain", "image"}) {
        temp_dir dir;
        const std::string shot = dir / "shot.png";
        const std::string script =
            std::string("theme ") + look + "\nicon i " + TK_PICTURES_DIR + "/drive16.png\n" +
            "new FXShell s - w=200 h=40\n"
            "new FXButton b s text=&Push icon=i x=4 y=4 w=60 h=28 opts=BUTTON_NORMAL|" + fixed +
            "\nnew FXButton d s text=OK x=68 y=4 w=40 h=28 opts=BUTTON_NORMAL|BUTTON_DEFAULT|" + fixed +
            "\nnew FXLabel l s text=&Label icon=i x=112 y=4 w=84 h=28 opts=ICON_BEFORE_TEXT|FRAME_SUNKEN|" + fixed +
            "\nshow s\nprocess\nscreenshot\n";
        ASSERT_EQ(screenshot(script, "200x40x16", dir, shot), 0) << look;
        EXPECT_TRUE(same_picture(shot, std::string(TK_EXPECTED_DIR) + "/buttons_" + look + ".png")) << look;
    }
}

TEST(ButtonScript, BadLinesFail) {
    for (const char* script :
         {"target\n", "target t SEL_NOTHING\n", "new FXShell s - w=10 h=10\nnew FXButton b s selector=ID_NOTHING\n",
          "new FXShell s - w=10 h=10\nnew FXButton b s icon=s\n", "new FXShell s - w=10 h=10\nkey s Hyper+A\n",
          "new FXShell s - w=10 h=10\nkey s\n", "new FXShell s - w=10 h=10\nkey s Ctrl+Nothing\n",
          // Not on the screen: the shell was never shown.
          "new FXShell s - w=50 h=50\nnew FXButton b s text=B\nprocess\npress b 1 1\n"})
        EXPECT_EQ(run_tk_script(script).status, 1) << script;
}

}  // namespace
