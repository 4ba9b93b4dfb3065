// What each code of the engine's code space is: its name, how da_query answers it and whether
// da_execute runs it. The engine dispatches on this table; the test driver looks names up in it.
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

struct da_code_info {
    uint32_t code;
    const char* name;
    query_kind query;
    command_kind command;
    // The largest argument the command takes; a larger one is refused with DA_ERR_NO_PARTITION and
    // changes nothing (0: any value).
    uint64_t max_argument = 0;
    value_kind value = value_kind::number;
};

// The entry of a code; null for a code outside the table (0, gaps, above 224).
const da_code_info* da_code(uint32_t code);
// The entry of a name such as "DA_DISK_ID"; null when unknown.
const da_code_info* da_code_by_name(std::string_view name);
// All entries in ascending code order.
const da_code_info* da_code_table(size_t& count);
