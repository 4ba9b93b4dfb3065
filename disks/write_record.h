// What reached one disk during a run, kept by the disk layer itself as the bytes go out: every range
// a write put on the disk, every sector a write skipped at the user's word, every flush and how it
// went, and every step's own outcome as its operation returned it. Each entry carries the step and
// the pass that made it.
//
// A write the device answered is not yet on the medium: it is "pending" until a flush succeeds,
// which confirms every write made before it. A flush that fails leaves what it was to settle
// "unconfirmed" for good (the system drops such pages after reporting the error once; a later
// flush that succeeds says nothing of them). Where a device's answer cannot be trusted, reading the
// bytes back from the medium confirms a range instead.
//
// Once a device has failed a write (a request it did not take, a sector skipped, a flush that
// failed), its answers are no longer trusted for the rest of the run: a device may take the writes
// after a failed one and drop them. What is written from then on is never confirmed by a flush,
// only by reading it back from the medium (a range read back holding other bytes counts as
// differing, whatever a flush said of it).
//
// Whoever reports a run builds its words from this record (and the schedule) alone: a sentence may
// claim only sectors the record holds as confirmed.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "disks/sector_set.h"

// The step and pass a write is made for.
struct write_tag {
    // The run's step, numbered from 1 in the order the steps began; 0: no step (the run's own
    // closing flush, or writes outside a run).
    uint32_t step = 0;
    // The pass of a wipe, numbered from 1 over all of its passes; 0: a write that is no pass of a
    // wipe (a table, a format, a signature erase).
    uint32_t pass = 0;
    bool operator==(const write_tag&) const = default;
};

// The tag the writes of every thread are made for from now on: a run makes one step at a time,
// and a wipe's transfers may go out from threads of their own. Set by the engine as a step
// begins and by a wipe as each pass begins; cleared when a run starts.
void set_write_step(uint32_t step);
void set_write_pass(uint32_t pass);
write_tag current_write_tag();

// How a step ended, as its own operation returned it.
struct step_outcome {
    uint32_t step = 0;   // as in write_tag
    uint32_t code = 0;   // the engine's code for the step (a delete, a format, a user operation...)
    uint64_t first = 0;  // the partition it acted on, where it acts on one
    bool done = false;   // it returned success and what it was to leave is there
    std::string message; // what the step said went wrong, if anything
    // A file system the step laid down that takes only part of its area (its clusters can grow no
    // larger): the sectors it takes, and those of the area it leaves outside it.
    uint64_t fs_sectors = 0, outside_sectors = 0;
};

class write_record {
public:
    struct flush_entry {
        write_tag tag;
        bool ok = false;
    };

    // A write of count sectors from first goes to the device now: noted before the device is asked,
    // so that a write under way, or one the device fails part way, still counts as a change.
    void sending(uint64_t first, uint64_t count);
    // The device took a write of count sectors from first (pending until a flush settles it).
    void wrote(uint64_t first, uint64_t count);
    // A write of the sector failed and was skipped: it holds whatever it held before.
    void skipped(uint64_t sector);
    // A flush ended: ok confirms every pending write, a failure leaves them unconfirmed.
    void flushed(bool ok);
    // The range was read back from the medium and holds what was written: confirmed without a flush.
    void readBack(uint64_t first, uint64_t count);
    // The write just made of the range carried the very bytes the writer had read there before it:
    // on the medium it changed nothing (a table written back as it was, say).
    void sameBytes(uint64_t first, uint64_t count);
    // The range was read back from the medium and does not hold what was written (or could not be
    // read): whatever a flush said, it is not confirmed.
    void readBackDiffers(uint64_t first, uint64_t count);
    // The device failed a write (a request it did not take whole): from now on in the run its
    // answers confirm nothing (see above). A skipped sector and a failed flush count as such too.
    void writeFailed();
    // A write failed in this run: what is written now counts only once read back.
    bool distrusted() const;
    // The range was read back from the medium and does not hold what was written (a device that
    // answered a write as done without doing it): shown to differ, not merely unconfirmed.
    void readBackDiffering(uint64_t first, uint64_t count);
    void stepEnded(const step_outcome& outcome);
    // A new run: everything forgotten.
    void clear();

    // A place in the record: what is noted after it can be asked for on its own (a put-back's
    // read-backs, say, apart from what the same step wrote before).
    size_t mark() const;
    // The sectors read back holding what was written since the mark, and written no more since.
    sector_set readBackSince(size_t mark) const;
    // The sectors whose last read-back since the mark found them differing, written no more since.
    sector_set differingSince(size_t mark) const;

    // The sectors the tag's writes put on the medium, confirmed; pass 0 in the filter takes every
    // pass of the step (any_pass), a pass of 0 only writes that are no pass.
    sector_set confirmed(const write_tag& tag, bool any_pass = false) const;
    // Sectors written for the tag whose flush failed (or that no flush has settled yet).
    sector_set unconfirmed(const write_tag& tag, bool any_pass = false) const;
    sector_set pending(const write_tag& tag, bool any_pass = false) const;
    // Of the unconfirmed ones, those a read-back of the medium found without the bytes written (or
    // could not read): shown not to be there, not merely unconfirmed.
    sector_set shownOther(const write_tag& tag, bool any_pass = false) const;
    // The sectors skipped for the tag, and every sector skipped in the run.
    sector_set skippedSectors(const write_tag& tag, bool any_pass = false) const;
    sector_set skippedSectors() const;
    // Any write of the step the device took, confirmed or not: the step changed the disk.
    bool stepWrote(uint32_t step) const;
    // The sectors to which the tag's writes sent only the bytes they already held (sameBytes): the
    // step changed nothing there, whatever the device answered and whatever later steps wrote.
    sector_set unchanged(const write_tag& tag, bool any_pass = false) const;
    // Whether the run may have changed the disk at all: a write was sent to it, whatever the device
    // answered or whether it answered yet.
    bool touched() const;
    // The sectors writes were sent to in the run.
    sector_set sent() const;
    std::vector<flush_entry> flushes() const;
    // The flushes that failed while the step (any of its passes) was under way.
    uint64_t failedFlushes(uint32_t step) const;
    uint64_t failedFlushes() const;
    std::vector<step_outcome> steps() const;

private:
    // differs: a read-back found other bytes than the writes before it put there.
    enum class state { pending, confirmed, unconfirmed, skipped, differs };
    struct entry {
        write_tag tag;
        state s;
        uint64_t first, count;
        bool read_back = false;       // judged by reading the medium, not by a flush
        bool needs_read_back = false; // written after a failed write: no flush confirms it
    };
    sector_set gather(state s, const write_tag& tag, bool any_pass) const;
    // The sectors whose last word since the mark is a read-back that found them so (holding what
    // was written, or differing from it).
    sector_set lastReadBackSince(size_t mark, state found) const;

    mutable std::mutex lock_;
    std::vector<entry> entries_;
    size_t first_pending_ = 0; // entries before it are settled
    std::vector<flush_entry> flushes_;
    std::vector<step_outcome> steps_;
    sector_set sent_;
    // The writes noted as carrying the bytes already there.
    struct same_entry {
        write_tag tag;
        uint64_t first, count;
    };
    std::vector<same_entry> same_;
    bool distrusted_ = false;
};
