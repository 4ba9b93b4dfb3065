// The wipe engine after a write failed, on a memory disk: what it wrote from then on counts only once
// read back from the medium, blocks that were in flight around the failure included, and it is read
// back in large batches rather than block by block. Judged by the disk's bytes against the disk's
// record; the failing sector is drawn at random (the seed is printed).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/disks/memory_disk.h"
#include "wipe/pass_read_back.h"
#include "wipe/w_container.h"
#include "wipe/w_random.h"
#include "wipe/wipe.h"

namespace {

constexpr uint8_t OLD_BYTE = 0x5A;
constexpr uint64_t BLOCK = 128; // sectors of 512 bytes in a block of the pass

struct read_back_algorithm {
    WProgramRandom random;
    WContainer container;
    WAlgorithm* algorithm = nullptr;
    explicit read_back_algorithm(const std::string& lines) {
        const std::string text = "[COMMON]\r\nCP = windows-1252\r\n[A]\r\n" + lines;
        EXPECT_TRUE(container.parse(text.data(), text.size(), &random)) << lines;
        algorithm = container.findAlgorithm(1);
    }
};

// A wipe that reports nothing and is never cancelled.
class quiet_wipe : public algorithm_wipe {
public:
    using algorithm_wipe::algorithm_wipe;
    void progress(uint64_t, uint64_t) override {}
    bool cancelled() override { return false; }
};

// The disk holds OLD_BYTE throughout and takes that many transfers at once.
void holding_old_bytes(memory_disk& disk, unsigned in_flight) {
    std::memset(disk.data.data(), OLD_BYTE, disk.data.size());
    disk.in_flight = in_flight;
}

int ignore_all(uint32_t, int, uint64_t) {
    return IO_IGNORE_ALL;
}

struct ignoring_all {
    ignoring_all() : previous(set_io_error_hook(ignore_all)) {}
    ~ignoring_all() { set_io_error_hook(previous); }
    io_error_hook_fn previous;
};

unsigned drawn_seed() {
    const unsigned seed = std::random_device{}();
    std::cout << "seed " << seed << std::endl;
    return seed;
}

// Every sector the record holds as written by the pass holds the pass's zeros; every sector that
// does not is told as skipped or as not confirmed; no sector is both.
void expect_record_matches_bytes(memory_disk& disk, uint32_t pass, uint64_t sectors,
                                 const std::string& what) {
    const write_tag tag{0, pass};
    const write_record& record = disk.writeRecord();
    const sector_set confirmed = record.confirmed(tag), skipped = record.skippedSectors(tag);
    const sector_set unconfirmed = record.unconfirmed(tag);
    uint64_t claimed_wrong = 0, untold = 0;
    for (uint64_t s = 0; s < sectors; ++s) {
        const bool zeros =
            disk.sector(s)[0] == 0 && std::memcmp(disk.sector(s), disk.sector(s) + 1, 511) == 0;
        if (confirmed.contains(s) && !zeros) ++claimed_wrong;
        if (!zeros && !skipped.contains(s) && !unconfirmed.contains(s)) ++untold;
        EXPECT_FALSE(skipped.contains(s) && unconfirmed.contains(s))
            << what << ": sector " << s << " told twice";
    }
    EXPECT_EQ(claimed_wrong, 0u) << what << ": sectors counted as written hold their old bytes";
    EXPECT_EQ(untold, 0u) << what << ": sectors holding old bytes are not told";
}

// A device that drops every write that reaches it after the failing one and answers it as done.
// With hold, the failing block's answer comes only once the blocks sent after it were answered and
// the disk's record noted them: the device answered them before anyone knew of the failure.
struct dropping_run {
    bool held_in_vain = false;
};

dropping_run run_dropping(memory_disk& disk, uint64_t bad, bool hold, const std::string& lines) {
    dropping_run result;
    disk.fail_write(bad);
    disk.drop_writes_after_failure = true;
    const uint64_t end = disk.lastSector() + 1;
    // The blocks sent after the failing one while it is held: the rest of the queue.
    const uint64_t after = std::min(end, bad / BLOCK * BLOCK + BLOCK);
    const uint64_t after_end = std::min(end, after + (disk.in_flight - 1) * BLOCK);
    std::atomic<bool> held_once{false};
    disk.before_io = [&](int op, uint64_t first, uint64_t count) {
        if (!hold || op != DISK_WRITE || count < 2 || bad < first || bad >= first + count ||
            held_once.exchange(true))
            return;
        {
            // The device takes the failing block first: everything that reaches it later is dropped.
            std::lock_guard<std::recursive_mutex> device(disk.lock);
            disk.write_failed_once = true;
        }
        // A watchdog, not a measure of speed: far beyond what the other transfers need.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (disk.writeRecord().pending(current_write_tag()).within(after, after_end - after).size() <
               after_end - after) {
            if (std::chrono::steady_clock::now() > give_up) {
                result.held_in_vain = true;
                return;
            }
            std::this_thread::yield();
        }
    };
    read_back_algorithm a(lines);
    quiet_wipe w(&disk, a.algorithm);
    ignoring_all answers;
    EXPECT_TRUE(w.run(0, end));
    EXPECT_EQ(w.outcome(), wipe_outcome::done_with_skips);
    return result;
}

// Blocks the device answered around the failed one, before the failure was known, and dropped: none
// of them counts as written; the sectors after the failure are all told as not confirmed.
TEST(WipeReadBack, NothingDroppedAroundAFailedWriteCountsAsWritten) {
    const unsigned seed = drawn_seed();
    std::mt19937 draw(seed);
    struct dropping_case {
        const char* name;
        unsigned in_flight;
        bool hold;
    };
    const dropping_case cases[] = {
        {"eight in flight, the failing block answered last", 8, true},
        {"four in flight, the failing block answered last", 4, true},
        {"eight in flight, as the transfers come", 8, false},
        {"one block after another", 1, false},
    };
    constexpr uint64_t SECTORS = 6000;
    for (const dropping_case& c : cases) {
        const uint64_t bad = std::uniform_int_distribution<uint64_t>(0, SECTORS - 1)(draw);
        const std::string what = std::string(c.name) + ", sector " + std::to_string(bad);
        SCOPED_TRACE(what);
        memory_disk disk(SECTORS);
        holding_old_bytes(disk, c.in_flight);
        const dropping_run run = run_dropping(disk, bad, c.hold, "write = 0x00");
        EXPECT_FALSE(run.held_in_vain);
        expect_record_matches_bytes(disk, 1, SECTORS, what);
        // The device did drop writes (blocks that reached it before the failing one did are on it).
        uint64_t old = 0;
        for (uint64_t s = 0; s < SECTORS; ++s)
            old += disk.sector(s)[0] == OLD_BYTE;
        if (bad + 1 < SECTORS - BLOCK) {
            EXPECT_GT(old, 1u);
        }
    }
}

// After a failed write the pass reads back in batches: a handful of reads of the medium for the
// whole range, not one per block; every sector but the failed one is read back holding its bytes.
// A pass after the one that failed is read back whole, likewise; a run without a failure reads
// nothing back.
TEST(WipeReadBack, WhatIsWrittenAfterAFailureIsReadBackInBatches) {
    const unsigned seed = drawn_seed();
    std::mt19937 draw(seed);
    constexpr uint64_t SECTORS = 40000; // about 20 MB: a few batches
    const uint64_t batch = READ_BACK_BATCH_BYTES / 512;
    const uint64_t batches = (SECTORS + batch - 1) / batch;
    struct batch_case {
        const char* name;
        const char* lines;
        unsigned in_flight;
        bool bad_sector;
        bool unreadable; // another sector's reads fail: its batch is read again in halves
        int most_reads;  // of the medium, over the whole run
    };
    const batch_case cases[] = {
        {"no failure", "write = 0x00", 8, false, false, 0},
        {"one pass, eight in flight", "write = 0x00", 8, true, false, int(batches) + 2},
        {"one pass, one block after another", "write = 0x00", 1, true, false, int(batches) + 2},
        {"two passes, the failure in the first", "write = 0xFF\nwrite = 0x00", 8, true, false,
         2 * int(batches) + 3},
        // Two reads for each halving of the batch, about 15 of them down to one sector.
        {"a sector that cannot be read back", "write = 0x00", 8, true, true, int(batches) + 2 + 2 * 16},
    };
    for (const batch_case& c : cases) {
        const uint64_t bad = std::uniform_int_distribution<uint64_t>(0, SECTORS - 1)(draw);
        const std::string what = std::string(c.name) + ", sector " + std::to_string(bad);
        SCOPED_TRACE(what);
        memory_disk disk(SECTORS);
        holding_old_bytes(disk, c.in_flight);
        if (c.bad_sector) disk.fail_write(bad);
        uint64_t unreadable = bad;
        while (c.unreadable && unreadable == bad)
            unreadable = std::uniform_int_distribution<uint64_t>(0, SECTORS - 1)(draw);
        SCOPED_TRACE(c.unreadable ? "sector " + std::to_string(unreadable) + " unreadable" : "");
        if (c.unreadable) disk.fail_read(unreadable);
        read_back_algorithm a(c.lines);
        quiet_wipe w(&disk, a.algorithm);
        {
            ignoring_all answers;
            EXPECT_TRUE(w.run(0, SECTORS));
        }
        EXPECT_LE(disk.medium_reads, c.most_reads);
        const uint32_t last_pass = std::string(c.lines).find('\n') == std::string::npos ? 1 : 2;
        expect_record_matches_bytes(disk, last_pass, SECTORS, what);
        // Nothing was dropped: every sector but the bad one counts as written by the last pass.
        sector_set all;
        all.add(0, SECTORS);
        sector_set expected = all;
        if (c.bad_sector) {
            sector_set one;
            one.add(bad, 1);
            expected = all.without(one);
        }
        // What cannot be read back is not confirmed, unless it was written before the failure.
        if (c.unreadable && unreadable > bad) {
            sector_set one;
            one.add(unreadable, 1);
            expected = expected.without(one);
        }
        // (Blocks in flight around the failure are read back too: one just before it may be unreadable.)
        const uint64_t confirmed = disk.writeRecord().confirmed(write_tag{0, last_pass}).size();
        EXPECT_TRUE(confirmed == expected.size() ||
                    (c.unreadable && unreadable < bad && confirmed + 1 == expected.size()))
            << confirmed << " confirmed, " << expected.size() << " expected";
    }
}

} // namespace
