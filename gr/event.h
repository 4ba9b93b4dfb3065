// The event record of the graphics layer: what the event wait hands the toolkit (exposures, pointer
// and key events) and what the window functions pass to the event callback as they change windows.
#pragma once

#include <cstdint>

class GrWindow;

enum GrEventCode : int32_t {
    GrEventMotion = 1,
    GrEventLeftPress = 2,
    GrEventLeftRelease = 4,
    GrEventRightPress = 8,
    GrEventRightRelease = 16,
    GrEventMiddlePress = 32,
    GrEventMiddleRelease = 64,
    GrEventKeyPress = 256,
    GrEventKeyRelease = 257,
    GrEventCreated = 258,
    GrEventDestroyed = 259,
    GrEventConfigured = 260,
    GrEventMapped = 261,
    GrEventUnmapped = 262,
    GrEventExpose = 263,
};

struct GrEvent {
    int32_t code = 0;
    // The window concerned; for pointer events the one under the pointer (the root when none); none
    // for key events.
    GrWindow* window = nullptr;
    // Absolute for created and configured; relative to the window's corner for an exposure.
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t x = 0, y = 0; // pointer position, screen coordinates
    int32_t keysym = 0;
    int32_t textCount = 0;
    int32_t text1 = 0, text2 = 0;
    int32_t repeat = 0;
    int32_t state = 0; // modifier bits; for pointer events the keyboard's, 0 without a keyboard
    int32_t buttons = 0;
};

// Receives the window events (created, destroyed, configured, mapped, unmapped, and the exposures of
// shadow composition) inside the window call that caused them.
using GrEventCallback = void (*)(GrEvent* event);
