// Loop devices for integration tests: a real block device over an image file the test made. The
// guard attaches one and detaches it when it goes, also when the test fails.
#pragma once

#include <string>

class loop_device {
public:
    // Attaches the image (losetup -f --show), with partitions scanned when asked, read-only when
    // asked, and the given logical sector size. path() is empty when that failed; reason() says why.
    explicit loop_device(const std::string& image, unsigned sector_size = 512, bool partitions = false,
                         bool read_only = false);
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
