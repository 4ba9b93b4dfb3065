// Highlight and shadow colours of the 3-D borders, and RGB/HSV conversion for the colour dialog.
#include "toolkit/fxutils.h"

#include <algorithm>

namespace {

FXuint hilite(FXuint c) {
    c = std::max<FXuint>(c, 31);
    return c >= 193 ? 255 : c * 133 / 100;
}

FXuint shadow(FXuint c) {
    return c * 66 / 100;
}

} // namespace

FXColor makeHiliteColor(FXColor color) {
    return FXRGB(hilite(FXREDVAL(color)), hilite(FXGREENVAL(color)), hilite(FXBLUEVAL(color)));
}

FXColor makeShadowColor(FXColor color) {
    return FXRGB(shadow(FXREDVAL(color)), shadow(FXGREENVAL(color)), shadow(FXBLUEVAL(color)));
}

void fxrgb_to_hsv(FXfloat& h, FXfloat& s, FXfloat& v, FXfloat r, FXfloat g, FXfloat b) {
    FXfloat max = std::max({r, g, b});
    FXfloat min = std::min({r, g, b});
    v = max;
    s = max != 0.0f ? (max - min) / max : 0.0f;
    if (s == 0.0f) {
        h = 0.0f;
        return;
    }
    FXfloat delta = max - min;
    if (r == max)
        h = (g - b) / delta;
    else if (g == max)
        h = 2.0f + (b - r) / delta;
    else
        h = 4.0f + (r - g) / delta;
    h *= 60.0f;
    if (h < 0.0f) h += 360.0f;
}

void fxhsv_to_rgb(FXfloat& r, FXfloat& g, FXfloat& b, FXfloat h, FXfloat s, FXfloat v) {
    if (s == 0.0f) {
        r = g = b = v;
        return;
    }
    if (h == 360.0f) h = 0.0f;
    h /= 60.0f;
    // A NaN or enormous hue has no sector; converting it to an integer would be undefined.
    if (!(h > -1e9f && h < 1e9f)) return;
    FXint i = FXint(h);
    FXfloat f = h - FXfloat(i);
    FXfloat p = v * (1.0f - s);
    FXfloat q = v * (1.0f - s * f);
    FXfloat t = v * (1.0f - s * (1.0f - f));
    if (i < 0 || i > 5) return;
    // The channels of each sixth of the hue circle.
    const FXfloat* const sectors[6][3] = {{&v, &t, &p}, {&q, &v, &p}, {&p, &v, &t},
                                          {&p, &q, &v}, {&t, &p, &v}, {&v, &p, &q}};
    r = *sectors[i][0];
    g = *sectors[i][1];
    b = *sectors[i][2];
}
