// User operations and wipe operations: the registry's ids, the run hook's absence as a failure, and
// whole runs of `da-driver wipe` on loop devices laid out by sfdisk (root only): the range written,
// file systems next to it left intact as their own tools judge, and a run cancelled by SIGINT.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "disks/disk_u.h"
#include "disks/engine/da.h"
#include "disks/engine/user_operation.h"
#include "tests/disks/driver_process.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/image_area.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

namespace {

struct counted : FXQUserDAOperation {};

} // namespace

TEST(user_operations, ids_are_the_smallest_free_and_handles_find_their_operation) {
    deleteAllOperations();
    auto* a = new counted;
    auto* b = new counted;
    auto* c = new counted;
    EXPECT_EQ(a->id(), 1u);
    EXPECT_EQ(b->id(), 2u);
    EXPECT_EQ(c->id(), 3u);
    delete b;
    auto* d = new counted;
    auto* e = new counted;
    EXPECT_EQ(d->id(), 2u);
    EXPECT_EQ(e->id(), 4u);
    c->setHandle(77);
    EXPECT_EQ(findOperationByHandle(77), c);
    EXPECT_EQ(findOperationByHandle(78), nullptr);
    EXPECT_EQ(findOperationByHandle(0), nullptr) << "an unscheduled operation has no handle";
    EXPECT_EQ(findOperation(9), nullptr);
    uint64_t unused = 9;
    EXPECT_FALSE(user_operation_run_hook(1, 0, &unused)) << "an unknown id fails, never succeeds";
    user_operation_delete_hook(77);
    EXPECT_EQ(findOperation(3), nullptr);
    deleteAllOperations();
    EXPECT_TRUE(registeredOperations().empty());
}

TEST(user_operations, a_scheduled_operation_without_a_run_hook_fails_with_error_23) {
    da_register_file_systems();
    da_init(DA_INIT_NO_SCAN | DA_INIT_JOURNAL);
    auto old = da_set_run_user_operation_hook(nullptr);
    da_execute(DA_OPERATION_MARK, 1);
    da_execute(DA_USER_OPERATION, 1);
    da_commit();
    EXPECT_EQ(da_query(DA_LAST_ERROR), DA_ERR_USER_OPERATION);
    da_set_run_user_operation_hook(old);
    da_done();
}

namespace {

const char* layout = "label: dos\n"
                     "start=2048,size=8192,type=83\n"
                     "start=12288,type=5\n"
                     "start=14336,size=4096,type=82\n"
                     "start=20480,size=4096,type=83\n";

const char* algorithms = "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n"
                         "[Check]\r\nwrite = 0x55\r\nverify = previous\r\n";

struct wipe_case {
    const char* name;
    std::string options;  // after --disk 1
    int exit_status;
    uint64_t first, end;  // sectors that must carry the pattern; nothing else may change
    unsigned char pattern;
    std::vector<uint64_t> starts_after; // sfdisk's partition starts afterwards
};

} // namespace

TEST(wipe_operations, da_driver_wipes_exactly_the_widened_range_of_a_loop_device) {
    SKIP_UNLESS_LOOP_DEVICES();
    SKIP_UNLESS_TOOL("sfdisk");
    const uint64_t sectors = 65536;
    const std::vector<wipe_case> cases = {
        // A primary partition: widened up to the next holder (the free region the model lists
        // from 10269), never below its own start (the free region before it begins at 63).
        {"primary", "--at 2100 --algorithm 2", 0, 2048, 10269, 0x55, {2048, 12288, 14336, 20480}},
        // A logical partition: from the end of the free region before it to its next table sector.
        {"logical", "--at 14400 --algorithm 2", 0, 14112, 18432, 0x55, {2048, 12288, 14336, 20480}},
        // A free region at the end of the disk: widened down to the last partition's end (the model
        // starts the region at the next track) and up to the disk's end.
        {"free", "--at 30000 --algorithm 2", 0, 24576, 65536, 0x55, {2048, 12288, 14336, 20480}},
        // Whole disk: the table goes and every sector carries the pattern.
        {"whole disk", "--algorithm 1", 0, 0, 65536, 0x00, {}},
        // After-action delete: that entry alone goes.
        {"delete after", "--at 20500 --algorithm 1 --after delete", 0, 18459 + 1701, 24633, 0x00,
         {2048, 12288, 14336}},
    };
    for (const wipe_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string image = dir / "disk.img", copy = dir / "copy.img", root = dir / "root";
        ASSERT_TRUE(make_sfdisk_image(image, sectors * 512, layout));
        // Recognisable bytes everywhere but the tables, so a stray write shows.
        ASSERT_EQ(run_python("import sys\n"
                             "f=open(sys.argv[1],'r+b')\n"
                             "for s in range(1,65536):\n"
                             "  if s in (12288,18432): continue\n"
                             "  f.seek(s*512); f.write(bytes([s&0xff|1])*512)\n",
                             shell_quote(image)),
                  0);
        run_command("cp " + shell_quote(image) + " " + shell_quote(copy));
        write_file(dir / "alg.ini", algorithms);
        {
            loop_device loop(image);
            ATTACH_OR_SKIP(loop);
            ASSERT_TRUE(make_sysroot(root, plain_entry(loop.path())));
            int status = -1;
            std::string out = run_da_driver(root, "wipe --disk 1 --algorithms " + shell_quote(dir / "alg.ini") +
                                                      " " + c.options,
                                            &status);
            EXPECT_EQ(status, c.exit_status) << out;
            std::vector<uint64_t> starts;
            for (const auto& p : sfdisk_partitions(loop.path()))
                starts.push_back(p.start);
            EXPECT_EQ(starts, c.starts_after);
        }
        const std::string after = read_file(image), before = read_file(copy);
        ASSERT_EQ(after.size(), before.size());
        for (uint64_t s = 0; s < sectors; ++s) {
            const std::string got = after.substr(s * 512, 512);
            if (s >= c.first && s < c.end) {
                if (c.name == std::string("whole disk") || s != 0) {
                    ASSERT_EQ(got, std::string(512, char(c.pattern))) << "sector " << s;
                }
            } else if (s != 0 && s != 12288 && s != 18432) {
                ASSERT_EQ(got, before.substr(s * 512, 512)) << "sector " << s << " changed";
            }
        }
    }
}

namespace {

// Every sector from the first on gets bytes of its own number (never zero), so that a sector a wipe
// zeroed shows, and one it should not have touched but did shows as well.
bool fill_with_sector_bytes(const std::string& image, uint64_t first) {
    return run_python("import os,sys\n"
                      "f=open(sys.argv[1],'r+b')\n"
                      "n=os.path.getsize(sys.argv[1])//512\n"
                      "for s in range(int(sys.argv[2]),n):\n"
                      "  f.seek(s*512); f.write(bytes([s&0xff|1])*512)\n",
                      shell_quote(image) + " " + std::to_string(first)) == 0;
}

} // namespace

TEST(wipe_operations, a_zero_wipe_between_an_ext2_file_system_and_a_swap_area_leaves_both_intact) {
    SKIP_UNLESS_LOOP_DEVICES();
    for (const char* tool : {"sfdisk", "mkfs.ext2", "e2fsck", "mkswap", "blkid", "swaplabel", "dd", "cmp"})
        if (!have_tool(tool)) GTEST_SKIP() << "needs " << tool << " on the PATH";
    // The partition wiped has unclaimed sectors on both sides (6144-6159 and 9160-9215, each less
    // than the track the model would list as free), so its range widens right up to the ext2 file
    // system's end and the swap area's start.
    const char* fs_layout = "label: dos\n"
                            "start=2048,size=4096,type=83\n"
                            "start=6160,size=3000,type=83\n"
                            "start=9216,size=2048,type=82\n";
    const uint64_t sectors = 16384, ext2_first = 2048, ext2_count = 4096, swap_first = 9216, swap_count = 2048;
    const uint64_t wiped_first = 6144, wiped_end = 9216;
    temp_dir dir;
    const std::string image = dir / "disk.img", expected = dir / "expected.img", root = dir / "root";
    ASSERT_TRUE(make_sfdisk_image(image, sectors * 512, fs_layout));
    ASSERT_TRUE(fill_with_sector_bytes(image, 1));
    const std::string ext2 = dir / "ext2.img", swap = dir / "swap.img";
    ASSERT_EQ(run_command("truncate -s " + std::to_string(ext2_count * 512) + " " + shell_quote(ext2)), 0);
    ASSERT_EQ(run_command("mkfs.ext2 -q -F -L wiperext " + shell_quote(ext2) + " >/dev/null 2>&1"), 0);
    ASSERT_EQ(run_command("truncate -s " + std::to_string(swap_count * 512) + " " + shell_quote(swap)), 0);
    ASSERT_EQ(run_command("mkswap -L wiperswap " + shell_quote(swap) + " >/dev/null 2>&1"), 0);
    ASSERT_TRUE(put_sectors(image, ext2_first, ext2));
    ASSERT_TRUE(put_sectors(image, swap_first, swap));
    // What the wipe must leave: the same image with only the widened range zeroed, by dd.
    ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(expected)), 0);
    ASSERT_TRUE(fill_sectors(expected, wiped_first, wiped_end - wiped_first, "/dev/zero"));
    write_file(dir / "alg.ini", algorithms);
    {
        loop_device loop(image);
        ATTACH_OR_SKIP(loop);
        ASSERT_TRUE(make_sysroot(root, plain_entry(loop.path())));
        int status = -1;
        const std::string out = run_da_driver(
            root, "wipe --disk 1 --at 7000 --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini"), &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("\"result\":\"success\""), std::string::npos) << out;
    }
    EXPECT_EQ(run_command("cmp -s " + shell_quote(image) + " " + shell_quote(expected)), 0)
        << "the image differs from the one dd zeroed over sectors " << wiped_first << "-" << wiped_end - 1;

    const std::string ext2_after = dir / "ext2-after.img", swap_after = dir / "swap-after.img";
    ASSERT_TRUE(take_sectors(image, ext2_first, ext2_count, ext2_after));
    ASSERT_TRUE(take_sectors(image, swap_first, swap_count, swap_after));
    int status = -1;
    const std::string check = command_output("e2fsck -fn " + shell_quote(ext2_after) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << check;
    EXPECT_EQ(command_output("blkid -p -s LABEL -o value " + shell_quote(swap_after)), "wiperswap\n");
    EXPECT_EQ(command_output("blkid -p -s TYPE -o value " + shell_quote(swap_after)), "swap\n");
    const std::string label = command_output("swaplabel " + shell_quote(swap_after) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << label;
    EXPECT_NE(label.find("LABEL: wiperswap"), std::string::npos) << label;
}

namespace {

} // namespace

TEST(wipe_operations, sigint_cancels_a_da_driver_wipe_after_a_prefix_and_skips_the_delete_after_it) {
    SKIP_UNLESS_LOOP_DEVICES();
    SKIP_UNLESS_TOOL("sfdisk");
    // A 16 MiB partition touching its neighbours on both sides, so the range is exactly its own.
    const char* big_layout = "label: dos\n"
                             "start=2048,size=32768,type=83\n"
                             "start=34816,size=2048,type=83\n";
    const uint64_t sectors = 36864, first = 2048, end = 34816;
    temp_dir dir;
    const std::string image = dir / "disk.img", copy = dir / "copy.img", root = dir / "root";
    ASSERT_TRUE(make_sfdisk_image(image, sectors * 512, big_layout));
    ASSERT_TRUE(fill_with_sector_bytes(image, 1));
    ASSERT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(copy)), 0);
    write_file(dir / "alg.ini", algorithms);
    uint64_t wiped = 0;
    {
        loop_device loop(image);
        ATTACH_OR_SKIP(loop);
        ASSERT_TRUE(make_sysroot(root, plain_entry(loop.path())));
        std::string seen;
        {
            // The worker holds after its first progress line until the test closes the driver's
            // stdin; the SIGINT goes in while it holds, and it is let go only once the driver says
            // the engine has the cancel. Where the run stops does not depend on how fast it goes.
            driver_process driver(root, {"wipe", "--disk", "1", "--at", "2100", "--algorithm", "1", "--after",
                                         "delete", "--hold-at-progress", "1", "--algorithms", dir / "alg.ini"});
            ASSERT_TRUE(driver.started());
            std::optional<std::string> line;
            while ((line = driver.line()) && line->find("\"progress\"") == std::string::npos)
                seen += *line + "\n";
            ASSERT_TRUE(line) << "no progress line came:\n" << seen;
            seen += *line + "\n";
            wiped = json_number(*line, "progress");
            EXPECT_EQ(json_number(*line, "total"), end - first) << *line;
            ASSERT_EQ(kill(driver.pid(), SIGINT), 0);
            while ((line = driver.line()) && line->find("\"cancel\"") == std::string::npos)
                seen += *line + "\n";
            ASSERT_TRUE(line) << "the driver did not take the SIGINT:\n" << seen;
            EXPECT_EQ(*line, "{\"cancel\":2}");
            driver.close_input();
            while ((line = driver.line()))
                seen += *line + "\n";
            EXPECT_EQ(driver.wait(), 3) << seen;
        }
        EXPECT_NE(seen.find("\"result\":\"cancelled\""), std::string::npos) << seen;
        // The entry the after-action would have deleted is still there.
        std::vector<uint64_t> starts;
        for (const auto& p : sfdisk_partitions(loop.path()))
            starts.push_back(p.start);
        EXPECT_EQ(starts, (std::vector<uint64_t>{first, end}));
    }
    // The sectors the progress line counted are zero, and so are those of the blocks that were
    // already on their way to the device when the cancel came (a pass keeps several blocks of
    // 64 KiB in flight, and a cancel waits for them): a prefix of the range, written whole, with
    // every sector after it as it was.
    ASSERT_GT(wiped, 0u);
    ASSERT_LT(wiped, end - first);
    const std::string after = read_file(image), before = read_file(copy);
    ASSERT_EQ(after.size(), before.size());
    const uint64_t in_flight_window = disk_u::TRANSFERS_IN_FLIGHT * 128;
    uint64_t zero_prefix = 0;
    while (first + zero_prefix < end && after.compare((first + zero_prefix) * 512, 512, std::string(512, '\0')) == 0)
        ++zero_prefix;
    EXPECT_GE(zero_prefix, wiped);
    EXPECT_LE(zero_prefix, wiped + in_flight_window);
    EXPECT_EQ(zero_prefix % 128, 0u) << "blocks are written whole";
    wiped = zero_prefix;
    for (uint64_t s = 0; s < sectors; ++s) {
        if (s >= first && s < first + wiped) {
            ASSERT_EQ(after.compare(s * 512, 512, std::string(512, '\0')), 0) << "sector " << s << " not wiped";
        } else {
            ASSERT_EQ(after.compare(s * 512, 512, before, s * 512, 512), 0) << "sector " << s << " changed";
        }
    }
}
