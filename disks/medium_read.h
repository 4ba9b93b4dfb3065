// Reading back what the medium holds of a range, where some of its sectors may not be readable.
#pragma once

#include <cstdint>
#include <vector>

class stddisk;

// Reads the range into `into` (count sectors) past every cache, as stddisk::readMedium does; a range
// whose read fails is read again in halves, down to the sectors that cannot be read, so that one
// unreadable sector costs a few reads around it rather than a read of every sector of the range.
// Answers a flag per sector: true where it could not be read (its bytes in `into` mean nothing).
std::vector<bool> read_medium_narrowing(stddisk& disk, uint64_t first, uint64_t count, uint8_t* into);
