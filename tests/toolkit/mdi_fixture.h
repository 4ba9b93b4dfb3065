// Framed windows on a memory display, driven through the application's dispatcher: a shell holding
// an MDI client that fills it, frames made in the client, pointer input at screen coordinates
// (so grabs, click counts and the drag threshold apply as for the user), the loop run until idle,
// and the screen's pixels for comparing what is left on it.
#pragma once

#include "gr/input_hooks.h"
#include "gr/window.h"
#include "tests/gr/memory_display.h"
#include "tests/gr/test_font.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXMDIChild.h"
#include "toolkit/FXMDIClient.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXShell.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A content window that fills itself with one colour, so the screen shows where it is.
class FilledContent : public FXWindow {
public:
    FilledContent(FXComposite* p, FXColor color) : FXWindow(p) {
        flags |= FLAG_SHOWN | FLAG_ENABLED;
        backColor = color;
    }
    void paint(FXDCWindow& dc, const FXRectangle& r) override {
        dc.setForeground(backColor);
        dc.fillRectangle(r.x, r.y, r.w, r.h);
    }
};

class MDIFrames : public ::testing::Test {
protected:
    // A WIDTHxHEIGHTxDEPTH display: 8 bits per pixel gets the plain theme, more the image theme.
    void open(const std::string& mode = "320x240x32") {
        GrSetInputHooks(GrInputHooks{});
        device = UseMemoryDisplay("memory:" + mode);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(load_test_font());
        app = std::make_unique<FXApp>(FXWString(u"MDITest"), FXWString(u"Wiper"));
        ASSERT_TRUE(app->openDisplay());
        app->create();
        const FXint W = FXint(app->getVideoWidth()), H = FXint(app->getVideoHeight());
        shell = new FXShell(app.get(), 0, 0, 0, W, H);
        client = new FXMDIClient(shell, 0, 0, 0, W, H);
        shell->create();
        shell->show();
        settle();
    }
    // Safe to call twice: a test that opens several displays closes each before the next.
    void TearDown() override {
        if (!app) return;
        delete shell;
        shell = nullptr;
        client = nullptr;
        app.reset();
        GrCloseDisplay();
        GrSetInputHooks(GrInputHooks{});
    }

    // A frame with a filled content window, created, laid out and painted.
    FXMDIChild* frame(const char* title, FXint x, FXint y, FXint w, FXint h, FXuint opts = 0) {
        auto* f = new FXMDIChild(client, FXWString(title), nullptr, nullptr, opts, x, y, w, h);
        new FilledContent(f, FXRGB(40, 120, 40));
        f->create();
        settle();
        return f;
    }

    // Runs the loop until nothing is left to do: events, the update pass, chores.
    void settle() {
        app->refresh();
        FXRawEvent event;
        for (int guard = 0; guard < 100000; ++guard) {
            if (app->getNextEvent(event, FALSE))
                app->dispatchEvent(event);
            else if (!app->peekEvent() && !app->hasChores() && !app->getRefresher() && !app->refreshRequested())
                return;
        }
        ADD_FAILURE() << "the loop never went idle";
    }

    // Pointer input at a screen point, as the mouse reader delivers it; time in milliseconds
    // (presses further apart than the click speed are single clicks).
    void pointer(FXuint type, FXint x, FXint y, FXuint after = 1000) {
        clock += after;
        FXRawEvent raw;
        raw.type = type;
        raw.rootX = x;
        raw.rootY = y;
        raw.window = GrWindowAtPoint(x, y, false);
        raw.time = clock;
        app->dispatchEvent(raw);
    }
    void press(FXint x, FXint y) { pointer(RAW_LEFT_PRESS, x, y); }
    void move(FXint x, FXint y) { pointer(RAW_MOTION, x, y); }
    void release(FXint x, FXint y) { pointer(RAW_LEFT_RELEASE, x, y); }
    // Two clicks close together in time and place.
    void doubleClick(FXint x, FXint y) {
        press(x, y);
        pointer(RAW_LEFT_RELEASE, x, y, 20);
        pointer(RAW_LEFT_PRESS, x, y, 20);
        pointer(RAW_LEFT_RELEASE, x, y, 20);
    }
    void click(FXint x, FXint y) {
        press(x, y);
        release(x, y);
    }
    // The middle of a window on the screen.
    void centre(const FXWindow* w, FXint& x, FXint& y) {
        w->translateCoordinatesTo(x, y, app->getRootWindow(), w->getWidth() / 2, w->getHeight() / 2);
    }
    void clickOn(const FXWindow* w) {
        FXint x, y;
        centre(w, x, y);
        click(x, y);
        settle();
    }

    std::vector<uint8_t> screen() const { return device->memory; }
    // Paints everything again from scratch: what a stale outline would not survive.
    std::vector<uint8_t> repainted() {
        shell->update();
        for (FXWindow* w = client->getFirst(); w; w = w->getNext()) w->update();
        settle();
        return screen();
    }

    GrMemoryFramebuffer* device = nullptr;
    std::unique_ptr<FXApp> app;
    FXShell* shell = nullptr;
    FXMDIClient* client = nullptr;
    FXuint clock = 1000;
};
