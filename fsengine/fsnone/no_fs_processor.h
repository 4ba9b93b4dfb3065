// The processor of an area without a file system: raw sectors. It copies and moves areas (patching
// a FAT or NTFS boot sector so that the moved volume still boots), serves as the target of a
// backup, and as the "format" of kind 0 erases the signatures of whatever was there.
#pragma once

#include "fsengine/generic/fs_processor.h"

namespace resizer {

class NoFSProcessor : public FSProcessor {
public:
    NoFSProcessor();

    int32_t Kind() const override { return 0; }
    void Open() override;
    void Examine(bool, bool, const partition_info*) override {}
    void Layout(const fs_parameters& params, FSProcessor* source) override;
    void CopyFrom(FSProcessor& source) override;
    void Create() override;
    void CopyUsedBlocks(FSProcessor& target) override;
    void UpdateBootSectors(const fs_parameters& params, const partition_info& info) override;
    void SetInfo(const partition_info& info) override;
    void Snapshot(CompactArray& used_map, Bitmap& used_bitmap) override;

    // Writes geometry and hidden sectors into the sector image at buffer, when the area held a FAT
    // or NTFS volume and the image is a boot sector.
    void PatchBootRecord(uint8_t* buffer) const;
    // The same for sector 0 of the area, on the disk.
    void PatchBootSector();

    // After a copy or move sector 0 (and the boot record fs_id word 0 names) must be patched.
    uint8_t boot_sector_update = 0;
    // Hidden sectors to write: start - the parameters' hidden base. Kept signed and wide: a plan has
    // no start of its own, and only a value that fits is ever written.
    int64_t hidden_sectors = 0;
};

// A sector image that a PC boots: 0x55 0xAA at its end and a jump at its start.
bool IsBootSector(const uint8_t* sector);

} // namespace resizer
