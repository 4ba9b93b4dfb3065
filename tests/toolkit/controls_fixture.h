// The controls on a memory display with a clock that moves only when a test says so: a shell to
// put them in, input delivered to a control as the dispatcher would deliver it, the GUI-update pass
// run to its end, and a target that records what it is sent.
#pragma once

#include "gr/input_hooks.h"
#include "tests/gr/test_font.h"
#include "tests/toolkit/fake_display.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXShell.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Records SEL_COMMAND and whatever else it is sent, with the data as an integer; answers `answer`
// for the message types listed in `takes`.
class ControlTarget : public FXObject {
public:
    struct Message {
        FXuint type;
        FXuint id;
        intptr_t data;
        FXObject* sender;
    };
    long handle(FXObject* sender, FXSelector sel, void* data) override {
        const FXuint type = FXSELTYPE(sel);
        if (type == SEL_UPDATE) return 0;
        got.push_back({type, FXSELID(sel), reinterpret_cast<intptr_t>(data), sender});
        for (FXuint t : takes)
            if (t == type) return 1;
        return 0;
    }
    // The data of every SEL_COMMAND, in order.
    std::vector<intptr_t> commands() const {
        std::vector<intptr_t> out;
        for (const Message& m : got)
            if (m.type == SEL_COMMAND) out.push_back(m.data);
        return out;
    }
    std::vector<Message> got;
    std::vector<FXuint> takes;
};

class ControlsTest : public ::testing::Test {
protected:
    // depth 16: the image theme; 8: the plain one.
    void open(int depth = 16) {
        setenv("WIPER_DISPLAY", ("memory:320x200x" + std::to_string(depth)).c_str(), 1);
        GrSetInputHooks(GrInputHooks{});
        load_test_font();
        app = new FXApp(FXWString(u"controls"), FXWString(u"wiper"));
        app->setClock(&clock);
        ASSERT_TRUE(app->openDisplay());
        app->create();
        shell = new FXShell(app, 0, 0, 0, 300, 180);
        shell->create();
        shell->show();
    }
    void SetUp() override { open(); }
    void TearDown() override {
        delete app;  // the root window deletes the shells
        unsetenv("WIPER_DISPLAY");
    }

    // Creates, sizes and shows a control of the shell.
    template <typename T> T* place(T* w, FXint x, FXint y, FXint width, FXint height) {
        w->create();
        w->position(x, y, width, height);
        w->layout();
        w->show();
        return w;
    }

public:
    long send(FXWindow* w, FXuint type, FXint x = 1, FXint y = 1, FXuint state = 0, FXint code = 0,
              FXuint id = 0) {
        event = FXEvent{};
        event.type = type;
        event.win_x = x;
        event.win_y = y;
        event.state = state;
        event.code = code;
        return w->handle(app, FXSEL(type, id), &event);
    }
    // An event at a screen position (the window position is of no account): pickers read it.
    long sendAtRoot(FXWindow* w, FXuint type, FXint rx, FXint ry) {
        event = FXEvent{};
        event.type = type;
        event.win_x = 2;
        event.win_y = 2;
        event.root_x = rx;
        event.root_y = ry;
        return w->handle(app, FXSEL(type, 0), &event);
    }
    long press(FXWindow* w, FXint x = 1, FXint y = 1) { return send(w, SEL_LEFTBUTTONPRESS, x, y); }
    long release(FXWindow* w, FXint x = 1, FXint y = 1) { return send(w, SEL_LEFTBUTTONRELEASE, x, y); }
    long key(FXWindow* w, FXuint type, FXint code, FXuint state = 0) { return send(w, type, 1, 1, state, code); }
    long hotkey(FXWindow* w, FXuint type) { return send(w, type, 1, 1, 0, 0, FXWindow::ID_HOTKEY); }
    long enter(FXWindow* w) { return send(w, SEL_ENTER); }
    long leave(FXWindow* w) { return send(w, SEL_LEAVE); }

protected:
    // Moves the clock on one millisecond at a time, firing the timers that fall due.
    void elapse(FXint ms) {
        FXRawEvent raw;
        for (FXint i = 0; i < ms; ++i) {
            clock.advance(1000);
            if (app->getNextEvent(raw, FALSE)) app->dispatchEvent(raw);
        }
    }
    // One whole GUI-update pass.
    void updatePass() {
        app->refresh();
        for (int i = 0; i < 100000 && app->updateStep(); ++i) {
        }
    }

    FakeClock clock;
    FXApp* app = nullptr;
    FXShell* shell = nullptr;
    FXEvent event;
};
