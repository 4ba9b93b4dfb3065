// Loop devices over one partition's area of a disk that is an image file or a loop device itself.
//
// Such a disk's partitions have no devices of their own where the kernel lists none (an image file
// never has any; a loop device attached without a partition scan neither), so the mounter reaches a
// partition there through a loop device that covers exactly its bytes. The loop device releases
// itself once nothing holds it any more (the kernel's auto-clear): the descriptor the mounter keeps
// while the drive is mounted, and the mount itself. A failed mount, an unmount and the program's end,
// even an abnormal one, therefore leave no loop device behind.
//
// The loop devices are the machine's own ("/dev/loop-control", "/dev/loopN", "/sys/block"), also
// when WIPER_SYSROOT is set: they are made there, so they are looked at there.
#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>

// Whether a disk (stat of its device or image file) is one whose partitions the mounter reaches
// through loop devices: an image file, or a loop device.
bool area_loop_disk(const struct stat& disk);

// Whether a loop device of the machine already reaches some byte of [offset, offset + size) of the
// disk: that area is in use, and a second way to it would let two views write the same bytes.
bool area_in_use(const struct stat& disk, uint64_t offset, uint64_t size);

struct area_loop {
    std::string device; // "/dev/loopN"
    int fd = -1;        // held open: the loop device lasts as long as this or a mount holds it
    bool read_only = false;
};

// Attaches a loop device over exactly size bytes at offset of the disk reached at disk_path (by the
// walk of files/trusted_path.h), read-write where the disk can be written, and checks that the
// kernel took that range. 0 and the loop device, or the errno of the failure (EBUSY: the area is in
// use; EINVAL: the area does not lie on the disk; ENODEV: the disk is neither an image file nor a
// loop device, or the system has no loop devices); nothing is left attached on failure.
int attach_area_loop(const std::string& disk_path, uint64_t offset, uint64_t size, area_loop& out);
