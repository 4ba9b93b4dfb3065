// The display with this layer's own input devices, fed by an input script (WIPER_INPUT): key bytes
// and mouse packets come out of GrWaitEvent as the display's events under every shipped layout,
// pointer events naming the window under the pointer.
#include "files/resource.h"
#include "gr/console_keyboard.h"
#include "gr/event_wait.h"
#include "gr/input_devices.h"
#include "gr/input_script.h"
#include "gr/key_layout.h"
#include "gr/window.h"
#include "tests/gr/built_layouts.h"
#include "gr/display.h"
#include "tests/gr/memory_display.h"
#include "tests/gr/png_io.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct LayoutCase {
    const char* name;
    std::size_t index;
    // What the keys at the places of Q, Y and Z on a US keyboard type, and Shift with Q's place.
    const char* typed; // four characters
};

std::ostream& operator<<(std::ostream& out, const LayoutCase& c) {
    return out << c.name;
}

const LayoutCase layouts[] = {
    {"US", 0, "qyzQ"},      {"UK", 1, "qyzQ"},      {"German", 2, "qzyQ"},
    {"French", 3, "aywA"},  {"Spanish", 4, "qyzQ"}, {"Italian", 5, "qyzQ"},
};

// Q, Y and Z pressed and released, then Shift held around Q; the pointer moved into the window,
// the left button pressed and released there, and the pointer moved out again.
const char* Script = "keys 16 144 21 149 44 172\n"
                     "keys 42 16 144 170\n"
                     "mouse 5 4 7\n"
                     "mouse 0 0 3\n"
                     "mouse 0 0 7\n"
                     "mouse -5 -5 7\n";

class DisplayInput : public MemoryDisplay, public ::testing::WithParamInterface<LayoutCase> {
protected:
    void SetUp() override {
        write_file(dir / "input", Script);
        setenv("WIPER_INPUT", (dir / "input").c_str(), 1);
        saved_opener = resource_open_hook;
        resource_open_hook = open_built_layouts;
        GrSetInputHooks(GrDeviceInputHooks());
        device_ = UseMemoryDisplay("memory:200x100x32");
        ASSERT_NE(device_, nullptr);
        int w = 0, h = 0, d = 0;
        ASSERT_TRUE(GrOpenDisplay(w, h, d, 0));
        window.create(GrRootWindow(), 105, 50, 25, 20, nullptr);
        window.map();
    }
    void TearDown() override {
        window.destroy();
        MemoryDisplay::TearDown();
        resource_open_hook = saved_opener;
        unsetenv("WIPER_INPUT");
    }

    temp_dir dir;
    resource_open_function saved_opener = nullptr;
    GrWindow window;
};

TEST_P(DisplayInput, KeysAndMousePacketsArriveFromTheEventWait) {
    const LayoutCase& c = GetParam();
    auto* keyboard = dynamic_cast<GrSmartKeyboard*>(GrCurrentKeyboard());
    ASSERT_NE(keyboard, nullptr) << "the scripted keyboard did not open";
    ASSERT_TRUE(keyboard->selectLayout(c.index));
    GrInputScriptSettle();
    std::vector<GrEvent> pointer, presses;
    int releases = 0;
    GrEvent e;
    const timeval poll{0, 0};
    while (GrWaitEvent(&e, &poll)) {
        if (e.code == GrEventExpose) continue;
        if (e.code == GrEventKeyPress) presses.push_back(e);
        else if (e.code == GrEventKeyRelease) ++releases;
        else pointer.push_back(e);
    }
    // The mouse starts at the screen's middle (100, 50); moves of up to 5 are not doubled.
    struct Expected {
        int code, x, y;
        GrWindow* window;
    };
    const Expected moves[] = {{GrEventMotion, 105, 54, &window},
                              {GrEventLeftPress, 105, 54, &window},
                              {GrEventLeftRelease, 105, 54, &window},
                              {GrEventMotion, 100, 49, GrRootWindow()}};
    ASSERT_EQ(pointer.size(), std::size(moves));
    for (std::size_t i = 0; i < pointer.size(); ++i) {
        SCOPED_TRACE("pointer event " + std::to_string(i));
        EXPECT_EQ(pointer[i].code, moves[i].code);
        EXPECT_EQ(pointer[i].x, moves[i].x);
        EXPECT_EQ(pointer[i].y, moves[i].y);
        EXPECT_EQ(pointer[i].window, moves[i].window);
    }
    // Shift's own press comes as a key too; every letter's press types its character and carries
    // the key's one symbol (the unshifted letter's).
    ASSERT_EQ(presses.size(), 5u);
    EXPECT_EQ(releases, 5);
    EXPECT_EQ(presses[3].keysym, int32_t(GrKeyShiftL));
    const std::size_t letters[] = {0, 1, 2, 4};
    for (int i = 0; i < 4; ++i) {
        const GrEvent& k = presses[letters[i]];
        SCOPED_TRACE(std::string("key ") + c.typed[i]);
        EXPECT_EQ(k.keysym, int32_t(std::tolower(c.typed[i])));
        EXPECT_EQ(k.textCount, 1);
        EXPECT_EQ(k.text1, int32_t(c.typed[i]));
        EXPECT_EQ(k.window, nullptr);
        EXPECT_EQ(k.state, i == 3 ? int32_t(GrStateShift) : 0);
    }
}

// The script's screenshot line: the screen as PNG beside WIPER_SCREENSHOT's picture (or at an
// absolute path), the same picture GrScreenshot writes; a line without a name is skipped.
class ScriptScreenshot : public MemoryDisplay {
protected:
    void TearDown() override {
        MemoryDisplay::TearDown();
        resource_open_hook = saved_opener;
        unsetenv("WIPER_INPUT");
        unsetenv("WIPER_SCREENSHOT");
    }
    // The display of 40 x 30 with this layer's input devices over the script; screenshots named
    // by relative paths go beside first.png.
    void openOverScript(const std::string& script) {
        write_file(dir / "input", script);
        setenv("WIPER_INPUT", (dir / "input").c_str(), 1);
        setenv("WIPER_SCREENSHOT", (dir / "first.png").c_str(), 1);
        resource_open_hook = open_built_layouts;
        GrSetInputHooks(GrDeviceInputHooks());
        device_ = UseMemoryDisplay("memory:40x30x32");
        ASSERT_NE(device_, nullptr);
        int w = 0, h = 0, d = 0;
        ASSERT_TRUE(GrOpenDisplay(w, h, d, 0));
    }
    temp_dir dir;
    resource_open_function saved_opener = resource_open_hook;
};

TEST_F(ScriptScreenshot, WritesTheScreenWhereTheLineSays) {
    const std::string script =
        "screenshot\nscreenshot step-1.png\nscreenshot " + dir / "elsewhere.png" + "\nscreenshot a b\n";
    ASSERT_NO_FATAL_FAILURE(openOverScript(script));
    GrInputScriptSettle();
    ASSERT_TRUE(GrScreenshot());
    RgbImage first, step, elsewhere;
    ASSERT_TRUE(read_png(dir / "first.png", first));
    ASSERT_TRUE(read_png(dir / "step-1.png", step));
    ASSERT_TRUE(read_png(dir / "elsewhere.png", elsewhere));
    EXPECT_EQ(step.width, 40);
    EXPECT_EQ(step.height, 30);
    EXPECT_EQ(step.rgb, first.rgb);
    EXPECT_EQ(elsewhere.rgb, first.rgb);
    EXPECT_FALSE(std::ifstream(dir / "a").good()) << "a line with two names is not read";
}

// The script's idle line holds the next one until the event wait is about to block with nothing
// left: a screenshot after it shows what the program drew in answer to the keys before, and an
// idle line that finds the wait blocked already (two in a row) goes on too. The keys' release is
// taken, then the screenshot must not be there yet: the screen is painted white before the wait
// blocks again.
TEST_F(ScriptScreenshot, IdleHoldsTheNextLineUntilTheWaitWouldBlock) {
    const std::string script = "keys 16 144\nidle\nscreenshot answered.png\nidle\n  idle  \n"
                               "screenshot again.png\nidle now\n";
    ASSERT_NO_FATAL_FAILURE(openOverScript(script));
    GrEvent e;
    for (bool released = false; !released;)
        released = GrWaitEvent(&e, nullptr) && e.code == GrEventKeyRelease;
    EXPECT_FALSE(std::ifstream(dir / "answered.png").good()) << "taken before the wait blocked";
    const GrRegion screen(GrRect{0, 0, 40, 30});
    GrBeginDraw(screen);
    GrScreenContext()->setForeground(0xFFFFFF);
    GrScreenContext()->fillRegion(screen);
    GrEndDraw();
    testing::internal::CaptureStderr();
    const timeval moment{0, 20000};
    for (const char* name : {"answered.png", "again.png"})
        while (!std::ifstream(dir / name).good())
            GrWaitEvent(&e, &moment);
    GrInputScriptSettle();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("line 7 not understood: idle now"), std::string::npos) << errors;
    for (const char* name : {"answered.png", "again.png"}) {
        RgbImage shot;
        ASSERT_TRUE(read_png(dir / name, shot)) << name;
        EXPECT_EQ(shot.word(0, 0), 0xFFFFFFu) << name;
        EXPECT_EQ(shot.word(39, 29), 0xFFFFFFu) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, DisplayInput, ::testing::ValuesIn(layouts),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
