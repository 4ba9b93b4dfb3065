// Changes to table entries made by the engine: states, types, moving entries, making partitions and
// converting types between their CHS and LBA forms. Each ends with a layout rebuild; with `mark` the
// changed table is marked dirty, and the engine's write walk (walkTables with WALK_WRITE) puts it on
// the disk.
#pragma once

#include <cstdint>
#include <functional>

class da_computer;
class holder;
class partition_holder;
class stddisk;
class table_holder;
class vol_handler;

void setEntryState(holder* partition, uint32_t state, bool mark);
void setAllEntryStates(da_computer* computer, uint32_t state, stddisk* disk, bool mark);
void setEntryType(holder* h, uint8_t type, bool mark);
// Frees entry `index` by shifting its neighbours towards the nearest free entry; false when the
// table is full.
bool makeRoom(table_holder* table, unsigned index);
void moveEntry(holder* h, unsigned index, bool mark);

struct new_partition {
    uint64_t first = 0;          // absolute first sector
    uint64_t relative_start = 0; // a logical partition's distance from its new extended table
    uint64_t count = 0;
    bool primary = true;
    uint8_t type = 0;
    uint32_t id = 0; // 0: the next even id
    vol_handler* handler = nullptr;
    uint8_t letter = 0;
    bool mark = true;
    int wanted_index = -1; // 0-3, or any other value for the first free entry
};
// Makes the partition; null (nothing changed) when the area is not free on the disk, runs past it,
// does not fit the 32-bit entry fields, or the table has no free entry.
partition_holder* createPartition(stddisk* disk, const new_partition& spec);

// The type byte for a partition's role: extended 0x0F/0x05, FAT16 0x0E or its CHS form (0x01 for a
// FAT12 file system, else 0x04 up to 65535 sectors, else 0x06), FAT32 0x0C/0x0B.
uint8_t typeForRole(uint8_t type, uint64_t count, bool lba, bool fat12 = false);
// Whether a partition holds a FAT12 file system, as its file-system record says; the engine answers
// it (disks/engine/fs_info.h: holds_fat12). Without an answer no partition counts as FAT12.
using fat12_test = std::function<bool(const holder*)>;
// DOS-visible types to their CHS forms, then (toLba) to LBA forms where a partition or table lies
// beyond the reach of CHS on a disk sized by the BIOS.
void convertTypes(da_computer* computer, bool toLba, stddisk* disk, bool markDirty,
                  const fat12_test& fat12 = {});
