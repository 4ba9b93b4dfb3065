// The partitions libblkid lists on a whole disk: every table kind it reads (dos, gpt, mac, bsd,
// sun, sgi, atari, minix, solaris, unixware, ultrix, aix) and the tables nested in a partition of
// another (a BSD label, a Minix, Solaris x86 or UnixWare sub-table inside an MBR partition), as
// `partx --show` lists them. Asked through the look every other question of the disk shares
// (disks/disk_probe.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class disk_probe;

struct listed_partition {
    uint64_t first = 0, count = 0; // in the disk's sectors, cut at its end
    uint32_t number = 0;           // as libblkid numbers it
    std::string table;             // its table's kind ("sgi", "minix")
    // The partition a nested table lies in (its number) and that partition's table kind; 0 and
    // empty for a table of the whole disk.
    uint32_t parent = 0;
    std::string parent_table{};
    bool operator==(const listed_partition&) const = default;
};

struct listed_layout {
    std::string type;                         // the whole disk's table kind; empty for none
    std::vector<listed_partition> partitions; // extended partitions left out: their logicals are listed
};

// libblkid's whole list for the disk; empty where it reads no table or the disk cannot be looked at.
listed_layout readListedTables(disk_probe& look);
