// The engine's one pending partition operation: a change in place, a copy (with or without the
// contents), a create or a format, begun on the current partition or disk, shaped by the parameter
// codes, planned at once on every change and finished by DA_END_OPERATION, which in planning and
// direct mode leaves the result in the model, in estimate mode records a schedule step and in real
// mode has the file-system engine write it before the model follows. Not part of the interface.
#pragma once

#include <cstdint>
#include <memory>

#include "disks/engine/fs_info.h"
#include "fsengine/generic/partition_info.h"

class holder;
class stddisk;

// Kinds of pending operation (the DA code that begins each, and the two that ending sets).
constexpr uint32_t PENDING_CHANGE = 6;
constexpr uint32_t PENDING_COPY = 7;
constexpr uint32_t PENDING_COPY_EMPTY = 8;
constexpr uint32_t PENDING_CREATE = 9;
constexpr uint32_t PENDING_FORMAT = 56;
constexpr uint32_t PENDING_FIT = 74;

constexpr uint8_t ANY_TABLE_SLOT = 4;

struct pending_operation {
    holder* new_holder = nullptr;   // the result in the model; for a change the partition itself
    std::shared_ptr<fs_info> record; // null: nothing pending
    resizer::partition_info planned{};
    bool changed = false;
    holder* source = nullptr; // the partition copied (kinds 7 and 8)
    bool format = false;      // DA_FORMAT given: a new file system, never a resize of the old one
    uint8_t like_source = 0;
    uint32_t fit_mode = 0;
    uint32_t kind = 0;
    std::unique_ptr<holder_snapshot> before;
    stddisk* target = nullptr;
    // The MBR of the disk the result goes to as it was before the operation: the step's words name
    // what its table write changes there besides the result's own entry.
    stddisk* mbr_disk = nullptr;
    std::array<mbr_entry, 4> mbr_before{};
    uint64_t requested_start = 0, requested_size = 0; // 0 = automatic
    // Attributes of the new partition.
    bool active = false;
    uint32_t entry_state = 0;
    bool primary = true;
    uint8_t slot = ANY_TABLE_SLOT;
    uint8_t type = 0; // 0: chosen from the file system
    uint8_t no_size_trim = 0;
    uint8_t letter = 127;
    // DA_REPLACE_PARTITION: the partition whose place is taken, and the target it replaced.
    uint32_t replaced_id = 0;
    struct saved_target {
        stddisk* disk = nullptr;
        uint64_t start = 0, size = 0;
        bool primary = true, active = false;
        uint8_t slot = ANY_TABLE_SLOT;
    } saved;
    // Results of the planner.
    uint64_t region_start = 0, region_size = 0;
    bool choice_fixed = false, region_valid = false;
    uint64_t smallest = 0, largest = 0;
    bool bounds_valid = false;
    uint64_t new_start = 0, new_size = 0;
    bool result_valid = false, result_applied = false;
    // Why the file system could not be laid out where the result would lie (null: it could, or
    // nothing was tried): a run that meets the operation so tells why it stops.
    resizer::coded_message refusal = nullptr;
    // Working values: the file system's first sector and size, and the sectors between the
    // partition's first sector (a logical partition's table sector) and its file system.
    uint64_t fs_start = 0, fs_size = 0, gap = 0;
    bool lba_allowed = true;
    // The second fs_id word of the last result a real operation produced, and its disk.
    stddisk* anchor_disk = nullptr;
    uint64_t anchor_sector = 0;
};

pending_operation& pending();
bool pending_active();
// The holder is the pending operation's new partition (null counts while none has been placed).
bool is_pending_new_partition(const holder* h);

// DA_BEGIN_CHANGE / COPY / COPY_EMPTY / CREATE; answers the kind (0 on an error). `hide` hides a
// changed partition from the layout in direct mode until the end.
uint64_t pending_begin(uint32_t kind, bool hide);
// After a parameter code (55 to 74) stored its value in the pending operation: plans it again.
void pending_parameter_stored();
// DA_END_OPERATION.
uint64_t pending_end();
// Drops the pending operation without carrying anything out (engine reset).
void pending_drop();
// The planner: recomputes the result from the parameters.
void pending_recompute();
// Places the result in the model as the new partition.
bool pending_apply();

// A property command (DA_ACTIVE, DA_HIDE_STATE, DA_TABLE_SLOT, DA_PARTITION_TYPE, DA_DRIVE_LETTER,
// DA_VOLUME_LABEL with its engine-owned 64 bytes) on the pending new partition: the value becomes an
// attribute of the operation, which is planned again. False when the command does not concern the
// new partition (no operation, another holder selected); then it acts on the holder as it stands.
bool pending_property(uint32_t code, uint64_t argument);
// Deleting the pending new partition drops the operation (nothing of it is carried out); the holder,
// when one was placed, is left for the caller to remove. `steps` tells whether the deletion is a
// schedule step of its own (a change in place or a format); its snapshot before is the answer.
std::unique_ptr<holder_snapshot> pending_drop_new_partition(bool& steps);

// Queries that the pending operation's new partition answers with its pending values instead of the
// model. True when answered.
bool pending_query(uint32_t code, bool no_current_holder, uint64_t& value);
