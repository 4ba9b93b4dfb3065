// `tk-driver run` painting a window on a memory display: the screenshot, read back through libpng,
// must hold the fills, lines and text at the window's place on the screen, the text as the layer
// draws it with the same font, and nothing outside the window.
#include "files/process.h"
#include "gr/context.h"
#include "gr/font.h"
#include "tests/gr/canvas.h"
#include "tests/gr/png_io.h"
#include "tests/gr/test_font.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/tk_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Painted {
    int status = -1;
    std::string out;
    RgbImage screen;
};

// A small picture of distinct colours, written through libpng.
RgbImage picture() {
    RgbImage p;
    p.width = 6;
    p.height = 4;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            p.rgb.push_back(uint8_t(40 * x + 15));
            p.rgb.push_back(uint8_t(60 * y + 7));
            p.rgb.push_back(uint8_t(x == y ? 250 : 90));
        }
    return p;
}

Painted paint_script(const std::string& script, const std::string& display = "320x200x32") {
    temp_dir dir;
    write_file(dir / "script", script);
    EXPECT_TRUE(write_png(dir / "picture.png", picture()));
    const std::string driver = tk_driver_path();
    Painted p;
    p.out = command_output("cd " + shell_quote(dir.path()) + " && WIPER_DISPLAY=memory:" + display +
                               " WIPER_SCREENSHOT=" + shell_quote(dir / "shot.png") + " " +
                               shell_quote(driver) + " run " + shell_quote(dir / "script") + " 2>&1",
                           &p.status);
    if (p.status == 0) {
        EXPECT_TRUE(read_png(dir / "shot.png", p.screen));
    }
    return p;
}

constexpr uint32_t RED = 0x0000FF, GREEN = 0x00FF00, BLUE = 0xFF0000, WHITE = 0xFFFFFF;
// The desktop under every window: red 58, green 110, blue 165.
constexpr uint32_t DESKTOP = 0xA56E3A;

TEST(TkPaintScript, ScreenshotHoldsWhatTheLinesPainted) {
    Painted p = paint_script("window w 10 20 120 80\n"
                             "show w\n"
                             "process\n"
                             "paint w setForeground #ff0000\n"
                             "paint w fillRectangle 5 5 30 20\n"
                             "paint w setForeground #0000ff\n"
                             "paint w fillRectangles 50,5,10,10 55,10,10,10\n"
                             "paint w setForeground #00ff00\n"
                             "paint w drawLine 0 79 119 79\n"
                             "paint w drawRectangle 70 40 20 10\n"
                             "paint w setForeground #ffffff\n"
                             "text w 4 60 \"Wipe  disk\" bold\n"
                             "paint w drawPoint 200 200\n"
                             "image pic picture.png\n"
                             "drawimage w pic 116 3\n"
                             "screenshot\n");
    ASSERT_EQ(p.status, 0) << p.out;
    EXPECT_NE(p.out.find("{\"screenshot\":"), std::string::npos);
    ASSERT_EQ(p.screen.width, 320);
    ASSERT_EQ(p.screen.height, 200);
    const RgbImage& s = p.screen;
    // The fill, at the window's place: columns 15..44, rows 25..44.
    for (int y = 20; y < 50; ++y)
        for (int x = 10; x < 50; ++x)
            EXPECT_EQ(s.word(x, y) == RED, x >= 15 && x < 45 && y >= 25 && y < 45) << x << "," << y;
    // Two overlapping blue squares filled as one.
    EXPECT_EQ(s.word(60, 25), BLUE);
    EXPECT_EQ(s.word(74, 34), BLUE);
    EXPECT_NE(s.word(60, 38), BLUE);
    // The bottom line spans the window's whole width and stops at its edges.
    for (int x = 10; x < 130; ++x)
        EXPECT_EQ(s.word(x, 99), GREEN) << x;
    EXPECT_NE(s.word(9, 99), GREEN);
    EXPECT_NE(s.word(130, 99), GREEN);
    // The outline covers columns 80..100 and rows 60..70.
    EXPECT_EQ(s.word(80, 60), GREEN);
    EXPECT_EQ(s.word(100, 70), GREEN);
    EXPECT_NE(s.word(90, 65), GREEN);
    // Nothing reaches the screen outside the window: the desktop shows there.
    EXPECT_EQ(s.word(200, 150), DESKTOP);
    EXPECT_EQ(s.word(131, 50), DESKTOP);

    // The text, against the layer's own drawing of it with the bold font at the same place.
    ASSERT_TRUE(load_test_font());
    GrFontHandle bold;
    GrOpenFont(bold, nullptr, false, 700, true);
    Canvas expected(32, 320, 200);
    expected.c->setForeground(0);
    expected.c->fillRegion(GrRegion(GrRect{0, 0, 320, 200}));
    expected.c->setForeground(WHITE);
    const std::u16string text = u"Wipe disk";
    expected.c->drawText16(14, 80, reinterpret_cast<const uint16_t*>(text.data()), int(text.size()), &bold,
                           true);
    const std::vector<uint32_t> drawn = expected.words();
    int lit = 0;
    for (int y = 60; y < 95; ++y)
        for (int x = 14; x < 130; ++x) {
            const bool want = drawn[size_t(y) * 320 + size_t(x)] == WHITE;
            lit += want;
            EXPECT_EQ(s.word(x, y) == WHITE, want) << x << "," << y;
        }
    EXPECT_GT(lit, 20) << "the text draws visible pixels";

    // The picture at (116, 3) in the window, as the layer draws the same pixels from an image with
    // alpha, cut at the window's right edge (screen column 129).
    const RgbImage pic = picture();
    std::vector<uint8_t> rgba;
    for (size_t i = 0; i < pic.rgb.size(); i += 3)
        rgba.insert(rgba.end(), {pic.rgb[i], pic.rgb[i + 1], pic.rgb[i + 2], 255});
    GrImage alpha;
    ASSERT_TRUE(alpha.create(pic.width, pic.height, GrImageAlpha));
    alpha.setPixels(rgba.data(), 4);
    expected.c->drawImage(GrRect{126, 23, 130, 27}, alpha, 0, 0);
    const std::vector<uint32_t> with_picture = expected.words();
    for (int y = 23; y < 27; ++y)
        for (int x = 126; x < 132; ++x)
            EXPECT_EQ(s.word(x, y), x < 130 ? with_picture[size_t(y) * 320 + size_t(x)] : DESKTOP)
                << x << "," << y;
    EXPECT_NE(s.word(126, 23), 0u);
}

TEST(TkPaintScript, FillingOverChildrenOnlyWhenAsked) {
    const std::string windows = "window p 0 0 100 60\n"
                                "window c 10 10 20 20 parent p\n"
                                "show p\n"
                                "show c\n"
                                "process\n";
    const std::string fill = "paint p setForeground #ff0000\npaint p fillRectangle 0 0 100 60\nscreenshot\n";
    Painted clipped = paint_script(windows + fill);
    ASSERT_EQ(clipped.status, 0) << clipped.out;
    EXPECT_EQ(clipped.screen.word(5, 5), RED);
    EXPECT_NE(clipped.screen.word(15, 15), RED) << "the child's area is cut out";
    // The context over the children starts afresh, so painters switch before they set colours.
    Painted over = paint_script(windows + "paint p clipChildren 0\n" + fill);
    ASSERT_EQ(over.status, 0) << over.out;
    EXPECT_EQ(over.screen.word(5, 5), RED);
    EXPECT_EQ(over.screen.word(15, 15), RED) << "drawn over the child";
    EXPECT_NE(over.screen.word(150, 15), RED);
}

TEST(TkPaintScript, BadLinesFailWithTheirReason) {
    struct Case {
        const char* line;
        const char* reason;
    } cases[] = {
        {"paint w drawSomething 1 2", "unknown paint operation"},
        {"paint nobody drawLine 0 0 1 1", "no such object"},
        {"paint w setForeground red", "bad argument"},
        {"text w 1 2 unquoted", "the text must be quoted"},
        {"text w 1 2 \"x\" gothic", "unknown font"},
        {"drawimage w nothing 0 0", "no picture named"},
    };
    for (const Case& c : cases) {
        Painted p = paint_script(std::string("window w 0 0 20 20\n") + c.line + "\n");
        EXPECT_EQ(p.status, 1) << c.line;
        EXPECT_NE(p.out.find(c.reason), std::string::npos) << c.line << ": " << p.out;
    }
}

TEST(TkPaintScript, ScreenshotNeedsItsPath) {
    temp_dir dir;
    write_file(dir / "script", "screenshot\n");
    const std::string driver = tk_driver_path();
    int status = -1;
    std::string out =
        command_output("env -u WIPER_SCREENSHOT WIPER_DISPLAY=memory:64x48x16 " + shell_quote(driver) +
                           " run " + shell_quote(dir / "script") + " 2>&1",
                       &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("WIPER_SCREENSHOT is not set"), std::string::npos) << out;
}

} // namespace
