// A shrink where the volume lies (the old area's guard at work) through fs-driver on a plain image
// file whose writes meet what a busy or full machine may give them (image_write_double_shim.cpp,
// preloaded): every write cut short, or interrupted once before it writes, goes through all the same
// and the shrunk volume passes its kind's checker with every file as it was; a write answered EAGAIN
// once, or one that finds no room for good or for a moment, fails the shrink, and the words follow
// what the image holds: "as it was" only for an image byte for byte as it was, damage only for one
// that differs, free space only for an old volume its checker finds whole with every file; nothing
// outside the old area ever changes. The write that meets it is drawn among those a trial made
// (seed printed; WIPER_PUT_BACK_SEED draws with another).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fsengine/generic/factory.h"
#include "fsengine/generic/iface.h"
#include "tests/fsengine/driver_run.h"
#include "tests/fsengine/relocation_runs.h"
#include "tests/fsengine/relocation_volumes.h"

using namespace resizer;

namespace {

struct driven {
    driver_result r;
    uint64_t writes = 0; // write calls the image met
};

// fs-driver with the double preloaded, the image's writes meeting `way` from write call `at` on.
driven drive_with_double(const std::string& image, const std::string& arguments, const std::string& way,
                         uint64_t at, const std::string& log) {
    std::remove(log.c_str());
    const std::string env = "LD_PRELOAD=" + shell_quote(IMAGE_WRITE_DOUBLE) +
                            " ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
                            " WIPER_TEST_WRITE_IMAGE=" +
                            shell_quote(image) + " WIPER_TEST_WRITE_LOG=" + shell_quote(log) +
                            (way.empty() ? std::string() : " WIPER_TEST_WRITE_WAY=" + way) +
                            " WIPER_TEST_WRITE_AT=" + std::to_string(at) + " ";
    driven d;
    d.r.json = command_output(env + shell_quote(FS_DRIVER) + " resize " + shell_quote(image) + arguments +
                                  " 2>/dev/null",
                              &d.r.status);
    std::istringstream lines(read_file(log));
    for (std::string line; std::getline(lines, line);)
        ++d.writes;
    return d;
}

class ImageWriteFaults : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(ImageWriteFaults, AShrinkWhereTheVolumeLiesIsWholeOrPutBackAsItsWordsSay) {
    const relocation_volume volume = volume_named(GetParam());
    ASSERT_EQ(volume.name, GetParam());
    const std::string missing = volume.missing_tool();
    if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
    RegisterFileSystems();
    temp_dir dir;
    const std::string made = dir / "volume.img";
    ASSERT_TRUE(make_volume_image(volume, made, dir.path())) << "could not make the volume";
    const std::string bytes = read_file(made), sums = volume.files(made, dir.path());
    ASSERT_EQ(sums.find("<not mounted>"), std::string::npos);
    const uint64_t first = 2048, n = bytes.size() / 512, disk_sectors = first + n + 64;
    uint64_t to_count = 0;
    {
        auto probe = disk_holding(bytes, first, disk_sectors);
        partition_info info = volume_record(*probe, first, n);
        ASSERT_EQ(CheckFileSystem(info), nullptr);
        const uint64_t smallest = smallest_size(info);
        ASSERT_GT(smallest, 0u);
        ASSERT_LT(smallest, n);
        to_count = (smallest + n) / 2;
    }
    const std::string before = dir / "before.img", image = dir / "disk.img", area = dir / "area.img",
                      log = dir / "writes.log";
    ASSERT_EQ(run_command("truncate -s " + std::to_string(disk_sectors * 512) + " " + shell_quote(before)),
              0);
    ASSERT_TRUE(put_sectors(before, first, made));
    const std::string whole_before = read_file(before);
    const std::string arguments = " --first " + std::to_string(first) + " --count " + std::to_string(n) +
                                  " --to-first " + std::to_string(first) + " --to-count " +
                                  std::to_string(to_count);
    auto fresh = [&] { return run_command("cp " + shell_quote(before) + " " + shell_quote(image)) == 0; };
    // The shrunk volume passes its checker with every file as it was.
    auto expect_shrunk = [&](const driven& d) {
        EXPECT_EQ(d.r.status, 0) << d.r.json;
        ASSERT_EQ(d.r.field("code"), "0") << d.r.json;
        std::string report;
        ASSERT_TRUE(take_sectors(image, first, to_count, area));
        EXPECT_TRUE(volume.fsck(area, report)) << report;
        EXPECT_EQ(differing_lines(sums, volume.files(area, dir.path())), "");
    };

    ASSERT_TRUE(fresh());
    const driven trial = drive_with_double(image, arguments, "", 1, log);
    ASSERT_NO_FATAL_FAILURE(expect_shrunk(trial));
    ASSERT_GT(trial.writes, 0u) << "the double saw no write of the image";

    const char* seed_text = std::getenv("WIPER_PUT_BACK_SEED");
    const uint64_t seed = seed_text ? std::strtoull(seed_text, nullptr, 10) : 131;
    std::mt19937_64 random(seed);
    const uint64_t draws = std::getenv("CI") ? 1 : 3;
    for (const std::string way : {"short", "eintr", "eagain", "enospc", "enospc_once"}) {
        for (uint64_t k = 0; k < draws; ++k) {
            const uint64_t at = 1 + random() % trial.writes;
            SCOPED_TRACE(way + " from write call " + std::to_string(at) + " of " +
                         std::to_string(trial.writes) + ", seed " + std::to_string(seed) +
                         " (WIPER_PUT_BACK_SEED)");
            ASSERT_TRUE(fresh());
            const driven d = drive_with_double(image, arguments, way, at, log);
            if (way == "short" || way == "eintr") {
                ASSERT_NO_FATAL_FAILURE(expect_shrunk(d));
                continue;
            }
            EXPECT_EQ(d.r.field("code"), "4") << d.r.json;
            const std::string now = read_file(image), message = d.r.field("message");
            ASSERT_EQ(now.size(), whole_before.size());
            EXPECT_TRUE(now.compare(0, first * 512, whole_before, 0, first * 512) == 0 &&
                        now.compare((first + n) * 512, std::string::npos, whole_before, (first + n) * 512,
                                    std::string::npos) == 0)
                << "a sector outside the old area changed";
            if (now == whole_before) {
                EXPECT_EQ(d.r.field("changed"), "0") << d.r.json;
                EXPECT_TRUE(message == "Write error" ||
                            message.find("the volume is as it was") != std::string::npos)
                    << d.r.json;
                continue;
            }
            EXPECT_EQ(d.r.field("changed"), "1") << d.r.json;
            EXPECT_EQ(message.find("the volume is as it was"), std::string::npos) << d.r.json;
            EXPECT_NE(message, "Write error") << "the image differs, and the words say nothing of it";
            if (message.find("only some of its free space") != std::string::npos) {
                std::string report;
                ASSERT_TRUE(take_sectors(image, first, n, area));
                EXPECT_TRUE(volume.fsck(area, report)) << report << d.r.json;
                EXPECT_EQ(differing_lines(sums, volume.files(area, dir.path())), "") << d.r.json;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImageWriteFaults, ::testing::Values("NTFS_fragmented", "FAT16", "ext3"),
                         [](const auto& info) { return std::string(info.param); });
