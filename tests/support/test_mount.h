// A mount a test makes of an image of its own, through the kernel (`mount -o loop`) or a FUSE
// program (ntfs-3g), undone when the guard goes. A umount that fails is a test failure, never
// passed over: the mount would stay over the test's folder and the image would be read while it is
// still mounted. The mount is then detached lazily, so that it goes once its last user lets go.
// After a good umount the guard waits until nothing holds the image any more: a loop device lets go
// of its file after umount returns, and a FUSE program writes its last bytes (ntfs-3g marks the
// volume clean) after that; until then the image may lack them.
#pragma once

#include <string>

class test_mount {
public:
    // Runs the mount command (which names the image) with the mount point appended; the point is
    // made first when it is not there. mounted() says whether the command succeeded.
    test_mount(const std::string& command, const std::string& image, const std::string& at);
    ~test_mount();
    test_mount(const test_mount&) = delete;
    test_mount& operator=(const test_mount&) = delete;

    bool mounted() const { return mounted_; }
    // Unmounts now (once): empty when the mount is undone and the image let go, else why not, which
    // is also reported as a failure of the running test.
    std::string unmount();

private:
    std::string image_;
    std::string at_;
    bool mounted_ = false;
};
