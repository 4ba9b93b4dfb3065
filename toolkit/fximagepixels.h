// The client-side pixel work of images and icons: resampling, mirroring, quarter turns, cropping,
// the icon masks and the transparent-colour guess, on plain buffers of width x height pixels of
// `channels` bytes (3: red, green, blue; 4: red, green, blue, alpha), rows top to bottom without
// gaps. Every function trusts its sizes: the image classes check them against the image first.
#pragma once

#include "toolkit/fxdefs.h"

#include <cstddef>

// width x height x channels, checked for overflow and against the graphics layer's buffer limit;
// FALSE when such a buffer cannot be held.
FXbool fxpixelbytes(FXint width, FXint height, FXint channels, size_t& bytes);

// Area-average resampling of sw x sh pixels into dw x dh (rows first, then columns, integers only).
void fxscalepixels(FXuchar* dst, FXint dw, FXint dh, const FXuchar* src, FXint sw, FXint sh, FXint channels);
// dst (the same size) = src mirrored left-right and/or top-bottom.
void fxmirrorpixels(FXuchar* dst, const FXuchar* src, FXint w, FXint h, FXint channels, FXbool horizontal,
                    FXbool vertical);
// dst = src turned by 90 (counter-clockwise; dst is h x w), 180 or 270 degrees (clockwise).
void fxrotatepixels(FXuchar* dst, const FXuchar* src, FXint w, FXint h, FXint channels, FXint degrees);
// dst (cw x ch) = the block of src (w wide) at (x, y).
void fxcroppixels(FXuchar* dst, FXint cw, FXint ch, const FXuchar* src, FXint w, FXint x, FXint y, FXint channels);

// The icon masks: rows of (w + 7) / 8 bytes, bit 0 the leftmost pixel, both cleared first.
// Shape: with `by_alpha` a bit for every pixel whose alpha is not 0, otherwise for every pixel whose
// red, green and blue differ from the transparent colour's. Etch: every pixel whose
// red + green + blue is below 382.
size_t fxmaskbytes(FXint w, FXint h);
void fxshapemask(FXuchar* mask, const FXuchar* pixels, FXint w, FXint h, FXint channels, FXbool by_alpha,
                 FXColor transparent);
void fxetchmask(FXuchar* mask, const FXuchar* pixels, FXint w, FXint h, FXint channels);

// The colour that the most corners share (top-left, top-right, bottom-left, bottom-right; the
// earlier corner on a tie), with alpha 255.
FXColor fxguesscorners(const FXuchar* pixels, FXint w, FXint h, FXint channels);
