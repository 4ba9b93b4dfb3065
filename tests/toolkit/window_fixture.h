// Windows over the graphics layer's memory display for the window-tree tests: an application whose
// exposures go to the windows as the event dispatcher sends them (drawExposed, or update while a
// window waits for layout), windows that record the areas they are asked to paint, and a box that
// creates, destroys and deletes its children the way containers do.
#pragma once

#include "gr/input_hooks.h"
#include "gr/window.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

// One exposure a window was asked to paint: the bounding box of its part that needs painting.
struct Painted {
    std::string who;
    FXRectangle rect;
    bool operator==(const Painted&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Painted& p) {
    return out << p.who << "(" << p.rect.x << "," << p.rect.y << " " << p.rect.w << "x" << p.rect.h << ")";
}

class PaintApp : public FXApp {
public:
    // Set when an exposure went back to the graphics layer (its window waits for layout), so that
    // whoever hands out exposures stops instead of getting it again at once.
    bool requeued = false;

protected:
    long routeEvent(FXRawEvent& event) override {
        if (event.type != RAW_EXPOSE || !event.window) return 0;
        auto* window = static_cast<FXWindow*>(static_cast<GrWindow*>(event.window)->owner);
        if (!window) return 0;
        FXRectangle r{fxclamp16(event.x1), fxclamp16(event.y1), fxclamp16(FXlong(event.x2) - event.x1),
                      fxclamp16(FXlong(event.y2) - event.y1)};
        if (window->getFlags() & FLAG_DIRTY) {
            window->update(r.x, r.y, r.w, r.h);
            requeued = true;
        } else {
            window->drawExposed(r, nullptr);
        }
        return 0;
    }
};

class TestWindow : public FXWindow {
public:
    TestWindow(FXWindow* p, std::string name, std::vector<Painted>& log, FXint x = 0, FXint y = 0,
               FXint w = 0, FXint h = 0)
        : FXWindow(p, 0, x, y, w, h), name_(std::move(name)), log_(&log) {}
    TestWindow(FXApp* a, FXWindow* own, std::string name, std::vector<Painted>& log, FXint x, FXint y,
               FXint w, FXint h)
        : FXWindow(a, own, 0, x, y, w, h), name_(std::move(name)), log_(&log) {}

    void drawExposed(const FXRectangle& r, FXDCWindow*) override { log_->push_back(Painted{name_, r}); }
    void layout() override {
        ++layouts;
        FXWindow::layout();
    }
    int layouts = 0;
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::vector<Painted>* log_;
};

// Creates its children after itself, destroys them before itself, deletes them when it goes.
class Box : public TestWindow {
public:
    using TestWindow::TestWindow;
    ~Box() override {
        while (getFirst())
            delete getFirst();
    }
    void create() override {
        TestWindow::create();
        for (FXWindow* child = getFirst(); child; child = child->getNext())
            child->create();
    }
    void destroy() override {
        for (FXWindow* child = getFirst(); child; child = child->getNext())
            child->destroy();
        TestWindow::destroy();
    }
};

// The application on a 320x200 memory display, without input devices.
class WindowTree : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("WIPER_DISPLAY", "memory:320x200x32", 1);
        GrSetInputHooks(GrInputHooks{});
        app = new PaintApp;
        ASSERT_TRUE(app->openDisplay());
        root = app->getRootWindow();
    }
    void TearDown() override {
        delete app;
        unsetenv("WIPER_DISPLAY");
    }

    // Lays out and shows every window of the subtree, as the GUI-update pass would, then paints.
    void showAll(FXWindow* w) {
        w->layout();
        w->show();
        for (FXWindow* child = w->getFirst(); child; child = child->getNext())
            showAll(child);
    }
    // Lays out the root (every recalc climbs to it) and hands out the pending exposures, up to
    // the first that has to wait for a layout; returns the areas painted since the last call.
    std::vector<Painted> paint() {
        root->layout();
        app->requeued = false;
        FXRawEvent event;
        while (!app->requeued && app->getDisplay()->nextExpose(event))
            app->dispatchEvent(event);
        std::vector<Painted> out;
        out.swap(log);
        return out;
    }

    PaintApp* app = nullptr;
    FXRootWindow* root = nullptr;
    std::vector<Painted> log;
};
