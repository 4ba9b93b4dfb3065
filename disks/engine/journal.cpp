#include "disks/engine/journal.h"

#include <vector>

#include "disks/engine/code_table.h"
#include "disks/engine/da_codes.h"
#include "disks/engine/hooks.h"

namespace {

journal_record* first = nullptr;
journal_record* last = nullptr;
journal_record* cursor = nullptr;
journal_record* replayed = nullptr;
uint64_t replayed_serial = 0;
uint64_t next_serial = 1;
std::vector<save_record> save_stack; // top at the back

void unlink(journal_record* r) {
    if (r->previous)
        r->previous->next = r->next;
    else
        first = r->next;
    if (r->next)
        r->next->previous = r->previous;
    else
        last = r->previous;
    r->next = r->previous = nullptr;
}

// Frees r and every record after it.
void free_from(journal_record* r) {
    while (r) {
        journal_record* next = r->next;
        if (cursor == r) cursor = nullptr;
        unlink(r);
        journal_free_record(r);
        r = next;
    }
}

// The selection command that names what a property command changes; 0 for other codes.
uint32_t selection_code_of(uint32_t code) {
    switch (code) {
    case DA_ACTIVE:
    case DA_HIDE_STATE:
    case DA_VOLUME_LABEL:
    case DA_PARTITION_TYPE:
    case DA_TABLE_SLOT:
        return DA_PARTITION_ID;
    case DA_DISK_MBR_MODE:
        return DA_DISK_ID;
    default:
        return 0;
    }
}

// Commands that only choose what the next command acts on (the computer, the disk, the object) or
// divide the journal: carried out or not, the disks stay as they are.
bool only_selects(uint32_t code) {
    switch (code) {
    case DA_OPERATION_MARK:
    case DA_COMPUTER_ID:
    case DA_DISK_ID:
    case DA_DISK_NUMBER:
    case DA_SELECT_AT_SECTOR:
    case DA_NEXT_HOLDER:
    case DA_NEXT_PARTITION:
    case DA_HOLDER:
    case DA_PARTITION_ID:
    case DA_PARTITION_NUMBER:
    case DA_PATH_PARTITION:
        return true;
    default:
        return false;
    }
}

// Whether a push of the code saves a value (the engine refuses the others, and saves nothing).
bool saves_a_value(uint32_t code) {
    const da_code_info* row = da_code(code);
    return row && row->query != query_kind::none && row->command != command_kind::none &&
           row->value != value_kind::not_saved;
}

} // namespace

journal_record* journal_first() {
    return first;
}
journal_record* journal_last() {
    return last;
}
size_t journal_count() {
    size_t n = 0;
    for (journal_record* r = first; r; r = r->next)
        ++n;
    return n;
}

journal_record* journal_undo_cursor() {
    return cursor;
}
void journal_set_undo_cursor(journal_record* record) {
    cursor = record;
}

uint64_t journal_append(uint32_t code, uint64_t argument) {
    journal_discard_redo();
    if (uint32_t selection = selection_code_of(code); selection && last && last->code == selection) {
        // [selection X] [property] ([mark]) [selection X] + property: the older setting and what
        // follows it go, so one property of one object keeps only its last value.
        journal_record* older = last->previous;
        if (older && older->code == DA_OPERATION_MARK) older = older->previous;
        if (older && older->code == code && older->previous && older->previous->code == selection &&
            older->previous->argument == last->argument)
            free_from(older);
    }
    auto* r = new journal_record;
    r->code = code;
    r->argument = argument;
    r->serial = next_serial++;
    r->previous = last;
    if (last)
        last->next = r;
    else
        first = r;
    last = r;
    return r->serial;
}

bool journal_discard_redo() {
    if (!cursor) return false;
    free_from(cursor);
    cursor = nullptr;
    return true;
}

journal_record* journal_take_first() {
    journal_record* r = first;
    if (!r) return nullptr;
    if (cursor == r) return nullptr;
    unlink(r);
    return r;
}

void journal_free_record(journal_record* r) {
    if (!r) return;
    if (r->code == DA_VOLUME_LABEL) delete[] reinterpret_cast<uint8_t*>(r->argument);
    if (r->code == DA_USER_OPERATION) da_invoke_delete_user_operation(r->serial);
    if (replayed == r) replayed = nullptr;
    delete r;
}

void journal_clear() {
    free_from(first);
    cursor = nullptr;
}

bool journal_work_left(journal_record* r) {
    // The codes on the save stack, top at the back, as each record will find them.
    std::vector<uint32_t> saved;
    for (const save_record& s : save_stack)
        saved.push_back(s.code);
    for (; r && r != cursor; r = r->next) {
        if (r->code == DA_PUSH) {
            // Saving reads a value and changes none.
            if (saves_a_value(uint32_t(r->argument))) saved.push_back(uint32_t(r->argument));
            continue;
        }
        if (r->code == DA_POP) {
            // A stack that is not as expected (a marker on top, nothing saved) is not guessed at.
            if (saved.empty() || saved.back() == DA_PUSH_MARKER) return true;
            const uint32_t into = r->argument ? uint32_t(r->argument) : saved.back();
            saved.pop_back();
            if (!only_selects(into)) return true;
            continue;
        }
        if (!only_selects(r->code)) return true;
    }
    return false;
}

journal_record* journal_replayed() {
    return replayed;
}
uint64_t journal_replayed_serial() {
    return replayed_serial;
}
void journal_set_replayed(journal_record* record) {
    replayed = record;
    replayed_serial = record ? record->serial : 0;
}

void save_stack_push(const save_record& record) {
    save_stack.push_back(record);
}
bool save_stack_empty() {
    return save_stack.empty();
}
save_record save_stack_top() {
    return save_stack.empty() ? save_record{} : save_stack.back();
}
void save_stack_pop() {
    if (!save_stack.empty()) save_stack.pop_back();
}
size_t save_stack_count() {
    return save_stack.size();
}
void save_stack_clear() {
    save_stack.clear();
}
