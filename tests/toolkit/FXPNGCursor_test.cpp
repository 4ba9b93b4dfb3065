// PNG cursors: an alpha-blended pointer from the picture, at most 32 x 32; on a screen below 5 bits a
// pixel the stock shape stands in for the picture.
#include "tests/toolkit/drawing_app.h"
#include "tests/toolkit/png_bytes.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXPNGCursor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fills every byte with 0x80, so the alpha channel is half-level like the colours; at four bytes a
// pixel, side 32 gives 32 * 32 * 4 = 4096 bytes.
std::string square_png(FXint side) {
    return png_bytes(std::string(size_t(side) * size_t(side) * 4, '\x80'), side, side);
}

using PngCursors = DrawingApp;

TEST_F(PngCursors, APictureBecomesAPointer) {
    open("320x200x16");
    const std::string png = square_png(32);
    FXPNGCursor cursor(app.get(), png.data(), png.size(), CURSOR_CROSS, 3, 4);
    EXPECT_EQ(cursor.getWidth(), 32);
    // Read before create(): on this 16-bit screen the shape is already CURSOR_BITMAP, although
    // CURSOR_CROSS was passed as the stock shape.
    EXPECT_EQ(cursor.getShape(), CURSOR_BITMAP);
    cursor.create();
    EXPECT_NE(cursor.id(), nullptr);
    EXPECT_EQ(cursor.getHotX(), 3);
    cursor.destroy();
    EXPECT_EQ(cursor.id(), nullptr);
}

TEST_F(PngCursors, FewColoursFallBackToTheStockShape) {
    open("640x480x4");
    ASSERT_EQ(app->getVideoDepth(), 4u);
    const std::string png = square_png(48); // too large for a picture cursor, but not used here
    FXPNGCursor cursor(app.get(), png.data(), png.size(), CURSOR_CROSS, 0, 0);
    cursor.create();
    EXPECT_NE(cursor.id(), nullptr);
    // The same 48 x 48 picture ends the process at 16 bits, so reaching this line also shows that
    // its size is not checked at 4 bits.
    EXPECT_EQ(cursor.getShape(), CURSOR_CROSS);
}

TEST_F(PngCursors, TooLargeOrMissingPicturesAreProgrammingErrors) {
    open("320x200x16");
    const std::string large = square_png(48), bad = "not a picture";
    // EXPECT_DEATH runs its block in a child process, so this test goes on to the second case
    // after the first has died.
    EXPECT_DEATH(
        {
            FXPNGCursor cursor(app.get(), large.data(), large.size(), CURSOR_CROSS, 0, 0);
            cursor.create();
        },
        "FXPNGCursor::create: cursor exceeds maximum size of 32x32 pixels");
    EXPECT_DEATH(
        {
            FXPNGCursor cursor(app.get(), bad.data(), bad.size(), CURSOR_CROSS, 0, 0);
            cursor.create();
        },
        "FXPNGCursor::create: cursor needs source");
}

TEST(FXPNGCursor, NothingWhileTheDisplayIsClosed) {
    FXApp app;
    const std::string png = square_png(8);
    // The app was never opened, so create() must return quietly and leave the id null.
    FXPNGCursor cursor(&app, png.data(), png.size());
    cursor.create();
    EXPECT_EQ(cursor.id(), nullptr);
}

} // namespace
