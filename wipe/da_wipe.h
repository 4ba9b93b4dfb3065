// The wipe classes the disk-administration engine runs: progress to the engine's progress hook
// every 20 blocks and at the end of every range, the engine's cancel query after every block, and
// verify mismatches put to the user through the disk layer's error hook as operation 4 (verify).
#pragma once

#include "wipe/wipe.h"

class da_algorithm_wipe : public algorithm_wipe {
public:
    // Block counter 1, pass count the algorithm's total repetitions, verifying on.
    da_algorithm_wipe(stddisk* disk, WAlgorithm* algorithm) : algorithm_wipe(disk, algorithm) {}

    // Position = done + total x repetition index, whole = total x total repetitions.
    void progress(uint64_t done, uint64_t total) override;
    bool cancelled() override;
    // The disk's error question for DISK_VERIFY: IO_IGNORE_ALL when the user chose "ignore all".
    int verifyMismatch(uint64_t sector) override;
};

// The plain alternating overwrite; the two multipliers place its progress within a larger whole.
class da_simple_wipe : public simple_wipe {
public:
    da_simple_wipe(stddisk* disk, int passes) : simple_wipe(disk, passes) {}

    void setProgressScale(uint64_t offset_ranges, uint64_t whole_ranges) {
        offset_ranges_ = offset_ranges;
        whole_ranges_ = whole_ranges;
    }
    void progress(uint64_t done, uint64_t total) override;
    bool cancelled() override;

private:
    uint64_t offset_ranges_ = 0;
    uint64_t whole_ranges_ = 1;
};

// Shared by both: the block counter rule.
bool wipe_report_due(int& block_counter, uint64_t done, uint64_t total);
