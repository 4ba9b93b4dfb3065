// What FAT12, FAT16 and FAT32 have in common: the allocation table kept compact in memory, loading
// and comparing the FAT copies, walking and checking the directory tree, the counts a partition
// record reports, the volume label in the root directory, and the sector-level services (used-block
// copy, boot-sector update, used-block map). FAT16Processor and FAT32Processor supply the on-disk
// formats through the virtual operations of the second block below.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "fsengine/generic/fs_processor.h"
#include "fsengine/library/bitmap.h"
#include "fsengine/library/compact_array.h"
#include "fsengine/library/counted_bitmap.h"
#include "fsengine/library/paged_compact_array.h"

namespace resizer {

// Internal cluster values: 0 .. block_count - 1 is the next cluster of a chain (on-disk number - 2).
enum : int32_t {
    FAT_END = -1,   // end of chain; as a first cluster: no clusters
    FAT_BAD = -2,   // bad cluster; as a directory's cluster: the fixed FAT12/16 root directory
    FAT_OTHER = -3, // reserved on-disk values, 0 and 1, clusters beyond the volume
};

// Problem flags the check reports (partition_info::problems).
enum : uint32_t {
    FAT_PROBLEM_LOST_CLUSTERS = 1, // lost or over-long chains, files of size 0 with clusters
    FAT_PROBLEM_COPIES_DIFFER = 2,
    FAT_PROBLEM_LONG_NAME = 4,
};

// Directory entries.
constexpr uint32_t DIR_ENTRY_BYTES = 32;
constexpr uint8_t ATTR_LABEL = 0x08;
constexpr uint8_t ATTR_DIRECTORY = 0x10;
constexpr uint8_t ATTR_LONG_NAME = 0x0F;
constexpr uint8_t ENTRY_DELETED = 0xE5;
// A name whose first character is 0xE5 keeps 0x05 in its entry (0xE5 marks a deleted entry).
constexpr uint8_t ENTRY_E5_STORED = 0x05;
constexpr uint32_t LABEL_BYTES = 11;

class FATProcessor : public FSProcessor {
public:
    FATProcessor();
    ~FATProcessor() override;

    void Examine(bool quick, bool skip_fat_compare, const partition_info* checked_info) override;
    // Lays a volume out in the area: FAT copies, root directory, the cluster size chosen (or taken
    // from the parameters) and the FAT width following from the cluster count. With a source (an
    // examined FAT volume) the layout holds its contents and, on the same disk, puts the clusters on
    // the source's grid where it can, so that data can stay where it lies.
    void Layout(const fs_parameters& params, FSProcessor* source) override;
    // Carries the laid-out source's contents here (fsengine/fat/fat_relocate.cpp).
    void CopyFrom(FSProcessor& source) override;
    // Writes the laid-out volume: boot area, empty FATs, the root directory with the label.
    void Create() override;
    void CopyUsedBlocks(FSProcessor& target) override;
    void UpdateBootSectors(const fs_parameters& params, const partition_info& info) override;
    void GetInfo(partition_info& info) const override;
    void SetInfo(const partition_info& info) override;
    void SetLabel(const fs_parameters& params) override;
    void ReadEverythingMoved() override;
    void UsedSectors(UsedSectorMap& used) const override;
    void Snapshot(CompactArray& used_map, Bitmap& used_bitmap) override;

    // --- what each FAT kind supplies ---
    // Clusters the contents need at the current cluster size.
    virtual uint32_t MinimumClusters() const;
    virtual uint32_t FirstDataSector() const;
    // FAT32 keeps a copy of sector 0 in its reserved area.
    virtual void UpdateBackupBootSector(const uint8_t* sector) {}
    // Sectors one FAT needs for the given number of clusters.
    virtual uint32_t FatSectorsFor(uint32_t clusters) const = 0;
    // Entries of one FAT in every three sectors (FAT12 entries straddle sectors; three hold a whole
    // number of entries of every width).
    virtual uint32_t EntriesPerThreeSectors() const = 0;
    // Entry i of a piece of FAT that begins on a multiple of three sectors, widened to the FAT32
    // forms (0x0FFFFFF7 bad, 0x0FFFFFF8 and above end of chain).
    virtual uint32_t RawEntry(const uint8_t* piece, uint32_t i) const = 0;
    // Starts the directory walk at the root.
    virtual void QueueRootDirectory() = 0;
    // The internal first cluster a directory entry names.
    virtual int32_t EntryCluster(const uint8_t* entry) const = 0;
    // Writes the root directory with the label entry and the boot sector's label field.
    virtual void WriteLabel() = 0;
    // Whether the current cluster size should stay the automatic choice rather than a smaller one.
    virtual bool PreferClusterSize() const { return false; }
    // Takes the root directory's size from the parameters (FAT12/16).
    virtual void ApplyRootEntries(const fs_parameters&) {}
    virtual uint32_t DefaultReservedSectors() const = 0;
    // The clusters of block_size that fit fs_size, 0 when too few fit; capped is set when the count
    // was cut to the largest the kind allows.
    virtual uint32_t CountClusters(const fs_parameters& params, bool with_minimum, bool& capped) = 0;
    // The first sector of a new FAT: the media entries (and FAT32's root cluster).
    virtual void StartFat(uint8_t* sector) const = 0;
    // Fills the boot sector's fields and writes the reserved sectors, the FATs and the root.
    virtual void WriteBootArea() = 0;
    // Entry i of a piece of FAT that begins on a multiple of three sectors receives value, given in
    // the FAT32 forms (0x0FFFFFF7 bad, 0x0FFFFFFF end of chain) and narrowed to the width.
    virtual void PutEntry(uint8_t* piece, uint32_t i, uint32_t value) const = 0;
    // The fewest clusters a volume of this kind may have.
    virtual uint32_t SmallestClusterCount() const = 0;
    // The refusal `refused` (format or resize impossible) with its reason where the kind's least
    // cluster count is why: how many clusters the area holds at the cluster size tried
    // (block_size; 0 for every size the engine could choose), and which cluster size or area size
    // would do. `refused` itself where the count is not why.
    virtual coded_message ClusterShortage(const fs_parameters& params, bool size_given, coded_message refused) {
        return refused;
    }
    // Moves the data area on by sectors (FAT12/16: a larger root directory; FAT32: more reserved
    // sectors), the FATs keeping their size.
    virtual void GrowSystemArea(uint32_t sectors) = 0;
    // The fixed root directory's image (FAT12/16), null where the root is a cluster chain.
    virtual std::vector<uint8_t>* FixedRoot() { return nullptr; }
    virtual uint32_t FixedRootSectors() const { return 0; }

    // --- relocation (on the source, after a full examination) ---
    // How the destination's cluster size relates to this one's: merge_factor source clusters make
    // one destination cluster, or one source cluster splits into split_factor destination clusters.
    // "Resize impossible" when neither size divides the other.
    void RelateClusterSizes(FATProcessor& destination);
    // Whether absolute sectors first .. first + count - 1 touch a cluster marked bad.
    bool OverlapsBadCluster(uint64_t first, uint64_t count) const;
    uint32_t split_factor = 1;
    uint32_t merge_factor = 1;

    // --- relocation (on the destination) ---
    // Sectors (at most limit) by which the data area moves on so that its clusters fall on the
    // source's units; 0 when the source lies on another disk.
    uint32_t ChooseAlignmentShift(const FATProcessor& source, uint32_t limit) const;
    void AlignDataArea(const FATProcessor& source);
    // Writes every FAT copy from used, used_rank and next.
    void WriteFats();
    // Directory image out (out_entries entries) made from the source directory image in: deleted
    // entries and (in the root) label entries dropped, broken long-name entries dropped, every first
    // cluster replaced through head_cluster (by the source rank of the chain's first cluster: the
    // on-disk number of its new first cluster), the label entry added to the root, the rest zeroed.
    // Without head_cluster the clusters are left 0 (to count the entries). Returns the entries kept.
    uint32_t ConvertDirectory(const FATProcessor& source, const uint8_t* in, uint32_t in_entries, uint8_t* out,
                              uint32_t out_entries, const std::vector<uint32_t>* head_cluster, bool is_root);
    // After a copy: rewrites the boot record that fs_id word 0 names, when it lies in the data area.
    void PatchBootRecord();
    // Puts the kept bytes of the area's first sectors back after a failed change in place.
    void WriteBack(const std::vector<uint8_t>& kept);
    // Set once CopyFrom has placed the contents: the FATs and the root come from them.
    bool carried = false;

    // --- services ---
    // Clusters of the chain that begins at internal cluster first, in order. The chain must have been
    // checked (it ends, and is no longer than the used clusters).
    std::vector<uint32_t> ChainOf(int32_t first) const;
    // Reads the listed clusters into one buffer, runs of consecutive clusters in one transfer.
    std::vector<uint8_t> ReadClusters(const std::vector<uint32_t>& clusters);
    // The same into out, which holds clusters.size() clusters.
    void ReadClustersInto(const std::vector<uint32_t>& clusters, uint8_t* out);
    void WriteClusters(const std::vector<uint32_t>& clusters, const uint8_t* buffer);
    // log2 of block_size; "invalid cluster size" unless a power of two up to 128.
    uint32_t ClusterSizeShift() const;
    // Sectors (n = 1) or clusters (n = block_size) the root directory's entries in use need.
    uint32_t RootSectorsFor(uint32_t n) const;
    // The label as a FAT directory keeps it: 11 bytes, a NUL becomes a space, a first 0xE5 is 0x05.
    void SetLabelText(const uint8_t* text);
    // A label the user gave (NUL-terminated, at most 64 bytes), upper-cased as FAT keeps labels.
    // Refused with a message saying why when FAT tools would not take it: longer than 11
    // characters, a leading space, a control character, or one of the characters FAT forbids in
    // names (the message names it).
    void SetGivenLabel(const uint8_t* text);
    // The creation time as FAT packs it.
    void DosDateTime(uint16_t& date, uint16_t& time);
    // Puts the label into a directory image of the given entries: the first label entry takes it
    // (or is deleted when the label is blank), further label entries are deleted, and without one the
    // first free entry receives it. Every other entry stays as it is. False when no entry is free.
    bool PlaceLabelEntry(uint8_t* image, uint32_t entries);
    // Copies the label into the boot sector's label field, when it has one ("NO NAME" for none).
    void PutBootLabel(uint8_t* sector) const;
    bool IsBlankLabel() const;
    // The boot loader named in the boot code.
    static uint8_t FindLoader(const uint8_t* boot_code, uint32_t bytes);
    // Sector 0 of the area (512 bytes).
    std::vector<uint8_t> ReadBootSector();
    // The fields every new boot sector shares: sizes, media byte, geometry, hidden sectors.
    void PutCommonBpb(uint8_t* sector);
    // Writes every FAT copy of a new volume: StartFat's first sector, zeros after it.
    void WriteNewFats();
    // The boot area's sectors after sector 0, and sector 0 itself: written last of the volume, once
    // everything it describes is on the disk, so that until then a reader finds what was there.
    void WriteReservedTail();
    void WriteBootSectorLast();

    // --- state ---
    uint8_t boot_loader = 0; // 0 none known, 1 MS-DOS/Windows 9x, 2 Windows NT, 3 PTS-DOS
    uint32_t first_data_sector = 1;
    uint32_t reserved_sectors = 0;
    uint32_t sectors_per_fat = 0;
    uint8_t fat_count = 0;
    uint8_t active_fat = 0;
    uint8_t fats_mirrored = 1;
    uint32_t hidden_sectors = 0;
    int32_t source_kind = 0;
    int32_t root_cluster = FAT_OTHER;
    uint32_t data_phase = 0;
    uint32_t clusters_for_size[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    uint32_t root_entries_used = 0;
    uint32_t needed_clusters = 0;
    // Sectors of the area a layout capped at the kind's largest cluster count leaves outside.
    uint32_t outside_sectors = 0;
    uint8_t quick = 1;
    // Image of the reserved sectors of a volume being written.
    std::vector<uint8_t> boot_area;
    // Offset of the extended boot signature in sector 0; the label field follows the serial there.
    uint32_t extended_bpb = 0;
    // Whether sector 0 carries the extended fields (signature 0x29 or 0x28), so a label field exists.
    bool has_label_field = false;

    // The allocation table: only nonzero entries, each the rank of the next used cluster + 3 (or a
    // special value + 3), so chains are followed by ranks.
    Bitmap used;            // cluster c has a nonzero entry
    CountedBitmap used_rank; // rank of a used cluster among the used ones
    CompactArray next;
    PagedCompactArray loaded; // the entries of the copy being loaded, by rank
    uint32_t used_count = 0;
    Bitmap claimed; // by rank: claimed by a file or directory during the walk
    // Directories still to be parsed: first cluster -> parent cluster.
    std::map<uint32_t, int32_t> directory_queue;

    // What the relocation of a full check needs: sectors in use per cluster and directory clusters.
    CompactArray sector_usage;
    Bitmap sector_usage_bits;
    Bitmap directory_clusters;
    int32_t root_rank = FAT_OTHER;

protected:
    // Checks shared by both boot-sector layouts; fills block_size, reserved_sectors, fat_count and
    // fs_size (from the 16-bit total, else the 32-bit one). "Invalid format" when they fail.
    void OpenCommon(const uint8_t* sector);
    // The sectors per cluster of the boot sector are a power of two up to 128; called before
    // anything divides by them.
    void CheckClusterSize() const;
    // After first_data_sector is known: block_count, fs_size cut to the clusters, and the checks
    // that the FAT holds them; clusters beyond max_clusters are not this kind.
    void CountDataArea(uint32_t max_clusters);
    // The file system claims more sectors than the partition has.
    void CheckFitsPartition() const;
    // Parses a directory image; cluster is the directory's internal cluster, parent its parent's.
    void ParseDirectory(const uint8_t* image, uint32_t entries, int32_t cluster, int32_t parent);
    // Claims the chain of a directory found in an entry and queues it to be read.
    void QueueDirectory(int32_t first, int32_t parent);

    // The clusters that fit data_sectors together with the FATs, between lower and upper (the
    // shared count of both kinds); 0 when fewer than lower fit.
    uint32_t FitClusters(uint64_t data_sectors, uint64_t lower, uint64_t upper, const fs_parameters& params,
                         bool& capped) const;
    // with_source: the counts must hold the source's contents.
    void ChooseClusterSize(const fs_parameters& params, bool with_source);

public:
    uint32_t RankOf(uint32_t cluster) const { return uint32_t(used_rank.Rank(0, cluster)); }
    uint32_t ClusterOfRank(uint32_t rank) const { return uint32_t(used_rank.FindSet(0, rank)); }
    // The next value of a used cluster by rank: a rank, or FAT_END, FAT_BAD, FAT_OTHER.
    int64_t NextOf(uint32_t rank) const { return int64_t(next.Get(rank)) - 3; }
    uint64_t ClusterBytes() const { return uint64_t(block_size) * 512; }
    uint32_t ClusterSector(uint32_t cluster) const { return first_data_sector + cluster * block_size; }

protected:

private:
    void LoadFat(uint32_t copy);
    void StoreEntry(uint32_t cluster, uint32_t raw);
    void BuildNext();
    bool CopiesDiffer();
    void WalkDirectories();
    void CountUnclaimedChains();
    void ReleaseUnclaimed();
    void CheckFile(int32_t first, uint32_t size);
    // Counts a file (named: one a directory entry names) or a directory and the space it needs.
    void StoreFileSize(int32_t first, uint64_t bytes, bool is_directory, bool named = true);
    void RecordSectorUsage(int32_t first, uint64_t sectors, bool is_directory);
    // Sectors of one FAT copy c, from the FAT's start.
    uint32_t FatStart(uint32_t copy) const { return reserved_sectors + copy * sectors_per_fat; }
    void MarkUsedFromFat(uint32_t first, uint32_t count, const uint8_t* fat_sectors);
};

} // namespace resizer
