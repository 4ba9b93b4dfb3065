// The user's hand on the keyboard and the mouse of the memory display during a run: raw events
// through the application's dispatch, as the event loop hands them over, and what a key answers in
// a message box.
#pragma once

#include "gr/window.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXEventSource.h"
#include "toolkit/FXRootWindow.h"

class RunUser {
public:
    explicit RunUser(FXApp* app) : app_(app) {}
    void tap(FXuint keysym, FXint text = 0) {
        key(RAW_KEY_PRESS, keysym, text);
        key(RAW_KEY_RELEASE, keysym, text);
    }
    void click(FXWindow* w) {
        FXint rx = 0, ry = 0;
        app_->getRootWindow()->translateCoordinatesFrom(rx, ry, w, w->getWidth() / 2, w->getHeight() / 2);
        for (FXuint type : {FXuint(RAW_MOTION), FXuint(RAW_LEFT_PRESS), FXuint(RAW_LEFT_RELEASE)}) {
            FXRawEvent raw;
            raw.type = type;
            raw.rootX = rx;
            raw.rootY = ry;
            raw.window = GrWindowAtPoint(rx, ry, false);
            raw.time = clock_ += 1000;
            app_->dispatchEvent(raw);
        }
    }

private:
    void key(FXuint type, FXuint keysym, FXint text) {
        FXRawEvent raw;
        raw.type = type;
        raw.keysym = keysym;
        if (text) {
            raw.textCount = 1;
            raw.text[0] = text;
        }
        raw.time = clock_ += 1000;
        app_->dispatchEvent(raw);
    }
    FXApp* app_;
    FXuint clock_ = 0;
};

// The answer a key gives in a message box: Space presses the focused button; Return the focused
// button, else the default one. ~0u: no answer.
inline FXuint answer_of_key(FXWindow* box, bool isReturn) {
    FXWindow* w = box;
    while (w->getFocus())
        w = w->getFocus();
    auto* button = dynamic_cast<FXButton*>(w);
    if (!button && isReturn) button = dynamic_cast<FXButton*>(box->getDefaultWidget());
    return button ? FXuint(button->getSelector()) - 61 : ~0u;
}

inline FXButton* button_of(FXWindow* root, FXuint answer) {
    if (auto* b = dynamic_cast<FXButton*>(root); b && FXuint(b->getSelector()) == 61 + answer) return b;
    for (FXWindow* c = root->getFirst(); c; c = c->getNext())
        if (FXButton* found = button_of(c, answer)) return found;
    return nullptr;
}

inline constexpr FXuint RUN_KEY_RETURN = 0xFF0D, RUN_KEY_ESCAPE = 0xFF1B, RUN_KEY_TAB = 0xFF09,
                        RUN_KEY_LEFT = 0xFF51, RUN_KEY_RIGHT = 0xFF53, RUN_KEY_SPACE = 0x20;
