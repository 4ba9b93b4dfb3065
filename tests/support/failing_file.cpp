#include "tests/support/failing_file.h"

#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

namespace {

std::string sector_list(const std::vector<uint64_t>& sectors) {
    if (sectors.empty()) return "-";
    std::string out;
    for (uint64_t s : sectors)
        out += (out.empty() ? "" : ",") + std::to_string(s);
    return out;
}

const char* program() {
#ifdef WIPER_FAILING_FILE
    return WIPER_FAILING_FILE;
#else
    return nullptr;
#endif
}

} // namespace

std::string failing_file::unavailable() {
    if (!program()) return "the failing-file program was not built (libfuse3-dev is missing)";
    if (!running_as_root()) return "needs root to mount a FUSE file and attach a loop device to it";
    if (access("/dev/fuse", R_OK | W_OK) != 0) return "/dev/fuse cannot be opened";
    if (!have_tool("fusermount3")) return "needs fusermount3 on the PATH";
    return {};
}

failing_file::failing_file(const std::string& image, const std::string& mount_point,
                           const std::vector<uint64_t>& bad_reads, const std::vector<uint64_t>& bad_writes,
                           bool lie_after_write_error)
    : mount_point_(mount_point) {
    reason_ = unavailable();
    if (!reason_.empty()) return;
    ::mkdir(mount_point.c_str(), 0700);
    const std::string reads = sector_list(bad_reads), writes = sector_list(bad_writes);
    pid_ = ::fork();
    if (pid_ == 0) {
        if (lie_after_write_error)
            ::execl(program(), program(), "--lie-after-write-error", "--", mount_point.c_str(), image.c_str(),
                    reads.c_str(), writes.c_str(), static_cast<char*>(nullptr));
        else
            ::execl(program(), program(), mount_point.c_str(), image.c_str(), reads.c_str(), writes.c_str(),
                    static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid_ < 0) {
        reason_ = "fork failed";
        return;
    }
    // The file shows once the mount is there; a program that ended cannot mount any more. The limit
    // is a watchdog, far beyond what a mount takes.
    const std::string file = mount_point + "/disk";
    for (int i = 0; i < 3000; ++i) {
        struct stat st;
        if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            path_ = file;
            return;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            reason_ = "failing-file ended without mounting (status " + std::to_string(status) + ")";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reason_ = "failing-file did not mount in time";
    unmount();
}

void failing_file::unmount() {
    if (pid_ < 0) return;
    // A loop device over the file that was detached while someone else (a probe) had it open keeps
    // the file until that user closes it; the file system stays busy as long.
    std::string failure = path_.empty() ? std::string() : wait_for_loop_release(path_);
    // The kernel closes the file a moment after the loop device lets it go: busy until then. The
    // limit is a watchdog, far beyond that moment.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    bool ended = false;
    bool unmounted = false;
    while (!ended && std::chrono::steady_clock::now() < limit) {
        if (!unmounted)
            unmounted = run_command("fusermount3 -u " + shell_quote(mount_point_) + " 2>/dev/null") == 0;
        ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        // Nothing of a test may stay behind; the image holds every write already.
        if (failure.empty())
            failure = std::string("failing-file did not end within 120 s ") +
                      (unmounted ? "after fusermount3 -u " : "as fusermount3 -u kept failing on ") +
                      mount_point_;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        run_command("fusermount3 -uz " + shell_quote(mount_point_) + " 2>/dev/null");
    }
    pid_ = -1;
    path_.clear();
    if (!failure.empty()) ADD_FAILURE() << failure;
}

failing_file::~failing_file() {
    unmount();
}
