// The partition tables that only the kernel's own partition scan reads, by its rules, from a disk's
// bytes: where the machine at hand lists nothing (an image file, a loop device without partition
// scanning, a kernel that reads no tables), what the boot environment's kernel would list is still
// held.
//
// - Sub-tables in an MBR's primary partitions: a Minix sub-table (type 0x81, an MBR in the
//   partition's first sector whose entries of type 0x81 are partitions), a Solaris x86 VTOC (0x82,
//   in the partition's second 512 bytes, slices counted from the partition's start) and a UnixWare
//   disk label (0x63, 29 x 512 bytes in, its first slice standing for the whole disk). The kernel
//   takes their slices wherever they lie, also outside the partition holding the table, and numbers
//   them after the logical partitions. Places in these tables count 512-byte units, whatever the
//   disk's sector size.
// - Whole-disk table kinds that no reader here lists: an OSF/1 disk label (byte 64 of sector 0), a
//   Karma table (0xAB56 at byte 510), an Amiga rigid disk block (in the first 16 x 512 bytes, its
//   checksum right), an Acorn ICS table (its checksum right) and a Windows LDM database (an MBR entry
//   of type 0x42 and its private header 6 x 512 bytes in). Such a disk is held whole, named by its
//   kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disks/held_tables.h"

struct kernel_table_partition {
    uint64_t first = 0, count = 0; // in the disk's sectors, cut at its end
    uint32_t number = 0;           // as the kernel numbers it
    std::string table;             // "minix", "solaris", "unixware"
    uint32_t parent = 0;           // the primary partition whose table lists it
    bool operator==(const kernel_table_partition&) const = default;
};

struct kernel_table_layout {
    // Each sub-table's own sectors: {kind, first, count}, as held_tables gives tables.
    std::vector<held_table> tables;
    std::vector<kernel_table_partition> partitions;
    // A whole-disk kind ("osf", "karma", "amiga", "acorn", "ldm") or a sub-table that could not be
    // read: the disk is held whole under this name; empty for neither.
    std::string whole{};
    bool operator==(const kernel_table_layout&) const = default;
};

// The tables above on a disk of `sectors` sectors of `sector_size` bytes. Everything read is
// untrusted: nothing outside the disk is read or held, slices past its end are cut or dropped.
// Sub-table slices are numbered from `next_number` on (5 past the logical partitions, as the kernel
// counts on).
kernel_table_layout readKernelTables(const held_sector_reader& read, uint64_t sectors, uint32_t sector_size,
                                     uint32_t next_number = 5);

class stddisk;
// A reader of the disk's own sectors for the readers above, its failures unsaid (a damaged disk's
// unreadable sector is no table, and says so elsewhere).
held_sector_reader diskSectorReader(const stddisk& disk);
// The whole-disk kind the kernel's rules find on the disk (readKernelTables' `whole`); empty for none.
std::string wholeDiskTableKind(const stddisk& disk);
