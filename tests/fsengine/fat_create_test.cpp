// New FAT volumes written by fs-driver create, checked by dosfstools, blkid and mtools: from the
// smallest FAT12 to several GiB of FAT32 on sparse image files, with the cluster size and FAT width
// the automatic choice gives; areas too small for the kind are refused before anything is written.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <tuple>

#include "tests/fsengine/driver_run.h"
#include "tests/fsengine/fat_fixture.h"
#include "tests/fsengine/fat_tools.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

namespace {

struct create_row {
    const char* name;
    int kind;
    uint64_t sectors;
    uint32_t cluster_sectors; // what the automatic choice gives
    uint64_t bits;
    int seed; // 0: no tree copied in and out
};

const create_row create_rows[] = {
    {"SmallestFat12", 5, 64, 1, 12, 0},
    {"Fat12", 5, 4000, 1, 12, 1},
    {"Fat16OneSectorClusters", 5, 20000, 1, 16, 2},
    {"Fat16FourSectorClusters", 5, 200000, 4, 16, 0},
    {"Fat16OneGiB", 5, 2000000, 32, 16, 0},
    {"Fat16LargestInAFourGiBArea", 5, 8388608, 64, 16, 0},
    {"Fat32Small", 6, 100000, 1, 32, 3},
    {"Fat32OneGiB", 6, 2000000, 8, 32, 0},
    {"Fat32EightGiB", 6, 17000000, 16, 32, 0},
};

void PrintTo(const create_row& row, std::ostream* out) {
    *out << row.name;
}

class FatCreate : public ::testing::TestWithParam<create_row> {};

std::string blkid_value(const std::string& image, const std::string& tag) {
    return trimmed(command_output("blkid -p -o value -s " + tag + " " + shell_quote(image) + " 2>/dev/null"));
}

} // namespace

TEST_P(FatCreate, DosfstoolsBlkidAndMtoolsAcceptTheVolume) {
    SKIP_UNLESS_TOOL("fsck.fat");
    SKIP_UNLESS_TOOL("fatlabel");
    SKIP_UNLESS_TOOL("blkid");
    const create_row& row = GetParam();
    temp_dir dir;
    const std::string image = dir / "new.img", tree = dir / "tree", out = dir / "out";
    ASSERT_EQ(run_command("truncate -s " + std::to_string(row.sectors * 512) + " " + shell_quote(image)), 0);
    const driver_result r = run_driver("create " + shell_quote(image) + " --first 0 --kind " +
                                       std::to_string(row.kind) + " --label NEWVOL");
    ASSERT_EQ(r.field("code"), "0") << r.json;
    // Only the FAT16 of the largest clusters in a larger area leaves part of it outside, and says so.
    const uint64_t outside = std::stoull(r.field("outside_sectors"));
    EXPECT_EQ(outside != 0, std::string(row.name) == "Fat16LargestInAFourGiBArea") << r.json;
    EXPECT_EQ(r.status, outside ? 4 : 0) << r.json;
    if (outside) {
        EXPECT_EQ(outside + std::stoull(r.field("fs_size")), row.sectors) << r.json;
    }
    // The analysis of what was made says what its create said of it, and is no failure.
    const driver_result looked = run_driver("analyse " + shell_quote(image) + " --first 0");
    EXPECT_EQ(looked.field("outside_sectors"), r.field("outside_sectors")) << looked.json;
    EXPECT_EQ(looked.status, 0) << looked.json;
    EXPECT_EQ(r.field("kind"), std::to_string(row.kind));
    EXPECT_EQ(r.field("block_size"), std::to_string(row.cluster_sectors));
    EXPECT_EQ(r.field("fs_flags"), row.bits == 12 ? "1" : "0");
    const fsck_report f = fsck(image);
    ASSERT_EQ(f.status, 0) << f.output;
    EXPECT_EQ(f.bits, row.bits);
    EXPECT_EQ(f.cluster_bytes, row.cluster_sectors * 512u);
    EXPECT_EQ(std::to_string(f.clusters), r.field("block_count"));
    EXPECT_EQ(f.used, row.kind == 6 ? 1u : 0u) << "only FAT32's root directory";
    EXPECT_EQ(blkid_value(image, "TYPE"), "vfat");
    EXPECT_EQ(blkid_value(image, "VERSION"), "FAT" + std::to_string(row.bits));
    EXPECT_EQ(blkid_value(image, "LABEL"), "NEWVOL");
    EXPECT_EQ(fatlabel(image), "NEWVOL");
    const driver_result analysed = run_driver("check " + shell_quote(image) + " --first 0");
    EXPECT_EQ(analysed.field("code"), "0") << analysed.json;
    EXPECT_EQ(analysed.field("block_count"), r.field("block_count"));
    EXPECT_EQ(analysed.field("free_blocks"), r.field("free_blocks"));
    if (row.seed && have_tool("mcopy")) {
        fill(image, 0, tree, row.seed, 400);
        ASSERT_EQ(run_command("MTOOLS_SKIP_CHECK=1 mcopy -s -n " + mtools_image(image, 0) + " ::/ " +
                              shell_quote(out) + " >/dev/null 2>&1"),
                  0);
        EXPECT_EQ(command_output("diff -r " + shell_quote(tree) + " " + shell_quote(out) + " 2>&1"), "");
        const fsck_report filled = fsck(image);
        EXPECT_EQ(filled.status, 0) << filled.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FatCreate, ::testing::ValuesIn(create_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FatCreateRefused, AreasTooSmallForTheKindAreLeftAlone) {
    struct row {
        int kind;
        uint64_t sectors;
    };
    for (auto [kind, sectors] : {row{5, 2}, row{5, 8}, row{6, 60000}}) {
        SCOPED_TRACE(std::to_string(kind) + " in " + std::to_string(sectors) + " sectors");
        temp_dir dir;
        const std::string image = dir / "small.img";
        write_file(image, std::string(sectors * 512, '\0'));
        const driver_result r = run_driver("create " + shell_quote(image) + " --first 0 --kind " + std::to_string(kind));
        EXPECT_EQ(r.field("code"), "7") << r.json;
        // FAT32 says why: too few clusters fit (the reason's words are checked below).
        EXPECT_EQ(r.field("message").substr(0, 18), kind == 6 ? "Format impossible:" : "Format impossible");
        EXPECT_EQ(read_file(image), std::string(sectors * 512, '\0'));
    }
}

namespace {

// The number a refusal gives after `before` (the first group of the pattern); 0 when it gives none.
uint64_t said_number(const std::string& message, const std::string& before) {
    std::smatch m;
    if (!std::regex_search(message, m, std::regex(before + "([0-9]+)"))) return 0;
    return std::stoull(m[1].str());
}

const char* const FAT32_TOO_FEW = "FAT32 needs at least 65525 clusters";

// A new FAT32 volume of `sectors` (cluster size `cluster` sectors, 0 for the engine's choice) is
// made and dosfstools finds it whole, with at least the clusters FAT32 needs.
void expect_fat32_made(const std::string& dir, uint64_t sectors, uint32_t cluster) {
    const std::string image = dir + "/made.img";
    ASSERT_EQ(run_command("rm -f " + shell_quote(image) + " && truncate -s " + std::to_string(sectors * 512) + " " +
                          shell_quote(image)),
              0);
    const driver_result r = run_driver("create " + shell_quote(image) + " --first 0 --kind 6" +
                                       (cluster ? " --cluster " + std::to_string(cluster) : std::string()));
    ASSERT_EQ(r.field("code"), "0") << r.json;
    if (cluster) {
        EXPECT_EQ(r.field("block_size"), std::to_string(cluster));
    }
    const fsck_report f = fsck(image);
    EXPECT_EQ(f.status, 0) << f.output;
    EXPECT_EQ(f.bits, 32u);
    EXPECT_GE(f.clusters, 65525u);
}

} // namespace

// A FAT32 volume refused for too few clusters says so, and what it names would do: the cluster
// size or the area's size it gives makes a volume that dosfstools accepts.
TEST(FatCreateRefused, Fat32WithTooFewClustersSaysWhichClusterOrAreaSizeWouldDo) {
    SKIP_UNLESS_TOOL("fsck.fat");
    struct Case {
        uint64_t sectors;
        uint32_t cluster; // 0: the engine's choice
        uint32_t smaller; // the cluster size said to do (sectors), 0 for none
    } cases[] = {{60000, 0, 0}, {60000, 4, 0}, {300000, 8, 4}, {600000, 64, 8}, {66590, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sectors) + " sectors, clusters of " + std::to_string(c.cluster));
        temp_dir dir;
        const std::string image = dir / "small.img";
        ASSERT_EQ(run_command("truncate -s " + std::to_string(c.sectors * 512) + " " + shell_quote(image)), 0);
        const driver_result r = run_driver("create " + shell_quote(image) + " --first 0 --kind 6" +
                                           (c.cluster ? " --cluster " + std::to_string(c.cluster) : std::string()));
        EXPECT_EQ(r.field("code"), "7") << r.json;
        const std::string message = r.field("message");
        EXPECT_EQ(message.rfind(std::string("Format impossible: ") + FAT32_TOO_FEW, 0), 0u) << message;
        // The need said is the one that refused it: never less than the clusters the area holds.
        const uint64_t held = said_number(message, "holds only ");
        EXPECT_GT(said_number(message, "laid out here at least "), held) << message;
        const uint32_t tried = c.cluster ? c.cluster : 1;
        EXPECT_NE(message.find(" clusters of " + std::to_string(tried * 512) + " bytes"), std::string::npos) << message;
        EXPECT_EQ(run_command("cmp -s -n " + std::to_string(c.sectors * 512) + " " + shell_quote(image) + " /dev/zero"),
                  0)
            << "nothing written";
        const uint64_t smaller = said_number(message, "; clusters of ");
        EXPECT_EQ(smaller, uint64_t(c.smaller) * 512) << message;
        if (smaller) {
            ASSERT_NO_FATAL_FAILURE(expect_fat32_made(dir.path(), c.sectors, uint32_t(smaller / 512)));
        }
        const uint64_t least = said_number(message, "an area of at least ");
        ASSERT_GT(least, c.sectors) << message;
        // With the clusters asked for, where a smaller size was offered; else with 512-byte ones.
        ASSERT_NO_FATAL_FAILURE(expect_fat32_made(dir.path(), least, smaller ? tried : 1));
    }
}

// A shrink of a FAT32 volume below the clusters FAT32 needs is refused with the reason, writes
// nothing, and the area size it names takes the volume.
TEST(FatResizeRefused, Fat32ShrunkBelowItsLeastClusterCountSaysWhichAreaWouldDo) {
    SKIP_UNLESS_TOOL("mkfs.fat");
    SKIP_UNLESS_TOOL("fsck.fat");
    temp_dir dir;
    const std::string image = dir / "volume.img";
    const uint64_t sectors = 200000;
    ASSERT_EQ(run_command("truncate -s " + std::to_string(sectors * 512) + " " + shell_quote(image) +
                          " && mkfs.fat -F 32 -s 1 " + shell_quote(image) + " >/dev/null 2>&1"),
              0);
    const std::string before = command_output("md5sum < " + shell_quote(image));
    const std::string resize = "resize " + shell_quote(image) + " --first 0 --count " + std::to_string(sectors) +
                               " --to-first 0 --to-count ";
    const driver_result r = run_driver(resize + "60000");
    EXPECT_EQ(r.status, 1) << r.json;
    const std::string message = r.field("message");
    // A refused shrink is a refused resize, also where the area could not hold even an empty FAT32
    // volume; with the reason either way.
    EXPECT_EQ(message.rfind(std::string("Resize impossible: ") + FAT32_TOO_FEW, 0), 0u) << message;
    EXPECT_EQ(command_output("md5sum < " + shell_quote(image)), before) << "a refused shrink writes nothing";
    const uint64_t least = said_number(message, "an area of at least ");
    ASSERT_GT(least, 60000u) << message;
    ASSERT_LT(least, sectors) << message;
    const driver_result shrunk = run_driver(resize + std::to_string(least));
    ASSERT_EQ(shrunk.field("code"), "0") << shrunk.json;
    ASSERT_EQ(run_command("truncate -s " + std::to_string(least * 512) + " " + shell_quote(image)), 0);
    const fsck_report f = fsck(image);
    EXPECT_EQ(f.status, 0) << f.output;
    EXPECT_EQ(f.bits, 32u);
}

// Sector counts of a FAT boot sector are in the disk's sectors; this system lays FAT out in 512-byte
// sectors only, so a device of 4096-byte sectors is refused, untouched.
TEST(FatCreateRefused, DevicesOf4096ByteSectors) {
    SKIP_UNLESS_LOOP_DEVICES();
    temp_dir dir;
    const std::string image = dir / "big-sectors.img";
    write_file(image, std::string(64 * MiB, '\0'));
    loop_device loop(image, 4096);
    ATTACH_OR_SKIP(loop);
    const driver_result r = run_driver("create " + shell_quote(loop.path()) + " --first 0 --kind 5");
    EXPECT_EQ(r.field("code"), "7") << r.json;
    EXPECT_EQ(r.field("message"), "Format impossible");
    EXPECT_EQ(read_file(image), std::string(64 * MiB, '\0'));
}

// The boot sector of a new volume jumps over its BPB into our own program, which GNU as assembles
// from this listing to the same bytes, and which shows our text.
TEST(FatCreateBootCode, IsOurOwnProgramAsTheAssemblerMakesIt) {
    SKIP_UNLESS_TOOL("as");
    SKIP_UNLESS_TOOL("objcopy");
    temp_dir dir;
    for (auto [kind, sectors, code] : {std::tuple{5, 20000, 62}, std::tuple{6, 100000, 90}}) {
        const std::string image = dir / "boot.img";
        ASSERT_EQ(run_command("rm -f " + shell_quote(image) + " && truncate -s " + std::to_string(sectors * 512) +
                              " " + shell_quote(image)),
                  0);
        ASSERT_EQ(run_driver("create " + shell_quote(image) + " --first 0 --kind " + std::to_string(kind)).field("code"),
                  "0");
        const std::string boot = read_file(image).substr(0, 512);
        const int message = code + 34; // the program's length
        write_file(dir / "stub.S", ".code16\n.text\n"
                                   "cli\nxorw %ax, %ax\nmovw %ax, %ds\nmovw %ax, %ss\nmovw $0x7C00, %sp\nsti\n"
                                   "movw $" + std::to_string(0x7C00 + message) + ", %si\n"
                                   "print: lodsb\ntestb %al, %al\njz wait\nmovb $0x0E, %ah\nmovw $7, %bx\n"
                                   "int $0x10\njmp print\nwait: xorb %ah, %ah\nint $0x16\nint $0x19\n");
        ASSERT_EQ(run_command("cd " + shell_quote(dir.path()) +
                              " && as --32 -o stub.o stub.S && objcopy -O binary -j .text stub.o stub.bin"),
                  0);
        const std::string program = read_file(dir / "stub.bin");
        EXPECT_EQ(uint8_t(boot[0]), 0xEB);
        EXPECT_EQ(uint8_t(boot[1]), code - 2) << "the jump lands on the program";
        EXPECT_EQ(boot.substr(code, program.size()), program);
        EXPECT_EQ(boot.substr(message, 36), std::string("Non-system disk, press any key...\r\n") + '\0');
        EXPECT_EQ(boot.substr(510), "\x55\xAA");
    }
}

// A FAT volume whose cluster size cannot count enough clusters to fill its area is made only as
// large as its kind can count (a FAT16 of some 65500 clusters of 512 bytes in an area of 200000 sectors):
// fs-driver says so with exit status 4, the sectors left outside and words, both for a new volume
// and for one grown with its clusters; dosfstools finds the volume whole at the size said. A size
// that fills the area (or all but less than a cluster) stays a plain success.
TEST(FatCreateCapped, AVolumeItsClustersCannotStretchOverTheAreaIsNoPlainSuccess) {
    SKIP_UNLESS_TOOL("fsck.fat");
    temp_dir dir;
    struct Case {
        const char* name;
        bool grow;        // a volume of 60000 sectors grown to the area, else a new one
        uint64_t sectors; // the area
        uint32_t cluster; // sectors per cluster
        bool capped;
    } cases[] = {
        {"new, clusters of 512 bytes over 200000 sectors", false, 200000, 1, true},
        {"new, clusters of 512 bytes over 66100 sectors", false, 66100, 1, true},
        {"new, clusters of 1024 bytes over 200000 sectors", false, 200000, 2, true},
        {"new, clusters of 2048 bytes over 200000 sectors", false, 200000, 4, false},
        {"grown, clusters of 512 bytes to 200000 sectors", true, 200000, 1, true},
        {"grown, clusters of 2048 bytes to 200000 sectors", true, 200000, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = dir / "area.img";
        ASSERT_EQ(run_command("rm -f " + shell_quote(image) + " && truncate -s " +
                              std::to_string(c.sectors * 512) + " " + shell_quote(image)),
                  0);
        driver_result r;
        if (c.grow) {
            const driver_result made =
                run_driver("create " + shell_quote(image) + " --first 0 --count 60000 --kind 5 --cluster " +
                           std::to_string(c.cluster));
            ASSERT_EQ(made.status, 0) << made.json;
            ASSERT_EQ(made.field("outside_sectors"), "0") << made.json;
            r = run_driver("resize " + shell_quote(image) +
                           " --first 0 --count 60000 --to-first 0 --to-count " + std::to_string(c.sectors) +
                           " --cluster-size " + std::to_string(c.cluster * 512));
        } else {
            r = run_driver("create " + shell_quote(image) + " --first 0 --kind 5 --cluster " +
                           std::to_string(c.cluster));
        }
        ASSERT_EQ(r.field("code"), "0") << r.json;
        const uint64_t fs_size = std::stoull(r.field("fs_size"));
        const uint64_t outside = std::stoull(r.field("outside_sectors"));
        const fsck_report f = fsck(image);
        EXPECT_EQ(f.status, 0) << f.output;
        if (c.capped) {
            EXPECT_EQ(r.status, 4) << r.json;
            // As many clusters as the engine makes a FAT16 of, which dosfstools counts too.
            EXPECT_EQ(f.clusters, std::stoull(r.field("block_count"))) << f.output;
            EXPECT_GE(f.clusters, 65500u) << f.output;
            EXPECT_EQ(outside, c.sectors - fs_size) << r.json;
            EXPECT_GE(outside, c.cluster) << r.json;
            const std::string note = r.field("note");
            EXPECT_NE(note.find(std::to_string(outside) + " sectors lie outside it"), std::string::npos)
                << r.json;
            EXPECT_NE(note.find("of the area's " + std::to_string(c.sectors) + " sectors"), std::string::npos)
                << r.json;
        } else {
            EXPECT_EQ(r.status, 0) << r.json;
            EXPECT_EQ(outside, 0u) << r.json;
            EXPECT_EQ(r.field("note"), "null") << r.json;
            EXPECT_LT(c.sectors - fs_size, 2 * uint64_t(c.cluster) + 8) << r.json;
        }
    }
}
