// The words of a wipe's schedule, as `da-driver wipe` prints them for disks made by their own tools
// (sfdisk for the tables, mkfs.* and mkswap for what they hold): a partition is named by what it
// holds in plain words, never twice over and never by a type name that carries commas into a comma
// list; one area has one size, the one sfdisk gives it, wherever it is named, and the unused
// sectors the wipe writes beside it are counted apart, as the run's own record of what it wrote
// says; write passes and checks are counted apart.
#include <gtest/gtest.h>

#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "disks/engine/area_words.h"
#include "disks/partition_types.h"
#include "files/catalogue.h"
#include "files/formatting.h"
#include "tests/disks/driver_run.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

namespace {

const char* const schedule_words_algorithms = "[COMMON]\r\nCP = windows-1252\r\n"
                                              "[Zero, checked]\r\nwrite = 0\r\nverify = previous\r\n"
                                              "[Three, checked]\r\nwrite = 0x55\r\nwrite = !previous\r\n"
                                              "write = random, 512\r\nverify = previous\r\n";

struct schedule_words_case {
    const char* name;
    const char* tools;  // blank-separated; the case is skipped with the reason when one is missing
    uint64_t mib;
    const char* table;  // sfdisk's input
    const char* fill;   // makes a volume in @PART@ (an empty file of partition 1's size, also @FILE@), or "";
                        // @WRITER@ is tests/disks/raid_member.py
    const char* wipe;   // the driver's words after --disk 1
    // Parts of the schedule; @SIZE@ is the size of partition 1 (of the partition holding --at, for
    // a partition wipe) as sfdisk gives it, @PASSES@ the algorithm's passes and checks.
    std::vector<const char*> said;
    std::vector<const char*> unsaid;
    // The fill's tool works on block devices only: @PART@ is then a loop device over the file.
    bool on_loop = false;
};

const schedule_words_case schedule_words_cases[] = {
    {"a GUID table's one Linux data partition", "", 40,
     "label: gpt\nstart=2048,size=40960,type=0FC63DAF-8483-4772-8E79-3D69D8477DE4\n", "",
     "--algorithm 1 --after delete",
     {"Clear the GUID partition table on disk 1, destroying partition 1 (Linux data, no file system found, @SIZE@)",
      "Wipe disk 1 (40 MB) with “Zero, checked”, 1 pass and a check"},
     {"Unknown"}},
    {"a GUID partition of a type nobody knows", "", 40,
     "label: gpt\nstart=2048,size=20480,type=12345678-1234-1234-1234-123456789ABC\n", "", "--algorithm 2",
     {"destroying partition 1 (unknown type, no file system found, @SIZE@)", "3 passes and a check"},
     {"Unknown"}},
    {"an empty Linux swap partition", "", 40, "label: dos\nstart=2048,size=40960,type=82\n", "",
     "--algorithm 1 --at 2048 --after delete",
     {"Wipe the Linux swap partition of disk 1 (no file system found, @SIZE@", "1 pass and a check",
      "Delete partition 1 on disk 1 (Linux swap, @SIZE@)"},
     {"Solaris"}},
    {"a swap area in a Linux swap partition", "mkswap", 40, "label: dos\nstart=2048,size=40960,type=82\n",
     "mkswap @PART@", "--algorithm 1 --at 2048 --after delete",
     {"Wipe the Linux swap partition of disk 1 (@SIZE@"},
     {"Solaris", "no file system"}},
    {"an empty partition of type 7", "", 40, "label: dos\nstart=2048,size=40960,type=7\n", "",
     "--algorithm 1 --at 2048", {"Wipe the NTFS or exFAT partition of disk 1 (no file system found, @SIZE@"},
     {"HPFS"}},
    {"an ext2 partition formatted again", "mke2fs", 40, "label: dos\nstart=2048,size=32768,type=83\n",
     "mke2fs -q -F -t ext2 @PART@", "--algorithm 1 --at 2048 --after format",
     {"Wipe the ext2 partition of disk 1 (@SIZE@", "Format partition 1 on disk 1 (ext2, @SIZE@)"},
     {"native"}},
    {"a FAT12 volume in a partition of the FAT32 LBA type", "mkfs.fat", 40,
     "label: dos\nstart=2048,size=16384,type=c\n", "mkfs.fat -F 12 @PART@", "--algorithm 1 --at 2048 --after delete",
     {"Wipe the FAT12 partition of disk 1 (@SIZE@", "Delete partition 1 on disk 1 (FAT12, @SIZE@)"},
     {"FAT32", "LBA"}},
    {"a FAT16 partition formatted again", "mkfs.fat", 64, "label: dos\nstart=2048,size=65536,type=6\n",
     "mkfs.fat -F 16 @PART@", "--algorithm 1 --at 2048 --after format",
     {"Wipe the FAT16 partition of disk 1 (@SIZE@", "Format partition 1 on disk 1 (FAT16, @SIZE@)"},
     {"<32M", "FAT16 becomes"}},
    // A delete or a format names the partition by its number and its label, and a format that lays
    // down no label says that the old one is not kept.
    {"a FAT32 volume labelled LOGF32 formatted again", "mkfs.fat", 48, "label: dos\nstart=2048,size=81920,type=c\n",
     "mkfs.fat -F 32 -s 1 -n LOGF32 @PART@", "--algorithm 1 --at 2048 --after format",
     {"Format partition 1 “LOGF32” on disk 1 (FAT32, @SIZE@); its label “LOGF32” is not kept"},
     {"Format the partition"}},
    {"a FAT16 volume labelled DATA16 deleted", "mkfs.fat", 64, "label: dos\nstart=2048,size=65536,type=6\n",
     "mkfs.fat -F 16 -n DATA16 @PART@", "--algorithm 1 --at 2048 --after delete",
     {"Delete partition 1 “DATA16” on disk 1 (FAT16, @SIZE@)"},
     {"not kept", "Delete the partition"}},
    {"an ISO's entry of type 0xCD", "", 40, "label: dos\nstart=2048,size=16384,type=cd\n", "",
     "--algorithm 1 --at 2048 --after delete",
     {"Wipe the partition of disk 1 (type 0xCD, no file system found, @SIZE@",
      "Delete partition 1 on disk 1 (type 0xCD, @SIZE@)"},
     {"CTOS", "memdump"}},
    {"a partition of 16384 sectors off the track", "", 40, "label: dos\nstart=63,size=16384,type=83\n", "",
     "--algorithm 1 --at 63 --after delete", {"Wipe the Linux partition of disk 1 (no file system found, 8 MB"},
     {"8.0"}},
    // What only libblkid names in a partition is what the partition is said to hold, by its kind in
    // plain words and its label; "no file system found" is said only where libblkid finds nothing.
    {"a btrfs volume in a Linux partition", "mkfs.btrfs", 200, "label: dos\nstart=2048,size=327680,type=83\n",
     "mkfs.btrfs -q -f -L BT @PART@", "--algorithm 1 --at 2048",
     {"Wipe the Linux partition of disk 1 (Btrfs volume, “BT”, @SIZE@"},
     {"no file system"}},
    {"an XFS volume in a Linux partition", "mkfs.xfs", 340, "label: dos\nstart=2048,size=655360,type=83\n",
     "mkfs.xfs -q -f -L XF @PART@", "--algorithm 1 --at 2048",
     {"Wipe the Linux partition of disk 1 (XFS volume, “XF”, @SIZE@"},
     {"no file system"}},
    {"a LUKS2 volume in a Linux partition", "cryptsetup", 40, "label: dos\nstart=2048,size=65536,type=83\n",
     "printf secret | cryptsetup luksFormat -q --type luks2 --label L2 --pbkdf pbkdf2 --iter-time 1 --key-file - "
     "@PART@",
     "--algorithm 1 --at 2048 --after delete",
     {"Wipe the Linux partition of disk 1 (LUKS encrypted volume, “L2”, @SIZE@",
      "Delete partition 1 on disk 1 (Linux, @SIZE@)"},
     {"no file system"}},
    {"an LVM physical volume in a Linux LVM partition", "pvcreate", 40, "label: dos\nstart=2048,size=65536,type=8e\n",
     "pvcreate -qq -ff -y @PART@", "--algorithm 1 --at 2048",
     {"Wipe the Linux LVM partition of disk 1 (LVM physical volume, @SIZE@"},
     {"no file system"}, true},
    {"an md 1.2 member in a Linux RAID partition", "mdadm", 40, "label: dos\nstart=2048,size=65536,type=fd\n",
     // mdadm assembles what it creates, which needs the kernel's md driver; without it the member's
     // superblock is written in its public format.
     "if [ -e /proc/mdstat ]; then mdadm --create /dev/md/schedule_words_$$ --metadata=1.2 --level=1 "
     "--raid-devices=2 --run --force --homehost=any @PART@ missing && mdadm --stop /dev/md/schedule_words_$$; "
     "else @WRITER@ @FILE@ md1.2; fi",
     "--algorithm 1 --at 2048",
     {"Wipe the Linux RAID partition of disk 1 (Linux RAID member, “"},
     {"no file system"}, true},
    {"an NTFS volume's label of several letters", "mkntfs", 40, "label: dos\nstart=2048,size=32768,type=7\n",
     "mkntfs -q -F -f -L DATAVOL @PART@", "--algorithm 1 --at 2048",
     {"Wipe the NTFS partition of disk 1 (“DATAVOL”, @SIZE@"},
     {"no file system", "(“D”"}},
    // Labels are named whole: an NTFS label may hold 128 UTF-16 units (here one of 43, with a
    // character of two units across the 32nd and 33rd, and one of the full 128), a btrfs label
    // 254 bytes (mkfs.btrfs keeps no more); and an ext3/ext4 external journal is named as one, with its label.
    {"an NTFS label of 43 units, a pair of them across the 32nd", "mkntfs", 40,
     "label: dos\nstart=2048,size=32768,type=7\n",
     "mkntfs -q -F -f -L 'ABCDEFGHIJKLMNOPQRSTUVWXYZ01234\xf0\x9f\x98\x80TAIL567890' @PART@", "--algorithm 1 --at 2048",
     {"Wipe the NTFS partition of disk 1 (“ABCDEFGHIJKLMNOPQRSTUVWXYZ01234\xf0\x9f\x98\x80TAIL567890”, @SIZE@"},
     {"\xef\xbf\xbd"}},
    {"an NTFS label of 128 units", "mkntfs", 40, "label: dos\nstart=2048,size=32768,type=7\n",
     "mkntfs -q -F -f -L \"$(printf 'N%.0s' $(seq 127))Z\" @PART@", "--algorithm 1 --at 2048",
     {"(“NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"
      "NNNNNNNNNNNNNNNNNNNNNNNNNNNZ”, @SIZE@"},
     {"\xef\xbf\xbd", "\xe2\x80\xa6"}},
    {"a btrfs label of 254 bytes", "mkfs.btrfs", 200, "label: dos\nstart=2048,size=327680,type=83\n",
     "mkfs.btrfs -q -f -L \"$(printf 'b%.0s' $(seq 253))E\" @PART@", "--algorithm 1 --at 2048",
     {"(Btrfs volume, “bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
      "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
      "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbE”, @SIZE@"},
     {"\xe2\x80\xa6"}},
    {"an ext4 external journal", "mke2fs", 40, "label: dos\nstart=2048,size=32768,type=83\n",
     "mke2fs -q -F -O journal_dev -b 4096 -L JRNL @PART@", "--algorithm 1 --at 2048",
     {"Wipe the Linux partition of disk 1 (ext3/ext4 external journal, “JRNL”, @SIZE@"},
     {"ext3 partition", "no file system"}},
    {"a free region between two partitions", "", 64,
     "label: dos\nstart=2048,size=57344,type=83\nstart=83968,size=20480,type=83\n", "", "--algorithm 2 --at 59409",
     {"Wipe the free space of disk 1, sectors ", "3 passes and a check"},
     {"at sector"}},
};

std::string schedule_words_missing_tool(const std::string& tools) {
    std::istringstream in(tools);
    for (std::string tool; in >> tool;)
        if (!have_tool(tool)) return tool;
    return {};
}

struct schedule_words_part {
    uint64_t start = 0, size = 0;
};

// The partitions sfdisk reads in the image, in table order: sfdisk is the oracle for where they lie.
std::vector<schedule_words_part> schedule_words_partitions(const std::string& image) {
    const std::string json = command_output("sfdisk -J " + shell_quote(image));
    std::vector<schedule_words_part> out;
    const std::regex entry(R"re("start":\s*(\d+),\s*"size":\s*(\d+))re");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), entry); it != std::sregex_iterator(); ++it)
        out.push_back({std::stoull((*it)[1]), std::stoull((*it)[2])});
    return out;
}

std::string schedule_words_utf8(const FXWString& text) {
    std::string out;
    icu::UnicodeString(text).toUTF8String(out);
    return out;
}

std::string schedule_words_size(uint64_t sectors) {
    return schedule_words_utf8(format_size(double(sectors) * 512, SIZE_AUTO));
}

// "with the 21 unused sectors after it": how many sectors before and after the area the line says
// the wipe writes beside it.
std::pair<uint64_t, uint64_t> schedule_words_slack(const std::string& line) {
    std::smatch m;
    uint64_t before = 0, after = 0;
    if (std::regex_search(line, m, std::regex(R"(with the (\d+) unused sectors? before it)"))) before = std::stoull(m[1]);
    else if (line.find("with the unused sector before it") != std::string::npos) before = 1;
    if (std::regex_search(line, m, std::regex(R"(with the (\d+) unused sectors? after it)"))) after = std::stoull(m[1]);
    else if (std::regex_search(line, m, std::regex(R"(before it and the (\d+) after it)"))) after = std::stoull(m[1]);
    else if (line.find("with the unused sector after it") != std::string::npos ||
             line.find("and the one after it") != std::string::npos)
        after = 1;
    return {before, after};
}

} // namespace

TEST(schedule_words, areas_are_named_plainly_with_one_size_and_passes_and_checks_are_counted_apart) {
    SKIP_UNLESS_TOOL("sfdisk");
    ASSERT_TRUE(init_number_formats()); // the sizes as the driver writes them
    // Type names that read as lists or asides inside a sentence.
    std::vector<std::string> listy_names;
    for (int t = 0; t < 256; ++t)
        if (const char* name = partition_type_name(uint8_t(t)))
            if (std::string n = name; n.find(',') != std::string::npos || n.find('(') != std::string::npos)
                listy_names.push_back(n);
    ASSERT_FALSE(listy_names.empty()) << "the type table has names with commas (\"NTFS, HPFS\")";
    const std::regex doubled(R"(\b(\w+) \1\b)");
    for (const schedule_words_case& c : schedule_words_cases) {
        SCOPED_TRACE(c.name);
        if (const std::string missing = schedule_words_missing_tool(c.tools); !missing.empty()) {
            std::printf("skipped %s: %s is not on the PATH\n", c.name, missing.c_str());
            continue;
        }
        temp_dir dir;
        const std::string image = dir / "disk.img", root = dir / "root";
        ASSERT_EQ(run_command("truncate -s " + std::to_string(c.mib) + "M " + shell_quote(image) + " && printf '%s' " +
                              shell_quote(c.table) + " | sfdisk -q " + shell_quote(image) + " >/dev/null 2>&1"),
                  0);
        const std::vector<schedule_words_part> parts = schedule_words_partitions(image);
        ASSERT_FALSE(parts.empty());
        if (*c.fill) {
            const std::string part = dir / "part.img";
            ASSERT_EQ(run_command("truncate -s " + std::to_string(parts[0].size * 512) + " " + shell_quote(part)), 0);
            if (c.on_loop && !loop_device::unavailable().empty()) {
                std::printf("skipped %s: %s\n", c.name, loop_device::unavailable().c_str());
                continue;
            }
            {
                std::optional<loop_device> loop;
                if (c.on_loop) {
                    loop.emplace(part);
                    ASSERT_TRUE(loop->attached()) << loop->reason();
                }
                std::string fill = c.fill;
                const std::pair<std::string, std::string> words[] = {
                    {"@PART@", shell_quote(c.on_loop ? loop->path() : part)},
                    {"@FILE@", shell_quote(part)},
                    {"@WRITER@", python_command() + " " +
                                     shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/disks/raid_member.py")}};
                for (const auto& [word, value] : words)
                    for (size_t at; (at = fill.find(word)) != std::string::npos;)
                        fill.replace(at, word.size(), value);
                ASSERT_EQ(run_command("(" + fill + ") >/dev/null 2>&1"), 0) << fill;
            }
            ASSERT_EQ(run_command("dd if=" + shell_quote(part) + " of=" + shell_quote(image) + " bs=512 seek=" +
                                  std::to_string(parts[0].start) + " conv=notrunc,sparse status=none"),
                      0);
        }
        ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
        write_file(dir / "alg.ini", schedule_words_algorithms);
        const std::string out = run_da_driver(root, "wipe --disk 1 " + std::string(c.wipe) + " --algorithms " +
                                                        shell_quote(dir / "alg.ini") + " </dev/null 2>/dev/null");
        std::vector<std::string> lines;
        std::string result;
        {
            std::istringstream in(out);
            const std::string key = "{\"schedule\":\"";
            for (std::string line; std::getline(in, line);) {
                if (line.rfind(key, 0) == 0) lines.push_back(line.substr(key.size(), line.size() - key.size() - 2));
                if (line.rfind("{\"result\":", 0) == 0) result = line;
            }
        }
        ASSERT_FALSE(lines.empty()) << out;
        std::string all;
        for (const std::string& line : lines)
            all += line + "\n";

        // The area the wipe names: partition 1, or the partition or region holding --at.
        std::smatch at_match;
        const std::string wipe = c.wipe;
        const bool partition_wipe = std::regex_search(wipe, at_match, std::regex(R"(--at (\d+))"));
        schedule_words_part area = parts[0];
        if (partition_wipe) {
            const uint64_t at = std::stoull(at_match[1]);
            for (const schedule_words_part& p : parts)
                if (at >= p.start && at < p.start + p.size) area = p;
        }
        const std::string size = schedule_words_size(area.size);
        for (std::string part : c.said) {
            for (size_t at; (at = part.find("@SIZE@")) != std::string::npos;)
                part.replace(at, 6, size);
            EXPECT_NE(all.find(part), std::string::npos) << "missing: " << part << "\nin:\n" << all;
        }
        for (const std::string& line : lines) {
            for (const char* word : c.unsaid) EXPECT_EQ(line.find(word), std::string::npos) << word << " in " << line;
            for (const std::string& name : listy_names) EXPECT_EQ(line.find(name), std::string::npos) << line;
            std::smatch twice;
            EXPECT_FALSE(std::regex_search(line, twice, doubled)) << "\"" << twice.str() << "\" in " << line;
            EXPECT_EQ(line.find('{'), std::string::npos) << "an unfilled placeholder: " << line;
            EXPECT_EQ(line.find(" passes, "), std::string::npos) << "a check counted as a pass: " << line;
        }

        // What the run wrote, from its own record: the area's sectors and the unused ones beside it
        // that the wipe line counts, nothing else.
        std::smatch written;
        ASSERT_TRUE(std::regex_search(result, written, std::regex(R"("areas":\[\{"disk":1,"first":(\d+),"count":(\d+))")))
            << result;
        const uint64_t first = std::stoull(written[1]), end = first + std::stoull(written[2]);
        if (!partition_wipe) continue;
        const std::string& wipe_line = lines[0];
        if (wipe_line.find("free space") != std::string::npos) {
            // A free region: its own sectors, between the partitions, with its own size.
            std::smatch region;
            ASSERT_TRUE(std::regex_search(wipe_line, region, std::regex(R"(sectors (\d+) to (\d+) \(([^,)]+))")))
                << wipe_line;
            area = {std::stoull(region[1]), std::stoull(region[2]) - std::stoull(region[1]) + 1};
            EXPECT_GE(area.start, parts[0].start + parts[0].size) << wipe_line;
            EXPECT_LE(area.start + area.size, parts[1].start) << wipe_line;
            EXPECT_EQ(region[3].str(), schedule_words_size(area.size)) << wipe_line;
        }
        ASSERT_LE(first, area.start);
        ASSERT_GE(end, area.start + area.size);
        const auto [before, after] = schedule_words_slack(wipe_line);
        EXPECT_EQ(before, area.start - first) << wipe_line;
        EXPECT_EQ(after, end - (area.start + area.size)) << wipe_line;
        // One size for the area in every line that names it.
        const std::regex sizes(R"(\d+(\.\d+)? (bytes|KB|MB|GB))");
        for (const std::string& line : lines)
            for (auto it = std::sregex_iterator(line.begin(), line.end(), sizes); it != std::sregex_iterator(); ++it)
                EXPECT_EQ(it->str(), schedule_words_size(area.size)) << line;
    }
}

// The counted words themselves, for the counts the made disks above do not all reach (one sector
// on a side, several checks).
TEST(schedule_words, passes_checks_and_unused_sectors_are_counted_in_words) {
    ASSERT_EQ(load_message_catalogue(), catalogue_status::ok) << "the catalogue beside the test program";
    struct counted {
        FXWString text;
        const char* said;
    };
    const FXWString size = FXWString(u"8 MB");
    const counted cases[] = {
        {passesText(1, 0), "1 pass"},
        {passesText(1, 1), "1 pass and a check"},
        {passesText(3, 1), "3 passes and a check"},
        {passesText(2, 2), "2 passes and 2 checks"},
        {slackText(size, 0, 0), "8 MB"},
        {slackText(size, 17, 0), "8 MB, with the 17 unused sectors before it"},
        {slackText(size, 0, 1), "8 MB, with the unused sector after it"},
        {slackText(size, 1, 1), "8 MB, with the unused sector before it and the one after it"},
        {slackText(size, 17, 304), "8 MB, with the 17 unused sectors before it and the 304 after it"},
        {guidPartitionTypeText("0fc63daf-8483-4772-8e79-3d69d8477de4"), "Linux data"},
        {guidPartitionTypeText("C12A7328-F81F-11D2-BA4B-00A0C93EC93B"), "EFI system"},
        {guidPartitionTypeText("12345678-1234-1234-1234-123456789ABC"), "unknown type"},
        {plainPartitionTypeText(0x07), "NTFS or exFAT"},
        {plainPartitionTypeText(0xCD), ""},
        {partitionTypeWords(0xCD), "type 0xCD"},
        {partitionNameWords(0x0C, FXWString(u"FAT12")), "FAT12"},
        {partitionWords(0xCD, FXWString(), FXWString(), size).details, "type 0xCD, no file system found, 8 MB"},
        {partitionWords(0x82, FXWString(), FXWString(), size).details, "no file system found, 8 MB"},
        {partitionWords(0x0C, FXWString(u"FAT12"), FXWString(u"STICK"), size).details, "“STICK”, 8 MB"},
    };
    for (const counted& c : cases)
        EXPECT_EQ(schedule_words_utf8(c.text), c.said);
}

// A delete that rewrites the MBR may change other entries there: the writer marks a partition
// active when none is, and fits the extended entry to its last logical partition. Every entry the
// run changed besides the deleted one, as sfdisk reads the disk before and after, is named in the
// schedule's words: the partition that becomes active, an entry's new type, the extended
// partition's new size.
namespace {

struct mbr_words_entry {
    uint64_t start = 0, size = 0;
    std::string type;
    bool bootable = false;
    unsigned number = 0; // sfdisk's number: the entry's slot + 1 for primaries
};

std::vector<mbr_words_entry> mbr_words_entries(const std::string& image) {
    const std::string json = command_output("sfdisk -J " + shell_quote(image));
    std::vector<mbr_words_entry> out;
    const std::regex entry(R"re(\{\s*"node":\s*"[^"]*?(\d+)",\s*"start":\s*(\d+),\s*"size":\s*(\d+),)re"
                           R"re(\s*"type":\s*"([0-9a-f]+)"(,\s*"bootable":\s*true)?)re");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), entry); it != std::sregex_iterator(); ++it)
        out.push_back({std::stoull((*it)[2]), std::stoull((*it)[3]), (*it)[4], (*it)[5].matched,
                       unsigned(std::stoul((*it)[1]))});
    return out;
}

// Every entry sfdisk reads in the MBR after the run that differs from the one at its start before
// it (an entry gone is the step's own) is named in the step's words: the partition that becomes
// active or stops being so, its new type, the extended partition's new size; where none differs,
// the words name no change of the table. An entry the step made (there are `made` of them) has
// the rest said by the step's own words: only an active flag it was given is looked for. True when
// some entry differs.
bool expect_mbr_changes_named(const std::vector<mbr_words_entry>& before, const std::vector<mbr_words_entry>& after,
                              const std::string& words, size_t made = 0) {
    bool changed = false;
    size_t new_entries = 0;
    for (const mbr_words_entry& now : after) {
        const auto found = std::find_if(before.begin(), before.end(),
                                        [&](const mbr_words_entry& b) { return b.start == now.start; });
        mbr_words_entry unflagged = now;
        unflagged.bootable = false;
        const mbr_words_entry* was = &unflagged;
        if (found == before.end())
            ++new_entries;
        else
            was = &*found;
        const std::string number = std::to_string(now.number);
        if (now.bootable != was->bootable) {
            changed = true;
            const char* said = now.bootable ? R"( \([^)]*\) becomes the active)" : R"( \([^)]*\) is no longer the active)";
            EXPECT_TRUE(std::regex_search(words, std::regex("partition " + number + said))) << words;
        }
        if (now.type != was->type) {
            changed = true;
            std::string code = now.type.size() < 2 ? "0" + now.type : now.type;
            for (char& ch : code) ch = char(std::toupper(static_cast<unsigned char>(ch)));
            EXPECT_TRUE(std::regex_search(words, std::regex("the type of partition " + number + " becomes [^;]*\\(0x" +
                                                            code + "\\)")))
                << words;
        }
        if (now.size != was->size) {
            changed = true;
            EXPECT_NE(words.find("the extended partition becomes " + schedule_words_size(now.size)), std::string::npos)
                << words;
        }
    }
    EXPECT_EQ(new_entries, made) << "entries the run made or moved";
    if (!changed) {
        EXPECT_EQ(words.find("writing the partition table"), std::string::npos) << words;
    }
    return changed;
}

} // namespace

TEST(schedule_words, every_entry_a_delete_changes_in_the_mbr_is_named) {
    SKIP_UNLESS_TOOL("sfdisk");
    ASSERT_TRUE(init_number_formats());
    struct mbr_case {
        const char* name;
        const char* table;
        uint64_t at;
    };
    const mbr_case cases[] = {
        {"the first of two logical partitions, behind a swap partition",
         "label: dos\nstart=2048,size=10240,type=82\nstart=12288,size=30720,type=5\n"
         "start=14336,size=8192,type=83\nstart=24576,size=8192,type=83\n",
         14336},
        {"the last logical partition",
         "label: dos\nstart=2048,size=10240,type=83,bootable\nstart=12288,size=30720,type=5\n"
         "start=14336,size=8192,type=83\nstart=24576,size=8192,type=83\n",
         24576},
        {"the first of two primary partitions, none active",
         "label: dos\nstart=2048,size=10240,type=83\nstart=12288,size=10240,type=83\n", 2048},
        {"a primary partition beside the active one",
         "label: dos\nstart=2048,size=10240,type=83,bootable\nstart=12288,size=10240,type=83\n", 12288},
    };
    for (const mbr_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string image = dir / "disk.img", root = dir / "root";
        ASSERT_EQ(run_command("truncate -s 40M " + shell_quote(image) + " && printf '%s' " + shell_quote(c.table) +
                              " | sfdisk -q " + shell_quote(image) + " >/dev/null 2>&1"),
                  0);
        const std::vector<mbr_words_entry> before = mbr_words_entries(image);
        ASSERT_FALSE(before.empty());
        ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
        write_file(dir / "alg.ini", schedule_words_algorithms);
        const std::string out =
            run_da_driver(root, "wipe --disk 1 --algorithm 1 --after delete --at " + std::to_string(c.at) +
                                    " --algorithms " + shell_quote(dir / "alg.ini") + " </dev/null 2>/dev/null");
        std::string words;
        {
            std::istringstream in(out);
            for (std::string line; std::getline(in, line);)
                if (line.rfind("{\"schedule\":\"", 0) == 0 && line.find("Delete") != std::string::npos) words = line;
        }
        ASSERT_FALSE(words.empty()) << out;
        const std::vector<mbr_words_entry> after = mbr_words_entries(image);
        ASSERT_EQ(after.size() + 1, before.size()) << out;
        if (!expect_mbr_changes_named(before, after, words)) {
            EXPECT_EQ(words.find("becomes"), std::string::npos) << words;
        }
    }
}

// A format where the partition lies writes the MBR only when its entry changes. After a wipe it
// keeps a type byte that already names the file system (FAT32 with or without LBA, FAT16 in either
// form), so the table stays as it was, whichever partition is active or none; where the type must
// change (FAT12 in a FAT16 partition, another kind asked for) the writer may also make a partition
// active, and every entry the run changed, as sfdisk reads the disk before and after, is named in
// the format's words.
namespace {

struct format_words_volume {
    const char* type;   // partition 1's type byte for sfdisk
    const char* name;
    const char* make;   // over @IMAGE@, a file of partition 1's size
    const char* tool;
};

const format_words_volume format_words_volumes[] = {
    {"b", "FAT32", "mkfs.fat -F 32 @IMAGE@", "mkfs.fat"},
    {"c", "FAT32 LBA", "mkfs.fat -F 32 @IMAGE@", "mkfs.fat"},
    {"6", "FAT16", "mkfs.fat -F 16 @IMAGE@", "mkfs.fat"},
    {"e", "FAT16 LBA", "mkfs.fat -F 16 @IMAGE@", "mkfs.fat"},
    {"7", "NTFS", "mkntfs -q -F -Q @IMAGE@", "mkntfs"},
    {"6", "FAT12 in a FAT16 partition", "mkfs.fat -F 12 @IMAGE@", "mkfs.fat"},
};

// The disk: partition 1 of 40 MiB holding the volume, a swap partition after it, and the active
// flag on partition 1, on partition 2 or on neither.
bool make_format_words_disk(const temp_dir& dir, const format_words_volume& v, int active) {
    const std::string image = dir / "disk.img", area = dir / "area.img";
    const std::string table = std::string("label: dos\nstart=2048,size=81920,type=") + v.type +
                              (active == 1 ? ",bootable" : "") + "\nstart=83968,size=8192,type=82" +
                              (active == 2 ? ",bootable" : "") + "\n";
    std::string make = v.make;
    make.replace(make.find("@IMAGE@"), 7, shell_quote(area));
    return run_command("truncate -s 48M " + shell_quote(image) + " && printf '%s' " + shell_quote(table) +
                       " | sfdisk -q " + shell_quote(image) + " >/dev/null 2>&1 && truncate -s 40M " +
                       shell_quote(area) + " && " + make + " >/dev/null 2>&1 && dd if=" + shell_quote(area) +
                       " of=" + shell_quote(image) + " bs=512 seek=2048 conv=notrunc status=none") == 0;
}

// The schedule's line that formats, as the driver printed it; empty without one.
std::string format_words_line(const std::string& out) {
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("{\"schedule\":\"", 0) == 0 && line.find("Format partition") != std::string::npos)
            return line;
    return {};
}

const char* const format_words_active[] = {"partition 1 active", "partition 2 active", "none active"};

} // namespace

TEST(schedule_words, every_entry_a_format_after_a_wipe_changes_in_the_mbr_is_named) {
    SKIP_UNLESS_TOOL("sfdisk");
    ASSERT_TRUE(init_number_formats());
    for (const format_words_volume& v : format_words_volumes) {
        if (!have_tool(v.tool)) {
            std::printf("skipped %s: %s is not on the PATH\n", v.name, v.tool);
            continue;
        }
        for (int active = 1; active <= 3; ++active) {
            SCOPED_TRACE(std::string(v.name) + ", " + format_words_active[active - 1]);
            temp_dir dir;
            const std::string image = dir / "disk.img", root = dir / "root";
            ASSERT_TRUE(make_format_words_disk(dir, v, active));
            const std::vector<mbr_words_entry> before = mbr_words_entries(image);
            ASSERT_EQ(before.size(), 2u);
            ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
            write_file(dir / "alg.ini", schedule_words_algorithms);
            int status = -1;
            const std::string out = run_da_driver(root,
                                                  "wipe --disk 1 --algorithm 1 --after format --at 4000 --algorithms " +
                                                      shell_quote(dir / "alg.ini") + " </dev/null 2>/dev/null",
                                                  &status);
            EXPECT_EQ(status, 0) << out;
            EXPECT_NE(out.find("\"after\":[{\"step\":\"format\",\"first\":2048,\"begun\":true,\"done\":true}]"),
                      std::string::npos)
                << out;
            const std::string words = format_words_line(out);
            ASSERT_FALSE(words.empty()) << out;
            const std::vector<mbr_words_entry> after = mbr_words_entries(image);
            ASSERT_EQ(after.size(), before.size()) << out;
            expect_mbr_changes_named(before, after, words);
            // A type byte that names the new file system already is kept: nothing of the table changes.
            if (std::string(v.name).find("FAT12") == std::string::npos) {
                for (size_t i = 0; i < after.size(); ++i) {
                    EXPECT_EQ(after[i].type, before[i].type) << "partition " << after[i].number;
                    EXPECT_EQ(after[i].size, before[i].size) << "partition " << after[i].number;
                    EXPECT_EQ(after[i].bootable, before[i].bootable) << "partition " << after[i].number;
                }
            }
        }
    }
}

// A step asked for by itself that writes the MBR: a format of another kind changes the type byte,
// a new partition is entered; the writer makes a partition active where none is (the swap
// partition, with no DOS partition left; the new FAT16 partition). Every entry the run changed,
// as sfdisk reads the disk before and after, is named in the step's words.
TEST(schedule_words, every_entry_a_step_of_its_own_changes_in_the_mbr_is_named) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.fat");
    ASSERT_TRUE(init_number_formats());
    const struct {
        const char* name;
        const char* commands; // after the disk is chosen and the journal marked
        const char* words;    // what the step's line starts with
        size_t made;          // entries it adds
    } steps[] = {
        {"a format as swap", "execute DA_SELECT_AT_SECTOR 4000\nexecute DA_FORMAT 0\nexecute DA_FS_KIND 7\n",
         "Format partition", 0},
        {"a format as NTFS", "execute DA_SELECT_AT_SECTOR 4000\nexecute DA_FORMAT 0\nexecute DA_FS_KIND 4\n",
         "Format partition", 0},
        {"a format as FAT16", "execute DA_SELECT_AT_SECTOR 4000\nexecute DA_FORMAT 0\nexecute DA_FS_KIND 5\n",
         "Format partition", 0},
        {"a new FAT16 partition", "execute DA_BEGIN_CREATE 0\nexecute DA_FS_KIND 5\n", "Create a partition", 1},
    };
    for (const auto& k : steps) {
        for (int active = 1; active <= 3; ++active) {
            SCOPED_TRACE(std::string(k.name) + " beside FAT32 LBA and swap, " + format_words_active[active - 1]);
            temp_dir dir;
            const std::string image = dir / "disk.img", root = dir / "root";
            ASSERT_TRUE(make_format_words_disk(dir, format_words_volumes[1], active));
            if (k.made) {
                ASSERT_EQ(run_command("printf 'label: dos\\nstart=2048,size=81920,type=c%s\\n' " +
                                      std::string(active == 1 ? "',bootable'" : "''") + " | sfdisk -q " +
                                      shell_quote(image) + " >/dev/null 2>&1"),
                          0)
                    << "room for the new partition";
            }
            const std::vector<mbr_words_entry> before = mbr_words_entries(image);
            ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
            write_file(dir / "script", std::string("execute DA_DISK_NUMBER 1\nexecute DA_OPERATION_MARK 1\n") +
                                           k.commands + "execute DA_END_OPERATION 0\nschedule\ncommit\n");
            const std::string out = run_da_driver(root, "run " + shell_quote(dir / "script"));
            ASSERT_NE(out.find("{\"commit\":true,\"error\":0}"), std::string::npos) << out;
            std::string words;
            std::istringstream in(out);
            for (std::string line; std::getline(in, line);)
                if (line.rfind(std::string("{\"schedule\":\"Step 1 of 1: ") + k.words, 0) == 0) words = line;
            ASSERT_FALSE(words.empty()) << out;
            const std::vector<mbr_words_entry> after = mbr_words_entries(image);
            ASSERT_EQ(after.size(), before.size() + k.made) << out;
            if (!k.made) {
                EXPECT_NE(after[0].type, before[0].type) << "the kind asked for calls for another type byte";
            }
            expect_mbr_changes_named(before, after, words, k.made);
        }
    }
}

// Two steps that each write the MBR: the first one's write gives the disk its active partition, and
// the second, which finds it so, does not say it again. Each change is named once, in the step
// whose write makes it.
TEST(schedule_words, a_change_the_table_writer_made_for_an_earlier_step_is_not_named_again) {
    SKIP_UNLESS_TOOL("sfdisk");
    ASSERT_TRUE(init_number_formats());
    temp_dir dir;
    const std::string image = dir / "disk.img", root = dir / "root";
    ASSERT_EQ(run_command("truncate -s 40M " + shell_quote(image) +
                          " && printf 'label: dos\\nstart=2048,size=20480,type=83\\nstart=22528,size=20480,type=83\\n"
                          "start=43008,size=20480,type=83\\n' | sfdisk -q " +
                          shell_quote(image) + " >/dev/null 2>&1"),
              0);
    ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
    write_file(dir / "script", "execute DA_DISK_NUMBER 1\nexecute DA_OPERATION_MARK 1\n"
                               "execute DA_SELECT_AT_SECTOR 3000\nexecute DA_DELETE_PARTITION 0\n"
                               "execute DA_SELECT_AT_SECTOR 50000\nexecute DA_DELETE_PARTITION 0\nschedule\ncommit\n");
    const std::string out = run_da_driver(root, "run " + shell_quote(dir / "script"));
    ASSERT_NE(out.find("{\"commit\":true,\"error\":0}"), std::string::npos) << out;
    const std::vector<mbr_words_entry> after = mbr_words_entries(image);
    ASSERT_EQ(after.size(), 1u) << out;
    EXPECT_TRUE(after[0].bootable) << "the writer's rule gives the one left the flag";
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("{\"schedule\":", 0) == 0) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << out;
    EXPECT_NE(lines[0].find("partition 2 (Linux) becomes the active"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].find("active"), std::string::npos) << lines[1];
}
