// Running an application's loop until it is idle, with one whole GUI-update pass (which lays out
// and maps what was made and updates what changed).
#pragma once

#include "toolkit/FXApp.h"

inline void run_until_idle(FXApp& app) {
    app.refresh();
    FXRawEvent event;
    for (;;) {
        if (app.getNextEvent(event, FALSE))
            app.dispatchEvent(event);
        else if (!app.peekEvent() && !app.hasChores() && !app.getRefresher())
            break;
    }
}
