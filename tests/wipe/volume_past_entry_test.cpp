// A volume larger than its partition's entry (an ext4 made over a larger range, its entry shrunk
// since): every wipe or plan that meets it names it by its own size, the one its own header gives
// (dumpe2fs reads it), never by the entry's alone; what a wipe takes of it is said as the run's
// bytes show it, the whole volume destroyed or only a part of it reached.
#include <gtest/gtest.h>

#include <unicode/unistr.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "disks/engine/area_words.h"
#include "files/catalogue.h"
#include "files/formatting.h"
#include "tests/disks/driver_run.h"
#include "tests/support/test_support.h"
#include "tests/wipe/driver_result.h"

namespace {

// Partition 2's entry and the ext4 made over a larger range from its start, in 512-byte sectors.
constexpr uint64_t PAST_ENTRY_FIRST = 30000, PAST_ENTRY_COUNT = 20000, PAST_VOLUME_COUNT = 30000;
constexpr uint64_t PAST_DISK_SECTORS = 131072;

const char* const past_entry_algorithms = "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n";

std::string past_entry_utf8(const FXWString& text) {
    std::string out;
    icu::UnicodeString(text).toUTF8String(out);
    return out;
}

// The ext4's size in bytes as its own header gives it, read by dumpe2fs from the file it was made
// in (the same bytes as the disk holds from the entry's start); 0 where it cannot be read.
uint64_t ext4_bytes(const std::string& volume) {
    const std::string header = command_output("dumpe2fs -h " + shell_quote(volume) + " 2>/dev/null");
    std::smatch blocks, size;
    if (!std::regex_search(header, blocks, std::regex(R"(Block count:\s+(\d+))")) ||
        !std::regex_search(header, size, std::regex(R"(Block size:\s+(\d+))")))
        return 0;
    return std::stoull(blocks[1]) * std::stoull(size[1]);
}

struct past_entry_case {
    const char* name;
    const char* options;            // the wipe's own options after --disk 1
    const char* plan;               // engine commands before the wipe is chosen, or ""
    std::vector<const char*> words; // in the schedule's lines, in order; @VOLUME@ the ext4 with its own size
    bool volume_destroyed; // the run writes every sector of the volume; else its tail is left as it was
};

} // namespace

TEST(volume_past_entry, every_step_that_meets_the_volume_names_it_by_its_own_size) {
    for (const char* tool : {"sfdisk", "mkfs.ext4", "dumpe2fs", "blkid"})
        if (!have_tool(tool)) GTEST_SKIP() << tool << " is needed to lay out and read the disk";
    ASSERT_TRUE(init_number_formats());
    ASSERT_EQ(load_message_catalogue(), catalogue_status::ok) << "the catalogue beside the test program";
    const std::string delete_plan = "execute DA_DISK_NUMBER 1\nexecute DA_OPERATION_MARK 1\n"
                                    "execute DA_SELECT_AT_SECTOR 40000\nexecute DA_DELETE_PARTITION 0\n";
    const std::vector<past_entry_case> cases = {
        // The delete first, then the free region it leaves: the region holds the whole volume.
        {"a delete, then a wipe of the free space it leaves",
         "--at 40000",
         delete_plan.c_str(),
         {"Delete partition 2 “P2BIG” on disk 1 (ext4, 9.766 MB); the partition holds @VOLUME@, which runs "
          "past its end",
          "Wipe the free space of disk 1, sectors ", "; the wipe also destroys @VOLUME@"},
         true},
        // The partition alone: its entry's sectors are written, the volume's tail is not.
        {"a wipe of the partition",
         "--at 40000",
         "",
         {"Wipe the ext4 partition of disk 1 (“P2BIG”, 9.766 MB)",
          "; the wipe also damages @VOLUME@, of which it reaches only a part"},
         false},
        {"a wipe of the partition, then its delete",
         "--at 40000 --after delete",
         "",
         {"; the wipe also damages @VOLUME@, of which it reaches only a part",
          "Delete partition 2 “P2BIG” on disk 1 (ext4, 9.766 MB); the partition holds @VOLUME@, which runs "
          "past its end"},
         false},
        {"a wipe of the partition, then a format",
         "--at 40000 --after format",
         "",
         {"; the wipe also damages @VOLUME@, of which it reaches only a part",
          "Format partition 2 “P2BIG” on disk 1 (ext4 becomes ",
          "; the partition holds @VOLUME@, which runs past its end"},
         false},
    };
    for (const past_entry_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string image = dir / "disk.img", root = dir / "root", volume = dir / "volume.img";
        // The ext4 is made in a file of the larger range and copied in; the entry is then shrunk.
        const std::string table =
            "label: dos\nstart=2048,size=20000,type=83\nstart=" + std::to_string(PAST_ENTRY_FIRST) +
            ",size=" + std::to_string(PAST_ENTRY_COUNT) + ",type=83\n";
        ASSERT_EQ(
            run_command("truncate -s " + std::to_string(PAST_DISK_SECTORS * 512) + " " + shell_quote(image) +
                        " && truncate -s " + std::to_string(PAST_VOLUME_COUNT * 512) + " " +
                        shell_quote(volume) + " && mkfs.ext4 -q -F -L P2BIG " + shell_quote(volume) +
                        " && dd if=" + shell_quote(volume) + " of=" + shell_quote(image) + " bs=512 seek=" +
                        std::to_string(PAST_ENTRY_FIRST) + " conv=notrunc status=none && printf %s " +
                        shell_quote(table) + " | sfdisk -q " + shell_quote(image) + " >/dev/null 2>&1"),
            0);
        const uint64_t bytes = ext4_bytes(volume);
        ASSERT_EQ(bytes, PAST_VOLUME_COUNT * 512) << "the volume's own header gives the larger range";
        const std::string volume_words =
            "the ext4 volume “P2BIG” (" + past_entry_utf8(areaSizeText(bytes)) + ")";
        ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
        write_file(dir / "alg.ini", past_entry_algorithms);
        std::string plan_option;
        if (*c.plan) {
            write_file(dir / "plan", c.plan);
            plan_option = " --plan " + shell_quote(dir / "plan");
        }
        const std::string before = read_file(image);
        int status = -1;
        const std::string out =
            run_da_driver(root,
                          "wipe --disk 1 " + std::string(c.options) + plan_option + " --algorithms " +
                              shell_quote(dir / "alg.ini") + " --algorithm 1 </dev/null 2>&1",
                          &status);
        ASSERT_EQ(status, 0) << out;
        std::string schedule;
        for (const std::string& line : wipe_driver_result::schedule_lines(out))
            schedule += line + "\n";
        size_t at = 0;
        for (const char* expected : c.words) {
            const std::string words = std::regex_replace(expected, std::regex("@VOLUME@"), volume_words);
            const size_t found = schedule.find(words, at);
            ASSERT_NE(found, std::string::npos) << "\"" << words << "\" after byte " << at << " of\n"
                                                << schedule;
            at = found + words.size();
        }
        // The run as the image's bytes show it: the volume whole, or its entry's part alone.
        const std::string after = read_file(image);
        const std::string ext4_left =
            command_output("blkid -p -o value -s TYPE -O " + std::to_string(PAST_ENTRY_FIRST * 512) + " " +
                           shell_quote(image) + " 2>/dev/null");
        EXPECT_EQ(ext4_left.find("ext4"), std::string::npos) << "the wipe takes the volume's superblock";
        const std::string tail_before = before.substr((PAST_ENTRY_FIRST + PAST_ENTRY_COUNT) * 512,
                                                      (PAST_VOLUME_COUNT - PAST_ENTRY_COUNT) * 512);
        const std::string tail_after = after.substr((PAST_ENTRY_FIRST + PAST_ENTRY_COUNT) * 512,
                                                    (PAST_VOLUME_COUNT - PAST_ENTRY_COUNT) * 512);
        if (c.volume_destroyed) {
            const std::string whole = after.substr(PAST_ENTRY_FIRST * 512, PAST_VOLUME_COUNT * 512);
            EXPECT_EQ(whole.find_first_not_of('\0'), std::string::npos)
                << "every sector of the volume is zeros";
        } else {
            EXPECT_EQ(tail_after, tail_before) << "the tail past the entry is left as it was";
        }
    }
}
