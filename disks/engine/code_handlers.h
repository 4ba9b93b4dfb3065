// Readers and handlers of the code table that take more than a line, in the sources of their
// concern. Not part of the interface.
#pragma once

#include <cstdint>
#include <vector>

#include "disks/engine/code_table.h"

// Selection (execute.cpp).
uint64_t run_next_holder(da_command& c);
uint64_t run_next_partition(da_command& c);
uint64_t run_next_in_order(da_command& c);
uint64_t run_next_disk(da_command& c);
uint64_t run_partition_number(da_command& c);
uint64_t run_disk_number(da_command& c);
uint64_t run_select_at_sector(da_command& c);
uint64_t run_holder(da_command& c);
uint64_t run_partition_id(da_command& c);
uint64_t run_path_partition(da_command& c);
uint64_t run_table_entry(da_command& c);
// Computers (execute.cpp).
uint64_t run_open_local_computer(da_command& c);
uint64_t run_local_computer(da_command& c);
uint64_t run_open_archive(da_command& c);
uint64_t run_archive_rate(da_command& c);
uint64_t run_close_computer(da_command& c);
// The save stack (execute.cpp).
uint64_t run_push(da_command& c);
uint64_t run_pop(da_command& c);
uint64_t run_push_order(da_command& c);
uint64_t run_replay_captured(da_command& c);
// Words and locks kept on disks and holders (execute.cpp).
uint64_t run_check_fs(da_command& c);
uint64_t run_check_disk(da_command& c);
uint64_t run_marked(da_command& c);
uint64_t run_disk_tag(da_command& c);
uint64_t run_partition_tag(da_command& c);
uint64_t run_disk_backup(da_command& c);
uint64_t run_partition_backup(da_command& c);
uint64_t run_backup_reset(da_command& c);
uint64_t run_backup_target(da_command& c);
uint64_t run_backup_plan(da_command& c);
uint64_t run_lock_disk(da_command& c);
uint64_t run_volume_lock(da_command& c);
uint64_t run_schedule_view(da_command& c);
uint64_t run_schedule_cursor(da_command& c);
// The bytes a label or text value points at, as the engine keeps them (empty for a null pointer).
std::vector<uint8_t> value_bytes(value_kind kind, uint64_t value);
// The ordering options: each change rebuilds the order (execute.cpp).
void rebuild_order();

// Parameter codes whose value does more than set one field (pending_operation.cpp).
void set_like_source(uint64_t argument);
void set_format();
void set_target_disk(uint64_t disk_id);
void set_replaced_partition(uint64_t partition_id);
void set_primary(uint64_t argument);
void set_fs_flag(uint32_t bit, uint64_t argument);
// The (P) results of the planner: the value when the part of the result it belongs to is valid,
// else 0 with error 1 (nothing pending) or 18 (not computed).
enum class pending_part : uint8_t { region, bounds, result };
uint64_t pending_result(pending_part part, uint64_t value);
