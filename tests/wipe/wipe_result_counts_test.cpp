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

#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/wipe/bad_sector_run.h"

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
