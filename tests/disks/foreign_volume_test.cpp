// Disks that hold something this program does not handle and no partition table: LUKS containers,
// btrfs, XFS, exFAT, an LVM physical volume, ISO 9660 and squashfs images, a GUID partition table
// whose protective MBR was cleared. Each is made by its own tool and is what blkid says it is; the
// engine claims the disk whole under libblkid's name and label, refuses a wipe of a part of it
// without a byte written, and wipes the whole disk. A disk with a valid table keeps its free space
// free but for the sectors a volume libblkid names beside the table holds, and libblkid's answers
// are cut to size however they read.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "disks/foreign_signature.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/test_support.h"

namespace {

const char* const foreign_test_zero_algorithm = "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n";

// The area lines of a listing (those without a device path).
std::vector<std::string> foreign_test_areas(const std::string& listing) {
    std::istringstream in(listing);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (line.find("\"kind\":") != std::string::npos) out.push_back(line);
    return out;
}

// An LVM physical volume's label as the LVM tools write it (sector 1: the label header with its
// checksum, the volume's id and size, no data or metadata areas): pvcreate wants a block device.
const char* const foreign_test_lvm_label = R"(
import struct, sys, zlib
path = sys.argv[1]
size = 64 << 20
pv = b"LVMTESTPVUUID0123456789ABCDEFGHIJ"[:32] + struct.pack("<Q", size) + bytes(32)
body = struct.pack("<I", 32) + b"LVM2 001" + pv
body += bytes(512 - 20 - len(body))
crc = ~zlib.crc32(body, ~0xF597A6CF & 0xFFFFFFFF) & 0xFFFFFFFF
with open(path, "r+b") as f:
    f.seek(512)
    f.write(b"LABELONE" + struct.pack("<QI", 1, crc) + body)
)";

struct foreign_case {
    const char* name;
    const char* tools;    // skipped with the reason when one is missing (names split by blanks)
    const char* command;  // @IMAGE@ (64 MiB, zero), @DIR@ (a folder with a file), @KEY@ and @LVM@ stand for paths
    const char* reported; // what blkid itself says of the image
    const char* type;     // what the listing calls it
    const char* label;
};

const foreign_case foreign_cases[] = {
    {"LUKS1", "cryptsetup",
     "cryptsetup luksFormat --batch-mode --type luks1 --pbkdf-force-iterations 1000 --key-file @KEY@ @IMAGE@",
     "crypto_LUKS", "crypto_LUKS", ""},
    {"LUKS2", "cryptsetup",
     "cryptsetup luksFormat --batch-mode --type luks2 --pbkdf pbkdf2 --pbkdf-force-iterations 1000 "
     "--label SECRET --key-file @KEY@ @IMAGE@",
     "crypto_LUKS", "crypto_LUKS", "SECRET"},
    // The header's checksum lies where an MBR keeps its type bytes: one that reads as a disk
    // overlay's type is still no MBR.
    {"LUKS2 with an overlay's type byte in its checksum", "cryptsetup",
     "cryptsetup luksFormat --batch-mode --type luks2 --pbkdf pbkdf2 --pbkdf-force-iterations 1000 "
     "--key-file @KEY@ @IMAGE@ && printf 'B' | dd of=@IMAGE@ bs=1 seek=450 conv=notrunc status=none",
     "crypto_LUKS", "crypto_LUKS", ""},
    {"btrfs", "mkfs.btrfs", "mkfs.btrfs -q -M -L BTRVOL @IMAGE@", "btrfs", "btrfs", "BTRVOL"},
    // Below 300 MiB mkfs.xfs wants to be told it makes a test volume.
    {"XFS", "mkfs.xfs", "TEST_DEV=1 TEST_DIR=1 QA_CHECK_FS=1 mkfs.xfs -q -L XFSVOL @IMAGE@", "xfs", "xfs", "XFSVOL"},
    {"exFAT", "mkfs.exfat", "mkfs.exfat -L EXVOL @IMAGE@", "exfat", "exfat", "EXVOL"},
    {"LVM physical volume", "python3", "python3 @LVM@ @IMAGE@", "LVM2_member", "LVM2_member", ""},
    {"ISO 9660", "xorriso", "xorriso -as mkisofs -quiet -V ISOVOL -o @IMAGE@ @DIR@ && truncate -s 64M @IMAGE@", "iso9660",
     "iso9660", "ISOVOL"},
    {"squashfs", "mksquashfs", "mksquashfs @DIR@ @IMAGE@ -quiet -noappend && truncate -s 64M @IMAGE@", "squashfs", "squashfs",
     ""},
    {"GUID table without its protective MBR", "sfdisk",
     "printf 'label: gpt\\nstart=2048,size=4096\\nstart=8192,size=4096\\n' | sfdisk -q @IMAGE@ && "
     "dd if=/dev/zero of=@IMAGE@ bs=512 count=1 conv=notrunc status=none",
     "gpt", "gpt", ""},
    // An XFS superblock written over the start of a btrfs volume: blkid cannot tell which of the two
    // the disk holds, and either one means it is not free.
    {"XFS over btrfs", "mkfs.xfs mkfs.btrfs",
     "mkfs.btrfs -q -M @IMAGE@ && truncate -s 64M @IMAGE@.xfs && "
     "TEST_DEV=1 TEST_DIR=1 QA_CHECK_FS=1 mkfs.xfs -q @IMAGE@.xfs && "
     "dd if=@IMAGE@.xfs of=@IMAGE@ bs=512 count=1 conv=notrunc status=none",
     "ambivalent", "xfs / btrfs", ""},
};

// The first tool of the blank-separated list that is not on the PATH; empty when all are.
std::string foreign_test_missing_tool(const std::string& tools) {
    std::istringstream in(tools);
    for (std::string tool; in >> tool;)
        if (!have_tool(tool)) return tool;
    return {};
}

std::string foreign_test_command(std::string command, const temp_dir& dir, const std::string& image) {
    const std::pair<const char*, std::string> places[] = {
        {"@IMAGE@", image}, {"@DIR@", dir / "content"}, {"@KEY@", dir / "key"}, {"@LVM@", dir / "lvm.py"}};
    for (const auto& [word, path] : places)
        for (size_t at; (at = command.find(word)) != std::string::npos;)
            command.replace(at, std::string(word).size(), shell_quote(path));
    return command;
}

// What blkid itself reports of the image: its TYPE, "ambivalent" when it finds more than one
// (its exit status 8), or else its PTTYPE as probed with a lost protective MBR taken into account
// (the GPT header in sector 1).
std::string foreign_test_blkid_type(const std::string& image) {
    int status = 0;
    const std::string type =
        command_output("blkid -p -o value -s TYPE " + shell_quote(image) + " 2>/dev/null", &status);
    if (!type.empty()) return type.substr(0, type.find('\n'));
    if (status == 8) return "ambivalent";
    const std::string header = command_output("dd if=" + shell_quote(image) + " bs=1 skip=512 count=8 status=none");
    return header == "EFI PART" ? "gpt" : "";
}

} // namespace

TEST(foreign_volumes, are_claimed_under_blkids_name_a_part_is_never_wiped_and_the_whole_disk_is) {
    SKIP_UNLESS_TOOL("blkid");
    for (const foreign_case& c : foreign_cases) {
        SCOPED_TRACE(c.name);
        if (const std::string missing = foreign_test_missing_tool(c.tools); !missing.empty()) {
            std::printf("skipped %s: %s is not on the PATH\n", c.name, missing.c_str());
            continue;
        }
        temp_dir dir;
        const std::string image = dir / "volume.img", copy = dir / "copy.img", root = dir / "root";
        ASSERT_EQ(run_command("mkdir " + shell_quote(dir / "content") + " && echo kept > " +
                              shell_quote(dir / "content/a.txt") + " && head -c 32 /dev/urandom > " +
                              shell_quote(dir / "key") + " && truncate -s 64M " + shell_quote(image)),
                  0);
        write_file(dir / "lvm.py", foreign_test_lvm_label);
        const std::string command = foreign_test_command(c.command, dir, image);
        ASSERT_EQ(run_command("{ " + command + "; } >/dev/null 2>&1"), 0) << command;
        ASSERT_EQ(foreign_test_blkid_type(image), c.reported) << "the fixture is not what its tools should make";
        ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(copy)), 0);
        ASSERT_TRUE(make_sysroot(root, plain_entry(image)));

        const std::vector<std::string> areas = foreign_test_areas(run_da_driver(root, "list"));
        ASSERT_EQ(areas.size(), 1u) << ::testing::PrintToString(areas);
        const uint64_t bytes = std::filesystem::file_size(image);
        const std::string sectors = std::to_string(bytes / 512);
        EXPECT_NE(areas[0].find("\"kind\":\"claimed\",\"first\":0,\"count\":" + sectors +
                                ",\"type\":0,\"claim\":\"blkid\",\"blkid_type\":\"" + c.type + "\",\"label\":\"" +
                                c.label + "\""),
                  std::string::npos)
            << areas[0];

        // A wipe of what would have been free space is refused, and nothing of the volume changed.
        write_file(dir / "alg.ini", foreign_test_zero_algorithm);
        int status = -1;
        const std::string algorithm = " --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini");
        const std::string part = run_da_driver(root, "wipe --disk 1 --at 5000" + algorithm, &status);
        EXPECT_EQ(status, 2) << part;
        EXPECT_NE(part.find("not handled by this program"), std::string::npos) << part;
        EXPECT_EQ(run_command("cmp -s " + shell_quote(image) + " " + shell_quote(copy)), 0) << "the volume was written";

        // The whole disk goes, and nothing of the volume is left for blkid to find.
        const std::string whole = run_da_driver(root, "wipe --disk 1" + algorithm, &status);
        EXPECT_EQ(status, 0) << whole;
        EXPECT_EQ(command_output("blkid -p -o export " + shell_quote(image) + " 2>/dev/null"), "");
        EXPECT_EQ(run_command("cmp -s -i 512:0 -n " + std::to_string(bytes - 512) + " " + shell_quote(image) +
                              " /dev/zero"),
                  0)
            << "a byte of the volume is left";
    }
}

TEST(foreign_volumes, a_valid_tables_free_space_stays_free_and_an_empty_table_claims_nothing) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.btrfs");
    SKIP_UNLESS_TOOL("blkid");
    temp_dir dir;
    const std::string table = dir / "table.img", empty = dir / "empty.img", btrfs = dir / "btrfs.img",
                      root = dir / "root";
    // A btrfs superblock (at 64 KiB) of a 16 MiB volume left in the gap before the table's only
    // partition: blkid reports it beside the table. The table says what the disk holds but for the
    // sectors that volume holds by its own size, and the free space after the partition stays free.
    ASSERT_EQ(run_command("truncate -s 16M " + shell_quote(btrfs) + " && mkfs.btrfs -q -M " + shell_quote(btrfs) +
                          " >/dev/null 2>&1"),
              0);
    ASSERT_TRUE(make_sfdisk_image(table, 64 << 20, "label: dos\nstart=40960,size=20480,type=83\n"));
    ASSERT_EQ(run_command("dd if=" + shell_quote(btrfs) + " of=" + shell_quote(table) +
                          " bs=4096 skip=16 seek=16 count=1 conv=notrunc status=none"),
              0);
    ASSERT_EQ(command_output("blkid -p -o value -s TYPE " + shell_quote(table)), "btrfs\n");
    ASSERT_TRUE(make_sfdisk_image(empty, 64 << 20, "label: dos\n"));
    ASSERT_EQ(command_output("blkid -p -o value -s PTTYPE " + shell_quote(empty)), "dos\n");
    ASSERT_TRUE(make_sysroot(root, plain_entry(table) + " " + plain_entry(empty)));
    const std::string listing = run_da_driver(root, "list");
    EXPECT_NE(
        listing.find("{\"disk\":1,\"kind\":\"claimed\",\"first\":1,\"count\":32767,\"type\":0,\"claim\":"
                     "\"blkid\",\"blkid_type\":\"btrfs\",\"label\":\"\",\"beside_table\":true,"),
        std::string::npos)
        << listing;
    EXPECT_EQ(listing.find("{\"disk\":2,\"kind\":\"claimed\""), std::string::npos) << listing;
    // Free space starts past the volume's own end: between it and the partition, and after the
    // partition.
    const size_t free_space = listing.find("{\"disk\":1,\"kind\":\"free\",\"first\":");
    ASSERT_NE(free_space, std::string::npos) << listing;
    EXPECT_GE(std::stoull(listing.substr(free_space + 32)), 32768u) << listing;
    const size_t free_after = listing.rfind("{\"disk\":1,\"kind\":\"free\",\"first\":");
    EXPECT_GE(std::stoull(listing.substr(free_after + 32)), 40960u + 20480u) << listing;
    EXPECT_NE(listing.find("{\"disk\":1,\"kind\":\"primary\",\"first\":40960"), std::string::npos) << listing;
    EXPECT_NE(listing.find("{\"disk\":2,\"kind\":\"free\""), std::string::npos) << listing;
}

// Damaged volumes: whatever blkid still reports claims the disk (never free space), and what it no
// longer reports leaves the disk as blank as it looks; nothing the bytes say upsets the listing.
TEST(foreign_volumes, a_damaged_volume_is_claimed_exactly_when_blkid_still_reports_it) {
    SKIP_UNLESS_TOOL("blkid");
    SKIP_UNLESS_TOOL("cryptsetup");
    SKIP_UNLESS_TOOL("mkfs.exfat");
    const std::string luks2 =
        "cryptsetup luksFormat --batch-mode --type luks2 --pbkdf pbkdf2 --pbkdf-force-iterations 1000 --key-file @KEY@ ";
    struct damage {
        const char* name;
        std::string make;  // @IMAGE@ and @KEY@ stand for paths
        const char* spoil; // python3 statements over `b`, the image's first MiB as a bytearray
    } damages[] = {
        {"LUKS magic cut short", luks2 + "@IMAGE@", "b[4] = 0"},
        {"LUKS2 label of raw bytes", luks2 + "--label ABCDEFGH @IMAGE@",
         "b[24:32] = bytes([0xff, 0xc0, 0x80, 0x01, 0x1b, 0xe2, 0x82, 0x20])"},
        {"LUKS2 header size wild", luks2 + "@IMAGE@", "b[8:16] = (0xFFFFFFFFFFFFFFFF).to_bytes(8, 'big')"},
        {"LUKS2 version unknown", luks2 + "@IMAGE@", "b[6:8] = (9).to_bytes(2, 'big')"},
        {"exFAT without its boot signature", "mkfs.exfat -L EXVOL @IMAGE@", "b[510:512] = bytes(2)"},
        {"exFAT boot sector zeroed", "mkfs.exfat -L EXVOL @IMAGE@", "b[0:512] = bytes(512)"},
        {"random first MiB", "true", "import random; random.seed(5); b[:] = random.randbytes(len(b))"},
    };
    for (const damage& d : damages) {
        SCOPED_TRACE(d.name);
        temp_dir dir;
        const std::string image = dir / "volume.img", root = dir / "root";
        const std::string make = foreign_test_command(d.make, dir, image);
        ASSERT_EQ(run_command("head -c 32 /dev/urandom > " + shell_quote(dir / "key") + " && truncate -s 64M " +
                              shell_quote(image) + " && { " + make + "; } >/dev/null 2>&1"),
                  0)
            << make;
        ASSERT_EQ(run_python("import sys\nwith open(sys.argv[1], 'r+b') as f:\n    b = bytearray(f.read(1 << 20))\n"
                             "    " + std::string(d.spoil) + "\n    f.seek(0)\n    f.write(b)\n",
                             shell_quote(image)),
                  0);
        const std::string reported =
            command_output("blkid -p -o value -s TYPE -s PTTYPE " + shell_quote(image) + " 2>/dev/null");
        ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
        int status = -1;
        const std::string listing = run_da_driver(root, "list", &status);
        ASSERT_EQ(status, 0) << listing;
        const std::vector<std::string> areas = foreign_test_areas(listing);
        ASSERT_FALSE(areas.empty()) << listing;
        const bool claimed = listing.find("\"claim\":") != std::string::npos;
        EXPECT_EQ(claimed, !reported.empty() && reported != "dos\n") << "blkid reports: " << reported << listing;
        for (const std::string& area : areas)
            for (char c : area)
                EXPECT_TRUE(uint8_t(c) >= 0x20) << "a control byte reached the listing: " << area;
    }
}

TEST(foreign_signatures, libblkids_values_are_read_within_bounds) {
    using values = std::vector<probed_value>;
    const std::string long_label(FOREIGN_LABEL_MAX + 100, 'x');
    const std::string mark = "\xe2\x80\xa6"; // the "…" of a cut label
    struct values_case {
        const char* name;
        values given;
        bool claims;
        foreign_signature expected;
    } cases[] = {
        {"a superblock with a label", {{"TYPE", std::string("btrfs\0", 6)}, {"LABEL", std::string("DATA\0", 5)}}, true,
         {"btrfs", "DATA"}},
        {"the superblock before a partition table", {{"PTTYPE", "dos"}, {"TYPE", "exfat"}}, true, {"exfat", ""}},
        {"a GUID table", {{"PTTYPE", "gpt"}, {"PTUUID", "x"}}, true, {"gpt", ""}},
        {"an MBR alone is the engine's own table", {{"PTTYPE", "dos"}, {"PTUUID", "1234"}}, false, {}},
        {"no type at all", {{"LABEL", "ORPHAN"}, {"UUID", "1"}}, false, {}},
        {"an empty type", {{"TYPE", ""}, {"LABEL", "X"}}, false, {}},
        {"a type of odd bytes", {{"TYPE", "crypto LUKS\x01\xff"}}, true, {"crypto?LUKS??", ""}},
        {"a type past its length", {{"TYPE", std::string(100, 'a')}}, true, {std::string(FOREIGN_TYPE_MAX, 'a'), ""}},
        {"a label past its length, cut with a mark", {{"TYPE", "xfs"}, {"LABEL", long_label}}, true,
         {"xfs", std::string(FOREIGN_LABEL_MAX - mark.size(), 'x') + mark}},
        {"a btrfs label's 255 bytes, whole", {{"TYPE", "btrfs"}, {"LABEL", std::string(255, 'b') + '\0'}}, true,
         {"btrfs", std::string(255, 'b')}},
        {"a label of exactly the bound, whole", {{"TYPE", "xfs"}, {"LABEL", std::string(FOREIGN_LABEL_MAX, 'x')}},
         true, {"xfs", std::string(FOREIGN_LABEL_MAX, 'x')}},
        {"a label of the bound and blanks after, whole",
         {{"TYPE", "xfs"}, {"LABEL", std::string(FOREIGN_LABEL_MAX, 'x') + "   "}}, true,
         {"xfs", std::string(FOREIGN_LABEL_MAX, 'x')}},
        {"a label with a NUL inside", {{"TYPE", "xfs"}, {"LABEL", std::string("AB\0CD", 5)}}, true, {"xfs", "AB"}},
        {"a label with control characters", {{"TYPE", "xfs"}, {"LABEL", "A\nB\x1b[2JC\x7f"}}, true,
         {"xfs", "A?B?[2JC?"}},
        {"a label of broken UTF-8", {{"TYPE", "xfs"}, {"LABEL", "\xc3(\xe2\x82\xf0\x9f\x98"}}, true,
         {"xfs", "?(?????"}},
        {"a label of overlong forms and surrogates", {{"TYPE", "xfs"}, {"LABEL", "\xc0\xaf\xed\xa0\x80"}}, true,
         {"xfs", "?????"}},
        {"a label of C1 controls", {{"TYPE", "xfs"}, {"LABEL", "\xc2\x9b" "1m"}}, true, {"xfs", "??1m"}},
        {"a label of good UTF-8 with blanks after", {{"TYPE", "vfat"}, {"LABEL", "Daten \xc3\xa4\xe2\x82\xac   "}},
         true, {"vfat", "Daten \xc3\xa4\xe2\x82\xac"}},
        {"a label cut inside a character",
         {{"TYPE", "xfs"}, {"LABEL", std::string(FOREIGN_LABEL_MAX - 4, 'y') + "\xe2\x82\xac" + "zz"}}, true,
         {"xfs", std::string(FOREIGN_LABEL_MAX - 4, 'y') + mark}},
        {"a label cut after blanks", {{"TYPE", "xfs"}, {"LABEL", std::string(FOREIGN_LABEL_MAX - 4, 'y') + "    z"}},
         true, {"xfs", std::string(FOREIGN_LABEL_MAX - 4, 'y') + mark}},
        {"nothing", {}, false, {}},
    };
    for (const values_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<foreign_signature> got = signature_from_values(c.given);
        ASSERT_EQ(got.has_value(), c.claims);
        if (got) {
            EXPECT_EQ(*got, c.expected) << got->type << " / " << got->label;
        }
    }

    // An ambivalent probe: each finding named once, in order, no more than the bound.
    const std::vector<values> findings = {{{"TYPE", "xfs"}}, {{"TYPE", "btrfs"}}, {{"TYPE", "xfs"}},
                                          {{"PTTYPE", "dos"}}, {{"TYPE", "a"}},  {{"TYPE", "b"}},
                                          {{"TYPE", "c"}},     {{"TYPE", "d"}}};
    const std::optional<foreign_signature> both = signature_from_findings(findings);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->type, "xfs / btrfs / a / b");
    EXPECT_FALSE(signature_from_findings({{{"PTTYPE", "dos"}}, {}}));
}

// An LVM volume group's metadata text is outside input: the physical volumes are the sections
// directly inside its physical_volumes section, whatever else the text holds (a logical volume
// named "pv1", words in strings and comments, braces out of place); a text cut short counts none.
TEST(foreign_volume, the_physical_volumes_of_a_groups_metadata_are_the_sections_of_physical_volumes) {
    const std::string pv = "\t\tpv0 {\n\t\t\tid = \"a\"\n\t\t\tdev_size = 1\n\t\t}\n";
    const std::string lv = "\tlogical_volumes {\n\t\tpv1 {\n\t\t\tsegment1 {\n\t\t\t\tstripes = [\"pv0\", 0]\n"
                           "\t\t\t}\n\t\t}\n\t}\n";
    struct count_case {
        const char* name;
        std::string text;
        uint64_t expected;
    } cases[] = {
        {"one physical volume", "vg {\n\tphysical_volumes {\n" + pv + "\t}\n}\n", 1},
        {"two", "vg {\n\tphysical_volumes {\n" + pv + "\t\tpv1 {\n\t\t}\n\t}\n}\n", 2},
        {"a logical volume named pv1 after them", "vg {\n\tphysical_volumes {\n" + pv + "\t}\n" + lv + "}\n", 1},
        {"the logical volumes before them", "vg {\n" + lv + "\tphysical_volumes {\n" + pv + "\t}\n}\n", 1},
        {"a section name in a string and in a comment",
         "vg {\n\tdescription = \"physical_volumes { pv9 { }\"\n# physical_volumes { pv8 {\n"
         "\tphysical_volumes {\n" + pv + "\t}\n}\n", 1},
        {"a string with an escaped quote and a brace",
         "vg {\n\tphysical_volumes {\n\t\tpv0 {\n\t\t\tx = \"a\\\"}{\"\n\t\t}\n\t}\n}\n", 1},
        {"a physical_volumes section deeper down", "vg {\n\tother {\n\t\tphysical_volumes {\n" + pv + "\t\t}\n\t}\n}\n",
         0},
        {"no such section", "vg {\n\tid = \"x\"\n}\n", 0},
        {"cut short inside it", "vg {\n\tphysical_volumes {\n" + pv, 0},
        {"a closing brace first", "}\nvg {\n\tphysical_volumes {\n" + pv + "\t}\n}\n", 0},
        {"a string never closed", "vg {\n\tphysical_volumes {\n\t\tpv0 {\n\t\t\tx = \"abc", 0},
        {"nothing", "", 0},
    };
    for (const count_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lvmPhysicalVolumeCount(c.text), c.expected);
    }
}
