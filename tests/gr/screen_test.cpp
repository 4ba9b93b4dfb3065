// Screen contexts: the same script drawn through a screen context over a memory framebuffer and
// through an image context of the same format gives the same pixels, operation by operation; the
// screen's clip and origin rules; nothing is drawn past the visible width of a line.
#include "gr/image.h"
#include "gr/image_context.h"
#include "gr/screen_context.h"
#include "tests/gr/draw_script.h"
#include "tests/gr/test_font.h"
#include "tests/gr/vga_emulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int ScreenW = 64, ScreenH = 48, ScreenPad = 9;

// One script per group of operations; each starts from a zeroed surface.
const std::vector<std::pair<std::string, std::string>> Scripts = {
    {"fills",
     "setForeground #ff8040\nfillRegion 2,2,30,20+40,5,60,40\nsetClipRegion 0,0,20,48+30,10,64,30\n"
     "setForeground #3060c0\nfillRegion 0,0,64,48\nresetClip\nsetFunction 0\nfillRegion 10,10,50,14\n"},
    {"stipple", "setBackground #20e020\nsetForeground #e02020\nsetStipple 55aa55aa0f0ff0f0 3 5 0\n"
                "fillRegion 0,0,64,24\nsetStipple 8142241818244281 1 2 1\nfillRegion 0,24,64,48\n"
                "setFunction 7\nfillRegion 5,5,30,40\n"},
    {"origin", "setOrigin 7 -3\nsetClipRegion 0,0,30,30\nsetForeground #c0c0c0\nfillRegion -5,-5,40,40\n"
               "drawPoint 1 5\ngetOrigin\ngetClipBox\ngetClipRegion\nreadPixel 1 5\nreadPixel 100 100\n"},
    {"lines", "setForeground #ffff00\ndrawLine 0 0 63 47\ndrawLine 63 0 0 47\ndrawLine 5 40 60 41\n"
              "drawLine 30 2 31 45\ndrawLine -100 10 200 12\nsetStipple f0f0f0f0f0f0f0f0 0 0 1\n"
              "drawLine 0 20 63 20\n"},
    {"arcs", "setForeground #00ffff\ndrawArc 2 2 40 30 0 23040\nfillArc 20 10 30 30 1000 9000\n"
             "drawArc 30 5 5 40 -2000 16000\nfillArc 0 25 60 20 5760 -11520\n"},
    {"polygons", "setForeground #ff00ff\nfillPolygon 5,5 60,10 30,45\nfillPolygon 0,0 10,0 10,10 0,10\n"
                 "setClipRegion 20,0,40,48\nfillPolygon -10,20 80,25 30,47\n"},
    {"bitmaps", "setForeground #ffffff\nsetBackground #202080\ndrawBitmap 3 4 12x3:ff0f81a0550a\n"
                "setStipple aa55aa55aa55aa55 0 0 1\ndrawBitmapStippled 20 4 12x3:ff0f81a0550a\n"
                "drawBitmap -4 -1 9x2:ff01aa00\n"},
    {"images", "drawImage 0,0,16,16 16x16:ramp 0 0\ndrawImage 20,0,36,16 16x16:ramp/80 0 0\n"
               "drawImageMasked 40,0,56,16 16x16:ramp 16x16:" +
                   std::string(64, 'c') +
                   " 0 0\n"
                   "readImage 0,0,16,16 16x16 0 0\ndrawImage 0,20,16,36 saved 0 0\n"
                   "drawImage 50,40,70,60 16x16:#ff0000 0 0\n"},
    {"blending",
     "setForeground #ffffff\nfillRegion 0,0,32,48\nsetForeground #0000ff\n"
     "blendRectangle 10,10,50,40 40\nblendPixels 0,0,20,20 20x20:ramp/80 0 0 1 1 0 0\n"
     "blendPixels 30,0,50,20 20x20:ramp/c0 0 0 0 0 0 0\nblendPixels 5,25,60,45 none 0 0 1 0 1 99\n"
     "setBackground #404040\nblendPixels 40,30,64,48 none 0 0 0 1 1 200\n"},
    {"transfers", "putImage 60,40,80,60 16x16:ramp 2 3\nputMaskedImage -3,-3,13,13 16x16:ramp 16x16:" +
                      std::string(64, '5') +
                      " 0 0\nputBlendedImage 20,20,36,36 16x16:#00ff00/80 0 0 1 1 0 0\n"
                      "getImage 18,18,34,34 16x16 0 0\nputImage 40,0,56,16 saved 0 0\n"},
    {"text", "setForeground #ffffff\nsetBackground #000080\ndrawText16 2 12 \"Wipe é ő ?\" 0\n"
             "drawText16 2 26 \"Bold Łódź\" 1 bold\ndrawText16 -3 40 \"fixed ©\" 0 fixed\n"
             "setClipRegion 10,30,40,48\ndrawText8 0 46 \"clipped\" 0\n"},
};

struct Surfaces {
    GrImage image;
    std::unique_ptr<GrContextI> image_context;
    std::vector<uint8_t> memory;
    GrFramebuffer fb;
    std::unique_ptr<VgaEmulator> vga; // the planar screen's controller and planes (depth 4)
    std::unique_ptr<GrContext> screen;
    std::size_t bytes, line;

    explicit Surfaces(int depth) {
        GrSetImageFormat(depth);
        image.create(ScreenW, ScreenH, 0);
        image_context.reset(image.createContext());
        bytes = std::size_t(GrImageBytesPerPixel());
        line = depth == 4 ? ScreenW / 8 + ScreenPad : ScreenW * bytes + ScreenPad;
        memory.assign(line * ScreenH, 0);
        fb.pixels = memory.data();
        fb.setSize(ScreenW, ScreenH, line);
        if (depth == 4) {
            vga = std::make_unique<VgaEmulator>(line * ScreenH);
            fb.vga = vga.get();
        }
        screen.reset(GrScreenContextFactoryFor(depth == 15 ? 16 : depth, depth == 32 ? 24 : depth)(
            fb, GrRegion(GrRect{0, 0, ScreenW, ScreenH}), 0, 0));
    }
};

std::string run(GrContext& c, const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    EXPECT_TRUE(run_draw_script(c, ScreenW, ScreenH, in, out, err)) << err.str();
    return out.str();
}

class ScreenMatchesImage : public ::testing::TestWithParam<int> {};

TEST_P(ScreenMatchesImage, EveryScript) {
    ASSERT_TRUE(load_test_font());
    for (const auto& entry : Scripts) {
        SCOPED_TRACE(entry.first);
        Surfaces s(GetParam());
        ASSERT_TRUE(s.screen);
        const std::string image_out = run(*s.image_context, entry.second);
        const std::string screen_out = run(*s.screen, entry.second);
        EXPECT_EQ(image_out, screen_out);
        int differing = 0;
        for (int y = 0; y < ScreenH; ++y) {
            const uint8_t* row = s.memory.data() + y * s.line;
            if (std::memcmp(row, s.image.pixels + y * ScreenW * s.bytes, ScreenW * s.bytes)) ++differing;
            for (std::size_t k = ScreenW * s.bytes; k < s.line; ++k)
                ASSERT_EQ(row[k], 0) << "drawn past the width on row " << y;
        }
        EXPECT_EQ(differing, 0) << "rows differ";
        EXPECT_NE(std::count(s.memory.begin(), s.memory.end(), 0), std::ptrdiff_t(s.memory.size()))
            << "the script drew nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ScreenMatchesImage, ::testing::Values(8, 15, 16, 24, 32),
                         [](const auto& info) { return "Depth" + std::to_string(info.param); });

// The planar screen: the same scripts drawn through the graphics controller leave in the planes
// the indices the 4-bit image context holds, answer the same, and leave the controller in write
// mode 2 with the replace function.
TEST(PlanarScreen, MatchesImageContext) {
    ASSERT_TRUE(load_test_font());
    for (const auto& entry : Scripts) {
        SCOPED_TRACE(entry.first);
        Surfaces s(4);
        ASSERT_TRUE(s.screen);
        EXPECT_EQ(run(*s.image_context, entry.second), run(*s.screen, entry.second));
        EXPECT_EQ(s.vga->faults, "");
        EXPECT_EQ(s.vga->reg[GrVgaMode], GrVgaWriteMode2);
        EXPECT_EQ(s.vga->reg[GrVgaFunction], GrVgaReplace);
        int differing = 0, drawn = 0;
        for (int y = 0; y < ScreenH; ++y) {
            for (int x = 0; x < ScreenW; ++x) {
                const int got = s.vga->index(y * s.line + x / 8, x % 8);
                differing += got != (s.image.pixels[y * ScreenW + x] & 15);
                drawn += got != 0;
            }
            for (std::size_t k = ScreenW / 8; k < s.line; ++k)
                ASSERT_TRUE(s.vga->planeByteZero(y * s.line + k)) << "drawn past the width on row " << y;
        }
        EXPECT_EQ(differing, 0) << "pixels differ";
        EXPECT_GT(drawn, 0) << "the script drew nothing";
    }
}

// Spans: a partial first byte, whole bytes at mask 0xFF, a partial last byte.
TEST(PlanarScreen, SpanMasks) {
    struct Case {
        int x, n;
        std::vector<uint8_t> masks;
    };
    for (const Case& c : {Case{3, 2, {0x18}}, Case{5, 20, {0x07, 0xFF, 0xFF, 0x80}}, Case{8, 8, {0xFF}},
                          Case{0, 3, {0xE0}}, Case{7, 1, {0x01}}}) {
        Surfaces s(4);
        s.vga->writes.clear();
        s.vga->record_writes = true;
        s.screen->setForeground(0xFFFFFF);
        s.screen->fillRegion(GrRegion(GrRect{c.x, 1, c.x + c.n, 2}));
        std::vector<uint8_t> masks;
        for (const auto& w : s.vga->writes) {
            EXPECT_EQ(w.offset, s.line + (c.x / 8) + masks.size());
            masks.push_back(w.mask);
        }
        EXPECT_EQ(masks, c.masks) << c.x << "+" << c.n;
        for (int x = 0; x < ScreenW; ++x) // the span white, the rest of its bytes kept from the latches
            ASSERT_EQ(s.vga->index(s.line + x / 8, x % 8), x >= c.x && x < c.x + c.n ? 15 : 0) << x;
    }
}

// The emulated controller keeps only what the hardware keeps: a display drawn for hours does not
// grow. Only a test that asks for the log of memory writes gets one.
TEST(PlanarScreen, ManyFillsKeepNoRecordOfWrites) {
    Surfaces s(4);
    for (int i = 0; i < 50; ++i) {
        s.screen->setForeground(i % 2 ? 0xFFFFFFu : 0x0000FFu);
        s.screen->fillRegion(GrRegion(GrRect{0, 0, ScreenW, ScreenH}));
    }
    EXPECT_EQ(s.vga->writes.capacity(), 0u);
    EXPECT_EQ(s.vga->faults, "");
    EXPECT_EQ(s.screen->readPixel(5, 5), 0xFFFFFFu); // the last fill is on the planes
}

TEST(PlanarScreen, ColoursInversionAndReadBack) {
    Surfaces s(4);
    GrContext& c = *s.screen;
    c.setForeground(0xFFFFFF);
    c.fillRegion(GrRegion(GrRect{0, 0, ScreenW, ScreenH}));
    // Read back from the planes, not a constant: white on a white screen.
    EXPECT_EQ(c.readPixel(5, 5), 0xFFFFFFu);
    c.setForeground(0xFF0000); // pure blue: index 1
    c.fillRegion(GrRegion(GrRect{0, 0, 4, 1}));
    EXPECT_EQ(s.vga->index(0, 2), 1);
    c.setFunction(GrFunctionCopy + 1);
    c.fillRegion(GrRegion(GrRect{2, 0, 12, 1})); // blue -> 14 (yellow), white -> 0 (black)
    EXPECT_EQ(s.vga->index(0, 1), 1);
    EXPECT_EQ(s.vga->index(0, 2), 14);
    EXPECT_EQ(s.vga->index(0, 4), 0);
    EXPECT_EQ(s.vga->index(1, 3), 0);
    EXPECT_EQ(s.vga->index(1, 4), 15);
    EXPECT_EQ(c.readPixel(3, 0), GrColors4::toWord(14));
    EXPECT_EQ(s.vga->reg[GrVgaFunction], GrVgaReplace);
    EXPECT_EQ(s.vga->faults, "");
    // No controller, or a line shorter than the width: no context.
    GrFramebuffer fb;
    std::vector<uint8_t> mem(100);
    fb.pixels = mem.data();
    fb.setSize(16, 4, 2);
    EXPECT_EQ(GrCreateScreenContext4(fb, GrRegion(GrRect{0, 0, 16, 4}), 0, 0), nullptr);
    fb.vga = s.vga.get();
    fb.setSize(17, 4, 2);
    EXPECT_EQ(GrCreateScreenContext4(fb, GrRegion(GrRect{0, 0, 17, 4}), 0, 0), nullptr);
}

TEST(ScreenContext, WindowContextClipAndOrigin) {
    Surfaces s(16);
    // A window at (10, 20): its base clip is its visible part, its (0, 0) its corner.
    GrRegion visible(GrRect{10, 20, 40, 40});
    std::unique_ptr<GrContext> c(GrCreateScreenContext16(s.fb, visible, 10, 20));
    c->setClipRegion(GrRegion(GrRect{0, 0, 100, 5}));
    GrRegion got;
    c->getClipRegion(got);
    EXPECT_EQ(got.bounds().x1, 30);
    EXPECT_EQ(got.bounds().y1, 5);
    c->setOrigin(3, 4);
    int x, y;
    c->getOrigin(x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    c->resetClip();
    c->setForeground(0xFFFFFF);
    c->fillRegion(GrRegion(GrRect{-100, -100, 100, 100}));
    for (int yy = 0; yy < ScreenH; ++yy)
        for (int xx = 0; xx < ScreenW; ++xx) {
            bool inside = xx >= 10 && xx < 40 && yy >= 20 && yy < 40;
            ASSERT_EQ(s.memory[yy * s.line + xx * 2] != 0, inside) << xx << "," << yy;
        }
    // The stipple is anchored at the origin in force and stays put when the origin moves.
    c->setOrigin(0, 0);
    const uint8_t checker[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    c->setStipple(checker, 0, 0, false);
    c->setOrigin(1, 0);
    c->setForeground(0x0000FF);
    c->setBackground(0);
    c->fillRegion(GrRegion(GrRect{-1, 0, 1, 1}));
    EXPECT_EQ(c->readPixel(-1, 0), 0x0000F8u); // the window's corner: bit 0 of 0x55 (red, 5 bits)
    EXPECT_EQ(c->readPixel(0, 0), 0u);
}

TEST(ScreenContext, FactoriesByMode) {
    EXPECT_EQ(GrScreenContextFactoryFor(4, 4), &GrCreateScreenContext4);
    EXPECT_EQ(GrScreenContextFactoryFor(8, 8), &GrCreateScreenContext8);
    EXPECT_EQ(GrScreenContextFactoryFor(16, 15), &GrCreateScreenContext15);
    EXPECT_EQ(GrScreenContextFactoryFor(16, 16), &GrCreateScreenContext16);
    EXPECT_EQ(GrScreenContextFactoryFor(24, 24), &GrCreateScreenContext24);
    EXPECT_EQ(GrScreenContextFactoryFor(32, 24), &GrCreateScreenContext32);
    EXPECT_EQ(GrScreenContextFactoryFor(16, 12), nullptr);
    EXPECT_EQ(GrScreenContextFactoryFor(12, 12), nullptr);
    // A line shorter than the width is refused rather than drawn over the next rows.
    GrFramebuffer fb;
    std::vector<uint8_t> mem(100);
    fb.pixels = mem.data();
    fb.setSize(10, 10, 10);
    EXPECT_EQ(GrCreateScreenContext16(fb, GrRegion(GrRect{0, 0, 10, 10}), 0, 0), nullptr);
}

} // namespace
