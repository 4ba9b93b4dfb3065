// Real mounts in a private mount namespace. The kernel here mounts ext2 but not FAT, so the drive
// the engine sees as FAT is mounted by the real system calls from an ext2 loop device in its place:
// everything else (mount points, flags, remounts, busy unmounts, the kernel's mount table) is real.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "disks/engine/da.h"
#include "files/file_object.h"
#include "files/mounter/drive_mounter.h"
#include "files/mounter/mounter_dir.h"
#include "files/posix_dir.h"
#include "tests/disks/sysroot_scope.h"
#include "tests/files/mounter_fixture.h"
#include "tests/support/loop_device.h"

namespace {

// The real mount system with every new mount's source and type replaced.
class ext2_in_place : public mount_system {
public:
    ext2_in_place(mount_system& real, std::string device) : real_(real), device_(std::move(device)) {}
    // Only the source, type and options of a new mount are swapped. The flags go through
    // unchanged, so the mount flags the tests read back from the kernel are the ones the engine
    // asked for.
    int mount(const std::string& source, const std::string& target, const std::string& type, unsigned long flags,
              const std::string& options) override {
        // A remount changes the flags of what is already mounted at the target, so it needs no
        // substitute device or type.
        if (flags & MOUNT_REMOUNT_FLAG) return real_.mount(source, target, type, flags, options);
        // The caller's options are dropped because they were meant for the type it asked for, and
        // ext2 refuses a mount with options it doesn't know.
        return real_.mount(device_, target, "ext2", flags, {});
    }
    int unmount(const std::string& target) override { return real_.unmount(target); }
    int open_device(const std::string& path) override { return real_.open_device(path); }
    void close_device(int fd) override { real_.close_device(fd); }
    bool medium_changed(int fd, int32_t kind) override { return false; }
    void prepare_cdrom(int fd) override {}
    void allow_removal(int fd) override {}
    bool is_mount_point(const std::string& directory) override { return real_.is_mount_point(directory); }
    int attach_area(const std::string& disk, uint64_t offset, uint64_t size, std::string& device,
                    int& fd) override {
        return real_.attach_area(disk, offset, size, device, fd);
    }

private:
    // Not owned: the wrapped system must outlive this object.
    mount_system& real_;
    std::string device_;
};

class RealMount : public ::testing::Test {
protected:
    void SetUp() override {
        PRIVATE_MNT_OR_SKIP(mnt_);
        SKIP_UNLESS_LOOP_DEVICES();
        for (const char* tool : {"sfdisk", "mkfs.fat", "mke2fs", "debugfs"})
            if (!have_tool(tool)) GTEST_SKIP() << "needs " << tool << " on the PATH";
        root_ = dir_ / "root";
        // The partition starts at sector 2048, the same number the commit test later passes to
        // DA_SELECT_AT_SECTOR.
        ASSERT_TRUE(build_machine(dir_, root_, {{2048, 20480, "6", "-F 16 -n DATA"}}));
        run_command("mkdir -p " + shell_quote(dir_ / "content"));
        write_file(dir_ / "content/algoritm.ini", "[COMMON]\n");
        ext2_ = dir_ / "ext2.img";
        // With -d, mke2fs fills the image from the directory, so algoritm.ini is in it before
        // anything is mounted.
        ASSERT_EQ(run_command("mke2fs -q -F -t ext2 -d " + shell_quote(dir_ / "content") + " " + shell_quote(ext2_) +
                              " 4M >/dev/null 2>&1"),
                  0);
        loop_ = std::make_unique<loop_device>(ext2_);
        ATTACH_OR_SKIP(*loop_);
        system_ = std::make_unique<ext2_in_place>(current_mount_system(), loop_->path());
        engine_.start(root_, system_.get());
        // Set last, because googletest calls TearDown even after SetUp skipped or failed an
        // assertion, and there is then no engine to stop.
        started_ = true;
    }
    // Drive C:'s mount point: in the sysroot's "/mnt".
    std::string driveC() const { return root_ + "/mnt/C:"; }
    // The kernel's word on drive C:'s mount: neither set-uid programs, nor device files, nor
    // programs at all, whatever a remount did.
    void expectNoPrograms(const char* when) const {
        struct statvfs st {};
        ASSERT_EQ(statvfs(driveC().c_str(), &st), 0) << when;
        EXPECT_TRUE(st.f_flag & ST_NOSUID) << when;
        EXPECT_TRUE(st.f_flag & ST_NODEV) << when;
        EXPECT_TRUE(st.f_flag & ST_NOEXEC) << when;
    }
    void TearDown() override {
        if (!started_) return;
        // The held file goes first: while it is open, the drive is busy and can't be unmounted
        // normally.
        if (held_ >= 0) close(held_);
        release_all_drives();
        // Lazily detaches a mount that a failed test left behind. The result is ignored, since
        // usually nothing is mounted there by now.
        umount2(driveC().c_str(), MNT_DETACH);
        engine_.stop();
    }

    private_mnt mnt_;
    temp_dir dir_;
    std::string root_, ext2_;
    // Members are destroyed in reverse order, so the loop device goes before dir_, whose directory
    // holds its image.
    std::unique_ptr<loop_device> loop_;
    std::unique_ptr<ext2_in_place> system_;
    engine_on_machine engine_;
    int held_ = -1;
    bool started_ = false;
};

TEST_F(RealMount, ADriveIsMountedReadOnlyThenWritableAndReleased) {
    std::unique_ptr<mounter_dir> root(mounter_dir::wrap(new posix_dir(mount_root_path())));
    std::unique_ptr<si_file> in(root->open_file(u"C:\\algoritm.ini"));
    ASSERT_TRUE(in) << root->error;
    EXPECT_TRUE(current_mount_system().is_mount_point(driveC()));
    EXPECT_EQ(find_drive('C')->state, MOUNT_READ_ONLY);
    EXPECT_LT(open((driveC() + "/probe").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644), 0) << "mounted read-only";
    // EROFS shows that the mount itself refused the write, not the permissions of the directory.
    EXPECT_EQ(errno, EROFS);
    expectNoPrograms("mounted read-only");
    in.reset();

    std::unique_ptr<ro_file> out(root->create_file(u"C:\\saved.ini"));
    ASSERT_TRUE(out) << root->error;
    uint32_t done = 0;
    out->write("[SAVED]\n", 8, done);
    EXPECT_EQ(done, 8u);
    // Both files are closed by now; one left open would make the unmount below fail as busy.
    out.reset();
    EXPECT_EQ(find_drive('C')->state, MOUNT_READ_WRITE);
    expectNoPrograms("remounted writable");

    EXPECT_TRUE(unmount_other_drives(0));
    EXPECT_FALSE(current_mount_system().is_mount_point(driveC()));
    EXPECT_EQ(find_drive('C')->state, MOUNT_NONE);
    // What was written through the tree is on the file system, as e2fsprogs reads it.
    EXPECT_EQ(command_output("debugfs -R 'cat /saved.ini' " + shell_quote(ext2_) + " 2>/dev/null"), "[SAVED]\n");
}

TEST_F(RealMount, ABusyDriveIsLeftReadOnlyAndBlocksTheCommit) {
    ASSERT_EQ(mount_for_path(u"/mnt/C:/", true), FO_OK);
    expectNoPrograms("mounted writable");
    // Opened for reading only: that is enough to block an unmount, while a descriptor open for
    // writing would also make the kernel refuse the read-only remount expected below.
    held_ = open((driveC() + "/algoritm.ini").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held_, 0);

    EXPECT_FALSE(unmount_other_drives(0));
    EXPECT_TRUE(current_mount_system().is_mount_point(driveC()));
    EXPECT_EQ(find_drive('C')->state, MOUNT_READ_ONLY) << "remounted read-only";
    expectNoPrograms("remounted read-only");
    EXPECT_LT(open((driveC() + "/probe").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644), 0);

    da_init(DA_INIT_JOURNAL);
    da_execute(DA_DISK_NUMBER, 1);
    da_execute(DA_SELECT_AT_SECTOR, 2048);
    // The rest of the array is zero, so the label ends after its three letters.
    uint8_t label[64] = {'N', 'E', 'W'};
    da_execute(DA_OPERATION_MARK, 1);
    da_execute(DA_VOLUME_LABEL, reinterpret_cast<uint64_t>(label));
    // No error may be pending here, so that the lock failure checked below can only come from the
    // commit.
    ASSERT_EQ(da_query(DA_LAST_ERROR), 0u);
    const std::string before = read_file(dir_ / "disk.img");
    da_commit();
    EXPECT_EQ(da_query(DA_LAST_ERROR), DA_ERR_LOCK_FAILED);
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print two whole disk images.
    EXPECT_TRUE(read_file(dir_ / "disk.img") == before);

    close(held_);
    // Keeps TearDown from closing the same number again, which might by then belong to another
    // file.
    held_ = -1;
    // The same call that failed above now succeeds, with the closed descriptor as the only
    // difference.
    EXPECT_TRUE(unmount_other_drives(0));
    EXPECT_FALSE(current_mount_system().is_mount_point(driveC()));
}

} // namespace
