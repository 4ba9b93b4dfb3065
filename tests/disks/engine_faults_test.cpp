// The engine as a user meets it through `da-driver run`: a table of scripts over small sfdisk images,
// each with the JSON lines it must print and, where it commits, what sfdisk then finds on the disk.
// Each case is one way the pending new partition, a begin, a value or an estimate used to go wrong.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/image_area.h"

namespace {

// Disk 1: a Linux partition and a swap area (made by mkswap, so its file system is known).
const char* two_partitions = "label: dos\nstart=2048,size=20480,type=83\nstart=22528,size=20480,type=82\n";
// One partition over the whole disk: no room for another.
const char* full_disk = "label: dos\nstart=63,type=83\n";

// One row of the table in cases(). The runner matches each pattern in lines against a whole output
// line, so a pattern has to describe the line from its first character to its last.
struct driver_case {
    const char* name;
    // Compared by pointer with two_partitions in the runner: an equal text held in another array
    // would get the partitions but no swap area.
    const char* layout;
    std::string script;
    // Patterns (regular expressions) of lines that must each appear in the output, in this order.
    std::vector<std::string> lines;
    // What sfdisk lists afterwards: the type bytes in hex, "*" after a bootable one, space-separated.
    const char* partitions;
    // A further look at the output and sfdisk's partitions.
    std::function<void(const std::string&, const std::vector<sfdisk_partition>&)> check = {};
};

// The value of the answer number n, counted from 0, to a query; UINT64_MAX when the output has
// fewer answers. The countdown sits behind the prefix test, so only matching lines use it up: with
// n = 1 the first match compares 1 with 0 and leaves 0, and the second match returns.
uint64_t nth_value(const std::string& out, const std::string& query, int n) {
    std::istringstream in(out);
    std::string line;
    // The closing quote of the name is part of the prefix, so a query whose name merely begins the
    // same is not counted. What follows it is the number, and stoull stops at the comma after it.
    const std::string head = "{\"query\":\"" + query + "\",\"value\":";
    while (std::getline(in, line))
        if (line.rfind(head, 0) == 0 && n-- == 0) return std::stoull(line.substr(head.size()));
    return UINT64_MAX;
}

// Puts sfdisk's partitions in the form of driver_case::partitions: types 0x83, 0x82 and a bootable
// 0x0c give "83 82 c*", without leading zeros. No partitions give the empty text.
std::string listed(const std::vector<sfdisk_partition>& parts) {
    std::string out;
    // Room enough for a space, eight hex digits, the star and the terminating zero, 11 bytes in
    // all.
    char text[16];
    for (const sfdisk_partition& p : parts) {
        std::snprintf(text, sizeof text, "%s%x%s", out.empty() ? "" : " ", p.type, p.bootable ? "*" : "");
        out += text;
    }
    return out;
}

// The table is a static of the function, built at the first call, so it is ready when the
// instantiation below asks for its size, and references to its rows stay good while the tests run.
const std::vector<driver_case>& cases() {
    static const std::vector<driver_case> table = {
        {"a pending new partition takes its type and active flag as attributes that a re-plan keeps",
         two_partitions,
         "execute DA_DISK_NUMBER 1\nexecute DA_OPERATION_MARK 1\nexecute DA_BEGIN_CREATE 0\n"
         "execute DA_FS_KIND 7\nexecute DA_PARTITION_ID 1\n"
         "execute DA_PARTITION_TYPE 0x0c\nquery DA_PARTITION_TYPE\n"
         "execute DA_ACTIVE 0\nquery DA_ACTIVE\n"
         "execute DA_SIZE_SECTORS 8192\nquery DA_PARTITION_TYPE\nquery DA_ACTIVE\n"
         "execute DA_END_OPERATION 0\ncommit\n",
         {R"(\{"execute":"DA_PARTITION_TYPE","argument":12,"result":\d+,"error":0\})",
          R"(\{"query":"DA_PARTITION_TYPE","value":12,"error":0\})",
          R"(\{"execute":"DA_ACTIVE","argument":0,"result":\d+,"error":0\})",
          R"(\{"query":"DA_ACTIVE","value":1,"error":0\})",
          R"(\{"query":"DA_PARTITION_TYPE","value":12,"error":0\})",
          R"(\{"query":"DA_ACTIVE","value":1,"error":0\})", R"(\{"commit":true,"error":0\})"},
         "83 82 c*",
         [](const std::string&, const std::vector<sfdisk_partition>& parts) {
             // Guards the indexing below. A failed ASSERT leaves only this lambda, not the test
             // that called it.
             ASSERT_EQ(parts.size(), 3u);
             // 22528 + 20480 = 43008 is the first sector after the swap partition, so the new
             // partition overlaps neither old one.
             EXPECT_GE(parts[2].start, 43008u);
             // A lower bound: the partition may come out larger than the 8192 sectors asked for,
             // but not smaller.
             EXPECT_GE(parts[2].size, 8192u);
         }},
        {"deleting the pending new partition drops its operation: the commit writes nothing of it",
         two_partitions,
         "execute DA_DISK_NUMBER 1\nexecute DA_OPERATION_MARK 1\nexecute DA_BEGIN_CREATE 0\n"
         "execute DA_FS_KIND 7\nexecute DA_PARTITION_ID 1\nexecute DA_DELETE_PARTITION 0\n"
         "query DA_OPERATION_KIND\nexecute DA_END_OPERATION 0\ncommit\n",
         {R"(\{"execute":"DA_DELETE_PARTITION","argument":0,"result":\d+,"error":0\})",
          R"(\{"query":"DA_OPERATION_KIND","value":0,"error":1\})", R"(\{"commit":true,"error":0\})"},
         "83 82"},
        {"clearing a disk takes its pending new partition with it",
         two_partitions,
         "execute DA_DISK_NUMBER 1\nexecute DA_BEGIN_CREATE 0\nexecute DA_FS_KIND 7\n"
         "execute DA_WIPE_DISK 0\nquery DA_OPERATION_KIND\nexecute DA_END_OPERATION 0\ncommit\n",
         {R"(\{"execute":"DA_WIPE_DISK","argument":0,"result":\d+,"error":0\})",
          R"(\{"query":"DA_OPERATION_KIND","value":0,"error":1\})", R"(\{"commit":true,"error":0\})"},
         ""},
        {"deleting the source of a copy carries the copy out first",
         two_partitions,
         "execute DA_DISK_NUMBER 1\nexecute DA_SELECT_AT_SECTOR 22528\nexecute DA_BEGIN_COPY 0\n"
         "query DA_OPERATION_KIND\nexecute DA_SELECT_AT_SECTOR 22528\nexecute DA_DELETE_PARTITION 0\n"
         "query DA_OPERATION_KIND\ncommit\n",
         {R"(\{"query":"DA_OPERATION_KIND","value":7,"error":0\})",
          R"(\{"execute":"DA_DELETE_PARTITION","argument":0,"result":\d+,"error":0\})",
          R"(\{"query":"DA_OPERATION_KIND","value":0,"error":1\})", R"(\{"commit":true,"error":0\})"},
         // The table writer marks the first DOS-visible entry active when none is.
         "83* 82",
         [](const std::string&, const std::vector<sfdisk_partition>& parts) {
             ASSERT_EQ(parts.size(), 2u);
             // The source and its copy have the same type, 82, so the list of types cannot tell
             // them apart. The start does: the source began at 22528 and ended just before 43008.
             EXPECT_GE(parts[1].start, 43008u) << "the copy, not the source";
         }},
        {"a begin that finds no room leaves nothing pending and the commit succeeds",
         full_disk,
         "execute DA_DISK_NUMBER 1\nexecute DA_BEGIN_CREATE 0\nquery DA_OPERATION_KIND\n"
         "execute DA_END_OPERATION 0\ncommit\n",
         {R"(\{"execute":"DA_BEGIN_CREATE","argument":0,"result":\d+,"error":2\})",
          R"(\{"query":"DA_OPERATION_KIND","value":0,"error":1\})", R"(\{"commit":true,"error":0\})"},
         "83"},
        {"values that do not fit are refused and change nothing",
         two_partitions,
         "execute DA_LETTER_SET 12\nquery DA_LETTER_SET\nexecute DA_NUMBER_SCHEME 3\nquery DA_NUMBER_SCHEME\n"
         "execute DA_DISK_NUMBER 1\nexecute DA_SELECT_AT_SECTOR 22528\n"
         "execute DA_SECTORS_PER_CLUSTER 256\nexecute DA_FAT_COUNT 256\nexecute DA_RESERVED_SECTORS 65536\n"
         "execute DA_ROOT_ENTRIES 1048561\nexecute DA_PARTITION_TYPE 256\nexecute DA_HIDE_STATE 3\n"
         "query DA_OPERATION_KIND\nquery DA_PARTITION_TYPE\n"
         "execute DA_FAT_COUNT 255\nquery DA_PENDING_FAT_COUNT\n",
         {R"(\{"execute":"DA_LETTER_SET","argument":12,"result":0,"error":7\})",
          R"(\{"query":"DA_LETTER_SET","value":7,"error":0\})",
          R"(\{"execute":"DA_NUMBER_SCHEME","argument":3,"result":0,"error":7\})",
          R"(\{"query":"DA_NUMBER_SCHEME","value":0,"error":0\})",
          R"(\{"execute":"DA_SECTORS_PER_CLUSTER","argument":256,"result":0,"error":7\})",
          R"(\{"execute":"DA_FAT_COUNT","argument":256,"result":0,"error":7\})",
          R"(\{"execute":"DA_RESERVED_SECTORS","argument":65536,"result":0,"error":7\})",
          R"(\{"execute":"DA_ROOT_ENTRIES","argument":1048561,"result":0,"error":7\})",
          R"(\{"execute":"DA_PARTITION_TYPE","argument":256,"result":0,"error":7\})",
          R"(\{"execute":"DA_HIDE_STATE","argument":3,"result":0,"error":7\})",
          R"(\{"query":"DA_OPERATION_KIND","value":0,"error":1\})",
          R"(\{"query":"DA_PARTITION_TYPE","value":130,"error":0\})",
          R"(\{"query":"DA_PENDING_FAT_COUNT","value":255,"error":0\})"},
         "83 82"},
        {"the backup transfer rate divides the backup steps' estimates",
         two_partitions,
         "execute DA_DISK_NUMBER 1\nexecute DA_DISK_BACKUP 1\nexecute DA_BACKUP_PLAN 1\n"
         "execute DA_SCHEDULE_CURSOR 0\nquery DA_STEP_OPERATION\nquery DA_STEP_DURATION\nexecute "
         "DA_BACKUP_PLAN 0\n"
         "execute DA_BACKUP_RATE 1000\nexecute DA_BACKUP_PLAN 1\nexecute DA_SCHEDULE_CURSOR 0\n"
         "query DA_STEP_DURATION\nexecute DA_BACKUP_PLAN 0\n",
         {R"(\{"query":"DA_STEP_OPERATION","value":81,"error":0\})"},
         "83 82",
         [](const std::string& out, const std::vector<sfdisk_partition>&) {
             // The script asks for the duration twice, before and after it sets DA_BACKUP_RATE to
             // 1000; the answers are told apart by their order alone.
             const uint64_t at_1 = nth_value(out, "DA_STEP_DURATION", 0);
             const uint64_t at_1000 = nth_value(out, "DA_STEP_DURATION", 1);
             ASSERT_NE(at_1, UINT64_MAX) << out;
             // A missing second answer fails here too, since UINT64_MAX is not below the first. An
             // estimate of zero would pass, which is why the next check is needed.
             EXPECT_LT(at_1000, at_1) << out;
             EXPECT_GT(at_1000, 0u);
         }},
    };
    return table;
}

// The parameter is an index into cases(), so a failing test is named by a number; the trace in the
// body adds the row's name.
struct engine_faults : ::testing::TestWithParam<size_t> {};

TEST_P(engine_faults, da_driver_run) {
    // Both tools are asked for before the row is looked at, so the full_disk case is skipped
    // without mkswap as well, though it makes no swap area.
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkswap");
    const driver_case& c = cases()[GetParam()];
    SCOPED_TRACE(c.name);
    temp_dir dir;
    const std::string image = dir / "disk.img", root = dir / "root";
    // 64 MiB is 131072 sectors of 512 bytes. two_partitions ends at sector 43008 and so leaves
    // 88064 free, enough for a new partition or a copy of the 20480-sector swap partition.
    ASSERT_TRUE(make_sfdisk_image(image, 64ull << 20, c.layout));
    if (c.layout == two_partitions) {
        const std::string sw = dir / "swap";
        // 10 MiB is 20480 sectors, exactly the size of the second partition, so the area fills it
        // and does not run past its end.
        ASSERT_EQ(run_command("truncate -s 10M " + shell_quote(sw) + " && mkswap " + shell_quote(sw) +
                              " >/dev/null 2>&1"),
                  0);
        // 22528 is the second partition's start in two_partitions; the two numbers must change
        // together.
        ASSERT_TRUE(put_sectors(image, 22528, sw));
    }
    ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
    write_file(dir / "script", "rate 50000000\n" + c.script);
    int status = -1;
    const std::string out = run_da_driver(root, "run " + shell_quote(dir / "script"), &status);
    // Refused values are part of some cases, with error 7 or 2 in their lines, and still the
    // driver must end with 0. A wrong status does not end the test, so the disk is looked at as
    // well.
    EXPECT_EQ(status, 0) << out;
    // Each expected line in order.
    std::istringstream in(out);
    std::string line;
    size_t next = 0;
    // Output lines that fit no pattern are passed over, and one line satisfies at most one
    // pattern. The first case lists the type 12 answer twice, so the second must be a later line,
    // after the first DA_ACTIVE answer. On a failure, next stands at the first pattern not found.
    while (next < c.lines.size() && std::getline(in, line))
        if (std::regex_match(line, std::regex(c.lines[next]))) ++next;
    EXPECT_EQ(next, c.lines.size()) << "missing: " << (next < c.lines.size() ? c.lines[next] : "") << "\n"
                                    << out;
    // Read from the image after the driver has ended, so this checks what reached the disk and not
    // what the driver said of it.
    const std::vector<sfdisk_partition> parts = sfdisk_partitions(image);
    EXPECT_EQ(listed(parts), c.partitions) << out;
    // The case that clears the disk expects no partitions, and its table is not verified.
    if (!parts.empty()) {
        std::string verify;
        EXPECT_EQ(sfdisk_verify(image, &verify), 0) << verify;
    }
    // Rows without a check hold an empty function, and calling one would throw. The checks run
    // even when an expectation above failed, so they must test the number of partitions themselves
    // before indexing.
    if (c.check) c.check(out, parts);
}

// The end of the range is exclusive, so a row added to the table becomes a test by itself; one put
// in the middle renumbers those after it. Both bounds must have one type, hence size_t(0).
INSTANTIATE_TEST_SUITE_P(cases, engine_faults, ::testing::Range(size_t(0), cases().size()));

} // namespace
