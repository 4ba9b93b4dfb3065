// The journal: every command that changes the model while the user plans is recorded here, in the
// order executed. The model the user sees is the disks as read with the journal replayed over them;
// undo and redo move a cursor between the starts of user-level operations (DA_OPERATION_MARK
// records), and da_commit replays the journal once more on the real disks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct journal_record {
    journal_record* next = nullptr;
    journal_record* previous = nullptr;
    uint32_t code = 0;
    uint64_t argument = 0;
    // From one counter that starts at 1 and is never reset: the handle da_execute answers.
    uint64_t serial = 0;
};

journal_record* journal_first();
journal_record* journal_last();
size_t journal_count();

// The first record that has been undone; null when nothing is. Records from it on are the redo part.
journal_record* journal_undo_cursor();
void journal_set_undo_cursor(journal_record* record);

// Appends a command by the collapse rule (repeated settings of one property of one partition keep
// only the last) after discarding the redo part; answers the new record's serial.
uint64_t journal_append(uint32_t code, uint64_t argument);
// Frees the redo part; the cursor becomes null. Answers whether anything was undone.
bool journal_discard_redo();
// Unlinks the first record and hands it over (da_commit carries records out one by one).
journal_record* journal_take_first();
// Frees a record that is not linked: a label record's buffer (the engine's copy) goes with it, and a
// user operation's record tells the delete hook.
void journal_free_record(journal_record* record);
// Frees every record; the cursor becomes null.
void journal_clear();
// Whether a record from `from` up to the undo cursor would still change something when carried out.
// The marks between operations, selections, saves, and restores of a saved selection only say where
// the next command acts: a journal holding nothing else has no work left. A restore is judged by
// the code it puts a value back into, as the save stack will stand when it is carried out.
bool journal_work_left(journal_record* from);

// The record being replayed (null outside a replay) and its serial: a command can tell which record
// it executes.
journal_record* journal_replayed();
uint64_t journal_replayed_serial();
void journal_set_replayed(journal_record* record);

// The save stack of DA_PUSH and DA_POP: top first.
// A label or text value is kept as the engine's own copy of its bytes, so that restoring it never reads
// a buffer that has changed or been freed since the push.
struct save_record {
    uint32_t code = 0;
    uint64_t value = 0;
    bool copied = false;
    std::vector<uint8_t> bytes;
};
void save_stack_push(const save_record& record);
bool save_stack_empty();
save_record save_stack_top();
void save_stack_pop();
size_t save_stack_count();
void save_stack_clear();
