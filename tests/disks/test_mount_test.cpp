// The guard of the mounts tests make of their own images: a umount that fails is a failure of the
// running test, never passed over, and the mount goes all the same once its last user lets go; a
// good umount returns only once the kernel has let go of the image, so that the test reads what
// the file system wrote (root, loop devices and e2fsprogs).
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "tests/support/loop_device.h"
#include "tests/support/test_mount.h"
#include "tests/support/test_support.h"

namespace {

std::string ext2_image(const temp_dir& dir) {
    const std::string image = dir / "ext2.img";
    EXPECT_EQ(run_command("mke2fs -q -F -t ext2 " + shell_quote(image) + " 4M >/dev/null"), 0);
    return image;
}

} // namespace

TEST(TestMount, AFailedUmountFailsTheTestAndTheMountStillGoes) {
    SKIP_UNLESS_ROOT();
    SKIP_UNLESS_TOOL("mke2fs");
    SKIP_UNLESS_LOOP_DEVICES();
    temp_dir dir;
    const std::string image = ext2_image(dir), at = dir / "mnt";
    test_mount mount("mount -o loop " + shell_quote(image), image, at);
    if (!mount.mounted()) GTEST_SKIP() << "this kernel does not mount ext2 images";
    write_file(at + "/held.txt", "held");
    // The test's own open file keeps the file system busy.
    const int held = ::open((at + "/held.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    std::string why;
    EXPECT_NONFATAL_FAILURE(why = mount.unmount(), "umount " + at + " failed");
    EXPECT_NE(why.find("umount " + at + " failed"), std::string::npos) << why;
    EXPECT_FALSE(mount.mounted());
    EXPECT_NE(run_command("mountpoint -q " + shell_quote(at)), 0) << "detached from the tree at once";
    ::close(held);
    EXPECT_EQ(wait_for_file_release(image), "") << "the mount goes once its last user lets go";
}

TEST(TestMount, AGoodUmountReturnsOnceTheImageIsLetGo) {
    SKIP_UNLESS_ROOT();
    SKIP_UNLESS_TOOL("mke2fs");
    SKIP_UNLESS_TOOL("debugfs");
    SKIP_UNLESS_LOOP_DEVICES();
    temp_dir dir;
    const std::string image = ext2_image(dir), at = dir / "mnt";
    for (int round = 0; round < 3; ++round) {
        test_mount mount("mount -o loop " + shell_quote(image), image, at);
        if (!mount.mounted()) GTEST_SKIP() << "this kernel does not mount ext2 images";
        write_file(at + "/round.txt", std::to_string(round));
        EXPECT_EQ(mount.unmount(), "");
        EXPECT_EQ(command_output("losetup -j " + shell_quote(image)), "") << "no loop device holds the image";
        EXPECT_EQ(command_output("debugfs -R 'cat /round.txt' " + shell_quote(image) + " 2>/dev/null"),
                  std::to_string(round));
    }
}
