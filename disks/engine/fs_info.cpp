/*
 * Finds out what the partitions and table-less volumes hold, keeps the answers in a cache, and
 * keeps the schedule of planned steps with their estimated times. analyse_all_partitions sends
 * each area without a record through analyse_holder and attaches an fs_info that points to the
 * cache record and carries its own copy of the findings, which planning can alter while the cached
 * analysis stays. check_file_system later refreshes both. Scheduled steps work from snapshots, so
 * they outlive rebuilds of the model. The cache, the steps, the planned MBRs and the rate preset
 * are shared by the whole source without a lock.
 */
#include "disks/engine/fs_info.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <list>
#include <map>
#include <vector>

#include <unicode/unistr.h>

#include "disks/boot_marker.h"
#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/display_list.h"
#include "disks/drive_letters.h"
#include "disks/engine/engine_state.h"
#include "disks/engine/hooks.h"
#include "disks/kernel_tables.h"
#include "disks/speed_measurement.h"
#include "disks/table_io.h"
#include "disks/vol_handler.h"
#include "files/byte_order.h"
#include "fsengine/generic/iface.h"
#include "fsengine/generic/kinds.h"
#include "fsengine/ntfs/ntfs_processor.h"

namespace {

// New records go to the front; the records are never moved, so pointers to them stay valid.
std::list<std::unique_ptr<fs_cache_record>> cache;
// Steps link to each other by plain pointers. Growing the vector moves only the owning pointers,
// so the links hold until schedule_clear.
std::vector<std::unique_ptr<schedule_step>> steps;
// The MBR of each disk (by id) as the table writes of the steps scheduled so far leave it: the
// writer's own choices (an active flag given, the extended entry fitted) are on the disk from then
// on, though the model never holds them.
std::map<uint32_t, std::array<mbr_entry, 4>> planned_mbrs;

// Only these four fields decide whether an entry changed; a difference elsewhere in it does not
// count.
bool same_entry(const mbr_entry& a, const mbr_entry& b) {
    return a.boot() == b.boot() && a.type() == b.type() && a.start() == b.start() && a.count() == b.count();
}
// Bytes per second used when a disk has no measured rate; 0 means no preset.
uint64_t rate_preset = 0;

bool cancelled(resizer::coded_message m) {
    return resizer::MessageCode(m) == resizer::FS_CODE_CANCELLED;
}

uint32_t tables_on(const stddisk* disk) {
    uint32_t n = 0;
    if (disk)
        for (holder* h = disk->holders.head; h; h = h->next)
            if (h->isTable()) ++n;
    return n;
}

// A raw area counts in full, since nothing tells its used part from its free part. Otherwise the
// free blocks, whose size is in sectors, are taken off: 1000 sectors with 50 free blocks of 8
// leave 600. Free space that reaches or exceeds the size gives 0, not a wrapped number.
uint64_t used_sectors(const resizer::partition_info& info, bool raw) {
    const uint64_t fs = info.fs_size;
    if (raw) return fs;
    const uint64_t free_sectors = uint64_t(info.free_blocks) * info.block_size;
    return fs > free_sectors ? fs - free_sectors : 0;
}

uint64_t saturate(unsigned __int128 v) {
    return v > UINT64_MAX ? UINT64_MAX : uint64_t(v);
}

} // namespace

namespace {

// The area of a disk that a volume without a table claims: it has a file system like a partition.
claimed_holder* claimed_volume(holder* h) {
    auto* c = dynamic_cast<claimed_holder*>(h);
    return c && c->claim == DISK_CLAIM_VOLUME ? c : nullptr;
}

} // namespace

// Gives the holder's own record, or null when none is attached. For a claimed volume the lookup
// has a side effect: a missing record is made from the cache on the spot, if an analysis for the
// same disk and start fits into the area and was not cancelled. The pointer belongs to the holder
// and ends with its record.
fs_info* fs_info_of(holder* h) {
    if (claimed_holder* c = claimed_volume(h)) {
        // The area is made anew with every layout rebuild: the volume's analysis stays in the cache.
        if (!c->fs_record)
            for (auto& cached : cache)
                if (cached->info.disk == c->disk && cached->info.start == c->first_sector &&
                    cached->info.size <= c->sector_count && !cancelled(cached->info.message)) {
                    auto record = std::make_shared<fs_info>();
                    record->analysed = cached.get();
                    record->info = cached->info;
                    c->fs_record = std::move(record);
                    break;
                }
        return c->fs_record.get();
    }
    if (!h || !h->isPartition()) return nullptr;
    return static_cast<partition_holder*>(h)->fs_record.get();
}

// Replaces the record of a partition or claimed volume; for any other holder the call does
// nothing.
void attach_fs_info(holder* h, std::shared_ptr<fs_info> record) {
    if (claimed_holder* c = claimed_volume(h)) c->fs_record = std::move(record);
    if (h && h->isPartition()) static_cast<partition_holder*>(h)->fs_record = std::move(record);
}

bool holds_file_system(holder* h) {
    return h && (h->isPartition() || claimed_volume(h));
}

// Tries three things in turn: a file system the engine knows, a foreign signature, then a table
// kind that only wholeDiskTableKind names. The first hit decides the claim. For a foreign hit the
// signature is also stored on the disk, where take_disk_contents reads it. The message from
// opening is ignored, since only the kind matters here.
uint8_t probe_whole_disk_volume(stddisk* disk, disk_probe& look) {
    if (!disk || disk->sectorCount() == 0) return DISK_CLAIM_NONE;
    resizer::partition_info info;
    resizer::ClearPartitionInfo(info);
    info.disk = disk;
    info.sector_size = disk->sectorSize();
    info.start = 0;
    info.size = disk->sectorCount();
    info.kind = resizer::FS_KIND_NONE;
    info.probe = 1;
    // Opening is enough to tell the kind; the analysis proper comes with the area's record.
    resizer::OpenFileSystem(info);
    if (info.kind != resizer::FS_KIND_NONE) return DISK_CLAIM_VOLUME;
    // Not one of ours, but perhaps something all the same: what holds data is never free space.
    std::optional<foreign_signature> foreign = probe_foreign_signature(look);
    if (!foreign) {
        // A table of a kind only the boot kernel's rules read holds the disk whole all the same.
        const std::string kind = wholeDiskTableKind(*disk);
        if (kind.empty()) return DISK_CLAIM_NONE;
        foreign = foreign_signature{kind, {}, true};
    }
    disk->setForeignSignature(std::move(*foreign));
    return DISK_CLAIM_FOREIGN;
}

// FAT12 has no kind of its own: it is FAT16 with the lowest bit of fs_flags set. A claimed volume
// without a table gives false.
bool holds_fat12(const holder* h) {
    const fs_info* record =
        h && h->isPartition() ? static_cast<const partition_holder*>(h)->fs_record.get() : nullptr;
    return record && record->info.kind == resizer::FS_KIND_FAT16 && (record->info.fs_flags & 1);
}

// Both the planned info and the analysis must still have kind 0. Once a plan gives the partition a
// file system, the foreign name found on the disk no longer applies and null is returned.
const fs_cache_record* found_volume_of(holder* h) {
    const fs_info* fi = fs_info_of(h);
    const fs_cache_record* record = fi ? fi->analysed : nullptr;
    if (!record || fi->info.kind != 0 || record->info.kind != 0 || record->found_type.empty()) return nullptr;
    return record;
}

// The long label goes with the label that was read. When the planned label differs from the
// analysed one in any byte, the long text is out of date and an empty string is returned.
std::string whole_label_of(holder* h) {
    const fs_info* fi = fs_info_of(h);
    const fs_cache_record* record = fi ? fi->analysed : nullptr;
    if (!record || record->whole_label.empty() ||
        std::memcmp(fi->info.label, record->info.label, sizeof fi->info.label) != 0)
        return {};
    return record->whole_label;
}

size_t fs_cache_count() {
    return cache.size();
}

// fs_info records point into the cache by plain pointer, so holders must not go on using theirs
// for a record removed here.
void fs_cache_clear(bool keep_archives) {
    // An archive's partitions are described by the archive, not by reading a disk: nothing a run
    // writes changes them.
    cache.remove_if([keep_archives](const std::unique_ptr<fs_cache_record>& r) {
        return !keep_archives || !r->archive_holder;
    });
}

fs_cache_record* fs_cache_find(stddisk* disk, uint64_t start, uint64_t size) {
    for (auto& r : cache) {
        // A cancelled analysis says nothing about the disk: it is analysed again.
        if (r->claimed || cancelled(r->info.message)) continue;
        // The start must match exactly, but the analysed area may be smaller than the one asked
        // for: a record of 1000 sectors serves a holder of 1200 at the same start, not one of 900.
        // Claimed records are passed over because they already belong to a holder.
        if (r->info.disk == disk && r->info.start == start && r->info.size <= size) return r.get();
    }
    return nullptr;
}

void fs_cache_forget_disk(const stddisk* disk) {
    cache.remove_if([disk](const std::unique_ptr<fs_cache_record>& r) { return r->info.disk == disk; });
}

// The record enters claimed, so fs_cache_find does not offer it to another holder; the caller
// reaches it through the returned pointer until the next analysis pass resets the marks.
fs_cache_record* fs_cache_insert(std::unique_ptr<fs_cache_record> record) {
    record->claimed = 1;
    cache.push_front(std::move(record));
    return cache.front().get();
}

// Returns the cached record if one fits; otherwise reads the disk and caches the result, even when
// the analysis failed or was cancelled. Null comes back only for a holder that is missing or has
// no disk. The record keeps the cancel pointer for later checks, so the flag must live as long as
// the record.
fs_cache_record* analyse_holder(holder* h, bool keep_identity, resizer::cancel_byte* cancel) {
    if (!h || !h->disk) return nullptr;
    if (fs_cache_record* found = fs_cache_find(h->disk, h->first_sector, h->sector_count)) return found;
    auto record = std::make_unique<fs_cache_record>();
    resizer::partition_info& info = record->info;
    resizer::ClearPartitionInfo(info);
    info.disk = h->disk;
    info.sector_size = h->disk->sectorSize();
    info.start = h->first_sector;
    info.size = h->sector_count;
    info.kind = resizer::FsKindOfPartitionType(h->typeByte());
    info.probe = 1;
    info.cancel_flag = cancel;
    vol_handler* handler = h->volumeHandler();
    // A volume under a forced lock is neither locked nor unlocked here, so the lock it already has
    // survives the analysis.
    const bool hold = handler && (handler->flags & VOLUME_LOCK_FORCED) == 0;
    if (hold) ::lockVolume(handler, VOLUME_LOCK_QUIET, nullptr, true);
    resizer::coded_message message;
    {
        // An analysis only looks: a volume it cannot read is shown as such, nobody is asked.
        quiet_reads looking;
        message = resizer::AnalyseFileSystem(info);
    }
    if (hold) ::unlockVolume(handler, VOLUME_LOCK_QUIET);
    // A null result does not erase a message the analysis may have left in the info itself.
    if (message) info.message = message;
    info.cancel_flag = cancel;
    if (info.kind == 0 && h->isPartition()) {
        // Nothing the engine knows: what libblkid names there is what the partition is said to hold,
        // asked here once, with the analysis that every list and sentence reads.
        if (const std::optional<foreign_signature> found = probe_area(*h->disk, h->first_sector, h->sector_count)) {
            record->found_type = found->type;
            record->found_label = found->label;
        }
    }
    // The record keeps 32 of an NTFS label's up to 128 UTF-16 units: a label that fills them all is
    // read whole.
    if (info.kind == resizer::FS_KIND_NTFS && get_le16(info.label + sizeof info.label - 2) != 0) {
        std::u16string whole = resizer::WholeNtfsLabel(info);
        while (!whole.empty() && whole.back() <= u' ')
            whole.pop_back();
        // A label of exactly the record's length also has its last unit filled, but it is already
        // complete. Only a longer one is kept separately, after trailing blanks and control
        // characters are cut.
        if (whole.size() > resizer::NTFSProcessor::LABEL_UNITS)
            icu::UnicodeString(whole.data(), int32_t(whole.size())).toUTF8String(record->whole_label);
    }
    record->letters.fill(NO_LETTER);
    record->numbers.fill(NO_NUMBER);
    if (keep_identity) {
        record->disk_id = h->disk->id();
        for (int s = 0; s < LETTER_SETS; ++s) {
            record->letters[s] = h->letter(s);
            record->letter_values[s] = h->letterValue(s);
        }
        for (int s = 0; s < NUMBER_SCHEMES; ++s)
            record->numbers[s] = h->number(s);
    }
    // The mount object at the time of analysis; needs_check compares it later to notice that the
    // volume was mounted anew.
    if (handler) record->volume_stamp = handler->mountObject();
    cache.push_front(std::move(record));
    return cache.front().get();
}

// Claim marks are built afresh in each pass: all are cleared, then records that partitions still
// use are claimed again, so that fs_cache_find offers only free ones. The areas to be read are
// counted before the work, for the progress display. The result is the number of areas that were
// not in the cache.
uint64_t analyse_all_partitions(bool keep_identity, resizer::cancel_byte* cancel) {
    for (auto& r : cache)
        r->claimed = 0;
    // Records kept by partitions stay theirs in this pass.
    for (holder* h = next_partition(nullptr); h; h = next_partition(h))
        if (fs_info* fi = fs_info_of(h); fi && fi->analysed) fi->analysed->claimed = 1;

    uint64_t count = 0;
    for (holder* h = next_partition(nullptr); h; h = next_partition(h))
        if (holds_file_system(h) && h->disk->present() && !fs_info_of(h) &&
            !fs_cache_find(h->disk, h->first_sector, h->sector_count))
            ++count;

    uint64_t analysed = 0;
    for (da_computer* c = firstComputer(); c; c = c->next()) {
        // Letters have to be assigned before the analysis, because analyse_holder copies them into
        // the record when the identity is kept.
        assignDriveLetters(c);
        for (stddisk* d = c->firstDisk(); d; d = d->nextInComputer()) {
            if (!d->present()) continue;
            for (holder* h = d->holders.head; h; h = h->next) {
                if (!holds_file_system(h) || fs_info_of(h)) continue;
                // Only areas that must be read count as progress; cached ones get their record
                // silently. This is the test used for the count above, so both numbers agree.
                if (!fs_cache_find(d, h->first_sector, h->sector_count)) {
                    da_invoke_operation_start(h->id(), 1, analysed, count);
                    ++analysed;
                }
                auto record = std::make_shared<fs_info>();
                fs_cache_record* cached = analyse_holder(h, keep_identity, cancel);
                if (cached) {
                    cached->claimed = 1;
                    record->analysed = cached;
                    // The holder gets its own copy, so a planned change to it does not touch the
                    // cached analysis.
                    record->info = cached->info;
                }
                record->boot_partition = isBootPartition(h) ? 1 : 0;
                attach_fs_info(h, std::move(record));
            }
            // Measured beside what follows (the next disk's analysis, the first window); whoever
            // needs the rate waits for it (disk_rate).
            if (d->speed() < 2 && rate_preset == 0) start_speed_measurement(d);
        }
    }
    if (analysed > 0) {
        // Brings the progress to its end. With 3 areas the loop above reported 0, 1 and 2 of 3,
        // and this reports 3 of 3 with id 0; if fewer were read than counted, the gap is filled as
        // well.
        for (uint64_t k = analysed; k <= count; ++k)
            da_invoke_operation_start(0, 1, k, count);
        rebuildDisplayList();
    }
    return analysed;
}

// Asking can change the record: if the volume's mount object is no longer the one seen before, the
// earlier check and message are forgotten and a new check is due. A volume under a forced lock is
// not checked, and a record that already has a message is not checked again.
bool needs_check(fs_cache_record* record, holder* h) {
    if (!record) return false;
    if (h && (h->lockState() & VOLUME_LOCK_FORCED)) return false;
    if (vol_handler* handler = h ? h->volumeHandler() : nullptr) {
        uint64_t stamp = handler->mountObject();
        if (stamp != record->volume_stamp) {
            record->info.checked = 0;
            record->info.message = nullptr;
            record->volume_stamp = stamp;
        }
    }
    return !record->info.checked && !record->info.message;
}

resizer::coded_message check_file_system(fs_cache_record* record, holder* h, uint8_t default_answer, bool quiet) {
    if (!record) return nullptr;
    record->used = 1;
    if (!needs_check(record, h)) return nullptr;
    da_check_counters& counters = da_check_progress();
    // Without a total set by a caller this is a single check and counts as 1 of 1. Under
    // run_check_disk the total is already there, and the counters are cleared after its last
    // check.
    if (counters.total == 0) {
        counters.done = 0;
        counters.total = 1;
    }
    const uint32_t id = h ? h->id() : 0;
    da_invoke_operation_start(id, 0, counters.done, counters.total);
    // The check works on a copy, so a cancelled one leaves the record exactly as it was and it can
    // be checked again later.
    resizer::partition_info work = record->info;
    resizer::coded_message message = resizer::CheckFileSystem(work);
    if (++counters.done >= counters.total) {
        da_invoke_operation_start(0, 0, counters.total, counters.total);
        counters = {};
    }
    if (cancelled(message)) return message; // the analysis stays as it was; nobody is told
    record->info = work;
    // The message stays in the record, so needs_check answers false from now on and the same
    // trouble is not reported on each call.
    record->info.message = message;
    if (message) {
        if (!quiet)
            da_invoke_message(0, id, 1, resizer::MessageCode(message), resizer::MessageText(message),
                              default_answer);
        return message;
    }
    if (fs_info* fi = fs_info_of(h)) {
        fi->info = record->info;
        // The fresh info carries the label found on the disk; a label given for the plan has to be
        // put back over it.
        if (fi->params.label_given) std::copy(fi->params.label, fi->params.label + 64, fi->info.label);
    }
    return nullptr;
}

void da_set_rate_preset(uint64_t bytes_per_second) {
    rate_preset = bytes_per_second;
}
uint64_t da_rate_preset() {
    return rate_preset;
}

// Waits for a measurement still running on the disk, so the call can block. A speed below 2 counts
// as not measured and gives way to the preset. The result is at least 1, because estimate_duration
// divides by it.
uint64_t disk_rate(const stddisk* disk) {
    if (!disk) return rate_preset ? rate_preset : 1;
    await_speed_measurement(disk);
    uint64_t r = disk->speed();
    if (r < 2 && rate_preset) r = rate_preset;
    return r ? r : 1;
}

// Copies the values that describe the holder as it is now, since a rebuild of the layout can
// replace the holder while a scheduled step still has to show it. The disk is kept as a pointer
// only.
std::unique_ptr<holder_snapshot> take_snapshot(holder* h) {
    if (!h) return nullptr;
    auto s = std::make_unique<holder_snapshot>();
    s->disk = h->disk;
    s->first_sector = h->first_sector;
    s->sector_count = h->sector_count;
    s->flags = h->flags;
    s->id = h->id();
    s->entry_index = h->entry_index;
    s->is_partition = h->isPartition();
    s->is_table = h->isTable();
    s->is_free = h->isFreeSpace();
    s->primary = h->isPrimary();
    for (int i = 0; i < LETTER_SETS; ++i) {
        s->letters[i] = h->letter(i);
        s->letter_values[i] = h->letterValue(i);
    }
    for (int i = 0; i < NUMBER_SCHEMES; ++i)
        s->numbers[i] = h->number(i);
    // The active flag is asked only of primary partitions, and the entry state only where a parent
    // entry exists; both are 0 otherwise.
    s->active = s->primary && h->isActive() ? 1 : 0;
    s->entry_state = h->parentEntry() ? h->entryState() : 0;
    s->type = h->typeByte();
    if (fs_info* fi = fs_info_of(h)) {
        s->has_info = true;
        s->info = fi->info;
    }
    if (const fs_cache_record* found = found_volume_of(h)) {
        s->found_type = found->found_type;
        s->found_label = found->found_label;
    }
    s->whole_label = whole_label_of(h);
    s->disk_tables = tables_on(h->disk);
    return s;
}

std::unique_ptr<disk_contents> take_disk_contents(stddisk* disk) {
    if (!disk) return nullptr;
    auto c = std::make_unique<disk_contents>();
    c->claim = disk->claim();
    const table_holder* root = disk->rootTable();
    // A table counts only when nothing claims the whole disk and the root table was found with its
    // signature.
    c->table = c->claim == DISK_CLAIM_NONE && root && !(root->flags & HOLDER_NO_SIGNATURE);
    c->foreign = disk->foreignSignature();
    // A foreign volume can span several disks. Those with the same type and UUID are listed by
    // position; an empty UUID would match unrelated disks, so it is not compared.
    if (c->claim == DISK_CLAIM_FOREIGN && c->foreign.devices > 1 && !c->foreign.uuid.empty())
        for (stddisk* other = nextDisk(nullptr); other; other = nextDisk(other))
            if (other != disk && other->present() && other->claim() == DISK_CLAIM_FOREIGN &&
                other->foreignSignature().type == c->foreign.type && other->foreignSignature().uuid == c->foreign.uuid)
                c->other_members.push_back(other->position());
    std::sort(c->other_members.begin(), c->other_members.end());
    c->bytes = disk->sectorCount() * disk->sectorSize();
    c->sector_size = disk->sectorSize();
    c->account = disk->account();
    for (holder* h = disk->holders.head; h; h = h->next) {
        if (holds_file_system(h))
            if (std::unique_ptr<holder_snapshot> s = take_snapshot(h)) c->areas.push_back(*s);
        // Foreign areas are added up only on a disk that is not claimed as a whole, where they lie
        // beside the partitions.
        if (const auto* claimed = dynamic_cast<const claimed_holder*>(h);
            claimed && c->claim == DISK_CLAIM_NONE && claimed->claim == DISK_CLAIM_FOREIGN)
            c->beside_table_sectors += claimed->sector_count;
    }
    return c;
}

// Takes over both snapshots and appends the step. The returned pointer stays valid until
// schedule_clear.
schedule_step* schedule_add(uint32_t code, std::unique_ptr<holder_snapshot> before,
                            std::unique_ptr<holder_snapshot> after, uint64_t value, uint64_t extra) {
    auto step = std::make_unique<schedule_step>();
    step->code = code;
    step->extra = extra;
    // Must come before the snapshots are moved into the step, as it reads them.
    step->duration_us =
        estimate_duration(code, before.get(), after.get(), value, extra, backup_settings().rate_divisor);
    step->before = std::move(before);
    step->after = std::move(after);
    if (!steps.empty()) {
        step->previous = steps.back().get();
        steps.back()->next = step.get();
    }
    steps.push_back(std::move(step));
    return steps.back().get();
}

namespace {

// Without a disk or a root table the four entries are empty.
std::array<mbr_entry, 4> model_mbr(stddisk* disk) {
    std::array<mbr_entry, 4> out{};
    if (table_holder* root = disk ? disk->rootTable() : nullptr)
        for (unsigned i = 0; i < 4; ++i)
            out[i] = root->slots[i].entry;
    return out;
}

} // namespace

// What earlier scheduled writes will leave on the disk goes before the model, so the next step is
// compared with the right starting state.
std::array<mbr_entry, 4> mbrEntriesOf(stddisk* disk) {
    if (disk)
        if (const auto planned = planned_mbrs.find(disk->id()); planned != planned_mbrs.end()) return planned->second;
    return model_mbr(disk);
}

// Compares the entries before the step with those its table write will leave, and adds each
// difference to the step. Bit i of skip_slots leaves out slot i, so 5 leaves out slots 0 and 2.
void note_mbr_changes(schedule_step& step, stddisk* disk, const std::array<mbr_entry, 4>& was, unsigned skip_slots,
                      bool root_changed, bool chain_changed) {
    if (!disk || (!root_changed && !chain_changed)) return;
    const std::array<mbr_entry, 4> will = plannedRootEntries(disk, root_changed, chain_changed);
    // A chain whose link needs no fitting leaves the MBR unwritten.
    const std::array<mbr_entry, 4> model = model_mbr(disk);
    if (!root_changed && std::equal(will.begin(), will.end(), model.begin(), same_entry)) return;
    // All four entries are remembered, skipped slots included, because the next step starts from
    // the whole MBR.
    planned_mbrs[disk->id()] = will;
    for (unsigned i = 0; i < 4; ++i) {
        // Two unused entries say nothing worth showing, even if their bytes differ.
        if ((skip_slots >> i & 1) || (!will[i].used() && !was[i].used())) continue;
        if (same_entry(was[i], will[i])) continue;
        const table_holder* root = disk->rootTable();
        holder* child = root ? root->slots[i].child : nullptr;
        step.mbr_changes.push_back(
            {uint8_t(i), was[i], will[i], child && child->isPartition() ? take_snapshot(child) : nullptr});
    }
}

schedule_step* schedule_first() {
    return steps.empty() ? nullptr : steps.front().get();
}

// Step pointers handed out earlier end here. The planned MBRs must go as well, or a new schedule
// would start from writes that are no longer planned.
void schedule_clear() {
    steps.clear();
    planned_mbrs.clear();
}

uint64_t schedule_count() {
    return steps.size();
}

// Estimates a step in microseconds from four sector counts: B read and C written at the rate of
// the before side, v read and t written at that of the after side. Each is multiplied by the
// sector size and 1,000,000 and divided by the rate: 2048 sectors of 512 bytes at 1,048,576 bytes
// per second take 1,000,000. The switch adjusts the counts for the step's code, and a code it does
// not name costs nothing.
uint64_t estimate_duration(uint32_t code, const holder_snapshot* before, const holder_snapshot* after,
                           uint64_t value, uint64_t extra, uint64_t backup_rate_divisor) {
    uint64_t v = 0, u = 0, t = 0, C = 0, B = 0, c = 0;
    bool flag = false;
    uint64_t r_read = 0, r_write = 0, w_read = 0, w_write = 0;
    uint64_t g = 512;
    if (after) {
        // Two sectors are counted for each table on the disk.
        v = 2ull * after->disk_tables;
        flag = after->info.kind == 0 && extra == 0;
        u = used_sectors(after->info, flag);
        r_read = r_write = disk_rate(after->disk);
        t = flag ? v + 137 : v + u;
    }
    if (before) {
        C = 2ull * before->disk_tables;
        B = used_sectors(before->info, before->info.kind == 0);
        // The sector size comes from the before side's disk; without one, 512 is used for the
        // whole sum.
        if (before->disk) g = before->disk->sectorSize();
        w_read = w_write = disk_rate(before->disk);
    }
    // A side without a snapshot borrows the other's rates; its terms are zero in every case but the
    // ones that size a step from the argument.
    if (!r_read) r_read = r_write = w_read ? w_read : disk_rate(nullptr);
    if (!w_read) w_read = w_write = r_read;

    switch (code) {
    case 2:
        t = 1, v = 1, C = 0, B = 0;
        break;
    case 9:
        C = 0, B = 0;
        break;
    case 6:
        if (!flag && before && after && before->disk == after->disk) {
            const uint64_t b0 = before->first_sector, b1 = before->first_sector + before->sector_count;
            const uint64_t a0 = after->first_sector, a1 = after->first_sector + after->sector_count;
            const uint64_t lo = std::max(a0, b0), hi = std::min(a1, b1);
            if (lo < hi) {
                // Data that stays in place need not be read again. If a file system of 1000
                // sectors with 600 used moves by 100, the overlap is 900 and 100 lie outside it,
                // so B drops from 600 to 100. A tenth of the used sectors, here 60, is the least
                // that is counted, even when nothing lies outside.
                const uint64_t overlap = hi - lo;
                const uint64_t fs = before->info.fs_size;
                uint64_t w = fs > overlap ? fs - overlap : 0;
                B = std::max(std::min(B, w), B / 10);
                w = std::max(std::min(u, w), u / 10);
                u = std::max(w, t);
                t = v + u;
                B = B + C;
            }
        }
        break;
    case 7:
        t = u + v, C = 0;
        break;
    case 10:
    case 37:
    case 41:
    case 49:
    case 53:
        t = 0, v = 0, B = C;
        break;
    case 56:
        B = C;
        break;
    case 28:
        // With extra 100 and value 2 this gives 100 * 3 + 1 = 301. The product is formed in 128
        // bits and capped, since both factors come from the caller.
        t = saturate((unsigned __int128)extra * ((unsigned __int128)value + 1) + 1);
        v = 0, C = 0, B = 0;
        break;
    case 30:
    case 81:
    case 84:
        t = 0, v = 0, C = 0;
        // A value given by the caller replaces the sectors worked out from the snapshot; 0 keeps
        // them. For 81 and 84 the same amount is charged again below at the backup rate.
        if (value) B = value;
        if (code != 30) c = B;
        break;
    case 31:
        t = 1, v = 1, C = 0, B = 1;
        break;
    case 40:
        t = 1, v = 0, C = 0, B = 0;
        break;
    case 55:
        t = u, v = 0, C = 0;
        break;
    case 74:
        // The order matters: v takes the new t, so two tables give v = 4, then t = 5 and v = 5.
        t = v + 1, v = t, C = 0, B = 0;
        break;
    default:
        t = v = C = B = 0;
        break;
    }
    // The products need 128 bits: 2^36 sectors of 512 bytes times 1,000,000 already exceed 64.
    const unsigned __int128 m = (unsigned __int128)g * 1000000u;
    unsigned __int128 total = m * B / w_read + m * C / w_write + m * v / r_read + m * t / r_write;
    // A divisor of 0 is treated like 1 to avoid dividing by zero.
    if (c) total += backup_rate_divisor ? m * c / backup_rate_divisor : m * c;
    const uint64_t d = saturate(total);
    // No step lasts 0, so even a step that costs nothing has a duration of 1.
    return d ? d : 1;
}
