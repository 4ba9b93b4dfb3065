// The mouse: packets decoded into motion and button transitions, the reader thread over a pipe in
// place of gpm's repeater device, the order in which the display gets pointer events, resync after
// torn packets, clamping to the screen, the full ring, and an ended source.
#include "gr/mouse.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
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

TEST(MousePacket, DecoderResynchronisesOnTheSyncPattern) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int packets;
        uint8_t last_first, last_dx;
    };
    auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const Case cases[] = {
        {"two whole packets", join({packet(7, 1, 0), packet(3, 2, 0)}), 2, 0x83, 2},
        {"noise before the first", join({{0x01, 0x7F, 0x20}, packet(7, 4, 0)}), 1, 0x87, 4},
        {"torn packet then whole ones", join({{0x87, 0x05}, packet(3, 9, 0), packet(7, 1, 0)}), 2, 0x87, 1},
        {"torn after four bytes", join({{0x86, 1, 2, 3}, packet(5, 7, 0)}), 1, 0x85, 7},
        {"only a fragment", {0x87, 1, 2}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrMousePacketDecoder d;
        int count = 0;
        uint8_t out[5] = {}, last[5] = {};
        for (uint8_t b : c.bytes)
            if (d.feed(b, out)) {
                ++count;
                std::copy(out, out + 5, last);
            }
        EXPECT_EQ(count, c.packets);
        if (count) {
            EXPECT_EQ(last[0], c.last_first);
            EXPECT_EQ(last[1], c.last_dx);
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
    m.send({0x83, 0x10}); // left down, torn after two bytes
    m.send(packet(7, 2, 0));
    m.send(packet(3, 0, 0));
    expect_events(m.events(), {{1, 52, 40}, {2, 52, 40}});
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
