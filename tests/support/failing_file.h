// A disk image served through FUSE with chosen sectors that fail (tests/support/failing_file.c),
// for a loop device with bad sectors. The file system is mounted while the guard lives and
// unmounted when it goes, also when the test fails; the image holds each write as it is made.
#pragma once

#include <string>
#include <vector>

class failing_file {
public:
    // Serves image as mount_point/disk; reads (writes) touching the given sectors fail with EIO. With
    // lie_after_write_error, once a write failed, every later write that touches no failing sector
    // is answered as done and dropped.
    failing_file(const std::string& image, const std::string& mount_point, const std::vector<uint64_t>& bad_reads,
                 const std::vector<uint64_t>& bad_writes = {}, bool lie_after_write_error = false);
    ~failing_file();
    failing_file(const failing_file&) = delete;
    failing_file& operator=(const failing_file&) = delete;

    bool mounted() const { return !path_.empty(); }
    const std::string& path() const { return path_; } // the file to attach, empty when not mounted
    const std::string& reason() const { return reason_; }
    // Waits until no loop device holds the file any more, then unmounts; later calls do nothing. A
    // file still held or a program that does not end, after a generous limit, is a test failure.
    void unmount();

    // Why such files cannot be had here (no root, no FUSE, the program not built), empty when they can.
    static std::string unavailable();

private:
    std::string mount_point_;
    std::string path_;
    std::string reason_;
    int pid_ = -1;
};

#define SKIP_UNLESS_FAILING_FILES()                                                                          \
    do {                                                                                                     \
        std::string why = failing_file::unavailable();                                                       \
        if (!why.empty()) GTEST_SKIP() << why;                                                               \
    } while (0)
