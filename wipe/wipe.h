// The wipe engine: overwrites a sector range of one disk pass by pass, and reads it back where an
// algorithm asks for a verify pass. All transfers go through the disk's io in blocks of at most
// 64 KiB; after every block the engine reports progress and asks whether to stop.
//
// A run is exact (every sector of the range, none outside) and honest: besides answering whether
// every pass completed, it says how it ended (outcome) and counts every sector it skipped, could
// not verify or found different from what was written, so that nobody reports such a run as a plain
// success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "wipe/sector_set.h"

class stddisk;
class WAlgorithm;

enum class wipe_outcome {
    not_run,
    done,                 // every pass completed; every sector written, every verify matched
    done_with_skips,      // completed, but sectors that failed to write or flush were skipped
    done_unverified,      // completed, but some sectors were not compared (skipped reads, or the
                          // user chose to stop verifying)
    done_with_mismatches, // completed, but a verify found sectors that differ from the pattern
    refused,              // nothing written: the range is not on the disk, or the algorithm cannot run
    aborted,              // the user aborted on an error or mismatch, or a block could not be had
    cancelled,            // the user cancelled
};

struct wipe_counts {
    uint64_t skipped_writes = 0;  // sectors whose write failed and was skipped
    uint64_t skipped_flushes = 0; // flushes that failed and were skipped
    uint64_t unverified = 0;      // sectors a verify pass did not compare
    uint64_t mismatched = 0;      // sectors whose bytes differed from the pattern
};

// The sectors a run did not leave as planned, each once, however many passes met it: what a
// report tells the user (the counts above count events, a sector once per pass).
struct wipe_sectors {
    sector_set unwritten; // a pass's write failed and was skipped: the sector holds older bytes
    sector_set unread;    // a read-back could not read it: it was not compared
    sector_set different; // compared and found other than written (unwritten sectors among them)
    sector_set unchecked; // left uncompared once the user chose to stop comparing
};

// How far one pass of a run went over its range: the sectors the pass wrote (a write pass) or read
// back and compared (a verify pass). Blocks still on their way to the disk when a pass stopped are
// counted once they are there. A sector skipped after an error counts as gone over: it is told
// apart by wipe_sectors.
struct wipe_pass_reach {
    bool verify = false;
    sector_set covered;
    // As a run's report tells a write pass from the disk's record (disks/write_record.h): covered
    // holds only what the device took, the sectors whose write was skipped are here, and those of
    // covered that no flush confirmed are in unconfirmed.
    sector_set skipped;
    sector_set unconfirmed;
    // Of unconfirmed, the sectors a read-back of the medium found without the pass's bytes (a disk
    // that dropped them after a failed write): shown not to hold them, not merely unconfirmed.
    sector_set shown_old;
};

// The passes an algorithm's run makes, one per repetition in order, none gone over yet.
std::vector<wipe_pass_reach> plannedPasses(const WAlgorithm* algorithm);

class wipe {
public:
    virtual ~wipe() = default;
};

class simple_wipe : public wipe {
public:
    // passes: in simple_wipe the number of alternating 0x00 / 0xFF passes.
    simple_wipe(stddisk* disk, int passes);

    // Overwrites count sectors from first; a range that runs past the disk's end is cut there, one
    // that starts past it is refused. True when every pass completed.
    virtual bool run(uint64_t first, uint64_t count);
    // done of total sectors of the current range; called after every block.
    virtual void progress(uint64_t done, uint64_t total) = 0;
    virtual bool cancelled() = 0;

    // Lays the pattern over the range without a break (byte k of the range is pattern byte k mod
    // size, across blocks, retries and skipped sectors), and flushes it to the medium before it
    // reports the range's end. True when every block was written (failed sectors the user skipped
    // count as written, and are counted), the flush went through and nobody cancelled.
    bool writeRange(uint64_t first, uint64_t count, const uint8_t* pattern, int size);

    wipe_outcome outcome() const { return outcome_; }
    const wipe_counts& counts() const { return counts_; }
    const wipe_sectors& sectors() const { return sectors_; }
    // Every write pass went over the whole range and was flushed, whatever came after (a stop in
    // the closing read-back leaves the range overwritten, only not checked).
    bool everyPassWritten() const { return every_pass_written_; }
    // Every pass of the last run in order, with how far each went (all of them, begun or not).
    const std::vector<wipe_pass_reach>& passReach() const { return passes_; }
    // Sectors in a block for this disk and range length.
    static uint64_t blockSectors(uint64_t count, uint32_t sector_size);

protected:
    // Cuts the range to the disk; false when nothing of it is on the disk.
    bool clip(uint64_t first, uint64_t& count) const;
    // Starts a run's bookkeeping; finish sets the outcome from it.
    void beginRun();
    bool finish(bool completed);
    // Ends a repetition: the data on the device.
    bool flushPass(uint64_t first);
    // Asked between repetitions, never after a range's last block: a stop that comes once a pass
    // has ended stops what follows it, and a stop after the last pass stops nothing.
    bool stopBeforeNextPass();
    // The pass of passes_ that the next writeRange or verifyRange goes over; the pass hook hears
    // which one it is.
    void beginPass(size_t index);
    // Sectors the current pass has gone over.
    void passWent(uint64_t first, uint64_t count);

    stddisk* disk_;
    int block_counter_ = 1;
    int pass_count_;
    wipe_counts counts_;
    wipe_sectors sectors_;
    wipe_outcome outcome_ = wipe_outcome::not_run;
    bool cancel_seen_ = false;
    bool abort_seen_ = false;
    bool every_pass_written_ = false;
    // Everything the run wrote is on the medium: the last pass's flush answered success and nothing
    // was written since, so a check after it need not wait for the device once more.
    bool on_medium_ = false;
    std::vector<wipe_pass_reach> passes_;
    size_t current_pass_ = 0;

private:
    uint64_t skipped_write_start_ = 0, skipped_read_start_ = 0, skipped_flush_start_ = 0;
};

class algorithm_wipe : public simple_wipe {
public:
    algorithm_wipe(stddisk* disk, WAlgorithm* algorithm);

    // Runs the algorithm's passes over the range. Refused before anything is written when the
    // algorithm is not usable.
    bool run(uint64_t first, uint64_t count) override;
    // Reads the range back and compares it with the pattern as writeRange laid it down, block by
    // block; the reads themselves take up to 1 MiB at once.
    virtual bool verifyRange(uint64_t first, uint64_t count, const uint8_t* pattern, int size);
    // What to do about a block that differs at sector: IO_ABORT fails the range, IO_IGNORE_ALL
    // stops verifying for the rest of the run, IO_RETRY reads the block again, anything else goes on.
    virtual int verifyMismatch(uint64_t sector) { return 1; }

    int repetitionIndex() const { return repetition_index_; }

protected:
    int repetition_index_ = 0;
    WAlgorithm* algorithm_;
    bool stop_verifying_ = false;
};
