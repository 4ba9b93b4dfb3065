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

#include <cstdint>
#include <string>
#include <vector>

// The path as this process must open it: WIPER_SYSROOT + path, or path unchanged.
std::string sysroot_path(const std::string& path);

// Why the tree WIPER_SYSROOT names is refused, in one line that names the part and why
// ("WIPER_SYSROOT /tmp/t is refused: the folder /tmp/t belongs to another user (uid 1001)");
// empty when it is taken or the variable is not set.
std::string sysroot_refusal();

// Every file and folder the program reads from the tree (kernel files, the boot command line, the
// IDE media files, the folders listed, the nodes asked) is reached by the walk of
// files/trusted_path.h from the root, never by a plain open: a link or folder of another user's on
// the way is not followed, and what is found at the end is opened without waiting. Paths are as
// sysroot_path gives them.

// Far above any kernel file the program reads (the mount table of a busy machine included).
constexpr uint64_t TREE_FILE_LIMIT = 16ull << 20;

// The whole of a file of the tree, taken only as an input that steers the program is
// (files/regular_input.h: a regular file of root's or the user's that nobody else may write, within
// TREE_FILE_LIMIT; a FIFO is never waited on); empty when it is not there. One that is there and
// refused is said once on the error stream ("wiper: PATH is not read: PATH is a FIFO, not a
// regular file") and read as empty.
std::string read_tree_file(const std::string& path);

// The names in a folder of the tree, sorted, "." and ".." left out; none when it is not there or
// the walk refuses it.
std::vector<std::string> tree_folder_names(const std::string& path);

// Opens a node of the tree (a device node, or the image file a test's tree holds in its place)
// reached by the walk, with flags as for open(2) and without waiting: a FIFO there is closed
// again. The descriptor, or -1 with errno set.
int open_tree_node(const std::string& path, int flags);
