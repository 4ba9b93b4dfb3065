// Menus over the graphics layer's memory display for the menu tests: an application with its fonts
// and a fake clock, raw pointer and key events sent through the dispatcher, a main shell with an
// accelerator table, a recording target, and a keyboard that types every character with the key
// of that character.
#pragma once

#include "gr/display.h"
#include "gr/input_hooks.h"
#include "gr/window.h"
#include "tests/gr/memory_display.h"
#include "tests/gr/test_font.h"
#include "tests/toolkit/fake_display.h"
#include "tests/toolkit/recorder.h"
#include "toolkit/FXAccelTable.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXShell.h"
#include "toolkit/fxutils.h"

#include <gtest/gtest.h>

#include <map>

#include <memory>
#include <string>
#include <vector>

// The X key symbol of the Escape key, which closes menus.
constexpr FXuint KEY_Escape = 0xFF1B;

// A leaf of chosen default size that records the presses and enters it gets.
class MenuSpot : public FXWindow {
public:
    MenuSpot(FXComposite* p, std::string name, std::vector<Received>& log, FXint x, FXint y, FXint w, FXint h)
        : FXWindow(p, 0, x, y, w, h), name_(std::move(name)), log_(log) {
        flags |= FLAG_ENABLED | FLAG_SHOWN;
    }
    long handle(FXObject* sender, FXSelector sel, void* data) override {
        const FXuint type = FXSELTYPE(sel);
        if (type == SEL_LEFTBUTTONPRESS || type == SEL_RIGHTBUTTONPRESS || type == SEL_ENTER ||
            type == SEL_UNGRABBED)
            log_.push_back(Received{name_, type, FXSELID(sel)});
        return FXWindow::handle(sender, sel, data);
    }
    FXint getDefaultWidth() override { return dw; }
    FXint getDefaultHeight(FXint) override { return dh; }
    FXint dw = 10, dh = 10;

private:
    std::string name_;
    std::vector<Received>& log_;
};

inline FXuint menu_test_keysym(FXuint c) {
    return c;
}

class MenuApp : public ::testing::Test {
protected:
    void SetUp() override {
        GrSetInputHooks(GrInputHooks{});
        ASSERT_NE(UseMemoryDisplay("memory:320x200x32"), nullptr);
        ASSERT_TRUE(load_test_font());
        app = std::make_unique<FXApp>(FXWString(u"MenuTest"), FXWString(u"Wiper"));
        app->setClock(&clock);
        ASSERT_TRUE(app->openDisplay());
        app->create();
        FXDisplayServices services = fxdisplayservices();
        services.keysym_for_char = menu_test_keysym;
        fxsetdisplayservices(services);
        target = std::make_unique<Recorder>("t", log);
        main = new FXShell(app.get(), 0, 10, 10, 200, 150);
        main->setAccelTable(new FXAccelTable);
        spot = new MenuSpot(main, "spot", log, 150, 100, 40, 40);
    }
    void TearDown() override {
        // The menus first: their commands leave the main window's accelerator table.
        for (FXWindow* w : owned)
            delete w;
        delete main;
        app.reset();
        GrCloseDisplay();
        GrSetInputHooks(GrInputHooks{});
        fxsetdisplayservices(FXDisplayServices());
    }

    // Creates, lays out and shows the main window and the popups made so far.
    void createAll() {
        main->create();
        main->layout();
        main->show();
        for (FXWindow* w : owned)
            w->create();
        settle();
    }
    template <typename T> T* keep(T* w) {
        owned.push_back(w);
        return w;
    }

    // Runs the loop until nothing is pending (configure reports, the GUI-update pass, exposures).
    void settle() {
        for (int i = 0; i < 10000 && app->peekEvent(); ++i)
            app->runOneEvent();
    }
    // Fires the timers that are due after the clock moved on by ms.
    void elapse(FXint ms) {
        clock.advance(FXTime(ms) * 1000);
        FXRawEvent event;
        while (app->getNextEvent(event, FALSE))
            app->dispatchEvent(event);
        settle();
    }

    void pointer(FXuint type, FXint x, FXint y) {
        FXRawEvent raw;
        raw.type = type;
        raw.rootX = x;
        raw.rootY = y;
        raw.window = GrWindowAtPoint(x, y, false);
        raw.time = ++time;
        app->dispatchEvent(raw);
        settle();
    }
    // The pointer moved onto the middle of a window.
    void moveTo(FXWindow* w, FXint dx = -1, FXint dy = -1) {
        FXint x = 0, y = 0;
        w->translateCoordinatesTo(x, y, app->getRootWindow(), dx < 0 ? w->getWidth() / 2 : dx,
                                  dy < 0 ? w->getHeight() / 2 : dy);
        pointer(RAW_MOTION, x, y);
    }
    void click(FXWindow* w) {
        FXint x = 0, y = 0;
        w->translateCoordinatesTo(x, y, app->getRootWindow(), w->getWidth() / 2, w->getHeight() / 2);
        pointer(RAW_LEFT_PRESS, x, y);
        pointer(RAW_LEFT_RELEASE, x, y);
    }
    void key(FXuint type, FXuint keysym, FXuint state = 0) {
        FXRawEvent raw;
        raw.type = type;
        raw.keysym = keysym;
        raw.state = state;
        if (keysym >= 0x21 && keysym < 0x7F) {
            raw.textCount = 1;
            raw.text[0] = FXint(keysym);
        }
        raw.time = ++time;
        app->dispatchEvent(raw);
        settle();
    }
    void stroke(FXuint keysym, FXuint state = 0) {
        key(RAW_KEY_PRESS, keysym, state);
        key(RAW_KEY_RELEASE, keysym, state);
    }
    // The commands the target received, as "id" words.
    std::vector<FXuint> commands() const {
        std::vector<FXuint> out;
        for (const Received& r : log)
            if (r.who == "t" && r.type == SEL_COMMAND) out.push_back(r.id);
        return out;
    }

    FakeClock clock;
    FXuint time = 1000;
    std::unique_ptr<FXApp> app;
    std::vector<Received> log;
    std::unique_ptr<Recorder> target;
    FXShell* main = nullptr;
    MenuSpot* spot = nullptr;
    std::vector<FXWindow*> owned;
};
