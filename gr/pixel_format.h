// Pixel formats: how a pixel sits in memory (the surface policies GrSurface8/16/24/32) and how a
// colour word 0xAABBGGRR becomes a pixel and back (the colour policies GrColors4/8/15/16/24/RGB).
// Conversions to fewer bits truncate, except the 8-bit colour cube, which takes the nearest level;
// converting back fills the low bits with zeros.
#pragma once

#include "files/byte_order.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// ---- surfaces: pixels of N bytes, little-endian ----
//
// Fills are the bulk of what the user interface draws (every window background, every exposure), so
// they copy a block of repeated pixels over the span: memcpy's speed at every pixel size, not a byte
// at a time.

namespace gr_pixels {
// A 16- or 32-bit pixel in the byte order the surface keeps (little-endian) as a host word.
template <class Word> inline Word storedWord(uint32_t v) {
    Word w = Word(v);
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof(Word) == 2)
            w = Word((w >> 8) | (w << 8));
        else
            w = Word(__builtin_bswap32(uint32_t(w)));
    }
    return w;
}
// Repeats the `first` bytes at `pixel` over `total` bytes at p. The pattern is kept in a block of
// its own (made again only when the pixel changes, so the rows of one fill reuse it) and copied from
// there: the destination is only written, never read, as screen memory is slow to read.
inline void fillRepeated(uint8_t* p, const uint8_t* pixel, std::size_t first, std::size_t total) {
    constexpr std::size_t block = 3072; // a whole number of 2-, 3- and 4-byte pixels
    struct Pattern {
        uint8_t bytes[block];
        uint8_t pixel[4];
        std::size_t first = 0;
    };
    thread_local Pattern pattern;
    if (pattern.first != first || std::memcmp(pattern.pixel, pixel, first) != 0) {
        std::memcpy(pattern.bytes, pixel, first);
        for (std::size_t done = first; done < block;) {
            const std::size_t step = std::min(done, block - done);
            std::memcpy(pattern.bytes + done, pattern.bytes, step);
            done += step;
        }
        std::memcpy(pattern.pixel, pixel, first);
        pattern.first = first;
    }
    std::size_t at = 0;
    for (; at + block <= total; at += block)
        std::memcpy(p + at, pattern.bytes, block);
    std::memcpy(p + at, pattern.bytes, total - at);
}
} // namespace gr_pixels

struct GrSurface8 {
    static constexpr int bytes = 1;
    static uint32_t read(const uint8_t* p) { return *p; }
    static void write(uint8_t* p, uint32_t v) { *p = uint8_t(v); }
    static void fill(uint8_t* p, int n, uint32_t v) { std::memset(p, int(v & 0xFF), std::size_t(n)); }
};

struct GrSurface16 {
    static constexpr int bytes = 2;
    static uint32_t read(const uint8_t* p) { return get_le16(p); }
    static void write(uint8_t* p, uint32_t v) {
        const uint16_t w = gr_pixels::storedWord<uint16_t>(v);
        std::memcpy(p, &w, 2);
    }
    static void fill(uint8_t* p, int n, uint32_t v) {
        if (n <= 0) return;
        uint8_t pixel[2];
        write(pixel, v);
        gr_pixels::fillRepeated(p, pixel, 2, 2 * std::size_t(n));
    }
};

struct GrSurface24 {
    static constexpr int bytes = 3;
    static uint32_t read(const uint8_t* p) { return p[0] | (p[1] << 8) | (uint32_t(p[2]) << 16); }
    static void write(uint8_t* p, uint32_t v) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    }
    static void fill(uint8_t* p, int n, uint32_t v) {
        if (n <= 0) return;
        uint8_t pixel[3];
        write(pixel, v);
        gr_pixels::fillRepeated(p, pixel, 3, 3 * std::size_t(n));
    }
};

struct GrSurface32 {
    static constexpr int bytes = 4;
    static uint32_t read(const uint8_t* p) { return get_le32(p); }
    static void write(uint8_t* p, uint32_t v) {
        const uint32_t w = gr_pixels::storedWord<uint32_t>(v);
        std::memcpy(p, &w, 4);
    }
    static void fill(uint8_t* p, int n, uint32_t v) {
        if (n <= 0) return;
        uint8_t pixel[4];
        write(pixel, v);
        gr_pixels::fillRepeated(p, pixel, 4, 4 * std::size_t(n));
    }
};

// The 16-colour planar screen: one palette index a byte in images; on the screen the pixels go
// through the graphics controller (the planar context's own writers), never through these.
struct GrSurface4 : GrSurface8 {};

// ---- colour words ----

inline int GrRed(uint32_t c) {
    return int(c & 0xFF);
}
inline int GrGreen(uint32_t c) {
    return int((c >> 8) & 0xFF);
}
inline int GrBlue(uint32_t c) {
    return int((c >> 16) & 0xFF);
}
inline uint32_t GrColorWord(int r, int g, int b) {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}

// The standard 16-colour VGA palette, each entry red, green, blue and a spare byte.
extern const uint8_t GrPalette16[16][4];
// The 512-entry map from (blue >> 5) * 64 + (green >> 5) * 8 + (red >> 5) to the nearest palette
// colour (squared distance, the lower number on a tie); built on first use.
const uint8_t* GrBuildPalette16Table();

// Colour policies. quantise() takes channel values 0-255 (already clamped), returns the pixel and
// replaces the values by the levels the pixel represents, which is what error diffusion needs.

struct GrColors16 {
    static constexpr bool dithers = true;
    static uint32_t toPixel(uint32_t c) {
        return ((GrRed(c) >> 3) << 11) | ((GrGreen(c) >> 2) << 5) | (GrBlue(c) >> 3);
    }
    static uint32_t toWord(uint32_t p) {
        return GrColorWord(int((p >> 11) & 0x1F) << 3, int((p >> 5) & 0x3F) << 2, int(p & 0x1F) << 3);
    }
    static uint32_t quantise(int v[3]) {
        v[0] &= ~7;
        v[1] &= ~3;
        v[2] &= ~7;
        return toPixel(GrColorWord(v[0], v[1], v[2]));
    }
};

struct GrColors15 {
    static constexpr bool dithers = true;
    static uint32_t toPixel(uint32_t c) {
        return ((GrRed(c) >> 3) << 10) | ((GrGreen(c) >> 3) << 5) | (GrBlue(c) >> 3);
    }
    // Bit 15 (set by inverting) is not part of the colour.
    static uint32_t toWord(uint32_t p) {
        return GrColorWord(int((p >> 10) & 0x1F) << 3, int((p >> 5) & 0x1F) << 3, int(p & 0x1F) << 3);
    }
    static uint32_t quantise(int v[3]) {
        for (int i = 0; i < 3; ++i)
            v[i] &= ~7;
        return toPixel(GrColorWord(v[0], v[1], v[2]));
    }
};

// Pixels 0x00RRGGBB: bytes blue, green, red (and a 0 byte on 4-byte storage).
struct GrColors24 {
    static constexpr bool dithers = false;
    static uint32_t toPixel(uint32_t c) {
        return uint32_t(GrBlue(c)) | (uint32_t(GrGreen(c)) << 8) | (uint32_t(GrRed(c)) << 16);
    }
    static uint32_t toWord(uint32_t p) {
        return GrColorWord(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF));
    }
    static uint32_t quantise(int v[3]) { return toPixel(GrColorWord(v[0], v[1], v[2])); }
};

// The 8-bit colour cube: index 20 + 36 b + 6 g + r for levels 0-5 (colour 51 x level), 0 black and
// 255 white. Inverting an index (255 - i) gives the complementary cube colour.
struct GrColors8 {
    static constexpr bool dithers = true;
    static uint32_t toPixel(uint32_t c) {
        return 20 + 36 * ((GrBlue(c) + 25) / 51) + 6 * ((GrGreen(c) + 25) / 51) + (GrRed(c) + 25) / 51;
    }
    // Indices the cube does not use read as black.
    static uint32_t toWord(uint32_t p) {
        p &= 0xFF;
        if (p == 255) return 0xFFFFFF;
        if (p < 20 || p > 235) return 0;
        int v = int(p) - 20;
        return GrColorWord(v % 6 * 51, v / 6 % 6 * 51, v / 36 * 51);
    }
    static uint32_t quantise(int v[3]) {
        uint32_t p = toPixel(GrColorWord(v[0], v[1], v[2]));
        for (int i = 0; i < 3; ++i)
            v[i] = (v[i] + 25) / 51 * 51;
        return p;
    }
};

// The 16 VGA colours kept one per byte (images of the planar screen). Only the low four bits name
// the colour, so an inverted byte (255 - i) reads as the complementary colour 15 - i.
struct GrColors4 {
    static constexpr bool dithers = true;
    static uint32_t toPixel(uint32_t c) {
        return GrBuildPalette16Table()[(GrBlue(c) >> 5) * 64 + (GrGreen(c) >> 5) * 8 + (GrRed(c) >> 5)];
    }
    static uint32_t toWord(uint32_t p) {
        const uint8_t* e = GrPalette16[p & 15];
        return GrColorWord(e[0], e[1], e[2]);
    }
    static uint32_t quantise(int v[3]) {
        uint32_t p = toPixel(GrColorWord(v[0], v[1], v[2]));
        const uint8_t* e = GrPalette16[p];
        for (int i = 0; i < 3; ++i)
            v[i] = e[i];
        return p;
    }
};

// RGBA storage: the pixel is the colour word itself, alpha byte included.
struct GrColorsRGB {
    static constexpr bool dithers = false;
    static uint32_t toPixel(uint32_t c) { return c; }
    static uint32_t toWord(uint32_t p) { return p; }
    static uint32_t quantise(int v[3]) { return GrColorWord(v[0], v[1], v[2]); }
};
