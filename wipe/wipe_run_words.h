// The words a run of wipes ends with, when it did not end as planned: for a stop or a failure, what
// each chosen area holds (how far each pass of its wipe went, as the wipe counted the sectors it
// wrote) and which of the steps that were to follow the wipes were done; for a run that went to its
// end with sectors not as planned, one line for each kind of trouble. The words come from the
// message catalogue; the program's report box and the test driver show the same text.
#pragma once

#include <cstdint>

#include "toolkit/FXWString.h"
#include "wipe/wipe_run_report.h"

// Where the run was when it ended, as its dialog showed it: the step under way (1-based; 0 when none
// had begun), of how many, and the share of the whole run's work done, in percent.
struct run_position {
    uint64_t step = 0, steps = 0;
    unsigned percent = 0;
};

// How far the passes of one area's wipe went: "every sector was overwritten once; pass 2 of 3
// reached 40 % (3.2 MB of 8 MB); pass 3 did not begin".
FXWString areaReachText(const wipe_area_report& area);
// A line for each area ("The FAT16 partition of disk 1 (16 MB): ...") and one for each step that was
// to follow a wipe ("... was not deleted."), each line after a line break.
FXWString runAreaLines(const run_summary& summary);
// The words for how the run ended; empty for a plain success. failure_reason says why a failed run
// failed, in the caller's words for the engine's message.
FXWString runOutcomeWords(const run_summary& summary, const run_position& at,
                          const FXWString& failure_reason);
