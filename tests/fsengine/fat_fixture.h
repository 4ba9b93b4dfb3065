// FAT images for the tests: made by mkfs.fat and filled through mtools (tools nobody here wrote),
// and a reader of where their structures lie, so a test can damage one exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fsengine/generic/coded_message.h"
#include "fsengine/generic/factory.h"
#include "tests/disks/memory_disk.h"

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



// One small volume per FAT width (12, 16, 32), made once per test program, with files of 3, 2, 0
// and 1 clusters (FILE1.TXT, FILE2.TXT, EMPTY.TXT, FILE3.TXT in DIR1), a long name in the root and an
// empty subdirectory DIR1/SUB, labelled CORRUPT. 1-sector clusters keep the arithmetic plain. Null
// when mkfs.fat or mtools is missing.
struct fat_test_volume {
    std::vector<uint8_t> bytes;
    fat_layout layout;
    // The volume on a disk, and how many of its first bytes hold everything a test changes: the
    // system area and the fixture's clusters.
    std::unique_ptr<memory_disk> disk;
    uint64_t window = 0;
    std::vector<uint8_t> head() const { return {bytes.begin(), bytes.begin() + int64_t(window)}; }
};
const fat_test_volume* fat_volume(int bits);

// A service's answer as its message text, "(success)" for none: failures print what went wrong.
inline std::string message_of(resizer::coded_message m) {
    return m ? resizer::MessageText(m) : "(success)";
}

// Registers every processor for the life of a test and puts the factory table back afterwards, so
// doubles other tests put in free entries neither leak in nor out.
class registered_processors {
public:
    registered_processors() : saved_(resizer::processor_factories) { resizer::RegisterFileSystems(); }
    ~registered_processors() { resizer::processor_factories = saved_; }
    registered_processors(const registered_processors&) = delete;
    registered_processors& operator=(const registered_processors&) = delete;

private:
    std::array<resizer::ProcessorFactory, 9> saved_;
};
