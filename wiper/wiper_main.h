// The wiper from start to end, for its own entry and for test programs that watch it run: the
// resources, the application, the engines, the display, the scan, the first window run modally,
// and everything torn down in the reverse order. Answers main's exit status: 0, or 2 for a command
// line it does not take (said with the usage).
#pragma once

class FXDialogBox;
class WiperApplication;

// Runs the first window; it must return once the window is hidden. None: the modal loop while the
// window is shown.
using WiperLoop = void (*)(WiperApplication& app, FXDialogBox* first);

int runWiper(int argc, char** argv, WiperLoop loop = nullptr);
