// A reader of BDF bitmap fonts (as pcf2bdf writes them from the X fonts Debian packages): the
// font's ascent and descent and each encoded glyph's box, advance and pixels.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct BdfGlyph {
    int width = 0, height = 0, xoff = 0, yoff = 0, advance = 0;
    std::vector<uint8_t> pixels; // width x height, 0 or 1, rows top down
};

struct BdfFont {
    int ascent = 0, descent = 0;
    std::map<uint32_t, BdfGlyph> glyphs; // by code point
};

// False when the file cannot be read or a glyph's bitmap is malformed.
inline bool read_bdf(const std::string& path, BdfFont& font) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    long encoding = -1;
    BdfGlyph glyph;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "FONT_ASCENT") {
            words >> font.ascent;
        } else if (key == "FONT_DESCENT") {
            words >> font.descent;
        } else if (key == "STARTCHAR") {
            glyph = BdfGlyph{};
            encoding = -1;
        } else if (key == "ENCODING") {
            words >> encoding;
        } else if (key == "DWIDTH") {
            words >> glyph.advance;
        } else if (key == "BBX") {
            words >> glyph.width >> glyph.height >> glyph.xoff >> glyph.yoff;
        } else if (key == "BITMAP") {
            if (glyph.width < 0 || glyph.height < 0 || glyph.width > 255 || glyph.height > 255) return false;
            glyph.pixels.assign(std::size_t(glyph.width) * glyph.height, 0);
            for (int y = 0; y < glyph.height; ++y) {
                if (!std::getline(in, line)) return false;
                // Rows are hex bytes, the leftmost pixel in the top bit.
                for (int x = 0; x < glyph.width; ++x) {
                    std::size_t digit = std::size_t(x / 4);
                    if (digit >= line.size()) return false;
                    int v = std::stoi(line.substr(digit, 1), nullptr, 16);
                    glyph.pixels[std::size_t(y) * glyph.width + x] = uint8_t(v >> (3 - x % 4) & 1);
                }
            }
        } else if (key == "ENDCHAR") {
            if (encoding >= 0) font.glyphs[uint32_t(encoding)] = glyph;
        }
    }
    return true;
}
