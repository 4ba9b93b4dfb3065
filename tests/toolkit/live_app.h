// An application on the graphics layer's memory display for the tests of controls that need the
// real dispatch: raw pointer and key events go through FXApp::dispatchEvent (so grabs, the cursor
// window, hot keys and accelerator tables work as in the program), and after each the loop runs
// until it is idle, so the GUI-update pass has laid out, mapped and updated what changed.
#pragma once

#include "gr/input_hooks.h"
#include "gr/mouse.h"
#include "gr/window.h"
#include "tests/gr/test_font.h"
#include "tests/toolkit/app_idle.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXRootWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

class LiveApp : public ::testing::Test {
protected:
    // WIDTHxHEIGHTxDEPTH; more than 8 bits per pixel gives the image theme.
    void open(const std::string& mode = "320x200x32") {
        setenv("WIPER_DISPLAY", ("memory:" + mode).c_str(), 1);
        GrSetInputHooks(GrInputHooks{});
        ASSERT_TRUE(load_test_font());
        app = std::make_unique<FXApp>();
        ASSERT_TRUE(app->openDisplay());
        app->create();
    }
    void close() {
        app.reset();
        unsetenv("WIPER_DISPLAY");
    }

    // Runs the loop until it is idle, with one whole GUI-update pass.
    void settle() { run_until_idle(*app); }
    // Root coordinates of a point of a window.
    void rootOf(const FXWindow* w, FXint x, FXint y, FXint& rx, FXint& ry) {
        app->getRootWindow()->translateCoordinatesFrom(rx, ry, w, x, y);
    }
    void pointer(FXuint type, FXint rx, FXint ry) {
        // Where the graphics layer's mouse is, for the windows that ask.
        GrTheMouse().queue(GrPointerMotion, 0, rx, ry);
        FXRawEvent raw;
        raw.type = type;
        raw.rootX = rx;
        raw.rootY = ry;
        raw.window = GrWindowAtPoint(rx, ry, false);
        raw.time = ++clock;
        app->dispatchEvent(raw);
        settle();
    }
    void moveTo(const FXWindow* w, FXint x = 3, FXint y = 3) {
        FXint rx = 0, ry = 0;
        rootOf(w, x, y, rx, ry);
        pointer(RAW_MOTION, rx, ry);
    }
    void click(const FXWindow* w, FXint x = 3, FXint y = 3) {
        FXint rx = 0, ry = 0;
        rootOf(w, x, y, rx, ry);
        pointer(RAW_MOTION, rx, ry);
        pointer(RAW_LEFT_PRESS, rx, ry);
        pointer(RAW_LEFT_RELEASE, rx, ry);
    }
    void key(FXuint type, FXuint keysym, FXuint state = 0, FXint text = 0) {
        FXRawEvent raw;
        raw.type = type;
        raw.keysym = keysym;
        raw.state = state;
        if (text) {
            raw.textCount = 1;
            raw.text[0] = text;
        }
        raw.time = ++clock;
        app->dispatchEvent(raw);
        settle();
    }
    // A key pressed and released; a modifier released alone carries the tap bit, as the keyboard
    // sets it.
    void tap(FXuint keysym, FXuint state = 0, FXint text = 0, FXuint releaseState = 0) {
        key(RAW_KEY_PRESS, keysym, state, text);
        key(RAW_KEY_RELEASE, keysym, state | releaseState, text);
    }

    std::unique_ptr<FXApp> app;
    FXuint clock = 0;
};
