// da_query and its readers: engine, computer and disk codes here; holder codes through the holder
// reader, or the schedule-step reader while the schedule view is on; file-system fields through the
// partition-information reader.
#include <algorithm>
#include <cstring>

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/display_list.h"
#include "disks/engine/archive_view.h"
#include "disks/engine/code_table.h"
#include "disks/engine/engine_state.h"
#include "disks/engine/journal.h"
#include "disks/engine/pending_operation.h"
#include "disks/vol_handler.h"
#include "fsengine/generic/kinds.h"

namespace {

constexpr const char no_error_text[] = "No error";

uint64_t ptr(const void* p) {
    return reinterpret_cast<uint64_t>(p);
}

uint64_t flag_setting(uint32_t bit) {
    const auto& p = engine().params;
    if (!(p.feature_mask & bit)) return 0;
    return (p.feature_set & bit) ? 2 : 1;
}

// One field of a partition_info; a code it does not know sets error 6.
uint64_t info_field(const resizer::partition_info* info, uint32_t code) {
    const da_code_info* row = da_code(code);
    if (!row || row->query != query_kind::fs_field) {
        set_error(DA_ERR_UNKNOWN_CODE);
        return 0;
    }
    if (!info) return 0;
    const auto& i = *info;
    switch (code) {
    case DA_CHECK_FS: return i.checked;
    case DA_VOLUME_LABEL: return ptr(i.label);
    case DA_SECTORS_PER_CLUSTER: return i.block_size;
    case DA_RESERVED_SECTORS: return i.reserved_sectors;
    case DA_FAT_COUNT: return i.fat_count;
    case DA_FS_KIND: return uint32_t(i.kind);
    case DA_INODE_PARAMETER: return i.bytes_per_inode;
    case DA_FS_FLAG_4: return (i.fs_flags & 4) ? 2 : 1;
    case DA_FS_FLAG_8: return (i.fs_flags & 8) ? 2 : 1;
    case DA_FS_FLAG_2: return (i.fs_flags & 2) ? 2 : 1;
    case DA_FS_FLAG_16: return (i.fs_flags & 16) ? 2 : 1;
    case DA_ROOT_ENTRIES: return uint64_t(i.root_sectors) * 16;
    case DA_FS_BLOCK_COUNT: return i.block_count;
    case DA_FS_BAD_BLOCKS: return i.bad_blocks;
    case DA_FS_FREE_BLOCKS: return i.free_blocks;
    case DA_FS_KIND_SWITCH:
        if (i.kind == resizer::FS_KIND_FAT16) return 1;
        if (i.kind == resizer::FS_KIND_FAT32) return engine().fs_kind_switch_fat32;
        if (i.kind == resizer::FS_KIND_NTFS) return engine().fs_kind_switch_ntfs;
        return 0;
    case DA_FS_BLOCK_DEVICES: return i.object_counts[resizer::COUNT_BLOCK_DEVICES];
    case DA_FS_CHAR_DEVICES: return i.object_counts[resizer::COUNT_CHAR_DEVICES];
    case DA_FS_DIRECTORY_COUNT: return i.directory_count;
    case DA_FS_SECTORS_PER_FAT: return i.sectors_per_fat;
    case DA_FAT_BITS:
        if (i.kind == resizer::FS_KIND_FAT16) return (i.fs_flags & 1) ? 12 : 16;
        return i.kind == resizer::FS_KIND_FAT32 ? 32 : 0;
    case DA_FS_FIFOS: return i.object_counts[resizer::COUNT_FIFOS];
    case DA_FS_FILE_COUNT: return i.file_count;
    case DA_FS_DATA_SECTORS: return uint64_t(i.block_size) * i.free_blocks;
    case DA_FS_SIZE: return i.fs_size;
    case DA_FS_PROBLEMS: return i.problems;
    case DA_FS_RECORD_SIZE: return i.record_size;
    case DA_FS_RECORD_COUNT: return i.record_count;
    case DA_FS_FREE_RECORDS: return i.free_records;
    case DA_FS_IN_USE: return resizer::KindHoldsFiles(i.kind) && i.block_count != 0;
    case DA_FS_JOURNAL_SIZE: return i.journal_size;
    case DA_FS_EXTRA_LINKS: return i.object_counts[resizer::COUNT_EXTRA_LINKS];
    case DA_FS_SYMLINKS: return i.object_counts[resizer::COUNT_SYMLINKS];
    case DA_FS_ROOT_ENTRIES_USED: return i.root_entries_used;
    case DA_FS_MIN_SIZE: return i.minimum_size_sectors;
    case DA_FS_VOLUME_ID: return ptr(i.volume_id);
    case DA_FS_SOCKETS: return i.object_counts[resizer::COUNT_SOCKETS];
    case DA_FS_DATA_BYTES_HIGH: return i.data_bytes >> 32;
    case DA_FS_DATA_BYTES_LOW: return i.data_bytes & 0xFFFFFFFFu;
    default: set_error(DA_ERR_UNKNOWN_CODE); return 0;
    }
}

bool coincides_with_saved_free(holder* h) {
    for (holder* f = h->disk->saved_free_space.head; f; f = f->next)
        if (f->first_sector == h->first_sector && f->sector_count == h->sector_count) return true;
    return false;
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

bool can_create_primary(holder* h) {
    if (!h->isFreeSpace() || !h->disk->writable()) return false;
    auto [x0, x1] = extended_span(h->disk);
    if (h->first_sector >= x0 && h->first_sector < x1) return false;
    return disk_takes_primary(h->disk);
}

bool can_create_logical(holder* h) {
    if (!h->isFreeSpace() || !h->disk->writable()) return false;
    const uint64_t track = h->disk->geometry().sectors_per_track ? h->disk->geometry().sectors_per_track : 1;
    if (h->sector_count <= track) return false;
    auto [x0, x1] = extended_span(h->disk);
    if (x1 > x0) return h->first_sector >= x0 && h->first_sector < x1;
    return disk_takes_primary(h->disk);
}

uint64_t holder_reader(uint32_t code, query_kind kind) {
    auto& e = engine();
    holder* h = current_holder();
    if (!h) {
        if (kind != query_kind::identity) set_error(DA_ERR_NO_PARTITION);
        return 0;
    }
    fs_info* fi = fs_info_of(h);
    fs_cache_record* read = fi ? fi->analysed : nullptr;
    if (e.initial_view) {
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
            case DA_START_SECTOR: return read->info.start;
            case DA_SIZE_SECTORS: return read->info.size;
            case DA_DRIVE_LETTER: return read->letters[displayOptions().letter_set & 7];
            case DA_PARTITION_DISK_ID: return read->disk_id;
            case DA_LETTER_VALUE: return read->letter_values[displayOptions().letter_set & 7];
            default: {
                int s = displayOptions().scheme;
                return s >= 0 && s < NUMBER_SCHEMES ? read->numbers[s] : 0;
            }
            }
        default:
            break;
        }
        if (kind == query_kind::fs_field) {
            if (!read) {
                set_error(DA_ERR_NO_PARTITION);
                return 0;
            }
            return info_field(&read->info, code);
        }
    }
    if (kind == query_kind::fs_field) return info_field(fi ? &fi->info : nullptr, code);

    const int letter_set = displayOptions().letter_set & 7;
    switch (code) {
    case DA_ACTIVE: return h->isActive();
    case DA_MARKED: return h->mark;
    case DA_PARTITION_NUMBER: {
        uint32_t n = h->number(0);
        return n >= 0xFFFF ? 0 : n;
    }
    case DA_HOLDER: return ptr(h);
    case DA_HIDE_STATE:
    case DA_TABLE_SLOT:
        if (!h->parentEntry()) {
            set_error(DA_ERR_NO_PARTITION);
            return 0;
        }
        return code == DA_HIDE_STATE ? h->entryState() : h->entry_index;
    case DA_PARTITION_ID: return h->id();
    case DA_DRIVE_LETTER: return h->isPartition() ? h->letter(letter_set) : NO_LETTER;
    case DA_PATH_PARTITION: return h->volumeHandler() ? h->volumeHandler()->id() : 0;
    case DA_PARTITION_TYPE: return h->typeByte();
    case DA_PARTITION_TAG:
        if (!fi) {
            set_error(DA_ERR_NO_PARTITION);
            return 0;
        }
        return fi->tag;
    case DA_FORMAT: return !fi || !fi->analysed;
    case DA_PARTITION_DISK_ID: return h->disk ? h->disk->id() : 0;
    case DA_START_SECTOR: return h->first_sector;
    case DA_NO_SIZE_TRIM: return fi ? fi->no_size_trim : 0;
    case DA_BIG_CLUSTERS: return fi ? fi->params.big_clusters : 0;
    case DA_KEEP_START: return fi ? fi->params.keep_start : 0;
    case DA_PRIMARY: return h->isPrimary();
    case DA_SIZE_SECTORS: return h->sector_count;
    case DA_ORIGINAL_PLACE:
        return h->isFreeSpace() && (can_create_primary(h) || can_create_logical(h)) && coincides_with_saved_free(h);
    case DA_PARTITION_BACKUP: return h->word();
    case DA_VOLUME_LOCK: return h->lockState();
    case DA_BOOT_PARTITION:
        if (!fi) {
            set_error(DA_ERR_NO_PARTITION);
            return 0;
        }
        return fi->boot_partition;
    case DA_ARCHIVE_VALUE: {
        auto* a = dynamic_cast<archive_holder*>(h);
        return a ? a->index : 0;
    }
    case DA_FS_MESSAGE_CODE: return fi ? resizer::MessageCode(fi->info.message) : 0;
    case DA_FS_MESSAGE_TEXT:
        return ptr(fi && fi->info.message ? resizer::MessageText(fi->info.message) : no_error_text);
    case DA_CAN_CREATE: return can_create_primary(h) || can_create_logical(h);
    case DA_CAN_CREATE_LOGICAL: return can_create_logical(h);
    case DA_CAN_CREATE_PRIMARY: return can_create_primary(h);
    case DA_IS_FREE_SPACE: return h->isFreeSpace();
    case DA_FS_HAS_HOLDER: return fi && fi->analysed;
    case DA_IS_MAIN_TABLE: return h->isTable() && !h->parent_table;
    case DA_IS_PARTITION: return h->isPartition();
    case DA_IS_TABLE: return h->isTable();
    case DA_VOLUME_STATE:
        if (vol_handler* v = h->volumeHandler()) return v->isMounted() ? 2 : 1;
        return 0;
    case DA_LETTER_VALUE: return h->letterValue(letter_set);
    case DA_SCHEME_NUMBER: return h->number(displayOptions().scheme);
    case DA_HOLDER_FLAGS: return h->flags;
    default: set_error(DA_ERR_UNKNOWN_CODE); return 0;
    }
}

uint64_t step_reader(uint32_t code) {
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
    case DA_ACTIVE: return snap->active;
    case DA_PARTITION_NUMBER: return snap->numbers[0] >= 0xFFFF ? 0 : snap->numbers[0];
    case DA_HIDE_STATE: return snap->entry_state;
    case DA_PARTITION_ID: return snap->id;
    case DA_DRIVE_LETTER: return snap->letters[letter_set];
    case DA_PARTITION_TYPE: return snap->type;
    case DA_TABLE_SLOT: return snap->entry_index;
    case DA_PARTITION_DISK_ID: return snap->disk ? snap->disk->id() : 0;
    case DA_START_SECTOR: return snap->first_sector;
    case DA_PRIMARY: return snap->primary;
    case DA_SIZE_SECTORS: return snap->sector_count;
    case DA_LETTER_VALUE: return snap->letter_values[letter_set];
    case DA_SCHEME_NUMBER: {
        int sc = displayOptions().scheme;
        return sc >= 0 && sc < NUMBER_SCHEMES ? snap->numbers[sc] : 0;
    }
    case DA_IS_FREE_SPACE: return snap->is_free;
    case DA_IS_MAIN_TABLE: return 0;
    case DA_IS_TABLE: return 0;
    case DA_IS_PARTITION: return 1;
    default: return info_field(snap->has_info ? &snap->info : nullptr, code);
    }
}

uint64_t disk_reader(uint32_t code, stddisk* d) {
    auto& e = engine();
    switch (code) {
    case DA_CHECK_DISK:
        for (holder* h = d->holders.head; h; h = h->next)
            if (fs_info* fi = fs_info_of(h); fi && fi->analysed && needs_check(fi->analysed, h)) return 0;
        return 1;
    case DA_DISK_NUMBER: return d->position();
    case DA_DISK_TAG: return d->fingerprint;
    case DA_DISK_MBR_MODE: return d->tableMode();
    case DA_DISK_BACKUP: return d->backupWord();
    case DA_LOCK_DISK: return countLockable(d) == 0;
    case DA_DISK_BIOS_RECORD_B: return ptr(d->biosExtra());
    case DA_DISK_BIOS_RECORD_A: return ptr(d->biosParameters());
    case DA_DISK_VALUE_A: return 0;
    case DA_DISK_BIOS_NUMBER: return d->biosNumber();
    case DA_DISK_SECTORS_READ: return d->sectorsRead();
    case DA_DISK_SECTORS_WRITTEN: return d->sectorsWritten();
    case DA_DISK_MARKED: return d->matched;
    case DA_DISK_HAS_BIOS_NUMBER: return d->biosKnown();
    case DA_DISK_BUS_KIND: return d->kind();
    case DA_DISK_HOST: return d->host();
    case DA_DISK_BUS: return d->bus();
    case DA_DISK_TARGET: return d->target();
    case DA_DISK_SIZE_FROM_BIOS: return d->sizeFromBios();
    case DA_DISK_HAS_TABLES: return d->hasTables();
    case DA_DISK_HAS_BOOT_MARKER: return d->bootMarkerPresent();
    case DA_DISK_WRITABLE: return d->writable();
    case DA_DISK_MODEL: return ptr(d->name().c_str());
    case DA_DISK_CHS_LAST_SECTOR: return d->chsLastSector();
    case DA_DISK_SIGNATURE: return d->diskSignature();
    case DA_DISK: return ptr(d);
    case DA_DISK_LAST_SECTOR: return d->lastSector();
    case DA_DISK_RATE: return d->speed();
    case DA_DISK_NAME: {
        std::u32string& wide = e.wide_names[d];
        wide.assign(d->devicePath().begin(), d->devicePath().end());
        return ptr(wide.c_str());
    }
    case DA_DISK_MBR_STATE: return d->overlayType();
    case DA_DISK_IDENTIFY: return ptr(d->identifyData());
    case DA_DISK_CYLINDERS: return d->geometry().cylinders;
    case DA_DISK_BIOS_CYLINDERS: {
        uint64_t cap = d->geometry().max_head > 63 ? 1023 : 4095;
        return std::min<uint64_t>(d->geometry().cylinders, cap);
    }
    case DA_DISK_MAX_HEAD: return d->geometry().max_head;
    case DA_DISK_SECTORS_PER_TRACK: return d->geometry().sectors_per_track;
    case DA_DISK_SECTOR_SIZE: return d->sectorSize();
    default: set_error(DA_ERR_UNKNOWN_CODE); return 0;
    }
}

uint64_t computer_reader(uint32_t code, da_computer* c) {
    switch (code) {
    case DA_ARCHIVE_COMPUTER: return !c->isLocal();
    case DA_LOCAL_COMPUTER: return c == localComputer();
    case DA_LETTERS_ACTIVE: return c->handler_letter_set < 8;
    case DA_COMPUTER_STATUS: return c->status_word;
    case DA_COMPUTER_LETTER_MASK: return c->letter_mask;
    case DA_COMPUTER_VALUE_B: return c->engine_byte_a;
    case DA_COMPUTER_VALUE_C: return c->engine_word;
    default: set_error(DA_ERR_UNKNOWN_CODE); return 0;
    }
}

uint64_t engine_reader(uint32_t code) {
    auto& e = engine();
    auto& o = displayOptions();
    auto& b = backup_settings();
    switch (code) {
    case DA_COMPUTER_ID: return e.computer ? e.computer->id() : 0;
    case DA_DISK_ID: {
        stddisk* d = current_disk();
        return d ? d->id() : 0;
    }
    case DA_USER_OPERATION: return e.user_operation_value;
    case DA_LIKE_SOURCE: return e.like_source;
    case DA_BACKUP_RUN:
        for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d)) {
            if (d->backupWord()) return 1;
            for (holder* h = d->holders.head; h; h = h->next)
                if (h->isPartition() && h->word()) return 1;
        }
        return 0;
    case DA_BACKUP_PLAN: return b.plan;
    case DA_BACKUP_TEXT: return b.text.empty() ? 0 : ptr(b.text.data());
    case DA_BACKUP_RATE: return b.rate_divisor;
    case DA_BACKUP_TARGET: return b.target;
    case DA_VERIFY_MODE: return e.verify_mode;
    case DA_LAST_ERROR: return e.last_error;
    case DA_QUIET_COMMIT: return e.quiet_commit;
    case DA_SCHEDULE_VIEW: return e.schedule_view;
    case DA_SCHEDULE_CURSOR: return e.schedule_cursor != nullptr;
    case DA_SCHEDULE_AFTER: return e.schedule_after;
    case DA_INITIAL_VIEW: return e.initial_view;
    case DA_ORDER_TABLES: return o.include_tables;
    case DA_ORDER_COMPUTER_ID: return o.computer ? o.computer->id() : 0;
    case DA_ORDER_DESCENDING: return o.descending;
    case DA_ORDER_DISK_ID: return o.disk ? o.disk->id() : 0;
    case DA_LETTER_SET: return uint32_t(o.letter_set);
    case DA_ORDER_MODE: return uint32_t(o.sort_key);
    case DA_ORDER_BY_NUMBER: return o.by_number;
    case DA_NUMBER_SCHEME: return uint32_t(o.scheme);
    case DA_ORDER_NO_FREE_SPACE: return o.leave_out_free;
    case DA_NO_JOURNAL: return e.direct_mode;
    case DA_USER_WORD_A: return e.user_word_a;
    case DA_USER_WORD_B: return e.user_word_b;
    case DA_COMPUTER_FLAGGED: return anyComputerChanged();
    case DA_OPERATION_KIND:
    case DA_PENDING_SECTORS_PER_CLUSTER:
    case DA_PENDING_FAT_COUNT:
    case DA_PENDING_FS_KIND:
    case DA_PENDING_INODE_PARAMETER:
    case DA_PENDING_FS_FLAG_4:
    case DA_PENDING_FS_FLAG_8:
    case DA_PENDING_FS_FLAG_2:
    case DA_PENDING_ROOT_ENTRIES:
        if (code == DA_OPERATION_KIND) {
            if (!e.pending_kind) set_error(DA_ERR_NO_PENDING);
            return e.pending_kind;
        }
        switch (code) {
        case DA_PENDING_SECTORS_PER_CLUSTER: return e.params.cluster_size;
        case DA_PENDING_FAT_COUNT: return e.params.fat_count;
        case DA_PENDING_FS_KIND: return uint32_t(e.params.kind);
        case DA_PENDING_INODE_PARAMETER: return e.params.inode_parameter;
        case DA_PENDING_FS_FLAG_4: return flag_setting(4);
        case DA_PENDING_FS_FLAG_8: return flag_setting(8);
        case DA_PENDING_FS_FLAG_2: return flag_setting(2);
        default: return uint64_t(e.params.root_entries16) * 16;
        }
    case DA_DISK_COUNT: return e.computer ? e.computer->diskCount() : 0;
    case DA_FS_CACHE_COUNT: return fs_cache_count();
    case DA_JOURNAL_COUNT: return journal_count();
    case DA_IS_NEW_PARTITION: {
        uint64_t value = 0;
        pending_query(code, current_holder() == nullptr, value);
        return value;
    }
    case DA_VOLUME_LOCK_COUNT: return forceLockCount();
    case DA_STEP_OPERATION: return e.schedule_cursor ? e.schedule_cursor->code : 0;
    case DA_STEP_DURATION: return e.schedule_cursor ? e.schedule_cursor->duration_us : 0;
    case DA_STEP_COUNT: return schedule_count();
    case DA_STEP_VALUE: set_error(DA_ERR_UNKNOWN_CODE); return 0; // outside the schedule view
    case DA_LAST_MESSAGE_CODE: return resizer::MessageCode(e.last_message);
    case DA_LAST_MESSAGE_TEXT: return ptr(e.last_message ? resizer::MessageText(e.last_message) : no_error_text);
    case DA_ORDER_COUNT: return displayList().size();
    case DA_SAVED_COUNT: return save_stack_count();
    default: set_error(DA_ERR_UNKNOWN_CODE); return 0;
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
    // The GUI thread polls this while the worker runs: it reads the atomic flag and nothing else, so
    // it can neither race with the worker nor erase the worker's last error.
    if (code == DA_CANCEL) return e.cancel.load();
    if (code != DA_LAST_ERROR) e.last_error = 0;
    const da_code_info* row = da_code(code);
    if (!row || row->query == query_kind::none) {
        set_error(DA_ERR_UNKNOWN_CODE);
        return 0;
    }
    const bool step_view = e.schedule_view || backup_settings().plan;
    switch (row->query) {
    case query_kind::computer:
        if (!e.computer) {
            set_error(DA_ERR_NO_COMPUTER);
            return 0;
        }
        return computer_reader(code, e.computer);
    case query_kind::disk: {
        stddisk* d = current_disk();
        if (!d) {
            set_error(DA_ERR_NO_DISK);
            return 0;
        }
        return disk_reader(code, d);
    }
    case query_kind::pending: {
        uint64_t value = 0;
        pending_query(code, current_holder() == nullptr, value);
        return value;
    }
    case query_kind::holder:
    case query_kind::fs_field:
    case query_kind::identity: {
        if (step_view) return step_reader(code);
        // The pending operation's new partition answers its pending values, and before it has a
        // holder its planned file system.
        uint64_t value = 0;
        const bool no_holder = current_holder() == nullptr;
        if (pending_query(code, no_holder, value)) return value;
        if (no_holder && row->query == query_kind::fs_field && is_pending_new_partition(nullptr))
            return info_field(&pending().planned, code);
        return holder_reader(code, row->query);
    }
    default:
        if (step_view && (code == DA_USER_OPERATION || code == DA_STEP_VALUE)) return step_reader(code);
        return engine_reader(code);
    }
}
