// Fills at every depth: the stipple rule, raster functions, clip and origin, image origin and clip,
// and blending against a reference computed here from the blend and dither rules.
#include "tests/gr/canvas.h"

#include <random>

namespace {

// The test parameter is a colour depth. Colours are stated as 0xRRGGBB and passed through rt(),
// because a shallow depth cannot hold them exactly and reads back a rounded value.
class Fill : public ::testing::TestWithParam<int> {
protected:
    int depth() const { return GetParam(); }
    uint32_t rt(uint32_t color) const { return expected_round_trip(depth(), color); }
};

TEST_P(Fill, SolidFillWritesTheForegroundInsideTheRegionOnly) {
    Canvas canvas(depth(), 20, 12);
    GrRegion region;
    region.uniteRectangle({2, 1, 9, 5});
    region.uniteRectangle({6, 4, 18, 11});
    // Rectangles are half-open, so of this one only pixel (0,0) lies on the canvas. The first two
    // overlap at columns 6-8 of row 4, which must still read as one plain fill.
    region.uniteRectangle({-5, -5, 1, 1}); // partly outside the image
    canvas.c->setForeground(0x3366CC);
    canvas.c->fillRegion(region);
    auto words = canvas.words();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(words[y * 20 + x], region.contains(x, y) ? rt(0x3366CC) : 0u) << x << "," << y;
}

// Spans of every length up to a few vector widths, from several starting columns: whole-word and
// repeated-copy fills must end exactly at the span's last pixel.
TEST_P(Fill, SpansOfEveryLengthEndExactly) {
    constexpr int w = 80;
    // Lengths go up by one to 40, then jump by 13: from column 0 that is 1 to 40, 53, 66 and 79.
    // The loop condition keeps the span within the 80 columns.
    for (int x0 = 0; x0 < 4; ++x0)
        for (int n = 1; x0 + n <= w; n += n < 40 ? 1 : 13) {
            Canvas canvas(depth(), w, 1);
            canvas.c->setForeground(0x3366CC);
            canvas.c->fillRegion(GrRegion(GrRect{x0, 0, x0 + n, 1}));
            auto words = canvas.words();
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(words[x], x >= x0 && x < x0 + n ? rt(0x3366CC) : 0u) << x0 << "+" << n << " at " << x;
        }
}

TEST_P(Fill, StippleRuleAnchoredAtItsOffset) {
    // Seeding with the depth makes a failing round repeat on the next run.
    std::mt19937 rng(depth());
    for (int round = 0; round < 8; ++round) {
        Canvas canvas(depth(), 24, 20);
        uint8_t pattern[8];
        for (auto& b : pattern)
            b = uint8_t(rng());
        const int dx = int(rng() % 21) - 10, dy = int(rng() % 21) - 10;
        // The two low bits of the round number pick the mode, so eight rounds run each pairing of
        // transparent/opaque and copy/invert twice, with a new pattern and offset each time.
        const bool transparent = round & 1;
        const bool invert = round & 2;
        // A background to see what transparent bits leave alone.
        canvas.c->setForeground(0x204060);
        canvas.c->fillRegion(GrRegion(GrRect{0, 0, 24, 20}));
        // Pixels outside the rectangle, and clear bits of a transparent stipple, are expected to
        // keep exactly these values.
        auto before = canvas.words();
        canvas.c->setForeground(0xF0E0D0);
        canvas.c->setBackground(0x10A0FF);
        canvas.c->setStipple(pattern, dx, dy, transparent);
        canvas.c->setFunction(invert ? 0 : GrFunctionCopy);
        canvas.c->fillRegion(GrRegion(GrRect{1, 2, 23, 19}));
        auto words = canvas.words();
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 24; ++x) {
                uint32_t expected = before[y * 24 + x];
                if (x >= 1 && x < 23 && y >= 2 && y < 19) {
                    // Bit 0 of a pattern byte is the leftmost pixel. The offset can exceed the
                    // coordinate and % keeps the sign in C++, hence the +8 and second %: x = 1
                    // with dx = 5 gives -4, then 4, so bit 4 is read.
                    bool bit = pattern[((y - dy) % 8 + 8) % 8] >> (((x - dx) % 8 + 8) % 8) & 1;
                    // An opaque stipple touches clear bits as well. When inverting, this means
                    // both kinds of bit are complemented and neither the foreground nor the
                    // background colour matters.
                    if (bit || !transparent) {
                        if (invert)
                            expected = ~0u; // checked below against the raw pixel
                        else
                            expected = rt(bit ? 0xF0E0D0 : 0x10A0FF);
                    }
                }
                if (expected == ~0u) {
                    // Inverting complements every byte of the pixel.
                    Canvas one(depth(), 1, 1);
                    // The complement is taken on the stored pixel, so its colour depends on the
                    // depth's layout. A one-pixel canvas with the same background colour, inverted
                    // by drawPoint, supplies the expected value.
                    one.c->setForeground(0x204060);
                    one.c->drawPoint(0, 0);
                    one.c->setFunction(0);
                    one.c->drawPoint(0, 0);
                    expected = one.word(0, 0);
                }
                ASSERT_EQ(words[y * 24 + x], expected) << "round " << round << " at " << x << "," << y;
            }
    }
}

TEST_P(Fill, InvertingTwiceRestores) {
    Canvas canvas(depth(), 16, 16, GrImageNearest);
    canvas.randomFill(3);
    // Whole rows of raw bytes are compared here instead of colours, so a change that colour
    // conversion would hide still counts.
    std::vector<uint8_t> before(canvas.image.pixels, canvas.image.pixels + canvas.image.rowBytes() * 16);
    canvas.c->setFunction(7);
    const uint8_t checker[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    // The second pass can reuse `before` because the first one ends with the image restored.
    for (bool transparent : {false, true}) {
        canvas.c->setStipple(checker, 0, 0, transparent);
        GrRegion r(GrRect{3, 3, 13, 14});
        canvas.c->fillRegion(r);
        EXPECT_NE(std::vector<uint8_t>(canvas.image.pixels, canvas.image.pixels + before.size()), before);
        // The stipple and region must be the same as in the fill above, so that the same pixels
        // are complemented back.
        canvas.c->fillRegion(r);
        EXPECT_EQ(std::vector<uint8_t>(canvas.image.pixels, canvas.image.pixels + before.size()), before);
    }
    EXPECT_EQ(canvas.c->getFunction(), 7);
}

TEST_P(Fill, ClipAndOrigin) {
    Canvas canvas(depth(), 30, 20);
    canvas.c->setForeground(0xFFFFFF);
    canvas.c->fillRegion(GrRegion(GrRect{0, 0, 30, 20}));
    // From here context (0,0) is image pixel (5,3), so the 30x20 image spans (-5,-3) to (25,17) in
    // context coordinates. The clip and the expected boxes below are in those coordinates.
    canvas.c->setOrigin(5, 3);
    int ox, oy;
    canvas.c->getOrigin(ox, oy);
    EXPECT_EQ(ox, 5);
    EXPECT_EQ(oy, 3);
    GrRegion clip;
    clip.uniteRectangle({0, 0, 10, 10});
    clip.uniteRectangle({12, 0, 40, 4}); // reaches past the image
    canvas.c->setClipRegion(clip);
    GrRect box;
    canvas.c->getClipBox(box);
    // The region's own bounds are (0,0)-(40,10). The image ends at context column 30 - 5 = 25, and
    // the clip reported back is cut there.
    EXPECT_EQ(box, (GrRect{0, 0, 25, 10}));
    GrRegion back;
    canvas.c->getClipRegion(back);
    EXPECT_TRUE(back.contains(24, 0));
    EXPECT_FALSE(back.contains(25, 0));
    // Outside the clip, readPixel answers 0 although the pixel is white.
    EXPECT_EQ(canvas.c->readPixel(11, 1), 0u);
    // Context (-1,0) is image pixel (4,3): it exists and is white, but lies left of the clip.
    // Column 11 above falls in the gap between the two clip rectangles.
    EXPECT_EQ(canvas.c->readPixel(-1, 0), 0u);
    EXPECT_EQ(canvas.c->readPixel(0, 0), rt(0xFFFFFF));
    canvas.c->setForeground(0x0000FF);
    canvas.c->fillRegion(GrRegion(GrRect{-100, -100, 100, 100}));
    auto words = canvas.words();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            // The loop runs over image pixels, so the origin is subtracted before asking the clip
            // region.
            bool inside = clip.contains(x - 5, y - 3);
            EXPECT_EQ(words[y * 30 + x], rt(inside ? 0x0000FF : 0xFFFFFF)) << x << "," << y;
        }
    canvas.c->resetClip();
    canvas.c->getClipBox(box);
    // Resetting the clip gives back the whole image but keeps the origin, which is why the box
    // starts at (-5,-3).
    EXPECT_EQ(box, (GrRect{-5, -3, 25, 17}));
}

TEST_P(Fill, ImageOriginAndClip) {
    Canvas canvas(depth(), 20, 20);
    canvas.c->setOrigin(7, 7);
    canvas.c->setImageOrigin(4, 2); // drops the earlier origin
    int ox, oy;
    canvas.c->getOrigin(ox, oy);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 0);
    canvas.c->setImageClip(GrRegion(GrRect{0, 0, 5, 5})); // image pixels (4,2)-(9,7)
    // The two origins add up: context (0,0) is now image pixel (4+1, 2+1) = (5,3). The image clip
    // set before stays at (4,2)-(9,7), so the next fill covers (5,3)-(9,7).
    canvas.c->setOrigin(1, 1);
    canvas.c->setForeground(0xFFFFFF);
    canvas.c->fillRegion(GrRegion(GrRect{0, 0, 100, 100}));
    // A clip reaching past the image is kept inside it.
    canvas.c->setImageClip(GrRegion(GrRect{10, 10, 500, 500}));
    canvas.c->fillRegion(GrRegion(GrRect{-100, -100, 1000, 1000}));
    auto words = canvas.words();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // The second image clip is measured from the image origin alone: 10+4 = 14 and 10+2 =
            // 12. Had the (1,1) origin counted too, the block would start at (15,13).
            bool inside = (x >= 5 && x < 9 && y >= 3 && y < 7) || (x >= 14 && y >= 12);
            EXPECT_EQ(words[y * 20 + x], inside ? rt(0xFFFFFF) : 0u) << x << "," << y;
        }
}

TEST_P(Fill, PointsOnlyInsideTheClip) {
    Canvas canvas(depth(), 4, 4);
    canvas.c->setForeground(0xFFFFFF);
    // These points sit one step past each side, plus one far away. A missing bounds check on x = 4
    // could write into the next row instead of failing visibly.
    for (auto [x, y] : {std::pair{-1, 0}, {4, 0}, {0, 4}, {0, -1}, {1000000, 1000000}})
        canvas.c->drawPoint(x, y);
    for (uint32_t w : canvas.words())
        EXPECT_EQ(w, 0u);
    canvas.c->drawPoint(3, 3);
    EXPECT_EQ(canvas.word(3, 3), rt(0xFFFFFF));
}

// ---- blending ----

// The blend rule with error diffusion, written out for one rectangle.
std::vector<uint32_t> reference_blend(int depth, const std::vector<uint32_t>& under, int w, const GrRect& r,
                                      uint32_t color, int alpha, bool dither) {
    std::vector<uint32_t> out = under;
    // Rounding error passed down from the row above, three channels for each column of the
    // rectangle. It starts at zero, so nothing flows in from outside the rectangle.
    std::vector<int> column(std::size_t(3 * (r.x1 - r.x0)), 0);
    // Above 16 bits the dither flag has no effect, and the plain rounding path is taken.
    const bool diffuses = dither && depth <= 16;
    for (int y = r.y0; y < r.y1; ++y) {
        // Error passed to the right starts afresh on each row; the end of one row does not feed
        // the next.
        int carry[3] = {0, 0, 0};
        for (int x = r.x0; x < r.x1; ++x) {
            uint32_t u = under[y * w + x];
            if (alpha == 0) continue; // over the destination: left alone
            int s[3] = {GrRed(color), GrGreen(color), GrBlue(color)},
                d[3] = {GrRed(u), GrGreen(u), GrBlue(u)};
            int v[3];
            // Both products are truncated separately, so the order of operations matters: white at
            // alpha 128 over black is 255 * 128 / 256 = 127. Alpha 255 needs its own case, since
            // the formula would give 254 for white.
            for (int c = 0; c < 3; ++c)
                v[c] = alpha == 255 ? s[c] : s[c] * alpha / 256 + d[c] * (255 - alpha) / 256;
            if (!diffuses) {
                out[y * w + x] = expected_round_trip(depth, GrColorWord(v[0], v[1], v[2]));
                continue;
            }
            int* col = &column[std::size_t(3 * (x - r.x0))];
            // Clamping comes before the colour is rounded to the depth, and the error below is
            // measured from the clamped value, so excess beyond 0-255 is dropped.
            for (int c = 0; c < 3; ++c)
                v[c] = std::clamp(v[c] + carry[c] + col[c], 0, 255);
            uint32_t level = expected_round_trip(depth, GrColorWord(v[0], v[1], v[2]));
            int l[3] = {GrRed(level), GrGreen(level), GrBlue(level)};
            // Half the remaining error goes right and half goes down, replacing the old column
            // value. Division truncates toward zero: an error of -5 passes on -2 both ways.
            for (int c = 0; c < 3; ++c)
                col[c] = carry[c] = (v[c] - l[c]) / 2;
            out[y * w + x] = level;
        }
    }
    return out;
}

TEST_P(Fill, BlendRectangleMatchesTheReference) {
    for (int alpha : {0, 40, 128, 200, 255})
        for (bool dither : {false, true}) {
            Canvas canvas(depth(), 24, 16, GrImageNearest);
            std::vector<uint8_t> rgba(24 * 16 * 4);
            for (int k = 0; k < 24 * 16; ++k) {
                rgba[4 * k] = uint8_t(k * 7);
                rgba[4 * k + 1] = uint8_t(k * 3);
                rgba[4 * k + 2] = uint8_t(255 - k);
            }
            canvas.c->importRGBA(rgba.data(), 4);
            // The reference starts from the pixels as stored at this depth, not from the RGBA
            // input, because blending reads the stored colours.
            auto under = canvas.words();
            canvas.c->setForeground(0xC08040);
            GrRect r{3, 2, 20, 13};
            // As used in these tests, the four values mean: blend over the destination (0 takes
            // the background colour), dither, apply the constant alpha, and the alpha itself.
            canvas.c->blendPixels(r, nullptr, 0, 0, {1, uint8_t(dither), 1, uint8_t(alpha)});
            EXPECT_EQ(canvas.words(), reference_blend(depth(), under, 24, r, 0xC08040, alpha, dither))
                << "alpha " << alpha << " dither " << dither;
        }
}

TEST_P(Fill, BlendOverTheBackgroundAndTheShadowRule) {
    Canvas canvas(depth(), 8, 8);
    canvas.c->setForeground(0xFFFFFF);
    canvas.c->setBackground(0x000000);
    // Over the background with alpha 0: the background; white at 128 over black gives 127.
    canvas.c->blendPixels({0, 0, 4, 8}, nullptr, 0, 0, {0, 0, 1, 0});
    canvas.c->blendPixels({4, 0, 8, 8}, nullptr, 0, 0, {0, 0, 1, 128});
    EXPECT_EQ(canvas.word(0, 0), rt(0));
    EXPECT_EQ(canvas.word(5, 5), rt(GrColorWord(127, 127, 127)));
    // blendRectangle blends over the region's bounding box, not the region.
    Canvas shadow(depth(), 10, 10);
    shadow.c->setForeground(0xFFFFFF);
    GrRegion two;
    two.uniteRectangle({0, 0, 2, 2});
    two.uniteRectangle({8, 8, 10, 10});
    shadow.c->blendRectangle(two, 255);
    // The two squares cover just 8 of the 100 pixels, so the rest can be lit only through the
    // bounding box.
    for (uint32_t w : shadow.words())
        EXPECT_NE(w, 0u);
    Canvas none(depth(), 4, 4);
    none.c->setForeground(0xFFFFFF);
    none.c->blendRectangle(GrRegion(GrRect{0, 0, 4, 4}), 0);
    for (uint32_t w : none.words())
        EXPECT_EQ(w, 0u);
}

INSTANTIATE_TEST_SUITE_P(Depths, Fill, ::testing::ValuesIn(AllDepths), depth_name);

} // namespace
