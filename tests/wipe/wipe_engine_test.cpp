// The wipe engine on the memory disk: block sizes, progress cadence, patterns per block and per
// repetition, verify, every kind of error answer, cancel, and ranges at the disk's edges.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/disks/io_hook_script.h"
#include "tests/disks/memory_disk.h"
#include "wipe/da_wipe.h"
#include "wipe/w_container.h"
#include "wipe/w_random.h"
#include "wipe/wipe_hooks.h"

namespace {

// Installs the wipe hooks for one test and records what they saw.
class hook_recorder {
public:
    hook_recorder() {
        current = this;
        previous_progress_ = set_wipe_progress_hook(&hook_recorder::on_progress);
        previous_cancel_ = set_wipe_cancel_hook(&hook_recorder::on_cancel);
    }
    ~hook_recorder() {
        set_wipe_progress_hook(previous_progress_);
        set_wipe_cancel_hook(previous_cancel_);
        current = nullptr;
    }
    std::vector<std::pair<uint64_t, uint64_t>> reports;
    std::function<void(uint64_t, uint64_t)> on_report;
    int cancel_after = -1; // cancel queries answered false before the first true
    int cancel_queries = 0;

private:
    static void on_progress(uint64_t position, uint64_t total) {
        current->reports.emplace_back(position, total);
        if (current->on_report) current->on_report(position, total);
    }
    static bool on_cancel() {
        hook_recorder* r = current;
        ++r->cancel_queries;
        return r->cancel_after >= 0 && r->cancel_queries > r->cancel_after;
    }
    static inline hook_recorder* current = nullptr;
    wipe_progress_hook_fn previous_progress_;
    wipe_cancel_hook_fn previous_cancel_;
};

struct loaded {
    WProgramRandom random;
    WContainer container;
    WAlgorithm* algorithm = nullptr;
};

std::unique_ptr<loaded> algorithm(const std::string& lines) {
    auto l = std::make_unique<loaded>();
    std::string text = "[COMMON]\r\nCP = windows-1252\r\n[A]\r\n" + lines;
    EXPECT_TRUE(l->container.parse(text.data(), text.size(), &l->random)) << lines;
    l->algorithm = l->container.findAlgorithm(1);
    return l;
}

std::vector<uint64_t> write_sizes(const memory_disk& d) {
    std::vector<uint64_t> sizes;
    for (const auto& t : d.transfers)
        if (t.op == DISK_WRITE) sizes.push_back(t.count);
    return sizes;
}

bool all_bytes(memory_disk& d, uint64_t first, uint64_t count, uint8_t value) {
    for (uint64_t s = first; s < first + count; ++s)
        for (uint32_t i = 0; i < d.sectorSize(); ++i)
            if (d.sector(s)[i] != value) return false;
    return true;
}

} // namespace

struct block_case {
    uint64_t count;
    uint32_t sector_size;
    std::vector<uint64_t> writes;
};

void PrintTo(const block_case& c, std::ostream* os) {
    *os << c.count << " sectors of " << c.sector_size;
}

class WipeBlocks : public testing::TestWithParam<block_case> {};

TEST_P(WipeBlocks, RangeIsWrittenInBlocksOfAtMost64KiB) {
    const block_case& c = GetParam();
    memory_disk disk(c.count + 10, c.sector_size);
    auto l = algorithm("write = 0x00");
    da_algorithm_wipe w(&disk, l->algorithm);
    ASSERT_TRUE(w.run(0, c.count));
    EXPECT_EQ(write_sizes(disk), c.writes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WipeBlocks,
                         testing::Values(block_case{100, 512, {100}}, block_case{128, 512, {128}},
                                         block_case{129, 512, {128, 1}},
                                         block_case{1000, 512, {128, 128, 128, 128, 128, 128, 128, 104}},
                                         block_case{40, 4096, {16, 16, 8}}, block_case{3, 32768, {2, 1}}));

TEST(WipeProgress, ReportsEvery20BlocksAndAtTheEndOfEveryRange) {
    memory_disk disk(4000);
    {
        hook_recorder hooks;
        auto l = algorithm("write = 0x00");
        da_algorithm_wipe w(&disk, l->algorithm);
        ASSERT_TRUE(w.run(0, 1000));
        // Eight blocks: the counter reaches 9, no multiple of 20; only the end is reported.
        EXPECT_EQ(hooks.reports, (std::vector<std::pair<uint64_t, uint64_t>>{{1000, 1000}}));
    }
    {
        hook_recorder hooks;
        auto l = algorithm("write = 0x00, 2\nverify = previous");
        da_algorithm_wipe w(&disk, l->algorithm);
        ASSERT_TRUE(w.run(0, 3200));
        // 25 blocks per range, the counter running on over all three: reports after the 19th
        // block (counter 20), at each range's end, and at counters 40, 60.
        std::vector<std::pair<uint64_t, uint64_t>> expected = {{19 * 128, 9600},        {3200, 9600},
                                                               {3200 + 14 * 128, 9600}, {6400, 9600},
                                                               {6400 + 9 * 128, 9600},  {9600, 9600}};
        EXPECT_EQ(hooks.reports, expected);
    }
}

namespace {

// The passes a run announced, as "write 1/2" or "check 1/1".
std::vector<std::string> announced_passes;
void note_announced_pass(int number, int count, bool verify) {
    announced_passes.push_back(std::string(verify ? "check " : "write ") + std::to_string(number) + "/" +
                               std::to_string(count));
}

} // namespace

// Each pass is announced before its first block, write passes and checks counted apart, every
// repetition a pass of its own; the alternating passes of a simple wipe are write passes.
TEST(WipeProgress, EachPassIsAnnouncedWithItsNumberAmongThePassesOfItsKind) {
    const struct {
        const char* lines; // empty: a simple wipe of two passes
        std::vector<std::string> passes;
    } cases[] = {
        {"write = 0x55\r\nwrite = !previous\r\nwrite = random, 512\r\nverify = previous\r\n",
         {"write 1/3", "write 2/3", "write 3/3", "check 1/1"}},
        {"write = 0x00\r\nverify = previous\r\nwrite = 0xFF, 2\r\nverify = previous\r\n",
         {"write 1/3", "check 1/2", "write 2/3", "write 3/3", "check 2/2"}},
        {"write = 0x00\r\n", {"write 1/1"}},
        {"", {"write 1/2", "write 2/2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        memory_disk disk(300);
        announced_passes.clear();
        const wipe_pass_hook_fn previous = set_wipe_pass_hook(note_announced_pass);
        if (*c.lines) {
            auto l = algorithm(c.lines);
            da_algorithm_wipe w(&disk, l->algorithm);
            EXPECT_TRUE(w.run(0, 200));
        } else {
            da_simple_wipe w(&disk, 2);
            EXPECT_TRUE(w.run(0, 200));
        }
        set_wipe_pass_hook(previous);
        EXPECT_EQ(announced_passes, c.passes);
    }
}

// A pass is done when its data is on the medium: the end of its range is reported after the flush,
// so whoever times a pass from its report counts the flush in it.
TEST(WipeProgress, AWritePassReportsItsEndOnlyAfterItsFlush) {
    memory_disk disk(4000);
    hook_recorder hooks;
    std::vector<int> flushes_at_report;
    hooks.on_report = [&](uint64_t, uint64_t) { flushes_at_report.push_back(disk.flushes); };
    auto l = algorithm("write = 0x00\nwrite = 0xFF");
    da_algorithm_wipe w(&disk, l->algorithm);
    ASSERT_TRUE(w.run(0, 1000));
    EXPECT_EQ(flushes_at_report, (std::vector<int>{1, 2}));
}

// The verify reads up to 1 MiB at once; blocks are still compared, reported and open to cancel one
// by one, each with the pattern from its first byte.
TEST(WipeVerify, ReadsLargeStretchesAndComparesBlockByBlock) {
    memory_disk disk(4000);
    auto l = algorithm("write = 1:2:3\nverify = previous");
    da_algorithm_wipe w(&disk, l->algorithm);
    ASSERT_TRUE(w.run(0, 3200));
    std::vector<uint64_t> reads;
    for (const auto& t : disk.transfers)
        if (t.op == DISK_READ) reads.push_back(t.count);
    EXPECT_EQ(reads, (std::vector<uint64_t>{2048, 1152}));
    EXPECT_EQ(w.outcome(), wipe_outcome::done);

    // A sector that answers other bytes inside the first stretch, in its second block, is found.
    memory_disk lying(4000);
    std::vector<uint8_t> other(512, 0x01);
    lying.lie(200, other);
    auto m = algorithm("write = 1:2:3\nverify = previous");
    da_algorithm_wipe v(&lying, m->algorithm);
    v.run(0, 3200);
    EXPECT_EQ(v.counts().mismatched, 1u);
}

TEST(WipePatterns, ThePatternRunsOnAcrossSectorsAndBlocks) {
    memory_disk disk(300);
    auto l = algorithm("write = 1:2:3");
    da_algorithm_wipe w(&disk, l->algorithm);
    ASSERT_TRUE(w.run(0, 300));
    const uint8_t* s0 = disk.sector(0);
    EXPECT_EQ(s0[0], 1);
    EXPECT_EQ(s0[1], 2);
    EXPECT_EQ(s0[2], 3);
    EXPECT_EQ(s0[510], 1);
    EXPECT_EQ(s0[511], 2);
    EXPECT_EQ(disk.sector(1)[0], 3) << "the pattern runs on across sectors of one block";
    // 65536 bytes into the range the pattern is at its byte 65536 mod 3 = 1, and 131072 bytes in at
    // its byte 2: a block goes on where the one before it ended.
    EXPECT_EQ(disk.sector(127)[511], 1);
    EXPECT_EQ(disk.sector(128)[0], 2) << "the second block goes on with the pattern where the first ended";
    EXPECT_EQ(disk.sector(256)[0], 3);
}

TEST(WipePatterns, RandomBytesAreDrawnAnewForEveryRepetitionAndVerifiedAgainstTheLast) {
    memory_disk disk(300);
    hook_recorder hooks;
    std::vector<std::vector<uint8_t>> seen;
    hooks.on_report = [&](uint64_t position, uint64_t) {
        if (position % 300 == 0 && position <= 900) seen.emplace_back(disk.sector(0), disk.sector(0) + 512);
    };
    auto l = algorithm("write = random, 512, 3\nverify = previous");
    da_algorithm_wipe w(&disk, l->algorithm);
    ASSERT_TRUE(w.run(0, 300));
    EXPECT_EQ(w.outcome(), wipe_outcome::done);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    EXPECT_NE(seen[0], seen[2]);
    for (uint64_t s = 0; s < 300; ++s)
        ASSERT_EQ(std::vector<uint8_t>(disk.sector(s), disk.sector(s) + 512), seen[2]) << s;

    // A second run draws new bytes from its first repetition on.
    ASSERT_TRUE(w.run(0, 300));
    EXPECT_NE(std::vector<uint8_t>(disk.sector(0), disk.sector(0) + 512), seen[2]);
}

TEST(WipeVerify, ComparesWithTheLastPatternReallyWritten) {
    for (const char* lines :
         {"write = 0x11\nwrite = 0x22\nverify = previous", "write = 0x22\nwrite = 0x11, 0\nverify = previous",
          "write = 0x22\nverify = previous\nverify = previous, 2",
          "write = 0xDD\nwrite = !previous\nverify = previous"}) {
        memory_disk disk(200);
        io_hook_script script({}, IO_ABORT);
        auto l = algorithm(lines);
        da_algorithm_wipe w(&disk, l->algorithm);
        EXPECT_TRUE(w.run(0, 200)) << lines;
        EXPECT_EQ(w.outcome(), wipe_outcome::done) << lines;
        EXPECT_TRUE(script.asked.empty()) << lines;
        EXPECT_TRUE(all_bytes(disk, 0, 200, 0x22)) << lines;
    }
}

struct mismatch_case {
    const char* name;
    int answer;
    bool result;
    wipe_outcome outcome;
    size_t questions; // over both verify passes
    uint64_t unverified;
};

void PrintTo(const mismatch_case& c, std::ostream* os) {
    *os << c.name;
}

class WipeMismatch : public testing::TestWithParam<mismatch_case> {};

TEST_P(WipeMismatch, IsPutToTheErrorHookAsAVerify) {
    const mismatch_case& c = GetParam();
    memory_disk disk(1000);
    disk.lie(5, std::vector<uint8_t>(512, 0x77));
    disk.lie(6, std::vector<uint8_t>(512, 0x77));
    io_hook_script script({c.answer}, IO_IGNORE);
    auto l = algorithm("write = 0x00\nverify = previous\nverify = previous");
    da_algorithm_wipe w(&disk, l->algorithm);
    EXPECT_EQ(w.run(0, 1000), c.result);
    EXPECT_EQ(w.outcome(), c.outcome);
    ASSERT_EQ(script.asked.size(), c.questions);
    EXPECT_EQ(script.asked[0], (io_hook_script::question{disk.id(), DISK_VERIFY, 5}));
    EXPECT_EQ(w.counts().unverified, c.unverified);
    EXPECT_EQ(w.counts().mismatched, c.answer == IO_RETRY ? 4u : c.questions == 2 ? 4u : 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, WipeMismatch,
    testing::Values(mismatch_case{"ignore", IO_IGNORE, true, wipe_outcome::done_with_mismatches, 2, 0},
                    mismatch_case{"abort", IO_ABORT, false, wipe_outcome::aborted, 1, 0},
                    // Ignore all: the rest of this pass and the next pass compare nothing.
                    mismatch_case{"ignore_all", IO_IGNORE_ALL, true, wipe_outcome::done_with_mismatches, 1,
                                  (1000 - 128) + 1000},
                    // Retry reads the block again: it still differs and is asked about again.
                    mismatch_case{"retry", IO_RETRY, true, wipe_outcome::done_with_mismatches, 3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WipeErrors, SkippedSectorsAreCountedAndNeverPlainSuccess) {
    {
        memory_disk disk(300);
        disk.fail_write(7);
        io_hook_script script({IO_IGNORE}, IO_ABORT);
        auto l = algorithm("write = 0x55");
        da_algorithm_wipe w(&disk, l->algorithm);
        EXPECT_TRUE(w.run(0, 300));
        EXPECT_EQ(w.outcome(), wipe_outcome::done_with_skips);
        EXPECT_EQ(w.counts().skipped_writes, 1u);
    }
    {
        // A skipped read during a verify of zeros reads as zeros: it must not pass as verified.
        memory_disk disk(300);
        disk.fail_read(3);
        io_hook_script script({IO_IGNORE}, IO_ABORT);
        auto l = algorithm("write = 0x00\nverify = previous");
        da_algorithm_wipe w(&disk, l->algorithm);
        EXPECT_TRUE(w.run(0, 300));
        EXPECT_EQ(w.outcome(), wipe_outcome::done_unverified);
        EXPECT_EQ(w.counts().unverified, 1u);
        EXPECT_EQ(w.counts().mismatched, 0u);
    }
    {
        // The last write fails and the user aborts: the range is never reported complete.
        memory_disk disk(100);
        disk.fail_write(99);
        io_hook_script script({}, IO_ABORT);
        hook_recorder hooks;
        auto l = algorithm("write = 0x55");
        da_algorithm_wipe w(&disk, l->algorithm);
        EXPECT_FALSE(w.run(0, 100));
        EXPECT_EQ(w.outcome(), wipe_outcome::aborted);
        EXPECT_TRUE(hooks.reports.empty());
    }
    {
        // Each repetition ends with a flush; a failed one that the user aborts ends the run.
        memory_disk disk(100);
        auto l = algorithm("write = 0x55, 3");
        da_algorithm_wipe w(&disk, l->algorithm);
        EXPECT_TRUE(w.run(0, 100));
        EXPECT_EQ(disk.flushes, 3);
        disk.flush_failures = 2; // the disk layer tries a failed flush once more before it asks
        io_hook_script script({}, IO_ABORT);
        EXPECT_FALSE(w.run(0, 100));
        EXPECT_EQ(w.outcome(), wipe_outcome::aborted);
    }
}

TEST(WipeCancel, StopsAfterTheCurrentBlock) {
    memory_disk disk(1000);
    hook_recorder hooks;
    hooks.cancel_after = 1;
    auto l = algorithm("write = 0x55\nverify = previous");
    da_algorithm_wipe w(&disk, l->algorithm);
    EXPECT_FALSE(w.run(0, 1000));
    EXPECT_EQ(w.outcome(), wipe_outcome::cancelled);
    EXPECT_EQ(write_sizes(disk), (std::vector<uint64_t>{128, 128}));
    EXPECT_TRUE(all_bytes(disk, 0, 256, 0x55));
    EXPECT_TRUE(all_bytes(disk, 256, 744, 0x00));
}

// A stop asked for once a pass's flush went through is judged by what was written: after the last
// write pass it stops nothing (every pass wrote the range, nothing is left to do); before a closing
// check it stops the check, with every pass written; between two write passes it stops the second
// before any of it is written.
TEST(WipeCancel, AStopAfterAPassHasEndedIsJudgedByWhatWasWritten) {
    const struct {
        const char* lines;
        bool completed;
        wipe_outcome outcome;
        bool every_pass_written;
        uint8_t byte; // what the range holds afterwards
    } cases[] = {
        {"write = 0x55", true, wipe_outcome::done, true, 0x55},
        {"write = 0x11\nwrite = 0x55", false, wipe_outcome::cancelled, false, 0x11},
        {"write = 0x55\nverify = previous", false, wipe_outcome::cancelled, true, 0x55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        memory_disk disk(1000);
        hook_recorder hooks;
        // Yes from the moment the first pass is on the medium.
        hooks.on_report = [&](uint64_t, uint64_t) {
            if (disk.flushes > 0) hooks.cancel_after = 0;
        };
        auto l = algorithm(c.lines);
        da_algorithm_wipe w(&disk, l->algorithm);
        EXPECT_EQ(w.run(0, 1000), c.completed);
        EXPECT_EQ(w.outcome(), c.outcome);
        EXPECT_EQ(w.everyPassWritten(), c.every_pass_written);
        EXPECT_EQ(disk.flushes, 1);
        EXPECT_TRUE(all_bytes(disk, 0, 1000, c.byte));
        EXPECT_EQ(disk.reads, 0) << "nothing was read back after the stop";
    }
}

TEST(WipeRange, IsExactAndClippedAtTheDisksEnd) {
    struct {
        uint64_t first, count;
        bool ok;
        uint64_t written_first, written_count;
    } cases[] = {
        {10, 300, true, 10, 300}, {900, 500, true, 900, 100}, {999, 10, true, 999, 1},
        {1000, 1, false, 0, 0},   {0, 0, false, 0, 0},        {0, UINT64_MAX, true, 0, 1000},
    };
    for (const auto& c : cases) {
        memory_disk disk(1000);
        disk.fill_with_sector_numbers();
        auto l = algorithm("write = 0xA5");
        da_algorithm_wipe w(&disk, l->algorithm);
        EXPECT_EQ(w.run(c.first, c.count), c.ok) << c.first << "+" << c.count;
        if (!c.ok) {
            EXPECT_EQ(w.outcome(), wipe_outcome::refused);
        }
        for (uint64_t s = 0; s < 1000; ++s) {
            bool inside = s >= c.written_first && s < c.written_first + c.written_count;
            if (inside)
                ASSERT_TRUE(all_bytes(disk, s, 1, 0xA5)) << s;
            else
                ASSERT_TRUE(all_bytes(disk, s, 1, uint8_t(s))) << s;
        }
    }
}

TEST(WipeRange, UnusableAlgorithmsWriteNothing) {
    for (const char* lines : {"verify = previous", "write = 0, 0", "X = 0x0F\nwrite = !X"}) {
        memory_disk disk(100);
        auto l = algorithm(lines);
        da_algorithm_wipe w(&disk, l->algorithm);
        EXPECT_FALSE(w.run(0, 100)) << lines;
        EXPECT_EQ(w.outcome(), wipe_outcome::refused);
        EXPECT_TRUE(disk.transfers.empty()) << lines;
    }
}

TEST(WipeRange, AWholeDiskWipeWritesThePhysicalSectorZero) {
    memory_disk disk(100);
    disk.fill_with_sector_numbers();
    disk.setSectorZeroRemapped(true);
    auto l = algorithm("write = 0x5A\nverify = previous");
    da_algorithm_wipe w(&disk, l->algorithm);
    ASSERT_TRUE(w.run(0, 100));
    EXPECT_EQ(w.outcome(), wipe_outcome::done);
    EXPECT_TRUE(all_bytes(disk, 0, 100, 0x5A));
    EXPECT_TRUE(disk.sectorZeroRemapped()) << "the partition code's view comes back";
}

TEST(SimpleWipe, AlternatesZerosAndOnes) {
    memory_disk disk(50);
    hook_recorder hooks;
    da_simple_wipe w(&disk, 3);
    w.setProgressScale(0, 3);
    ASSERT_TRUE(w.run(0, 50));
    EXPECT_TRUE(all_bytes(disk, 0, 50, 0x00));
    std::vector<uint64_t> expected_writes = {50, 50, 50};
    EXPECT_EQ(write_sizes(disk), expected_writes);
    EXPECT_EQ(hooks.reports.size(), 3u);
    da_simple_wipe two(&disk, 2);
    ASSERT_TRUE(two.run(0, 50));
    EXPECT_TRUE(all_bytes(disk, 0, 50, 0xFF));
}
