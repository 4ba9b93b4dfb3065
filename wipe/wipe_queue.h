// Queueing wipes as the wipe wizard does when the user reaches its summary: one group of engine
// commands opened by the journal marker 255 (so that going back removes exactly this group), a
// partition-table clear and a whole-disk wipe for each disk chosen whole, a wipe for each partition or
// free region chosen alone (for the sectors of a volume beside the table, followed by the erase of
// its magic where that lies in the first sector), and then, for partitions chosen alone, a delete or
// a format again (none for a partition whose file system is not known: the schedule says so instead).
// Nothing is written here: the commands only enter the journal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/FXWString.h"

class WAlgorithm;

constexpr uint64_t WIPE_JOURNAL_MARKER = 255;
// Catalogue pattern of the schedule line that stands where a format would be, for a partition
// whose file system is not known ({0} its first sector, {1} its disk's number): it is not formatted.
constexpr int WIPE_NOT_FORMATTED_TEXT = 1086;
// The same for a file system the engine cannot lay out there again ({2} the engine's reason).
constexpr int WIPE_CANNOT_FORMAT_TEXT = 1970;
// A step of the schedule that cannot run, said with its reason ({0} the step, {1} why).
constexpr int WIPE_STEP_CANNOT_RUN_TEXT = 2083;
// The table step of a disk wiped whole ({0} the disk's number), and the run's words when it is
// refused: the area was not wiped ({0} the area as its wipe names it, {1} why).
constexpr int WIPE_CLEAR_TABLE_STEP_TEXT = 2084, WIPE_AREA_NOT_WIPED_TEXT = 1973;
// The delete after a partition's wipe ({0} its first sector, {1} its disk's number, {3} its number),
// and the run's words when it is refused ({2} why).
constexpr int WIPE_DELETE_STEP_TEXT = 2086, WIPE_NOT_DELETED_TEXT = 2087;
// Opens each format queued after the wipes: one the engine cannot lay out is taken back alone.
constexpr uint64_t WIPE_FORMAT_MARKER = 254;

// One checked item. A disk: kind 2 and its disk id. A holder: kind 5 (other area), 6 (free), 7 or
// 8 (primary or logical partition) with its disk id, partition id (partitions) and first sector.
struct wipe_choice {
    int kind = 2;
    uint32_t disk_id = 0;
    uint32_t partition_id = 0;
    uint64_t first_sector = 0;
    // The holder's size in sectors when the chooser knew it (0: not checked against the engine).
    uint64_t sectors = 0;
};

enum class after_wipe { nothing = 0, remove = 1, format = 2 };

// The engine's selection is saved around the group and restored after it. Before each holder's wipe
// and after-wipe action the engine must have selected the holder meant (disk, partition, first
// sector, size where known); when it has not, nothing of the group stays in the journal and the
// answer is false, so a wrong area is never queued.
bool queueWipeOperations(const std::vector<wipe_choice>& checked, WAlgorithm* algorithm, after_wipe after);
// The schedule's words for a step that cannot run: the step, then why.
FXWString stepThatCannotRun(const FXWString& step, const std::string& why);
// How many steps of the queued schedule cannot run (each is said with its reason in the schedule).
size_t stepsThatCannotRun();
// Records an operation mark with the marker as its argument.
void setJournalMarker(uint64_t marker);
// Undoes the journal back to and including the operation that the marker opened.
void rollbackJournal(uint64_t marker);
