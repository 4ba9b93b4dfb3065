// da_execute: the calling rules (error and cancel clearing, verify mode, capture, parameter codes,
// the journal step) and the actions of the selection, engine-switch and save-stack codes.
#include <algorithm>
#include <cstring>
#include <memory>

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/display_list.h"
#include "disks/engine/archive_view.h"
#include "disks/engine/code_table.h"
#include "disks/engine/engine_state.h"
#include "disks/engine/journal.h"
#include "disks/engine/wipe_disk.h"
#include "disks/engine/pending_operation.h"
#include "disks/table_io.h"
#include "disks/vol_handler.h"

namespace {

da_engine_state state;
da_backup_settings backup;

bool in_range(uint32_t code, uint32_t lo, uint32_t hi) {
    return code >= lo && code <= hi;
}

// A command that da_execute records differently from how it was given (a selection by number or path
// is replayed as a selection by id, so that a replay finds the same object).
struct journal_override {
    bool set = false;
    uint32_t code = 0;
    uint64_t argument = 0;
    bool suppress = false; // a push or pop the save stack keeps out of the journal
};

void select_partition_recorded(holder* h, journal_override& rec) {
    select_holder(h);
    rec.set = true;
    rec.code = DA_PARTITION_ID;
    rec.argument = h ? h->id() : 0;
}

holder* holder_at_sector(stddisk* d, uint64_t sector) {
    holder* table = nullptr;
    for (holder* h = d->holders.head; h; h = h->next) {
        if (sector < h->first_sector || sector > h->lastSector() || h->sector_count == 0) continue;
        if (!h->isTable()) return h;
        table = h; // the innermost table that holds it, when nothing else does
    }
    return table;
}

void rebuild_order() {
    rebuildDisplayList();
}

// The bytes a label or text value points at, as the engine keeps them (empty for a null pointer).
std::vector<uint8_t> value_bytes(value_kind kind, uint64_t value) {
    std::vector<uint8_t> bytes;
    if (!value) return bytes;
    if (kind == value_kind::label) {
        const auto* p = reinterpret_cast<const uint8_t*>(value);
        bytes.assign(p, p + LABEL_BYTES);
    } else {
        const auto* p = reinterpret_cast<const char16_t*>(value);
        size_t n = 0;
        while (p[n])
            ++n;
        const auto* b = reinterpret_cast<const uint8_t*>(p);
        bytes.assign(b, b + (n + 1) * sizeof(char16_t));
    }
    return bytes;
}

uint64_t push(uint64_t code, journal_override& rec) {
    save_record r;
    r.code = uint32_t(code);
    if (code != DA_PUSH_MARKER) {
        // Only a property whose query answers what its command sets can be restored by a pop.
        const da_code_info* row = da_code(r.code);
        if (!row || row->query == query_kind::none || row->command == command_kind::none ||
            row->value == value_kind::not_saved) {
            set_error(DA_ERR_UNKNOWN_CODE);
            return 0;
        }
        r.value = da_query(r.code);
        if (row->value == value_kind::label || row->value == value_kind::text) {
            r.copied = r.value != 0;
            r.bytes = value_bytes(row->value, r.value);
        }
    }
    // Reading the value is not a failure of the push.
    state.last_error = 0;
    save_stack_push(r);
    if (in_range(r.code, 78, 111)) rec.suppress = true;
    return 0;
}

uint64_t pop_one(uint32_t wanted, journal_override& rec) {
    if (save_stack_empty()) {
        set_error(DA_ERR_NOTHING_SAVED);
        return 0;
    }
    save_record top = save_stack_top();
    // A marker is taken off only by a pop of the marker.
    if (top.code == DA_PUSH_MARKER) {
        set_error(DA_ERR_NOTHING_SAVED);
        return 0;
    }
    // The value goes back into the code named, or into the code it was saved from.
    const uint32_t code = wanted ? wanted : top.code;
    const uint64_t value = top.copied ? reinterpret_cast<uint64_t>(top.bytes.data()) : top.value;
    if (in_range(code, 78, 111)) {
        da_execute(code, value);
        rec.suppress = true;
    } else {
        // Restoring must not itself be recorded: the recorded pop replays it.
        const uint8_t direct = state.direct_mode;
        state.direct_mode = 1;
        da_execute(code, value);
        state.direct_mode = direct;
    }
    save_stack_pop();
    state.last_error = 0;
    return 0;
}

uint64_t pop(uint64_t argument, journal_override& rec) {
    if (argument != DA_PUSH_MARKER) return pop_one(uint32_t(argument), rec);
    rec.suppress = true;
    for (;;) {
        if (save_stack_empty()) {
            set_error(DA_ERR_NOTHING_SAVED);
            return 0;
        }
        if (save_stack_top().code == DA_PUSH_MARKER) {
            save_stack_pop();
            return 0;
        }
        // Each single pop is recorded by its own rule.
        da_execute(DA_POP, 0);
    }
}

void set_order_option(uint32_t code, uint64_t a) {
    auto& o = displayOptions();
    switch (code) {
    case DA_ORDER_TABLES: o.include_tables = a != 0; break;
    case DA_ORDER_COMPUTER_ID: o.computer = a ? findComputer(uint32_t(a)) : nullptr; break;
    case DA_ORDER_DESCENDING: o.descending = a != 0; break;
    case DA_ORDER_DISK_ID: o.disk = a ? find_disk_by_id(uint32_t(a)) : nullptr; break;
    case DA_LETTER_SET: o.letter_set = int(a & 7); break;
    case DA_ORDER_MODE: o.sort_key = int(a); break;
    case DA_ORDER_BY_NUMBER: o.by_number = a != 0; break;
    case DA_NUMBER_SCHEME: o.scheme = int(a); break;
    case DA_ORDER_NO_FREE_SPACE: o.leave_out_free = a != 0; break;
    }
    rebuild_order();
}

uint64_t check_fs(holder* h) {
    fs_info* fi = fs_info_of(h);
    if (!h || !fi || !fi->analysed) {
        set_error(DA_ERR_NO_PARTITION);
        return 0;
    }
    resizer::coded_message m = check_file_system(fi->analysed, h, 0, false);
    if (m) {
        state.last_message = m;
        set_error(DA_ERR_FS_MESSAGE);
    }
    return 0;
}

uint64_t check_disk(stddisk* d) {
    if (!d) {
        set_error(DA_ERR_NO_DISK);
        return 0;
    }
    auto& counters = da_check_progress();
    counters = {};
    for (holder* h = d->holders.head; h; h = h->next)
        if (fs_info* fi = fs_info_of(h); fi && fi->analysed && needs_check(fi->analysed, h)) ++counters.total;
    for (holder* h = d->holders.head; h; h = h->next) {
        if (state.cancel.load()) break;
        fs_info* fi = fs_info_of(h);
        if (!fi || !fi->analysed || !needs_check(fi->analysed, h)) continue;
        if (resizer::coded_message m = check_file_system(fi->analysed, h, 0, false)) {
            state.last_message = m;
            set_error(DA_ERR_FS_MESSAGE);
        }
    }
    counters = {};
    return state.cancel.load() ? 0 : 1;
}

uint64_t action(uint32_t code, uint64_t a, journal_override& rec) {
    auto& e = state;
    switch (code) {
    case DA_CLEAR_MARKS: clearMarks(); return 0;
    case DA_ARCHIVE_COMPUTER:
        e.computer = nextComputer(e.computer, [](da_computer* c) { return !c->isLocal(); });
        return 0;
    case DA_OPEN_ARCHIVE: {
        // The archive object is the engine's from here on, whether a computer comes of it or not.
        std::unique_ptr<backup_archive> archive(reinterpret_cast<backup_archive*>(a));
        archive_computer* c = openArchiveComputer(std::move(archive));
        if (!c) {
            set_error(DA_ERR_NO_COMPUTER);
            return 0;
        }
        analyse_all_partitions(true, &e.cancel);
        rebuild_order();
        select_disk(nullptr);
        e.computer = c;
        rec.set = true;
        rec.code = DA_COMPUTER_ID;
        rec.argument = c->id();
        return 0;
    }
    case DA_ARCHIVE_RATE: {
        if (!e.computer || e.computer->isLocal()) {
            set_error(DA_ERR_NO_COMPUTER);
            return 0;
        }
        if (a)
            for (stddisk* d = e.computer->firstDisk(); d; d = d->nextInComputer())
                static_cast<archive_disk*>(d)->rate = a;
        return 0;
    }
    case DA_LOCAL_COMPUTER:
        if (!localComputer()) {
            set_error(DA_ERR_NO_COMPUTER);
            return 0;
        }
        e.computer = localComputer();
        return 0;
    case DA_END_OPERATION: return pending_end();
    case DA_BEGIN_CHANGE:
    case DA_BEGIN_COPY:
    case DA_BEGIN_COPY_EMPTY:
    case DA_BEGIN_CREATE: return pending_begin(code, code == DA_BEGIN_CHANGE);
    case DA_COPY_DISK: return execute_copy_disk(a);
    case DA_COPY_TABLE_SECTOR: return execute_copy_table_sector(a);
    case DA_BACKUP_RUN: return execute_backup_run(a);
    case DA_NEXT_HOLDER: {
        stddisk* d = current_disk();
        if (!d) {
            set_error(DA_ERR_NO_DISK);
            return 0;
        }
        holder* h = current_holder();
        select_holder(h && h->disk == d ? h->next : d->holders.head);
        return 0;
    }
    case DA_NEXT_PARTITION: {
        holder* h = current_holder();
        do
            h = next_partition(h);
        while (h && !h->isPartition());
        select_holder(h);
        if (h) select_disk(h->disk), select_holder(h);
        return 0;
    }
    case DA_OPEN_LOCAL_COMPUTER: {
        const bool fresh = localComputer() == nullptr;
        local_computer* c = getLocalComputer();
        if (!c) {
            set_error(DA_ERR_NO_COMPUTER);
            return 0;
        }
        if (fresh) readTables(c);
        analyse_all_partitions(true, &e.cancel);
        e.computer = c;
        rec.set = true;
        rec.code = DA_COMPUTER_ID;
        rec.argument = c->id();
        return 0;
    }
    case DA_BACKUP_RESET:
        backup.step_value = 0;
        backup.text.clear();
        for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d)) {
            d->setBackupWord(0);
            for (holder* h = d->holders.head; h; h = h->next)
                if (h->isPartition()) h->setWord(0);
        }
        return 0;
    case DA_CHECK_FS: return check_fs(current_holder());
    case DA_CLOSE_COMPUTER: {
        da_computer* c = e.computer;
        if (!c) {
            set_error(DA_ERR_NO_COMPUTER);
            return 0;
        }
        auto& o = displayOptions();
        if (o.computer == c) o.computer = nullptr;
        if (o.disk && o.disk->computer() == c) o.disk = nullptr;
        stddisk* d = current_disk();
        if (d && d->computer() == c) select_disk(nullptr);
        for (stddisk* x = c->firstDisk(); x; x = x->nextInComputer())
            fs_cache_forget_disk(x);
        destroyComputers([c](da_computer* x) { return x == c; });
        e.computer = localComputer();
        rebuild_order();
        return 0;
    }
    case DA_DISCARD_REDO:
        if (journal_discard_redo()) rebuild_model();
        return 0;
    case DA_CHECK_DISK: return check_disk(current_disk());
    case DA_MARKED: {
        holder* h = current_holder();
        if (!h || !h->disk) {
            set_error(DA_ERR_NO_PARTITION);
            return 0;
        }
        h->mark = 1;
        h->disk->matched = true;
        return 0;
    }
    case DA_REPLAY_CAPTURED:
        e.capture = 0;
        for (uint32_t i = 0; i < e.captured.size(); ++i) {
            if (!e.captured[i]) continue;
            e.captured[i] = 0;
            da_execute(53 + i, e.captured_value[i]);
        }
        return 0;
    case DA_NEXT_IN_ORDER: {
        const auto& list = displayList();
        holder* h = current_holder();
        holder* next = nullptr;
        if (!h) {
            next = list.empty() ? nullptr : list.front();
        } else {
            auto it = std::find(list.begin(), list.end(), h);
            if (it != list.end() && ++it != list.end()) next = *it;
        }
        select_holder(next);
        if (next) select_disk(next->disk), select_holder(next);
        return 0;
    }
    case DA_PUSH_ORDER:
        for (uint32_t c : {DA_PUSH_MARKER, DA_ORDER_TABLES, DA_ORDER_DESCENDING, DA_ORDER_DISK_ID, DA_LETTER_SET,
                           DA_ORDER_MODE, DA_ORDER_BY_NUMBER, DA_NUMBER_SCHEME, DA_ORDER_NO_FREE_SPACE})
            da_execute(DA_PUSH, c);
        return 0;
    case DA_COMPUTER_ID: e.computer = a ? findComputer(uint32_t(a)) : nullptr; return 0;
    case DA_PARTITION_NUMBER: {
        stddisk* d = current_disk();
        select_partition_recorded(d && a ? findByNumber(d, 0, uint32_t(a)) : nullptr, rec);
        return 0;
    }
    case DA_DISK_ID: {
        stddisk* d = a ? find_disk_by_id(uint32_t(a)) : nullptr;
        select_disk(d);
        return 0;
    }
    case DA_DISK_NUMBER:
        if (!e.computer) {
            set_error(DA_ERR_NO_COMPUTER);
            return 0;
        }
        select_disk(e.computer->diskAt(uint32_t(a)));
        return 0;
    case DA_DISK_TAG: {
        stddisk* d = current_disk();
        if (!d) {
            set_error(DA_ERR_NO_DISK);
            return 0;
        }
        d->fingerprint = uint32_t(a);
        return 0;
    }
    case DA_SELECT_AT_SECTOR: {
        stddisk* d = current_disk();
        if (!d) {
            set_error(DA_ERR_NO_DISK);
            return 0;
        }
        select_holder(holder_at_sector(d, a));
        return 0;
    }
    case DA_HOLDER: {
        // Only an object that is in the model is taken; anything else selects none. A partition is
        // recorded by its id, which a replay finds again in the rebuilt model.
        auto* h = reinterpret_cast<holder*>(a);
        if (!holder_in_model(h)) h = nullptr;
        if (h) select_disk(h->disk);
        select_holder(h);
        if (h && h->isPartition()) {
            rec.set = true;
            rec.code = DA_PARTITION_ID;
            rec.argument = h->id();
        }
        return 0;
    }
    case DA_PARTITION_ID: {
        holder* h = a > 1 ? findPartition(uint32_t(a)) : nullptr;
        if (a == 1 && pending_active()) {
            // The pending operation's new partition (none while it has no holder).
            h = pending().new_holder && holder_in_model(pending().new_holder) ? pending().new_holder : nullptr;
        }
        if (h) select_disk(h->disk);
        select_holder(h);
        return 0;
    }
    case DA_OPERATION_MARK: return 0;
    case DA_PATH_PARTITION: {
        if (!e.computer) {
            set_error(DA_ERR_NO_COMPUTER);
            return 0;
        }
        uint32_t id = e.computer->partitionOfPath(reinterpret_cast<const char16_t*>(a));
        holder* h = id ? findPartition(id) : nullptr;
        if (h) select_disk(h->disk);
        select_partition_recorded(h, rec);
        return 0;
    }
    case DA_POP: return pop(a, rec);
    case DA_PUSH: return push(a, rec);
    case DA_TABLE_ENTRY: {
        holder* h = current_holder();
        if (!h || !h->parent_table || a > 3 || !h->parent_table->slots[a].child) {
            set_error(DA_ERR_NO_PARTITION);
            return 0;
        }
        select_holder(h->parent_table->slots[a].child);
        return 0;
    }
    case DA_PARTITION_TAG: {
        fs_info* fi = fs_info_of(current_holder());
        if (!fi) {
            set_error(DA_ERR_NO_PARTITION);
            return 0;
        }
        fi->tag = a;
        return 0;
    }
    case DA_ACTIVE:
    case DA_HIDE_STATE:
    case DA_DRIVE_LETTER:
    case DA_PARTITION_TYPE:
    case DA_TABLE_SLOT:
    case DA_VOLUME_LABEL:
    case DA_DISK_MBR_MODE:
        return execute_property(code, a);
    case DA_DELETE_PARTITION: return execute_delete_partition(false);
    case DA_USER_OPERATION: return execute_user_operation(a);
    case DA_WIPE_DISK: return execute_wipe_disk(a, false);
    case DA_BACKUP_STEP_VALUE: backup.step_value = a; return 0;
    case DA_DISK_BACKUP: {
        stddisk* d = current_disk();
        if (!d) {
            set_error(DA_ERR_NO_DISK);
            return 0;
        }
        d->setBackupWord(uint32_t(a));
        return 0;
    }
    case DA_BACKUP_TEXT:
        // The engine's own copy: the caller's text may go as soon as this returns.
        backup.text = value_bytes(value_kind::text, a);
        return 0;
    case DA_PARTITION_BACKUP: {
        holder* h = current_holder();
        if (!h || !h->isPartition()) {
            set_error(DA_ERR_NO_PARTITION);
            return 0;
        }
        h->setWord(uint32_t(a));
        return 0;
    }
    case DA_BACKUP_RATE: backup.rate_divisor = a; return 0;
    case DA_BACKUP_TARGET: {
        local_computer* c = localComputer();
        if (!c) {
            set_error(DA_ERR_NO_COMPUTER);
            return 0;
        }
        backup.target = a ? c->partitionOfPath(reinterpret_cast<const char16_t*>(a)) : 0;
        return 0;
    }
    case DA_BACKUP_PLAN:
        if (a == 0) {
            backup.plan = 0;
            clear_schedule();
            return 0;
        }
        return execute_backup_plan(a);
    case DA_VERIFY_MODE: e.verify_mode = a != 0; return 0;
    case DA_LOCK_DISK: {
        stddisk* d = current_disk();
        if (!d) {
            set_error(DA_ERR_NO_DISK);
            return 0;
        }
        if (a) return lockDiskVolumes(d, VOLUME_LOCK_STOP_ON_FAILURE, nullptr, false);
        unlockDiskVolumes(d, 0);
        return 0;
    }
    case DA_NEXT_DISK: {
        da_computer* c = a ? displayOptions().computer : e.computer;
        stddisk* d = current_disk();
        stddisk* next;
        if (c)
            next = d && d->computer() == c ? d->nextInComputer() : c->firstDisk();
        else
            next = nextDisk(d);
        select_disk(next);
        return 0;
    }
    case DA_LAST_ERROR: e.last_error = uint32_t(a); return 0;
    case DA_VOLUME_LOCK: {
        holder* h = current_holder();
        if (!h) {
            set_error(DA_ERR_NO_PARTITION);
            return 0;
        }
        if (a) return h->lockVolume(0);
        h->unlockVolume(0);
        return 0;
    }
    case DA_QUIET_COMMIT: e.quiet_commit = a != 0; return 0;
    case DA_SCHEDULE_VIEW:
        if (a) {
            rebuild_model();
            e.schedule_view = 1;
        } else {
            e.schedule_view = 0;
            clear_schedule();
        }
        return 0;
    case DA_SCHEDULE_CURSOR:
        e.schedule_cursor = a == 0 ? schedule_first() : e.schedule_cursor ? e.schedule_cursor->next : nullptr;
        return 0;
    case DA_SCHEDULE_AFTER: e.schedule_after = a != 0; return 0;
    case DA_INITIAL_VIEW: e.initial_view = a != 0; return 0;
    case DA_ORDER_TABLES:
    case DA_ORDER_COMPUTER_ID:
    case DA_ORDER_DESCENDING:
    case DA_ORDER_DISK_ID:
    case DA_LETTER_SET:
    case DA_ORDER_MODE:
    case DA_ORDER_BY_NUMBER:
    case DA_NUMBER_SCHEME:
    case DA_ORDER_NO_FREE_SPACE:
        set_order_option(code, a);
        return 0;
    case DA_CAPTURE:
        e.captured.fill(0);
        e.capture = a != 0;
        return 0;
    case DA_NO_JOURNAL: e.direct_mode = a != 0; return 0;
    case DA_USER_WORD_A: e.user_word_a = a; return 0;
    case DA_USER_WORD_B: e.user_word_b = a; return 0;
    default: set_error(DA_ERR_UNKNOWN_CODE); return 0;
    }
}

} // namespace

da_engine_state& engine() {
    return state;
}
da_backup_settings& backup_settings() {
    return backup;
}

bool holder_in_model(const holder* h) {
    if (!h) return false;
    for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d))
        for (holder* x = d->holders.head; x; x = x->next)
            if (x == h) return true;
    return false;
}

holder* current_holder() {
    if (state.current && !holder_in_model(state.current)) state.current = nullptr;
    return state.current;
}

stddisk* current_disk() {
    if (!state.disk) return nullptr;
    for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d))
        if (d == state.disk) return d;
    state.disk = nullptr;
    return nullptr;
}

stddisk* writable_current_disk() {
    stddisk* d = current_disk();
    if (!d) {
        set_error(DA_ERR_NO_DISK);
        return nullptr;
    }
    if (!d->writable()) {
        set_error(DA_ERR_READ_ONLY);
        return nullptr;
    }
    return d;
}

void select_holder(holder* h) {
    state.current = h;
}

void select_disk(stddisk* d) {
    if (d != state.disk) state.current = nullptr;
    state.disk = d;
    if (d && d->computer()) state.computer = d->computer();
}

uint64_t da_execute(uint32_t code, uint64_t argument) {
    auto& e = state;
    // The cancel button: only the atomic flag is touched, so the GUI thread may issue it while the
    // worker runs the engine, and the worker's last error stays.
    if (code == DA_CANCEL) {
        e.cancel.store(argument ? 1 : 0);
        return 0;
    }
    e.last_error = 0;
    // During a commit only the commit's start clears the flag; a cancel pressed meanwhile must
    // survive the commands that follow.
    if (!e.committing) e.cancel.store(0);

    const da_code_info* row = da_code(code);
    // The engine copies every label and text it is given and never frees the caller's buffer: the
    // copy is what the command works with and what a journal record keeps.
    std::unique_ptr<uint8_t[]> label_copy;
    if (row && row->value == value_kind::label && argument) {
        label_copy.reset(new uint8_t[LABEL_BYTES]);
        std::memcpy(label_copy.get(), reinterpret_cast<const uint8_t*>(argument), LABEL_BYTES);
        argument = reinterpret_cast<uint64_t>(label_copy.get());
    }

    if (e.verify_mode && code != DA_VERIFY_MODE) {
        const uint64_t current = da_query(code);
        bool same = current == argument;
        // A label or text is the same when its bytes are.
        if (row && (row->value == value_kind::label || row->value == value_kind::text))
            same = value_bytes(row->value, current) == value_bytes(row->value, argument);
        e.last_error = same ? 0 : DA_ERR_VERIFY_MISMATCH;
        return 0;
    }
    // A value the command cannot hold is refused before anything is captured, begun or recorded.
    if (row && row->command != command_kind::none && row->max_argument && argument > row->max_argument) {
        set_error(DA_ERR_NO_PARTITION);
        return 0;
    }
    if (e.capture && in_range(code, 53, 75)) {
        e.captured[code - 53] = 1;
        e.captured_value[code - 53] = argument;
    }

    journal_override rec;
    uint64_t result = 0;
    if (!row || row->command == command_kind::none) {
        set_error(DA_ERR_UNKNOWN_CODE);
    } else if (row->command == command_kind::parameter) {
        // A parameter shapes the pending operation on the current holder, begun as a change when
        // the holder is not already the operation's new partition.
        if (!is_pending_new_partition(current_holder())) pending_begin(DA_BEGIN_CHANGE, false);
        if (!e.last_error) {
            pending().changed = true;
            result = pending_parameter(code, argument);
        }
    } else {
        result = action(code, argument, rec);
    }

    // The journal step.
    const bool excluded = in_range(code, 16, 24) || in_range(code, 78, 111) || e.estimate_mode || e.direct_mode ||
                          e.real_mode || rec.suppress;
    if (!excluded) {
        if (journal_first() == nullptr || journal_undo_cursor() == journal_first()) unlockAllVolumes(VOLUME_LOCK_QUIET);
        result = journal_append(rec.set ? rec.code : code, rec.set ? rec.argument : argument);
        // The record keeps the engine's copy of the label.
        if (!rec.set) label_copy.release();
    }
    return result;
}
