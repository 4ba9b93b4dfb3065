// The partitions the running kernel lists for a disk that is a block device: each partition's
// folder under /sys/block/DISK (read through WIPER_SYSROOT), its "start" and "size" in 512-byte
// units. Where the kernel reads the disk's tables, this is every table kind it reads, nested ones
// included, whatever the other readers make of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct kernel_listed_partition {
    uint64_t first = 0, count = 0; // in the disk's sectors: every sector the partition touches
    uint32_t number = 0;           // its "partition" file's number
    bool operator==(const kernel_listed_partition&) const = default;
};

// The partitions of the disk whose /sys/block folder's "dev" reads `device_number` ("MAJOR:MINOR"),
// on a disk of `sectors` sectors of `sector_size` bytes. The files are untrusted: a value that is
// not a plain decimal number, a size of 0 and a start at or past the disk's end are refused, and a
// partition running past the end is cut there. None where the disk is not listed.
std::vector<kernel_listed_partition> readKernelList(const std::string& device_number, uint64_t sectors,
                                                    uint32_t sector_size);
// The "MAJOR:MINOR" of the block device open as `fd`; empty for anything else (an image file).
std::string blockDeviceNumber(int fd);
