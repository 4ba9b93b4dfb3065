// The NTFS processor against ntfs-3g's tools: volumes made by mkntfs and filled through an ntfs-3g
// mount are analysed as ntfsinfo, ntfsresize and ntfslabel see them; resized, moved and copied
// volumes pass ntfsfix and ntfsresize and hold every file byte for byte; volumes Windows left in use
// are refused with nothing written; damaged records give their messages, never a crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "disks/disk_u.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/iface.h"
#include "fsengine/library/bitmap.h"
#include "fsengine/library/compact_array.h"
#include "tests/fsengine/ntfs_tools.h"
#include "tests/support/image_area.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

namespace {

constexpr uint64_t MiB = 1024 * 1024;

// A digest of a whole file, so large images are compared without holding them in memory.
std::string digest(const std::string& path) {
    return command_output("md5sum < " + shell_quote(path));
}

void copy_sparse(const std::string& from, const std::string& to) {
    ASSERT_EQ(run_command("cp --sparse=always " + shell_quote(from) + " " + shell_quote(to)), 0);
}

// Puts the sectors [0, count) of from at sector first of to, a fresh image whose area is a hole.
void place_area(const std::string& from, const std::string& to, uint64_t first, uint64_t count) {
    ASSERT_EQ(uint64_t(std::filesystem::file_size(from)), count * 512);
    ASSERT_TRUE(put_sectors(to, first, from, true));
}

std::string extract_area(const std::string& image, uint64_t first, uint64_t count, const std::string& to) {
    EXPECT_TRUE(take_sectors(image, first, count, to, true));
    return to;
}

// A volume made by mkntfs, optionally filled through an ntfs-3g mount, and the sums of its files.
struct ntfs_volume {
    std::string image;
    std::string sums;
    uint64_t sectors = 0;
};

ntfs_volume make_volume(const std::string& work, const std::string& name, uint64_t bytes, unsigned cluster,
                        int fill_scale, const std::string& label = "") {
    ntfs_volume v;
    v.image = work + "/" + name;
    v.sectors = bytes / 512;
    run_command("rm -f " + shell_quote(v.image) + " && truncate -s " + std::to_string(bytes) + " " + shell_quote(v.image));
    std::string options = "-Q -F -c " + std::to_string(cluster);
    if (!label.empty()) options += " -L " + shell_quote(label);
    EXPECT_EQ(run_command("mkntfs " + options + " " + shell_quote(v.image) + " >/dev/null 2>&1"), 0);
    if (fill_scale > 0) {
        ntfs_mount m(v.image, work + "/rw", false);
        EXPECT_TRUE(m.mounted());
        if (m.mounted()) {
            const std::string no_compression = cluster > 4096 ? " --no-compression" : "";
            EXPECT_EQ(run_command(python_command() + " " + shell_quote(NTFS_FILL) + " " + shell_quote(work + "/rw") +
                                  " 7 " + std::to_string(fill_scale) + no_compression),
                      0);
        }
    }
    v.sums = file_sums(v.image, work);
    return v;
}

// The record of an NTFS volume at first of disk, before any analysis; the processors registered.
resizer::partition_info ntfs_area(disk_u* disk, uint64_t first, uint64_t sectors) {
    resizer::RegisterFileSystems();
    resizer::partition_info info;
    resizer::ClearPartitionInfo(info);
    info.disk = disk;
    info.sector_size = 512;
    info.start = first;
    info.size = sectors;
    info.kind = resizer::FS_KIND_NTFS;
    return info;
}

resizer::fs_parameters ntfs_parameters() {
    resizer::fs_parameters params;
    resizer::ClearFsParameters(params);
    params.kind = resizer::FS_KIND_NTFS;
    return params;
}

} // namespace

TEST(NtfsTools, AnalysisAgreesWithNtfsinfoNtfsresizeAndNtfslabel) {
    SKIP_UNLESS_NTFS_TOOLS();
    temp_dir dir;
    struct row {
        uint64_t bytes;
        unsigned cluster;
        int fill;
        const char* label;
    };
    for (const row& r : {row{40 * MiB, 512, 1, "small clusters"}, row{96 * MiB, 4096, 1, "Daten"},
                         row{300 * MiB, 65536, 1, "big"}, row{6 * 1024 * MiB, 4096, 0, "several GiB"}}) {
        SCOPED_TRACE(std::to_string(r.cluster) + "-byte clusters, " + std::to_string(r.bytes / MiB) + " MiB");
        const ntfs_volume v = make_volume(dir.path(), "volume.img", r.bytes, r.cluster, r.fill, r.label);
        for (const char* operation : {"analyse", "check"}) {
            const ntfs_run run = fs_driver(std::string(operation) + " " + shell_quote(v.image) + " --first 0");
            ASSERT_EQ(run.status, 0) << run.json;
            EXPECT_EQ(run["kind"], "4");
            EXPECT_EQ(run.number("block_size") * 512, r.cluster);
            EXPECT_EQ(run.number("block_count"), ntfsinfo_number(v.image, "Volume Size in Clusters"));
            EXPECT_EQ(run.number("free_blocks"), ntfsinfo_number(v.image, "Free Clusters"));
            // ntfsresize offers the used clusters plus one as the smallest size.
            EXPECT_EQ(run.number("used_blocks") + 1, ntfsresize_minimum(v.image) / r.cluster) << run.json;
            EXPECT_EQ(run["label"], r.label);
            std::string shown = tool("ntfslabel " + shell_quote(v.image));
            while (!shown.empty() && shown.back() == '\n')
                shown.pop_back();
            EXPECT_EQ(run["label"], shown);
            if (std::string(operation) == "check" && r.fill) {
                EXPECT_GT(run.number("file_count"), 200u) << run.json;
                EXPECT_GT(run.number("directory_count"), 10u) << run.json;
            }
        }
    }
}

TEST(NtfsTools, LabelIsWhatNtfslabelShowsAndReachesTheMirror) {
    SKIP_UNLESS_NTFS_TOOLS();
    temp_dir dir;
    const ntfs_volume v = make_volume(dir.path(), "volume.img", 24 * MiB, 4096, 0, "old");
    const std::string args = shell_quote(v.image) + " --first 0";
    for (const std::string label : {"Neuer Name \xC3\xA4\xC3\xB6", "x", "exactly thirty-two characters ok"}) {
        const ntfs_run run = fs_driver("label " + args + " --label " + shell_quote(label));
        ASSERT_EQ(run.status, 0) << run.json;
        std::string shown = tool("ntfslabel " + shell_quote(v.image));
        while (!shown.empty() && shown.back() == '\n')
            shown.pop_back();
        EXPECT_EQ(shown, label);
        expect_consistent(v.image, "after labelling " + label);
    }
    // One character more than the volume name holds is refused, not cut.
    const std::string before = digest(v.image);
    const ntfs_run longer = fs_driver("label " + args + " --label " + shell_quote("thirty-three characters are a lot"));
    EXPECT_EQ(longer.status, 1) << longer.json;
    EXPECT_EQ(longer["code"], "9") << longer.json;
    EXPECT_NE(longer["message"].find("too long"), std::string::npos) << longer.json;
    EXPECT_EQ(digest(v.image), before);
}

// Relocations of one filled volume: each case starts from a copy with the volume at from_first.
TEST(NtfsTools, ResizeMoveAndCopyKeepEveryFile) {
    SKIP_UNLESS_NTFS_TOOLS();
    temp_dir dir;
    const uint64_t sectors = 96 * MiB / 512;
    const ntfs_volume v = make_volume(dir.path(), "volume.img", 96 * MiB, 4096, 1);
    ASSERT_NE(v.sums.find("many runs"), std::string::npos) << v.sums;
    const uint64_t smallest = ntfsresize_minimum(v.image) / 512;
    ASSERT_GT(smallest, 0u);
    // Near the smallest size: our new log takes 2 MiB and the bitmap a cluster.
    const uint64_t near_smallest = smallest + (2 * MiB + 3 * 4096) / 512;

    struct row {
        const char* name;
        uint64_t from_first, to_first, to_count;
        bool other_image;
    };
    const std::vector<row> cases = {
        {"grow in place", 0, 0, sectors + 50000, false},
        {"shrink near the smallest size", 0, 0, near_smallest, false},
        {"move up by an odd number of sectors, overlapping", 0, 12345, sectors, false},
        {"move down by an odd number of sectors, overlapping", 30001, 777, sectors, false},
        {"move up by whole clusters, keeping the shared part in place", 0, 800, sectors + 8000, false},
        {"shrink and move up", 0, 5003, sectors - 30000, false},
        {"copy to another image", 0, 2048, sectors + 20000, true},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = dir / "work.img", other = dir / "other.img";
        const uint64_t bytes = 512 * (std::max(c.from_first + sectors, c.to_first + c.to_count) + 2048);
        run_command("rm -f " + shell_quote(image) + " " + shell_quote(other) + " && truncate -s " +
                    std::to_string(bytes) + " " + shell_quote(image) + " " + shell_quote(other));
        place_area(v.image, image, c.from_first, sectors);
        const std::string before = digest(image);
        std::string command = c.other_image ? "copy " : "resize ";
        command += shell_quote(image) + area_arguments(c.from_first, sectors);
        if (c.other_image) command += " --dest " + shell_quote(other);
        command += " --to-first " + std::to_string(c.to_first) + " --to-count " + std::to_string(c.to_count);
        const ntfs_run run = fs_driver(command);
        ASSERT_EQ(run.status, 0) << run.json;
        EXPECT_EQ(run.number("start"), c.to_first);
        EXPECT_EQ(run.number("size"), c.to_count);
        if (c.other_image) {
            EXPECT_EQ(digest(image), before) << "the source changed";
        }
        const std::string area = extract_area(c.other_image ? other : image, c.to_first, c.to_count, dir / "area.img");
        expect_consistent(area, c.name);
        EXPECT_EQ(file_sums(area, dir.path()), v.sums);
        const ntfs_run checked = fs_driver("check " + shell_quote(area) + " --first 0");
        EXPECT_EQ(checked.status, 0) << checked.json;
        // The new log is all 0xFF bytes.
        EXPECT_EQ(tool("ntfscat " + shell_quote(area) + " '$LogFile' | tr -d '\\377' | wc -c"), "0\n");
        EXPECT_EQ(checked["file_count"], run["file_count"]);
        EXPECT_EQ(checked.number("free_blocks"), ntfsinfo_number(area, "Free Clusters"));
    }

    // Below what the files need: refused before anything is written.
    const std::string image = dir / "work.img";
    copy_sparse(v.image, image);
    const std::string before = digest(image);
    const ntfs_run refused = fs_driver("resize " + shell_quote(image) + area_arguments(0, sectors) +
                                       " --to-first 0 --to-count " + std::to_string(smallest / 2));
    EXPECT_EQ(refused.status, 1) << refused.json;
    EXPECT_EQ(refused["code"], "8") << refused.json;
    EXPECT_EQ(digest(image), before) << "a refused resize wrote to the volume";
}

// Other cluster sizes: the smallest and the largest, each shrunk and moved.
TEST(NtfsTools, SmallAndLargeClustersRelocate) {
    SKIP_UNLESS_NTFS_TOOLS();
    temp_dir dir;
    struct row {
        uint64_t bytes;
        unsigned cluster;
    };
    for (const row& r : {row{40 * MiB, 512}, row{200 * MiB, 65536}}) {
        SCOPED_TRACE(std::to_string(r.cluster) + "-byte clusters");
        const ntfs_volume v = make_volume(dir.path(), "volume.img", r.bytes, r.cluster, 1);
        const uint64_t sectors = r.bytes / 512;
        const std::string image = dir / "work.img";
        run_command("rm -f " + shell_quote(image) + " && truncate -s " + std::to_string(r.bytes * 2) + " " +
                    shell_quote(image));
        place_area(v.image, image, 0, sectors);
        const uint64_t to_first = 4099, to_count = sectors * 3 / 4;
        const ntfs_run run = fs_driver("resize " + shell_quote(image) + area_arguments(0, sectors) + " --to-first " +
                                       std::to_string(to_first) + " --to-count " + std::to_string(to_count));
        ASSERT_EQ(run.status, 0) << run.json;
        const std::string area = extract_area(image, to_first, to_count, dir / "area.img");
        expect_consistent(area, "shrunk and moved");
        EXPECT_EQ(file_sums(area, dir.path()), v.sums);
    }
}

namespace {

// The bytes a system file's data takes on the volume, in whole clusters.
uint64_t system_file_bytes(const std::string& image, const char* name, uint64_t cluster) {
    const std::string size = tool("ntfscat " + shell_quote(image) + " '" + name + "' | wc -c");
    return (std::stoull(size) + cluster - 1) / cluster * cluster;
}

} // namespace

// A check gives the least size the volume shrinks to where it lies: what ntfsresize counts in use,
// with our 2 MiB log in place of the volume's and a bitmap no larger than the one it has; a resize
// to it keeps every file, and one sector less is refused with nothing written.
TEST(NtfsTools, CheckGivesTheSmallestSizeAResizeReaches) {
    SKIP_UNLESS_NTFS_TOOLS();
    SKIP_UNLESS_TOOL("ntfscat");
    temp_dir dir;
    struct row {
        uint64_t bytes;
        unsigned cluster;
        int fill;
    };
    for (const row& r :
         {row{40 * MiB, 512, 1}, row{96 * MiB, 4096, 1}, row{24 * MiB, 4096, 0}, row{200 * MiB, 65536, 1}}) {
        SCOPED_TRACE(std::to_string(r.cluster) + "-byte clusters, " + std::to_string(r.bytes / MiB) + " MiB");
        const ntfs_volume v = make_volume(dir.path(), "volume.img", r.bytes, r.cluster, r.fill);
        const ntfs_run checked = fs_driver("check " + shell_quote(v.image) + " --first 0");
        ASSERT_EQ(checked.status, 0) << checked.json;
        const uint64_t smallest = checked.number("minimum_size_sectors");
        // ntfsresize offers what is in use plus a cluster; its log and bitmap are the volume's own.
        const uint64_t in_use = ntfsresize_minimum(v.image) - r.cluster;
        const uint64_t log = system_file_bytes(v.image, "$LogFile", r.cluster);
        const uint64_t bitmap = system_file_bytes(v.image, "$Bitmap", r.cluster);
        ASSERT_GT(in_use, log + bitmap);
        const uint64_t least = in_use - log - bitmap + 2 * MiB + r.cluster + 512;
        EXPECT_GE(smallest * 512, least) << checked.json;
        EXPECT_LE(smallest * 512, least + bitmap - r.cluster) << checked.json;
        EXPECT_LT(smallest, v.sectors) << checked.json;

        const std::string image = dir / "work.img";
        copy_sparse(v.image, image);
        const std::string before = digest(image);
        const ntfs_run refused = fs_driver("resize " + shell_quote(image) + area_arguments(0, v.sectors) +
                                           " --to-first 0 --to-count " + std::to_string(smallest - 1));
        EXPECT_EQ(refused.status, 1) << refused.json;
        EXPECT_EQ(refused["code"], "8") << refused.json;
        EXPECT_EQ(digest(image), before) << "a refused resize wrote to the volume";

        const ntfs_run shrunk = fs_driver("resize " + shell_quote(image) + area_arguments(0, v.sectors) +
                                          " --to-first 0 --to-count " + std::to_string(smallest));
        ASSERT_EQ(shrunk.status, 0) << shrunk.json;
        const std::string area = extract_area(image, 0, smallest, dir / "area.img");
        expect_consistent(area, "shrunk to the smallest size");
        EXPECT_EQ(file_sums(area, dir.path()), v.sums);
        // The shrunk volume is as small as it gets.
        const ntfs_run again = fs_driver("check " + shell_quote(area) + " --first 0");
        ASSERT_EQ(again.status, 0) << again.json;
        EXPECT_EQ(again.number("minimum_size_sectors"), smallest) << again.json;
    }
}

// A volume Windows left in use keeps data only its log or hibernation file knows of: no resize, move,
// copy or label, and nothing written.
TEST(NtfsTools, VolumesLeftInUseAreRefusedWithNothingWritten) {
    SKIP_UNLESS_NTFS_TOOLS();
    temp_dir dir;
    const uint64_t sectors = 32 * MiB / 512;
    const ntfs_volume v = make_volume(dir.path(), "volume.img", 32 * MiB, 4096, 0);
    const std::string args = shell_quote(v.image) + area_arguments(0, sectors);
    const std::string other = dir / "other.img";
    run_command("truncate -s " + std::to_string(64 * MiB) + " " + shell_quote(other));

    auto expect_refused = [&](const std::string& why) {
        SCOPED_TRACE(why);
        const std::string before = digest(v.image), other_before = digest(other);
        const ntfs_run analysed = fs_driver("analyse " + args);
        EXPECT_EQ(analysed.status, 0) << analysed.json;
        const ntfs_run resized = fs_driver("resize " + args + " --to-first 0 --to-count " + std::to_string(sectors - 4000));
        EXPECT_EQ(resized["code"], "8") << resized.json;
        EXPECT_NE(resized["message"].find(why), std::string::npos) << resized.json;
        const ntfs_run copied = fs_driver("copy " + args + " --dest " + shell_quote(other) + " --to-first 0 --to-count " +
                                          std::to_string(sectors));
        EXPECT_EQ(copied["code"], "8") << copied.json;
        const ntfs_run labelled = fs_driver("label " + args + " --label new");
        EXPECT_EQ(labelled["code"], "9") << labelled.json;
        EXPECT_NE(labelled["message"].find(why), std::string::npos) << labelled.json;
        EXPECT_EQ(digest(v.image), before) << "a refused operation wrote to the volume";
        EXPECT_EQ(digest(other), other_before) << "a refused copy wrote to its destination";
    };

    ASSERT_EQ(run_command(python_command() + " " + shell_quote(NTFS_EDIT) + " " + shell_quote(v.image) + " 0 dirty"), 0);
    expect_refused("not cleanly unmounted");
    int status = -1;
    const std::string fixed = tool("ntfsfix -d " + shell_quote(v.image), &status);
    ASSERT_EQ(status, 0) << fixed;
    EXPECT_EQ(fs_driver("label " + args + " --label clean").status, 0);

    // A hibernated system's image in the root directory.
    {
        ntfs_mount m(v.image, dir / "rw", false);
        ASSERT_TRUE(m.mounted());
        write_file(dir / "rw/HIBERFIL.SYS", "HIBR" + std::string(8192, '\x11'));
    }
    expect_refused("hibernated");
    {
        ntfs_mount m(v.image, dir / "rw", false);
        ASSERT_TRUE(m.mounted());
        write_file(dir / "rw/HIBERFIL.SYS", std::string(8192, '\0'));
    }
    const ntfs_run resumed = fs_driver("resize " + args + " --to-first 0 --to-count " + std::to_string(sectors - 4000));
    EXPECT_EQ(resumed.status, 0) << resumed.json;
}

TEST(NtfsTools, DamagedRecordsGiveTheirMessages) {
    SKIP_UNLESS_NTFS_TOOLS();
    temp_dir dir;
    const ntfs_volume v = make_volume(dir.path(), "volume.img", 16 * MiB, 4096, 0);
    struct row {
        const char* edit;
        const char* analyse; // message of a quick analysis
        const char* check;   // message of the full check
    };
    for (const row& r : {
             row{"record-sequence 0", "File record corrupted", "File record corrupted"},
             row{"record-sequence 6", "File record corrupted", "File record corrupted"},
             row{"record-sequence 5", "", "File record corrupted"},
             row{"attribute-length 5 0x30", "", "File record corrupted"},
             row{"attribute-length 3 0x60", "File record corrupted", "File record corrupted"},
             row{"runlist-past-end 6 0x80", "Runlist corrupted", "Runlist corrupted"},
             row{"runlist-past-end 0 0x80", "Runlist corrupted", "Runlist corrupted"},
             row{"mft-size-odd", "File record corrupted", "File record corrupted"},
             row{"record-free 11", "", "MFT bitmap corrupted"},
             row{"bitmap-clear-mft", "", "Block bitmap corrupted"},
             row{"claim-twice 4 10", "", "Runlist corrupted"},
         }) {
        SCOPED_TRACE(r.edit);
        const std::string image = dir / "damaged.img";
        copy_sparse(v.image, image);
        ASSERT_EQ(run_command(python_command() + " " + shell_quote(NTFS_EDIT) + " " + shell_quote(image) + " 0 " + r.edit), 0);
        const ntfs_run analysed = fs_driver("analyse " + shell_quote(image) + " --first 0");
        EXPECT_EQ(analysed.status, *r.analyse ? 1 : 0) << analysed.json;
        EXPECT_EQ(analysed["message"], *r.analyse ? r.analyse : "null") << analysed.json;
        const ntfs_run checked = fs_driver("check " + shell_quote(image) + " --first 0");
        EXPECT_EQ(checked.status, 1) << checked.json;
        EXPECT_EQ(checked["message"], r.check) << checked.json;
        const std::string before = digest(image);
        const ntfs_run resized = fs_driver("resize " + shell_quote(image) + area_arguments(0, v.sectors) +
                                           " --to-first 0 --to-count " + std::to_string(v.sectors - 2000));
        EXPECT_EQ(resized.status, 1) << resized.json;
        EXPECT_EQ(digest(image), before) << "a resize of a damaged volume wrote to it";
    }
}

// The smallest layout the engine offers holds exactly the used clusters, the new 2 MiB log and the
// bitmap, plus the backup boot sector; the volume shrunk to it is whole.
TEST(NtfsTools, SmallestSizeHoldsTheUsedClustersLogAndBitmap) {
    SKIP_UNLESS_NTFS_TOOLS();
    temp_dir dir;
    const ntfs_volume v = make_volume(dir.path(), "volume.img", 40 * MiB, 1024, 1);
    std::unique_ptr<disk_u> disk(disk_u::open(v.image));
    ASSERT_TRUE(disk);
    resizer::partition_info src = ntfs_area(disk.get(), 0, v.sectors), dst;
    ASSERT_EQ(resizer::AnalyseFileSystem(src), nullptr);
    const uint64_t c = src.block_size, used = src.usage_words[0], log = 4096 / c;
    uint64_t bitmap = 1;
    while ((used + log + bitmap - 1) / c / 4096 + 1 != bitmap)
        bitmap = (used + log + bitmap - 1) / c / 4096 + 1;
    resizer::fs_parameters params = ntfs_parameters();
    params.minimum_size = 1;
    params.keep_start = 1;
    // The planner's answer from the checked record alone is the layout the resize then makes.
    resizer::partition_info checked = src, planned;
    ASSERT_EQ(resizer::CheckFileSystem(checked), nullptr);
    planned = checked;
    planned.disk = nullptr;
    ASSERT_EQ(resizer::PlanFileSystemChange(planned, checked, params), nullptr);
    // The checked record tells that least size beforehand.
    EXPECT_EQ(checked.minimum_size_sectors, planned.fs_size);
    // The resize starts from the checked record too: its counters stand in for a second full scan.
    dst = checked;
    uint8_t changed = 0;
    ASSERT_EQ(resizer::ResizeFileSystem(dst, checked, params, changed), nullptr);
    EXPECT_EQ(planned.fs_size, dst.fs_size);
    EXPECT_EQ(planned.block_count, dst.block_count);
    EXPECT_EQ(dst.block_count, used + log + bitmap);
    EXPECT_EQ(dst.free_blocks, 0u);
    EXPECT_EQ(dst.fs_size, c * (used + log + bitmap) + 1);
    disk.reset();
    const std::string area = extract_area(v.image, 0, dst.fs_size, dir / "area.img");
    expect_consistent(area, "smallest size");
    EXPECT_EQ(file_sums(area, dir.path()), v.sums);
}

// The same move on a block device: a loop device over the image, its files read back through an
// ntfs-3g mount of that device.
TEST(NtfsTools, MoveOnALoopDevice) {
    SKIP_UNLESS_NTFS_TOOLS();
    SKIP_UNLESS_LOOP_DEVICES();
    temp_dir dir;
    const uint64_t sectors = 24 * MiB / 512;
    const ntfs_volume v = make_volume(dir.path(), "volume.img", 24 * MiB, 4096, 0);
    {
        ntfs_mount m(v.image, dir / "rw", false);
        ASSERT_TRUE(m.mounted());
        ASSERT_EQ(run_python(R"(
import os, random, sys
r = random.Random(3)
for i in range(150):
    with open(os.path.join(sys.argv[1], 'f%d' % i), 'wb') as fh:
        fh.write(r.randbytes(r.randrange(0, 30000)))
)", shell_quote(dir / "rw")), 0);
    }
    const std::string sums = file_sums(v.image, dir.path());
    const std::string image = dir / "disk.img";
    run_command("truncate -s " + std::to_string(40 * MiB) + " " + shell_quote(image));
    place_area(v.image, image, 2048, sectors);
    loop_device loop(image);
    ATTACH_OR_SKIP(loop);
    const ntfs_run run = fs_driver("resize " + shell_quote(loop.path()) + area_arguments(2048, sectors) +
                                   " --to-first 3001 --to-count " + std::to_string(sectors + 4000));
    ASSERT_EQ(run.status, 0) << run.json;
    loop_device moved(image);
    ATTACH_OR_SKIP(moved);
    const std::string area = extract_area(moved.path(), 3001, sectors + 4000, dir / "area.img");
    expect_consistent(area, "moved on a loop device");
    EXPECT_EQ(file_sums(area, dir.path()), sums);
}

// The engine's other uses of a volume: the used-cluster map, the raw copy of used clusters to the
// same places of another disk, and the boot sectors rewritten for a new place on the disk.
TEST(NtfsTools, SnapshotBackupAndBootSectorUpdate) {
    SKIP_UNLESS_NTFS_TOOLS();
    temp_dir dir;
    const ntfs_volume v = make_volume(dir.path(), "volume.img", 24 * MiB, 2048, 1);
    const std::string image = dir / "disk.img", backup = dir / "backup.img";
    run_command("truncate -s " + std::to_string(30 * MiB) + " " + shell_quote(image) + " " + shell_quote(backup));
    place_area(v.image, image, 2048, v.sectors);
    std::unique_ptr<disk_u> disk(disk_u::open(image)), copy(disk_u::open(backup));
    ASSERT_TRUE(disk && copy);
    resizer::partition_info info = ntfs_area(disk.get(), 2048, v.sectors);
    ASSERT_EQ(resizer::CheckFileSystem(info), nullptr);

    resizer::CompactArray map;
    resizer::Bitmap used;
    resizer::partition_info snapshot = info;
    ASSERT_EQ(resizer::SnapshotFileSystem(snapshot, map, used), nullptr);
    EXPECT_EQ(map.Count(), 1u);
    EXPECT_EQ(used.Bits(), info.block_count);
    EXPECT_EQ(used.CountSet(0, used.Bits()), uint64_t(info.block_count) - info.free_blocks);

    ASSERT_EQ(resizer::BackupFileSystem(info, copy.get(), nullptr), nullptr);
    copy.reset();
    // Only clusters are copied: the backup boot sector after the last cluster is not one.
    const std::string fix = tool("ntfsfix -n " + shell_quote(backup));
    EXPECT_NE(fix.find("$MFTMirr completed successfully"), std::string::npos) << fix;
    EXPECT_EQ(file_sums(backup, dir.path()), v.sums);

    ASSERT_EQ(resizer::FixupFileSystem(info, ntfs_parameters()), nullptr);
    disk.reset();
    const std::string area = extract_area(image, 2048, v.sectors, dir / "area.img");
    const std::string boot = read_file(area).substr(0, 512);
    EXPECT_EQ(uint8_t(boot[0x1C]) | uint8_t(boot[0x1D]) << 8, 2048) << "hidden sectors";
    expect_consistent(area, "boot sectors updated");
}

// A move by less than a cluster on one disk: with the start free to move, the destination begins on
// the source's cluster grid (less than a cluster later) and keeps the shared part in place; with the
// start kept, everything is packed. Both are whole volumes.
TEST(NtfsTools, UnalignedMoveLinesUpTheClusterGridUnlessTheStartIsKept) {
    SKIP_UNLESS_NTFS_TOOLS();
    temp_dir dir;
    const ntfs_volume v = make_volume(dir.path(), "volume.img", 24 * MiB, 4096, 1);
    for (const bool keep_start : {false, true}) {
        SCOPED_TRACE(keep_start ? "start kept" : "start free");
        const std::string image = dir / "disk.img";
        run_command("rm -f " + shell_quote(image) + " && truncate -s " + std::to_string(30 * MiB) + " " +
                    shell_quote(image));
        place_area(v.image, image, 2048, v.sectors);
        std::unique_ptr<disk_u> disk(disk_u::open(image));
        ASSERT_TRUE(disk);
        resizer::partition_info src = ntfs_area(disk.get(), 2048, v.sectors), dst;
        ASSERT_EQ(resizer::AnalyseFileSystem(src), nullptr);
        resizer::fs_parameters params = ntfs_parameters();
        params.keep_start = keep_start ? 1 : 0;
        // A new label travels with the copy, into the record and its mirror.
        params.label_given = 1;
        for (size_t i = 0; i < 5; ++i)
            params.label[2 * i] = uint8_t("Moved"[i]);
        dst = src;
        dst.start = 2051;
        dst.size = v.sectors + 1000;
        uint8_t changed = 0;
        ASSERT_EQ(resizer::ResizeFileSystem(dst, src, params, changed), nullptr);
        EXPECT_EQ(dst.start, keep_start ? 2051u : 2056u);
        EXPECT_EQ(dst.start + dst.size, 2051u + v.sectors + 1000);
        disk.reset();
        const std::string area = extract_area(image, dst.start, dst.size, dir / "area.img");
        expect_consistent(area, "moved by three sectors");
        EXPECT_EQ(tool("ntfslabel " + shell_quote(area)), "Moved\n");
        EXPECT_EQ(file_sums(area, dir.path()), v.sums);
    }
}

// Moved down a little and shrunk, the clusters past the new end fill the kept window's free clusters:
// here the one-cluster gaps left by every other deleted file, so the runlist of the file at the end
// no longer fits its record and the copy packs everything instead. The files the window would have
// left alone then move too and must still be rewritten, and all of it is counted before the first
// write.
TEST(NtfsTools, AWindowGivenUpStillRewritesEveryRecordThatMoves) {
    SKIP_UNLESS_NTFS_TOOLS();
    temp_dir dir;
    const ntfs_volume v = [&] {
        ntfs_volume made = make_volume(dir.path(), "volume.img", 32 * MiB, 4096, 0);
        {
            ntfs_mount m(made.image, dir / "rw", false);
            EXPECT_TRUE(m.mounted());
            EXPECT_EQ(run_python(R"(
import os, random, sys
root = sys.argv[1]
r = random.Random(1)
gaps = os.path.join(root, 'gaps')
os.makedirs(gaps)
for i in range(3000):
    with open(os.path.join(gaps, 'f%d' % i), 'wb') as fh:
        fh.write(r.randbytes(4096))
try:
    with open(os.path.join(root, 'to the end'), 'wb', buffering=0) as fh:
        while True:
            fh.write(r.randbytes(65536))
except OSError:
    pass
for i in range(0, 3000, 2):
    os.unlink(os.path.join(gaps, 'f%d' % i))
)", shell_quote(dir / "rw")),
                      0);
        }
        made.sums = file_sums(made.image, dir.path());
        return made;
    }();
    ASSERT_NE(v.sums.find("to the end"), std::string::npos) << v.sums;
    const uint64_t from_first = 20000, to_first = from_first - 64, to_count = v.sectors - 11200;
    const std::string image = dir / "work.img";
    run_command("truncate -s " + std::to_string(512 * (from_first + v.sectors + 2048)) + " " + shell_quote(image));
    place_area(v.image, image, from_first, v.sectors);
    const ntfs_run run = fs_driver("resize " + shell_quote(image) + area_arguments(from_first, v.sectors) +
                                   " --to-first " + std::to_string(to_first) + " --to-count " +
                                   std::to_string(to_count));
    ASSERT_EQ(run.status, 0) << run.json;
    EXPECT_EQ(run["changed"], "0");
    const std::string area = extract_area(image, to_first, to_count, dir / "area.img");
    expect_consistent(area, "moved down and shrunk");
    EXPECT_EQ(file_sums(area, dir.path()), v.sums);
}
