// A loop device that someone else has open when it is detached (udev's probes keep one open for a
// second or two) stays bound to its file until they close it. The guards wait for that before the
// file is unmounted, removed or compared, and the failing file holds nothing back to write at the end.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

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
