#include "tests/toolkit/tk_input.h"

#include "gr/window.h"

namespace {

TkInjectingDisplay* current = nullptr;

} // namespace

TkInjectingDisplay* tk_input() {
    return current;
}

void tk_set_input(TkInjectingDisplay* input) {
    current = input;
}

FXbool TkInjectingDisplay::waitEvent(FXRawEvent& event, FXTime timeout, FXGuiLock& lock) {
    if (queue_.empty()) return below_.waitEvent(event, timeout, lock);
    event = queue_.front();
    queue_.pop_front();
    // Motion names the window under the pointer as it is when the event is taken, as the
    // display's own does.
    if (event.type == RAW_MOTION && !event.window) event.window = GrWindowAtPoint(event.rootX, event.rootY, false);
    return TRUE;
}

void TkInjectingDisplay::inject(FXApp& app, std::initializer_list<FXRawEvent> events) {
    queue_.insert(queue_.end(), events);
    FXRawEvent event;
    while (!queue_.empty()) {
        if (app.getNextEvent(event, FALSE)) app.dispatchEvent(event);
    }
}
