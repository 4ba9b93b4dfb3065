#include "wipe/da_wipe.h"

#include "disks/disk.h"
#include "wipe/wipe_hooks.h"

bool wipe_report_due(int& block_counter, uint64_t done, uint64_t total) {
    ++block_counter;
    // The counter starts at 1: reports after the 19th, 39th ... block, and at every range's end.
    return done == total || block_counter % 20 == 0;
}

void da_algorithm_wipe::progress(uint64_t done, uint64_t total) {
    if (!wipe_report_due(block_counter_, done, total)) return;
    call_wipe_progress_hook(done + total * uint64_t(repetition_index_), total * uint64_t(pass_count_));
}

bool da_algorithm_wipe::cancelled() {
    return call_wipe_cancel_hook();
}

int da_algorithm_wipe::verifyMismatch(uint64_t sector) {
    // The disk layer turns "ignore all" into ignore and remembers it; for a verify it means: stop
    // comparing for the rest of the run.
    bool ignoring_before = disk_->ignoring_all_errors();
    int answer = disk_->answer_io_error(DISK_VERIFY, sector);
    if (answer == IO_IGNORE && !ignoring_before && disk_->ignoring_all_errors()) return IO_IGNORE_ALL;
    return answer;
}

void da_simple_wipe::progress(uint64_t done, uint64_t total) {
    if (!wipe_report_due(block_counter_, done, total)) return;
    call_wipe_progress_hook(done + total * offset_ranges_, total * whole_ranges_);
}

bool da_simple_wipe::cancelled() {
    return call_wipe_cancel_hook();
}
