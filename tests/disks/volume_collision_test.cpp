// A volume made on the whole disk, with an MBR written over its start since and partitions (or an
// extended partition's chain) lying inside the volume's own extent: the volume's data and the
// partitions share sectors, so that a wipe of either damages the other, and nothing of the volume
// up to its own last sector (as its header gives it, else the disk's end) is free space. The disk is
// claimed whole, as the volume's, the way a GUID-partitioned disk is one area; its wipe names the
// volume, the table and every partition that goes with it. Judged by libblkid's full probe (`wipefs
// -n`, which also lists an LVM physical volume `blkid -p` leaves out beside a table) and by sfdisk.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/disks/driver_run.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

namespace {

struct collision_kind {
    const char* name;
    const char* tool;
    const char* make;  // over @DEV@ (the whole 64 MiB disk); @DIR@ holds files to put in it, @KEY@ a key file
    const char* type;  // what libblkid's full probe names
    const char* label; // its label
    const char* named; // how the wipe names it
    // its size as the wipe gives it: a LUKS header records none, and the words say so
    const char* size = "64 MB";
};

const collision_kind collision_kinds[] = {
    {"ext4 holding files", "mkfs.ext4", "mkfs.ext4 -q -F -L E4 -d @DIR@ @DEV@", "ext4", "E4", "ext4 volume “E4”"},
    {"btrfs", "mkfs.btrfs", "mkfs.btrfs -q -f -M -L BT @DEV@", "btrfs", "BT", "Btrfs volume “BT”"},
    {"XFS", "mkfs.xfs", "TEST_DEV=1 TEST_DIR=1 QA_CHECK_FS=1 mkfs.xfs -q -f -L XF @DEV@", "xfs", "XF",
     "XFS volume “XF”"},
    {"LUKS2", "cryptsetup",
     "cryptsetup luksFormat --batch-mode --pbkdf pbkdf2 --pbkdf-force-iterations 1000 --key-file @KEY@ "
     "--type luks2 --label L2 @DEV@",
     "crypto_LUKS", "L2", "LUKS encrypted volume “L2”", "size unknown, at most 64 MB"},
    {"LUKS1", "cryptsetup",
     "cryptsetup luksFormat --batch-mode --pbkdf-force-iterations 1000 --key-file @KEY@ --type luks1 @DEV@",
     "crypto_LUKS", "", "LUKS encrypted volume", "size unknown, at most 64 MB"},
    {"exFAT", "mkfs.exfat", "mkfs.exfat -L EX @DEV@", "exfat", "EX", "exFAT volume “EX”"},
    {"swap", "mkswap", "mkswap -L SW @DEV@", "swap", "SW", "Linux swap volume “SW”"},
};

struct collision_layout {
    const char* name;
    const char* table; // sfdisk's script in 512-byte sectors; the disk has 131072
    size_t partitions; // how many partitions libblkid lists in it
};

const collision_layout collision_layouts[] = {
    {"a partition near the volume's start", "start=2048,size=16384,type=83\n", 1},
    {"a partition in its middle", "start=65536,size=16384,type=83\n", 1},
    {"a partition at its end", "start=114688,type=83\n", 1},
    {"two partitions", "start=32768,size=16384,type=83\nstart=81920,size=16384,type=7\n", 2},
    {"an extended partition's chain",
     "start=40960,size=40960,type=5\nstart=43008,size=8192,type=83\nstart=53248,size=8192,type=83\n", 3},
};

std::string collision_command(std::string command, const temp_dir& dir, const std::string& device) {
    for (const auto& [word, path] : {std::pair<std::string, std::string>{"@DEV@", device},
                                     {"@DIR@", dir / "files"},
                                     {"@KEY@", dir / "key"}})
        for (size_t at; (at = command.find(word)) != std::string::npos;)
            command.replace(at, word.size(), shell_quote(path));
    return command;
}

// Files to put into a volume, and a key file.
void collision_files(const temp_dir& dir) {
    std::filesystem::create_directories(dir / "files");
    for (int i = 0; i < 6; ++i)
        run_command("head -c " + std::to_string(20000 * (i + 1)) + " /dev/urandom > " +
                    shell_quote(dir / ("files/f" + std::to_string(i))));
    run_command("head -c 32 /dev/urandom > " + shell_quote(dir / "key"));
}

// The listing's lines for disk 1.
std::vector<std::string> collision_areas(const std::string& listing) {
    std::istringstream in(listing);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("{\"disk\":1,\"kind\":", 0) == 0) out.push_back(line);
    return out;
}

// The types `wipefs -n` lists for the device, each followed by a space.
std::string collision_wipefs(const std::string& device) {
    std::istringstream in(command_output("wipefs -n --noheadings -O TYPE " + shell_quote(device) + " 2>/dev/null"));
    std::string types;
    for (std::string type; in >> type;)
        types += type + " ";
    return types;
}

// The listing of a disk holding the volume and the table: one claimed area over all of it but the
// MBR's sector (nothing free, no partition), named as libblkid's full probe names the volume.
void expect_claimed_whole(const std::string& listing, const collision_kind& k, uint64_t sectors) {
    const std::vector<std::string> areas = collision_areas(listing);
    ASSERT_EQ(areas.size(), 1u) << listing;
    EXPECT_EQ(areas[0].rfind("{\"disk\":1,\"kind\":\"claimed\",\"first\":0,\"count\":" + std::to_string(sectors) +
                                 ",",
                             0),
              0u)
        << areas[0];
    EXPECT_NE(areas[0].find("\"claim\":\"blkid\",\"blkid_type\":\"" + std::string(k.type) + "\",\"label\":\"" +
                            k.label + "\","),
              std::string::npos)
        << areas[0];
    EXPECT_NE(areas[0].find("\"covers_partitions\":true"), std::string::npos) << areas[0];
}

const char* const collision_zero = "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n";

} // namespace

TEST(volume_collisions, a_volume_holding_partitions_claims_the_disk_whole) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("wipefs");
    for (const collision_kind& k : collision_kinds) {
        if (!have_tool(k.tool)) {
            std::printf("skipped %s: %s is not on the PATH\n", k.name, k.tool);
            continue;
        }
        for (const collision_layout& l : collision_layouts) {
            SCOPED_TRACE(std::string(k.name) + ", " + l.name);
            temp_dir dir;
            collision_files(dir);
            const std::string image = dir / "disk.img", root = dir / "root";
            ASSERT_EQ(run_command("truncate -s 64M " + shell_quote(image) + " && { " +
                                  collision_command(k.make, dir, image) + "; } >/dev/null 2>&1"),
                      0);
            ASSERT_EQ(run_command("printf 'label: dos\\n" + std::string(l.table) + "' | sfdisk -q --wipe never " +
                                  shell_quote(image) + " >/dev/null 2>&1"),
                      0);
            // The fixture: libblkid's full probe finds the volume and the table.
            const std::string found = collision_wipefs(image);
            ASSERT_NE(found.find(std::string(k.type) + " "), std::string::npos) << found;
            ASSERT_NE(found.find("dos "), std::string::npos) << found;
            ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
            const std::string listing = run_da_driver(root, "list");
            expect_claimed_whole(listing, k, 131072);

            // The disk's wipe (the only one it offers) names the volume and every partition that
            // goes with it.
            write_file(dir / "alg.ini", collision_zero);
            if (std::string(l.name) != "a partition in its middle") continue;
            int status = -1;
            const std::string wipe = run_da_driver(
                root, "wipe --disk 1 --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini") + " </dev/null",
                &status);
            EXPECT_EQ(status, 0) << wipe;
            EXPECT_NE(wipe.find("Destroy the " + std::string(k.named) + " (" + k.size + "), which was made on the whole of disk 1, "
                                "and with it the partition table in the disk’s first sector and the partition that "
                                "lies inside the volume: partition 1 ("),
                      std::string::npos)
                << wipe;
            EXPECT_EQ(wipe.find("free space"), std::string::npos) << wipe;
            EXPECT_EQ(collision_wipefs(image), "") << "a signature is left";
        }
    }
}

// An LVM physical volume on the whole disk beside an MBR: `blkid -p` names only the table, libblkid's
// full probe (wipefs) the physical volume too, whose data area holds the partition.
TEST(volume_collisions, an_lvm_physical_volume_that_only_the_full_probe_finds_claims_the_disk) {
    SKIP_UNLESS_TOOL("pvcreate");
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("wipefs");
    SKIP_UNLESS_LOOP_DEVICES();
    temp_dir dir;
    const std::string image = dir / "disk.img", root = dir / "root";
    ASSERT_EQ(run_command("truncate -s 64M " + shell_quote(image)), 0);
    {
        loop_device loop(image);
        ATTACH_OR_SKIP(loop);
        ASSERT_EQ(run_command("pvcreate -q -f " + shell_quote(loop.path()) + " >/dev/null 2>&1"), 0);
    }
    ASSERT_EQ(run_command("printf 'label: dos\\nstart=65536,size=16384,type=83\\n' | sfdisk -q --wipe never " +
                          shell_quote(image) + " >/dev/null 2>&1"),
              0);
    ASSERT_EQ(command_output("blkid -p -o value -s TYPE " + shell_quote(image)), "") << "blkid -p names the PV";
    ASSERT_NE(collision_wipefs(image).find("LVM2_member "), std::string::npos);
    ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
    const collision_kind pv{"LVM", "pvcreate", "", "LVM2_member", "", "LVM physical volume"};
    expect_claimed_whole(run_da_driver(root, "list"), pv, 131072);
}

// The same on a disk of 4096-byte sectors: the volume made and the table written through a loop
// device of that sector size, whose extent counts in those sectors. (A btrfs: sfdisk writes the
// whole first sector, which there holds an ext4 superblock too.)
TEST(volume_collisions, on_4096_byte_sectors_too) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.btrfs");
    SKIP_UNLESS_LOOP_DEVICES();
    temp_dir dir;
    collision_files(dir);
    const std::string image = dir / "disk.img", root = dir / "root";
    ASSERT_EQ(run_command("truncate -s 64M " + shell_quote(image)), 0);
    loop_device loop(image, 4096);
    ATTACH_OR_SKIP(loop);
    const collision_kind& btrfs = collision_kinds[1];
    ASSERT_EQ(run_command(collision_command(btrfs.make, dir, loop.path()) + " >/dev/null 2>&1"), 0);
    ASSERT_EQ(run_command("printf 'label: dos\\nstart=8192,size=2048,type=83\\n' | sfdisk -q --wipe never " +
                          shell_quote(loop.path()) + " >/dev/null 2>&1"),
              0);
    ASSERT_NE(collision_wipefs(loop.path()).find("btrfs "), std::string::npos);
    ASSERT_TRUE(make_sysroot(root, plain_entry(loop.path())));
    expect_claimed_whole(run_da_driver(root, "list"), btrfs, 16384);
}

// A volume that ends before the partitions is no collision: see volume_beside_table_test.cpp. A
// partition that starts one sector after the volume (a protective label's entry from sector 1, as
// xorriso writes it over an ISO image, or an MBR written over an ext4 made on the whole disk) reads
// the volume's bytes shifted: its own probe finds nothing there, so the volume is not that
// partition's but shares its sectors. The disk is claimed whole, and its wipe names both.
TEST(volume_collisions, a_partition_from_the_volumes_second_sector_shares_it) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("wipefs");
    struct offset_case {
        const char* name;
        const char* tool;
        const char* make; // over @DEV@, a 16 MiB image
        collision_kind kind;
    } cases[] = {
        {"a hybrid ISO image", "xorriso",
         "xorriso -as mkisofs -quiet -V ISOV --protective-msdos-label -o @DEV@.iso @DIR@ && "
         "dd if=@DEV@.iso of=@DEV@ conv=notrunc status=none",
         {"", "", "", "iso9660", "ISOV", "ISO 9660 image “ISOV”"}},
        {"an ext4 made on the whole disk", "mkfs.ext4",
         "mkfs.ext4 -q -F -L OFFBY1 @DEV@ && printf 'label: dos\\nstart=1,type=83\\n' | sfdisk -q --wipe never @DEV@",
         {"", "", "", "ext4", "OFFBY1", "ext4 volume “OFFBY1”"}},
    };
    for (const offset_case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!have_tool(c.tool)) {
            std::printf("skipped %s: %s is not on the PATH\n", c.name, c.tool);
            continue;
        }
        temp_dir dir;
        collision_files(dir);
        const std::string image = dir / "disk.img", root = dir / "root";
        ASSERT_EQ(run_command("truncate -s 16M " + shell_quote(image) + " && { " +
                              collision_command(c.make, dir, image) + "; } >/dev/null 2>&1"),
                  0);
        // The fixture: a table whose partition 1 starts at sector 1, and the volume from sector 0.
        ASSERT_NE(command_output("sfdisk -d " + shell_quote(image)).find("start=           1,"), std::string::npos);
        ASSERT_NE(collision_wipefs(image).find(std::string(c.kind.type) + " "), std::string::npos);
        ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
        const std::string listing = run_da_driver(root, "list");
        expect_claimed_whole(listing, c.kind, 32768);
        write_file(dir / "alg.ini", collision_zero);
        const std::string wipe = run_da_driver(
            root, "wipe --disk 1 --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini") + " </dev/null");
        EXPECT_NE(wipe.find("Destroy the " + std::string(c.kind.named) + " ("), std::string::npos) << wipe;
        EXPECT_NE(wipe.find("partition 1 ("), std::string::npos) << wipe;
        EXPECT_EQ(collision_wipefs(image), "") << "a signature is left";
    }
}
