// User operations and wipe operations: the registry's ids, the run hook's absence as a failure, and
// whole runs of `da-driver wipe` on loop devices laid out by sfdisk (root only).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disks/engine/da.h"
#include "disks/engine/user_operation.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/loop_device.h"
#include "tests/disks/table_fixtures.h"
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
            ASSERT_EQ(run_command(python_command() + " " +
                                  shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/disks/make_sysroot.py") + " " +
                                  shell_quote(root) + " plain:" + shell_quote(loop.path())),
                      0);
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
