// Disks that something else claims whole: a GUID partition table behind its protective MBR entry,
// and a volume made on the whole disk without any table (a stick formatted as it came). Each shows
// as one area, nothing of it is free space or offered for a new partition, a delete or a format, a
// wipe of a part of it is refused without a byte written, and the whole disk can still be wiped.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "disks/engine/da.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/sysroot_scope.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/test_support.h"

namespace {

// The holder lines of a listing (those without a device path).
std::vector<std::string> claimed_test_holder_lines(const std::string& listing) {
    std::istringstream in(listing);
    std::string line;
    std::vector<std::string> out;
    while (std::getline(in, line))
        if (line.find("\"kind\":") != std::string::npos) out.push_back(line);
    return out;
}

const char* const claimed_test_zero_algorithm = "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n";

// What a script of engine commands prints about disk 1's area at sector `at`.
std::string claimed_test_probe(const std::string& root, uint64_t at, const std::string& more = "") {
    temp_dir dir;
    write_file(dir / "script", "execute DA_DISK_NUMBER 1\nexecute DA_SELECT_AT_SECTOR " + std::to_string(at) +
                                   "\nquery DA_IS_PARTITION\nquery DA_IS_FREE_SPACE\nquery DA_CAN_CREATE\n" +
                                   more);
    return run_da_driver(root, "run " + shell_quote(dir / "script"));
}

// The error of the line that executed the code; UINT64_MAX without one.
uint64_t claimed_test_execute_error(const std::string& out, const std::string& code) {
    const size_t at = out.find("{\"execute\":\"" + code + "\"");
    if (at == std::string::npos) return UINT64_MAX;
    const size_t error = out.find("\"error\":", at);
    return error == std::string::npos ? UINT64_MAX : std::stoull(out.substr(error + 8));
}

// The "words" field of a wipe's result line, as printed (JSON-escaped).
std::string claimed_test_words(const std::string& out) {
    const size_t at = out.find("\"words\":\"");
    if (at == std::string::npos) return std::string();
    const size_t end = out.find("\",\"areas\":", at);
    return out.substr(at + 9, end == std::string::npos ? std::string::npos : end - at - 9);
}

// What the schedule says holds the area: "held by the ... (SIZE)" of its wipe step.
std::string claimed_test_held_by(const std::string& out) {
    const size_t at = out.find("held by the ");
    const size_t end = at == std::string::npos ? at : out.find(") with ", at);
    return end == std::string::npos ? std::string("<no schedule>") : out.substr(at, end + 1 - at);
}

} // namespace

TEST(claimed_disks, a_gpt_disk_past_two_tebibytes_is_one_area_and_a_wipe_of_part_of_it_is_refused) {
    SKIP_UNLESS_TOOL("sfdisk");
    temp_dir dir;
    const std::string image = dir / "gpt.img", root = dir / "root";
    const uint64_t sectors = 6442450944; // 3 TiB, sparse: never filled
    ASSERT_TRUE(make_sfdisk_image(image, sectors * 512,
                                  "label: gpt\nstart=2048,size=20480\nstart=4294967296,size=20480\n"));
    // Marks in both partitions, so that a write there shows.
    ASSERT_EQ(run_command("printf FIRSTPART | dd of=" + shell_quote(image) +
                          " bs=512 seek=2048 conv=notrunc status=none && printf SECONDPART | dd of=" +
                          shell_quote(image) + " bs=512 seek=4294967296 conv=notrunc status=none"),
              0);
    const std::string verify_before = command_output("sfdisk --verify " + shell_quote(image) + " 2>&1");
    ASSERT_TRUE(make_sysroot(root, plain_entry(image)));

    const std::vector<std::string> holders = claimed_test_holder_lines(run_da_driver(root, "list"));
    ASSERT_EQ(holders.size(), 1u) << ::testing::PrintToString(holders);
    EXPECT_NE(holders[0].find("\"kind\":\"claimed\",\"first\":1,\"count\":" + std::to_string(sectors - 1) +
                              ",\"type\":238,\"claim\":\"gpt\""),
              std::string::npos)
        << holders[0];

    // Past 2^32, over the second partition: not free, not a partition, no room for a new one, and
    // neither a delete nor a format is taken.
    const std::string out = claimed_test_probe(root, 4294967300,
                                               "query DA_DISK_MBR_STATE\nexecute DA_DELETE_PARTITION 0\n"
                                               "execute DA_FORMAT 5\nexecute DA_BEGIN_CREATE 0\n");
    EXPECT_EQ(query_value(out, "DA_IS_PARTITION"), 0u) << out;
    EXPECT_EQ(query_value(out, "DA_IS_FREE_SPACE"), 0u) << out;
    EXPECT_EQ(query_value(out, "DA_CAN_CREATE"), 0u) << out;
    EXPECT_EQ(query_value(out, "DA_DISK_MBR_STATE"), uint64_t('G')) << out;
    for (const char* code : {"DA_DELETE_PARTITION", "DA_FORMAT", "DA_BEGIN_CREATE"})
        EXPECT_NE(claimed_test_execute_error(out, code), 0u) << code << " was taken:\n" << out;

    // A wipe of the area at the second partition is refused and writes nothing.
    write_file(dir / "alg.ini", claimed_test_zero_algorithm);
    int status = -1;
    const std::string wipe = run_da_driver(
        root, "wipe --disk 1 --at 4294967300 --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini"),
        &status);
    EXPECT_EQ(status, 2) << wipe;
    EXPECT_NE(wipe.find("GUID partition table"), std::string::npos) << wipe;
    // The report names the area as the schedule does: no partition, but what the table holds.
    // The table is named by its kind; the area by the disk's size, and the partitions it takes along
    // each by its own size.
    EXPECT_NE(wipe.find("(3 TB) held by the GUID partition table with "), std::string::npos) << wipe;
    EXPECT_NE(wipe.find("partition 1 (10 MB)"), std::string::npos) << wipe;
    EXPECT_NE(wipe.find("partition 2 (10 MB)"), std::string::npos) << wipe;
    EXPECT_NE(claimed_test_words(wipe).find("The area of disk 1 (3 TB) held by the GUID partition table: "),
              std::string::npos)
        << wipe;
    EXPECT_EQ(claimed_test_words(wipe).find("partition of disk"), std::string::npos) << wipe;
    const std::string at_second = command_output("dd if=" + shell_quote(image) +
                                                 " bs=512 skip=4294967296 count=1 status=none | head -c 10");
    EXPECT_EQ(at_second, "SECONDPART");
    EXPECT_EQ(command_output("sfdisk --verify " + shell_quote(image) + " 2>&1"), verify_before);
}

TEST(claimed_disks, the_whole_of_a_gpt_disk_is_wiped_and_then_it_has_room_again) {
    SKIP_UNLESS_TOOL("sfdisk");
    temp_dir dir;
    const std::string image = dir / "gpt.img", root = dir / "root";
    ASSERT_TRUE(
        make_sfdisk_image(image, 8 << 20, "label: gpt\nstart=2048,size=4096\nstart=8192,size=4096\n"));
    ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
    write_file(dir / "alg.ini", claimed_test_zero_algorithm);
    int status = -1;
    const std::string wipe = run_da_driver(
        root, "wipe --disk 1 --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini"), &status);
    EXPECT_EQ(status, 0) << wipe;
    // Every sector but the new MBR the clearing wrote is zero: the backup table at the end as well.
    const std::string after = read_file(image);
    ASSERT_EQ(after.size(), size_t(8 << 20));
    EXPECT_EQ(after.find_first_not_of('\0', 512), std::string::npos) << "a byte of the old disk is left";
    EXPECT_EQ(command_output("blkid -p -o value -s PTTYPE " + shell_quote(image) + " 2>/dev/null"), "");
    const std::vector<std::string> holders = claimed_test_holder_lines(run_da_driver(root, "list"));
    ASSERT_EQ(holders.size(), 1u) << ::testing::PrintToString(holders);
    EXPECT_NE(holders[0].find("\"kind\":\"free\""), std::string::npos) << holders[0];
}

namespace {

struct claimed_volume_case {
    const char* name;
    const char* tool;
    const char* command; // formats IMAGE whole
    int kind;            // the file-system kind the engine reports
    const char* label;
};

// The label of disk 1's only area as the engine reads it, and the kind.
bool claimed_test_engine_label(const std::string& root, std::string& label, uint64_t& kind) {
    sysroot_scope scope(root);
    da_register_file_systems();
    da_init(DA_INIT_JOURNAL);
    da_execute(DA_DISK_NUMBER, 1);
    da_execute(DA_SELECT_AT_SECTOR, 0);
    kind = da_query(DA_FS_KIND);
    const auto* bytes = reinterpret_cast<const char*>(da_query(DA_VOLUME_LABEL));
    label.clear();
    // An NTFS label is UTF-16 (ASCII here); the others are bytes.
    const bool wide = kind == 4;
    for (size_t i = 0; bytes && i < 64 && bytes[i]; i += wide ? 2 : 1)
        label += bytes[i];
    while (!label.empty() && label.back() == ' ')
        label.pop_back();
    const bool ok = da_query(DA_LAST_ERROR) == 0;
    da_done();
    return ok;
}

} // namespace

TEST(claimed_disks, a_volume_made_on_the_whole_disk_is_one_area_with_its_kind_and_label_and_never_free) {
    const std::vector<claimed_volume_case> cases = {
        {"FAT", "mkfs.vfat", "mkfs.vfat -n STICK IMAGE", 5, "STICK"},
        {"ext2", "mke2fs", "mke2fs -q -F -t ext2 -L LINUXVOL IMAGE", 3, "LINUXVOL"},
        // Volumes of the format that the engine reads but never writes.
        {"ext2 with 8 KiB blocks", "mke2fs", "mke2fs -q -F -t ext2 -b 8192 -L BIGBLOCK IMAGE", 3, "BIGBLOCK"},
        {"ext4 with bigalloc", "mke2fs", "mke2fs -q -F -t ext4 -O bigalloc -C 16384 -L BIGALLOC IMAGE", 2, "BIGALLOC"},
        {"NTFS", "mkntfs", "mkntfs -q -F -L WINVOL IMAGE", 4, "WINVOL"},
        {"swap", "mkswap", "mkswap -L SWAPVOL IMAGE", 7, "SWAPVOL"},
        {"ReiserFS", "mkreiserfs", "mkreiserfs -q -f -l REISVOL IMAGE", 1, "REISVOL"},
    };
    for (const claimed_volume_case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!have_tool(c.tool)) {
            std::printf("skipped %s: %s is not on the PATH\n", c.name, c.tool);
            continue;
        }
        temp_dir dir;
        const std::string image = dir / "stick.img", root = dir / "root";
        ASSERT_EQ(run_command("truncate -s 64M " + shell_quote(image)), 0);
        std::string command = c.command;
        command.replace(command.find("IMAGE"), 5, shell_quote(image));
        ASSERT_EQ(run_command(command + " >/dev/null 2>&1"), 0) << command;
        const std::string before = read_file(image);
        ASSERT_TRUE(make_sysroot(root, plain_entry(image)));

        const std::vector<std::string> holders = claimed_test_holder_lines(run_da_driver(root, "list"));
        ASSERT_EQ(holders.size(), 1u) << ::testing::PrintToString(holders);
        EXPECT_NE(holders[0].find(
                      "\"kind\":\"claimed\",\"first\":0,\"count\":131072,\"type\":0,\"claim\":\"volume\""),
                  std::string::npos)
            << holders[0];
        const std::string out = claimed_test_probe(root, 5000);
        EXPECT_EQ(query_value(out, "DA_IS_FREE_SPACE"), 0u) << out;
        EXPECT_EQ(query_value(out, "DA_CAN_CREATE"), 0u) << out;

        std::string label;
        uint64_t kind = 0;
        ASSERT_TRUE(claimed_test_engine_label(root, label, kind));
        EXPECT_EQ(kind, uint64_t(c.kind));
        EXPECT_EQ(label, c.label);

        // A wipe of a part of the disk is refused; nothing of the volume changed.
        write_file(dir / "alg.ini", claimed_test_zero_algorithm);
        int status = -1;
        const std::string wipe = run_da_driver(
            root, "wipe --disk 1 --at 5000 --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini"),
            &status);
        EXPECT_EQ(status, 2) << wipe;
        EXPECT_TRUE(read_file(image) == before) << "the volume was written";
        // Named as the schedule names it: the area the volume holds, by its kind and label.
        const std::string words = claimed_test_words(wipe);
        const std::string held = claimed_test_held_by(wipe);
        EXPECT_NE(held.find(" volume \u201c"), std::string::npos) << wipe;
        EXPECT_NE(words.find("The area of disk 1 ("), std::string::npos) << wipe;
        EXPECT_NE(words.find(") " + held + ": "), std::string::npos) << wipe;
        EXPECT_EQ(words.find("partition of disk"), std::string::npos) << wipe;
        if (have_tool("blkid")) {
            EXPECT_EQ(command_output("blkid -p -o value -s LABEL " + shell_quote(image)),
                      std::string(c.label) + "\n");
        }
    }
}

TEST(claimed_disks, a_disk_with_a_table_or_without_anything_is_not_claimed) {
    SKIP_UNLESS_TOOL("sfdisk");
    temp_dir dir;
    const std::string table = dir / "table.img", blank = dir / "blank.img", root = dir / "root";
    ASSERT_TRUE(make_sfdisk_image(table, 64 << 20, "label: dos\nstart=2048,size=20480,type=83\n"));
    ASSERT_EQ(run_command("truncate -s 64M " + shell_quote(blank)), 0);
    ASSERT_TRUE(make_sysroot(root, plain_entry(table) + " " + plain_entry(blank)));
    const std::string listing = run_da_driver(root, "list");
    EXPECT_EQ(listing.find("claimed"), std::string::npos) << listing;
    EXPECT_NE(listing.find("{\"disk\":1,\"kind\":\"primary\",\"first\":2048"), std::string::npos) << listing;
    EXPECT_NE(listing.find("{\"disk\":2,\"kind\":\"free\""), std::string::npos) << listing;
}

TEST(claimed_disks,
     on_an_mbr_disk_past_two_tebibytes_the_space_past_the_tables_reach_is_shown_but_takes_no_partition) {
    SKIP_UNLESS_TOOL("sfdisk");
    temp_dir dir;
    const std::string image = dir / "big.img", root = dir / "root";
    const uint64_t sectors = 6442450944; // 3 TiB, sparse: never filled
    ASSERT_TRUE(make_sfdisk_image(image, sectors * 512, "label: dos\nstart=2048,size=20480,type=83\n"));
    ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
    const std::vector<std::string> holders = claimed_test_holder_lines(run_da_driver(root, "list"));
    // Free space before the partition, the partition, free space up to the reach, and beyond it.
    ASSERT_EQ(holders.size(), 4u) << ::testing::PrintToString(holders);
    auto number = [](const std::string& line, const std::string& key) {
        return std::stoull(line.substr(line.find("\"" + key + "\":") + key.size() + 3));
    };
    EXPECT_NE(holders[2].find("\"kind\":\"free\""), std::string::npos) << holders[2];
    EXPECT_NE(holders[3].find("\"kind\":\"free\""), std::string::npos) << holders[3];
    const uint64_t first = number(holders[2], "first");
    // It ends at the last cylinder end within the reach.
    EXPECT_LE(first + number(holders[2], "count"), 4294967296u);
    EXPECT_GT(first + number(holders[2], "count"), 4294967296u - 16065);
    const uint64_t beyond_first = number(holders[3], "first");
    EXPECT_GE(beyond_first, 4294967296u);
    EXPECT_LT(beyond_first, 4294967296u + 63) << "starts at the first track past the reach";
    EXPECT_LE(beyond_first + number(holders[3], "count"), sectors);
    EXPECT_GT(beyond_first + number(holders[3], "count"), sectors - 16065);

    const std::string below = claimed_test_probe(root, first + 10);
    EXPECT_EQ(query_value(below, "DA_CAN_CREATE"), 1u) << below;
    const std::string beyond = claimed_test_probe(
        root, 5000000000,
        "query DA_CAN_CREATE_PRIMARY\nexecute DA_BEGIN_CREATE 0\nquery DA_NEW_START\nquery DA_NEW_SIZE\n");
    EXPECT_EQ(query_value(beyond, "DA_IS_FREE_SPACE"), 1u) << beyond;
    EXPECT_EQ(query_value(beyond, "DA_CAN_CREATE"), 0u) << beyond;
    EXPECT_EQ(query_value(beyond, "DA_CAN_CREATE_PRIMARY"), 0u) << beyond;
    // Asked for a new partition there, the engine plans it where a table can hold it, or nowhere.
    if (claimed_test_execute_error(beyond, "DA_BEGIN_CREATE") == 0) {
        EXPECT_LE(query_value(beyond, "DA_NEW_START") + query_value(beyond, "DA_NEW_SIZE"), 4294967296u)
            << beyond;
    }
}

TEST(claimed_disks, the_whole_of_a_disk_a_volume_claims_is_wiped_and_blkid_finds_nothing_after) {
    SKIP_UNLESS_TOOL("mkfs.vfat");
    SKIP_UNLESS_TOOL("blkid");
    temp_dir dir;
    const std::string image = dir / "stick.img", root = dir / "root";
    ASSERT_EQ(run_command("truncate -s 64M " + shell_quote(image) + " && mkfs.vfat -n STICK " +
                          shell_quote(image) + " >/dev/null 2>&1"),
              0);
    ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
    write_file(dir / "alg.ini", claimed_test_zero_algorithm);
    int status = -1;
    const std::string wipe = run_da_driver(
        root, "wipe --disk 1 --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini"), &status);
    EXPECT_EQ(status, 0) << wipe;
    EXPECT_EQ(read_file(image), std::string(64 << 20, '\0'));
    EXPECT_EQ(command_output("blkid -p " + shell_quote(image) + " 2>/dev/null"), "");
}
