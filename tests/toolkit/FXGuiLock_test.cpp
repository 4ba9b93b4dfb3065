// The GUI lock: recursion, giving every level up around a wait, and a worker thread that takes it
// to change what the loop works on (run under ThreadSanitizer too).
#include "tests/toolkit/fake_display.h"
#include "tests/toolkit/recorder.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXGuiLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Checks the GUI lock first by itself and then through an application whose loop runs on the
// test's own thread. That thread holds the lock from openDisplay on, so a second thread can queue
// chores only while the loop has given it up to wait. Raw events take another way in: they are
// posted to the display without the lock, and the loop hands them to routeEvent.
TEST(FXGuiLock, TheHolderMayTakeItAgainAndAWaitGivesUpEveryLevel) {
    FXGuiLock lock;
    lock.lock();
    lock.lock();
    EXPECT_EQ(lock.depthOfCaller(), 2u);
    std::atomic<bool> other_had_it{false};
    {
        // The constructor gives up both levels and the destructor at the end of the block takes
        // both back.
        FXGuiLock::Released released(lock);
        EXPECT_EQ(lock.depthOfCaller(), 0u);
        std::thread other([&] {
            lock.lock();
            other_had_it = true;
            lock.unlock();
        });
        // The join has to be inside the block: with the lock still held here, the other thread
        // would wait for it forever.
        other.join();
    }
    EXPECT_TRUE(other_had_it);
    EXPECT_EQ(lock.depthOfCaller(), 2u);
    lock.unlock();
    lock.unlock();
    EXPECT_FALSE(lock.heldByCaller());
    // Releasing what one does not hold changes nothing.
    lock.unlock();
    FXGuiLock::Released nothing(lock);
    EXPECT_FALSE(lock.heldByCaller());
}

TEST(FXGuiLock, AWorkerTakingTheGuiLockWakesTheLoopWhichRunsItsWork) {
    FakeDisplay display;
    display.block_for_real = TRUE;
    FXApp app;
    app.setDisplay(&display);
    app.openDisplay();
    EXPECT_TRUE(app.getGuiLock().heldByCaller());
    std::vector<Received> log;
    Recorder chore("chore", log);
    constexpr int rounds = 200;
    int ran = 0;
    FXuint done = 0;
    // This runs on the loop's thread, so the counters need no atomics.
    chore.action = [&](FXObject*, FXSelector, void*) {
        EXPECT_TRUE(app.getGuiLock().heldByCaller());
        if (++ran == rounds) done = 1;
    };
    std::thread worker([&] {
        for (int i = 0; i < rounds; ++i) {
            app.lockGui();
            app.addChore(&chore, FXSelector(i));
            app.unlockGui();
        }
    });
    app.runUntil(done);
    // The last chore ran with the lock held by the loop, so the worker had already released it for
    // the last time and this join cannot deadlock.
    worker.join();
    EXPECT_EQ(ran, rounds);
    // Ids 0 to 199 in order show that no chore was lost, merged or overtaken, although all share
    // one receiver.
    for (int i = 0; i < rounds; ++i)
        EXPECT_EQ(log[size_t(i)].id, FXuint(i));
    EXPECT_FALSE(display.lock_held_while_blocked);
    EXPECT_TRUE(app.getGuiLock().heldByCaller());
}

TEST(FXGuiLock, EventsPostedByAnotherThreadReachDispatch) {
    struct CountingApp : FXApp {
        int keys = 0;
        long routeEvent(FXRawEvent& event) override {
            // The count stays on the loop's thread, and the 50th key press ends run() with the
            // code 1.
            if (event.type == RAW_KEY_PRESS && ++keys == 50) stop(1);
            return 1;
        }
    };
    FakeDisplay display;
    display.block_for_real = TRUE;
    CountingApp app;
    app.setDisplay(&display);
    app.openDisplay();
    std::thread input([&] {
        FXRawEvent event;
        event.type = RAW_KEY_PRESS;
        for (int i = 0; i < 50; ++i)
            display.post(event);
    });
    // A lost event would leave the count below 50, and the test would hang here instead of
    // failing.
    EXPECT_EQ(app.run(), 1);
    input.join();
    EXPECT_EQ(app.keys, 50);
}
