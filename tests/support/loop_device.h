// Loop devices for integration tests: a real block device over an image file the test made. The
// guard attaches one and detaches it when it goes, also when the test fails, and returns only once
// the kernel has let go of the file: whoever else had the device open for a moment (udev's probes)
// keeps it bound after `losetup -d`, and until then the file may lack the last writes and cannot be
// unmounted.
#pragma once

#include <string>

class loop_device {
public:
    // Attaches the image (losetup -f --show), with partitions scanned when asked, read-only when
    // asked, and the given logical sector size. path() is empty when that failed; reason() says why.
    explicit loop_device(const std::string& image, unsigned sector_size = 512, bool partitions = false,
                         bool read_only = false);
    // Detaches; a device that does not let go of its file in time is a test failure.
    ~loop_device();
    loop_device(const loop_device&) = delete;
    loop_device& operator=(const loop_device&) = delete;

    bool attached() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

    // Why loop devices cannot be used here, or empty when they can.
    static std::string unavailable();

private:
    std::string path_;
    std::string reason_;
};

// Detaches a loop device attached by other means (losetup -o, mount -o loop) and waits until it has
// let go of its file. Empty when it did, else what still holds the file.
std::string detach_loop_device(const std::string& device);
// Waits until no loop device has the file as its backing file (a loop device being detached or set
// to clear itself lets go once its last user closes it). The limit is far beyond any probe's open;
// empty when the file is free, else which devices still hold it.
std::string wait_for_loop_release(const std::string& file);
// The same, and then until no process (other than this one) has the file open: a FUSE program
// writes its last bytes after its umount returns.
std::string wait_for_file_release(const std::string& file);

// Skips the test with the reason when loop devices cannot be used.
#define SKIP_UNLESS_LOOP_DEVICES()                                                                           \
    do {                                                                                                     \
        std::string why = loop_device::unavailable();                                                        \
        if (!why.empty()) GTEST_SKIP() << why;                                                               \
    } while (0)

#define ATTACH_OR_SKIP(guard)                                                                                \
    do {                                                                                                     \
        if (!(guard).attached()) GTEST_SKIP() << (guard).reason();                                           \
    } while (0)
