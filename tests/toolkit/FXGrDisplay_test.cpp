// The application over the graphics layer's own display: a memory framebuffer (WIPER_DISPLAY) and
// scripted input (WIPER_INPUT). The raw events the loop hands to the application's hook must be
// the layer's events field by field, and the loop must wait, time out and wake on the real
// display with the GUI lock given up only while it blocks.
#include "files/resource.h"
#include "gr/console_keyboard.h"
#include "gr/display.h"
#include "gr/event_wait.h"
#include "gr/input_devices.h"
#include "gr/input_script.h"
#include "gr/keyboard.h"
#include "gr/window.h"
#include "tests/gr/built_layouts.h"
#include "tests/support/latch.h"
#include "tests/support/test_support.h"
#include "tests/support/watchdog.h"
#include "tests/toolkit/recorder.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXGrDisplay.h"
#include "toolkit/FXGuiLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Records every raw event the loop hands over, and whether the GUI lock was held then.
class RawApp : public FXApp {
public:
    std::vector<FXRawEvent> raw;
    FXbool lockHeldEveryTime = TRUE;

protected:
    long routeEvent(FXRawEvent& event) override {
        raw.push_back(event);
        lockHeldEveryTime = lockHeldEveryTime && getGuiLock().heldByCaller();
        return 1;
    }
};

std::vector<FXRawEvent> without_exposures(const std::vector<FXRawEvent>& events) {
    std::vector<FXRawEvent> kept;
    for (const FXRawEvent& e : events)
        if (e.type != RAW_EXPOSE) kept.push_back(e);
    return kept;
}

// Opens the application on a 320x200 memory display; with `input`, the layer's scripted keyboard
// (US layout first) and mouse play it.
class GrApp : public ::testing::Test {
protected:
    void start(const char* input) {
        setenv("WIPER_DISPLAY", "memory:320x200x32", 1);
        if (input) {
            write_file(dir / "input", input);
            setenv("WIPER_INPUT", (dir / "input").c_str(), 1);
            saved_opener = resource_open_hook;
            resource_open_hook = open_built_layouts;
            GrSetInputHooks(GrDeviceInputHooks());
        } else {
            GrSetInputHooks(GrInputHooks{});
        }
        ASSERT_TRUE(app.openDisplay());
        ASSERT_TRUE(GrDisplayOpen());
    }
    void TearDown() override {
        app.closeDisplay();
        GrSetInputHooks(GrInputHooks{});
        if (saved_opener) resource_open_hook = saved_opener;
        unsetenv("WIPER_INPUT");
        unsetenv("WIPER_DISPLAY");
    }

    temp_dir dir;
    resource_open_function saved_opener = nullptr;
    RawApp app;
    std::vector<Received> log;
};

TEST_F(GrApp, OpensTheMemoryDisplayAndItsLoopPaintsThenEndsOnATimer) {
    start(nullptr);
    EXPECT_EQ(app.getDisplay(), &FXGrDisplay::shared());
    EXPECT_EQ(GrScreenWidth(), 320);
    EXPECT_EQ(GrScreenHeight(), 200);
    // The layer refuses a second open; the port reports the open display as opened.
    EXPECT_TRUE(app.getDisplay()->open(800, 600, 16));
    EXPECT_TRUE(GrDisplayOpen());

    Recorder timer("timer", log);
    timer.action = [&](FXObject*, FXSelector, void*) { app.stop(7); };
    app.addTimeout(20, &timer);
    EXPECT_EQ(app.run(), 7);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].type, FXuint(SEL_TIMEOUT));
    // A new screen is unpainted: the root's exposures, relative to it, cover exactly the screen.
    FXlong area = 0;
    for (const FXRawEvent& e : app.raw) {
        ASSERT_EQ(e.type, FXuint(RAW_EXPOSE));
        EXPECT_EQ(e.window, GrRootWindow());
        EXPECT_TRUE(e.x1 >= 0 && e.y1 >= 0 && e.x2 <= 320 && e.y2 <= 200 && e.x1 < e.x2 && e.y1 < e.y2);
        area += FXlong(e.x2 - e.x1) * (e.y2 - e.y1);
    }
    EXPECT_EQ(area, 320 * 200);
    EXPECT_TRUE(app.lockHeldEveryTime);

    app.closeDisplay();
    EXPECT_FALSE(GrDisplayOpen());
    // Closed means closed: the next open really opens again.
    EXPECT_TRUE(app.openDisplay());
    EXPECT_TRUE(GrDisplayOpen());
}

TEST_F(GrApp, WindowCallsReportTheirEventsThroughTheHookAtOnce) {
    start(nullptr);
    GrWindow window;
    window.create(GrRootWindow(), 10, 20, 30, 40, nullptr);
    window.map();
    const std::vector<FXRawEvent> events = without_exposures(app.raw);
    window.destroy();
    struct Expected {
        FXuint type;
        FXint x1, y1, x2, y2;
    };
    // Created and configured carry the absolute rectangle, right and bottom exclusive.
    const Expected expected[] = {{RAW_WINDOW_CREATED, 10, 20, 40, 60},
                                 {RAW_WINDOW_CONFIGURED, 10, 20, 40, 60},
                                 {RAW_WINDOW_MAPPED, 0, 0, 0, 0}};
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(events[i].type, expected[i].type);
        EXPECT_EQ(events[i].window, &window);
        if (expected[i].type == RAW_WINDOW_MAPPED) continue;
        EXPECT_EQ(events[i].x1, expected[i].x1);
        EXPECT_EQ(events[i].y1, expected[i].y1);
        EXPECT_EQ(events[i].x2, expected[i].x2);
        EXPECT_EQ(events[i].y2, expected[i].y2);
    }
    EXPECT_EQ(without_exposures(app.raw).back().type, FXuint(RAW_WINDOW_DESTROYED));
}

TEST_F(GrApp, ScriptedKeysAndAMousePacketArriveWithTheirFields) {
    // Q pressed and released, Shift held around Y; the pointer moved by (5, 4) from the screen's
    // middle into the window, the left button pressed and released there.
    start("keys 16 144\nkeys 42 21 149 170\nmouse 5 4 7\nmouse 0 0 3\nmouse 0 0 7\n");
    GrWindow window;
    window.create(GrRootWindow(), 150, 90, 40, 40, nullptr);
    window.map();
    ASSERT_NE(GrCurrentKeyboard(), nullptr) << "the scripted keyboard did not open";
    GrInputScriptSettle();
    app.raw.clear();
    const FXuint before = FXuint(app.getClock().now() / 1000);
    app.runWhileEvents();
    const FXuint after = FXuint(app.getClock().now() / 1000);
    const std::vector<FXRawEvent> events = without_exposures(app.raw);

    struct Expected {
        FXuint type;
        void* window;
        FXint rootX, rootY;
        FXuint keysym;
        FXint textCount, text;
        FXuint state;
    };
    const Expected expected[] = {
        {RAW_MOTION, &window, 165, 104, 0, 0, 0, 0},
        {RAW_LEFT_PRESS, &window, 165, 104, 0, 0, 0, 0},
        {RAW_LEFT_RELEASE, &window, 165, 104, 0, 0, 0, 0},
        {RAW_KEY_PRESS, nullptr, 0, 0, 'q', 1, 'q', 0},
        {RAW_KEY_RELEASE, nullptr, 0, 0, 'q', 1, 'q', 0},
        {RAW_KEY_PRESS, nullptr, 0, 0, 0xffe1, 0, 0, 0},
        {RAW_KEY_PRESS, nullptr, 0, 0, 'y', 1, 'Y', 0x1},
        {RAW_KEY_RELEASE, nullptr, 0, 0, 'y', 1, 'Y', 0x1},
        {RAW_KEY_RELEASE, nullptr, 0, 0, 0xffe1, 0, 0, 0x1},
    };
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        const FXRawEvent& e = events[i];
        const Expected& x = expected[i];
        EXPECT_EQ(e.type, x.type);
        EXPECT_EQ(e.window, x.window);
        EXPECT_EQ(e.rootX, x.rootX);
        EXPECT_EQ(e.rootY, x.rootY);
        EXPECT_EQ(e.keysym, x.keysym);
        EXPECT_EQ(e.textCount, x.textCount);
        if (x.textCount > 0) {
            EXPECT_EQ(e.text[0], x.text);
        }
        EXPECT_EQ(e.state, x.state);
        EXPECT_FALSE(e.repeat);
        // The layer stamps nothing; the loop stamps input with its clock's milliseconds.
        EXPECT_LE(e.time - before, after - before);
    }
    EXPECT_TRUE(app.lockHeldEveryTime);
    window.destroy();
}

TEST_F(GrApp, HotKeySymbolsComeFromTheKeyboardsLayouts) {
    start("keys 16 144\n");
    ASSERT_NE(GrCurrentKeyboard(), nullptr);
    FXDisplayPort& port = *app.getDisplay();
    struct Case {
        FXuint character, keysym;
    };
    // No layout types a CJK character; a character past 16 bits names no key at all.
    const Case cases[] = {{'q', 'q'}, {'1', '1'}, {0x4E00, 0}, {0x1F600, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(port.keysymForChar(c.character), c.keysym) << c.character;
}

TEST_F(GrApp, AWorkerTakesTheLockWhileTheLoopBlocksAndItsWakeEndsTheWait) {
    start(nullptr);
    // Nothing else will come: without the worker this loop waits forever.
    std::thread worker([&] {
        app.lockGui();
        app.stop(3);
        app.unlockGui();
    });
    EXPECT_EQ(app.run(), 3);
    worker.join();
    EXPECT_TRUE(app.lockHeldEveryTime);
}

TEST_F(GrApp, AWakeFromAnotherThreadEndsABlockingWait) {
    start(nullptr);
    FXRawEvent event;
    while (app.getDisplay()->waitEvent(event, 0, app.getGuiLock())) {
    }
    std::thread worker([&] { app.getDisplay()->wake(); });
    // No limit: only the wake can end it.
    EXPECT_FALSE(app.getDisplay()->waitEvent(event, -1, app.getGuiLock()));
    worker.join();
    EXPECT_TRUE(app.getGuiLock().heldByCaller());
}

// The toolkit's own section around the layer's wait, which also says when the toolkit's lock is
// taken back.
class GrAppLockBackSection final : public GrBlockingSection {
public:
    GrAppLockBackSection(FXGuiLock& lock, test_latch& taken) : lock_(lock), taken_(taken) {}
    void enter() override { released_.emplace(lock_); }
    void leave() override {
        released_.reset();
        taken_.open();
    }

private:
    FXGuiLock& lock_;
    test_latch& taken_;
    std::optional<FXGuiLock::Released> released_;
};

TEST_F(GrApp, AWaitEndingWhileAWorkerHoldsTheLayersLockLetsTheWorkerTakeTheAppsLock) {
    start(nullptr);
    FXRawEvent event;
    while (app.getDisplay()->waitEvent(event, 0, app.getGuiLock())) {
    }
    hang_watchdog watchdog(std::chrono::seconds(10), "the wait against a worker holding the layer's lock");
    test_latch appLockBack;
    FXbool workerHadBoth = FALSE;
    // The worker holds the layer's lock and then wants the toolkit's, which the ending wait takes
    // back first.
    std::thread worker([&] {
        GrLockDisplay(); // free only while the GUI thread blocks
        GrWakeEventLoop();
        EXPECT_TRUE(appLockBack.wait());
        app.lockGui();
        workerHadBoth = app.getGuiLock().heldByCaller();
        app.unlockGui();
        GrUnlockDisplay(false);
    });
    GrAppLockBackSection section(app.getGuiLock(), appLockBack);
    GrEvent record;
    EXPECT_FALSE(GrWaitEvent(&record, nullptr, &section));
    worker.join();
    EXPECT_TRUE(workerHadBoth);
    EXPECT_TRUE(app.getGuiLock().heldByCaller());
}

} // namespace
