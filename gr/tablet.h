// The pointing device that reports where it points (a tablet, a touch screen, QEMU's usb-tablet),
// as the kernel's event devices show it.
//
// The kernel's mouse device, which gpm reads, turns such a device's positions into moves reckoned
// from the last position it saw; a reader that opens it afresh starts at its centre. The pointer
// starts at the screen's centre too, so the two agree, but the device itself still points where
// it was left (the user's pointer in a viewer stays where it is). Sending the device's last
// position through the input layer once more moves both to it, through the ordinary path.
#pragma once

#include <cstdint>

// The first event device under `input_dir` that reports positions on both axes with a button or a
// touch, and is no touchpad (those the mouse device moves relatively); its last position is
// written back to it as two reports (one step beside it, then it: the input layer passes on only
// a change), so that the mouse device's readers are told. Nothing is sent while the device is at
// the very start of both axes (where it is before it ever reported). True when sent.
bool GrResendTabletPosition(const char* input_dir = "/dev/input");

// One axis of such a device, as the kernel gives it.
struct GrTabletAxis {
    int32_t value = 0, minimum = 0, maximum = 0, fuzz = 0;
};
// The value beside the axis's own that the first report carries: far enough that the input
// layer's smoothing of small changes (its fuzz) passes both reports on as they are, inside the
// axis's range.
int32_t GrTabletStepAside(const GrTabletAxis& axis);
