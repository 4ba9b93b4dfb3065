// The toolkit's basic types: fixed-width integers, reals and the 8-bit truth value, so that every
// toolkit class and every program built on it spells sizes the same way.
#pragma once

#include <cstdint>

using FXchar = char;
using FXuchar = unsigned char;
using FXbool = unsigned char;
using FXshort = int16_t;
using FXushort = uint16_t;
using FXint = int32_t;
using FXuint = uint32_t;
using FXlong = int64_t;
using FXulong = uint64_t;
using FXfloat = float;
using FXdouble = double;

// Truth values of FXbool. Guarded because a few C headers define them too, with the same values.
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
