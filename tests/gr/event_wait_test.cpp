// The event wait and the GUI lock, with other threads taking the lock, waking the loop and queueing
// pointer events. These run under ThreadSanitizer too (a separate build with -fsanitize=thread).
#include "gr/display.h"
#include "gr/event_wait.h"
#include "gr/window.h"
#include "tests/gr/fake_input.h"
#include "tests/gr/memory_display.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Gives each test a fresh memory display with one mapped 20x20 window at 10,10, fed by fake mouse
// and keyboard input. Mapping leaves exposures pending, so tests about other events call
// exposures() first.
class EventWait : public MemoryDisplay {
protected:
    void SetUp() override {
        {
            // The queue is static, so events left by an earlier test would show up here; the lock
            // is needed because tests also push from other threads.
            std::lock_guard<std::mutex> hold(FakeMouse::lock);
            FakeMouse::queue.clear();
        }
        // The hooks go in before the display opens, and the keyboard pointer is read only after it
        // has.
        GrSetInputHooks(FakeMouse::hooks());
        device_ = UseMemoryDisplay("memory:64x48x32");
        int w = 0, h = 0, d = 0;
        ASSERT_TRUE(GrOpenDisplay(w, h, d, 0));
        keyboard = FakeMouse::keyboard;
        window.create(GrRootWindow(), 10, 10, 20, 20, nullptr);
        window.map();
    }
    void TearDown() override {
        // The window goes while the display it lives on still exists.
        window.destroy();
        MemoryDisplay::TearDown();
    }
    int exposures() {
        int n = 0;
        GrEvent e;
        while (GrNextExpose(&e))
            ++n;
        return n;
    }
    FakeKeyboard* keyboard = nullptr;
    GrWindow window;
    const timeval poll{0, 0};
};

TEST_F(EventWait, ExposuresComeBeforePointerAndKeyEvents) {
    FakeMouse::push(GrEventLeftPress, 15, 15);
    keyboard->bytes.push_back(0x61);
    GrEvent e;
    std::vector<int> codes;
    // The zero timeout ends the loop once nothing is left, so codes holds the events in the order
    // they were handed out.
    while (GrWaitEvent(&e, &poll))
        codes.push_back(e.code);
    // One press, one key and at least one exposure; this also keeps the index size() - 2 in range.
    ASSERT_GE(codes.size(), 3u);
    for (std::size_t i = 0; i + 2 < codes.size(); ++i)
        EXPECT_EQ(codes[i], GrEventExpose);
    EXPECT_EQ(codes[codes.size() - 2], GrEventLeftPress);
    EXPECT_EQ(codes.back(), GrEventKeyPress);
}

TEST_F(EventWait, APointerEventNamesTheWindowUnderItAndTheKeyboardState) {
    exposures();
    // The window covers 10 to 29 in both directions, so 12,12 falls inside it and 50,40 on the
    // root window.
    FakeMouse::push(GrEventMotion, 12, 12);
    FakeMouse::push(GrEventMotion, 50, 40);
    GrEvent e;
    ASSERT_TRUE(GrWaitEvent(&e, &poll));
    EXPECT_EQ(e.window, &window);
    EXPECT_EQ(e.state, 0x4);
    ASSERT_TRUE(GrWaitEvent(&e, &poll));
    EXPECT_EQ(e.window, GrRootWindow());
    EXPECT_FALSE(GrWaitEvent(&e, &poll));
}

TEST_F(EventWait, AKeyWithoutASymbolIsUsedUpAndTheWaitGoesOn) {
    exposures();
    // The two zero bytes give no symbol, so a single call must pass over both and return the
    // third.
    keyboard->bytes = {0, 0, 0x62};
    GrEvent e;
    ASSERT_TRUE(GrWaitEvent(&e, &poll));
    EXPECT_EQ(e.keysym, 0x62);
    EXPECT_TRUE(keyboard->bytes.empty());
    EXPECT_FALSE(GrEventsPending());
}

TEST_F(EventWait, NothingPendingAndAZeroTimeoutReturnsAtOnce) {
    exposures();
    EXPECT_FALSE(GrEventsPending());
    GrEvent e;
    EXPECT_FALSE(GrWaitEvent(&e, &poll));
}

TEST_F(EventWait, AnUnlockWithWakeFromAnotherThreadEndsAWaitWithoutLimit) {
    exposures();
    std::atomic<bool> changed{false};
    // The worker can take the GUI lock only while the GUI thread waits in select.
    std::thread worker([&] {
        // The lock nests: the inner unlock only undoes the second call, and the outer one releases
        // the lock and wakes the loop.
        GrLockDisplay();
        GrLockDisplay();
        changed = true;
        GrUnlockDisplay(false);
        GrUnlockDisplay(true);
    });
    GrEvent e;
    // A null timeout waits without limit, so only the wake-up can end this call, and it answers
    // false because no event came. A missed wake-up would hang the test.
    EXPECT_FALSE(GrWaitEvent(&e, nullptr));
    worker.join();
    EXPECT_TRUE(changed.load());
}

TEST_F(EventWait, AWakeUpBeforeTheWaitIsNotLost) {
    exposures();
    std::thread worker([] { GrWakeEventLoop(); });
    // Joining first makes sure the wake-up is over before the wait begins.
    worker.join();
    GrEvent e;
    EXPECT_FALSE(GrWaitEvent(&e, nullptr));
}

// A loop polls before it blocks: a wake-up the poll sees must still end the wait that follows,
// or the loop sleeps on while a worker has changed what it waits for.
TEST_F(EventWait, AWakeUpSeenByAPollStillEndsTheNextWait) {
    exposures();
    GrWakeEventLoop();
    GrEvent e;
    EXPECT_FALSE(GrWaitEvent(&e, &poll));
    EXPECT_FALSE(GrWaitEvent(&e, nullptr));
}

TEST_F(EventWait, AMouseBurstDuringTheWaitIsReturnedByTheSameCall) {
    exposures();
    std::thread reader([] {
        FakeMouse::push(GrEventMotion, 20, 20);
        FakeMouse::push(GrEventLeftPress, 20, 20);
    });
    GrEvent e;
    ASSERT_TRUE(GrWaitEvent(&e, nullptr));
    EXPECT_EQ(e.code, GrEventMotion);
    // The second push may still be running when the first wait returns; after the join it is
    // certainly queued, so a zero timeout is enough.
    reader.join();
    ASSERT_TRUE(GrWaitEvent(&e, &poll));
    EXPECT_EQ(e.code, GrEventLeftPress);
}

TEST_F(EventWait, WorkersTakingAndReleasingTheGuiLockAlwaysWakeTheLoop) {
    exposures();
    constexpr int rounds = 300;
    int shared = 0; // changed by the workers and read by the GUI thread, only under the GUI lock
    std::thread workers[2];
    for (std::thread& t : workers)
        t = std::thread([&] {
            for (int i = 0; i < rounds; ++i) {
                GrLockDisplay();
                ++shared;
                GrUnlockDisplay(true);
            }
        });
    GrEvent e;
    int wakes = 0;
    // shared is tested before each wait, while this thread holds the lock, so the workers can
    // change it only during GrWaitEvent. If the last wake-up were lost, the loop would never end.
    while (shared < 2 * rounds) {
        GrWaitEvent(&e, nullptr);
        ++wakes;
    }
    for (std::thread& t : workers)
        t.join();
    EXPECT_EQ(shared, 2 * rounds);
    // Wake-ups may merge, so 600 unlocks can give far fewer returns; one is certain, as shared
    // starts at 0.
    EXPECT_GE(wakes, 1);
}

TEST_F(EventWait, AWorkerDrawsUnderTheGuiLockWhileTheGuiThreadWaits) {
    exposures();
    std::thread worker([&] {
        GrLockDisplay();
        GrContext* c = window.getContext();
        c->setForeground(0x00FF00);
        c->fillRegion(GrRegion(GrRect{0, 0, 20, 20}));
        window.releaseContext(c);
        GrUnlockDisplay(true);
    });
    GrEvent e;
    // Drops any events and leaves the loop when the worker's wake-up makes the call answer false.
    while (GrWaitEvent(&e, nullptr)) {
    }
    worker.join();
    // Screen pixel 12,12 is point 2,2 of the window. At 4 bytes a pixel its data starts 12 * 4
    // bytes into row 12, and byte 1 holds green.
    EXPECT_EQ(GrFramebufferBase()[12 * GrLineLength() + 12 * 4 + 1], 0xFF);
}

} // namespace
