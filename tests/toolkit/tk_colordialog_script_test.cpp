// The colour dialog through `tk-driver run` scripts: the result of each way of ending it, the
// colour chosen by pointer and keys inside it reaching its target, and its picture in both looks
// (tests/toolkit/expected; WIPER_UPDATE_EXPECTED=1 writes them again on purpose).
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

const char* const screen = "memory:640x480x16";

// A colour dialog D told to t, holding `colour`, its parts named; then the lines.
std::string dialog(const std::string& colour, const std::string& lines) {
    return "catalogue\nwordtarget t\nnew FXColorDialog D - title=Colour target=t\ncolorparts D\n"
           "call D setRGBA " + colour + "\n" + lines;
}

std::string result(int r) {
    return "{\"dialog\":\"D\",\"result\":" + std::to_string(r) + "}\n";
}

std::string rgba(unsigned word) {
    return "{\"name\":\"D\",\"field\":\"rgba\",\"value\":" + std::to_string(word) + "}\n";
}

// What the word target prints for a message from the dialog (its id is 0 here).
std::string told(const char* type, unsigned word) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", word);
    return "{\"target\":\"t\",\"sender\":\"D\",\"type\":\"" + std::string(type) + "\",\"id\":0,\"value\":" +
           std::to_string(int(word)) + ",\"word\":\"" + hex + "\"}\n";
}

constexpr unsigned BLUE = 0xffff0000u, MAGENTA = 0xffff00ffu;

TEST(ColorDialogScript, EachWayOfEndingGivesItsResultAndTheColourStays) {
    struct Case {
        const char* how;
        const char* end;
        int result;
    } cases[] = {
        {"the accept button", "press D.accept 4 4\nrelease D.accept\n", 1},
        {"Return, the accept button being the default", "key D Return\n", 1},
        {"the cancel button", "press D.cancel 4 4\nrelease D.cancel\n", 0},
        {"Escape", "key D Escape\n", 0},
        // The dialog's frame has no close box; the window manager's close request does the same.
        {"a close request", "send D SEL_CLOSE 0\n", 0},
    };
    for (const Case& c : cases) {
        // Inside the run: the RGB tab, then "0.0" in the red field replaced by 255 typed key by key
        // (the update pass between the keys leaves the typing alone) and committed with Tab (the
        // field loses the focus after a change).
        ScriptRun run = run_tk_script(dialog("0xffff0000", "execute D\ncall D.book setCurrent 1 1\nprocess\n"
                                                           "press D.rgb0 10 5\nrelease D.rgb0\nkey D End\n"
                                                           "key D BackSpace\nkey D BackSpace\nkey D BackSpace\n"
                                                           "key D 2\nkey D 5\nkey D 5\nkey D Tab\n" +
                                                               std::string(c.end) + "query D rgba\n"),
                                      {}, screen);
        ASSERT_EQ(run.status, 0) << c.how << "\n" << run.err;
        EXPECT_EQ(run.out, told("SEL_COMMAND", MAGENTA) + result(c.result) + rgba(MAGENTA)) << c.how;
    }
}

TEST(ColorDialogScript, TheWheelByPointerTellsTheTargetWhileDragging) {
    // The wheel (104 x 104, disc 102 at (1, 1)): from the centre to the right rim is hue 180.
    ScriptRun run = run_tk_script(dialog("0xffffffff", "execute D\npress D.wheel 52 52\ndrag D.wheel 102 52\n"
                                                       "release D.wheel\nkey D Return\nquery D rgba\n"),
                                  {}, screen);
    ASSERT_EQ(run.status, 0) << run.err;
    // White at the centre, then a cyan near full saturation; the release commits it.
    const std::string& out = run.out;
    EXPECT_EQ(out.find(told("SEL_CHANGED", 0xffffffffu)), 0u) << out;
    const size_t command = out.find("\"type\":\"SEL_COMMAND\"");
    ASSERT_NE(command, std::string::npos) << out;
    EXPECT_LT(out.find("\"type\":\"SEL_CHANGED\"", 1), command) << out;
    EXPECT_NE(out.find(result(1)), std::string::npos) << out;
    // Cyan: red near 0, green and blue full.
    const size_t at = out.rfind("\"value\":");
    ASSERT_NE(at, std::string::npos);
    const unsigned word = unsigned(std::stoul(out.substr(at + 8)));
    EXPECT_LE(word & 0xff, 8u) << out;
    EXPECT_EQ(word & 0xffff00u, 0xffff00u) << out;
}

TEST(ColorDialogScreenshot, BothLooksDrawTheDialogAsStored) {
    for (const char* theme : {"plain", "image"}) {
        const std::string script = std::string("theme ") + theme + "\n" +
                                   dialog("0x80ff8000", "execute D\nscreenshot\nkey D Escape\n");
        expect_screenshot(script, "640x480x16", std::string("color_dialog_") + theme);
    }
}

TEST(ColorDialogScreenshot, TheSliderAndNamePanesAsStored) {
    const std::pair<const char*, const char*> panes[] = {{"1", "rgb"}, {"2", "hsv"}, {"4", "names"}};
    for (const auto& [index, name] : panes) {
        const std::string script = dialog("0xc0336699", std::string("execute D\ncall D.book setCurrent ") + index +
                                                            " 1\nprocess\nscreenshot\nkey D Escape\n");
        expect_screenshot(script, "640x480x16", std::string("color_dialog_") + name);
    }
}

} // namespace
