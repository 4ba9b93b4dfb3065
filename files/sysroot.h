// The root under which the machine's device tree and kernel files are looked up.
//
// Normally "/" itself. WIPER_SYSROOT names a directory put in front of every such path ("/devfs",
// "/dev/discs", "/proc/ide", "/proc/partitions", "/sys/class/block", "/proc/cmdline", "/dev/mem",
// the framebuffer nodes ("/dev/fb0", "/dev/fb/0", "/devfs/fb/0"),
// "/bin/pump", "/bin/qsamba", and the drive mounter's "/mnt"), so tests can lay out a small machine
// of their own, whose disc entries link to image files and loop devices that the test made; nothing
// else on the machine is then scanned, and nothing is made or mounted in the machine's "/mnt".
// "/proc/self/exe" and the random device are never redirected.
//
// The program reads the disks it wipes and runs the helpers it finds there, as root: the tree is
// taken only when the folder named passes the rule of files/trusted_path.h (it and every folder on
// the way root's or the user's, written by nobody else unless sticky; links only root's or the
// user's), and every disk in it is opened through the same walk (disks/disk_u.h). A refused tree
// leads nowhere: nothing of it is read, made or run.
#pragma once

#include <string>

// The path as this process must open it: WIPER_SYSROOT + path, or path unchanged.
std::string sysroot_path(const std::string& path);

// Why the tree WIPER_SYSROOT names is refused, in one line that names the part and why
// ("WIPER_SYSROOT /tmp/t is refused: the folder /tmp/t belongs to another user (uid 1001)");
// empty when it is taken or the variable is not set.
std::string sysroot_refusal();
