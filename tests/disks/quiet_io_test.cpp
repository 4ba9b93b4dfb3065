// Reads that only look at a disk never ask the user: a quiet read fails as a whole, as a write of a
// relocation that undoes itself does (nothing of it written again sector by sector), a single
// attempt (io_once) neither asks nor counts what failed; and the transfer-rate measurement runs
// beside its caller, a few disks at once, passing over blocks it cannot read.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "disks/disk.h"
#include "disks/speed_measurement.h"
#include "tests/disks/io_hook_script.h"
#include "tests/disks/memory_disk.h"
#include "tests/support/latch.h"

namespace {

constexpr uint64_t QUIET_DISK_SECTORS = 4096;

struct quiet_case {
    const char* name;
    int op;
    bool quiet;      // inside a quiet_reads scope
    bool whole;      // inside a whole_writes scope
    bool once;       // io_once instead of io
    bool result;
    size_t asked;    // questions put to the hook (it answers ignore)
    uint64_t skipped;
};

TEST(QuietReads, FailedLooksAreNeverPutToTheUser) {
    const quiet_case cases[] = {
        {"a read through io asks about the bad sector", DISK_READ, false, false, false, true, 1, 1},
        {"a quiet read fails whole, nobody asked", DISK_READ, true, false, false, false, 0, 0},
        {"a quiet scope leaves writes their questions", DISK_WRITE, true, false, false, true, 1, 1},
        {"a whole write fails whole, nobody asked", DISK_WRITE, false, true, false, false, 0, 0},
        {"a whole-write scope leaves reads their questions", DISK_READ, false, true, false, true, 1, 1},
        {"one attempt at a read asks nobody", DISK_READ, false, false, true, false, 0, 0},
        {"one attempt at a write asks nobody", DISK_WRITE, false, false, true, false, 0, 0},
    };
    for (const quiet_case& c : cases) {
        SCOPED_TRACE(c.name);
        memory_disk disk(QUIET_DISK_SECTORS);
        disk.fail_read(10);
        disk.fail_write(10);
        io_hook_script hook({}, IO_IGNORE);
        std::vector<uint8_t> buffer(16 * 512, 0x77);
        const uint64_t read_before = disk.sectorsRead(), written_before = disk.sectorsWritten();
        bool ok;
        {
            std::unique_ptr<quiet_reads> scope(c.quiet ? new quiet_reads : nullptr);
            std::unique_ptr<whole_writes> whole(c.whole ? new whole_writes : nullptr);
            uint64_t done = 0;
            ok = c.once ? disk.io_once(c.op, 8, buffer.data(), 16) : disk.io(c.op, 8, buffer.data(), 16, done);
        }
        EXPECT_EQ(ok, c.result);
        // A request that fails whole is tried once: nothing of it is written again on its own.
        if (!c.result) {
            EXPECT_EQ(disk.transfers.size(), 1u);
        }
        EXPECT_EQ(hook.asked.size(), c.asked);
        EXPECT_EQ(disk.skipped_sectors().total(), c.skipped);
        if (c.once) {
            EXPECT_EQ(disk.sectorsRead(), read_before) << "a failed attempt is counted by whoever makes it again";
            EXPECT_EQ(disk.sectorsWritten(), written_before);
        }
    }
    // The scope belongs to its thread: a read of another thread meanwhile asks as ever.
    memory_disk disk(QUIET_DISK_SECTORS);
    disk.fail_read(3);
    io_hook_script hook({}, IO_IGNORE);
    quiet_reads looking;
    bool other_ok = false;
    std::thread other([&] {
        std::vector<uint8_t> buffer(512 * 4);
        uint64_t done = 0;
        other_ok = disk.io(DISK_READ, 0, buffer.data(), 4, done);
    });
    other.join();
    EXPECT_TRUE(other_ok);
    EXPECT_EQ(hook.asked, (std::vector<io_hook_script::question>{{disk.id(), DISK_READ, 3}}));
}

TEST(QuietReads, OneAttemptThatGoesThroughIsCountedOnce) {
    memory_disk disk(QUIET_DISK_SECTORS);
    std::vector<uint8_t> buffer(16 * 512, 0x5A);
    EXPECT_TRUE(disk.io_once(DISK_WRITE, 100, buffer.data(), 16));
    EXPECT_TRUE(disk.io_once(DISK_READ, 100, buffer.data(), 16));
    EXPECT_EQ(disk.sectorsWritten(), 16u);
    EXPECT_EQ(disk.sectorsRead(), 16u);
    EXPECT_TRUE(disk.writtenSinceFlush());
    EXPECT_EQ(disk.sector(115)[0], 0x5A);
    // Outside the disk, or the remapped sector 0: not attempted.
    EXPECT_FALSE(disk.io_once(DISK_READ, QUIET_DISK_SECTORS - 8, buffer.data(), 16));
    disk.setSectorZeroRemapped(true);
    const size_t transfers = disk.transfers.size();
    EXPECT_FALSE(disk.io_once(DISK_READ, 0, buffer.data(), 1));
    EXPECT_EQ(disk.transfers.size(), transfers);
}

// The measurement's reads are its blocks of up to 256 KiB at random places, never sector 0.
bool is_measurement_read(int op, uint64_t first, uint64_t count) {
    return op == DISK_READ && count == 512 && first > 0;
}

// A few disks are measured at the same time (the first of them in line), the others after them.
TEST(SpeedMeasurement, DisksAreMeasuredAFewAtTheSameTimeAndNobodyWaitsForThem) {
    constexpr int disks = 8;
    constexpr int at_once = int(SPEED_MEASUREMENTS_AT_ONCE);
    std::vector<std::unique_ptr<memory_disk>> all;
    test_rendezvous first_ones_reading(at_once);
    test_latch go_on;
    std::atomic<int> waited_in_vain{0};
    for (int i = 0; i < disks; ++i) {
        auto d = std::make_unique<memory_disk>(QUIET_DISK_SECTORS);
        // The first disks' first reads wait until each of them has made its first: one after
        // another, the first would wait for ever (the watchdog ends it).
        auto first = std::make_shared<std::atomic<bool>>(i < at_once);
        d->before_io = [&, first](int op, uint64_t f, uint64_t n) {
            if (!is_measurement_read(op, f, n) || !first->exchange(false)) return;
            if (!first_ones_reading.arrive_and_wait() || !go_on.wait()) ++waited_in_vain;
        };
        all.push_back(std::move(d));
    }
    io_hook_script hook({}, IO_ABORT);
    for (auto& d : all)
        start_speed_measurement(d.get()); // returns with the first disks' reads held
    for (int i = 0; i < disks; ++i) {
        EXPECT_EQ(speed_measurement_running(all[i].get()), i < at_once) << "disk " << i;
        EXPECT_EQ(speed_measurement_waiting(all[i].get()), i >= at_once) << "disk " << i;
    }
    go_on.open();
    for (auto& d : all) {
        await_speed_measurement(d.get());
        EXPECT_GE(d->speed(), 2u) << "measured";
        EXPECT_FALSE(speed_measurement_running(d.get()));
    }
    EXPECT_EQ(waited_in_vain.load(), 0) << "the first disks were measured one after another";
    EXPECT_TRUE(hook.asked.empty());
}

TEST(SpeedMeasurement, BlocksThatCannotBeReadArePassedOverSilently) {
    struct failing_case {
        const char* name;
        uint64_t every; // every n-th sector fails (1: all of them)
        bool measured;
    };
    const failing_case cases[] = {
        {"a bad sector in one block of three", 1500, true},
        {"nothing readable: no rate, no question, and an end", 1, false},
    };
    for (const failing_case& c : cases) {
        SCOPED_TRACE(c.name);
        memory_disk disk(QUIET_DISK_SECTORS);
        for (uint64_t s = 0; s < QUIET_DISK_SECTORS; s += c.every)
            disk.fail_read(s);
        io_hook_script hook({}, IO_ABORT);
        start_speed_measurement(&disk);
        await_speed_measurement(&disk);
        EXPECT_TRUE(hook.asked.empty());
        EXPECT_EQ(disk.skipped_sectors().total(), 0u);
        EXPECT_EQ(disk.speed() >= 2, c.measured) << disk.speed();
    }
}

TEST(SpeedMeasurement, NoMeasurementOutlivesTheStop) {
    memory_disk disk(QUIET_DISK_SECTORS);
    test_latch held;
    test_latch release;
    disk.before_io = [&](int op, uint64_t f, uint64_t n) {
        if (!is_measurement_read(op, f, n) || held.is_open()) return;
        held.open();
        release.wait();
    };
    start_speed_measurement(&disk);
    ASSERT_TRUE(held.wait());
    std::thread stopper([] { stop_speed_measurements(); });
    release.open();
    stopper.join();
    EXPECT_FALSE(speed_measurement_running(&disk));
    const size_t transfers = disk.transfers.size();
    await_speed_measurement(&disk);
    EXPECT_EQ(disk.transfers.size(), transfers) << "nothing reads the disk once the stop returned";
}

} // namespace

// Writes let go unwaited (a relocation in large runs) are waited for one by one again while a
// put-back must know of each whether it reached the medium; the scopes belong to their thread.
TEST(UnsyncedWrites, ASyncedScopeInsideWaitsForEveryWriteUntilItEnds) {
    EXPECT_FALSE(unsynced_writes::active());
    unsynced_writes batched;
    EXPECT_TRUE(unsynced_writes::active());
    {
        synced_writes each;
        EXPECT_FALSE(unsynced_writes::active());
        bool other = false;
        std::thread([&] {
            unsynced_writes theirs;
            other = unsynced_writes::active();
        }).join();
        EXPECT_TRUE(other);
    }
    EXPECT_TRUE(unsynced_writes::active());
}
