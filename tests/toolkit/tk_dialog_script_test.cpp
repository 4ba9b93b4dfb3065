// Dialog boxes on the desktop, driven by `tk-driver run` scripts on memory displays: where they are
// placed, how their modal loop ends (keys, buttons, the close box, accept and cancel), top windows
// stacking and activating by click, and how a framed dialog looks in both themes.
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

struct Rect {
    long x = -1, y = -1, w = -1, h = -1;
};

// The geometry line of the first window of that class (or name) in the output.
Rect geometry_of(const std::string& out, const std::string& key, const std::string& value) {
    std::regex line("\\{\"name\":\"([^\"]*)\",\"class\":\"([^\"]*)\",\"x\":(-?\\d+),\"y\":(-?\\d+),"
                    "\"width\":(\\d+),\"height\":(\\d+)\\}");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if ((key == "name" ? m[1] : m[2]) != value) continue;
        return Rect{std::stol(m[3]), std::stol(m[4]), std::stol(m[5]), std::stol(m[6])};
    }
    return {};
}

const char* const ok_button =
    "new FXButton OK D text=&OK target=D selector=ID_ACCEPT opts=BUTTON_DEFAULT|BUTTON_INITIAL\n";

TEST(DialogScript, ExecutedCentredTheFrameHoldsTheDialogInTheMiddleOfTheScreen) {
    struct Screen {
        long w, h;
    };
    for (Screen s : {Screen{640, 480}, Screen{1024, 768}}) {
        const std::string display = "memory:" + std::to_string(s.w) + "x" + std::to_string(s.h) + "x16";
        ScriptRun run = run_tk_script(std::string("dialog D \"Centred\" 300 200 PLACEMENT_SCREEN\n") + ok_button +
                                          "execute D\ngeometry\nkey D Escape\n",
                                      {}, display);
        ASSERT_EQ(run.status, 0) << run.err;
        const Rect dialog = geometry_of(run.out, "name", "D");
        const Rect frame = geometry_of(run.out, "class", "FXTopMDIChild");
        const Rect content = geometry_of(run.out, "class", "FXDummyContentWindow");
        EXPECT_EQ(dialog.x, (s.w - 300) / 2) << display;
        EXPECT_EQ(dialog.y, (s.h - 200) / 2) << display;
        EXPECT_EQ(dialog.w, 300) << display;
        EXPECT_EQ(dialog.h, 200) << display;
        // The frame is placed round the dialog: its content area is exactly the dialog.
        EXPECT_EQ(frame.x + content.x, dialog.x) << display;
        EXPECT_EQ(frame.y + content.y, dialog.y) << display;
        EXPECT_EQ(content.w, 300) << display;
        EXPECT_EQ(content.h, 200) << display;
        EXPECT_GT(content.y, content.x) << "the title bar is above the content";
        EXPECT_EQ(frame.w, 300 + 2 * content.x) << display;
        EXPECT_NE(run.out.find("{\"dialog\":\"D\",\"result\":0}"), std::string::npos) << run.out;
    }
}

TEST(DialogScript, EachWayOfEndingGivesItsResult) {
    struct Ending {
        const char* what;
        const char* lines;
        int result;
    };
    const Ending endings[] = {
        {"Escape cancels", "key D Escape\n", 0},
        {"Return goes to the default button, which accepts", "key D Return\n", 1},
        {"a click on the button accepts", "press OK 3 3\nrelease OK\n", 1},
        {"the close box cancels", "frame D F\npress F.close 3 3\nrelease F.close\n", 0},
        {"Alt+F4 is the close box", "key D Alt+F4\n", 0},
        {"a plain key stands for its mnemonic", "key D o\n", 1},
        {"accept", "accept D\n", 1},
        {"cancel", "cancel D\n", 0},
        {"accept from a timer", "accept D after 30\nprocess 200\n", 1},
        {"cancel from a timer", "cancel D after 30\nprocess 200\n", 0},
    };
    for (const Ending& e : endings) {
        ScriptRun run = run_tk_script(std::string("dialog D \"Ending\" 200 100\n") + ok_button + "execute D\n" +
                                          e.lines + "query D shown\n",
                                      {}, "memory:320x200x16");
        ASSERT_EQ(run.status, 0) << e.what << ": " << run.err;
        // The lines after the one that ended the loop run after `execute` has printed.
        EXPECT_EQ(run.out, "{\"dialog\":\"D\",\"result\":" + std::to_string(e.result) +
                               "}\n{\"name\":\"D\",\"field\":\"shown\",\"value\":0}\n")
            << e.what;
    }
}

// Alt+F4 acts as the close box only where there is one: a dialog without stays open, and F4 alone
// or with other modifiers closes nothing.
TEST(DialogScript, AltF4DoesNothingWithoutACloseBox) {
    const struct {
        const char* what;
        const char* opts;
        const char* key;
    } cases[] = {
        {"no close box", "opts=DECOR_TITLE|DECOR_BORDER", "Alt+F4"},
        {"F4 alone", "", "F4"},
        {"Ctrl+Alt+F4", "", "Ctrl+Alt+F4"},
        {"Alt+Shift+F4", "", "Alt+Shift+F4"},
    };
    for (const auto& c : cases) {
        ScriptRun run = run_tk_script(std::string("dialog D \"Stays\" 200 100 ") + c.opts + "\n" + ok_button +
                                          "execute D\nkey D " + c.key + "\nquery D shown\nkey D Escape\n",
                                      {}, "memory:320x200x16");
        ASSERT_EQ(run.status, 0) << c.what << ": " << run.err;
        EXPECT_EQ(run.out, "{\"name\":\"D\",\"field\":\"shown\",\"value\":1}\n{\"dialog\":\"D\",\"result\":0}\n")
            << c.what;
    }
}

TEST(DialogScript, ADialogCanBeExecutedAgainWithANewFrame) {
    ScriptRun run = run_tk_script(std::string("dialog D \"Twice\" 200 100\n") + ok_button +
                                      "execute D\nkey D Escape\nexecute D\nkey D Return\nquery D shown\n",
                                  {}, "memory:320x200x16");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "{\"dialog\":\"D\",\"result\":0}\n{\"dialog\":\"D\",\"result\":1}\n"
                       "{\"name\":\"D\",\"field\":\"shown\",\"value\":0}\n");
}

TEST(DialogScript, AScriptThatEndsInsideTheLoopFailsAndTheDialogIsCancelled) {
    ScriptRun run = run_tk_script("dialog D \"Left open\" 200 100\nexecute D\nprocess\n", {}, "memory:320x200x16");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the script ended while the dialog was running"), std::string::npos) << run.err;
}

TEST(DialogScript, DestroyingTheFrameEndsTheModalLoopWithCancel) {
    // Whatever takes the frame away while the dialog runs, its loop ends as cancel ends it and the
    // dialog is not left running without a window.
    ScriptRun run = run_tk_script(std::string("dialog D \"Lost\" 200 100\n") + ok_button +
                                      "execute D\nframe D F\ncall F destroy\nquery D shown\nexecute D\nkey D "
                                      "Return\n",
                                  {}, "memory:320x200x16");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "{\"dialog\":\"D\",\"result\":0}\n{\"name\":\"D\",\"field\":\"shown\",\"value\":0}\n"
                       "{\"dialog\":\"D\",\"result\":1}\n");
}

TEST(DialogScript, TopWindowsStackAndActivateByClick) {
    ScriptRun run = run_tk_script("dialog A \"First\" 200 100 PLACEMENT_DEFAULT x=50 y=60\n"
                                  "dialog B \"Second\" 200 100 PLACEMENT_DEFAULT x=150 y=120\n"
                                  "open A\nstacking\nopen B\nstacking\n"
                                  // A's part that B does not cover, then B again.
                                  "press A 20 20\nrelease A\nstacking\n"
                                  "press B 150 50\nrelease B\nstacking\n"
                                  "geometry A\n",
                                  {}, "memory:640x480x16");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "{\"stacking\":[\"A\"],\"active\":\"A\"}\n"
                       "{\"stacking\":[\"B\",\"A\"],\"active\":\"B\"}\n"
                       "{\"stacking\":[\"A\",\"B\"],\"active\":\"A\"}\n"
                       "{\"stacking\":[\"B\",\"A\"],\"active\":\"B\"}\n"
                       "{\"name\":\"A\",\"class\":\"FXDialogBox\",\"x\":50,\"y\":60,\"width\":200,\"height\":100}\n");
}

// A framed dialog with a button, drawn by each look and compared with the stored pictures
// (tests/toolkit/expected; run with WIPER_UPDATE_EXPECTED=1 to write them again on purpose).
TEST(DialogScreenshot, BothThemesDrawTheFramedDialogAsStored) {
    for (const char* look : {"plain", "image"}) {
        temp_dir dir;
        const std::string shot = dir / "shot.png";
        const std::string script = std::string("theme ") + look + "\ndialog D \"Framed\" 140 60\n" + ok_button +
                                   "execute D\nprocess\nscreenshot\nkey D Escape\n";
        ASSERT_EQ(screenshot(script, "240x120x16", dir, shot), 0) << look;
        EXPECT_TRUE(same_picture(shot, std::string(TK_EXPECTED_DIR) + "/dialog_" + look + ".png")) << look;
    }
}

// The milestone: on an 800x600 screen of 32 bits the desktop shows its logo and a framed
// dialog, which runs modally and ends by keyboard and by mouse.
TEST(DialogScreenshot, ADialogOnTheDesktopEndsByKeyboardAndByMouse) {
    temp_dir dir;
    const std::string shot = dir / "shot.png";
    const std::string script = std::string("dialog D \"Wiper\" 240 120\n") + ok_button +
                               "execute D\nprocess\nscreenshot\nkey D Escape\n"
                               "execute D\npress OK 4 4\nrelease OK\nprocess\n";
    write_file(dir / "script", script);
    int status = -1;
    const std::string out = command_output("WIPER_SCREENSHOT=" + shell_quote(shot) +
                                               " WIPER_DISPLAY=memory:800x600x32 " + shell_quote(tk_driver_path()) +
                                               " run " + shell_quote(dir / "script") + " 2>&1",
                                           &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("{\"dialog\":\"D\",\"result\":0}\n{\"dialog\":\"D\",\"result\":1}"), std::string::npos)
        << out;
    png_uint_32 w = 0, h = 0;
    std::vector<png_byte> px = read_png(shot, w, h);
    ASSERT_EQ(w, 800u);
    ASSERT_EQ(h, 600u);
    auto pixel = [&](png_uint_32 x, png_uint_32 y) {
        const png_byte* p = &px[(size_t(y) * w + x) * 4];
        return (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
    };
    // The desktop colour in the top left corner; the logo in the bottom right corner is another.
    const unsigned desktop = pixel(2, 2);
    EXPECT_EQ(desktop, 0x3A6EA5u);
    size_t logo = 0;
    for (png_uint_32 y = 600 - 120; y < 600 - 10; ++y)
        for (png_uint_32 x = 800 - 200; x < 800 - 10; ++x)
            if (pixel(x, y) != desktop) ++logo;
    EXPECT_GT(logo, 100u) << "no logo in the bottom right corner";
    // The dialog in the middle: its area is not the desktop.
    EXPECT_NE(pixel(400, 300), desktop);
}

} // namespace
