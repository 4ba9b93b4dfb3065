// The schedule as the user reads it: one text per planned step, built from catalogue patterns
// (500 for user operations and text-only steps, 501 for disk-level steps, 499 for partition
// steps), and the display state that a run walks step by step. Also the small texts that name a
// partition type and a disk's bus.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/FXWString.h"

struct schedule_text_step {
    FXWString text;
    uint64_t work = 0; // the step's share of the run, in units of the work scale
};

struct schedule_display_state {
    uint64_t work_done = 0; // before the current step
    uint64_t steps = 0;
    uint64_t current = 0; // 1-based; 0 = none
    uint64_t total_work = 0;
    uint64_t work_scale = 1;
};

// Builds the step texts from the engine's schedule (the backup plan when backup is set) and goes
// to `step`; answers the texts in order.
std::vector<FXWString> buildScheduleText(uint64_t step, bool backup);
const std::vector<schedule_text_step>& scheduleSteps();
const schedule_display_state& scheduleDisplayState();
// 0 = no current step, 1 = the first.
void goToScheduleStep(uint64_t step);
// The next step becomes current, the current one's work counted as done.
void nextScheduleStep();
void clearScheduleSteps();
// The work scale for a sum of durations: 1 below 0x10000, else sum / 0xFFFF + 1.
uint64_t scheduleWorkScale(uint64_t duration_sum);

FXWString partitionTypeText(uint8_t type);
FXWString diskBusText(uint32_t bus_kind);
