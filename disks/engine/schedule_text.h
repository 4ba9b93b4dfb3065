// The schedule as the user reads it: one text per planned step, built from catalogue patterns
// (500 for user operations and text-only steps, 501 for disk-level steps, 499 for partition
// steps), and the display state that a run walks step by step. Also the small texts that name a
// partition type and a disk's bus.
#pragma once

#include <array>
#include <cstdint>
#include <string>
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

// Catalogue text n as a wide text (empty for a number without a text).
FXWString catalogueText(int n);

// The name of a partition type from the type table, or "Unknown(XX)".
FXWString partitionTypeText(uint8_t type);
// The name followed by the type as " (0x..)".
FXWString typeWithCodeText(uint8_t type);
// The name of a file-system kind (FAT12 for kind 5 with a width of 12; ext4 for an ext2 or ext3
// kind whose volume uses ext4's features, DA_FS_EXT4).
FXWString fsKindName(int32_t kind, uint32_t fat_width, bool ext4 = false);
// A partition's type and file system together: the kind's name when the type fits it (with " (LBA)"
// for the LBA types), catalogue text 453 when they disagree, else the type with its code. The FAT
// width tells FAT12 from FAT16 (DA_FAT_BITS).
FXWString partitionTypeFsText(uint8_t type, int32_t kind, bool ext4 = false, uint32_t fat_width = 16);
// A label as the user reads it: the kind's label length of the 64 bytes, trailing blanks removed,
// converted as the kind stores labels (NTFS: UTF-16; FAT and ext2/ext3 their code pages). An NTFS
// label longer than the bytes hold is `whole` (UTF-8, as the engine read it whole, DA_FOUND_LABEL);
// without it, one cut inside a character of two units ends in "…" rather than half a character.
FXWString volumeLabelText(const uint8_t* label, int32_t kind, const std::string& whole = {});
// The current partition's label (DA_VOLUME_LABEL, DA_FS_KIND, DA_FOUND_LABEL).
FXWString volumeLabelText();
// The 64 label bytes for a text in the kind's form, cut to the kind's label length.
std::array<uint8_t, 64> volumeLabelBytes(const FXWString& text, int32_t kind);
// Sets the current partition's label (DA_VOLUME_LABEL) from a text.
void setVolumeLabelText(const FXWString& text);
FXWString diskBusText(uint32_t bus_kind);
