#include "tests/support/test_mount.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

namespace {

// Far beyond the time a FUSE program takes to write its last bytes, also on a busy machine.
constexpr auto release_limit = std::chrono::seconds(120);

// The processes (other than this one) that have the file open, by pid.
std::string processes_holding(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path real = fs::weakly_canonical(file, error);
    const std::string self = std::to_string(::getpid());
    std::string holders;
    for (const auto& process : fs::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
        std::error_code gone;
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", gone)) {
            std::error_code unreadable;
            const fs::path target = fs::read_symlink(fd.path(), unreadable);
            if (!unreadable && (target == real || target == fs::path(file))) {
                holders += (holders.empty() ? "process " : " ") + pid;
                break;
            }
        }
    }
    return holders;
}

} // namespace

std::string wait_for_file_release(const std::string& file) {
    const std::string loops = wait_for_loop_release(file);
    if (!loops.empty()) return loops;
    const auto limit = std::chrono::steady_clock::now() + release_limit;
    for (;;) {
        const std::string holders = processes_holding(file);
        if (holders.empty()) return {};
        if (std::chrono::steady_clock::now() > limit)
            return holders + " still held " + file + " " + std::to_string(release_limit.count()) +
                   " s after it was unmounted";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

test_mount::test_mount(const std::string& command, const std::string& image, const std::string& at)
    : image_(image), at_(at) {
    run_command("mkdir -p " + shell_quote(at));
    mounted_ = run_command(command + " " + shell_quote(at) + " >/dev/null 2>&1") == 0;
}

test_mount::~test_mount() {
    unmount();
}

std::string test_mount::unmount() {
    if (!mounted_) return {};
    mounted_ = false;
    int status = -1;
    std::string said = command_output("umount " + shell_quote(at_) + " 2>&1", &status);
    while (!said.empty() && said.back() == '\n')
        said.pop_back();
    std::string failure;
    if (status != 0) {
        // Gone once its last user lets go; the image is not waited for, as that user may be the
        // test itself.
        run_command("umount -l " + shell_quote(at_) + " 2>/dev/null");
        failure = "umount " + at_ + " failed" + (said.empty() ? std::string() : ": " + said);
    } else {
        failure = wait_for_file_release(image_);
    }
    if (!failure.empty()) ADD_FAILURE() << failure;
    return failure;
}
