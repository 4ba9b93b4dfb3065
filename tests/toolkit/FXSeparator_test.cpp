// Separators: default sizes from the line style, paddings and frame border; the line colours; and
// the line's pixels drawn through a device context on a 32-bit memory display.
#include "tests/toolkit/container_fixture.h"
#include "tests/toolkit/drawing_app.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXSeparator.h"
#include "toolkit/FXShell.h"

#include <memory>

namespace {

using Separators = Containers;

// Across the line the size is both paddings, twice the border and the line's thickness: 3 + 4 + 2
// x 1 + 2 = 11 for the sunken ridge. Along the line there is no length to add, so only paddings
// and border count: 1 + 2 + 2 = 5. A separator with no line style still takes one pixel.
TEST_F(Separators, DefaultSizeIsPaddingsBorderAndTheLine) {
    struct Case {
        bool horizontal;
        FXuint opts;
        FXint pl, pr, pt, pb;
        FXint w, h;
    } cases[] = {
        {true, SEPARATOR_GROOVE, 0, 0, 0, 0, 0, 2},
        {true, SEPARATOR_RIDGE, 1, 1, 0, 0, 2, 2},
        {true, SEPARATOR_LINE, 0, 0, 0, 0, 0, 1},
        {true, SEPARATOR_NONE, 0, 0, 0, 0, 0, 1},
        {true, SEPARATOR_RIDGE | FRAME_SUNKEN, 1, 2, 3, 4, 5, 11}, // border 1
        {true, SEPARATOR_LINE | FRAME_THICK, 0, 0, 0, 0, 4, 5},    // a groove: border 2
        {false, SEPARATOR_GROOVE, 1, 1, 0, 0, 4, 0},
        {false, SEPARATOR_LINE | FRAME_LINE, 0, 0, 2, 3, 3, 7},       // border 1
        {false, SEPARATOR_GROOVE | SEPARATOR_LINE, 0, 0, 0, 0, 2, 0}, // the groove wins
    };
    auto* shell = new FXShell(&app, 0, 0, 0, 100, 100);
    for (const Case& c : cases) {
        // The two branches have different pointer types; casting one to FXWindow* lets the other
        // convert to that common type.
        FXWindow* sep = c.horizontal
                            ? static_cast<FXWindow*>(new FXHorizontalSeparator(shell, c.opts, 0, 0, 0, 0,
                                                                               c.pl, c.pr, c.pt, c.pb))
                            : new FXVerticalSeparator(shell, c.opts, 0, 0, 0, 0, c.pl, c.pr, c.pt, c.pb);
        EXPECT_EQ(sep->getDefaultWidth(), c.w) << c.horizontal << " " << std::hex << c.opts;
        EXPECT_EQ(sep->getDefaultHeight(), c.h) << c.horizontal << " " << std::hex << c.opts;
    }
    delete shell;
}

// The plain line style alone picks a colour by direction: shadow when horizontal, border when
// vertical. A horizontal groove keeps the border colour.
TEST_F(Separators, PlainLineColourDiffersByDirection) {
    auto* shell = new FXShell(&app, 0, 0, 0, 100, 100);
    EXPECT_EQ((new FXHorizontalSeparator(shell, SEPARATOR_LINE))->getBorderColor(), app.getShadowColor());
    EXPECT_EQ((new FXVerticalSeparator(shell, SEPARATOR_LINE))->getBorderColor(), app.getBorderColor());
    EXPECT_EQ((new FXHorizontalSeparator(shell, SEPARATOR_GROOVE))->getBorderColor(), app.getBorderColor());
    // Were the two application colours equal, the checks above could not tell the directions
    // apart.
    EXPECT_NE(app.getShadowColor(), app.getBorderColor());
    // The class records make them by name, as loading a stream does.
    EXPECT_NE(FXMetaClass::getMetaClassFromName("FXHorizontalSeparator"), nullptr);
    EXPECT_NE(FXMetaClass::getMetaClassFromName("FXVerticalSeparator"), nullptr);
    delete shell;
}

class SeparatorPixels : public DrawingApp {
protected:
    // The 32-bit depth lets a pixel be compared directly with a colour value.
    void SetUp() override { open("320x200x32"); }

    // The separator painted over a canvas of its size, as the colour words of its pixels.
    std::unique_ptr<ImageDrawable> painted(FXFrame* sep, FXint w, FXint h) {
        // The size must be set before painting, because the separator places its line from its own
        // width and height.
        sep->position(0, 0, w, h);
        auto canvas = std::make_unique<ImageDrawable>(app.get(), w, h);
        // Declared after the canvas, so it is destroyed first. Returning the pointer hands over
        // ownership without moving the drawable, which keeps the context's raw pointer valid until
        // then.
        FXDCWindow dc(canvas.get());
        sep->paint(dc, FXRectangle(0, 0, FXshort(w), FXshort(h)));
        return canvas;
    }
    // Drops the top byte, which holds alpha in a colour, so that the red, green and blue bytes
    // alone are compared.
    static uint32_t rgb(FXColor c) { return c & 0xFFFFFFu; }
};

TEST_F(SeparatorPixels, GrooveRunsBetweenTheSidePaddings) {
    auto* shell = new FXShell(app.get(), 0, 0, 0, 320, 200);
    auto* sep = new FXHorizontalSeparator(shell, SEPARATOR_GROOVE, 0, 0, 0, 0, 1, 1, 0, 0);
    auto canvas = painted(sep, 200, 2);
    const uint32_t back = rgb(sep->getBackColor());
    // The groove is a shadow row above a highlight row, which gives the etched look.
    const uint32_t rows[2] = {rgb(app->getShadowColor()), rgb(app->getHiliteColor())};
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(canvas->at(0, y), back) << y;
        EXPECT_EQ(canvas->at(199, y), back) << y;
        // Paddings of 1 on a width of 200 leave columns 1 to 198 for the groove; an assertion
        // stops at the first wrong pixel instead of reporting a whole row.
        for (int x = 1; x <= 198; ++x)
            ASSERT_EQ(canvas->at(x, y), rows[y]) << x << "," << y;
    }
    delete shell;
}

TEST_F(SeparatorPixels, VerticalLineStopsAtTheBottomPadding) {
    auto* shell = new FXShell(app.get(), 0, 0, 0, 320, 200);
    // 3 wide: the one-pixel line sits in column 1; pads 3 above and 1 below leave rows 3 .. 18.
    auto* sep = new FXVerticalSeparator(shell, SEPARATOR_LINE, 0, 0, 0, 0, 0, 0, 3, 1);
    auto canvas = painted(sep, 3, 20);
    const uint32_t back = rgb(sep->getBackColor()), line = rgb(app->getBorderColor());
    for (int y = 0; y < 20; ++y) {
        // The bottom padding of 1 ends the line before row 19, so row 18 is its last. The
        // neighbouring columns must stay background over the full height.
        EXPECT_EQ(canvas->at(1, y), y >= 3 && y <= 18 ? line : back) << y;
        EXPECT_EQ(canvas->at(0, y), back) << y;
        EXPECT_EQ(canvas->at(2, y), back) << y;
    }
    delete shell;
}

} // namespace
