// The wipe engine with several blocks in flight (a memory disk that takes eight transfers at once):
// the same bytes, blocks, progress and outcome as one block after another; questions about failed
// blocks in the order of the range, whatever order the transfers finished in; nothing after a failed
// block counted before it; a cancel that starts nothing more and leaves nothing running.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/disks/io_hook_script.h"
#include "tests/disks/memory_disk.h"
#include "tests/support/latch.h"
#include "wipe/w_container.h"
#include "wipe/w_random.h"
#include "wipe/wipe.h"

namespace {

constexpr unsigned IN_FLIGHT = 8;

// What a pass tells, in the order it tells it: progress (done sectors) and the questions put to
// the disk's error hook ("?" and the sector).
class inflight_recording_wipe : public algorithm_wipe {
public:
    using algorithm_wipe::algorithm_wipe;
    void progress(uint64_t done, uint64_t) override { events.push_back(std::to_string(done)); }
    bool cancelled() override { return cancel_when && cancel_when(); }
    int verifyMismatch(uint64_t sector) override { return disk_->answer_io_error(DISK_VERIFY, sector); }
    std::vector<std::string> events;
    std::function<bool()> cancel_when;
};

struct inflight_algorithm {
    WProgramRandom random;
    WContainer container;
    WAlgorithm* algorithm = nullptr;
    explicit inflight_algorithm(const std::string& lines) {
        const std::string text = "[COMMON]\r\nCP = windows-1252\r\n[A]\r\n" + lines;
        EXPECT_TRUE(container.parse(text.data(), text.size(), &random)) << lines;
        algorithm = container.findAlgorithm(1);
    }
};

// The hook records its questions into the wipe's events, so their place among the reports shows.
struct inflight_questions {
    static inline std::vector<std::string>* events = nullptr;
    static inline std::vector<int> answers;
    static int answer(uint32_t, int, uint64_t sector) {
        events->push_back("?" + std::to_string(sector));
        if (answers.empty()) return IO_ABORT;
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    inflight_questions(std::vector<std::string>& to, std::vector<int> given) {
        events = &to;
        answers = std::move(given);
        previous = set_io_error_hook(answer);
    }
    ~inflight_questions() { set_io_error_hook(previous); }
    io_error_hook_fn previous;
};

std::set<std::pair<uint64_t, uint64_t>> written_blocks(const memory_disk& d) {
    std::set<std::pair<uint64_t, uint64_t>> out;
    for (const auto& t : d.transfers)
        if (t.op == DISK_WRITE && t.ok) out.insert({t.first, t.count});
    return out;
}

struct inflight_run {
    std::vector<uint8_t> bytes;
    std::set<std::pair<uint64_t, uint64_t>> writes;
    std::vector<std::string> events;
    wipe_outcome outcome;
    wipe_counts counts;
    int flushes;
};

inflight_run run_on(unsigned in_flight, uint64_t sectors, uint32_t sector_size, uint64_t first, uint64_t count,
                    const std::string& lines, const std::vector<uint64_t>& bad_reads = {},
                    const std::vector<uint64_t>& bad_writes = {}, std::vector<int> answers = {}) {
    memory_disk disk(sectors, sector_size);
    disk.fill_with_sector_numbers();
    disk.in_flight = in_flight;
    for (uint64_t s : bad_reads)
        disk.fail_read(s);
    for (uint64_t s : bad_writes)
        disk.fail_write(s);
    inflight_algorithm a(lines);
    inflight_recording_wipe w(&disk, a.algorithm);
    {
        inflight_questions q(w.events, std::move(answers));
        w.run(first, count);
    }
    return {disk.data, written_blocks(disk), w.events, w.outcome(), w.counts(), disk.flushes};
}

struct same_as_one_at_a_time_case {
    const char* name;
    uint64_t sectors;
    uint32_t sector_size;
    uint64_t first, count;
    const char* lines;
    std::vector<uint64_t> bad_reads, bad_writes;
    std::vector<int> answers;
};

// One block after another is the behaviour to keep: a disk that takes eight at once must end with
// the same bytes, the same blocks written, the same reports and questions in the same order.
TEST(WipeInFlight, EndsAsOneBlockAfterAnotherDoes) {
    const same_as_one_at_a_time_case cases[] = {
        {"one pass, odd range", 5000, 512, 7, 4321, "write = 0x00", {}, {}, {}},
        {"4 KiB sectors", 900, 4096, 0, 900, "write = 0xA5", {}, {}, {}},
        {"a block of one sector at the end", 1200, 512, 0, 1153, "write = 1:2:3", {}, {}, {}},
        {"passes and verifies", 6000, 512, 100, 5000, "write = 0x55\nverify = previous\nwrite = 1:2:3\nverify = previous",
         {}, {}, {}},
        {"failed writes in several blocks, skipped", 4000, 512, 0, 4000, "write = 0x00", {}, {300, 301, 1500, 3999},
         {IO_IGNORE, IO_IGNORE, IO_IGNORE, IO_IGNORE}},
        {"failed verify reads, skipped", 8000, 512, 0, 8000, "write = 0x00\nverify = previous", {5, 2100, 7000},
         {}, {IO_IGNORE, IO_IGNORE, IO_IGNORE}},
        {"a failed write retried, then aborted", 4000, 512, 0, 4000, "write = 0x00", {}, {900},
         {IO_RETRY, IO_ABORT}},
        {"ignore all on the first failed write", 4000, 512, 0, 4000, "write = 0x00", {}, {130, 2000, 2001},
         {IO_IGNORE_ALL}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const inflight_run one = run_on(1, c.sectors, c.sector_size, c.first, c.count, c.lines, c.bad_reads,
                                        c.bad_writes, c.answers);
        const inflight_run many = run_on(IN_FLIGHT, c.sectors, c.sector_size, c.first, c.count, c.lines,
                                         c.bad_reads, c.bad_writes, c.answers);
        EXPECT_EQ(many.events, one.events);
        EXPECT_EQ(many.outcome, one.outcome);
        EXPECT_EQ(many.counts.skipped_writes, one.counts.skipped_writes);
        EXPECT_EQ(many.counts.unverified, one.counts.unverified);
        EXPECT_EQ(many.counts.mismatched, one.counts.mismatched);
        EXPECT_EQ(many.flushes, one.flushes);
        if (one.outcome != wipe_outcome::aborted) {
            // An abort may leave blocks after the failed one written by transfers already under way.
            EXPECT_TRUE(many.bytes == one.bytes) << "the disks' bytes differ";
            EXPECT_EQ(many.writes, one.writes);
        }
    }
}

// Two failed blocks whose transfers finish in the wrong order (the later one first): the questions
// still come in the range's order, each after the reports of the blocks before it and before any
// report of a block after it.
TEST(WipeInFlight, QuestionsComeInTheRangesOrderWhateverFinishedFirst) {
    memory_disk disk(2000);
    disk.in_flight = IN_FLIGHT;
    disk.fail_write(260); // block 2 (sectors 256..383)
    disk.fail_write(700); // block 5 (640..767)
    test_latch later_failed;
    std::atomic<bool> held_in_vain{false};
    disk.before_io = [&](int op, uint64_t first, uint64_t count) {
        if (op != DISK_WRITE || count != 128) return; // the sector-by-sector retries go on
        if (first == 256 && !later_failed.wait()) held_in_vain = true;
    };
    inflight_algorithm a("write = 0x00");
    inflight_recording_wipe w(&disk, a.algorithm);
    {
        inflight_questions q(w.events, {IO_IGNORE, IO_IGNORE});
        std::thread opener([&] {
            // Opens once the transfer of block 5 was attempted and failed.
            for (;;) {
                {
                    std::lock_guard<std::recursive_mutex> hold(disk.lock);
                    for (const auto& t : disk.transfers)
                        if (t.op == DISK_WRITE && t.first == 640 && t.count == 128 && !t.ok) {
                            later_failed.open();
                            return;
                        }
                }
                if (later_failed.is_open()) return;
                std::this_thread::yield();
            }
        });
        EXPECT_TRUE(w.run(0, 2000));
        later_failed.open();
        opener.join();
    }
    EXPECT_FALSE(held_in_vain.load()) << "block 5 was never in flight while block 2 waited";
    const std::vector<std::string> expected = {"128", "256", "?260", "384", "512", "640", "?700", "768",
                                               "896", "1024", "1152", "1280", "1408", "1536", "1664",
                                               "1792", "1920", "2000"};
    EXPECT_EQ(w.events, expected);
    EXPECT_EQ(w.outcome(), wipe_outcome::done_with_skips);
    EXPECT_EQ(w.counts().skipped_writes, 2u);
}

// An abort on a failed block: nothing after it is reported, and when the run returns no transfer is
// under way any more.
TEST(WipeInFlight, AnAbortReportsNothingAfterTheFailedBlockAndLeavesNothingRunning) {
    memory_disk disk(4000);
    disk.in_flight = IN_FLIGHT;
    disk.fail_write(300);
    inflight_algorithm a("write = 0x00");
    inflight_recording_wipe w(&disk, a.algorithm);
    {
        inflight_questions q(w.events, {IO_ABORT});
        EXPECT_FALSE(w.run(0, 4000));
    }
    EXPECT_EQ(w.events, (std::vector<std::string>{"128", "256", "?300"}));
    EXPECT_EQ(w.outcome(), wipe_outcome::aborted);
    std::set<uint64_t> blocks;
    for (const auto& t : disk.transfers) {
        EXPECT_TRUE(t.count == 128 || (t.first >= 256 && t.first <= 300 && t.count == 1)) << t.first << "+" << t.count;
        if (t.count == 128) blocks.insert(t.first);
    }
    // Blocks 0 to 2, and what the queue held behind the failed one when it was collected.
    EXPECT_LE(blocks.size(), size_t(3 + IN_FLIGHT)) << "blocks submitted after the failure";
    EXPECT_EQ(disk.flushes, 0);
}

// A cancel after the fourth block: nothing more is submitted, what is in flight is waited for, and
// every block that was written is written whole.
TEST(WipeInFlight, ACancelStartsNothingMoreAndWaitsForWhatIsInFlight) {
    for (const char* lines : {"write = 0x00", "write = 0x00\nverify = previous"}) {
        SCOPED_TRACE(lines);
        memory_disk disk(100000);
        disk.fill_with_sector_numbers();
        disk.in_flight = IN_FLIGHT;
        inflight_algorithm a(lines);
        inflight_recording_wipe w(&disk, a.algorithm);
        int asked = 0;
        const bool verify = std::string(lines).find("verify") != std::string::npos;
        // The write pass asks after each of its 781 full blocks and after its flush.
        const int cancel_at = verify ? 782 + 4 : 4; // the verify's fourth block, or the write's
        w.cancel_when = [&] { return ++asked == cancel_at; };
        EXPECT_FALSE(w.run(0, 100000));
        EXPECT_EQ(w.outcome(), wipe_outcome::cancelled);
        EXPECT_EQ(w.events.back(), "512");
        const auto writes = written_blocks(disk);
        size_t reads = 0;
        for (const auto& t : disk.transfers)
            reads += t.op == DISK_READ;
        if (!verify) {
            EXPECT_LE(writes.size(), size_t(4 + IN_FLIGHT)) << "blocks started after the cancel";
            for (const auto& [first, count] : writes) {
                EXPECT_EQ(count, 128u);
                EXPECT_TRUE(std::all_of(disk.sector(first), disk.sector(first + count), [](uint8_t b) { return b == 0; }));
            }
        } else {
            EXPECT_LE(reads, size_t(4)) << "1 MiB reads started after the cancel";
        }
    }
}

} // namespace
