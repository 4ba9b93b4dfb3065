// Cursors: stock shapes and bit-mask cursors made into the graphics layer's pointers, their saved
// form, the fatal misuses, and the application's stock and wait cursors.
#include "gr/image.h"
#include "gr/pointer.h"
#include "tests/toolkit/drawing_app.h"
#include "toolkit/FXCursor.h"
#include "toolkit/FXCursorShapes.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxutils.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Each test starts from a screen of its own, 160 by 120 at 32 bits per pixel, so the exact colour
// words below can be compared without rounding to a shallower format.
class CursorTest : public DrawingApp {
protected:
    void SetUp() override { open("160x120x32"); }
};

// The id is an untyped handle that refers to a GrCursor only between create() and destroy(). The
// result is null outside that span, so callers assert on it before dereferencing.
const GrCursor* gr(const FXCursor& cursor) {
    return static_cast<const GrCursor*>(cursor.id());
}

// Packs each pixel with its first byte lowest, so the bytes 0x0A, 0x14, 0x1E become 0x1E140A. The
// fourth byte is dropped and cannot upset a comparison. The const_cast is there because image()
// hands out a const reference while the call to getPixels needs a mutable one.
std::vector<uint32_t> pixels(const GrCursor* cursor) {
    const GrImage& image = cursor->image();
    std::vector<uint8_t> bytes(size_t(image.width) * size_t(image.height) * 4);
    const_cast<GrImage&>(image).getPixels(bytes.data(), 4);
    std::vector<uint32_t> out(bytes.size() / 4);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = bytes[4 * i] | bytes[4 * i + 1] << 8 | uint32_t(bytes[4 * i + 2]) << 16;
    return out;
}

// Runs row by row like pixels(), so entry y * width + x means the same place in both vectors. The
// mask is dereferenced unchecked, so the cursor must have one.
std::vector<bool> mask_bits(const GrCursor* cursor) {
    const GrBitmap* mask = cursor->mask();
    std::vector<bool> out;
    for (int y = 0; y < mask->height; ++y)
        for (int x = 0; x < mask->width; ++x)
            out.push_back(mask->bit(x, y));
    return out;
}

struct StockCase {
    FXStockCursor shape;
    int width, height, hotx, hoty;
};

// The sizes and hot spots are literals, independent of fxstockcursorpicture, so a changed picture
// shows up as a failure here. The cross, for instance, is 17 pixels each way with its hot spot in
// the middle, at 8,8.
const StockCase stock_cases[] = {
    {CURSOR_ARROW, 11, 19, 0, 0},      {CURSOR_RARROW, 11, 19, 0, 0},    {CURSOR_IBEAM, 9, 17, 4, 7},
    {CURSOR_WATCH, 13, 22, 6, 11},     {CURSOR_CROSS, 17, 17, 8, 8},     {CURSOR_UPDOWN, 9, 21, 4, 10},
    {CURSOR_LEFTRIGHT, 21, 9, 10, 4},  {CURSOR_MOVE, 23, 23, 11, 11},    {CURSOR_NOTALLOWED, 20, 20, 10, 9},
    {CURSOR_DRAGTR, 14, 14, 6, 6},     {CURSOR_DRAGTL, 14, 14, 7, 6},
};

TEST_F(CursorTest, StockShapesHaveTheirSizesHotSpotsAndFourColours) {
    for (const StockCase& c : stock_cases) {
        SCOPED_TRACE(int(c.shape));
        FXCursor cursor(app.get(), c.shape);
        EXPECT_EQ(cursor.getHotX(), -1) << "no hot spot before create";
        cursor.create();
        const GrCursor* g = gr(cursor);
        // A null cursor must stop the test here, because the lines below dereference it. The
        // assertion leaves the whole test, so the remaining shapes are not tried either.
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(cursor.getWidth(), c.width);
        EXPECT_EQ(cursor.getHeight(), c.height);
        EXPECT_EQ(g->hotX(), c.hotx);
        EXPECT_EQ(g->hotY(), c.hoty);
        ASSERT_NE(g->mask(), nullptr);
        // The hot spot lies on a drawn pixel, and every drawn pixel is one of the four colours.
        const FXCursorPicture* picture = fxstockcursorpicture(c.shape);
        // Three shapes are let off: their hot spot may fall on an undrawn pixel, so for them this
        // check passes whatever the mask holds.
        EXPECT_TRUE(g->mask()->bit(c.hotx, c.hoty) || c.shape == CURSOR_NOTALLOWED || c.shape == CURSOR_MOVE ||
                    c.shape == CURSOR_CROSS);
        std::vector<uint32_t> colours = pixels(g);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                char ch = picture->rows[y][x];
                // Any character other than these four counts as transparent. The '#' has no branch
                // of its own in the colour choice below and gets black from its final 0.
                bool drawn = ch == '#' || ch == '%' || ch == '*' || ch == '+';
                EXPECT_EQ(g->mask()->bit(x, y), drawn) << x << "," << y;
                uint32_t expected = ch == '%' ? 0x7F7F7F : ch == '*' ? 0xC0C0C0 : ch == '+' ? 0xFFFFFF : 0;
                if (drawn) {
                    // Colours are compared only under the mask; what the image holds at undrawn
                    // pixels is left open.
                    EXPECT_EQ(colours[size_t(y * c.width + x)], expected) << x << "," << y;
                }
            }
    }
}

TEST_F(CursorTest, ShapeOneIsTheArrowOfShapeTwo) {
    FXCursor one(app.get(), CURSOR_ARROW), two(app.get(), CURSOR_RARROW);
    one.create();
    two.create();
    EXPECT_EQ(pixels(gr(one)), pixels(gr(two)));
    EXPECT_EQ(mask_bits(gr(one)), mask_bits(gr(two)));
}

TEST_F(CursorTest, BitmapCursorDrawsSourceBlackAndMaskWhite) {
    // 10 x 3: source bits in the first row, mask over the first two rows.
    const FXuchar source[] = {0x55, 0x01, 0x00, 0x00, 0x00, 0x00};
    // Rows are padded to whole bytes, so 10 pixels take two bytes and 3 rows take six. The lowest
    // bit is the leftmost pixel: 0xff, 0x03 covers all ten, while the source's 0x55, 0x01 sets
    // pixels 0, 2, 4, 6 and 8.
    const FXuchar mask[] = {0xff, 0x03, 0xff, 0x03, 0x00, 0x00};
    FXCursor cursor(app.get(), source, mask, 10, 3, 4, 1);
    cursor.create();
    const GrCursor* g = gr(cursor);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->hotX(), 4);
    EXPECT_EQ(g->hotY(), 1);
    std::vector<uint32_t> colours = pixels(g);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x) {
            // The shift binds tighter than the &. For x = 9 in row 0 it reads byte 1 and shifts by
            // 1: the source gives 0 and the mask 1, so that pixel is expected to be white.
            bool set = source[y * 2 + x / 8] >> (x % 8) & 1;
            bool drawn = mask[y * 2 + x / 8] >> (x % 8) & 1;
            EXPECT_EQ(g->mask()->bit(x, y), drawn) << x << "," << y;
            if (drawn) {
                EXPECT_EQ(colours[size_t(y * 10 + x)], set ? 0u : 0xFFFFFFu) << x << "," << y;
            }
        }
    cursor.destroy();
    EXPECT_EQ(cursor.id(), nullptr);
}

TEST_F(CursorTest, DestroyingTheShownCursorLeavesNoPointerBehind) {
    FXCursor cursor(app.get(), CURSOR_CROSS);
    cursor.create();
    // The cursor has to be the current one before it is destroyed; otherwise GrCurrentCursor()
    // could be null without destroy() having withdrawn anything.
    GrSetCursor(static_cast<GrCursor*>(cursor.id()));
    cursor.destroy();
    EXPECT_EQ(GrCurrentCursor(), nullptr);
}

TEST_F(CursorTest, StockCursorSavesItsShapeAndNoBits) {
    FXCursor cursor(app.get(), CURSOR_IBEAM);
    FXMemoryStream out;
    ASSERT_TRUE(out.open(FXStreamSave));
    cursor.savePixels(out);
    // The cursor is saved without ever being created. Four sizes of four bytes make 16, and the
    // shape adds one.
    EXPECT_EQ(out.position(), 17) << "four sizes and the shape byte";
    FXulong size = FXulong(out.position());
    FXuchar* bytes = nullptr;
    FXulong space = 0;
    // The buffer passes to the test, which frees it with fxfree at the end. The number of bytes
    // written was taken from position() beforehand, and it is that size, not space, with which the
    // loading stream is opened.
    out.takeBuffer(bytes, space);
    std::unique_ptr<FXCursor> loaded(static_cast<FXCursor*>(FXCursor::manufacture()));
    FXMemoryStream in;
    ASSERT_TRUE(in.open(FXStreamLoad, bytes, size));
    loaded->loadPixels(in);
    EXPECT_EQ(in.status(), FXStreamOK);
    EXPECT_EQ(loaded->getShape(), CURSOR_IBEAM);
    // The loading stream was opened over bytes, so it is closed before they are freed.
    in.close();
    fxfree(&bytes);
}

TEST_F(CursorTest, BitmapCursorRoundTripsAndRefusesOversizedInput) {
    // At 16 pixels a row takes two bytes, so two rows need exactly these four in each array.
    const FXuchar source[] = {0x0f, 0xf0, 0x3c, 0xc3};
    const FXuchar mask[] = {0xff, 0xff, 0x7e, 0xe7};
    FXCursor cursor(app.get(), source, mask, 16, 2, 3, 1);
    FXMemoryStream out;
    ASSERT_TRUE(out.open(FXStreamSave));
    cursor.savePixels(out);
    FXulong size = FXulong(out.position());
    FXuchar* bytes = nullptr;
    FXulong space = 0;
    out.takeBuffer(bytes, space);
    {
        std::unique_ptr<FXCursor> loaded(static_cast<FXCursor*>(FXCursor::manufacture()));
        FXMemoryStream in;
        ASSERT_TRUE(in.open(FXStreamLoad, bytes, size));
        loaded->loadPixels(in);
        EXPECT_EQ(in.status(), FXStreamOK);
        EXPECT_EQ(loaded->getWidth(), 16);
        EXPECT_EQ(loaded->getHotX(), 3);
        in.close();
    }
    // A width of 1000 read from the stream is refused before anything is allocated for it.
    bytes[0] = 0xe8;
    // The width is the first value in the stream, low byte first: 0xe8 + 0x03 * 256 = 232 + 768 =
    // 1000. The upper bytes of the saved 16 are already zero.
    bytes[1] = 0x03;
    {
        std::unique_ptr<FXCursor> loaded(static_cast<FXCursor*>(FXCursor::manufacture()));
        FXMemoryStream in;
        ASSERT_TRUE(in.open(FXStreamLoad, bytes, size));
        loaded->loadPixels(in);
        EXPECT_EQ(in.status(), FXStreamFormat);
        // A refused load leaves the width at 0 rather than at the 1000 it read.
        EXPECT_EQ(loaded->getWidth(), 0);
        in.close();
    }
    fxfree(&bytes);
}

TEST_F(CursorTest, ApplicationMakesItsStockAndWaitCursors) {
    for (FXuint i = 0; i < DEF_NUM_CURSORS; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(app->getDefaultCursor(i), nullptr);
        // The test never calls create() itself, so a handle here shows that opening the
        // application has already realised the cursor.
        EXPECT_NE(app->getDefaultCursor(i)->id(), nullptr);
    }
    // Valid indices end at DEF_NUM_CURSORS - 1; the first one past them yields null instead of
    // reading beyond the table.
    EXPECT_EQ(app->getDefaultCursor(DEF_NUM_CURSORS), nullptr);
    EXPECT_EQ(app->getDefaultCursor(DEF_DRAGTR_CURSOR)->getShape(), CURSOR_DRAGTR);
    const FXCursor* corner = app->getDefaultCursor(DEF_CORNERNE_CURSOR);
    EXPECT_EQ(corner->getWidth(), 16);
    EXPECT_EQ(gr(*corner)->hotX(), 12);
    EXPECT_EQ(gr(*corner)->hotY(), 3);
    ASSERT_NE(app->getWaitCursor(), nullptr);
    EXPECT_NE(app->getWaitCursor()->id(), nullptr);
}

TEST_F(CursorTest, WaitCursorNests) {
    GrCursor* wait = static_cast<GrCursor*>(app->getWaitCursor()->id());
    GrCursor* arrow = static_cast<GrCursor*>(app->getDefaultCursor(DEF_ARROW_CURSOR)->id());
    // Three begins need three ends. After two of them the count is still 1, so the wait cursor
    // stays; the third brings it to 0 and the arrow returns.
    for (int i = 0; i < 3; ++i)
        app->beginWaitCursor();
    EXPECT_EQ(GrCurrentCursor(), wait);
    app->endWaitCursor();
    app->endWaitCursor();
    EXPECT_EQ(GrCurrentCursor(), wait) << "only the third end restores the pointer";
    app->endWaitCursor();
    EXPECT_EQ(GrCurrentCursor(), arrow);
    for (int i = 0; i < 3; ++i)
        app->beginWaitCursor();
    // TRUE drops the whole count from 3 to 0 in one call, where a plain end would leave 2.
    app->endWaitCursor(TRUE);
    EXPECT_EQ(GrCurrentCursor(), arrow) << "ending all restores it at once";
    EXPECT_EQ(app->getWaitCount(), 0u);
    // The current pointer belongs to the graphics layer, not to the application, so it is cleared
    // here rather than left referring to a cursor of this test's application.
    GrSetCursor(nullptr);
}

using CursorDeathTest = CursorTest;

TEST_F(CursorDeathTest, MisusesEndTheProgram) {
    // In this style the child process runs the test again from its start instead of continuing
    // from a bare fork, so the set-up is repeated for each death.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A row of 33 pixels needs 5 bytes, 80 for 16 rows, so 528 bytes are ample and the size check
    // is the only thing that can fail.
    std::vector<FXuchar> bits(33 * 16, 0xff);
    EXPECT_DEATH(FXCursor(app.get(), bits.data(), bits.data(), 33, 16).create(),
                 "FXCursor::create: cursor exceeds maximum size of 32x32 pixels");
    // At 8 by 8 the size is within the limit, which leaves the missing mask as the only reason to
    // end.
    EXPECT_DEATH(FXCursor(app.get(), bits.data(), nullptr, 8, 8).create(),
                 "FXCursor::create: cursor needs both source and mask");
}

} // namespace
