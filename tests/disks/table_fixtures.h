// Fixtures for the partition-table tests: image files laid out by sfdisk, opened as disks of a
// computer of their own, and what sfdisk itself says about them.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "disks/computer.h"
#include "disks/disk_u.h"
#include "disks/holder.h"
#include "tests/support/test_support.h"

// A partition as sfdisk -J reports it.
struct sfdisk_partition {
    uint64_t start = 0, size = 0;
    unsigned type = 0;
    bool bootable = false;
    unsigned number = 0; // from the node name
    bool operator==(const sfdisk_partition&) const = default;
};
std::ostream& operator<<(std::ostream& out, const sfdisk_partition& p);

// Makes a sparse image of `bytes` and runs sfdisk with the script on it; false when sfdisk failed.
bool make_sfdisk_image(const std::string& path, uint64_t bytes, const std::string& script);
// A 64 MiB image holding a btrfs volume (labelled) made on its start up to the script's first
// "start=" (512-byte sectors), then a partition table written by sfdisk's script without wiping
// anything: libblkid names the volume beside the table, and its own size ends it where the first
// partition starts. False when mkfs.btrfs or sfdisk failed.
bool make_btrfs_beside_table(const std::string& path, const std::string& label, const std::string& script);
std::vector<sfdisk_partition> sfdisk_partitions(const std::string& device);
// sfdisk --verify's exit status and output.
int sfdisk_verify(const std::string& device, std::string* output = nullptr);

// A computer holding one image-file (or device) disk; both go with the object.
struct opened_disk {
    explicit opened_disk(const std::string& path);
    ~opened_disk();
    std::unique_ptr<da_computer> computer;
    stddisk* disk = nullptr;
};

// The model's partitions and first-level extended tables as sfdisk would list them.
std::vector<sfdisk_partition> model_partitions(stddisk* disk);
// Free-space holders of the disk's holder list as (first, count).
std::vector<std::pair<uint64_t, uint64_t>> free_areas(stddisk* disk);
holder* holder_at(stddisk* disk, uint64_t first, bool table = false);
// A write walk as the engine makes it, then the layout rebuilt; false when a table write failed.
bool write_tables(stddisk* disk);
// Sectors (of `sector_size` bytes) in which two files differ.
std::set<uint64_t> changed_sectors(const std::string& a, const std::string& b, unsigned sector_size = 512);
