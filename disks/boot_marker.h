// The boot marker: what the maker's boot manager keeps in the MBR's boot-manager area (bytes
// 426-439): which partition of which BIOS drive it boots, and the real types of the entries it hides
// (written as type 0xBB, or as type 0 for an entry listed but not present).
//
// Written in one form (a, 14 bytes):
//   426 u32 first sector of the boot partition   430 4 real types, one per entry (0: none)
//   434 u8  BIOS drive (bit 7 set when valid)     435 2 the marker's second and third flag bytes
//   437 u8  check: bytes 426-439 sum to 0         438 u16 14
// Read also in two older forms: (b) u16 16 at 438, bytes 424-439 summing to 0, real types at 424,
// drive at 428, first sector at 429; (c) u16 0x5678 at 428 with bit 7 of byte 430: drive at 430,
// first sector as CHS bytes at 431.
#pragma once

#include <array>
#include <cstdint>

#include "disks/disk.h"

class holder;
class partition_holder;

struct boot_marker {
    uint64_t first_sector = 0;
    // Drive byte, two bytes kept as they are, and "install the standard boot code on the next write".
    std::array<uint8_t, 4> flags{};
};

struct marker_area {
    bool found = false;
    boot_marker marker;
    std::array<uint8_t, 4> real_types{};
};

marker_area read_marker_area(const uint8_t* sector, const disk_geometry& geometry);
// Writes form (a). marker null (an extended table): zero first sector and drive. False (nothing
// written) when the marker's first sector does not fit the 32-bit field.
bool write_marker_area(uint8_t* sector, const boot_marker* marker, const std::array<uint8_t, 4>& real_types);

// The marker that names this partition, or zeros: mode 0 looks at the first BIOS drive's marker and
// compares its drive byte with the partition's disk's BIOS number; mode 1 looks at the partition's own
// disk (none with slack when that disk is the first BIOS drive) and compares with 0x80.
boot_marker markerOf(const holder* partition, int mode, bool slack);
// The disk whose MBR carries the marker markerOf looks at in that mode (none when there is no such
// disk).
stddisk* markerDisk(const holder* partition, int mode);
bool isBootPartition(const holder* partition);
// Used when a partition is removed: a marker naming it is replaced by zeros with the fourth flag set,
// so that the next MBR write installs the standard boot code.
void clearMarkerOf(const holder* partition);
// Puts the record in the disk's model and marks its MBR to be written.
void writeMarker(boot_marker record, stddisk* disk);
// Writes the MBR of every disk whose marker changed in the model since its MBR was last written
// (a partition removed or moved on one disk changes the marker on another). False when one of those
// MBRs could not be written.
bool writePendingMarkers();
