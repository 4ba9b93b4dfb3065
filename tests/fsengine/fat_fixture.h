// FAT images for the tests: made by mkfs.fat and filled through mtools (tools nobody here wrote),
// and a reader of where their structures lie, so a test can damage one exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where the structures of a FAT image lie, read from its boot sector.
struct fat_layout {
    uint32_t bits = 0; // 12, 16 or 32, by the cluster count as every FAT implementation decides
    uint32_t cluster_sectors = 0, reserved = 0, fats = 0, sectors_per_fat = 0, root_entries = 0;
    uint32_t total_sectors = 0, first_data = 0, clusters = 0, root_cluster = 0;

    static fat_layout read(const uint8_t* image);
    uint64_t fat_offset(uint32_t copy) const { return (uint64_t(reserved) + uint64_t(copy) * sectors_per_fat) * 512; }
    // Entry of on-disk cluster number n (2 and up) in FAT copy `copy`, as stored (FAT32: 28 bits).
    uint32_t entry(const uint8_t* image, uint32_t copy, uint32_t n) const;
    void set_entry(uint8_t* image, uint32_t copy, uint32_t n, uint32_t value) const;
    void set_entry_all(uint8_t* image, uint32_t n, uint32_t value) const;
    uint64_t cluster_offset(uint32_t n) const {
        return (uint64_t(first_data) + uint64_t(n - 2) * cluster_sectors) * 512;
    }
    // The root directory's first byte (FAT32: of its first cluster) and how many entries it holds.
    uint64_t root_offset() const;
    uint32_t root_capacity() const;
    uint32_t end_of_chain() const { return bits == 12 ? 0xFFF : bits == 16 ? 0xFFFF : 0x0FFFFFFF; }
    uint32_t bad_cluster() const { return bits == 12 ? 0xFF7 : bits == 16 ? 0xFFF7 : 0x0FFFFFF7; }
};

// The directory entry with the given 11-byte short name in the directory that begins at byte offset
// and holds `entries` entries, or null.
uint8_t* find_entry(std::vector<uint8_t>& image, uint64_t offset, uint32_t entries, const char* name11);
// On-disk first cluster of an entry.
uint32_t entry_first_cluster(const uint8_t* entry);
void set_entry_first_cluster(uint8_t* entry, uint32_t n);

// Runs mkfs.fat OPTIONS on a new image file of kib KiB; true when it succeeded.
bool make_fat_image(const std::string& path, const std::string& options, uint64_t kib);
// Runs an mtools command on the file system at byte offset of image (MTOOLS_SKIP_CHECK set).
int mtools(const std::string& command, const std::string& image, uint64_t offset, const std::string& arguments);
// "-i IMAGE@@OFFSET", quoted.
std::string mtools_image(const std::string& image, uint64_t offset);
