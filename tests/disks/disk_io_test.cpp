// The retry protocol of sector I/O over the memory disk: one bulk attempt, then sector by sector
// with the error hook deciding; sector-0 remapping; refusals; the run scope of "ignore all".
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "disks/disk.h"
#include "tests/disks/io_hook_script.h"
#include "tests/disks/memory_disk.h"

namespace {

// Sends requests through disk.io() to an in-memory disk whose sectors can be told to fail, and
// compares what the caller gets back with what the raw device saw. A table case sets up failures
// and scripted answers, makes one request, then checks the result, the done count, the questions,
// the skip counters, the raw attempts and the bytes. Later tests cover refused and empty requests,
// remapping, flushes and how long an "ignore all" lasts. The hook script is not handed to a disk:
// constructing it is enough for disks to ask it, so it must exist before the request that needs
// it.
constexpr uint64_t SECTORS = 16;
// Fills the buffer before a read. It differs from 0 and from the patterns 0x10 to 0x1F that fill()
// writes, so a sector that io() left alone cannot pass for one it read or zeroed.
constexpr uint8_t JUNK = 0xAB;

// Every sector holds 0x10 + its number, so zeros and misplaced sectors show.
void fill(memory_disk& disk) {
    for (uint64_t s = 0; s < SECTORS; ++s)
        std::memset(disk.sector(s), int(0x10 + s), disk.sectorSize());
}

std::vector<uint8_t> sector_of(uint8_t value) {
    return std::vector<uint8_t>(512, value);
}

struct io_case {
    const char* name;
    int op;
    uint64_t first, count;
    // The bulk attempt uses up a failure too. With {4, 4} the bulk read takes the first, single
    // reads of sector 4 take the other three, and its fourth single read succeeds.
    std::vector<std::pair<uint64_t, int>> failures; // sector, times (-1 for good)
    std::deque<int> answers;
    bool result;
    // A skipped sector counts as done. In read_ignore_then_abort the sectors 2, 3 and 4 give 3
    // although 3 was skipped, and the abort at 5 adds nothing.
    uint64_t done;
    std::vector<uint64_t> asked;   // sectors offered to the hook, in order
    std::vector<uint64_t> skipped; // sectors skipped (read: zeros; write: left as they were)
    // For read_retry_three_times_then_reads this is one bulk read, one read each of sectors 2 and
    // 3, four of sector 4 and one of sector 5: 8 in all.
    size_t transfers;              // raw attempts, bulk included
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of the raw bytes of the struct.
void PrintTo(const io_case& c, std::ostream* os) {
    *os << c.name;
}

class DiskIoTable : public ::testing::TestWithParam<io_case> {};

TEST_P(DiskIoTable, RetryProtocol) {
    const io_case& c = GetParam();
    memory_disk disk(SECTORS);
    fill(disk);
    // Taken after fill() and before the request, so any later difference comes from io() itself.
    const std::vector<uint8_t> before = disk.data;
    for (auto [sector, times] : c.failures) {
        if (c.op == DISK_READ)
            disk.fail_read(sector, times);
        else
            disk.fail_write(sector, times);
    }
    // Once the scripted answers run out the hook says abort, so a question the case did not
    // foresee ends the request and shows in the result, the done count and the list of questions.
    io_hook_script hook(c.answers, IO_ABORT);

    std::vector<uint8_t> buffer(c.count * 512, JUNK);
    if (c.op == DISK_WRITE) std::memset(buffer.data(), 0xC3, buffer.size());
    // A value no case expects, which proves that io() sets the count itself even when it fails.
    uint64_t done = 99;
    EXPECT_EQ(disk.io(c.op, c.first, buffer.data(), c.count, done), c.result);
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(disk.transfers.size(), c.transfers);

    std::vector<uint64_t> asked;
    for (auto& q : hook.asked) {
        EXPECT_EQ(q.disk, disk.id());
        EXPECT_EQ(q.op, c.op);
        asked.push_back(q.sector);
    }
    // Order and repeats matter here: three retries of sector 4 must appear as 4, 4, 4, and a
    // sector passed over after "ignore all" must not appear.
    EXPECT_EQ(asked, c.asked);

    auto is_skipped = [&](uint64_t s) {
        return std::find(c.skipped.begin(), c.skipped.end(), s) != c.skipped.end();
    };
    io_skip_counts counts = disk.skipped_sectors();
    EXPECT_EQ(c.op == DISK_READ ? counts.read : counts.write, c.skipped.size());
    // With the check above this proves that the skips went to the counter of this operation and
    // that the others stayed at zero.
    EXPECT_EQ(counts.total(), c.skipped.size());

    for (uint64_t s = 0; s < SECTORS; ++s) {
        bool inside = s >= c.first && s < c.first + c.count;
        // Sectors from first + done onward were never completed. In write_abort (first 2, done 2)
        // only sectors 2 and 3 count as handled, so 4 and 5 must keep their old bytes.
        bool handled = inside && s < c.first + c.done && !is_skipped(s);
        if (c.op == DISK_WRITE) {
            // Only sectors that were asked for and not skipped may change, and exactly those must.
            uint8_t expect = handled ? 0xC3 : before[s * 512];
            EXPECT_EQ(disk.sector(s)[0], expect) << "sector " << s;
            // Catches a write that reached the medium but happened to leave the same first byte,
            // which the comparison above would miss.
            EXPECT_EQ(disk.written.count(s) > 0 && !handled, false) << "sector " << s << " touched";
        } else if (inside && s < c.first + c.done) {
            // A skipped read must overwrite the junk in the buffer with zeros, so the caller never
            // takes stale bytes for disk contents.
            uint8_t expect = is_skipped(s) ? 0 : uint8_t(0x10 + s);
            const uint8_t* got = buffer.data() + (s - c.first) * 512;
            EXPECT_EQ(got[0], expect) << "sector " << s;
            // The last byte is checked as well as the first, so a sector that was only partly
            // copied or zeroed is noticed.
            EXPECT_EQ(got[511], expect) << "sector " << s;
        }
    }
    if (c.op == DISK_READ) {
        EXPECT_EQ(disk.data, before);
        EXPECT_TRUE(disk.written.empty());
    }
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores. A failing request costs its bulk attempt on top of the single ones:
// write_ignore_all covers 8 sectors and makes 9 attempts.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiskIoTable,
    ::testing::Values(
        io_case{"read_bulk", DISK_READ, 2, 4, {}, {}, true, 4, {}, {}, 1},
        io_case{
            "read_transient_failure_needs_no_question", DISK_READ, 2, 4, {{4, 1}}, {}, true, 4, {}, {}, 5},
        io_case{"read_ignore_leaves_zeros", DISK_READ, 2, 4, {{4, -1}}, {IO_IGNORE}, true, 4, {4}, {4}, 5},
        io_case{
            "read_abort_keeps_count_so_far", DISK_READ, 2, 4, {{4, -1}}, {IO_ABORT}, false, 2, {4}, {}, 4},
        io_case{"read_retry_three_times_then_reads",
                DISK_READ,
                2,
                4,
                {{4, 4}},
                {IO_RETRY, IO_RETRY, IO_RETRY},
                true,
                4,
                {4, 4, 4},
                {},
                8},
        io_case{"read_ignore_all_stops_asking",
                DISK_READ,
                2,
                4,
                {{3, -1}, {5, -1}},
                {IO_IGNORE_ALL},
                true,
                4,
                {3},
                {3, 5},
                5},
        io_case{"read_ignore_then_abort",
                DISK_READ,
                2,
                4,
                {{3, -1}, {5, -1}},
                {IO_IGNORE, IO_ABORT},
                false,
                3,
                {3, 5},
                {3},
                5},
        io_case{"read_unknown_answer_skips", DISK_READ, 0, 2, {{1, -1}}, {7}, true, 2, {1}, {1}, 3},
        io_case{"read_last_sector",
                DISK_READ,
                SECTORS - 1,
                1,
                {{SECTORS - 1, -1}},
                {IO_IGNORE},
                true,
                1,
                {SECTORS - 1},
                {SECTORS - 1},
                2},
        io_case{"write_bulk", DISK_WRITE, 2, 4, {}, {}, true, 4, {}, {}, 1},
        io_case{"write_ignore_leaves_sector", DISK_WRITE, 2, 4, {{4, -1}}, {IO_IGNORE}, true, 4, {4}, {4}, 5},
        io_case{"write_abort", DISK_WRITE, 2, 4, {{4, -1}}, {IO_ABORT}, false, 2, {4}, {}, 4},
        io_case{"write_retry_then_writes",
                DISK_WRITE,
                2,
                4,
                {{5, 3}},
                {IO_RETRY, IO_RETRY},
                true,
                4,
                {5, 5},
                {},
                7},
        io_case{"write_ignore_all",
                DISK_WRITE,
                0,
                8,
                {{1, -1}, {6, -1}, {7, -1}},
                {IO_IGNORE_ALL},
                true,
                8,
                {1},
                {1, 6, 7},
                9}),
    [](const auto& info) { return std::string(info.param.name); });

// The request covers sectors 1 to 4. With no hook to ask, the failure at 3 ends it after sectors 1
// and 2, and an abort does not count as a skip.
TEST(DiskIo, WithoutHookEveryFailureAborts) {
    memory_disk disk(SECTORS);
    disk.fail_read(3);
    std::vector<uint8_t> buffer(4 * 512);
    uint64_t done = 0;
    EXPECT_FALSE(disk.io(DISK_READ, 1, buffer.data(), 4, done));
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(disk.skipped_sectors().total(), 0u);
}

TEST(DiskIo, RequestsCountOnceWhateverTheRetries) {
    memory_disk disk(SECTORS);
    // Four failures match one bulk attempt and three single ones. The three retries then let
    // sector 4 through, and the statistics must still say 4 sectors, not the number of attempts.
    disk.fail_read(4, 4);
    io_hook_script hook({IO_RETRY, IO_RETRY, IO_RETRY});
    std::vector<uint8_t> buffer(4 * 512);
    uint64_t done = 0;
    ASSERT_TRUE(disk.io(DISK_READ, 2, buffer.data(), 4, done));
    EXPECT_EQ(disk.sectorsRead(), 4u);
    EXPECT_FALSE(disk.writtenSinceFlush());
    ASSERT_TRUE(disk.io(DISK_WRITE, 2, buffer.data(), 3, done));
    EXPECT_EQ(disk.sectorsWritten(), 3u);
    EXPECT_TRUE(disk.writtenSinceFlush());
}

struct refusal_case {
    const char* name;
    int op;
    uint64_t first, count;
    bool read_only;
};

void PrintTo(const refusal_case& c, std::ostream* os) {
    *os << c.name;
}

class DiskIoRefusal : public ::testing::TestWithParam<refusal_case> {};

// A request that cannot be right touches nothing and asks nobody.
TEST_P(DiskIoRefusal, TouchesNothing) {
    const refusal_case& c = GetParam();
    memory_disk disk(SECTORS);
    fill(disk);
    const std::vector<uint8_t> before = disk.data;
    disk.setWritable(!c.read_only);
    io_hook_script hook({}, IO_IGNORE);
    std::vector<uint8_t> buffer(4 * 512, 0xC3);
    uint64_t done = 99;
    EXPECT_FALSE(disk.io(c.op, c.first, buffer.data(), c.count, done));
    EXPECT_EQ(done, 0u);
    EXPECT_TRUE(disk.transfers.empty());
    EXPECT_TRUE(hook.asked.empty());
    EXPECT_EQ(disk.data, before);
}

// In count_wraps_around, 4 + UINT64_MAX overflows to 3, which looks like a valid end. A bounds
// check that simply adds first and count would accept it; one that compares count with the sectors
// left after first does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiskIoRefusal,
    ::testing::Values(refusal_case{"starts_past_the_end", DISK_READ, SECTORS, 1, false},
                      refusal_case{"reaches_past_the_end", DISK_WRITE, SECTORS - 2, 3, false},
                      refusal_case{"count_wraps_around", DISK_WRITE, 4, UINT64_MAX, false},
                      refusal_case{"sector_far_away", DISK_READ, uint64_t(1) << 40, 1, false},
                      refusal_case{"write_to_read_only_disk", DISK_WRITE, 0, 1, true},
                      refusal_case{"verify_is_not_a_transfer", DISK_VERIFY, 0, 1, false},
                      refusal_case{"unknown_operation", 7, 0, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A count of zero is a success, not a refusal: the null buffer is never used, and done is still
// reset from 5 to 0.
TEST(DiskIo, EmptyRequestSucceedsWithoutTransfer) {
    memory_disk disk(SECTORS);
    uint64_t done = 5;
    EXPECT_TRUE(disk.io(DISK_READ, 3, nullptr, 0, done));
    EXPECT_EQ(done, 0u);
    EXPECT_TRUE(disk.transfers.empty());
}

TEST(DiskIoIgnoreAll, LastsForOneRunAndOneDisk) {
    memory_disk a(SECTORS), b(SECTORS);
    a.fail_read(3);
    a.fail_read(9);
    b.fail_read(3);
    // Only the first question gets "ignore all"; later ones fall back to a plain "ignore", which
    // lets the requests succeed without switching on the lasting mode again.
    io_hook_script hook({IO_IGNORE_ALL}, IO_IGNORE);
    std::vector<uint8_t> buffer(4 * 512);
    uint64_t done = 0;

    ASSERT_TRUE(a.io(DISK_READ, 2, buffer.data(), 4, done));
    EXPECT_TRUE(a.ignoring_all_errors());
    // A later request in the same run is not asked about.
    ASSERT_TRUE(a.io(DISK_READ, 8, buffer.data(), 2, done));
    EXPECT_EQ(hook.asked.size(), 1u);
    EXPECT_EQ(a.skipped_sectors().read, 2u);

    // Another disk still asks.
    ASSERT_TRUE(b.io(DISK_READ, 3, buffer.data(), 1, done));
    ASSERT_EQ(hook.asked.size(), 2u);
    EXPECT_EQ(hook.asked[1], (io_hook_script::question{b.id(), DISK_READ, 3}));
    EXPECT_FALSE(b.ignoring_all_errors());

    // A new run asks again and starts its counts afresh.
    a.begin_io_run();
    EXPECT_FALSE(a.ignoring_all_errors());
    EXPECT_EQ(a.skipped_sectors().total(), 0u);
    ASSERT_TRUE(a.io(DISK_READ, 9, buffer.data(), 1, done));
    EXPECT_EQ(hook.asked.size(), 3u);
}

// Calls answer_io_error directly, with no transfer behind it. "Ignore all" reaches the caller as a
// plain IO_IGNORE, so callers need not handle a separate value. Sector 8 is then answered without
// a question, and the two ignored sectors, 7 and 8, make the verify count 2; the retry adds
// nothing.
TEST(DiskIoIgnoreAll, VerifyMismatchesGoThroughTheSameAnswers) {
    memory_disk disk(SECTORS);
    io_hook_script hook({IO_RETRY, IO_IGNORE_ALL});
    EXPECT_EQ(disk.answer_io_error(DISK_VERIFY, 7), IO_RETRY);
    EXPECT_EQ(disk.answer_io_error(DISK_VERIFY, 7), IO_IGNORE);
    EXPECT_EQ(disk.answer_io_error(DISK_VERIFY, 8), IO_IGNORE);
    EXPECT_EQ(hook.asked.size(), 2u);
    EXPECT_EQ(hook.asked[0], (io_hook_script::question{disk.id(), DISK_VERIFY, 7}));
    EXPECT_EQ(disk.skipped_sectors().verify, 2u);
}

class SectorZeroRemap : public ::testing::Test {
protected:
    void SetUp() override {
        fill(disk);
        // The remap is switched on after the fill, so the medium still holds 0x10 in sector 0 and
        // 0x11 in sector 1, and the tests can tell which one was used.
        disk.setSectorZeroRemapped(true);
    }
    memory_disk disk{SECTORS};
};

TEST_F(SectorZeroRemap, ReadsSectorOneInPlaceOfSectorZero) {
    std::vector<uint8_t> buffer(4 * 512);
    uint64_t done = 0;
    ASSERT_TRUE(disk.io(DISK_READ, 0, buffer.data(), 4, done));
    EXPECT_EQ(done, 4u);
    // Only sector 0 is redirected. Sector 1 stays itself, so its 0x11 appears twice, and sectors 2
    // and 3 follow unshifted.
    const uint8_t expect[4] = {0x11, 0x11, 0x12, 0x13};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(buffer[i * 512], expect[i]) << i;
    EXPECT_TRUE(disk.sectorZeroRemapped());
}

TEST_F(SectorZeroRemap, SingleSectorAndOtherSectors) {
    std::vector<uint8_t> buffer(2 * 512);
    uint64_t done = 0;
    ASSERT_TRUE(disk.io(DISK_READ, 0, buffer.data(), 1, done));
    EXPECT_EQ(done, 1u);
    EXPECT_EQ(buffer[0], 0x11);
    ASSERT_TRUE(disk.io(DISK_READ, 5, buffer.data(), 2, done));
    EXPECT_EQ(buffer[0], 0x15);
    EXPECT_EQ(buffer[512], 0x16);
}

TEST_F(SectorZeroRemap, WritesLandOnSectorOne) {
    std::vector<uint8_t> buffer(512, 0xC3);
    uint64_t done = 0;
    ASSERT_TRUE(disk.io(DISK_WRITE, 0, buffer.data(), 1, done));
    EXPECT_EQ(disk.sector(0)[0], 0x10);
    EXPECT_EQ(disk.sector(1)[0], 0xC3);
    // The set of written sectors shows that sector 0 was not touched at all, not even with its old
    // bytes.
    EXPECT_EQ(disk.written, (std::set<uint64_t>{1}));
}

// Sector 0 is served from sector 1, whose failure aborts the request at once: nothing counts as
// done, though sector 2 is readable. The remap must still be on after this early exit, or later
// requests would reach the real sector 0.
TEST_F(SectorZeroRemap, FailureOfTheFirstPartFailsTheRequest) {
    disk.fail_read(1);
    std::vector<uint8_t> buffer(3 * 512);
    uint64_t done = 0;
    EXPECT_FALSE(disk.io(DISK_READ, 0, buffer.data(), 3, done));
    EXPECT_EQ(done, 0u);
    EXPECT_TRUE(disk.sectorZeroRemapped());
}

// A flush goes through io() with a count of 1 and no buffer, and reports 1 as done.
TEST(DiskFlush, GoesToTheDeviceAndAsksOnlyWhenItFails) {
    memory_disk disk(SECTORS);
    uint64_t done = 0;
    EXPECT_TRUE(disk.io(DISK_FLUSH, 0, nullptr, 1, done));
    EXPECT_EQ(disk.flushes, 1);
    EXPECT_EQ(done, 1u);

    // A flush that fails once is tried once more before anyone is asked.
    disk.flush_failures = 1;
    io_hook_script hook({}, IO_IGNORE);
    EXPECT_TRUE(disk.io(DISK_FLUSH, 0, nullptr, 1, done));
    EXPECT_TRUE(hook.asked.empty());
    // The counter moves from 1 to 2 although two attempts were made, so it counts the flushes that
    // succeeded.
    EXPECT_EQ(disk.flushes, 2);

    // Enough failures to outlast the silent second try. The hook is then asked, its "ignore" turns
    // the flush into a success, and the flush skip counter records it.
    disk.flush_failures = 5;
    EXPECT_TRUE(disk.io(DISK_FLUSH, 0, nullptr, 1, done));
    ASSERT_EQ(hook.asked.size(), 1u);
    EXPECT_EQ(hook.asked[0].op, DISK_FLUSH);
    EXPECT_EQ(disk.skipped_sectors().flush, 1u);
}

// The substitute bytes are served to readers only. The stored sector keeps 0x12, so a test can
// simulate a device that returns wrong data without reporting an error.
TEST(MemoryDisk, LyingSectorAnswersOtherBytes) {
    memory_disk disk(SECTORS);
    fill(disk);
    disk.lie(2, sector_of(0x77));
    std::vector<uint8_t> buffer(512);
    uint64_t done = 0;
    ASSERT_TRUE(disk.io(DISK_READ, 2, buffer.data(), 1, done));
    EXPECT_EQ(buffer[0], 0x77);
    EXPECT_EQ(disk.sector(2)[0], 0x12);
}

} // namespace
