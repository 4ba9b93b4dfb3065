// What else uses a disk, read from made-up /sys and /proc trees under WIPER_SYSROOT, and once with a
// real loop device mounted (root only): a disk in use is named with what holds it and never written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>
#include <vector>

#include "disks/device_users.h"
#include "files/catalogue.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/sysroot_scope.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

namespace {

// A file of the made-up tree, with the directories above it.
void users_test_put(const std::string& root, const std::string& path, const std::string& text) {
    ASSERT_EQ(run_command("mkdir -p " + shell_quote(root + path.substr(0, path.rfind('/')))), 0);
    write_file(root + path, text);
}

// sdb (8:16) with partitions sdb1 (8:17) and sdb2 (8:18), as /sys/block shows them.
void users_test_sdb(const std::string& root) {
    users_test_put(root, "/sys/block/sdb/dev", "8:16\n");
    users_test_put(root, "/sys/block/sdb/sdb1/dev", "8:17\n");
    users_test_put(root, "/sys/block/sdb/sdb2/dev", "8:18\n");
    users_test_put(root, "/sys/block/sdb/queue/logical_block_size", "512\n");
    users_test_put(root, "/sys/block/sda/dev", "8:0\n");
    users_test_put(root, "/sys/block/sda/sda1/dev", "8:1\n");
}

struct stat users_test_block(unsigned major_number, unsigned minor_number) {
    struct stat s {};
    s.st_mode = S_IFBLK | 0660;
    s.st_rdev = makedev(major_number, minor_number);
    return s;
}

// The phrases are the catalogue's: loaded as the program loads it.
#define USERS_TEST_CATALOGUE() ASSERT_EQ(load_message_catalogue(), catalogue_status::ok)

struct users_test_case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // besides sdb's own
    std::vector<std::string> uses;                          // for sdb
};

} // namespace

TEST(device_users, each_kind_of_use_is_found_and_named_and_other_disks_uses_are_not) {
    USERS_TEST_CATALOGUE();
    const std::string mountinfo_head = "22 1 0:21 / /proc rw - proc proc rw\n";
    const std::vector<users_test_case> cases = {
        {"nothing", {{"/proc/self/mountinfo", mountinfo_head + "30 1 8:1 / / rw - ext4 /dev/sda1 rw\n"}}, {}},
        {"a partition mounted",
         {{"/proc/self/mountinfo",
           mountinfo_head + "31 1 8:17 / /media/my\\040stick rw - vfat /dev/sdb1 rw\n"}},
         {"sdb1 is mounted at /media/my stick"}},
        {"the whole disk mounted",
         {{"/proc/self/mountinfo", "40 1 8:16 / /mnt rw - ext2 /dev/sdb rw\n"}},
         {"sdb is mounted at /mnt"}},
        {"swap on a partition",
         {{"/proc/swaps", "Filename\tType\tSize\tUsed\tPriority\n/dev/sdb2  partition\t1024\t0\t-2\n"}},
         {"sdb2 is used as swap"}},
        {"device-mapper over a partition",
         {{"/sys/block/sdb/sdb1/holders/dm-0", ""}},
         {"sdb1 is held by dm-0"}},
        {"md over the disk", {{"/sys/block/sdb/holders/md127", ""}}, {"sdb is held by md127"}},
        {"a loop device over the disk with an offset",
         {{"/sys/block/loop3/dev", "7:3\n"}, {"/sys/block/loop3/loop/backing_file", "/dev/sdb\n"}},
         {"loop3 uses sdb"}},
        {"a loop device over another disk", {{"/sys/block/loop4/loop/backing_file", "/dev/sda\n"}}, {}},
        // A btrfs (or any file system the kernel gives an anonymous device number) is known by its
        // mount's source.
        {"a btrfs on a partition, by its source",
         {{"/proc/self/mountinfo", mountinfo_head + "45 1 0:45 / /mnt/b rw,relatime shared:7 - btrfs /dev/sdb1 rw\n"}},
         {"sdb1 is mounted at /mnt/b"}},
        {"a btrfs over the whole disk, by its source",
         {{"/proc/self/mountinfo", "46 1 0:46 /@ /srv rw - btrfs /dev/sdb rw,subvol=/@\n"}},
         {"sdb is mounted at /srv"}},
        {"a btrfs of another disk", {{"/proc/self/mountinfo", "47 1 0:47 / /x rw - btrfs /dev/sda1 rw\n"}}, {}},
        {"a file system whose source is no device", {{"/proc/self/mountinfo", "48 1 0:48 / /t rw - tmpfs sdb1 rw\n"}}, {}},
        // A btrfs of several devices is mounted from one of them; the kernel lists the others.
        {"a btrfs of two devices mounted from the other disk's",
         {{"/sys/fs/btrfs/0f1e/devices/sda1/dev", "8:1\n"},
          {"/sys/fs/btrfs/0f1e/devices/sdb2/dev", "8:18\n"},
          {"/proc/self/mountinfo", mountinfo_head + "50 1 0:50 / /pool rw - btrfs /dev/sda1 rw\n"}},
         {"sdb2 is a member of a btrfs mounted at /pool through sda1 (members: sda1, sdb2)"}},
        {"a btrfs of two devices of other disks",
         {{"/sys/fs/btrfs/0f1e/devices/sda1/dev", "8:1\n"},
          {"/sys/fs/btrfs/0f1e/devices/sdc1/dev", "8:33\n"},
          {"/proc/self/mountinfo", "50 1 0:50 / /pool rw - btrfs /dev/sda1 rw\n"}},
         {}},
        {"another btrfs mounted beside the one of the disk",
         {{"/sys/fs/btrfs/0f1e/devices/sdb1/dev", "8:17\n"},
          {"/sys/fs/btrfs/0f1e/devices/sdc1/dev", "8:33\n"},
          {"/proc/self/mountinfo", "50 1 0:50 / /pool rw - btrfs /dev/sda1 rw\n"}},
         {}},
        {"several at once",
         {{"/proc/self/mountinfo", "31 1 8:17 / /a rw - vfat /dev/sdb1 rw\n"},
          {"/proc/swaps", "Filename Type Size Used Priority\n/dev/sdb2 partition 1 0 -2\n"}},
         {"sdb1 is mounted at /a", "sdb2 is used as swap"}},
    };
    for (const users_test_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string root = dir / "root";
        users_test_sdb(root);
        for (const auto& [path, text] : c.files)
            users_test_put(root, path, text);
        sysroot_scope scope(root);
        EXPECT_EQ(deviceUsers(users_test_block(8, 16)), c.uses);
    }
}

TEST(device_users, an_image_file_is_in_use_through_a_loop_device_or_as_swap) {
    USERS_TEST_CATALOGUE();
    temp_dir dir;
    const std::string root = dir / "root", image = dir / "disk.img";
    write_file(image, std::string(4096, '\0'));
    struct stat s {};
    ASSERT_EQ(::stat(image.c_str(), &s), 0);
    ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
    {
        sysroot_scope scope(root);
        EXPECT_EQ(deviceUsersText(s), "");
    }
    users_test_put(root, "/sys/block/loop7/loop/backing_file", image + "\n");
    users_test_put(root, "/proc/swaps", "Filename Type Size Used Priority\n" + image + " file 4 0 -2\n");
    sysroot_scope scope(root);
    EXPECT_EQ(deviceUsersText(s), "the disk is used as swap; loop7 uses the disk");
}

// Two loop devices over one file reach the same bytes: what uses the one uses the other, and the
// disk names it. A loop device over another file, or one not in use, says nothing.
TEST(device_users, a_loop_device_over_the_file_of_another_that_is_in_use_is_in_use) {
    USERS_TEST_CATALOGUE();
    temp_dir dir;
    const std::string root = dir / "root", image = dir / "disk.img", other = dir / "other.img";
    write_file(image, std::string(4096, '\0'));
    write_file(other, std::string(4096, '\0'));
    const auto loop = [&](int n, const std::string& backing) {
        const std::string name = "/sys/block/loop" + std::to_string(n);
        users_test_put(root, name + "/dev", "7:" + std::to_string(n) + "\n");
        users_test_put(root, name + "/loop/backing_file", backing + "\n");
    };
    loop(1, image);
    loop(2, image);
    loop(3, other);
    users_test_put(root, "/sys/block/loop1/loop1p1/dev", "259:900\n");
    users_test_put(root, "/sys/block/loop3/loop3p1/dev", "259:901\n");
    {
        sysroot_scope scope(root);
        EXPECT_EQ(deviceUsers(users_test_block(7, 2)), std::vector<std::string>{}) << "nothing uses loop1 yet";
    }
    users_test_put(root, "/proc/self/mountinfo",
                   "60 1 259:900 / /mnt/a rw - ext2 /dev/loop1p1 rw\n61 1 259:901 / /mnt/c rw - ext2 /dev/loop3p1 rw\n");
    users_test_put(root, "/sys/block/loop1/holders/dm-3", "");
    sysroot_scope scope(root);
    EXPECT_EQ(deviceUsers(users_test_block(7, 2)),
              std::vector<std::string>{"loop2 has the backing file of loop1, which is in use (loop1 is held by dm-3; "
                                       "loop1p1 is mounted at /mnt/a)"});
    EXPECT_EQ(deviceUsers(users_test_block(7, 1)),
              (std::vector<std::string>{"loop1 is held by dm-3", "loop1p1 is mounted at /mnt/a"}))
        << "loop2 is not in use: it adds nothing to loop1's own uses";
}

TEST(device_users, a_corrupt_or_missing_kernel_file_finds_nothing_and_never_crashes) {
    USERS_TEST_CATALOGUE();
    const std::vector<std::pair<std::string, std::string>> files = {
        {"/proc/self/mountinfo", "garbage\n\n1\n1 2\n1 2 8:17\n1 2 3 4\n"},
        {"/proc/swaps", ""},
        {"/proc/swaps", "only a heading"},
        {"/sys/block/sdb/sdb1/dev", "not a number"},
        {"/sys/block/loop1/loop/backing_file", ""},
        {"/sys/block/loop1/loop/backing_file", std::string(5000, 'x')},
        {"/proc/self/mountinfo", "1 2 8:17 / /x\\0 rest\n"},
        {"/proc/self/mountinfo", "1 2 0:45 / /x rw -\n"},
        {"/proc/self/mountinfo", "1 2 0:45 / /x rw - btrfs\n"},
        {"/proc/self/mountinfo", "1 2 0:45 / /x rw shared:1 btrfs /dev/sdb1 rw\n"},
        {"/proc/self/mountinfo", "1 2 0:45 / /x rw - btrfs /dev/sdb1\\"},
        {"/proc/self/mountinfo", "1 2 0:45 / /x - - - - -\n"},
        {"/proc/self/mountinfo", "1 2 0:45 / /x rw - btrfs /" + std::string(5000, 'x') + "\n"},
        {"/sys/fs/btrfs/u/devices/sdb1/dev", ""},
        {"/sys/fs/btrfs/u/devices/sdb1/dev", "8:17"},
        {"/sys/fs/btrfs/u/devices", "not a directory"},
        {"/sys/block/loop9/dev", "7:"},
        {"/sys/block/loop9/loop/backing_file", "/nonexistent\n"},
    };
    for (const auto& [path, text] : files) {
        SCOPED_TRACE(path + ": " + text.substr(0, 40));
        temp_dir dir;
        const std::string root = dir / "root";
        users_test_sdb(root);
        users_test_put(root, path, text);
        sysroot_scope scope(root);
        const std::vector<std::string> uses = deviceUsers(users_test_block(8, 16));
        for (const std::string& use : uses)
            EXPECT_NE(use.find("sdb1 is mounted at /x"), std::string::npos) << use;
    }
}

// A list of mounts or swap areas that is there but cannot be read tells nothing of the disk's uses:
// no disk is written then, and the words say which list and why, in place of a use.
TEST(device_users, a_mount_or_swap_list_that_cannot_be_read_stops_every_write_and_says_why) {
    USERS_TEST_CATALOGUE();
    SKIP_UNLESS_TOOL("mkfifo");
    struct unread_list {
        const char* name;
        const char* path; // in the tree
        const char* make; // the shell command that puts it there (@P@ its path, @D@ the test's folder)
        const char* said; // in the words
    };
    const unread_list cases[] = {
        {"a FIFO as the mount list", "/proc/self/mountinfo", "mkfifo @P@",
         "the list of mounted file systems @P@ cannot be read (@P@ is a FIFO, not a regular file)"},
        {"a link of the tree's own to a FIFO as the mount list", "/proc/self/mountinfo",
         "mkfifo @D@/fifo && ln -s @D@/fifo @P@", "the list of mounted file systems @P@ cannot be read"},
        {"a folder as the mount list", "/proc/self/mountinfo", "mkdir @P@",
         "the list of mounted file systems @P@ cannot be read (@P@ is a folder"},
        {"a mount list larger than any kernel's", "/proc/self/mountinfo", "truncate -s 17M @P@",
         "the list of mounted file systems @P@ cannot be read"},
        {"a FIFO as the swap list", "/proc/swaps", "mkfifo @P@",
         "the list of swap areas @P@ cannot be read (@P@ is a FIFO, not a regular file)"},
    };
    for (const unread_list& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string root = dir / "root", image = dir / "disk.img", list = root + c.path;
        ASSERT_TRUE(make_sfdisk_image(image, 4 << 20, "label: dos\nstart=2048,type=83\n"));
        const std::string before = read_file(image);
        ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
        const auto filled = [&](std::string text) {
            for (const auto& [word, value] :
                 {std::pair<std::string, std::string>{"@P@", list}, {"@D@", dir.path()}})
                for (size_t at; (at = text.find(word)) != std::string::npos;)
                    text.replace(at, word.size(), value);
            return text;
        };
        ASSERT_EQ(run_command("mkdir -p " + shell_quote(root + "/proc/self") + " && " +
                              filled(std::string(c.make)).c_str()),
                  0);
        const std::string said = "whether the disk is in use cannot be told: " + filled(c.said);
        {
            sysroot_scope scope(root);
            EXPECT_EQ(deviceUsesUnknownText().rfind(said, 0), 0u) << deviceUsesUnknownText();
        }
        write_file(dir / "alg.ini", "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n");
        int status = -1;
        const std::string out = run_da_driver(
            root, "wipe --disk 1 --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini") + " 2>&1",
            &status);
        EXPECT_EQ(status, 2) << out;
        EXPECT_NE(out.find(said), std::string::npos) << out;
        EXPECT_EQ(read_file(image), before) << "a disk whose uses cannot be told was written";
    }
}

namespace {

// The machine's own lists under a tree whose only disk is `disk`, with a node for each loop device
// given, through which its driver is asked.
void users_test_real_root(const std::string& root, const std::string& disk, const std::vector<std::string>& loops) {
    ASSERT_TRUE(make_sysroot(root, plain_entry(disk)));
    std::string links = "mkdir -p " + shell_quote(root + "/proc/self") + " " + shell_quote(root + "/dev") +
                        " && ln -s /sys " + shell_quote(root + "/sys") + " && ln -s /proc/self/mountinfo " +
                        shell_quote(root + "/proc/self/mountinfo") + " && ln -s /proc/swaps " +
                        shell_quote(root + "/proc/swaps");
    for (const std::string& loop : loops)
        links += " && ln -s " + shell_quote(loop) + " " + shell_quote(root + "/dev/");
    ASSERT_EQ(run_command(links), 0);
}

std::string users_test_name(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// Runs the mount, then the wipe through da-driver, in a private mount namespace of its own (what it
// mounts goes with it); prints "mounted" between them and "status=N" when the wipe fails.
std::string users_test_in_namespace(const std::string& dir, const std::string& mount, const std::string& wipe) {
    write_file(dir + "/run.sh", "set -e\n" + mount + "\necho mounted\n" + wipe + " || echo \"status=$?\"\n");
    return command_output("unshare -m --propagation private sh " + shell_quote(dir + "/run.sh") + " 2>&1");
}

} // namespace

// A real disk (a loop device with a partition table) whose partition is mounted through a second
// loop device with an offset: the kernel does not hold the disk exclusively, yet a wipe of it is
// refused, names the loop device, and writes nothing.
TEST(device_users, a_partition_mounted_through_a_loop_device_with_an_offset_stops_a_wipe) {
    SKIP_UNLESS_ROOT();
    SKIP_UNLESS_LOOP_DEVICES();
    SKIP_UNLESS_TOOL("unshare");
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mke2fs");
    temp_dir dir;
    const std::string image = dir / "disk.img", root = dir / "root", mount_point = dir / "mnt";
    ASSERT_TRUE(make_sfdisk_image(image, 16 << 20, "label: dos\nstart=2048,size=8192,type=83\n"));
    loop_device disk(image);
    ATTACH_OR_SKIP(disk);
    // The partition as a device of its own, through a loop device over the disk at its offset.
    const std::string part =
        command_output("losetup -f --show -o " + std::to_string(2048 * 512) + " --sizelimit " +
                       std::to_string(8192 * 512) + " " + shell_quote(disk.path()) + " 2>&1");
    const std::string part_path = part.substr(0, part.find('\n'));
    ASSERT_EQ(part_path.rfind("/dev/loop", 0), 0u) << part;
    struct detach_part {
        std::string path;
        ~detach_part() {
            const std::string failure = detach_loop_device(path);
            if (!failure.empty()) ADD_FAILURE() << failure;
        }
    } detach{part_path};
    ASSERT_EQ(run_command("mke2fs -q -F -t ext2 " + shell_quote(part_path) + " >/dev/null 2>&1 && mkdir -p " +
                          shell_quote(mount_point) + " && sync"),
              0);
    // The device tree names the disk; the kernel's own lists are the real ones.
    ASSERT_TRUE(make_sysroot(root, plain_entry(disk.path())));
    ASSERT_EQ(run_command("mkdir -p " + shell_quote(root + "/proc/self") + " && ln -s /sys " +
                          shell_quote(root + "/sys") + " && ln -s /proc/self/mountinfo " +
                          shell_quote(root + "/proc/self/mountinfo") + " && ln -s /proc/swaps " +
                          shell_quote(root + "/proc/swaps")),
              0);
    write_file(dir / "alg.ini", "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n");
    // Mounted read-only: the kernel's ext4 driver, which mounts the ext2, initialises the inode
    // tables of a read-write mount in the background and writes the disk at a time of its own. And
    // in a namespace of its own, which takes the mount with it however the test ends: no umount
    // can be refused, and no other test's namespace made meanwhile keeps a copy of the mount.
    const std::string hash = "sha256sum < " + shell_quote(disk.path());
    const std::string out = users_test_in_namespace(
        dir.path(),
        "mount -t ext2 -o ro " + shell_quote(part_path) + " " + shell_quote(mount_point) + "\necho \"before=$(" +
            hash + ")\"",
        "WIPER_SYSROOT=" + shell_quote(root) + " " + shell_quote(da_driver_path()) +
            " wipe --disk 1 --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini"));
    if (out.find("mounted\n") == std::string::npos) GTEST_SKIP() << "this kernel cannot mount ext2 here: " << out;
    EXPECT_NE(out.find("status=2"), std::string::npos) << out;
    EXPECT_NE(out.find(users_test_name(part_path) + " uses " + users_test_name(disk.path())), std::string::npos)
        << out;
    const size_t before = out.find("before=");
    ASSERT_NE(before, std::string::npos) << out;
    const std::string after = command_output(hash);
    EXPECT_EQ(out.substr(before + 7, after.size()), after) << "the disk was written";
}

// Real file systems over a whole disk (a loop device), mounted in a private mount namespace of the
// test's own: a btrfs, whose mount the kernel lists under an anonymous device number, and file
// systems unmounted lazily while a loop device over a file on them keeps them alive. The wipe is
// refused before anything is written and says what holds the disk, by name where the kernel tells.
TEST(device_users, file_systems_on_the_disk_that_the_mount_list_hides_still_stop_a_wipe_and_are_named) {
    SKIP_UNLESS_ROOT();
    SKIP_UNLESS_LOOP_DEVICES();
    SKIP_UNLESS_TOOL("unshare");
    SKIP_UNLESS_TOOL("mke2fs");
    struct hidden_use_case {
        const char* name;
        const char* mkfs;    // the command that makes the file system on the disk
        bool lazily;         // unmounted lazily with a loop device over a file on it
        const char* named;   // what the refusal says, {DISK} and {LOOP} standing for the devices' names
    };
    const hidden_use_case cases[] = {
        {"a btrfs mounted", "mkfs.btrfs -q -f", false, "the disk is in use ({DISK} is mounted at "},
        {"an ext2 unmounted lazily, kept by a loop device", "mke2fs -q -F -t ext2", true,
         "the disk is in use ({LOOP} uses the file /kept on {DISK})"},
        // Its anonymous device number is in no list any more: what holds the disk is said all the same.
        {"a btrfs unmounted lazily, kept by a loop device", "mkfs.btrfs -q -f", true,
         "the disk is held by another part of the system"},
    };
    for (const hidden_use_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string mkfs = c.mkfs;
        if (!have_tool(mkfs.substr(0, mkfs.find(' ')))) {
            std::printf("[  SKIPPED ] %s: %s is not installed\n", c.name, mkfs.substr(0, mkfs.find(' ')).c_str());
            continue;
        }
        temp_dir dir;
        const std::string image = dir / "disk.img", root = dir / "root", mount_point = dir / "mnt";
        ASSERT_EQ(run_command("truncate -s 128M " + shell_quote(image)), 0);
        loop_device disk(image);
        ATTACH_OR_SKIP(disk);
        ASSERT_EQ(run_command(mkfs + " " + shell_quote(disk.path()) + " >/dev/null 2>&1"), 0);
        ASSERT_EQ(run_command("mkdir -p " + shell_quote(mount_point)), 0);
        // The file a loop device will keep open; from here on the file system is only mounted
        // read-only, so that nothing but a wipe could change the disk's bytes.
        ASSERT_EQ(run_command("unshare -m --propagation private sh -c " +
                              shell_quote("mount " + shell_quote(disk.path()) + " " + shell_quote(mount_point) +
                                          " && truncate -s 1M " + shell_quote(mount_point + "/kept") +
                                          " && umount " + shell_quote(mount_point))),
                  0);
        const std::string before = command_output("sha256sum < " + shell_quote(disk.path()));
        // The kernel's own lists, and a node for each loop device, through which its driver is asked.
        ASSERT_TRUE(make_sysroot(root, plain_entry(disk.path())));
        ASSERT_EQ(run_command("mkdir -p " + shell_quote(root + "/proc/self") + " " + shell_quote(root + "/dev") +
                              " && ln -s /sys " + shell_quote(root + "/sys") + " && ln -s /proc/self/mountinfo " +
                              shell_quote(root + "/proc/self/mountinfo") + " && ln -s /proc/swaps " +
                              shell_quote(root + "/proc/swaps")),
                  0);
        write_file(dir / "alg.ini", "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n");
        // Everything mounted lives in the namespace and goes with it; the loop device over the kept
        // file is detached on every way out of the script.
        const std::string script =
            "set -e\n"
            "mount -o ro " + shell_quote(disk.path()) + " " + shell_quote(mount_point) + "\n"
            "kept=\n"
            "trap '[ -n \"$kept\" ] && losetup -d \"$kept\"' EXIT\n" +
            (c.lazily ? "kept=$(losetup -r -f --show " + shell_quote(mount_point + "/kept") + ")\n"
                        "echo \"kept=$kept\"\n"
                        "ln -s \"$kept\" " + shell_quote(root + "/dev/") + "\n"
                        "umount -l " + shell_quote(mount_point) + "\n"
                      : std::string()) +
            "WIPER_SYSROOT=" + shell_quote(root) + " " + shell_quote(da_driver_path()) +
            " wipe --disk 1 --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini") + " || echo \"status=$?\"\n";
        write_file(dir / "run.sh", script);
        const std::string out =
            command_output("unshare -m --propagation private sh " + shell_quote(dir / "run.sh") + " 2>&1");
        EXPECT_NE(out.find("status=2"), std::string::npos) << out;
        std::string named = c.named;
        auto put = [&named](const std::string& mark, const std::string& text) {
            if (const size_t at = named.find(mark); at != std::string::npos) named.replace(at, mark.size(), text);
        };
        put("{DISK}", disk.path().substr(disk.path().rfind('/') + 1));
        if (named.find("{LOOP}") != std::string::npos) {
            const size_t kept = out.find("kept=/dev/");
            ASSERT_NE(kept, std::string::npos) << out;
            put("{LOOP}", out.substr(kept + 10, out.find('\n', kept) - kept - 10));
        }
        EXPECT_NE(out.find(named), std::string::npos) << named << "\n" << out;
        EXPECT_EQ(command_output("sha256sum < " + shell_quote(disk.path())), before) << "the disk was written";
    }
}

// The second device of a btrfs of two devices, mounted from the first: the mount lists only the
// first, yet a wipe of the second is refused, names the mount, the device it goes through and the
// members, and writes nothing.
TEST(device_users, the_other_device_of_a_mounted_btrfs_of_two_is_named_with_the_mount) {
    SKIP_UNLESS_ROOT();
    SKIP_UNLESS_LOOP_DEVICES();
    SKIP_UNLESS_TOOL("unshare");
    SKIP_UNLESS_TOOL("mkfs.btrfs");
    temp_dir dir;
    const std::string first_image = dir / "a.img", second_image = dir / "b.img", root = dir / "root",
                      mount_point = dir / "mnt";
    ASSERT_EQ(run_command("truncate -s 128M " + shell_quote(first_image) + " " + shell_quote(second_image) +
                          " && mkdir " + shell_quote(mount_point)),
              0);
    loop_device first(first_image), second(second_image);
    ATTACH_OR_SKIP(first);
    ATTACH_OR_SKIP(second);
    ASSERT_EQ(run_command("mkfs.btrfs -q -f -d raid1 -m raid1 " + shell_quote(first.path()) + " " +
                          shell_quote(second.path()) + " >/dev/null 2>&1"),
              0);
    const std::string before = command_output("sha256sum < " + shell_quote(second.path()));
    ASSERT_NO_FATAL_FAILURE(users_test_real_root(root, second.path(), {first.path(), second.path()}));
    write_file(dir / "alg.ini", "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n");
    // Read-only, so that nothing but a wipe could change the second device's bytes.
    const std::string out = users_test_in_namespace(
        dir.path(), "mount -t btrfs -o ro,device=" + shell_quote(second.path()) + " " + shell_quote(first.path()) + " " +
                 shell_quote(mount_point),
        "WIPER_SYSROOT=" + shell_quote(root) + " " +
                 shell_quote(da_driver_path()) + " wipe --disk 1 --algorithm 1 --algorithms " +
                 shell_quote(dir / "alg.ini"));
    if (out.find("mounted\n") == std::string::npos) GTEST_SKIP() << "this kernel cannot mount the btrfs here: " << out;
    EXPECT_NE(out.find("status=2"), std::string::npos) << out;
    // The device the mount goes through is named, and so is every member.
    const std::string first_name = users_test_name(first.path()), second_name = users_test_name(second.path());
    EXPECT_NE(out.find("the disk is in use (" + second_name + " is a member of a btrfs mounted at " + mount_point +
                       " through " + first_name + " (members: "),
              std::string::npos)
        << out;
    const std::string members = out.substr(std::min(out.find("(members: "), out.size()));
    EXPECT_NE(members.find(first_name), std::string::npos) << out;
    EXPECT_NE(members.find(second_name), std::string::npos) << out;
    EXPECT_EQ(command_output("sha256sum < " + shell_quote(second.path())), before) << "the disk was written";
}

// One image behind two loop devices, a partition of the first mounted: a wipe of that partition
// through the second is refused, names the first and what uses it, and writes nothing. Where the
// kernel scans a loop device's partitions, the partition's own node is mounted; elsewhere a third
// loop device over the first at the partition's offset stands for it.
TEST(device_users, a_loop_device_over_the_file_of_a_mounted_one_is_refused_and_named) {
    SKIP_UNLESS_ROOT();
    SKIP_UNLESS_LOOP_DEVICES();
    SKIP_UNLESS_TOOL("unshare");
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mke2fs");
    temp_dir dir;
    const std::string image = dir / "disk.img", root = dir / "root", mount_point = dir / "mnt";
    ASSERT_TRUE(make_sfdisk_image(image, 16 << 20, "label: dos\nstart=2048,size=8192,type=83\n"));
    ASSERT_EQ(run_command("mke2fs -q -F -t ext2 -E offset=" + std::to_string(2048 * 512) + " " + shell_quote(image) +
                          " 4096k >/dev/null 2>&1 && mkdir " + shell_quote(mount_point)),
              0);
    loop_device first(image, 512, true), second(image);
    ATTACH_OR_SKIP(first);
    ATTACH_OR_SKIP(second);
    const std::string first_name = users_test_name(first.path());
    const std::string scanned =
        command_output("cat /sys/block/" + first_name + "/" + first_name + "p1/dev 2>/dev/null");
    const std::string before = command_output("sha256sum < " + shell_quote(image));
    ASSERT_NO_FATAL_FAILURE(users_test_real_root(root, second.path(), {first.path(), second.path()}));
    write_file(dir / "alg.ini", "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n");
    // The partition's node, made here from the kernel's numbers (no device manager need be running),
    // or the loop device at its offset, detached on every way out of the script.
    const std::string partition = dir / "p1";
    const std::string attach =
        scanned.empty()
            ? "part=\ntrap '[ -n \"$part\" ] && losetup -d \"$part\"' EXIT\npart=$(losetup -f --show -o " +
                  std::to_string(2048 * 512) + " --sizelimit " + std::to_string(8192 * 512) + " " +
                  shell_quote(first.path()) + ")\necho \"part=$part\"\n"
            : "mknod " + shell_quote(partition) + " b $(echo " + scanned.substr(0, scanned.find('\n')) +
                  " | tr : ' ')\npart=" + shell_quote(partition) + "\n";
    const std::string out = users_test_in_namespace(
        dir.path(), attach + "mount -t ext2 -o ro \"$part\" " + shell_quote(mount_point),
        "WIPER_SYSROOT=" + shell_quote(root) + " " + shell_quote(da_driver_path()) +
            " wipe --disk 1 --at 2048 --algorithm 1 --algorithms " + shell_quote(dir / "alg.ini"));
    if (out.find("mounted\n") == std::string::npos) GTEST_SKIP() << "this kernel cannot mount ext2 here: " << out;
    EXPECT_NE(out.find("status=2"), std::string::npos) << out;
    std::string use = first_name + "p1 is mounted at " + mount_point;
    if (scanned.empty()) {
        const size_t at = out.find("part=/dev/");
        ASSERT_NE(at, std::string::npos) << out;
        use = out.substr(at + 10, out.find('\n', at) - at - 10) + " uses " + first_name;
    }
    EXPECT_NE(out.find(users_test_name(second.path()) + " has the backing file of " + first_name +
                       ", which is in use (" + use + ")"),
              std::string::npos)
        << out;
    EXPECT_EQ(command_output("sha256sum < " + shell_quote(image)), before) << "the disk was written";
}
