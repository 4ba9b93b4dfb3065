// A disk's transfer rate, measured in the background: random blocks read until the disk's speed
// figure can tell (stddisk::updateSpeed), each disk on a thread of its own, so that finding the
// disks and showing them waits for none of it. A few disks are measured at the same time; the
// others wait their turn, in the order they came.
//
// The measurement only looks at the disk: a block that cannot be read is passed over without a
// word; it gives up when none of its first blocks can be read, and after a few seconds in any
// case, so a slow or failing disk cannot hold anything up. Whoever needs a rate waits for the
// disk's measurement first (one still waiting its turn starts at once); a disk is never deleted
// while its measurement runs (the computer's disk list waits for it).
#pragma once

class stddisk;

// How many measurements run at the same time at most.
constexpr unsigned SPEED_MEASUREMENTS_AT_ONCE = 2;

// Starts measuring the disk unless it is measured already, being measured or waiting its turn; it
// waits its turn while as many as SPEED_MEASUREMENTS_AT_ONCE run, or while they are held.
void start_speed_measurement(stddisk* disk);
// Holds measurements back: those started from now on wait their turn until the release. A program
// holds them until its first window is drawn, which then competes with none of them.
void hold_speed_measurements();
// Lets the measurements waiting their turn start, a few at a time.
void release_speed_measurements();
// Returns once no measurement of the disk runs (at once when none was started); one waiting its
// turn starts first, whatever runs or is held: someone needs the rate now.
void await_speed_measurement(const stddisk* disk);
// The disk is about to go: one waiting its turn is dropped, one running is waited for.
void forget_speed_measurement(const stddisk* disk);
// Drops the measurements waiting their turn, stops every running one at its next block and waits
// for them all (the engine's end). A hold stays.
void stop_speed_measurements();
// Whether a measurement of the disk is under way right now (not one waiting its turn).
bool speed_measurement_running(const stddisk* disk);
// Whether the disk's measurement is waiting its turn.
bool speed_measurement_waiting(const stddisk* disk);
