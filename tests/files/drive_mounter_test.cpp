// The drive mounter over a recording mount system: the letters it finds, mounting on demand,
// releasing at commit, exchanged media, CD-ROMs and removable disks; and that under WIPER_SYSROOT
// everything it makes, mounts and removes lies in the sysroot's "/mnt", never the machine's.
#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <set>

#include "disks/engine/da.h"
#include "files/file_object.h"
#include "files/mounter/drive_mounter.h"
#include "files/mounter/mounter_state.h"
#include "tests/disks/sysroot_scope.h"
#include "tests/files/mounter_fixture.h"
#include "tests/support/second_user.h"
#include "tests/support/test_support.h"

namespace {

constexpr unsigned long RO = MOUNT_MAGIC | NO_PROGRAMS | MOUNT_READ_ONLY_FLAG;
constexpr unsigned long RW = MOUNT_MAGIC | NO_PROGRAMS;

// A disk with a FAT16 partition (letter C), a Linux partition and a FAT32 partition (letter D).
class DriveMounter : public ::testing::Test {
protected:
    void SetUp() override {
        PRIVATE_MNT_OR_SKIP(mnt_);
        SKIP_UNLESS_MACHINE_TOOLS();
        root_ = dir_ / "root";
        ASSERT_TRUE(build_machine(dir_, root_,
                                  {{2048, 20480, "6", "-F 16 -n DATA"},
                                   {22528, 8192, "83", nullptr},
                                   {30720, 70000, "c", "-F 32 -s 1 -n BIG"}},
                                  extra_partitions()));
        prepare(root_);
        engine_.start(root_, &system_);
    }
    void TearDown() override { engine_.stop(); }
    // What a test adds to the kernel's partition list, and to the tree, before the engine starts.
    virtual std::string extra_partitions() { return {}; }
    virtual void prepare(const std::string& root) {}
    // Where a path of the tree ("/mnt/C:") lies on the machine: inside the test's sysroot.
    std::string onMachine(const std::string& treePath) const { return root_ + treePath; }

    private_mnt mnt_;
    temp_dir dir_;
    std::string root_;
    recording_mount_system system_;
    engine_on_machine engine_;
};

TEST_F(DriveMounter, PartitionsTakeTheEngineLettersAndMountOnDemand) {
    scan_drives();
    const drive_record* c = find_drive('C');
    const drive_record* d = find_drive('D');
    ASSERT_TRUE(c && d);
    EXPECT_EQ(c->device, root_ + "/dev/sdx1");
    EXPECT_EQ(c->fs_kind, 5);
    EXPECT_EQ(c->drive_kind, KIND_HD_PARTITION);
    EXPECT_NE(c->partition_id, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c->label), 11), "DATA       ");
    EXPECT_EQ(d->device, root_ + "/dev/sdx3");
    EXPECT_EQ(d->fs_kind, 6);
    EXPECT_EQ(drive_kind('E'), KIND_UNKNOWN_VOLUME);
    EXPECT_EQ(access(onMachine("/mnt/C:").c_str(), F_OK), 0) << "each letter has its mount point";

    // The drive itself needs nothing; a path inside it mounts it read-only.
    EXPECT_EQ(mount_for_path(u"/mnt/C:", false), FO_OK);
    EXPECT_TRUE(system_.of("mount").empty());
    EXPECT_EQ(mount_for_path(u"/mnt/C:/", false), FO_OK);
    auto mounts = system_.of("mount");
    ASSERT_EQ(mounts.size(), 1u);
    EXPECT_EQ(mounts[0].source, root_ + "/dev/sdx1");
    EXPECT_EQ(mounts[0].target, onMachine("/mnt/C:"));
    EXPECT_EQ(mounts[0].type, "vfat");
    EXPECT_EQ(mounts[0].options, "utf8");
    EXPECT_EQ(mounts[0].flags, RO);
    EXPECT_EQ(find_drive('C')->state, MOUNT_READ_ONLY);

    // Writing remounts it read-write; reading afterwards leaves it alone.
    EXPECT_EQ(mount_for_path(u"/mnt/C:/dir/file", true), FO_OK);
    mounts = system_.of("mount");
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[1].flags, MOUNT_MAGIC | NO_PROGRAMS | MOUNT_REMOUNT_FLAG);
    EXPECT_TRUE(mounts[1].source.empty());
    EXPECT_EQ(find_drive('C')->state, MOUNT_READ_WRITE);
    EXPECT_EQ(mount_for_path(u"/mnt/C:/x", false), FO_OK);
    EXPECT_EQ(system_.of("mount").size(), 2u);

    // A refused remount is "cannot be made writable".
    EXPECT_EQ(mount_for_path(u"/mnt/D:/", false), FO_OK);
    system_.refuse_remount = true;
    EXPECT_EQ(mount_for_path(u"/mnt/D:/", true), FO_NOT_WRITABLE);
    EXPECT_EQ(find_drive('D')->state, MOUNT_READ_ONLY);
}

// The names in a directory, without "." and "..".
std::set<std::string> names_in(const std::string& directory) {
    std::set<std::string> names;
    if (DIR* d = opendir(directory.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// A run under WIPER_SYSROOT keeps to the sysroot's "/mnt": the mount points, the network folder,
// the mounts and their release, and the folders removed at the end. The machine's "/mnt" (here
// the private namespace's empty tmpfs) stays empty throughout.
TEST_F(DriveMounter, ARunUnderASysrootLeavesTheMachinesMntAlone) {
    write_fake_helpers(root_); // the network folder is made too
    scan_drives();
    EXPECT_EQ(mount_root_path(), onMachine("/mnt"));
    EXPECT_EQ(names_in(onMachine("/mnt")), (std::set<std::string>{"C:", "D:", "net"}));
    EXPECT_EQ(names_in("/mnt"), std::set<std::string>{}) << "after the scan";
    ASSERT_EQ(mount_for_path(u"/mnt/C:/", false), FO_OK);
    ASSERT_EQ(mount_for_path(u"/mnt/D:/", true), FO_OK);
    for (const auto& call : system_.calls) {
        if (!call.target.empty()) {
            EXPECT_EQ(call.target.compare(0, root_.size() + 5, onMachine("/mnt/")), 0) << call.target;
        }
    }
    EXPECT_EQ(system_.mounted.size(), 2u);
    // The tree's own names stay "/mnt/..." whatever the machine's are.
    const std::string inside = onMachine("/mnt/C:/x");
    EXPECT_EQ(machine_path(u"/mnt/C:/x"), std::u16string(inside.begin(), inside.end()));
    EXPECT_EQ(tree_path(machine_path(u"/mnt/net/")), u"/mnt/net/");
    EXPECT_EQ(machine_path(u"/etc/passwd"), u"/etc/passwd") << "only the tree's paths move";

    release_all_drives();
    EXPECT_TRUE(system_.mounted.empty());
    EXPECT_EQ(names_in(onMachine("/mnt")), std::set<std::string>{}) << "every folder made is removed";
    EXPECT_EQ(names_in("/mnt"), std::set<std::string>{}) << "after the release";
}

TEST_F(DriveMounter, PathsThatNameNoMountableDrive) {
    struct path_case {
        const char16_t* path;
        int32_t error;
    };
    const path_case cases[] = {
        {u"/mnt/Q:/", FO_NOT_FOUND},  // no such letter
        {u"/mnt/net/x/", FO_NOT_FOUND}, // no network helpers here
        {u"/mnt/", FO_OK},
        {u"/etc/passwd", FO_NOT_FOUND},
        {u"", FO_NOT_FOUND},
    };
    for (const path_case& c : cases) EXPECT_EQ(mount_for_path(c.path, false), c.error);
    EXPECT_TRUE(system_.of("mount").empty());
}

TEST_F(DriveMounter, TheCodePageGoesIntoFatOptions) {
    setenv("CODEPAGE", "850", 1);
    scan_drives();
    unsetenv("CODEPAGE");
    EXPECT_EQ(codepage_number(), 850u);
    ASSERT_EQ(mount_for_path(u"/mnt/D:/", true), FO_OK);
    auto mounts = system_.of("mount");
    ASSERT_EQ(mounts.size(), 1u);
    EXPECT_EQ(mounts[0].options, "utf8,codepage=850");
    EXPECT_EQ(mounts[0].flags, RW);
}

TEST_F(DriveMounter, UnmountingAndTheEngineCallbacks) {
    scan_drives();
    EXPECT_TRUE(unmount_drive('C')) << "a drive that is not mounted";
    EXPECT_FALSE(unmount_drive('Q')) << "a letter that is not in the table";
    EXPECT_TRUE(system_.of("unmount").empty());

    const uint32_t c_id = uint32_t(find_drive('C')->partition_id);
    EXPECT_EQ(drive_partition_id(u"c:\\algoritm.ini"), c_id);
    EXPECT_EQ(drive_partition_id(u"C"), 0u);
    EXPECT_EQ(drive_partition_id(u"Q:"), 0u);

    ASSERT_EQ(mount_for_path(u"/mnt/C:/", false), FO_OK);
    ASSERT_EQ(mount_for_path(u"/mnt/D:/", true), FO_OK);
    EXPECT_TRUE(unmount_other_drives(c_id));
    EXPECT_EQ(find_drive('C')->state, MOUNT_READ_ONLY) << "the partition kept";
    EXPECT_EQ(find_drive('D')->state, MOUNT_NONE);

    // The engine releases everything before it commits.
    EXPECT_EQ(da_get_unmount_hook(), &unmount_other_drives);
    da_commit();
    EXPECT_EQ(da_query(DA_LAST_ERROR), 0u);
    EXPECT_EQ(find_drive('C')->state, MOUNT_NONE);
    EXPECT_TRUE(system_.mounted.empty());
}

// The engine's label change of drive D, planned: the commit that writes it must not run while D
// stays mounted.
void plan_label_change() {
    da_execute(DA_DISK_NUMBER, 1);
    da_execute(DA_SELECT_AT_SECTOR, 30720);
    uint8_t label[64] = {};
    std::memcpy(label, "CHANGED", 7);
    da_execute(DA_OPERATION_MARK, 1);
    da_execute(DA_VOLUME_LABEL, reinterpret_cast<uint64_t>(label));
    ASSERT_EQ(da_query(DA_LAST_ERROR), 0u);
}

TEST_F(DriveMounter, ADriveThatStaysMountedBlocksTheCommit) {
    scan_drives();
    ASSERT_EQ(mount_for_path(u"/mnt/D:/", true), FO_OK);
    system_.busy.insert(onMachine("/mnt/D:"));
    const std::string before = read_file(dir_ / "disk.img");

    da_init(DA_INIT_JOURNAL);
    ASSERT_NO_FATAL_FAILURE(plan_label_change());
    da_commit();
    EXPECT_EQ(da_query(DA_LAST_ERROR), DA_ERR_LOCK_FAILED);
    EXPECT_TRUE(read_file(dir_ / "disk.img") == before) << "nothing was written";
    // A read-write drive that cannot be released is left mounted read-only.
    EXPECT_EQ(find_drive('D')->state, MOUNT_READ_ONLY);
    auto mounts = system_.of("mount");
    EXPECT_EQ(mounts.back().flags, MOUNT_MAGIC | NO_PROGRAMS | MOUNT_REMOUNT_FLAG | MOUNT_READ_ONLY_FLAG);

    // Released, the same plan runs.
    system_.busy.clear();
    da_init(DA_INIT_JOURNAL);
    ASSERT_NO_FATAL_FAILURE(plan_label_change());
    da_commit();
    EXPECT_EQ(da_query(DA_LAST_ERROR), 0u);
    EXPECT_FALSE(read_file(dir_ / "disk.img") == before);
    if (have_tool("mlabel")) {
        EXPECT_EQ(command_output("MTOOLS_SKIP_CHECK=1 mlabel -s -i " + shell_quote(dir_ / "disk.img") + "@@" +
                                 std::to_string(30720 * 512) + " :: 2>&1"),
                  " Volume label is CHANGED    \n");
    }
}

TEST_F(DriveMounter, TheMountTableDecidesWhetherADriveWasReleased) {
    scan_drives();
    ASSERT_EQ(mount_for_path(u"/mnt/C:/", false), FO_OK);
    // umount answers success but the kernel still lists the mount (another mount stacked there).
    system_.lingering.insert(onMachine("/mnt/C:"));
    EXPECT_FALSE(unmount_other_drives(0));
}

// Floppy A, a removable whole disk whose kernel name ends in a digit, its partition, and a CD-ROM.
class DriveMounterMedia : public DriveMounter {
protected:
    std::string extra_partitions() override {
        return "   259        0      1024 nvme9n1\n   259        1       512 nvme9n1p1\n";
    }
    void prepare(const std::string& root) override {
        run_command("mkdir -p " + shell_quote(root + "/dev/floppy") + " " + shell_quote(root + "/dev/cdroms") +
                    " " + shell_quote(root + "/sys/devices/virtual/block/nvme9n1/nvme9n1p1") + " " +
                    shell_quote(root + "/sys/class/block"));
        for (const char* node : {"/dev/floppy/0", "/dev/nvme9n1", "/dev/nvme9n1p1", "/dev/cdroms/cdrom0"})
            write_file(root + node, "");
        write_file(root + "/sys/devices/virtual/block/nvme9n1/nvme9n1p1/partition", "1\n");
        run_command("ln -s ../../devices/virtual/block/nvme9n1 " + shell_quote(root + "/sys/class/block/nvme9n1") +
                    " && ln -s ../../devices/virtual/block/nvme9n1/nvme9n1p1 " +
                    shell_quote(root + "/sys/class/block/nvme9n1p1"));
    }
};

TEST_F(DriveMounterMedia, FloppyRemovableDiskAndCdromTakeTheFreeLetters) {
    scan_drives();
    const drive_record* a = find_drive('A');
    const drive_record* b = find_drive('B');
    const drive_record* e = find_drive('E');
    ASSERT_TRUE(a && b && e);
    EXPECT_EQ(a->drive_kind, KIND_FLOPPY);
    EXPECT_EQ(a->device, root_ + "/dev/floppy/0");
    // The whole disk ends in a digit and is still a disk; its partition takes no letter.
    EXPECT_EQ(b->drive_kind, KIND_REMOVABLE);
    EXPECT_EQ(b->device, root_ + "/dev/nvme9n1");
    EXPECT_EQ(e->drive_kind, KIND_CDROM);
    EXPECT_EQ(e->fs_kind, FS_KIND_CDROM);
    EXPECT_EQ(find_drive('F'), nullptr);
    EXPECT_EQ(find_drive('C')->drive_kind, KIND_HD_PARTITION);
}

TEST_F(DriveMounterMedia, AnExchangedFloppyIsMountedAgain) {
    scan_drives();
    ASSERT_EQ(mount_for_path(u"/mnt/A:/", false), FO_OK);
    EXPECT_EQ(system_.of("open").size(), 1u);
    const int fd = system_.descriptors.at(root_ + "/dev/floppy/0");
    system_.changed.insert(fd);
    ASSERT_EQ(mount_for_path(u"/mnt/A:/x", false), FO_OK);
    auto unmounts = system_.of("unmount");
    ASSERT_EQ(unmounts.size(), 1u);
    EXPECT_EQ(unmounts[0].target, onMachine("/mnt/A:"));
    EXPECT_EQ(system_.of("mount").size(), 2u);
    EXPECT_EQ(system_.of("open").size(), 1u) << "the descriptor stays open";

    // An exchanged medium whose old mount cannot be released.
    system_.busy.insert(onMachine("/mnt/A:"));
    EXPECT_EQ(mount_for_path(u"/mnt/A:/x", false), FO_RELEASE);
    EXPECT_EQ(find_drive('A')->state, MOUNT_CHANGED);
}

TEST_F(DriveMounterMedia, ARemovableDiskIsUnlockedAfterMounting) {
    scan_drives();
    ASSERT_EQ(mount_for_path(u"/mnt/B:/", true), FO_OK);
    EXPECT_EQ(system_.of("unlock").size(), 1u);
    EXPECT_EQ(system_.of("mount").back().type, "vfat");
}

TEST_F(DriveMounterMedia, ACdromIsReadOnlyAndFallsBackToIso9660) {
    scan_drives();
    EXPECT_EQ(mount_for_path(u"/mnt/E:/", true), FO_NOT_WRITABLE);
    EXPECT_TRUE(system_.of("mount").empty());
    system_.refused_types.insert("udf");
    ASSERT_EQ(mount_for_path(u"/mnt/E:/", false), FO_OK);
    auto mounts = system_.of("mount");
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[0].type, "udf");
    EXPECT_EQ(mounts[1].type, "iso9660");
    EXPECT_EQ(mounts[1].flags, RO);
    EXPECT_EQ(system_.of("cdrom").size(), 1u) << "the tray is neither closed nor locked";
    EXPECT_EQ(mount_for_path(u"/mnt/E:/", true), FO_NOT_WRITABLE) << "also when mounted";
    // Release of a CD-ROM leaves the engine's partitions alone and the other way round.
    EXPECT_TRUE(unmount_other_drives(0));
    EXPECT_EQ(find_drive('E')->state, MOUNT_READ_ONLY);
}

// A kernel list whose names the kernel gives no facts about: the lettered partitions are still
// listed, without devices, and cannot be opened.
class DriveMounterWithoutDevices : public DriveMounter {
protected:
    void prepare(const std::string& root) override {
        write_file(root + "/proc/partitions", "major minor  #blocks  name\n\n   3     1   1024 hda1\n");
    }
};

TEST_F(DriveMounterWithoutDevices, LetteredPartitionsAreListedButNotMounted) {
    scan_drives();
    const drive_record* c = find_drive('C');
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->device.empty());
    // The disk is an image file: its partition would be reached through a loop device over its
    // area, and a run must release that mount as any other; here no loop device can be had.
    EXPECT_FALSE(c->area_disk.empty());
    EXPECT_EQ(mount_for_path(u"/mnt/C:/", false), FO_NOT_FOUND);
    EXPECT_EQ(c->mount_failure, MOUNT_FAILED_NO_DEVICE);
    EXPECT_TRUE(system_.of("mount").empty());
    EXPECT_EQ(da_get_unmount_hook(), &unmount_other_drives) << "a drive that can be reached: the hook";
}

} // namespace

namespace {

// The mounter's folders ("/mnt", "/mnt/X:", the network tree) are made where the way passes the
// rule of files/trusted_path.h: in a folder where a second user may make names, what she put at
// the name first (her folder, her link to a folder of root's) is never taken for the mounter's
// own, and nothing is made through her folder or link.
TEST(MounterFolders, AreMadeOnlyWhereNoOtherUserControlsTheWay) {
    second_user her;
    SKIP_UNLESS_SECOND_USER(her);
    planting_ground ground;
    const std::string shared = ground.shared(), safe = ground.safe();
    if (run_command(her.as("mkdir " + shell_quote(shared + "/hers") + " && ln -s " + shell_quote(safe) + " " +
                           shell_quote(shared + "/link"))) != 0)
        GTEST_SKIP() << "the second user cannot reach " << shared;
    ASSERT_EQ(run_command("mkdir " + shell_quote(shared + "/roots")), 0);
    const struct {
        std::string path;
        bool made;
    } cases[] = {
        {shared + "/C:", true},
        {shared + "/roots", true},
        {shared + "/hers", false},
        {shared + "/link", false},
        {shared + "/hers/C:", false},
        {shared + "/link/C:", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(make_directory(c.path), c.made);
    }
    EXPECT_EQ(command_output("ls -A " + shell_quote(safe)), "") << "nothing made through her link";
    EXPECT_EQ(command_output("ls -A " + shell_quote(shared + "/hers")), "") << "nothing made in her folder";
}

} // namespace
