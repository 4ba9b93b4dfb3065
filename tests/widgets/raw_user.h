// The user's hand on the keyboard and the mouse of the memory display: raw events through the
// application's dispatch, as the event loop hands them over, so that the active window, the focus
// chain, grabs and modal sessions all apply.
#pragma once

#include "gr/window.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXEventSource.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXWindow.h"

class RawUser {
public:
    explicit RawUser(FXApp* app) : app_(app) {}
    // A key down and up; `state` holds the modifiers held meanwhile (0x8 Alt, 0x4 Control ...).
    void tap(FXuint keysym, FXint text = 0, FXuint state = 0) {
        key(RAW_KEY_PRESS, keysym, text, state);
        key(RAW_KEY_RELEASE, keysym, text, state);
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
    void key(FXuint type, FXuint keysym, FXint text, FXuint state) {
        FXRawEvent raw;
        raw.type = type;
        raw.keysym = keysym;
        raw.state = state;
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
