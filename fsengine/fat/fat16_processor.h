// FAT12 and FAT16 (file-system kind 5): one processor, the width of the table following from the
// cluster count by the rule every FAT implementation uses (fewer than 4085 clusters: 12-bit
// entries). The root directory is a fixed area between the FATs and the data area.
#pragma once

#include <vector>

#include "fsengine/fat/fat_processor.h"

namespace resizer {

// Fewer clusters than this are FAT12; from FAT16_CLUSTER_LIMIT on a volume is FAT32.
constexpr uint32_t FAT12_CLUSTER_LIMIT = 4085;
constexpr uint32_t FAT16_CLUSTER_LIMIT = 65525;

class FAT16Processor : public FATProcessor {
public:
    FAT16Processor();

    int32_t Kind() const override { return 5; }
    void Open() override;
    void GetInfo(partition_info& info) const override;
    void SetInfo(const partition_info& info) override;

    uint32_t MinimumClusters() const override;
    uint32_t FirstDataSector() const override;
    uint32_t FatSectorsFor(uint32_t clusters) const override;
    uint32_t EntriesPerThreeSectors() const override { return IsFat12() ? 1024 : 768; }
    uint32_t RawEntry(const uint8_t* piece, uint32_t i) const override;
    void QueueRootDirectory() override;
    int32_t EntryCluster(const uint8_t* entry) const override;
    void WriteLabel() override;
    void ApplyRootEntries(const fs_parameters& params) override;
    uint32_t DefaultReservedSectors() const override { return 1; }
    uint32_t CountClusters(const fs_parameters& params, bool with_minimum, bool& capped) override;
    void StartFat(uint8_t* sector) const override;
    void WriteBootArea() override;
    void PutEntry(uint8_t* piece, uint32_t i, uint32_t value) const override;
    uint32_t SmallestClusterCount() const override { return 1; }
    void GrowSystemArea(uint32_t sectors) override;
    std::vector<uint8_t>* FixedRoot() override { return &root_image; }
    uint32_t FixedRootSectors() const override { return root_sectors; }

    // The largest cluster count a new volume gets (a few below the FAT16 limit, as FAT tools keep).
    static constexpr uint32_t MAX_NEW_CLUSTERS = 65518;

    bool IsFat12() const { return block_count < FAT12_CLUSTER_LIMIT; }

    uint32_t root_sectors = 0; // entries = root_sectors x 16
    std::vector<uint8_t> root_image;
};

} // namespace resizer
