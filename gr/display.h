// The display: the framebuffer in its current video mode, the drawing contexts that fit its pixel
// format, the 8-bit colour map, the console-switch signal and the beep. The toolkit opens it once and
// closes it when it ends; the other parts of the layer read its state through the accessors below.
//
// The framebuffer comes from the device the environment chooses (gr/framebuffer_device.h): the
// Linux framebuffer by default, an in-memory one with WIPER_DISPLAY=memory:WxHxD. Input (console
// keyboard, mouse, software pointer) plugs in through gr/input_hooks.h; without it the display runs
// with neither pointer nor keys, as it does on a machine without a mouse server.
#pragma once

#include "gr/image.h"
#include "gr/region.h"
#include "gr/screen_context.h"

#include <cstddef>
#include <cstdint>
#include <pthread.h>

class GrContext;

// Opens the display in the mode the framebuffer is in; the in/out integers carry a requested mode
// in (not used to change anything) and the actual width, height and colour depth out. False, with a
// message, when it cannot open, and false when it is open already.
bool GrOpenDisplay(int& width, int& height, int& depth, int unused);
// Clears the screen, unmaps the framebuffer, stops the input devices and restores the console.
// Nothing when the display is not open; the display may be opened again afterwards.
void GrCloseDisplay();
bool GrDisplayOpen();

void GrBeep();
void GrHalt();
bool GrAlwaysFalse1();
bool GrAlwaysFalse2();

// The process-controlled console-switch signal (SIGUSR2): it only answers the kernel and records
// what happened; the GUI thread repaints when it next looks for events.
void GrVtSwitchHandler(int signal_number);

int GrScreenWidth();
int GrScreenHeight();
int GrColorDepth();
int GrBytesPerPixel();
std::size_t GrLineLength();
uint8_t* GrFramebufferBase();
GrFramebuffer& GrScreenFramebuffer();
// The context on the whole screen.
GrContext* GrScreenContext();
// A new screen context over `clip` (screen coordinates) with its origin at (x, y); the caller
// deletes it.
GrContext* GrCreateScreenContext(const GrRegion& clip, int x, int y);
GrScreenContextFactory GrScreenFactory();
GrImageContextFactory GrImageFactory();
// False while another virtual console is shown: nothing is drawn or exposed then.
bool GrDisplayActive();
pthread_t GrGuiThread();

// Writes the screen as PNG to the path in WIPER_SCREENSHOT; false when the variable is not set or
// the file cannot be written.
bool GrScreenshot();
// The same picture written to the path given.
bool GrScreenshotTo(const char* path);
// The screen as packed RGB bytes, rows top down (width x height x 3).
bool GrReadScreen(uint8_t* rgb);
