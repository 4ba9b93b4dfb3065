// The engine's analysis at start-up sees the FAT partitions of a disk laid out by sfdisk and filled by
// mkfs.fat and mtools, with the kind, cluster count and free clusters fsck.fat reports.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/image_area.h"
#include "tests/support/test_support.h"

namespace {

// One partition of a test disk: start and sectors count 512-byte sectors, mkfs holds the options
// handed to mkfs.fat, and kind is the DA_FS_KIND answer expected. FAT12 and FAT16 share the value
// 5, FAT32 has 6.
struct fat_partition {
    uint64_t start, sectors;
    const char* mkfs;
    uint64_t kind;
};

// Returns the first capture group of the first match, so re needs a group of digits. Without a
// match the answer is UINT64_MAX, which no FAT cluster count reaches, rather than a 0 that could
// pass for an empty volume.
uint64_t fsck_number(const std::string& output, const char* re) {
    std::smatch m;
    return std::regex_search(output, m, std::regex(re)) ? std::stoull(m[1].str()) : UINT64_MAX;
}

} // namespace

TEST(FatPartitions, EngineAnalysisReportsKindAndUsedSpace) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.fat");
    SKIP_UNLESS_TOOL("fsck.fat");
    SKIP_UNLESS_TOOL("mcopy");
    temp_dir dir;
    const std::string disk = dir / "disk.img", root = dir / "root";
    // A FAT12 and a FAT16 primary, and a FAT32 logical partition in an extended one.
    const fat_partition parts[] = {{2048, 4096, "-F 12 -n SMALL", 5},
                                   {8192, 40960, "-F 16 -s 2 -n MIDDLE", 5},
                                   {53248, 70000, "-F 32 -s 1 -n LARGE", 6}};
    // The disk has 131072 sectors. The extended partition runs from 51200 to exactly that end, and
    // the logical one starts 2048 sectors inside it, which leaves room for the extended boot
    // record before it.
    ASSERT_TRUE(make_sfdisk_image(disk, 64ull << 20,
                                  "label: dos\nstart=2048,size=4096,type=1\nstart=8192,size=40960,type=6\n"
                                  "start=51200,size=79872,type=5\nstart=53248,size=70000,type=c\n"));
    write_file(dir / "notes.txt", std::string(3000, 'n'));
    write_file(dir / "A longer name.bin", std::string(70000, 'b'));
    // The disk is selected once. Each partition then adds the same four queries, so the i-th
    // answer to a query belongs to parts[i].
    std::string script = "execute DA_DISK_NUMBER 1\n";
    for (const fat_partition& p : parts) {
        const std::string area = dir / "area.img";
        // The area file is used again for each partition, and mkfs.fat -C refuses a file that
        // exists, hence the rm. Its size argument counts 1024-byte blocks, so 4096 sectors are
        // passed as 2048.
        ASSERT_EQ(run_command("rm -f " + shell_quote(area) + " && mkfs.fat -C " + p.mkfs + " " + shell_quote(area) +
                              " " + std::to_string(p.sectors / 2) + " >/dev/null 2>&1"),
                  0);
        for (const char* name : {"notes.txt", "A longer name.bin"})
            ASSERT_EQ(run_command("MTOOLS_SKIP_CHECK=1 mcopy -i " + shell_quote(area) + " " +
                                  shell_quote(dir / name) + " ::/"),
                      0);
        ASSERT_TRUE(put_sectors(disk, p.start, area));
        script += "execute DA_SELECT_AT_SECTOR " + std::to_string(p.start) +
                  "\nquery DA_FS_KIND\nquery DA_FS_BLOCK_COUNT\nquery DA_FS_FREE_BLOCKS\nquery DA_FS_MESSAGE_CODE\n";
    }
    ASSERT_TRUE(make_sysroot(root, plain_entry(disk)));
    write_file(dir / "script", script);
    int status = -1;
    const std::string out = run_da_driver(root, "run " + shell_quote(dir / "script"), &status);
    ASSERT_EQ(status, 0) << out;
    for (size_t i = 0; i < std::size(parts); ++i) {
        const fat_partition& p = parts[i];
        SCOPED_TRACE(p.mkfs);
        // The volume is read back from the disk, as area.img now holds only the last partition's.
        // This way fsck.fat judges the same bytes the engine read.
        const std::string area = dir / "check.img";
        ASSERT_TRUE(take_sectors(disk, p.start, p.sectors, area));
        const std::string fsck = command_output("fsck.fat -n -v " + shell_quote(area) + " 2>&1");
        // fsck.fat ends with a "used/total clusters" summary; the two patterns differ only in
        // which side of the slash they capture.
        const uint64_t used = fsck_number(fsck, R"((\d+)/\d+ clusters)");
        const uint64_t total = fsck_number(fsck, R"(\d+/(\d+) clusters)");
        EXPECT_EQ(query_value(out, "DA_FS_KIND", int(i)), p.kind) << out;
        EXPECT_EQ(query_value(out, "DA_FS_MESSAGE_CODE", int(i)), 0u);
        EXPECT_EQ(query_value(out, "DA_FS_BLOCK_COUNT", int(i)), total);
        EXPECT_EQ(query_value(out, "DA_FS_FREE_BLOCKS", int(i)), total - used);
        // With nothing used, the free count would equal the total and the check above would prove
        // little.
        EXPECT_GT(used, 0u);
    }
}

// `da-driver wipe --after format` of a FAT16 and of a FAT32 partition: the wiped partition gets a new
// volume of its kind at the same start and size, which fsck.fat accepts and mtools writes and reads;
// no sector outside the partition changes but the partition table's (whose type byte and boot flag
// the engine's table writer sets).
TEST(FatPartitions, WipedPartitionIsFormattedAgainWithItsKind) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.fat");
    SKIP_UNLESS_TOOL("fsck.fat");
    SKIP_UNLESS_TOOL("mcopy");
    // The second partition starts where the first ends (2048 + 40960 = 43008), so a format that
    // ran one sector too far would change the neighbour. Each turn fills and wipes only one of the
    // two.
    const fat_partition parts[] = {{2048, 40960, "-F 16 -n OLD16", 5}, {43008, 70000, "-F 32 -s 1 -n OLD32", 6}};
    for (const fat_partition& p : parts) {
        SCOPED_TRACE(p.mkfs);
        temp_dir dir;
        const std::string disk = dir / "disk.img", root = dir / "root", area = dir / "area.img";
        ASSERT_TRUE(make_sfdisk_image(disk, 64ull << 20,
                                      "label: dos\nstart=2048,size=40960,type=6\nstart=43008,size=70000,type=c\n"));
        ASSERT_EQ(run_command("mkfs.fat -C " + std::string(p.mkfs) + " " + shell_quote(area) + " " +
                              std::to_string(p.sectors / 2) + " >/dev/null 2>&1"),
                  0);
        ASSERT_TRUE(put_sectors(disk, p.start, area));
        const std::string before = read_file(disk);
        write_file(dir / "alg.ini", "[COMMON]\r\nCP = windows-1252\r\n[Zeros]\r\nwrite = 0x00\r\n");
        ASSERT_TRUE(make_sysroot(root, plain_entry(disk)));
        int status = -1;
        // The sector given lies 100 past the partition's start, for example 2148, so the wipe has
        // to find the partition that contains it and begin at its first sector.
        const std::string out =
            run_da_driver(root,
                          "wipe --disk 1 --at " + std::to_string(p.start + 100) + " --algorithms " +
                              shell_quote(dir / "alg.ini") + " --algorithm 1 --after format",
                          &status);
        ASSERT_EQ(status, 0) << out;
        const std::vector<sfdisk_partition> table = sfdisk_partitions(disk);
        ASSERT_EQ(table.size(), 2u);
        // The table lists the FAT16 partition first and the FAT32 one second, so the kind picks
        // the entry.
        const sfdisk_partition& formatted = table[p.kind == 5 ? 0 : 1];
        EXPECT_EQ(formatted.start, p.start);
        EXPECT_EQ(formatted.size, p.sectors);
        const std::string after = read_file(disk);
        // Equal sizes come first: compare throws when its offset lies past the end of a string, as
        // it could with a shortened image.
        ASSERT_EQ(after.size(), before.size());
        // The comparison starts at byte 512 to leave out the partition table's sector. For the
        // second partition the range also covers the whole first one.
        EXPECT_EQ(after.compare(512, p.start * 512 - 512, before, 512, p.start * 512 - 512), 0)
            << "sectors before the partition changed";
        // A byte offset, one past the partition: (2048 + 40960) * 512 = 22020096 for the first.
        // From there the comparison runs to the end of the disk.
        const uint64_t end = (p.start + p.sectors) * 512;
        EXPECT_EQ(after.compare(end, std::string::npos, before, end, std::string::npos), 0)
            << "sectors after the partition changed";
        ASSERT_TRUE(take_sectors(disk, p.start, p.sectors, area));
        int fsck_status = -1;
        const std::string fsck = command_output("fsck.fat -n -v " + shell_quote(area) + " 2>&1", &fsck_status);
        EXPECT_EQ(fsck_status, 0) << fsck;
        // Kind 5 also stands for FAT12, so the entry width fsck.fat prints is what shows that the
        // new volume is FAT16.
        EXPECT_NE(fsck.find(p.kind == 5 ? "16 bit entries" : "32 bit entries"), std::string::npos) << fsck;
        // A FAT16 root directory lies in a fixed area outside the clusters, so an empty volume
        // uses none; a FAT32 root directory is itself a cluster chain and takes one.
        EXPECT_EQ(fsck_number(fsck, R"((\d+)/\d+ clusters)"), p.kind == 5 ? 0u : 1u) << "a new, empty volume";
        // This comes after fsck.fat has counted the clusters, since the file would add to them. It
        // goes into the extracted copy, not the disk image.
        write_file(dir / "back.txt", "written after the format");
        ASSERT_EQ(run_command("MTOOLS_SKIP_CHECK=1 mcopy -i " + shell_quote(area) + " " + shell_quote(dir / "back.txt") +
                              " ::/"),
                  0);
        EXPECT_EQ(command_output("MTOOLS_SKIP_CHECK=1 mtype -i " + shell_quote(area) + " ::/back.txt"),
                  "written after the format");
    }
}
