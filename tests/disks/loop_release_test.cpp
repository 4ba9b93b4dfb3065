// A loop device that someone else has open when it is detached (udev's probes keep one open for a
// second or two) stays bound to its file until they close it. The guards wait for that before the
// file is unmounted, removed or compared, and the failing file holds nothing back to write at the end.
// The failing file itself: what it keeps and drops, and a disk over it that answers a retry as done
// without keeping it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "disks/disk_u.h"
#include "tests/support/failing_file.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

namespace {

constexpr off_t release_sector = 512;

std::string release_backing_of(const std::string& device) {
    std::ifstream in("/sys/block/" + device.substr(device.rfind('/') + 1) + "/loop/backing_file");
    std::string backing;
    std::getline(in, backing);
    return backing;
}

} // namespace

// Written through the served file: the image holds the bytes at once, while the file is still
// mounted; a write the file refuses leaves the image as it was.
TEST(failing_file_image, holds_each_write_while_the_file_is_still_served) {
    SKIP_UNLESS_FAILING_FILES();
    temp_dir dir;
    const std::string image = dir / "disk.img";
    write_file(image, std::string(64 * release_sector, '\x11'));
    failing_file served(image, dir / "mnt", {5}, {7});
    ASSERT_TRUE(served.mounted()) << served.reason();
    const int fd = ::open(served.path().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::string block(release_sector, '\x5a');
    EXPECT_EQ(::pwrite(fd, block.data(), block.size(), 3 * release_sector), ssize_t(block.size()));
    errno = 0;
    EXPECT_EQ(::pwrite(fd, block.data(), block.size(), 7 * release_sector), -1);
    EXPECT_EQ(errno, EIO);
    ::close(fd);
    const std::string now = read_file(image);
    ASSERT_EQ(now.size(), size_t(64 * release_sector));
    EXPECT_EQ(now.substr(3 * release_sector, release_sector), block);
    EXPECT_EQ(now.substr(7 * release_sector, release_sector), std::string(release_sector, '\x11'));
}

// Told to lie once a write failed: every later write that touches no failing sector is answered as
// done and never reaches the image; one that touches a failing sector still fails.
TEST(failing_file_image, drops_the_writes_after_a_failed_one_when_told_to_lie) {
    SKIP_UNLESS_FAILING_FILES();
    temp_dir dir;
    const std::string image = dir / "disk.img";
    write_file(image, std::string(64 * release_sector, '\x11'));
    failing_file served(image, dir / "mnt", {}, {7}, true);
    ASSERT_TRUE(served.mounted()) << served.reason();
    const int fd = ::open(served.path().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::string block(release_sector, '\x5a');
    EXPECT_EQ(::pwrite(fd, block.data(), block.size(), 2 * release_sector), ssize_t(block.size()));
    EXPECT_EQ(::pwrite(fd, block.data(), block.size(), 7 * release_sector), -1);
    EXPECT_EQ(::pwrite(fd, block.data(), block.size(), 3 * release_sector), ssize_t(block.size()));
    EXPECT_EQ(::pwrite(fd, block.data(), block.size(), 7 * release_sector), -1);
    ::close(fd);
    const std::string now = read_file(image);
    ASSERT_EQ(now.size(), size_t(64 * release_sector));
    EXPECT_EQ(now.substr(2 * release_sector, release_sector), block) << "a write before the failure is kept";
    EXPECT_EQ(now.substr(3 * release_sector, release_sector), std::string(release_sector, '\x11'));
    EXPECT_EQ(now.substr(7 * release_sector, release_sector), std::string(release_sector, '\x11'));
}

// A loop device over a disk whose sector 3 cannot be written and that drops every write after the
// failed one while answering it as done: a write of sector 0 goes through the page cache, its page's
// write-back fails on sector 3, and the direct retry of sector 0 is answered as done. The disk layer
// counts it only when the medium holds it, so the write fails; once the disk takes writes again, the
// same write goes through.
TEST(failing_file_image, a_retry_after_a_failed_write_back_counts_only_once_read_back) {
    SKIP_UNLESS_FAILING_FILES();
    SKIP_UNLESS_LOOP_DEVICES();
    temp_dir dir;
    const std::string image = dir / "disk.img";
    write_file(image, std::string(2048 * release_sector, '\x11'));
    std::vector<uint8_t> sector(release_sector, 0x5a);
    {
        failing_file served(image, dir / "mnt", {}, {3}, true);
        ASSERT_TRUE(served.mounted()) << served.reason();
        loop_device device(served.path());
        ASSERT_TRUE(device.attached()) << device.reason();
        std::unique_ptr<disk_u> disk(disk_u::open(device.path()));
        ASSERT_TRUE(disk);
        ASSERT_TRUE(disk->prepareWrite()) << disk->writeRefusal();
        EXPECT_FALSE(disk->io_once(DISK_WRITE, 0, sector.data(), 1)) << "a dropped write was counted";
        uint64_t done = 0;
        EXPECT_TRUE(disk->io(DISK_FLUSH, 0, nullptr, 1, done));
    }
    EXPECT_EQ(read_file(image).substr(0, release_sector), std::string(release_sector, '\x11'));
    {
        failing_file served(image, dir / "mnt", {}, {3});
        ASSERT_TRUE(served.mounted()) << served.reason();
        loop_device device(served.path());
        ASSERT_TRUE(device.attached()) << device.reason();
        std::unique_ptr<disk_u> disk(disk_u::open(device.path()));
        ASSERT_TRUE(disk);
        ASSERT_TRUE(disk->prepareWrite()) << disk->writeRefusal();
        EXPECT_TRUE(disk->io_once(DISK_WRITE, 0, sector.data(), 1)) << "a bad sector 3 costs only itself";
        uint64_t done = 0;
        EXPECT_TRUE(disk->io(DISK_FLUSH, 0, nullptr, 1, done));
    }
    EXPECT_EQ(read_file(image).substr(0, release_sector), std::string(sector.begin(), sector.end()));
}

// Detached while another opener has written through it and still holds it: the device stays bound
// after losetup -d; the wait ends once that opener closes (its writes reach the file then), the
// unmount then succeeds without a failure, and the image holds the bytes.
TEST(loop_release, a_device_another_opener_holds_lets_go_of_its_file_when_that_opener_closes) {
    SKIP_UNLESS_FAILING_FILES();
    SKIP_UNLESS_LOOP_DEVICES();
    temp_dir dir;
    const std::string image = dir / "disk.img";
    write_file(image, std::string(64 * release_sector, '\x11'));
    failing_file served(image, dir / "mnt", {});
    ASSERT_TRUE(served.mounted()) << served.reason();
    int status = -1;
    std::string device = command_output("losetup -f --show " + shell_quote(served.path()) + " 2>&1", &status);
    device = device.substr(0, device.find('\n'));
    ASSERT_EQ(status, 0) << device;
    // Whatever fails below, the device goes and the other opener closes; only a device still bound to
    // our file is detached (a free one may be someone else's by then).
    struct cleanup {
        std::string device, file;
        int holder = -1;
        ~cleanup() {
            if (holder >= 0) ::close(holder);
            if (release_backing_of(device) == file) detach_loop_device(device);
        }
    } later{device, std::filesystem::canonical(served.path()).string()};
    later.holder = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(later.holder, 0) << std::strerror(errno);
    // Left in the device's cache: the kernel writes it to the file when the last user closes.
    const std::string block(release_sector, '\xa7');
    ASSERT_EQ(::pwrite(later.holder, block.data(), block.size(), 9 * release_sector), ssize_t(block.size()));
    ASSERT_EQ(run_command("losetup -d " + shell_quote(device)), 0);
    ASSERT_EQ(release_backing_of(device), later.file) << "the kernel let go at once: nothing to wait for";
    std::string waited = "the wait did not run";
    std::thread waiter([&] { waited = wait_for_loop_release(served.path()); });
    ::close(later.holder);
    later.holder = -1;
    waiter.join();
    EXPECT_EQ(waited, "");
    served.unmount();
    EXPECT_EQ(read_file(image).substr(9 * release_sector, release_sector), block);
}
