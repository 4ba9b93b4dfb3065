// A volume made on the start of the disk and partitioned since, live or left stale: libblkid's
// verdict on the whole disk names it beside the MBR (blkid -p gives both ID_FS_TYPE and
// ID_PART_TABLE_TYPE). Here it ends, by its own size, before the partitions (a volume whose extent
// holds a partition is volume_collision_test.cpp's). The sectors it holds are never free space: the
// listing shows them as the volume's, under libblkid's name and label, exactly up to the volume's
// own end; a wipe of the free space after it leaves every byte of it (and its checker) as they were;
// a wipe of its own sectors says in its schedule that it destroys that volume and writes exactly
// them (and, for a volume that starts in the first sector, its magic there, beside the table),
// after which libblkid finds no volume. A GUID partition table of which only the backup header at
// the disk's end is left is named as that.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "disks/foreign_signature.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

namespace {

struct listed_area {
    std::string kind;
    uint64_t first = 0, count = 0;
    std::string line;
};

// A number field of a listing line; 0 without it.
uint64_t beside_test_number(const std::string& line, const std::string& field) {
    const size_t at = line.find("\"" + field + "\":");
    return at == std::string::npos ? 0 : std::stoull(line.substr(at + field.size() + 3));
}

// The areas of disk 1 in the listing, in its order.
std::vector<listed_area> beside_test_areas(const std::string& listing) {
    std::istringstream in(listing);
    std::vector<listed_area> out;
    for (std::string line; std::getline(in, line);) {
        const std::string start = "{\"disk\":1,\"kind\":\"";
        if (line.rfind(start, 0) != 0) continue;
        listed_area a;
        a.kind = line.substr(start.size(), line.find('"', start.size()) - start.size());
        a.first = beside_test_number(line, "first");
        a.count = beside_test_number(line, "count");
        a.line = line;
        out.push_back(a);
    }
    return out;
}

// One value of `blkid -p -o udev`; empty without it.
std::string beside_test_blkid(const std::string& image, const std::string& name) {
    const std::string out = command_output("blkid -p -o udev " + shell_quote(image) + " 2>/dev/null");
    const size_t at = out.find(name + "=");
    if (at == std::string::npos || (at && out[at - 1] != '\n')) return {};
    return out.substr(at + name.size() + 1, out.find('\n', at) - at - name.size() - 1);
}

// The types of every signature `wipefs -n` finds on the image, in its order, each followed by a space.
std::string beside_test_wipefs(const std::string& image) {
    std::istringstream in(
        command_output("wipefs -n --noheadings -O TYPE " + shell_quote(image) + " 2>/dev/null"));
    std::string types;
    for (std::string type; in >> type;)
        types += type + " ";
    return types;
}

const char* const beside_test_zero_algorithm = "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n";
const std::string beside_test_xfs = "TEST_DEV=1 TEST_DIR=1 QA_CHECK_FS=1 mkfs.xfs -q ";

struct beside_case {
    const char* name;
    const char* tool;           // skipped with the reason when it is missing
    std::string make;           // over @IMAGE@, a file of the volume's own size; @DIR@ files to put in it
    uint64_t volume_sectors;    // that size, in 512-byte sectors; the disk is 64 MiB
    std::string table;          // sfdisk's script, written without wiping anything
    const char* type;           // blkid's ID_FS_TYPE, and the listing's blkid_type
    const char* label;          // blkid's ID_FS_LABEL, and the listing's label
    const char* named;          // how the schedule names the volume
    const char* check;          // the volume's own checker over @IMAGE@; empty for none
    bool magic_in_first_sector; // its magic lies in sector 0, before the disk signature
};

const beside_case beside_cases[] = {
    {"live btrfs that ends where the partition starts", "mkfs.btrfs", "mkfs.btrfs -q -M -L LIVE @IMAGE@", 114688,
     "label: dos\nstart=114688,size=16384,type=83\n", "btrfs", "LIVE", "Btrfs volume “LIVE”",
     "btrfs check --readonly @IMAGE@", false},
    {"live XFS with a gap before the partition", "mkfs.xfs", beside_test_xfs + "-L XFSVOL @IMAGE@", 98304,
     "label: dos\nstart=100000,size=20000,type=83\n", "xfs", "XFSVOL", "XFS volume “XFSVOL”",
     "", true},
    {"ext4 holding files before two partitions", "mkfs.ext4", "mkfs.ext4 -q -F -L OLDEXT -d @DIR@ @IMAGE@", 65536,
     "label: dos\nstart=69632,size=40960,type=83\nstart=110592,type=7\n", "ext4", "OLDEXT",
     "ext4 volume “OLDEXT”", "e2fsck -fn @IMAGE@", false},
    {"exFAT before a partition in the disk's second half", "mkfs.exfat", "mkfs.exfat -L EXF @IMAGE@", 49152,
     "label: dos\nstart=65536,type=7\n", "exfat", "EXF", "exFAT volume “EXF”", "", true},
    {"swap before a partition", "mkswap", "mkswap -L SW @IMAGE@", 32768, "label: dos\nstart=40960,type=83\n",
     "swap", "SW", "Linux swap volume “SW”", "", false},
    // A boot sector at the disk's start does not hide the entries written beside it since.
    {"NTFS before a partition", "mkfs.ntfs", "mkfs.ntfs -q -F -Q -L NTFSLBL @IMAGE@", 49152,
     "label: dos\nstart=51200,size=49152,type=83\n", "ntfs", "NTFSLBL", "NTFS volume “NTFSLBL”",
     "", true},
    {"FAT12 before a partition", "mkfs.fat", "mkfs.fat -F 12 -n FAT12LBL @IMAGE@", 8192,
     "label: dos\nstart=10240,size=8192,type=83\n", "vfat", "FAT12LBL", "FAT volume “FAT12LBL”",
     "fsck.fat -n @IMAGE@", true},
    {"FAT16 before a partition", "mkfs.fat", "mkfs.fat -F 16 -n FAT16LBL @IMAGE@", 32768,
     "label: dos\nstart=40960,type=83\n", "vfat", "FAT16LBL", "FAT volume “FAT16LBL”", "fsck.fat -n @IMAGE@",
     true},
    {"FAT32 before a partition", "mkfs.fat", "mkfs.fat -F 32 -n FAT32LBL @IMAGE@", 81920,
     "label: dos\nstart=100352,type=83\n", "vfat", "FAT32LBL", "FAT volume “FAT32LBL”", "fsck.fat -n @IMAGE@",
     true},
    // An md member of metadata 1.2 keeps the set's data from its data offset to the data's end: the
    // MBR in sector 0 is not the set's, and the partition after the member is the disk's own.
    {"md 1.2 member before a partition", "mdadm", "@RAID@ @IMAGE@ md1.2", 49152,
     "label: dos\nstart=51200,size=49152,type=83\n", "linux_raid_member", "testhost:0",
     "Linux RAID member “testhost:0”", "", false},
    {"md 1.1 member before a partition", "mdadm", "@RAID@ @IMAGE@ md1.1", 49152,
     "label: dos\nstart=51200,size=49152,type=83\n", "linux_raid_member", "testhost:0",
     "Linux RAID member “testhost:0”", "", true},
};

std::string beside_test_command(std::string command, const temp_dir& dir, const std::string& image) {
    const std::string raid =
        python_command() + " " + shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/disks/raid_member.py");
    for (const auto& [word, text] : {std::pair<std::string, std::string>{"@IMAGE@", shell_quote(image)},
                                     {"@DIR@", shell_quote(dir / "files")},
                                     {"@RAID@", raid}})
        for (size_t at; (at = command.find(word)) != std::string::npos;)
            command.replace(at, word.size(), text);
    return command;
}

// Whether the bytes [from, to) of two files agree.
bool beside_test_same(const std::string& a, const std::string& b, uint64_t from, uint64_t to) {
    return run_command("cmp -s -i " + std::to_string(from) + " -n " + std::to_string(to - from) + " " +
                       shell_quote(a) + " " + shell_quote(b)) == 0;
}

} // namespace

TEST(volumes_beside_a_table, are_never_free_space_and_a_wipe_of_theirs_says_it_destroys_them) {
    SKIP_UNLESS_TOOL("blkid");
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("cmp");
    SKIP_UNLESS_TOOL("wipefs");
    for (const beside_case& c : beside_cases) {
        SCOPED_TRACE(c.name);
        if (!have_tool(c.tool)) {
            std::printf("skipped %s: %s is not on the PATH\n", c.name, c.tool);
            continue;
        }
        temp_dir dir;
        const std::string image = dir / "disk.img", copy = dir / "copy.img", root = dir / "root";
        const std::string make = beside_test_command(c.make, dir, image);
        const uint64_t end = c.volume_sectors;
        std::filesystem::create_directories(dir / "files");
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(run_command("head -c " + std::to_string(10000 * (i + 1)) + " /dev/urandom > " +
                                  shell_quote(dir / ("files/f" + std::to_string(i)))),
                      0);
        ASSERT_EQ(run_command("truncate -s " +
                              std::to_string(end * 512) + " " + shell_quote(image) + " && { " + make +
                              "; } >/dev/null 2>&1 && truncate -s 64M " + shell_quote(image)),
                  0)
            << make;
        ASSERT_EQ(run_command("printf '" + c.table + "' | sfdisk -q --wipe never " + shell_quote(image) +
                              " >/dev/null 2>&1"),
                  0);
        // The fixture is what the report describes: libblkid names the volume beside the table.
        ASSERT_EQ(beside_test_blkid(image, "ID_FS_TYPE"), c.type);
        // libblkid's verdict leaves the table out beside a FAT or NTFS boot sector; sfdisk reads it.
        ASSERT_NE(command_output("sfdisk -d " + shell_quote(image) + " 2>/dev/null").find("label: dos"),
                  std::string::npos);
        ASSERT_EQ(beside_test_blkid(image, "ID_FS_LABEL"), c.label);
        ASSERT_NE(beside_test_wipefs(image).find(std::string(c.type) + " "), std::string::npos)
            << beside_test_wipefs(image);
        const std::string check = *c.check && have_tool(std::string(c.check).substr(0, std::string(c.check).find(' ')))
                                      ? beside_test_command(c.check, dir, image) + " >/dev/null 2>&1"
                                      : std::string();
        if (!check.empty()) {
            ASSERT_EQ(run_command(check), 0) << check;
        }
        ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(copy)), 0);
        ASSERT_TRUE(make_sysroot(root, plain_entry(image)));

        const std::string listing = run_da_driver(root, "list");
        EXPECT_EQ(free_sectors_held(listing), "") << listing;
        const std::vector<listed_area> areas = beside_test_areas(listing);
        ASSERT_FALSE(areas.empty());
        // What the volume holds: every sector up to its own end but the MBR's own.
        std::vector<listed_area> volume;
        const listed_area* free_after = nullptr;
        for (const listed_area& a : areas) {
            SCOPED_TRACE(a.line);
            if (a.kind == "free") {
                EXPECT_GE(a.first, end) << "free space inside the volume";
                if (!free_after) free_after = &a;
            } else if (a.kind == "claimed") {
                EXPECT_NE(a.line.find("\"claim\":\"blkid\",\"blkid_type\":\"" + std::string(c.type) +
                                      "\",\"label\":\"" + c.label + "\",\"beside_table\":true,"),
                          std::string::npos);
                volume.push_back(a);
            }
        }
        ASSERT_EQ(volume.size(), 1u);
        EXPECT_EQ(volume[0].first, 1u);
        EXPECT_EQ(volume[0].first + volume[0].count, end);
        EXPECT_TRUE(std::any_of(areas.begin(), areas.end(), [&](const listed_area& a) { return a.kind == "primary"; }))
            << "the table's partitions stay as they are";

        write_file(dir / "alg.ini", beside_test_zero_algorithm);
        const std::string algorithm = " --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini") + " </dev/null";
        int status = -1;
        if (free_after) {
            // A wipe of the free space after it leaves every byte of the volume, and its checker
            // finds it as it was.
            const std::string wipe =
                run_da_driver(root, "wipe --disk 1 --at " + std::to_string(free_after->first) + algorithm, &status);
            EXPECT_EQ(status, 0) << wipe;
            EXPECT_TRUE(beside_test_same(image, copy, 0, end * 512)) << "the free space's wipe reached the volume";
            if (!check.empty()) {
                EXPECT_EQ(run_command(check), 0) << check;
            }
            ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(copy)), 0);
        }

        // A wipe at a sector of it (the report wiped "the free space at 63") wipes that volume, and
        // says so; exactly its sectors are written.
        const std::string wipe = run_da_driver(root, "wipe --disk 1 --at 63" + algorithm, &status);
        EXPECT_EQ(status, 0) << wipe;
        const size_t schedule = wipe.find("{\"schedule\":");
        ASSERT_NE(schedule, std::string::npos) << wipe;
        const std::string step = wipe.substr(schedule, wipe.find('\n', schedule) - schedule);
        EXPECT_NE(step.find("Wipe the " + std::string(c.named) + " on disk 1"), std::string::npos) << step;
        EXPECT_NE(step.find("which lies outside the partitions"), std::string::npos) << step;
        EXPECT_NE(step.find("destroying it"), std::string::npos) << step;
        // A volume that starts in the first sector keeps its magic there, beside the table: the
        // schedule erases those bytes after the wipe, and no other byte of that sector changes.
        const std::string erase =
            "Step 2 of 2: Erase the signature of the " + std::string(c.named) +
            " from the first sector of disk 1, which it shares with the partition table";
        EXPECT_EQ(wipe.find(erase) != std::string::npos, c.magic_in_first_sector) << wipe;
        EXPECT_EQ(wipe.find("Step 2 of") != std::string::npos, c.magic_in_first_sector) << wipe;
        std::istringstream changed(
            command_output("cmp -l -n 512 " + shell_quote(image) + " " + shell_quote(copy)));
        size_t changed_bytes = 0;
        for (uint64_t at = 0, a = 0, b = 0; changed >> at >> a >> b; ++changed_bytes)
            EXPECT_LE(at, 440u) << "a byte of the disk signature or the table changed";
        EXPECT_EQ(changed_bytes != 0, c.magic_in_first_sector);
        EXPECT_EQ(beside_test_blkid(image, "ID_FS_TYPE"), "") << "the volume is still there";
        EXPECT_EQ(beside_test_blkid(image, "ID_PART_TABLE_TYPE"), "dos");
        // wipefs looks for every signature it knows: only the table is left.
        EXPECT_EQ(beside_test_wipefs(image), "dos ") << "a signature of the volume is left";
        EXPECT_EQ(run_command("cmp -s -i 512:0 -n " + std::to_string((end - 1) * 512) + " " + shell_quote(image) +
                              " /dev/zero"),
                  0)
            << "a sector of the volume was left";
        EXPECT_TRUE(beside_test_same(image, copy, end * 512, std::filesystem::file_size(image)))
            << "a sector past the volume's end changed";
    }
}

// The whole disk's wipe names the volume beside the partitions among what it destroys; a wipe of
// the free region after the partition leaves the volume as it was.
TEST(volumes_beside_a_table, the_whole_disks_wipe_names_it_and_a_free_regions_wipe_leaves_it) {
    SKIP_UNLESS_TOOL("blkid");
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.btrfs");
    temp_dir dir;
    const std::string image = dir / "disk.img", root = dir / "root";
    ASSERT_TRUE(make_btrfs_beside_table(image, "LIVE", "label: dos\nstart=65536,size=16384,type=83\n"));
    ASSERT_EQ(beside_test_blkid(image, "ID_FS_TYPE"), "btrfs");
    ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
    const std::vector<listed_area> areas = beside_test_areas(run_da_driver(root, "list"));
    const auto free =
        std::find_if(areas.begin(), areas.end(), [](const listed_area& a) { return a.kind == "free"; });
    ASSERT_NE(free, areas.end()) << "the disk's end after the partition is free";
    EXPECT_GE(free->first, 65536u + 16384u);

    write_file(dir / "alg.ini", beside_test_zero_algorithm);
    const std::string algorithm =
        " --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini") + " </dev/null";
    int status = -1;
    const std::string region =
        run_da_driver(root, "wipe --disk 1 --at " + std::to_string(free->first) + algorithm, &status);
    EXPECT_EQ(status, 0) << region;
    EXPECT_EQ(region.find("outside the partitions"), std::string::npos) << region;
    EXPECT_EQ(beside_test_blkid(image, "ID_FS_TYPE"), "btrfs") << "the free region's wipe reached the volume";
    EXPECT_EQ(beside_test_blkid(image, "ID_FS_LABEL"), "LIVE");

    const std::string whole = run_da_driver(root, "wipe --disk 1" + algorithm, &status);
    EXPECT_EQ(status, 0) << whole;
    EXPECT_NE(whole.find("destroying the Linux partition (no file system found, "), std::string::npos) << whole;
    EXPECT_NE(whole.find(", and the Btrfs volume “LIVE”, which lies outside the partitions ("),
              std::string::npos)
        << whole;
    EXPECT_EQ(beside_test_blkid(image, "ID_FS_TYPE"), "");
}

// A GUID partition table with its first sectors gone (protective MBR, primary header and entries):
// blkid -p finds nothing, yet the backup header at the disk's end still describes partitions. The
// disk is claimed whole, and named as what is left of it.
TEST(volumes_beside_a_table, a_guid_tables_backup_header_alone_is_named_as_such) {
    SKIP_UNLESS_TOOL("blkid");
    SKIP_UNLESS_TOOL("sfdisk");
    temp_dir dir;
    const std::string image = dir / "disk.img", root = dir / "root";
    ASSERT_TRUE(
        make_sfdisk_image(image, 64 << 20, "label: gpt\nstart=2048,size=4096\nstart=8192,size=4096\n"));
    ASSERT_EQ(
        run_command("dd if=/dev/zero of=" + shell_quote(image) + " bs=512 count=34 conv=notrunc status=none"),
        0);
    int status = -1;
    EXPECT_EQ(command_output("blkid -p " + shell_quote(image) + " 2>&1", &status), "");
    EXPECT_NE(status, 0) << "blkid -p finds something";
    ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
    const std::vector<listed_area> areas = beside_test_areas(run_da_driver(root, "list"));
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_NE(areas[0].line.find(
                  "\"claim\":\"blkid\",\"blkid_type\":\"gpt\",\"label\":\"\",\"backup_header\":true,"),
              std::string::npos)
        << areas[0].line;

    write_file(dir / "alg.ini", beside_test_zero_algorithm);
    const std::string whole = run_da_driver(root, "wipe --disk 1 --algorithm 1 --algorithms " +
                                                      shell_quote(dir / "alg.ini") + " </dev/null");
    EXPECT_NE(
        whole.find(
            "Clear the GUID partition table’s backup header at the disk’s end on disk 1, destroying its 2 "
            "partitions"),
        std::string::npos)
        << whole;
}

// The sectors a volume holds, from its size where it is known, else to the disk's end; never past
// the disk.
TEST(volumes_beside_a_table, the_sectors_a_volume_holds_follow_its_size_or_run_to_the_disks_end) {
    struct extent_case {
        const char* name;
        uint64_t first, bytes;
        uint32_t sector_size;
        uint64_t disk_sectors;
        std::pair<uint64_t, uint64_t> expected;
    } cases[] = {
        {"size unknown: to the disk's end, partitions or not", 0, 0, 512, 327680, {0, 327680}},
        {"size known: its sectors, partitions or not", 0, 160ull << 20, 512, 400000, {0, 327680}},
        {"size known, a part of a sector is a sector", 0, 1000, 512, 100, {0, 2}},
        {"size known, larger than the disk: cut at its end", 0, 1ull << 40, 512, 100, {0, 100}},
        {"size known on 4096-byte sectors", 0, 40960, 4096, 100, {0, 10}},
        {"size unknown on 4096-byte sectors", 0, 0, 4096, 100, {0, 100}},
        {"a start past the disk holds nothing", 100, 0, 512, 100, {100, 0}},
        {"the largest size there is", 5, UINT64_MAX, 512, 100, {5, 95}},
    };
    for (const extent_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(volume_extent(c.first, c.bytes, c.sector_size, c.disk_sectors), c.expected);
    }
}

// The same on a disk of 4096-byte sectors: a FAT or NTFS volume made for such sectors, and the MBR
// written through a loop device of that size after it, counting in those sectors.
TEST(volumes_beside_a_table, a_boot_sector_volume_beside_an_mbr_on_4096_byte_sectors) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_LOOP_DEVICES();
    struct large_case {
        const char* tool;
        const char* make; // over @IMAGE@, 24 MiB
        const char* type;
        const char* label;
    } cases[] = {
        {"mkfs.ntfs", "mkfs.ntfs -q -F -Q -s 4096 -L NT4K @IMAGE@", "ntfs", "NT4K"},
        {"mkfs.fat", "mkfs.fat -F 32 -S 4096 -n FAT4K @IMAGE@", "vfat", "FAT4K"},
    };
    for (const large_case& c : cases) {
        SCOPED_TRACE(c.type);
        if (!have_tool(c.tool)) {
            std::printf("skipped %s: %s is not on the PATH\n", c.type, c.tool);
            continue;
        }
        temp_dir dir;
        const std::string image = dir / "disk.img", root = dir / "root";
        ASSERT_EQ(run_command("truncate -s 24M " + shell_quote(image) + " && { " +
                              beside_test_command(c.make, dir, image) + "; } >/dev/null 2>&1 && truncate -s 64M " +
                              shell_quote(image)),
                  0);
        loop_device loop(image, 4096);
        ATTACH_OR_SKIP(loop);
        ASSERT_EQ(run_command("printf 'label: dos\\nstart=8192,size=4096,type=83\\n' | sfdisk -q --wipe never " +
                              shell_quote(loop.path()) + " >/dev/null 2>&1"),
                  0);
        ASSERT_TRUE(make_sysroot(root, plain_entry(loop.path())));
        const std::string listing = run_da_driver(root, "list");
        EXPECT_EQ(free_sectors_held(listing), "") << listing;
        const std::vector<listed_area> areas = beside_test_areas(listing);
        std::vector<listed_area> volume;
        bool partition = false;
        for (const listed_area& a : areas) {
            SCOPED_TRACE(a.line);
            if (a.kind == "free") {
                EXPECT_GE(a.first, 6144u) << "free space inside the volume";
            }
            if (a.kind == "claimed") {
                EXPECT_NE(a.line.find("\"blkid_type\":\"" + std::string(c.type) + "\",\"label\":\"" + c.label +
                                      "\",\"beside_table\":true,"),
                          std::string::npos);
                volume.push_back(a);
            }
            partition |= a.kind == "primary" && a.first == 8192;
        }
        ASSERT_EQ(volume.size(), 1u);
        EXPECT_EQ(volume[0].first + volume[0].count, 6144u);
        EXPECT_TRUE(partition);
    }
}
