// Opening the display over memory framebuffers that describe themselves as drivers do, the modes it
// refuses, panning, the colour map, console switching and closing.
#include "gr/context.h"
#include "gr/display.h"
#include "gr/event_wait.h"
#include "gr/framebuffer_device.h"
#include "gr/window.h"
#include "tests/gr/fake_input.h"
#include "tests/gr/memory_display.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <functional>
#include <sys/wait.h>
#include <thread>

namespace {

// One row of the mode table. The four pixel values are compared as numbers built low byte first
// from memory; at depth 4 they are built from the RGB readback instead, so 0x0000AA there is a red
// of 170.
struct ModeCase {
    const char* mode;
    int depth;                        // reported colour depth
    int bytes;                        // bytes per pixel
    std::size_t line;                 // bytes a line
    uint32_t red, green, blue, white; // the pixels in the framebuffer (planar: the colours read back)
};
// GoogleTest picks this overload up when it prints a parameter; without it a failing case would be
// shown as the raw bytes of the struct.
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.mode;
}

// A line is width times bytes per pixel, except at 4 bits, where a plane holds 8 pixels a byte:
// 640 / 8 = 80. The 32-bit mode still reports depth 24. In the 8-bit cube red is 20 + 5 = 25,
// green 20 + 6 x 5 = 50, blue 20 + 36 x 5 = 200, and white, all three together, 235.
const ModeCase modes[] = {
    // The VGA palette's nearest: red, green, blue at 170, white.
    {"640x480x4", 4, 1, 80, 0x0000AA, 0x00AA00, 0xAA0000, 0xFFFFFF},
    // The cube's entries 20 + 36 b + 6 g + r.
    {"640x480x8", 8, 1, 640, 25, 50, 200, 235},
    {"800x600x15", 15, 2, 1600, 0x7C00, 0x03E0, 0x001F, 0x7FFF},
    {"800x600x16", 16, 2, 1600, 0xF800, 0x07E0, 0x001F, 0xFFFF},
    {"1024x768x24", 24, 3, 3072, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF},
    {"1024x768x32", 24, 4, 4096, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF},
};

class DisplayModes : public MemoryDisplay, public ::testing::WithParamInterface<ModeCase> {};

// The device pointer stays in use after the open, so the values the display reports can be held
// against the framebuffer's own description and the pixels against its memory.
TEST_P(DisplayModes, OpenInTheFramebuffersModeClearTheScreenAndDrawItsColours) {
    const ModeCase& c = GetParam();
    GrSetInputHooks(GrInputHooks{});
    GrMemoryFramebuffer* device = UseMemoryDisplay(std::string("memory:") + c.mode);
    ASSERT_NE(device, nullptr);
    // Video memory holds whatever was there before.
    device->memory.assign(device->fixed.smem_len, 0x5A);
    // The request is not a mode change: the framebuffer's own mode is reported back.
    int w = 320, h = 200, d = 16;
    ASSERT_TRUE(GrOpenDisplay(w, h, d, 0));
    EXPECT_EQ(w, int(device->variable.xres));
    EXPECT_EQ(h, int(device->variable.yres));
    EXPECT_EQ(d, c.depth);
    EXPECT_EQ(GrColorDepth(), c.depth);
    EXPECT_EQ(GrBytesPerPixel(), c.bytes);
    EXPECT_EQ(GrLineLength(), c.line);
    EXPECT_EQ(device->pans, 0);

    // The buffer starts as 0xFF and video memory as 0x5A, so neither a readback that writes
    // nothing nor a screen left uncleared can pass the count of zero bytes.
    std::vector<uint8_t> rgb(std::size_t(w) * h * 3, 0xFF);
    ASSERT_TRUE(GrReadScreen(rgb.data()));
    EXPECT_EQ(std::count(rgb.begin(), rgb.end(), 0), std::ptrdiff_t(rgb.size())) << "the screen is not black";

    // Red, green, blue and white land in the fields the framebuffer describes.
    GrContext* screen = GrScreenContext();
    // Drawing colours carry red in the low byte, so 0x0000FF is red here, while the 24-bit
    // framebuffer stores that same red as 0xFF0000.
    const uint32_t colors[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
    const uint32_t pixels[] = {c.red, c.green, c.blue, c.white};
    for (int i = 0; i < 4; ++i) {
        screen->setForeground(colors[i]);
        // The four colours become squares side by side, starting at x = 0, 8, 16 and 24.
        screen->fillRegion(GrRegion(GrRect{8 * i, 0, 8 * i + 8, 8}));
    }
    ASSERT_TRUE(GrReadScreen(rgb.data()));
    for (int i = 0; i < 4; ++i) {
        // The sample lies inside its own square: for i = 2 it is x = 19, y = 2, in the square that
        // starts at 16.
        const std::size_t x = std::size_t(8 * i + 3), y = 2;
        uint32_t got = 0;
        // A planar pixel is spread over several planes and has no address of its own, so its
        // colour is taken from the screen readback, red in the low byte.
        if (c.depth == 4) {
            const uint8_t* p = &rgb[(y * std::size_t(w) + x) * 3];
            got = uint32_t(p[0] | p[1] << 8 | p[2] << 16);
        } else {
            // Packed pixels are read straight from memory, low byte first: at 16 bits a red pixel
            // is the bytes 00 F8, which gives 0xF800.
            const uint8_t* p = GrFramebufferBase() + y * c.line + x * std::size_t(c.bytes);
            for (int k = 0; k < c.bytes; ++k)
                got |= uint32_t(p[k]) << (8 * k);
        }
        EXPECT_EQ(got, pixels[i]) << "colour " << i;
    }
    // A second open answers false and changes nothing.
    int w2 = 1, h2 = 1, d2 = 1;
    // The size variables go in as 1 so that a refused open that still wrote to them would show;
    // the screen must also keep the width of the first open.
    EXPECT_FALSE(GrOpenDisplay(w2, h2, d2, 0));
    EXPECT_EQ(w2, 1);
    EXPECT_EQ(GrScreenWidth(), w);
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, DisplayModes, ::testing::ValuesIn(modes),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                             // Turns a mode into a test name, for instance 640x480x4 into
                             // mode_640_480_4.
                             std::string name = info.param.mode;
                             std::replace(name.begin(), name.end(), 'x', '_');
                             return "mode_" + name;
                         });

// One framebuffer the display must refuse. The change is applied to a valid description of the
// mode, so what is altered there is the reason for the refusal.
struct Refusal {
    const char* name;
    const char* mode;
    std::function<void(fb_fix_screeninfo&, fb_var_screeninfo&)> change;
};
void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

// Blue where red should be: drawn as it is, every colour would come out wrong.
void bgr(fb_fix_screeninfo&, fb_var_screeninfo& v) {
    // At 32 bits this puts red at bit 0 and blue at bit 16, with the field lengths untouched.
    std::swap(v.red.offset, v.blue.offset);
}
// Three channels of `bits` each, red highest.
template <unsigned bits> void channels(fb_fix_screeninfo&, fb_var_screeninfo& v) {
    // The fields are offset, length and msb_right. With 4 bits red starts at bit 8 and the pixel
    // uses 12 of its 16 bits; with 10 bits red starts at bit 20 and 30 of 32 are used.
    // bits_per_pixel is left alone.
    v.red = {2 * bits, bits, 0};
    v.green = {bits, bits, 0};
    v.blue = {0, bits, 0};
}

// The geometry cases miss by the smallest step: a line of 64 pixels needs 256 bytes and gets 252,
// and a screen of 32 rows gets memory for 31.
const Refusal refusals[] = {
    {"bgr_32", "64x32x32", bgr},
    {"bgr_24", "64x32x24", bgr},
    {"bgr_16", "64x32x16", bgr},
    {"bgr_15", "64x32x15", bgr},
    {"depth_12_at_16_bits", "64x32x16", channels<4>},
    {"depth_30_at_32_bits", "64x32x32", channels<10>},
    {"msb_right", "64x32x32", [](fb_fix_screeninfo&, fb_var_screeninfo& v) { v.green.msb_right = 1; }},
    {"fixed_8_bit_palette", "64x32x8",
     [](fb_fix_screeninfo& f, fb_var_screeninfo&) { f.visual = FB_VISUAL_TRUECOLOR; }},
    {"planes_at_16_bits", "64x32x16",
     [](fb_fix_screeninfo& f, fb_var_screeninfo&) { f.type = FB_TYPE_PLANES; }},
    {"packed_4_bits", "64x32x4",
     [](fb_fix_screeninfo& f, fb_var_screeninfo&) { f.type = FB_TYPE_PACKED_PIXELS; }},
    {"12_bits_a_pixel", "64x32x16", [](fb_fix_screeninfo&, fb_var_screeninfo& v) { v.bits_per_pixel = 12; }},
    {"short_lines", "64x32x32", [](fb_fix_screeninfo& f, fb_var_screeninfo&) { f.line_length = 64 * 4 - 4; }},
    {"memory_short_of_the_screen", "64x32x32",
     [](fb_fix_screeninfo& f, fb_var_screeninfo&) { f.smem_len = 64 * 4 * 31; }},
    {"no_rows", "64x32x32", [](fb_fix_screeninfo&, fb_var_screeninfo& v) { v.yres = 0; }},
};

class DisplayRefusals : public MemoryDisplay, public ::testing::WithParamInterface<Refusal> {};

TEST_P(DisplayRefusals, FormatsAndGeometriesItCannotDrawRightAreRefused) {
    const Refusal& r = GetParam();
    fb_fix_screeninfo fixed;
    fb_var_screeninfo variable;
    // The description must be valid before it is altered, otherwise the open could fail for a
    // reason the case does not mean to test.
    ASSERT_TRUE(GrDescribeMemoryDisplay(std::string("memory:") + r.mode, fixed, variable));
    r.change(fixed, variable);
    GrUseFramebufferDevice(std::make_unique<GrMemoryFramebuffer>(fixed, variable));
    int w = 0, h = 0, d = 0;
    // Capturing starts before the open because the refusal is reported on stderr during the call.
    // Just the prefix is checked, so the wording may differ from case to case.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GrOpenDisplay(w, h, d, 0));
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("GRAPHAPI: "), std::string::npos) << message;
    EXPECT_FALSE(GrDisplayOpen());
    // Nothing is left behind: the next framebuffer opens.
    open("64x32x32");
}

INSTANTIATE_TEST_SUITE_P(Refused, DisplayRefusals, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             return std::string(info.param.name);
                         });

// The bad strings cover a zero, a negative and an oversized width, a missing depth, an unsupported
// depth, trailing text, a missing prefix and a planar width that is no multiple of 8.
TEST(MemoryDisplayDescription, OnlyTheVariableChoosesTheSubstituteAndBadDescriptionsAreRefused) {
    fb_fix_screeninfo f;
    fb_var_screeninfo v;
    for (const char* bad : {"memory:0x10x32", "memory:10x10x12", "memory:10x10", "memory:10x10x32x", "fb0",
                            "memory:-5x10x8", "memory:12x10x4", "memory:99999x10x32"})
        EXPECT_FALSE(GrDescribeMemoryDisplay(bad, f, v)) << bad;
    ASSERT_TRUE(GrDescribeMemoryDisplay("memory:1024x768x16", f, v));
    std::string why;
    // The check returns the colour depth, and the layout behind it is 5-6-5: blue at bit 0, green
    // 6 bits long, red from bit 11. A line is 1024 x 2 = 2048 bytes.
    EXPECT_EQ(GrCheckPixelFormat(f, v, why), 16);
    EXPECT_EQ(f.line_length, 2048u);
    EXPECT_GE(f.smem_len, 2048u * 768);
    // The memory size is a whole number of 4096-byte pages; here 2048 x 768 is already 384 of
    // them.
    EXPECT_EQ(f.smem_len % 4096, 0u);
    EXPECT_EQ(v.red.offset, 11u);
    EXPECT_EQ(v.green.length, 6u);
}

// A refused description says why, the size limit by its number.
TEST(MemoryDisplayDescription, ARefusalSaysWhy) {
    struct refused {
        const char* spec;
        const char* why;
    };
    // The rows also fix which reason is given: a zero width parses and fails the size limit, while
    // a negative one counts as bad syntax. The texts are compared whole, so rewording a message
    // means changing this table.
    for (const refused& r :
         {refused{"memory:100000x100000x32", "width and height must each be 1 to 8192 pixels"},
          refused{"memory:8193x10x32", "width and height must each be 1 to 8192 pixels"},
          refused{"memory:0x10x32", "width and height must each be 1 to 8192 pixels"},
          refused{"memory:-5x10x8", "it is not memory:WIDTHxHEIGHTxDEPTH"},
          refused{"memory:10x10", "it is not memory:WIDTHxHEIGHTxDEPTH"},
          refused{"memory:10x10x12", "the depth must be 4, 8, 15, 16, 24 or 32"},
          refused{"memory:12x10x4", "at depth 4 the width must be a multiple of 8"}}) {
        fb_fix_screeninfo f;
        fb_var_screeninfo v;
        std::string why;
        EXPECT_FALSE(GrDescribeMemoryDisplay(r.spec, f, v, &why)) << r.spec;
        EXPECT_EQ(why, r.why) << r.spec;
    }
    fb_fix_screeninfo f;
    fb_var_screeninfo v;
    // The limit is inclusive: 8192 passes where 8193 was refused above.
    EXPECT_TRUE(GrDescribeMemoryDisplay("memory:8192x8192x8", f, v));

    // The same refusal reached through the environment. The variable is removed before the text is
    // checked, so a failed expectation cannot leave it set for the tests that follow.
    setenv("WIPER_DISPLAY", "memory:100000x100000x32", 1);
    std::string error;
    EXPECT_EQ(GrChooseFramebuffer(error), nullptr);
    unsetenv("WIPER_DISPLAY");
    EXPECT_NE(
        error.find(
            "WIPER_DISPLAY=memory:100000x100000x32 is refused: width and height must each be 1 to 8192"),
        std::string::npos)
        << error;
}

// A 64x32x32 screen shown `yoffset` rows down a virtual screen of `rows` rows (memory for all of
// them), handed to the next open; the driver refuses to pan when `refuse_pan` is set.
GrMemoryFramebuffer* panned_display(unsigned rows, unsigned yoffset, bool refuse_pan) {
    fb_fix_screeninfo fixed;
    fb_var_screeninfo variable;
    EXPECT_TRUE(GrDescribeMemoryDisplay("memory:64x32x32", fixed, variable));
    variable.yres_virtual = rows;
    variable.yoffset = yoffset;
    // Memory stops at 64 rows, 64 x 4 x 64 = 16384 bytes. A virtual screen of 64 rows fits
    // exactly, and one of 72 has rows 64 to 71 beyond the end.
    fixed.smem_len = 64 * 4 * std::min(rows, 64u);
    auto device = std::make_unique<GrMemoryFramebuffer>(fixed, variable);
    device->refusePan = refuse_pan;
    // The pointer is taken before ownership moves to the display layer; callers may look through
    // it but must not delete it.
    GrMemoryFramebuffer* raw = device.get();
    GrUseFramebufferDevice(std::move(device));
    return raw;
}

// The screen starts at row 32 of 64. One pan must bring the offset to 0, and the drawing base must
// then be the first byte of memory.
TEST_F(MemoryDisplay, APannedScreenIsPannedBackAndDrawingStartsAtTheTop) {
    GrMemoryFramebuffer* raw = panned_display(64, 32, false);
    int w = 0, h = 0, d = 0;
    ASSERT_TRUE(GrOpenDisplay(w, h, d, 0));
    EXPECT_EQ(raw->pans, 1);
    EXPECT_EQ(raw->variable.yoffset, 0u);
    EXPECT_EQ(GrFramebufferBase(), raw->memory.data());
}

TEST_F(MemoryDisplay, WhereTheDriverWillNotPanDrawingGoesWhereTheScreenIsShown) {
    GrMemoryFramebuffer* raw = panned_display(64, 32, true);
    int w = 0, h = 0, d = 0;
    ASSERT_TRUE(GrOpenDisplay(w, h, d, 0));
    // Row 32 begins at byte 64 x 4 x 32 = 8192, so that is where drawing has to start when the
    // offset cannot be changed.
    EXPECT_EQ(GrFramebufferBase(), raw->memory.data() + 64 * 4 * 32);
    GrScreenContext()->setForeground(0xFFFFFF);
    GrScreenContext()->fillRegion(GrRegion(GrRect{0, 0, 64, 32}));
    // Byte 8188 opens the last pixel of row 31, just above the shown screen, and must stay 0; byte
    // 8192 is the first one the fill may touch.
    EXPECT_EQ(raw->memory[64 * 4 * 32 - 4], 0) << "drawn above the shown screen";
    EXPECT_EQ(raw->memory[64 * 4 * 32], 0xFF);
}

// The shown screen covers rows 40 to 71. With no way to pan back, drawing there would run past the
// 16384 bytes that exist, so the open has to fail.
TEST_F(MemoryDisplay, AScreenShownPastTheMemoryIsRefusedWhenTheDriverWillNotPanBack) {
    // 72 rows of virtual screen but memory for 64: rows 40 to 71 are not there.
    panned_display(72, 40, true);
    int w = 0, h = 0, d = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GrOpenDisplay(w, h, d, 0));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("GRAPHAPI: "), std::string::npos);
}

TEST_F(MemoryDisplay, TheEightBitColourMapIsTheColourCube) {
    open("64x32x8");
    ASSERT_EQ(device_->red.size(), 256u);
    EXPECT_EQ(device_->colorMapStart, 0u);
    auto entry = [&](int i) {
        return std::array<uint16_t, 3>{device_->red[i], device_->green[i], device_->blue[i]};
    };
    // Entries 0 and 255 lie outside the cube, which runs from 20 to 235, and are expected to be
    // black and white like its two ends.
    EXPECT_EQ(entry(0), (std::array<uint16_t, 3>{0, 0, 0}));
    EXPECT_EQ(entry(20), (std::array<uint16_t, 3>{0, 0, 0}));
    EXPECT_EQ(entry(235), (std::array<uint16_t, 3>{0xFF00, 0xFF00, 0xFF00}));
    EXPECT_EQ(entry(255), (std::array<uint16_t, 3>{0xFF00, 0xFF00, 0xFF00}));
    // Entry 82 has blue 1, green 4 and red 2. A step is 0x3300 in the 16-bit colour map, so five
    // steps give the full 0xFF00.
    EXPECT_EQ(entry(20 + 36 * 1 + 6 * 4 + 2), (std::array<uint16_t, 3>{2 * 0x3300, 4 * 0x3300, 0x3300}));
    // The conversion draws through those entries: pure blue is 20 + 36 x 5.
    GrScreenContext()->setForeground(0xFF0000);
    GrScreenContext()->drawPoint(3, 3);
    EXPECT_EQ(GrFramebufferBase()[3 * GrLineLength() + 3], 20 + 36 * 5);
}

// Opens a 32-bit display over fake input devices that count the console calls, so switches can be
// played by calling the signal handler directly.
class ConsoleSwitch : public MemoryDisplay {
protected:
    void SetUp() override {
        GrSetInputHooks(FakeMouse::hooks());
        device_ = UseMemoryDisplay("memory:64x32x32");
        int w = 0, h = 0, d = 0;
        ASSERT_TRUE(GrOpenDisplay(w, h, d, 0));
        // The keyboard is fetched after the open, and the events left by opening are then drained,
        // so the tests start from an empty queue.
        keyboard = FakeMouse::keyboard;
        drain();
    }
    // A zero timeout makes the wait a poll, so the loop ends as soon as nothing is queued.
    void drain() {
        GrEvent e;
        const timeval poll{0, 0};
        while (GrWaitEvent(&e, &poll)) {
        }
    }
    FakeKeyboard* keyboard = nullptr;
};

TEST_F(ConsoleSwitch, ReleaseAndAcquireAreAnsweredAndTheScreenIsRepaintedByTheGuiThread) {
    // The same signal serves both directions: the first call releases the console and the next one
    // acquires it. Calling the handler as a plain function makes the order of steps certain.
    GrVtSwitchHandler(SIGUSR2);
    EXPECT_EQ(keyboard->releases, 1);
    EXPECT_FALSE(GrDisplayActive());
    // Nothing is exposed while another console shows, even with the screen unpainted.
    GrWindow* root = GrRootWindow();
    root->invalidateRectangle(0, 0, 10, 10);
    EXPECT_FALSE(GrNextExpose(nullptr));

    GrVtSwitchHandler(SIGUSR2);
    EXPECT_EQ(keyboard->acquires, 1);
    EXPECT_TRUE(GrDisplayActive());
    // The handler did no window work; the GUI thread does it when it looks for events.
    EXPECT_EQ(keyboard->led_refreshes, 0);
    // Looking for events is what runs the work the handler left over: the keyboard lights are
    // refreshed once and the valid region becomes empty, which marks everything for repainting.
    EXPECT_TRUE(GrEventsPending());
    EXPECT_EQ(keyboard->led_refreshes, 1);
    EXPECT_FALSE(GrValidRegion().notEmpty()) << "the whole screen is repainted";
    // Another signal is not a switch.
    GrVtSwitchHandler(SIGUSR1);
    EXPECT_EQ(keyboard->releases, 1);
}

TEST_F(ConsoleSwitch, HandlersRestartInterruptedCallsAndTheFatalOnesGoAtClose) {
    struct sigaction now {};
    // With a null new action, sigaction just reports the present one. SA_RESTART matters because a
    // console switch may arrive in the middle of a system call, which should then resume where it
    // can instead of failing with EINTR.
    sigaction(SIGUSR2, nullptr, &now);
    EXPECT_EQ(now.sa_handler, &GrVtSwitchHandler);
    EXPECT_TRUE(now.sa_flags & SA_RESTART);
    sigaction(SIGUSR1, nullptr, &now);
    EXPECT_TRUE(now.sa_flags & SA_RESTART);
    for (int fatal : {SIGTERM, SIGSEGV, SIGINT}) {
        sigaction(fatal, nullptr, &now);
        EXPECT_NE(now.sa_handler, SIG_DFL) << fatal;
        EXPECT_TRUE(now.sa_flags & SA_RESTART) << fatal;
    }
    // Closing must put SIGTERM back to its default, since a handler that restores the console has
    // nothing left to restore.
    GrCloseDisplay();
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << "the console handler outlived the display";
}

TEST_F(ConsoleSwitch, AReleaseDuringADrawingIsAnsweredWhenTheDrawingEnds) {
    // Drawing nests. The display counts as inactive at once, but the console is released when the
    // outermost drawing ends, so the first GrEndDraw must leave the count at 0.
    GrBeginDraw(GrRegion(GrRect{0, 0, 4, 4}));
    GrBeginDraw(GrRegion(GrRect{0, 0, 4, 4}));
    GrVtSwitchHandler(SIGUSR2);
    EXPECT_FALSE(GrDisplayActive());
    EXPECT_EQ(keyboard->releases, 0) << "answered while the screen was being drawn";
    GrEndDraw();
    EXPECT_EQ(keyboard->releases, 0);
    GrEndDraw();
    EXPECT_EQ(keyboard->releases, 1);
    GrVtSwitchHandler(SIGUSR2);
    EXPECT_EQ(keyboard->acquires, 1);
}

TEST_F(ConsoleSwitch, DrawingWaitsWhileAnotherConsoleIsShownWithoutAnyMouse) {
    GrVtSwitchHandler(SIGUSR2);
    // A fatal check is fine here but not while the thread runs: returning early would destroy a
    // joinable std::thread, which terminates the program. That is why the later checks are EXPECT.
    ASSERT_EQ(keyboard->releases, 1);
    std::atomic<bool> started{false}, drawn{false};
    std::thread drawer([&] {
        started = true;
        GrScreenContext()->setForeground(0xFFFFFF);
        GrScreenContext()->fillRegion(GrRegion(GrRect{0, 0, 8, 8}));
        drawn = true;
    });
    // First wait until the thread is running, then yield a while so that it can reach the fill,
    // where the lock kept by the release should stop it.
    while (!started)
        std::this_thread::yield();
    for (int i = 0; i < 100; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(drawn.load()) << "drawn while another console was shown";
    // The acquire signal gives the drawing lock back: the drawing goes ahead.
    GrVtSwitchHandler(SIGUSR2);
    // The join returns once the drawing has gone through; if the acquire kept the lock, the test
    // would hang here.
    drawer.join();
    EXPECT_TRUE(drawn.load());
    EXPECT_EQ(GrFramebufferBase()[0], 0xFF);
}

TEST_F(ConsoleSwitch, ClosingRestoresTheConsoleAndGivesTheGuiLockBack) {
    // The counter is static and carries over from earlier tests, so it is compared with its value
    // before the close. The second close must add nothing.
    const int closes = FakeKeyboard::closes;
    GrCloseDisplay();
    EXPECT_EQ(FakeKeyboard::closes, closes + 1);
    GrCloseDisplay();
    EXPECT_EQ(FakeKeyboard::closes, closes + 1);
    // The GUI lock is free for another thread, and the display opens again.
    std::thread other([] {
        GrLockDisplay();
        GrUnlockDisplay(false);
    });
    other.join();
    open("64x32x16");
    EXPECT_EQ(GrColorDepth(), 16);
}

TEST_F(ConsoleSwitch, ClosingWhileAnotherConsoleShowsDoesNotWaitForIt) {
    // No acquire follows, so a close that waited for the console to come back would hang at the
    // next line.
    GrVtSwitchHandler(SIGUSR2);
    GrCloseDisplay();
    open("64x32x32");
    // The drawing lock kept for the other console was given back.
    GrScreenContext()->setForeground(0xFFFFFF);
    GrScreenContext()->drawPoint(0, 0);
    EXPECT_EQ(GrFramebufferBase()[0], 0xFF);
}

// The console is put back when the program ends without closing the display, normally or by a
// fatal signal; each case runs in a child process.
void exit_path(const std::function<void()>& end, int& status, std::string& marks) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ends[0]);
        GrSetInputHooks(FakeMouse::hooks());
        UseMemoryDisplay("memory:32x16x32");
        int w = 0, h = 0, d = 0;
        // _exit skips the exit handlers, so a failed open cannot leave marks of its own. Status 90
        // means the display did not open, 91 that `end` returned.
        if (!GrOpenDisplay(w, h, d, 0)) _exit(90);
        FakeMouse::keyboard->signal_fd = ends[1];
        end();
        _exit(91);
    }
    // The parent must drop its copy of the write end, or the read loop would never see end of file
    // after the child is gone.
    close(ends[1]);
    char buffer[16];
    ssize_t n;
    while ((n = read(ends[0], buffer, sizeof buffer)) > 0)
        marks.append(buffer, std::size_t(n));
    close(ends[0]);
    waitpid(child, &status, 0);
}

TEST(DisplayExit, AFatalSignalRestoresTheConsoleAndStillEndsTheProgram) {
    int status = 0;
    std::string marks;
    exit_path([] { raise(SIGTERM); }, status, marks);
    // The parent must see death by SIGTERM itself, not an exit status, and a single r as the mark
    // of the signal path.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(marks, "r");
}

TEST(DisplayExit, ANormalExitClosesTheDisplay) {
    int status = 0;
    std::string marks;
    // std::exit runs the registered exit handlers, which _exit does not, and the display has to be
    // closed from there.
    exit_path([] { std::exit(0); }, status, marks);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(marks, "c") << "a normal exit closes the keyboard, it does not take the signal path";
}

// The Linux framebuffer looked up in a machine of the test's own (WIPER_SYSROOT), never the real one:
// each node tried is named with the system's error for it; a node that opens but is no framebuffer
// fails at its first request. No console is touched by any of it: the keyboard opens only after the
// framebuffer.
class LinuxFramebufferLookup : public ::testing::Test {
protected:
    // WIPER_DISPLAY would choose a memory display in place of the lookup, so it is saved and
    // removed; an empty value is treated like an unset one and not put back.
    void SetUp() override {
        const char* display = std::getenv("WIPER_DISPLAY");
        saved_display = display ? display : "";
        unsetenv("WIPER_DISPLAY");
        setenv("WIPER_SYSROOT", root.path().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("WIPER_SYSROOT");
        if (!saved_display.empty()) setenv("WIPER_DISPLAY", saved_display.c_str(), 1);
    }
    void make_dir(const std::string& path) { ASSERT_EQ(run_command("mkdir -p " + shell_quote(root / path)), 0); }

    temp_dir root;
    std::string saved_display;
};

TEST_F(LinuxFramebufferLookup, EveryNodeTriedIsNamedWithTheSystemsError) {
    // One state of the device tree and the system error expected for each of the three nodes.
    struct Case {
        const char* name;
        const char* directory; // made in the machine first, or none
        const char* fb0, *fb_0, *devfs;
    };
    const Case cases[] = {
        {"no device tree at all", nullptr, "No such file or directory", "No such file or directory",
         "No such file or directory"},
        {"fb0 is a directory", "dev/fb0", "Is a directory", "No such file or directory", "No such file or directory"},
        {"devfs's node is a directory", "devfs/fb/0", "No such file or directory", "No such file or directory",
         "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one root, so what the previous case created is cleared first.
        run_command("rm -rf " + shell_quote(root / "dev") + " " + shell_quote(root / "devfs"));
        if (c.directory) make_dir(c.directory);
        std::string tried;
        EXPECT_EQ(GrOpenLinuxFramebuffer(&tried), nullptr);
        // The nodes appear in the order they are tried. The slash binds tighter than the plus, so
        // the path is joined to the root first and the error text is appended to the result.
        EXPECT_EQ(tried, root / "dev/fb0: " + c.fb0 + ", " + root.path() + "/dev/fb/0: " + c.fb_0 + ", " +
                             root.path() + "/devfs/fb/0: " + c.devfs);
    }
}

TEST_F(LinuxFramebufferLookup, TheDisplayThatCannotOpenSaysWhyOnceAcrossTheToolkitsRetries) {
    testing::internal::CaptureStderr();
    int width = 800, height = 600, depth = 16;
    EXPECT_FALSE(GrOpenDisplay(width, height, depth, 0));
    EXPECT_FALSE(GrOpenDisplay(width, height, depth, 0));
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string line = "GRAPHAPI: no framebuffer device could be opened (" + root.path() +
                             "/dev/fb0: No such file or directory, ";
    ASSERT_NE(said.find(line), std::string::npos) << said;
    // The second search starts one character after the first match, so it finds the line again
    // just when it was printed twice.
    EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << "said twice: " << said;
    EXPECT_NE(said.find("framebuffer driver"), std::string::npos) << said;
    EXPECT_FALSE(GrDisplayOpen());
}

TEST_F(LinuxFramebufferLookup, ANodeThatIsNoFramebufferFailsAtItsFirstRequest) {
    make_dir("dev/fb");
    // An ordinary empty file opens without error but knows no framebuffer requests, so the first
    // one fails with ENOTTY. With no dev/fb0 present, the lookup reaches this node second, and the
    // expected message still reads /dev/fb0.
    write_file(root / "dev/fb/0", "");
    testing::internal::CaptureStderr();
    int width = 800, height = 600, depth = 16;
    EXPECT_FALSE(GrOpenDisplay(width, height, depth, 0));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(std::string("reading /dev/fb0: ") + std::strerror(ENOTTY)), std::string::npos) << said;
    EXPECT_FALSE(GrDisplayOpen());
}

} // namespace
