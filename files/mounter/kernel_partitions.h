// What the kernel says about its block devices: the names in "/proc/partitions", and for each
// whether it is a partition or a whole disk.
//
// The kernel decides that, not the name: today's names end in a digit for whole disks too
// (nvme0n1, loop0, mmcblk0), so a name is a partition only when the kernel says so in
// "/sys/class/block/NAME/partition". Device-tree names with a '/' (ide/host0/bus0/target0/lun0/part1)
// are told apart by their last component ("part..." against "disc"). A name the kernel gives no
// facts about is left out. Both files are read under WIPER_SYSROOT.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct kernel_block_device {
    std::string name;
    bool partition = false;
};

// The names of the text of "/proc/partitions": its first line skipped, each further line's name
// after its numbers, empty names left out; in file order.
std::vector<std::string> partition_list_names(const std::string& text);
// The devices of "/proc/partitions", each decided as above; empty when it cannot be read.
std::vector<kernel_block_device> read_kernel_block_devices();

// For a name without '/': the whole disk holding the partition, from where its sysfs entry lies.
std::string partition_parent(const std::string& name);
// The partition's first sector in 512-byte units, from sysfs.
std::optional<uint64_t> partition_start(const std::string& name);
