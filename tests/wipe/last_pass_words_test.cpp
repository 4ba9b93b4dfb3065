// The words of a run whose disk stops answering part way through a later pass, or drops what it is
// sent after a failed write: each sector is told as the last pass that reached it left it (an
// earlier pass's bytes are not "what it held before"), a written sector that a read-back showed not
// to be there is told apart from one merely unconfirmed, and a step after the wipes is done only by
// its own confirmed writes. Judged by the memory disk's bytes, the failing place drawn at random.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "disks/engine/hooks.h"
#include "tests/wipe/catalogue_said.h"
#include "tests/wipe/engine_on_memory_disk.h"
#include "wipe/wipe_hooks.h"
#include "wipe/wipe_run_words.h"

namespace last_pass_words_test {

using wipe_catalogue_texts::n;
using wipe_catalogue_texts::said;
using wipe_catalogue_texts::t;

// The first primary partition of the standard layout: its own sectors and the unused ones after it.
constexpr uint64_t AREA_FIRST = 2048, AREA_OWN = 8192, AREA_COUNT = 8221, B_FIRST = 20480, B_COUNT = 4096;
constexpr uint8_t OLD = 0xA5, FIRST_PASS = 0x11, SECOND_PASS = 0x22, CHECK = 0x55;

int pass_now = 0;
void note_pass(int number, int, bool verify) {
    pass_now = verify ? 0 : number;
}

int answer_ignore_all(uint32_t, int, uint64_t) {
    return IO_IGNORE_ALL;
}

// Every sector of the disk fails from now on, reads, writes and flushes: the disk is gone.
void vanish(memory_disk& d) {
    for (uint64_t s = 0; s < d.sectorCount(); ++s) {
        d.write_failures[s] = memory_disk::FOREVER;
        d.read_failures[s] = memory_disk::FOREVER;
    }
    d.flush_failures = 1 << 30;
}

bool has(const std::string& text, const std::string& part) {
    return !part.empty() && text.find(part) != std::string::npos;
}

struct counted {
    uint64_t old = 0, first_pass = 0, old_own = 0, first_pass_own = 0;
};

counted count_bytes(engine_on_memory_disk& e) {
    counted c;
    for (uint64_t s = AREA_FIRST; s < AREA_FIRST + AREA_COUNT; ++s) {
        const bool own = s < AREA_FIRST + AREA_OWN;
        if (e.sector_is(s, OLD)) {
            ++c.old;
            c.old_own += own;
        } else if (e.sector_is(s, FIRST_PASS)) {
            ++c.first_pass;
            c.first_pass_own += own;
        }
    }
    return c;
}

TEST(last_pass_words, a_disk_that_vanishes_in_a_later_pass_tells_each_sector_as_its_last_pass_left_it) {
    if (said(2146, {n(2)}).empty()) GTEST_SKIP() << "the catalogue was not built";
    const unsigned seed = std::random_device{}();
    std::mt19937_64 draw(seed);
    // Where in the second pass the disk goes: at its first write, somewhere inside, at its last.
    const uint64_t places[] = {AREA_FIRST, AREA_FIRST + 1 + draw() % (AREA_COUNT - 2),
                               AREA_FIRST + AREA_COUNT - 1};
    for (const after_wipe after : {after_wipe::nothing, after_wipe::remove})
        for (const uint64_t place : places) {
            SCOPED_TRACE("gone at sector " + std::to_string(place) +
                         (after == after_wipe::remove ? ", then a delete" : "") + " (seed " +
                         std::to_string(seed) + ")");
            ENGINE_OR_SKIP(e, standard_layout);
            for (uint64_t s = AREA_FIRST; s < AREA_FIRST + AREA_COUNT; ++s)
                std::memset(e.disk->sector(s), OLD, 512);
            const std::string table_before(reinterpret_cast<const char*>(e.disk->sector(0)), 512);
            ASSERT_TRUE(queueWipeOperations({e.choice_at(3000)}, e.algorithm(3), after));
            const std::string name = utf8(e.wipes().at(0)->areaName());
            memory_disk& disk = *e.disk;
            bool gone = false;
            disk.before_io = [&](int op, uint64_t first, uint64_t count) {
                if (!gone && op == DISK_WRITE && pass_now == 2 && first + count > place) {
                    std::lock_guard<std::recursive_mutex> hold(disk.lock);
                    vanish(disk);
                    gone = true;
                }
            };
            pass_now = 0;
            const auto previous_pass = set_wipe_pass_hook(note_pass);
            const auto previous_io = set_io_error_hook(answer_ignore_all);
            da_commit();
            set_io_error_hook(previous_io);
            set_wipe_pass_hook(previous_pass);
            disk.before_io = nullptr;
            ASSERT_TRUE(gone);
            const run_summary s = summarize_run();
            const std::string words = utf8(runOutcomeWords(s, {1, 2, 50}, FXWString("why")));
            const counted c = count_bytes(e);
            ASSERT_GT(c.first_pass, 0u) << words;
            // No sector holding the first pass's bytes is said to hold what it held before.
            EXPECT_FALSE(has(words, said(1732, {n(c.old + c.first_pass)}))) << words;
            EXPECT_FALSE(has(words, said(1950, {n(c.old_own + c.first_pass_own)}))) << words;
            if (s.result == run_result::incomplete) {
                if (c.old) {
                    EXPECT_TRUE(has(words, said(1732, {n(c.old)}))) << words;
                }
                EXPECT_TRUE(has(words, said(2146, {n(c.first_pass)}))) << words;
            } else {
                if (c.old_own) {
                    EXPECT_TRUE(has(words, said(1950, {n(c.old_own)}))) << words;
                }
                if (c.first_pass_own) {
                    EXPECT_TRUE(has(words, said(2145, {n(c.first_pass_own)}))) << words;
                }
            }
            // The first pass reached the medium whole before the disk went: no line says that no
            // sector is known to be overwritten.
            EXPECT_FALSE(has(words, said(1984))) << words;
            if (after == after_wipe::remove) {
                // The delete's own table write never reached the disk: the table still lists the
                // partition, and the words say so, not that it was deleted.
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(disk.sector(0)), 512), table_before);
                EXPECT_FALSE(has(words, said(1785, {t(name), t("deleted")}))) << words;
                EXPECT_TRUE(has(words, said(2148, {t(name), n(0)})) ||
                            has(words, said(1785, {t(name), t("kept")})))
                    << words;
                ASSERT_EQ(s.after.size(), 1u);
                EXPECT_FALSE(s.after[0].done);
            }
        }
}

// The answer to the second area's questions is a stop, which fails the run after the first area.
int ignore_but_second_area(uint32_t, int, uint64_t sector) {
    return sector >= B_FIRST && sector < B_FIRST + B_COUNT ? IO_ABORT : IO_IGNORE;
}

// A disk that drops every write after its first failed one, wiped with a write and a check, in a
// run that fails in its second area: the first area's line tells the sectors a read-back found
// without the pass's bytes as such, never as merely unconfirmed, and the run's result counts them
// apart in shown_old.
TEST(last_pass_words, sectors_read_back_without_their_bytes_are_told_apart_from_unconfirmed_ones) {
    if (said(2140, {n(2)}).empty()) GTEST_SKIP() << "the catalogue was not built";
    const unsigned seed = std::random_device{}();
    std::mt19937_64 draw(seed);
    const uint64_t places[] = {AREA_FIRST, AREA_FIRST + 1 + draw() % (AREA_OWN - 2),
                               AREA_FIRST + AREA_OWN - 1};
    for (const uint64_t bad : places) {
        SCOPED_TRACE("the write of sector " + std::to_string(bad) + " fails (seed " + std::to_string(seed) +
                     ")");
        ENGINE_OR_SKIP(e, standard_layout);
        for (uint64_t s = AREA_FIRST; s < AREA_FIRST + AREA_COUNT; ++s)
            std::memset(e.disk->sector(s), OLD, 512);
        e.disk->fail_write(bad);
        e.disk->drop_writes_after_failure = true;
        ASSERT_TRUE(queueWipeOperations({e.choice_at(3000), e.choice_at(B_FIRST + 100)}, e.algorithm(2),
                                        after_wipe::nothing));
        const std::string name = utf8(e.wipes().at(0)->areaName());
        const auto previous_io = set_io_error_hook(ignore_but_second_area);
        da_commit();
        set_io_error_hook(previous_io);
        const run_summary s = summarize_run();
        const std::string words = utf8(runOutcomeWords(s, {2, 2, 50}, FXWString("why")));
        uint64_t old_own = 0, checked_own = 0;
        for (uint64_t sector = AREA_FIRST; sector < AREA_FIRST + AREA_OWN; ++sector) {
            old_own += e.sector_is(sector, OLD);
            checked_own += e.sector_is(sector, CHECK);
        }
        ASSERT_EQ(old_own + checked_own, AREA_OWN);
        ASSERT_GE(old_own, 1u);
        // The bad sector itself was not written; every other old one was written and dropped.
        EXPECT_TRUE(has(words, said(1950, {n(1)}))) << words;
        if (old_own > 1) {
            EXPECT_TRUE(has(words, said(2140, {n(old_own - 1)}))) << words;
        }
        EXPECT_FALSE(has(words, said(1951, {n(old_own - 1)}))) << words;
        ASSERT_FALSE(s.areas.empty());
        uint64_t unconfirmed = 0, shown_old = 0;
        for (const wipe_pass_reach& p : s.areas[0].passes) {
            unconfirmed += p.unconfirmed.within(AREA_FIRST, AREA_OWN).size();
            shown_old += p.shown_old.within(AREA_FIRST, AREA_OWN).size();
        }
        EXPECT_EQ(shown_old, old_own - 1);
        EXPECT_EQ(unconfirmed, shown_old);
    }
}

} // namespace last_pass_words_test

namespace last_pass_words_test {

// A format done whose FAT16 its largest clusters could not stretch over the partition: the run is
// no plain success, and its words say how much the new volume takes and how many sectors lie outside
// it, as fs-driver's create says of the same layout.
TEST(last_pass_words, a_format_capped_by_its_clusters_says_what_it_leaves_outside) {
    if (said(2150, {t("X"), t("1"), t("2"), n(3)}).empty()) GTEST_SKIP() << "the catalogue was not built";
    run_summary s;
    s.result = run_result::incomplete;
    wipe_after_report after;
    after.step = after_wipe_step::format;
    after.name = FXWString("The FAT16 partition");
    after.begun = after.done = true;
    after.fs_sectors = 4193697;
    after.outside_sectors = 106303;
    s.after.push_back(after);
    const std::string words = utf8(runOutcomeWords(s, {3, 3, 100}, FXWString()));
    const std::string taken = utf8(format_size(4193697.0 * 512, SIZE_AUTO)),
                      area = utf8(format_size((4193697.0 + 106303) * 512, SIZE_AUTO));
    EXPECT_TRUE(has(words, said(2150, {t("The FAT16 partition"), t(taken), t(area), n(106303)}))) << words;
    EXPECT_FALSE(has(words, said(1785, {t("The FAT16 partition"), t("formatted")}))) << words;
}

} // namespace last_pass_words_test
