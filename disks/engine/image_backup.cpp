// The image backup: DA_BACKUP_RUN hands the selected disks and partitions to the caller's image writer,
// DA_BACKUP_PLAN builds the schedule such a run would follow.
#include "disks/engine/image_backup.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/engine/engine_state.h"
#include "disks/table_io.h"
#include "disks/vol_handler.h"
#include "files/byte_order.h"
#include "fsengine/generic/kinds.h"

// Both commands walk the list backup_order makes. Partitions of one disk stand together in it, so
// a change of disk from one holder to the next marks where that disk's own record or step belongs.
// The selection lives in words on disks and partitions: the run raises a partition's word to its
// disk's and zeroes the words as it goes, while the plan only reads them. The writer's finish is
// reached only when no step gave a message and no cancel was seen. The encode methods lay the two
// descriptions out as fixed-size records.
std::array<uint8_t, image_disk_description::SIZE> image_disk_description::encode() const {
    std::array<uint8_t, SIZE> b{};
    put_le32(&b[0], number);
    put_le32(&b[4], last_sector);
    put_le32(&b[8], sectors_per_track);
    put_le32(&b[12], heads);
    put_le32(&b[16], cylinders);
    put_le32(&b[20], sector_size);
    b[24] = has_bios_number;
    b[25] = bios_number;
    // Bytes 26 and 27 stay zero, so that this word starts on a multiple of four.
    put_le32(&b[28], bus_kind);
    put_le32(&b[32], host);
    put_le32(&b[36], bus);
    put_le32(&b[40], target);
    // At most 63 bytes are copied into the 64 from offset 44, so the record's last byte, 107, is
    // always a terminating zero.
    std::memcpy(&b[44], model, std::min<size_t>(strnlen(model, 63), 63));
    return b;
}

std::array<uint8_t, image_partition_description::SIZE> image_partition_description::encode() const {
    std::array<uint8_t, SIZE> b{};
    b[0] = full_copy;
    b[1] = primary;
    b[2] = active;
    put_le32(&b[4], entry_state);
    b[8] = type;
    std::memcpy(&b[9], letters.data(), letters.size());
    // The letters end at byte 16 and bytes 17 to 19 stay zero; the three numbers start at 20, 24
    // and 28 and fill the record to 32.
    for (size_t i = 0; i < numbers.size(); ++i)
        put_le32(&b[20 + 4 * i], numbers[i]);
    return b;
}

namespace {

// The partitions in the order a backup visits them: the target partition, the other partitions of its
// disk, then those of the other disks; only the selected ones (their own word or their disk's set).
std::vector<holder*> backup_order() {
    holder* target = backup_settings().target ? findPartition(uint32_t(backup_settings().target)) : nullptr;
    std::vector<holder*> out;
    // A word on the disk selects all its partitions, even those whose own word is 0.
    auto selected = [](holder* h) { return h->isPartition() && (h->word() || h->disk->backupWord()); };
    if (target && selected(target)) out.push_back(target);
    if (target)
        for (holder* h = target->disk->holders.head; h; h = h->next)
            if (h != target && selected(h)) out.push_back(h);
    for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d)) {
        if (target && d == target->disk) continue;
        for (holder* h = d->holders.head; h; h = h->next)
            if (selected(h)) out.push_back(h);
    }
    return out;
}

std::vector<std::pair<uint64_t, uint64_t>> areas_for(stddisk* d, uint32_t word) {
    if (!word) return {};
    return diskAreas(d, word >= 2 ? area_mode::unpartitioned : area_mode::tables);
}

bool describe_disk(stddisk* d, image_disk_description& out) {
    // The record holds 32 bits: a last sector of 4294967295 still fits, and one more is refused
    // rather than cut short.
    if (d->lastSector() > UINT32_MAX) return false;
    out.number = d->position();
    out.last_sector = uint32_t(d->lastSector());
    out.sectors_per_track = d->geometry().sectors_per_track;
    // The geometry keeps the highest head number, counted from 0: 254 there gives 255 heads.
    out.heads = uint32_t(d->geometry().max_head) + 1;
    out.cylinders = uint32_t(std::min<uint64_t>(d->geometry().cylinders, UINT32_MAX));
    out.sector_size = d->sectorSize();
    out.has_bios_number = d->biosKnown();
    out.bios_number = d->biosNumber();
    out.bus_kind = d->kind();
    out.host = d->host();
    out.bus = d->bus();
    out.target = d->target();
    std::strncpy(out.model, d->name().c_str(), 63);
    return true;
}

image_partition_description describe_partition(holder* h, uint32_t word) {
    image_partition_description p;
    // Word 1 asks for used sectors only, but a forced lock turns it into a full copy. The volume
    // must therefore be locked before this is called.
    p.full_copy = word >= 2 || ((h->lockState() & VOLUME_LOCK_FORCED) != 0);
    if (fs_info* fi = fs_info_of(h); fi && fi->analysed && !fi->analysed->info.checked && (h->lockState() & 1))
        p.full_copy = 1;
    p.primary = h->isPrimary();
    p.active = h->isActive();
    p.entry_state = h->entryState();
    p.type = h->typeByte();
    for (int i = 0; i < 8; ++i)
        p.letters[i] = h->letter(i);
    for (int i = 0; i < 3; ++i)
        p.numbers[i] = h->number(i);
    return p;
}

} // namespace

uint64_t execute_backup_run(uint64_t address) {
    auto& e = engine();
    auto& b = backup_settings();
    // Ownership is taken before anything can return, so every way out deletes the writer.
    std::unique_ptr<image_writer> writer(reinterpret_cast<image_writer*>(address));
    if (!writer) {
        set_error(DA_ERR_NO_IMAGE_WRITER);
        return 0;
    }
    da_invoke_unmount(uint32_t(b.target));
    if (!b.text.empty()) writer->setDescription(reinterpret_cast<uint64_t>(b.text.data()));
    // The list is fixed here, because the words it is selected by are changed and zeroed below.
    std::vector<holder*> order = backup_order();
    // A disk word of 2 lifts a partition's 1 to 2, while a partition's 2 under a disk's 1 stays.
    // This must come before the loop that zeroes the disk words.
    for (holder* h : order)
        if (h->word() < h->disk->backupWord()) h->setWord(h->disk->backupWord());

    holder* target = b.target ? findPartition(uint32_t(b.target)) : nullptr;
    for (holder* h : order) {
        if (e.cancel.load()) break;
        if (h != target) h->lockVolume(VOLUME_LOCK_STOP_ON_FAILURE | VOLUME_LOCK_QUIET);
    }
    auto& counters = da_check_progress();
    counters = {};
    // Counted ahead so that the total is known before the first check starts; the condition must
    // stay the same as in the checking loop below.
    for (holder* h : order)
        if (fs_info* fi = fs_info_of(h); h != target && fi && fi->analysed && needs_check(fi->analysed, h))
            ++counters.total;
    for (holder* h : order) {
        if (e.cancel.load()) break;
        fs_info* fi = fs_info_of(h);
        if (h != target && fi && fi->analysed && needs_check(fi->analysed, h))
            check_file_system(fi->analysed, h, 0, true);
    }
    counters = {};

    resizer::coded_message message = nullptr;
    holder* failed = nullptr;
    stddisk* failed_disk = nullptr;
    if (!e.cancel.load()) {
        stddisk* previous = nullptr;
        for (holder* h : order) {
            stddisk* d = h->disk;
            if (d != previous) {
                previous = d;
                // Kept in a local because the disk's own word is zeroed once the writer has had
                // its turn.
                const uint32_t word = d->backupWord();
                if (word) da_invoke_operation_end(DA_DISK_BACKUP);
                image_disk_description description;
                const auto areas = areas_for(d, word);
                if (!describe_disk(d, description)) {
                    message = resizer::FS_MSG_INVALID_PARTITION_SIZE;
                } else {
                    message = writer->writeDisk(description, d, areas, areas.size(), &e.cancel, da_get_progress_hook(),
                                                word);
                }
                d->setBackupWord(0);
                if (message) {
                    // The partition stays null here, so the report names the disk alone.
                    failed_disk = d;
                    break;
                }
            }
            fs_info* fi = fs_info_of(h);
            // A partition without an analysed file system is passed over, yet its word is still
            // zeroed below.
            if (fi && fi->analysed) {
                da_invoke_operation_end(DA_PARTITION_BACKUP);
                const boot_marker marker = markerOf(h, 0, false);
                message = writer->writePartition(describe_partition(h, h->word()), fi->analysed->info, marker,
                                                 &e.cancel, da_get_progress_hook());
            }
            h->setWord(0);
            if (message) {
                failed = h;
                failed_disk = d;
                break;
            }
        }
    }
    if (!message && !e.cancel.load()) {
        da_invoke_backup_done(b.step_value ? da_invoke_operation_end(DA_BACKUP_STEP_VALUE) : 0);
        // A message from here goes through the same report as a failed step, but with 0 for both
        // disk and partition.
        message = writer->finish();
    }
    // The writer is destroyed while the volumes are still locked.
    writer.reset();
    for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d))
        unlockDiskVolumes(d, VOLUME_LOCK_STOP_ON_FAILURE);
    // A cancel reported by the writer ends the run without setting an error.
    if (message && resizer::MessageCode(message) != resizer::FS_CODE_CANCELLED) {
        e.last_message = message;
        da_invoke_message(failed_disk ? failed_disk->id() : 0, failed ? failed->id() : 0, 0,
                          resizer::MessageCode(message), resizer::MessageText(message), 0);
        set_error(DA_ERR_BACKUP_FAILED);
    }
    return 0;
}

uint64_t execute_backup_plan(uint64_t argument) {
    auto& b = backup_settings();
    clear_schedule();
    b.plan = argument != 0;
    // An argument of 0 withdraws the plan: the schedule is already cleared and nothing is added.
    if (!argument) return 0;
    stddisk* previous = nullptr;
    for (holder* h : backup_order()) {
        stddisk* d = h->disk;
        if (d != previous) {
            previous = d;
            if (const uint32_t word = d->backupWord()) {
                // The estimate sizes the step from the sectors it reads, at the backup rate.
                const uint64_t sectors =
                    diskAreasTotal(d, word >= 2 ? area_mode::unpartitioned : area_mode::tables);
                // The same table is the picture before and after, since a backup leaves the disk's
                // layout as it was.
                schedule_step* s = schedule_add(DA_DISK_BACKUP, take_snapshot(d->rootTable()),
                                                take_snapshot(d->rootTable()), sectors, 0);
                s->user_value_before = s->user_value_after = word;
            }
        }
        if (fs_info_of(h)) {
            // The larger word is worked out without storing it, so planning leaves the selection
            // intact for the run.
            const uint32_t value = std::max(h->word(), d->backupWord());
            // Only a full copy has a known size here: word 2 counts every sector of the partition,
            // word 1 counts 0.
            schedule_step* s = schedule_add(DA_PARTITION_BACKUP, take_snapshot(h), take_snapshot(h),
                                            value >= 2 ? h->sector_count : 0, 0);
            s->user_value_before = s->user_value_after = value;
        }
    }
    if (b.step_value) {
        // This step belongs to no disk or partition; its length is the setting itself, not an
        // estimate from sectors.
        schedule_step* s = schedule_add(DA_BACKUP_STEP_VALUE, nullptr, nullptr, 0, 0);
        s->duration_us = b.step_value;
    }
    return 0;
}
