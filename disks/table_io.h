// Reading, writing and copying a disk's partition-table tree.
//
// The MBR (sector 0) is the root; each extended entry leads to the next table. First sectors of
// entries count from:
//   a primary entry (in the MBR)                  sector 0
//   a partition entry in an extended table        that table's own sector
//   a link entry in an extended table             the start of the MBR's extended entry (the base)
//
// The walk visits, in each table, the partition entries 0-3 first and then the extended entries
// 0-3, each extended entry's table walked completely before the next. A chain that links back to a
// table already seen, or is deeper than MAX_TABLE_CHAIN, ends there with the linking table flagged
// HOLDER_CHAIN_DAMAGED; the walk never loops, however tables fold. An extended table that cannot be
// read or has no signature is flagged HOLDER_CHAIN_DAMAGED too. A damaged chain is left as it is:
// the link to a damaged table is never rewritten or dropped, nothing below it is folded, no entry
// above it shrinks, and the area the chain may still hold is never free space (damagedAreas).
//
// Writing (WALK_WRITE) writes only dirty tables, and brings a parent's entry up to date only when the
// table it points to was written (an MBR's link: when any table of its chain was written).
//
// Every plain_disk keeps two trees: the current tree (the model the engine edits) and the saved tree
// (what is on the disk).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "disks/holder.h"

class da_computer;
class stddisk;

// Walk mode bits.
constexpr uint32_t WALK_COLLAPSE = 1;   // drop extended tables left without partitions
constexpr uint32_t WALK_WRITE = 2;      // write dirty tables on the way out
constexpr uint32_t WALK_LINK_ALL = 4;   // link every holder, hidden ones too
constexpr uint32_t WALK_VISIT_ONLY = 8; // do not link holders into the holder list
constexpr uint32_t WALK_ZERO_IDS = 16;  // partitions read get id 0

constexpr unsigned MAX_TABLE_CHAIN = 1024;

// What a walk tells its visitor for each used entry, after the child holder exists.
struct walk_step {
    table_holder* table;
    unsigned index;
    holder* child;
    // The walk entered an enclosing extended table through an entry that numbering schemes 1 and 2
    // pass over (see disks/layout.cpp).
    bool skip_scheme1;
    bool skip_scheme2;
};
using walk_visitor = std::function<void(const walk_step&)>;

// Walks the disk's current tree (reading tables not read yet). False when a table write failed or was
// refused; tables that could not be read and damaged chains show in the holders' flags instead.
//
// With WALK_WRITE the tables of one change are written together once the walk has composed them
// all, none when one of them cannot be composed. They go to the disk so that the chain stays one
// that reads the same everywhere at every moment where such an order exists (a table before the
// link that leads to it, the MBR after the tables its link no longer covers, or first when it only
// lengthens the link); when one of them cannot be written, every one already written is put back
// as it was and read back from the medium.
bool walkTables(stddisk* disk, uint32_t mode, const walk_visitor& visitor = {});

// What the last write walk of a disk left when a table of it could not be written: that table's
// sector, the tables written before it and put back as they were, those that hold other bytes than
// before and could not be put back, and those whose bytes could not be read back (or were not known
// before). Empty (failed false) after a walk that wrote all it had to.
struct table_write_outcome {
    bool failed = false;
    uint64_t failed_sector = 0;
    std::vector<uint64_t> put_back, changed, unknown;
};
table_write_outcome lastTableWrite(const stddisk* disk);

// Reads the tables of every present disk of the computer (all computers when null) or of one disk;
// makes the saved tree a copy, rebuilds the layout and saves the free space. False when some table
// could not be read or a chain is damaged (the holders' flags say which).
bool readTables(da_computer* computer);
bool readTables(stddisk* disk);
// Sector 0 holds a partition table: a signature, at least one entry and every boot flag 0 or 0x80,
// and it is not a FAT or NTFS boot sector (whose boot code and texts fill the table's place). A
// disk whose MBR cannot be read or has an overlay counts as having one.
bool rootHoldsTable(stddisk* disk);
// Asked by the table reading about a disk without a table: what claims it whole? A volume the
// file-system engine knows starting at sector 0 (DISK_CLAIM_VOLUME), something else libblkid names
// (DISK_CLAIM_FOREIGN, with the disk's foreign signature set), or nothing (DISK_CLAIM_NONE).
// Installed by the engine, which knows the file systems; answers the previous probe. Asks libblkid
// through the look the rest of the disk's reading shares.
class disk_probe;
using whole_disk_volume_probe = uint8_t (*)(stddisk*, disk_probe&);
whole_disk_volume_probe setWholeDiskVolumeProbe(whole_disk_volume_probe probe);

// The MBR's four entries as the write walk would put them on the disk for the current tree, without
// writing anything: when the MBR itself changed (root_changed), or a table of an extended chain did
// (chain_changed) and its link must follow, the MBR is written, with the link fitted to the chain's
// last partition and an active flag given by the writer's rule. Words about a step take from it the
// entries the step changes besides its own.
std::array<mbr_entry, 4> plannedRootEntries(stddisk* disk, bool root_changed, bool chain_changed);

// After the engine wrote the disks: the saved trees become copies of the current ones.
void commitTables();
// Back to what is on the disks: the current trees become copies of the saved ones.
void revertTables();

// A copy of a tree for `disk`: partitions keep their ids (and get a copy of the volume handler) when
// the source is on the same disk, else get new even ids.
table_holder* copyTree(const table_holder* source, stddisk* disk);
// Every holder of the tree in walk order (tables before their entries' children).
void forEachHolder(table_holder* root, const std::function<void(holder*)>& fn);

// The entry's absolute first sector.
uint64_t entry_first_sector(const table_holder* table, unsigned index);
// The start of the MBR's extended entry that contains the table (its chain's base); 0 for the MBR.
uint64_t extendedBase(const table_holder* table);

// Fills a zero first sector or count from the CHS bytes, and zero CHS bytes from the sector numbers.
void complete_partition_entry(mbr_entry& entry, const stddisk& disk, uint64_t base);

// The areas (first, count) that a damaged chain may still hold, cut at the disk's end, less the
// partitions and tables the model knows: the whole extended partition of a chain with a damaged
// table, what the link to a damaged table covers, what a link that was not followed covers, and the
// whole disk when its MBR cannot be read. They are never free space and never widen a wipe.
std::vector<std::pair<uint64_t, uint64_t>> damagedAreas(stddisk* disk);
// Some table of the chain below (and including) this one is flagged HOLDER_CHAIN_DAMAGED.
bool chainDamaged(table_holder* first);

enum class area_mode { unpartitioned, tables };
std::vector<std::pair<uint64_t, uint64_t>> diskAreas(stddisk* disk, area_mode mode);
uint64_t diskAreasTotal(stddisk* disk, area_mode mode);

// Puts a sector image's boot code (426 bytes; 446 with the boot-manager area and signature unless
// codeOnly) into sector 0. False when sector 0 cannot be read or written.
bool copyBootCode(const uint8_t* image, stddisk* disk, bool codeOnly);
