// What each code of the engine's code space is: its name, how da_query answers it, what da_execute
// does with it, the largest argument it takes and what its value is. Each row carries the code's own
// reader and handler, so the table is the engine's whole interface: da_query and da_execute only check
// what a kind needs (a computer, a disk, a holder, a pending operation) and call the row. The test
// driver looks names up in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// How da_query answers a code.
enum class query_kind : uint8_t {
    none,     // not a query: error 6
    engine,   // engine state, answered directly
    computer, // needs a current computer (error 19)
    disk,     // needs a current disk (error 3)
    holder,   // the holder reader: needs a current holder (error 7)
    fs_field, // a field of the current partition's file-system description (holder reader)
    pending,  // a computed result of the pending operation (error 1 / 18)
    identity, // the holder reader, but 0 without an error when no holder is selected
};

// How da_execute runs a code.
enum class command_kind : uint8_t {
    none,      // not a command: error 6
    action,    // the code's own action
    parameter, // a parameter of the pending operation (codes 55 to 74)
};

// What a code's value is, for the save stack, verify mode and the copies the engine makes of what
// it is given.
enum class value_kind : uint8_t {
    number,    // a plain value
    label,     // the address of 64 label bytes: the engine copies them, the caller keeps its buffer
    text,      // the address of a NUL-terminated UTF-16 text: copied the same way
    not_saved, // the query answers something other than what the command sets: DA_PUSH refuses it
};

class da_computer;
class holder;
class stddisk;
struct fs_info;
namespace resizer {
struct partition_info;
}

// What a reader is given: the objects its query kind needs, already checked, and for a file-system
// field the description that the current view shows (never null when the reader is called).
struct da_read {
    uint32_t code = 0;
    da_computer* computer = nullptr;
    stddisk* disk = nullptr;
    holder* h = nullptr;
    fs_info* fi = nullptr;
    const resizer::partition_info* info = nullptr;
};

// A command as the handler sees it, and how the journal is to keep it when not as it was given (a
// selection by number or path is kept as a selection by id, so that a replay finds the same object).
struct da_command {
    uint32_t code = 0;
    uint64_t argument = 0;
    bool recorded_differently = false;
    uint32_t recorded_code = 0;
    uint64_t recorded_argument = 0;
    bool kept_out_of_journal = false; // a push or pop that the save stack keeps out of the journal
    void record_as(uint32_t as_code, uint64_t as_argument) {
        recorded_differently = true;
        recorded_code = as_code;
        recorded_argument = as_argument;
    }
};

using da_reader = uint64_t (*)(const da_read&);
using da_handler = uint64_t (*)(da_command&);

struct da_code_info {
    uint32_t code;
    const char* name;
    query_kind query = query_kind::none;
    command_kind command = command_kind::none;
    // The largest argument the command takes; a larger one is refused with DA_ERR_NO_PARTITION and
    // changes nothing (0: any value).
    uint64_t max_argument = 0;
    value_kind value = value_kind::number;
    da_reader read = nullptr; // how da_query answers it (null with query_kind::none)
    // What da_execute does (null with command_kind::none). For a parameter code, what it stores in
    // the pending operation; da_execute begins the operation before and plans it again after.
    da_handler run = nullptr;
};

// The entry of a code; null for a code outside the table (0, gaps, above 224).
const da_code_info* da_code(uint32_t code);
// The entry of a name such as "DA_DISK_ID"; null when unknown.
const da_code_info* da_code_by_name(std::string_view name);
// All entries in ascending code order.
const da_code_info* da_code_table(size_t& count);
