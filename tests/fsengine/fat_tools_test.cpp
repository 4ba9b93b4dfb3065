// fs-driver against dosfstools and mtools: volumes made by mkfs.fat, inside a larger disk image and
// filled with a random tree through mtools, are analysed and checked with the kind, size, cluster
// size and used and free clusters fsck.fat reports, the contents python put there and the label
// fatlabel reads; after our label change fatlabel and fsck.fat agree, every file reads back byte for
// byte, and no byte outside the volume changed.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "files/byte_order.h"
#include "tests/fsengine/driver_run.h"
#include "tests/fsengine/fat_fixture.h"
#include "tests/fsengine/fat_tools.h"
#include "tests/support/test_support.h"

namespace {

// One volume: mkfs.fat options, size, where it lies in the disk image and the tree it gets.
struct volume_row {
    // Becomes the last part of the test's name, so it has to be unique and made of letters and
    // digits.
    const char* name;
    const char* mkfs;
    uint64_t kib;
    // In sectors of 512 bytes: 2048 puts the volume at 1 MiB, 63 at byte 32256, which is no
    // multiple of 4096.
    uint64_t offset_sectors;
    int seed;        // 0: no tree (mtools does not take the volume)
    uint64_t tree_kib;
    // Compared with what the tools read back without any conversion, so it must be in capitals
    // already and have at most 11 characters.
    const char* new_label;
};

// The last row is FAT32 with a cluster count in the FAT16 range: 33000 KiB are 66000 sectors,
// while 65525 clusters of one sector and two FATs of 512 sectors would need 66549. A driver that
// went by the count alone would report the wrong kind.
const volume_row volume_rows[] = {
    {"Fat12OneSectorClusters", "-F 12 -s 1 -n SMALL12", 2000, 2048, 1, 500, "RELABELLED"},
    {"Fat12FourSectorClustersOneFat", "-F 12 -s 4 -f 1 -n ONEFAT", 8000, 63, 2, 1000, "X"},
    {"Fat16TwoSectorClusters", "-F 16 -s 2 -n MIXED", 20000, 2048, 3, 1500, "ELEVENCHARS"},
    {"Fat16SixteenSectorClustersNoLabel", "-F 16 -s 16 -f 1", 50000, 4096, 4, 1500, "NEW ONE"},
    {"Fat16NearItsLargestClusterCount", "-F 16 -s 1 -n BIG16", 33000, 2048, 5, 300, "B16"},
    {"Fat32OneSectorClusters", "-F 32 -s 1 -n F32ONE", 34000, 2048, 6, 1500, "RENAMED32"},
    {"Fat32OneFat", "-F 32 -s 1 -f 1 -n F32SINGLE", 36000, 63, 7, 800, "SINGLE"},
    {"Fat32BelowTheSuggestedClusterCount", "-F 32 -s 1 -n SMALL32", 33000, 2048, 0, 0, "STILL32"},
};

// googletest finds this by argument lookup, so it must stay in the namespace of volume_row;
// without it a failure prints the row as raw bytes.
void PrintTo(const volume_row& row, std::ostream* out) {
    *out << row.name;
}

class FatVolume : public ::testing::TestWithParam<volume_row> {};

// FAT12 and FAT16 share kind 5; the fs_flags field tells them apart. Text, because driver fields
// are compared as text.
std::string kind_for_bits(uint64_t bits) {
    return bits == 32 ? "6" : "5";
}

} // namespace

// The steps build on one another: the tree is copied in, fsck.fat's figures are taken as the
// reference, the driver analyses and checks, then changes the label, and the same reference has to
// hold afterwards.
TEST_P(FatVolume, AgreesWithDosfstoolsAndMtools) {
    SKIP_UNLESS_TOOL("mkfs.fat");
    SKIP_UNLESS_TOOL("fsck.fat");
    SKIP_UNLESS_TOOL("fatlabel");
    SKIP_UNLESS_TOOL("mcopy");
    const volume_row& row = GetParam();
    temp_dir dir;
    const std::string area = dir / "area.img", disk = dir / "disk.img", tree = dir / "tree", out = dir / "out";
    ASSERT_TRUE(make_fat_image(area, row.mkfs, row.kib)) << row.mkfs;
    const uint64_t offset = row.offset_sectors * 512, size = row.kib * 1024;
    // Known bytes on both sides of the volume, kept in memory to show later that the driver wrote
    // nothing outside it.
    const std::string head = pattern(offset), tail = pattern(MiB);
    write_file(disk, head + read_file(area) + tail);
    // The driver takes the place in sectors, not bytes: 2000 KiB become a count of 4000.
    const std::string where = shell_quote(disk) + " --first " + std::to_string(row.offset_sectors) +
                              " --count " + std::to_string(size / 512);

    tree_counts contents;
    // Without a tree the counts stay 0, and the expectations below become no files and one
    // directory, the root.
    if (row.seed) contents = fill(disk, offset, tree, row.seed, row.tree_kib);
    // The area file still holds the empty volume. It has to be cut out of the disk again before
    // fsck.fat sees the files.
    extract(disk, offset, size, area);
    const fsck_report before = fsck(area);
    // Later expectations are computed from this report, so there is no point in going on without a
    // good one.
    ASSERT_EQ(before.status, 0) << before.output;
    const uint64_t spc = before.cluster_bytes / 512;

    // Compares a driver result with an fsck.fat report. Block sizes are in sectors, and fs_size
    // ends with the last whole cluster: a data area at sector 33 with 100 clusters of 4 sectors
    // gives 433, leaving out sectors at the end too few for a cluster.
    auto expect_description = [&](const driver_result& r, const fsck_report& f) {
        EXPECT_EQ(r.field("code"), "0") << r.json;
        EXPECT_EQ(r.field("kind"), kind_for_bits(f.bits)) << r.json;
        EXPECT_EQ(r.field("fs_flags"), f.bits == 12 ? "1" : "0") << "FAT12 flag";
        EXPECT_EQ(r.field("block_size"), std::to_string(spc));
        EXPECT_EQ(r.field("block_count"), std::to_string(f.clusters));
        EXPECT_EQ(r.field("used_blocks"), std::to_string(f.used));
        EXPECT_EQ(r.field("free_blocks"), std::to_string(f.total - f.used));
        EXPECT_EQ(r.field("fs_size"), std::to_string(f.data_sector + f.clusters * spc));
    };

    const driver_result analysed = run_driver("analyse " + where);
    expect_description(analysed, before);
    // Analysis and check must agree on the numbers; this field is what tells their results apart.
    EXPECT_EQ(analysed.field("checked"), "0");
    EXPECT_EQ(trimmed(analysed.field("label")), fatlabel(area));
    // The analysis counts what the volume holds as the check does, subdirectories included.
    EXPECT_EQ(analysed.field("file_count"), std::to_string(contents.files));
    EXPECT_EQ(analysed.field("directory_count"), std::to_string(contents.directories + 1)) << "and the root";
    EXPECT_EQ(analysed.field("data_bytes"), std::to_string(contents.bytes));

    const driver_result checked = run_driver("check " + where);
    expect_description(checked, before);
    EXPECT_EQ(checked.field("checked"), "1");
    EXPECT_EQ(checked.field("problems"), "0");
    EXPECT_EQ(checked.field("file_count"), std::to_string(contents.files));
    EXPECT_EQ(checked.field("directory_count"), std::to_string(contents.directories + 1)) << "and the root";
    EXPECT_EQ(checked.field("data_bytes"), std::to_string(contents.bytes));

    const driver_result labelled = run_driver("label " + where + " --label " + shell_quote(row.new_label));
    EXPECT_EQ(labelled.field("code"), "0") << labelled.json;
    // Stays 0 although the label was written, so success has to be read from the code and the
    // label.
    EXPECT_EQ(labelled.field("changed"), "0");
    EXPECT_EQ(trimmed(labelled.field("label")), row.new_label);

    const std::string after = read_file(disk);
    // Must hold before the comparisons: compare() throws when its start lies past the end of a
    // shorter string.
    ASSERT_EQ(after.size(), head.size() + size + tail.size());
    EXPECT_EQ(after.compare(0, offset, head), 0) << "bytes before the volume changed";
    EXPECT_EQ(after.compare(offset + size, std::string::npos, tail), 0) << "bytes after the volume changed";
    // fatlabel and fsck.fat read the area file, which still has the old label until it is cut out
    // again.
    extract(disk, offset, size, area);
    EXPECT_EQ(fatlabel(area), row.new_label);
    const fsck_report relabelled = fsck(area);
    EXPECT_EQ(relabelled.status, 0) << relabelled.output;
    EXPECT_EQ(relabelled.output.find("differences"), std::string::npos) << relabelled.output;
    EXPECT_EQ(relabelled.used, before.used);
    // Only FAT32 keeps a second boot sector. Byte 50 gives its sector number counted from the
    // start of the volume, hence the added offset.
    if (before.bits == 32) {
        const std::string boot = after.substr(offset, 512);
        const uint32_t backup = get_le16(boot.data() + 50);
        EXPECT_EQ(after.substr(offset + backup * 512, 512), boot) << "the backup boot sector follows";
    }
    if (row.seed) {
        ASSERT_EQ(run_command("MTOOLS_SKIP_CHECK=1 mcopy -s -n " + mtools_image(disk, offset) + " ::/ " +
                              shell_quote(out) + " >/dev/null 2>&1"),
                  0);
        EXPECT_EQ(command_output("diff -r " + shell_quote(tree) + " " + shell_quote(out) + " 2>&1"), "")
            << "every file reads back as it was written";
    }
    // Compared with the figures from before the change: a new label may not alter the number of
    // used clusters or files.
    const driver_result again = run_driver("check " + where);
    expect_description(again, before);
    EXPECT_EQ(trimmed(again.field("label")), row.new_label);
    EXPECT_EQ(again.field("file_count"), checked.field("file_count"));
}

INSTANTIATE_TEST_SUITE_P(Volumes, FatVolume, ::testing::ValuesIn(volume_rows),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// A volume made by mkfs.fat at the start of an image of its own, with files copied in by mtools.
struct label_volume {
    // Declared before image, whose initialiser uses it; members are initialised in the order of
    // declaration.
    temp_dir dir;
    std::string image = dir / "fat.img";
    // A constructor cannot return a failure, so this stays false unless the image and every file
    // copy succeeded. Tests assert it before they use the volume.
    bool made = false;
    label_volume(const std::string& mkfs, uint64_t kib, const std::vector<std::string>& files = {}) {
        if (!make_fat_image(image, mkfs, kib)) return;
        for (const std::string& name : files) {
            // Each file holds its own name, so a test can tell from the name alone what must read
            // back.
            write_file(dir / name, "contents of " + name);
            if (mtools("mcopy", image, 0, shell_quote(dir / name) + " ::/") != 0) return;
        }
        made = true;
    }
    driver_result label(const std::string& text) const {
        return run_driver("label " + shell_quote(image) + " --first 0 --label " + shell_quote(text));
    }
    // Reads the image anew on each call. A caller that wants to compare before and after has to
    // keep the first result.
    std::vector<uint8_t> bytes() const {
        const std::string s = read_file(image);
        return {s.begin(), s.end()};
    }
};

// The index of the root's label entry (not deleted, not a long-name part), or -1.
int label_entry(const std::vector<uint8_t>& img) {
    const fat_layout l = fat_layout::read(img.data());
    for (uint32_t i = 0; i < l.root_capacity(); ++i) {
        const uint8_t* e = img.data() + l.root_offset() + uint64_t(i) * 32;
        // A first byte of 0 marks the end of the directory; entries after it are not in use.
        if (e[0] == 0) break;
        // Long-name parts have attribute 0x0F, which includes the label bit 0x08, so they must be
        // ruled out before that bit is tested. 0xE5 as first byte marks a deleted entry.
        if (e[0] != 0xE5 && (e[11] & 0x3F) != 0x0F && (e[11] & 0x08)) return int(i);
    }
    return -1;
}

std::string boot_label(const std::vector<uint8_t>& img) {
    const fat_layout l = fat_layout::read(img.data());
    // The FAT32 boot sector has 28 more bytes of parameters ahead of the label, which moves it
    // from byte 43 to 71. The 11 characters are returned with their padding.
    return std::string(reinterpret_cast<const char*>(img.data()) + (l.bits == 32 ? 71 : 43), 11);
}

struct width_row {
    const char* mkfs;
    uint64_t kib;
};
const width_row fat16_and_fat32[] = {{"-F 16 -s 1 -n OLDNAME", 8192}, {"-F 32 -s 1 -n OLDNAME", 34000}};

} // namespace

TEST(FatLabel, FirstByteE5IsKeptAs05InTheRootEntry) {
    SKIP_UNLESS_TOOL("mkfs.fat");
    SKIP_UNLESS_TOOL("fatlabel");
    for (const width_row& w : fat16_and_fat32) {
        SCOPED_TRACE(w.mkfs);
        label_volume v(w.mkfs, w.kib);
        ASSERT_TRUE(v.made);
        // The literal is split because B and C are hexadecimal digits and would otherwise be read
        // as part of the escape.
        const driver_result r = v.label("\xE5" "BC");
        EXPECT_EQ(r.field("code"), "0") << r.json;
        EXPECT_EQ(r.field("label"), "\\u0005BC        ") << "stored the way FAT stores it";
        const std::vector<uint8_t> img = v.bytes();
        const int at = label_entry(img);
        // label_entry passes over entries that begin with 0xE5, so finding one already shows that
        // the byte was not stored as given.
        ASSERT_GE(at, 0);
        const fat_layout l = fat_layout::read(img.data());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(img.data()) + l.root_offset() + at * 32, 11),
                  "\x05" "BC        ");
        EXPECT_EQ(boot_label(img), "\xE5" "BC        ") << "the boot sector keeps the name's own byte";
        EXPECT_EQ(fatlabel(v.image), "\xC3\x95" "BC") << "CP850 0xE5 is U+00D5";
        // The check has to report the root entry's form, with 05, and not the boot sector's, which
        // keeps E5.
        const driver_result again = run_driver("check " + shell_quote(v.image) + " --first 0");
        EXPECT_EQ(again.field("code"), "0");
        EXPECT_EQ(again.field("label"), "\\u0005BC        ");
    }
}

TEST(FatLabel, BlankLabelRemovesTheEntry) {
    SKIP_UNLESS_TOOL("mkfs.fat");
    SKIP_UNLESS_TOOL("fatlabel");
    SKIP_UNLESS_TOOL("fsck.fat");
    label_volume v("-F 16 -s 1 -n OLDNAME", 8192);
    ASSERT_TRUE(v.made);
    // The volume must have an entry first, or the -1 expected below would prove nothing.
    ASSERT_GE(label_entry(v.bytes()), 0);
    const driver_result r = v.label("");
    EXPECT_EQ(r.field("code"), "0") << r.json;
    EXPECT_EQ(label_entry(v.bytes()), -1);
    // The boot sector has no way to leave the field out, so it gets the customary text for a
    // volume without a label, padded to 11 characters.
    EXPECT_EQ(boot_label(v.bytes()), "NO NAME    ");
    EXPECT_EQ(fatlabel(v.image), "");
    const fsck_report f = fsck(v.image);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.output.find("not valid"), std::string::npos) << f.output;
}

// The label rules of FAT: letters kept in capitals, FAT's forbidden characters, control characters,
// a leading space and more than 11 characters refused with a message saying which, the volume left
// byte for byte as it was; every label taken is one fsck.fat calls valid and blkid reads back.
TEST(FatLabel, RulesOfFatToolsAreKeptAndBrokenOnesRefused) {
    SKIP_UNLESS_TOOL("mkfs.fat");
    SKIP_UNLESS_TOOL("fsck.fat");
    SKIP_UNLESS_TOOL("blkid");
    struct label_rule {
        std::string given;
        std::string stored;  // as blkid reads it; empty: refused
        std::string message; // what the refusal says
    };
    // Applied in turn to the same volume, so each label taken is the starting state of the next
    // rule. Mixed-Case_1 is refused for its 12 characters, not its letters, while TRAILING with
    // three spaces has just 11.
    std::vector<label_rule> rules = {
        {"DATA", "DATA", ""},
        {"backup 2024", "BACKUP 2024", ""},
        {"Mixed-Case_1", "", "at most 11 characters"},
        {"a label of twenty ch", "", "at most 11 characters"},
        {"ELEVEN CHAR", "ELEVEN CHAR", ""},
        {"TRAILING   ", "TRAILING", ""},
        {"#$%&'()-@^_", "#$%&'()-@^_", ""},
        {"{}~!`", "{}~!`", ""},
        {" LEADING", "", "cannot begin with a space"},
        {"TAB\tHERE", "", "control characters"},
    };
    for (const char c : std::string("*?/\\|:\"<>+,;=[].")) {
        // The message names the character; the driver's JSON escapes a quote and a backslash.
        const std::string shown = c == '"' || c == '\\' ? std::string("'\\") + c + "'" : std::string("'") + c + "'";
        // The character stands between two letters, so neither the length nor the leading-space
        // rule can answer in its place.
        rules.push_back({std::string("A") + c + "B", "", "cannot contain " + shown});
    }
    // The size 1440 also serves below to recognise the FAT12 row; changing it here alone would
    // leave the forbidden characters untested.
    for (const width_row& w : {width_row{"-F 12 -s 1 -n OLDNAME", 1440}, fat16_and_fat32[0], fat16_and_fat32[1]}) {
        label_volume v(w.mkfs, w.kib, {"KEEP.TXT"});
        ASSERT_TRUE(v.made);
        for (const label_rule& rule : rules) {
            // The forbidden characters are one check for every width: on the smallest volume only.
            if (rule.message.rfind("cannot contain", 0) == 0 && w.kib != 1440) continue;
            SCOPED_TRACE(std::string(w.mkfs) + ", label \"" + rule.given + "\"");
            // Read again for each rule, since an earlier accepted label has changed the image.
            const std::string before = read_file(v.image);
            const driver_result r = v.label(rule.given);
            // An empty stored label means refusal, so removing a label cannot be a row here;
            // BlankLabelRemovesTheEntry covers it.
            if (rule.stored.empty()) {
                EXPECT_EQ(r.status, 1) << r.json;
                EXPECT_EQ(r.field("code"), "9") << r.json;
                EXPECT_NE(r.json.find(rule.message), std::string::npos) << r.json;
                EXPECT_EQ(r.field("changed"), "0") << r.json;
                // Compared inside EXPECT_TRUE because EXPECT_EQ would print both whole images on a
                // failure.
                EXPECT_TRUE(read_file(v.image) == before) << "a refused label changed the volume";
                continue;
            }
            EXPECT_EQ(r.status, 0) << r.json;
            EXPECT_EQ(trimmed(r.field("label")), rule.stored) << r.json;
            const fsck_report f = fsck(v.image);
            EXPECT_EQ(f.status, 0) << f.output;
            EXPECT_EQ(f.output.find("not valid"), std::string::npos) << f.output;
            // With -p blkid probes the image itself and bypasses its cache, which could hold the
            // label of an earlier rule.
            EXPECT_EQ(trimmed(command_output("blkid -p -o value -s LABEL " + shell_quote(v.image))), rule.stored);
        }
    }
}

// A root directory with no entry left for the label: the volume is laid out again in place with a
// larger root (the label retry), every file kept.
TEST(FatLabel, FullRootIsLaidOutAgainWithRoomForTheLabel) {
    SKIP_UNLESS_TOOL("mkfs.fat");
    SKIP_UNLESS_TOOL("mcopy");
    SKIP_UNLESS_TOOL("fsck.fat");
    std::vector<std::string> files;
    // Names that fit 8 and 3 capitals take one entry each, so 16 files fill the 16 entries of -r
    // 16. Longer names would need more entries and would not all fit.
    for (int i = 0; i < 16; ++i)
        files.push_back("FILE" + std::to_string(i) + ".TXT");
    label_volume full("-F 12 -s 1 -r 16", 2000, files);
    ASSERT_TRUE(full.made);
    const driver_result r = full.label("FULL");
    EXPECT_EQ(r.field("code"), "0") << r.json;
    EXPECT_EQ(r.field("changed"), "0");
    EXPECT_EQ(fatlabel(full.image), "FULL");
    const fsck_report f = fsck(full.image);
    EXPECT_EQ(f.status, 0) << f.output;
    // mdir -b prints one line for each file, so the count shows that none was lost or added; the
    // contents are compared next.
    EXPECT_EQ(command_output("MTOOLS_SKIP_CHECK=1 mdir -b " + mtools_image(full.image, 0) + " ::/ | wc -l"), "16\n");
    for (const std::string& name : files)
        EXPECT_EQ(command_output("MTOOLS_SKIP_CHECK=1 mtype " + mtools_image(full.image, 0) + " ::/" + name),
                  "contents of " + name);

    // With 15 files one of the 16 entries is free, and the label can go in without a larger root.
    files.pop_back();
    label_volume fits("-F 12 -s 1 -r 16", 2000, files);
    ASSERT_TRUE(fits.made);
    EXPECT_EQ(fits.label("FITS").field("code"), "0");
    EXPECT_EQ(fatlabel(fits.image), "FITS");
    EXPECT_EQ(command_output("MTOOLS_SKIP_CHECK=1 mdir -b " + mtools_image(fits.image, 0) + " ::/ | wc -l"), "15\n");
}

TEST(FatLabel, EveryOtherRootEntryStaysAsItWas) {
    SKIP_UNLESS_TOOL("mkfs.fat");
    SKIP_UNLESS_TOOL("mcopy");
    SKIP_UNLESS_TOOL("fatlabel");
    for (const width_row& w : fat16_and_fat32) {
        SCOPED_TRACE(w.mkfs);
        label_volume v(w.mkfs, w.kib,
                       {"First long file name.txt", "Second long file name.txt", "Third long file name.txt"});
        ASSERT_TRUE(v.made);
        // Leaves deleted entries, long-name parts included, between those of the files that stay.
        // The label change may neither reuse nor clear them.
        ASSERT_EQ(mtools("mdel", v.image, 0, shell_quote("::/Second long file name.txt")), 0);
        const std::vector<uint8_t> before = v.bytes();
        const int at = label_entry(before);
        ASSERT_GE(at, 0);
        EXPECT_EQ(v.label("KEPT").field("code"), "0");
        const std::vector<uint8_t> after = v.bytes();
        const fat_layout l = fat_layout::read(after.data());
        // Goes through the whole capacity and does not stop at the end mark, so a write into
        // unused entries shows up too.
        for (uint32_t i = 0; i < l.root_capacity(); ++i) {
            const uint64_t o = l.root_offset() + uint64_t(i) * 32;
            const bool same = std::equal(before.begin() + int64_t(o), before.begin() + int64_t(o + 32),
                                         after.begin() + int64_t(o));
            // Works both ways: other entries must be equal, and the label's own entry, at its old
            // index, must differ.
            EXPECT_EQ(same, int(i) != at) << "entry " << i;
        }
        EXPECT_EQ(fatlabel(v.image), "KEPT");
        for (const char* name : {"First long file name.txt", "Third long file name.txt"})
            EXPECT_EQ(command_output("MTOOLS_SKIP_CHECK=1 mtype " + mtools_image(v.image, 0) + " " +
                                     shell_quote(std::string("::/") + name)),
                      std::string("contents of ") + name);
    }
}

// Cluster counts at the edges of the FAT widths, made by changing the sector count of a volume
// mkfs.fat made: fewer than 4085 clusters is FAT12, fewer than 65525 FAT16, as fsck.fat says too.
TEST(FatWidth, BoundariesFollowTheRuleEveryImplementationUses) {
    SKIP_UNLESS_TOOL("mkfs.fat");
    SKIP_UNLESS_TOOL("fsck.fat");
    struct row {
        const char* mkfs;
        uint64_t kib;
        uint32_t clusters;
        // The driver's result code as text: 0 for a volume it takes, 5 for one it refuses.
        const char* code;
        const char* fs_flags;
        uint64_t fsck_bits; // 0: fsck.fat refuses the volume too
    };
    // A row changes only the sector count, not the FATs. One cluster more than 4084 puts a volume
    // laid out with 12-bit entries into the FAT16 range, and one more than 65524 puts a FAT16
    // volume into the FAT32 range; both must be refused.
    for (auto [mkfs, kib, clusters, code, flags, bits] :
         {row{"-F 12 -s 1", 2070, 4084, "0", "1", 12}, row{"-F 16 -s 1", 2080, 4085, "0", "0", 16},
          row{"-F 12 -s 1", 2070, 4085, "5", "", 0}, row{"-F 16 -s 1", 33000, 65524, "0", "0", 16},
          row{"-F 16 -s 1", 33000, 65525, "5", "", 0}}) {
        SCOPED_TRACE(std::string(mkfs) + " with " + std::to_string(clusters) + " clusters");
        temp_dir dir;
        const std::string image = dir / "fat.img";
        ASSERT_TRUE(make_fat_image(image, mkfs, kib));
        std::string bytes = read_file(image);
        uint8_t* s = reinterpret_cast<uint8_t*>(bytes.data());
        const fat_layout l = fat_layout::read(s);
        // Turns the cluster count back into sectors: everything ahead of the first cluster plus
        // the clusters themselves, with no sectors left over that could blur the boundary.
        const uint32_t total = l.first_data + clusters * l.cluster_sectors;
        // The count stands in the 16-bit field at byte 19 if it fits, otherwise in the 32-bit
        // field at byte 32, and the field not used is 0. The rows with about 4085 clusters use the
        // first, those with about 65525 the second.
        put_le16(s + 19, total <= 0xFFFF ? uint16_t(total) : 0);
        put_le32(s + 32, total <= 0xFFFF ? 0 : total);
        // Makes the image as long as the new count says, cutting it or adding zeros. It may move
        // the string's storage, so s must not be used after this.
        bytes.resize(uint64_t(total) * 512, '\0');
        write_file(image, bytes);
        const fsck_report f = fsck(image);
        if (bits) {
            EXPECT_EQ(f.status, 0) << f.output;
            EXPECT_EQ(f.bits, bits);
            EXPECT_EQ(f.clusters, clusters);
        } else {
            EXPECT_NE(f.status, 0) << f.output;
        }
        // The kind is given, not detected, and is 5 for all rows, even where the count would mean
        // FAT32.
        const driver_result r = run_driver("check " + shell_quote(image) + " --first 0 --kind 5");
        EXPECT_EQ(r.field("code"), code) << r.json;
        // Made a std::string because comparing two char pointers with == would compare addresses.
        // A refused volume has no flags or count to look at.
        if (std::string(code) == "0") {
            EXPECT_EQ(r.field("fs_flags"), flags);
            EXPECT_EQ(r.field("block_count"), std::to_string(clusters));
        }
    }
}
