// Drives on disks whose partitions have no devices of their own (an image file, a loop device
// attached without a partition scan): the mounter reaches each through a loop device over exactly
// its area, which it makes for the mount and gives back on every way out. First over a recording
// mount system (what is asked, in which order), then with the machine's own loop devices, judged by
// blkid, fsck.fat and the loop driver's own word.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "disks/engine/da.h"
#include "files/file_object.h"
#include "files/mounter/area_loop.h"
#include "files/mounter/drive_mounter.h"
#include "tests/disks/driver_run.h"
#include "tests/files/mounter_fixture.h"
#include "tests/support/loop_device.h"

namespace {

constexpr uint64_t SECTOR = 512;
constexpr machine_partition FAT_C{2048, 20480, "6", "-F 16 -n DATA"};
constexpr machine_partition FAT_D{30720, 20480, "6", "-F 16 -n MORE"};

std::string real(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// Whether the loop driver says the device is backed by the file now. The file, not just any: once
// released, the device is free for the other tests running beside this one to take at once.
bool bound_to(const std::string& loop, const std::string& file) {
    struct stat backing {};
    if (::stat(file.c_str(), &backing) != 0) return false;
    const int fd = ::open(loop.c_str(), O_RDONLY | O_CLOEXEC);
    loop_info64 info{};
    const bool yes = fd >= 0 && ioctl(fd, LOOP_GET_STATUS64, &info) == 0 &&
                     info.lo_device == uint64_t(backing.st_dev) && info.lo_inode == uint64_t(backing.st_ino);
    if (fd >= 0) ::close(fd);
    return yes;
}

std::string area_text(const machine_partition& p) {
    return std::to_string(p.start * SECTOR) + "+" + std::to_string(p.sectors * SECTOR);
}

// The machine of the demonstration: the disk is the image file itself, and the kernel lists no
// partitions of it (there are no nodes for them).
bool build_image_machine(const temp_dir& dir, const std::string& root) {
    if (!build_machine(dir, root, {FAT_C, FAT_D})) return false;
    write_file(root + "/proc/partitions", "major minor  #blocks  name\n\n");
    return unlink((root + "/dev/sdx1").c_str()) == 0 && unlink((root + "/dev/sdx2").c_str()) == 0;
}

class MounterArea : public ::testing::Test {
protected:
    void SetUp() override {
        PRIVATE_MNT_OR_SKIP(mnt_);
        SKIP_UNLESS_MACHINE_TOOLS();
        root_ = dir_ / "root";
        ASSERT_TRUE(build_image_machine(dir_, root_));
        engine_.start(root_, &system_);
    }
    void TearDown() override { engine_.stop(); }

    private_mnt mnt_;
    temp_dir dir_;
    std::string root_;
    recording_mount_system system_;
    engine_on_machine engine_;
};

TEST_F(MounterArea, EachPartitionIsListedWithItsAreaOnTheImage) {
    scan_drives();
    const drive_record* c = find_drive('C');
    const drive_record* d = find_drive('D');
    ASSERT_TRUE(c && d);
    for (const auto& [r, p] : {std::pair{c, FAT_C}, std::pair{d, FAT_D}}) {
        EXPECT_TRUE(r->device.empty());
        EXPECT_EQ(real(r->area_disk), real(dir_ / "disk.img"));
        EXPECT_EQ(r->area_offset, p.start * SECTOR);
        EXPECT_EQ(r->area_size, p.sectors * SECTOR);
    }
    EXPECT_TRUE(da_get_unmount_hook()) << "a run releases such drives too";
}

// Every way a mount of such a drive goes, and what is left held afterwards.
TEST_F(MounterArea, TheLoopDeviceIsMadeForTheMountAndGivenBackOnEveryWayOut) {
    struct outcome {
        const char* name;
        int attach_error;
        bool refuse_mount;
        int32_t result;
        int failure;
        bool mounted;
    };
    const outcome cases[] = {
        {"mounted", 0, false, FO_OK, 0, true},
        {"the mount is refused", 0, true, FO_MOUNT, EINVAL, false},
        {"the area is in use", EBUSY, false, FO_MOUNT, MOUNT_FAILED_IN_USE, false},
        {"no loop devices here", ENODEV, false, FO_NOT_FOUND, MOUNT_FAILED_NO_DEVICE, false},
        {"the loop device is refused", EACCES, false, FO_MOUNT, EACCES, false},
    };
    for (const outcome& c : cases) {
        SCOPED_TRACE(c.name);
        system_.calls.clear();
        system_.closed.clear();
        system_.attach_error = c.attach_error;
        system_.refused_types.clear();
        if (c.refuse_mount) system_.refused_types.insert("vfat");
        EXPECT_EQ(mount_for_path(u"/mnt/C:/", false), c.result);
        const drive_record* r = find_drive('C');
        ASSERT_TRUE(r);
        EXPECT_EQ(r->mount_failure, c.failure);
        ASSERT_EQ(system_.of("attach").size(), 1u);
        EXPECT_EQ(system_.of("attach")[0].options, area_text(FAT_C)) << "exactly the partition's bytes";
        const auto mounts = system_.of("mount");
        if (c.attach_error == 0) {
            ASSERT_EQ(mounts.size(), 1u);
            EXPECT_EQ(mounts[0].source, recording_mount_system::AREA_LOOP);
            EXPECT_EQ(mounts[0].type, "vfat");
            EXPECT_EQ(mounts[0].flags, MOUNT_MAGIC | NO_PROGRAMS | MOUNT_READ_ONLY_FLAG);
        } else {
            EXPECT_TRUE(mounts.empty());
        }
        EXPECT_EQ(!mount_failure_words(u"C:\\").empty(), c.failure != 0);
        if (c.mounted) {
            EXPECT_TRUE(system_.closed.empty()) << "held while mounted";
            EXPECT_EQ(r->loop_device, recording_mount_system::AREA_LOOP);
            // Writing remounts the same mount: no second loop device.
            EXPECT_EQ(mount_for_path(u"/mnt/C:/", true), FO_OK);
            EXPECT_EQ(system_.of("attach").size(), 1u);
            EXPECT_TRUE(unmount_drive('C'));
        }
        EXPECT_EQ(system_.closed, c.attach_error == 0 ? std::vector<int>{recording_mount_system::AREA_LOOP_FD}
                                                      : std::vector<int>{});
        EXPECT_EQ(r->loop_fd, -1);
        EXPECT_TRUE(r->loop_device.empty());
    }
}

TEST_F(MounterArea, ProgramEndAndARunReleaseTheLoopDevice) {
    system_.attach_error = 0;
    ASSERT_EQ(mount_for_path(u"/mnt/C:/", true), FO_OK);
    EXPECT_TRUE(unmount_other_drives(0));
    EXPECT_EQ(system_.closed, std::vector<int>{recording_mount_system::AREA_LOOP_FD});
    system_.closed.clear();
    ASSERT_EQ(mount_for_path(u"/mnt/D:/", false), FO_OK);
    release_all_drives();
    EXPECT_EQ(system_.closed, std::vector<int>{recording_mount_system::AREA_LOOP_FD});
}

// A drive opened while a run writes the disks: no loop device is made to the bytes it writes.
bool (*mounter_hook)(uint32_t) = nullptr;
int32_t during_run = FO_OK;
bool mount_during_run(uint32_t keep) {
    const bool released = mounter_hook(keep);
    during_run = mount_for_path(u"/mnt/C:/", false);
    return released;
}

TEST_F(MounterArea, NoLoopDeviceIsMadeWhileARunWritesTheDisks) {
    system_.attach_error = 0;
    scan_drives();
    mounter_hook = da_get_unmount_hook();
    ASSERT_TRUE(mounter_hook);
    da_set_unmount_hook(mount_during_run);
    da_init(DA_INIT_JOURNAL);
    da_commit();
    EXPECT_EQ(during_run, FO_MOUNT);
    EXPECT_TRUE(system_.of("attach").empty());
    EXPECT_EQ(find_drive('C')->mount_failure, MOUNT_FAILED_IN_USE);
    EXPECT_NE(mount_failure_words(u"C:"), "");
    // Once the run is over the drive mounts again.
    EXPECT_EQ(mount_for_path(u"/mnt/C:/", false), FO_OK);
    EXPECT_EQ(system_.of("attach").size(), 1u);
}

// With the machine's loop devices: the mount system's own attachment, and a mount that only looks at
// the device it is given (the kernel here need not mount FAT), while the mounter holds it.
class looking_mount_system : public recording_mount_system {
public:
    int attach_area(const std::string& disk, uint64_t offset, uint64_t size, std::string& device,
                    int& fd) override {
        calls.push_back({"attach", disk});
        area_loop loop;
        const int error = attach_area_loop(disk, offset, size, loop);
        device = loop.device;
        fd = loop.fd;
        return error;
    }
    int mount(const std::string& source, const std::string& target, const std::string& type,
              unsigned long flags, const std::string& options) override {
        if (!(flags & MOUNT_REMOUNT_FLAG)) {
            seen.label = command_output("blkid -p -o value -s LABEL " + shell_quote(source) + " 2>/dev/null");
            seen.checked = run_command("fsck.fat -n " + shell_quote(source) + " >/dev/null 2>&1") == 0;
            const owned loop(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
            loop_info64 info{};
            if (loop.fd >= 0 && ioctl(loop.fd, LOOP_GET_STATUS64, &info) == 0) {
                seen.offset = info.lo_offset;
                seen.size = info.lo_sizelimit;
                seen.autoclear = info.lo_flags & LO_FLAGS_AUTOCLEAR;
            }
        }
        return recording_mount_system::mount(source, target, type, flags, options);
    }
    void close_device(int fd) override {
        recording_mount_system::close_device(fd);
        if (fd >= 0) ::close(fd);
    }
    struct {
        std::string label;
        bool checked = false, autoclear = false;
        uint64_t offset = 0, size = 0;
    } seen;

private:
    struct owned {
        int fd;
        explicit owned(int f) : fd(f) {}
        ~owned() {
            if (fd >= 0) ::close(fd);
        }
    };
};

// A loop device attached by the test (losetup), detached when it goes.
class test_loop {
public:
    test_loop(const std::string& image, const std::string& options) {
        path_ = command_output("losetup -f --show " + options + " " + shell_quote(image) + " 2>/dev/null");
        while (!path_.empty() && path_.back() == '\n')
            path_.pop_back();
    }
    ~test_loop() {
        if (!path_.empty()) detach_loop_device(path_);
    }
    test_loop(const test_loop&) = delete;
    test_loop& operator=(const test_loop&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class MounterAreaLoop : public ::testing::Test {
protected:
    void SetUp() override {
        PRIVATE_MNT_OR_SKIP(mnt_);
        SKIP_UNLESS_LOOP_DEVICES();
        SKIP_UNLESS_MACHINE_TOOLS();
        for (const char* tool : {"blkid", "fsck.fat", "losetup"})
            if (!have_tool(tool)) GTEST_SKIP() << "needs " << tool << " on the PATH";
        root_ = dir_ / "root";
        image_ = dir_ / "disk.img";
        ASSERT_TRUE(build_image_machine(dir_, root_));
    }
    void start() {
        engine_.start(root_, &system_);
        started_ = true;
    }
    void TearDown() override {
        if (started_) engine_.stop();
        // Whatever a case left, the image is let go of before the folder goes.
        EXPECT_EQ(wait_for_loop_release(image_), "");
    }

    private_mnt mnt_;
    temp_dir dir_;
    std::string root_, image_;
    looking_mount_system system_;
    engine_on_machine engine_;
    bool started_ = false;
};

TEST_F(MounterAreaLoop, TheLoopDeviceCoversExactlyThePartitionAndGoesWithTheMount) {
    start();
    ASSERT_EQ(mount_for_path(u"/mnt/C:/", false), FO_OK) << mount_failure_words(u"C:");
    EXPECT_EQ(system_.seen.label, "DATA\n") << "the partition's own file system, by blkid";
    EXPECT_TRUE(system_.seen.checked) << "fsck.fat -n passes on the loop device";
    EXPECT_EQ(system_.seen.offset, FAT_C.start * SECTOR);
    EXPECT_EQ(system_.seen.size, FAT_C.sectors * SECTOR);
    EXPECT_TRUE(system_.seen.autoclear) << "released by the kernel once nothing holds it";
    const std::string loop = find_drive('C')->loop_device;
    ASSERT_FALSE(loop.empty());
    EXPECT_TRUE(bound_to(loop, image_)) << "held while mounted";
    // The other partition is no part of it: D: mounts beside it, on a loop device of its own.
    ASSERT_EQ(mount_for_path(u"/mnt/D:/", false), FO_OK) << mount_failure_words(u"D:");
    EXPECT_EQ(system_.seen.label, "MORE\n");
    EXPECT_NE(find_drive('D')->loop_device, loop);
    EXPECT_TRUE(unmount_drive('C'));
    EXPECT_TRUE(unmount_drive('D'));
    EXPECT_EQ(wait_for_loop_release(image_), "");
    EXPECT_FALSE(bound_to(loop, image_));
}

TEST_F(MounterAreaLoop, ARefusedMountAndTheProgramsEndLeaveNoLoopDevice) {
    start();
    system_.refused_types.insert("vfat");
    EXPECT_EQ(mount_for_path(u"/mnt/C:/", false), FO_MOUNT);
    EXPECT_EQ(system_.of("attach").size(), 1u);
    EXPECT_EQ(wait_for_loop_release(image_), "");
    system_.refused_types.clear();
    ASSERT_EQ(mount_for_path(u"/mnt/C:/", true), FO_OK);
    release_all_drives();
    EXPECT_EQ(wait_for_loop_release(image_), "");
}

// Another loop device that reaches any byte of the partition: the drive is not mounted, and says why.
TEST_F(MounterAreaLoop, AnAreaInUseIsNotReachedTwice) {
    const struct {
        const char* name;
        std::string options;
        bool in_use;
    } cases[] = {
        {"the same range",
         "-o " + std::to_string(FAT_C.start * SECTOR) + " --sizelimit " +
             std::to_string(FAT_C.sectors * SECTOR),
         true},
        {"the whole disk", "", true},
        {"ending inside it", "--sizelimit " + std::to_string((FAT_C.start + 1) * SECTOR), true},
        {"starting inside it, to the end", "-o " + std::to_string((FAT_C.start + FAT_C.sectors - 1) * SECTOR),
         true},
        {"only the other partition", "-o " + std::to_string(FAT_D.start * SECTOR), false},
        {"only the sectors before it", "--sizelimit " + std::to_string(FAT_C.start * SECTOR), false},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            test_loop other(image_, c.options);
            ASSERT_FALSE(other.path().empty());
            system_.calls.clear();
            const int32_t result = mount_for_path(u"/mnt/C:/", false);
            EXPECT_EQ(result, c.in_use ? FO_MOUNT : FO_OK);
            EXPECT_EQ(find_drive('C')->mount_failure, c.in_use ? MOUNT_FAILED_IN_USE : 0);
            EXPECT_EQ(system_.of("mount").empty(), c.in_use);
            EXPECT_TRUE(unmount_drive('C'));
        }
        // A probe may hold a loop device a moment after its release; until it lets go, its area
        // counts as in use.
        EXPECT_EQ(wait_for_loop_release(image_), "");
    }
}

// A disk that is itself a loop device, attached without a partition scan.
TEST_F(MounterAreaLoop, APartitionOfALoopDiskIsReachedTheSameWay) {
    loop_device disk(image_);
    ATTACH_OR_SKIP(disk);
    ASSERT_TRUE(make_sysroot(root_, plain_entry(disk.path())));
    start();
    ASSERT_EQ(mount_for_path(u"/mnt/C:/", false), FO_OK) << mount_failure_words(u"C:");
    EXPECT_EQ(system_.seen.label, "DATA\n");
    EXPECT_EQ(system_.seen.offset, FAT_C.start * SECTOR);
    EXPECT_EQ(system_.seen.size, FAT_C.sectors * SECTOR);
    // A second way to the same bytes through the disk's own device is in use, too.
    EXPECT_TRUE(unmount_drive('C'));
    {
        test_loop other(disk.path(), "-o " + std::to_string(FAT_C.start * SECTOR));
        ASSERT_FALSE(other.path().empty());
        EXPECT_EQ(mount_for_path(u"/mnt/C:/", false), FO_MOUNT);
        EXPECT_EQ(find_drive('C')->mount_failure, MOUNT_FAILED_IN_USE);
    }
    engine_.stop();
    started_ = false;
}

} // namespace
