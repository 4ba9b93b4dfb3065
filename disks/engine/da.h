// The disk-administration engine: the one door through which the rest of the program looks at and
// changes disks.
//
//   da_query(code)            the value of a numbered property of the current computer, disk,
//                             holder, pending operation or engine state
//   da_execute(code, arg)     a numbered command: select, save and restore properties, set
//                             parameters, act; state-changing commands are journaled while planning
//
// Both take codes of one code space (disks/engine/da_codes.h) and trade in the 64-bit engine word:
// numbers, flags, ids, sector numbers and pointers all travel in it. Nothing here throws; a failure is
// a number in the last-error word (DA_LAST_ERROR), which the next call clears, and a neutral result.
// Pointers that queries hand out stay owned by the engine.
//
// The engine works in four modes: direct (commands change the model only, nothing is recorded),
// planning (the model changes and commands are appended to the journal), estimate (the journal is
// replayed to build the schedule) and real (da_commit replays the journal on the disks).
//
// One thread at a time drives the engine. While da_commit runs on a worker thread, the GUI thread may
// only execute DA_CANCEL and query DA_CANCEL; those two touch nothing but the atomic cancel flag.
#pragma once

#include <cstdint>
#include <vector>

#include "disks/engine/da_codes.h"
#include "disks/engine/hooks.h"

uint64_t da_query(uint32_t code);
uint64_t da_execute(uint32_t code, uint64_t argument);

// Undo (redo false) or redo one user-level operation, or all of them; the model is rebuilt.
void da_undo_redo(bool redo, bool all);
bool da_nothing_to_undo_redo(bool redo);
// The DA_OPERATION_MARK argument of the operation that undo or redo would affect (0 when none).
uint64_t da_undo_redo_description(bool redo);

// Registers the file-system processors; once, before da_init.
void da_register_file_systems();
// Starts (or restarts) the engine; answers (flags >> 16) << 8 with the initial direct mode in the low byte.
uint64_t da_init(uint32_t flags);
// Carries the journal out on the disks; afterwards DA_LAST_ERROR tells how it went (0 only when
// every step succeeded and nothing was cancelled).
void da_commit();
// Whether da_commit runs now; any thread may ask.
bool da_commit_running();
// Whether the last da_commit was cut short by the cancel flag: records or the journal's last
// operation left undone, or a step that ended early because of it. A flag set once the last step had
// ended stopped nothing, and the run counts as finished. False before any commit and after da_done.
bool da_run_stopped();
// A step of the last da_commit that began to act on the disks: a delete (DA_DELETE_PARTITION), a
// file-system step (DA_FORMAT and the others, by their code) with the disk and the first sector of
// the partition it lays its file system in, or a user operation (DA_USER_OPERATION) with its id. A
// stop or a failure may have cut a begun step short: whether it left what it was to leave, the
// disks tell.
struct da_run_step {
    uint32_t code = 0;
    uint32_t disk_id = 0;
    uint64_t first_sector = 0;
    uint64_t user_operation_id = 0;
};
// The steps in the order they began; emptied when a commit starts and by da_done.
const std::vector<da_run_step>& da_run_steps();
void da_done();

// Texts handed to da_execute (the 64 label bytes of DA_VOLUME_LABEL, the UTF-16 text of
// DA_BACKUP_TEXT) are copied by the engine before it returns: the caller keeps and frees its own
// buffer, and the engine never frees a pointer it was given.
