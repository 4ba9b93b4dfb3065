// Containers for the composite, shell, packer, matrix and group-box tests: an application without
// a display (nothing here is created in the graphics layer), leaves of a chosen default size that
// can take the focus and log the keys they get, and keys sent the way the dispatcher sends them.
#pragma once

#include "toolkit/FXApp.h"
#include "toolkit/FXComposite.h"
#include "toolkit/FXRootWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class Leaf : public FXWindow {
public:
    Leaf(FXComposite* p, std::string name, std::vector<std::string>* log = nullptr, FXuint opts = 0, FXint dw = 1,
         FXint dh = 1)
        : FXWindow(p, opts), name(std::move(name)), log_(log), dw_(dw), dh_(dh) {
        flags |= FLAG_SHOWN | FLAG_ENABLED;
    }

    FXbool canFocus() const override { return focusable; }
    FXint getDefaultWidth() override { return dw_; }
    FXint getDefaultHeight(FXint) override { return dh_; }
    long handle(FXObject* sender, FXSelector sel, void* data) override {
        FXuint type = FXSELTYPE(sel);
        if (type == SEL_KEYPRESS || type == SEL_KEYRELEASE) {
            if (log_) log_->push_back(name + (type == SEL_KEYPRESS ? ":press" : ":release"));
            return takesKeys;
        }
        return FXWindow::handle(sender, sel, data);
    }
    void wantReturn() { flags |= FLAG_WANTRETURN; }

    std::string name;
    FXbool focusable = TRUE;
    long takesKeys = 0;

private:
    std::vector<std::string>* log_;
    FXint dw_, dh_;
};

class Containers : public ::testing::Test {
protected:
    // Keys as the dispatcher hands them to the active shell: sender the application, data the
    // event record.
    long press(FXWindow* w, FXuint keysym, FXuint state = 0) { return key(w, SEL_KEYPRESS, keysym, state); }
    long release(FXWindow* w, FXuint keysym, FXuint state = 0) { return key(w, SEL_KEYRELEASE, keysym, state); }
    long key(FXWindow* w, FXuint type, FXuint keysym, FXuint state) {
        FXEvent event;
        event.type = type;
        event.code = FXint(keysym);
        event.state = state;
        return w->handle(&app, FXSEL(type, 0), &event);
    }
    // The shell becomes the active window and gets the keyboard focus, as the dispatcher does it.
    void activate(FXWindow* shell) {
        shell->setFocus();
        shell->handle(shell, FXSEL(SEL_FOCUSIN, 0), nullptr);
    }

    FXApp app;
};
