// The graphics layer's display as the application sees it: FXApp opens, waits on and closes the
// framebuffer display through this port. There is one display per process, so every instance
// talks to the same one.
#pragma once

#include "toolkit/FXEventSource.h"

class FXGrDisplay : public FXDisplayPort {
public:
    // The port FXApp uses when no other display was bound.
    static FXGrDisplay& shared();

    // The display opens in the mode its framebuffer is in; the requested mode is only passed on.
    // Already open counts as opened.
    FXbool open(FXuint width, FXuint height, FXuint depth) override;
    // The framebuffer's own mode.
    void getMode(FXuint& width, FXuint& height, FXuint& depth) override;
    void close() override;
    void setEventCallback(EventCallback callback) override;
    // Timeout in microseconds (-1: no limit, 0: poll); `lock` is given up only while the display
    // blocks in its select.
    FXbool waitEvent(FXRawEvent& event, FXTime timeout, FXGuiLock& lock) override;
    FXbool eventsPending() override;
    FXbool nextExpose(FXRawEvent& event) override;
    void wake() override;
    void beep() override;
    // Through the keyboard's current layout; without a keyboard the character stands for itself.
    FXuint keysymForChar(FXuint character) override;
};
