// The layout rebuild: after every change of a table and after reading, each disk's holder list is
// rebuilt from its table tree, partitions are numbered, free space is found, and drive letters are
// given (disks/drive_letters.h).
#pragma once

#include <cstdint>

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
