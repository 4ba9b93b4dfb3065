// Disks that are members of a RAID set: md superblocks of version 0.90 and 1.0 (at the disk's end,
// behind the set's own MBR in sector 0), 1.1 and 1.2 (at its start, the set's MBR further on) and
// Intel's firmware RAID metadata (in the second-to-last sector), written by tests/disks/raid_member.py
// and named by blkid. The MBR or GUID table of a 0.90 or 1.0 member is valid, yet the disk is claimed
// whole under blkid's name (shown by a name a person reads): no part of it is listed as free, a wipe
// of any part is refused without a byte written, and the whole disk can be wiped, its summary saying
// that the disk leaves a RAID set. A superblock that belongs to the table's last partition, a stale
// LVM label that blkid rules out beside a table, and random bytes at the end of a plain disk leave the
// table's layout as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/test_support.h"

namespace {

constexpr uint64_t raid_test_bytes = 128ull << 20;
// The classic mirrored boot disk's table: one partition of type fd that stops short of the end.
const char* const raid_test_table = "label: dos\nstart=2048,size=259000,type=fd\n";

std::string raid_test_writer(const std::string& image, const std::string& format) {
    return python_command() + " " + shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/disks/raid_member.py") +
           " " + shell_quote(image) + " " + format;
}

// The areas of a listing (the lines without a device path) as "kind first count".
std::vector<std::string> raid_test_areas(const std::string& listing) {
    std::istringstream in(listing);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        const size_t kind = line.find("\"kind\":\"");
        const size_t first = line.find("\"first\":"), count = line.find("\"count\":");
        if (kind == std::string::npos || first == std::string::npos || count == std::string::npos) continue;
        out.push_back(line.substr(kind + 8, line.find('"', kind + 8) - kind - 8) + " " +
                      std::to_string(std::stoull(line.substr(first + 8))) + " " +
                      std::to_string(std::stoull(line.substr(count + 8))));
    }
    return out;
}

std::string raid_test_blkid(const std::string& image) {
    return command_output("blkid -p -o value -s TYPE " + shell_quote(image) + " 2>/dev/null");
}

std::string raid_test_sha(const std::string& image) {
    return command_output("sha256sum < " + shell_quote(image));
}

struct raid_case {
    const char* format;
    const char* type;  // blkid's name for it
    const char* name;  // the name a person reads
    const char* label; // the set's name, where the format keeps one
    uint64_t metadata; // the sector the metadata starts at
    bool gpt;          // the set holds a GUID partition table (made over the set's size) instead of an MBR
};

const raid_case raid_cases[] = {
    {"md0.90", "linux_raid_member", "Linux RAID member", "", 262016, false},
    {"md1.0", "linux_raid_member", "Linux RAID member", "testhost:0", 262128, false},
    {"md1.1", "linux_raid_member", "Linux RAID member", "testhost:0", 0, false},
    {"md1.2", "linux_raid_member", "Linux RAID member", "testhost:0", 8, false},
    {"isw", "isw_raid_member", "Intel firmware RAID member", "", 262142, false},
    // The set's data starts at the member's sector 0, so its GUID table's protective MBR is the
    // member's; the table's backup lies at the end of the set, before the metadata.
    {"md0.90", "linux_raid_member", "Linux RAID member", "", 262016, true},
    {"md1.0", "linux_raid_member", "Linux RAID member", "testhost:0", 262128, true},
    {"isw", "isw_raid_member", "Intel firmware RAID member", "", 262142, true},
};

// The member's image before its metadata is written: the set's table over the set's size, and the
// rest of the disk behind it.
bool raid_test_image(const std::string& image, const raid_case& c) {
    if (!c.gpt) return make_sfdisk_image(image, raid_test_bytes, raid_test_table);
    return make_sfdisk_image(image, c.metadata * 512, "label: gpt\nsize=20M\nsize=20M\nsize=20M\n") &&
           run_command("truncate -s " + std::to_string(raid_test_bytes) + " " + shell_quote(image)) == 0;
}

} // namespace

TEST(raid_members, are_claimed_whole_a_part_is_never_wiped_and_the_whole_disk_is) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("blkid");
    for (const raid_case& c : raid_cases) {
        SCOPED_TRACE(std::string(c.format) + (c.gpt ? " with a GUID table" : " with an MBR"));
        temp_dir dir;
        const std::string image = dir / "member.img", plain = dir / "plain.img", root = dir / "root",
                          plain_root = dir / "plain-root";
        ASSERT_TRUE(raid_test_image(image, c));
        ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(plain)), 0);
        ASSERT_EQ(run_command(raid_test_writer(image, c.format)), 0);
        ASSERT_EQ(raid_test_blkid(image), std::string(c.type) + "\n")
            << "blkid does not see the fixture's member";

        // What the disk looked like without its metadata: the areas whose wipe must now be refused.
        ASSERT_TRUE(make_sysroot(plain_root, plain_entry(plain)));
        const std::vector<std::string> plain_areas = raid_test_areas(run_da_driver(plain_root, "list"));
        // A GUID table is one area of its own; an MBR's partition and free space are two.
        ASSERT_GE(plain_areas.size(), c.gpt ? 1u : 2u) << ::testing::PrintToString(plain_areas);
        std::vector<uint64_t> targets = {c.metadata};
        for (const std::string& area : plain_areas) {
            std::istringstream fields(area);
            std::string kind;
            uint64_t first = 0, count = 0;
            fields >> kind >> first >> count;
            targets.push_back(first + count / 2);
        }

        ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
        const std::string listing = run_da_driver(root, "list");
        const std::vector<std::string> areas = raid_test_areas(listing);
        ASSERT_EQ(areas, std::vector<std::string>{"claimed 0 " + std::to_string(raid_test_bytes / 512)})
            << listing;
        EXPECT_NE(listing.find("\"claim\":\"blkid\",\"blkid_type\":\"" + std::string(c.type) +
                               "\",\"label\":\"" + c.label + "\""),
                  std::string::npos)
            << listing;

        write_file(dir / "alg.ini", "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n");
        const std::string algorithm = " --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini");
        const std::string before = raid_test_sha(image);
        for (uint64_t at : targets) {
            SCOPED_TRACE(at);
            int status = -1;
            const std::string out =
                run_da_driver(root, "wipe --disk 1 --at " + std::to_string(at) + algorithm, &status);
            EXPECT_EQ(status, 2) << out;
            EXPECT_NE(out.find("the disk holds the " + std::string(c.name) + " (not handled by this program)"),
                      std::string::npos)
                << out;
            // The step names what claims the disk, not a partition of no name.
            EXPECT_NE(out.find("Wipe the area of disk 1 ("), std::string::npos) << out;
            EXPECT_NE(out.find(" held by the " + std::string(c.name)), std::string::npos) << out;
            EXPECT_EQ(out.find("Unknown partition"), std::string::npos) << out;
            EXPECT_EQ(raid_test_sha(image), before) << "the member was written";
            EXPECT_EQ(raid_test_blkid(image), std::string(c.type) + "\n");
        }

        int status = -1;
        const std::string whole = run_da_driver(root, "wipe --disk 1" + algorithm, &status);
        EXPECT_EQ(status, 0) << whole;
        // The summary names the member; where the set's table is the disk's first sector, it says
        // that the table goes with it rather than that there is none.
        EXPECT_NE(whole.find("Destroy the " + std::string(c.name)), std::string::npos) << whole;
        EXPECT_EQ(whole.find(c.type), std::string::npos) << "libblkid's word is shown: " << whole;
        const bool table_at_start = c.metadata > 8;
        const std::string set_table = c.gpt ? "member of a RAID set, and the set's GUID partition table at its start"
                                            : "member of a RAID set, and the set's partition table";
        EXPECT_EQ(whole.find(set_table) != std::string::npos, table_at_start) << whole;
        EXPECT_EQ(whole.find("Clear the GUID partition table"), std::string::npos) << whole;
        EXPECT_EQ(command_output("blkid -p -o export " + shell_quote(image) + " 2>/dev/null"), "");
        EXPECT_EQ(run_command("cmp -s -i 512:512 -n " + std::to_string(raid_test_bytes - 512) + " " +
                              shell_quote(image) + " /dev/zero"),
                  0)
            << "a byte of the member is left";
    }
}

// What blkid does not take for the disk's own leaves the table's layout alone: an md superblock that
// belongs to the last partition (it runs to the disk's end, so the superblock sits where a whole-disk
// member's would; the size it gives places the member in the partition), random bytes in a plain disk's last
// 64 KiB, and superblocks other than a RAID member's left beside the table from an earlier use. Such a
// superblock that libblkid still finds holds the sectors its own size gives (an ISO 9660 image's
// volume space), which are then that volume's and not free; the rest of the disk stays the table's.
// One whose size holds the partitions (a whole-disk LVM label) claims the disk whole.
TEST(raid_members, what_belongs_to_a_partition_or_is_no_member_leaves_the_table_and_its_free_space) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("blkid");
    struct layout_case {
        const char* name;
        const char* table;
        const char* make; // @IMAGE@ stands for the image, @WRITER@ for raid_member.py
        const char* blkid_type;
        const char* partition_type; // what blkid names in the partition at sector 2048
        std::vector<std::string> areas;
    } cases[] = {
        {"md 0.90 member in the last partition",
         "label: dos\nstart=2048,size=260096,type=fd\n",
         "@WRITER@ @IMAGE@ md0.90 --area 2048:260096",
         "",
         "linux_raid_member",
         {"primary 2048 260096"}},
        // libblkid rules a whole-disk LVM label out beside a table written after it (blkid -p names
        // only the table); wipefs still lists the label, and the device size it gives holds the
        // partitions: they share sectors with the physical volume, and the disk is claimed whole.
        {"a stale LVM label beside the table",
         "label: dos\nsize=40000\nsize=40000\nsize=40000\n",
         "@WRITER@ @IMAGE@ lvm && wipefs -n @IMAGE@ | grep -q 'LVM2_member'",
         "",
         "",
         {"claimed 0 262144"}},
        {"random bytes at the end",
         raid_test_table,
         "head -c 65536 /dev/urandom | dd of=@IMAGE@ bs=512 seek=262016 conv=notrunc status=none",
         "",
         "",
         {"primary 2048 259000", "free 261072 1008"}},
        {"an ISO 9660 image under the table",
         raid_test_table,
         "mkdir @IMAGE@.d && echo kept > @IMAGE@.d/a && xorriso -as mkisofs -quiet -o @IMAGE@.iso @IMAGE@.d && "
         "dd if=@IMAGE@.iso of=@IMAGE@ bs=2048 skip=16 seek=16 count=8 conv=notrunc status=none",
         "iso9660",
         "",
         {"claimed 1 735", "primary 2048 259000", "free 261072 1008"}},
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string make = c.make;
        if (make.find("xorriso") != std::string::npos && !have_tool("xorriso")) {
            std::printf("skipped %s: xorriso is not on the PATH\n", c.name);
            continue;
        }
        temp_dir dir;
        const std::string image = dir / "disk.img", root = dir / "root";
        ASSERT_TRUE(make_sfdisk_image(image, raid_test_bytes, c.table));
        for (const auto& [mark, text] :
             {std::pair<std::string, std::string>{
                  "@WRITER@", python_command() + " " +
                                  shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/disks/raid_member.py")},
              {"@IMAGE@", shell_quote(image)}})
            for (size_t at; (at = make.find(mark)) != std::string::npos;)
                make.replace(at, mark.size(), text);
        ASSERT_EQ(run_command("{ " + make + "; } >/dev/null 2>&1"), 0) << make;
        const std::string type = raid_test_blkid(image);
        EXPECT_EQ(type, *c.blkid_type ? std::string(c.blkid_type) + "\n" : std::string())
            << "blkid -p of the disk";
        ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
        const std::string listing = run_da_driver(root, "list");
        // Nothing claims the disk whole; only a volume blkid names beside the table claims its sectors.
        const size_t claim = listing.find("\"claim\":\"blkid\",\"blkid_type\":\"" + std::string(c.blkid_type) + "\"");
        EXPECT_EQ(claim != std::string::npos && listing.find("\"beside_table\":true,", claim) != std::string::npos,
                  *c.blkid_type != 0)
            << listing;
        EXPECT_EQ(listing.find("\"claim\":\"blkid\""), listing.rfind("\"claim\":\"blkid\"")) << listing;
        std::vector<std::string> areas = raid_test_areas(listing);
        // The gap before the first partition is free space too, wherever the engine aligns it.
        std::erase_if(areas, [](const std::string& a) {
            return a.rfind("free ", 0) == 0 && std::stoull(a.substr(5)) < 2048;
        });
        EXPECT_EQ(areas, c.areas) << listing;
    }
}
