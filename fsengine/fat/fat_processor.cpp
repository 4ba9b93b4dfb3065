#include "fsengine/fat/fat_processor.h"

#include <algorithm>
#include <cstring>

#include "files/byte_order.h"
#include "fsengine/fat/fat_messages.h"
#include "fsengine/fsnone/no_fs_processor.h"

namespace resizer {

FATProcessor::FATProcessor() {
    std::memset(label, ' ', LABEL_BYTES);
    std::memset(volume_id + 4, 0, sizeof volume_id - 4); // a FAT serial has 4 bytes
}

FATProcessor::~FATProcessor() = default;

// --- opening ---

void FATProcessor::OpenCommon(const uint8_t* sector) {
    if (!IsBootSector(sector)) throw InvalidFileSystem();
    // Every sector count below is in 512-byte sectors; a volume made for other sectors is not read
    // as if it were one.
    if (get_le16(sector + 11) != 512) throw InvalidFileSystem();
    // Whether the cluster size is possible is asked once the boot sector is known to be this
    // kind's (CheckClusterSize).
    block_size = sector[13];
    reserved_sectors = get_le16(sector + 14);
    if (reserved_sectors == 0) throw InvalidFileSystem();
    fat_count = sector[16];
    if (fat_count == 0 || fat_count > 127) throw InvalidFileSystem();
    uint32_t total = get_le16(sector + 19);
    if (total == 0) total = get_le32(sector + 32);
    if (total == 0) throw InvalidFileSystem();
    fs_size = total;
}

void FATProcessor::CheckClusterSize() const {
    // A boot sector of this kind whose cluster size is no power of two up to 128 describes a damaged
    // volume, not raw sectors: it is refused as such, with the kind kept, and no other file system
    // is looked for.
    if (block_size == 0 || block_size > 128 || (block_size & (block_size - 1)))
        throw ErrorInSuperblock(FS_MSG_INVALID_FORMAT);
}

void FATProcessor::CountDataArea(uint32_t max_clusters) {
    if (first_data_sector >= fs_size) throw InvalidFileSystem();
    const uint64_t clusters = (uint64_t(fs_size) - first_data_sector) / block_size;
    if (clusters < 1 || clusters > max_clusters) throw InvalidFileSystem();
    block_count = uint32_t(clusters);
    fs_size = uint32_t(first_data_sector + clusters * block_size);
    // The FAT must have an entry for every cluster.
    if (FatSectorsFor(block_count) > sectors_per_fat) throw InvalidFileSystem();
}

void FATProcessor::CheckFitsPartition() const {
    if (fs_size > size) throw ErrorInSuperblock(FS_MSG_INVALID_PARTITION_SIZE);
}

std::vector<uint8_t> FATProcessor::ReadBootSector() {
    std::vector<uint8_t> sector(512);
    ReadSectors(0, 1, sector.data());
    return sector;
}

uint8_t FATProcessor::FindLoader(const uint8_t* boot_code, uint32_t bytes) {
    auto contains = [&](const char* text) {
        const size_t n = std::strlen(text);
        return std::search(boot_code, boot_code + bytes, text, text + n) != boot_code + bytes;
    };
    if (contains("IO      SYSMSDOS   SYS")) return 1;
    if (contains("NTLDR      ")) return 2;
    if (contains("PTSDOS  SYS")) return 3;
    return 0;
}

// --- what the kinds share ---

uint32_t FATProcessor::MinimumClusters() const {
    return clusters_for_size[ClusterSizeShift()];
}

uint32_t FATProcessor::FirstDataSector() const {
    const uint64_t sector = uint64_t(reserved_sectors) + uint64_t(fat_count) * sectors_per_fat;
    return uint32_t(std::min<uint64_t>(sector, UINT32_MAX));
}

uint32_t FATProcessor::ClusterSizeShift() const {
    for (uint32_t shift = 0; shift < 8; ++shift)
        if (block_size == (1u << shift)) return shift;
    throw Error(FAT_MSG_INVALID_CLUSTER_SIZE);
}

uint32_t FATProcessor::RootSectorsFor(uint32_t n) const {
    const uint64_t per = uint64_t(16) * n;
    return uint32_t((uint64_t(root_entries_used) + per - 1) / per);
}

// --- records ---

void FATProcessor::GetInfo(partition_info& info) const {
    FSProcessor::GetInfo(info);
    info.reserved_sectors = reserved_sectors;
    info.sectors_per_fat = sectors_per_fat;
    info.fat_count = fat_count;
    info.root_entries_used = root_entries_used;
    std::copy(std::begin(clusters_for_size), std::end(clusters_for_size), info.usage_words);
    info.usage_byte_a = active_fat;
    const uint32_t phase = block_size ? first_data_sector % block_size : 0;
    info.usage_byte_b = uint8_t(phase ? block_size - phase : 0);
    info.outside_sectors = outside_sectors;
}

void FATProcessor::SetInfo(const partition_info& info) {
    FSProcessor::SetInfo(info);
    if (sector_size != 512) throw Error(FAT_MSG_INVALID_SECTOR_SIZE);
    reserved_sectors = info.reserved_sectors;
    sectors_per_fat = info.sectors_per_fat;
    fat_count = info.fat_count;
    root_entries_used = info.root_entries_used;
    std::copy(std::begin(info.usage_words), std::end(info.usage_words), clusters_for_size);
    active_fat = info.usage_byte_a;
    ClusterSizeShift();
    if (reserved_sectors == 0 || fat_count < 1 || fat_count > 127 || active_fat >= fat_count)
        throw Error(FAT_MSG_INVALID_INFO);
}

} // namespace resizer
