#include "fsengine/fat/fat16_processor.h"

#include <algorithm>
#include <cstring>

#include "files/byte_order.h"
#include "fsengine/fat/fat_messages.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/kinds.h"

namespace resizer {

namespace {

FSProcessor* MakeFAT16Processor() {
    return new FAT16Processor();
}

// Boot-sector fields of FAT12/16 beyond the common ones.
constexpr size_t BPB_ROOT_ENTRIES = 17;
constexpr size_t BPB_SECTORS_PER_FAT16 = 22;
constexpr size_t BPB_EXTENDED = 38; // signature, serial at +1, label at +5
constexpr size_t BOOT_CODE = 62;
constexpr uint32_t MAX_ROOT_SECTORS = 4095;

} // namespace

void RegisterFAT16Processor() {
    processor_factories[FS_KIND_FAT16] = MakeFAT16Processor;
}

FAT16Processor::FAT16Processor() {
    root_cluster = FAT_BAD;
    extended_bpb = BPB_EXTENDED;
}

void FAT16Processor::Open() {
    if (sector_size != 512) throw InvalidFileSystem();
    const std::vector<uint8_t> boot = ReadBootSector();
    const uint8_t* s = boot.data();
    OpenCommon(s);
    const uint32_t root_entries = get_le16(s + BPB_ROOT_ENTRIES);
    if (root_entries == 0 || root_entries % 16) throw InvalidFileSystem();
    root_sectors = root_entries / 16;
    sectors_per_fat = get_le16(s + BPB_SECTORS_PER_FAT16);
    if (sectors_per_fat == 0) throw InvalidFileSystem(); // FAT32 keeps 0 here
    CheckClusterSize();
    first_data_sector = FirstDataSector();
    // From 65525 clusters on a volume is FAT32, whatever its boot sector looks like.
    CountDataArea(FAT16_CLUSTER_LIMIT - 1);
    CheckFitsPartition();
    // A volume of the largest cluster count a new one gets, whose area holds at least one more of
    // its clusters beyond it, was capped by its cluster size as a new one would be: the rest of the
    // area lies outside it, and the analysis says so as the format that made it did.
    outside_sectors = block_count >= MAX_NEW_CLUSTERS && uint64_t(size) >= uint64_t(fs_size) + block_size
                          ? size - fs_size
                          : 0;
    data_phase = (first_data_sector + start) % block_size;
    std::memcpy(volume_id, s + BPB_EXTENDED + 1, 4);
    extended_bpb = BPB_EXTENDED;
    has_label_field = s[BPB_EXTENDED] == 0x29;
    boot_loader = FindLoader(s + BOOT_CODE, 448);
}

void FAT16Processor::GetInfo(partition_info& info) const {
    FATProcessor::GetInfo(info);
    info.root_sectors = root_sectors;
    if (IsFat12()) info.fs_flags |= 1;
}

void FAT16Processor::SetInfo(const partition_info& info) {
    FATProcessor::SetInfo(info);
    root_sectors = info.root_sectors;
    const uint64_t data = uint64_t(reserved_sectors) + uint64_t(fat_count) * sectors_per_fat + root_sectors;
    if (root_sectors > MAX_ROOT_SECTORS || root_sectors < RootSectorsFor(1) ||
        sectors_per_fat < FatSectorsFor(block_count) || data + uint64_t(block_count) * block_size != fs_size)
        throw Error(FAT16_MSG_INVALID_INFO);
    first_data_sector = uint32_t(data);
}

uint32_t FAT16Processor::MinimumClusters() const {
    // The root directory does not live in clusters.
    const uint32_t all = FATProcessor::MinimumClusters();
    const uint32_t root = RootSectorsFor(block_size);
    return all > root ? all - root : 0;
}

uint32_t FAT16Processor::FirstDataSector() const {
    return FATProcessor::FirstDataSector() + root_sectors;
}

uint32_t FAT16Processor::FatSectorsFor(uint32_t clusters) const {
    if (clusters < FAT12_CLUSTER_LIMIT) return (3 * clusters + 1029) / 1024;
    return uint32_t((4 * uint64_t(clusters) + 1031) / 1024);
}

uint32_t FAT16Processor::RawEntry(const uint8_t* piece, uint32_t i) const {
    // Widened so that the common code sees the FAT32 forms of bad and end of chain.
    if (IsFat12()) {
        const uint32_t word = get_le16(piece + uint64_t(i) * 3 / 2);
        const uint32_t value = (i & 1) ? word >> 4 : word & 0xFFF;
        return value >= 0xFF7 ? value | 0x0FFFF000 : value;
    }
    const uint32_t value = get_le16(piece + uint64_t(i) * 2);
    return value >= 0xFFF7 ? value + 0x0FFF0000 : value;
}

void FAT16Processor::QueueRootDirectory() {
    root_image.assign(uint64_t(root_sectors) * 512, 0);
    ReadSectors(first_data_sector - root_sectors, root_sectors, root_image.data());
    ParseDirectory(root_image.data(), root_sectors * 16, FAT_BAD, FAT_END);
}

int32_t FAT16Processor::EntryCluster(const uint8_t* entry) const {
    const uint32_t value = get_le16(entry + 26);
    if (value == 0) return (entry[11] & ATTR_DIRECTORY) ? FAT_BAD : FAT_END;
    if (value == 1 || value >= uint64_t(block_count) + 2) return FAT_OTHER;
    return int32_t(value - 2);
}

void FAT16Processor::WriteLabel() {
    if (RootSectorsFor(1) > root_sectors) throw ResizeRequired();
    if (!PlaceLabelEntry(root_image.data(), root_sectors * 16)) throw ResizeRequired();
    std::vector<uint8_t> boot = ReadBootSector();
    total_to_write = root_sectors + (has_label_field ? 1 : 0);
    const uint64_t before = written;
    WriteSectors(first_data_sector - root_sectors, root_sectors, root_image.data());
    if (has_label_field) {
        PutBootLabel(boot.data());
        WriteSectors(0, 1, boot.data());
    }
    if (written - before != total_to_write) throw Error(FAT_MSG_COUNT_DIFFERS);
}

void FAT16Processor::ApplyRootEntries(const fs_parameters& params) {
    if (params.root_entries16 > MAX_ROOT_SECTORS) throw Error(FS_MSG_FORMAT_IMPOSSIBLE);
    const uint32_t needed = RootSectorsFor(1);
    if (needed > MAX_ROOT_SECTORS) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
    root_sectors = params.root_entries16;
    if (root_sectors == 0) {
        root_sectors = std::max<uint32_t>(needed, 32); // 512 entries
    } else if (root_sectors < needed) {
        if (params.keep_start) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
        root_sectors = needed;
    }
}

uint32_t FAT16Processor::CountClusters(const fs_parameters& params, bool with_minimum, bool& capped) {
    const uint64_t system = uint64_t(reserved_sectors) + root_sectors;
    const uint64_t data = fs_size > system ? fs_size - system : 0;
    const uint64_t lower = with_minimum ? std::max<uint32_t>(1, MinimumClusters()) : 1;
    return FitClusters(data, lower, MAX_NEW_CLUSTERS, params, capped);
}

void FAT16Processor::StartFat(uint8_t* sector) const {
    if (IsFat12()) {
        // Entries 0 and 1: 0xFF8 (the media byte) and 0xFFF.
        sector[0] = 0xF8;
        sector[1] = 0xFF;
        sector[2] = 0xFF;
    } else {
        put_le16(sector, 0xFFF8);
        put_le16(sector + 2, 0xFFFF);
    }
}

void FAT16Processor::WriteBootArea() {
    uint8_t* s = boot_area.data();
    PutCommonBpb(s);
    put_le16(s + BPB_ROOT_ENTRIES, uint16_t(root_sectors * 16));
    // One of the two totals, as FAT defines: the 16-bit one when the count fits it.
    put_le16(s + 19, fs_size <= 0xFFFF ? uint16_t(fs_size) : 0);
    put_le32(s + 32, fs_size <= 0xFFFF ? 0 : fs_size);
    put_le16(s + BPB_SECTORS_PER_FAT16, uint16_t(sectors_per_fat));
    s[36] = 0x80; // drive number
    s[BPB_EXTENDED] = 0x29;
    std::memcpy(s + BPB_EXTENDED + 1, volume_id, 4);
    PutBootLabel(s);
    std::memcpy(s + 54, IsFat12() ? "FAT12   " : "FAT16   ", 8);
    WriteReservedTail();
    if (carried) {
        // The relocation left the converted root directory here.
        WriteFats();
        root_image.resize(uint64_t(root_sectors) * 512, 0);
    } else {
        WriteNewFats();
        root_image.assign(uint64_t(root_sectors) * 512, 0);
        PlaceLabelEntry(root_image.data(), root_sectors * 16);
    }
    WriteSectors(first_data_sector - root_sectors, root_sectors, root_image.data());
    WriteBootSectorLast();
}

void FAT16Processor::PutEntry(uint8_t* piece, uint32_t i, uint32_t value) const {
    if (IsFat12()) {
        const uint32_t v = value >= 0x0FFFFFF7 ? value & 0xFFF : value;
        uint8_t* at = piece + uint64_t(i) * 3 / 2;
        const uint32_t word = get_le16(at);
        put_le16(at, uint16_t((i & 1) ? (word & 0x000F) | (v << 4) : (word & 0xF000) | v));
        return;
    }
    put_le16(piece + uint64_t(i) * 2, uint16_t(value >= 0x0FFFFFF7 ? value & 0xFFFF : value));
}

void FAT16Processor::GrowSystemArea(uint32_t sectors) {
    // The root directory takes the shift while its size allows; the reserved area otherwise.
    if (root_sectors + sectors <= MAX_ROOT_SECTORS)
        root_sectors += sectors;
    else
        reserved_sectors += sectors;
}

} // namespace resizer
