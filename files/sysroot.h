// The root under which the machine's device tree and kernel files are looked up.
//
// Normally "/" itself. WIPER_SYSROOT names a directory put in front of every such path ("/devfs",
// "/dev/discs", "/proc/ide", "/proc/partitions", "/sys/class/block", "/proc/cmdline", "/dev/mem",
// the framebuffer nodes ("/dev/fb0", "/dev/fb/0", "/devfs/fb/0"),
// "/bin/pump", "/bin/qsamba", and the drive mounter's "/mnt"), so tests can lay out a small machine
// of their own, whose disc entries link to image files and loop devices that the test made; nothing
// else on the machine is then scanned, and nothing is made or mounted in the machine's "/mnt".
// "/proc/self/exe" and the random device are never redirected.
#pragma once

#include <string>

// The path as this process must open it: WIPER_SYSROOT + path, or path unchanged.
std::string sysroot_path(const std::string& path);
