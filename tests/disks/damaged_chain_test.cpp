// Damaged and unusual partition tables through the engine as the program drives it (da-driver on
// image files): a damaged chain never loses a partition, a commit writes only the tables it changed,
// a wipe next to a loop works and says so, and the boot marker follows a partition across disks.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "disks/engine/fs_info.h"
#include "disks/entry_ops.h"
#include "disks/mbr_template.h"
#include "disks/table_io.h"
#include "files/byte_order.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/memory_disk.h"
#include "tests/disks/table_fixtures.h"

namespace {

// 32 MiB: two primaries, then an extended partition whose three tables (12288, 18432, 24576) each
// hold one logical partition, 2048 sectors after the table.
const char* chain_layout = "label: dos\n"
                           "start=2048,size=4096,type=83,bootable\n"
                           "start=6144,size=4096,type=83\n"
                           "start=12288,type=5\n"
                           "start=14336,size=4096,type=83\n"
                           "start=20480,size=4096,type=83\n"
                           "start=26624,size=4096,type=83\n";
constexpr uint64_t chain_sectors = 65536;

// Writes entry `index` of the table at `sector` (type, start, count; CHS bytes zero), or clears it
// with type 0; removes the signature with type -1.
bool patch_entry(const std::string& image, uint64_t sector, int index, int type, uint32_t start = 0,
                 uint32_t count = 0) {
    // The start goes in raw, so its base depends on the entry: a link counts from the chain's
    // first table, a logical partition from the table that holds it. Start 6144 in a link thus
    // means 12288 + 6144 = 18432. With a negative type the index, start and count are not used.
    return run_python(R"(
import struct, sys
path, sector, index, kind, start, count = sys.argv[1], *map(int, sys.argv[2:])
with open(path, "r+b") as f:
    if kind < 0:
        f.seek(sector * 512 + 510); f.write(b"\0\0")
    else:
        f.seek(sector * 512 + 446 + 16 * index)
        f.write(struct.pack("<B3sB3sII", 0, b"\0\0\0", kind, b"\0\0\0", start, count) if kind else bytes(16))
)",
                      shell_quote(image) + " " + std::to_string(sector) + " " + std::to_string(index) + " " +
                          std::to_string(type) + " " + std::to_string(start) + " " + std::to_string(count)) ==
           0;
}

// Every sector from 1 on gets bytes of its own number (never zero), table sectors excepted.
bool mark_sectors(const std::string& image, const std::set<uint64_t>& tables) {
    std::string keep;
    for (uint64_t t : tables)
        keep += " " + std::to_string(t);
    // The range starts at 1, which leaves the MBR as it is. The low bit is forced on, so sector
    // 256 is filled with 1 and not 0. Sectors 12 and 13 both get 13: the value does not identify a
    // sector, but it differs from a zeroed one.
    return run_python("import os,sys\n"
                      "keep=set(map(int,sys.argv[2:]))\n"
                      "f=open(sys.argv[1],'r+b')\n"
                      "for s in range(1,os.path.getsize(sys.argv[1])//512):\n"
                      "  if s not in keep: f.seek(s*512); f.write(bytes([s&0xff|1])*512)\n",
                      shell_quote(image) + keep) == 0;
}

std::string sector_of(const std::string& image, uint64_t sector) {
    return read_file(image).substr(sector * 512, 512);
}

// `sfdisk -d` lines that name partitions, without their blanks.
std::set<std::string> sfdisk_dump(const std::string& image) {
    std::istringstream in(command_output("sfdisk -d " + shell_quote(image) + " 2>/dev/null"));
    std::set<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.find(":") == std::string::npos || line.find("start=") == std::string::npos) continue;
        // sfdisk pads its numbers; without the blanks a line reads "...:start=6144,size=4096,...",
        // which callers can search for as fixed text.
        std::erase(line, ' ');
        lines.insert(line);
    }
    return lines;
}

// Runs engine commands through da-driver on the machine under root, the script kept in `file`.
std::string run_script(const std::string& root, const std::string& file, const std::string& script,
                       int* status) {
    write_file(file, "rate 50000000\n" + script);
    return run_da_driver(root, "run " + shell_quote(file), status);
}

// One disk image with the chain layout, its reference copy and the tree the driver sees it
// through. Use it in this order: make(), the patches, keep_copy(), sysroot(), run(). A copy taken
// before the patches would make changed_sectors() report them as the driver's writes. dir is
// declared before the paths because members are initialised in declaration order and the paths are
// built from it.
struct chain_image {
    temp_dir dir;
    std::string image = dir / "disk.img", before = dir / "before.img", root = dir / "root";
    bool make() { return make_sfdisk_image(image, chain_sectors * 512, chain_layout); }
    bool keep_copy() { return run_command("cp " + shell_quote(image) + " " + shell_quote(before)) == 0; }
    bool sysroot(const std::string& extra = "") { return make_sysroot(root, extra + plain_entry(image)); }
    std::string run(const std::string& script, int* status) {
        return run_script(root, dir / "script", script, status);
    }
};

// Deletes the second primary while the middle table of the chain is damaged, then checks the
// result from three sides: the partitions sfdisk reads, the sectors that differ from the copy, and
// the driver's own listing.
TEST(DamagedChainDriver, CommittingAnUnrelatedChangeWritesOnlyTheMbr) {
    SKIP_UNLESS_TOOL("sfdisk");
    struct row {
        const char* name;
        int type; // what becomes of the middle table's signature or link
        // Counted from 12288: start 6144 gives 18432, the middle table itself, and start 0 gives
        // 12288.
        uint32_t start, count;
    } rows[] = {
        {"middle table without signature", -1, 0, 0},
        {"middle table links to itself", 0x05, 6144, 2048},
        {"middle table links back to the first", 0x05, 0, 2048},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        chain_image c;
        ASSERT_TRUE(c.make());
        // Entry 1 is the slot that links to the next table. The two loop rows overwrite the link
        // to 24576; the signature row leaves both entries in place.
        ASSERT_TRUE(patch_entry(c.image, 18432, 1, r.type, r.start, r.count));
        ASSERT_TRUE(c.keep_copy());
        ASSERT_TRUE(c.sysroot());
        // Taken after the damage, so partitions that sfdisk can no longer reach are missing from
        // both dumps and do not count as lost.
        const std::set<std::string> dump_before = sfdisk_dump(c.image);
        int status = -1;
        const std::string out = c.run("execute DA_DISK_NUMBER 1\n"
                                      "execute DA_SELECT_AT_SECTOR 6144\n"
                                      "execute DA_DELETE_PARTITION 0\n"
                                      "commit\n",
                                      &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("{\"commit\":true,\"error\":0}"), std::string::npos) << out;
        // sfdisk sees the same partitions but the primary deleted; only the MBR was written.
        std::set<std::string> gone, came;
        const std::set<std::string> dump_after = sfdisk_dump(c.image);
        // The difference is taken both ways: a partition that moved or changed size would show up
        // as one line gone and another come. Logical partitions are numbered from 5, so deleting a
        // primary does not rename them.
        for (const std::string& l : dump_before)
            if (!dump_after.count(l)) gone.insert(l);
        for (const std::string& l : dump_after)
            if (!dump_before.count(l)) came.insert(l);
        ASSERT_EQ(gone.size(), 1u);
        EXPECT_NE(gone.begin()->find(":start=6144,"), std::string::npos) << *gone.begin();
        EXPECT_TRUE(came.empty());
        // Sector 0 holds the deleted entry. The change does not concern the chain's tables, so a
        // rewrite or repair of one would appear here as a further sector.
        EXPECT_EQ(changed_sectors(c.before, c.image), (std::set<uint64_t>{0}));
        // The damaged table is flagged, and the engine lists the partitions it still knows.
        const std::string listing = run_da_driver(c.root, "list");
        EXPECT_NE(listing.find("\"first\":14336"), std::string::npos) << listing;
        EXPECT_EQ(listing.find("\"first\":6144,"), std::string::npos) << listing;
    }
}

TEST(DamagedChainDriver, TablesThatOnlyLinkToEachOtherAreFlaggedAndTheListingEnds) {
    chain_image c;
    ASSERT_TRUE(c.make());
    // The second and third tables lose their partitions; each links only to the other.
    ASSERT_TRUE(patch_entry(c.image, 18432, 0, 0));
    ASSERT_TRUE(patch_entry(c.image, 24576, 0, 0));
    // The table at 18432 still has its link to 24576, and this one leads back to 12288 + 6144 =
    // 18432. The walk from 12288 thus enters a circle that holds no partition.
    ASSERT_TRUE(patch_entry(c.image, 24576, 1, 0x05, 6144, 2048));
    ASSERT_TRUE(c.keep_copy());
    ASSERT_TRUE(c.sysroot());
    int status = -1;
    // timeout stops the driver after 60 seconds and returns a nonzero status, so an endless walk
    // fails the test instead of hanging it.
    const std::string listing = command_output("WIPER_SYSROOT=" + shell_quote(c.root) + " timeout 60 " +
                                                   shell_quote(da_driver_path()) + " list",
                                               &status);
    ASSERT_EQ(status, 0) << "the listing did not end: " << listing;
    std::vector<uint64_t> partitions;
    std::istringstream in(listing);
    bool flagged = false;
    for (std::string line; std::getline(in, line);) {
        // The key "first": is eight characters long with its quotes and colon, so adding 8 lands
        // on the first digit, and stoull stops at the character after the number.
        if (line.find("\"kind\":\"primary\"") != std::string::npos ||
            line.find("\"kind\":\"logical\"") != std::string::npos)
            partitions.push_back(std::stoull(line.substr(line.find("\"first\":") + 8)));
        if (line.find("\"kind\":\"extended\"") != std::string::npos) {
            const uint32_t flags = uint32_t(std::stoul(line.substr(line.find("\"flags\":") + 8)));
            flagged |= (flags & HOLDER_CHAIN_DAMAGED) != 0;
        }
    }
    // The vector compares order as well, and a partition listed twice by a second pass would fail
    // here. 20480 and 26624 are absent because their entries were cleared.
    EXPECT_EQ(partitions, (std::vector<uint64_t>{2048, 6144, 14336}));
    EXPECT_TRUE(flagged) << listing;
    EXPECT_EQ(changed_sectors(c.before, c.image), std::set<uint64_t>{}) << "a listing writes nothing";
}

// Wipes the last logical partition and deletes its entry while the table that holds it, at 24576,
// links back into the chain. The image is then compared with the copy sector by sector.
TEST(DamagedChainDriver, WipeWithDeleteAfterNextToALoopSucceedsAndTouchesNothingElse) {
    SKIP_UNLESS_TOOL("sfdisk");
    struct row {
        const char* name;
        uint32_t link_start; // the last table's link, from the chain's first table
    } rows[] = {{"last table links to itself", 12288}, {"last table links back to the first", 0}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        chain_image c;
        ASSERT_TRUE(c.make());
        // Start 12288 gives 12288 + 12288 = 24576, the same table; start 0 gives 12288, the first
        // one.
        ASSERT_TRUE(patch_entry(c.image, 24576, 1, 0x05, r.link_start, 2048));
        // On an image of zeros a stray zero write would leave no trace, and the wiped range would
        // look right without a wipe. The tables are left out because the marks would destroy them.
        ASSERT_TRUE(mark_sectors(c.image, {12288, 18432, 24576}));
        ASSERT_TRUE(c.keep_copy());
        ASSERT_TRUE(c.sysroot());
        write_file(c.dir / "alg.ini", "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n");
        int status = -1;
        const std::string out =
            run_da_driver(c.root,
                          "wipe --disk 1 --at 26624 --algorithm 1 --after delete --algorithms " +
                              shell_quote(c.dir / "alg.ini"),
                          &status);
        EXPECT_EQ(status, 0) << out;
        // Read once here, since sector_of() loads the whole image on each call and the loop visits
        // 65536 sectors.
        const std::string before = read_file(c.before), after = read_file(c.image);
        ASSERT_EQ(before.size(), after.size());
        // The partition is zeroed (no wider: the chain around it is damaged), its entry is gone, the
        // looping link stays, and no other byte changed.
        for (uint64_t s = 0; s < chain_sectors; ++s) {
            const std::string got = after.substr(s * 512, 512), was = before.substr(s * 512, 512);
            if (s >= 26624 && s < 26624 + 4096) {
                ASSERT_EQ(got, std::string(512, '\0')) << "sector " << s;
            } else if (s != 24576) {
                ASSERT_EQ(got, was) << "sector " << s << " changed";
            }
        }
        const std::string table = sector_of(c.image, 24576), old_table = sector_of(c.before, 24576);
        EXPECT_EQ(table.substr(446, 16), std::string(16, '\0')) << "the entry is gone";
        // 462 = 446 + 16 is where entry 1 starts, and 48 bytes cover entries 1 to 3.
        EXPECT_EQ(table.substr(462, 48), old_table.substr(462, 48)) << "the link is kept";
    }
}

// The boot marker and the partition it names are on different disks, so a change to disk 2 has to
// reach the MBR of disk 1 as well. Both images are compared with copies taken after the marker was
// planted.
TEST(DamagedChainDriver, RemovingTheBootPartitionClearsTheMarkerOnTheDiskThatCarriesIt) {
    SKIP_UNLESS_TOOL("sfdisk");
    temp_dir dir;
    const std::string first = dir / "first.img", second = dir / "second.img", root = dir / "root";
    ASSERT_TRUE(make_sfdisk_image(first, 16 << 20, "label: dos\nstart=2048,size=4096,type=7,bootable\n"));
    ASSERT_TRUE(make_sfdisk_image(
        second, 16 << 20, "label: dos\nstart=2048,size=4096,type=83\nstart=6144,size=4096,type=83\n"));
    // The first BIOS drive's boot manager boots the partition at 6144 of drive 0x81.
    ASSERT_EQ(run_python(R"(
import struct, sys
with open(sys.argv[1], "r+b") as f:
    f.seek(426)
    area = bytearray(struct.pack("<I4sB2sBH", 6144, bytes(4), 0x81, bytes(2), 0, 14))
    area[11] = (-sum(area)) & 0xFF
    f.write(area)
)",
                         shell_quote(first)),
              0);
    const std::string first_before = dir / "first-before.img", second_before = dir / "second-before.img";
    ASSERT_EQ(run_command("cp " + shell_quote(first) + " " + shell_quote(first_before) + " && cp " +
                          shell_quote(second) + " " + shell_quote(second_before)),
              0);
    // The order matters: the first image becomes BIOS drive 0x80 and the second 0x81, the drive
    // that the marker names.
    ASSERT_TRUE(make_sysroot(root, "--bios " + plain_entry(first) + " " + plain_entry(second)));
    int status = -1;
    const std::string out = run_script(root, dir / "script",
                                       "execute DA_DISK_NUMBER 2\n"
                                       "execute DA_SELECT_AT_SECTOR 6144\n"
                                       "execute DA_DELETE_PARTITION 0\n"
                                       "commit\n",
                                       &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("{\"commit\":true,\"error\":0}"), std::string::npos) << out;
    EXPECT_EQ(changed_sectors(second_before, second), (std::set<uint64_t>{0}));
    EXPECT_EQ(changed_sectors(first_before, first), (std::set<uint64_t>{0}))
        << "the marker's own disk is written";
    const std::string mbr = sector_of(first, 0), old_mbr = sector_of(first_before, 0);
    EXPECT_EQ(get_le32(reinterpret_cast<const uint8_t*>(mbr.data()) + 426), 0u) << "no boot partition named";
    EXPECT_EQ(uint8_t(mbr[434]), 0) << "no drive named";
    EXPECT_EQ(get_le16(reinterpret_cast<const uint8_t*>(mbr.data()) + 438), 14);
    // The 14 marker bytes at 426 to 439 add up to 0 modulo 256. As planted, 0x18 + 0x81 + 14 =
    // 167, so the checksum byte at 437 is 89. Once sector and drive are cleared that value no
    // longer fits: 14 alone needs 242.
    uint8_t sum = 0;
    for (int i = 426; i < 440; ++i)
        sum = uint8_t(sum + uint8_t(mbr[i]));
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(0, std::memcmp(mbr.data(), mbr_template(), 426)) << "the standard boot code goes in";
    EXPECT_EQ(mbr.substr(440), old_mbr.substr(440)) << "signature and entries as they were";
}

TEST(TypeConversion, Fat12FileSystemsGetType01) {
    // The arguments are the current type, the size in sectors, whether the LBA form is wanted and
    // whether the file system is FAT12. Type 0x04 is for FAT16 below 65536 sectors, so 1000 gives
    // 0x04 and 70000 gives 0x06.
    EXPECT_EQ(typeForRole(0x06, 1000, false, true), 0x01);
    EXPECT_EQ(typeForRole(0x06, 1000, false, false), 0x04);
    EXPECT_EQ(typeForRole(0x06, 70000, false, false), 0x06);
    EXPECT_EQ(typeForRole(0x04, 1000, true, true), 0x0E) << "the LBA form has no FAT12 type";
    EXPECT_EQ(typeForRole(0x0B, 1000, false, true), 0x0B) << "FAT12 is only ever a FAT16-family type";

    auto computer = std::make_unique<da_computer>();
    auto* disk = new memory_disk(200000);
    computer->appendDisk(disk);
    uint8_t* s = disk->sector(0);
    auto put = [&](int i, uint8_t type, uint32_t start, uint32_t count) {
        s[446 + 16 * i + 4] = type;
        put_le32(s + 446 + 16 * i + 8, start);
        put_le32(s + 446 + 16 * i + 12, count);
    };
    put(0, 0x0E, 63, 8000);      // FAT12, as its record says
    put(1, 0x0E, 10080, 8000);   // FAT16 of the same size
    put(2, 0x06, 20160, 100000); // FAT16 without a record
    s[510] = 0x55, s[511] = 0xAA;
    // Has to follow the writes to sector 0, signature included, because the holders walked below
    // come from what it reads there.
    readTables(disk);
    for (holder* h = disk->holders.head; h; h = h->next) {
        if (!h->isPartition()) continue;
        auto record = std::make_shared<fs_info>();
        record->info.kind = 5;
        record->info.fs_flags = h->first_sector == 63 ? 1 : 0;
        // The partition at 20160 gets no record, so holds_fat12 also has to answer for a holder
        // without one.
        if (h->first_sector != 20160) attach_fs_info(h, record);
    }
    convertTypes(computer.get(), false, disk, true, holds_fat12);
    const table_holder* root = disk->rootTable();
    // The first two have the same type and size before the call, so the record alone makes the
    // difference between 0x01 and 0x04. The third has 100000 sectors and keeps 0x06.
    EXPECT_EQ(root->slots[0].entry.type(), 0x01);
    EXPECT_EQ(root->slots[1].entry.type(), 0x04);
    EXPECT_EQ(root->slots[2].entry.type(), 0x06);
}

} // namespace
