// What a run of scheduled operations did, told honestly: every wipe the run carried out leaves a
// record here (its outcome and counts, and the sector a failure stopped at), and the summary after
// da_commit joins them with the engine's last error and message, its cancel flag and the sectors
// the disks skipped. A run with skipped, unverified or mismatched sectors is never a plain success.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disks/disk.h"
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
};

// Cleared by the caller before a run; the wipe operations append to it.
std::vector<wipe_run_record>& wipe_run_records();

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
    wipe_counts counts;        // summed over the wipes of the run
    wipe_sectors sectors;      // joined over the wipes of the run: each sector once
    io_skip_counts skipped;    // summed over the disks' counts for the run
    // A stopped run whose wipes had all written every pass: the stop cut short only a closing
    // read-back check, and the disks are overwritten, not partly.
    bool only_check_stopped = false;
};

// Reads the engine and the records; call on the thread that ran da_commit, after it returned.
run_summary summarize_run();
const char* run_result_name(run_result r);
