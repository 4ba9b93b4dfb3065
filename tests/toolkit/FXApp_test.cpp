// The application object without a screen: the video-mode fallback, init with the command line
// and the registry, settings written back at the end, the drag-type table and the fatal misuses.
#include "tests/support/test_support.h"
#include "tests/toolkit/fake_display.h"
#include "tests/toolkit/recorder.h"
#include "tests/toolkit/tk_text.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

struct ModeCase {
    // An empty list lets the fake open any depth, as the first case shows; otherwise only the
    // depths listed open.
    std::vector<FXuint> openable_depths;
    std::vector<FXuint> mode; // width, height, depth chosen
    // Counts the modes the fake was asked for, the successful one included.
    size_t tries;
};

// HOME and FXDIR pointed into a temporary tree while the object lives.
class settings_home {
public:
    // The old values have to be saved before setenv replaces them. The directories are made here
    // because the tests write their settings file straight into the Vendor directory.
    settings_home() {
        keep("HOME");
        keep("FXDIR");
        setenv("HOME", (dir / "home").c_str(), 1);
        setenv("FXDIR", (dir / "shared").c_str(), 1);
        std::filesystem::create_directories(dir / "home/.fxrc/Vendor");
        std::filesystem::create_directories(dir / "shared");
    }
    // A variable that was not set before is removed again and not left as an empty string, since
    // getenv tells the two apart. This runs before the members are destroyed, so the environment
    // no longer points into the temporary tree when that goes.
    ~settings_home() {
        for (auto& [name, value] : kept_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    temp_dir dir;

private:
    // The text is copied because the pointer from getenv may no longer hold after a later setenv
    // of the same name.
    void keep(const char* name) {
        const char* v = getenv(name);
        kept_.emplace_back(name, v ? std::make_optional(std::string(v)) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

} // namespace

// The modes are tried in the order 800x600x16, 640x480x8, 640x480x4. With depths 8 and 4 openable,
// the first is refused and the second opens, so depth 8 is chosen after two tries and depth 4 is
// never reached.
TEST(FXApp, TheDisplayOpensInTheFirstVideoModeThatWorks) {
    const ModeCase cases[] = {
        {{}, {800, 600, 16}, 1},
        {{8, 4}, {640, 480, 8}, 2},
        {{4}, {640, 480, 4}, 3},
    };
    for (const ModeCase& c : cases) {
        // The display is declared before the application, so it is destroyed after it. Both are
        // made anew in each round, which works because the previous application object is gone by
        // then.
        FakeDisplay display;
        display.openable_depths = c.openable_depths;
        FXApp app;
        app.setDisplay(&display);
        EXPECT_TRUE(app.openDisplay());
        EXPECT_TRUE(app.isDisplayOpen());
        EXPECT_EQ((std::vector<FXuint>{app.getVideoWidth(), app.getVideoHeight(), app.getVideoDepth()}),
                  c.mode);
        EXPECT_EQ(display.tried_modes.size(), c.tries);
        EXPECT_TRUE(app.openDisplay()); // a second open does nothing
        EXPECT_EQ(display.tried_modes.size(), c.tries);
        // The callback is set while the display is open and has to be cleared on closing, or the
        // display would keep calling into an application that no longer expects it.
        EXPECT_NE(display.callback, nullptr);
        app.closeDisplay();
        EXPECT_FALSE(display.is_open);
        EXPECT_EQ(display.callback, nullptr);
    }
}

// The mode named is the one asked for, not the last fallback tried, which nobody asked for.
TEST(FXAppDeathTest, NoWorkingVideoModeEndsWithStatusOneAndNamesTheModeAskedFor) {
    // Depth 99 is none of the three depths tried, so every attempt fails. The block runs in a
    // child process, and the brackets are escaped because the message is matched as a regular
    // expression.
    EXPECT_EXIT(
        {
            FakeDisplay display;
            display.openable_depths = {99};
            FXApp app;
            app.setDisplay(&display);
            app.openDisplay();
        },
        testing::ExitedWithCode(1),
        "FXApp: unable to set video mode 800x600x16 \\(nor 640x480x8, nor 640x480x4\\)");
}

// It is two objects alive at once that is fatal; the other tests make one after another in the
// same process.
TEST(FXAppDeathTest, ASecondApplicationObjectIsFatal) {
    EXPECT_DEATH(
        {
            FXApp first;
            FXApp second;
        },
        "Trying to construct multiple application objects");
}

// Neither application is given a display. Each block dies in its own child process, so the two
// objects never meet.
TEST(FXAppDeathTest, DragTypesAndTheBellNeedAnOpenDisplay) {
    EXPECT_DEATH(
        {
            FXApp app;
            app.registerDragType(w("text/plain"));
        },
        "FXApp::registerDragType: Should open display first");
    EXPECT_DEATH(
        {
            FXApp app;
            app.beep();
        },
        "FXApp::beep: Should open display first");
}

TEST(FXApp, InitTakesItsOptionsOpensTheDisplayAndAppliesTheRegistry) {
    // Declared first and so destroyed last: the application still finds the temporary HOME when it
    // writes its settings at its end.
    settings_home home;
    write_file(home.dir / "home/.fxrc/Vendor/App",
               "[SETTINGS]\nclickspeed = 250\nbasecolor = #102030\nmaxcolors = 64\n");
    FakeDisplay display;
    FXApp app(w("App"), w("Vendor"));
    app.setDisplay(&display);
    // The arguments need writable storage, because argv holds plain char pointers and init
    // rearranges them.
    std::string a0 = "wiper", a1 = "-maxcolors", a2 = "16", a3 = "file";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
    int argc = 4;
    FXColor hilite = app.getSettings().hiliteColor;
    app.init(argc, argv);
    // Four arguments less the option and its value leave two, with the null moved down to index 2.
    EXPECT_EQ(argc, 2);
    EXPECT_STREQ(argv[1], "file");
    EXPECT_EQ(argv[2], nullptr);
    EXPECT_TRUE(app.isDisplayOpen());
    ASSERT_NE(app.getRegistry(), nullptr);
    EXPECT_EQ(app.getSettings().clickSpeed, 250u);
    EXPECT_EQ(app.getSettings().baseColor, FXRGB(0x10, 0x20, 0x30));
    EXPECT_EQ(app.getSettings().hiliteColor, hilite);
    // The command line wins over the settings file: 16 from -maxcolors, not the 64 in the file.
    EXPECT_EQ(app.getSettings().maxColors, 16u);
    // The file has no entry for this one, so it keeps its default.
    EXPECT_EQ(app.getSettings().typingSpeed, 800u);
}

// The complete description gives size 80 and weight 700. One that stops after the weight, or that
// differs only in a last number of -1, is dropped as a whole: even its readable size and weight
// are not used, and the font stays at 400 and 110.
TEST(FXApp, InitGivesTheNormalFontTheDescriptionOfTheSettings) {
    struct Case {
        const char* setting;
        FXuint weight;
        FXuint size;
    } cases[] = {
        {"normalfont = \"[courier] 80 700 1 0 0 1\"\n", 700, 80},
        // A text that does not read keeps the application's own font.
        {"normalfont = \"[courier] 80 700\"\n", 400, 110},
        {"normalfont = \"[courier] 80 700 1 0 0 -1\"\n", 400, 110},
        {"normalfont = [courier]\n", 400, 110},
        {"", 400, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // A new tree for each case keeps the settings of one case, and whatever the application
        // writes at its end, out of the next.
        settings_home home;
        write_file(home.dir / "home/.fxrc/Vendor/App", std::string("[SETTINGS]\n") + c.setting);
        FakeDisplay display;
        FXApp app(w("App"), w("Vendor"));
        app.setDisplay(&display);
        std::string a0 = "wiper";
        char* argv[] = {a0.data(), nullptr};
        int argc = 1;
        app.init(argc, argv);
        ASSERT_NE(app.getNormalFont(), nullptr);
        EXPECT_EQ(app.getNormalFont()->getWeight(), c.weight);
        EXPECT_EQ(app.getNormalFont()->getSize(), c.size);
        // The bold font does not follow the setting and is 700 in every case.
        EXPECT_EQ(app.getBoldFont()->getWeight(), 700u);
    }
}

// The inner block ends the application, and that is when the file is written. The home stays
// outside the block so that the file can still be read afterwards.
TEST(FXApp, SettingsChangedAfterInitAreWrittenBackWhenTheApplicationEnds) {
    settings_home home;
    {
        FakeDisplay display;
        FXApp app(w("App"), w("Vendor"));
        app.setDisplay(&display);
        int argc = 1;
        std::string a0 = "wiper";
        char* argv[] = {a0.data(), nullptr};
        app.init(argc, argv);
        app.setTipTime(4500);
        app.setDragDelta(-2);
        EXPECT_EQ(app.getSettings().tipTime, 4500u);
    }
    std::string saved = read_file(home.dir / "home/.fxrc/Vendor/App");
    // The keys come out in upper case in the saved file.
    EXPECT_NE(saved.find("TIPTIME=4500"), std::string::npos) << saved;
    EXPECT_NE(saved.find("DRAGDELTA=-2"), std::string::npos) << saved;
}

// Without init there is no registry, so the setter must not try to write to one.
TEST(FXApp, SettersBeforeInitOnlyStoreTheValue) {
    FXApp app;
    app.setClickSpeed(123);
    EXPECT_EQ(app.getSettings().clickSpeed, 123u);
    EXPECT_EQ(app.getRegistry(), nullptr);
}

// Type 0 answers for the empty name, and also for a name that finds no room. Types 1 and 2 are
// taken next, the repeated name gets its old number back, and the loop adds 125 more, 3 to 127,
// which fills the 128 places. An unknown number reads as an empty name.
TEST(FXApp, DragTypesAreRegisteredOnceAndTheTableHoldsAHundredAndTwentyEight) {
    FakeDisplay display;
    FXApp app;
    app.setDisplay(&display);
    app.openDisplay();
    EXPECT_EQ(app.registerDragType(FXWString()), 0u);
    EXPECT_EQ(app.registerDragType(w("*** STRING ***")), 1u);
    EXPECT_EQ(app.registerDragType(w("text/plain")), 2u);
    EXPECT_EQ(app.registerDragType(w("text/plain")), 2u);
    for (int i = 3; i < 128; ++i)
        EXPECT_EQ(app.registerDragType(w("type" + std::to_string(i))), FXDragType(i));
    EXPECT_EQ(app.registerDragType(w("one too many")), 0u);
    EXPECT_EQ(utf8(app.getDragTypeName(2)), "text/plain");
    EXPECT_EQ(utf8(app.getDragTypeName(500)), "");
}

TEST(FXApp, EndingAWaitCursorThatWasNeverBegunChangesNothing) {
    // Code that ends its wait cursor on every way out, also on one where it never began it, and
    // before the application's cursors are made.
    FakeDisplay display;
    FXApp app;
    app.setDisplay(&display);
    app.openDisplay();
    // With no matching begin, the count has to stay at 0 and not go below it.
    app.endWaitCursor();
    app.endWaitCursor(TRUE);
    EXPECT_EQ(app.getWaitCount(), 0u);
}

TEST(FXApp, QuitStopsTheLoopsAndTheBellRingsOnTheDisplay) {
    FakeDisplay display;
    FXApp app;
    app.setDisplay(&display);
    app.openDisplay();
    app.beep();
    EXPECT_EQ(display.beeps, 1u);
    // A way out should the quit command fail: the loop would otherwise wait for ever, whereas now
    // run returns -1 and the test fails.
    display.on_endless_wait = [&] { app.stop(-1); };
    // The timer message carries SEL_TIMEOUT; quitting is a command, sent here by a chore's target.
    std::vector<Received> log;
    // Declared after the application, so the recorder is gone before it; the chore has to have run
    // by then, which the loop sees to.
    Recorder quitter("quitter", log);
    quitter.action = [&](FXObject*, FXSelector, void*) {
        app.handle(&quitter, FXSEL(SEL_COMMAND, FXApp::ID_QUIT), nullptr);
    };
    app.addChore(&quitter, 1);
    EXPECT_EQ(app.run(), 0);
    // No endless wait means the quit command ended the loop before it had nothing left to do, and
    // not the fallback above.
    EXPECT_EQ(display.endless_waits, 0u);
}
