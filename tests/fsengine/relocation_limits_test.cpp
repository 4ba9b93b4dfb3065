// Relocations that must be refused before their first write: a destination area that does not fit
// on its disk (an image file or, as root, a loop device over one). Every kind's volume is made by its
// own tool; each refusal is checked by comparing the whole disk with a copy taken before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/fsengine/driver_run.h"
#include "tests/fsengine/relocation_volumes.h"
#include "tests/support/failing_file.h"
#include "tests/support/image_area.h"
#include "tests/support/loop_device.h"

namespace {

// Sectors before the volume and after it on the disk.
constexpr uint64_t limits_lead = 2048, limits_tail = 100;

struct limits_move {
    const char* name;
    // The destination from the volume's sector count n and the disk's sector count.
    std::function<uint64_t(uint64_t n, uint64_t disk)> to_first, to_count;
};

std::vector<limits_move> limits_moves() {
    return {
        {"a move forward ending 100 sectors past the end", [](uint64_t, uint64_t) { return limits_lead + 200; },
         [](uint64_t n, uint64_t) { return n; }},
        {"a grow in place by 1000 sectors", [](uint64_t, uint64_t) { return limits_lead; },
         [](uint64_t n, uint64_t) { return n + 1000; }},
        {"a move back by 10 that grows by 1000", [](uint64_t, uint64_t) { return limits_lead - 10; },
         [](uint64_t n, uint64_t) { return n + 1000; }},
        {"a move ending 1 sector past the end", [](uint64_t, uint64_t) { return limits_lead + limits_tail + 1; },
         [](uint64_t n, uint64_t) { return n; }},
        {"a start beyond the end", [](uint64_t, uint64_t disk) { return disk + 10; },
         [](uint64_t n, uint64_t) { return n; }},
    };
}

bool limits_same(const std::string& a, const std::string& b) {
    return run_command("cmp -s " + shell_quote(a) + " " + shell_quote(b)) == 0;
}

} // namespace

class RelocationLimits : public ::testing::TestWithParam<size_t> {};

TEST_P(RelocationLimits, DestinationsPastTheDisksEndAreRefusedBeforeAnyWrite) {
    const relocation_volume volume = relocation_volumes()[GetParam()];
    const std::string missing = volume.missing_tool();
    if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
    temp_dir dir;
    const std::string made = dir / "volume.img";
    ASSERT_TRUE(make_volume_image(volume, made, dir.path())) << "could not make the volume";
    const uint64_t n = volume.bytes / 512, disk_sectors = limits_lead + n + limits_tail;
    const std::string image = dir / "disk.img", before = dir / "before.img";
    ASSERT_EQ(run_command("truncate -s " + std::to_string(disk_sectors * 512) + " " + shell_quote(image)), 0);
    ASSERT_TRUE(fill_sectors(image, 0, disk_sectors, "/dev/urandom"));
    ASSERT_TRUE(put_sectors(image, limits_lead, made));
    ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(before)), 0);

    for (const bool on_loop : {false, true}) {
        SCOPED_TRACE(on_loop ? "on a loop device" : "on an image file");
        std::unique_ptr<loop_device> loop;
        std::string target = image;
        if (on_loop) {
            if (!loop_device::unavailable().empty()) continue;
            loop = std::make_unique<loop_device>(image);
            ASSERT_TRUE(loop->attached()) << loop->reason();
            target = loop->path();
        }
        for (const limits_move& m : limits_moves()) {
            SCOPED_TRACE(m.name);
            const driver_result r = run_driver(
                "resize " + shell_quote(target) + " --first " + std::to_string(limits_lead) + " --count " +
                std::to_string(n) + " --to-first " + std::to_string(m.to_first(n, disk_sectors)) +
                " --to-count " + std::to_string(m.to_count(n, disk_sectors)));
            EXPECT_EQ(r.status, 1) << r.json;
            EXPECT_EQ(r.field("code"), "6") << r.json;
            EXPECT_NE(r.field("message").find("does not fit"), std::string::npos) << r.json;
            EXPECT_EQ(r.field("changed"), "0") << r.json;
            EXPECT_TRUE(limits_same(target, before)) << "the refused relocation changed the disk";
        }
    }
    EXPECT_TRUE(limits_same(image, before));
    std::string report;
    ASSERT_TRUE(take_sectors(image, limits_lead, n, made));
    EXPECT_TRUE(volume.fsck(made, report)) << report;
}

INSTANTIATE_TEST_SUITE_P(Kinds, RelocationLimits, ::testing::Range<size_t>(0, relocation_volumes().size()),
                         [](const auto& info) { return relocation_volumes()[info.param].name; });

// An overlapping move of a volume whose disk (a loop device over a FUSE file of ours) cannot read one
// sector of a file's data that the move carries to another place (found by making the same move on a
// copy first): the move is refused before its first write, so the disk is byte for byte as it was,
// the kind's fsck passes and every file reads back with its old sha256.
class RelocationBadSector : public ::testing::TestWithParam<size_t> {};

TEST_P(RelocationBadSector, UnreadableSectorRefusesAnOverlappingMoveWithTheVolumeIntact) {
    const relocation_volume volume = relocation_volumes()[GetParam()];
    if (volume.data_kind.empty()) GTEST_SKIP() << "a " << volume.name << " move carries no file data";
    const std::string missing = volume.missing_tool();
    if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
    SKIP_UNLESS_FAILING_FILES();
    SKIP_UNLESS_LOOP_DEVICES();
    temp_dir dir;
    const std::string made = dir / "volume.img";
    ASSERT_TRUE(make_volume_image(volume, made, dir.path())) << "could not make the volume";
    const std::string files = volume.files(made, dir.path());
    ASSERT_EQ(files.find("<not mounted>"), std::string::npos);
    const std::vector<uint64_t> data = relocation_data_sectors(volume, made);
    ASSERT_FALSE(data.empty()) << "no file data found on the volume";

    // Down by a part of a cluster where the kind takes one, so that no data stays where it lies.
    const uint64_t n = volume.bytes / 512, from = 40000;
    const uint64_t by = volume.move_unit > 1 ? 13 * volume.move_unit : 101;
    std::string move = " --first " + std::to_string(from) + " --count " + std::to_string(n) + " --to-first " +
                       std::to_string(from - by) + " --to-count " + std::to_string(n);
    if (volume.data_kind == "fat") {
        // The clusters stay as large as they are: smaller ones would let the data stay in place.
        const driver_result analysed = run_driver("analyse " + shell_quote(made) + " --first 0");
        move += " --cluster-size " + std::to_string(std::stoull(analysed.field("block_size")) * 512);
    }
    const std::string image = dir / "disk.img", before = dir / "before.img", trial = dir / "trial.img";
    ASSERT_EQ(run_command("truncate -s " + std::to_string((from + n + 1000) * 512) + " " + shell_quote(image)), 0);
    ASSERT_TRUE(put_sectors(image, from, made, true));
    ASSERT_EQ(run_command("cp --sparse=always " + shell_quote(image) + " " + shell_quote(before)), 0);
    ASSERT_EQ(run_command("cp --sparse=always " + shell_quote(image) + " " + shell_quote(trial)), 0);
    const driver_result tried = run_driver("resize " + shell_quote(trial) + move);
    ASSERT_EQ(tried.status, 0) << tried.json;
    // A sector of file data the move overwrote: what it held went elsewhere, so the move read it.
    // The last one on the disk: a move down reads it late, after much was written.
    const std::string old_bytes = read_file(before), new_bytes = read_file(trial);
    int64_t bad = -1;
    for (const uint64_t s : data)
        if (old_bytes.compare((from + s) * 512, 512, new_bytes, (from + s) * 512, 512) != 0)
            bad = std::max(bad, int64_t(from + s));
    ASSERT_GE(bad, 0) << "the move rewrote no sector of the files' data";

    {
        failing_file failing(image, dir / "fuse", {uint64_t(bad)});
        ASSERT_TRUE(failing.mounted()) << failing.reason();
        loop_device loop(failing.path());
        ASSERT_TRUE(loop.attached()) << loop.reason();
        const driver_result r = run_driver("resize " + shell_quote(loop.path()) + move);
        EXPECT_EQ(r.status, 1) << r.json;
        EXPECT_EQ(r.field("code"), "3") << r.json;
        EXPECT_EQ(r.field("changed"), "0") << r.json;
    }
    EXPECT_TRUE(limits_same(image, before)) << "the refused move wrote to the disk";
    ASSERT_TRUE(take_sectors(image, from, n, made));
    std::string report;
    EXPECT_TRUE(volume.fsck(made, report)) << report;
    EXPECT_EQ(volume.files(made, dir.path()), files);
}


namespace {

// A move over itself by the volume's own shift, or else by five eighths of the volume (whole move
// units, and 53 sectors more where the kind moves by any sector), so that three eighths of the target
// lie on the source.
uint64_t overlapping_shift(const relocation_volume& volume) {
    if (volume.overlap_shift) return volume.overlap_shift;
    const uint64_t n = volume.bytes / 512;
    return n * 5 / 8 / volume.move_unit * volume.move_unit + (volume.move_unit == 1 ? 53 : 0);
}

} // namespace

// Moves over itself, up and down, on a disk that cannot write one sector of the target's part off
// the source (found by making the move on a copy whose bytes there are random, so that every write
// shows): the first and the last such sector the move writes, on the FUSE file itself (each write
// fails at once) and through a loop device over it (the page cache meets the failure only when the
// writes are waited for). The move fails with a write error before anything of the source was
// overwritten: the kind's fsck passes on the source and every file reads back with its old sha256.
TEST_P(RelocationBadSector, UnwritableSectorOffTheSourceStopsAnOverlappingMoveWithTheSourceWhole) {
    const relocation_volume volume = relocation_volumes()[GetParam()];
    const std::string missing = volume.missing_tool();
    if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
    SKIP_UNLESS_FAILING_FILES();
    temp_dir dir;
    const std::string made = dir / "volume.img";
    ASSERT_TRUE(make_volume_image(volume, made, dir.path())) << "could not make the volume";
    const std::string files = volume.files(made, dir.path());
    ASSERT_EQ(files.find("<not mounted>"), std::string::npos);
    std::string cluster;
    if (volume.data_kind == "fat") {
        const driver_result analysed = run_driver("analyse " + shell_quote(made) + " --first 0");
        cluster = " --cluster-size " + std::to_string(std::stoull(analysed.field("block_size")) * 512);
    }

    const uint64_t n = volume.bytes / 512, lead = 83968, shift = overlapping_shift(volume);
    bool wrote_off_the_source = false;
    for (const bool up : {true, false}) {
        SCOPED_TRACE(up ? "a move up" : "a move down");
        // The target's part off the source: [off_first, off_first + shift).
        const uint64_t from = up ? lead : lead + shift, to = up ? lead + shift : lead;
        const uint64_t off_first = up ? from + n : to;
        const std::string move = " --first " + std::to_string(from) + " --count " + std::to_string(n) +
                                 " --to-first " + std::to_string(to) + " --to-count " + std::to_string(n) + cluster;
        const std::string image = dir / "disk.img", before = dir / "before.img", trial = dir / "trial.img";
        ASSERT_EQ(run_command("rm -f " + shell_quote(image) + " && truncate -s " +
                              std::to_string((lead + shift + n + 1000) * 512) + " " + shell_quote(image)),
                  0);
        ASSERT_TRUE(fill_sectors(image, off_first, shift, "/dev/urandom"));
        ASSERT_TRUE(put_sectors(image, from, made));
        ASSERT_EQ(run_command("cp --sparse=always " + shell_quote(image) + " " + shell_quote(before)), 0);
        ASSERT_EQ(run_command("cp --sparse=always " + shell_quote(image) + " " + shell_quote(trial)), 0);
        const driver_result tried = run_driver("resize " + shell_quote(trial) + move);
        ASSERT_EQ(tried.status, 0) << tried.json;
        // FAT packs its data towards the start: a move up writes nothing beyond its source.
        const std::vector<uint64_t> bad = first_and_last_changed(before, trial, off_first, off_first + shift);
        if (!bad.empty()) wrote_off_the_source = true;

        for (const uint64_t sector : bad) {
            for (const bool on_loop : {false, true}) {
                SCOPED_TRACE("sector " + std::to_string(sector) +
                             (on_loop ? " through a loop device" : " on the file"));
                if (on_loop && !loop_device::unavailable().empty()) continue;
                ASSERT_EQ(run_command("cp --sparse=always " + shell_quote(before) + " " + shell_quote(image)), 0);
                {
                    failing_file failing(image, dir / "fuse", {}, {sector});
                    ASSERT_TRUE(failing.mounted()) << failing.reason();
                    std::unique_ptr<loop_device> loop;
                    std::string target = failing.path();
                    if (on_loop) {
                        loop = std::make_unique<loop_device>(failing.path());
                        ASSERT_TRUE(loop->attached()) << loop->reason();
                        target = loop->path();
                    }
                    const driver_result r = run_driver("resize " + shell_quote(target) + move);
                    EXPECT_EQ(r.status, 1) << r.json;
                    EXPECT_EQ(r.field("code"), "4") << r.json;
                }
                ASSERT_TRUE(take_sectors(image, from, n, made));
                std::string report;
                EXPECT_TRUE(volume.fsck(made, report)) << report;
                EXPECT_EQ(volume.files(made, dir.path()), files);
            }
        }
    }
    if (!wrote_off_the_source) GTEST_SKIP() << "a " << volume.name << " move writes nothing off its source here";
}

INSTANTIATE_TEST_SUITE_P(Kinds, RelocationBadSector, ::testing::Range<size_t>(0, relocation_volumes().size()),
                         [](const auto& info) { return relocation_volumes()[info.param].name; });
