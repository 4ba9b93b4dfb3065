// The engine's start does not wait for the disks' transfer rates: they are measured beside it, and
// an estimate that needs a rate waits for that disk's measurement.
#include <gtest/gtest.h>

#include <atomic>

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

} // namespace
