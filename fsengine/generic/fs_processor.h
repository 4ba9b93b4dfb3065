// The base of every file-system processor: one processor is bound to one area of one disk object and
// reads and writes it only through the bounds-checked sector access below. The operation driver
// (fsengine/generic/operation.h) calls the virtual operations; failures are thrown as resizer::Error.
#pragma once

#include <cstdint>

#include "fsengine/generic/error.h"
#include "fsengine/generic/partition_info.h"

class stddisk;

namespace resizer {

class CompactArray;
class Bitmap;
class OldAreaGuard;
struct UsedSectorMap;

// Copy loops move data through buffers of at most this many bytes.
constexpr uint32_t COPY_BUFFER_LIMIT = 0x400000;

// The progress function of a processor that was given none.
void NoProgress(uint64_t done, uint64_t total);

class FSProcessor {
public:
    FSProcessor();
    virtual ~FSProcessor();
    FSProcessor(const FSProcessor&) = delete;
    FSProcessor& operator=(const FSProcessor&) = delete;

    // --- operations of each file system ---
    virtual int32_t Kind() const = 0;
    // Reads and validates the superblock or boot sector of the area.
    virtual void Open() = 0;
    // Set by an Open that refused the file system with ErrorInSuperblock after reading what the read
    // side shows (label, sizes, counts): GetInfo then tells those, though nothing may be written.
    bool read_despite_refusal = false;
    // Walks the metadata and counts; checked_info, when given, already passed a full check.
    virtual void Examine(bool quick, bool skip_fat_compare, const partition_info* checked_info) = 0;
    // Computes the file system to write here: new (source null) or the source's, moved or resized.
    virtual void Layout(const fs_parameters& params, FSProcessor* source) = 0;
    virtual void CopyFrom(FSProcessor& source) = 0;
    virtual void Create() = 0;
    // Copies every used block to the same place of target (a no-file-system processor).
    virtual void CopyUsedBlocks(FSProcessor& target) = 0;
    virtual void UpdateBootSectors(const fs_parameters& params, const partition_info& info) {}
    // Reads, after Examine and before a move over its own area writes anything, everything of the
    // file system that the move will read, asking nobody about a sector that fails: an unreadable
    // sector then refuses the move with the volume untouched, where found half way it would leave
    // the volume in neither place. By default every sector of the file system.
    virtual void ReadEverythingMoved();
    // After Examine: the sectors the file system's readers need (fsengine/generic/old_area_guard.h).
    // A move over its own area gives up the old bytes of the others first when memory runs short. By
    // default every sector.
    virtual void UsedSectors(UsedSectorMap& used) const;
    virtual void GetInfo(partition_info& info) const;
    virtual void SetInfo(const partition_info& info);
    virtual void SetLabel(const fs_parameters& params);
    virtual void Snapshot(CompactArray& used_map, Bitmap& used_bitmap);

    // --- binding and sector access ---
    // Binds the processor to count sectors from start of disk (null: a processor that only plans).
    // A start or size beyond 32 bits is refused with "Invalid partition size".
    void Setup(stddisk* disk, uint32_t sector_size, uint64_t start, uint64_t size, cancel_byte* cancel,
               progress_fn progress, const uint32_t* id);
    // first counts from start; the whole request must lie within fs_size. A set cancel byte is
    // noticed after a transfer succeeded.
    void ReadSectors(uint64_t first, uint64_t count, void* buffer);
    void WriteSectors(uint64_t first, uint64_t count, const void* buffer);
    // Waits until every write so far is on the disk ("Write error" when one failed): the operation
    // driver lets writes go without waiting for each (unsynced_writes), so a processor calls this
    // where a later write must not reach the disk before the earlier ones.
    void SyncWrites();

    using SectorOperation = void (FSProcessor::*)(uint64_t first, uint64_t count, void* buffer);
    // Transfers the listed blocks, one request per run of consecutive block numbers; the piece for
    // blocks[i] is at buffer + i x block_size x sector_size.
    void TransferBlocks(FSProcessor& object, SectorOperation operation, const uint32_t* blocks,
                        uint64_t count, void* buffer);
    // The same as ReadSectors, in the shape TransferBlocks takes.
    void ReadInto(uint64_t first, uint64_t count, void* buffer) { ReadSectors(first, count, buffer); }
    void WriteFrom(uint64_t first, uint64_t count, void* buffer) { WriteSectors(first, count, buffer); }

    // Reads every block the bitmap marks (block b at sector first + b x sectors_per_block) once, in
    // runs through the copy buffer, asking nobody about what fails ("Read error").
    void ReadMarkedBlocks(const Bitmap& blocks, uint64_t first, uint32_t sectors_per_block);

    void GetDiskGeometry(uint16_t& heads, uint16_t& sectors_per_track) const;
    // Seconds since 1970, taken once, so every stamp of one operation is the same.
    uint32_t CreationTime();
    // Makes the processor ignore the caller's cancel byte (an in-place move must run to its end).
    void DetachCancel();

    // --- state ---
    stddisk* disk = nullptr;
    uint32_t sector_size = 0;
    uint32_t start = 0;
    uint32_t size = 1;
    uint32_t fs_size = 1;
    uint32_t free_blocks = 0;
    uint32_t bad_blocks = 0;
    uint32_t block_size = 1;
    uint32_t block_count = 0;
    uint32_t problems = 0;
    uint64_t total_to_write = 0;
    uint64_t written = 0;
    uint8_t label[64] = {};
    uint8_t volume_id[16] = {};
    uint32_t file_count = 0;
    uint32_t directory_count = 1;
    uint64_t data_bytes = 0;
    uint32_t creation_time = 0;
    uint32_t fs_id[4] = {};
    cancel_byte* cancel_flag = nullptr;
    const cancel_byte* cancel_source;
    progress_fn progress = NoProgress;
    // Set while the processor takes part in a move over its own area: every read, write and wait for
    // the writes passes it (the operation driver owns it).
    OldAreaGuard* guard = nullptr;

protected:
    // Throws "Operation canceled by user" when the cancel byte is set.
    void CheckCancel() const;
};

} // namespace resizer
