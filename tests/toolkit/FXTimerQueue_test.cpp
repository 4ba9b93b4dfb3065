// Timer and chore queues: due order, equal due times, stale handles, recycling and parking.
#include "toolkit/FXTimerQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fires everything due at now; the messages in firing order.
std::vector<FXuint> fire_all(FXTimerQueue& queue, FXTime now) {
    std::vector<FXuint> fired;
    FXQueuedMessage message;
    // Each call takes one due timer out of the queue and fills in its message; false means that
    // nothing more is due at now.
    while (queue.takeDue(now, message))
        fired.push_back(message.message);
    return fired;
}

struct OrderCase {
    const char* name;
    std::vector<FXTime> dues; // added in this order; message = index
    std::vector<FXuint> expected;
};

} // namespace

// A new timer goes in front of those with the same due time. With dues 10, 5, 10, 1, 10 the timers
// at 1 and 5 fire first (messages 3 and 1), then the three at 10 from newest to oldest: 4, 2, 0.
TEST(FXTimerQueue, TimersFireInDueOrderAndEqualDueTimesInReverseOrderOfAdding) {
    const OrderCase cases[] = {
        {"ascending", {10, 20, 30}, {0, 1, 2}},
        {"descending", {30, 20, 10}, {2, 1, 0}},
        {"all equal", {5, 5, 5}, {2, 1, 0}},
        {"equal among others", {10, 5, 10, 1, 10}, {3, 1, 4, 2, 0}},
        {"past and present", {-100, 0, -100}, {2, 0, 1}},
    };
    for (const OrderCase& c : cases) {
        FXTimerQueue queue;
        for (size_t i = 0; i < c.dues.size(); ++i)
            queue.add(c.dues[i], nullptr, FXuint(i));
        // 1000 lies beyond every due time in the table, so one call empties the queue.
        EXPECT_EQ(fire_all(queue, 1000), c.expected) << c.name;
    }
}

TEST(FXTimerQueue, OnlyTimersDueAtNowFireAndEqualCountsAsDue) {
    FXTimerQueue queue;
    queue.add(100, nullptr, 1);
    queue.add(101, nullptr, 2);
    EXPECT_EQ(fire_all(queue, 99), std::vector<FXuint>{});
    EXPECT_EQ(fire_all(queue, 100), std::vector<FXuint>{1});
    FXTime due = 0;
    // The timer at 100 has gone, so the earliest due time is now that of the one still waiting.
    ASSERT_TRUE(queue.firstDue(due));
    EXPECT_EQ(due, 101);
}

TEST(FXTimerQueue, AFiredOrRemovedHandleIsStaleAndNeverNamesALaterTimer) {
    FXTimerQueue queue;
    // One handle goes stale by firing and the other by removal, the two ways in which a record
    // becomes free again.
    FXTimer fired = queue.add(1, nullptr, 1);
    FXTimer removed = queue.add(1000, nullptr, 2);
    EXPECT_EQ(fire_all(queue, 1), std::vector<FXuint>{1});
    EXPECT_TRUE(queue.remove(removed));
    EXPECT_FALSE(queue.isWaiting(fired));
    EXPECT_FALSE(queue.isWaiting(removed));
    // Both records are recycled for the next timers, which must not answer to the old handles.
    FXTimer a = queue.add(50, nullptr, 3);
    FXTimer b = queue.add(60, nullptr, 4);
    // Still two records after four timers: this proves that the new timers sit in recycled
    // records, without which the checks on the old handles would show little.
    EXPECT_EQ(queue.recordCapacity(), 2u);
    EXPECT_FALSE(queue.remove(fired));
    EXPECT_FALSE(queue.remove(removed));
    // A default-made handle names no timer, so removing it is refused like a stale one.
    EXPECT_FALSE(queue.remove(FXTimer()));
    EXPECT_TRUE(queue.isWaiting(a));
    EXPECT_TRUE(queue.isWaiting(b));
    EXPECT_NE(a, fired);
    EXPECT_NE(b, removed);
    EXPECT_EQ(fire_all(queue, 100), (std::vector<FXuint>{3, 4}));
}

TEST(FXTimerQueue, ASteadyStreamOfTimersReusesItsRecords) {
    FXTimerQueue queue;
    for (FXTime t = 0; t < 1000; ++t) {
        queue.add(t + 3, nullptr, 0);
        fire_all(queue, t);
    }
    // At time t the timer due at t + 3 is added before the one due at t is taken, so at most four
    // wait at once: at t = 3 those due at 3, 4, 5 and 6.
    EXPECT_EQ(queue.recordCapacity(), 4u);
}

TEST(FXTimerQueue, ParkedTimersDoNotFireAndComeBackInDueOrder) {
    FXTimerQueue queue;
    queue.add(30, nullptr, 1);
    FXTimer parked = queue.add(10, nullptr, 2);
    queue.add(50, nullptr, 3);
    queue.park();
    EXPECT_EQ(queue.liveCount(), 0u);
    EXPECT_EQ(queue.parkedCount(), 3u);
    // Added while parked: one before all, one between, one equal to a parked one (newer: first).
    queue.add(5, nullptr, 4);
    queue.add(20, nullptr, 5);
    queue.add(50, nullptr, 6);
    EXPECT_EQ(fire_all(queue, 7), std::vector<FXuint>{4});
    EXPECT_TRUE(queue.remove(parked)); // found among the parked ones
    queue.unpark();
    EXPECT_EQ(queue.parkedCount(), 0u);
    // Timers due at 20 and 50 (messages 5 and 6) are merged with the parked ones at 30 and 50 (1
    // and 3). At 50 the one added later comes first, as it would without parking.
    EXPECT_EQ(fire_all(queue, 1000), (std::vector<FXuint>{5, 1, 6, 3}));
}

TEST(FXChoreQueue, ChoresRunFirstInFirstOutAndParkedOnesComeBackAfterNewOnes) {
    FXChoreQueue queue;
    queue.add(nullptr, 1);
    FXChore second = queue.add(nullptr, 2);
    queue.add(nullptr, 3);
    EXPECT_TRUE(queue.remove(second));
    // The first removal made the handle stale, so the second finds nothing.
    EXPECT_FALSE(queue.remove(second));
    queue.park();
    EXPECT_TRUE(queue.empty());
    queue.add(nullptr, 4);
    // Chores have no due time to merge by, so the parked 1 and 3 go behind the new 4, keeping
    // their own order.
    queue.unpark();
    std::vector<FXuint> ran;
    FXQueuedMessage chore;
    while (queue.takeFirst(chore))
        ran.push_back(chore.message);
    EXPECT_EQ(ran, (std::vector<FXuint>{4, 1, 3}));
    FXChore recycled = queue.add(nullptr, 5);
    // Even if the new chore gets the record that the removed one had, its handle must differ, or
    // the old handle could cancel it.
    EXPECT_NE(recycled, second);
    EXPECT_FALSE(queue.isWaiting(second));
    EXPECT_TRUE(queue.isWaiting(recycled));
}
