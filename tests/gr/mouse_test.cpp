// The mouse: packets decoded into motion and button transitions, the reader thread over a pipe in
// place of gpm's repeater device, the order in which the display gets pointer events, resync after
// torn packets, clamping to the screen, the full ring, and an ended source; a tablet's moves in
// parts of a pixel.
#include "gr/mouse.h"
#include "gr/tablet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::vector<uint8_t> packet(int buttons, int dx1, int dy1, int dx2 = 0, int dy2 = 0) {
    return {uint8_t(0x80 | buttons), uint8_t(int8_t(dx1)), uint8_t(int8_t(dy1)), uint8_t(int8_t(dx2)),
            uint8_t(int8_t(dy2))};
}

TEST(MousePacket, MovementAndTransitions) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint8_t previous;
        int flags, dx, dy;
    };
    const Case cases[] = {
        {"still", packet(7, 0, 0), 7, 0, 0, 0},
        {"small move", packet(7, 3, 0), 7, GrPointerMotion, 3, 0},
        {"fast move doubles", packet(7, 6, 0), 7, GrPointerMotion, 12, 0},
        {"fast move left doubles", packet(7, -6, 0), 7, GrPointerMotion, -12, 0},
        {"five stays", packet(7, 0, 5), 7, GrPointerMotion, 0, -5},
        {"halves add up", packet(7, 2, -1, 2, -2), 7, GrPointerMotion, 4, 3},
        {"halves add past five", packet(7, 3, 0, 3, 0), 7, GrPointerMotion, 12, 0},
        {"left down", packet(3, 0, 0), 7, GrLeftPressed, 0, 0},
        {"left up", packet(7, 0, 0), 3, GrLeftReleased, 0, 0},
        {"middle down", packet(5, 0, 0), 7, GrMiddlePressed, 0, 0},
        {"middle up", packet(7, 0, 0), 5, GrMiddleReleased, 0, 0},
        {"right down", packet(6, 0, 0), 7, GrRightPressed, 0, 0},
        {"right up", packet(7, 0, 0), 6, GrRightReleased, 0, 0},
        {"left up right down with motion", packet(6, 1, 1), 3,
         GrPointerMotion | GrLeftReleased | GrRightPressed, 1, -1},
        {"all down", packet(0, 0, 0), 7, GrLeftPressed | GrMiddlePressed | GrRightPressed, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GrMouseStep s = GrDecodeMousePacket(c.bytes.data(), c.previous);
        EXPECT_EQ(s.flags, c.flags);
        EXPECT_EQ(s.dx, c.dx);
        EXPECT_EQ(s.dy, c.dy);
    }
}

// The decoder fed read by read: each read asks for what the packet begun still needs.
TEST(MousePacket, DecoderFramesPacketsByPositionAndTheReadsLength) {
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> reads; // what each read brings (at most what it asked)
        std::vector<std::vector<uint8_t>> packets;
    };
    const std::vector<uint8_t> fast_left = packet(7, -128, 0, -121, 0), fast_down = packet(3, 0, -127, 0, -122);
    const Case cases[] = {
        {"two whole packets", {packet(7, 1, 0), packet(3, 2, 0)}, {packet(7, 1, 0), packet(3, 2, 0)}},
        // Movements of -128 to -121 carry the sync pattern: they are movements all the same.
        {"fast left move", {fast_left, packet(7, 1, 0)}, {fast_left, packet(7, 1, 0)}},
        {"fast down move with the left button", {fast_down}, {fast_down}},
        {"every movement byte a sync value", {{0x87, 0x80, 0x81, 0x86, 0x87}}, {{0x87, 0x80, 0x81, 0x86, 0x87}}},
        // Bytes before a sync byte are dropped; the packet begun there is completed by the next read.
        {"noise before the first", {{0x01, 0x7F, 0x20, 0x87, 0x04}, {0, 0, 0}}, {{0x87, 0x04, 0, 0, 0}}},
        // A read that brings less than it asked for met a torn packet: dropped, the next is whole.
        {"torn packet alone", {{0x87, 0x05}, packet(3, 9, 0)}, {packet(3, 9, 0)}},
        {"torn in its second read", {{0x01, 0x02, 0x86, 0x01, 0x02}, {0x03}, packet(5, 7, 0)}, {packet(5, 7, 0)}},
        {"only a fragment", {{0x87, 1, 2}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrMousePacketDecoder d;
        std::vector<std::vector<uint8_t>> got;
        for (const auto& read : c.reads) {
            ASSERT_LE(int(read.size()), d.wanted());
            uint8_t out[5] = {};
            if (d.take(read.data(), int(read.size()), out)) got.emplace_back(out, out + 5);
        }
        EXPECT_EQ(got, c.packets);
    }
}

// Whatever the source sends, in reads of any length the decoder allows: every packet it gives starts
// with a sync byte, and each read asks for 1 to 5 bytes.
TEST(MousePacket, DecoderTakesAnyBytesSafely) {
    std::mt19937 random(20261215);
    GrMousePacketDecoder d;
    for (int round = 0; round < 20000; ++round) {
        const int wanted = d.wanted();
        ASSERT_GE(wanted, 1);
        ASSERT_LE(wanted, 5);
        std::vector<uint8_t> read(std::uniform_int_distribution<int>(1, wanted)(random));
        for (uint8_t& b : read)
            b = uint8_t(random() % 3 == 0 ? 0x80 | (random() & 7) : random());
        uint8_t out[5] = {};
        if (d.take(read.data(), int(read.size()), out)) {
            EXPECT_EQ(out[0] & 0xF8, 0x80);
        }
    }
}

// A mouse whose repeater device is a pipe the test writes.
struct PipeMouse {
    GrMouse mouse;
    int writer = -1;
    uint64_t written = 0;

    PipeMouse(int width, int height) {
        int fds[2];
        EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
        writer = fds[1];
        EXPECT_TRUE(mouse.start(fds[0], width, height));
    }
    ~PipeMouse() {
        mouse.stop();
        if (writer >= 0) close(writer);
    }
    void send(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(write(writer, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        written += bytes.size();
    }
    // Waits until the reader has taken everything written.
    void settle() {
        while (mouse.bytesRead() < written)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::vector<GrPointerEvent> events() {
        settle();
        std::vector<GrPointerEvent> out;
        GrPointerEvent e;
        while (mouse.nextEvent(e))
            out.push_back(e);
        return out;
    }
};

struct Expected {
    int code, x, y;
};

void expect_events(const std::vector<GrPointerEvent>& got, const std::vector<Expected>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].code, want[i].code);
        EXPECT_EQ(got[i].x, want[i].x);
        EXPECT_EQ(got[i].y, want[i].y);
    }
}

TEST(MouseReader, EventsComeInPacketOrderWithMotionFirst) {
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> packets;
        std::vector<Expected> events;
    };
    // The pointer starts at the centre (50, 40) of a 100 x 80 screen.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"motion collapses into one event", {packet(7, 3, 0), packet(7, 2, -4)}, {{1, 55, 44}}},
        {"click in place", {packet(3, 0, 0), packet(7, 0, 0)}, {{2, 50, 40}, {4, 50, 40}}},
        {"move then click",
         {packet(7, 4, 0), packet(3, 0, 0), packet(7, 0, 0)},
         {{1, 54, 40}, {2, 54, 40}, {4, 54, 40}}},
        {"release left press right",
         {packet(3, 0, 0), packet(6, 0, 0)},
         {{2, 50, 40}, {4, 50, 40}, {8, 50, 40}}},
        {"click while moving",
         {packet(3, 1, 0), packet(7, 1, 0)},
         {{1, 51, 40}, {2, 51, 40}, {1, 52, 40}, {4, 52, 40}}},
        {"middle and right",
         {packet(5, 0, 0), packet(4, 0, 0), packet(7, 0, 0)},
         {{32, 50, 40}, {8, 50, 40}, {16, 50, 40}, {64, 50, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PipeMouse m(100, 80);
        for (const auto& p : c.packets)
            m.send(p);
        expect_events(m.events(), c.events);
        EXPECT_FALSE(m.mouse.pending());
    }
}

TEST(MouseReader, PointerStaysOnTheScreen) {
    struct Case {
        const char* name;
        int dx, dy, repeat;
        int x, y;
    };
    const Case cases[] = {
        {"right edge", 100, 0, 3, 99, 40},
        {"left edge", -100, 0, 3, 0, 40},
        {"bottom edge", 0, -100, 3, 50, 79},
        {"top edge", 0, 100, 3, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PipeMouse m(100, 80);
        for (int i = 0; i < c.repeat; ++i)
            m.send(packet(7, c.dx, c.dy));
        m.settle();
        int x, y, buttons;
        m.mouse.state(x, y, buttons);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        expect_events(m.events(), {{1, c.x, c.y}});
    }
}

TEST(MouseReader, TornPacketCostsOnlyItself) {
    PipeMouse m(100, 80);
    m.send({0x83, 0x10}); // left down, torn after two bytes, read before the next packet comes
    m.settle();
    m.send(packet(7, 2, 0));
    m.send(packet(3, 0, 0));
    expect_events(m.events(), {{1, 52, 40}, {2, 52, 40}});
}

// Fast moves left and down put -128 to -121 into the movement bytes: the pointer still moves by them
// (doubled, being above 5), and the click after them lands there.
TEST(MouseReader, FastLeftAndDownMovesArriveWhole) {
    PipeMouse m(2000, 1600);
    m.send(packet(7, -128, 0, -121, 0));
    m.send(packet(7, 0, -127, 0, -122));
    m.send(packet(3, 0, 0));
    expect_events(m.events(), {{1, 1000 - 2 * 249, 800 + 2 * 249}, {2, 502, 1298}});
}

// A tablet's moves come in screen pixels: taken as they are, large or small.
TEST(MouseReader, WithoutAccelerationMotionIsTakenOneToOne) {
    PipeMouse m(2000, 1600);
    m.mouse.setAcceleration(false);
    m.send(packet(7, -128, 0, -121, 0));
    m.send(packet(7, 3, -100));
    m.send(packet(3, 0, 0));
    expect_events(m.events(), {{1, 1000 - 249 + 3, 800 + 100}, {2, 754, 900}});
    EXPECT_EQ(GrDecodeMousePacket(packet(7, 6, -6).data(), 7, false).dx, 6);
    EXPECT_EQ(GrDecodeMousePacket(packet(7, 6, -6).data(), 7, false).dy, 6);
}

// The packets of one move (x to the right, y down), each field within a byte.
void send_move(PipeMouse& m, int dx, int dy) {
    while (dx || dy) {
        const int x = std::clamp(dx, -127, 127), y = std::clamp(dy, -127, 127);
        m.send(packet(7, x, -y));
        dx -= x;
        dy -= y;
    }
}

TEST(MouseReader, TheTabletsUnitsAreNamedByTheEnvironmentsText) {
    const struct {
        const char* text;
        int units;
    } cases[] = {
        {nullptr, 0}, {"", 0}, {"mouse", 0}, {"table", 0}, {"tablet", 1}, {"tablet:1", 1}, {"tablet:2", 2},
        {"tablet:64", 64}, {"tablet:0", 1}, {"tablet:65", 1}, {"tablet:2x", 1}, {"tablet:", 1}, {"tablet:-2", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GrTabletUnitsOf(c.text), c.units) << (c.text ? c.text : "(none)");
}

// A viewer hands the tablet the pixel's position rounded down (x * 32767 / width, QEMU's window and
// VNC server alike); the kernel's mouse device scales that to its resolution, rounding down again,
// and hands on the moves from where it had the tablet. At twice the screen's size, every pixel of
// the screen comes out as the viewer's, on both axes, however the pointer came there.
TEST(MouseReader, ATabletInHalfPixelsPutsThePointerOnEveryPixelTheViewerGave) {
    constexpr int W = 100, H = 80, RANGE = 32767, UNITS = 2;
    PipeMouse m(W, H);
    m.mouse.setTabletUnits(UNITS);
    int kernel_x = UNITS * W / 2, kernel_y = UNITS * H / 2; // the mouse device's reckoning
    auto point = [&](int px, int py) {
        const int vx = px * RANGE / W, vy = py * RANGE / H;
        const int to_x = vx * UNITS * W / RANGE, to_y = vy * UNITS * H / RANGE;
        send_move(m, to_x - kernel_x, to_y - kernel_y);
        kernel_x = to_x;
        kernel_y = to_y;
        m.settle();
        int x, y, buttons;
        m.mouse.state(x, y, buttons);
        EXPECT_EQ(x, px) << "at " << px << "," << py;
        EXPECT_EQ(y, py) << "at " << px << "," << py;
    };
    for (int p = 0; p < W; ++p)
        point(p, p * (H - 1) / (W - 1));
    for (int p = W - 1; p >= 0; p -= 7)
        point(p, H - 1 - p * (H - 1) / (W - 1));
    // A click lands where the pointer is.
    m.send(packet(3, 0, 0));
    m.settle();
    const auto events = m.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().code, GrLeftPressed);
    EXPECT_EQ(events.back().x, 1);
}

// The mouse device keeps its reckoning within 0 .. its resolution; the reader keeps its own there
// too, so a move back from beyond an edge comes out where the device has it.
TEST(MouseReader, ATabletsReckoningStopsAtTheEdgesWhereTheKernelsDoes) {
    const struct {
        const char* name;
        int units, out_x, out_y, back_x, back_y, x, y;
    } cases[] = {
        {"right and bottom, half pixels", 2, 500, 500, -11, -21, 95, 70},
        {"left and top, half pixels", 2, -500, -500, 11, 21, 6, 11},
        {"right and bottom, pixels", 1, 500, 500, -10, -20, 90, 60},
        {"left and top, pixels", 1, -500, -500, 10, 20, 10, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PipeMouse m(100, 80);
        m.mouse.setTabletUnits(c.units);
        send_move(m, c.out_x, c.out_y);
        send_move(m, c.back_x, c.back_y);
        m.settle();
        int x, y, buttons;
        m.mouse.state(x, y, buttons);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST(Tablet, TheFirstReportStepsAsideFarEnoughForTheSmoothingWithinTheRange) {
    const struct {
        GrTabletAxis axis;
        int32_t aside;
    } cases[] = {
        {{100, 0, 32767, 0}, 101},
        {{100, 0, 32767, 4}, 109},
        {{32767, 0, 32767, 0}, 32766},
        {{32765, 0, 32767, 4}, 32756},
        {{1, 0, 1, 0}, 0},
        {{5, 0, 6, 8}, 0},
        {{-3, -10, 10, 0}, -2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GrTabletStepAside(c.axis), c.aside) << c.axis.value << " in " << c.axis.minimum << ".." << c.axis.maximum;
}

TEST(Tablet, NoEventDevicesNoResend) {
    EXPECT_FALSE(GrResendTabletPosition("/nonexistent-input"));
    char folder[] = "/tmp/tablet-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // A plain file named like an event device answers none of the device's questions.
    const std::string fake = std::string(folder) + "/event0";
    close(open(fake.c_str(), O_CREAT | O_WRONLY, 0600));
    EXPECT_FALSE(GrResendTabletPosition(folder));
    unlink(fake.c_str());
    rmdir(folder);
}

TEST(MouseReader, FullRingDropsTransitionsButNeverMotion) {
    PipeMouse m(100, 80);
    // 130 transitions without the display reading: 127 fit.
    for (int i = 0; i < 130; ++i)
        m.send(packet(i % 2 ? 7 : 3, 0, 0));
    m.send(packet(7, 5, 5)); // motion after the ring is full still moves the pointer
    const auto events = m.events();
    int transitions = 0;
    for (const auto& e : events)
        transitions += e.code != GrPointerMotion;
    EXPECT_EQ(transitions, 127);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().code, GrPointerMotion);
    EXPECT_EQ(events.back().x, 55);
    EXPECT_EQ(events.back().y, 35);
    int x, y, buttons;
    m.mouse.state(x, y, buttons);
    EXPECT_EQ(x, 55);
    EXPECT_EQ(y, 35);
}

TEST(MouseReader, EndedSourceIsWaitedOnAndStopJoins) {
    PipeMouse m(100, 80);
    m.send(packet(7, 1, 1));
    m.settle();
    close(m.writer); // end of file from now on
    m.writer = -1;
    expect_events(m.events(), {{1, 51, 39}});
    EXPECT_TRUE(m.mouse.running());
    m.mouse.stop();
    EXPECT_FALSE(m.mouse.running());
    GrPointerEvent e;
    EXPECT_FALSE(m.mouse.nextEvent(e));
}

TEST(MouseReader, WakePipeSignalsQueuedEvents) {
    PipeMouse m(100, 80);
    m.send(packet(3, 0, 0));
    m.settle();
    char byte;
    ASSERT_EQ(read(m.mouse.wakeDescriptor(), &byte, 1), 1);
    m.mouse.clearWake();
    m.send(packet(7, 0, 0));
    m.settle();
    EXPECT_EQ(read(m.mouse.wakeDescriptor(), &byte, 1), 1);
}

} // namespace
