// The client-pixel work of images and icons on small pictures: resampling by area averages, mirrors,
// quarter turns, crops, the icon masks and the corner guess of the transparent colour.
#include "toolkit/fximagepixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<FXuchar>;

TEST(fximagepixels, ScaleFourToTwoAveragesPairs) {
    const Bytes src = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 121};
    Bytes dst(6);
    fxscalepixels(dst.data(), 2, 1, src.data(), 4, 1, 3);
    EXPECT_EQ(dst, (Bytes{25, 35, 45, 85, 95, 105}));
}

TEST(fximagepixels, ScaleFourToThreeSharesStraddlingPixels) {
    const FXuchar a = 10, b = 101, c = 7, d = 255;
    const Bytes src = {a, b, c, d};
    Bytes dst(3);
    fxscalepixels(dst.data(), 3, 1, src.data(), 4, 1, 1);
    EXPECT_EQ(dst, (Bytes{FXuchar((3 * a + b) / 4), FXuchar((2 * b + 2 * c) / 4), FXuchar((c + 3 * d) / 4)}));
}

TEST(fximagepixels, ScaleUpRepeatsAndColumnsFollowRows) {
    const Bytes src = {0, 200, 100, 50}; // 2 x 2, one channel
    Bytes dst(16);
    fxscalepixels(dst.data(), 4, 4, src.data(), 2, 2, 1);
    EXPECT_EQ(dst, (Bytes{0, 0, 200, 200, 0, 0, 200, 200, 100, 100, 50, 50, 100, 100, 50, 50}));
}

TEST(fximagepixels, ScaleToOnePixelAveragesEverything) {
    const Bytes src = {0, 0, 0, 255, 30, 60, 90, 255, 60, 120, 180, 0, 90, 180, 255, 0}; // 2 x 2 RGBA
    Bytes dst(4);
    fxscalepixels(dst.data(), 1, 1, src.data(), 2, 2, 4);
    EXPECT_EQ(dst, (Bytes{45, 90, 131, 127}));
}

// 3 x 2 picture of one channel: 1 2 3 / 4 5 6.
const Bytes small = {1, 2, 3, 4, 5, 6};

TEST(fximagepixels, Mirrors) {
    Bytes dst(6);
    fxmirrorpixels(dst.data(), small.data(), 3, 2, 1, TRUE, FALSE);
    EXPECT_EQ(dst, (Bytes{3, 2, 1, 6, 5, 4}));
    fxmirrorpixels(dst.data(), small.data(), 3, 2, 1, FALSE, TRUE);
    EXPECT_EQ(dst, (Bytes{4, 5, 6, 1, 2, 3}));
    fxmirrorpixels(dst.data(), small.data(), 3, 2, 1, TRUE, TRUE);
    EXPECT_EQ(dst, (Bytes{6, 5, 4, 3, 2, 1}));
}

TEST(fximagepixels, QuarterTurns) {
    Bytes dst(6);
    fxrotatepixels(dst.data(), small.data(), 3, 2, 1, 90); // counter-clockwise: 2 wide, 3 high
    EXPECT_EQ(dst, (Bytes{3, 6, 2, 5, 1, 4}));
    fxrotatepixels(dst.data(), small.data(), 3, 2, 1, 270); // clockwise
    EXPECT_EQ(dst, (Bytes{4, 1, 5, 2, 6, 3}));
    fxrotatepixels(dst.data(), small.data(), 3, 2, 1, 180);
    EXPECT_EQ(dst, (Bytes{6, 5, 4, 3, 2, 1}));
    // A one-pixel-wide column turns into a row.
    const Bytes column = {7, 8, 9};
    Bytes row(3);
    fxrotatepixels(row.data(), column.data(), 1, 3, 1, 90);
    EXPECT_EQ(row, (Bytes{7, 8, 9}));
    fxrotatepixels(row.data(), column.data(), 1, 3, 1, 270);
    EXPECT_EQ(row, (Bytes{9, 8, 7}));
}

TEST(fximagepixels, Crop) {
    Bytes dst(2);
    fxcroppixels(dst.data(), 2, 1, small.data(), 3, 1, 1, 1);
    EXPECT_EQ(dst, (Bytes{5, 6}));
}

TEST(fximagepixels, PixelBytesRefuseWhatCannotBeHeld) {
    size_t bytes = 0;
    EXPECT_TRUE(fxpixelbytes(3, 2, 4, bytes));
    EXPECT_EQ(bytes, 24u);
    EXPECT_FALSE(fxpixelbytes(0, 2, 4, bytes));
    EXPECT_FALSE(fxpixelbytes(0x7FFFFFFF, 0x7FFFFFFF, 4, bytes));
    EXPECT_FALSE(fxpixelbytes(65536, 65536, 4, bytes));
}

// A 9 x 2 RGB picture: magenta (the transparent colour), dark and light pixels; the masks' second
// byte of each row holds the ninth column.
TEST(fximagepixels, IconMasksByColour) {
    const FXuchar M[3] = {255, 0, 255}, K[3] = {0, 0, 0}, W[3] = {255, 255, 255}, G[3] = {127, 127, 127};
    const FXuchar* row0[9] = {M, K, W, G, M, M, K, K, W};
    const FXuchar* row1[9] = {K, M, M, M, M, M, M, M, M};
    Bytes pixels;
    for (auto* row : {row0, row1})
        for (int x = 0; x < 9; ++x)
            pixels.insert(pixels.end(), row[x], row[x] + 3);
    Bytes shape(4), etch(4);
    fxshapemask(shape.data(), pixels.data(), 9, 2, 3, FALSE, FXRGB(255, 0, 255));
    EXPECT_EQ(shape, (Bytes{0b11001110, 0b1, 0b00000001, 0b0}));
    // Magenta's sum is 510, grey's 381: the etch marks dark pixels, transparent or not.
    fxetchmask(etch.data(), pixels.data(), 9, 2, 3);
    EXPECT_EQ(etch, (Bytes{0b11001010, 0b0, 0b00000001, 0b0}));
    // A transparent colour that is only almost magenta hides nothing; its alpha byte is not compared.
    fxshapemask(shape.data(), pixels.data(), 9, 2, 3, FALSE, FXRGBA(255, 0, 255, 0));
    EXPECT_EQ(shape, (Bytes{0b11001110, 0b1, 0b00000001, 0b0}));
    fxshapemask(shape.data(), pixels.data(), 9, 2, 3, FALSE, FXRGB(255, 1, 255));
    EXPECT_EQ(shape, (Bytes{0xFF, 0b1, 0xFF, 0b1}));
}

TEST(fximagepixels, IconShapeByAlpha) {
    const Bytes pixels = {0, 0, 0, 0, 9, 9, 9, 1, 255, 255, 255, 255, 255, 0, 255, 0}; // 4 x 1 RGBA
    Bytes shape(1), etch(1);
    fxshapemask(shape.data(), pixels.data(), 4, 1, 4, TRUE, 0);
    EXPECT_EQ(shape[0], 0b0110);
    fxetchmask(etch.data(), pixels.data(), 4, 1, 4);
    EXPECT_EQ(etch[0], 0b0011);
}

TEST(fximagepixels, CornerGuess) {
    const FXColor A = FXRGB(1, 2, 3), B = FXRGB(9, 8, 7), C = FXRGB(5, 5, 5), D = FXRGB(6, 6, 6);
    auto picture = [](FXColor tl, FXColor tr, FXColor bl, FXColor br) {
        Bytes p(2 * 2 * 4);
        const FXColor c[4] = {tl, tr, bl, br};
        for (int i = 0; i < 4; ++i) {
            p[i * 4] = FXuchar(FXREDVAL(c[i]));
            p[i * 4 + 1] = FXuchar(FXGREENVAL(c[i]));
            p[i * 4 + 2] = FXuchar(FXBLUEVAL(c[i]));
            p[i * 4 + 3] = 7; // alpha is not part of the guess
        }
        return p;
    };
    EXPECT_EQ(fxguesscorners(picture(A, A, B, B).data(), 2, 2, 4), A);
    EXPECT_EQ(fxguesscorners(picture(C, B, B, B).data(), 2, 2, 4), B);
    EXPECT_EQ(fxguesscorners(picture(C, D, A, B).data(), 2, 2, 4), C);
    EXPECT_EQ(fxguesscorners(picture(C, D, D, C).data(), 2, 2, 4), C);
    const Bytes one = {4, 5, 6};
    EXPECT_EQ(fxguesscorners(one.data(), 1, 1, 3), FXRGB(4, 5, 6));
}

} // namespace
