// Holding a run's writes while the user is asked whether to stop it. The question says what the
// disks hold as it is asked ("nothing has been written yet"); the run must not make that untrue while
// the question is open, so every write of the disk layer waits before it reaches a disk until the
// question is answered. A stop answered before anything was written turns the held write down (and
// every later one until the next run), so that the disks are left as they were, as was said.
//
// Held from the GUI thread; waited on by whichever thread writes (the run's worker, a wipe's
// transfers). Reads and flushes are never held.
#pragma once

#include <cstdint>

class write_record;

// From now on a write waits before it reaches a disk, until released or turned down.
void hold_disk_writes();
// Held writes and later ones go on.
void release_disk_writes();
// Held writes and later ones are turned down (as a write the disk refuses: nothing is asked, nothing
// touched) until allow_disk_writes; releases the hold.
void refuse_disk_writes();
// Writes go on as before any hold or refusal (a run's start and end).
void allow_disk_writes();

// Called by the disk layer before each write of count sectors from first: waits while writes are
// held; false when they are turned down. A write that goes on is noted in the disk's record as sent
// before the hold lets go of it: whoever sets the hold and then reads the records finds every write
// already on its way, answered by the device or not.
bool disk_write_may_go_on(write_record& record, uint64_t first, uint64_t count);
// Whether writes are turned down: a write that failed so was stopped by the user, not by the disk.
bool disk_writes_refused();
// How many writes wait at the hold now (for tests that must see the run held).
unsigned disk_writes_waiting();
