// The layout rebuild: after every change of a table and after reading, each disk's holder list is
// rebuilt from its table tree, partitions are numbered, free space is found, and drive letters are
// given (disks/drive_letters.h).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class da_computer;
class stddisk;

// Rebuilds every present disk of the computer (all computers when null). Only `disk` (when given)
// is walked with the write bit of `mode`; the others without it.
// Answers false when a table read or write failed on the way.
bool rebuildLayout(da_computer* computer, uint32_t mode, stddisk* disk = nullptr);
// The disk's computer, or the disk alone when it has none.
bool rebuildLayoutOf(stddisk* disk, uint32_t mode);
// One disk's holder list, numbers, free space and engine bytes (no drive letters).
bool rebuildDiskLayout(stddisk* disk, uint32_t mode);
// Copies every free-space holder of the holder list into the saved free-space list.
void saveFreeSpace(stddisk* disk);
// The stretches {first, count} of the disk's account that no change the engine plans frees, which
// are never free space and never widen a wipe: every item but the engine's own partitions, whose
// sectors its holders (as planned) already take. What only the system's readers see (an entry of
// type 0, a 0x85 chain, a GUID table beside the MBR) and every volume stay on the medium whatever
// the engine plans, and so does every table sector read from it: the engine's model may drop an EBR
// whose entry is empty, but until its tables are written the chain on the disk still runs through
// that sector. A volume starting in one of the engine's partitions is the exception: a partition the
// plan deletes takes the volume with it, so that volume is held only while a partition still starts
// where it does.
std::vector<std::pair<uint64_t, uint64_t>> heldBeyondPlan(const stddisk& disk);
