// What the engine knows of each partition's file system, and the schedule of planned steps.
//
// Every partition holder carries an fs_info record. The analyses themselves live in a cache, one
// record per analysed range, so that rebuilding the model (after undo, redo and for the schedule
// view), which recreates the holders, does not read the disks again. A cache record also keeps the
// partition's drive letters and numbers as read, which the engine's initial view answers.
//
// The schedule: replaying the journal in estimate mode records one schedule_step per operation, with
// snapshots of the holder before and after and an estimated duration from the disks' transfer rates.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "disks/disk_account.h"
#include "disks/foreign_signature.h"
#include "disks/holder.h"
#include "fsengine/generic/partition_info.h"

class stddisk;
class disk_probe;

struct fs_cache_record {
    resizer::partition_info info{};
    // Identity as read.
    uint32_t disk_id = 0;
    std::array<uint8_t, LETTER_SETS> letters{};
    std::array<uint32_t, LETTER_SETS> letter_values{};
    std::array<uint32_t, NUMBER_SCHEMES> numbers{};
    holder* archive_holder = nullptr;
    uint8_t used = 0;
    uint8_t claimed = 0;
    uint64_t volume_stamp = 0;
    // Where the analysis found no file system it knows: what libblkid names in the same sectors
    // (its type word and the volume's label, UTF-8), asked once with the analysis; empty for nothing.
    std::string found_type{};
    std::string found_label{};
    // An NTFS label longer than the 32 UTF-16 units the record's label bytes keep (it may hold 128),
    // read whole by libblkid (UTF-8) with the analysis; empty where the bytes hold all of it.
    std::string whole_label{};
};

struct fs_info {
    resizer::partition_info info{};           // the file system as the model now sees it
    fs_cache_record* analysed = nullptr;      // null: no analysed file system
    resizer::fs_parameters params{};          // for operations on this partition
    uint8_t no_size_trim = 0;
    uint8_t type_attribute = 0;
    uint8_t boot_partition = 0;
    uint64_t tag = 0;
    uint8_t archive_source = 0;
};

// The holder's record; null for a holder that is not a partition or has none yet.
fs_info* fs_info_of(holder* h);
void attach_fs_info(holder* h, std::shared_ptr<fs_info> record);
// A partition, or the area a volume without a table claims: what carries a file-system record.
bool holds_file_system(holder* h);
// What claims a disk without a table (the table reading's probe): a volume the file-system engine
// knows from sector 0 on (DISK_CLAIM_VOLUME); failing that, whatever libblkid names there
// (DISK_CLAIM_FOREIGN, the disk's foreign signature set); else DISK_CLAIM_NONE.
uint8_t probe_whole_disk_volume(stddisk* disk, disk_probe& look);
// The partition's record says FAT12 (what convertTypes asks to choose type 0x01).
bool holds_fat12(const holder* h);
// What libblkid named in the holder's sectors where the model sees no file system there (its record
// was analysed and found none, and no operation planned one since); null without such a finding.
const fs_cache_record* found_volume_of(holder* h);
// The holder's label read whole where its record's label bytes cut it (fs_cache_record::whole_label),
// as long as no command has given the partition another label since; empty otherwise.
std::string whole_label_of(holder* h);

// The analysis cache.
size_t fs_cache_count();
void fs_cache_clear(bool keep_archives = false);
// The first unclaimed record of this disk and start whose size does not exceed `size`.
fs_cache_record* fs_cache_find(stddisk* disk, uint64_t start, uint64_t size);
// Enters a record that an operation produced (the file system it wrote); answers where it now lives.
// Drops the records of a disk that goes (a closed computer's): a later disk at the same address must
// not find them.
void fs_cache_forget_disk(const stddisk* disk);
fs_cache_record* fs_cache_insert(std::unique_ptr<fs_cache_record> record);
// The cached analysis of the holder's range, or a new one (the file-system engine reads the disk).
fs_cache_record* analyse_holder(holder* h, bool keep_identity, resizer::cancel_byte* cancel);
// Gives every partition without a record one, analysing what is not cached, and measures the speed
// of disks never measured. Answers how many partitions were analysed.
uint64_t analyse_all_partitions(bool keep_identity, resizer::cancel_byte* cancel);
bool needs_check(fs_cache_record* record, holder* h);
// Checks the holder's file system; answers the message (null when clean or nothing to do).
resizer::coded_message check_file_system(fs_cache_record* record, holder* h, uint8_t default_answer, bool quiet);

// Tests and the test driver: use this transfer rate (bytes per second) for every disk not yet
// measured instead of measuring it; 0 measures.
void da_set_rate_preset(uint64_t bytes_per_second);
uint64_t da_rate_preset();
// The rate the engine uses for a disk: measured, else the preset, never below 1.
uint64_t disk_rate(const stddisk* disk);

// A copy of what a holder was at one moment.
struct holder_snapshot {
    stddisk* disk = nullptr;
    uint64_t first_sector = 0;
    uint64_t sector_count = 0;
    uint32_t flags = 0;
    uint32_t id = 0;
    uint8_t entry_index = 0;
    bool is_partition = false;
    bool is_table = false;
    bool is_free = false;
    bool primary = false;
    std::array<uint8_t, LETTER_SETS> letters{};
    std::array<uint32_t, LETTER_SETS> letter_values{};
    std::array<uint32_t, NUMBER_SCHEMES> numbers{};
    uint8_t active = 0;
    uint32_t entry_state = 0;
    uint8_t type = 0;
    bool has_info = false;
    resizer::partition_info info{};
    uint32_t disk_tables = 0; // partition tables on the disk when taken
    // What libblkid named in the partition where the engine knows no file system (its record's
    // found_type and found_label); empty otherwise.
    std::string found_type{};
    std::string found_label{};
    // The label read whole where info's label bytes cut it (whole_label_of); empty otherwise.
    std::string whole_label{};
};
std::unique_ptr<holder_snapshot> take_snapshot(holder* h);

// What a disk held before a wipe of the whole disk took it, for the words that name what the wipe
// destroys.
struct disk_contents {
    uint8_t claim = 0;             // DISK_CLAIM_* of the disk
    bool table = false;            // a partition table of the engine's own (an MBR) was there
    foreign_signature foreign;     // what libblkid named: a claim's kind and label, a GUID table's entries
    std::vector<holder_snapshot> areas; // the partitions, or the volume that claims the disk, in disk order
    uint64_t bytes = 0;            // the disk's size
    uint32_t sector_size = 512;
    // The numbers of the other disks that hold members of the same volume (a btrfs of several
    // devices, by its UUID), in order.
    std::vector<uint32_t> other_members;
    // The sectors a volume beside the table (foreign.beside_table) holds outside the partitions.
    uint64_t beside_table_sectors = 0;
    disk_account account; // what the disk's bytes hold, as it was listed
};
std::unique_ptr<disk_contents> take_disk_contents(stddisk* disk);

struct holder_snapshot;

struct schedule_step {
    schedule_step* next = nullptr;
    schedule_step* previous = nullptr;
    uint32_t code = 0;
    std::unique_ptr<holder_snapshot> before;
    std::unique_ptr<holder_snapshot> after;
    uint64_t duration_us = 1; // at least 1
    uint64_t extra = 0;
    uint64_t user_value_before = 0;
    uint64_t user_value_after = 0;
    std::unique_ptr<disk_contents> wiped; // a wipe of the whole disk: what it destroys
    // The MBR entries the table write of the step changes besides the step's own entry (an active
    // flag given, the extended entry fitted to its chain): what was there and what will be.
    struct mbr_change {
        uint8_t slot = 0;
        mbr_entry was, will;
        // The partition of the entry as the model holds it once the step is taken, so that it is
        // named by what it holds, as the map names it (null: none, or no partition).
        std::shared_ptr<const holder_snapshot> partition{};
    };
    std::vector<mbr_change> mbr_changes;
};

// Adds a step at the end with its estimated duration.
schedule_step* schedule_add(uint32_t code, std::unique_ptr<holder_snapshot> before,
                            std::unique_ptr<holder_snapshot> after, uint64_t value, uint64_t extra);
// The MBR's four entries as the disk holds them before the next step: as the table writes of the
// steps scheduled so far leave them, else as the model holds them; empty without a main table.
std::array<mbr_entry, 4> mbrEntriesOf(stddisk* disk);
// Notes in the step what the table write that follows it changes in the MBR of `disk`, against the
// entries `was` the MBR held before the step: every entry but those of the slots in `skip_slots`
// (a bit a slot: the step's own entries, whose words already say what becomes of them) whose
// active flag, type or place the writer will give another value. root_changed and chain_changed
// say which tables the step has the writer write (plannedRootEntries); a step that writes no table
// changes nothing.
void note_mbr_changes(schedule_step& step, stddisk* disk, const std::array<mbr_entry, 4>& was, unsigned skip_slots,
                      bool root_changed, bool chain_changed);
schedule_step* schedule_first();
void schedule_clear();
uint64_t schedule_count();

// The estimated duration in microseconds of a step; 64-bit throughout, saturating, at least 1.
uint64_t estimate_duration(uint32_t code, const holder_snapshot* before, const holder_snapshot* after,
                           uint64_t value, uint64_t extra, uint64_t backup_rate_divisor);
