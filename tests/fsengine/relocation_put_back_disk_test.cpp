// Relocations over their own area that meet a write error on the real disk path: fs-driver on an
// image file served through FUSE with one unwritable sector (each write its own request to the
// device, as the failing disk), and on a loop device over such a file (a block device whose
// writes go through the page cache and fail only once they are waited for). The unwritable sector is
// drawn from the write log of the same relocation tried on a memory disk. The relocation fails with
// "Write error", says `changed` 0, and the old area is byte for byte as it was. On a disk that drops
// every write after a failed one, the words follow what the image holds.
//
// Draws per case: 1 when CI is set, 3 otherwise; WIPER_PUT_BACK_DRAWS=N sets it, WIPER_PUT_BACK_SEED
// another seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fsengine/generic/factory.h"
#include "tests/fsengine/driver_run.h"
#include "tests/fsengine/relocation_runs.h"
#include "tests/fsengine/relocation_volumes.h"
#include "tests/support/failing_file.h"
#include "tests/support/loop_device.h"

using namespace resizer;

namespace {

struct disk_path_case {
    const char* volume;
    const char* name;
    int64_t by;            // sectors the volume moves
    uint64_t extra;        // sectors it grows by
    uint8_t cluster;       // sectors per cluster asked for (0: its own)
};

// The FAT12 volume moves up by a part of a cluster into smaller clusters, as the did; the
// ext3 one up by whole blocks, larger; the ReiserFS one down.
const disk_path_case disk_path_cases[] = {
    {"FAT12", "FAT12 up by 507 sectors into clusters of 4", 507, 6000, 4},
    {"ext3", "ext3 up by 64 blocks, larger", 512, 4096, 0},
    {"ReiserFS", "ReiserFS down by 64 blocks and 3 sectors", -515, 0, 0},
};

uint64_t disk_path_draws() {
    if (const char* n = std::getenv("WIPER_PUT_BACK_DRAWS")) return std::strtoull(n, nullptr, 10);
    return std::getenv("CI") ? 1 : 3;
}

class RelocationPutBackOnDisk : public ::testing::TestWithParam<size_t> {};

} // namespace

TEST_P(RelocationPutBackOnDisk, AWriteErrorLeavesTheOldAreaAsItWasThroughFuseAndALoopDevice) {
    const disk_path_case& k = disk_path_cases[GetParam()];
    const relocation_volume volume = volume_named(k.volume);
    ASSERT_EQ(volume.name, k.volume);
    const std::string missing = volume.missing_tool();
    if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
    SKIP_UNLESS_FAILING_FILES();
    SKIP_UNLESS_LOOP_DEVICES();
    RegisterFileSystems();
    temp_dir dir;
    const std::string made = dir / "volume.img";
    ASSERT_TRUE(make_volume_image(volume, made, dir.path())) << "could not make the volume";
    const std::string bytes = read_file(made);
    const uint64_t n = volume.bytes / 512, from = 16384, to = uint64_t(int64_t(from) + k.by),
                   to_count = n + k.extra, disk_sectors = std::max(from + n, to + to_count) + 64;

    std::vector<uint64_t> written;
    {
        auto trial = disk_holding(bytes, from, disk_sectors);
        const relocation_run tried = relocate(*trial, from, n, to, to_count, k.cluster);
        ASSERT_EQ(tried.message, nullptr) << MessageText(tried.message);
        written = tried.written;
        std::sort(written.begin(), written.end());
        written.erase(std::unique(written.begin(), written.end()), written.end());
    }
    const std::string before = dir / "before.img", image = dir / "disk.img", old = dir / "old.img";
    ASSERT_EQ(run_command("truncate -s " + std::to_string(disk_sectors * 512) + " " + shell_quote(before)), 0);
    ASSERT_TRUE(put_sectors(before, from, made));
    const char* seed_text = std::getenv("WIPER_PUT_BACK_SEED");
    std::mt19937_64 random((seed_text ? std::strtoull(seed_text, nullptr, 10) : 99) * 7919 + GetParam());
    const std::string change = " --first " + std::to_string(from) + " --count " + std::to_string(n) + " --to-first " +
                               std::to_string(to) + " --to-count " + std::to_string(to_count) +
                               (k.cluster ? " --cluster-size " + std::to_string(k.cluster * 512) : "");
    for (uint64_t d = 0; d < disk_path_draws(); ++d) {
        const uint64_t sector = written[random() % written.size()];
        for (const bool loop : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + ", sector " + std::to_string(sector) + " unwritable" +
                         (loop ? ", through a loop device" : ", the FUSE file itself"));
            ASSERT_EQ(run_command("cp --sparse=always " + shell_quote(before) + " " + shell_quote(image)), 0);
            {
                failing_file failing(image, dir / "fuse", {}, {sector});
                ASSERT_TRUE(failing.mounted()) << failing.reason();
                std::unique_ptr<loop_device> device;
                if (loop) {
                    device = std::make_unique<loop_device>(failing.path());
                    ASSERT_TRUE(device->attached()) << device->reason();
                }
                const driver_result r = run_driver("resize " + shell_quote(loop ? device->path() : failing.path()) + change);
                EXPECT_EQ(r.field("code"), "4") << r.json;
                EXPECT_EQ(r.field("changed"), "0") << r.json;
                // Words about the put-back, unless nothing of the old area was written yet.
                const std::string message = r.field("message");
                EXPECT_TRUE(message == "Write error" || message.find("the volume is as it was") != std::string::npos)
                    << r.json;
            }
            ASSERT_TRUE(take_sectors(image, from, n, old));
            EXPECT_TRUE(read_file(old) == bytes) << "the old area differs";
        }
    }
}

// A disk that, once a write failed, answers every other write as done and drops its bytes (as a
// device may answer a retry right after a failed write-back): a FAT16 volume moved over its own area
// meets the failing sector, drawn from the later half of the trial's writes so that earlier ones
// reached the medium; the put-back's writes then never do. The words are judged by the image alone:
// a volume read back byte for byte as it was may be called so; one that differs must say changed 1
// and never "as it was", and free-space words only while fsck.fat finds it clean with every file's
// bytes as they were.
TEST(RelocationPutBackOnLyingDisk, ADiskThatDropsWritesAfterAnErrorIsJudgedByWhatItHolds) {
    const relocation_volume volume = volume_named("FAT16");
    ASSERT_EQ(volume.name, "FAT16");
    const std::string missing = volume.missing_tool();
    if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
    SKIP_UNLESS_FAILING_FILES();
    SKIP_UNLESS_LOOP_DEVICES();
    RegisterFileSystems();
    temp_dir dir;
    const std::string made = dir / "volume.img";
    ASSERT_TRUE(make_volume_image(volume, made, dir.path())) << "could not make the volume";
    const std::string bytes = read_file(made), sums = volume.files(made, dir.path());
    const uint64_t n = volume.bytes / 512, from = 16384, to = from + 507, to_count = n + 6000,
                   disk_sectors = to + to_count + 64;
    std::vector<uint64_t> written;
    {
        auto trial = disk_holding(bytes, from, disk_sectors);
        const relocation_run tried = relocate(*trial, from, n, to, to_count, 4);
        ASSERT_EQ(tried.message, nullptr) << MessageText(tried.message);
        written = tried.written;
    }
    ASSERT_FALSE(written.empty());
    const std::string before = dir / "before.img", image = dir / "disk.img", old = dir / "old.img";
    ASSERT_EQ(run_command("truncate -s " + std::to_string(disk_sectors * 512) + " " + shell_quote(before)), 0);
    ASSERT_TRUE(put_sectors(before, from, made));
    const char* seed_text = std::getenv("WIPER_PUT_BACK_SEED");
    const uint64_t seed = seed_text ? std::strtoull(seed_text, nullptr, 10) : 113;
    std::mt19937_64 random(seed);
    const std::string change = " --first " + std::to_string(from) + " --count " + std::to_string(n) +
                               " --to-first " + std::to_string(to) + " --to-count " + std::to_string(to_count) +
                               " --cluster-size 2048";
    for (uint64_t d = 0; d < disk_path_draws(); ++d) {
        const uint64_t sector = written[written.size() / 2 + random() % (written.size() - written.size() / 2)];
        for (const bool loop : {false, true}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " (WIPER_PUT_BACK_SEED), sector " + std::to_string(sector) +
                         " fails, every write after it dropped" +
                         (loop ? ", through a loop device" : ", the FUSE file itself"));
            ASSERT_EQ(run_command("cp --sparse=always " + shell_quote(before) + " " + shell_quote(image)), 0);
            driver_result r;
            {
                failing_file failing(image, dir / "fuse", {}, {sector}, true);
                ASSERT_TRUE(failing.mounted()) << failing.reason();
                std::unique_ptr<loop_device> device;
                if (loop) {
                    device = std::make_unique<loop_device>(failing.path());
                    ASSERT_TRUE(device->attached()) << device->reason();
                }
                r = run_driver("resize " + shell_quote(loop ? device->path() : failing.path()) + change);
            }
            EXPECT_EQ(r.field("code"), "4") << r.json;
            ASSERT_TRUE(take_sectors(image, from, n, old));
            const std::string message = r.field("message");
            if (read_file(old) == bytes) {
                EXPECT_EQ(r.field("changed"), "0") << r.json;
                EXPECT_TRUE(message == "Write error" || message.find("the volume is as it was") != std::string::npos)
                    << r.json;
                continue;
            }
            EXPECT_EQ(r.field("changed"), "1") << r.json;
            EXPECT_EQ(message.find("the volume is as it was"), std::string::npos) << r.json;
            if (message.find("only some of its free space") != std::string::npos) {
                std::string report;
                EXPECT_TRUE(volume.fsck(old, report)) << report << r.json;
                EXPECT_EQ(volume.files(old, dir.path()), sums) << r.json;
            } else {
                EXPECT_NE(message.find("damaged"), std::string::npos) << r.json;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RelocationPutBackOnDisk, ::testing::Range<size_t>(0, std::size(disk_path_cases)),
                         [](const auto& info) { return std::string(disk_path_cases[info.param].volume); });
namespace {

// Every kind on a disk that drops writes after an error, moved down over its own area (the ext
// volumes of several groups by one group, the others by 64 clusters or blocks, and by 3 sectors more
// where the kind moves by a part of one).
struct lying_case {
    const char* volume;
    uint64_t clusters_or_group; // 0: by one block group
    uint64_t extra_sectors;
};

const lying_case lying_cases[] = {
    {"FAT12", 64, 3},
    {"FAT32", 64, 3},
    {"ext2", 64, 0},
    {"ext3", 64, 0},
    {"ext2_1KiB_groups", 0, 0},
    {"ext3_1KiB_groups", 0, 0},
    {"ext3_4KiB_groups", 0, 0},
    {"ReiserFS", 64, 3},
    {"NTFS_fragmented", 64, 3},
};

class RelocationPutBackOnLyingDiskEveryKind : public ::testing::TestWithParam<size_t> {};

} // namespace

// The same disk that drops every write after a failed one, for every kind with files, through the
// FUSE file itself, the failing sector drawn from the trial's writes (seed printed). Whatever the put-back
// could not put back of what the old volume reads (its metadata included) is damage: the words say "only some
// of its free space" only while the kind's checker finds the old area clean with every file's bytes as they
// were, and "as it was" only for an old area byte for byte as it was.
TEST_P(RelocationPutBackOnLyingDiskEveryKind, TheWordsFollowWhatTheOldAreaHolds) {
    const lying_case& k = lying_cases[GetParam()];
    const relocation_volume volume = volume_named(k.volume);
    ASSERT_EQ(volume.name, k.volume);
    const std::string missing = volume.missing_tool();
    if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
    SKIP_UNLESS_FAILING_FILES();
    RegisterFileSystems();
    temp_dir dir;
    const std::string made = dir / "volume.img";
    ASSERT_TRUE(make_volume_image(volume, made, dir.path())) << "could not make the volume";
    const std::string bytes = read_file(made), sums = volume.files(made, dir.path());
    ASSERT_EQ(sums.find("<not mounted>"), std::string::npos);
    const uint64_t n = volume.bytes / 512;
    auto probe = disk_holding(bytes, 0, n);
    partition_info info = volume_record(*probe, 0, n);
    ASSERT_EQ(AnalyseFileSystem(info), nullptr);
    const uint64_t by =
        k.clusters_or_group ? k.clusters_or_group * info.block_size + k.extra_sectors : volume.overlap_shift;
    ASSERT_GT(by, 0u);
    const uint64_t from = by + 2048, to = from - by, disk_sectors = from + n + 64;
    std::vector<uint64_t> written;
    {
        auto trial = disk_holding(bytes, from, disk_sectors);
        const relocation_run tried = relocate(*trial, from, n, to, n);
        ASSERT_EQ(tried.message, nullptr) << MessageText(tried.message);
        written = tried.written;
    }
    ASSERT_FALSE(written.empty());
    const std::string before = dir / "before.img", image = dir / "disk.img", old = dir / "old.img";
    ASSERT_EQ(run_command("truncate -s " + std::to_string(disk_sectors * 512) + " " + shell_quote(before)),
              0);
    ASSERT_TRUE(put_sectors(before, from, made));
    const char* seed_text = std::getenv("WIPER_PUT_BACK_SEED");
    const uint64_t seed = (seed_text ? std::strtoull(seed_text, nullptr, 10) : 127) * 7919 + GetParam();
    std::mt19937_64 random(seed);
    // FAT keeps its cluster size as the trial did.
    const std::string change =
        " --first " + std::to_string(from) + " --count " + std::to_string(n) + " --to-first " +
        std::to_string(to) + " --to-count " + std::to_string(n) +
        (IsFatKind(info.kind) ? " --cluster-size " + std::to_string(info.block_size * 512) : std::string());
    for (uint64_t d = 0; d < disk_path_draws(); ++d) {
        const uint64_t sector = written[random() % written.size()];
        SCOPED_TRACE(std::string(k.volume) + " down by " + std::to_string(by) + " sectors, seed " +
                     std::to_string(seed) + " (WIPER_PUT_BACK_SEED " + (seed_text ? seed_text : "unset") +
                     "), sector " + std::to_string(sector) + " fails, every write after it dropped");
        ASSERT_EQ(run_command("cp --sparse=always " + shell_quote(before) + " " + shell_quote(image)), 0);
        driver_result r;
        {
            failing_file failing(image, dir / "fuse", {}, {sector}, true);
            ASSERT_TRUE(failing.mounted()) << failing.reason();
            r = run_driver("resize " + shell_quote(failing.path()) + change);
        }
        EXPECT_EQ(r.field("code"), "4") << r.json;
        ASSERT_TRUE(take_sectors(image, from, n, old));
        const std::string message = r.field("message");
        if (read_file(old) == bytes) {
            EXPECT_EQ(r.field("changed"), "0") << r.json;
            EXPECT_TRUE(message == "Write error" ||
                        message.find("the volume is as it was") != std::string::npos)
                << r.json;
            continue;
        }
        EXPECT_EQ(r.field("changed"), "1") << r.json;
        EXPECT_EQ(message.find("the volume is as it was"), std::string::npos) << r.json;
        if (message.find("only some of its free space") != std::string::npos) {
            std::string report;
            EXPECT_TRUE(volume.fsck(old, report)) << report << r.json;
            EXPECT_EQ(differing_lines(sums, volume.files(old, dir.path())), "") << r.json;
        } else {
            EXPECT_NE(message.find("damaged"), std::string::npos) << r.json;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RelocationPutBackOnLyingDiskEveryKind,
                         ::testing::Range<size_t>(0, std::size(lying_cases)),
                         [](const auto& info) { return std::string(lying_cases[info.param].volume); });

