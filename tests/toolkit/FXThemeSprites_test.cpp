// The theme's compiled-in sprites and the desktop logo, read back with libpng and checked against
// the sprite table: size, pixel format, options and frames.
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "toolkit/FXThemeSpriteTable.h"

namespace {

// Compares each entry of the sprite table, and its embedded PNG, with a list of expectations
// written out here, row i against sprite i. decode unpacks a picture to RGBA bytes and keeps the
// pixel format it was stored in; frame cuts one frame's pixels out of those bytes, and visible
// tells whether any of them would show. The logo test reuses decode and visible on a file read
// from disk.
enum Kind { RGBA, RGB, PAL, PALT, FILE_ };

// An empty used or distinct list turns that check off. Frames left out of used may be blank: the
// 32 by 17 picture has two frames, but only frame 0 has to show something.
struct Expected {
    int width, height;
    Kind kind;
    unsigned options;
    int frames, frameWidth, frameHeight;
    std::vector<int> used;        // frames that must hold a picture
    std::vector<int> distinct;    // frames that must differ from each other (state looks)
};

// Written out from the table the theme is built to, independently of FXThemeSpriteSpecs.
const std::vector<Expected>& table() {
    // These have to come before t, whose initialiser copies them. A sprite with more frames than
    // its list, such as the 17 by 272 one with 16, has its pixels checked in the listed frames
    // only.
    static const std::vector<int> four{0, 1, 2, 3}, eight{0, 1, 2, 3, 4, 5, 6, 7};
    // The position of a row is the sprite's number, so a sprite added or moved in the theme's
    // table needs its row at the same place here.
    static const std::vector<Expected> t = {
        {11, 62, RGBA, 16, 2, 11, 31, {0, 1}, {0, 1}},
        {66, 58, RGBA, 16, 2, 66, 29, {0, 1}, {0, 1}},
        {66, 58, RGBA, 16, 2, 66, 29, {0, 1}, {0, 1}},
        {21, 168, RGBA, 16, 8, 21, 21, eight, eight},
        {21, 168, RGBA, 16, 8, 21, 21, eight, eight},
        {21, 168, RGBA, 16, 8, 21, 21, eight, eight},
        {21, 168, RGBA, 16, 8, 21, 21, eight, eight},
        {16, 128, RGBA, 24, 8, 16, 16, eight, eight},
        {16, 192, RGBA, 24, 12, 16, 16, eight, eight},
        {10, 160, PALT, 8, 16, 10, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {0, 1, 3, 4, 8, 12}},
        {17, 272, PAL, 16, 16, 17, 17, four, four},
        {17, 68, PAL, 16, 4, 17, 17, four, four},
        {17, 68, PAL, 16, 4, 17, 17, four, four},
        {15, 88, PAL, 16, 4, 15, 22, four, four},
        {22, 60, PAL, 16, 4, 22, 15, four, four},
        {8, 32, PALT, 8, 4, 8, 8, four, {0, 1, 2, 3}},
        {8, 32, PALT, 8, 4, 8, 8, four, {0, 1, 2, 3}},
        {0, 0, FILE_, 24, 1, 0, 0, {}, {}},
        {10, 12, PAL, 24, 1, 10, 12, {0}, {}},
        {9, 19, RGBA, 24, 1, 9, 19, {0}, {}},
        {18, 90, PAL, 0, 5, 18, 18, {0, 2, 4}, {0, 2, 4}},
        {4, 17, PAL, 0, 1, 4, 17, {0}, {}},
        {66, 38, RGBA, 16, 2, 66, 19, {0, 1}, {0, 1}},
        {13, 104, RGBA, 16, 8, 13, 13, eight, eight},
        {13, 104, RGBA, 16, 8, 13, 13, eight, eight},
        {13, 104, RGBA, 16, 8, 13, 13, eight, eight},
        {32, 17, PALT, 24, 2, 16, 17, {0}, {}},
        {15, 64, PAL, 16, 4, 15, 16, four, four},
        {22, 20, PALT, 8, 1, 22, 20, {0}, {}},
        {7, 7, RGBA, 24, 1, 7, 7, {0}, {}},
        {21, 55, RGB, 24, 1, 21, 55, {0}, {}},
        {21, 55, RGB, 24, 1, 21, 55, {0}, {}},
        {11, 105, RGB, 24, 5, 11, 21, {0, 1, 2, 3}, {0, 1, 2, 3}},
        {11, 105, RGBA, 24, 5, 11, 21, {0, 1, 2, 3}, {0, 1, 2, 3}},
    };
    return t;
}

struct Decoded {
    png_uint_32 width = 0, height = 0, format = 0;
    std::vector<png_byte> rgba;
    bool ok = false;
};

Decoded decode(const unsigned char* data, size_t size) {
    Decoded d;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return d;
    // The stored format is kept before the next line asks for RGBA output, because the test reads
    // the palette and alpha flags from it. PNG_IMAGE_SIZE depends on the format too, so the buffer
    // is sized after the change.
    d.width = image.width, d.height = image.height, d.format = image.format;
    image.format = PNG_FORMAT_RGBA;
    d.rgba.resize(PNG_IMAGE_SIZE(image));
    d.ok = png_image_finish_read(&image, nullptr, d.rgba.data(), 0, nullptr) != 0;
    return d;
}

std::vector<png_byte> frame(const Decoded& d, const Expected& e, int k) {
    // Frames lie side by side only when one is narrower than the picture, otherwise they are
    // stacked. Frame 1 of the 32 by 17 picture starts at x = 16; frame 3 of a 21 by 168 one starts
    // at y = 63.
    bool sideBySide = e.frameWidth < e.width;
    int x0 = sideBySide ? k * e.frameWidth : 0, y0 = sideBySide ? 0 : k * e.frameHeight;
    std::vector<png_byte> out;
    for (int y = y0; y < y0 + e.frameHeight; ++y)
        for (int x = x0; x < x0 + e.frameWidth; ++x)
            for (int c = 0; c < 4; ++c) out.push_back(d.rgba[(size_t(y) * d.width + x) * 4 + c]);
    return out;
}

bool visible(const std::vector<png_byte>& px) {
    // Starts at 3 and steps by 4 to read only the alpha bytes. A picture stored without alpha
    // decodes with alpha 255, so its frames count as visible.
    for (size_t i = 3; i < px.size(); i += 4)
        if (px[i] != 0) return true;
    return false;
}

TEST(ThemeSprites, EverySpriteMatchesTheTable) {
    ASSERT_EQ(table().size(), size_t(FXThemeSpriteCount));
    for (int i = 0; i < FXThemeSpriteCount; ++i) {
        const Expected& e = table()[i];
        const FXSpriteSpec& s = FXThemeSpriteSpecs[i];
        EXPECT_EQ(s.options, e.options) << "sprite " << i;
        EXPECT_EQ(s.frames, e.frames) << "sprite " << i;
        // These rows have no embedded data to decode, so only their options and frame count are
        // compared.
        if (e.kind == FILE_) {
            EXPECT_EQ(FXThemeSpritePNG[i].data, nullptr);
            continue;
        }
        EXPECT_EQ(s.frameWidth, e.frameWidth) << "sprite " << i;
        EXPECT_EQ(s.frameHeight, e.frameHeight) << "sprite " << i;
        // Frames tile the picture exactly.
        EXPECT_EQ(e.frameWidth < e.width ? e.frames * e.frameWidth : e.frames * e.frameHeight,
                  e.frameWidth < e.width ? e.width : e.height) << "sprite " << i;

        Decoded d = decode(FXThemeSpritePNG[i].data, FXThemeSpritePNG[i].size);
        // Has to be fatal: after a failed decode the pixel buffer may be empty, and frame would
        // index into it.
        ASSERT_TRUE(d.ok) << "sprite " << i;
        EXPECT_EQ(int(d.width), e.width) << "sprite " << i;
        EXPECT_EQ(int(d.height), e.height) << "sprite " << i;
        bool colormap = d.format & PNG_FORMAT_FLAG_COLORMAP, alpha = d.format & PNG_FORMAT_FLAG_ALPHA;
        EXPECT_EQ(colormap, e.kind == PAL || e.kind == PALT) << "sprite " << i;
        EXPECT_EQ(alpha, e.kind == RGBA || e.kind == PALT) << "sprite " << i;
        EXPECT_TRUE(d.format & PNG_FORMAT_FLAG_COLOR) << "sprite " << i;

        for (int k : e.used) EXPECT_TRUE(visible(frame(d, e, k))) << "sprite " << i << " frame " << k;
        // Compares every pair once, so a list of eight frames gives 28 comparisons.
        for (size_t a = 0; a < e.distinct.size(); ++a)
            for (size_t b = a + 1; b < e.distinct.size(); ++b)
                EXPECT_NE(frame(d, e, e.distinct[a]), frame(d, e, e.distinct[b]))
                    << "sprite " << i << " frames " << e.distinct[a] << " and " << e.distinct[b];
    }
}

TEST(ThemeSprites, TheLogoIsAPictureForTheArchive) {
    std::ifstream in(WIPER_LOGO_FILE, std::ios::binary);
    ASSERT_TRUE(in) << WIPER_LOGO_FILE;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Decoded d = decode(bytes.data(), bytes.size());
    ASSERT_TRUE(d.ok);
    EXPECT_GT(d.width, 16u);
    EXPECT_GT(d.height, 16u);
    EXPECT_TRUE(visible(d.rgba));
}

}  // namespace
