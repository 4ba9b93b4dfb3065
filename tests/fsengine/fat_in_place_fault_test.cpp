// FAT grows and shrinks in place through a loop device over a file whose one sector cannot be
// written, so that the failure meets the page cache and shows only when the writes are waited for:
// the first sector of the new second FAT, written in the middle of the new system area, and the
// boot sector, written last of all. The change fails with a write error, and the old volume is left
// as fsck.fat accepts it at its old size, every file with its old sha256: the moved data went only
// where the old volume holds nothing, and the system area's old bytes were written back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/fsengine/driver_run.h"
#include "tests/fsengine/fat_fixture.h"
#include "tests/fsengine/relocation_volumes.h"
#include "tests/support/failing_file.h"
#include "tests/support/image_area.h"
#include "tests/support/loop_device.h"

namespace {

constexpr uint64_t fault_lead = 2048;

class FatInPlaceFault : public ::testing::TestWithParam<std::string> {};

} // namespace

TEST_P(FatInPlaceFault, AWriteErrorInTheSystemAreaThroughALoopDeviceLeavesTheOldVolume) {
    const relocation_volume volume = volume_named(GetParam());
    ASSERT_EQ(volume.name, GetParam());
    const std::string missing = volume.missing_tool();
    if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
    SKIP_UNLESS_FAILING_FILES();
    if (!loop_device::unavailable().empty()) GTEST_SKIP() << loop_device::unavailable();
    temp_dir dir;
    const std::string made = dir / "volume.img";
    ASSERT_TRUE(make_volume_image(volume, made, dir.path())) << "could not make the volume";
    const std::string files = volume.files(made, dir.path());
    ASSERT_EQ(files.find("<not mounted>"), std::string::npos);
    const driver_result analysed = run_driver("analyse " + shell_quote(made) + " --first 0");
    ASSERT_EQ(analysed.status, 0) << analysed.json;
    const std::string cluster = " --cluster-size " + std::to_string(std::stoull(analysed.field("block_size")) * 512);
    const uint64_t n = volume.bytes / 512;

    // A grow by a quarter and a shrink by a sixteenth (the FAT32 volume is close to its smallest).
    for (const uint64_t to_count : {n + n / 4, n - n / 16}) {
        SCOPED_TRACE("to " + std::to_string(to_count) + " sectors");
        const std::string change = " --first " + std::to_string(fault_lead) + " --count " + std::to_string(n) +
                                   " --to-first " + std::to_string(fault_lead) + " --to-count " +
                                   std::to_string(to_count) + cluster;
        const std::string image = dir / "disk.img", before = dir / "before.img", trial = dir / "trial.img";
        ASSERT_EQ(run_command("rm -f " + shell_quote(before) + " && truncate -s " +
                              std::to_string((fault_lead + std::max(n, to_count) + 64) * 512) + " " +
                              shell_quote(before)),
                  0);
        ASSERT_TRUE(put_sectors(before, fault_lead, made));
        ASSERT_EQ(run_command("cp --sparse=always " + shell_quote(before) + " " + shell_quote(trial)), 0);
        const driver_result tried = run_driver("resize " + shell_quote(trial) + change);
        ASSERT_EQ(tried.status, 0) << tried.json;
        std::vector<uint8_t> boot(512);
        {
            const std::string sector0 = dir / "boot.img";
            ASSERT_TRUE(take_sectors(trial, fault_lead, 1, sector0));
            const std::string bytes = read_file(sector0);
            ASSERT_EQ(bytes.size(), 512u);
            std::copy(bytes.begin(), bytes.end(), boot.begin());
        }
        const fat_layout grown = fat_layout::read(boot.data());
        // The new size, cut to whole clusters.
        ASSERT_LE(grown.total_sectors, to_count);
        ASSERT_GT(grown.total_sectors + grown.cluster_sectors, to_count);
        const uint64_t second_fat = fault_lead + grown.fat_offset(1) / 512;

        for (const uint64_t sector : {second_fat, fault_lead}) {
            SCOPED_TRACE("sector " + std::to_string(sector) + " unwritable");
            ASSERT_EQ(run_command("cp --sparse=always " + shell_quote(before) + " " + shell_quote(image)), 0);
            {
                failing_file failing(image, dir / "fuse", {}, {sector});
                ASSERT_TRUE(failing.mounted()) << failing.reason();
                loop_device loop(failing.path());
                ASSERT_TRUE(loop.attached()) << loop.reason();
                const driver_result r = run_driver("resize " + shell_quote(loop.path()) + change);
                EXPECT_EQ(r.status, 1) << r.json;
                EXPECT_EQ(r.field("code"), "4") << r.json;
            }
            const std::string left = dir / "left.img";
            ASSERT_TRUE(take_sectors(image, fault_lead, n, left));
            std::string report;
            EXPECT_TRUE(volume.fsck(left, report)) << report;
            EXPECT_EQ(volume.files(left, dir.path()), files);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, FatInPlaceFault, ::testing::Values("FAT12", "FAT16", "FAT32"),
                         [](const auto& info) { return info.param; });
