// Bitmaps and images at every depth: opaque and stippled bitmaps, copies, masks, reads, blends of
// RGBA images, and the raw transfers with rectangles reaching past the surface or the image.
#include "tests/gr/canvas.h"

#include <random>

namespace {

class Images : public ::testing::TestWithParam<int> {
protected:
    int depth() const { return GetParam(); }
    uint32_t rt(uint32_t color) const { return expected_round_trip(depth(), color); }
    // An image in the canvas format filled with a pattern of distinct colours.
    void pattern(GrImage& image, int w, int h) const {
        GrSetImageFormat(depth());
        image.create(w, h, GrImageNearest);
        std::vector<uint8_t> rgba(std::size_t(w) * h * 4);
        for (int k = 0; k < w * h; ++k) {
            rgba[4 * k] = uint8_t(40 + 13 * k);
            rgba[4 * k + 1] = uint8_t(255 - 7 * k);
            rgba[4 * k + 2] = uint8_t(90 * (k % 3));
            rgba[4 * k + 3] = 255;
        }
        image.setPixels(rgba.data(), 4);
    }
    std::vector<uint32_t> words_of(GrImage& image) const {
        std::vector<uint8_t> bytes(std::size_t(image.width) * image.height * 4);
        image.getPixels(bytes.data(), 4);
        std::vector<uint32_t> out(bytes.size() / 4);
        for (std::size_t k = 0; k < out.size(); ++k)
            out[k] = get_le32(&bytes[4 * k]) & 0xFFFFFF;
        return out;
    }
};

TEST_P(Images, OpaqueAndStippledBitmaps) {
    GrBitmap bitmap;
    bitmap.create(10, 2);
    const uint8_t bits[4] = {0x81, 0x02, 0x00, 0x00}; // row 0: pixels 0, 7, 9; row 1 empty
    bitmap.setBits(bits);
    Canvas canvas(depth(), 16, 4);
    canvas.c->setForeground(0xFF0000);
    canvas.c->setBackground(0x00FF00);
    canvas.c->drawBitmap(3, 1, bitmap);
    auto w = canvas.words();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) {
            uint32_t expected = 0;
            if (x >= 3 && x < 13 && y >= 1 && y < 3) {
                int u = x - 3;
                bool bit = y == 1 && (u == 0 || u == 7 || u == 9);
                expected = rt(bit ? 0xFF0000 : 0x00FF00);
            }
            EXPECT_EQ(w[y * 16 + x], expected) << x << "," << y;
        }
    // An empty bitmap stippled changes nothing; set bits go through the stipple rule.
    Canvas stippled(depth(), 16, 4);
    GrBitmap none;
    none.create(10, 2);
    stippled.c->setForeground(0xFFFFFF);
    stippled.c->drawBitmapStippled(0, 0, none);
    for (uint32_t v : stippled.words())
        EXPECT_EQ(v, 0u);
    stippled.c->setFunction(0);
    stippled.c->drawBitmapStippled(3, 1, bitmap);
    auto s = stippled.words();
    EXPECT_NE(s[1 * 16 + 3], 0u);
    EXPECT_EQ(s[1 * 16 + 4], 0u);
    EXPECT_NE(s[1 * 16 + 12], 0u);
    // Clipped and at negative positions.
    Canvas clipped(depth(), 4, 4);
    clipped.c->setForeground(0xFFFFFF);
    clipped.c->drawBitmap(-7, 0, bitmap);
    EXPECT_EQ(clipped.word(0, 0), rt(0xFFFFFF));
    EXPECT_EQ(clipped.word(2, 0), rt(0xFFFFFF));
    EXPECT_EQ(clipped.word(1, 0), 0xFFFFFFu & rt(0xFFFFFFFF)); // background all ones
}

TEST_P(Images, CopyAndReadBack) {
    GrImage source;
    pattern(source, 6, 5);
    auto src = words_of(source);
    Canvas canvas(depth(), 12, 10);
    canvas.c->setOrigin(1, 1);
    canvas.c->setClipRegion(GrRegion(GrRect{0, 0, 5, 20}));
    // Rectangle (2,2)-(9,9) from image position (1,1): past the image on the right and bottom.
    canvas.c->drawImage({2, 2, 9, 9}, source, 1, 1);
    auto w = canvas.words();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            int cx = x - 1, cy = y - 1; // context coordinates
            int ix = 1 + cx - 2, iy = 1 + cy - 2;
            bool inside = cx >= 2 && cx < 9 && cy >= 2 && cy < 9 && cx < 5 && ix < 6 && iy < 5;
            EXPECT_EQ(w[y * 12 + x], inside ? src[iy * 6 + ix] : 0u) << x << "," << y;
        }
    // Reading back: only the pixels inside the clip change in the image.
    GrImage back;
    GrSetImageFormat(depth());
    back.create(6, 5, 0);
    canvas.c->readImage({2, 2, 9, 9}, back, 1, 1);
    auto b = words_of(back);
    for (int iy = 0; iy < 5; ++iy)
        for (int ix = 0; ix < 6; ++ix) {
            bool copied = ix >= 1 && iy >= 1 && ix - 1 + 2 < 5;
            EXPECT_EQ(b[iy * 6 + ix], copied ? src[iy * 6 + ix] : 0u) << ix << "," << iy;
        }
}

TEST_P(Images, MaskedCopies) {
    GrImage source;
    pattern(source, 8, 3);
    auto src = words_of(source);
    GrBitmap mask;
    mask.create(8, 3);
    const uint8_t bits[3] = {0x0F, 0xF0, 0x81};
    mask.setBits(bits);
    Canvas canvas(depth(), 10, 5);
    canvas.c->drawImageMasked({1, 1, 9, 4}, source, mask, 0, 0);
    auto w = canvas.words();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(w[(y + 1) * 10 + x + 1], (bits[y] >> x & 1) ? src[y * 8 + x] : 0u) << x << "," << y;
    // A mask of another size draws nothing.
    GrBitmap other;
    other.create(8, 2);
    Canvas none(depth(), 10, 5);
    none.c->drawImageMasked({0, 0, 8, 3}, source, other, 0, 0);
    for (uint32_t v : none.words())
        EXPECT_EQ(v, 0u);
    // The raw form, with the rectangle past the right edge of the surface.
    Canvas raw(depth(), 6, 5);
    raw.c->setClipRegion(GrRegion(GrRect{0, 0, 1, 1})); // ignored by raw transfers
    raw.c->putMaskedImage({2, 0, 20, 3}, source, mask, 0, 0);
    auto r = raw.words();
    for (int y = 0; y < 3; ++y)
        for (int x = 2; x < 6; ++x)
            EXPECT_EQ(r[y * 6 + x], (bits[y] >> (x - 2) & 1) ? src[y * 8 + x - 2] : 0u) << x << "," << y;
}

TEST_P(Images, RawTransfersStayInsideSurfaceAndImage) {
    GrImage source;
    pattern(source, 4, 4);
    auto src = words_of(source);
    struct Case {
        GrRect rect;
        int sx, sy;
    } cases[] = {{{-3, -3, 10, 10}, 0, 0}, {{5, 5, 100, 100}, 0, 0}, {{0, 0, 8, 8}, 2, 3},
                 {{1, 1, 3, 3}, -1, -1},   {{0, 0, 8, 8}, 4, 0},     {{0, 0, 8, 8}, 100, 100}};
    for (const Case& c : cases) {
        Canvas canvas(depth(), 8, 8);
        canvas.c->setOrigin(3, 3); // ignored
        canvas.c->putImage(c.rect, source, c.sx, c.sy);
        // Expected: each surface pixel takes the image pixel it corresponds to, where both exist.
        auto w = canvas.words();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                int ix = c.sx + x - c.rect.x0, iy = c.sy + y - c.rect.y0;
                bool in = x >= c.rect.x0 && x < c.rect.x1 && y >= c.rect.y0 && y < c.rect.y1 && ix >= 0 &&
                          ix < 4 && iy >= 0 && iy < 4;
                EXPECT_EQ(w[y * 8 + x], in ? src[iy * 4 + ix] : 0u) << x << "," << y;
            }
        GrImage saved;
        GrSetImageFormat(depth());
        saved.create(4, 4, 0);
        canvas.c->getImage(c.rect, saved, c.sx, c.sy);
        auto s = words_of(saved);
        for (int k = 0; k < 16; ++k)
            EXPECT_TRUE(s[k] == 0 || s[k] == src[k]);
    }
}

TEST_P(Images, AlphaImagesBlend) {
    GrSetImageFormat(depth());
    GrImage image;
    image.create(4, 1, GrImageAlpha | GrImageNearest);
    const uint8_t rgba[16] = {255, 255, 255, 0, 255, 255, 255, 128, 255, 255, 255, 255, 0, 0, 255, 64};
    image.setPixels(rgba, 4);
    Canvas canvas(depth(), 4, 2);
    canvas.c->setBackground(0x00FF00);
    canvas.c->drawImage({0, 0, 4, 1}, image, 0, 0);
    EXPECT_EQ(canvas.word(0, 0), 0u);                             // alpha 0: left alone
    EXPECT_EQ(canvas.word(1, 0), rt(GrColorWord(127, 127, 127))); // premultiplied white over black
    EXPECT_EQ(canvas.word(2, 0), rt(GrColorWord(254, 254, 254))); // stored premultiplied by 255 / 256
    EXPECT_EQ(canvas.word(3, 0), rt(GrColorWord(0, 0, 63)));
    // Opaque option: over the background colour, and alpha 0 writes the background.
    image.setOptions(GrImageOpaque | GrImageNearest);
    canvas.c->drawImage({0, 1, 4, 2}, image, 0, 0);
    EXPECT_EQ(canvas.word(0, 1), rt(0x00FF00));
    EXPECT_EQ(canvas.word(1, 1), rt(GrColorWord(127, 127 + 255 * 127 / 256, 127)));
    // Raw blend past the surface edge.
    Canvas raw(depth(), 3, 1);
    raw.c->putBlendedImage({1, 0, 9, 1}, image, 1, 0, {1, 0, 0, 0});
    EXPECT_EQ(raw.word(0, 0), 0u);
    EXPECT_EQ(raw.word(2, 0), rt(GrColorWord(254, 254, 254)));
}

TEST_P(Images, BlendingAnImageWithoutRGBAStorageDrawsNothing) {
    GrImage source;
    pattern(source, 4, 4);
    Canvas canvas(depth(), 4, 4);
    canvas.c->blendPixels({0, 0, 4, 4}, &source, 0, 0, {1, 0, 1, 255});
    canvas.c->putBlendedImage({0, 0, 4, 4}, source, 0, 0, {1, 0, 1, 255});
    for (uint32_t v : canvas.words())
        EXPECT_EQ(v, 0u);
    // No image and no constant alpha: nothing to blend with.
    canvas.c->setForeground(0xFFFFFF);
    canvas.c->blendPixels({0, 0, 4, 4}, nullptr, 0, 0, {1, 0, 0, 0});
    for (uint32_t v : canvas.words())
        EXPECT_EQ(v, 0u);
}

TEST_P(Images, TextWithoutAFontDrawsNothing) {
    Canvas canvas(depth(), 8, 8);
    const uint16_t text[] = {'A', 'B'};
    canvas.c->drawText16(0, 7, text, 2, nullptr, false);
    canvas.c->drawText8(0, 7, reinterpret_cast<const uint8_t*>("AB"), 2, nullptr, false);
    for (uint32_t v : canvas.words())
        EXPECT_EQ(v, 0u);
}

INSTANTIATE_TEST_SUITE_P(Depths, Images, ::testing::ValuesIn(AllDepths), depth_name);

} // namespace
