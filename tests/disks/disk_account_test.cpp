// The account of what a disk holds: the items a range touches and the free space no item holds,
// the extent libblkid reports (never its usable size), and, over layouts made by the real tools, an
// account that agrees with libblkid's full probe (`wipefs -n`) and with the size each volume was
// made with, no sector of any extent listed as free, a wipe of each partition and free region beside
// the volume that writes nothing outside its area and leaves the volume passing its own checker with
// every file copied into it intact, and a wipe of the whole disk that names every volume and
// partition it destroys with the volume's own size.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "disks/disk_account.h"
#include "disks/engine/claim_names.h"
#include "files/catalogue.h"
#include "files/formatting.h"
#include "disks/foreign_signature.h"
#include "disks/disk.h"
#include "disks/layout.h"
#include "disks/table_io.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/sector_disk.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

namespace {

account_item item(account_item::kind what, uint64_t first, uint64_t count, const char* type = "") {
    account_item i;
    i.what = what;
    i.first = first;
    i.count = count;
    i.type = type;
    return i;
}

using K = account_item::kind;

disk_account sample_account() {
    disk_account a;
    a.sectors = 1000;
    a.items = {item(K::table, 0, 1, "dos"), item(K::partition, 100, 200), item(K::partition, 600, 100),
               item(K::volume, 0, 150, "ext4"), item(K::volume, 100, 50, "swap")};
    return a;
}

} // namespace

TEST(disk_account, a_range_names_every_item_it_touches_as_destroyed_or_damaged) {
    const disk_account a = sample_account();
    struct range_case {
        const char* name;
        uint64_t first, count;
        std::vector<std::pair<size_t, bool>> expected; // item index, destroyed
    } cases[] = {
        {"the whole disk destroys everything", 0, 1000, {{0, true}, {1, true}, {2, true}, {3, true}, {4, true}}},
        {"partition 1's range destroys the volume in it and damages the one it overlaps", 100, 200,
         {{1, true}, {3, false}, {4, true}}},
        {"the free space between the partitions touches nothing", 300, 300, {}},
        {"the first sector: the table and the volume's start", 0, 1, {{0, true}, {3, false}}},
        {"the last sector of partition 2", 699, 1, {{2, false}}},
        {"past the disk's end", 1000, 10, {}},
        {"an empty range", 100, 0, {}},
        {"a range that would wrap", 5, UINT64_MAX, {}},
    };
    for (const range_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<account_touch> got = touchedBy(a, c.first, c.count);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].item, a.items[c.expected[i].first]);
            EXPECT_EQ(got[i].destroyed, c.expected[i].second);
        }
    }
}

TEST(disk_account, free_space_is_what_no_extent_holds) {
    disk_account a = sample_account();
    using spans = std::vector<std::pair<uint64_t, uint64_t>>;
    EXPECT_EQ(accountFreeSpace(a), (spans{{300, 300}, {700, 300}}));
    // A volume whose size is not known runs to the disk's end: nothing after it is free.
    a.items.push_back(item(K::volume, 0, 1000, "crypto_LUKS"));
    a.items.back().size_known = false;
    EXPECT_EQ(accountFreeSpace(a), spans{});
    // An item that a damaged table says reaches past the disk frees nothing and holds no more.
    disk_account past;
    past.sectors = 100;
    past.items = {item(K::partition, 90, 50), item(K::partition, 200, 10)};
    EXPECT_EQ(accountFreeSpace(past), (spans{{0, 90}}));
    EXPECT_EQ(accountFreeSpace(disk_account{}), spans{});
}

// The volumes a range touches that its words do not name are added to them, each with its own kind,
// label and size ("at most" where its kind records none), as destroyed when wholly inside the range
// and damaged when the range holds a part of it; those the words name, and those outside, are not.
TEST(disk_account, a_ranges_words_add_every_volume_they_do_not_name) {
    ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
    init_number_formats();
    disk_account a;
    a.sectors = 262144;
    a.items = {item(K::table, 0, 1, "dos"), item(K::partition, 2048, 200000), item(K::volume, 0, 65536, "ext4"),
               item(K::volume, 2048, 32768, "swap"), item(K::volume, 2048, 98304, "btrfs"),
               item(K::volume, 2048, 200000, "crypto_LUKS")};
    a.items[2].label = "E4";
    a.items[3].label = "SW";
    a.items[4].label = "BT";
    a.items[5].size_known = false;
    for (size_t i = 3; i < 6; ++i)
        a.items[i].within = 1;
    const auto words = [&](uint64_t first, uint64_t count, const std::vector<size_t>& named) {
        std::string out;
        icu::UnicodeString(withVolumesNotNamed(FXWString(u"W"), a, first, count, named)).toUTF8String(out);
        return out;
    };
    struct words_case {
        const char* name;
        uint64_t first, count;
        std::vector<size_t> named;
        std::vector<std::string> destroyed, damaged; // each volume's label (or kind) and size
    } cases[] = {
        {"the partition: the volume at the disk's start is damaged, those in it destroyed", 2048, 200000, {3},
         {"“BT” (48 MB)", "LUKS encrypted volume (size unknown, at most 97.66 MB)"}, {"“E4” (32 MB)"}},
        {"the whole disk, every volume named by the words", 0, 262144, {2, 3, 4, 5}, {}, {}},
        {"the whole disk, the words naming none", 0, 262144, {},
         {"“E4” (32 MB)", "“SW” (16 MB)", "“BT” (48 MB)", "LUKS encrypted volume (size unknown"}, {}},
        {"a range after every volume", 210000, 1000, {}, {}, {}},
        {"a range inside the swap: each volume there is damaged", 4096, 10, {},
         {}, {"“E4” (32 MB)", "“SW” (16 MB)", "“BT” (48 MB)"}},
    };
    for (const words_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = words(c.first, c.count, c.named);
        if (c.destroyed.empty() && c.damaged.empty()) {
            EXPECT_EQ(out, "W");
            continue;
        }
        const size_t destroys = out.find("destroys"), damages = out.find("damages");
        for (const std::string& d : c.destroyed) {
            const size_t at = out.find(d);
            EXPECT_NE(at, std::string::npos) << d << "\n" << out;
            EXPECT_TRUE(destroys < at && (damages == std::string::npos || at < damages)) << d << "\n" << out;
        }
        for (const std::string& d : c.damaged) {
            const size_t at = out.find(d);
            EXPECT_NE(at, std::string::npos) << d << "\n" << out;
            EXPECT_TRUE(damages < at && at != std::string::npos) << d << "\n" << out;
        }
        for (size_t n : c.named)
            EXPECT_EQ(out.find("“" + a.items[n].label + "”"), std::string::npos) << out;
    }
}

// The extent libblkid reports, as the probe takes it: the last block times the block size. FSSIZE
// (libblkid 2.39 and later) is the usable size, which for an XFS leaves out its internal log; a
// volume claimed by it would leave sectors of its own listed as free.
TEST(disk_account, the_extent_is_the_last_block_times_the_block_size_never_the_usable_size) {
    using values = std::vector<probed_value>;
    struct extent_case {
        const char* name;
        values given;
        uint64_t expected;
    } cases[] = {
        {"an XFS as libblkid 2.39 reports it: the log is inside the extent",
         {{"TYPE", "xfs"}, {"FSSIZE", "62914560"}, {"FSLASTBLOCK", "16384"}, {"FSBLOCKSIZE", "4096"}}, 67108864},
        {"the usable size alone is no extent", {{"TYPE", "xfs"}, {"FSSIZE", "62914560"}}, 0},
        {"a last block without a block size", {{"FSLASTBLOCK", "16384"}}, 0},
        {"values ended by a NUL", {{"FSLASTBLOCK", std::string("10\0", 3)}, {"FSBLOCKSIZE", std::string("512\0", 4)}},
         5120},
        {"a number of odd bytes", {{"FSLASTBLOCK", "12a"}, {"FSBLOCKSIZE", "512"}}, 0},
        {"an empty number", {{"FSLASTBLOCK", ""}, {"FSBLOCKSIZE", "512"}}, 0},
        {"a product past 64 bits", {{"FSLASTBLOCK", "18446744073709551615"}, {"FSBLOCKSIZE", "4096"}}, 0},
        {"a number past 64 bits", {{"FSLASTBLOCK", "99999999999999999999999"}, {"FSBLOCKSIZE", "1"}}, 0},
        {"a block size of 0", {{"FSLASTBLOCK", "100"}, {"FSBLOCKSIZE", "0"}}, 0},
        {"nothing", {}, 0},
    };
    for (const extent_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reported_extent(c.given), c.expected);
    }
}

// The layout's free space is what no item of the account holds: a volume the account finds at the
// disk's start holds its sectors beside the partitions whatever else the disk's claim noted, at the
// start, between the partitions and up to the disk's end.
TEST(disk_account, the_layouts_free_space_is_what_no_item_holds) {
    SKIP_UNLESS_TOOL("sfdisk");
    struct volume_case {
        const char* name;
        uint64_t first, count;
    } cases[] = {
        {"before the first partition", 0, 3000},
        {"into the gap between the partitions", 0, 9000},
        {"past the last partition", 0, 30000},
        {"to the disk's end", 0, 65536},
    };
    for (const volume_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string image = dir / "disk.img";
        ASSERT_TRUE(make_sfdisk_image(image, 32 << 20,
                                      "label: dos\nstart=4096,size=2048,type=83\nstart=12288,size=8192,type=83\n"));
        opened_disk d(image);
        ASSERT_NE(d.disk, nullptr);
        ASSERT_TRUE(readTables(d.computer.get()));
        disk_account account = d.disk->account();
        account.items.push_back(item(K::volume, c.first, c.count, "ext4"));
        d.disk->setAccount(account);
        rebuildDiskLayout(d.disk, 0);
        const auto free = free_areas(d.disk);
        if (c.first + c.count < 65536) {
            EXPECT_FALSE(free.empty()) << "free space after the volume";
        }
        for (const auto& [first, count] : free)
            for (const account_item& i : account.items)
                EXPECT_TRUE(first + count <= i.first || i.end() <= first)
                    << "free " << first << "+" << count << " holds sectors of " << i.first << "+" << i.count;
    }
}

namespace {

struct account_kind {
    const char* name;
    const char* tool;
    const char* make;   // over @IMAGE@, a file of the volume's own size; @RAID@ the member writer;
                        // @DIR@ the files to copy in where the kind takes them
    uint64_t bytes;     // that size: the volume's extent as its header gives it; 0 for a kind that
                        // records none (it runs to the disk's end)
    const char* type;   // what libblkid's full probe names at the disk's start
    const char* label;
    const char* size;   // the volume's size as the words give it
    bool header_in_gpt; // its header lies where a GUID table's header and entries go
    const char* check;  // the kind's own checker, read-only, over @IMAGE@ (the volume's extent); "" none
    const char* files;  // copies the files in the volume @IMAGE@ into the folder @OUT@; "" for a kind
                        // whose files no tool reads without mounting it
};

const char* const account_xfs = "TEST_DEV=1 TEST_DIR=1 QA_CHECK_FS=1 mkfs.xfs -q -f -L XF @IMAGE@";

const account_kind account_kinds[] = {
    {"ext4", "mkfs.ext4", "mkfs.ext4 -q -F -L E4 -d @DIR@ @IMAGE@", 32 << 20, "ext4", "E4", "32 MB", true,
     "e2fsck -fn @IMAGE@", "debugfs -R 'rdump / @OUT@' @IMAGE@"},
    {"btrfs", "mkfs.btrfs", "mkfs.btrfs -q -f -M -L BT --rootdir @DIR@ @IMAGE@", 48 << 20, "btrfs", "BT", "48 MB",
     false, "btrfs check --readonly @IMAGE@", "btrfs restore @IMAGE@ @OUT@"},
    {"XFS", "mkfs.xfs", account_xfs, 48 << 20, "xfs", "XF", "48 MB", true, "xfs_repair -n -f @IMAGE@", ""},
    {"NTFS", "mkfs.ntfs",
     "mkfs.ntfs -q -F -Q -L NT @IMAGE@ && for f in @DIR@/*; do ntfscp -f @IMAGE@ \"$f\" \"/${f##*/}\" || exit 1; done",
     24 << 20, "ntfs", "NT", "24 MB", true, "ntfsfix -n @IMAGE@",
     "for f in @DIR@/*; do ntfscat @IMAGE@ \"/${f##*/}\" > @OUT@/\"${f##*/}\" || exit 1; done"},
    {"FAT32", "mkfs.fat", "mkfs.fat -F 32 -n F32 @IMAGE@ && mcopy -i @IMAGE@ @DIR@/* ::/", 40 << 20, "vfat", "F32",
     "40 MB", true, "fsck.fat -n @IMAGE@", "mcopy -n -s -i @IMAGE@ '::/*' @OUT@/"},
    {"exFAT", "mkfs.exfat", "mkfs.exfat -L EXF @IMAGE@", 32 << 20, "exfat", "EXF", "32 MB", true,
     "fsck.exfat -n @IMAGE@", ""},
    {"swap", "mkswap", "mkswap -L SW @IMAGE@", 16 << 20, "swap", "SW", "16 MB", true, "", ""},
    {"ReiserFS", "mkfs.reiserfs", "mkfs.reiserfs -q -f -l RF @IMAGE@", 40 << 20, "reiserfs", "RF", "40 MB", false,
     "reiserfsck --check --yes --quiet @IMAGE@", ""},
    {"md 1.2 member", "python3", "@RAID@ @IMAGE@ md1.2", 24 << 20, "linux_raid_member", "testhost:0", "24 MB", true,
     "mdadm --examine @IMAGE@", ""},
    {"LUKS2", "cryptsetup",
     "head -c 32 /dev/urandom > @IMAGE@.key && cryptsetup luksFormat --batch-mode --pbkdf pbkdf2 "
     "--pbkdf-force-iterations 1000 --key-file @IMAGE@.key --type luks2 --label LK @IMAGE@",
     0, "crypto_LUKS", "LK", "size unknown, at most 64 MB", true, "cryptsetup isLuks @IMAGE@", ""},
};

struct account_layout {
    const char* name;
    const char* table; // sfdisk's script; @END@ the first 1 MiB boundary after the volume
    std::vector<uint32_t> partitions;
};

const account_layout account_layouts[] = {
    {"no table", "", {}},
    {"an MBR partition after the volume", "label: dos\nstart=@END@,size=16384,type=83\n", {1}},
    {"an MBR partition inside the volume and one after it",
     "label: dos\nstart=2048,size=4096,type=83\nstart=@END@,size=16384,type=83\n", {1, 2}},
    {"a GUID partition after the volume", "label: gpt\nstart=@END@,size=16384\n", {1}},
    {"an MBR partition from sector 1 inside the volume", "label: dos\nstart=1,size=2047,type=83\n", {1}},
    {"an MBR partition from sector 2048 ending inside the volume", "label: dos\nstart=2048,size=2048,type=83\n", {1}},
    {"an MBR partition from sector 2048 holding the rest of the volume",
     "label: dos\nstart=2048,size=@END@,type=83\n", {1}},
};

std::string account_command(std::string command, const std::string& image, const std::string& files = "",
                            const std::string& out = "") {
    const std::string raid =
        python_command() + " " + shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/disks/raid_member.py");
    for (const auto& [word, text] : {std::pair<std::string, std::string>{"@IMAGE@", shell_quote(image)},
                                     {"@RAID@", raid},
                                     {"@DIR@", shell_quote(files)},
                                     {"@OUT@", shell_quote(out)}})
        for (size_t at; (at = command.find(word)) != std::string::npos;)
            command.replace(at, word.size(), text);
    return command;
}

uint64_t account_number(const std::string& line, const std::string& field) {
    const size_t at = line.find("\"" + field + "\":");
    return at == std::string::npos ? UINT64_MAX : std::stoull(line.substr(at + field.size() + 3));
}

// The kind's own checker over the volume's extent, copied out of the disk image: its exit status.
// The copy's first sector is the one the volume was made with (dir/first.img): the table written
// there since is no fault of a wipe, and a kind whose checksum or backup covers that sector would
// take it for one.
int account_check(const account_kind& k, const temp_dir& dir, const std::string& image) {
    const std::string volume = dir / "volume.img";
    if (run_command("head -c " + std::to_string(k.bytes) + " " + shell_quote(image) + " > " + shell_quote(volume) +
                    " && dd if=" + shell_quote(dir / "first.img") + " of=" + shell_quote(volume) +
                    " conv=notrunc status=none") != 0)
        return -1;
    return run_command(account_command(k.check, volume) + " >/dev/null 2>&1");
}

// The first sector and count of the area a wipe's run wrote, from the driver's result line.
std::pair<uint64_t, uint64_t> account_wiped_area(const std::string& wipe) {
    const size_t at = wipe.find("\"areas\":[{");
    if (at == std::string::npos) return {0, 0};
    const std::string area = wipe.substr(at, wipe.find('}', at) - at);
    return {account_number(area, "first"), account_number(area, "count")};
}

// Each partition and free region the listing shows past the volume's extent is wiped in turn, beside
// the live volume: the wipe writes no byte outside its own area, and the volume passes its kind's
// checker as it did before and gives back every file copied into it with the same checksum. A
// checker that already refuses the volume before any wipe, or a kind no tool reads files from, is
// skipped with the reason.
void expect_wipes_beside_leave_it(const account_kind& k, const std::string& listing, const temp_dir& dir,
                                  const std::string& image, const std::string& root) {
    if (!k.bytes) {
        std::printf("%s: no wipe beside it, its extent runs to the disk's end\n", k.name);
        return;
    }
    const uint64_t end = k.bytes / 512;
    std::vector<uint64_t> beside;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
        for (const char* kind : {"primary", "logical", "free"})
            if (line.rfind(std::string("{\"disk\":1,\"kind\":\"") + kind + "\"", 0) == 0 &&
                account_number(line, "first") >= end)
                beside.push_back(account_number(line, "first"));
    const std::string checker = *k.check ? std::string(k.check).substr(0, std::string(k.check).find(' ')) : "";
    bool check = !checker.empty() && have_tool(checker);
    if (checker.empty())
        std::printf("%s: the kind has no checker\n", k.name);
    else if (!check)
        std::printf("%s: %s is not on the PATH\n", k.name, checker.c_str());
    else if (account_check(k, dir, image) != 0) {
        std::printf("%s: %s refuses the volume before any wipe: not run\n", k.name, checker.c_str());
        check = false;
    }
    const bool files = *k.files;
    if (!files) std::printf("%s: no tool reads its files without mounting it: checksums not compared\n", k.name);
    if (files) {
        ASSERT_EQ(run_command("cd " + shell_quote(dir / "files") + " && sha256sum * > " + shell_quote(dir / "sums")), 0);
    }
    write_file(dir / "alg.ini", "[COMMON]\r\nCP = windows-1252\r\n[Ones]\r\nwrite = 0xFF\r\n");
    const std::string copy = dir / "before.img";
    for (const uint64_t at : beside) {
        SCOPED_TRACE("the wipe at sector " + std::to_string(at));
        ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(copy)), 0);
        int status = -1;
        const std::string wipe = run_da_driver(
            root, "wipe --disk 1 --at " + std::to_string(at) + " --algorithm 1 --algorithms " +
                      shell_quote(dir / "alg.ini") + " </dev/null",
            &status);
        EXPECT_EQ(status, 0) << wipe;
        const auto [first, count] = account_wiped_area(wipe);
        ASSERT_NE(count, 0u) << wipe;
        EXPECT_GE(first, end) << "the wipe beside the volume reached into it";
        const uint64_t bytes = std::filesystem::file_size(image);
        EXPECT_EQ(run_command("cmp -s -n " + std::to_string(first * 512) + " " + shell_quote(image) + " " +
                              shell_quote(copy)),
                  0)
            << "a byte before the wiped area changed";
        const uint64_t past = (first + count) * 512;
        if (past < bytes) {
            EXPECT_EQ(run_command("cmp -s -i " + std::to_string(past) + " " + shell_quote(image) + " " +
                                  shell_quote(copy)),
                      0)
                << "a byte after the wiped area changed";
        }
        if (check) {
            EXPECT_EQ(account_check(k, dir, image), 0) << k.check;
        }
        if (files) {
            const std::string out = dir / "out";
            std::filesystem::remove_all(out);
            std::filesystem::create_directories(out);
            EXPECT_EQ(run_command("{ " + account_command(k.files, image, dir / "files", out) + "; } >/dev/null 2>&1"), 0)
                << k.files;
            EXPECT_EQ(run_command("cd " + shell_quote(out) + " && sha256sum --quiet -c " + shell_quote(dir / "sums")), 0)
                << "a file of the volume reads back otherwise";
        }
    }
}

} // namespace

TEST(disk_account, agrees_with_libblkids_full_probe_and_each_volumes_own_size) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("wipefs");
    for (const account_kind& k : account_kinds) {
        if (!have_tool(k.tool)) {
            std::printf("skipped %s: %s is not on the PATH\n", k.name, k.tool);
            continue;
        }
        for (const account_layout& l : account_layouts) {
            if (k.header_in_gpt && std::string(l.table).find("gpt") != std::string::npos) continue;
            SCOPED_TRACE(std::string(k.name) + ", " + l.name);
            temp_dir dir;
            const std::string image = dir / "disk.img", root = dir / "root";
            const uint64_t volume_bytes = k.bytes ? k.bytes : 16 << 20;
            std::filesystem::create_directories(dir / "files");
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ(run_command("head -c " + std::to_string(9000 * (i + 1)) + " /dev/urandom > " +
                                      shell_quote(dir / ("files/f" + std::to_string(i)))),
                          0);
            ASSERT_EQ(run_command("truncate -s " + std::to_string(volume_bytes) + " " + shell_quote(image) + " && { " +
                                  account_command(k.make, image, dir / "files") +
                                  "; } >/dev/null 2>&1 && head -c 512 " + shell_quote(image) + " > " +
                                  shell_quote(dir / "first.img") + " && truncate -s 64M " +
                                  shell_quote(image)),
                      0)
                << k.make;
            std::string table = l.table;
            const uint64_t end = (volume_bytes / 512 + 2047) / 2048 * 2048 + 2048;
            if (const size_t at = table.find("@END@"); at != std::string::npos)
                table.replace(at, 5, std::to_string(end));
            if (!table.empty()) {
                ASSERT_EQ(run_command("printf '" + table + "' | sfdisk -q --wipe never " + shell_quote(image) +
                                      " >/dev/null 2>&1"),
                          0);
            }
            // The oracle: every volume signature libblkid's full probe finds on the disk.
            std::istringstream probed(
                command_output("wipefs -n --noheadings -O TYPE " + shell_quote(image) + " 2>/dev/null"));
            std::vector<std::string> found;
            for (std::string t; probed >> t;)
                if (t != "dos" && t != "gpt" && t != "PMBR") found.push_back(t);
            ASSERT_NE(std::find(found.begin(), found.end(), k.type), found.end());

            ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
            const std::string listing = run_da_driver(root, "list");
            std::istringstream lines(listing);
            bool volume_seen = false;
            std::vector<uint32_t> partitions;
            for (std::string line; std::getline(lines, line);) {
                SCOPED_TRACE(line);
                if (line.rfind("{\"disk\":1,\"kind\":\"free\"", 0) == 0) {
                    EXPECT_GE(account_number(line, "first"), volume_bytes / 512) << "free space inside the volume";
                }
                if (line.rfind("{\"disk\":1,\"account\":\"partition\"", 0) == 0)
                    partitions.push_back(uint32_t(account_number(line, "number")));
                if (line.rfind("{\"disk\":1,\"account\":\"volume\"", 0) != 0 ||
                    line.find("\"within\":-1") == std::string::npos)
                    continue;
                const std::string type = line.substr(line.find("\"type\":\"") + 8);
                EXPECT_NE(std::find(found.begin(), found.end(), type.substr(0, type.find('"'))), found.end());
                if (type.rfind(std::string(k.type) + "\"", 0) != 0) continue;
                volume_seen = true;
                EXPECT_EQ(account_number(line, "first"), 0u);
                EXPECT_EQ(account_number(line, "count") * 512, k.bytes ? k.bytes : uint64_t(64) << 20);
                EXPECT_NE(line.find(k.bytes ? "\"size_known\":true" : "\"size_known\":false"), std::string::npos);
            }
            EXPECT_TRUE(volume_seen) << listing;
            EXPECT_EQ(partitions, l.partitions) << listing;
            EXPECT_EQ(free_sectors_held(listing), "") << listing;
            expect_wipes_beside_leave_it(k, listing, dir, image, root);

            // The whole disk's wipe names the volume with its own size and every partition.
            write_file(dir / "alg.ini", "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n");
            const std::string wipe = run_da_driver(
                root, "wipe --disk 1 --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini") + " </dev/null");
            const std::string step = wipe.substr(0, wipe.find("Step 2 of"));
            const size_t label = step.find(std::string("“") + k.label + "”");
            EXPECT_NE(label, std::string::npos) << step;
            EXPECT_NE(step.find(std::string("(") + k.size + ")", label), std::string::npos) << step;
            for (uint32_t n : l.partitions)
                EXPECT_NE(step.find(l.partitions.size() == 1 && step.find("destroying the") != std::string::npos
                                        ? std::string(" partition (")
                                        : "partition " + std::to_string(n) + " ("),
                          std::string::npos)
                    << step;
        }
    }
}

// Partitions are numbered as the system numbers them: primaries by their entry, logical ones from
// 5 on in their chain's order (sfdisk's own numbering is the oracle).
TEST(disk_account, partitions_are_numbered_as_sfdisk_numbers_them) {
    SKIP_UNLESS_TOOL("sfdisk");
    temp_dir dir;
    const std::string image = dir / "disk.img", root = dir / "root";
    ASSERT_TRUE(make_sfdisk_image(image, 64 << 20,
                                  "label: dos\nstart=2048,size=8192,type=83\nstart=16384,size=65536,type=5\n"
                                  "start=18432,size=8192,type=83\nstart=28672,size=8192,type=82\n"
                                  "start=40960,size=8192,type=83\nstart=90112,size=8192,type=83\n"));
    std::map<uint64_t, uint32_t> expected;
    for (const sfdisk_partition& p : sfdisk_partitions(image))
        if (p.type != 5) expected[p.start] = p.number;
    ASSERT_EQ(expected.size(), 5u);
    ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
    std::istringstream lines(run_da_driver(root, "list"));
    std::map<uint64_t, uint32_t> numbered;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("{\"disk\":1,\"account\":\"partition\"", 0) == 0)
            numbered[account_number(line, "first")] = uint32_t(account_number(line, "number"));
    EXPECT_EQ(numbered, expected);
}

namespace {

// A loop device over the sectors [first, first + count) of an image (count 0: to its end), of
// sectors of the given size, which first and count are counted in; detached when it goes.
struct area_loop {
    std::string path;
    area_loop(const std::string& image, uint64_t first, uint64_t count, uint32_t sector_size = 512) {
        std::string out = command_output(
            "losetup -f --show --sector-size " + std::to_string(sector_size) + " -o " +
            std::to_string(first * sector_size) +
            (count ? " --sizelimit " + std::to_string(count * sector_size) : std::string()) + " " +
            shell_quote(image) + " 2>/dev/null");
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        path = out;
    }
    ~area_loop() {
        if (!path.empty()) detach_loop_device(path);
    }
};

} // namespace

namespace {

// Whether btrfs's own reading of its chunk tree (`btrfs inspect-internal dump-tree -t chunk`) shows a
// data chunk mirrored ("type DATA|RAID1", "type DATA|METADATA|RAID1" for a mixed one).
bool data_mirrored(const std::string& chunks) {
    std::istringstream lines(chunks);
    for (std::string line; std::getline(lines, line);)
        if (line.find("type DATA") != std::string::npos && line.find("RAID1") != std::string::npos) return true;
    return false;
}

} // namespace

// A btrfs made over two partitions and an LVM volume group over two physical volumes in two
// partitions: the wipe of partition 1 says the volume (group) is lost and that partition 2 holds
// the rest of it; the whole disk's wipe names both partitions.
TEST(disk_account, a_wipe_of_one_device_of_a_volume_spanning_two_says_where_the_rest_is) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_LOOP_DEVICES();
    struct span_case {
        const char* name;
        const char* tool;
        const char* make; // over @A@ and @B@, the two partitions' loop devices
        const char* named;
        const char* after; // what is left of it after the wipe, by `wipefs -n` on partition 2's device
    } cases[] = {
        {"btrfs over two partitions", "mkfs.btrfs", "mkfs.btrfs -q -f -L BTSPAN -m raid1 -d single @A@ @B@",
         "the Btrfs volume “BTSPAN” spans 2 devices and is lost on all of them: partition 2 of disk 1 holds the rest "
         "of it",
         "btrfs"},
        {"btrfs over two partitions, data and metadata mirrored", "mkfs.btrfs",
         "mkfs.btrfs -q -f -M -L BTMIR -m raid1 -d raid1 @A@ @B@",
         "the Btrfs volume “BTMIR” spans 2 devices and keeps all of its data on the others: partition 2 of disk 1 "
         "holds it, running one device short",
         "btrfs"},
        {"an LVM volume group over two physical volumes", "vgcreate",
         "pvcreate -q -f @A@ @B@ && vgcreate -q vgspan @A@ @B@ && vgchange -q -an vgspan",
         "the LVM volume group “vgspan” spans 2 devices and is lost on all of them: partition 2 of disk 1 holds "
         "the rest of it",
         "LVM2_member"},
    };
    for (const span_case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!have_tool(c.tool)) {
            std::printf("skipped %s: %s is not on the PATH\n", c.name, c.tool);
            continue;
        }
        temp_dir dir;
        const std::string image = dir / "disk.img", root = dir / "root";
        ASSERT_EQ(run_command("truncate -s 256M " + shell_quote(image) +
                              " && printf 'label: dos\\nstart=2048,size=200000,type=83\\nstart=204800,type=83\\n' | "
                              "sfdisk -q " + shell_quote(image) + " >/dev/null 2>&1"),
                  0);
        {
            area_loop a(image, 2048, 200000), b(image, 204800, 0);
            ASSERT_FALSE(a.path.empty() || b.path.empty());
            std::string make = c.make;
            for (const auto& [word, path] : {std::pair<std::string, std::string>{"@A@", a.path}, {"@B@", b.path}})
                for (size_t at; (at = make.find(word)) != std::string::npos;)
                    make.replace(at, word.size(), shell_quote(path));
            ASSERT_EQ(run_command("{ " + make + "; } >/dev/null 2>&1"), 0) << make;
            // The oracle of a btrfs's profiles: its own tool's reading of the chunk tree.
            if (std::string(c.tool) == "mkfs.btrfs" && have_tool("btrfs")) {
                const std::string chunks =
                    command_output("btrfs inspect-internal dump-tree -t chunk " + shell_quote(a.path) + " 2>/dev/null");
                EXPECT_EQ(data_mirrored(chunks), std::string(c.name).find("mirrored") != std::string::npos) << chunks;
            }
        }
        ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
        write_file(dir / "alg.ini", "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n");
        const std::string algorithm = " --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini") + " </dev/null";
        int status = -1;
        const std::string wipe = run_da_driver(root, "wipe --disk 1 --at 4096" + algorithm, &status);
        EXPECT_EQ(status, 0) << wipe;
        EXPECT_NE(wipe.find(c.named), std::string::npos) << wipe;
        // Partition 2 still holds its device's signature: it is the rest the words speak of.
        area_loop b(image, 204800, 0);
        ASSERT_FALSE(b.path.empty());
        EXPECT_NE(command_output("wipefs -n --noheadings -O TYPE " + shell_quote(b.path)).find(c.after),
                  std::string::npos);
    }
}

namespace {

// What one item of a wipe's words must say of it: its label followed by its own size.
struct named_item {
    const char* label;
    const char* size;
};

// The first step of the schedule of `da-driver wipe ARGUMENTS` (the wipe is made on the image).
std::string first_step(const std::string& root, const std::string& dir, const std::string& arguments) {
    write_file(dir + "/alg.ini", "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n");
    const std::string wipe = run_da_driver(root, "wipe " + arguments + " --algorithm 1 --algorithms " +
                                                     shell_quote(dir + "/alg.ini") + " </dev/null");
    const size_t end = wipe.find('\n');
    return wipe.substr(0, end);
}

} // namespace

// Several signatures at the start of a disk or of a partition (a swap page written over an older
// btrfs, a RAID member's superblock at the end): every wipe whose range touches them names each one
// with its own label and size, and a size its kind does not record as "at most". The layouts are
// checked against `wipefs -n` first.
TEST(disk_account, every_signature_a_wipe_touches_is_named_with_its_own_label_and_size) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("wipefs");
    SKIP_UNLESS_TOOL("mkswap");
    SKIP_UNLESS_TOOL("mkfs.btrfs");
    SKIP_UNLESS_TOOL("mkfs.ext4");
    // @V@ a btrfs "BT" of 48 MiB with a swap page "SW" of a 16 MiB swap over its first 4 KiB, made
    // in the file @IMAGE@.v; @PUT@ N copies it to sector N of the image.
    const std::string volume =
        "truncate -s 48M @IMAGE@.v && mkfs.btrfs -q -f -M -L BT @IMAGE@.v && truncate -s 16M @IMAGE@.s && "
        "mkswap -L SW @IMAGE@.s && dd if=@IMAGE@.s of=@IMAGE@.v bs=4096 count=1 conv=notrunc";
    struct several_case {
        const char* name;
        const char* make;  // after @V@ is made; the image is 128 MiB
        const char* wipe;  // da-driver's wipe arguments
        uint64_t start;    // the 512-byte unit where the signatures start
        std::vector<std::string> found; // what `wipefs -n` lists there, sorted
        std::vector<named_item> named;
        // Where set, the disk is of 4096-byte sectors and this table (in them) is written after make.
        const char* table_4k = nullptr;
    } cases[] = {
        {"two at the disk's start, no table", "dd if=@IMAGE@.v of=@IMAGE@ conv=notrunc", "--disk 1", 0,
         {"btrfs", "swap"}, {{"SW", "16 MB"}, {"BT", "48 MB"}}},
        {"two at an MBR partition's start: the partition's wipe",
         "printf 'label: dos\\nstart=2048,type=83\\n' | sfdisk -q @IMAGE@ && "
         "dd if=@IMAGE@.v of=@IMAGE@ bs=512 seek=2048 conv=notrunc",
         "--disk 1 --at 2048", 2048, {"btrfs", "swap"}, {{"SW", "16 MB"}, {"BT", "48 MB"}}},
        {"two at an MBR partition's start: the whole disk's wipe",
         "printf 'label: dos\\nstart=2048,type=83\\n' | sfdisk -q @IMAGE@ && "
         "dd if=@IMAGE@.v of=@IMAGE@ bs=512 seek=2048 conv=notrunc",
         "--disk 1", 2048, {"btrfs", "swap"}, {{"SW", "16 MB"}, {"BT", "48 MB"}}},
        {"two at a GUID partition's start: the whole disk's wipe",
         "printf 'label: gpt\\nstart=4096,size=131072\\n' | sfdisk -q @IMAGE@ && "
         "dd if=@IMAGE@.v of=@IMAGE@ bs=512 seek=4096 conv=notrunc",
         "--disk 1", 4096, {"btrfs", "swap"}, {{"SW", "16 MB"}, {"BT", "48 MB"}}},
        {"an ext4 and an md member at an MBR partition's start: the partition's wipe",
         "printf 'label: dos\\nstart=2048,type=83\\n' | sfdisk -q @IMAGE@ && truncate -s 32M @IMAGE@.e && "
         "mkfs.ext4 -q -F -L E4 @IMAGE@.e && dd if=@IMAGE@.e of=@IMAGE@ bs=512 seek=2048 conv=notrunc && "
         "@RAID@ @IMAGE@ md1.0 --area 2048:260096 --raid-disks 1",
         "--disk 1 --at 2048", 2048, {"ext4", "linux_raid_member"}, {{"E4", "32 MB"}, {"testhost:0", "size unknown, at most 127 MB"}}},
        {"an ext4 and an md member at an MBR partition's start: the whole disk's wipe",
         "printf 'label: dos\\nstart=2048,type=83\\n' | sfdisk -q @IMAGE@ && truncate -s 32M @IMAGE@.e && "
         "mkfs.ext4 -q -F -L E4 @IMAGE@.e && dd if=@IMAGE@.e of=@IMAGE@ bs=512 seek=2048 conv=notrunc && "
         "@RAID@ @IMAGE@ md1.0 --area 2048:260096 --raid-disks 1",
         "--disk 1", 2048, {"ext4", "linux_raid_member"}, {{"E4", "32 MB"}, {"testhost:0", "size unknown, at most 127 MB"}}},
        // The same partition, from 1 MiB to the end, on 4096-byte sectors: each of the two named once.
        {"an ext4 and an md member at an MBR partition's start on 4096-byte sectors: the partition's wipe",
         "truncate -s 32M @IMAGE@.e && mkfs.ext4 -q -F -b 4096 -L E4 @IMAGE@.e && "
         "dd if=@IMAGE@.e of=@IMAGE@ bs=512 seek=2048 conv=notrunc && "
         "@RAID@ @IMAGE@ md1.0 --area 2048:260096 --raid-disks 1",
         "--disk 1 --at 256", 2048, {"ext4", "linux_raid_member"},
         {{"E4", "32 MB"}, {"testhost:0", "size unknown, at most 127 MB"}}, "label: dos\nstart=256,type=83\n"},
        {"an ext4 and an md member at an MBR partition's start on 4096-byte sectors: the whole disk's wipe",
         "truncate -s 32M @IMAGE@.e && mkfs.ext4 -q -F -b 4096 -L E4 @IMAGE@.e && "
         "dd if=@IMAGE@.e of=@IMAGE@ bs=512 seek=2048 conv=notrunc && "
         "@RAID@ @IMAGE@ md1.0 --area 2048:260096 --raid-disks 1",
         "--disk 1", 2048, {"ext4", "linux_raid_member"},
         {{"E4", "32 MB"}, {"testhost:0", "size unknown, at most 127 MB"}}, "label: dos\nstart=256,type=83\n"},
        {"three at the disk's start, one of a size its kind does not record",
         "dd if=@IMAGE@.v of=@IMAGE@ conv=notrunc && @RAID@ @IMAGE@ md1.0 --raid-disks 1", "--disk 1", 0,
         {"btrfs", "linux_raid_member", "swap"},
         {{"SW", "16 MB"}, {"BT", "48 MB"}, {"testhost:0", "size unknown, at most 128 MB"}}},
    };
    for (const several_case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t sector = c.table_4k ? 4096 : 512;
        if (!sector_size_usable(sector, c.name)) continue;
        temp_dir dir;
        const std::string image = dir / "disk.img", root = dir / "root";
        const std::string make = account_command(volume + " && truncate -s 128M @IMAGE@ && " + c.make, image);
        ASSERT_EQ(run_command("{ " + make + "; } >/dev/null 2>&1"), 0) << make;
        if (c.table_4k) {
            ASSERT_TRUE(sfdisk_on_sectors(image, c.table_4k, sector, "--wipe never"));
        }
        // The oracle: the signatures libblkid's full probe lists where they start.
        const std::string from = dir / "from.img";
        ASSERT_EQ(run_command("dd if=" + shell_quote(image) + " of=" + shell_quote(from) + " bs=512 skip=" +
                              std::to_string(c.start) + " status=none"),
                  0);
        std::string found = command_output("wipefs -n --noheadings -O TYPE " + shell_quote(from) + " 2>/dev/null");
        std::istringstream listed(found);
        std::vector<std::string> types;
        for (std::string t; listed >> t;)
            types.push_back(t);
        std::sort(types.begin(), types.end());
        EXPECT_EQ(types, c.found) << found;
        const disk_of_sectors disk(image, sector);
        ASSERT_TRUE(disk.attached()) << disk.reason();
        ASSERT_TRUE(make_sysroot(root, plain_entry(disk.path())));
        const std::string listing = run_da_driver(root, "list");
        ASSERT_EQ(listed_sector_size(listing), sector) << listing;
        EXPECT_EQ(free_sectors_held(listing), "") << listing;
        const std::string step = first_step(root, dir.path(), c.wipe);
        for (const named_item& n : c.named) {
            const std::string fact = std::string("“") + n.label + "” (" + n.size + ")";
            EXPECT_NE(step.find(fact), std::string::npos) << fact << "\n" << step;
            // Each is named once: the partition's own words do not name one of them beside the list.
            const std::string label = std::string("“") + n.label + "”";
            EXPECT_EQ(step.find(label, step.find(label) + 1), std::string::npos) << label << "\n" << step;
        }
    }
}

// A squashfs of one small file at the disk's start and an MBR partition from 32 MiB on: the squashfs
// holds the bytes its header's bytes_used gives (a few hundred), rounded up to the disk's sectors,
// and no more: the space before the partition is free (from the first track's end to a cylinder's,
// as the engine offers it) and the partition's wipe does not name it. On 512- and 4096-byte sectors.
TEST(disk_account, a_small_squashfs_holds_the_bytes_its_header_uses_and_no_more) {
    SKIP_UNLESS_TOOL("mksquashfs");
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("wipefs");
    for (const uint32_t sector : disk_sector_sizes) {
        SCOPED_TRACE(std::to_string(sector) + "-byte sectors");
        if (!sector_size_usable(sector)) continue;
        temp_dir dir;
        const std::string image = dir / "disk.img", root = dir / "root";
        std::filesystem::create_directories(dir / "files");
        write_file(dir / "files/a", "abc");
        ASSERT_EQ(run_command("mksquashfs " + shell_quote(dir / "files") + " " + shell_quote(image) +
                              " -quiet -noappend >/dev/null 2>&1 && truncate -s 64M " + shell_quote(image)),
                  0);
        // The oracle: the header's bytes_used (a little-endian 64-bit count at byte 40).
        const uint64_t used =
            std::stoull("0" + command_output("od -An -t u8 -j 40 -N 8 " + shell_quote(image) + " | tr -d ' \n'"));
        ASSERT_GT(used, 96u);
        ASSERT_LT(used, 4096u);
        const uint64_t partition = (32 << 20) / sector, held = (used + sector - 1) / sector;
        ASSERT_TRUE(sfdisk_on_sectors(image, "label: dos\nstart=" + std::to_string(partition) + ",type=83\n", sector,
                                      "--wipe never"));
        const disk_of_sectors disk(image, sector);
        ASSERT_TRUE(disk.attached()) << disk.reason();
        ASSERT_NE(command_output("wipefs -n --noheadings -O TYPE " + shell_quote(disk.path())).find("squashfs"),
                  std::string::npos);
        ASSERT_TRUE(make_sysroot(root, plain_entry(disk.path())));
        const std::string listing = run_da_driver(root, "list");
        ASSERT_EQ(listed_sector_size(listing), sector) << listing;
        bool seen = false, free_before = false;
        std::istringstream lines(listing);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("{\"disk\":1,\"account\":\"volume\"", 0) == 0 &&
                line.find("\"type\":\"squashfs\"") != std::string::npos) {
                seen = true;
                EXPECT_EQ(account_number(line, "first"), 0u) << line;
                EXPECT_EQ(account_number(line, "count"), held) << line;
                EXPECT_NE(line.find("\"size_known\":true"), std::string::npos) << line;
            }
            if (line.rfind("{\"disk\":1,\"kind\":\"free\"", 0) == 0 && account_number(line, "first") >= held &&
                account_number(line, "first") + account_number(line, "count") <= partition)
                free_before = true;
        }
        EXPECT_TRUE(seen) << listing;
        EXPECT_TRUE(free_before) << "no free space between the squashfs and the partition\n" << listing;
        EXPECT_EQ(free_sectors_held(listing), "") << listing;
        const std::string step = first_step(root, dir.path(), "--disk 1 --at " + std::to_string(partition));
        EXPECT_EQ(step.find("squashfs"), std::string::npos) << step;
    }
}

// An md RAID set is a volume of several devices: the set's members are found by its UUID on every
// listed disk, and its superblock says how many devices it spans (as `mdadm --examine` reads it,
// where mdadm is installed). A wipe of one member (a partition, a whole disk, a disk holding two)
// says that the set is lost and where its other members are, for each metadata version: a stripe
// (RAID0), which keeps nothing without every member. The members are written by the fixture into
// image files: no set is ever assembled.
TEST(disk_account, a_wipe_of_one_member_of_an_md_set_says_where_the_others_are) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("python3");
    struct wipe_case {
        const char* wipe;
        std::vector<std::string> places; // where the words say the other members are
    } wipes[] = {
        {"--disk 1 --at 2048", {"partition 2 of disk 1", "disk 2"}},
        {"--disk 2", {"partition 1 of disk 1", "partition 2 of disk 1"}},
        {"--disk 1", {"disk 2"}},
    };
    for (const char* format : {"md0.90", "md1.0", "md1.1", "md1.2"}) {
        for (const wipe_case& w : wipes) {
            SCOPED_TRACE(std::string(format) + ", " + w.wipe);
            temp_dir dir;
            const std::string one = dir / "one.img", two = dir / "two.img", root = dir / "root";
            const std::string member = "@RAID@ @IMAGE@ " + std::string(format) + " --raid-disks 3 --level 0";
            ASSERT_EQ(run_command("{ truncate -s 128M " + shell_quote(one) +
                                  " && printf 'label: dos\\nstart=2048,size=100000,type=fd\\n"
                                  "start=104448,size=100000,type=fd\\n' | sfdisk -q " + shell_quote(one) + " && " +
                                  account_command(member + " --area 2048:100000", one) + " && " +
                                  account_command(member + " --area 104448:100000", one) + " && truncate -s 64M " +
                                  shell_quote(two) + " && " + account_command(member, two) + "; } >/dev/null 2>&1"),
                      0);
            // The set's size as mdadm reads the member's superblock, where it can; else as it was made.
            std::string devices = "3";
            if (have_tool("mdadm")) {
                const std::string examined = command_output("mdadm --examine " + shell_quote(two) + " 2>/dev/null");
                const size_t at = examined.find("Raid Devices : ");
                ASSERT_NE(at, std::string::npos) << examined;
                devices = examined.substr(at + 15, examined.find('\n', at) - at - 15);
            }
            ASSERT_TRUE(make_sysroot(root, plain_entry(one) + " " + plain_entry(two)));
            const std::string step = first_step(root, dir.path(), w.wipe);
            const std::string set = std::string("RAID set") + (std::string(format) == "md0.90" ? "" : " “testhost:0”");
            EXPECT_NE(step.find(set + " spans " + devices + " devices"), std::string::npos) << step;
            for (const std::string& place : w.places)
                EXPECT_NE(step.find(place, step.find(" spans ")), std::string::npos) << place << "\n" << step;
        }
    }
}

// A set that keeps its data on its other members (a mirror, parity, RAID10's near copies) is not
// lost with one of them: a wipe of one member, or of a disk holding two, says that the set keeps all
// of its data on the others and where they are, as long as the level (as `mdadm --examine` reads
// it) lets it lose that many and the others are listed; else it says that the set is lost. An LVM
// volume group of one physical volume whose logical volume is named like a physical volume's
// section ("pv1") spans that one device: nothing is said of others.
TEST(disk_account, a_wipe_of_members_says_what_the_sets_level_keeps) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("python3");
    struct level_case {
        const char* level; // the fixture's arguments
        const char* examined; // mdadm's "Raid Level"
        const char* one_member; // the words after the wipe of partition 1 of disk 1
        const char* two_members; // after the wipe of disk 1, which holds two of the three
    } cases[] = {
        {"--level 1", "raid1", "keeps all of its data on the others: partition 2 of disk 1, disk 2 hold it, running "
                               "one device short",
         "keeps all of its data on the others: disk 2 holds it, running 2 devices short"},
        {"--level 5", "raid5", "keeps all of its data on the others: partition 2 of disk 1, disk 2 hold it",
         "is lost on all of them: disk 2 holds the rest of it"},
        {"--level 6", "raid6", "keeps all of its data on the others: partition 2 of disk 1, disk 2 hold it",
         "keeps all of its data on the others: disk 2 holds it, running 2 devices short"},
        {"--level 10 --layout 0x102", "raid10",
         "keeps all of its data on the others: partition 2 of disk 1, disk 2 hold it",
         "is lost on all of them: disk 2 holds the rest of it"},
        {"--level 0", "raid0", "is lost on all of them: partition 2 of disk 1, disk 2 hold the rest of it",
         "is lost on all of them: disk 2 holds the rest of it"},
    };
    // Partitions 1 and 2 of disk 1 (100000 512-byte sectors each, from 1 MiB and 51 MiB on) and disk 2
    // are the three members. The members' metadata counts in bytes and 512-byte units whatever the
    // disk's sectors: on 4096-byte ones the table alone counts otherwise.
    const auto check = [&](const char* format, const level_case& c, bool two, uint32_t sector) {
        SCOPED_TRACE(std::string(format) + " " + c.level + (two ? ", disk 1" : ", partition 1") + ", " +
                     std::to_string(sector) + "-byte sectors");
        temp_dir dir;
        const std::string one = dir / "one.img", other = dir / "two.img", root = dir / "root";
        const std::string member = "@RAID@ @IMAGE@ " + std::string(format) + " --raid-disks 3 " + c.level;
        const uint64_t per = sector / 512;
        ASSERT_EQ(run_command("truncate -s 128M " + shell_quote(one)), 0);
        ASSERT_TRUE(sfdisk_on_sectors(one,
                                      "label: dos\nstart=" + std::to_string(2048 / per) + ",size=" +
                                          std::to_string(100000 / per) + ",type=fd\nstart=" +
                                          std::to_string(104448 / per) + ",size=" + std::to_string(100000 / per) +
                                          ",type=fd\n",
                                      sector));
        ASSERT_EQ(run_command("{ " + account_command(member + " --area 2048:100000", one) + " && " +
                              account_command(member + " --area 104448:100000", one) + " && truncate -s 64M " +
                              shell_quote(other) + " && " + account_command(member, other) + "; } >/dev/null 2>&1"),
                  0);
        const disk_of_sectors disk_one(one, sector), disk_two(other, sector);
        ASSERT_TRUE(disk_one.attached() && disk_two.attached()) << disk_one.reason();
        if (have_tool("mdadm")) {
            EXPECT_NE(command_output("mdadm --examine " + shell_quote(disk_two.path()) + " 2>/dev/null")
                          .find(std::string("Raid Level : ") + c.examined + "\n"),
                      std::string::npos);
        }
        ASSERT_TRUE(make_sysroot(root, plain_entry(disk_one.path()) + " " + plain_entry(disk_two.path())));
        ASSERT_EQ(listed_sector_size(run_da_driver(root, "list")), sector);
        const std::string step =
            first_step(root, dir.path(), two ? "--disk 1" : "--disk 1 --at " + std::to_string(2048 / per));
        EXPECT_NE(step.find(std::string("spans 3 devices and ") + (two ? c.two_members : c.one_member)),
                  std::string::npos)
            << step;
    };
    for (const char* format : {"md0.90", "md1.2"})
        for (const level_case& c : cases)
            for (const bool two : {false, true})
                check(format, c, two, 512);
    // On 4096-byte sectors: a mirror with its superblock at the member's end, and parity with it at
    // 4 KiB from the member's start.
    if (!sector_size_usable(4096)) return;
    for (const auto& [format, c] : {std::pair<const char*, const level_case&>{"md0.90", cases[0]}, {"md1.2", cases[1]}})
        for (const bool two : {false, true})
            check(format, c, two, 4096);
}

// On 512- and 4096-byte sectors: the physical volume's label lies at byte 512 of its device either way,
// its metadata after it.
TEST(disk_account, a_volume_group_of_one_device_with_a_logical_volume_named_pv1_spans_one) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("vgcfgrestore");
    SKIP_UNLESS_LOOP_DEVICES();
    for (const uint32_t sector : disk_sector_sizes) {
        SCOPED_TRACE(std::to_string(sector) + "-byte sectors");
        temp_dir dir;
        const std::string image = dir / "disk.img", root = dir / "root", meta = dir / "meta";
        const uint64_t first = (1 << 20) / sector;
        ASSERT_EQ(run_command("truncate -s 64M " + shell_quote(image)), 0);
        ASSERT_TRUE(sfdisk_on_sectors(image, "label: dos\nstart=" + std::to_string(first) + ",type=8e\n", sector));
        {
            area_loop a(image, first, 0, sector);
            ASSERT_FALSE(a.path.empty());
            // The logical volume is written into the group's metadata as vgcfgrestore takes it: no
            // device-mapper is needed to make it, none to keep it inactive.
            write_file(dir / "lv.txt", "\tlogical_volumes {\n\t\tpv1 {\n"
                                       "\t\t\tid = \"abcdef-0000-1111-2222-3333-4444-555555\"\n"
                                       "\t\t\tstatus = [\"READ\", \"WRITE\", \"VISIBLE\"]\n\t\t\tflags = []\n"
                                       "\t\t\tsegment_count = 1\n\t\t\tsegment1 {\n\t\t\t\tstart_extent = 0\n"
                                       "\t\t\t\textent_count = 2\n\t\t\t\ttype = \"striped\"\n\t\t\t\tstripe_count = 1\n"
                                       "\t\t\t\tstripes = [\"pv0\", 0]\n\t\t\t}\n\t\t}\n\t}\n");
            const std::string make =
                "pvcreate -q -f " + shell_quote(a.path) + " && vgcreate -q vgpv1 " + shell_quote(a.path) +
                " && vgcfgbackup -q -f " + shell_quote(meta) + " vgpv1 && " + python_command() +
                " -c 'import sys; t=open(sys.argv[1]).read(); i=t.rstrip().rfind(\"}\"); "
                "open(sys.argv[1], \"w\").write(t[:i] + open(sys.argv[2]).read() + t[i:])' " +
                shell_quote(meta) + " " + shell_quote(dir / "lv.txt") + " && vgcfgrestore -q -f " + shell_quote(meta) +
                " vgpv1; vgchange -q -an vgpv1";
            ASSERT_EQ(run_command("{ " + make + "; } >/dev/null 2>&1"), 0) << make;
        }
        // The oracle: the metadata holds a logical volume named pv1, in one physical volume.
        ASSERT_EQ(run_command("strings " + shell_quote(image) + " | grep -q 'pv1 {'"), 0);
        const disk_of_sectors disk(image, sector);
        ASSERT_TRUE(disk.attached()) << disk.reason();
        ASSERT_TRUE(make_sysroot(root, plain_entry(disk.path())));
        ASSERT_EQ(listed_sector_size(run_da_driver(root, "list")), sector);
        const std::string step = first_step(root, dir.path(), "--disk 1 --at " + std::to_string(first));
        EXPECT_NE(step.find("LVM physical volume"), std::string::npos) << step;
        EXPECT_EQ(step.find("spans"), std::string::npos) << step;
    }
}

// A GUID table whose header gives it 256 entries, 200 of them used (sfdisk's table-length): every
// partition the table lists, as `sfdisk -J` reads it, is in the account and counted by the whole
// disk's words, and the volumes in partitions past the 128th are named in them; on 512- and
// 4096-byte sectors, where the entries take 64 and 8 sectors.
TEST(disk_account, a_guid_table_of_more_than_128_partitions_is_read_whole) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.fat");
    for (const uint32_t sector : disk_sector_sizes) {
        SCOPED_TRACE(std::to_string(sector) + "-byte sectors");
        if (!sector_size_usable(sector)) continue;
        temp_dir dir;
        const std::string image = dir / "disk.img", root = dir / "root";
        // Partitions of 128 KiB from 1 MiB on; of 256 KiB on 4096-byte sectors, a FAT of 32 such
        // sectors being too small to make.
        const uint64_t first = (1 << 20) / sector, each = sector == 512 ? 256 : 64;
        std::string script = "label: gpt\ntable-length: 256\n";
        for (uint64_t i = 0; i < 200; ++i)
            script += "start=" + std::to_string(first + i * each) + ",size=" + std::to_string(each) + "\n";
        ASSERT_EQ(run_command("truncate -s 64M " + shell_quote(image)), 0);
        ASSERT_TRUE(sfdisk_on_sectors(image, script, sector));
        // FAT volumes of the disk's sector size in partitions 1, 129, 150 and 200.
        for (const int n : {1, 129, 150, 200}) {
            const std::string volume = dir / "v.img", label = "P" + std::to_string(n);
            ASSERT_EQ(run_command("rm -f " + shell_quote(volume) + " && truncate -s " + std::to_string(each * sector) +
                                  " " + shell_quote(volume) + " && mkfs.fat -S " + std::to_string(sector) + " -n " +
                                  label + " " + shell_quote(volume) + " >/dev/null 2>&1 && dd if=" +
                                  shell_quote(volume) + " of=" + shell_quote(image) + " bs=" + std::to_string(sector) +
                                  " seek=" + std::to_string(first + (n - 1) * each) + " conv=notrunc status=none"),
                      0);
        }
        const disk_of_sectors disk(image, sector);
        ASSERT_TRUE(disk.attached()) << disk.reason();
        // The oracle: sfdisk lists all 200.
        const std::string json = command_output("sfdisk -J " + shell_quote(disk.path()));
        size_t listed = 0;
        for (size_t at = 0; (at = json.find("\"node\":", at)) != std::string::npos; ++at)
            ++listed;
        ASSERT_EQ(listed, 200u) << json;
        ASSERT_TRUE(make_sysroot(root, plain_entry(disk.path())));
        const std::string listing = run_da_driver(root, "list");
        ASSERT_EQ(listed_sector_size(listing), sector) << listing;
        size_t partitions = 0;
        for (size_t at = 0; (at = listing.find("{\"disk\":1,\"account\":\"partition\"", at)) != std::string::npos;
             ++at)
            ++partitions;
        EXPECT_EQ(partitions, 200u);
        const std::string step = first_step(root, dir.path(), "--disk 1");
        EXPECT_NE(step.find("its 200 partitions"), std::string::npos) << step;
        for (const char* label : {"“P1”", "“P129”", "“P150”", "“P200”"})
            EXPECT_NE(step.find(label), std::string::npos) << label << "\n" << step;
    }
}

namespace {

// One layout of the external journal test: disk 1 holds partition 1 (20 MiB from 1 MiB on) and
// partition 2 (the rest, the file system's); the journal is in partition 1 or, with two_disks, on
// disk 2 of its own. Each disk is made of `sector`-byte sectors.
void check_external_journal(const std::string& make_command, const std::string& check, std::string named,
                            uint32_t sector, bool two_disks) {
    temp_dir dir;
    const std::string image = dir / "disk.img", other = dir / "journal.img", root = dir / "root";
    const uint64_t mib = (1 << 20) / sector, journal_first = two_disks ? 0 : mib,
                   journal_count = two_disks ? 0 : 20 * mib, system_first = 21 * mib;
    ASSERT_EQ(run_command("truncate -s 160M " + shell_quote(image) + " && truncate -s 32M " + shell_quote(other)), 0);
    ASSERT_TRUE(sfdisk_on_sectors(image,
                                  "label: dos\nstart=" + std::to_string(mib) + ",size=" + std::to_string(20 * mib) +
                                      ",type=83\nstart=" + std::to_string(system_first) + ",type=83\n",
                                  sector));
    const auto with_devices = [&](std::string command, const std::string& j, const std::string& f) {
        for (const auto& [word, path] : {std::pair<std::string, std::string>{"@J@", j}, {"@F@", f}})
            for (size_t at; (at = command.find(word)) != std::string::npos;)
                command.replace(at, word.size(), shell_quote(path));
        for (size_t at; (at = command.find("@SECTOR@")) != std::string::npos;)
            command.replace(at, 8, std::to_string(sector));
        return command;
    };
    const std::string journal_image = two_disks ? other : image;
    {
        area_loop j(journal_image, journal_first, journal_count, sector), f(image, system_first, 0, sector);
        ASSERT_FALSE(j.path.empty() || f.path.empty());
        const std::string make = with_devices(make_command, j.path, f.path);
        ASSERT_EQ(run_command("{ " + make + "; } >/dev/null 2>&1"), 0) << make;
        // The oracle, before: the checker passes with the journal.
        EXPECT_EQ(run_command(with_devices(check, j.path, f.path) + " >/dev/null 2>&1"), 0);
    }
    // The file system's own wipe names no journal; it is run on a copy.
    const std::string copy = dir / "copy.img";
    ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(copy)), 0);
    {
        const disk_of_sectors one(image, sector), duplicate(copy, sector);
        std::unique_ptr<disk_of_sectors> two;
        if (two_disks) two = std::make_unique<disk_of_sectors>(other, sector);
        ASSERT_TRUE(one.attached() && duplicate.attached() && (!two || two->attached())) << one.reason();
        const std::string second = two ? " " + plain_entry(two->path()) : std::string();
        temp_dir copy_dir;
        ASSERT_TRUE(make_sysroot(copy_dir / "root", plain_entry(duplicate.path()) + second));
        const std::string own =
            first_step(copy_dir / "root", copy_dir.path(), "--disk 1 --at " + std::to_string(system_first));
        EXPECT_EQ(own.find("in this area"), std::string::npos) << own;
        ASSERT_TRUE(make_sysroot(root, plain_entry(one.path()) + second));
        const std::string listing = run_da_driver(root, "list");
        ASSERT_EQ(listed_sector_size(listing, two_disks ? 2 : 1), sector) << listing;
        named.replace(named.find("@WHERE@"), 7, "partition 2 of disk 1");
        const std::string step =
            first_step(root, dir.path(), two_disks ? "--disk 2" : "--disk 1 --at " + std::to_string(journal_first));
        EXPECT_NE(step.find(named), std::string::npos) << step;
    }
    // The oracle, after: the checker refuses the file system without its journal.
    area_loop j(journal_image, journal_first, journal_count, sector), f(image, system_first, 0, sector);
    ASSERT_FALSE(j.path.empty() || f.path.empty());
    EXPECT_NE(run_command(with_devices(check, j.path, f.path) + " >/dev/null 2>&1"), 0);
}

} // namespace

// A file system that keeps its journal or log on another device (an ext4 with an external journal,
// blkid's EXT_JOURNAL and LOGUUID; an XFS with an external log): the wipe of the journal's partition
// or disk names the file system it breaks and where it is, and the file system's own checker then
// refuses it (the oracle that it was broken); the wipe of the file system itself says nothing of a
// journal. Each kind in each place on 512-byte sectors; on 4096-byte ones (the devices made with
// that sector size), the ext4's journal in a partition beside it and the XFS's log on a disk of its own.
TEST(disk_account, a_wipe_of_an_external_journal_names_the_file_system_that_keeps_it) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_LOOP_DEVICES();
    struct journal_case {
        const char* name;
        const char* tool;
        const char* make;  // over @J@ (the journal's device) and @F@ (the file system's), of @SECTOR@-byte sectors
        const char* check; // the file system's checker over @F@ with its journal @J@
        const char* named;
        bool two_disks_4k; // on 4096-byte sectors, the journal on a disk of its own; else beside it
    } cases[] = {
        {"an ext4 with an external journal", "mke2fs",
         "mke2fs -q -F -O journal_dev -b 4096 -L JRNL @J@ && mkfs.ext4 -q -F -b 4096 -L EXTJ -J device=@J@ @F@",
         "e2fsck -fn -j @J@ @F@", "the ext4 volume “EXTJ” on @WHERE@ keeps its journal in this area", false},
        {"an XFS with an external log", "mkfs.xfs",
         // mkfs.xfs takes the log device's sectors for 512-byte ones unless told.
         "TEST_DEV=1 TEST_DIR=1 QA_CHECK_FS=1 mkfs.xfs -q -f -L XFL -s size=@SECTOR@ "
         "-l logdev=@J@,sectsize=@SECTOR@ @F@",
         "xfs_repair -n -l @J@ @F@",
         "the XFS volume “XFL” on @WHERE@ keeps its log in this area", true},
    };
    for (const journal_case& c : cases) {
        if (!have_tool(c.tool)) {
            std::printf("skipped %s: %s is not on the PATH\n", c.name, c.tool);
            continue;
        }
        for (const uint32_t sector : disk_sector_sizes)
            for (const bool two_disks : {false, true}) {
                if (sector != 512 && two_disks != c.two_disks_4k) continue;
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(sector) + "-byte sectors, " +
                             (two_disks ? "the journal on a disk of its own"
                                        : "the journal in partition 1 of the same disk"));
                check_external_journal(c.make, c.check, c.named, sector, two_disks);
            }
    }
}

// A btrfs made over two whole disks: with its data and metadata mirrored (as its own tool reads the
// chunk tree), the wipe of one disk says that it keeps all of its data on the other; with its data
// single, that it is lost. The mirror on disks of 4096-byte sectors too: a btrfs's own blocks are of
// 4 KiB on either.
TEST(disk_account, a_wipe_of_one_disk_of_a_mirrored_btrfs_says_that_the_other_keeps_it) {
    SKIP_UNLESS_TOOL("mkfs.btrfs");
    struct profile_case {
        const char* data;
        const char* said;
        uint32_t sector;
    } cases[] = {
        {"raid1", "the Btrfs volume “BTWHOLE” spans 2 devices and keeps all of its data on the others: disk 2 holds it",
         512},
        {"single", "lost", 512},
        {"raid1", "the Btrfs volume “BTWHOLE” spans 2 devices and keeps all of its data on the others: disk 2 holds it",
         4096},
    };
    for (const profile_case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + ", " + std::to_string(c.sector) + "-byte sectors");
        if (!sector_size_usable(c.sector)) continue;
        temp_dir dir;
        const std::string one = dir / "one.img", two = dir / "two.img", root = dir / "root";
        ASSERT_EQ(run_command("truncate -s 160M " + shell_quote(one) + " " + shell_quote(two) +
                              " && mkfs.btrfs -q -f -L BTWHOLE -m raid1 -d " + c.data + " " + shell_quote(one) + " " +
                              shell_quote(two) + " >/dev/null 2>&1"),
                  0);
        if (have_tool("btrfs")) {
            const std::string chunks =
                command_output("btrfs inspect-internal dump-tree -t chunk " + shell_quote(one) + " 2>/dev/null");
            EXPECT_EQ(data_mirrored(chunks), std::string(c.data) == "raid1") << chunks;
        }
        const disk_of_sectors disk_one(one, c.sector), disk_two(two, c.sector);
        ASSERT_TRUE(disk_one.attached() && disk_two.attached()) << disk_one.reason();
        ASSERT_TRUE(make_sysroot(root, plain_entry(disk_one.path()) + " " + plain_entry(disk_two.path())));
        ASSERT_EQ(listed_sector_size(run_da_driver(root, "list")), c.sector);
        const std::string step = first_step(root, dir.path(), "--disk 1");
        EXPECT_NE(step.find(c.said), std::string::npos) << step;
        if (std::string(c.data) == "raid1") {
            EXPECT_EQ(step.find("lost"), std::string::npos) << step;
        }
    }
}
