/*
 * Reads, checks, lays out and writes FAT32 volumes on top of the common FAT steps. Open turns the
 * boot sector into layout fields, which the table and directory readers then rely on. For a new
 * volume, Layout must run before StartFat and WriteBootArea, since both use the root cluster
 * chosen there. Clusters count from 0 in memory and from 2 on disk, hence the conversions by 2.
 */
#include "fsengine/fat/fat32_processor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "files/byte_order.h"
#include "fsengine/fat/fat_messages.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/kinds.h"

namespace resizer {

namespace {

FSProcessor* MakeFAT32Processor() {
    return new FAT32Processor();
}

// Boot-sector fields of FAT32 beyond the common ones.
constexpr size_t BPB_SECTORS_PER_FAT16 = 22;
constexpr size_t BPB_SECTORS_PER_FAT32 = 36;
constexpr size_t BPB_EXTENDED_FLAGS = 40;
constexpr size_t BPB_VERSION = 42;
constexpr size_t BPB_ROOT_CLUSTER = 44;
constexpr size_t BPB_BACKUP_BOOT = 50;
constexpr size_t BPB_EXTENDED = 66; // signature, serial at +1, label at +5
constexpr size_t BOOT_CODE = 90;
constexpr uint16_t MIRRORING_OFF = 0x80;

} // namespace

void RegisterFAT32Processor() {
    processor_factories[FS_KIND_FAT32] = MakeFAT32Processor;
}

FAT32Processor::FAT32Processor() {
    extended_bpb = BPB_EXTENDED;
}

void FAT32Processor::Open() {
    if (sector_size != 512) throw InvalidFileSystem();
    const std::vector<uint8_t> boot = ReadBootSector();
    const uint8_t* s = boot.data();
    OpenCommon(s);
    // FAT12/16 keep their table size here, so a non-zero value means the volume is not FAT32.
    if (get_le16(s + BPB_SECTORS_PER_FAT16) != 0) throw InvalidFileSystem();
    sectors_per_fat = get_le32(s + BPB_SECTORS_PER_FAT32);
    if (sectors_per_fat == 0) throw InvalidFileSystem();
    CheckClusterSize();
    const uint64_t data = uint64_t(reserved_sectors) + uint64_t(fat_count) * sectors_per_fat;
    // The sum is 64-bit, so a huge table size cannot wrap past this test, and the narrowing below
    // loses nothing.
    if (data >= fs_size) throw InvalidFileSystem();
    first_data_sector = uint32_t(data);
    CountDataArea(MAX_CLUSTERS);
    const uint32_t root = get_le32(s + BPB_ROOT_CLUSTER);
    // Needs the count from CountDataArea. With 100 clusters, numbers 2 to 101 pass and become 0 to
    // 99.
    if (root < 2 || root - 2 >= block_count) throw InvalidFileSystem();
    root_cluster = int32_t(root - 2);
    // The active copy is named only when mirroring is off; otherwise every copy is current and the
    // first one is read.
    const uint16_t flags = get_le16(s + BPB_EXTENDED_FLAGS);
    if (flags & MIRRORING_OFF) {
        fats_mirrored = 0;
        active_fat = flags & 0x0F;
        // Four bits can name copies up to 15, so the number must be checked against the copies the
        // volume has.
        if (active_fat >= fat_count) throw InvalidFileSystem();
    }
    CheckFitsPartition();
    // Tested after the structural checks, so a volume that passes those gets the version message
    // instead of being rejected as no FAT32 at all.
    if (get_le16(s + BPB_VERSION) != 0) throw ErrorInSuperblock(FS_MSG_UNSUPPORTED_VERSION);
    data_phase = (first_data_sector + start) % block_size;
    std::memcpy(volume_id, s + BPB_EXTENDED + 1, 4);
    extended_bpb = BPB_EXTENDED;
    has_label_field = s[BPB_EXTENDED] == 0x29;
    // 420 bytes reach from offset 90 up to the boot signature at 510.
    boot_loader = FindLoader(s + BOOT_CODE, 420);
}

void FAT32Processor::SetInfo(const partition_info& info) {
    FATProcessor::SetInfo(info);
    const uint64_t data = uint64_t(reserved_sectors) + uint64_t(fat_count) * sectors_per_fat;
    // The tables may be larger than the clusters need but not smaller, and system area plus
    // clusters must fill the volume exactly.
    if (sectors_per_fat < FatSectorsFor(block_count) || data + uint64_t(block_count) * block_size != fs_size)
        throw Error(FAT32_MSG_INVALID_INFO);
    first_data_sector = uint32_t(data);
}

uint32_t FAT32Processor::FatSectorsFor(uint32_t clusters) const {
    // A sector holds 128 entries; 129 is the two reserved entries plus 127 to round up. 126
    // clusters take one sector, 127 take two.
    return uint32_t((uint64_t(clusters) + 129) / 128);
}

uint32_t FAT32Processor::RawEntry(const uint8_t* piece, uint32_t i) const {
    // The top four bits are reserved and not part of the cluster number.
    return get_le32(piece + uint64_t(i) * 4) & 0x0FFFFFFF;
}

void FAT32Processor::QueueRootDirectory() {
    QueueDirectory(root_cluster, FAT_END);
}

int32_t FAT32Processor::EntryCluster(const uint8_t* entry) const {
    const uint32_t value = (uint32_t(get_le16(entry + 20)) << 16) | get_le16(entry + 26);
    // Zero in a directory entry means the root, as in the ".." of its direct subdirectories; in a
    // file entry it means no contents. ConvertDirectory recognises the root by this result.
    if (value == 0) return (entry[11] & ATTR_DIRECTORY) ? root_cluster : FAT_END;
    if (value == 1 || value >= uint64_t(block_count) + 2) return FAT_OTHER;
    return int32_t(value - 2);
}

// Whatever can demand a resize is tested on the image in memory, before the first write.
void FAT32Processor::WriteLabel() {
    const std::vector<uint32_t> chain = ChainOf(root_cluster);
    if (chain.size() < RootSectorsFor(block_size)) throw ResizeRequired();
    std::vector<uint8_t> image = ReadClusters(chain);
    if (!PlaceLabelEntry(image.data(), uint32_t(image.size() / DIR_ENTRY_BYTES))) throw ResizeRequired();
    std::vector<uint8_t> boot = ReadBootSector();
    total_to_write = uint64_t(chain.size()) * block_size;
    // Counts the boot sector and, if UpdateBackupBootSector will write one, its backup: one
    // 8-sector cluster plus both makes 10. The check at the end depends on this agreement.
    if (has_label_field) total_to_write += BackupSectorOf(boot.data()) ? 2 : 1;
    const uint64_t before = written;
    WriteClusters(chain, image.data());
    if (has_label_field) {
        PutBootLabel(boot.data());
        WriteSectors(0, 1, boot.data());
        // The backup would otherwise keep the old label, and tools comparing the two complain.
        UpdateBackupBootSector(boot.data());
    }
    if (written - before != total_to_write) throw Error(FAT_MSG_COUNT_DIFFERS);
}

uint32_t FAT32Processor::BackupSectorOf(const uint8_t* sector) const {
    const uint32_t backup = get_le16(sector + BPB_BACKUP_BOOT);
    // Sector 0 is the boot sector itself, and a number outside the reserved area would overwrite a
    // table or data.
    return backup > 0 && backup < reserved_sectors ? backup : 0;
}

void FAT32Processor::UpdateBackupBootSector(const uint8_t* sector) {
    if (const uint32_t backup = BackupSectorOf(sector)) WriteSectors(backup, 1, sector);
}

void FAT32Processor::Layout(const fs_parameters& params, FSProcessor* source) {
    // Comes first because the adjustments below build on its cluster count and write total.
    FATProcessor::Layout(params, source);
    if (source) {
        // The relocation places the root directory among the contents.
        root_cluster = FAT_OTHER;
        return;
    }
    // Cluster 0 is number 2 on disk. It is taken from the free count, and its sectors join the
    // total because WriteBootArea writes them.
    root_cluster = 0;
    free_blocks = block_count - 1;
    total_to_write += block_size;
}

void FAT32Processor::PutEntry(uint8_t* piece, uint32_t i, uint32_t value) const {
    // Values already have their FAT32 form, so none is narrowed as for FAT12/16.
    put_le32(piece + uint64_t(i) * 4, value);
}

bool FAT32Processor::PreferClusterSize() const {
    // True below 4 KiB clusters, and up to 63 sectors while there are more than 2097152 clusters;
    // from 64 sectors on the count no longer matters.
    return block_size < 8 || (block_size <= 63 && block_count > 0x200000);
}

uint32_t FAT32Processor::CountClusters(const fs_parameters& params, bool with_minimum, bool& capped) {
    const uint64_t data = fs_size > reserved_sectors ? fs_size - reserved_sectors : 0;
    const uint64_t lower = with_minimum ? std::max(MIN_NEW_CLUSTERS, MinimumClusters()) : MIN_NEW_CLUSTERS;
    return FitClusters(data, lower, MAX_CLUSTERS, params, capped);
}

coded_message FAT32Processor::ClusterShortage(const fs_parameters& params, bool size_given, coded_message refused) {
    const uint64_t data = fs_size > reserved_sectors ? fs_size - reserved_sectors : 0;
    const uint32_t kept_size = block_size;
    // Clusters of c sectors that fit beside their FATs, however few.
    auto fitting = [&](uint32_t c) {
        // FitClusters works with the member block_size, so each trial overwrites it; the kept size
        // must be restored before returning.
        block_size = c;
        bool capped = false;
        return FitClusters(data, 1, MAX_CLUSTERS, params, capped);
    };
    // The engine's choice ends with the smallest size: that one holds the most clusters.
    const uint32_t tried = size_given ? kept_size : 1;
    const uint32_t held = fitting(tried);
    uint32_t smaller = 0;
    // Halving from the tried size stops at the largest smaller one that gives enough clusters.
    // From 8 sectors it tries 4, 2, 1; from 1 it tries none.
    for (uint32_t c = tried / 2; c >= 1 && !smaller; c /= 2)
        if (fitting(c) >= MIN_NEW_CLUSTERS) smaller = c;
    block_size = kept_size;
    // Enough clusters fit, so their number is not the cause and the original message stands.
    if (held >= MIN_NEW_CLUSTERS) return refused;

    // The least area that holds enough clusters of c sectors: reserved sectors, FATs, clusters.
    auto least_area = [&](uint32_t c) {
        // With 32 reserved sectors, two FATs and c = 1: 32 + 2 x 513 + 65536 = 66594 sectors,
        // shown rounded up as 33 MiB.
        const uint64_t least = uint64_t(reserved_sectors) + uint64_t(fat_count) * FatSectorsFor(MIN_NEW_CLUSTERS) +
                               uint64_t(MIN_NEW_CLUSTERS) * c;
        return std::to_string(least) + " sectors (" + std::to_string((least * 512 + (1u << 20) - 1) >> 20) + " MiB)";
    };
    std::string words = std::string(MessageText(refused)) +
                        ": FAT32 needs at least 65525 clusters, and a volume laid out here at least " +
                        std::to_string(MIN_NEW_CLUSTERS) + "; this area holds only " +
                        std::to_string(held) + " clusters of " + std::to_string(tried * 512) + " bytes";
    if (smaller)
        words += "; clusters of " + std::to_string(smaller * 512) + " bytes or smaller would do, or an area of at least " +
                 least_area(tried) + " with these";
    else
        words += "; an area of at least " + least_area(1) + " would do, with clusters of 512 bytes";
    return InternMessage(MessageCode(refused), words);
}

void FAT32Processor::StartFat(uint8_t* sector) const {
    put_le32(sector, 0x0FFFFFF8);
    put_le32(sector + 4, 0x0FFFFFFF);
    // With root cluster 0 this is entry 2, at byte 8 of the table's first sector.
    put_le32(sector + 4 * (uint64_t(root_cluster) + 2), 0x0FFFFFFF); // the root: one cluster
}

void FAT32Processor::WriteBootArea() {
    uint8_t* s = boot_area.data();
    PutCommonBpb(s);
    put_le32(s + 32, fs_size);
    put_le32(s + BPB_SECTORS_PER_FAT32, sectors_per_fat);
    put_le32(s + BPB_ROOT_CLUSTER, uint32_t(root_cluster) + 2);
    // The information sector is sector 1. The backup takes sectors 6 and 7, so it needs at least 8
    // reserved sectors.
    const bool info_sector = reserved_sectors >= 2, backup = reserved_sectors >= 8;
    // Every copy is written alike: mirrored, version 0 (a copied boot sector may have said otherwise).
    put_le16(s + BPB_EXTENDED_FLAGS, 0);
    put_le16(s + BPB_VERSION, 0);
    put_le16(s + 48, info_sector ? 1 : 0);
    put_le16(s + BPB_BACKUP_BOOT, backup ? 6 : 0);
    s[64] = 0x80; // drive number
    s[BPB_EXTENDED] = 0x29;
    std::memcpy(s + BPB_EXTENDED + 1, volume_id, 4);
    PutBootLabel(s);
    std::memcpy(s + 82, "FAT32   ", 8);
    if (info_sector) {
        uint8_t* info = s + 512;
        put_le32(info, 0x41615252);
        put_le32(info + 484, 0x61417272);
        put_le32(info + 488, free_blocks);
        // Where to look for a free cluster: unknown, as FAT defines it; every reader searches then.
        put_le32(info + 492, 0xFFFFFFFF);
        info[510] = 0x55;
        info[511] = 0xAA;
    }
    // Copies boot and information sectors together, so both must be complete by now; later changes
    // to them would not reach the backup.
    if (backup) std::memcpy(s + 6 * 512, s, 2 * 512);
    WriteReservedTail();
    if (carried) {
        // The relocation wrote the root directory's clusters with the others.
        WriteFats();
    } else {
        WriteNewFats();
        // Zeroed in full, because a zero first byte ends a directory and old disk contents would
        // otherwise read as entries.
        std::vector<uint8_t> root(ClusterBytes(), 0);
        PlaceLabelEntry(root.data(), uint32_t(root.size() / DIR_ENTRY_BYTES));
        WriteSectors(ClusterSector(uint32_t(root_cluster)), block_size, root.data());
    }
    WriteBootSectorLast();
}

} // namespace resizer
