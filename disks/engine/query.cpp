// da_query: the calling rules, the checks each query kind needs before its row's reader is called,
// and the views that answer instead of the model: the schedule step under the cursor, the
// partitions as first read (initial view) and the pending operation's new partition.
#include <algorithm>

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/display_list.h"
#include "disks/engine/code_table.h"
#include "disks/engine/engine_state.h"
#include "disks/engine/pending_operation.h"

namespace {

// A reader without a row reader is a code that does not answer: error 6.
uint64_t read_row(const da_code_info& row, const da_read& r) {
    if (!row.read) {
        set_error(DA_ERR_UNKNOWN_CODE);
        return 0;
    }
    return row.read(r);
}

// A file-system field of a description (0 without one); error 6 for a code that is not a field.
uint64_t read_fs_field(const da_code_info& row, const resizer::partition_info* info) {
    if (row.query != query_kind::fs_field) {
        set_error(DA_ERR_UNKNOWN_CODE);
        return 0;
    }
    if (!info) return 0;
    da_read r;
    r.code = row.code;
    r.info = info;
    return read_row(row, r);
}

// The extended partition's span on the disk: [first, end); empty when there is none.
std::pair<uint64_t, uint64_t> extended_span(stddisk* d) {
    if (table_holder* root = d->rootTable())
        for (auto& slot : root->slots)
            if (slot.child && slot.child->isTable())
                return {slot.child->first_sector, slot.child->first_sector + slot.entry.count()};
    return {0, 0};
}

} // namespace

bool disk_takes_primary(stddisk* d) {
    table_holder* root = d ? d->rootTable() : nullptr;
    if (!root) return false;
    for (auto& slot : root->slots)
        if (!slot.child && slot.entry.type() == 0) return true;
    return false;
}

namespace {

// A region past what a table entry can describe is shown, but nothing is made in it.
bool within_table_reach(const holder* h) {
    return h->first_sector < MBR_REACH;
}

bool can_create_primary(holder* h) {
    if (!h->isFreeSpace() || !h->disk->writable() || !within_table_reach(h)) return false;
    auto [x0, x1] = extended_span(h->disk);
    if (h->first_sector >= x0 && h->first_sector < x1) return false;
    return disk_takes_primary(h->disk);
}

bool can_create_logical(holder* h) {
    if (!h->isFreeSpace() || !h->disk->writable() || !within_table_reach(h)) return false;
    const uint64_t track = h->disk->geometry().sectors_per_track ? h->disk->geometry().sectors_per_track : 1;
    if (h->sector_count <= track) return false;
    auto [x0, x1] = extended_span(h->disk);
    if (x1 > x0) return h->first_sector >= x0 && h->first_sector < x1;
    return disk_takes_primary(h->disk);
}

uint64_t holder_reader(const da_code_info& row) {
    auto& e = engine();
    const uint32_t code = row.code;
    holder* h = current_holder();
    if (!h) {
        if (row.query != query_kind::identity) set_error(DA_ERR_NO_PARTITION);
        return 0;
    }
    fs_info* fi = fs_info_of(h);
    fs_cache_record* read = fi ? fi->analysed : nullptr;
    if (e.initial_view) {
        // What the partition was when its disk was read.
        switch (code) {
        case DA_START_SECTOR:
        case DA_SIZE_SECTORS:
        case DA_DRIVE_LETTER:
        case DA_PARTITION_DISK_ID:
        case DA_LETTER_VALUE:
        case DA_SCHEME_NUMBER:
            if (!read) {
                set_error(DA_ERR_NO_PARTITION);
                return 0;
            }
            switch (code) {
            case DA_START_SECTOR:
                return read->info.start;
            case DA_SIZE_SECTORS:
                return read->info.size;
            case DA_DRIVE_LETTER:
                return read->letters[displayOptions().letter_set & 7];
            case DA_PARTITION_DISK_ID:
                return read->disk_id;
            case DA_LETTER_VALUE:
                return read->letter_values[displayOptions().letter_set & 7];
            default: {
                int s = displayOptions().scheme;
                return s >= 0 && s < NUMBER_SCHEMES ? read->numbers[s] : 0;
            }
            }
        default:
            break;
        }
        if (row.query == query_kind::fs_field) {
            if (!read) {
                set_error(DA_ERR_NO_PARTITION);
                return 0;
            }
            return read_fs_field(row, &read->info);
        }
    }
    if (row.query == query_kind::fs_field) return read_fs_field(row, fi ? &fi->info : nullptr);
    da_read r;
    r.code = code;
    r.h = h;
    r.fi = fi;
    return read_row(row, r);
}

uint64_t step_reader(const da_code_info& row) {
    const uint32_t code = row.code;
    auto& e = engine();
    schedule_step* s = e.schedule_cursor;
    if (!s) {
        set_error(DA_ERR_NO_PARTITION);
        return 0;
    }
    if (code == DA_USER_OPERATION) return e.schedule_after ? s->user_value_after : s->user_value_before;
    if (code == DA_STEP_VALUE) return s->extra;
    const holder_snapshot* snap = e.schedule_after ? s->after.get() : s->before.get();
    if (!snap) snap = e.schedule_after ? s->before.get() : s->after.get();
    if (!snap) return 0;
    const int letter_set = displayOptions().letter_set & 7;
    switch (code) {
    case DA_ACTIVE:
        return snap->active;
    case DA_PARTITION_NUMBER:
        return snap->numbers[0] >= 0xFFFF ? 0 : snap->numbers[0];
    case DA_HIDE_STATE:
        return snap->entry_state;
    case DA_PARTITION_ID:
        return snap->id;
    case DA_DRIVE_LETTER:
        return snap->letters[letter_set];
    case DA_PARTITION_TYPE:
        return snap->type;
    case DA_TABLE_SLOT:
        return snap->entry_index;
    case DA_PARTITION_DISK_ID:
        return snap->disk ? snap->disk->id() : 0;
    case DA_START_SECTOR:
        return snap->first_sector;
    case DA_PRIMARY:
        return snap->primary;
    case DA_SIZE_SECTORS:
        return snap->sector_count;
    case DA_LETTER_VALUE:
        return snap->letter_values[letter_set];
    case DA_SCHEME_NUMBER: {
        int sc = displayOptions().scheme;
        return sc >= 0 && sc < NUMBER_SCHEMES ? snap->numbers[sc] : 0;
    }
    case DA_IS_FREE_SPACE:
        return snap->is_free;
    case DA_IS_MAIN_TABLE:
        return 0;
    case DA_IS_TABLE:
        return 0;
    case DA_IS_PARTITION:
        return 1;
    case DA_FOUND_TYPE:
        return reinterpret_cast<uint64_t>(snap->found_type.c_str());
    case DA_FOUND_LABEL:
        return reinterpret_cast<uint64_t>(snap->found_label.c_str());
    default:
        return read_fs_field(row, snap->has_info ? &snap->info : nullptr);
    }
}

} // namespace

bool region_takes_primary(holder* region) {
    return region && can_create_primary(region);
}
bool region_takes_logical(holder* region) {
    return region && can_create_logical(region);
}

uint64_t da_query(uint32_t code) {
    auto& e = engine();
    const da_code_info* row = da_code(code);
    // The GUI thread polls this while the worker runs: it reads the atomic flag and nothing else, so
    // it can neither race with the worker nor erase the worker's last error.
    if (code == DA_CANCEL) return row->read(da_read{});
    if (code != DA_LAST_ERROR) e.last_error = 0;
    if (!row || row->query == query_kind::none) {
        set_error(DA_ERR_UNKNOWN_CODE);
        return 0;
    }
    const bool step_view = e.schedule_view || backup_settings().plan;
    da_read r;
    r.code = code;
    switch (row->query) {
    case query_kind::computer:
        if (!e.computer) {
            set_error(DA_ERR_NO_COMPUTER);
            return 0;
        }
        r.computer = e.computer;
        return read_row(*row, r);
    case query_kind::disk:
        r.disk = current_disk();
        if (!r.disk) {
            set_error(DA_ERR_NO_DISK);
            return 0;
        }
        return read_row(*row, r);
    case query_kind::holder:
    case query_kind::fs_field:
    case query_kind::identity: {
        if (step_view) return step_reader(*row);
        // The pending operation's new partition answers its pending values, and before it has a
        // holder its planned file system.
        uint64_t value = 0;
        const bool no_holder = current_holder() == nullptr;
        if (pending_query(code, no_holder, value)) return value;
        if (no_holder && row->query == query_kind::fs_field && is_pending_new_partition(nullptr))
            return read_fs_field(*row, &pending().planned);
        return holder_reader(*row);
    }
    default:
        if (step_view && (code == DA_USER_OPERATION || code == DA_STEP_VALUE)) return step_reader(*row);
        return read_row(*row, r);
    }
}
