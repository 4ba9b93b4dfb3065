// `tk-driver run` keeps its own time: the loop's clock only moves when the loop would wait for a
// timer, and then at once by the whole wait. Timers, repeats, delays and double clicks in a script
// therefore come out the same on an idle machine, a loaded one and under a sanitizer; `process MS`
// means MS milliseconds of the script's time, not of the wall clock.
#pragma once

#include "tests/toolkit/fake_display.h"
#include "tests/toolkit/tk_display_layer.h"

// The display the driver runs on (the graphics layer's), with every timed wait turned into a step
// of the clock. A wait without a limit still blocks on the real display.
class TkTimeDisplay : public TkDisplayLayer {
public:
    TkTimeDisplay(FXDisplayPort& below, FakeClock& clock) : TkDisplayLayer(below), clock_(clock) {}

    FXbool waitEvent(FXRawEvent& event, FXTime timeout, FXGuiLock& lock) override {
        if (timeout < 0) return below_.waitEvent(event, timeout, lock);
        if (below_.waitEvent(event, 0, lock)) return TRUE;
        clock_.advance(timeout);
        return FALSE;
    }

private:
    FakeClock& clock_;
};
