// The end of a resize of an NTFS volume where it lies. The old volume must read as it was until the
// new size takes effect, so that a write that fails on the way leaves it as its checker accepts it:
// the clusters moved so far went where the old volume holds nothing (the window's free clusters,
// the old $LogFile and $Bitmap left out where the room allowed it). What follows is ordered the
// same way: the new $LogFile and $Bitmap and the boot-sector copies beyond the old end first,
// waited for; then what the old volume reads, its records, the mirror and the copies within it,
// waited for; the boot sector that gives the new size last of all. The old bytes of everything
// overwritten on the way are kept and, when a write fails, written back, each on its own.
#include <cstring>
#include <vector>

#include "fsengine/ntfs/ntfs_processor.h"

namespace resizer {

void NTFSProcessor::ResizeInPlace() {
    NTFSProcessor& to = *target;
    uint8_t boot[512];
    NewBootSector(boot);
    kept.clear();
    // Without a window the packed clusters have already overwritten the old volume's: its old
    // records would point at other data, and the new ones are better left.
    keeping = window_end > window_first;
    try {
        // New clusters past the old last one may cover the old volume's boot-sector copies.
        for (const uint64_t sector : BackupBootSectors())
            if (sector < to.fs_size) KeepSectors(sector, 1);
        WriteLogAndBitmap();
        for (const uint64_t sector : to.BackupBootSectors())
            if (sector >= fs_size) to.WriteSectors(sector, 1, boot);
        to.SyncWrites();

        RecordPass();
        WriteMirror();
        for (const uint64_t sector : to.BackupBootSectors())
            if (sector < fs_size) {
                KeepSectors(sector, 1);
                to.WriteSectors(sector, 1, boot);
            }
        to.SyncWrites();
        KeepSectors(0, 1);
        to.WriteSectors(0, 1, boot);
        to.SyncWrites();
    } catch (...) {
        RestoreKept();
        throw;
    }
    keeping = false;
    kept.clear();
    to.progress(to.written, to.total_to_write);
}

void NTFSProcessor::KeepSectors(uint64_t first, uint64_t count) {
    if (!keeping) return;
    kept_bytes k;
    k.first = first;
    k.count = count;
    k.bytes.resize(size_t(count) * 512);
    target->ReadSectors(first, count, k.bytes.data());
    kept.push_back(std::move(k));
}

void NTFSProcessor::KeepRecord(uint32_t n) {
    if (!keeping) return;
    kept_bytes k;
    k.record = n;
    k.bytes.resize(RecordBytes());
    // Read where the record goes (remap_io is set), which in place is where it lies.
    ReadWriteRecord(false, k.bytes.data(), n);
    kept.push_back(std::move(k));
}

void NTFSProcessor::RestoreKept() {
    NTFSProcessor& to = *target;
    keeping = false;
    std::vector<uint8_t> now;
    // Newest first, so that bytes kept twice end as they were first found. Only what changed is
    // written (the sector that failed has not), and a piece that cannot be written leaves the
    // others restored.
    for (auto k = kept.rbegin(); k != kept.rend(); ++k) {
        try {
            now.resize(k->bytes.size());
            if (k->record == UINT32_MAX)
                to.ReadSectors(k->first, k->count, now.data());
            else
                ReadWriteRecord(false, now.data(), k->record);
            if (now == k->bytes) continue;
            if (k->record == UINT32_MAX)
                to.WriteSectors(k->first, k->count, k->bytes.data());
            else
                ReadWriteRecord(true, k->bytes.data(), k->record);
        } catch (...) {
        }
    }
    try {
        to.SyncWrites();
    } catch (...) {
    }
    kept.clear();
}

} // namespace resizer
