// The input of `tk-driver run`'s pointer and key lines: raw events put into the application's
// event queue in-process, in front of what the display itself has, and taken by the application's
// own loop. So they reach windows as the display's input does: through the pointer grab or the
// window under the pointer, the keyboard grab or the active window, with crossings, click counts,
// focus changes, modal refusals and the GUI update before each event.
#pragma once

#include "tests/toolkit/tk_display_layer.h"
#include "toolkit/FXApp.h"

#include <deque>

// The display the script's application runs on: the graphics layer's, with a queue of injected
// input in front of it.
class TkInjectingDisplay : public TkDisplayLayer {
public:
    explicit TkInjectingDisplay(FXDisplayPort& display) : TkDisplayLayer(display) {}

    // Injected events first.
    FXbool waitEvent(FXRawEvent& event, FXTime timeout, FXGuiLock& lock) override;
    FXbool eventsPending() override { return !queue_.empty() || below_.eventsPending(); }

    // Queues the events and runs the application's loop until each has been dispatched (the
    // timers that fall due meanwhile and the GUI update run as they would).
    void inject(FXApp& app, std::initializer_list<FXRawEvent> events);

private:
    std::deque<FXRawEvent> queue_;
};

// The one of the running script; null outside `tk-driver run`.
TkInjectingDisplay* tk_input();
void tk_set_input(TkInjectingDisplay* input);
