// Typed input thrown away: once a question closes without its answer because its subject has gone,
// the keys and clicks the user meant for it must not act on whatever shows next. They are the key
// and button events the display holds when the GUI thread next looks for input, and the repeats and
// the release of every key down then; exposures and pointer moves still go where they belong.
#pragma once

#include "toolkit/FXEventSource.h"
#include "toolkit/fxdefs.h"

class FXApp;
class FXGuiLock;

// Asks for what the user typed so far to go nowhere. Any thread.
void fxdiscardtypedinput(FXApp* app);

// The event loop's side, on the GUI thread. Waits for the display's next event as its waitEvent
// does, but once a discard was asked for, key and button events go nowhere until a look finds
// nothing left that was typed (exposures and pointer moves still come, the update pass running
// between them).
FXbool fxwaitkeptevent(FXApp& app, FXDisplayPort& display, FXGuiLock& lock, FXRawEvent& event, FXTime timeout);
// Dispatch asks: TRUE for a repeat or the release of a key that was down when input was thrown
// away (that event goes nowhere); keeps count of the keys down.
FXbool fxkeyheldover(const FXApp& app, const FXRawEvent& raw);
