// The software pointer over memory framebuffers of every format: after any mix of drawing,
// reading and pointer moves, the screen equals the same drawing made on a screen without a pointer
// plus the pointer's image at its final place, and no read of the screen ever sees the pointer.
// The guards' bookkeeping: before the mouse starts no pointer is drawn, yet drawing waits while
// another thread holds the drawing lock (a console switched away); nested guards redraw once; setting the
// same pointer again does nothing. Last, the mouse reader moves the pointer from its own thread while the
// test draws.
#include "gr/image_context.h"
#include "gr/input_devices.h"
#include "gr/input_hooks.h"
#include "gr/mouse.h"
#include "gr/pointer.h"
#include "gr/screen_context.h"
#include "tests/gr/vga_emulator.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int PointerW = 40, PointerH = 30, PointerPad = 5;
constexpr int PW = 9, PH = 12, HotX = 2, HotY = 3;

GrScreenContextFactory factory_for(int depth) {
    return GrScreenContextFactoryFor(depth == 15 ? 16 : depth, depth == 32 ? 24 : depth);
}

// A memory screen and a context on it; screens `with_pointer` get the pointer's guards. The
// planar 16-colour screen keeps its pixels in an emulated VGA controller's planes.
struct Screen {
    std::vector<uint8_t> memory;
    std::unique_ptr<VgaEmulator> vga;
    GrFramebuffer fb, observer_fb;
    std::unique_ptr<GrContext> context, observer;
    std::size_t bpp;

    Screen(int depth, bool with_pointer) {
        GrSetImageFormat(depth);
        bpp = std::size_t(GrImageBytesPerPixel());
        const std::size_t line = depth == 4 ? PointerW / 8 + PointerPad : PointerW * bpp + PointerPad;
        memory.assign(line * PointerH, 0);
        for (GrFramebuffer* f : {&fb, &observer_fb}) {
            f->pixels = memory.data();
            f->setSize(PointerW, PointerH, line);
        }
        if (depth == 4) {
            vga = std::make_unique<VgaEmulator>(line * PointerH);
            fb.vga = observer_fb.vga = vga.get();
        }
        if (with_pointer) {
            // The display's guards reach the pointer through the input hooks.
            GrSetInputHooks(GrDeviceInputHooks());
            EXPECT_TRUE(GrPointerAttachScreen(fb, factory_for(depth), depth));
        }
        context.reset(factory_for(depth)(fb, GrRegion(GrRect{0, 0, PointerW, PointerH}), 0, 0));
        // Reads the pixels as they are, past any guard.
        observer.reset(factory_for(depth)(observer_fb, GrRegion(GrRect{0, 0, PointerW, PointerH}), 0, 0));
    }
    ~Screen() {
        if (fb.beginDraw) GrPointerDetachScreen();
    }
    // The whole screen as image bytes of its format.
    std::vector<uint8_t> snapshot() {
        GrImage image;
        image.create(PointerW, PointerH, 0);
        observer->getImage({0, 0, PointerW, PointerH}, image, 0, 0);
        return std::vector<uint8_t>(image.pixels, image.pixels + image.rowBytes() * PointerH);
    }
};

// The pointer's image and mask, in the screen's format.
struct PointerShape {
    GrImage* image = new GrImage;
    GrBitmap* mask = new GrBitmap;
    explicit PointerShape(unsigned seed) {
        image->create(PW, PH, 0);
        std::unique_ptr<GrContextI> c(image->createContext());
        std::vector<uint8_t> rgba(PW * PH * 4);
        std::mt19937 rng(seed);
        for (auto& b : rgba)
            b = uint8_t(rng() | 0x10);
        c->importRGBA(rgba.data(), 4);
        mask->create(PW, PH);
        for (std::size_t i = 0; i < mask->rowBytes() * PH; ++i)
            mask->bits[i] = uint8_t(rng());
        mask->bits[0] |= 1; // the corner pixel is always drawn
    }
};

// A screen with the pointer current on it and a reference screen without one.
struct Scene {
    Screen reference, screen;
    PointerShape shape;
    std::unique_ptr<GrCursor> cursor;
    Scene(int depth, unsigned seed)
        : reference(depth, false), screen(depth, true), shape(seed),
          cursor(GrCreateCursor(shape.image, shape.mask, HotX, HotY)) {
        GrSetCursor(cursor.get());
    }
    ~Scene() { GrSetCursor(nullptr); }
};

// The reference screen with the pointer's image put over it by hand at (x, y).
std::vector<uint8_t> expected_screen(Screen& reference, const PointerShape& shape, int x, int y) {
    std::vector<uint8_t> out = reference.snapshot();
    const std::size_t bpp = reference.bpp;
    for (int iy = 0; iy < PH; ++iy)
        for (int ix = 0; ix < PW; ++ix) {
            const int sx = x - HotX + ix, sy = y - HotY + iy;
            if (sx < 0 || sy < 0 || sx >= PointerW || sy >= PointerH || !shape.mask->bit(ix, iy)) continue;
            std::memcpy(out.data() + (std::size_t(sy) * PointerW + std::size_t(sx)) * bpp,
                        shape.image->pixels + (std::size_t(iy) * PW + ix) * bpp, bpp);
        }
    return out;
}

void expect_screen(Screen& screen, const std::vector<uint8_t>& want, const std::string& step) {
    const std::vector<uint8_t> got = screen.snapshot();
    const std::size_t bpp = screen.bpp;
    int differing = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < PointerH; ++y)
        for (int x = 0; x < PointerW; ++x) {
            const std::size_t at = (std::size_t(y) * PointerW + std::size_t(x)) * bpp;
            if (std::memcmp(got.data() + at, want.data() + at, bpp) && !differing++) first_x = x, first_y = y;
        }
    EXPECT_EQ(differing, 0) << step << ": first at " << first_x << "," << first_y;
    if (screen.vga) {
        EXPECT_TRUE(screen.vga->faults.empty()) << step << ": " << screen.vga->faults;
    }
}

class PointerTrace : public ::testing::TestWithParam<int> {};

TEST_P(PointerTrace, ScreenIsDrawingPlusPointerAtItsFinalPlace) {
    const int depth = GetParam();
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        Scene scene(depth, seed);
        auto& [reference, screen, shape, cursor] = scene;
        GrPointerShow();
        ASSERT_EQ(GrPointerHideCount(), 0);
        int mx = PointerW / 2, my = PointerH / 2;
        std::mt19937 rng(seed);
        auto coord = [&](int limit) { return int(rng() % unsigned(limit + 24)) - 12; };
        for (int step = 0; step < 120; ++step) {
            std::string what;
            switch (rng() % 6) {
            case 0:
            case 1: { // a fill somewhere, often under the pointer
                const GrRect r =
                    rng() % 2 ? GrRect{mx - 4, my - 5, mx + 3, my + 2}
                              : GrRect{coord(PointerW), coord(PointerH), coord(PointerW), coord(PointerH)};
                const uint32_t colour = rng() & 0xFFFFFF;
                for (Screen* s : {&reference, &screen}) {
                    s->context->setForeground(colour);
                    s->context->fillRegion(GrRegion(r));
                }
                what = "fill";
                break;
            }
            case 2: { // a line through the pointer's place
                const int x0 = coord(PointerW), y0 = coord(PointerH);
                for (Screen* s : {&reference, &screen}) {
                    s->context->setForeground(0x30C060);
                    s->context->drawLine(x0, y0, mx, my);
                }
                what = "line";
                break;
            }
            case 3: { // a read of the screen under the pointer sees only the drawing
                GrImage a, b;
                a.create(12, 12, 0);
                b.create(12, 12, 0);
                const GrRect r{mx - 6, my - 6, mx + 6, my + 6};
                reference.context->readImage(r, a, 0, 0);
                screen.context->readImage(r, b, 0, 0);
                EXPECT_EQ(std::memcmp(a.pixels, b.pixels, a.rowBytes() * 12), 0) << "read at step " << step;
                what = "read";
                break;
            }
            case 4: { // a copy whose source is under the pointer
                GrImage copy;
                copy.create(10, 10, 0);
                for (Screen* s : {&reference, &screen}) {
                    s->context->readImage({mx - 5, my - 5, mx + 5, my + 5}, copy, 0, 0);
                    s->context->drawImage({mx - 2, my - 8, mx + 8, my + 2}, copy, 0, 0);
                }
                what = "copy";
                break;
            }
            default: { // moves, small (overlapping) and large, also off the edges
                const int moves = 1 + int(rng() % 4);
                for (int i = 0; i < moves; ++i) {
                    if (rng() % 3) {
                        mx += int(rng() % 9) - 4;
                        my += int(rng() % 9) - 4;
                    } else {
                        mx = int(rng() % PointerW);
                        my = int(rng() % PointerH);
                    }
                    mx = std::clamp(mx, 0, PointerW - 1);
                    my = std::clamp(my, 0, PointerH - 1);
                    GrPointerMove(mx, my);
                }
                what = "move";
                break;
            }
            }
            expect_screen(screen, expected_screen(reference, shape, mx, my),
                          what + " at step " + std::to_string(step));
            if (HasFailure()) break;
        }
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, PointerTrace, ::testing::Values(4, 8, 15, 16, 24, 32));

TEST(Pointer, NoPointerIsDrawnBeforeTheMouseStarts) {
    Scene scene(32, 7);
    auto& [reference, screen, shape, cursor] = scene;
    EXPECT_EQ(GrPointerHideCount(), 1);
    GrPointerMove(5, 5);
    for (Screen* s : {&reference, &screen}) {
        s->context->setForeground(0xFFFFFF);
        s->context->fillRegion(GrRegion(GrRect{0, 0, PointerW, PointerH}));
    }
    EXPECT_EQ(GrPointerHideCount(), 1);
    EXPECT_FALSE(GrPointerShown());
    EXPECT_EQ(screen.snapshot(), reference.snapshot());
    // Another thread can take the drawing lock: the guards did not keep it. While that thread
    // holds it (a console switched away), drawing waits, mouse or not.
    GrLockDrawing();
    std::atomic<bool> drawn{false};
    std::thread painter([&] {
        screen.context->setForeground(0x0000FF);
        screen.context->fillRegion(GrRegion(GrRect{0, 0, 4, 4}));
        drawn = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(drawn.load());
    GrUnlockDrawing();
    painter.join();
    EXPECT_TRUE(drawn.load());
}

TEST(Pointer, NestedGuardsRedrawOnceAtTheEnd) {
    Scene scene(16, 8);
    auto& [reference, screen, shape, cursor] = scene;
    GrPointerShow();
    ASSERT_TRUE(GrPointerShown());
    const GrRegion under(GrRect{PointerW / 2 - 1, PointerH / 2 - 1, PointerW / 2 + 1, PointerH / 2 + 1});
    GrBeginDraw(under);
    EXPECT_FALSE(GrPointerShown());
    GrBeginDraw(under);
    GrEndDraw();
    EXPECT_FALSE(GrPointerShown()); // the inner end does not redraw
    EXPECT_EQ(screen.snapshot(), reference.snapshot());
    GrEndDraw();
    EXPECT_TRUE(GrPointerShown());
    expect_screen(screen, expected_screen(reference, shape, PointerW / 2, PointerH / 2),
                  "after the outer end");
    // A draw that does not touch the pointer leaves it up.
    GrBeginDraw(GrRegion(GrRect{0, 0, 2, 2}));
    EXPECT_TRUE(GrPointerShown());
    GrEndDraw();
    // The same pointer again changes nothing; another one replaces it in place.
    GrSetCursor(cursor.get());
    expect_screen(screen, expected_screen(reference, shape, PointerW / 2, PointerH / 2),
                  "same pointer again");
    PointerShape other_shape(9);
    std::unique_ptr<GrCursor> other(GrCreateCursor(other_shape.image, other_shape.mask, HotX, HotY));
    GrSetCursor(other.get());
    expect_screen(screen, expected_screen(reference, other_shape, PointerW / 2, PointerH / 2),
                  "another pointer");
    // A pointer whose place lies off the screen is not drawn at all.
    GrPointerMove(PointerW + 20, PointerH + 20);
    EXPECT_EQ(screen.snapshot(), reference.snapshot());
    GrSetCursor(nullptr);
}

TEST(Pointer, APointerChosenWhileDrawingShowsWhenTheDrawingEnds) {
    // A window that picks its pointer while it paints (inside the guards, with the drawing lock
    // held); a pointer made and dropped there too.
    Scene scene(16, 8);
    auto& [reference, screen, shape, cursor] = scene;
    GrPointerShow();
    PointerShape other_shape(9);
    std::unique_ptr<GrCursor> other(GrCreateCursor(other_shape.image, other_shape.mask, HotX, HotY));
    {
        hang_watchdog watchdog(std::chrono::seconds(20), "setting the pointer inside a draw guard");
        GrBeginDraw(GrRegion(GrRect{0, 0, PointerW, PointerH}));
        GrSetCursor(other.get());
        PointerShape passing_shape(3);
        std::unique_ptr<GrCursor> passing(GrCreateCursor(passing_shape.image, passing_shape.mask, 0, 0));
        passing.reset();
        EXPECT_EQ(screen.snapshot(), reference.snapshot()) << "nothing of a pointer shows while drawing";
        GrEndDraw();
    }
    expect_screen(screen, expected_screen(reference, other_shape, PointerW / 2, PointerH / 2),
                  "the new pointer after the drawing");
    GrSetCursor(nullptr);
}

TEST(Pointer, MouseReaderMovesItWhileTheDisplayDraws) {
    Scene scene(32, 10);
    auto& [reference, screen, shape, cursor] = scene;
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    GrMouse mouse;
    mouse.setMoveHook(GrPointerMove);
    GrPointerSetMousePosition(PointerW / 2, PointerH / 2);
    ASSERT_TRUE(mouse.start(fds[0], PointerW, PointerH));
    GrPointerShow();
    std::thread feeder([&] {
        std::mt19937 rng(3);
        for (int i = 0; i < 400; ++i) {
            const uint8_t p[5] = {0x87, uint8_t(int8_t(int(rng() % 7) - 3)),
                                  uint8_t(int8_t(int(rng() % 7) - 3)), 0, 0};
            ASSERT_EQ(write(fds[1], p, 5), 5);
        }
    });
    std::mt19937 rng(4);
    for (int i = 0; i < 300; ++i) {
        const GrRect r{int(rng() % PointerW), int(rng() % PointerH), int(rng() % PointerW),
                       int(rng() % PointerH)};
        const uint32_t colour = rng() & 0xFFFFFF;
        for (Screen* s : {&reference, &screen}) {
            s->context->setForeground(colour);
            s->context->fillRegion(GrRegion(r));
        }
    }
    feeder.join();
    while (mouse.bytesRead() < 400 * 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int x, y, buttons;
    mouse.state(x, y, buttons);
    // One more guarded draw that touches nothing lets the end guard catch up with the mouse.
    screen.context->fillRegion(GrRegion());
    expect_screen(screen, expected_screen(reference, shape, x, y), "after the race");
    mouse.stop();
    close(fds[1]);
}

} // namespace

namespace {

// While the console is away the display holds the drawing lock; the mouse reader's pointer move
// waits for it, yet the display can still take pointer events.
TEST(Pointer, MouseAnswersWhileTheDrawingLockIsHeld) {
    Scene scene(32, 11);
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    GrMouse mouse;
    mouse.setMoveHook(GrPointerMove);
    ASSERT_TRUE(mouse.start(fds[0], PointerW, PointerH));
    GrPointerShow();
    GrLockDrawing();
    const uint8_t p[5] = {0x87, 3, 0, 0, 0};
    ASSERT_EQ(write(fds[1], p, 5), 5);
    while (!mouse.pending())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    GrPointerEvent e;
    ASSERT_TRUE(mouse.nextEvent(e));
    EXPECT_EQ(e.code, GrPointerMotion);
    EXPECT_EQ(e.x, PointerW / 2 + 3);
    GrUnlockDrawing();
    while (mouse.bytesRead() < 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    expect_screen(scene.screen, expected_screen(scene.reference, scene.shape, PointerW / 2 + 3, PointerH / 2),
                  "after the lock");
    mouse.stop();
    close(fds[1]);
}

} // namespace
