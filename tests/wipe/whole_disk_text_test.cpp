// What the summary says a wipe destroys, as `da-driver wipe` prints the schedule for disks made by
// their own tools: a whole disk's step names what the disk holds (the partitions of its table with
// their types, file systems, labels and sizes, or the volume that fills it without a table), and
// speaks of a partition table only where there is one; a FAT volume is named by the width of its
// FAT, as blkid names it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/test_support.h"

namespace {

const char* const whole_disk_zero_algorithm = "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n";

// The schedule lines the driver prints for the wipe (the driver goes on to carry it out on the
// test's own image).
std::vector<std::string> whole_disk_schedule(const temp_dir& dir, const std::string& image, const std::string& at) {
    const std::string root = dir / "root";
    run_command("rm -rf " + shell_quote(root));
    EXPECT_TRUE(make_sysroot(root, plain_entry(image)));
    write_file(dir / "alg.ini", whole_disk_zero_algorithm);
    std::istringstream out(run_da_driver(root, "wipe --disk 1" + at + " --algorithm 1 --algorithms " +
                                                   shell_quote(dir / "alg.ini") + " </dev/null 2>/dev/null"));
    std::vector<std::string> lines;
    const std::string key = "{\"schedule\":\"";
    for (std::string line; std::getline(out, line);)
        if (line.rfind(key, 0) == 0) lines.push_back(line.substr(key.size(), line.size() - key.size() - 2));
    return lines;
}

struct whole_disk_case {
    const char* name;
    const char* tools;   // blank-separated; the case is skipped with the reason when one is missing
    const char* command; // makes @IMAGE@ (an empty file of the case's size); @KEY@ a key file, @WRITER@
                         // tests/disks/raid_member.py
    uint64_t mib;
    const char* at;      // "" the whole disk, else " --at SECTOR"
    std::vector<const char*> said;    // parts of the step that clears the disk (the first line)
    std::vector<const char*> unsaid;  // words that must not be in any line
};

const whole_disk_case whole_disk_cases[] = {
    {"MBR with a FAT12 and an ext2 partition", "sfdisk mkfs.fat mke2fs",
     "printf 'label: dos\\nstart=2048,size=6144,type=1\\nstart=8192,size=4096,type=83\\n' | sfdisk -q @IMAGE@ && "
     "mkfs.fat -F 12 -n FLOPPY --offset 2048 @IMAGE@ 3072 && "
     "mke2fs -q -F -t ext2 -L linuxdata -E offset=4194304 @IMAGE@ 2048k",
     8, "",
     {"Step 1 of 2: Clear the partition table on disk 1, destroying its 2 partitions: ",
      "the FAT12 partition (“FLOPPY”, 3 MB); ", "the ext2 partition (“linuxdata”, 2 MB)"},
     {"FAT16"}},
    // What only libblkid names in a partition names it; a partition where it finds nothing either
    // says so.
    {"MBR with an LVM member and an empty partition", "sfdisk",
     "printf 'label: dos\\nstart=2048,size=6144,type=8e\\nstart=8192,size=4096,type=83\\n' | sfdisk -q @IMAGE@ && "
     "@WRITER@ @IMAGE@ lvm --area 2048:6144",
     8, "",
     {"destroying its 2 partitions: the Linux LVM partition (LVM physical volume, 3 MB); ",
      "the Linux partition (no file system found, 2 MB)"},
     {"Linux LVM partition (no file system"}},
    {"the FAT12 partition alone", "sfdisk mkfs.fat",
     "printf 'label: dos\\nstart=2048,size=6144,type=1\\n' | sfdisk -q @IMAGE@ && "
     "mkfs.fat -F 12 -n FLOPPY --offset 2048 @IMAGE@ 3072",
     8, " --at 2048", {"Wipe the FAT12 partition of disk 1 (“FLOPPY”, 3 MB"}, {"FAT16"}},
    {"an MBR without partitions", "sfdisk", "printf 'label: dos\\n' | sfdisk -q @IMAGE@", 8, "",
     {"Step 1 of 2: Clear the partition table on disk 1, which holds no partitions"}, {}},
    {"GUID partition table", "sfdisk mkfs.fat",
     "printf 'label: gpt\\nstart=2048,size=4096,name=EFI\\nstart=8192,size=4096\\n' | sfdisk -q @IMAGE@ && "
     "mkfs.fat -n ESP --offset 2048 @IMAGE@ 2048",
     8, "",
     {"Step 1 of 2: Clear the GUID partition table on disk 1, destroying its 2 partitions: ",
      "partition 1 “EFI” (FAT volume, “ESP”, 2 MB); partition 2 (Linux data, no file system found, 2 MB)"},
     {"Clear the partition table", "vfat"}},
    {"GUID partition table without its protective MBR", "sfdisk",
     "printf 'label: gpt\\nstart=2048,size=4096\\nstart=8192,size=4096\\n' | sfdisk -q @IMAGE@ && "
     "dd if=/dev/zero of=@IMAGE@ bs=512 count=1 conv=notrunc status=none",
     8, "", {"Step 1 of 2: Clear the GUID partition table on disk 1, destroying its 2 partitions: partition 1 ("},
     {"Clear the partition table"}},
    {"LUKS without a table", "cryptsetup",
     "head -c 32 /dev/urandom > @KEY@ && cryptsetup luksFormat --batch-mode --type luks2 --pbkdf pbkdf2 "
     "--pbkdf-force-iterations 1000 --label SECRETS --key-file @KEY@ @IMAGE@",
     16, "",
     {"Step 1 of 2: Destroy the LUKS encrypted volume “SECRETS” (size unknown, at most 16 MB), which fills disk 1 "
      "without a partition table"},
     {"Clear the partition table", "crypto_LUKS"}},
    {"btrfs without a table", "mkfs.btrfs", "mkfs.btrfs -q -M -L btrdata @IMAGE@", 120, "",
     {"Step 1 of 2: Destroy the Btrfs volume “btrdata” (120 MB), which fills disk 1 without a partition table"},
     {"Clear the partition table", "devices"}},
    // An LVM label is a physical volume's, not a RAID set's.
    {"an LVM physical volume without a table", "", "@WRITER@ @IMAGE@ lvm", 8, "",
     {"Step 1 of 2: Destroy the LVM physical volume (8 MB), which fills disk 1 without a partition table"},
     {"LVM2_member", "RAID", "volume volume"}},
    {"an LVM physical volume chosen by a sector", "", "@WRITER@ @IMAGE@ lvm", 8, " --at 2048",
     {"Wipe the area of disk 1 (8 MB) held by the LVM physical volume (8 MB) with “Zero”, 1 pass"},
     {"Unknown", "(,", "LVM2_member"}},
    {"a FAT volume without a table chosen by a sector", "mkfs.fat", "mkfs.fat -F 12 -n STICK @IMAGE@", 4, " --at 100",
     {"Wipe the area of disk 1 (4 MB) held by the FAT12 volume “STICK” (4 MB)"}, {"Unknown", "(,"}},
    // Beside a table written after it, libblkid's verdict names only the table, but its full probe
    // finds the label, and the volume's header gives its size: the whole disk, partitions and all.
    {"an LVM label beside an MBR whose partitions lie inside the volume", "sfdisk",
     "@WRITER@ @IMAGE@ lvm && printf 'label: dos\\nsize=4096\\nsize=4096\\nsize=4096\\n' | sfdisk -q --wipe never @IMAGE@",
     8, "",
     {"Step 1 of 2: Destroy the LVM physical volume (8 MB), which was made on the whole of disk 1, and with it the "
      "partition table in the disk’s first sector and the 3 partitions that lie inside the volume: partition 1 ("},
     {"RAID", "only the whole disk", "Clear the partition table"}},
    {"a swap partition's label beside a FAT one's", "sfdisk mkfs.fat mkswap",
     "printf 'label: dos\\nstart=2048,size=6144,type=6\\nstart=8192,size=4096,type=82\\n' | sfdisk -q @IMAGE@ && "
     "mkfs.fat -n VOLONE --offset 2048 @IMAGE@ 3072 && "
     "dd if=/dev/zero of=@IMAGE@.swap bs=512 count=4096 status=none && mkswap -L VOLTHREE @IMAGE@.swap && "
     "dd if=@IMAGE@.swap of=@IMAGE@ bs=512 seek=8192 conv=notrunc status=none",
     8, "", {"“VOLONE”", "“VOLTHREE”"}, {}},
    {"FAT12 volume without a table", "mkfs.fat", "mkfs.fat -F 12 -n STICK @IMAGE@", 4, "",
     {"Step 1 of 2: Destroy the FAT12 volume “STICK” (4 MB), which fills disk 1 without a partition table"},
     {"Clear the partition table", "FAT16"}},
    {"nothing at all", "", "true", 8, "",
     {"Step 1 of 2: Prepare disk 1 for the wipe: it has no partition table, and nothing on it is recognized"},
     {"Clear the partition table"}},
};

std::string whole_disk_missing_tool(const std::string& tools) {
    std::istringstream in(tools);
    for (std::string tool; in >> tool;)
        if (!have_tool(tool)) return tool;
    return {};
}

} // namespace

TEST(schedule_texts, a_whole_disk_wipe_names_what_the_disk_holds_and_a_partition_table_only_where_there_is_one) {
    SKIP_UNLESS_TOOL("blkid");
    for (const whole_disk_case& c : whole_disk_cases) {
        SCOPED_TRACE(c.name);
        if (const std::string missing = whole_disk_missing_tool(c.tools); !missing.empty()) {
            std::printf("skipped %s: %s is not on the PATH\n", c.name, missing.c_str());
            continue;
        }
        temp_dir dir;
        const std::string image = dir / "disk.img";
        std::string command = c.command;
        for (const auto& [word, text] :
             {std::pair<std::string, std::string>{"@IMAGE@", shell_quote(image)},
              {"@KEY@", shell_quote(dir / "key")},
              {"@WRITER@", python_command() + " " + shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/disks/raid_member.py")}})
            for (size_t at; (at = command.find(word)) != std::string::npos;)
                command.replace(at, word.size(), text);
        ASSERT_EQ(run_command("truncate -s " + std::to_string(c.mib) + "M " + shell_quote(image) + " && { " + command +
                              "; } >/dev/null 2>&1"),
                  0)
            << command;
        const std::vector<std::string> lines = whole_disk_schedule(dir, image, c.at);
        ASSERT_FALSE(lines.empty());
        for (const char* part : c.said)
            EXPECT_NE(lines[0].find(part), std::string::npos) << "missing: " << part << "\nin: " << lines[0];
        for (const std::string& line : lines) {
            for (const char* word : c.unsaid) EXPECT_EQ(line.find(word), std::string::npos) << line;
            EXPECT_EQ(line.find('{'), std::string::npos) << "an unfilled placeholder: " << line;
        }
    }
}

// A member of a btrfs of two devices: wiping one disk loses the whole volume, and the step says so,
// naming the other disk that holds a member.
TEST(schedule_texts, a_whole_disk_wipe_of_one_member_of_a_btrfs_of_two_devices_says_that_the_volume_spans_both) {
    SKIP_UNLESS_TOOL("blkid");
    SKIP_UNLESS_TOOL("mkfs.btrfs");
    temp_dir dir;
    const std::string first = dir / "first.img", second = dir / "second.img", root = dir / "root";
    ASSERT_EQ(run_command("truncate -s 128M " + shell_quote(first) + " " + shell_quote(second) +
                          " && mkfs.btrfs -q -L pool -d single -m raid1 " + shell_quote(first) + " " +
                          shell_quote(second) + " >/dev/null 2>&1"),
              0);
    ASSERT_EQ(command_output("blkid -p -o value -s TYPE " + shell_quote(second)), "btrfs\n");
    ASSERT_TRUE(make_sysroot(root, plain_entry(first) + " " + plain_entry(second)));
    write_file(dir / "alg.ini", whole_disk_zero_algorithm);
    const std::string out = run_da_driver(root, "wipe --disk 2 --algorithm 1 --algorithms " +
                                                    shell_quote(dir / "alg.ini") + " </dev/null 2>/dev/null");
    EXPECT_NE(out.find("Step 1 of 2: Destroy the Btrfs volume “pool” (128 MB), which fills disk 2 without a partition "
                       "table and is one of the 2 devices the volume spans (disk 1 holds another): the volume is "
                       "lost on all of them"),
              std::string::npos)
        << out;
}
