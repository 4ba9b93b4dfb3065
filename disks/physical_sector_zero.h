// While it lives, sector 0 of the disk is the physical sector 0: a disk whose MBR sits behind an
// overlay serves "sector 0" from sector 1 for the partition code, but an overwrite of the disk (a
// wipe, the engine's own clearing) must reach, and verify, what is really there.
#pragma once

#include "disks/disk.h"

class physical_sector_zero {
public:
    explicit physical_sector_zero(stddisk* disk) : disk_(disk), was_remapped_(disk->sectorZeroRemapped()) {
        if (was_remapped_) disk_->setSectorZeroRemapped(false);
    }
    ~physical_sector_zero() {
        if (was_remapped_) disk_->setSectorZeroRemapped(true);
    }
    physical_sector_zero(const physical_sector_zero&) = delete;
    physical_sector_zero& operator=(const physical_sector_zero&) = delete;

private:
    stddisk* disk_;
    bool was_remapped_;
};
