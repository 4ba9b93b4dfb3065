// NTFS volumes (kind 4) with 512-byte sectors and 32-bit cluster and record numbers: analysis and
// the full check, the label, the raw copy of used clusters, new volumes, and the resize, move and
// copy, which packs the used clusters towards the start (keeping a shared part in place where that
// pays, and always in a resize where the volume lies) and rewrites every file record whose clusters
// move. $LogFile and $Bitmap are made anew behind the packed data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fsengine/generic/fs_processor.h"
#include "fsengine/library/bitmap.h"
#include "fsengine/library/counted_bitmap.h"
#include "fsengine/ntfs/ntfs_errors.h"
#include "fsengine/ntfs/runlist.h"

namespace resizer {

class FileRecord;

class NTFSProcessor : public FSProcessor {
public:
    using NoFileRecordMagic = resizer::NoFileRecordMagic;
    using FullCopyingRequired = resizer::FullCopyingRequired;

    // Records with special roles.
    enum : uint32_t {
        REC_MFT = 0,
        REC_MFTMIRR = 1,
        REC_LOGFILE = 2,
        REC_VOLUME = 3,
        REC_ROOT = 5,
        REC_BITMAP = 6,
        REC_BOOT = 7,
        REC_BADCLUS = 8,
        SYSTEM_RECORDS = 16,
    };
    static constexpr uint32_t LABEL_UNITS = 32;
    // The most a volume name holds.
    static constexpr uint32_t WHOLE_LABEL_UNITS = 128;
    // Free room a new volume has at least: a 1 MiB file, its record and index entry and the MFT's
    // growth fit there, as ntfs-3g writes them.
    static constexpr uint64_t NEW_VOLUME_ROOM_BYTES = 1024 * 1024 + 64 * 1024;

    NTFSProcessor();
    ~NTFSProcessor() override;

    int32_t Kind() const override { return 4; }
    void Open() override;
    void Examine(bool quick, bool skip_fat_compare, const partition_info* checked_info) override;
    void Layout(const fs_parameters& params, FSProcessor* source) override;
    void CopyFrom(FSProcessor& source) override;
    void Create() override;
    void CopyUsedBlocks(FSProcessor& target) override;
    void ReadEverythingMoved() override { ReadMarkedBlocks(cluster_bitmap, 0, block_size); }
    void UsedSectors(UsedSectorMap& used) const override;
    void UpdateBootSectors(const fs_parameters& params, const partition_info& info) override;
    void GetInfo(partition_info& info) const override;
    void SetInfo(const partition_info& info) override;
    void SetLabel(const fs_parameters& params) override;
    void Snapshot(CompactArray& used_map, Bitmap& used_bitmap) override;

    // Reads or writes file record n, here or (remap_io) where it lies in the destination.
    void ReadWriteRecord(bool write, uint8_t* buffer, uint32_t n);
    // Where record n lies (in the destination with remap_io), when records are not larger than
    // clusters.
    uint64_t RecordSector(uint32_t n) const;
    void LoadMft();
    // The label as $VOLUME_NAME holds it, whole (up to 128 UTF-16 units; `label` keeps the first
    // 32). Needs LoadMft.
    const std::u16string& WholeLabel() const { return whole_label; }
    // Whether Windows left the volume in use: the dirty flag of $Volume, or a hibernation file in
    // the root directory that holds a hibernated system. Needs LoadMft.
    bool VolumeDirty();
    bool Hibernated();

    // --- state (cluster numbers and counts are 32-bit) ---
    uint32_t mft_lcn = 0;
    uint32_t mftmirr_lcn = 0;
    uint32_t record_sectors = 0;
    uint32_t record_count = 0;
    uint32_t mirror_count = 0;
    uint32_t free_records = 0;
    uint32_t hidden_sectors = 0;
    StoredRunlist mft_runs;
    Bitmap cluster_bitmap;
    uint32_t extra_names = 0;
    NTFSProcessor* target = nullptr;
    CountedBitmap ranked;
    bool remap_io = false;
    uint32_t used_clusters = 0;
    Bitmap record_bitmap;
    uint32_t window_first = 0, window_end = 0;
    uint32_t used_before_window = 0;
    uint32_t free_in_window = 0;
    // During an in-place copy: the first used cluster that moves down (the cluster count: none).
    uint64_t first_moving_down = 0;
    uint32_t boot_clusters = 0;
    uint32_t first_extent_records = 0;
    bool keep_start = true;
    // The clusters whose new place lies wholly off the source were copied first.
    bool off_source_copied = false;
    uint32_t log_clusters = 0;
    uint64_t created_time = 0;
    bool backup_in_middle = false;
    // What the examination left out of the used clusters although this volume reads it: the runs of
    // the old $Bitmap, the boot-sector copy in the middle and, the last old_log_runs, the $LogFile.
    std::vector<std::pair<uint32_t, uint32_t>> old_metadata_runs;
    size_t old_log_runs = 0;
    // In a resize where the volume lies, the window's free clusters that the packed clusters and the
    // new $LogFile and $Bitmap take leave out the first held_runs of old_metadata_runs (occupied: the
    // used clusters with those; slots counts it), so that the old volume reads as it was until the new
    // size takes effect. held_in_window: the clusters left out.
    size_t held_runs = 0;
    uint32_t held_in_window = 0;
    Bitmap occupied;
    CountedBitmap slots;

    // Where the backup boot sector goes: the last sector of the area, which Windows reads, and the
    // sector right after the last cluster, which ntfs-3g's tools read, when the two differ.
    std::vector<uint64_t> BackupBootSectors() const;

    // The destination of a used source cluster during a copy, and of a packed index.
    uint32_t RemapBlock(uint32_t cluster) const;
    uint32_t MapPackedIndex(uint64_t index) const;
    // Rewrites a loaded record for the destination; whether it changed.
    bool UpdateFileRecord(FileRecord& record);

    // New volumes (ntfs_create.cpp): version 1.2, 1 KiB records, sixteen system records and a fixed,
    // contiguous layout at the start of the volume.
    // The data size of system record n's file (0 for those without data).
    uint64_t SystemFileSize(uint32_t n) const;
    // The first cluster of system record n's data; only records 0, 1, 2, 4, 6, 7 and 10 have one.
    uint32_t FileFirstBlock(uint32_t n) const;
    // Builds the file-name value of system record n (0 to 10) into out when given; its length.
    uint32_t GetFileNameStream(uint32_t n, uint8_t* out) const;
    // Appends a non-resident attribute of one run at cursor (the end marker) and moves cursor past it.
    void AddNonResident(FileRecord& record, uint32_t& cursor, uint32_t type, const char* name, uint32_t lcn,
                        uint64_t data_size);
    // How a boot sector codes a record or index-block size of the given sectors.
    static uint8_t ClustersPerUnit(uint32_t sectors, uint32_t cluster);
    // What value lacks of the next multiple of unit.
    static uint32_t PadTo(uint32_t value, uint32_t unit);

private:
    std::u16string whole_label;
    // The geometry of a new volume, before the common sizing of Layout.
    void NewVolumeDefaults(const fs_parameters& params);
    // The fewest clusters of c sectors that hold `needed` clusters and `room` free ones besides the
    // bitmap, which grows with the size, and for a new volume (room not 0) the log's growth, which
    // `grow` receives.
    static uint64_t SmallestClusters(uint64_t needed, uint64_t room, uint64_t c, uint64_t& grow);
    // The log a relocated volume gets: 2 MiB, in clusters.
    static uint32_t NewLogClusters(uint32_t c) { return 4096 / c; }
    void WriteNewBootArea();
    void WriteSystemRecord(uint32_t n);
    void WriteNewLogAndBitmap();
    void WriteRootIndexBlock();

    void LoadBitmap(Bitmap& bitmap, uint32_t record, uint32_t type);
    uint32_t SumDataClusters(uint32_t record, bool keep);
    void Scan();
    // Stores a label in record 3's resident $VOLUME_NAME; false when there is none. With write
    // clear it only tries whether the label fits (FullCopyingRequired when it does not).
    bool WriteVolumeName(const uint8_t* new_label, bool write = true);
    // Writes record n's protected image into $MFTMirr too when the mirror holds it.
    void WriteMirrorRecord(uint32_t n, const uint8_t* image);
    uint32_t RecordBytes() const { return record_sectors * 512; }

    // The copy, run by the source processor with target set (ntfs_copy.cpp).
    void CopyInto(NTFSProcessor& destination);
    bool ChooseWindow(uint64_t marked);
    void TrialPass();
    bool OverlapsTarget() const;
    uint64_t CountMovingClusters();
    // Where the new $LogFile and $Bitmap begin among the packed indexes, and how many clusters they take.
    uint64_t NewFilesFirstIndex() const;
    uint64_t NewFileClusters() const;
    // Target sectors [first, end) that lie wholly off the source.
    bool OffSource(uint64_t first, uint64_t end) const;
    // In a move over itself, the target sectors off the source that are written other than by a
    // cluster's copy, which are tried first with the bytes they hold.
    std::vector<std::pair<uint64_t, uint64_t>> OffSourceRetries() const;
    void WriteOffSourceFirst(const std::vector<std::pair<uint64_t, uint64_t>>& retries);
    void MoveData();
    void CopyClusters(uint32_t* clusters, uint32_t count, uint8_t* buffer);
    void RewriteBootSectors();
    // The boot sector of the destination, made from the one at its start.
    void NewBootSector(uint8_t* b);
    void RecordPass();
    void WriteMirror();
    void WriteLogAndBitmap();
    void RewriteTrackedSectors();

    // The end of a resize where the volume lies (ntfs_in_place.cpp): what the old volume does not
    // read first, its records, mirror and boot sector last.
    void ResizeInPlace();
};

// The label of the NTFS volume the record describes, whole (WholeLabel); empty where it cannot be
// read. Only reads.
std::u16string WholeNtfsLabel(const partition_info& info);

} // namespace resizer
