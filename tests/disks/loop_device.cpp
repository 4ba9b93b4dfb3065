/*
 * Attaches an image through losetup and keeps either the device's path or the reason there is
 * none. An empty path tells the destructor that there is nothing to detach.
 */
#include "tests/disks/loop_device.h"

#include <sys/stat.h>

#include "tests/support/test_support.h"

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
    // Error text is mixed into the output, so success also requires that it begins with a device
    // path; otherwise the text becomes the reason.
    if (status != 0 || out.rfind("/dev/loop", 0) != 0) {
        reason_ = "losetup could not attach a loop device: " + out;
        return;
    }
    path_ = out;
}

loop_device::~loop_device() {
    if (!path_.empty()) run_command("losetup -d " + shell_quote(path_) + " 2>/dev/null");
}
