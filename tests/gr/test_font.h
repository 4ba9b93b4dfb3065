// The font file this build generated, loaded into the process's font container.
#pragma once

#include "gr/font.h"

#include <fstream>
#include <iterator>
#include <vector>

inline std::vector<uint8_t> test_font_bytes() {
    std::ifstream in(GR_FONT_FILE, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline bool load_test_font() {
    if (GrFontContainer().findFontById(1)) return true;
    std::vector<uint8_t> bytes = test_font_bytes();
    return GrFontContainer().load(bytes.data(), bytes.size());
}
