// PNG files through libpng, for the graphics driver and its tests: 8-bit RGB, rows top down.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // width x height x 3 bytes
    uint32_t word(int x, int y) const {
        const uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
        return p[0] | (p[1] << 8) | (uint32_t(p[2]) << 16);
    }
};

// False (with a message on the error stream) when the file cannot be written or read.
bool write_png(const std::string& path, const RgbImage& image);
bool read_png(const std::string& path, RgbImage& image);
