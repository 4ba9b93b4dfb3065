// The pending operation and the disk-level operations, through da-driver on images laid out by sfdisk:
// what sfdisk, blkid and cmp then find on the images.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/engine/archive_view.h"
#include "disks/engine/da.h"
#include "disks/engine/fs_info.h"
#include "disks/engine/image_backup.h"
#include "disks/table_io.h"
#include "files/byte_order.h"
#include "fsengine/generic/coded_message.h"
#include "fsengine/generic/kinds.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/failing_file.h"
#include "tests/support/image_area.h"
#include "tests/support/loop_device.h"

namespace {

// Plans partition operations in the engine, commits them, and compares the planned values with
// what lies on the images. pending_fixture builds the images and a sysroot naming them, then feeds
// scripts to da-driver; in_process reuses those images but calls the engine inside the test. An
// operation runs from selecting a disk and setting a mark through a begin or a selection, a kind
// or size, and its end, to the commit. Images must exist before the engine starts, since it scans
// them then. Recorders for writer calls and hook messages show what the engine hands out.
struct pending_fixture : ::testing::Test {
    temp_dir dir;
    std::string root = dir / "root";
    std::string image(int n) { return dir / ("disk" + std::to_string(n) + ".img"); }
    // Disk 1: a Linux partition of random bytes and a swap partition; further disks empty.
    void make(std::vector<uint64_t> extra_sizes) {
        // On the 131072 sectors of disk 1 the partitions take 2048 to 22527 and 22528 to 43007.
        // Free space starts at 43008, the bound that many checks below use.
        ASSERT_TRUE(
            make_sfdisk_image(image(1), 64ull << 20,
                              "label: dos\nstart=2048,size=20480,type=83\nstart=22528,size=20480,type=82\n"));
        // The swap area is made in a file of 10 MiB, which is exactly the partition's 20480
        // sectors, and then copied into place. Its label SW lets a test tell a moved or copied
        // area from a new one.
        const std::string sw = dir / "swap";
        ASSERT_EQ(run_command("truncate -s 10M " + shell_quote(sw) + " && mkswap -L SW " + shell_quote(sw) +
                              " >/dev/null 2>&1"),
                  0);
        ASSERT_TRUE(put_sectors(image(1), 22528, sw));
        ASSERT_TRUE(fill_sectors(image(1), 2048, 20480, "/dev/urandom"));
        // The order of the entries gives the disk numbers the tests use: image(1) is disk 1, and
        // the extra sizes follow from disk 2 on.
        std::string kinds = "plain:" + shell_quote(image(1));
        for (size_t i = 0; i < extra_sizes.size(); ++i) {
            ASSERT_EQ(run_command("truncate -s " + std::to_string(extra_sizes[i]) + " " +
                                  shell_quote(image(i + 2))),
                      0);
            kinds += " plain:" + shell_quote(image(int(i) + 2));
        }
        ASSERT_TRUE(make_sysroot(root, kinds));
    }
    std::string run(const std::string& script, int* status) {
        // Puts the same fixed rate ahead of the script that in_process::start presets. The script
        // file is overwritten at each run.
        write_file(dir / "script", "rate 50000000\n" + script);
        return run_da_driver(root, "run " + shell_quote(dir / "script"), status);
    }
    // Probes at a byte offset inside the image, so no loop device or partition node is needed. The
    // answer keeps its line end, as in "swap\n", and is empty when nothing is recognised.
    std::string blkid_at(uint64_t sector, const std::string& img) {
        return command_output("blkid -p -o value -s TYPE -O " + std::to_string(sector * 512) + " " +
                              shell_quote(img));
    }
};

TEST_F(pending_fixture, creates_a_swap_partition_in_free_space_and_moves_and_resizes_another) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkswap");
    SKIP_UNLESS_TOOL("blkid");
    make({});
    int status = -1;
    // Two operations under two marks: kind 7, swap, is created in free space, then the old swap
    // partition is given a new size. The sizes are queried before each end, while the planned
    // values can still be read.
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
    // Both operations query the same names; the last argument picks the answer by position from 0,
    // so 1 is the second operation's.
    const uint64_t moved = query_value(out, "DA_NEW_START", 1),
                   moved_size = query_value(out, "DA_NEW_SIZE", 1);
    EXPECT_EQ(query_value(out, "DA_FS_KIND"), 7u);
    // Free space begins at 43008, where the old swap partition ended when the create was planned.
    EXPECT_GE(created, 43008u);
    // Asked for 30000 sectors, the partition would reach 52528 from its old start and run into
    // free space that the planned create may use; its own space ends at 43008.
    EXPECT_LE(moved + moved_size, 43008u) << "the change stays inside its own space";
    EXPECT_EQ(query_value(out, "DA_STEP_COUNT"), 2u);
    // The cursor is set to the first step with 0 and moved on with 1, so the two answers come in
    // the order the operations were planned.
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

// A new NTFS partition: the planner's smallest size is the smallest volume the NTFS layout allows
// with room for a file (6692 sectors at one sector per cluster), rounded up to the disk's cylinders; a smaller request is
// raised to it, and the volume written there passes ntfsfix and mounts.
TEST_F(pending_fixture, plans_a_new_ntfs_partition_within_the_bounds_the_ntfs_layout_gives) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkswap");
    SKIP_UNLESS_TOOL("mkntfs");
    SKIP_UNLESS_TOOL("ntfsfix");
    SKIP_UNLESS_TOOL("ntfs-3g");
    // Mounting through FUSE needs read and write access to the device node; a machine without it
    // skips the test.
    if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "needs /dev/fuse for ntfs-3g";
    make({});
    int status = -1;
    // Kind 4 is NTFS. The bounds are queried before the size is set, and the 3000 sectors asked
    // for lie below the smallest volume.
    const std::string out = run("execute DA_DISK_NUMBER 1\n"
                                "execute DA_OPERATION_MARK 1\n"
                                "execute DA_BEGIN_CREATE 0\n"
                                "execute DA_FS_KIND 4\n"
                                "query DA_NEW_SIZE_BOUND_A\nquery DA_NEW_SIZE_BOUND_B\nquery DA_REGION_SIZE\n"
                                "execute DA_SIZE_SECTORS 3000\n"
                                "query DA_NEW_START\nquery DA_NEW_SIZE\n"
                                "execute DA_END_OPERATION 0\n"
                                "commit\n",
                                &status);
    ASSERT_EQ(status, 0) << out;
    const uint64_t smallest = query_value(out, "DA_NEW_SIZE_BOUND_A");
    const uint64_t largest = query_value(out, "DA_NEW_SIZE_BOUND_B");
    EXPECT_GE(smallest, 6692u) << out;
    // A cylinder of 255 heads and 63 sectors has 16065 sectors, so the rounded smallest size has
    // to stay below 6692 + 16065 = 22757.
    EXPECT_LT(smallest, 6692u + 255 * 63) << "more than one cylinder of rounding";
    EXPECT_LE(largest, query_value(out, "DA_REGION_SIZE"));
    EXPECT_GT(largest, smallest);
    const uint64_t start = query_value(out, "DA_NEW_START"), size = query_value(out, "DA_NEW_SIZE");
    EXPECT_EQ(size, smallest) << "a request below the smallest size is raised to it";
    const std::vector<sfdisk_partition> parts = sfdisk_partitions(image(1));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[2].start, start);
    EXPECT_EQ(parts[2].size, size);
    EXPECT_EQ(parts[2].type, 0x07u);
    const std::string area = dir / "area.img";
    // The partition is copied into a file of its own, so the NTFS tools find the volume at offset
    // 0.
    ASSERT_TRUE(take_sectors(image(1), start, size, area));
    int fix = -1;
    // With -n ntfsfix writes nothing and just reports; its exit status is the verdict.
    const std::string fixed = command_output("ntfsfix -n " + shell_quote(area) + " 2>&1", &fix);
    EXPECT_EQ(fix, 0) << fixed;
    const std::string at = dir / "mnt";
    ASSERT_EQ(run_command("mkdir -p " + shell_quote(at)), 0);
    // Mounted read-only as a second opinion on the volume, and unmounted in the next step so the
    // mount is gone before the directory is.
    ASSERT_EQ(run_command("ntfs-3g -o ro " + shell_quote(area) + " " + shell_quote(at) + " >/dev/null 2>&1"), 0);
    EXPECT_EQ(run_command("umount " + shell_quote(at)), 0);
}

TEST_F(pending_fixture, a_failed_plan_stops_the_commit_and_nothing_after_it_runs) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkswap");
    make({20ull << 20});
    int status = -1;
    // A ReiserFS (kind 1) cannot be planned on a 20 MiB disk: its journal alone takes 32 MiB. (Kinds
    // outside 0-7 are refused before they reach the planner, and every kind in range has a processor.)
    std::string out = run("execute DA_DISK_NUMBER 2\n"
                          "execute DA_OPERATION_MARK 1\n"
                          "execute DA_BEGIN_CREATE 0\n"
                          "execute DA_FS_KIND 1\n"
                          "execute DA_END_OPERATION 0\n"
                          "execute DA_DISK_NUMBER 1\n"
                          "execute DA_OPERATION_MARK 2\n"
                          "execute DA_SELECT_AT_SECTOR 2048\n"
                          "execute DA_PARTITION_TYPE 0x0c\n"
                          "commit\n",
                          &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("{\"commit\":true,\"error\":8}"), std::string::npos) << out;
    // The type change was planned on the other disk, where nothing is wrong. It can stay undone
    // only because the failure on disk 2 stops the whole commit; otherwise the type here would be
    // 0x0c.
    const std::vector<sfdisk_partition> parts = sfdisk_partitions(image(1));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].type, 0x83u) << "the step after the failed one did not run";
}

TEST_F(pending_fixture, copies_a_disk_onto_equal_and_larger_disks_and_a_table_sector) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkswap");
    // Disk 2 is as large as the source, disk 3 larger, and disk 4 receives just the table sector.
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
    // Each disk copy takes two partition steps and one for the boot area; twice three plus the
    // single sector copy is 7.
    EXPECT_EQ(query_value(out, "DA_STEP_COUNT"), 7u)
        << "a step per partition and the boot area, twice, and the sector";
    const auto source = sfdisk_partitions(image(1));
    // The larger disk must list the very same starts and sizes: a copy does not stretch partitions
    // to the new disk.
    for (int n : {2, 3}) {
        EXPECT_EQ(sfdisk_partitions(image(n)), source);
        EXPECT_EQ(sfdisk_verify(image(n)), 0);
        // The first 43008 sectors are the table area and both partitions. The free space behind
        // them is not part of the comparison.
        EXPECT_EQ(run_command("cmp -s -n " + std::to_string(43008 * 512) + " " + shell_quote(image(1)) + " " +
                              shell_quote(image(n))),
                  0)
            << "disk " << n;
    }
    EXPECT_EQ(run_command("cmp -s -n 512 " + shell_quote(image(1)) + " " + shell_quote(image(4))), 0);
    // Skips sector 0 in both inputs and compares 63 MiB. Without the limit cmp would meet the
    // image's end before that of /dev/zero and call it a difference.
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
    // Four different bytes show the order: stored low byte first from offset 4, byte 4 is 0x04 and
    // byte 7 is 0x01. The model text begins at 44.
    d.last_sector = 0x01020304;
    std::strcpy(d.model, "DISK");
    const auto bytes = d.encode();
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[4], 4);
    EXPECT_EQ(bytes[7], 1);
    EXPECT_EQ(bytes[44], 'D');
    da_register_file_systems();
    // Without a scan the engine needs no disks here. Argument 0 then hands the run a null writer,
    // which must end in an error and not in a call through it.
    da_init(DA_INIT_NO_SCAN | DA_INIT_JOURNAL);
    da_execute(DA_BACKUP_RUN, 0);
    EXPECT_EQ(da_query(DA_LAST_ERROR), DA_ERR_NO_IMAGE_WRITER);
    da_done();
}

} // namespace

// ---- the engine in this process, over the same images: what needs C++ objects of the test (an image
// writer, hooks) or a change to the disk between planning and carrying out.

namespace {

// Runs the engine in the test's process, where pointers such as a writer or a hook can be handed
// over directly. The order is make, which builds the images and the sysroot, then start.
struct in_process : pending_fixture {
    bool started = false;
    void start() {
        // The sysroot must be in the environment, the file systems registered and the rate preset
        // before da_init, which scans the disks. started is set last, so the teardown closes an
        // engine that was really opened.
        ASSERT_EQ(setenv("WIPER_SYSROOT", root.c_str(), 1), 0);
        da_register_file_systems();
        da_set_rate_preset(50000000);
        da_init(DA_INIT_JOURNAL);
        started = true;
    }
    void TearDown() override {
        // Closes the engine while the sysroot variable is still set. A test that returned early,
        // before start or after its own da_done, leaves started false and is not closed again.
        if (started) da_done();
        unsetenv("WIPER_SYSROOT");
    }
    // Null when there is no local computer; otherwise the engine's own disk object, so the result
    // is of no use after da_done.
    stddisk* disk(uint32_t n) { return localComputer() ? localComputer()->diskAt(n) : nullptr; }
    // The default of -1 selects the disk alone, while 0 and above also select what lies at that
    // sector. The error is read after the last of these calls.
    uint64_t select(uint64_t disk_number, int64_t sector = -1) {
        da_execute(DA_DISK_NUMBER, disk_number);
        if (sector >= 0) da_execute(DA_SELECT_AT_SECTOR, uint64_t(sector));
        return da_query(DA_LAST_ERROR);
    }
    // The partition of the image that starts at or after the sector, as sfdisk lists it.
    sfdisk_partition listed_at_or_after(const std::string& img, uint64_t sector) {
        // Takes the first match in sfdisk's order, so a partition whose start was moved up by a
        // plan is still found. When none matches, an empty record goes back and the caller's
        // comparison of the start fails.
        for (const sfdisk_partition& p : sfdisk_partitions(img))
            if (p.start >= sector) return p;
        return {};
    }
};

// ---- image backup with a writer of the test's own

struct writer_log {
    // The calls in the order they arrive. The log belongs to the test because the engine deletes
    // the writer at the end of a run, and destroyed is how the test learns of that.
    std::vector<std::string> calls;
    std::u16string text;
    std::vector<std::array<uint8_t, image_disk_description::SIZE>> disks;
    std::vector<std::vector<std::pair<uint64_t, uint64_t>>> areas;
    std::vector<uint32_t> disk_words;
    std::vector<std::array<uint8_t, image_partition_description::SIZE>> partitions;
    std::vector<resizer::partition_info> file_systems;
    std::vector<std::string> data; // what the writer read through the disk it was handed
    bool destroyed = false;
};

// Copies what the engine hands over into the test's log, to which it holds a reference, so the log
// has to outlive the run. A null coded message means success; how selects the one call that breaks
// off.
struct recording_writer : image_writer {
    enum class fault { none, cancel_in_disk, fail_in_partition };
    recording_writer(writer_log& l, fault f) : log(l), how(f) {}
    ~recording_writer() override { log.destroyed = true; }
    void setDescription(uint64_t text) override {
        log.calls.push_back("text");
        log.text = reinterpret_cast<const char16_t*>(text); // read while the engine holds it
    }
    resizer::coded_message writeDisk(const image_disk_description& description, stddisk*,
                                     const std::vector<std::pair<uint64_t, uint64_t>>& areas,
                                     size_t area_count, const resizer::cancel_byte*, resizer::progress_fn,
                                     uint32_t word) override {
        log.calls.push_back("disk");
        log.disks.push_back(description.encode());
        log.areas.push_back(areas);
        // The count comes in addition to the vector and must agree with it.
        EXPECT_EQ(area_count, areas.size());
        log.disk_words.push_back(word);
        // Raises the engine's cancel as a user would during the call, then answers with the
        // cancelled message, so the engine can tell this from a failed write.
        if (how == fault::cancel_in_disk) {
            da_execute(DA_CANCEL, 1);
            return resizer::FS_MSG_CANCELLED;
        }
        return nullptr;
    }
    resizer::coded_message writePartition(const image_partition_description& description,
                                          const resizer::partition_info& fs, const boot_marker&,
                                          const resizer::cancel_byte*, resizer::progress_fn) override {
        log.calls.push_back("partition");
        log.partitions.push_back(description.encode());
        log.file_systems.push_back(fs);
        // Room for the whole partition: for swap 20480 * 512 = 10485760 bytes. Reading goes
        // through the disk in the description, as a real writer would have to do.
        std::string bytes(fs.size * fs.sector_size, '\0');
        uint64_t done = 0;
        // A null disk, a failed read or a short one empties the buffer, so the later comparison
        // fails instead of looking at zeros. An entry is added in any case, which keeps data,
        // partitions and file_systems in step by index.
        if (!fs.disk || !fs.disk->io(DISK_READ, fs.start, bytes.data(), fs.size, done) || done != fs.size)
            bytes.clear();
        log.data.push_back(bytes);
        // The failure is returned after everything has been recorded, so the log also shows the
        // call that failed.
        return how == fault::fail_in_partition ? resizer::FS_MSG_INVALID_PARTITION_SIZE : nullptr;
    }
    resizer::coded_message finish() override {
        log.calls.push_back("finish");
        return nullptr;
    }
    writer_log& log;
    fault how;
};

struct message_seen {
    uint32_t disk, partition;
    uint8_t code;
};
// Global because the hook is a plain function without a context pointer. Each test that installs
// it clears the list first.
std::vector<message_seen> messages_seen;
// Notes the message and returns the answer it was given, so recording does not change which way
// the engine goes on.
uint8_t record_message(uint32_t disk, uint32_t partition, uint8_t, uint8_t code, const char*,
                       uint8_t answer) {
    messages_seen.push_back({disk, partition, code});
    return answer;
}

TEST_F(in_process, backup_run_hands_the_selected_disk_and_partitions_to_the_writer) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkswap");
    make({});
    start();
    ASSERT_EQ(select(1), 0u);
    // The word is set on the disk before the swap partition gets its own stronger one, so both
    // ways of choosing what to back up meet in one run.
    da_execute(DA_DISK_BACKUP, 1); // the table sectors, and every partition at least at word 1
    da_execute(DA_SELECT_AT_SECTOR, 22528);
    da_execute(DA_PARTITION_BACKUP, 2); // the swap partition whole
    // Kept because the partition is selected again by its id after the run.
    const uint64_t swap_id = da_query(DA_PARTITION_ID);
    {
        // The engine keeps a copy: the caller's text may go at once.
        std::u16string text = u"Backup of disk 1";
        da_execute(DA_BACKUP_TEXT, reinterpret_cast<uint64_t>(text.c_str()));
        // Overwrites the caller's buffer before the run; an engine that had kept the pointer would
        // hand the writer a row of x.
        text.assign(text.size(), u'x');
    }
    writer_log log;
    // The writer is passed as an integer and belongs to the engine from here on; the test looks at
    // the log alone.
    da_execute(DA_BACKUP_RUN,
               reinterpret_cast<uint64_t>(new recording_writer(log, recording_writer::fault::none)));
    EXPECT_EQ(da_query(DA_LAST_ERROR), 0u);
    EXPECT_TRUE(log.destroyed) << "the engine deletes the writer";
    EXPECT_EQ(log.text, u"Backup of disk 1");
    // Text, disk and finish are the least a run can show; the partition calls come between the
    // disk and the finish.
    ASSERT_GE(log.calls.size(), 3u);
    EXPECT_EQ(log.calls.front(), "text");
    EXPECT_EQ(log.calls[1], "disk");
    EXPECT_EQ(log.calls.back(), "finish");

    // The disk record: fixed size, fields where the layout puts them.
    ASSERT_EQ(log.disks.size(), 1u);
    const auto& d = log.disks[0];
    EXPECT_EQ(d.size(), 108u);
    EXPECT_EQ(get_le32(&d[0]), 1u) << "disk number";
    // 64 MiB are 131072 sectors of 512 bytes, so the last one is 131071.
    EXPECT_EQ(get_le32(&d[4]), (64u << 20) / 512 - 1) << "last sector";
    EXPECT_EQ(get_le32(&d[20]), 512u) << "sector size";
    EXPECT_NE(get_le32(&d[8]), 0u) << "sectors per track";
    EXPECT_NE(get_le32(&d[12]), 0u) << "heads";
    EXPECT_EQ(d[107], 0) << "the model text ends with a NUL";
    EXPECT_EQ(log.disk_words[0], 1u);
    ASSERT_FALSE(log.areas[0].empty()) << "word 1 hands over the table sectors";
    EXPECT_EQ(log.areas[0][0].first, 0u);
    // The first partition starts at 2048, so each area handed over has to end at or below that
    // sector.
    for (const auto& [first, count] : log.areas[0])
        EXPECT_TRUE(first + count <= 2048)
            << "only the table area, not the partitions: " << first << "+" << count;

    // The swap partition: word 2 makes it a full copy; its bytes are those on the image.
    size_t swap = SIZE_MAX;
    // Searched by start sector, since the order of the partitions is not what is tested; the index
    // then serves the three parallel lists of the log.
    for (size_t i = 0; i < log.file_systems.size(); ++i)
        if (log.file_systems[i].start == 22528) swap = i;
    ASSERT_NE(swap, SIZE_MAX) << "the swap partition was handed over";
    const auto& p = log.partitions[swap];
    EXPECT_EQ(p.size(), 32u);
    EXPECT_EQ(p[0], 1) << "full copy";
    EXPECT_EQ(p[1], 1) << "primary";
    EXPECT_EQ(p[2], 0) << "not active";
    EXPECT_EQ(get_le32(&p[4]), 0u) << "entry state";
    EXPECT_EQ(p[8], 0x82) << "type";
    EXPECT_EQ(get_le32(&p[20]), 2u) << "second partition in the first numbering";
    EXPECT_EQ(log.file_systems[swap].size, 20480u);
    EXPECT_EQ(log.file_systems[swap].kind, resizer::FS_KIND_SWAP);
    // Compared inside EXPECT_TRUE because a failing EXPECT_EQ would print both texts of 10 MiB.
    EXPECT_TRUE(log.data[swap] == read_file(image(1)).substr(22528 * 512, 20480 * 512));
    // The random partition has no word of its own and takes part through the disk's word 1, so its
    // record must not claim a full copy.
    for (size_t i = 0; i < log.partitions.size(); ++i)
        if (i != swap) {
            EXPECT_EQ(log.partitions[i][0], 0) << "word 1 is no full copy";
        }

    // Every word is cleared by the run.
    EXPECT_EQ(da_query(DA_DISK_BACKUP), 0u);
    // The partition's word is read through the current selection, so the partition is selected
    // again by its id.
    da_execute(DA_PARTITION_ID, swap_id);
    EXPECT_EQ(da_query(DA_PARTITION_BACKUP), 0u);
}

// A backup archive of the test's own: the disk and partitions that an image-backup run handed to
// its writer, read back entry by entry (the disk first, then its partitions).
struct archive_double : backup_archive {
    // Entry numbers run over both lists: with one disk and two partitions, entry 0 is the disk and
    // entries 1 and 2 are partitions 0 and 1.
    std::vector<disk_record> disks;
    std::vector<partition_record> partitions;
    std::vector<resizer::partition_info> file_systems;
    // Points at a flag of the test, because the engine deletes the archive and no member can be
    // read after that.
    bool* deleted = nullptr;
    simpledisk* image = nullptr; // what openImage gives for every disk
    ~archive_double() override {
        if (deleted) *deleted = true;
    }
    uint32_t entryCount() override { return uint32_t(disks.size() + partitions.size()); }
    bool isDiskEntry(uint32_t index) override { return index < disks.size(); }
    uint32_t readDisk(uint32_t index, disk_record& record) override {
        // A number past the disks gets a nonzero status and leaves the record untouched.
        if (index >= disks.size()) return 1;
        record = disks[index];
        return 0;
    }
    uint32_t readPartition(uint32_t index, resizer::partition_info& info, partition_record& record) override {
        // A disk's number is refused first, so the subtraction is not reached with a value that
        // would wrap below zero. file_systems is read at the same index and must have as many
        // elements as partitions.
        if (index < disks.size() || index - disks.size() >= partitions.size()) return 1;
        record = partitions[index - disks.size()];
        info = file_systems[index - disks.size()];
        return 0;
    }
    simpledisk* openImage(uint32_t) override { return image; }
};

// The image writer's disk description in the archive's disk-record form.
backup_archive::disk_record archive_record_of(const std::array<uint8_t, image_disk_description::SIZE>& d) {
    // Starts from zeros, so the fields not filled here are zero and the model text has its end.
    backup_archive::disk_record r{};
    put_le32(&r[0], get_le32(&d[0]));    // tag: the disk's number
    put_le32(&r[4], get_le32(&d[4]));    // last sector
    r[8] = uint8_t(get_le32(&d[8]));     // sectors per track
    // The writer counts heads while this record keeps the highest head number, so 255 heads are
    // stored as 254 and fit the byte.
    r[9] = uint8_t(get_le32(&d[12]) - 1); // highest head
    put_le32(&r[12], get_le32(&d[16]));  // cylinders
    put_le32(&r[16], get_le32(&d[20]));  // sector size
    // Copies 13 letters without a terminator. The name differs from the local disk's, so finding
    // it later proves that the model came from the record.
    std::memcpy(&r[40], "ARCHIVED DISK", 13);
    return r;
}

TEST_F(in_process, an_archive_of_a_backup_shows_its_disk_and_partitions_as_a_second_computer) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkswap");
    make({});
    start();
    ASSERT_EQ(select(1), 0u);
    da_execute(DA_DISK_BACKUP, 2); // everything, every partition whole
    // The backup serves as the source of records: what the writer logged is turned into an archive
    // below.
    writer_log log;
    da_execute(DA_BACKUP_RUN, reinterpret_cast<uint64_t>(new recording_writer(log, recording_writer::fault::none)));
    ASSERT_EQ(da_query(DA_LAST_ERROR), 0u);
    ASSERT_EQ(log.disks.size(), 1u);
    ASSERT_FALSE(log.partitions.empty());
    // Builds a new archive from the log for each use, because the engine deletes the one it is
    // given and the damaged variants must not spoil the good records.
    const auto make_archive = [&](bool* deleted) {
        auto* a = new archive_double;
        a->disks.push_back(archive_record_of(log.disks[0]));
        for (size_t i = 0; i < log.partitions.size(); ++i) {
            a->partitions.push_back(log.partitions[i]);
            a->file_systems.push_back(log.file_systems[i]);
        }
        a->deleted = deleted;
        return a;
    };

    // What the local disk says, partition by partition.
    struct seen {
        // Reduced to what both computers must agree on; ids are left out because the archive's
        // partitions need not have the local ones.
        uint64_t start, size, type, primary, kind, number;
        bool operator==(const seen&) const = default;
    };
    // Reads whatever disk is current, so the same code serves the local disk and then the archived
    // one. Selecting holder 0 puts the walk before the first holder, and it ends when the next one
    // is 0.
    const auto partitions_of_current_disk = [] {
        std::vector<seen> out;
        da_execute(DA_HOLDER, 0);
        for (da_execute(DA_NEXT_HOLDER, 0); da_query(DA_HOLDER); da_execute(DA_NEXT_HOLDER, 0))
            if (da_query(DA_IS_PARTITION))
                out.push_back({da_query(DA_START_SECTOR), da_query(DA_SIZE_SECTORS), da_query(DA_PARTITION_TYPE),
                               da_query(DA_PRIMARY), da_query(DA_FS_KIND), da_query(DA_PARTITION_NUMBER)});
        return out;
    };
    ASSERT_EQ(select(1), 0u);
    const std::vector<seen> local = partitions_of_current_disk();
    const uint64_t last_sector = da_query(DA_DISK_LAST_SECTOR);
    const uint64_t local_id = da_query(DA_COMPUTER_ID);

    bool deleted = false;
    // Opening makes the archive's computer the current one, so the queries that follow are
    // answered by it and no longer by the local one.
    da_execute(DA_OPEN_ARCHIVE, reinterpret_cast<uint64_t>(make_archive(&deleted)));
    ASSERT_EQ(da_query(DA_LAST_ERROR), 0u);
    EXPECT_NE(da_query(DA_COMPUTER_ID), local_id);
    EXPECT_EQ(da_query(DA_ARCHIVE_COMPUTER), 1u);
    EXPECT_EQ(da_query(DA_LOCAL_COMPUTER), 0u);
    EXPECT_EQ(da_query(DA_DISK_COUNT), 1u);
    da_execute(DA_DISK_NUMBER, 1);
    EXPECT_EQ(da_query(DA_DISK_LAST_SECTOR), last_sector);
    EXPECT_EQ(da_query(DA_DISK_SECTOR_SIZE), 512u);
    EXPECT_EQ(da_query(DA_DISK_WRITABLE), 0u);
    // The query returns the address of a text as an integer; it is copied into a string at once.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(da_query(DA_DISK_MODEL))), "ARCHIVED DISK");
    const std::vector<seen> archived = partitions_of_current_disk();
    ASSERT_EQ(archived.size(), local.size());
    for (size_t i = 0; i < local.size(); ++i)
        EXPECT_TRUE(archived[i] == local[i]) << "partition " << i << " at " << archived[i].start;
    // The plain view of the stored disk: none while the archive gives no image; then its tables, read
    // through the image, hold the local partitions (without ids, in no holder list), and it is read-only.
    auto* stored = dynamic_cast<archive_disk*>(reinterpret_cast<stddisk*>(da_query(DA_DISK)));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->plainView(), nullptr);
    // Gives the archive the local disk 1 as its image, so the view reads the same sectors that the
    // backup was taken from.
    static_cast<archive_double*>(static_cast<archive_computer*>(stored->computer())->archive())->image = disk(1);
    arc_pln_disk* view = stored->plainView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(stored->plainView(), view) << "made once";
    std::vector<std::pair<uint64_t, uint64_t>> in_view, in_local;
    forEachHolder(view->rootTable(), [&](holder* h) {
        if (!h->isPartition()) return;
        in_view.push_back({h->first_sector, h->sector_count});
        EXPECT_EQ(h->id(), 0u);
    });
    for (const seen& p : local)
        in_local.push_back({p.start, p.size});
    // The holder walk and the engine's own order may differ, so both lists are sorted before they
    // are compared.
    std::sort(in_view.begin(), in_view.end());
    std::sort(in_local.begin(), in_local.end());
    EXPECT_EQ(in_view, in_local);
    EXPECT_EQ(view->holders.head, nullptr);
    std::vector<uint8_t> mbr(512);
    uint64_t done = 0;
    ASSERT_TRUE(view->io(DISK_READ, 0, mbr.data(), 1, done));
    EXPECT_EQ(get_le16(&mbr[510]), 0xAA55u);
    // The image behind the view is the writable local disk, so the refusal has to come from the
    // view itself.
    EXPECT_FALSE(view->io(DISK_WRITE, 0, mbr.data(), 1, done)) << "the stored disk is never written";
    // Read-only: nothing of it can be changed.
    da_execute(DA_HOLDER, 0);
    da_execute(DA_NEXT_HOLDER, 0);
    // Skips holders that are not partitions, so the deletion below is refused for being read-only
    // and not for lack of a partition.
    while (da_query(DA_HOLDER) && !da_query(DA_IS_PARTITION))
        da_execute(DA_NEXT_HOLDER, 0);
    da_execute(DA_DELETE_PARTITION, 0);
    EXPECT_EQ(da_query(DA_LAST_ERROR), uint64_t(DA_ERR_READ_ONLY));
    // The local computer is still there, and the archive computer is found again from it.
    da_execute(DA_LOCAL_COMPUTER, 0);
    EXPECT_EQ(da_query(DA_COMPUTER_ID), local_id);
    da_execute(DA_ARCHIVE_COMPUTER, 0);
    EXPECT_EQ(da_query(DA_ARCHIVE_COMPUTER), 1u);
    // The archive's disks answer the transfer rate they are given (0 leaves it), the local disk
    // its own.
    da_execute(DA_DISK_NUMBER, 1);
    EXPECT_EQ(da_query(DA_DISK_RATE), 1u) << "no rate given: unmeasured";
    // The middle pair gives 0 after 1000 and must still answer 1000; the order of the pairs
    // matters because each builds on the rate before it.
    for (const auto& [given, answered] : {std::pair<uint64_t, uint64_t>{1000, 1000}, {0, 1000}, {7340032, 7340032}}) {
        da_execute(DA_ARCHIVE_RATE, given);
        EXPECT_EQ(da_query(DA_LAST_ERROR), 0u);
        EXPECT_EQ(da_query(DA_DISK_RATE), answered) << "rate given " << given;
    }
    da_execute(DA_LOCAL_COMPUTER, 0);
    ASSERT_EQ(select(1), 0u);
    EXPECT_NE(da_query(DA_DISK_RATE), 7340032u) << "the local disk keeps its measured rate";
    da_execute(DA_ARCHIVE_COMPUTER, 0);
    // The archive computer is current at this point; closing it deletes the archive and makes the
    // local computer current again.
    da_execute(DA_CLOSE_COMPUTER, 0);
    EXPECT_TRUE(deleted) << "the archive goes with its computer";
    EXPECT_EQ(da_query(DA_COMPUTER_ID), local_id);
    // With the local computer current there is no archive to take a rate, hence the error.
    da_execute(DA_ARCHIVE_RATE, 1000);
    EXPECT_EQ(da_query(DA_LAST_ERROR), uint64_t(DA_ERR_NO_COMPUTER));

    // Records that do not parse give no computer, and the archive is not kept.
    struct damage {
        const char* name;
        std::function<void(archive_double&)> apply;
    };
    // Each entry spoils one field of a good archive. For the partition past the end, the start is
    // set to the last sector, 131071, so any partition of more than one sector runs off the disk.
    const damage damages[] = {
        {"a sector size of 1000", [](archive_double& a) { put_le32(&a.disks[0][16], 1000); }},
        {"a sector size of 0", [](archive_double& a) { put_le32(&a.disks[0][16], 0); }},
        {"an entry state of 7", [](archive_double& a) { put_le32(&a.partitions[0][4], 7); }},
        {"a drive letter 'a'", [](archive_double& a) { a.partitions[0][9] = 'a'; }},
        {"a partition past the disk's end",
         [](archive_double& a) { a.file_systems[0].start = get_le32(&a.disks[0][4]); }},
        {"a partition of no sectors", [](archive_double& a) { a.file_systems[0].size = 0; }},
    };
    for (const damage& d : damages) {
        SCOPED_TRACE(d.name);
        bool gone = false;
        archive_double* a = make_archive(&gone);
        d.apply(*a);
        // Counted before opening: the archive's file systems may enter the cache before the bad
        // record is met, and the count must be back to this afterwards.
        const uint64_t records = da_query(DA_FS_CACHE_COUNT);
        da_execute(DA_OPEN_ARCHIVE, reinterpret_cast<uint64_t>(a));
        EXPECT_EQ(da_query(DA_LAST_ERROR), uint64_t(DA_ERR_NO_COMPUTER));
        EXPECT_TRUE(gone);
        EXPECT_EQ(da_query(DA_COMPUTER_ID), local_id);
        EXPECT_EQ(da_query(DA_FS_CACHE_COUNT), records) << "nothing of it stays in the cache";
        // Asking for the archive computer leaves no computer selected when there is none, which
        // reads as id 0. The local one is then selected again for the next round.
        da_execute(DA_ARCHIVE_COMPUTER, 0);
        EXPECT_EQ(da_query(DA_COMPUTER_ID), 0u) << "no archive computer";
        da_execute(DA_LOCAL_COMPUTER, 0);
    }
    da_execute(DA_OPEN_ARCHIVE, 0);
    EXPECT_EQ(da_query(DA_LAST_ERROR), uint64_t(DA_ERR_NO_COMPUTER));
}

TEST_F(in_process, a_backup_that_is_cancelled_or_fails_does_not_finish) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkswap");
    // One row per way to break off: what the writer does, the calls it must see until then, the
    // error left behind and the number of messages. No text is given, so the calls start with the
    // disk.
    struct row {
        recording_writer::fault how;
        std::vector<std::string> calls;
        uint64_t error;
        size_t messages;
    };
    const row rows[] = {
        // A cancel is no failure: nobody is told, but the run stops before any partition.
        {recording_writer::fault::cancel_in_disk, {"disk"}, 0, 0},
        // A message from the writer ends the run with error 21 and reaches the message hook.
        {recording_writer::fault::fail_in_partition, {"disk", "partition"}, DA_ERR_BACKUP_FAILED, 1},
    };
    make({});
    start();
    auto old = da_set_message_hook(record_message);
    for (const row& r : rows) {
        messages_seen.clear();
        select(1, 22528);
        // The word is set on a partition alone, yet its disk is handed to the writer first.
        da_execute(DA_PARTITION_BACKUP, 2);
        // Taken before the run, to be compared with the partition that the message names.
        const uint64_t id = da_query(DA_PARTITION_ID);
        writer_log log;
        da_execute(DA_BACKUP_RUN, reinterpret_cast<uint64_t>(new recording_writer(log, r.how)));
        EXPECT_EQ(da_query(DA_LAST_ERROR), r.error);
        EXPECT_EQ(log.calls, r.calls);
        EXPECT_TRUE(log.destroyed);
        // Asserted, because the next check reads the first element.
        ASSERT_EQ(messages_seen.size(), r.messages);
        if (r.messages) {
            EXPECT_EQ(messages_seen[0].partition, id);
        }
        // Drops the words left from a run that broke off, so the next row starts with nothing
        // chosen.
        da_execute(DA_BACKUP_RESET, 0);
    }
    da_set_message_hook(old);
}

TEST_F(in_process, backup_plan_has_a_step_for_the_disk_and_each_partition_and_a_closing_one) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkswap");
    make({});
    start();
    select(1);
    da_execute(DA_DISK_BACKUP, 1);
    // Gives the plan its closing step, which appears in the list under this same operation.
    da_execute(DA_BACKUP_STEP_VALUE, 5);
    da_execute(DA_BACKUP_PLAN, 1);
    EXPECT_EQ(da_query(DA_BACKUP_PLAN), 1u);
    // One disk, its two partitions and the closing step make 4.
    ASSERT_EQ(da_query(DA_STEP_COUNT), 4u);
    std::vector<uint64_t> steps;
    da_execute(DA_SCHEDULE_CURSOR, 0);
    // Argument 0 above set the cursor to the first step; 1 moves it on after each reading.
    for (int i = 0; i < 4; ++i, da_execute(DA_SCHEDULE_CURSOR, 1))
        steps.push_back(da_query(DA_STEP_OPERATION));
    EXPECT_EQ(steps, (std::vector<uint64_t>{DA_DISK_BACKUP, DA_PARTITION_BACKUP, DA_PARTITION_BACKUP,
                                            DA_BACKUP_STEP_VALUE}));
    EXPECT_EQ(da_query(DA_DISK_BACKUP), 1u) << "planning leaves the words";
    da_execute(DA_BACKUP_PLAN, 0);
    // A plan argument of 0 takes the steps out of the schedule again.
    EXPECT_EQ(da_query(DA_STEP_COUNT), 0u);
}

} // namespace

// ---- formatting

namespace {

// Formatting lays a new file system over the area: never a resize of what was analysed before, so
// overwriting the area with zeros between planning and carrying out (as a wipe does) changes nothing.
TEST_F(in_process, format_of_a_swap_partition_creates_the_kind_asked_even_over_zeros) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkswap");
    SKIP_UNLESS_TOOL("blkid");
    struct row {
        int32_t kind;
        bool zeros_first;
        const char* blkid_type; // at the formatted partition's start
    };
    // The zeros between planning and commit are the point of the second row: a format that relied
    // on the old swap header would fail there. The last row asks for no file system and expects
    // blkid to find nothing.
    const row rows[] = {
        {resizer::FS_KIND_SWAP, false, "swap\n"},
        {resizer::FS_KIND_SWAP, true, "swap\n"},
        {resizer::FS_KIND_NONE, true, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE("kind " + std::to_string(r.kind) + (r.zeros_first ? " over zeros" : ""));
        // From the second row on, the engine still holds the image, so it is closed before make
        // lays the image out again.
        if (started) {
            da_done();
            started = false;
        }
        make({});
        start();
        // Read before the format, because the UUID is what tells a newly made swap area from the
        // old one.
        const std::string old_uuid = command_output(
            "blkid -p -o value -s UUID -O " + std::to_string(22528 * 512) + " " + shell_quote(image(1)));
        ASSERT_EQ(select(1, 22528), 0u);
        da_execute(DA_OPERATION_MARK, 1);
        da_execute(DA_FORMAT, 0);
        da_execute(DA_FS_KIND, uint64_t(r.kind));
        ASSERT_EQ(da_query(DA_LAST_ERROR), 0u);
        // The plan may shift or round the area, so the result is compared with these values and
        // not with 22528 and 20480.
        const uint64_t start_sector = da_query(DA_NEW_START), size = da_query(DA_NEW_SIZE);
        da_execute(DA_END_OPERATION, 0);
        ASSERT_EQ(da_query(DA_LAST_ERROR), 0u);
        if (r.zeros_first) {
            ASSERT_TRUE(fill_sectors(image(1), 22528, 20480, "/dev/zero"));
        }
        // Carries out the plan made before the zeros were written; the engine is not told of that
        // change.
        da_commit();
        ASSERT_EQ(da_query(DA_LAST_ERROR), 0u);
        // Looked up by position, since a cylinder-aligned plan can start above 22528.
        const sfdisk_partition p = listed_at_or_after(image(1), 22528);
        EXPECT_EQ(p.start, start_sector);
        EXPECT_EQ(p.size, size);
        EXPECT_EQ(sfdisk_verify(image(1)), 0);
        EXPECT_EQ(blkid_at(p.start, image(1)), r.blkid_type);
        if (r.kind == resizer::FS_KIND_SWAP) {
            EXPECT_NE(command_output("blkid -p -o value -s UUID -O " + std::to_string(p.start * 512) + " " +
                                     shell_quote(image(1))),
                      old_uuid)
                << "a new swap area, not the old one carried along";
        }
    }
}

// A kind whose volume cannot be laid out in the partition (FAT32 needs more clusters than 10 MiB
// hold) cannot be planned: no format, the step reports the error, the commit stops, and not one byte
// of the disk changes.
TEST_F(in_process, format_into_a_kind_that_does_not_fit_writes_nothing_and_fails_the_commit) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkswap");
    make({});
    // The copy is taken before the engine starts, so the final comparison covers the start and the
    // planning too.
    ASSERT_EQ(run_command("cp " + shell_quote(image(1)) + " " + shell_quote(dir / "before.img")), 0);
    start();
    ASSERT_EQ(select(1, 22528), 0u);
    da_execute(DA_OPERATION_MARK, 1);
    da_execute(DA_FORMAT, 0);
    da_execute(DA_FS_KIND, resizer::FS_KIND_FAT32);
    EXPECT_NE(da_query(DA_LAST_ERROR), 0u) << "the planner cannot lay it out";
    // The error alone is not enough: the planned start and size must be marked invalid too, so
    // that nobody takes them for a plan.
    EXPECT_EQ(da_query(DA_NEW_VALID), 0u);
    da_execute(DA_END_OPERATION, 0);
    EXPECT_EQ(da_query(DA_LAST_ERROR), DA_ERR_FS_PLAN) << "the end says nothing was planned";
    da_execute(DA_SCHEDULE_VIEW, 1);
    EXPECT_EQ(da_query(DA_STEP_COUNT), 0u) << "no format step is scheduled";
    da_execute(DA_SCHEDULE_VIEW, 0);
    da_commit();
    // Although no step was scheduled, the commit must not pass for a success; the failed operation
    // makes it stop with an error.
    EXPECT_EQ(da_query(DA_LAST_ERROR), DA_ERR_LOCK_FAILED);
    EXPECT_EQ(run_command("cmp -s " + shell_quote(image(1)) + " " + shell_quote(dir / "before.img")), 0);
}

} // namespace

// ---- undo, copy of a partition, checking a disk

namespace {

// Undo takes back a planned create and a planned resize one operation at a time (back to each
// operation's mark), and redo brings them back: the model each time is the one before.
TEST_F(in_process, undo_of_a_planned_create_and_resize_restores_the_model) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkswap");
    make({});
    start();
    ASSERT_EQ(select(1), 0u);
    // Three states of the model are kept (before, after the create, after the resize) and compared
    // with what undo and redo bring back.
    const auto at_start = model_partitions(disk(1));
    da_execute(DA_OPERATION_MARK, 1);
    da_execute(DA_BEGIN_CREATE, 0);
    da_execute(DA_FS_KIND, resizer::FS_KIND_SWAP);
    da_execute(DA_END_OPERATION, 0);
    ASSERT_EQ(da_query(DA_LAST_ERROR), 0u);
    const auto created = model_partitions(disk(1));
    ASSERT_EQ(created.size(), 3u);
    da_execute(DA_OPERATION_MARK, 2);
    select(1, 22528);
    da_execute(DA_SIZE_SECTORS, 12000);
    da_execute(DA_END_OPERATION, 0);
    ASSERT_EQ(da_query(DA_LAST_ERROR), 0u);
    const auto resized = model_partitions(disk(1));
    // If the resize changed nothing, the comparison after the first undo would pass without
    // proving anything.
    ASSERT_NE(resized, created);

    // With both arguments false this goes back by one operation, to the mark set before it. The
    // resize got mark 2 and the create mark 1, so two calls are needed.
    da_undo_redo(false, false);
    EXPECT_EQ(model_partitions(disk(1)), created) << "the resize is taken back";
    da_undo_redo(false, false);
    EXPECT_EQ(model_partitions(disk(1)), at_start) << "the create is taken back";
    EXPECT_TRUE(da_nothing_to_undo_redo(false));
    // The first argument chooses redo and the second goes all the way, so one call brings back
    // both operations.
    da_undo_redo(true, true);
    EXPECT_EQ(model_partitions(disk(1)), resized) << "redo of both";
}

// DA_CHECK_DISK checks every file system of the disk that needs it, reports each through the
// operation-start hook and closes with (total, total); a file system that fails its check reaches the
// message hook with its partition.
struct start_seen {
    uint32_t partition;
    uint64_t step, steps;
    bool operator==(const start_seen&) const = default;
};
// Global for the same reason as messages_seen: the hook has no context pointer, so the test clears
// the list before the check.
std::vector<start_seen> starts_seen;
void record_start(uint32_t partition, uint8_t, uint64_t step, uint64_t steps) {
    starts_seen.push_back({partition, step, steps});
}

TEST_F(in_process, check_disk_checks_each_file_system_and_reports_a_damaged_one) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkswap");
    make({});
    start();
    ASSERT_EQ(select(1, 22528), 0u);
    // Both the start reports and the message name partitions by id, so the damaged one is
    // remembered here.
    const uint32_t swap_id = uint32_t(da_query(DA_PARTITION_ID));
    // The swap header goes after the analysis: only the check can find that out.
    ASSERT_TRUE(fill_sectors(image(1), 22528, 8, "/dev/zero"));
    auto old_start = da_set_operation_start_hook(record_start);
    auto old_message = da_set_message_hook(record_message);
    starts_seen.clear();
    messages_seen.clear();
    EXPECT_EQ(da_execute(DA_CHECK_DISK, 0), 1u);
    // The former hooks are put back before any assertion can end the test, so later tests do not
    // run with these recorders.
    da_set_operation_start_hook(old_start);
    da_set_message_hook(old_message);
    ASSERT_FALSE(starts_seen.empty());
    // The total is taken from the first report, and the closing one must repeat it: for a total of
    // 1 that is partition 0 and step 1 of 1.
    const uint64_t total = starts_seen.front().steps;
    EXPECT_GE(total, 1u);
    EXPECT_EQ(starts_seen.back(), (start_seen{0, total, total})) << "the closing report";
    bool swap_checked = false;
    for (const start_seen& s : starts_seen)
        swap_checked = swap_checked || s.partition == swap_id;
    EXPECT_TRUE(swap_checked);
    // The partition of random bytes must not be reported, so exactly one message is expected.
    ASSERT_EQ(messages_seen.size(), 1u);
    EXPECT_EQ(messages_seen[0].partition, swap_id);
}

} // namespace

// ---- copy of a partition, and the planner on a loop device

namespace {

TEST_F(pending_fixture, copy_of_a_swap_partition_onto_free_space_writes_only_the_copy_and_the_table) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkswap");
    SKIP_UNLESS_TOOL("blkid");
    struct row {
        const char* begin;
        const char* label; // the copy's, as blkid reads it
    };
    // A copy carries the file system's description along; a copy without contents is a new, empty
    // file system of the same kind.
    const row rows[] = {{"DA_BEGIN_COPY", "SW\n"}, {"DA_BEGIN_COPY_EMPTY", ""}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.begin);
        // Lays disk 1 out again for each row, so the second copy does not find the first one in
        // the free space.
        make({});
        const std::string before = dir / "before.img";
        ASSERT_EQ(run_command("cp " + shell_quote(image(1)) + " " + shell_quote(before)), 0);
        int status = -1;
        // No start or size is given: the engine chooses the place for the copy, and the two
        // queries read its choice before the operation ends.
        const std::string out =
            run(std::string("execute DA_DISK_NUMBER 1\nexecute DA_SELECT_AT_SECTOR 22528\n") + "execute " +
                    r.begin + " 0\nquery DA_NEW_START\nquery DA_NEW_SIZE\n" +
                    "execute DA_END_OPERATION 0\ncommit\n",
                &status);
        ASSERT_EQ(status, 0) << out;
        const uint64_t start = query_value(out, "DA_NEW_START"), size = query_value(out, "DA_NEW_SIZE");
        EXPECT_GE(start, 43008u) << "in the free space after the source";
        // The planner may round the copy up, but the source's contents must fit.
        EXPECT_GE(size, 20480u) << "at least the source's size";
        const auto parts = sfdisk_partitions(image(1));
        ASSERT_EQ(parts.size(), 3u);
        EXPECT_EQ(parts[2].start, start);
        EXPECT_EQ(parts[2].size, size);
        EXPECT_EQ(parts[2].type, 0x82u);
        EXPECT_EQ(sfdisk_verify(image(1)), 0);
        EXPECT_EQ(blkid_at(start, image(1)), "swap\n");
        EXPECT_EQ(command_output("blkid -p -o value -s LABEL -O " + std::to_string(start * 512) + " " +
                                 shell_quote(image(1))),
                  r.label);
        // The copy covers start up to, but not including, start + size. The source at 22528 lies
        // outside, so a write to it would be reported here.
        for (uint64_t s : changed_sectors(before, image(1)))
            EXPECT_TRUE(s == 0 || (s >= start && s < start + size)) << "sector " << s << " changed";
    }
}

// The same planner on a real block device: a swap partition created in free space and another one
// shrunk, as sfdisk and blkid then read the device.
TEST_F(pending_fixture, on_a_loop_device_creates_and_shrinks_swap_partitions) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkswap");
    SKIP_UNLESS_TOOL("blkid");
    SKIP_UNLESS_LOOP_DEVICES();
    make({});
    loop_device loop(image(1));
    ATTACH_OR_SKIP(loop);
    const std::string loop_root = dir / "loop-root";
    // The sysroot names the loop device and not the image, so run(), which uses the image's
    // sysroot, does not fit; the script is written and started by hand.
    ASSERT_TRUE(make_sysroot(loop_root, plain_entry(loop.path())));
    write_file(dir / "script", "rate 50000000\n"
                               "execute DA_DISK_NUMBER 1\n"
                               "execute DA_OPERATION_MARK 1\n"
                               "execute DA_BEGIN_CREATE 0\nexecute DA_FS_KIND 7\n"
                               "query DA_NEW_START\nquery DA_NEW_SIZE\n"
                               "execute DA_END_OPERATION 0\n"
                               "execute DA_OPERATION_MARK 2\n"
                               "execute DA_SELECT_AT_SECTOR 22528\nexecute DA_SIZE_SECTORS 12000\n"
                               "query DA_NEW_START\nquery DA_NEW_SIZE\n"
                               "execute DA_END_OPERATION 0\n"
                               "commit\n");
    int status = -1;
    const std::string out = run_da_driver(loop_root, "run " + shell_quote(dir / "script"), &status);
    ASSERT_EQ(status, 0) << out;
    const uint64_t created = query_value(out, "DA_NEW_START"), created_size = query_value(out, "DA_NEW_SIZE");
    const uint64_t shrunk = query_value(out, "DA_NEW_START", 1),
                   shrunk_size = query_value(out, "DA_NEW_SIZE", 1);
    // The plan may round the 12000 sectors asked for, so the test requires no more than that the
    // partition got smaller, and later that the table has the planned size.
    EXPECT_LT(shrunk_size, 20480u);
    EXPECT_EQ(sfdisk_verify(loop.path()), 0);
    const auto parts = sfdisk_partitions(loop.path());
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1].start, shrunk);
    EXPECT_EQ(parts[1].size, shrunk_size);
    EXPECT_EQ(parts[2].start, created);
    EXPECT_EQ(parts[2].size, created_size);
    // Both areas must be recognised at their planned starts; the label check below then shows that
    // the shrunk one is still the old area.
    for (uint64_t s : {shrunk, created})
        EXPECT_EQ(blkid_at(s, loop.path()), "swap\n") << "at " << s;
    EXPECT_EQ(command_output("blkid -p -o value -s LABEL -O " + std::to_string(shrunk * 512) + " " +
                             shell_quote(loop.path())),
              "SW\n");
}

} // namespace

// A resize of a partition over its own area that meets a write error, on a disk served through FUSE
// with one sector that cannot be written (drawn among those of the partition the same resize changes
// on a plain copy): the commit fails, the engine's words say that what it overwrote was put back,
// and the partition and the table are byte for byte as they were.
TEST_F(pending_fixture, a_failed_resize_in_place_puts_back_what_it_overwrote_and_says_so) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.fat");
    SKIP_UNLESS_TOOL("mcopy");
    SKIP_UNLESS_FAILING_FILES();
    const uint64_t first = 2048, count = 20480;
    const std::string original = dir / "original.img", files = dir / "files";
    ASSERT_TRUE(make_sfdisk_image(original, 64ull << 20, "label: dos\nstart=2048,size=20480,type=6\n"));
    // The offset is in sectors, but the size is in blocks of 1 KiB, hence count / 2: 20480 sectors
    // are 10240 blocks.
    ASSERT_EQ(run_command("mkfs.fat -F 16 -s 4 --offset " + std::to_string(first) + " " + shell_quote(original) +
                          " " + std::to_string(count / 2) + " >/dev/null 2>&1"),
              0);
    // Six files of 150000 to 900000 random bytes are copied in, then f2 and f4 are deleted, which
    // leaves holes between the rest. mtools takes the volume's place as a byte offset, 2048 * 512
    // = 1048576.
    ASSERT_EQ(run_command("mkdir -p " + shell_quote(files) + " && for i in 1 2 3 4 5 6; do head -c $((i * 150000)) "
                          "/dev/urandom > " + shell_quote(files) + "/f$i.bin; done && MTOOLS_SKIP_CHECK=1 mcopy -i " +
                          shell_quote(original) + "@@" + std::to_string(first * 512) + " " + shell_quote(files) +
                          "/* ::/ && MTOOLS_SKIP_CHECK=1 mdel -i " + shell_quote(original) + "@@" +
                          std::to_string(first * 512) + " ::/f2.bin ::/f4.bin"),
              0);
    const std::string script = "execute DA_DISK_NUMBER 1\nexecute DA_OPERATION_MARK 1\n"
                               "execute DA_SELECT_AT_SECTOR 2048\nexecute DA_SIZE_SECTORS 12000\n"
                               "execute DA_END_OPERATION 0\ncommit\n";
    // The trial: the sectors of the partition the resize changes.
    ASSERT_EQ(run_command("cp " + shell_quote(original) + " " + shell_quote(image(1))), 0);
    ASSERT_TRUE(make_sysroot(root, "plain:" + shell_quote(image(1))));
    int status = -1;
    std::string out = run(script, &status);
    ASSERT_EQ(status, 0) << out;
    const std::string before = read_file(original), after = read_file(image(1));
    std::vector<uint64_t> changed;
    // Looks at the old area of the partition alone, sectors 2048 to 22527, because those are the
    // sectors the engine has to put back.
    for (uint64_t s = first; s < first + count; ++s)
        if (before.compare(s * 512, 512, after, s * 512, 512) != 0) changed.push_back(s);
    // The draw takes a remainder by the size of this list, so it must not be empty.
    ASSERT_FALSE(changed.empty());

    // A fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937_64 random(99);
    for (int draw = 0; draw < 2; ++draw) {
        const uint64_t bad = changed[random() % changed.size()];
        SCOPED_TRACE("sector " + std::to_string(bad) + " unwritable");
        const std::string served = dir / "served.img", sysroot = dir / ("failing" + std::to_string(draw));
        // Each draw starts from the untouched volume, so nothing the previous draw wrote is
        // carried over.
        ASSERT_EQ(run_command("cp " + shell_quote(original) + " " + shell_quote(served)), 0);
        {
            // The sector in the last list refuses writes. The block around this object ends the
            // mount before served.img is read directly and before the next draw mounts at the same
            // place.
            failing_file failing(served, dir / "fuse", {}, {bad});
            ASSERT_TRUE(failing.mounted()) << failing.reason();
            ASSERT_TRUE(make_sysroot(sysroot, "plain:" + shell_quote(failing.path())));
            // Written here instead of through run(), whose sysroot names the trial image; the rate
            // line is therefore added by hand.
            write_file(dir / "script", "rate 50000000\n" + script);
            out = run_da_driver(sysroot, "run " + shell_quote(dir / "script"), &status);
        }
        EXPECT_EQ(status, 1) << out;
        EXPECT_NE(out.find("{\"commit_message\":4,\"text\":\"Write error (everything it had overwritten was put "
                           "back: the volume is as it was)\"}"),
                  std::string::npos)
            << out;
        // The partition, and the table in sector 0 (the engine may have written the free space
        // before the partition, where the new start lies).
        const std::string left = read_file(served);
        // Compared as a plain condition so that a failure does not print 10 MiB of volume.
        EXPECT_TRUE(left.compare(first * 512, count * 512, before, first * 512, count * 512) == 0)
            << "the partition differs";
        EXPECT_TRUE(left.compare(0, 512, before, 0, 512) == 0) << "the table differs";
    }
}
