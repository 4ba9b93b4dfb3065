// A user operation that overwrites a sector range of one disk with the plain alternating 0x00 / 0xFF
// passes (da_simple_wipe). Nothing in the program schedules one today; it is the simple counterpart
// of AlgorithmWipeOperation for callers that want no algorithm.
#pragma once

#include <cstdint>

#include "disks/engine/user_operation.h"

class stddisk;

class SimpleWipeOperation : public FXQUserDAOperation {
public:
    SimpleWipeOperation(stddisk* disk, uint64_t first, uint64_t count, uint32_t passes);

    // Passes times the sector count.
    uint64_t amountOfWork() override;
    // Catalogue text 1038 with {passes, the disk's position in its computer, sector count}.
    void describe(FXWString& text) override;
    // The simple wipe over (first, count); false when it did not complete (a failure or a cancel,
    // reported as a coded message like the algorithm wipe's).
    bool execute() override;

private:
    uint32_t disk_id_; // the disk is found again by id when the operation runs
    uint64_t first_, count_;
    uint32_t passes_;
};
