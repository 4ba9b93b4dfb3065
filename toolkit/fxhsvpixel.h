// The opaque pixel for a hue (degrees), saturation and value, as the colour wheel and colour bar
// paint their gradients: each channel the truncated channel x 255.
#pragma once

#include "toolkit/fxutils.h"

inline FXColor fxhsvpixel(FXfloat h, FXfloat s, FXfloat v) {
    FXfloat r = 0, g = 0, b = 0;
    fxhsv_to_rgb(r, g, b, h, s, v);
    return FXColor(FXuint(r * 255.0f)) | (FXColor(FXuint(g * 255.0f)) << 8) | (FXColor(FXuint(b * 255.0f)) << 16) |
           0xFF000000u;
}
