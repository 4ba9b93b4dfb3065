// Sliders, colour wells and tab books through `tk-driver run` scripts: slider values from drags,
// page clicks and keys at both ends; colour wells by click, drag and drop between two wells and
// paste, with colours from outside that are not colours; tab switching by click and keys and
// tabs removed while shown; and a picture of each in both looks (tests/toolkit/expected;
// WIPER_UPDATE_EXPECTED=1 writes them again on purpose).
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string value(const std::string& name, const char* field, long long v) {
    return "{\"name\":\"" + name + "\",\"field\":\"" + field + "\",\"value\":" + std::to_string(v) + "}\n";
}

// What a `wordtarget` prints for a message with that data.
std::string told(const std::string& target, const std::string& sender, const char* type, unsigned word) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", word);
    return "{\"target\":\"" + target + "\",\"sender\":\"" + sender + "\",\"type\":\"" + type +
           "\",\"id\":0,\"value\":" + std::to_string(int(word)) + ",\"word\":\"" + hex + "\"}\n";
}

const std::string fixed = "LAYOUT_FIX_X|LAYOUT_FIX_Y|LAYOUT_FIX_WIDTH|LAYOUT_FIX_HEIGHT";

// ---------------------------------------------------------------------------------------- sliders

// Horizontal: 115 × 20 at (10, 10), travel 100 from x = 2; vertical: 20 × 115, from y = 2. The
// head (11 long) stands at 52 for the value 50.
std::string slider_script(bool vertical, const std::string& lines) {
    return "new FXShell s - w=200 h=160\nwordtarget t\nnew FXSlider a s target=t opts=" + fixed +
           (vertical ? "|SLIDER_VERTICAL x=10 y=10 w=20 h=115\n" : " x=10 y=10 w=115 h=20\n") +
           "show s\nprocess\n" + lines + "query a value\n";
}

TEST(C46Script, SliderDragsReachBothEndsExactly) {
    struct Case {
        bool vertical;
        const char* lines;
        int value;
    } cases[] = {
        // From the head's middle to the far end and beyond: no lag behind the head.
        {false, "press a 57 10\ndrag a 107 10\nrelease a\n", 100},
        {false, "press a 57 10\ndrag a 300 10\nrelease a\n", 100},
        {false, "press a 57 10\ndrag a 7 10\nrelease a\n", 0},
        {false, "press a 57 10\ndrag a -90 10\nrelease a\n", 0},
        // The top of a vertical slider is its maximum.
        {true, "press a 10 57\ndrag a 10 7\nrelease a\n", 100},
        {true, "press a 10 57\ndrag a 10 -50\nrelease a\n", 100},
        {true, "press a 10 57\ndrag a 10 107\nrelease a\n", 0},
    };
    for (const Case& c : cases) {
        ScriptRun run = run_tk_script(slider_script(c.vertical, c.lines));
        EXPECT_EQ(run.status, 0) << c.lines << run.err;
        EXPECT_EQ(run.out, told("t", "a", "SEL_CHANGED", c.value) + told("t", "a", "SEL_COMMAND", c.value) +
                               value("a", "value", c.value))
            << c.lines;
    }
}

TEST(C46Script, SliderPageClicksRepeatToExactlyTheEnd) {
    struct Case {
        bool vertical;
        const char* press;
        int first, last;
    } cases[] = {
        {false, "press a 100 10\n", 75, 100},  // right of the head
        {false, "press a 20 10\n", 25, 0},     // left of it
        {true, "press a 10 20\n", 75, 100},    // above: toward the maximum
        {true, "press a 10 100\n", 25, 0},
    };
    for (const Case& c : cases) {
        ScriptRun run = run_tk_script(slider_script(
            c.vertical, std::string("call a setIncrement 25\n") + c.press + "process 599\nquery a value\nprocess 2000\n"
                                                                            "query a repeating\nrelease a\n"));
        EXPECT_EQ(run.status, 0) << c.press << run.err;
        EXPECT_EQ(run.out, told("t", "a", "SEL_CHANGED", c.first) + value("a", "value", c.first) +
                               told("t", "a", "SEL_CHANGED", c.last) + value("a", "repeating", 0) +
                               told("t", "a", "SEL_COMMAND", c.last) + value("a", "value", c.last))
            << c.press;
    }
}

TEST(C46Script, SliderKeysStepByTheIncrementAndStopAtBothEnds) {
    struct Case {
        bool vertical;
        const char* keys;
        std::vector<int> changes;  // each SEL_CHANGED, in order
        int value;
    } cases[] = {
        {false, "Right Right Right", {80, 100}, 100},
        {false, "Left Left Left", {20, 0}, 0},
        {false, "End Right Home Left", {100, 0}, 0},
        {false, "Up Down", {}, 50},  // not a horizontal slider's keys
        {true, "Up Up Up", {80, 100}, 100},
        {true, "Down Down Down", {20, 0}, 0},
        {true, "Home Down End Up", {0, 100}, 100},
        {true, "Left Right", {}, 50},
    };
    for (const Case& c : cases) {
        std::string lines = "call a setIncrement 30\nfocus a\n";
        std::string keys = c.keys;
        for (size_t at = 0, next; at < keys.size(); at = next + 1) {
            next = keys.find(' ', at);
            if (next == std::string::npos) next = keys.size();
            lines += "key a " + keys.substr(at, next - at) + "\n";
        }
        ScriptRun run = run_tk_script(slider_script(c.vertical, lines));
        EXPECT_EQ(run.status, 0) << c.keys << run.err;
        std::string want;
        for (int v : c.changes) want += told("t", "a", "SEL_CHANGED", v);
        EXPECT_EQ(run.out, want + value("a", "value", c.value)) << c.keys;
    }
}

// ---------------------------------------------------------------------------------------- wells

constexpr unsigned RED = 0xff0000ffu, GREEN = 0xff00ff00u, BLUE = 0xffff0000u;

// Well a (red, told to t) at (10, 10) and well b (green, told to u) at (60, 10), 23 × 23 each,
// and an outside source x.
// `aOptions` are more options of well a.
std::string wells_script(const std::string& lines, const std::string& aOptions = "") {
    return "new FXShell s - w=200 h=60\nwordtarget t\nwordtarget u\n"
           "new FXColorWell a s target=t color=0xff0000ff opts=" + fixed + aOptions + " x=10 y=10 w=23 h=23\n"
           "new FXColorWell b s target=u color=0xff00ff00 opts=" + fixed + " x=60 y=10 w=23 h=23\n"
           "new TkExchangeSource x s\nshow s\nprocess\n" + lines;
}

TEST(C46Script, WellClickSendsClickedAndCommandAndTakesTheSelection) {
    ScriptRun run = run_tk_script(wells_script("press a 10 10\nrelease a\nquery a ownsSelection\n"
                                               "process 1000\npress b 10 10\nrelease b\nquery a ownsSelection\n"
                                               "query b ownsSelection\n"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, told("t", "a", "SEL_CLICKED", RED) + told("t", "a", "SEL_COMMAND", RED) +
                           value("a", "ownsSelection", 1) + told("u", "b", "SEL_CLICKED", GREEN) +
                           told("u", "b", "SEL_COMMAND", GREEN) + value("a", "ownsSelection", 0) +
                           value("b", "ownsSelection", 1));
}

TEST(C46Script, WellColoursDragAndDropBetweenWells) {
    // Green dragged from b onto a: a shows it while the pointer is over it, and keeps it on the
    // drop; b hears only of the click (the pointer moved).
    ScriptRun run = run_tk_script(wells_script("press b 10 10\ndrag b 30 30\nquery b dragging\ndrag a 10 10\n"
                                               "query a rgba\nrelease b\nquery a rgba\nquery b dragging\n"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, value("b", "dragging", 1) + told("t", "a", "SEL_CHANGED", GREEN) + value("a", "rgba", GREEN) +
                           told("t", "a", "SEL_COMMAND", GREEN) + told("u", "b", "SEL_CLICKED", GREEN) +
                           value("a", "rgba", GREEN) + value("b", "dragging", 0));
    // Over a and away again: a's own colour comes back, and a's target hears both changes.
    ScriptRun away = run_tk_script(wells_script("press b 10 10\ndrag b 30 30\ndrag a 10 10\ndrag b 10 10\n"
                                                "release b\nquery a rgba\n"));
    EXPECT_EQ(away.status, 0) << away.err;
    EXPECT_EQ(away.out, told("t", "a", "SEL_CHANGED", GREEN) + told("t", "a", "SEL_CHANGED", RED) +
                            told("u", "b", "SEL_CLICKED", GREEN) + value("a", "rgba", RED));
}

TEST(C46Script, WellPastesTheSelectionWithTheMiddleButton) {
    ScriptRun run = run_tk_script(wells_script("press a 10 10\nrelease a\nprocess 1000\npress b 10 10 middle\nrelease b\n"
                                               "query b rgba\n"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, told("t", "a", "SEL_CLICKED", RED) + told("t", "a", "SEL_COMMAND", RED) +
                           told("u", "b", "SEL_CHANGED", RED) + told("u", "b", "SEL_COMMAND", RED) +
                           value("b", "rgba", RED));
}

// Colour blocks are four 16-bit channels in the machine's (here little-endian) byte order.
TEST(C46Script, WellColoursFromOutsideAreCheckedBeforeUse) {
    struct Case {
        const char* offer;  // what x offers
        bool pasted;        // the paste changes b (else it answers without a change)
        unsigned color;     // b's colour afterwards
    } pastes[] = {
        {"bytes ffff00000000ffff", true, RED},
        {"bytes 00000000ffff0080", true, 0x80ff0000u},
        {"bytes ffff00000000ff", false, GREEN},        // seven bytes
        {"bytes -", false, GREEN},                     // empty
        {"bytes ffff00000000ffff0000000000000000", false, GREEN},
        {"text #0000ff", true, BLUE},
        {"text #0000ff\\0junk", true, BLUE},           // up to the zero unit
        {"text nonsense", true, 0},                    // a name of no colour pastes 0
        {"text -", true, 0},
    };
    for (const Case& c : pastes) {
        ScriptRun run = run_tk_script(wells_script(std::string("offer x selection ") + c.offer +
                                                   "\npress b 10 10 middle\nrelease b\nquery b rgba\n"));
        EXPECT_EQ(run.status, 0) << c.offer << run.err;
        const std::string told_b = c.pasted ? (c.color == GREEN ? told("u", "b", "SEL_COMMAND", GREEN)
                                                                : told("u", "b", "SEL_CHANGED", c.color) +
                                                                      told("u", "b", "SEL_COMMAND", c.color))
                                            : "";
        EXPECT_EQ(run.out, told_b + value("b", "rgba", c.color)) << c.offer;
    }
    struct Drop {
        const char* offer;
        unsigned color;  // b's colour after the drop
    } drops[] = {
        {"bytes ffff00000000ffff", RED},
        {"bytes ffff00000000ff", GREEN},
        {"bytes ffffffffffffffffffff", GREEN},
        {"text #0000ff", BLUE},
        {"text nonsense", GREEN},  // not accepted: the colour stays
        {"text -", GREEN},
    };
    for (const Drop& d : drops) {
        ScriptRun run = run_tk_script(wells_script(std::string("offer x drag ") + d.offer +
                                                   "\ndragover x b 10 10\ndragend x drop\nquery b rgba\n"));
        EXPECT_EQ(run.status, 0) << d.offer << run.err;
        const std::string told_b =
            d.color == GREEN ? "" : told("u", "b", "SEL_CHANGED", d.color) + told("u", "b", "SEL_COMMAND", d.color);
        EXPECT_EQ(run.out, told_b + value("b", "rgba", d.color)) << d.offer;
    }
}

TEST(C46Script, WellKeysAndTheOpaqueOnlyOption) {
    // Well a opens no dialog for Return: a modal dialog would wait for input the script does not
    // give inside it.
    ScriptRun run = run_tk_script(wells_script("focus a\nkey a Space\nkey a Return\nkey a KP_Enter\n"
                                               "call b setRGBA 0x00ff00\nquery b rgba\ncall b setOpaqueOnly 1\n"
                                               "query b rgba\ncall b setRGBA 0x80ff0000\nquery b rgba\n",
                                               "|COLORWELL_NODIALOG"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, told("t", "a", "SEL_CLICKED", RED) + told("t", "a", "SEL_COMMAND", RED) +
                           told("t", "a", "SEL_DOUBLECLICKED", RED) + told("t", "a", "SEL_DOUBLECLICKED", RED) +
                           value("b", "rgba", 0x00ff00) + value("b", "rgba", GREEN) + value("b", "rgba", BLUE));
}

// ---------------------------------------------------------------------------------------- tabs

// A book of three pairs (tabs t0..t2 with hot keys F, S, T; pages p0..p2), told to t.
std::string book_script(const std::string& lines, const char* opts = "") {
    return std::string("new FXShell s - w=200 h=120\ncall s accelTable\nwordtarget t\n"
                       "new FXTabBook b s target=t opts=") + fixed + opts +
           " x=0 y=0 w=200 h=120\n"
           "new FXTabItem t0 b text=&First\nnew TkLeaf p0 b\nnew FXTabItem t1 b text=&Second\nnew TkLeaf p1 b\n"
           "new FXTabItem t2 b text=&Third\nnew TkLeaf p2 b\nshow s\nprocess\n" + lines +
           "process\nquery b current\nquery p0 shown\nquery p1 shown\nquery p2 shown\n";
}

std::string pages(int current, int shown) {
    return value("b", "current", current) + value("p0", "shown", shown == 0) + value("p1", "shown", shown == 1) +
           value("p2", "shown", shown == 2);
}

TEST(C46Script, TabsSwitchByClickAndKeys) {
    struct Case {
        const char* lines;
        std::vector<int> notified;  // each SEL_COMMAND to the target
        int current;
    } cases[] = {
        {"", {}, 0},
        {"press t1 5 5\nrelease t1\n", {1}, 1},
        {"press t0 5 5\nrelease t0\n", {}, 0},  // the current tab: nothing
        {"key t0 Alt+T\n", {2}, 2},
        {"key t0 Alt+S\nkey t1 Right\n", {1, 2}, 2},
        {"key t0 Alt+T\nkey t2 Left\nkey t1 Left\n", {2, 1, 0}, 0},
        {"key t0 Alt+T\nkey t2 Right\n", {2}, 2},  // no tab after the last
        {"focus t1\nkey t1 Space\n", {1}, 1},
        {"send b SEL_COMMAND 59\n", {2}, 2},  // ID_TAB_FIRST + 2, as a radio button sends it
        {"send b SEL_COMMAND 17 1\n", {}, 1}, // ID_SETVALUE: no notification
    };
    for (const Case& c : cases) {
        ScriptRun run = run_tk_script(book_script(c.lines));
        EXPECT_EQ(run.status, 0) << c.lines << run.err;
        std::string want;
        for (int index : c.notified) want += told("t", "b", "SEL_COMMAND", unsigned(index));
        EXPECT_EQ(run.out, want + pages(c.current, c.current)) << c.lines;
    }
}

TEST(C46Script, TabsRemovedOrHiddenWhileShownLeaveTheBookOnAValidPage) {
    struct Case {
        const char* lines;
        int current, shown;  // shown: the page left showing (-1 none)
    } cases[] = {
        // The current pair goes: the one before it becomes current.
        {"call b setCurrent 2\nprocess\ncall t2 delete\ncall p2 delete\n", 1, 1},
        // A pair before the current one goes: the same page stays current, one index lower.
        {"call b setCurrent 1\nprocess\ncall t0 delete\ncall p0 delete\n", 0, 1},
        {"call b setCurrent 2\nprocess\ncall t0 delete\ncall p0 delete\ncall t1 delete\ncall p1 delete\n", 0, 2},
        // The current pair in the middle goes: the next one takes its index.
        {"call b setCurrent 1\nprocess\ncall t1 delete\ncall p1 delete\n", 1, 2},
        // Every pair goes: nothing is current or shown.
        {"call t0 delete\ncall p0 delete\ncall t1 delete\ncall p1 delete\ncall t2 delete\ncall p2 delete\n", -1, -1},
        // The current tab hidden (ID_HIDE): the nearest shown one before it, else the first shown one.
        {"call b setCurrent 2\nprocess\nsend t2 SEL_COMMAND 1\n", 1, 1},
        {"send t0 SEL_COMMAND 1\n", 1, 1},
        // An index past the last tab comes back to the last one.
        {"send b SEL_COMMAND 17 9\n", 2, 2},
    };
    for (const Case& c : cases) {
        std::string script = book_script(c.lines);
        // Deleted pages cannot be asked; ask only the ones left.
        std::string want = value("b", "current", c.current);
        std::string tail = "process\nquery b current\n";
        for (int k = 0; k < 3; ++k) {
            const std::string p = "p" + std::to_string(k);
            if (std::string(c.lines).find("call " + p + " delete") != std::string::npos) continue;
            tail += "query " + p + " shown\n";
            want += value(p, "shown", c.shown == k);
        }
        script = script.substr(0, script.rfind("process\nquery b current")) + tail;
        ScriptRun run = run_tk_script(script);
        EXPECT_EQ(run.status, 0) << c.lines << run.err;
        EXPECT_EQ(run.out, want) << c.lines;
    }
}

TEST(C46Script, TabBarRowGeometry) {
    // Three tabs of default width w0, w1, w2: the current one starts 2 earlier, ends 1 later and
    // reaches 2 higher; the bar's default width is the row plus 5.
    ScriptRun run = run_tk_script("new FXShell s - w=300 h=60\nnew FXTabBar b s opts=" + fixed +
                                  " x=0 y=0 w=300 h=40 padLeft=0 padRight=0 padTop=0 padBottom=0\n"
                                  "new FXTabItem t0 b text=One\nnew FXTabItem t1 b text=Two\n"
                                  "new FXTabItem t2 b text=Three\nshow s\nprocess\ncall b setCurrent 1\nprocess\n"
                                  "query t0 x\nquery t0 y\nquery t0 width\nquery t1 x\nquery t1 y\nquery t1 width\n"
                                  "query t1 height\nquery t2 x\nquery t0 defaultWidth\nquery t1 defaultWidth\n"
                                  "query t2 defaultWidth\nquery b defaultWidth\n");
    ASSERT_EQ(run.status, 0) << run.err;
    long v[12];
    const char* at = run.out.c_str();
    for (long& x : v) {
        at = strstr(at, "\"value\":");
        ASSERT_NE(at, nullptr);
        x = strtol(at + 8, nullptr, 10);
        at += 8;
    }
    const long w0 = v[8], w1 = v[9], w2 = v[10];
    EXPECT_EQ(v[0], 2);          // t0 at x + 2
    EXPECT_EQ(v[1], 2);          // not current: 2 lower
    EXPECT_EQ(v[2], w0);
    EXPECT_EQ(v[3], w0);         // current: at the row position itself
    EXPECT_EQ(v[4], 0);
    EXPECT_EQ(v[5], w1 + 3);
    EXPECT_EQ(v[7], w0 + w1 + 2);
    EXPECT_EQ(v[11], w0 + w1 + w2 + 5);
}

// ---------------------------------------------------------------------------------------- pictures

TEST(C46Screenshot, BothLooksDrawSlidersWellsAndTabsAsStored) {
    for (const char* look : {"plain", "image"}) {
        const std::string script =
            std::string("theme ") + look + "\nnew FXShell s - w=240 h=150\n" +
            "new FXSlider h1 s opts=" + fixed + " x=4 y=4 w=110 h=20\n" +
            "new FXSlider h2 s opts=" + fixed + "|SLIDER_HEAD_UP|SLIDER_TICKS_AFTER x=4 y=28 w=110 h=30\n" +
            "new FXSlider h3 s opts=" + fixed + "|SLIDER_HEAD_INSIDE|FRAME_SUNKEN x=4 y=62 w=110 h=16\n" +
            "new FXSlider v1 s opts=" + fixed + "|SLIDER_VERTICAL|SLIDER_HEAD_DOWN x=120 y=4 w=22 h=80\n" +
            "new FXColorWell w1 s color=0xff2080ff opts=" + fixed + " x=150 y=4 w=23 h=23\n" +
            "new FXColorWell w2 s color=0x800000ff opts=" + fixed + " x=178 y=4 w=23 h=23\n" +
            "new FXTabBook b s opts=" + fixed + " x=4 y=86 w=230 h=60\n" +
            "new FXTabItem t0 b text=&General\nnew TkLeaf p0 b\nnew FXTabItem t1 b text=&Colours\nnew TkLeaf p1 b\n" +
            "call h2 setTickDelta 10\ncall h1 setValue 20\ncall v1 setValue 75\nsend b SEL_COMMAND 17 1\n" +
            "show s\nprocess\nfocus w1\nprocess\nscreenshot\n";
        temp_dir dir;
        const std::string shot = dir / "shot.png";
        ASSERT_EQ(screenshot(script, "240x150x16", dir, shot), 0) << look;
        EXPECT_TRUE(same_picture(shot, std::string(TK_EXPECTED_DIR) + "/c46_controls_" + look + ".png")) << look;
    }
}


// Tabs down the sides and along the bottom, a disabled tab and a disabled slider.
TEST(C46Screenshot, BothLooksDrawOtherTabSidesAndDisabledControlsAsStored) {
    for (const char* look : {"plain", "image"}) {
        const std::string script =
            std::string("theme ") + look + "\nnew FXShell s - w=240 h=150\n" +
            "new FXTabBook l s opts=" + fixed + "|TABBAR_LEFT|FRAME_RAISED x=4 y=4 w=110 h=70\n" +
            "new FXTabItem l0 l text=One opts=TAB_LEFT_NORMAL\nnew TkLeaf lp0 l\n" +
            "new FXTabItem l1 l text=Two opts=TAB_LEFT_NORMAL\nnew TkLeaf lp1 l\n" +
            "new FXTabBook r s opts=" + fixed + "|TABBAR_RIGHT x=120 y=4 w=110 h=70\n" +
            "new FXTabItem r0 r text=One opts=TAB_RIGHT_NORMAL\nnew TkLeaf rp0 r\n" +
            "new FXTabItem r1 r text=Two opts=TAB_RIGHT_NORMAL\nnew TkLeaf rp1 r\n" +
            "new FXTabBar b s opts=" + fixed + "|TABBAR_BOTTOM x=4 y=80 w=160 h=30\n" +
            "new FXTabItem b0 b text=Left opts=TAB_BOTTOM_NORMAL\nnew FXTabItem b1 b text=Off opts=TAB_BOTTOM_NORMAL\n" +
            "new FXSlider d s opts=" + fixed + " x=4 y=118 w=110 h=20\n" +
            "send b1 SEL_COMMAND 7\nsend d SEL_COMMAND 7\ncall r setCurrent 1\n" +
            "show s\nprocess\nscreenshot\n";
        temp_dir dir;
        const std::string shot = dir / "shot.png";
        ASSERT_EQ(screenshot(script, "240x150x16", dir, shot), 0) << look;
        EXPECT_TRUE(same_picture(shot, std::string(TK_EXPECTED_DIR) + "/c46_sides_" + look + ".png")) << look;
    }
}

} // namespace
