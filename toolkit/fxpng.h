// PNG pictures to and from 8-bit RGBA pixels (4 bytes a pixel: red, green, blue, alpha; rows top to
// bottom without gaps), read from and written to a toolkit stream through libpng.
//
// PNG data is untrusted: the stream it is read from has an end (a memory stream over bytes of a
// known length, or a file), a picture whose width x height x 4 bytes overflow or exceed
// fxpngmaxbytes is refused before anything is allocated, and libpng's own limits on the size, on
// ancillary chunks and on chunk memory are set. A PNG that cannot be decoded gives FALSE with the
// buffer null; libpng prints its own message on the error stream.
#pragma once

#include "toolkit/fxdefs.h"

#include <cstddef>

class FXStream;

// The largest picture decoded: sides up to fxpngmaxside pixels and at most fxpngmaxbytes of pixels.
constexpr FXuint fxpngmaxside = 16384;
constexpr size_t fxpngmaxbytes = size_t(128) << 20;

// Decodes one PNG into a new buffer (from fxmalloc, the caller's to free) and its size. The
// transparent colour is not written: the alpha channel says what is transparent.
FXbool fxloadPNG(FXStream& store, FXuchar*& pixels, FXColor& transparent, FXint& width, FXint& height);
// Writes width x height RGBA pixels as an 8-bit RGB-with-alpha PNG, not interlaced. The transparent
// colour is not used. FALSE when the size is not positive or the stream fails.
FXbool fxsavePNG(FXStream& store, const FXuchar* pixels, FXColor transparent, FXint width, FXint height);
// The same over exactly size bytes in memory.
FXbool fxdecodePNG(const void* png, size_t size, FXuchar*& pixels, FXColor& transparent, FXint& width, FXint& height);
