// Moving, resizing, copying and converting FAT volumes made by mkfs.fat and filled through mtools
// with a random tree whose deleted files left holes that later files fill in pieces: after each
// relocation fsck.fat -n finds nothing and every file read back through mtools has the checksum it
// had before. A relocation that cannot be done is refused with nothing written.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "disks/disk_u.h"
#include "fsengine/generic/iface.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/fsengine/driver_run.h"
#include "tests/fsengine/fat_fixture.h"
#include "tests/fsengine/fat_tools.h"
#include "tests/support/test_support.h"

namespace {

std::string md5(const std::string& path) {
    return command_output("md5sum < " + shell_quote(path));
}

// Every directory and the checksum of every file of the volume at offset of image, as mtools reads
// them, one line each, sorted.
std::string manifest(const temp_dir& dir, const std::string& image, uint64_t offset) {
    const std::string out = dir / "manifest";
    run_command("rm -rf " + shell_quote(out) + " && mkdir " + shell_quote(out));
    EXPECT_EQ(mtools("mcopy -s -n -m", image, offset, "'::/*' " + shell_quote(out)), 0);
    return command_output("cd " + shell_quote(out) +
                          " && { find . -type d; find . -type f -exec md5sum {} +; } | LC_ALL=C sort");
}

// A volume of the given mkfs.fat options, filled with a tree, then with files written into the
// holes the deleted ones left, so that they lie in pieces.
bool make_fragmented(const temp_dir& dir, const std::string& image, const std::string& options, uint64_t kib,
                     int seed, uint64_t tree_kib) {
    if (!make_fat_image(image, options, kib)) return false;
    fill(image, 0, dir / ("tree" + std::to_string(seed)), seed, tree_kib);
    const std::string extra = dir / "extra";
    run_command("rm -rf " + shell_quote(extra) + " && mkdir " + shell_quote(extra));
    for (int i = 0; i < 6; ++i)
        run_command("head -c " + std::to_string(20000 + i * 7777) + " /dev/urandom > " +
                    shell_quote(extra + "/LATE" + std::to_string(i) + ".BIN"));
    return mtools("mcopy -s", image, 0, shell_quote(extra) + " ::/") == 0;
}

struct relocation_case {
    const char* name;
    bool copy;            // to another image, else within the same one
    uint64_t from_first;  // the source's place in its image
    uint64_t to_first;
    uint64_t to_count;    // 0: the sectors in use, plus 10 % and a system area
    const char* kind;     // "" keeps the source's kind
    uint32_t cluster;     // sectors per cluster asked for, 0 the automatic choice
    uint32_t bits;        // the FAT width expected afterwards
};

struct source_volume {
    const char* options; // for mkfs.fat
    uint64_t kib;
    int seed;
    uint64_t tree_kib;
    const char* kind;
    // The answer to a shrink to two thirds of the space in use: "Resize impossible", or "Format
    // impossible" where the smaller area could not even hold an empty volume of the kind.
    const char* refusal;
};

void run_relocations(const source_volume& v, std::initializer_list<relocation_case> cases) {
    temp_dir dir;
    const std::string volume = dir / "volume.img";
    ASSERT_TRUE(make_fragmented(dir, volume, v.options, v.kib, v.seed, v.tree_kib));
    ASSERT_EQ(fsck(volume).status, 0) << fsck(volume).output;
    const std::string before = manifest(dir, volume, 0);
    ASSERT_NE(before.find("LATE5.BIN"), std::string::npos);
    const uint64_t sectors = v.kib * 2;
    const driver_result checked = run_driver("check " + shell_quote(volume) + " --first 0 --kind " + v.kind);
    ASSERT_EQ(checked.status, 0) << checked.json;
    // Sectors the contents take in clusters; the system area of a small volume stays below 600.
    const uint64_t in_use = std::stoull(checked.field("used_blocks")) * std::stoull(checked.field("block_size"));

    for (const relocation_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = dir / "work.img", target = dir / "target.img";
        const uint64_t to_count = c.to_count ? c.to_count : in_use + in_use / 10 + 600;
        const uint64_t image_bytes = (std::max(c.from_first + sectors, c.to_first + to_count) + 64) * 512;
        ASSERT_EQ(run_command("rm -f " + shell_quote(image) + " " + shell_quote(target) + " && truncate -s " +
                              std::to_string(image_bytes) + " " + shell_quote(image)),
                  0);
        place(image, c.from_first * 512, volume);
        std::string command = (c.copy ? "copy " : "resize ") + shell_quote(image) + " --first " +
                              std::to_string(c.from_first) + " --count " + std::to_string(sectors);
        std::string result = image;
        if (c.copy) {
            ASSERT_EQ(run_command("truncate -s " + std::to_string(image_bytes) + " " + shell_quote(target)), 0);
            command += " --dest " + shell_quote(target);
            result = target;
        }
        command += " --to-first " + std::to_string(c.to_first) + " --to-count " + std::to_string(to_count);
        if (*c.kind) command += " --kind " + std::string(c.kind);
        if (c.cluster) command += " --cluster-size " + std::to_string(c.cluster * 512);
        const driver_result r = run_driver(command);
        ASSERT_EQ(r.status, 0) << r.json;
        EXPECT_EQ(r.field("kind"), *c.kind ? c.kind : v.kind);

        const std::string moved = extract(result, c.to_first * 512, to_count * 512, dir / "moved.img");
        const fsck_report report = fsck(moved);
        EXPECT_EQ(report.status, 0) << report.output;
        EXPECT_EQ(report.bits, c.bits);
        if (c.cluster) {
            EXPECT_EQ(report.cluster_bytes, c.cluster * 512u);
        }
        EXPECT_EQ(manifest(dir, moved, 0), before);
        if (c.copy) {
            EXPECT_EQ(md5(extract(image, c.from_first * 512, sectors * 512, dir / "source.img")), md5(volume))
                << "a copy leaves the source as it was";
        }
    }

    // Below the space in use: refused before anything is written.
    const std::string image = dir / "work.img";
    ASSERT_EQ(run_command("cp " + shell_quote(volume) + " " + shell_quote(image)), 0);
    const driver_result r = run_driver("resize " + shell_quote(image) + " --first 0 --count " +
                                       std::to_string(sectors) + " --to-first 0 --to-count " +
                                       std::to_string(in_use * 2 / 3));
    EXPECT_EQ(r.status, 1) << r.json;
    EXPECT_EQ(r.field("message"), v.refusal);
    EXPECT_EQ(md5(image), md5(volume)) << "a refused shrink writes nothing";
}

#define SKIP_UNLESS_FAT_TOOLS()                                                                              \
    do {                                                                                                     \
        SKIP_UNLESS_TOOL("mkfs.fat");                                                                        \
        SKIP_UNLESS_TOOL("fsck.fat");                                                                        \
        SKIP_UNLESS_TOOL("mcopy");                                                                           \
    } while (0)

} // namespace

TEST(FatRelocation, Fat12GrowsShrinksMovesAndChangesClusterSize) {
    SKIP_UNLESS_FAT_TOOLS();
    run_relocations({"-F 12 -s 4", 3000, 3, 1000, "5", "Resize impossible"},
                    {
                        {"grow in place", false, 0, 0, 7000, "", 4, 12},
                        {"shrink to near the used size", false, 0, 0, 0, "", 4, 12},
                        {"move up by 3 sectors, overlapping", false, 0, 3, 6000, "", 4, 12},
                        {"move down by 5 sectors, overlapping", false, 9, 4, 6000, "", 4, 12},
                        {"copy to another image", true, 0, 100, 6000, "", 4, 12},
                        {"clusters of 1 sector", false, 0, 0, 6000, "", 1, 16},
                        {"clusters of 16 sectors", false, 0, 0, 6000, "", 16, 12},
                        {"move up by 3 sectors into clusters of 8", false, 0, 3, 6000, "", 8, 12},
                    });
}

TEST(FatRelocation, Fat16MovesCopiesAndConvertsToFat32) {
    SKIP_UNLESS_FAT_TOOLS();
    run_relocations({"-F 16 -s 2", 20000, 4, 3000, "5", "Resize impossible"},
                    {
                        {"grow in place", false, 0, 0, 50000, "", 2, 16},
                        {"shrink to near the used size", false, 0, 0, 0, "", 2, 12},
                        {"move up by 7 sectors, overlapping", false, 0, 7, 40000, "", 2, 16},
                        {"move down by 3 sectors, overlapping", false, 11, 8, 40000, "", 2, 16},
                        {"copy to another image", true, 0, 64, 40000, "", 2, 16},
                        {"clusters of 8 sectors", false, 0, 0, 40000, "", 8, 16},
                        {"clusters of 1 sector", false, 0, 0, 40000, "", 1, 16},
                        {"move up by 7 sectors into clusters of 4", false, 0, 7, 40000, "", 4, 16},
                        {"move down by 5 sectors into clusters of 1", false, 9, 4, 40000, "", 1, 16},
                        {"FAT16 to FAT32", false, 0, 0, 140000, "6", 1, 32},
                    });
}

TEST(FatRelocation, Fat32MovesShrinksAndConvertsToFat16) {
    SKIP_UNLESS_FAT_TOOLS();
    run_relocations({"-F 32 -s 1", 70000, 5, 3000, "6",
                     "Resize impossible: FAT32 needs at least 65525 clusters, and a volume laid out here at "
                     "least 65536; this area holds only 503 clusters of 512 bytes; an area of at least 66594 sectors "
                     "(33 MiB) would do, with clusters of 512 bytes"},
                    {
                        {"grow in place", false, 0, 0, 180000, "", 1, 32},
                        {"move up by 5 sectors and shrink, overlapping", false, 0, 5, 72000, "", 1, 32},
                        {"move down by 9 sectors and shrink, overlapping", false, 13, 4, 72000, "", 1, 32},
                        {"copy to another image", true, 0, 0, 72000, "", 1, 32},
                        {"clusters of 2 sectors", false, 0, 0, 140000, "", 2, 32},
                        {"FAT32 to FAT16", false, 0, 0, 40000, "5", 2, 16},
                    });
}

// Through the disk engine: the FAT16 partition of an sfdisk-made disk is moved to the front of its
// free space and grown by the planner; the commit carries the files, sfdisk and fsck.fat agree.
TEST(FatRelocation, EngineMovesAndGrowsAFat16PartitionOfAnSfdiskDisk) {
    SKIP_UNLESS_FAT_TOOLS();
    SKIP_UNLESS_TOOL("sfdisk");
    temp_dir dir;
    const std::string image = dir / "disk.img", area = dir / "area.img", root = dir / "root";
    const uint64_t first = 10240, count = 40960;
    ASSERT_TRUE(make_sfdisk_image(image, 64 * MiB, "label: dos\nstart=10240,size=40960,type=6\n"));
    ASSERT_TRUE(make_fragmented(dir, area, "-F 16 -s 4", count / 2, 12, 2000));
    const std::string before = manifest(dir, area, 0);
    place(image, first * 512, area);
    ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
    write_file(dir / "script", "rate 50000000\n"
                               "execute DA_DISK_NUMBER 1\n"
                               "execute DA_OPERATION_MARK 1\n"
                               "execute DA_SELECT_AT_SECTOR 10240\n"
                               "query DA_FS_KIND\n"
                               "execute DA_START_SECTOR 2048\n"
                               "execute DA_SIZE_SECTORS 90000\n"
                               "query DA_NEW_START\nquery DA_NEW_SIZE\n"
                               "execute DA_END_OPERATION 0\n"
                               "commit\n");
    int status = -1;
    const std::string out = run_da_driver(root, "run " + shell_quote(dir / "script"), &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("{\"query\":\"DA_FS_KIND\",\"value\":5,"), std::string::npos) << out;
    EXPECT_EQ(sfdisk_verify(image), 0);
    const std::vector<sfdisk_partition> parts = sfdisk_partitions(image);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_LT(parts[0].start, first);
    EXPECT_GT(parts[0].size, count);
    const std::string moved = extract(image, parts[0].start * 512, parts[0].size * 512, dir / "moved.img");
    const fsck_report report = fsck(moved);
    EXPECT_EQ(report.status, 0) << report.output;
    EXPECT_EQ(manifest(dir, moved, 0), before);
}

// A boot record kept in a file of the volume (a boot manager's copy of its boot sector), named by the
// source's first anchor word, describes the moved volume afterwards: the new BPB and start, its own
// boot code kept; the anchor is used up.
TEST(FatRelocation, BootRecordInsideTheVolumeDescribesTheMovedVolume) {
    SKIP_UNLESS_FAT_TOOLS();
    temp_dir dir;
    const std::string volume = dir / "volume.img", image = dir / "work.img", record = dir / "BOOT.REC";
    ASSERT_TRUE(make_fat_image(volume, "-F 16 -s 2", 8000));
    ASSERT_EQ(run_command("dd if=" + shell_quote(volume) + " of=" + shell_quote(record) + " bs=512 count=1 status=none"),
              0);
    ASSERT_EQ(mtools("mcopy", volume, 0, shell_quote(record) + " ::/BOOT.REC"), 0);
    const std::string data = read_file(volume);
    std::vector<uint8_t> bytes(data.begin(), data.end());
    const fat_layout layout = fat_layout::read(bytes.data());
    const uint8_t* entry = find_entry(bytes, layout.root_offset(), layout.root_capacity(), "BOOT    REC");
    ASSERT_NE(entry, nullptr);
    const uint64_t record_sector = layout.cluster_offset(entry_first_cluster(entry)) / 512;
    ASSERT_EQ(run_command("cp " + shell_quote(volume) + " " + shell_quote(image) + " && truncate -s 10M " +
                          shell_quote(image)),
              0);

    registered_processors processors;
    std::unique_ptr<disk_u> disk(disk_u::open(image));
    ASSERT_TRUE(disk);
    resizer::partition_info src, dst;
    resizer::ClearPartitionInfo(src);
    src.disk = disk.get();
    src.sector_size = 512;
    src.start = 0;
    src.size = 16000;
    src.probe = 1;
    ASSERT_EQ(resizer::AnalyseFileSystem(src), nullptr);
    src.fs_id[0] = uint32_t(record_sector);
    resizer::ClearPartitionInfo(dst);
    dst.disk = disk.get();
    dst.sector_size = 512;
    dst.start = 5;
    dst.size = 18000;
    resizer::fs_parameters params;
    resizer::ClearFsParameters(params);
    params.kind = 5;
    params.cluster_size = 4;
    uint8_t changed = 0;
    ASSERT_EQ(resizer::ResizeFileSystem(dst, src, params, changed), nullptr);
    EXPECT_EQ(dst.fs_id[0], 0u);
    uint64_t done = 0;
    disk->io(DISK_FLUSH, 0, nullptr, 1, done);
    disk.reset();

    const std::string moved = extract(image, 5 * 512, 18000 * 512, dir / "moved.img");
    EXPECT_EQ(fsck(moved).status, 0) << fsck(moved).output;
    const std::string out = dir / "OUT.REC";
    ASSERT_EQ(mtools("mcopy -n", moved, 0, "::/BOOT.REC " + shell_quote(out)), 0);
    const std::string was = read_file(record), now = read_file(out), sector0 = read_file(moved).substr(0, 512);
    ASSERT_EQ(now.size(), 512u);
    EXPECT_EQ(now.substr(11, 17), sector0.substr(11, 17)) << "sizes and geometry";
    EXPECT_EQ(now.substr(28, 4), std::string("\x05\0\0\0", 4)) << "hidden sectors: the new start";
    EXPECT_EQ(now.substr(32, 30), sector0.substr(32, 30)) << "total, serial, label, type";
    EXPECT_NE(now.substr(11, 51), was.substr(11, 51));
    EXPECT_EQ(now.substr(62), was.substr(62)) << "its own boot code stays";
}

// Damaged volumes: bytes of the FATs, the root directory and the first clusters changed at random
// (seeded). A relocation either refuses with the image as it was, or gives a volume fsck.fat accepts.
TEST(FatRelocation, DamagedVolumesAreRefusedUntouchedOrRelocatedSoundly) {
    SKIP_UNLESS_FAT_TOOLS();
    temp_dir dir;
    const std::string volume = dir / "volume.img", image = dir / "work.img";
    ASSERT_TRUE(make_fragmented(dir, volume, "-F 12 -s 4", 3000, 21, 800));
    const std::string clean = read_file(volume);
    const fat_layout layout = fat_layout::read(reinterpret_cast<const uint8_t*>(clean.data()));
    // FATs and root directory, then the first data clusters (the tree's directories lie there).
    const uint64_t system_end = uint64_t(layout.first_data) * 512, data_end = system_end + 64 * 512;
    int refused = 0, relocated = 0;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::string damaged = clean;
        uint32_t state = seed * 2654435761u;
        auto next = [&] { return state = state * 1103515245u + 12345u; };
        for (uint32_t k = 0; k < 1 + seed % 8; ++k) {
            const uint64_t first = (next() & 1) ? 512 : system_end;
            const uint64_t end = first == 512 ? system_end : data_end;
            damaged[first + next() % (end - first)] = char(next() >> 8);
        }
        write_file(image, damaged);
        ASSERT_EQ(run_command("truncate -s 8M " + shell_quote(image)), 0);
        damaged.resize(8 * MiB, '\0');
        const bool moves_up = seed % 2;
        const std::string to_first = moves_up ? "3" : "0", to_count = moves_up ? "7000" : "6000";
        const driver_result r = run_driver("resize " + shell_quote(image) + " --first 0 --count 6000 --to-first " +
                                           to_first + " --to-count " + to_count + " --cluster-size " +
                                           (moves_up ? "2048" : "1024"));
        ASSERT_TRUE(r.status == 0 || r.status == 1) << r.json;
        if (r.status == 1) {
            ++refused;
            EXPECT_TRUE(read_file(image) == damaged) << r.json;
            continue;
        }
        ++relocated;
        const std::string moved = extract(image, std::stoull(to_first) * 512, std::stoull(to_count) * 512,
                                          dir / "moved.img");
        const fsck_report report = fsck(moved);
        EXPECT_EQ(report.status, 0) << report.output;
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(relocated, 0);
}
