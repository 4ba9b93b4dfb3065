// The counts of `da-driver wipe`'s result are of distinct sectors, as the program's words count
// them: a sector that fails in every pass is one sector not written, and the disks' own count of
// skipped sectors counts a sector once whether its write, its read-back or both were skipped. Bad
// sectors are drawn at random (seeded) among the sectors the wipe writes, over one, two and three
// passes, with and without a read-back after each; the oracle is the set of sectors made bad.
// Root only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "files/catalogue.h"
#include "files/formatting.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/image_area.h"
#include "tests/support/text_support.h"
#include "tests/wipe/bad_sector_run.h"
#include "tests/wipe/catalogue_said.h"

namespace {

constexpr uint64_t COUNTS_DISK_SECTORS = 16384;
constexpr uint64_t COUNTS_FIRST = 2048; // the partition wiped, up to the disk's end

// A number field of the {"result":...} line, or -1.
int64_t counts_result_field(const std::string& out, const std::string& name) {
    const size_t line = out.find("{\"result\":");
    if (line == std::string::npos) return -1;
    const size_t at = out.find("\"" + name + "\":", line);
    if (at == std::string::npos) return -1;
    return std::stoll(out.substr(at + name.size() + 3));
}

// passes write passes of their own byte each (0x11, 0x22, 0x33), each read back when verify is set.
std::string counts_algorithm(int passes, bool verify) {
    std::string text = "[COMMON]\r\nCP = windows-1252\r\n[Counts]\r\n";
    for (int p = 1; p <= passes; ++p) {
        text += "write = 0x" + std::to_string(11 * p) + "\r\n";
        if (verify) text += "verify = previous\r\n";
    }
    return text;
}

// count distinct sectors drawn from [first, end), none of them in taken.
std::vector<uint64_t> counts_draw(std::mt19937_64& random, size_t count, uint64_t first, uint64_t end,
                                  std::set<uint64_t>& taken) {
    std::uniform_int_distribution<uint64_t> pick(first, end - 1);
    std::vector<uint64_t> drawn;
    while (drawn.size() < count) {
        const uint64_t s = pick(random);
        if (taken.insert(s).second) drawn.push_back(s);
    }
    return drawn;
}

} // namespace

TEST(wipe_result_counts, each_bad_sector_is_counted_once_however_many_passes_meet_it) {
    SKIP_UNLESS_FAILING_FILES();
    SKIP_UNLESS_LOOP_DEVICES();
    if (!have_tool("sfdisk")) GTEST_SKIP() << "sfdisk is needed to lay out the table";
    const int draws = std::getenv("CI") ? 1 : 10;
    for (int passes = 1; passes <= 3; ++passes) {
        for (const bool verify : {false, true}) {
            for (int draw = 0; draw < draws; ++draw) {
                const uint64_t seed = uint64_t(passes) * 1000 + (verify ? 100 : 0) + uint64_t(draw);
                SCOPED_TRACE(std::to_string(passes) + " passes" + (verify ? ", verified" : "") + ", seed " +
                             std::to_string(seed));
                std::mt19937_64 random(seed);
                std::set<uint64_t> taken;
                // The wipe writes every sector of the partition: bad ones are drawn among them.
                const std::vector<uint64_t> bad_writes =
                    counts_draw(random, 1 + random() % 5, COUNTS_FIRST, COUNTS_DISK_SECTORS, taken);
                const std::vector<uint64_t> bad_reads =
                    counts_draw(random, random() % 4, COUNTS_FIRST, COUNTS_DISK_SECTORS, taken);
                temp_dir dir;
                const std::string image = dir / "disk.img";
                ASSERT_TRUE(
                    make_sfdisk_image(image, COUNTS_DISK_SECTORS * 512,
                                      "label: dos\nstart=" + std::to_string(COUNTS_FIRST) + ",type=83\n"));
                write_file(dir / "alg.ini", counts_algorithm(passes, verify));
                std::vector<std::string> outputs;
                std::vector<int> statuses;
                ASSERT_TRUE(run_over_bad_sectors(dir, image, bad_reads, bad_writes,
                                                 {"wipe --disk 1 --at " + std::to_string(COUNTS_FIRST + 1) +
                                                  " --algorithms " + shell_quote(dir / "alg.ini") +
                                                  " --algorithm 1 --on-error ignore-all"},
                                                 outputs, statuses));
                const std::string& out = outputs[0];
                EXPECT_EQ(statuses[0], 4) << out;
                const int64_t unwritten = int64_t(bad_writes.size());
                // Only a read-back reads the partition's sectors and meets the bad reads; it finds
                // each sector that could not be written as it was, different from the pattern.
                const int64_t unread = verify ? int64_t(bad_reads.size()) : 0;
                EXPECT_EQ(counts_result_field(out, "skipped_writes"), unwritten) << out;
                EXPECT_EQ(counts_result_field(out, "unverified"), unread) << out;
                EXPECT_EQ(counts_result_field(out, "mismatched"), verify ? unwritten : 0) << out;
                EXPECT_EQ(counts_result_field(out, "disk_skipped"), unwritten + unread) << out;
                EXPECT_EQ(counts_result_field(out, "skipped_flushes"), 0) << out;
                // The bytes agree: the sectors that could not be written hold what they held (zeros),
                // every other sector of the partition the last pass's byte.
                const std::string bytes = read_file(image);
                ASSERT_EQ(bytes.size(), COUNTS_DISK_SECTORS * 512);
                const char last = char(0x11 * passes);
                uint64_t wrong = 0;
                for (uint64_t s = COUNTS_FIRST; s < COUNTS_DISK_SECTORS; ++s) {
                    const bool bad = std::find(bad_writes.begin(), bad_writes.end(), s) != bad_writes.end();
                    if (bytes.compare(s * 512, 512, std::string(512, bad ? '\0' : last)) != 0) ++wrong;
                }
                EXPECT_EQ(wrong, 0u);
            }
        }
    }
}

namespace {

// The string value of the result line's "words", its escapes read.
std::string counts_words(const std::string& out) {
    size_t at = out.find("\"words\":\"", out.find("{\"result\":"));
    std::string words;
    if (at == std::string::npos) return words;
    for (at += 9; at < out.size() && out[at] != '"'; ++at) {
        if (out[at] != '\\') {
            words += out[at];
            continue;
        }
        const char e = out[++at];
        words += e == 'n' ? '\n' : e;
    }
    return words;
}

struct two_disk_case {
    const char* name;
    std::vector<uint64_t> bad[2]; // the sectors of each disk that cannot be written
};

} // namespace

// Two disks wiped whole in one run, each with sectors that cannot be written (the same numbers on
// both, other numbers, none on one of them), every error ignored at once: the sectors are counted
// for each disk apart (sector 100 of disk 1 is not sector 100 of disk 2), and the words name each
// disk with its own count. The oracle is the bytes: every sector of both disks holds the pass's byte
// but the bad ones, which hold what they held.
TEST(wipe_result_counts, a_run_over_two_disks_counts_the_bad_sectors_of_each_disk_apart) {
    SKIP_UNLESS_FAILING_FILES();
    SKIP_UNLESS_LOOP_DEVICES();
    const two_disk_case cases[] = {
        {"the same sectors on both disks", {{100, 20000}, {100, 20000}}},
        {"other sectors on each disk", {{100, 20000}, {7, 300, 32767}}},
        {"bad sectors on the second disk alone", {{}, {100, 20000}}},
    };
    for (const two_disk_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string images[2] = {dir / "one.img", dir / "two.img"};
        std::string before[2];
        for (int d = 0; d < 2; ++d) {
            ASSERT_EQ(run_command("truncate -s 16M " + shell_quote(images[d])), 0);
            ASSERT_TRUE(mark_empty_sectors(images[d]));
            before[d] = read_file(images[d]);
        }
        write_file(dir / "alg.ini", counts_algorithm(1, false));
        std::string out;
        int status = -1;
        {
            failing_file one(images[0], dir / "mnt1", {}, c.bad[0]), two(images[1], dir / "mnt2", {}, c.bad[1]);
            ASSERT_TRUE(one.mounted()) << one.reason();
            ASSERT_TRUE(two.mounted()) << two.reason();
            {
                loop_device first(one.path()), second(two.path());
                ATTACH_OR_SKIP(first);
                ATTACH_OR_SKIP(second);
                ASSERT_TRUE(make_sysroot(dir / "root", plain_entry(first.path()) + " " + plain_entry(second.path())));
                out = run_da_driver(dir / "root",
                                    "wipe --disk 1,2 --algorithm 1 --on-error ignore-all --algorithms " +
                                        shell_quote(dir / "alg.ini"),
                                    &status);
            }
            one.unmount();
            two.unmount();
        }
        const uint64_t bad = c.bad[0].size() + c.bad[1].size();
        EXPECT_EQ(status, 4) << out;
        EXPECT_EQ(counts_result_field(out, "skipped_writes"), int64_t(bad)) << out;
        EXPECT_EQ(counts_result_field(out, "disk_skipped"), int64_t(bad)) << out;
        std::string words = wipe_catalogue_texts::said(1731, {});
        for (int d = 0; d < 2; ++d) {
            if (c.bad[d].empty()) continue;
            words += "\n" + wipe_catalogue_texts::said(1886, {icu::Formattable(d + 1)});
            words += "\n" + wipe_catalogue_texts::said(1732, {icu::Formattable(int64_t(c.bad[d].size()))});
        }
        EXPECT_EQ(counts_words(out), words) << out;
        for (int d = 0; d < 2; ++d) {
            SCOPED_TRACE("disk " + std::to_string(d + 1));
            const std::string after = read_file(images[d]);
            ASSERT_EQ(after.size(), before[d].size());
            std::string wiped(after.size(), '\x11');
            for (uint64_t s : c.bad[d])
                wiped.replace(s * 512, 512, before[d], s * 512, 512);
            for (uint64_t s = 0; s < after.size() / 512; ++s)
                ASSERT_EQ(after.compare(s * 512, 512, wiped, s * 512, 512), 0) << "sector " << s;
        }
    }
}
