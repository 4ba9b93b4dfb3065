// The words of every ending of a run (finished with trouble, stopped, failed) over every kind of
// failing medium, for two partitions of a memory disk wiped with a write and a check: what each
// area's line says of its checks, of what no flush confirmed and of the unused sectors beside it
// comes from the disk's bytes and from the faults the test laid, whatever ended the run.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "disks/engine/hooks.h"
#include "tests/wipe/catalogue_said.h"
#include "tests/wipe/engine_on_memory_disk.h"
#include "wipe/wipe_hooks.h"
#include "wipe/wipe_run_words.h"

namespace ending_words_test {

using wipe_catalogue_texts::n;
using wipe_catalogue_texts::said;
using wipe_catalogue_texts::t;

// The primary partition (its own 8192 sectors and the 29 unused ones after it) and the logical one.
constexpr uint64_t A_FIRST = 2048, A_OWN = 8192, A_COUNT = 8221, B_FIRST = 20480, B_COUNT = 4096;
constexpr uint8_t CHECK_BYTE = 0x55; // the "Check" algorithm's one write pass

enum class ending { finished, stopped, check_stopped, failed };

// The answer to each question: the case's own, except for the second area, where a write error is
// how the run is made to fail.
int ending_answer = IO_IGNORE;
int ending_verify_answer = IO_IGNORE;
int answer_by_place(uint32_t, int op, uint64_t sector) {
    if (sector >= B_FIRST && sector < B_FIRST + B_COUNT) return IO_ABORT;
    return op == DISK_VERIFY ? ending_verify_answer : ending_answer;
}

// Raises the stop as the second area's check begins: only the run's closing check is cut short.
int checks_begun = 0;
void stop_at_second_check(int, int, bool verify) {
    if (verify && ++checks_begun == 2) da_execute(DA_CANCEL, 1);
}

// Raises the stop as the second step (the second area's wipe) is announced, as the user's stop.
int steps_announced = 0;
uint64_t stop_at_second_step(uint32_t) {
    if (++steps_announced == 2) da_execute(DA_CANCEL, 1);
    return 0;
}

struct medium {
    const char* name;
    // Lays the faults on the disk; answers the sectors it made unreadable and those it made read
    // back other bytes than written.
    std::function<void(memory_disk&, std::mt19937_64&, std::set<uint64_t>&, std::set<uint64_t>&)> lay;
    int answer = IO_IGNORE, verify_answer = IO_IGNORE;
};

std::string line_of_area(const std::string& words, const std::string& name) {
    const size_t at = words.find("\n" + name + ": ");
    if (at == std::string::npos) return "";
    return words.substr(at + 1, words.find('\n', at + 1) - at - 1);
}

bool has(const std::string& text, const std::string& part) {
    return !part.empty() && text.find(part) != std::string::npos;
}

TEST(ending_words, every_ending_tells_what_the_checks_found_and_what_no_flush_confirmed) {
    if (said(1777).empty()) GTEST_SKIP() << "the catalogue was not built";
    const std::vector<uint8_t> other(512, 0x5a);
    const medium media[] = {
        {"a sector that cannot be read back",
         [](memory_disk& d, std::mt19937_64& draw, std::set<uint64_t>& unread, std::set<uint64_t>&) {
             const uint64_t s = A_FIRST + draw() % A_OWN;
             d.fail_read(s);
             unread.insert(s);
         }},
        {"sectors that read back other bytes (a disk that drops writes)",
         [&other](memory_disk& d, std::mt19937_64& draw, std::set<uint64_t>&, std::set<uint64_t>& different) {
             const uint64_t from = A_FIRST + draw() % (A_OWN - 300);
             for (uint64_t s = from; s < from + 300; ++s) {
                 d.lie(s, other);
                 different.insert(s);
             }
         }},
        {"a check aborted at a difference in the unused sectors beside the partition",
         [&other](memory_disk& d, std::mt19937_64&, std::set<uint64_t>&, std::set<uint64_t>& different) {
             for (uint64_t s = A_FIRST + A_OWN; s < A_FIRST + A_COUNT; ++s) {
                 d.lie(s, other);
                 different.insert(s);
             }
         },
         IO_IGNORE, IO_ABORT},
        {"a sector that cannot be written",
         [](memory_disk& d, std::mt19937_64& draw, std::set<uint64_t>&, std::set<uint64_t>&) {
             d.fail_write(A_FIRST + draw() % A_OWN);
         }},
        {"a flush that fails",
         [](memory_disk& d, std::mt19937_64&, std::set<uint64_t>&, std::set<uint64_t>&) {
             d.flush_failures = 1000;
         },
         IO_ABORT},
    };
    const unsigned seed = 20261218;
    std::mt19937_64 draw(seed);
    for (const medium& m : media)
        for (const ending end : {ending::finished, ending::stopped, ending::check_stopped, ending::failed}) {
            const char* ending_names[] = {"finished", "stopped", "stopped in its closing check", "failed"};
            SCOPED_TRACE(std::string(m.name) + ", " + ending_names[int(end)] + " (seed " +
                         std::to_string(seed) + ")");
            ENGINE_OR_SKIP(e, standard_layout);
            std::set<uint64_t> unread, different;
            m.lay(*e.disk, draw, unread, different);
            if (end == ending::failed) e.disk->fail_write(B_FIRST + 1 + draw() % (B_COUNT - 1));
            ASSERT_TRUE(queueWipeOperations({e.choice_at(3000), e.choice_at(B_FIRST + 100)}, e.algorithm(2),
                                            after_wipe::nothing));
            const std::vector<AlgorithmWipeOperation*> wipes = e.wipes();
            ASSERT_EQ(wipes.size(), 2u);
            ASSERT_EQ(wipes[0]->firstSector(), A_FIRST);
            ASSERT_EQ(wipes[0]->sectorCount(), A_COUNT);
            const std::string name = utf8(wipes[0]->areaName());
            ending_answer = m.answer;
            ending_verify_answer = m.verify_answer;
            steps_announced = 0;
            checks_begun = 0;
            const auto previous_io = set_io_error_hook(answer_by_place);
            const auto previous_end =
                da_set_operation_end_hook(end == ending::stopped ? stop_at_second_step : nullptr);
            const auto previous_pass =
                set_wipe_pass_hook(end == ending::check_stopped ? stop_at_second_check : nullptr);
            da_commit();
            set_wipe_pass_hook(previous_pass);
            da_set_operation_end_hook(previous_end);
            set_io_error_hook(previous_io);
            const run_summary s = summarize_run();
            da_execute(DA_CANCEL, 0);
            const std::string words = utf8(runOutcomeWords(s, {2, 2, 50}, FXWString("why")));
            ASSERT_FALSE(words.empty());

            // The bytes: the sectors of the first area that do not hold the pass's byte.
            uint64_t not_written = 0;
            for (uint64_t s2 = A_FIRST; s2 < A_FIRST + A_COUNT; ++s2)
                if (!e.sector_is(s2, CHECK_BYTE)) ++not_written;
            const bool flush_failed = std::string(m.name) == "a flush that fails";
            const bool aborted_check = m.verify_answer == IO_ABORT;
            // An area a flush failed in, or whose check was aborted, fails the run before the second
            // area: the ending is a failure whatever the case asked.
            if (flush_failed || aborted_check) {
                EXPECT_EQ(s.result, run_result::failure) << words;
            } else if (end == ending::finished) {
                EXPECT_EQ(s.result, run_result::incomplete) << words;
            } else {
                EXPECT_EQ(s.result, end == ending::failed ? run_result::failure : run_result::cancelled)
                    << words;
            }

            if (end == ending::check_stopped && !flush_failed && !aborted_check && not_written == 0) {
                EXPECT_TRUE(s.only_check_stopped) << words;
            }

            // The check is never said to have found every sector as written when it did not.
            const bool trouble = !unread.empty() || !different.empty();
            // A run stopped only in its closing check tells what the checks found before the stop
            // as a finished one does.
            if (s.result == run_result::incomplete ||
                (s.result == run_result::cancelled && s.only_check_stopped)) {
                if (!unread.empty()) {
                    EXPECT_TRUE(has(words, said(1733, {n(unread.size())}))) << words;
                }
                if (!different.empty()) {
                    EXPECT_TRUE(has(words, said(1734, {n(different.size())}))) << words;
                }
                if (not_written && s.result == run_result::incomplete) {
                    EXPECT_TRUE(has(words, said(1732, {n(not_written)}))) << words;
                }
                continue;
            }
            const std::string line = line_of_area(words, name);
            ASSERT_FALSE(line.empty()) << words;
            if (trouble) {
                EXPECT_FALSE(has(line, said(1783, {t("all")}))) << line;
            }
            if (!unread.empty()) {
                EXPECT_TRUE(has(line, said(1981, {n(unread.size())}))) << line;
            }
            if (!different.empty()) {
                EXPECT_TRUE(has(line, said(1982, {n(different.size())}))) << line;
            }
            if (not_written && !flush_failed) {
                EXPECT_TRUE(has(line, said(1950, {n(not_written)}))) << line;
            }
            if (aborted_check) {
                // The check read the unused sectors and found them different: it went over them.
                EXPECT_FALSE(
                    has(line, said(1880, {t("all"), n(A_COUNT - A_OWN), n(0), n(0), n(0), t("check")})))
                    << line;
            }
            if (flush_failed) {
                // Every write went out and none was confirmed: no sector is said overwritten, and the
                // unused sectors are counted apart from the area's own.
                EXPECT_TRUE(has(line, said(1984))) << line;
                EXPECT_TRUE(has(line, said(1951, {n(A_OWN)}))) << line;
                EXPECT_TRUE(has(line, said(1985, {n(A_COUNT - A_OWN)}))) << line;
                EXPECT_FALSE(has(line, said(1952, {n(A_COUNT), t("all"), n(1)}))) << line;
            }
        }
}

// A stop confirmed as the first step is announced, before anything is written: the run is said to
// have been stopped before it began, not in step 1.
TEST(ending_words, a_stop_before_any_write_says_the_run_was_stopped_before_it_began) {
    ENGINE_OR_SKIP(e, standard_layout);
    ASSERT_TRUE(queueWipeOperations({e.choice_at(3000)}, e.algorithm(2), after_wipe::remove));
    steps_announced = 1; // the first announcement is the second counted: the stop comes at once
    const auto previous_end = da_set_operation_end_hook(stop_at_second_step);
    da_commit();
    da_set_operation_end_hook(previous_end);
    const run_summary s = summarize_run();
    da_execute(DA_CANCEL, 0);
    EXPECT_EQ(s.result, run_result::cancelled);
    EXPECT_TRUE(e.changed().empty());
    EXPECT_EQ(utf8(runOutcomeWords(s, {1, 2, 0}, FXWString())), said(1611));
}

// A run that went to its end with a sector it could not write, and deleted the partition after the
// wipe: the words tell the sector and the delete.
TEST(ending_words, an_incomplete_run_tells_the_steps_after_its_wipes) {
    ENGINE_OR_SKIP(e, standard_layout);
    e.disk->fail_write(A_FIRST + 77);
    ASSERT_TRUE(queueWipeOperations({e.choice_at(3000)}, e.algorithm(2), after_wipe::remove));
    const std::string name = utf8(e.wipes().at(0)->areaName());
    ending_answer = IO_IGNORE;
    ending_verify_answer = IO_IGNORE;
    const auto previous_io = set_io_error_hook(answer_by_place);
    da_commit();
    set_io_error_hook(previous_io);
    const run_summary s = summarize_run();
    EXPECT_EQ(s.result, run_result::incomplete);
    const std::string words = utf8(runOutcomeWords(s, {2, 2, 100}, FXWString()));
    EXPECT_TRUE(has(words, said(1732, {n(1)}))) << words;
    EXPECT_TRUE(has(words, "\n" + said(1785, {t(name), t("deleted")}))) << words;
}

} // namespace ending_words_test
