// The pending operation: begin, parameters, placing the result in the model, and the end in the
// engine's modes (a schedule step in estimate mode, the file-system engine on the disks in real mode).
// The planner itself is pending_plan.cpp.
#include "disks/engine/pending_operation.h"

#include <cstring>

#include "disks/boot_marker.h"
#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/display_list.h"
#include "disks/drive_letters.h"
#include "disks/engine/code_handlers.h"
#include "disks/engine/engine_state.h"
#include "disks/entry_ops.h"
#include "disks/layout.h"
#include "disks/partition_types.h"
#include "disks/table_io.h"
#include "disks/vol_handler.h"
#include "fsengine/generic/coded_message.h"
#include "fsengine/generic/iface.h"
#include "fsengine/generic/kinds.h"

namespace {

pending_operation op;

void sync_engine_fields() {
    engine().pending_kind = op.record ? op.kind : 0;
    engine().like_source = op.like_source;
}

// The primary default for a target disk: primary while its main table has a free entry, else logical.
bool primary_default(stddisk* d) {
    return !d || !d->rootTable() || disk_takes_primary(d);
}

// A logical partition's region reaches down to its own table sector.
uint64_t region_first(holder* h) {
    if (h->isLogical() && h->parent_table) return h->parent_table->first_sector;
    return h->first_sector;
}

holder* selected_new_partition() {
    return op.new_holder && holder_in_model(op.new_holder) ? op.new_holder : nullptr;
}

// The result lies where the old entry lies (a format where the partition lies): the entry is kept,
// since the file system, and at most its type byte, is all that changes. Entering it again would
// have the tables written, and the writer renews CHS fields and the choice of active partition of
// tables nobody meant to change; a logical partition, whose table sector is the extended
// partition's own, could not be entered again at all.
bool keeps_place(const holder* old) {
    return old && old->disk == op.target && old->first_sector == op.fs_start &&
           old->sector_count == op.fs_size && old->isPrimary() == op.primary && old->entry_index == op.slot &&
           old->isActive() == op.active && old->entryState() == op.entry_state;
}

// The type byte of the result: the one asked for, or the one its file system calls for. A format
// where the partition lies keeps the byte the entry has when it already names the new file
// system (FAT32 in its CHS or LBA form, FAT16 in either of its forms): another byte of the same
// family would have the MBR written for nothing, and the writer would give the disk an active
// partition it did not have. FAT12's own byte is not FAT16's.
uint8_t result_type() {
    if (op.type) return op.type;
    const uint64_t fs_last = op.fs_start + op.fs_size - 1;
    const bool lba = op.lba_allowed && op.primary && fs_last > op.target->chsLastSector();
    const uint8_t chosen = resizer::PartitionTypeForFsKind(op.planned.kind, lba, op.fs_size, op.planned.fs_flags);
    const holder* old = selected_new_partition();
    if (op.kind == PENDING_FORMAT && keeps_place(old)) {
        const uint8_t has = old->typeByte();
        if (types_compatible(has, chosen) && (has == 0x01) == (chosen == 0x01)) return has;
    }
    return chosen;
}

// The old entry as it stands, its type byte too: nothing of the tables changes.
bool keeps_entry(const holder* old) {
    return keeps_place(old) && old->typeByte() == result_type();
}

// The MBR of the disk the result goes to, as the step's words compare with.
void remember_mbr(stddisk* disk) {
    op.mbr_disk = disk;
    op.mbr_before = mbrEntriesOf(disk);
}

// The step of an operation carried out in estimate mode notes what the table write that puts its
// result on the disk changes in the MBR. A result whose entry stays as it was has nothing written;
// one that lies where its entry lay (a format, a new type) has that entry's new type named too;
// a new or moved entry is the step's own words, and so is the one it leaves.
void note_result_mbr_changes(schedule_step& step, const holder_snapshot* was, const holder_snapshot* now) {
    holder* made = selected_new_partition();
    if (!made || !now || made->disk != op.mbr_disk) return;
    const bool same_place = was && was->disk == now->disk && was->first_sector == now->first_sector &&
                            was->sector_count == now->sector_count && was->primary == now->primary &&
                            was->entry_index == now->entry_index;
    if (same_place && was->active == now->active && was->entry_state == now->entry_state && was->type == now->type)
        return;
    unsigned own = 0;
    if (!same_place) {
        if (now->primary) own |= 1u << (now->entry_index & 3);
        if (was && was->disk == now->disk && was->primary) own |= 1u << (was->entry_index & 3);
    }
    note_mbr_changes(step, made->disk, op.mbr_before, own, now->primary, !now->primary);
    // A new entry the writer makes active (the disk had no active partition) was not asked for: its
    // words say the rest of it, that flag is said here.
    if (!same_place && now->primary && !op.active) {
        const unsigned slot = now->entry_index & 3;
        const mbr_entry will = plannedRootEntries(made->disk, true, false)[slot];
        if (will.boot() & 0x80) {
            mbr_entry was = will;
            was.setBoot(0);
            step.mbr_changes.push_back({uint8_t(slot), was, will, std::make_shared<holder_snapshot>(*now)});
        }
    }
}

void unhide_direct() {
    auto& e = engine();
    if (e.hidden) {
        holder* h = e.hidden;
        e.hidden = nullptr;
        h->setHidden(false);
        rebuildLayoutOf(h->disk, 0);
        rebuildDisplayList();
    }
}

// The saved free-space list follows a planned change: the saved region the new partition lies in is
// replaced by the free regions that remain inside it.
void update_saved_free_space() {
    stddisk* d = op.target;
    if (!d || !op.result_valid) return;
    holder_list& saved = d->saved_free_space;
    holder* region = nullptr;
    for (holder* f = saved.head; f; f = f->next)
        if (op.new_start >= f->first_sector && op.new_start < f->first_sector + f->sector_count) region = f;
    if (!region) return;
    const uint64_t r0 = region->first_sector, r1 = region->first_sector + region->sector_count;
    holder* after = region->next;
    holder* before = region->previous;
    (before ? before->next : saved.head) = after;
    (after ? after->previous : saved.tail) = before;
    delete region;
    for (holder* h = d->holders.head; h; h = h->next) {
        if (!h->isFreeSpace() || h->first_sector < r0 || h->first_sector + h->sector_count > r1) continue;
        auto* copy = new holder(d, h->first_sector, h->sector_count);
        copy->previous = before;
        copy->next = after;
        (before ? before->next : saved.head) = copy;
        (after ? after->previous : saved.tail) = copy;
        before = copy;
    }
}

// The marker of the boot manager that names a partition, when it names one.
bool marker_matches(const boot_marker& m) {
    return m.first_sector != 0 || m.flags[0] != 0;
}

bool carry_out_file_system();

// Real mode: the file-system engine writes the result, then the model follows. False with error 8
// (and the message reported) when the file-system engine failed. The target disk's record keeps
// the step's outcome as it returned it.
bool carry_out_real() {
    auto& e = engine();
    da_invoke_operation_end(op.kind);
    begin_run_step({op.kind, op.target->id(), op.fs_start, 0});
    const uint64_t first = op.fs_start;
    const char* const message_before = e.last_message;
    const bool done = carry_out_file_system();
    step_outcome outcome{uint32_t(e.run_steps.size()), op.kind, first, done, {}};
    if (!done && e.last_message && e.last_message != message_before)
        if (const char* text = resizer::MessageText(e.last_message)) outcome.message = text;
    if (done && op.record && op.record->analysed && op.record->analysed->info.outside_sectors) {
        outcome.fs_sectors = op.record->analysed->info.fs_size;
        outcome.outside_sectors = op.record->analysed->info.outside_sectors;
    }
    op.target->writeRecord().stepEnded(outcome);
    return done;
}

bool carry_out_file_system() {
    auto& e = engine();
    fs_cache_record* analysed = op.record->analysed;
    holder* about = op.source ? op.source : selected_new_partition();
    const bool in_place = selected_new_partition() != nullptr && op.kind != PENDING_COPY;

    auto made = std::make_unique<fs_cache_record>();
    resizer::partition_info& dst = made->info;
    resizer::ClearPartitionInfo(dst);
    if (analysed) dst = analysed->info;
    dst.message = nullptr;
    dst.disk = op.target;
    dst.sector_size = op.target->sectorSize();
    dst.start = op.fs_start;
    dst.size = op.fs_size;
    dst.cancel_flag = &e.cancel;

    resizer::fs_parameters params = e.params;
    params.minimum_size = 0;
    params.hidden_base = op.primary ? 0 : uint32_t(op.fs_start - op.gap);
    params.progress = da_get_progress_hook();
    if (!(params.kind == resizer::FS_KIND_FAT16 && params.cluster_size == 0)) params.big_clusters = 1;

    // Formatting and creating lay a new file system over the area: whatever was analysed there before
    // (say, before a wipe) no longer describes the disk and is never resized.
    const bool create = !analysed || op.format || op.kind == PENDING_FORMAT || op.kind == PENDING_CREATE ||
                        op.kind == PENDING_COPY_EMPTY;
    boot_marker a{}, b{};
    bool a_match = false, b_match = false;
    resizer::coded_message message = nullptr;
    if (!create) {
        resizer::partition_info src = analysed->info;
        src.cancel_flag = &e.cancel;
        stddisk* source_disk = src.disk;
        if (about && in_place) {
            a = markerOf(about, 0, false);
            a_match = marker_matches(a);
        }
        if (about && (in_place || (op.like_source && op.target != source_disk))) {
            b = markerOf(about, 1, in_place);
            b_match = marker_matches(b);
        }
        if (a_match && b_match && a.first_sector != b.first_sector) b_match = false;
        src.fs_id[0] = a_match ? uint32_t(a.first_sector) : b_match ? uint32_t(b.first_sector) : 0;
        if (source_disk == op.anchor_disk && op.anchor_sector >= src.start &&
            op.anchor_sector < src.start + src.size)
            src.fs_id[1] = uint32_t(op.anchor_sector);
        params.new_serial = (in_place || (op.like_source && op.target != source_disk) || op.fit_mode) ? 0 : 1;
        if (op.fit_mode) params.kind = 0;
        uint8_t changed = 0;
        message = resizer::ResizeFileSystem(dst, src, params, changed);
        if (!message) {
            if (dst.start != op.fs_start) {
                const uint64_t shift = dst.start - op.fs_start;
                op.gap += shift;
                op.fs_size -= shift;
                op.fs_start = dst.start;
            }
            if (params.kind == 0 && analysed->info.kind != 0) {
                const uint64_t s = dst.start, n = dst.size;
                dst = analysed->info;
                dst.start = s;
                dst.size = n;
                dst.disk = op.target;
            }
        } else if (changed) {
            analysed->info.message = message;
        }
    } else {
        message = resizer::CreateFileSystem(dst, params);
    }
    if (message) {
        e.last_message = message;
        if (resizer::MessageCode(message) != resizer::FS_CODE_CANCELLED)
            da_invoke_message(0, about ? about->id() : 0, 0, resizer::MessageCode(message),
                              resizer::MessageText(message), 0);
        set_error(DA_ERR_LOCK_FAILED);
        return false;
    }
    dst.cancel_flag = &e.cancel;
    fs_cache_record* entered = fs_cache_insert(std::move(made));
    op.record->analysed = entered;
    if (entered->info.fs_id[1]) {
        op.anchor_disk = op.target;
        op.anchor_sector = entered->info.fs_id[1];
    }
    op.planned = entered->info;
    op.planned.start = op.fs_start;
    op.planned.size = op.fs_size;
    stddisk* old_disk = selected_new_partition() ? selected_new_partition()->disk : nullptr;
    const bool entry_kept = keeps_entry(selected_new_partition());
    if (!pending_apply()) {
        // The file system is on the disk but its partition could not be entered: the run stops here.
        set_error(DA_ERR_LOCK_FAILED);
        return false;
    }
    if (old_disk && old_disk != op.target && !write_tables_of(old_disk)) return false;
    if (!entry_kept && !write_tables_of(op.target)) return false;

    if (const uint32_t w = entered->info.fs_id[0]) {
        if (a_match) {
            a.first_sector = w;
            if (op.target->biosKnown()) a.flags[0] = op.target->biosNumber();
            if (stddisk* first = markerDisk(about, 0)) writeMarker(a, first);
        }
        if (b_match) {
            b.first_sector = w;
            writeMarker(b, op.target);
        }
    }
    return true;
}

// The end in the engine's modes; the pending record is still there afterwards.
void carry_out() {
    auto& e = engine();
    if (!op.record || !op.changed) {
        op.before.reset();
        return;
    }
    if (op.fit_mode) op.kind = PENDING_FIT;
    if (!op.result_valid) {
        // Nothing was planned (no room, or no processor for the kind asked): nothing is carried out,
        // and in a real run that stops the commit rather than passing for done.
        op.before.reset();
        // Where the layout was refused, its words say why the run stops.
        if (op.refusal) e.last_message = op.refusal;
        set_error(e.real_mode ? DA_ERR_LOCK_FAILED : DA_ERR_FS_PLAN);
        return;
    }
    if (e.estimate_mode) {
        std::unique_ptr<holder_snapshot> after = take_snapshot(selected_new_partition());
        if (after) after->info.kind = e.params.kind;
        const holder_snapshot* was = op.before.get();
        const holder_snapshot* now = after.get();
        schedule_step* step = schedule_add(op.kind, std::move(op.before), std::move(after), 0, 0);
        note_result_mbr_changes(*step, was, now);
        return;
    }
    if (e.real_mode) {
        carry_out_real();
        return;
    }
    // Direct mode keeps the result pending until now.
    if (e.direct_mode) pending_apply();
}

} // namespace

pending_operation& pending() {
    return op;
}

bool pending_active() {
    return op.record != nullptr;
}

bool is_pending_new_partition(const holder* h) {
    if (!op.record) return false;
    return h == selected_new_partition();
}

void pending_drop() {
    stddisk* anchor_disk = op.anchor_disk;
    const uint64_t anchor_sector = op.anchor_sector;
    op = pending_operation{};
    op.anchor_disk = anchor_disk;
    op.anchor_sector = anchor_sector;
    sync_engine_fields();
}

uint64_t pending_begin(uint32_t kind, bool hide) {
    auto& e = engine();
    holder* h = current_holder();
    if (kind == PENDING_CHANGE && op.record && (h == selected_new_partition())) return kind;
    if (op.record) {
        pending_end();
        if (e.last_error) return 0;
    }
    stddisk* disk = current_disk();
    if (kind == PENDING_CREATE) {
        if (!disk) {
            set_error(DA_ERR_NO_DISK);
            return 0;
        }
    } else if (!h || !h->isPartition() || !h->disk) {
        set_error(DA_ERR_NO_PARTITION);
        return 0;
    }
    pending_operation fresh;
    fresh.anchor_disk = op.anchor_disk;
    fresh.anchor_sector = op.anchor_sector;
    fresh.kind = kind;
    fresh.lba_allowed = true;
    if (kind != PENDING_CREATE) {
        if (!e.direct_mode && !h->lockVolume(VOLUME_LOCK_QUIET)) {
            set_error(DA_ERR_LOCK_FAILED);
            return 0;
        }
        const uint64_t first = region_first(h);
        fresh.requested_start = kind == PENDING_CHANGE ? first : 0;
        fresh.requested_size = h->first_sector + h->sector_count - first;
        fresh.type = h->typeByte();
        fresh.lba_allowed = !(h->isPrimary() && is_dos_visible_type(fresh.type) && !is_lba_type(fresh.type) &&
                              h->lastSector() > h->disk->chsLastSector());
        if (e.estimate_mode) fresh.before = take_snapshot(h);
        fresh.entry_state = h->entryState();
    }
    fs_info* own = fs_info_of(h);
    if (kind == PENDING_CHANGE) {
        fresh.slot = h->entry_index;
        if (!own) {
            attach_fs_info(h, std::make_shared<fs_info>());
            own = fs_info_of(h);
        }
        fresh.record = static_cast<partition_holder*>(h)->fs_record;
        fresh.target = h->disk;
        fresh.new_holder = h;
        fresh.changed = false;
    } else {
        fresh.slot = ANY_TABLE_SLOT;
        fresh.record = std::make_shared<fs_info>();
        if (kind != PENDING_CREATE && own) *fresh.record = *own;
        if (kind == PENDING_COPY && (!own || !own->analysed)) fresh.kind = kind = PENDING_COPY_EMPTY;
        if (kind == PENDING_COPY_EMPTY) fresh.record->analysed = nullptr;
        fresh.source = kind == PENDING_CREATE ? nullptr : h;
        fresh.target = disk ? disk : h->disk;
        select_holder(nullptr);
        fresh.changed = true;
    }
    op = std::move(fresh);
    remember_mbr(op.target);
    e.params = op.record->params;
    if (kind == PENDING_CREATE) {
        op.requested_start = op.requested_size = 0;
        e.params.kind = resizer::FS_KIND_FAT16;
    } else {
        e.params.kind = op.record->archive_source ? 0 : op.record->info.kind;
    }
    if (kind != PENDING_CHANGE) op.record->boot_partition = 0;
    if (kind == PENDING_CHANGE) {
        op.primary = h->isPrimary();
        op.active = h->isActive();
        op.letter = h->letter(displayOptions().letter_set & 7);
    } else {
        op.primary = primary_default(op.target);
    }
    op.no_size_trim = op.record->no_size_trim;
    if (kind == PENDING_CREATE) op.type = 0;
    if (op.type && resizer::PartitionTypeMatchesKind(op.record->info.kind, op.type))
        op.type = op.record->type_attribute;
    op.fit_mode = 0;
    op.like_source = 0;
    op.replaced_id = 0;
    sync_engine_fields();
    if (kind == PENDING_CHANGE && hide && e.direct_mode) {
        e.hidden = h;
        h->setHidden(true);
        rebuildLayoutOf(h->disk, 0);
        rebuildDisplayList();
    }
    if (kind != PENDING_CHANGE) {
        pending_recompute();
        // A new partition that has no place on its disk at all is no operation: nothing stays
        // pending that a later end or commit would fail on. (A file system that cannot be planned
        // yet stays pending: its parameters can still repair it.)
        if (e.last_error == DA_ERR_NO_ROOM || e.last_error == DA_ERR_NO_SLOT) {
            const uint32_t error = e.last_error;
            pending_drop();
            select_holder(h && holder_in_model(h) ? h : nullptr);
            e.last_error = error;
            return 0;
        }
    }
    return op.kind;
}

void set_like_source(uint64_t a) {
    op.like_source = a != 0;
    if (op.like_source && op.source && holder_in_model(op.source)) {
        op.slot = op.source->entry_index;
        op.primary = op.source->isPrimary();
        if (op.source->isActive()) op.active = true;
    }
}

void set_format() {
    op.format = true;
    if (op.kind == PENDING_CHANGE) op.kind = PENDING_FORMAT;
    if (op.kind == PENDING_COPY || op.kind == PENDING_COPY_EMPTY) op.kind = PENDING_CREATE;
}

void set_target_disk(uint64_t a) {
    auto& e = engine();
    stddisk* d = a ? find_disk_by_id(uint32_t(a)) : nullptr;
    select_disk(d);
    op.target = d;
    remember_mbr(d);
    op.primary = primary_default(d);
    op.requested_start = 0;
    op.slot = ANY_TABLE_SLOT;
    if (e.capture) e.captured[53 - 53] = e.captured[59 - 53] = e.captured[71 - 53] = 0;
}

void set_replaced_partition(uint64_t a) {
    auto& e = engine();
    holder* victim = a ? findPartition(uint32_t(a)) : nullptr;
    if (!victim) {
        if (op.replaced_id) {
            op.target = op.saved.disk;
            op.requested_start = op.saved.start;
            op.requested_size = op.saved.size;
            op.primary = op.saved.primary;
            op.active = op.saved.active;
            op.slot = op.saved.slot;
            op.replaced_id = 0;
        }
        return;
    }
    if (!victim->disk->writable()) {
        set_error(DA_ERR_READ_ONLY);
        return;
    }
    if (victim == selected_new_partition() || victim == e.hidden || victim == op.source) {
        op.target = nullptr;
        return;
    }
    if (!op.replaced_id)
        op.saved = {op.target, op.requested_start, op.requested_size, op.primary, op.active, op.slot};
    op.replaced_id = victim->id();
    op.target = victim->disk;
    op.requested_start = region_first(victim);
    op.requested_size = victim->first_sector + victim->sector_count - op.requested_start;
    op.primary = victim->isPrimary();
    op.active = victim->isActive();
    op.slot = victim->entry_index;
    holder* keep = current_holder();
    select_holder(victim);
    execute_delete_partition(false);
    // The delete's step names what its own table write changes: the result's step starts from there.
    remember_mbr(op.target);
    select_holder(keep && holder_in_model(keep) ? keep : nullptr);
    if (e.capture)
        for (uint32_t c : {53u, 57u, 59u, 71u, 73u})
            e.captured[c - 53] = 0;
}

void set_primary(uint64_t a) {
    op.primary = a != 0;
    op.slot = ANY_TABLE_SLOT;
    if (engine().capture) engine().captured[0] = 0;
}

void set_fs_flag(uint32_t bit, uint64_t a) {
    auto& p = engine().params;
    p.feature_mask &= ~bit;
    p.feature_set &= ~bit;
    if (a == 1 || a == 2) p.feature_mask |= bit;
    if (a == 2) p.feature_set |= bit;
}

void pending_parameter_stored() {
    sync_engine_fields();
    pending_recompute();
}

uint64_t pending_result(pending_part part, uint64_t value) {
    if (!op.record) {
        set_error(DA_ERR_NO_PENDING);
        return 0;
    }
    const bool valid = part == pending_part::region   ? op.region_valid
                       : part == pending_part::bounds ? op.bounds_valid
                                                      : op.result_valid;
    if (!valid) {
        set_error(DA_ERR_NOT_COMPUTED);
        return 0;
    }
    return value;
}

bool pending_property(uint32_t code, uint64_t a) {
    auto& e = engine();
    if (!op.record || current_holder() != selected_new_partition()) return false;
    // A change in place that has changed nothing yet has nothing to carry a new attribute: it ends
    // (carrying nothing out) and the command acts on the partition as it stands.
    if (op.kind == PENDING_CHANGE && !op.changed) {
        pending_end();
        return false;
    }
    switch (code) {
    case DA_ACTIVE:
        op.active = true;
        break;
    case DA_HIDE_STATE:
        op.entry_state = uint32_t(a);
        break;
    case DA_TABLE_SLOT:
        op.slot = uint8_t(a);
        break;
    case DA_PARTITION_TYPE:
        if (is_extended_type(uint8_t(a))) {
            set_error(DA_ERR_BAD_TYPE);
            return true;
        }
        op.type = uint8_t(a); // 0: chosen from the file system
        break;
    case DA_DRIVE_LETTER: {
        da_computer* c = op.target ? op.target->computer() : nullptr;
        if (!c) return true;
        const uint8_t from = is_drive_letter(op.letter) ? op.letter : 0;
        const uint8_t to = is_drive_letter(a) ? uint8_t(a) : 0;
        if (from == to) return true;
        if (!e.direct_mode && !moveLetter(c->letter_mask, from, to)) {
            set_error(DA_ERR_NO_PARTITION);
            return true;
        }
        op.changed = true;
        op.letter = to ? to : NO_LETTER;
        break;
    }
    case DA_VOLUME_LABEL:
        if (!a) {
            set_error(DA_ERR_LABEL);
            return true;
        }
        std::memcpy(e.params.label, reinterpret_cast<const uint8_t*>(a), sizeof e.params.label);
        e.params.label_given = 1;
        break;
    default:
        return false;
    }
    pending_recompute();
    return true;
}

std::unique_ptr<holder_snapshot> pending_drop_new_partition(bool& steps) {
    auto& e = engine();
    holder* h = selected_new_partition();
    if (e.real_mode && h && op.record) op.record->analysed = nullptr;
    // Ids stay what a replay gives: a new partition that was never placed still used up its id.
    if (!h) nextMadePartitionId();
    steps = h && (op.kind == PENDING_CHANGE || op.kind == PENDING_FORMAT);
    std::unique_ptr<holder_snapshot> before = std::move(op.before);
    pending_drop();
    unhide_direct();
    return before;
}

bool pending_apply() {
    auto& e = engine();
    const bool update = e.real_mode != 0;
    op.record->info = op.planned;
    op.record->params = e.params;
    op.record->no_size_trim = op.no_size_trim;
    op.record->type_attribute = op.type;
    if (!op.target) {
        set_error(DA_ERR_NO_SLOT);
        return false;
    }

    holder* old = selected_new_partition();
    const bool was_current = current_holder() == old;
    if (keeps_place(old)) {
        // The file system's kind or size may call for another type byte: only that byte changes.
        if (old->typeByte() != result_type()) setEntryType(old, result_type(), update);
        if (old->hide_state != HOLDER_VISIBLE) {
            old->setHidden(false);
            if (e.hidden == old) e.hidden = nullptr;
            rebuildLayoutOf(old->disk, 0);
        }
        attach_fs_info(old, op.record);
        rebuildDisplayList();
        return true;
    }
    removed_partition kept;
    // What the old partition was, so that a new place that cannot be entered leaves it where it was.
    new_partition back;
    stddisk* old_disk = nullptr;
    if (old) {
        old_disk = old->disk;
        back.first = old->first_sector;
        back.count = old->sector_count;
        back.primary = old->isPrimary();
        back.relative_start = old->isPrimary() ? old->first_sector : old->first_sector - region_first(old);
        back.type = old->typeByte();
        back.wanted_index = old->entry_index;
        back.mark = update;
        if (old->hide_state != HOLDER_VISIBLE) {
            old->setHidden(false);
            if (e.hidden == old) e.hidden = nullptr;
        }
        attach_fs_info(old, nullptr);
        old->removeEntry(update, false, &kept); // deletes old
        op.new_holder = nullptr;
        assignDriveLettersOf(old_disk);
    }
    new_partition spec;
    spec.first = op.fs_start;
    spec.count = op.fs_size;
    spec.primary = op.primary;
    spec.relative_start = op.primary ? op.fs_start : op.gap;
    spec.type = result_type();
    spec.id = kept.id;
    spec.handler = kept.handler;
    spec.letter = is_drive_letter(op.letter) ? op.letter : 0;
    spec.mark = update;
    spec.wanted_index = op.slot < 4 ? op.slot : -1;
    partition_holder* made = createPartition(op.target, spec);
    if (!made) {
        if (old_disk) {
            back.id = kept.id;
            back.handler = kept.handler;
            if (partition_holder* again = createPartition(old_disk, back)) {
                attach_fs_info(again, op.record);
                op.new_holder = again;
                if (was_current) select_holder(again);
            }
        } else {
            delete kept.handler;
        }
        set_error(DA_ERR_NO_SLOT);
        rebuildDisplayList();
        return false;
    }
    if (op.active) made->setActive(update);
    setEntryState(made, op.entry_state, update);
    attach_fs_info(made, op.record);
    assignDriveLettersOf(op.target);
    op.new_holder = made;
    if (was_current) select_holder(made);
    rebuildDisplayList();
    return true;
}

uint64_t pending_end() {
    auto& e = engine();
    if (!op.record) {
        unhide_direct();
        return 0;
    }
    carry_out();
    const uint32_t error = e.last_error;
    if (op.changed && op.result_valid && !error) update_saved_free_space();
    pending_drop();
    unhide_direct();
    e.last_error = error;
    return 0;
}

bool pending_query(uint32_t code, bool no_current_holder, uint64_t& value) {
    auto& e = engine();
    if (!op.record) return false;
    holder* h = current_holder();
    const bool on_new = h ? h == selected_new_partition() : (no_current_holder && !selected_new_partition());
    if (!on_new) return false;
    switch (code) {
    case DA_PARTITION_TYPE:
        if (h) return false;
        value = op.type;
        return true;
    case DA_PRIMARY:
        value = op.primary;
        return true;
    case DA_DRIVE_LETTER: {
        // The pending letter is the one the volume handlers' letter set will show.
        da_computer* c = op.target ? op.target->computer() : nullptr;
        if (!c || uint32_t(displayOptions().letter_set) != c->handler_letter_set) return false;
        value = op.letter;
        return true;
    }
    case DA_NO_SIZE_TRIM:
        value = op.no_size_trim;
        return true;
    case DA_BIG_CLUSTERS:
        value = e.params.big_clusters;
        return true;
    case DA_KEEP_START:
        value = e.params.keep_start;
        return true;
    case DA_FORMAT:
        value = op.format || !op.record->analysed;
        return true;
    default:
        break;
    }
    return false;
}
