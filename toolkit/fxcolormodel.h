// The colour selector's scales between its controls and its model (channels 0..1, hue in
// degrees). Bytes become channels by 1/255 in single precision; channels become bytes by
// truncating channel x 255, after a margin far below what a field shows (one decimal) so that a
// byte turned into a channel and back, or through hue, saturation and value and back, is the same
// byte again despite single-precision rounding.
#pragma once

#include "toolkit/fxdefs.h"

#include <cmath>

// 1/255 rounded to single precision: byte to channel.
constexpr FXfloat FXCHANNEL_PER_BYTE = 0.003921568859f;
// 1/255 as the alpha field reads it.
constexpr FXdouble FXALPHA_PER_FIELD_UNIT = 0.003921568627;
// What single-precision rounding may take from channel x 255 (the conversions lose at most a few
// units in the last place); far below the 0.05 a one-decimal field can show.
constexpr FXdouble FXCHANNEL_BYTE_MARGIN = 1.0 / 4096.0;

// A channel's byte: the integer part of channel x 255 (after the margin), kept to 8 bits as the
// colour word keeps it.
inline FXuint fxchannelbyte(FXdouble channel) {
    const FXdouble v = channel * 255.0 + FXCHANNEL_BYTE_MARGIN;
    if (!(v >= 0.0)) return 0; // negative or NaN
    if (v >= 4294967296.0) return 0xff;
    return FXuint(v) & 0xff;
}

// A byte-scaled position (0..255) of a channel, truncated like the byte, for sliders.
inline FXint fxchannelstep(FXdouble channel, FXdouble scale) {
    const FXdouble v = channel * scale + FXCHANNEL_BYTE_MARGIN;
    if (!(v > -2147483648.0)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    return FXint(v);
}

inline FXColor fxchannelscolor(const FXfloat rgba[4]) {
    return FXRGBA(fxchannelbyte(rgba[0]), fxchannelbyte(rgba[1]), fxchannelbyte(rgba[2]), fxchannelbyte(rgba[3]));
}

inline void fxcolorchannels(FXfloat rgba[4], FXColor clr) {
    rgba[0] = FXfloat(FXREDVAL(clr) * FXdouble(FXCHANNEL_PER_BYTE));
    rgba[1] = FXfloat(FXGREENVAL(clr) * FXdouble(FXCHANNEL_PER_BYTE));
    rgba[2] = FXfloat(FXBLUEVAL(clr) * FXdouble(FXCHANNEL_PER_BYTE));
    rgba[3] = FXfloat(FXALPHAVAL(clr) * FXdouble(FXCHANNEL_PER_BYTE));
}

// A number typed into a field, held to 0..top; a value that is no number (NaN) gives `keep`.
inline FXdouble fxclampfield(FXdouble number, FXdouble top, FXdouble keep) {
    if (std::isnan(number)) return keep;
    return number < 0.0 ? 0.0 : number > top ? top : number;
}

// A level read from outside (a stream), held to 0..top; NaN becomes 0.
inline FXfloat fxclamplevel(FXfloat v, FXfloat top) {
    return v > 0.0f ? (v < top ? v : top) : 0.0f;
}
