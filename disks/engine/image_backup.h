// Writing disks and partitions to a backup image: the engine hands each selected disk and partition
// to an image writer that the caller of DA_BACKUP_RUN supplies (the argument is its address; the engine
// deletes it when the run ends). This system has no writer of its own.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "disks/boot_marker.h"
#include "fsengine/generic/partition_info.h"

class stddisk;

// What the writer is told of a disk; encode() gives its 108-byte record (fields at their natural alignment).
struct image_disk_description {
    uint32_t number = 0;      // place in its computer, from 1
    uint32_t last_sector = 0; // refused (the run fails) when the disk's last sector does not fit
    uint32_t sectors_per_track = 0;
    uint32_t heads = 0;
    uint32_t cylinders = 0;
    uint32_t sector_size = 0;
    uint8_t has_bios_number = 0;
    uint8_t bios_number = 0;
    uint32_t bus_kind = 0, host = 0, bus = 0, target = 0;
    char model[64] = {};
    static constexpr size_t SIZE = 108;
    std::array<uint8_t, SIZE> encode() const;
};

// What the writer is told of a partition; encode() gives its 32-byte record (fields at their natural alignment).
struct image_partition_description {
    uint8_t full_copy = 0; // every sector, not only the used ones
    uint8_t primary = 0;
    uint8_t active = 0;
    uint32_t entry_state = 0;
    uint8_t type = 0;
    std::array<uint8_t, 8> letters{};
    std::array<uint32_t, 3> numbers{};
    static constexpr size_t SIZE = 32;
    std::array<uint8_t, SIZE> encode() const;
};

class image_writer {
public:
    virtual ~image_writer() = default;
    // The backup text (DA_BACKUP_TEXT), when one is set.
    virtual void setDescription(uint64_t text) = 0;
    // The disk's areas outside its partitions (word 2 or more) or its table sectors (word 1), or none
    // (word 0), as (first sector, count). Null on success.
    virtual resizer::coded_message writeDisk(const image_disk_description& description, stddisk* disk,
                                             const std::vector<std::pair<uint64_t, uint64_t>>& areas,
                                             size_t area_count, const resizer::cancel_byte* cancel,
                                             resizer::progress_fn progress, uint32_t word) = 0;
    // A partition with an analysed file system, with the boot marker that names it (zeros when none).
    virtual resizer::coded_message writePartition(const image_partition_description& description,
                                                  const resizer::partition_info& file_system,
                                                  const boot_marker& marker, const resizer::cancel_byte* cancel,
                                                  resizer::progress_fn progress) = 0;
    virtual resizer::coded_message finish() = 0;
};
