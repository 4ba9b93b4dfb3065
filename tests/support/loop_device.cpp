
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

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

} // namespace

std::string wait_for_loop_release(const std::string& file) {
    const auto limit = std::chrono::steady_clock::now() + release_limit;
    for (;;) {
        const std::string holders = holders_of(file);
        if (holders.empty()) return {};
        if (std::chrono::steady_clock::now() > limit)
            return holders + " still held " + file + " " + std::to_string(release_limit.count()) +
                   " s after it was let go";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string detach_loop_device(const std::string& device) {
    const std::string backing = backing_file_of(device);
    run_command("losetup -d " + shell_quote(device) + " 2>/dev/null");
    // The device itself, not every holder of the file: a test may keep a second one over it.
    const auto limit = std::chrono::steady_clock::now() + release_limit;
    while (!backing.empty() && backing_file_of(device) == backing) {
        if (std::chrono::steady_clock::now() > limit)
            return device + " still held " + backing + " " + std::to_string(release_limit.count()) +
                   " s after losetup -d";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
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
