/*
 * Packs a colour into four 16-bit channels and unpacks it to the same bytes, reads a colour from
 * received text, and flattens a translucent colour onto white or black.
 */
#include "toolkit/fxcolorexchange.h"

#include "toolkit/fxcolornames.h"

#include <cstring>

void fxcolortoexchange(FXColor color, FXuchar block[COLOR_EXCHANGE_SIZE]) {
    const FXushort channels[4] = {FXushort(FXREDVAL(color) * 257), FXushort(FXGREENVAL(color) * 257),
                                  FXushort(FXBLUEVAL(color) * 257), FXushort(FXALPHAVAL(color) * 257)};
    std::memcpy(block, channels, COLOR_EXCHANGE_SIZE);
}

FXuchar fxchannelbyte(FXuint value) {
    // Adding 128, half of 257, rounds to the nearest byte: 32896 gives 33024 / 257 = 128. Larger
    // values are caught before the addition, so it cannot wrap.
    return FXuchar(value > 0xFFFF ? 255 : (value + 128) / 257);
}

FXbool fxcolorfromexchange(const FXuchar* block, FXuint size, FXColor& color) {
    if (!block || size != COLOR_EXCHANGE_SIZE) return FALSE;
    FXushort channels[4];
    std::memcpy(channels, block, COLOR_EXCHANGE_SIZE);
    color = FXRGBA(fxchannelbyte(channels[0]), fxchannelbyte(channels[1]), fxchannelbyte(channels[2]),
                   fxchannelbyte(channels[3]));
    return TRUE;
}

FXColor fxcolorfromtext(const FXWString& text) {
    const FXint end = text.findf(0);
    return fxcolorfromname(end < 0 ? text : FXWString(text.tempSubString(0, end)));
}

namespace {
FXuint over_white(FXuint c, FXuint a) {
    // Weights channel and white by alpha, with 127 added for rounding: c = 0 and a = 128 give (0 +
    // 32385 + 127) / 255 = 127. Over black the second term is zero and drops out.
    return (c * a + 255 * (255 - a) + 127) / 255;
}
FXuint over_black(FXuint c, FXuint a) {
    return (c * a + 127) / 255;
}
} // namespace

FXColor fxblendoverwhite(FXColor color) {
    const FXuint a = FXALPHAVAL(color);
    return FXRGBA(over_white(FXREDVAL(color), a), over_white(FXGREENVAL(color), a), over_white(FXBLUEVAL(color), a),
                  255);
}

FXColor fxblendoverblack(FXColor color) {
    const FXuint a = FXALPHAVAL(color);
    return FXRGBA(over_black(FXREDVAL(color), a), over_black(FXGREENVAL(color), a), over_black(FXBLUEVAL(color), a),
                  255);
}
