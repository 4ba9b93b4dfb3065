// Cylinder/head/sector addressing of partition-table entries.
//
// A disk's geometry (disk_geometry, disks/disk.h) names the sectors per track, the highest head and
// the highest cylinder number. Table entries carry the first and last sector of a partition twice:
// as 32-bit sector numbers and as packed CHS triples, which the BIOS boot path still reads. Disks with
// more than 64 heads keep the whole head number in the first byte and stop at cylinder 1023.
#pragma once

#include <cstdint>

#include "disks/disk.h"

struct chs_address {
    uint8_t sector = 1; // 1-based
    uint8_t head = 0;
    uint64_t cylinder = 0;
    bool operator==(const chs_address&) const = default;
};

// sector + (head + heads x cylinder) x sectors per track - 1; the geometry must have sectors.
uint64_t chs_to_lba(const chs_address& address, const disk_geometry& geometry);
// The inverse; the geometry must have sectors per track.
chs_address lba_to_chs(uint64_t sector, const disk_geometry& geometry);
bool chs_within_geometry(const chs_address& address, const disk_geometry& geometry);
bool geometry_over_64_heads(const disk_geometry& geometry);

// The three on-disk bytes. Packing always puts cylinder bits 10-11 into the top of byte 0.
void pack_chs(uint8_t* bytes, const chs_address& address);
chs_address unpack_chs(const uint8_t* bytes, const disk_geometry& geometry);

// The highest cylinder an entry may carry on this disk: its cylinder count, at most 1023 with more
// than 64 heads, else at most 4095.
uint64_t chsCylinderLimit(const stddisk& disk);

// Writes the CHS form of `sector` into bytes; an address outside the geometry or above the cylinder
// limit becomes cylinder 1023 with the same head and sector. Answers whether the bytes changed.
bool setEntryChs(uint8_t* bytes, uint64_t sector, const stddisk& disk);

// Moves `sector` to a cylinder or track boundary; false (sector unchanged) when the step leaves the
// disk's cylinders or the geometry has no sectors.
//   0 next cylinder start          1 this cylinder's start        2 0 unless already a cylinder start
//   3 previous cylinder's end unless already a cylinder end       4 next track start
//   5 4 unless already a cylinder start                           6 this cylinder's end
//   7 cylinder - 1                 8 cylinder + 1                 9 next head
//  10 next sector                 11 this cylinder's start, or the previous one's at a cylinder start
bool chsStep(int operation, uint64_t& sector, const disk_geometry& geometry);
