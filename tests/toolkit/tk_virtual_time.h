// `tk-driver run` keeps its own time: the loop's clock only moves when the loop would wait for a
// timer, and then at once by the whole wait. Timers, repeats, delays and double clicks in a script
// therefore come out the same on an idle machine, a loaded one and under a sanitizer; `process MS`
// means MS milliseconds of the script's time, not of the wall clock.
#pragma once

#include "tests/toolkit/fake_display.h"

// The display the driver runs on (the graphics layer's), with every timed wait turned into a step
// of the clock. A wait without a limit still blocks on the real display.
class TkTimeDisplay : public FXDisplayPort {
public:
    TkTimeDisplay(FXDisplayPort& inner, FakeClock& clock) : inner_(inner), clock_(clock) {}

    FXbool open(FXuint width, FXuint height, FXuint depth) override { return inner_.open(width, height, depth); }
    void getMode(FXuint& width, FXuint& height, FXuint& depth) override { inner_.getMode(width, height, depth); }
    void close() override { inner_.close(); }
    void setEventCallback(EventCallback callback) override { inner_.setEventCallback(callback); }
    FXbool nextExpose(FXRawEvent& event) override { return inner_.nextExpose(event); }
    FXuint keysymForChar(FXuint character) override { return inner_.keysymForChar(character); }
    FXbool eventsPending() override { return inner_.eventsPending(); }
    void wake() override { inner_.wake(); }
    void beep() override { inner_.beep(); }

    FXbool waitEvent(FXRawEvent& event, FXTime timeout, FXGuiLock& lock) override {
        if (timeout < 0) return inner_.waitEvent(event, timeout, lock);
        if (inner_.waitEvent(event, 0, lock)) return TRUE;
        clock_.advance(timeout);
        return FALSE;
    }

private:
    FXDisplayPort& inner_;
    FakeClock& clock_;
};
