// The operation driver: runs a mask of steps on a source and a destination processor, and the
// guarded forms that turn every failure into a coded message. Internal to the engine; callers use
// the entry points of fsengine/generic/iface.h.
#pragma once

#include <cstdint>

#include "fsengine/generic/partition_info.h"

namespace resizer {

class CompactArray;
class Bitmap;

// Steps of an operation; they run in a fixed order, not in bit order.
enum : uint32_t {
    FSOP_OPEN = 0x001,
    FSOP_EXAMINE = 0x002,
    FSOP_FULL_CHECK = 0x004,
    FSOP_SKIP_FAT_COMPARE = 0x008,
    FSOP_FROM_RECORD = 0x010,
    FSOP_SET_LABEL = 0x020,
    FSOP_DESTINATION = 0x040,
    FSOP_FORMAT = 0x080,
    FSOP_COPY = 0x100,
    FSOP_BACKUP = 0x200,
    FSOP_UPDATE_BOOT = 0x400,
    FSOP_SNAPSHOT = 0x800,
};

// Throws. src and dst may be the same record; changed (when given) is set to 1 when a failing label
// write or in-place move had already written to the disk.
void PerformOperation(uint32_t ops, const fs_parameters* params, const partition_info* src,
                      partition_info* dst, uint8_t* changed, stddisk* backup_disk, CompactArray* used_map,
                      Bitmap* used_bitmap);

// Never throws: null on success, else the coded message of the failure. A label that needs a
// larger file system is retried as a resize of the source in place.
coded_message RunOperation(uint32_t ops, const fs_parameters* params, const partition_info* src,
                           partition_info* dst, uint8_t* changed);
// RunOperation with every argument of the driver.
coded_message RunGuarded(uint32_t ops, const fs_parameters* params, const partition_info* src,
                         partition_info* dst, uint8_t* changed, stddisk* backup_disk, CompactArray* used_map,
                         Bitmap* used_bitmap);
// Runs ops on one record and writes the outcome back into it; a cancelled run leaves it untouched.
coded_message RunInfoOperation(uint32_t ops, partition_info& info);

} // namespace resizer
