// An FXQuorvelApp on the graphics layer's memory display, with the program's message catalogue,
// for the widget library's tests. The display is open after SetUp; each test calls create itself
// (hooks are installed there). Helpers run a function from the loop (a chore) and find windows.
#pragma once

#include "files/catalogue.h"
#include "gr/display.h"
#include "gr/input_hooks.h"
#include "tests/gr/test_font.h"
#include "tests/toolkit/tk_text.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXWindow.h"
#include "widgets/FXQuorvelApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// Runs its function when the message comes (a chore's or a timer's target).
class FXCall : public FXObject {
public:
    explicit FXCall(std::function<void()> f = {}) : function(std::move(f)) {}
    long handle(FXObject*, FXSelector, void*) override {
        if (function) function();
        return 1;
    }
    std::function<void()> function;
};

// The update pass and the idle chores (and timers due) until nothing is left, as the event loop
// runs them between two events.
inline void settle_app(FXApp& app) {
    for (int round = 0; round < 100000; ++round) {
        app.refresh();
        app.flush();
        FXRawEvent event;
        if (app.getNextEvent(event, FALSE)) app.dispatchEvent(event);
        if (!app.hasChores() && !app.refreshRequested()) break;
    }
    app.flush();
}

class WidgetApp : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("WIPER_DISPLAY", ("memory:" + mode()).c_str(), 1);
        GrSetInputHooks(GrInputHooks{});
        ASSERT_TRUE(load_test_font());
        ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
        app = std::make_unique<FXQuorvelApp>(w("widget test"), w("wiper"));
        ASSERT_TRUE(app->openDisplay());
    }
    void TearDown() override {
        if (app) app->destroy();
        app.reset();
        unsetenv("WIPER_DISPLAY");
    }
    // Replaces the application with one of a derived class on a fresh display, created (hooks
    // installed).
    template <typename T> void useApp() {
        app->destroy();
        app.reset();
        app = std::make_unique<T>(w("widget test"), w("wiper"));
        ASSERT_TRUE(app->openDisplay());
        app->create();
    }
    // Runs the call on a worker thread while this thread runs the application's loop (so questions
    // the worker asks are shown), and answers what the call answered.
    int onWorker(const std::function<int()>& call) {
        std::atomic<int> answer{0};
        FXuint done = 0;
        std::thread worker([&] {
            answer = call();
            app->lockGui();
            done = 1;
            app->unlockGui();
        });
        app->runUntil(done);
        worker.join();
        return answer;
    }
    // Lets the loop lay out and paint everything that waits.
    void settle() { settle_app(*app); }
    // With WIPER_TEST_SHOTS set to a folder, the screen as it is now goes there under the name, to
    // be looked at.
    void shoot(const std::string& name) {
        const char* folder = std::getenv("WIPER_TEST_SHOTS");
        if (!folder) return;
        settle();
        GrScreenshotTo((std::string(folder) + "/" + name).c_str());
    }
    // WIDTHxHEIGHTxDEPTH of the memory display.
    virtual std::string mode() const { return "640x480x32"; }

    // The first window under root (root included) of class T for which the test holds.
    template <typename T> static T* find(FXWindow* root, const std::function<bool(T*)>& test = {}) {
        if (!root) return nullptr;
        if (auto* t = dynamic_cast<T*>(root); t && (!test || test(t))) return t;
        for (FXWindow* child = root->getFirst(); child; child = child->getNext())
            if (T* found = find<T>(child, test)) return found;
        return nullptr;
    }
    // A label whose text contains the given UTF-8 text.
    static FXLabel* labelWith(FXWindow* root, const std::string& text) {
        return find<FXLabel>(root, [&](FXLabel* l) { return utf8(l->getText()).find(text) != std::string::npos; });
    }

    std::unique_ptr<FXQuorvelApp> app;
};

// A key pressed and released on a shell, as the display delivers it to the active window.
inline void strokeKeyOn(FXWindow* shell, FXuint code) {
    FXEvent event;
    event.code = FXint(code);
    event.type = SEL_KEYPRESS;
    shell->handle(shell, FXSEL(SEL_KEYPRESS, 0), &event);
    event.type = SEL_KEYRELEASE;
    shell->handle(shell, FXSEL(SEL_KEYRELEASE, 0), &event);
}
