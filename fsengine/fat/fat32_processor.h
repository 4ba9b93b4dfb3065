// FAT32 (file-system kind 6): 28-bit table entries, a root directory that is an ordinary cluster
// chain, and a reserved area with the information sector and a backup of the boot sector.
#pragma once

#include "fsengine/fat/fat_processor.h"

namespace resizer {

class FAT32Processor : public FATProcessor {
public:
    // The largest cluster count FAT32 entries can address.
    static constexpr uint32_t MAX_CLUSTERS = 0x0FFFFFEE;

    int32_t Kind() const override { return 6; }
    void Open() override;
    void SetInfo(const partition_info& info) override;

    uint32_t FatSectorsFor(uint32_t clusters) const override;
    uint32_t EntriesPerThreeSectors() const override { return 384; }
    uint32_t RawEntry(const uint8_t* piece, uint32_t i) const override;
    void QueueRootDirectory() override;
    int32_t EntryCluster(const uint8_t* entry) const override;
    void WriteLabel() override;
    void UpdateBackupBootSector(const uint8_t* sector) override;
    // A new volume also gets its root directory's first cluster.
    void Layout(const fs_parameters& params, FSProcessor* source) override;
    bool PreferClusterSize() const override;
    uint32_t DefaultReservedSectors() const override { return 32; }
    uint32_t CountClusters(const fs_parameters& params, bool with_minimum, bool& capped) override;
    void StartFat(uint8_t* sector) const override;
    void WriteBootArea() override;
    void PutEntry(uint8_t* piece, uint32_t i, uint32_t value) const override;
    uint32_t SmallestClusterCount() const override { return MIN_NEW_CLUSTERS; }
    coded_message ClusterShortage(const fs_parameters& params, bool size_given, coded_message refused) override;
    void GrowSystemArea(uint32_t sectors) override { reserved_sectors += sectors; }

    FAT32Processor();
    // Fewer clusters than this is not made FAT32 (every FAT tool reads it as FAT16 then).
    static constexpr uint32_t MIN_NEW_CLUSTERS = 65536;

    // The sector that the given boot sector names for its backup, 0 when it names none inside the
    // reserved area.
    uint32_t BackupSectorOf(const uint8_t* sector) const;
};

} // namespace resizer
