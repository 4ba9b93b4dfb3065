/*
 * Tries a range in one read and splits it only where that fails, collecting the failures in one
 * flag vector that the whole recursion shares.
 */
#include "disks/medium_read.h"

#include "disks/disk.h"

namespace {

void read_halving(stddisk& disk, uint64_t first, uint64_t i, uint64_t n, uint8_t* into,
                  std::vector<bool>& unread) {
    if (disk.readMedium(first + i, into + i * disk.sectorSize(), n)) return;
    // Halving ends here; a larger n always leaves two non-empty halves, as 5 gives 2 and 3.
    if (n == 1) {
        unread[i] = true;
        return;
    }
    read_halving(disk, first, i, n / 2, into, unread);
    read_halving(disk, first, i + n / 2, n - n / 2, into, unread);
}

} // namespace

std::vector<bool> read_medium_narrowing(stddisk& disk, uint64_t first, uint64_t count, uint8_t* into) {
    std::vector<bool> unread(count, false);
    if (count > 0) read_halving(disk, first, 0, count, into, unread);
    return unread;
}
