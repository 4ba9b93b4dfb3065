
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

namespace {

// Far beyond the second or two a probe keeps a device open, also on a busy machine.
constexpr auto release_limit = std::chrono::seconds(120);

// The loop devices (loop0, ...) whose backing file is the file, as the kernel names it: the path
// with links resolved, marked " (deleted)" once removed.
std::string holders_of(const std::string& file) {
    std::error_code error;
    const std::string real = std::filesystem::weakly_canonical(file, error).string();
    std::string holders;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/block", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("loop", 0) != 0) continue;
        std::ifstream in(entry.path() / "loop" / "backing_file");
        std::string backing;
        if (!std::getline(in, backing)) continue;
        const std::string deleted = " (deleted)";
        if (backing.size() > deleted.size() && backing.ends_with(deleted))
            backing.resize(backing.size() - deleted.size());
        if (backing == real || backing == file) holders += (holders.empty() ? "" : " ") + name;
    }
    return holders;
}

// What the device is bound to, as the kernel names it; empty when it is free.
std::string backing_file_of(const std::string& device) {
    const std::string name = device.substr(device.rfind('/') + 1);
    std::ifstream in("/sys/block/" + name + "/loop/backing_file");
    std::string backing;
    std::getline(in, backing);
    return backing;
}

// Waits until holders() names nothing; else, after the limit, what still holds the file and since
// when ("after losetup -d").
std::string wait_until_let_go(const std::string& file, const std::function<std::string()>& holders,
                              const char* since = "after it was let go") {
    const auto limit = std::chrono::steady_clock::now() + release_limit;
    for (;;) {
        const std::string held = holders();
        if (held.empty()) return {};
        if (std::chrono::steady_clock::now() > limit)
            return held + " still held " + file + " " + std::to_string(release_limit.count()) + " s " + since;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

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

std::string wait_for_loop_release(const std::string& file) {
    return wait_until_let_go(file, [&] { return holders_of(file); });
}

std::string wait_for_file_release(const std::string& file) {
    const std::string loops = wait_for_loop_release(file);
    if (!loops.empty()) return loops;
    return wait_until_let_go(file, [&] { return processes_holding(file); });
}

std::string detach_loop_device(const std::string& device) {
    const std::string backing = backing_file_of(device);
    run_command("losetup -d " + shell_quote(device) + " 2>/dev/null");
    // The device itself, not every holder of the file: a test may keep a second one over it.
    if (backing.empty()) return {};
    return wait_until_let_go(
        backing, [&] { return backing_file_of(device) == backing ? device : std::string(); },
        "after losetup -d");
}

std::string loop_device::unavailable() {
    if (!running_as_root()) return "needs root for loop devices";
    if (!have_tool("losetup")) return "needs losetup on the PATH";
    struct stat st;
    if (::stat("/dev/loop-control", &st) != 0) return "no /dev/loop-control on this machine";
    return {};
}

loop_device::loop_device(const std::string& image, unsigned sector_size, bool partitions, bool read_only) {
    reason_ = unavailable();
    if (!reason_.empty()) return;
    std::string command = "losetup -f --show";
    if (partitions) command += " -P";
    if (read_only) command += " -r";
    if (sector_size != 512) command += " --sector-size " + std::to_string(sector_size);
    command += " " + shell_quote(image) + " 2>&1";
    int status = 0;
    std::string out = command_output(command, &status);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    if (status != 0 || out.rfind("/dev/loop", 0) != 0) {
        reason_ = "losetup could not attach a loop device: " + out;
        return;
    }
    path_ = out;
}

loop_device::~loop_device() {
    if (path_.empty()) return;
    const std::string failure = detach_loop_device(path_);
    if (!failure.empty()) ADD_FAILURE() << failure;
}
