// The pending operation and the disk-level operations, through da-driver on images laid out by sfdisk:
// what sfdisk, blkid and cmp then find on the images.
#include <gtest/gtest.h>

#include <cstring>

#include "disks/engine/da.h"
#include "disks/engine/image_backup.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"

namespace {

struct pending_fixture : ::testing::Test {
    temp_dir dir;
    std::string root = dir / "root";
    std::string image(int n) { return dir / ("disk" + std::to_string(n) + ".img"); }
    // Disk 1: a Linux partition of random bytes and a swap partition; further disks empty.
    void make(std::vector<uint64_t> extra_sizes) {
        ASSERT_TRUE(make_sfdisk_image(image(1), 64ull << 20,
                                      "label: dos\nstart=2048,size=20480,type=83\nstart=22528,size=20480,type=82\n"));
        const std::string sw = dir / "swap";
        ASSERT_EQ(run_command("truncate -s 10M " + shell_quote(sw) + " && mkswap -L SW " + shell_quote(sw) +
                              " >/dev/null 2>&1 && dd if=" + shell_quote(sw) + " of=" + shell_quote(image(1)) +
                              " bs=512 seek=22528 conv=notrunc status=none && dd if=/dev/urandom of=" +
                              shell_quote(image(1)) + " bs=512 seek=2048 count=20480 conv=notrunc status=none"),
                  0);
        std::string kinds = "plain:" + shell_quote(image(1));
        for (size_t i = 0; i < extra_sizes.size(); ++i) {
            ASSERT_EQ(run_command("truncate -s " + std::to_string(extra_sizes[i]) + " " + shell_quote(image(i + 2))), 0);
            kinds += " plain:" + shell_quote(image(int(i) + 2));
        }
        ASSERT_EQ(run_command(python_command() + " " +
                              shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/disks/make_sysroot.py") + " " +
                              shell_quote(root) + " " + kinds),
                  0);
    }
    std::string run(const std::string& script, int* status) {
        write_file(dir / "script", "rate 50000000\n" + script);
        return run_da_driver(root, "run " + shell_quote(dir / "script"), status);
    }
    std::string blkid_at(uint64_t sector, const std::string& img) {
        return command_output("blkid -p -o value -s TYPE -O " + std::to_string(sector * 512) + " " + shell_quote(img));
    }
};

// The value of the n-th line that reads the given query.
uint64_t query_value(const std::string& out, const std::string& name, int n = 0) {
    size_t at = 0;
    for (int i = 0; i <= n; ++i) {
        at = out.find("{\"query\":\"" + name + "\",\"value\":", at);
        if (at == std::string::npos) return UINT64_MAX;
        at += 1;
    }
    at = out.find("\"value\":", at) + 8;
    return std::stoull(out.substr(at));
}

TEST_F(pending_fixture, creates_a_swap_partition_in_free_space_and_moves_and_resizes_another) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkswap");
    SKIP_UNLESS_TOOL("blkid");
    make({});
    int status = -1;
    std::string out = run("execute DA_DISK_NUMBER 1\n"
                          "execute DA_OPERATION_MARK 1\n"
                          "execute DA_BEGIN_CREATE 0\n"
                          "execute DA_FS_KIND 7\n"
                          "query DA_NEW_START\nquery DA_NEW_SIZE\nquery DA_NEW_SIZE_BOUND_A\n"
                          "execute DA_END_OPERATION 0\n"
                          "execute DA_OPERATION_MARK 2\n"
                          "execute DA_SELECT_AT_SECTOR 22528\n"
                          "query DA_FS_KIND\n"
                          "execute DA_SIZE_SECTORS 30000\n" // more than the region: clipped
                          "query DA_NEW_START\nquery DA_NEW_SIZE\n"
                          "execute DA_END_OPERATION 0\n"
                          "execute DA_SCHEDULE_VIEW 1\n"
                          "query DA_STEP_COUNT\n"
                          "execute DA_SCHEDULE_CURSOR 0\nquery DA_STEP_OPERATION\n"
                          "execute DA_SCHEDULE_CURSOR 1\nquery DA_STEP_OPERATION\n"
                          "execute DA_SCHEDULE_VIEW 0\n"
                          "commit\n",
                          &status);
    ASSERT_EQ(status, 0) << out;
    const uint64_t created = query_value(out, "DA_NEW_START"), created_size = query_value(out, "DA_NEW_SIZE");
    const uint64_t moved = query_value(out, "DA_NEW_START", 1), moved_size = query_value(out, "DA_NEW_SIZE", 1);
    EXPECT_EQ(query_value(out, "DA_FS_KIND"), 7u);
    EXPECT_GE(created, 43008u);
    EXPECT_LE(moved + moved_size, 43008u) << "the change stays inside its own space";
    EXPECT_EQ(query_value(out, "DA_STEP_COUNT"), 2u);
    EXPECT_EQ(query_value(out, "DA_STEP_OPERATION"), uint64_t(DA_BEGIN_CREATE));
    EXPECT_EQ(query_value(out, "DA_STEP_OPERATION", 1), uint64_t(DA_BEGIN_CHANGE));
    EXPECT_EQ(sfdisk_verify(image(1)), 0);
    const std::vector<sfdisk_partition> parts = sfdisk_partitions(image(1));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].start, 2048u);
    EXPECT_EQ(parts[1].start, moved);
    EXPECT_EQ(parts[1].size, moved_size);
    EXPECT_EQ(parts[1].type, 0x82u);
    EXPECT_EQ(parts[2].start, created);
    EXPECT_EQ(parts[2].size, created_size);
    EXPECT_EQ(parts[2].type, 0x82u);
    EXPECT_EQ(blkid_at(moved, image(1)), "swap\n");
    EXPECT_EQ(blkid_at(created, image(1)), "swap\n");
    EXPECT_EQ(command_output("blkid -p -o value -s LABEL -O " + std::to_string(moved * 512) + " " +
                             shell_quote(image(1))),
              "SW\n")
        << "the moved swap area keeps its label";
}

TEST_F(pending_fixture, a_failed_plan_stops_the_commit_and_nothing_after_it_runs) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkswap");
    make({});
    int status = -1;
    // A create of the default kind (FAT12/16), which has no processor here, cannot be planned.
    std::string out = run("execute DA_DISK_NUMBER 1\n"
                          "execute DA_OPERATION_MARK 1\n"
                          "execute DA_BEGIN_CREATE 0\n"
                          "execute DA_END_OPERATION 0\n"
                          "execute DA_OPERATION_MARK 2\n"
                          "execute DA_SELECT_AT_SECTOR 2048\n"
                          "execute DA_PARTITION_TYPE 0x0c\n"
                          "commit\n",
                          &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("{\"commit\":true,\"error\":8}"), std::string::npos) << out;
    const std::vector<sfdisk_partition> parts = sfdisk_partitions(image(1));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].type, 0x83u) << "the step after the failed one did not run";
}

TEST_F(pending_fixture, copies_a_disk_onto_equal_and_larger_disks_and_a_table_sector) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkswap");
    make({64ull << 20, 80ull << 20, 64ull << 20});
    int status = -1;
    // Disk ids follow the disks' order here: 1 is the source.
    std::string out = run("execute DA_DISK_NUMBER 2\nexecute DA_COPY_DISK 1\n"
                          "execute DA_DISK_NUMBER 3\nexecute DA_COPY_DISK 1\n"
                          "execute DA_DISK_NUMBER 4\nexecute DA_COPY_TABLE_SECTOR 1\n"
                          "execute DA_SCHEDULE_VIEW 1\nquery DA_STEP_COUNT\nexecute DA_SCHEDULE_VIEW 0\n"
                          "commit\n",
                          &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(query_value(out, "DA_STEP_COUNT"), 7u) << "a step per partition and the boot area, twice, and the sector";
    const auto source = sfdisk_partitions(image(1));
    for (int n : {2, 3}) {
        EXPECT_EQ(sfdisk_partitions(image(n)), source);
        EXPECT_EQ(sfdisk_verify(image(n)), 0);
        EXPECT_EQ(run_command("cmp -s -n " + std::to_string(43008 * 512) + " " + shell_quote(image(1)) + " " +
                              shell_quote(image(n))),
                  0)
            << "disk " << n;
    }
    EXPECT_EQ(run_command("cmp -s -n 512 " + shell_quote(image(1)) + " " + shell_quote(image(4))), 0);
    EXPECT_EQ(run_command("cmp -s -i 512 -n " + std::to_string(63ull << 20) + " " + shell_quote(image(4)) +
                          " /dev/zero"),
              0)
        << "only sector 0 was written";
}

TEST(image_backup, records_have_their_fixed_sizes_and_a_run_without_writer_refuses) {
    EXPECT_EQ(image_disk_description{}.encode().size(), 108u);
    EXPECT_EQ(image_partition_description{}.encode().size(), 32u);
    image_disk_description d;
    d.number = 2;
    d.last_sector = 0x01020304;
    std::strcpy(d.model, "DISK");
    const auto bytes = d.encode();
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[4], 4);
    EXPECT_EQ(bytes[7], 1);
    EXPECT_EQ(bytes[44], 'D');
    da_register_file_systems();
    da_init(DA_INIT_NO_SCAN | DA_INIT_JOURNAL);
    da_execute(DA_BACKUP_RUN, 0);
    EXPECT_EQ(da_query(DA_LAST_ERROR), DA_ERR_NO_IMAGE_WRITER);
    da_done();
}

} // namespace
