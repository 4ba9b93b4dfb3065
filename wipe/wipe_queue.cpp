#include "wipe/wipe_queue.h"

#include <algorithm>
#include <functional>
#include <string>

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/holder.h"
#include "disks/engine/da.h"
#include "disks/engine/user_operation.h"
#include "disks/engine/schedule_text.h"
#include "disks/mbr_entry.h"
#include "files/catalogue.h"
#include "files/formatting.h"
#include "fsengine/generic/coded_message.h"
#include "wipe/algorithm_wipe_operation.h"
#include "wipe/volume_signature_erase.h"
#include "wipe/wipe_run_report.h"

namespace {

// Stands in the schedule where a format would be, for a partition whose file system is not known:
// formatting it "again" would only lay a file system of no kind over the wiped area, so nothing is
// done, and the schedule says so; likewise for a file system that cannot be laid out there again
// (a FAT32 volume made with fewer clusters than a new one needs), with the engine's reason. The
// current partition is the one it speaks of.
class not_formatted_note : public FXQUserDAOperation {
public:
    explicit not_formatted_note(std::string reason = {})
        : first_(std::to_string(da_query(DA_START_SECTOR))), disk_(std::to_string(da_query(DA_DISK_NUMBER))),
          reason_(std::move(reason)) {}
    void describe(FXWString& text) override {
        const int number = reason_.empty() ? WIPE_NOT_FORMATTED_TEXT : WIPE_CANNOT_FORMAT_TEXT;
        if (!message_texts[number]) return;
        const icu::Formattable args[] = {icu::UnicodeString::fromUTF8(first_), icu::UnicodeString::fromUTF8(disk_),
                                         icu::UnicodeString::fromUTF8(reason_)};
        text += format_message(icu::UnicodeString(message_texts[number]), args, 3);
    }
    bool execute() override { return true; } // nothing is written: that is the point

private:
    std::string first_, disk_; // as texts: a sector number is shown without digit grouping
    std::string reason_;
};

// Stands in the schedule where a step the run cannot take would be (the table cleared on a disk that
// cannot be written, a partition deleted there): the schedule says the step with its reason, before
// anything starts, and the run, when it comes to it, refuses it with the same reason.
class unrunnable_step : public FXQUserDAOperation {
public:
    unrunnable_step(FXWString step, std::string why, std::string refused, uint32_t disk_id, uint32_t partition_id)
        : step_(std::move(step)), why_(std::move(why)), refused_(std::move(refused)), disk_id_(disk_id),
          partition_id_(partition_id) {}
    void describe(FXWString& text) override { text += stepThatCannotRun(step_, why_); }
    void foresee() override { scheduled = true; }
    bool execute() override {
        da_report_user_operation_message(resizer::FS_CODE_REFUSED, refused_, disk_id_, partition_id_);
        return false;
    }

    // Reached by the schedule's last replay: a step of the journal's schedule.
    bool scheduled = false;

private:
    FXWString step_;
    std::string why_, refused_;
    uint32_t disk_id_, partition_id_;
};

void queue_operation(FXQUserDAOperation* operation) {
    // Like a wipe, the engine owns it from here.
    operation->setHandle(da_execute(DA_USER_OPERATION, operation->id()));
}

// Why the disk of the choice cannot be written, in the catalogue's words, as the wipe's run asks
// it; empty when it can.
std::string write_refusal_of(uint32_t disk_id) {
    return wipeDiskRefusal(find_disk_by_id(disk_id));
}

// The table step of a whole disk that cannot be written: said where it would stand. Refused, it
// says that the disk (the area, as its wipe names it) was not wiped, and why.
void queue_unrunnable_table_step(uint32_t disk_id, const std::string& why, const FXWString& area) {
    const std::string number = std::to_string(da_query(DA_DISK_NUMBER));
    const icu::Formattable args[] = {icu::UnicodeString::fromUTF8(number)};
    const icu::Formattable refused[] = {icu::Formattable(area), icu::UnicodeString::fromUTF8(why)};
    queue_operation(new unrunnable_step(format_message(catalogueText(WIPE_CLEAR_TABLE_STEP_TEXT), args, 1), why,
                                        catalogue_utf8(WIPE_AREA_NOT_WIPED_TEXT, refused, 2), disk_id, 0));
}

// The delete of the current partition on a disk that cannot be written: said where it would stand.
void queue_unrunnable_delete(const std::string& why) {
    const std::string first = std::to_string(da_query(DA_START_SECTOR)), number = std::to_string(da_query(DA_DISK_NUMBER));
    const icu::Formattable args[] = {icu::UnicodeString::fromUTF8(first), icu::UnicodeString::fromUTF8(number),
                                     icu::UnicodeString::fromUTF8(why),
                                     icu::Formattable(int64_t(da_query(DA_PARTITION_NUMBER)))};
    queue_operation(new unrunnable_step(format_message(catalogueText(WIPE_DELETE_STEP_TEXT), args, 4), why,
                                        catalogue_utf8(WIPE_NOT_DELETED_TEXT, args, 3),
                                        uint32_t(da_query(DA_DISK_ID)), uint32_t(da_query(DA_PARTITION_ID))));
}

bool parent_checked(const std::vector<wipe_choice>& checked, const wipe_choice& c) {
    for (const wipe_choice& o : checked)
        if (o.kind == 2 && o.disk_id == c.disk_id) return true;
    return false;
}

// Whether the engine's current holder is the one the choice means.
bool selected_as_meant(const wipe_choice& c) {
    if (!da_query(DA_HOLDER) || da_query(DA_DISK_ID) != c.disk_id) return false;
    const bool partition = c.kind == 7 || c.kind == 8;
    if (partition && (!da_query(DA_IS_PARTITION) || da_query(DA_PARTITION_ID) != c.partition_id)) return false;
    if (!partition && da_query(DA_IS_PARTITION)) return false;
    if ((!partition || c.first_sector) && da_query(DA_START_SECTOR) != c.first_sector) return false;
    return !c.sectors || da_query(DA_SIZE_SECTORS) == c.sectors;
}

bool select_in_engine(const wipe_choice& c) {
    if (c.kind == 7 || c.kind == 8) {
        da_execute(DA_PARTITION_ID, c.partition_id);
    } else {
        da_execute(DA_DISK_ID, c.disk_id);
        da_execute(DA_SELECT_AT_SECTOR, c.first_sector);
    }
    return selected_as_meant(c);
}

void queue_not_formatted(std::string reason = {}) {
    queue_operation(new not_formatted_note(std::move(reason)));
}

// What the step that clears a whole disk before its wipe does to it, as the disk is before it.
table_step table_step_of(const stddisk* disk) {
    if (!disk) return table_step::none;
    const table_holder* root = disk->rootTable();
    const bool table = disk->claim() == DISK_CLAIM_NONE && root && !(root->flags & HOLDER_NO_SIGNATURE);
    if (disk->claim() == DISK_CLAIM_VOLUME) return table_step::over_volume;
    return table || disk->claim() != DISK_CLAIM_NONE ? table_step::clear : table_step::new_table;
}

// A FAT12 volume formatted again stays FAT12 where one fits the area: left to itself the engine
// takes the smallest cluster that fits, which makes FAT16 of any area of more than a few megabytes.
// From the volume's own cluster size up, the first whose layout is FAT12 is kept; where none is, the
// engine's own choice stands, and the schedule says what the volume becomes.
void keep_fat12(uint64_t cluster) {
    for (uint64_t c = std::max<uint64_t>(cluster, 1); c <= 64; c *= 2) {
        da_execute(DA_SECTORS_PER_CLUSTER, c);
        if (!da_query(DA_NEW_VALID)) break;
        if (da_query(DA_FAT_BITS) == 12) return;
    }
    da_execute(DA_SECTORS_PER_CLUSTER, 0);
}

// The group of the run's plan that the queue is filling.
int plan_group = 0;

// `before` is queued ahead of the wipe, once the wipe knows its area.
void queue_one(WAlgorithm* algorithm, bool partition_only,
               const std::function<void(const AlgorithmWipeOperation&)>& before = {}) {
    auto* operation = new AlgorithmWipeOperation(algorithm, partition_only);
    if (before) before(*operation);
    wipe_plan_area area;
    area.group = plan_group;
    area.operation_id = operation->id();
    area.disk_id = operation->diskId();
    area.first = operation->firstSector();
    area.count = operation->sectorCount();
    area.own_first = partition_only ? operation->targetFirst() : operation->firstSector();
    area.own_count = partition_only ? operation->targetCount() : operation->sectorCount();
    if (const wipe_target_item* item = operation->item(); item && item->sectorSize())
        area.sector_size = item->sectorSize();
    area.name = operation->areaName();
    area.passes = plannedPasses(algorithm);
    area.partition_first = operation->targetFirst();
    // The engine owns it from here: the delete hook frees it with its journal record.
    operation->setHandle(da_execute(DA_USER_OPERATION, operation->id()));
    area.handle = operation->handle();
    wipe_run_plan().push_back(std::move(area));
}

// The plan's entry of the wipe queued for the partition the engine has selected.
wipe_plan_area* planned_wipe_of_current() {
    const uint64_t disk = da_query(DA_DISK_ID), first = da_query(DA_START_SECTOR);
    for (wipe_plan_area& a : wipe_run_plan())
        if (a.group == plan_group && a.disk_id == disk && a.partition_first == first) return &a;
    return nullptr;
}

} // namespace

FXWString stepThatCannotRun(const FXWString& step, const std::string& why) {
    const icu::Formattable args[] = {icu::Formattable(step), icu::UnicodeString::fromUTF8(why)};
    return format_message(catalogueText(WIPE_STEP_CANNOT_RUN_TEXT), args, 2);
}

size_t stepsThatCannotRun() {
    // Each wipe is judged as the schedule's replay leaves the model at its step, as the run will
    // find it there: replayed here, whether or not the schedule has been shown yet. Only what the
    // replay reaches is a step of the schedule.
    for (FXQUserDAOperation* o : registeredOperations()) {
        if (auto* step = dynamic_cast<unrunnable_step*>(o)) step->scheduled = false;
        else if (auto* wipe = dynamic_cast<AlgorithmWipeOperation*>(o)) wipe->forgetForesight();
    }
    buildScheduleText(0, false);
    size_t n = 0;
    for (FXQUserDAOperation* o : registeredOperations()) {
        if (auto* step = dynamic_cast<unrunnable_step*>(o)) n += step->scheduled;
        else if (auto* wipe = dynamic_cast<AlgorithmWipeOperation*>(o))
            n += wipe->foreseen() && !wipe->cannotRunReason().empty();
    }
    return n;
}

void setJournalMarker(uint64_t marker) {
    da_execute(DA_PUSH, DA_NO_JOURNAL);
    da_execute(DA_NO_JOURNAL, 0);
    da_execute(DA_OPERATION_MARK, marker);
    da_execute(DA_POP, DA_NO_JOURNAL);
}

void rollbackJournal(uint64_t marker) {
    // The wipes of the group are no longer planned.
    if (marker == WIPE_JOURNAL_MARKER) {
        auto& plan = wipe_run_plan();
        int last = 0;
        for (const wipe_plan_area& a : plan)
            last = std::max(last, a.group);
        plan.erase(std::remove_if(plan.begin(), plan.end(),
                                  [&](const wipe_plan_area& a) { return a.group == last; }),
                   plan.end());
    }
    // Undoing needs no journaling switch; saving one would itself enter the journal after the undone
    // group and discard it as a redo part.
    uint64_t d = da_undo_redo_description(false);
    while (d != marker) {
        const uint64_t previous = d;
        da_undo_redo(false, false);
        d = da_undo_redo_description(false);
        if (d == previous) break;
    }
    da_undo_redo(false, false);
}

bool queueWipeOperations(const std::vector<wipe_choice>& checked, WAlgorithm* algorithm, after_wipe after) {
    // What the plan holds of earlier runs, or of groups undone and dropped since, has no wipe in the
    // journal any more: the journal's records are freed with their operations.
    auto& plan = wipe_run_plan();
    plan.erase(std::remove_if(plan.begin(), plan.end(),
                              [](const wipe_plan_area& a) { return !findOperationByHandle(a.handle); }),
               plan.end());
    ++plan_group;
    // The marker comes first: the selection saved below enters the journal too, and going back to
    // the marker must take that with the group.
    setJournalMarker(WIPE_JOURNAL_MARKER);
    da_execute(DA_PUSH, DA_PUSH_MARKER);
    for (uint32_t code : {DA_DISK_ID, DA_ORDER_DISK_ID, DA_HOLDER, DA_NO_JOURNAL})
        da_execute(DA_PUSH, code);
    da_execute(DA_NO_JOURNAL, 0);
    bool meant = true;
    for (const wipe_choice& c : checked) {
        if (c.kind >= 1 && c.kind <= 3) {
            da_execute(DA_DISK_ID, c.disk_id);
            if (da_query(DA_DISK_ID) != c.disk_id) {
                meant = false;
                break;
            }
            da_execute(DA_ORDER_DISK_ID, c.disk_id);
            // A disk that cannot be written keeps its table step in the schedule, said with why it
            // cannot run; the engine itself takes no step on such a disk.
            const std::string why = write_refusal_of(c.disk_id);
            const table_step table = why.empty() ? table_step_of(find_disk_by_id(c.disk_id)) : table_step::none;
            if (why.empty()) {
                da_execute(DA_WIPE_DISK, 0);
                queue_one(algorithm, c.kind != 2);
            } else {
                queue_one(algorithm, c.kind != 2, [&](const AlgorithmWipeOperation& wipe) {
                    queue_unrunnable_table_step(c.disk_id, why, wipe.areaName());
                });
            }
            wipe_run_plan().back().table = table;
        } else if (c.kind >= 5 && c.kind <= 8) {
            if (parent_checked(checked, c)) continue;
            if (!select_in_engine(c)) {
                meant = false;
                break;
            }
            da_execute(DA_ORDER_DISK_ID, c.disk_id);
            queue_one(algorithm, true);
            // The sectors of a volume beside the table: its magic in the first sector goes after them.
            if (c.kind == 5 && da_query(DA_HOLDER_CLAIM) == DISK_CLAIM_FOREIGN &&
                da_query(DA_DISK_MBR_STATE) == 0)
                if (const uint32_t erase = queueVolumeSignatureErase()) {
                    wipe_plan_area& planned = wipe_run_plan().back();
                    planned.after = after_wipe_step::erase_signature;
                    planned.after_operation_id = erase;
                    if (const stddisk* disk = find_disk_by_id(c.disk_id))
                        planned.signature = disk->foreignSignature();
                }
        }
    }
    if (meant && after != after_wipe::nothing)
        for (const wipe_choice& c : checked) {
            if ((c.kind != 7 && c.kind != 8) || parent_checked(checked, c)) continue;
            if (!select_in_engine(c)) {
                meant = false;
                break;
            }
            wipe_plan_area* planned = planned_wipe_of_current();
            if (const std::string why = write_refusal_of(c.disk_id); !why.empty()) {
                // Neither a delete nor a format can run there: each is said with the reason.
                if (after == after_wipe::remove) {
                    if (planned) planned->after = after_wipe_step::remove;
                    queue_unrunnable_delete(why);
                } else {
                    if (planned) planned->after = after_wipe_step::not_formatted;
                    queue_not_formatted(why);
                }
            } else if (after == after_wipe::remove) {
                if (planned) planned->after = after_wipe_step::remove;
                da_execute(DA_DELETE_PARTITION, 0);
            } else if (const uint64_t kind = da_query(DA_FS_KIND)) {
                const bool fat12 = da_query(DA_FAT_BITS) == 12;
                const uint64_t cluster = da_query(DA_SECTORS_PER_CLUSTER);
                // A format the engine cannot lay out there is taken back at once, and the schedule
                // says why in its place, before anything is written: the run never meets it.
                setJournalMarker(WIPE_FORMAT_MARKER);
                da_execute(DA_FORMAT, kind);
                if (fat12) keep_fat12(cluster);
                if (da_query(DA_NEW_VALID)) {
                    if (planned) {
                        planned->after = after_wipe_step::format;
                        planned->fs_kind = int32_t(kind);
                    }
                } else {
                    const char* text = da_query(DA_LAST_MESSAGE_CODE)
                                           ? reinterpret_cast<const char*>(da_query(DA_LAST_MESSAGE_TEXT))
                                           : nullptr;
                    const std::string why = text && *text ? text : "Format impossible";
                    rollbackJournal(WIPE_FORMAT_MARKER);
                    if (planned) planned->after = after_wipe_step::not_formatted;
                    if (!select_in_engine(c)) {
                        meant = false;
                        break;
                    }
                    queue_not_formatted(why);
                }
            } else {
                if (planned) planned->after = after_wipe_step::not_formatted;
                queue_not_formatted();
            }
        }
    da_execute(DA_POP, DA_PUSH_MARKER);
    // A holder the engine could not select as chosen: the whole group goes, not only its tail (and
    // its plan with it).
    if (!meant) rollbackJournal(WIPE_JOURNAL_MARKER);
    return meant;
}
