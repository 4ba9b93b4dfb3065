// The partition tables of a disk as the system's own readers take them (the kernel's partition scan,
// libblkid, sfdisk), read from the disk's bytes apart from the engine's table tree: what they hold
// is held whatever the engine makes of it. An MBR and its extended chains are read by the kernel's
// rules (an entry of any type with a size is a partition, type 0 included; 0x05, 0x0F and 0x85 are
// extended; an EBR's data entries are its partitions and its first extended entry links the next
// one), and a GUID table wherever a valid header lies (at sector 1 beside any MBR, and its backup),
// over the sectors its header gives for its entries.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct held_table {
    std::string type;              // "dos" for an MBR or an EBR, "gpt" for a GUID header with its entries
    uint64_t first = 0, count = 0; // in the disk's sectors
    bool operator==(const held_table&) const = default;
};

struct held_partition {
    uint64_t first = 0, count = 0; // in the disk's sectors
    uint32_t number = 0;           // as the kernel numbers it (logical ones from 5 on in chain order)
    std::string table;             // the table it is an entry of: "dos" or "gpt"
    bool operator==(const held_partition&) const = default;
};

struct held_layout {
    std::vector<held_table> tables;
    std::vector<held_partition> partitions; // extended partitions left out: their tables are listed
    bool operator==(const held_layout&) const = default;
};

// Reads `count` sectors from `first` on into `out` (count x sector size bytes); false when it cannot.
using held_sector_reader = std::function<bool(uint64_t first, uint64_t count, std::vector<uint8_t>& out)>;

// The tables and partitions of a disk of `sectors` sectors of `sector_size` bytes. Everything it
// reads is untrusted: entries outside the disk are cut at its end or dropped, chains that loop or
// run on are cut, and a GUID header whose checksum or sizes do not hold is no table.
held_layout readHeldTables(const held_sector_reader& read, uint64_t sectors, uint32_t sector_size);
