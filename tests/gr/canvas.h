// A test canvas: an image of a given depth and its image drawing context, with the expected colour
// rounding of each depth computed from the format's own formulas.
#pragma once

#include "gr/image.h"
#include "gr/image_context.h"
#include "gr/pixel_format.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

struct Canvas {
    GrImage image;
    std::unique_ptr<GrContextI> c;
    int bits;

    Canvas(int depth, int w, int h, uint32_t options = 0) : bits(depth) {
        GrSetImageFormat(depth);
        image.create(w, h, options);
        c.reset(image.createContext());
    }
    // Fills the image with random colours through a nearest-colour import.
    void randomFill(unsigned seed) {
        std::vector<uint8_t> rgba(std::size_t(image.width) * image.height * 4);
        std::mt19937 rng(seed);
        for (auto& b : rgba)
            b = uint8_t(rng());
        c->importRGBA(rgba.data(), 4);
        last_fill = rgba;
    }
    std::vector<uint8_t> last_fill;

    int width() const { return image.width; }
    int height() const { return image.height; }
    int bpp() const { return image.bytesPerPixel(); }
    // The stored pixel, straight from the buffer (little-endian).
    uint32_t raw(int x, int y) const {
        const uint8_t* p = image.pixels + (std::size_t(y) * image.width + x) * bpp();
        uint32_t v = 0;
        for (int i = bpp() - 1; i >= 0; --i)
            v = v << 8 | p[i];
        return v;
    }
    // The colour word of a pixel, read without the clip or origin of the context.
    uint32_t word(int x, int y) const { return words()[std::size_t(y) * image.width + x]; }
    std::vector<uint32_t> words() const {
        std::vector<uint8_t> bytes(std::size_t(image.width) * image.height * 4);
        c->exportPixels(bytes.data(), 4);
        std::vector<uint32_t> out(std::size_t(image.width) * image.height);
        for (std::size_t k = 0; k < out.size(); ++k)
            out[k] = bytes[4 * k] | bytes[4 * k + 1] << 8 | uint32_t(bytes[4 * k + 2]) << 16;
        return out;
    }
};

// The colour word a colour reads back as at each depth, computed from the formats' rules.
inline uint32_t expected_round_trip(int depth, uint32_t color) {
    int r = GrRed(color), g = GrGreen(color), b = GrBlue(color);
    switch (depth) {
    case 16:
        return GrColorWord(r & ~7, g & ~3, b & ~7);
    case 15:
        return GrColorWord(r & ~7, g & ~7, b & ~7);
    case 8:
        return GrColorWord((r + 25) / 51 * 51, (g + 25) / 51 * 51, (b + 25) / 51 * 51);
    case 4: {
        // Nearest VGA colour to the lower corner of the colour's 3-bit cell.
        static const int pal[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                       {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                       {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                       {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
        int sr = r >> 5 << 5, sg = g >> 5 << 5, sb = b >> 5 << 5, best = 0, dist = 1 << 30;
        for (int i = 0; i < 16; ++i) {
            int d = (sr - pal[i][0]) * (sr - pal[i][0]) + (sg - pal[i][1]) * (sg - pal[i][1]) +
                    (sb - pal[i][2]) * (sb - pal[i][2]);
            if (d < dist) best = i, dist = d;
        }
        return GrColorWord(pal[best][0], pal[best][1], pal[best][2]);
    }
    default:
        return color & 0xFFFFFF;
    }
}

inline const int AllDepths[] = {4, 8, 15, 16, 24, 32};

inline std::string depth_name(const ::testing::TestParamInfo<int>& info) {
    return "depth" + std::to_string(info.param);
}
