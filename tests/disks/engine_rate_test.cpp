// The engine's start does not wait for the disks' transfer rates: they are measured beside it, a few
// disks at a time (or held back until released), and an estimate that needs a rate waits for that
// disk's measurement, which starts at once when it was still waiting its turn.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "disks/computer.h"
#include "disks/engine/da.h"
#include "disks/engine/engine_state.h"
#include "disks/engine/fs_info.h"
#include "disks/speed_measurement.h"
#include "disks/table_io.h"
#include "tests/disks/io_hook_script.h"
#include "tests/disks/memory_disk.h"
#include "tests/support/latch.h"

namespace {

TEST(engine_rates, the_analysis_returns_before_the_rate_is_known_and_an_estimate_waits_for_it) {
    da_init(DA_INIT_NO_SCAN | DA_INIT_JOURNAL);
    auto* disk = new memory_disk(8192);
    auto* computer = new local_computer;
    computer->appendDisk(disk);
    test_latch measuring, go_on;
    std::atomic<bool> waited_in_vain{false};
    disk->before_io = [&](int op, uint64_t first, uint64_t count) {
        // The measurement's blocks (256 KiB at random places past sector 0); the analysis reads less.
        if (op != DISK_READ || count != 512 || first == 0 || measuring.is_open()) return;
        measuring.open();
        if (!go_on.wait()) waited_in_vain = true;
    };
    io_hook_script hook({}, IO_ABORT);
    ASSERT_TRUE(readTables(computer));
    analyse_all_partitions(true, nullptr); // returns with the measurement's first read held
    ASSERT_TRUE(measuring.wait());
    EXPECT_TRUE(speed_measurement_running(disk));
    EXPECT_EQ(disk->speed(), 1u) << "not measured yet";
    go_on.open();
    const uint64_t rate = disk_rate(disk);
    EXPECT_GE(rate, 2u);
    EXPECT_EQ(rate, disk->speed());
    EXPECT_FALSE(waited_in_vain.load()) << "the analysis waited for the measurement";
    EXPECT_TRUE(hook.asked.empty());
    da_done();
}

// Disks whose measurements are held in their first read until the test lets each go; the measured
// disks go before the registry forgets them.
struct held_disks {
    explicit held_disks(int n) : gates(n), reached(n) {
        for (int i = 0; i < n; ++i) {
            disks.push_back(std::make_unique<memory_disk>(8192));
            disks.back()->before_io = [this, i](int op, uint64_t first, uint64_t count) {
                if (op != DISK_READ || count != 512 || first == 0 || reached[i].is_open()) return;
                reached[i].open();
                gates[i].wait();
            };
        }
    }
    ~held_disks() {
        for (auto& gate : gates)
            gate.open();
        stop_speed_measurements();
        release_speed_measurements();
    }
    stddisk* disk(int i) { return disks[i].get(); }
    int running() {
        int n = 0;
        for (auto& d : disks)
            n += speed_measurement_running(d.get());
        return n;
    }
    int waiting() {
        int n = 0;
        for (auto& d : disks)
            n += speed_measurement_waiting(d.get());
        return n;
    }
    std::vector<std::unique_ptr<memory_disk>> disks;
    std::vector<test_latch> gates, reached;
};

TEST(engine_rates, a_few_disks_are_measured_at_a_time_the_others_in_the_order_they_came) {
    held_disks h(5);
    for (int i = 0; i < 5; ++i)
        start_speed_measurement(h.disk(i));
    ASSERT_TRUE(h.reached[0].wait());
    ASSERT_TRUE(h.reached[1].wait());
    EXPECT_EQ(h.running(), int(SPEED_MEASUREMENTS_AT_ONCE));
    EXPECT_EQ(h.waiting(), 3);
    EXPECT_TRUE(speed_measurement_waiting(h.disk(2)));
    start_speed_measurement(h.disk(3)); // asked again: it keeps its place
    EXPECT_EQ(h.waiting(), 3);
    // One measured: the next in line takes its place, the ones after it still wait.
    h.gates[0].open();
    await_speed_measurement(h.disk(0));
    EXPECT_GE(h.disk(0)->speed(), 2u);
    ASSERT_TRUE(h.reached[2].wait());
    EXPECT_TRUE(speed_measurement_running(h.disk(2)));
    EXPECT_FALSE(h.reached[3].is_open());
    EXPECT_EQ(h.waiting(), 2);
    for (int i = 1; i < 5; ++i)
        h.gates[i].open();
    for (int i = 1; i < 5; ++i) {
        await_speed_measurement(h.disk(i));
        EXPECT_GE(h.disk(i)->speed(), 2u) << "disk " << i;
    }
    EXPECT_EQ(h.running() + h.waiting(), 0);
}

TEST(engine_rates, held_measurements_wait_until_released_but_a_rate_needed_now_is_measured_now) {
    held_disks h(4);
    hold_speed_measurements();
    for (int i = 0; i < 4; ++i)
        start_speed_measurement(h.disk(i));
    EXPECT_EQ(h.running(), 0);
    EXPECT_EQ(h.waiting(), 4);
    // The page that needs disk 3's rate: measured at once, held or not.
    h.gates[3].open();
    await_speed_measurement(h.disk(3));
    EXPECT_GE(h.disk(3)->speed(), 2u);
    EXPECT_EQ(h.waiting(), 3);
    EXPECT_FALSE(h.reached[0].is_open()) << "the others still wait for the release";
    release_speed_measurements();
    ASSERT_TRUE(h.reached[0].wait());
    ASSERT_TRUE(h.reached[1].wait());
    EXPECT_EQ(h.running(), int(SPEED_MEASUREMENTS_AT_ONCE));
    EXPECT_TRUE(speed_measurement_waiting(h.disk(2)));
}

TEST(engine_rates, a_disk_that_goes_is_dropped_from_the_line_and_the_end_drops_every_one_waiting) {
    held_disks h(4);
    hold_speed_measurements();
    for (int i = 0; i < 4; ++i)
        start_speed_measurement(h.disk(i));
    forget_speed_measurement(h.disk(1));
    EXPECT_FALSE(speed_measurement_waiting(h.disk(1)));
    EXPECT_FALSE(h.reached[1].is_open()) << "a disk that goes is not measured first";
    stop_speed_measurements();
    EXPECT_EQ(h.waiting(), 0);
    release_speed_measurements();
    EXPECT_EQ(h.running(), 0) << "nothing is left to start";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(h.disk(i)->speed(), 1u) << "disk " << i;
}

} // namespace
