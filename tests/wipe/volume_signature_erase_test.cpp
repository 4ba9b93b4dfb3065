// The sectors of a volume beside the table whose magic lies in the disk's first sector (an XFS
// superblock from sector 0 on, with an MBR written over its tail): a wipe of them is followed by
// the erase of that magic, which changes those bytes alone; a write that fails anywhere in the run
// (the wipe's sectors or the first sector itself, drawn at random among the sectors a trial run
// writes) makes the run a failure that leaves the table's bytes as they were, and the magic is then
// still there, as the message says when the erase itself failed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "disks/engine/schedule_text.h"
#include "disks/layout.h"
#include "fsengine/generic/coded_message.h"
#include "tests/disks/io_hook_script.h"
#include "tests/support/text_support.h"
#include "tests/wipe/engine_on_memory_disk.h"
#include "wipe/wipe_run_report.h"

namespace {

// One partition from 4096 on; the volume holds everything before it.
const char* const erase_test_layout = "label: dos\nstart=4096,size=8192,type=83\n";
constexpr uint64_t erase_test_partition = 4096;
const char erase_test_magic[] = "XFSB";

// Puts an XFS volume's magic at the start of sector 0 and makes the engine see the volume beside
// the table as a read of a device would (the memory disk has no device for libblkid to look at).
void plant_volume_beside_table(engine_on_memory_disk& e) {
    std::memcpy(e.disk->sector(0), erase_test_magic, 4);
    e.pristine = e.disk->data;
    foreign_signature volume;
    volume.type = "xfs";
    volume.label = "OLD";
    volume.beside_table = true;
    volume.volume_first = 0;
    volume.volume_sectors = erase_test_partition;
    volume.magic = erase_test_magic;
    volume.magic_offset = 0;
    e.disk->setForeignSignature(volume);
    e.disk->setVolumeBesideTable(true);
    e.disk->commitTableState();
    rebuildLayoutOf(e.disk, WALK_COLLAPSE);
    saveFreeSpace(e.disk);
    rebuildDisplayList();
}

} // namespace

TEST(volume_signature_erase, follows_the_wipe_of_the_volumes_sectors_and_changes_only_its_magic) {
    ENGINE_OR_SKIP(e, erase_test_layout);
    plant_volume_beside_table(e);
    const wipe_choice area = e.choice_at(63);
    ASSERT_EQ(area.kind, 5) << "the volume's sectors are no free space";
    ASSERT_TRUE(queueWipeOperations({area}, e.algorithm(1), after_wipe::nothing));
    const std::vector<FXWString> steps = buildScheduleText(0, false);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(utf8(steps[1]),
              "Step 2 of 2: Erase the signature of the XFS volume “OLD” from the first sector of "
              "disk 1, which it shares with the partition table");
    io_hook_script script({}, IO_ABORT);
    da_commit();
    EXPECT_EQ(summarize_run().result, run_result::success);
    const std::vector<uint64_t> changed = e.changed();
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.front(), 0u);
    EXPECT_EQ(changed.back(), erase_test_partition - 1)
        << "the wipe left the volume's sectors or went past them";
    for (size_t i = 0; i < 512; ++i)
        EXPECT_EQ(e.disk->sector(0)[i], i < 4 ? 0 : e.pristine[i]) << "byte " << i << " of the first sector";
    for (uint64_t s = 1; s < erase_test_partition; ++s)
        ASSERT_TRUE(e.sector_is(s, 0)) << "sector " << s;
}

TEST(volume_signature_erase, a_write_that_fails_anywhere_fails_the_run_and_leaves_the_table) {
    if (!have_tool("sfdisk")) GTEST_SKIP() << "sfdisk is needed to lay out the tables";
    // The sectors a run writes, from a trial run.
    std::vector<uint64_t> written;
    {
        engine_on_memory_disk trial(erase_test_layout);
        ASSERT_TRUE(trial.ok());
        plant_volume_beside_table(trial);
        ASSERT_TRUE(queueWipeOperations({trial.choice_at(63)}, trial.algorithm(1), after_wipe::nothing));
        io_hook_script script({}, IO_ABORT);
        da_commit();
        written.assign(trial.disk->written.begin(), trial.disk->written.end());
    }
    ASSERT_FALSE(written.empty());
    std::mt19937_64 draw(20261217);
    std::vector<uint64_t> failing = {0, written.back()};
    for (int i = 0; i < (std::getenv("CI") ? 3 : 100); ++i)
        failing.push_back(written[draw() % written.size()]);
    for (uint64_t sector : failing) {
        SCOPED_TRACE(sector);
        engine_on_memory_disk e(erase_test_layout);
        ASSERT_TRUE(e.ok());
        plant_volume_beside_table(e);
        ASSERT_TRUE(queueWipeOperations({e.choice_at(63)}, e.algorithm(1), after_wipe::nothing));
        e.disk->fail_write(sector);
        io_hook_script script({}, IO_ABORT);
        da_commit();
        const run_summary s = summarize_run();
        EXPECT_EQ(s.result, run_result::failure) << s.message;
        EXPECT_EQ(s.message_code, resizer::FS_CODE_WRITE_ERROR) << s.message;
        if (sector == 0) {
            EXPECT_NE(s.message.find(
                          "the first sector could not be written, so the volume’s signature is still there"),
                      std::string::npos)
                << s.message;
        }
        EXPECT_EQ(std::memcmp(e.disk->sector(0), e.pristine.data(), 512), 0) << "the first sector changed";
    }
}
