// `da-driver wipe --after format`: a wiped partition gets a new file system of the kind it had, at the
// place it had (sfdisk's partitions start at sectors that are no cylinder boundary, so any rounding
// would show), with the format listed in the schedule after the wipe; a partition whose file system is
// not known gets no format, and the schedule says so. On image files, and on loop devices as root.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "files/byte_order.h"
#include "files/catalogue.h"
#include "files/formatting.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/fsengine/ntfs_tools.h"
#include "tests/support/image_area.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"
#include "tests/support/text_support.h"
#include "tests/wipe/driver_result.h"
#include "wipe/wipe_queue.h"

namespace {

constexpr uint64_t IMAGE_SECTORS = 32768;
constexpr unsigned char PATTERN = 0x55;

// Two swap partitions around a Linux one; neither swap partition starts on a cylinder boundary.
const char* swap_layout = "label: dos\n"
                          "start=2048,size=8192,type=82\n"
                          "start=10240,size=12288,type=83\n"
                          "start=22528,type=82\n";

const char* check_algorithm =
    "[COMMON]\r\nCP = windows-1252\r\n[Check]\r\nwrite = 0x55\r\nverify = previous\r\n";

// A disk image laid out by sfdisk whose other sectors carry recognisable bytes, with a
// swap area made by mkswap in each of the given partitions.
bool make_disk(const std::string& image, const std::string& layout,
               const std::vector<std::pair<uint64_t, uint64_t>>& swaps, uint64_t sectors = IMAGE_SECTORS) {
    if (!make_sfdisk_image(image, sectors * 512, layout)) return false;
    if (!mark_empty_sectors(image)) return false;
    temp_dir dir;
    for (const auto& [first, count] : swaps) {
        const std::string area = dir / "area.img";
        if (!take_sectors(image, first, count, area) ||
            run_command("mkswap -L OLD " + shell_quote(area) + " >/dev/null 2>&1") != 0 ||
            !put_sectors(image, first, area))
            return false;
    }
    return true;
}

std::string blkid_value(const std::string& image, uint64_t first, const char* tag) {
    std::string out = command_output("blkid -p -o value -s " + std::string(tag) + " -O " +
                                     std::to_string(first * 512) + " " + shell_quote(image) + " 2>/dev/null");
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// A catalogue text filled with the arguments, as the program shows it; empty without the catalogue.
std::string catalogue(int number, const icu::Formattable* args = nullptr, int32_t count = 0) {
    static const bool loaded = load_message_catalogue() == catalogue_status::ok;
    if (!loaded || !message_texts[number]) return "";
    const icu::UnicodeString pattern(message_texts[number]);
    return count ? utf8(format_message(pattern, args, count)) : utf8(pattern);
}

// `da-driver wipe --disk 1 --at AT --algorithm 1 --after format` over the image itself or, with
// on_loop, over a loop device attached to it for the run (detached again also when the test fails).
std::string wipe_and_format(const std::string& dir, const std::string& image, uint64_t at, bool on_loop,
                            int& status) {
    write_file(dir + "/alg.ini", check_algorithm);
    const std::string root = dir + "/root";
    run_command("rm -rf " + shell_quote(root));
    const std::string arguments = "wipe --disk 1 --at " + std::to_string(at) + " --algorithms " +
                                  shell_quote(dir + "/alg.ini") + " --algorithm 1 --after format";
    auto run_on = [&](const std::string& device) {
        if (!make_sysroot(root, plain_entry(device))) return std::string("make_sysroot.py failed");
        return run_da_driver(root, arguments, &status);
    };
    if (!on_loop) return run_on(image);
    loop_device loop(image);
    if (!loop.attached()) return "no loop device: " + loop.reason();
    return run_on(loop.path());
}

// A logical swap partition between two tables of the extended partition.
// How the schedule's format step begins, whatever the partition's number and label that follow.
const std::string format_step_words = "Format partition";

const char* logical_layout = "label: dos\n"
                             "start=2048,size=8192,type=83\n"
                             "start=12288,type=5\n"
                             "start=14336,size=8192,type=82\n"
                             "start=24576,size=4096,type=83\n";

struct format_case {
    const char* name;
    const char* layout;
    uint64_t at;           // a sector of the partition chosen
    uint64_t first, count; // the partition
    uint64_t wiped, end;   // the range widened for the wipe; nothing outside it may change
};

void formats_again_where_it_lies(bool on_loop) {
    const std::vector<format_case> cases = {
        {"first primary, at 2048", swap_layout, 4000, 2048, 8192, 2048, 10240},
        {"last primary, at 22528", swap_layout, 23000, 22528, IMAGE_SECTORS - 22528, 22528, IMAGE_SECTORS},
        // From the end of the free region the model lists before it to the next logical's table.
        {"logical, at 14336", logical_layout, 15000, 14336, 8192, 14112, 22528},
    };
    for (const format_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string image = dir / "disk.img", copy = dir / "copy.img";
        ASSERT_TRUE(make_disk(image, c.layout, {{c.first, c.count}}));
        ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(copy)), 0);
        const std::vector<sfdisk_partition> table_before = sfdisk_partitions(image);
        ASSERT_FALSE(table_before.empty());
        const std::string old_uuid = blkid_value(image, c.first, "UUID");
        ASSERT_FALSE(old_uuid.empty());

        int status = -1;
        const std::string out = wipe_and_format(dir.path(), image, c.at, on_loop, status);
        ASSERT_EQ(status, 0) << out;

        // The schedule: the wipe, then the format of that partition.
        const std::vector<std::string> steps = wipe_driver_result::schedule_lines(out);
        ASSERT_EQ(steps.size(), 2u) << out;
        EXPECT_NE(steps[0].find("Check"), std::string::npos) << steps[0];
        const std::string format_text = format_step_words;
        ASSERT_FALSE(format_text.empty());
        EXPECT_NE(steps[1].find(format_text), std::string::npos) << steps[1];

        // The table as it was: same entries, same first sectors and sizes, same types.
        EXPECT_EQ(sfdisk_partitions(image), table_before);
        // A new swap area over the partition, not the old one carried along.
        EXPECT_EQ(blkid_value(image, c.first, "TYPE"), "swap");
        EXPECT_NE(blkid_value(image, c.first, "UUID"), old_uuid);

        const std::string after = read_file(image), before = read_file(copy);
        ASSERT_EQ(after.size(), before.size());
        for (uint64_t s = 0; s < IMAGE_SECTORS; ++s) {
            const std::string got = after.substr(s * 512, 512);
            if (s < c.wiped || s >= c.end) {
                ASSERT_EQ(got, before.substr(s * 512, 512)) << "sector " << s << " outside the range changed";
            } else if ((s >= c.first + 256 && s + 8 < c.first + c.count) || s < c.first ||
                       s >= c.first + c.count) {
                // The new swap area's header and the cleared head and tail aside, the wipe's pattern.
                ASSERT_EQ(got, std::string(512, char(PATTERN))) << "sector " << s << " was not wiped";
            }
        }
    }
}

} // namespace

TEST(wipe_after_format, a_wiped_swap_partition_of_an_image_is_formatted_again_where_it_lies) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkswap");
    SKIP_UNLESS_TOOL("blkid");
    formats_again_where_it_lies(false);
}

TEST(wipe_after_format, a_wiped_swap_partition_of_a_loop_device_is_formatted_again_where_it_lies) {
    SKIP_UNLESS_LOOP_DEVICES();
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkswap");
    SKIP_UNLESS_TOOL("blkid");
    formats_again_where_it_lies(true);
}

// A Linux partition with no file system on it: nothing to format again. The wipe runs, the schedule
// says the format is left out, and nothing but the wiped range changes.
TEST(wipe_after_format, a_partition_whose_file_system_is_not_known_gets_no_format_and_the_schedule_says_so) {
    SKIP_UNLESS_TOOL("sfdisk");
    temp_dir dir;
    const std::string image = dir / "disk.img", copy = dir / "copy.img";
    ASSERT_TRUE(make_disk(image, "label: dos\nstart=2048,size=8192,type=83\nstart=10240,type=83\n", {}));
    ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(copy)), 0);
    const std::vector<sfdisk_partition> table_before = sfdisk_partitions(image);

    int status = -1;
    const std::string out = wipe_and_format(dir.path(), image, 4000, false, status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("\"result\":\"success\""), std::string::npos) << out;

    const std::vector<std::string> steps = wipe_driver_result::schedule_lines(out);
    ASSERT_EQ(steps.size(), 2u) << out;
    const std::string format_text = format_step_words;
    ASSERT_FALSE(format_text.empty());
    for (const std::string& step : steps)
        EXPECT_EQ(step.find(format_text), std::string::npos) << "a format was scheduled: " << step;
    const icu::Formattable args[] = {icu::UnicodeString(u"2048"), icu::UnicodeString(u"1")};
    const std::string note = catalogue(WIPE_NOT_FORMATTED_TEXT, args, 2);
    ASSERT_FALSE(note.empty());
    EXPECT_NE(steps[1].find(note), std::string::npos) << steps[1];

    EXPECT_EQ(sfdisk_partitions(image), table_before);
    const std::string after = read_file(image), before = read_file(copy);
    ASSERT_EQ(after.size(), before.size());
    for (uint64_t s = 0; s < IMAGE_SECTORS; ++s) {
        const std::string got = after.substr(s * 512, 512);
        if (s >= 2048 && s < 10240)
            ASSERT_EQ(got, std::string(512, char(PATTERN))) << "sector " << s << " was not wiped";
        else
            ASSERT_EQ(got, before.substr(s * 512, 512)) << "sector " << s << " outside the range changed";
    }
}

// A FAT32 volume as mkfs.fat makes it on 32 MiB holds fewer clusters than a new FAT32 volume needs:
// it cannot be formatted again there. The schedule says so in the format's place, with the engine's
// reason, before anything is written; the wipe runs, the run ends as planned, and the partition's
// entry stays as it was. Beside it, one of 40 MiB is formatted again as FAT32.
TEST(wipe_after_format, a_fat32_volume_too_small_to_make_again_is_said_in_the_schedule_and_not_dropped) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.fat");
    SKIP_UNLESS_TOOL("blkid");
    const struct {
        const char* name;
        uint64_t sectors; // the partition's, at sector 2048
        bool formatted;
    } cases[] = {{"32 MiB", 65536, false}, {"40 MiB", 81920, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string image = dir / "disk.img";
        const std::string layout = "label: dos\nstart=2048,size=" + std::to_string(c.sectors) + ",type=c\n";
        ASSERT_TRUE(make_sfdisk_image(image, (c.sectors + 4096) * 512, layout));
        ASSERT_EQ(run_command("mkfs.fat -F 32 --offset 2048 " + shell_quote(image) + " " +
                              std::to_string(c.sectors / 2) + " >/dev/null 2>&1"),
                  0);
        const std::vector<sfdisk_partition> table_before = sfdisk_partitions(image);
        int status = -1;
        const std::string out = wipe_and_format(dir.path(), image, 4000, false, status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("\"result\":\"success\""), std::string::npos) << out;
        EXPECT_NE(out.find("\"words\":\"\""), std::string::npos) << out;
        const std::vector<std::string> steps = wipe_driver_result::schedule_lines(out);
        ASSERT_EQ(steps.size(), 2u) << out;
        if (c.formatted) {
            EXPECT_NE(steps[1].find(format_step_words), std::string::npos) << steps[1];
            EXPECT_EQ(blkid_value(image, 2048, "TYPE"), "vfat");
            continue;
        }
        const icu::Formattable args[] = {icu::UnicodeString(u"2048"), icu::UnicodeString(u"1"),
                                         icu::UnicodeString(u"")};
        const std::string said = catalogue(WIPE_CANNOT_FORMAT_TEXT, args, 3);
        ASSERT_FALSE(said.empty());
        EXPECT_NE(steps[1].find(said), std::string::npos) << steps[1];
        EXPECT_NE(steps[1].find("Format impossible: FAT32 needs"), std::string::npos) << "why: " << steps[1];
        EXPECT_EQ(sfdisk_partitions(image), table_before);
        // Wiped and left so: no file system is found where the old one was.
        EXPECT_EQ(blkid_value(image, 2048, "TYPE"), "");
        EXPECT_NE(out.find("\"after\":[{\"step\":\"skip\""), std::string::npos) << out;
    }
}

// The journal's last operation is still pending when the commit reaches the journal's end: it is
// carried out then, and when it cannot be (a kind whose volume does not fit the partition) the commit
// fails with the error set and the engine's reason, and writes nothing, rather than passing for done.
TEST(wipe_after_format, a_format_left_pending_at_the_journal_end_is_carried_out_or_fails_the_commit) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkswap");
    SKIP_UNLESS_TOOL("blkid");
    struct row {
        const char* name;
        int kind;           // the kind asked for after DA_FORMAT
        const char* commit; // the driver's commit line
        const char* blkid;  // at the partition's start afterwards
    };
    const row rows[] = {
        {"swap", 7, "{\"commit\":true,\"error\":0}", "swap"},
        {"FAT32, which does not fit the partition", 6,
         "{\"commit\":true,\"error\":8}\n{\"commit_message\":7,", "swap"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        temp_dir dir;
        const std::string image = dir / "disk.img", copy = dir / "copy.img", root = dir / "root";
        ASSERT_TRUE(make_disk(image, swap_layout, {{2048, 8192}}));
        ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(copy)), 0);
        const std::string old_uuid = blkid_value(image, 2048, "UUID");
        ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
        write_file(dir / "script", "execute DA_DISK_NUMBER 1\nexecute DA_SELECT_AT_SECTOR 4000\n"
                                   "execute DA_OPERATION_MARK 1\nexecute DA_FORMAT 0\nexecute DA_FS_KIND " +
                                       std::to_string(r.kind) + "\ncommit\n");
        const std::string out = run_da_driver(root, "run " + shell_quote(dir / "script"));
        EXPECT_NE(out.find(r.commit), std::string::npos) << out;
        EXPECT_EQ(sfdisk_partitions(image), sfdisk_partitions(copy));
        EXPECT_EQ(blkid_value(image, 2048, "TYPE"), r.blkid);
        if (r.kind == 6)
            EXPECT_EQ(run_command("cmp -s " + shell_quote(image) + " " + shell_quote(copy)), 0) << "written";
        else
            EXPECT_NE(blkid_value(image, 2048, "UUID"), old_uuid) << "no new swap area";
    }
}

// An ext3 partition of an sfdisk-made disk, wiped and formatted again: a new ext3 volume that e2fsck
// accepts, at the partition's place, and nothing outside the wiped range changed.
namespace {

void formats_ext3_again_where_it_lies(bool on_loop) {
    const uint64_t first = 10240, count = 12288;
    temp_dir dir;
    const std::string image = dir / "disk.img", copy = dir / "copy.img", area = dir / "area.img";
    ASSERT_TRUE(make_disk(image, swap_layout, {}));
    // The ext3 volume as Linux tools make one the engine supports: 128-byte inodes, no directory index.
    ASSERT_EQ(run_command("truncate -s " + std::to_string(count * 512) + " " + shell_quote(area) +
                          " && mke2fs -q -F -t ext3 -I 128 -O ^dir_index,^resize_inode -L OLD " +
                          shell_quote(area) + " >/dev/null 2>&1"),
              0);
    ASSERT_TRUE(put_sectors(image, first, area));
    ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(copy)), 0);
    const std::vector<sfdisk_partition> table_before = sfdisk_partitions(image);
    const std::string old_uuid = blkid_value(image, first, "UUID");
    ASSERT_EQ(blkid_value(image, first, "TYPE"), "ext3");

    int status = -1;
    const std::string out = wipe_and_format(dir.path(), image, 12000, on_loop, status);
    ASSERT_EQ(status, 0) << out;
    const std::vector<std::string> steps = wipe_driver_result::schedule_lines(out);
    ASSERT_EQ(steps.size(), 2u) << out;
    const std::string format_text = format_step_words;
    ASSERT_FALSE(format_text.empty());
    EXPECT_NE(steps[1].find(format_text), std::string::npos) << steps[1];

    EXPECT_EQ(sfdisk_partitions(image), table_before);
    EXPECT_EQ(blkid_value(image, first, "TYPE"), "ext3");
    EXPECT_NE(blkid_value(image, first, "UUID"), old_uuid);
    ASSERT_TRUE(take_sectors(image, first, count, area));
    const std::string check = command_output("e2fsck -fn " + shell_quote(area) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << check;

    const std::string after = read_file(image), before = read_file(copy);
    ASSERT_EQ(after.size(), before.size());
    for (uint64_t s = 0; s < IMAGE_SECTORS; ++s) {
        if (s < first || s >= first + count) {
            ASSERT_EQ(after.substr(s * 512, 512), before.substr(s * 512, 512))
                << "sector " << s << " changed";
        }
    }
}

} // namespace

TEST(wipe_after_format, a_wiped_ext3_partition_of_an_image_is_formatted_again_as_ext3_where_it_lies) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mke2fs");
    SKIP_UNLESS_TOOL("e2fsck");
    SKIP_UNLESS_TOOL("blkid");
    formats_ext3_again_where_it_lies(false);
}

TEST(wipe_after_format, a_wiped_ext3_partition_of_a_loop_device_is_formatted_again_as_ext3_where_it_lies) {
    SKIP_UNLESS_LOOP_DEVICES();
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mke2fs");
    SKIP_UNLESS_TOOL("e2fsck");
    SKIP_UNLESS_TOOL("blkid");
    formats_ext3_again_where_it_lies(true);
}

// An NTFS partition made by mkntfs on an sfdisk-made disk, wiped and formatted again: a new NTFS
// volume (ours is version 1.2, mkntfs's 3.1) at the same start and size, with the partition's start as
// its hidden sectors, that ntfsfix accepts and ntfs-3g mounts and writes; no byte outside the
// partition changed.
TEST(wipe_after_format, a_wiped_ntfs_partition_is_formatted_again_as_ntfs_where_it_lies) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_NTFS_TOOLS();
    const uint64_t first = 10240, count = 12288;
    temp_dir dir;
    const std::string image = dir / "disk.img", copy = dir / "copy.img", area = dir / "area.img";
    ASSERT_TRUE(make_disk(image,
                          "label: dos\nstart=2048,size=8192,type=82\nstart=10240,size=12288,type=7\n"
                          "start=22528,type=82\n",
                          {}));
    ASSERT_EQ(run_command("truncate -s " + std::to_string(count * 512) + " " + shell_quote(area) +
                          " && mkntfs -Q -F -L OLD " + shell_quote(area) + " >/dev/null 2>&1"),
              0);
    ASSERT_TRUE(put_sectors(image, first, area));
    ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(copy)), 0);
    const std::vector<sfdisk_partition> table_before = sfdisk_partitions(image);
    ASSERT_EQ(blkid_value(image, first, "TYPE"), "ntfs");

    int status = -1;
    const std::string out = wipe_and_format(dir.path(), image, 15000, false, status);
    ASSERT_EQ(status, 0) << out;
    const std::vector<std::string> steps = wipe_driver_result::schedule_lines(out);
    ASSERT_EQ(steps.size(), 2u) << out;
    EXPECT_NE(steps[1].find(format_step_words), std::string::npos) << steps[1];
    EXPECT_EQ(sfdisk_partitions(image), table_before);

    const std::string after = read_file(image), before = read_file(copy);
    ASSERT_EQ(after.size(), before.size());
    for (uint64_t s = 0; s < IMAGE_SECTORS; ++s) {
        if (s < first || s >= first + count) {
            ASSERT_EQ(after.substr(s * 512, 512), before.substr(s * 512, 512))
                << "sector " << s << " changed";
        }
    }
    const std::string boot = after.substr(first * 512, 512);
    EXPECT_EQ(boot.substr(3, 8), "NTFS    ");
    EXPECT_EQ(get_le32(boot.data() + 0x1C), first) << "hidden sectors";
    EXPECT_EQ(after.substr((first + count - 1) * 512, 512), boot) << "backup boot sector";

    ASSERT_TRUE(take_sectors(image, first, count, area));
    EXPECT_NE(tool("ntfsinfo -m " + shell_quote(area)).find("Volume Version: 1.2"), std::string::npos);
    expect_consistent(area, "formatted partition");
    {
        ntfs_mount m(area, dir / "rw", false);
        ASSERT_TRUE(m.mounted());
        write_file(dir / "rw/back.txt", "written after the format");
    }
    expect_consistent(area, "formatted partition after a write");
    ntfs_mount m(area, dir / "ro", true);
    ASSERT_TRUE(m.mounted());
    EXPECT_EQ(read_file(dir / "ro/back.txt"), "written after the format");
}

// A FAT16 partition made by mkfs.fat, wiped and formatted again, primary or logical: the schedule
// names both steps, the run ends in success, and the partition holds a new FAT16 that fsck.fat
// accepts at its old place. The type byte may change to the one the new file system calls for; no
// other entry moves, and nothing outside the wiped range changes but the tables' own sectors.
TEST(wipe_after_format, a_wiped_fat16_partition_primary_or_logical_is_formatted_again_where_it_lies) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.fat");
    SKIP_UNLESS_TOOL("fsck.fat");
    SKIP_UNLESS_TOOL("blkid");
    constexpr uint64_t SECTORS = 65536;
    const struct {
        const char* name;
        const char* layout;
        uint64_t at, first, count;    // a sector of the partition, the partition
        uint64_t wiped, end;          // the range widened for the wipe
        std::vector<uint64_t> tables; // the table sectors a new type byte is written to
    } cases[] = {
        {"primary",
         "label: dos\nstart=2048,size=8192,type=83\nstart=10240,size=32768,type=6\nstart=43008,type=83\n",
         12000,
         10240,
         32768,
         10240,
         43008,
         {0}},
        // The extended partition's first table is the logical partition's own.
        {"logical",
         "label: dos\nstart=2048,size=8192,type=83\nstart=10240,type=5\nstart=12288,size=32768,type=6\n",
         13000,
         12288,
         32768,
         12096,
         45108,
         {0, 10240}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string image = dir / "disk.img", copy = dir / "copy.img", area = dir / "area.img";
        ASSERT_TRUE(make_disk(image, c.layout, {}, SECTORS));
        ASSERT_EQ(run_command("mkfs.fat -F 16 --offset " + std::to_string(c.first) + " " +
                              shell_quote(image) + " " + std::to_string(c.count / 2) + " >/dev/null 2>&1"),
                  0);
        ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(copy)), 0);
        const std::string old_uuid = blkid_value(image, c.first, "UUID");
        ASSERT_EQ(blkid_value(image, c.first, "TYPE"), "vfat");

        int status = -1;
        const std::string out = wipe_and_format(dir.path(), image, c.at, false, status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("{\"result\":\"success\",\"error\":0,"), std::string::npos) << out;
        const std::vector<std::string> steps = wipe_driver_result::schedule_lines(out);
        ASSERT_EQ(steps.size(), 2u) << out;
        EXPECT_NE(steps[0].find("FAT16"), std::string::npos) << steps[0];
        EXPECT_NE(steps[1].find(format_step_words), std::string::npos) << steps[1];

        // Every entry but the extended one's (whose end the table writer keeps at its last logical
        // partition's) as it was, the partition's type aside.
        auto entries = [&](const std::string& path) {
            std::vector<sfdisk_partition> kept;
            for (sfdisk_partition p : sfdisk_partitions(path)) {
                if (p.type == 0x05) continue;
                if (p.start == c.first) p.type = 0;
                p.bootable = false;
                kept.push_back(p);
            }
            return kept;
        };
        EXPECT_EQ(entries(image), entries(copy));
        EXPECT_EQ(blkid_value(image, c.first, "TYPE"), "vfat");
        EXPECT_NE(blkid_value(image, c.first, "UUID"), old_uuid) << "the old volume was carried along";
        ASSERT_TRUE(take_sectors(image, c.first, c.count, area));
        const std::string check = command_output("fsck.fat -n " + shell_quote(area) + " 2>&1", &status);
        EXPECT_EQ(status, 0) << check;

        const std::string after = read_file(image), before = read_file(copy);
        ASSERT_EQ(after.size(), before.size());
        for (uint64_t s = 0; s < SECTORS; ++s) {
            if ((s >= c.wiped && s < c.end) || std::count(c.tables.begin(), c.tables.end(), s)) continue;
            ASSERT_EQ(after.compare(s * 512, 512, before, s * 512, 512), 0) << "sector " << s << " changed";
        }
    }
}
