// The engine's state record and the helpers its sources share. Not part of the interface.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "disks/engine/da.h"
#include "disks/engine/fs_info.h"
#include "fsengine/generic/partition_info.h"

class da_computer;
class holder;
class stddisk;

// The bytes of a volume label as DA_VOLUME_LABEL carries them.
constexpr size_t LABEL_BYTES = 64;

struct da_engine_state {
    resizer::fs_parameters params{}; // pending file-system parameters
    uint32_t estimate_mode = 0;
    uint8_t direct_mode = 0;
    uint8_t real_mode = 0;
    uint32_t last_error = 0;
    resizer::coded_message last_message = nullptr;
    stddisk* disk = nullptr;
    holder* current = nullptr;
    holder* hidden = nullptr;
    uint64_t user_operation_value = 0;
    da_computer* computer = nullptr;
    // Written by the GUI thread (cancel button) while the worker polls it, and handed to the
    // file-system engine as its cancel byte.
    resizer::cancel_byte cancel{0};
    uint32_t init_flags = 0;
    uint8_t verify_mode = 0;
    uint8_t schedule_view = 0;
    schedule_step* schedule_cursor = nullptr;
    uint8_t schedule_after = 0;
    uint8_t initial_view = 0;
    uint32_t pending_kind = 0; // 0: no operation pending
    uint8_t like_source = 0;
    uint8_t capture = 0;
    std::array<uint8_t, 23> captured{};
    std::array<uint64_t, 23> captured_value{};
    uint64_t user_word_a = 0, user_word_b = 0;
    uint8_t quiet_commit = 0;
    uint8_t initial_direct_mode = 1;
    // Set for the length of da_commit: the cancel flag is cleared once at its start, not by every
    // command it replays, so a cancel pressed during the run is never lost.
    bool committing = false;
    // Whether the last da_commit was cut short by the cancel flag (da_run_stopped).
    bool run_stopped = false;
    // The steps of the last da_commit that began to act on the disks (da_run_steps).
    std::vector<da_run_step> run_steps;
    uint8_t fs_kind_switch_ntfs = 0, fs_kind_switch_fat32 = 1;
    // Device paths as 32-bit wide texts, kept for DA_DISK_NAME.
    std::unordered_map<const stddisk*, std::u32string> wide_names;
};

struct da_backup_settings {
    uint64_t step_value = 0;
    uint64_t rate_divisor = 1;
    uint64_t target = 0;
    std::vector<uint8_t> text; // the engine's copy of the UTF-16 text and its NUL; empty: none
    uint8_t plan = 0;
};

da_engine_state& engine();
// A step of the run begins to act on the disks: it joins da_run_steps, and the disks' records tag
// what is written from now on with it (disks/write_record.h).
void begin_run_step(const da_run_step& step);
da_backup_settings& backup_settings();

// The current selection, checked against the model: a holder or disk that is no longer in it reads
// as none (rebuilding the layout replaces free-space holders).
holder* current_holder();
stddisk* current_disk();
// The current disk when it may be written; otherwise null with DA_ERR_NO_DISK or DA_ERR_READ_ONLY set.
stddisk* writable_current_disk();
void select_holder(holder* h);
void select_disk(stddisk* d);
bool holder_in_model(const holder* h);

// A drive letter the engine gives ('C' to 'Z'); any other value means none.
inline bool is_drive_letter(uint64_t v) {
    return v >= 'C' && v <= 'Z';
}
// Whether the disk's main table has an entry free for another primary partition.
bool disk_takes_primary(stddisk* d);

inline void set_error(uint32_t error) {
    engine().last_error = error;
}
inline bool in_planning_only() {
    const auto& e = engine();
    return !e.estimate_mode && !e.real_mode;
}

// Engine reset: real and estimate mode as given, selection cleared (or kept), the local computer
// current, verify mode, schedule view, cursor, side and initial view off, the pending operation dropped.
void reset_engine(bool real, bool estimate, bool keep_selection);
void clear_schedule();
// Rebuilds the model from the disks as read with the journal replayed up to the undo cursor.
void rebuild_model();

// Actions of da_execute that live in their own sources.
uint64_t execute_property(uint32_t code, uint64_t argument);
uint64_t execute_delete_partition(bool quiet);
uint64_t execute_user_operation(uint64_t id);
bool write_tables_of(stddisk* disk);

// Whether a free region takes a new primary or logical partition (DA_CAN_CREATE_PRIMARY/_LOGICAL).
bool region_takes_primary(holder* region);
bool region_takes_logical(holder* region);
// Disk-level operations and the image backup (disk_operations.cpp, image_backup.cpp).
uint64_t execute_copy_disk(uint64_t source_id);
uint64_t execute_copy_table_sector(uint64_t source_id);
uint64_t execute_backup_run(uint64_t writer);
uint64_t execute_backup_plan(uint64_t argument);
