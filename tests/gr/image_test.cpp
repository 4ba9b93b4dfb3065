// Images and bitmaps: sizes, options, buffers, and refusal of sizes that cannot be held.
#include "tests/gr/canvas.h"

#include <climits>

namespace {

// Pins down what GrImage and GrBitmap allocate for given sizes and options, and who frees it.
// GrSetImageFormat sets a depth shared by the images created afterwards, so tests that depend on
// the depth set it before create. Contexts are made from an image afterwards and must cope with
// one that has no buffers.
TEST(Image, AlphaOptionGivesRGBAStorageAndAClearedAlphaPlane) {
    GrSetImageFormat(16);
    GrImage image;
    ASSERT_TRUE(image.create(10, 10, GrImageAlpha));
    EXPECT_EQ(image.options, 0x10008u);
    // Despite the 16-bit format set above, an alpha image takes four bytes a pixel: 10 x 10 pixels
    // give the 400 bytes checked below, beside 100 of alpha.
    EXPECT_EQ(image.bytesPerPixel(), 4);
    ASSERT_NE(image.pixels, nullptr);
    ASSERT_NE(image.alpha, nullptr);
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(image.alpha[k], 0);
    for (int k = 0; k < 400; ++k)
        EXPECT_EQ(image.pixels[k], 0);
}

TEST(Image, AlphaOnlyHasNoPixels) {
    GrImage image;
    ASSERT_TRUE(image.create(10, 10, 0x28));
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_NE(image.alpha, nullptr);
}

TEST(Image, SetOptionsReplacesOnlyNearestAndOpaque) {
    GrImage image;
    image.create(2, 2, GrImageAlpha);
    image.setOptions(0xFFFFFFFF);
    // Of all the bits passed, just 0x04 and 0x10 get through: 0x10008 becomes 0x1001C, and passing
    // 0 clears those two again.
    EXPECT_EQ(image.options, 0x1001Cu);
    image.setOptions(0);
    EXPECT_EQ(image.options, 0x10008u);
}

TEST(Image, ScreenFormatSetsBytesPerPixel) {
    for (auto [depth, bytes] : {std::pair{4, 1}, {8, 1}, {15, 2}, {16, 2}, {24, 3}, {32, 4}}) {
        ASSERT_TRUE(GrSetImageFormat(depth));
        GrImage image;
        ASSERT_TRUE(image.create(3, 2, 0));
        EXPECT_EQ(image.bytesPerPixel(), bytes);
        // Rows carry no padding: three pixels at depth 24 take 9 bytes, not 12.
        EXPECT_EQ(image.rowBytes(), std::size_t(3 * bytes));
    }
    EXPECT_FALSE(GrSetImageFormat(12));
}

TEST(Image, EmptyAndOversizedImagesHaveNoBuffers) {
    GrSetImageFormat(32);
    struct Case {
        int w, h;
        uint32_t options;
        bool ok;
    } cases[] = {{0, 10, 0, true},
                 {10, 0, GrImageAlpha, true},
                 {-5, 3, 0, true},
                 {INT_MAX, INT_MAX, 0, false},
                 {INT_MAX, 4, GrImageAlpha, false}};
    // An empty size succeeds and an oversized one fails, yet both leave null buffers, and a
    // context can still be made for either.
    for (const Case& c : cases) {
        GrImage image;
        EXPECT_EQ(image.create(c.w, c.h, c.options), c.ok) << c.w << "x" << c.h;
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.alpha, nullptr);
        // Drawing into it does nothing.
        std::unique_ptr<GrContextI> context(image.createContext());
        ASSERT_NE(context, nullptr);
        context->fillRegion(GrRegion(GrRect{0, 0, 100, 100}));
        context->drawLine(0, 0, 50, 50);
        EXPECT_EQ(context->readPixel(0, 0), 0u);
    }
}

TEST(Image, WrappedMemoryIsNotFreed) {
    // A stack array, which must not be passed to a deallocator: the image has to leave it alone on
    // detach, on release and in its destructor.
    uint8_t alpha[4] = {1, 2, 3, 4};
    {
        GrImage image;
        image.wrap(2, 2, nullptr, alpha, GrImageAlpha | GrImageAlphaOnly);
        EXPECT_TRUE(image.rgba());
        image.detach();
    }
    GrImage image;
    image.wrap(2, 2, nullptr, alpha, GrImageAlpha);
    image.release(); // borrowed: release frees nothing
    EXPECT_EQ(alpha[3], 4);
}

TEST(Image, ContextOfAnotherFormatIsRefused) {
    GrSetImageFormat(16);
    GrImage image;
    image.create(4, 4, 0);
    EXPECT_EQ(GrCreateImageContext32(image), nullptr);
    // The factory numbered 15 accepts this image made at depth 16.
    std::unique_ptr<GrContextI> same(GrCreateImageContext15(image));
    EXPECT_NE(same, nullptr);
}

TEST(Bitmap, RowsAreRoundedUpToBytes) {
    GrBitmap bitmap;
    ASSERT_TRUE(bitmap.create(9, 3));
    EXPECT_EQ(bitmap.rowBytes(), 2u);
    // Nine pixels need two bytes a row, so three rows take 6. The three bytes after them must be
    // present and zero as well.
    for (int k = 0; k < 6 + 3; ++k)
        EXPECT_EQ(bitmap.bits[k], 0);
    // The lowest bit is the leftmost pixel: 0x80 at the start of row 1 is x = 7, and 0x01 in a
    // row's second byte is x = 8.
    const uint8_t bits[6] = {0x01, 0x01, 0x80, 0x00, 0xFF, 0x01};
    bitmap.setBits(bits);
    EXPECT_TRUE(bitmap.bit(0, 0));
    EXPECT_TRUE(bitmap.bit(8, 0));
    EXPECT_TRUE(bitmap.bit(7, 1));
    EXPECT_FALSE(bitmap.bit(8, 1));
}

TEST(Bitmap, EmptyOrOversizedBitmapsHaveNoBits) {
    for (auto [w, h] : {std::pair{0, 4}, {4, -1}, {INT_MAX, INT_MAX}}) {
        GrBitmap bitmap;
        // Unlike GrImage, a bitmap reports an empty size as a failure, and its width and height go
        // to 0 rather than keep the size asked for.
        EXPECT_FALSE(bitmap.create(w, h));
        EXPECT_EQ(bitmap.bits, nullptr);
        EXPECT_EQ(bitmap.width, 0);
        EXPECT_EQ(bitmap.height, 0);
    }
}

} // namespace
