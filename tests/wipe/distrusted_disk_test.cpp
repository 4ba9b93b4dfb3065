// Runs of `da-driver wipe` over a loop device whose chosen sector cannot be written (a FUSE file of
// our own), judged by the image's bytes and by sfdisk: a disk that drops every write after its first
// error has nothing after it counted as written, and a delete after such an error is told done only
// when sfdisk no longer lists the partition; a delete whose table write fails leaves the tables as
// they were, and says so. The failing sector is drawn at random (the seed is printed). Root only.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "tests/disks/table_fixtures.h"
#include "tests/support/image_area.h"
#include "tests/wipe/bad_sector_run.h"
#include "tests/wipe/driver_result.h"

namespace distrusted_disk_test {

using wipe_driver_result::json_text_value;
using wipe_driver_result::line_of;

constexpr uint64_t DISK_SECTORS = 20480;
// The layout of the run that found the fault: the primary partition not active, the extended one
// of two logical partitions, the second (6) last.
const char* const layout = "label: dos\nstart=2048,size=12288,type=83\nstart=14336,size=6144,type=5\n"
                           "start=14400,size=2048,type=83\nstart=16512,size=3968,type=83\n";
constexpr uint64_t LOGICAL_6 = 16512, LOGICAL_6_COUNT = 3968;

std::string read_image(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string algorithm_file(const temp_dir& dir) {
    const std::string path = dir / "zero.ini";
    std::ofstream(path) << "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0x00\r\n";
    return path;
}

std::string wipe_args(const std::string& algorithms, const std::string& at, const char* after,
                      const char* on_error) {
    std::string line =
        "wipe --disk 1 --algorithms " + shell_quote(algorithms) + " --algorithm 1 --on-error " + on_error;
    if (!at.empty()) line += " --at " + at + " --after " + after;
    return line;
}

uint64_t number_after(const std::string& line, const std::string& key) {
    const size_t at = line.find("\"" + key + "\":");
    return at == std::string::npos ? UINT64_MAX : std::stoull(line.substr(at + key.size() + 3));
}

// A whole disk wiped with zeros, no check: every sector that does not hold zeros afterwards is told,
// as not written or as not confirmed; none is claimed overwritten.
TEST(distrusted_disk, a_disk_that_drops_writes_after_an_error_has_nothing_after_it_counted_as_written) {
    SKIP_UNLESS_FAILING_FILES();
    temp_dir dir;
    const std::string image = dir / "disk.img";
    ASSERT_EQ(run_command("truncate -s " + std::to_string(DISK_SECTORS * 512) + " " + shell_quote(image)), 0);
    ASSERT_TRUE(mark_empty_sectors(image));
    const unsigned seed = std::random_device{}();
    std::mt19937 draw(seed);
    const uint64_t bad = std::uniform_int_distribution<uint64_t>(1, DISK_SECTORS - 1)(draw);
    std::cout << "seed " << seed << ": sector " << bad << " cannot be written" << std::endl;
    std::vector<std::string> outputs;
    std::vector<int> statuses;
    ASSERT_TRUE(run_over_bad_sectors(dir, image, {}, {bad},
                                     {wipe_args(algorithm_file(dir), "", "", "ignore-all")}, outputs,
                                     statuses, true));
    const std::string bytes = read_image(image);
    uint64_t older = 0;
    for (uint64_t s = 0; s < DISK_SECTORS; ++s)
        if (bytes.compare(s * 512, 512, std::string(512, '\0')) != 0) ++older;
    const std::string result = line_of(outputs[0], "{\"result\"");
    const std::string words = json_text_value(result, "words");
    EXPECT_EQ(statuses[0], 4) << outputs[0];
    EXPECT_GT(older, 1u) << "the disk dropped the writes after its error";
    EXPECT_EQ(number_after(result, "skipped_writes") + number_after(result, "unconfirmed"), older) << result;
    EXPECT_NE(words.find(std::to_string(older - 1) + " sectors were written, but the disk"),
              std::string::npos)
        << words;
    EXPECT_EQ(words.find("every sector was overwritten"), std::string::npos) << words;
}

// Logical 6 wiped and then deleted on a disk that drops writes after an error in the wipe: the
// delete is done only if sfdisk no longer lists it, and the words say what sfdisk finds.
TEST(distrusted_disk, a_delete_after_a_dropped_write_is_told_as_sfdisk_finds_it) {
    SKIP_UNLESS_FAILING_FILES();
    SKIP_UNLESS_TOOL("sfdisk");
    temp_dir dir;
    const std::string image = dir / "disk.img";
    ASSERT_TRUE(make_sfdisk_image(image, DISK_SECTORS * 512, layout));
    ASSERT_TRUE(mark_empty_sectors(image));
    const unsigned seed = std::random_device{}();
    std::mt19937 draw(seed);
    const uint64_t bad = LOGICAL_6 + std::uniform_int_distribution<uint64_t>(0, LOGICAL_6_COUNT - 1)(draw);
    std::cout << "seed " << seed << ": sector " << bad << " cannot be written" << std::endl;
    std::vector<std::string> outputs;
    std::vector<int> statuses;
    ASSERT_TRUE(run_over_bad_sectors(
        dir, image, {}, {bad},
        {wipe_args(algorithm_file(dir), std::to_string(LOGICAL_6), "delete", "ignore-all")}, outputs,
        statuses, true));
    const std::string result = line_of(outputs[0], "{\"result\"");
    const std::string words = json_text_value(result, "words");
    bool listed = false;
    for (const sfdisk_partition& p : sfdisk_partitions(image))
        listed = listed || p.start == LOGICAL_6;
    EXPECT_TRUE(listed) << "the disk dropped the table write";
    EXPECT_NE(result.find("\"step\":\"delete\",\"first\":16512,\"begun\":true,\"done\":false"),
              std::string::npos)
        << result;
    EXPECT_NE(words.find("was not deleted"), std::string::npos) << words;
    EXPECT_EQ(words.find("was deleted"), std::string::npos) << words;
}

// The delete's table write fails at one of the sectors it writes, with every answer: the tables are
// as they were (sfdisk lists what it listed before) and the words say that no table changed.
TEST(distrusted_disk, a_delete_whose_table_write_fails_leaves_the_tables_as_they_were) {
    SKIP_UNLESS_FAILING_FILES();
    SKIP_UNLESS_TOOL("sfdisk");
    const unsigned seed = std::random_device{}();
    std::mt19937 draw(seed);
    for (const char* answer : {"abort", "ignore", "ignore-all", "retry"}) {
        temp_dir dir;
        const std::string image = dir / "disk.img";
        ASSERT_TRUE(make_sfdisk_image(image, DISK_SECTORS * 512, layout));
        const std::vector<sfdisk_partition> before = sfdisk_partitions(image);
        // The delete writes the MBR and the first extended table.
        const uint64_t tables[] = {0, 14336};
        const uint64_t bad = tables[std::uniform_int_distribution<int>(0, 1)(draw)];
        std::cout << "seed " << seed << ", " << answer << ": sector " << bad << " cannot be written"
                  << std::endl;
        std::vector<std::string> outputs;
        std::vector<int> statuses;
        ASSERT_TRUE(run_over_bad_sectors(
            dir, image, {}, {bad},
            {wipe_args(algorithm_file(dir), std::to_string(LOGICAL_6), "delete", answer)}, outputs,
            statuses));
        const std::string words = json_text_value(line_of(outputs[0], "{\"result\""), "words");
        EXPECT_EQ(sfdisk_partitions(image), before) << answer << ", sector " << bad;
        EXPECT_NE(words.find("The partition table at sector " + std::to_string(bad) +
                             " of disk 1 could not be written."),
                  std::string::npos)
            << answer << ": " << words;
        EXPECT_TRUE(words.find("are as they were before the step") != std::string::npos)
            << answer << ": " << words;
        EXPECT_NE(words.find("was not deleted"), std::string::npos) << answer << ": " << words;
    }
}

} // namespace distrusted_disk_test
