// Pictures as bytes for the image tests: what a memory stream saved, and RGBA pixels as a PNG.
#pragma once

#include "toolkit/FXStream.h"
#include "toolkit/fxpng.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// Everything the stream saved; the stream is closed.
inline std::string saved_bytes(FXMemoryStream& out) {
    FXuchar* data = nullptr;
    FXulong size = 0;
    out.takeBuffer(data, size);
    out.close();
    std::string bytes(reinterpret_cast<char*>(data), size);
    std::free(data);
    return bytes;
}

// w x h pixels of 4 bytes (red, green, blue, alpha) as a PNG.
inline std::string png_bytes(const std::string& rgba, FXint w, FXint h) {
    FXMemoryStream out;
    out.open(FXStreamSave);
    EXPECT_TRUE(fxsavePNG(out, reinterpret_cast<const FXuchar*>(rgba.data()), 0, w, h));
    return saved_bytes(out);
}

// Colour words as red, green, blue, alpha bytes.
inline std::string rgba_of(const std::vector<FXColor>& words) {
    std::string rgba;
    for (FXColor c : words)
        rgba += {char(FXREDVAL(c)), char(FXGREENVAL(c)), char(FXBLUEVAL(c)), char(FXALPHAVAL(c))};
    return rgba;
}
