// The end of a resize of an NTFS volume where it lies. The old volume reads as it was for as long as
// possible, so that a write that fails on the way has little of it to put back (the operation driver
// puts back whatever a failed move over its own area overwrote): the clusters moved so far went where
// the old volume holds nothing (the window's free clusters, the old $LogFile and $Bitmap left out
// where the room allowed it). What follows is ordered the same way: the new $LogFile and $Bitmap and
// the boot-sector copies beyond the old end first, waited for; then what the old volume reads, its
// records, the mirror and the copies within it, waited for; the boot sector that gives the new size
// last of all.
#include <cstring>
#include <vector>

#include "fsengine/ntfs/ntfs_processor.h"

namespace resizer {

void NTFSProcessor::ResizeInPlace() {
    NTFSProcessor& to = *target;
    uint8_t boot[512];
    NewBootSector(boot);
    WriteLogAndBitmap();
    for (const uint64_t sector : to.BackupBootSectors())
        if (sector >= fs_size) to.WriteSectors(sector, 1, boot);
    to.SyncWrites();

    RecordPass();
    WriteMirror();
    for (const uint64_t sector : to.BackupBootSectors())
        if (sector < fs_size) to.WriteSectors(sector, 1, boot);
    to.SyncWrites();
    to.WriteSectors(0, 1, boot);
    to.SyncWrites();
    to.progress(to.written, to.total_to_write);
}

} // namespace resizer
