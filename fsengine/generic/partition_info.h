// The two plain records that cross between the disk-administration engine and the file-system
// engine: what a partition holds (`partition_info`) and what the user chose for a new or changed
// file system (`fs_parameters`). Copied whole, cleared whole, never owning what they point at.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "fsengine/generic/coded_message.h"

class stddisk;

namespace resizer {

// The caller's cancel byte; another thread may set it while an operation runs.
using cancel_byte = std::atomic<uint8_t>;
// Progress of a long step: (sectors done, sectors in all).
using progress_fn = void (*)(uint64_t done, uint64_t total);

// Indexes of partition_info::object_counts.
enum : int {
    COUNT_EXTRA_LINKS = 0, // ext2/ReiserFS: links - 1 summed over files; NTFS: extra file names
    COUNT_SYMLINKS = 1,
    COUNT_BLOCK_DEVICES = 2,
    COUNT_CHAR_DEVICES = 3,
    COUNT_SOCKETS = 4,
    COUNT_FIFOS = 5,
};

// fs_flags of an ext2 or ext3 record: the volume uses features that only ext4 knows. Its kind stays
// ext3 (with a journal) or ext2 (without), the kinds the engine would format it as; it is to be named
// ext4 wherever it is shown. The engine never writes such a volume.
constexpr uint32_t FS_FLAG_EXT4 = 0x100;

struct partition_info {
    stddisk* disk;
    uint32_t sector_size;
    // Where the partition lies, in sectors of its disk. Carried at full width so that no caller
    // truncates a sector number on the way in: the engine refuses values that do not fit the 32-bit
    // fields of its processors with "Invalid partition size".
    uint64_t start;
    uint64_t size;
    // Absolute sectors the processors carry along: word 0 a boot record that a raw move patches,
    // words 1-3 sectors an NTFS copy rewrites.
    uint32_t fs_id[4];
    cancel_byte* cancel_flag;
    int32_t kind;
    uint8_t probe;         // the kind is a guess: try every processor
    coded_message message; // failure of the last analysis, null when none
    uint32_t problems;
    uint32_t fs_size;
    uint32_t block_size;
    uint32_t block_count;
    uint32_t free_blocks;
    // Per-file-system fields.
    uint32_t reserved_sectors; // FAT: reserved sectors; NTFS: boot-area sectors
    uint32_t fs_flags;         // FAT12/16: 1 = FAT12; ext2: 2, 4, 8, 16 features, FS_FLAG_EXT4; ReiserFS: 32 = old format
    uint32_t sectors_per_fat;
    uint8_t fat_count;
    uint32_t root_sectors;      // FAT12/16: root-directory sectors (entries / 16)
    uint32_t root_entries_used; // FAT: root entries in use
    uint32_t record_size;       // NTFS: file record bytes; ext2: inode bytes
    uint32_t record_count;      // NTFS: MFT records; ext2: inodes
    uint32_t bytes_per_inode;   // ext2
    uint8_t label[64];
    uint8_t volume_id[16];
    uint8_t checked; // passed a full check, or produced by a destination processor
    uint64_t data_bytes;
    uint32_t bad_blocks;
    uint32_t free_records; // NTFS: MFT records not in use; ext2: free inodes
    uint32_t file_count;
    uint32_t directory_count;
    uint32_t object_counts[6];     // indexed by COUNT_...
    uint32_t journal_size;         // NTFS: log file clusters; ext3/ReiserFS: journal blocks
    uint32_t minimum_size_sectors; // ext2/ReiserFS/NTFS: smallest size the contents allow
    // FAT: clusters needed at 2^k sectors per cluster; NTFS: word 0 used clusters; ext2: words 0-1.
    uint32_t usage_words[8];
    uint8_t usage_byte_a; // FAT: active FAT; NTFS: backup boot sector mid-cluster; ext2: a file > 4 GiB
    uint8_t usage_byte_b; // FAT: sectors missing to align the data area
    // A file system just laid out whose cluster count was cut to the most its kind can count with the
    // cluster size: the sectors of its area it leaves outside it (FAT); 0 otherwise.
    uint32_t outside_sectors;
};

struct fs_parameters {
    int32_t kind;         // 0 lays out a raw copy
    uint8_t cluster_size; // sectors per cluster or block; 0 chooses
    uint16_t reserved_sectors;
    uint8_t fat_count;
    uint16_t root_entries16;
    uint8_t big_clusters;
    uint32_t inode_parameter;
    uint32_t feature_set;
    uint32_t feature_mask;
    uint8_t keep_start;
    uint8_t minimum_size;
    uint8_t new_serial;
    uint8_t label_given;
    uint8_t label[64];
    uint32_t hidden_base; // hidden sectors = destination start - hidden_base
    uint32_t keep_boot_sector;
    progress_fn progress;
};

static_assert(std::is_trivially_copyable_v<partition_info>);
static_assert(std::is_trivially_copyable_v<fs_parameters>);

inline void ClearPartitionInfo(partition_info& info) {
    info = partition_info{};
}
inline void ClearFsParameters(fs_parameters& params) {
    params = fs_parameters{};
}

} // namespace resizer
