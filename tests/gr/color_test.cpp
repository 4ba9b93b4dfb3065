// Pixel formats: colour words to pixels and back at every depth, the documented pixel values, the
// 16-colour map, inversion, and import and export of RGBA pixels.
#include "tests/gr/canvas.h"

#include <random>

namespace {

class ColorRoundTrip : public ::testing::TestWithParam<int> {};

// Draws one pixel per colour and compares what reads back with the rounding computed in canvas.h.
// Seeding with the depth makes a failing colour repeatable.
TEST_P(ColorRoundTrip, EveryColourReadsBackAsTheFormatRoundsIt) {
    Canvas canvas(GetParam(), 1, 1);
    std::mt19937 rng(GetParam());
    // 0x19191A straddles a rounding step of the 8-bit cube: red 26 gives (26 + 25) / 51 = 1 and
    // reads 51, while green and blue 25 give 0. Words with a non-zero top byte must read back
    // without it.
    std::vector<uint32_t> colors = {0,        0xFFFFFF, 0xFFFFFFFF, 0x808080,
                                    0x0000FF, 0x00FF00, 0xFF0000,   0x19191A};
    for (int i = 0; i < 500; ++i)
        colors.push_back(rng());
    for (uint32_t color : colors) {
        canvas.c->setForeground(color);
        canvas.c->drawPoint(0, 0);
        EXPECT_EQ(canvas.c->readPixel(0, 0), expected_round_trip(GetParam(), color)) << std::hex << color;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ColorRoundTrip, ::testing::ValuesIn(AllDepths), depth_name);

TEST(Color, DocumentedPixels) {
    // The pixel is the value in the buffer, back the word read from it. At 16 bits 0x00FF8040 has
    // red 0x40, green 0x80 and blue 0xFF, kept as 8, 32 and 31: 8 << 11 | 32 << 5 | 31 = 0x441F.
    // At 8 bits grey 128 rounds to level 3, stored as 20 + 3 * 43 = 149 and read as 153, or 0x99.
    struct Case {
        int depth;
        uint32_t color, pixel, back;
    } cases[] = {
        {16, 0x00FF8040, 0x441F, 0x00F88040}, {16, 0xFFFFFFFF, 0xFFFF, 0x00F8FCF8},
        {15, 0xFFFFFFFF, 0x7FFF, 0x00F8F8F8}, {8, 0x00FFFFFF, 235, 0x00FFFFFF},
        {8, 0x00808080, 149, 0x00999999},     {8, 0x00000000, 20, 0},
        {32, 0x000000FF, 0x00FF0000, 0xFF},   {24, 0x00302010, 0x102030, 0x00302010},
        {4, 0x00FFFFFF, 15, 0x00FFFFFF},      {4, 0x000000AA, 4, 0x0000AA},
    };
    for (const Case& c : cases) {
        Canvas canvas(c.depth, 1, 1);
        canvas.c->setForeground(c.color);
        canvas.c->drawPoint(0, 0);
        EXPECT_EQ(canvas.raw(0, 0), c.pixel) << c.depth << " " << std::hex << c.color;
        EXPECT_EQ(canvas.c->readPixel(0, 0), c.back) << c.depth << " " << std::hex << c.color;
    }
}

TEST(Color, CubeWhiteIndexReadsWhite) {
    Canvas canvas(8, 1, 1);
    // Written straight to the buffer, since drawing white stores 235; 255 lies above that and
    // still has to read as white.
    canvas.image.pixels[0] = 255;
    EXPECT_EQ(canvas.c->readPixel(0, 0), 0x00FFFFFFu);
}

TEST(Color, SixteenColourMapEntries) {
    // The index packs three bits per channel, red lowest: 7 is full red and maps to colour 4, 448
    // = 7 << 6 is full blue and maps to 1.
    const uint8_t* table = GrBuildPalette16Table();
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[511], 15);
    EXPECT_EQ(table[7], 4);
    EXPECT_EQ(table[448], 1);
}

TEST(Color, InvertGivesTheComplement) {
    struct Case {
        int depth;
        uint32_t color, inverted;
    } cases[] = {
        {8, GrColorWord(51, 102, 153), GrColorWord(204, 153, 102)},
        {8, 0x000000, 0xFFFFFF}, // index 20 is cube black; its complement 235 is cube white
        {15, 0x000000, 0xF8F8F8},
        {16, 0xFFFFFF, 0x000000},
        {24, 0x123456, 0xEDCBA9},
        {32, 0x123456, 0xEDCBA9},
        {4, 0x0000AA, 0xFFFF55}, // red 4 becomes yellow 11
    };
    for (const Case& c : cases) {
        Canvas canvas(c.depth, 1, 1);
        canvas.c->setForeground(c.color);
        canvas.c->drawPoint(0, 0);
        // Function 0 turns the stored pixel into its complement, so the colour has to be drawn
        // before the switch. In the first row the cube levels 1, 2, 3 become 4, 3, 2.
        canvas.c->setFunction(0);
        canvas.c->drawPoint(0, 0);
        EXPECT_EQ(canvas.c->readPixel(0, 0), c.inverted) << c.depth;
    }
    Canvas canvas(15, 1, 1);
    canvas.c->setFunction(6);
    canvas.c->drawPoint(0, 0);
    EXPECT_EQ(canvas.raw(0, 0), 0xFFFFu); // bit 15 set too, and ignored when read
    EXPECT_EQ(canvas.c->readPixel(0, 0), 0xF8F8F8u);
}

TEST(Import, NearestSixteenColours) {
    Canvas canvas(4, 4, 1, GrImageNearest);
    // The match is made from the lower corner of the 3-bit cell. Grey 128 is such a corner, 42 per
    // channel from 170 and 43 from 85, so it becomes 7. Red 255 drops to 224, nearer to (170, 0,
    // 0) than to (255, 85, 85).
    const uint8_t rgba[] = {255, 0, 0, 255, 170, 0, 0, 255, 255, 255, 0, 255, 128, 128, 128, 255};
    canvas.c->importRGBA(rgba, 4);
    EXPECT_EQ(canvas.raw(0, 0), 4u);
    EXPECT_EQ(canvas.raw(1, 0), 4u);
    EXPECT_EQ(canvas.raw(2, 0), 14u);
    EXPECT_EQ(canvas.raw(3, 0), 7u);
}

TEST(Import, ExportOfA24BitPixel) {
    Canvas canvas(24, 1, 1);
    canvas.image.pixels[0] = 0x10;
    canvas.image.pixels[1] = 0x20;
    canvas.image.pixels[2] = 0x30;
    uint8_t out[4] = {9, 9, 9, 9};
    canvas.c->exportPixels(out, 4);
    // The buffer holds blue, green, red and the export gives red first. The mask leaves the value
    // of the fourth byte open.
    EXPECT_EQ(get_le32(out) & 0xFFFFFF, 0x102030u);
}

class ImportDepth : public ::testing::TestWithParam<int> {};

// Import and drawing must round alike, so the expected values come from the same function as in
// ColorRoundTrip. GrImageNearest is needed because a dithered pixel would not follow it.
TEST_P(ImportDepth, NearestImportMatchesTheConversion) {
    Canvas canvas(GetParam(), 16, 16, GrImageNearest);
    canvas.randomFill(7);
    const std::vector<uint8_t>& rgba = canvas.last_fill;
    auto words = canvas.words();
    for (int k = 0; k < 256; ++k)
        EXPECT_EQ(words[k], expected_round_trip(GetParam(),
                                                GrColorWord(rgba[4 * k], rgba[4 * k + 1], rgba[4 * k + 2])));
}

TEST_P(ImportDepth, ThreeBytePixelsImportAndExportPacked) {
    Canvas canvas(GetParam(), 3, 2, GrImageNearest);
    // Exactly 3 x 6 bytes: a read of an alpha byte after the last pixel would run past the end
    // (the sanitizer build catches it).
    std::vector<uint8_t> rgb = {255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    auto source = std::make_unique<uint8_t[]>(rgb.size());
    std::copy(rgb.begin(), rgb.end(), source.get());
    canvas.c->importRGBA(source.get(), 3);
    auto out = std::make_unique<uint8_t[]>(rgb.size());
    canvas.c->exportPixels(out.get(), 3);
    for (int k = 0; k < 6; ++k) {
        uint32_t got = GrColorWord(out[3 * k], out[3 * k + 1], out[3 * k + 2]);
        EXPECT_EQ(got,
                  expected_round_trip(GetParam(), GrColorWord(rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2])));
    }
}

TEST_P(ImportDepth, DitheredImportKeepsTheAverage) {
    if (GetParam() >= 24) GTEST_SKIP() << "24 and 32 bits never dither";
    // A flat mid grey between two levels of the format: dithering mixes levels so that the
    // average stays near the source, where nearest conversion would shift every pixel alike.
    Canvas canvas(GetParam(), 32, 32);
    // Chosen off the levels of the format: at 4 bits 120 lies between 85 and 170, at 8 bits 76
    // lies between 51 and 102, and 125 converts to 120 at 15 bits and 124 at 16.
    const int grey = GetParam() == 4 ? 120 : GetParam() == 8 ? 76 : 0x7D;
    std::vector<uint8_t> rgba(32 * 32 * 4);
    for (std::size_t k = 0; k < rgba.size(); ++k)
        rgba[k] = (k % 4 == 3) ? 255 : uint8_t(grey);
    canvas.c->importRGBA(rgba.data(), 4);
    auto words = canvas.words();
    double sum = 0;
    for (uint32_t w : words)
        sum += GrGreen(w);
    double mean = sum / double(words.size());
    double nearest = GrGreen(expected_round_trip(GetParam(), GrColorWord(grey, grey, grey)));
    // The average must miss by less than nearest conversion does, plus 0.5. At 8 bits that turns
    // 76 into 51, so the bound is 25.5.
    EXPECT_LT(std::abs(mean - grey), std::abs(nearest - grey) + 0.5) << mean;
}

INSTANTIATE_TEST_SUITE_P(Depths, ImportDepth, ::testing::ValuesIn(AllDepths), depth_name);

TEST(RGBAContext, PremultipliedImport) {
    for (int depth : AllDepths) {
        GrSetImageFormat(depth);
        GrImage with_alpha, without;
        with_alpha.create(1, 1, GrImageAlpha);
        uint8_t word_bytes[4] = {};
        without.wrap(1, 1, word_bytes, nullptr, GrImageRGBAStorage);
        const uint8_t pixel[4] = {255, 128, 0, 128};
        // With an alpha plane the colours are stored multiplied by alpha: 128 * 128 / 256 = 64, or
        // 0x40, and 255 becomes 127, or 0x7F. The wrapped image has no such plane and keeps 0x80
        // and 0xFF.
        with_alpha.setPixels(pixel, 4);
        EXPECT_EQ(with_alpha.alpha[0], 128);
        EXPECT_EQ(get_le32(with_alpha.pixels), 0x0000407Fu);
        without.setPixels(pixel, 4);
        EXPECT_EQ(get_le32(word_bytes), 0x000080FFu);
        // The wrapped bytes are a local array of this loop, so the image lets go of them before
        // both go out of scope.
        without.detach();
    }
}

TEST(RGBAContext, ForegroundKeepsItsTopByteThroughAnOpaqueBlend) {
    // An image with alpha keeps 32-bit words although the format is 16 bits, so the colour and its
    // top byte read back unrounded.
    Canvas canvas(16, 2, 1, GrImageAlpha);
    canvas.c->setForeground(0x80FF0000);
    canvas.c->blendPixels({0, 0, 1, 1}, nullptr, 0, 0, {1, 0, 1, 255});
    EXPECT_EQ(canvas.c->readPixel(0, 0), 0x80FF0000u);
}

TEST(RGBAContext, ExportWithStepThreeWritesExactlyTheBuffer) {
    Canvas canvas(32, 2, 1, GrImageAlpha);
    put_le32(canvas.image.pixels, 0xFF030201);
    put_le32(canvas.image.pixels + 4, 0xFF060504);
    auto out = std::make_unique<uint8_t[]>(6);
    canvas.c->exportPixels(out.get(), 3);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(out[k], k + 1);
}

TEST(RGBAContext, DitheredImportChangesNothing) {
    Canvas canvas(16, 2, 2, GrImageAlpha);
    // Non-zero source bytes, so that a single copied one would show against the zeros of the new
    // image.
    const uint8_t pixels[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    canvas.c->importDithered(pixels, nullptr, 4);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(canvas.image.pixels[k], 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(canvas.image.alpha[k], 0);
}

TEST(RGBAContext, EveryFactoryGivesItForRGBAImages) {
    for (int depth : AllDepths) {
        GrImage image;
        GrSetImageFormat(depth);
        image.create(2, 2, GrImageAlpha);
        std::unique_ptr<GrContextI> c(GrImageContextFactoryFor(depth)(image));
        ASSERT_NE(c, nullptr);
        c->setForeground(0x12345678);
        c->drawPoint(1, 1);
        // Pixel (1, 1) of an image two pixels wide starts at byte (1 * 2 + 1) * 4 = 12, whatever
        // the depth.
        EXPECT_EQ(get_le32(image.pixels + 12), 0x12345678u) << depth;
    }
}

} // namespace
