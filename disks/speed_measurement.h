// A disk's transfer rate, measured in the background: random blocks read until the disk's speed
// figure can tell (stddisk::updateSpeed), each disk on a thread of its own, so that finding the
// disks and showing them waits for none of it and several disks are measured at the same time.
//
// The measurement only looks at the disk: a block that cannot be read is passed over without a
// word; it gives up when none of its first blocks can be read, and after a few seconds in any
// case, so a slow or failing disk cannot hold anything up. Whoever needs a rate waits for the
// disk's measurement first; a disk is never deleted while its measurement runs (the computer's disk
// list waits for it).
#pragma once

class stddisk;

// Starts measuring the disk unless it is measured already or being measured.
void start_speed_measurement(stddisk* disk);
// Returns once no measurement of the disk runs (at once when none was started).
void await_speed_measurement(const stddisk* disk);
// Stops every measurement at its next block and waits for them all (the engine's end).
void stop_speed_measurements();
// Whether a measurement of the disk is under way right now.
bool speed_measurement_running(const stddisk* disk);
