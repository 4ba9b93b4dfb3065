// da_execute: the calling rules (error and cancel clearing, verify mode, capture, parameter codes,
// the journal step) and the handlers of the selection, computer, save-stack and engine-word codes.
#include <algorithm>
#include <cstring>
#include <memory>

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/display_list.h"
#include "disks/engine/archive_view.h"
#include "disks/engine/code_handlers.h"
#include "disks/engine/code_table.h"
#include "disks/engine/engine_state.h"
#include "disks/engine/journal.h"
#include "disks/engine/pending_operation.h"
#include "disks/engine/wipe_disk.h"
#include "disks/table_io.h"
#include "disks/vol_handler.h"

namespace {

// The engine's single state record. Handlers in this source use it directly, other sources reach
// it through engine(). Only the cancel flag is atomic, so the other fields belong to the thread
// that runs the commands.
da_engine_state state;
da_backup_settings backup;

bool in_range(uint32_t code, uint32_t lo, uint32_t hi) {
    return code >= lo && code <= hi;
}

// The selection is journaled as a partition id, 0 for none, so a replay does not have to resolve a
// number or path again in a model that may have changed.
void select_partition_recorded(holder* h, da_command& c) {
    select_holder(h);
    c.record_as(DA_PARTITION_ID, h ? h->id() : 0);
}

// A table's range can also cover the partitions inside it, so a table is only remembered while the
// walk goes on, and the first covering holder that is not a table wins at once. Null means that no
// holder covers the sector.
holder* holder_at_sector(stddisk* d, uint64_t sector) {
    holder* table = nullptr;
    for (holder* h = d->holders.head; h; h = h->next) {
        if (sector < h->first_sector || sector > h->lastSector() || h->sector_count == 0) continue;
        if (!h->isTable()) return h;
        table = h; // the innermost table that holds it, when nothing else does
    }
    return table;
}

} // namespace

// The value is a pointer carried in 64 bits; zero gives no bytes. A label is taken as a fixed
// block, so its buffer must have LABEL_BYTES readable bytes even when the text is shorter. Any
// other kind is read as UTF-16 up to its NUL, so callers test the kind before they come here.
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
        // The NUL is copied too, so the bytes can be handed back as a complete text: two units of
        // text give (2 + 1) * 2 = 6 bytes.
        bytes.assign(b, b + (n + 1) * sizeof(char16_t));
    }
    return bytes;
}

void rebuild_order() {
    rebuildDisplayList();
}

namespace {

// Saves the present value of a property, read through da_query, for a later pop. A marker carries
// no value; it only bounds a group of saved records.
uint64_t push(uint64_t code, da_command& rec) {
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
            // For these kinds the query answers with a pointer, so the bytes are saved along with
            // it. A null stays uncopied and is later given back as argument 0, not as an empty
            // buffer.
            r.copied = r.value != 0;
            r.bytes = value_bytes(row->value, r.value);
        }
    }
    // Reading the value is not a failure of the push.
    state.last_error = 0;
    save_stack_push(r);
    // da_execute sees only the code of the push, not the code being pushed, so its own test for 78
    // to 111 cannot catch this case and the record has to say it.
    if (in_range(r.code, 78, 111)) rec.kept_out_of_journal = true;
    return 0;
}

// Restores the newest saved value by running its command again. A wanted code of 0 means the code
// the value was saved from; another code receives the value in its place.
uint64_t pop_one(uint32_t wanted, da_command& rec) {
    if (save_stack_empty()) {
        set_error(DA_ERR_NOTHING_SAVED);
        return 0;
    }
    // This is a copy of the record, and its bytes must live until the nested da_execute returns,
    // because the argument may point into them.
    save_record top = save_stack_top();
    // A marker is taken off only by a pop of the marker.
    if (top.code == DA_PUSH_MARKER) {
        set_error(DA_ERR_NOTHING_SAVED);
        return 0;
    }
    // The value goes back into the code named, or into the code it was saved from.
    const uint32_t code = wanted ? wanted : top.code;
    const uint64_t value = top.copied ? reinterpret_cast<uint64_t>(top.bytes.data()) : top.value;
    // Codes 78 to 111 are left out of the journal by da_execute itself, so direct mode need not be
    // raised for them; the pop is kept out as well, so neither half is replayed.
    if (in_range(code, 78, 111)) {
        da_execute(code, value);
        rec.kept_out_of_journal = true;
    } else {
        // Restoring must not itself be recorded: the recorded pop replays it.
        const uint8_t direct = state.direct_mode;
        state.direct_mode = 1;
        da_execute(code, value);
        state.direct_mode = direct;
    }
    save_stack_pop();
    // What the restoring command reported is dropped: a pop that found a record counts as done.
    state.last_error = 0;
    return 0;
}

} // namespace

uint64_t run_push(da_command& c) {
    return push(c.argument, c);
}

// With the marker as argument, saved values are restored newest first until the marker is reached,
// and the marker is then removed. With a marker, A and B on the stack, B is restored, then A. If
// the stack runs out before a marker turns up, the values restored so far stay restored and
// DA_ERR_NOTHING_SAVED is set.
uint64_t run_pop(da_command& c) {
    if (c.argument != DA_PUSH_MARKER) return pop_one(uint32_t(c.argument), c);
    // The single pops below reach the journal themselves; recording the group as well would replay
    // them twice.
    c.kept_out_of_journal = true;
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

// A file system already checked, or one whose analysis left a message, makes check_file_system
// return null at once, so it sets no error here. A message is stored in last_message before the
// error code that refers to it.
uint64_t run_check_fs(da_command&) {
    holder* h = current_holder();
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

// Checks each file system on the current disk that still needs it. A message does not stop the
// run, and last_message ends up with the latest one. The result is 1 when the run was not
// cancelled, even if messages came up, and 0 when it was.
uint64_t run_check_disk(da_command&) {
    stddisk* d = current_disk();
    if (!d) {
        set_error(DA_ERR_NO_DISK);
        return 0;
    }
    auto& counters = da_check_progress();
    // The total is counted before the first check, because check_file_system takes a total of 0 as
    // a check on its own and would report each partition as 1 of 1. The counting test is the same
    // as the one in the loop below.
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
    // A cancelled run leaves the counters short of their total; cleared here, they cannot leak
    // into the next check.
    counters = {};
    return state.cancel.load() ? 0 : 1;
}

uint64_t run_open_archive(da_command& c) {
    auto& e = state;
    // The archive object is the engine's from here on, whether a computer comes of it or not.
    std::unique_ptr<backup_archive> archive(reinterpret_cast<backup_archive*>(c.argument));
    archive_computer* computer = openArchiveComputer(std::move(archive));
    if (!computer) {
        set_error(DA_ERR_NO_COMPUTER);
        return 0;
    }
    // The analysis rebuilds the display list only when it had to read something new. The explicit
    // rebuild covers the case where everything was found in the cache.
    analyse_all_partitions(true, &e.cancel);
    rebuild_order();
    select_disk(nullptr);
    e.computer = computer;
    // The argument is the address of an object now handed over, which means nothing to a replay,
    // so the journal gets the computer's id.
    c.record_as(DA_COMPUTER_ID, computer->id());
    return 0;
}

// The cast below relies on the disks of a computer that is not local being archive disks, hence
// the isLocal() test. An argument of 0 succeeds and leaves the rates as they are.
uint64_t run_archive_rate(da_command& c) {
    auto& e = state;
    if (!e.computer || e.computer->isLocal()) {
        set_error(DA_ERR_NO_COMPUTER);
        return 0;
    }
    if (c.argument)
        for (stddisk* d = e.computer->firstDisk(); d; d = d->nextInComputer())
            static_cast<archive_disk*>(d)->rate = c.argument;
    return 0;
}

uint64_t run_local_computer(da_command&) {
    if (!localComputer()) {
        set_error(DA_ERR_NO_COMPUTER);
        return 0;
    }
    state.computer = localComputer();
    return 0;
}

// Starts at the disk's first holder when nothing is selected or the selection lies on another
// disk. After the last holder nothing is selected, so the next call starts again from the front.
uint64_t run_next_holder(da_command&) {
    stddisk* d = current_disk();
    if (!d) {
        set_error(DA_ERR_NO_DISK);
        return 0;
    }
    holder* h = current_holder();
    select_holder(h && h->disk == d ? h->next : d->holders.head);
    return 0;
}

uint64_t run_next_partition(da_command&) {
    holder* h = current_holder();
    do
        h = next_partition(h);
    while (h && !h->isPartition());
    select_holder(h);
    // select_disk drops the selected holder when the disk changes, so the holder has to be
    // selected again after it.
    if (h) select_disk(h->disk), select_holder(h);
    return 0;
}

// The tables are read only when this call creates the local computer; a later call keeps the model
// as it stands and analyses just what has no record yet.
uint64_t run_open_local_computer(da_command& c) {
    const bool fresh = localComputer() == nullptr;
    local_computer* computer = getLocalComputer();
    if (!computer) {
        set_error(DA_ERR_NO_COMPUTER);
        return 0;
    }
    if (fresh) readTables(computer);
    analyse_all_partitions(true, &state.cancel);
    state.computer = computer;
    c.record_as(DA_COMPUTER_ID, computer->id());
    return 0;
}

// Clears the step value, the text and the words on disks and partitions. The target, the rate
// divisor and the plan flag are left alone.
uint64_t run_backup_reset(da_command&) {
    backup.step_value = 0;
    backup.text.clear();
    for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d)) {
        d->setBackupWord(0);
        for (holder* h = d->holders.head; h; h = h->next)
            if (h->isPartition()) h->setWord(0);
    }
    return 0;
}

// Whatever refers to the computer or its disks is let go before destroyComputers: display options,
// selection and cached analyses. Cache records are matched by disk address, so one left behind
// could be taken for a later disk at the same address. The local computer becomes current, or none
// if there is no local one.
uint64_t run_close_computer(da_command&) {
    auto& e = state;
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

uint64_t run_marked(da_command&) {
    holder* h = current_holder();
    if (!h || !h->disk) {
        set_error(DA_ERR_NO_PARTITION);
        return 0;
    }
    h->mark = 1;
    h->disk->matched = true;
    return 0;
}

// Runs the captured commands in order of code, not in the order they were given, each with the
// last value captured for it. Index 0 stands for code 53 and index 22 for code 75.
uint64_t run_replay_captured(da_command&) {
    auto& e = state;
    // Capture must be off first, or the replayed commands would be captured again.
    e.capture = 0;
    for (uint32_t i = 0; i < e.captured.size(); ++i) {
        if (!e.captured[i]) continue;
        e.captured[i] = 0;
        da_execute(53 + i, e.captured_value[i]);
    }
    return 0;
}

// Starts at the front of the display list when nothing is selected. A selected holder that the
// list does not show, like the last one shown, leads to no selection.
uint64_t run_next_in_order(da_command&) {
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

// The marker goes first, so one pop of the marker restores the eight settings above it together.
uint64_t run_push_order(da_command&) {
    for (uint32_t c : {DA_PUSH_MARKER, DA_ORDER_TABLES, DA_ORDER_DESCENDING, DA_ORDER_DISK_ID, DA_LETTER_SET,
                       DA_ORDER_MODE, DA_ORDER_BY_NUMBER, DA_NUMBER_SCHEME, DA_ORDER_NO_FREE_SPACE})
        da_execute(DA_PUSH, c);
    return 0;
}

uint64_t run_partition_number(da_command& c) {
    stddisk* d = current_disk();
    select_partition_recorded(d && c.argument ? findByNumber(d, 0, uint32_t(c.argument)) : nullptr, c);
    return 0;
}

uint64_t run_disk_number(da_command& c) {
    if (!state.computer) {
        set_error(DA_ERR_NO_COMPUTER);
        return 0;
    }
    select_disk(state.computer->diskAt(uint32_t(c.argument)));
    return 0;
}

uint64_t run_disk_tag(da_command& c) {
    stddisk* d = current_disk();
    if (!d) {
        set_error(DA_ERR_NO_DISK);
        return 0;
    }
    d->fingerprint = uint32_t(c.argument);
    return 0;
}

uint64_t run_select_at_sector(da_command& c) {
    stddisk* d = current_disk();
    if (!d) {
        set_error(DA_ERR_NO_DISK);
        return 0;
    }
    select_holder(holder_at_sector(d, c.argument));
    return 0;
}

// holder_in_model only compares addresses, so an argument that no longer points to a holder is
// never dereferenced.
uint64_t run_holder(da_command& c) {
    // Only an object that is in the model is taken; anything else selects none. A partition is
    // recorded by its id, which a replay finds again in the rebuilt model.
    auto* h = reinterpret_cast<holder*>(c.argument);
    if (!holder_in_model(h)) h = nullptr;
    if (h) select_disk(h->disk);
    select_holder(h);
    if (h && h->isPartition()) c.record_as(DA_PARTITION_ID, h->id());
    return 0;
}

// Ids begin at 2 here: 0 selects none, and 1 stands for the pending operation's new partition. The
// 1 is journaled as given, so a replay resolves it against the operation pending at that point.
uint64_t run_partition_id(da_command& c) {
    const uint64_t a = c.argument;
    holder* h = a > 1 ? findPartition(uint32_t(a)) : nullptr;
    if (a == 1 && pending_active()) {
        // The pending operation's new partition (none while it has no holder).
        h = pending().new_holder && holder_in_model(pending().new_holder) ? pending().new_holder : nullptr;
    }
    if (h) select_disk(h->disk);
    select_holder(h);
    return 0;
}

uint64_t run_path_partition(da_command& c) {
    if (!state.computer) {
        set_error(DA_ERR_NO_COMPUTER);
        return 0;
    }
    uint32_t id = state.computer->partitionOfPath(reinterpret_cast<const char16_t*>(c.argument));
    holder* h = id ? findPartition(id) : nullptr;
    if (h) select_disk(h->disk);
    select_partition_recorded(h, c);
    return 0;
}

// Moves to the child in slot 0 to 3 of the table that holds the current holder. The range test has
// to come before the slot is indexed.
uint64_t run_table_entry(da_command& c) {
    holder* h = current_holder();
    if (!h || !h->parent_table || c.argument > 3 || !h->parent_table->slots[c.argument].child) {
        set_error(DA_ERR_NO_PARTITION);
        return 0;
    }
    select_holder(h->parent_table->slots[c.argument].child);
    return 0;
}

uint64_t run_partition_tag(da_command& c) {
    fs_info* fi = fs_info_of(current_holder());
    if (!fi) {
        set_error(DA_ERR_NO_PARTITION);
        return 0;
    }
    fi->tag = c.argument;
    return 0;
}

uint64_t run_disk_backup(da_command& c) {
    stddisk* d = current_disk();
    if (!d) {
        set_error(DA_ERR_NO_DISK);
        return 0;
    }
    d->setBackupWord(uint32_t(c.argument));
    return 0;
}

uint64_t run_partition_backup(da_command& c) {
    holder* h = current_holder();
    if (!h || !h->isPartition()) {
        set_error(DA_ERR_NO_PARTITION);
        return 0;
    }
    h->setWord(uint32_t(c.argument));
    return 0;
}

uint64_t run_backup_target(da_command& c) {
    local_computer* computer = localComputer();
    if (!computer) {
        set_error(DA_ERR_NO_COMPUTER);
        return 0;
    }
    backup.target = c.argument ? computer->partitionOfPath(reinterpret_cast<const char16_t*>(c.argument)) : 0;
    return 0;
}

uint64_t run_backup_plan(da_command& c) {
    if (c.argument == 0) {
        backup.plan = 0;
        clear_schedule();
        return 0;
    }
    return execute_backup_plan(c.argument);
}

uint64_t run_lock_disk(da_command& c) {
    stddisk* d = current_disk();
    if (!d) {
        set_error(DA_ERR_NO_DISK);
        return 0;
    }
    if (c.argument) return lockDiskVolumes(d, VOLUME_LOCK_STOP_ON_FAILURE, nullptr, false);
    unlockDiskVolumes(d, 0);
    return 0;
}

// A nonzero argument walks the disks of the display options' computer, 0 those of the current one.
// If that computer is null, the walk runs over the disks nextDisk gives. A current disk from
// another computer counts as no position, so the walk starts at the first disk.
uint64_t run_next_disk(da_command& c) {
    da_computer* computer = c.argument ? displayOptions().computer : state.computer;
    stddisk* d = current_disk();
    stddisk* next;
    if (computer)
        next = d && d->computer() == computer ? d->nextInComputer() : computer->firstDisk();
    else
        next = nextDisk(d);
    select_disk(next);
    return 0;
}

uint64_t run_volume_lock(da_command& c) {
    holder* h = current_holder();
    if (!h) {
        set_error(DA_ERR_NO_PARTITION);
        return 0;
    }
    if (c.argument) return h->lockVolume(0);
    h->unlockVolume(0);
    return 0;
}

// The model is rebuilt before the view is switched on. Switching it off also drops the schedule.
uint64_t run_schedule_view(da_command& c) {
    if (c.argument) {
        rebuild_model();
        state.schedule_view = 1;
    } else {
        state.schedule_view = 0;
        clear_schedule();
    }
    return 0;
}

// Argument 0 goes to the first step, any other value one step on. Past the last step the cursor is
// null and stays so until the next 0.
uint64_t run_schedule_cursor(da_command& c) {
    auto& e = state;
    e.schedule_cursor = c.argument == 0     ? schedule_first()
                        : e.schedule_cursor ? e.schedule_cursor->next
                                            : nullptr;
    return 0;
}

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

// A stale selection is cleared as soon as it is noticed, so handlers should ask here and not read
// state.current, which may point to a holder the last rebuild destroyed.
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

// Changing the disk drops the selected holder; selecting the same disk again keeps it. Callers
// that want both must therefore select the disk first. Null leaves the current computer unchanged.
void select_disk(stddisk* d) {
    if (d != state.disk) state.current = nullptr;
    state.disk = d;
    if (d && d->computer()) state.computer = d->computer();
}

// Each command passes the same stages in this order: cancel shortcut, clearing of the error, label
// copy, verify mode, argument limit, capture, the handler, the journal. Handlers call back into it
// for pushes, pops and captured values, so an inner call clears the error that an outer one has
// set.
uint64_t da_execute(uint32_t code, uint64_t argument) {
    auto& e = state;
    const da_code_info* row = da_code(code);
    da_command rec;
    rec.code = code;
    // The cancel button: only the atomic flag is touched, so the GUI thread may issue it while the
    // worker runs the engine, and the worker's last error stays.
    if (code == DA_CANCEL) {
        rec.argument = argument;
        return row->run(rec);
    }
    e.last_error = 0;
    // During a commit only the commit's start clears the flag; a cancel pressed meanwhile must
    // survive the commands that follow.
    if (!e.committing) e.cancel.store(0);

    // The engine copies every label and text it is given and never frees the caller's buffer: the
    // copy is what the command works with and what a journal record keeps.
    std::unique_ptr<uint8_t[]> label_copy;
    if (row && row->value == value_kind::label && argument) {
        label_copy.reset(new uint8_t[LABEL_BYTES]);
        std::memcpy(label_copy.get(), reinterpret_cast<const uint8_t*>(argument), LABEL_BYTES);
        argument = reinterpret_cast<uint64_t>(label_copy.get());
    }

    if (e.verify_mode && code != DA_VERIFY_MODE) {
        // In verify mode the command is neither run, captured nor journaled; its argument is only
        // compared with what the query answers. DA_VERIFY_MODE itself passes, or the mode could
        // not be left. The query may set an error of its own, so last_error is assigned in both
        // cases.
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
    // Capturing does not replace running: the command still goes on below. The range of 23 codes
    // matches the size of the arrays.
    if (e.capture && in_range(code, 53, 75)) {
        e.captured[code - 53] = 1;
        e.captured_value[code - 53] = argument;
    }

    rec.argument = argument;
    uint64_t result = 0;
    if (!row || row->command == command_kind::none || !row->run) {
        set_error(DA_ERR_UNKNOWN_CODE);
    } else if (row->command == command_kind::parameter) {
        // A parameter shapes the pending operation on the current holder, begun as a change when
        // the holder is not already the operation's new partition; the operation is planned again
        // with the value stored.
        if (!is_pending_new_partition(current_holder())) pending_begin(DA_BEGIN_CHANGE, false);
        // pending_begin reports failure through last_error only; without this test the value would
        // be stored in an operation that was never begun.
        if (!e.last_error) {
            const bool changed_before = pending().changed;
            const uint64_t size_before = pending().requested_size;
            pending().changed = true;
            result = row->run(rec);
            if (!e.last_error) pending_parameter_stored();
            // A size the file system cannot be given is refused with the plan's reason and not
            // kept: the operation stays as it was planned before, and nothing is recorded.
            if (code == DA_SIZE_SECTORS && e.last_error == DA_ERR_FS_MESSAGE &&
                e.last_message == resizer::FS_MSG_RAW_AREA_RESIZE) {
                // Planning again with the old size may overwrite the message and the error, so the
                // reason is held aside and put back afterwards. Only the size and the changed flag
                // need undoing, as this command stores nothing else.
                const resizer::coded_message why = e.last_message;
                pending().requested_size = size_before;
                pending().changed = changed_before;
                e.last_error = 0;
                pending_parameter_stored();
                e.last_message = why;
                set_error(DA_ERR_FS_MESSAGE);
                rec.kept_out_of_journal = true;
                result = 0;
            }
        }
    } else {
        result = row->run(rec);
    }

    // The journal step.
    const bool excluded = in_range(code, 16, 24) || in_range(code, 78, 111) || e.estimate_mode ||
                          e.direct_mode || e.real_mode || rec.kept_out_of_journal;
    if (!excluded) {
        if (journal_first() == nullptr || journal_undo_cursor() == journal_first())
            unlockAllVolumes(VOLUME_LOCK_QUIET);
        const bool as_given = !rec.recorded_differently;
        // For a journaled command the caller gets the journal's result in place of the handler's.
        result =
            journal_append(as_given ? code : rec.recorded_code, as_given ? argument : rec.recorded_argument);
        // The record keeps the engine's copy of the label.
        if (as_given) label_copy.release();
    }
    return result;
}
