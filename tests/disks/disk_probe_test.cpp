// A reading of a disk looks at its bytes once: through the descriptor the disk was found with (no
// other is opened), with one libblkid probe of the whole disk for every question asked of it (a RAID
// member, a volume beside the table, the table libblkid reads, the volumes at the disk's start) and
// one of each partition for all that is asked of it. What the shared look finds is what a look per
// question finds: no question inherits another's settings.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "disks/disk.h"
#include "disks/disk_account.h"
#include "disks/disk_probe.h"
#include "disks/engine/fs_info.h"
#include "disks/foreign_signature.h"
#include "disks/table_io.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/test_support.h"

namespace {

struct look_layout {
    const char* name;
    const char* tool;    // needed beside sfdisk; "" for none
    const char* table;   // sfdisk's script; "" for no table
    const char* command; // run over @IMAGE@ after the table is written; "" for nothing
};

const look_layout look_layouts[] = {
    {"an MBR with an ext4 and a FAT", "mkfs.fat",
     "label: dos\nstart=2048,size=32768,type=83\nstart=36864,size=40960,type=c\n",
     "mke2fs -q -F -t ext4 -L ONE -E offset=1048576 @IMAGE@ 16M && mkfs.fat --offset 36864 @IMAGE@ 20480"},
    {"an MBR with logical partitions", "",
     "label: "
     "dos\nstart=2048,size=16384,type=83\nstart=20480,size=90000,type=5\nstart=22528,size=16384,type=83\n"
     "start=40960,size=16384,type=83\n",
     "mke2fs -q -F -t ext2 -E offset=11534336 @IMAGE@ 8M"},
    {"an ext2 beside an MBR's partitions", "", "label: dos\nstart=4096,size=16384,type=83\n", ""},
    {"an md 1.2 member with an MBR", "", "label: dos\nstart=2048,size=16384,type=83\n",
     "@RAID@ @IMAGE@ md1.2 && printf 'label: dos\\nstart=4096,size=16384,type=83\\n' | sfdisk -q --wipe "
     "never @IMAGE@"},
    {"an md 0.90 member with an MBR", "", "label: dos\nstart=2048,size=16384,type=83\n",
     "@RAID@ @IMAGE@ md0.90"},
    {"a GUID table of three partitions", "",
     "label: gpt\nstart=2048,size=16384\nstart=18432,size=16384\nstart=34816,size=16384\n",
     "mke2fs -q -F -t ext4 -L TWO -E offset=9437184 @IMAGE@ 8M"},
    {"a GUID table without its protective MBR", "", "label: gpt\nstart=2048,size=16384\n",
     "dd if=/dev/zero of=@IMAGE@ bs=512 count=1 conv=notrunc status=none"},
    {"no table, an XFS", "mkfs.xfs", "", "TEST_DEV=1 TEST_DIR=1 QA_CHECK_FS=1 mkfs.xfs -q -f -L XF @IMAGE@"},
    // An entry over the whole disk, its own first sector included, in front of an ext2 of the whole
    // disk: the partition's stretch is the whole disk's.
    {"an MBR entry over the whole disk", "", "",
     "mke2fs -q -F -t ext2 @IMAGE@ && @PY@ -c 'import sys, struct; f=open(sys.argv[1], \"r+b\"); "
     "f.seek(446); "
     "f.write(bytes([0, 0, 1, 0, 0x83, 0xFE, 0xFF, 0xFF]) + struct.pack(\"<II\", 0, 131072)); f.seek(510); "
     "f.write(bytes([0x55, 0xAA]))' @IMAGE@"},
};

std::string look_command(std::string command, const std::string& image) {
    const std::string raid =
        python_command() + " " + shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/disks/raid_member.py");
    for (size_t at; (at = command.find("@IMAGE@")) != std::string::npos;)
        command.replace(at, 7, shell_quote(image));
    for (size_t at; (at = command.find("@RAID@")) != std::string::npos;)
        command.replace(at, 6, raid);
    for (size_t at; (at = command.find("@PY@")) != std::string::npos;)
        command.replace(at, 4, python_command());
    return command;
}

// The layout's image of 64 MiB; false when a tool failed.
bool make_look_image(const look_layout& l, const std::string& image) {
    if (std::string(l.name).find("beside") != std::string::npos) {
        // The ext2 made on the disk's first MiB, then a table written around it without wiping it.
        if (run_command("truncate -s 64M " + shell_quote(image) + " && mke2fs -q -F -t ext2 -L BESIDE " +
                        shell_quote(image) + " 1M >/dev/null 2>&1") != 0)
            return false;
        return run_command("printf '" + std::string(l.table) + "' | sfdisk -q --wipe never " +
                           shell_quote(image) + " >/dev/null 2>&1") == 0;
    }
    if (*l.table) {
        if (!make_sfdisk_image(image, 64 << 20, l.table)) return false;
    } else if (run_command("truncate -s 64M " + shell_quote(image)) != 0) {
        return false;
    }
    return !*l.command || run_command(look_command(l.command, image) + " >/dev/null 2>&1") == 0;
}

} // namespace

TEST(disk_probe, a_reading_opens_nothing_more_and_probes_each_stretch_once) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mke2fs");
    // A disk without a table is asked what claims it whole, as the engine asks it.
    struct hook {
        whole_disk_volume_probe before = setWholeDiskVolumeProbe(probe_whole_disk_volume);
        ~hook() { setWholeDiskVolumeProbe(before); }
    } engine_probe;
    for (const look_layout& l : look_layouts) {
        if (*l.tool && !have_tool(l.tool)) {
            std::printf("skipped %s: %s is not on the PATH\n", l.name, l.tool);
            continue;
        }
        SCOPED_TRACE(l.name);
        temp_dir dir;
        const std::string image = dir / "disk.img";
        ASSERT_TRUE(make_look_image(l, image));
        opened_disk d(image);
        ASSERT_NE(d.disk, nullptr);
        const disk_probe_counts before = diskProbeCounts();
        ASSERT_TRUE(readTables(d.computer.get()));
        const disk_probe_counts after = diskProbeCounts();

        EXPECT_EQ(after.descriptors, before.descriptors) << "the reading opened the disk again";
        // The whole disk once, and each partition the account holds (each of its stretches) once.
        std::set<std::pair<uint64_t, uint64_t>> stretches{{0, d.disk->sectorCount()}};
        for (const account_item& i : d.disk->account().items)
            if (i.what == account_item::kind::partition && i.first < d.disk->sectorCount())
                stretches.emplace(i.first, std::min(i.count, d.disk->sectorCount() - i.first));
        EXPECT_FALSE(d.disk->account().items.empty());
        EXPECT_EQ(after.stretches - before.stretches, stretches.size());

        // A look per question finds what the shared look found.
        const bool claimed_whole = d.disk->claim() != DISK_CLAIM_NONE && d.disk->claim() != DISK_CLAIM_GPT;
        if (!claimed_whole) {
            EXPECT_EQ(buildAccount(*d.disk), d.disk->account());
        }
        if (d.disk->claim() == DISK_CLAIM_GPT) {
            EXPECT_EQ(probe_partition_table(*d.disk), d.disk->foreignSignature());
        }
        if (d.disk->claim() == DISK_CLAIM_FOREIGN && d.disk->foreignSignature().raid_member) {
            EXPECT_EQ(probe_raid_member(*d.disk), d.disk->foreignSignature());
        }
        if (d.disk->volumeBesideTable()) {
            const std::optional<foreign_signature> alone = probe_volume_beside_table(*d.disk);
            ASSERT_TRUE(alone.has_value());
            EXPECT_EQ(alone->type, d.disk->foreignSignature().type);
            EXPECT_EQ(alone->label, d.disk->foreignSignature().label);
            EXPECT_EQ(alone->volume_bytes, d.disk->foreignSignature().volume_bytes);
        }
    }
}

// A question asked twice of one look is answered from what the look found the first time.
TEST(disk_probe, a_stretch_asked_twice_is_probed_once) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mke2fs");
    temp_dir dir;
    const std::string image = dir / "disk.img";
    ASSERT_TRUE(make_look_image(look_layouts[0], image));
    opened_disk d(image);
    ASSERT_NE(d.disk, nullptr);
    disk_probe look(*d.disk);
    const disk_probe_counts before = diskProbeCounts();
    const std::optional<foreign_signature> area = probe_area(look, 2048, 32768);
    const std::vector<probed_signature> all = probe_all_signatures(look, 2048 * 512, 32768 * 512);
    EXPECT_EQ(probe_area(look, 2048, 32768), area);
    EXPECT_EQ(diskProbeCounts().stretches - before.stretches, 1u);
    ASSERT_TRUE(area.has_value());
    EXPECT_EQ(area->type, "ext4");
    EXPECT_EQ(area->label, "ONE");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].extent_bytes, uint64_t(16) << 20);
    // Outside the disk, nothing is probed.
    EXPECT_FALSE(probe_area(look, d.disk->sectorCount(), 1).has_value());
    EXPECT_TRUE(probe_all_signatures(look, d.disk->sectorCount() * 512, 512).empty());
    EXPECT_EQ(diskProbeCounts().stretches - before.stretches, 1u);
}

// What an area holds is named with its label read as every other view reads it: a FAT label in the
// OEM code page (bytes 8E 42 43 99 45 46 47, "ÄBCÖEFG" in cp850, Python's codec the oracle).
TEST(disk_probe, an_areas_label_reads_as_the_accounts) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.fat");
    temp_dir dir;
    const std::string image = dir / "disk.img";
    ASSERT_TRUE(make_sfdisk_image(image, 64 << 20, "label: dos\nstart=2048,size=16384,type=c\n"));
    ASSERT_EQ(run_command("mkfs.fat --offset 2048 -n ABCDEFG " + shell_quote(image) +
                          " 8192 >/dev/null 2>&1 && " + python_command() +
                          " -c 'import sys; p=sys.argv[1]; d=bytearray(open(p,\"rb\").read()); "
                          "i=-1\nwhile True:\n i=d.find(b\"ABCDEFG    \", i+1)\n if i<0: break\n d[i]=0x8E; "
                          "d[i+3]=0x99\nopen(p,\"wb\").write(d)' " +
                          shell_quote(image)),
              0);
    const std::string expected =
        command_output(python_command() + " -c 'import sys; sys.stdout.buffer.write("
                                          "bytes([0x8E,0x42,0x43,0x99,0x45,0x46,0x47])"
                                          ".decode(\"cp850\").encode())'");
    opened_disk d(image);
    ASSERT_NE(d.disk, nullptr);
    disk_probe look(*d.disk);
    const std::optional<foreign_signature> area = probe_area(look, 2048, 16384);
    ASSERT_TRUE(area.has_value());
    EXPECT_EQ(area->type, "vfat");
    EXPECT_EQ(area->label, expected);
    const std::vector<probed_signature> all = probe_all_signatures(look, 2048 * 512, 16384 * 512);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].label, expected);
}
