// Who else in the running system uses a disk: a file system mounted from it or from one of its
// partitions, swap on it, a holder the kernel lists (device-mapper, md, ...), a loop device whose
// backing file is the disk or lies on it, a btrfs of several devices mounted from another one of them
// (its mount names only that one), or, for a disk that is itself a loop device, another loop device
// over the same file that is in use (the same bytes reached twice). A disk in use is never written:
// the kernel would write its own view back over what a wipe put there. Such a use does not always
// hold the device exclusively (a loop device over the disk with an offset does not), so it is looked
// up, not only tried.
//
// Everything is read under WIPER_SYSROOT: "/sys/block", "/sys/fs/btrfs", "/proc/self/mountinfo",
// "/proc/swaps", and the loop devices' nodes "/dev/loopN" that their driver is asked through about
// the backing file.
#pragma once

#include <string>
#include <sys/stat.h>
#include <vector>

// The uses of the disk that `device` (stat of the disk: a block device or an image file) describes,
// one phrase each in the catalogue's words ("sdb1 is mounted at /mnt", "loop0 uses the disk"); empty
// when none.
std::vector<std::string> deviceUsers(const struct stat& device);
// Why what uses a disk cannot be told now, in words for the user ("whether the disk is in use cannot
// be told: the list of mounted file systems /proc/self/mountinfo cannot be read (...)"): the kernel's
// list of mounts or of swap areas is there but cannot be read, or the machine has none. No disk may
// be written then, as if it were in use. Empty when both lists were read.
std::string deviceUsesUnknownText();
// The phrases joined for a message: "sdb1 is mounted at /mnt; loop0 uses sdb"; empty when none.
std::string deviceUsersText(const struct stat& device);
