/*
 * Carries what processors share: binding to an area, sector transfers, block helpers and the
 * exchange of state with a partition record. Setup must run before any transfer, since it sets the
 * disk, the start and the fs_size that bounds requests. Transfers take sectors relative to the
 * start and check the bounds, the disk and the cancel byte before they touch the disk. When a
 * guard is set, it sees absolute sector numbers and is told of a write both before and after it.
 */
#include "fsengine/generic/fs_processor.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "disks/disk.h"
#include "files/process.h"
#include "fsengine/generic/old_area_guard.h"
#include "fsengine/library/bitmap.h"

namespace resizer {

namespace {
// What a processor without a caller's cancel byte tests: never set.
const cancel_byte never_cancelled{0};
} // namespace

void NoProgress(uint64_t, uint64_t) {}

FSProcessor::FSProcessor() : cancel_source(&never_cancelled) {
    // A newly laid-out file system receives this identifier; Open replaces it with the one found.
    random_bytes(volume_id, sizeof volume_id);
}

FSProcessor::~FSProcessor() = default;

void FSProcessor::Setup(stddisk* d, uint32_t sector_bytes, uint64_t first, uint64_t count,
                        cancel_byte* cancel, progress_fn report, const uint32_t* id) {
    if (first > UINT32_MAX || count > UINT32_MAX) throw Error(FS_MSG_INVALID_PARTITION_SIZE);
    if (sector_bytes != 0) {
        // Without a disk a stated sector size is accepted as it is, which lets a processor plan
        // only.
        if (d && d->sectorSize() != sector_bytes) throw Error(FS_MSG_SECTOR_SIZE_MISMATCH);
    } else {
        if (!d) throw Error(FS_MSG_SECTOR_SIZE_MISSING);
        sector_bytes = d->sectorSize();
    }
    disk = d;
    sector_size = sector_bytes;
    start = uint32_t(first);
    size = uint32_t(count);
    fs_size = uint32_t(count);
    cancel_flag = cancel;
    // cancel_source is never null, so CheckCancel need not test it; cancel_flag keeps the caller's
    // own pointer, null included, for GetInfo.
    cancel_source = cancel ? cancel : &never_cancelled;
    progress = report ? report : NoProgress;
    if (id) std::memcpy(fs_id, id, sizeof fs_id);
}

void FSProcessor::CheckCancel() const {
    if (cancel_source->load(std::memory_order_relaxed)) throw Error(FS_MSG_CANCELLED);
}

void FSProcessor::ReadSectors(uint64_t first, uint64_t count, void* buffer) {
    // Testing count first keeps the subtraction from wrapping. With fs_size 100 and count 8, first
    // may be at most 92.
    if (count > fs_size || first > fs_size - count) throw Error(FS_MSG_READ_OUTSIDE);
    if (!disk) throw Error(FS_MSG_NO_DISK);
    // A stop is met before the next transfer, never after the last one: a file system whose last
    // write went through is whole, and must not be reported as stopped.
    CheckCancel();
    uint64_t done = 0;
    if (!disk->io(DISK_READ, uint64_t(start) + first, buffer, count, done)) throw Error(FS_MSG_READ_ERROR);
    if (guard) guard->AfterRead(uint64_t(start) + first, count, buffer);
}

void FSProcessor::WriteSectors(uint64_t first, uint64_t count, const void* buffer) {
    if (count > fs_size || first > fs_size - count) throw Error(FS_MSG_WRITE_OUTSIDE);
    if (!disk) throw Error(FS_MSG_NO_DISK);
    CheckCancel();
    uint64_t done = 0;
    if (guard) guard->BeforeWrite(uint64_t(start) + first, count);
    // The disk interface takes one buffer for both directions; a write only reads from it.
    const bool ok = disk->io(DISK_WRITE, uint64_t(start) + first, const_cast<void*>(buffer), count, done);
    // The guard hears of a failed write as well, so this must come before the throw; written
    // counts only transfers that succeeded.
    if (guard) guard->AfterWrite(uint64_t(start) + first, count, buffer, ok);
    if (!ok) throw Error(FS_MSG_WRITE_ERROR);
    written += count;
}

void FSProcessor::SyncWrites() {
    if (!disk) return;
    const bool ok = disk->syncWrites();
    if (guard) guard->AfterSync(ok);
    if (!ok) throw Error(FS_MSG_WRITE_ERROR);
}

// Joins consecutive numbers, so that blocks 5, 6, 7, 12 take two requests, one for three blocks
// and one for a single block. The order of the list is kept, and the buffer is filled or read in
// that order; a count of 0 does nothing.
void FSProcessor::TransferBlocks(FSProcessor& object, SectorOperation operation, const uint32_t* blocks,
                                 uint64_t count, void* buffer) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    const uint64_t block_bytes = uint64_t(block_size) * sector_size;
    for (uint64_t i = 0; i < count;) {
        uint64_t n = 1;
        while (i + n < count && uint64_t(blocks[i + n]) == uint64_t(blocks[i]) + n)
            ++n;
        (object.*operation)(uint64_t(blocks[i]) * block_size, n * block_size, bytes + i * block_bytes);
        i += n;
    }
}

void FSProcessor::ReadEverythingMoved() {
    Bitmap all;
    all.Resize(fs_size);
    all.SetRange(0, fs_size, 1);
    ReadMarkedBlocks(all, 0, 1);
}

void FSProcessor::UsedSectors(UsedSectorMap&) const {}

void FSProcessor::ReadMarkedBlocks(const Bitmap& blocks, uint64_t first, uint32_t sectors_per_block) {
    // Only looking: a sector that fails is no question for the user but the answer.
    quiet_reads quiet;
    // Whole blocks per request, and at least one even when a block exceeds the limit. With 8
    // sectors of 512 bytes to a block, 0x400000 / 4096 gives 1024 blocks.
    const uint64_t per_read = std::max<uint64_t>(1, COPY_BUFFER_LIMIT / (uint64_t(sectors_per_block) * sector_size));
    std::vector<uint8_t> buffer(size_t(std::min<uint64_t>(per_read, blocks.Bits()) * sectors_per_block * sector_size));
    for (uint64_t b = blocks.Find(0, 0, blocks.Bits()); b != Bitmap::NOT_FOUND;) {
        uint64_t end = blocks.FindClear(b, 0, blocks.Bits());
        if (end == Bitmap::NOT_FOUND) end = blocks.Bits();
        for (uint64_t at = b; at < end;) {
            const uint64_t n = std::min(per_read, end - at);
            ReadSectors(first + at * sectors_per_block, n * sectors_per_block, buffer.data());
            at += n;
        }
        // The search resumes at the clear bit that ended the run; a run reaching the last bit ends
        // the loop.
        b = end < blocks.Bits() ? blocks.Find(end, 0, blocks.Bits()) : Bitmap::NOT_FOUND;
    }
}

void FSProcessor::GetDiskGeometry(uint16_t& heads, uint16_t& sectors_per_track) const {
    if (!disk) throw Error(FS_MSG_NO_DISK);
    const disk_geometry& g = disk->geometry();
    // max_head is the highest head number, counted from 0, so 254 stands for 255 heads.
    heads = uint16_t(g.max_head + 1);
    sectors_per_track = g.sectors_per_track;
}

uint32_t FSProcessor::CreationTime() {
    if (creation_time == 0) creation_time = uint32_t(std::time(nullptr));
    return creation_time;
}

// cancel_flag stays, so a record filled by GetInfo still carries the caller's byte.
void FSProcessor::DetachCancel() {
    cancel_source = &never_cancelled;
}

void FSProcessor::GetInfo(partition_info& info) const {
    ClearPartitionInfo(info);
    info.disk = disk;
    info.sector_size = sector_size;
    info.start = start;
    info.size = size;
    info.fs_size = fs_size;
    info.kind = Kind();
    info.free_blocks = free_blocks;
    info.bad_blocks = bad_blocks;
    info.block_size = block_size;
    info.block_count = block_count;
    info.file_count = file_count;
    info.directory_count = directory_count;
    info.data_bytes = data_bytes;
    std::memcpy(info.fs_id, fs_id, sizeof fs_id);
    info.problems = problems;
    info.cancel_flag = cancel_flag;
    std::memcpy(info.volume_id, volume_id, sizeof volume_id);
    std::memcpy(info.label, label, sizeof label);
}

// Takes over a described file system without reading the disk. The disk, start, size and fs_id are
// not taken from the record and remain as they were. The values are stored before they are
// checked: when this throws, the fields already hold the refused ones.
void FSProcessor::SetInfo(const partition_info& info) {
    fs_size = info.fs_size;
    sector_size = info.sector_size;
    free_blocks = info.free_blocks;
    bad_blocks = info.bad_blocks;
    block_size = info.block_size;
    block_count = info.block_count;
    file_count = info.file_count;
    directory_count = info.directory_count;
    data_bytes = info.data_bytes;
    problems = info.problems;
    std::memcpy(volume_id, info.volume_id, sizeof volume_id);
    std::memcpy(label, info.label, sizeof label);
    // bad_blocks is tested first so that the subtraction cannot wrap: with 100 blocks and 10 bad,
    // up to 90 may be free.
    if (sector_size == 0 || fs_size == 0 || block_count == 0 || bad_blocks > block_count ||
        free_blocks > block_count - bad_blocks)
        throw Error(FS_MSG_INVALID_INFO);
}

void FSProcessor::SetLabel(const fs_parameters&) {
    throw Error(FS_MSG_LABEL_FAILED);
}

void FSProcessor::Snapshot(CompactArray&, Bitmap&) {
    throw Error(FS_MSG_SNAPSHOT_UNSUPPORTED);
}

} // namespace resizer
