// Running a piece of user interface for another thread: a worker that must ask the user something
// (a message box, the volume lock question) hands the question to the GUI thread, which runs it in
// its own loop, and waits for the answer without holding the GUI lock.
#pragma once

#include "toolkit/fxdefs.h"

#include <functional>

class FXQuorvelApp;
class FXWindow;

// Runs the call on the application's GUI thread and answers what it answered. On the GUI thread it
// runs at once; from another thread the GUI thread's loop runs it (that loop must be running). The
// call gets the window back, or null when the window was destroyed before the GUI thread came to
// it.
FXint runOnGuiThread(FXQuorvelApp* app, FXWindow* window, const std::function<FXint(FXWindow*)>& call);
