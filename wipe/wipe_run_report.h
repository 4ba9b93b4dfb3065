// What a run of scheduled operations did, told honestly: every wipe the run carried out leaves a
// record here (its outcome and counts, and the sector a failure stopped at), and the summary after
// da_commit joins them with the engine's last error and message, its cancel flag and the sectors
// the disks skipped. A run with skipped, unverified or mismatched sectors is never a plain success.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "disks/disk.h"
#include "toolkit/FXWString.h"
#include "wipe/wipe.h"

struct wipe_run_record {
    uint32_t operation_id = 0;
    uint32_t disk_id = 0;
    uint64_t first = 0, count = 0;
    wipe_outcome outcome = wipe_outcome::not_run;
    wipe_counts counts;
    bool failure_known = false; // the error question answered "abort" at failure_sector
    int failure_operation = 0;  // DISK_READ, DISK_WRITE, DISK_VERIFY or DISK_FLUSH
    uint64_t failure_sector = 0;
    bool every_pass_written = false; // every write pass covered the range, whatever came after
    wipe_sectors sectors;
    std::vector<wipe_pass_reach> passes; // every pass of the algorithm, and how far each went
};

// Cleared by the caller before a run; the wipe operations append to it.
std::vector<wipe_run_record>& wipe_run_records();

// What follows the wipe of a partition chosen alone.
enum class after_wipe_step {
    none,
    remove,        // the partition is deleted
    format,        // a file system of the kind it had is laid down again
    not_formatted, // its file system was not known: the schedule says it is left as the wipe leaves it
    // The sectors of a volume beside the partition table: its magic, which lies in the disk's first
    // sector beside the table, is erased.
    erase_signature,
};

// The step before a whole disk's wipe that makes its first sector a partition table with no
// partitions: it clears the table the disk had (or whatever claimed it whole), or writes a new one
// where none was.
// A disk that is one volume from its first sector on, without a table, gets an empty table written
// in that sector (over_volume): the volume itself is still there until the wipe overwrites it.
enum class table_step { none, clear, new_table, over_volume };

// What was queued for a run, in the journal's order: one entry for each chosen area's wipe, with
// what follows it. The queue fills it as it records the wipes; a run's summary reads it to tell, for
// each area, how far each pass got, also of wipes the run never reached, and whether what was to
// follow was done.
struct wipe_plan_area {
    int group = 0;             // the queued group it belongs to (going back takes a group away)
    uint32_t operation_id = 0; // the wipe's user operation
    uint64_t handle = 0;       // and its journal record's
    uint32_t disk_id = 0;
    uint64_t first = 0, count = 0; // the range to wipe
    // The sectors the area's name sizes, from own_first on: the range without the unused sectors
    // beside it that the wipe writes too (own_count 0: the whole range).
    uint64_t own_first = 0, own_count = 0;
    uint32_t sector_size = 512;
    FXWString name;                      // the area as the words name it, with its size
    std::vector<wipe_pass_reach> passes; // as planned, none gone over
    after_wipe_step after = after_wipe_step::none;
    uint64_t partition_first = 0; // the partition the step after the wipe acts on
    int32_t fs_kind = 0;          // the kind a format lays down again
    // The erase of a volume's signature: its user operation, and the magic it erases.
    uint32_t after_operation_id = 0;
    foreign_signature signature;
    table_step table = table_step::none; // the step before the wipe, for a whole disk
};
std::vector<wipe_plan_area>& wipe_run_plan();

// One chosen area after the run: how far each pass of its wipe went.
struct wipe_area_report {
    FXWString name;
    uint32_t disk_id = 0;
    uint64_t first = 0, count = 0;
    uint32_t sector_size = 512;
    std::vector<wipe_pass_reach> passes;
    uint64_t own_first = 0, own_count = 0; // as the plan's (own_count 0: the whole range)
    // A format that followed the wipe began: it wrote over sectors that the wipe had checked.
    bool formatted_over = false;
    // The table step before the wipe, whether the disk's record holds its write, and whether that
    // write only sent the bytes the sector already held.
    table_step table = table_step::none;
    bool table_written = false;
    bool table_unchanged = false;
    // What the wipe's checks found in the range: sectors they could not read, found different, or
    // left unchecked (and the sectors its writes skipped, which are different of course).
    wipe_sectors sectors = {};
};

// A table step of the run that began, as the disk's record tells it.
struct wipe_table_report {
    uint32_t disk_id = 0;
    uint32_t disk_number = 0;
    table_step step = table_step::clear;
    bool written = false;     // the new table reached the disk, confirmed
    bool unconfirmed = false; // it was written, but no flush confirmed it
    bool unchanged = false;   // every sector it wrote already held those bytes: nothing changed
};

// What each sector of an area holds after its write passes, as the last pass that reached it
// left it: a pass that wrote a sector takes back what an earlier one skipped or left unconfirmed,
// and a sector skipped by a later pass holds the bytes of the pass before, not its old ones.
struct wipe_last_word {
    sector_set never_written; // skipped by the last pass that reached it, written by none before
    sector_set earlier_pass;  // skipped by the last pass that reached it, written by one before
    sector_set unconfirmed;   // written by the last pass that reached it, not confirmed
    sector_set shown_old;     // of unconfirmed, read back without the pass's bytes
};
wipe_last_word lastWordOf(const std::vector<wipe_pass_reach>& passes);

// A step that was to follow a wipe, whether it began, and whether its own confirmed writes show it
// done (the disk's record of them, never a look at the disk afterwards).
struct wipe_after_report {
    after_wipe_step step = after_wipe_step::none;
    FXWString name; // the partition, as its area is named
    uint32_t disk_id = 0;
    uint64_t partition_first = 0;
    bool begun = false;
    bool done = false;
    // A format (or a delete) that took every write, but the disk did not confirm that they reached
    // the medium: the file system (or the table without the partition) may be there, or not.
    bool unconfirmed = false;
    // The step's own closing flush failed (every write of it taken): the run failed there.
    bool flush_failed = false;
    // Writes of the step that failed (skipped at the user's word, or read back without the bytes
    // written): how many sectors, and the first of them.
    uint64_t failed_sectors = 0, failed_sector = 0;
    // A format done whose file system takes only part of the partition (its clusters can grow no
    // larger): the sectors it takes, and those it leaves outside it.
    uint64_t fs_sectors = 0, outside_sectors = 0;
    uint32_t sector_size = 512;
};

// The sectors of one disk that the run's wipes did not leave as planned: a sector number means
// something only on its disk.
struct wipe_disk_sectors {
    uint32_t disk_id = 0;
    uint32_t disk_number = 0; // as the user sees it, for the words (0 when the disk is gone)
    wipe_sectors sectors;
    // Written, but neither a flush nor (on a disk that had failed a write) a read-back of the
    // medium confirmed it, as the disk's record holds it; the unwritten ones apart.
    sector_set unconfirmed;
    // Of unwritten, the sectors an earlier pass wrote (they hold its bytes); of unconfirmed, those a
    // read-back found without the bytes written.
    sector_set earlier_pass;
    sector_set shown_old;
};

enum class run_result {
    success,    // every step done, nothing skipped, nothing unverified, nothing different
    failure,    // a step failed: last_error and the message say which and where
    cancelled,  // the user cancelled (result code 34)
    incomplete, // done, but sectors were skipped, left unverified or found different
};

struct run_summary {
    run_result result = run_result::success;
    uint32_t last_error = 0;
    uint8_t message_code = 0;
    std::string message;
    wipe_counts counts; // summed over the wipes of the run
    // For each disk the run's wipes worked on, in the order of the disks' numbers: joined over the
    // wipes of that disk, each sector once.
    std::vector<wipe_disk_sectors> disk_sectors;
    io_skip_counts skipped;    // summed over the disks' counts for the run
    // The sectors the disks skipped for the run (any transfer, flushes apart), each sector of each
    // disk once however many passes or wipes skipped it.
    uint64_t skipped_sector_count = 0;
    // A stopped run whose wipes had all written every pass: the stop cut short only a closing
    // read-back check, and the disks are overwritten, not partly.
    bool only_check_stopped = false;
    // Each chosen area of the run in the journal's order (those the run never reached too), and
    // the steps that were to follow the wipes.
    std::vector<wipe_area_report> areas;
    std::vector<wipe_after_report> after;
    std::vector<wipe_table_report> tables;
    // The run sent no write to any disk: stopped before that, it changed nothing.
    bool untouched = false;
};

// Reads the engine and the records; call on the thread that ran da_commit, after it returned.
run_summary summarize_run();
// How many sectors of the run's disks are held, summed over the disks, in the sets the member
// picks (each sector of a disk once): the unwritten ones, or the unread and unchecked together.
uint64_t runSectorCount(const run_summary& summary, std::initializer_list<sector_set wipe_sectors::*> kinds);
const char* run_result_name(run_result r);
