// File-system kinds and what callers ask of them: the kind a partition type suggests, the type a new
// partition of a kind gets, label capacities and families of kinds.
#pragma once

#include <atomic>
#include <cstdint>

namespace resizer {

enum : int32_t {
    FS_KIND_NONE = 0,
    FS_KIND_REISERFS = 1,
    FS_KIND_EXT3 = 2,
    FS_KIND_EXT2 = 3,
    FS_KIND_NTFS = 4,
    FS_KIND_FAT16 = 5, // FAT12 and FAT16
    FS_KIND_FAT32 = 6,
    FS_KIND_SWAP = 7,
};

// Set once every processor is registered; until then the type-to-kind answers say "nothing".
extern std::atomic<bool> file_systems_registered;

int32_t FsKindOfPartitionType(uint8_t type);
// flags: the record's per-file-system flags (bit 0 = FAT12).
uint8_t PartitionTypeForFsKind(int32_t kind, uint8_t lba, uint64_t sectors, uint32_t flags);
bool PartitionTypeMatchesKind(int32_t kind, uint8_t type);
uint32_t MaxLabelLength(int32_t kind);
// The label bytes a volume of the kind keeps and shows, whether or not this program changes them
// (a swap area's label is shown, never edited here).
uint32_t ShownLabelLength(int32_t kind);

bool IsNtfsKind(int32_t kind);
bool KindHoldsFiles(int32_t kind);
bool IsFatKind(int32_t kind);
bool HasOemLabelKind(int32_t kind);
bool IsExtNtfsOrFatKind(int32_t kind);
bool IsNtfsOrFatKind(int32_t kind);
bool IsExtKind(int32_t kind);
bool IsValidFsKind(int32_t kind);
bool FsKindsCompatible(int32_t kind, int32_t other);
bool IsJournalingKind(int32_t kind);
bool IsLinuxKind(int32_t kind);
bool IsReiserNtfsOrFatKind(int32_t kind);
bool IsExtOrNtfsKind(int32_t kind);
bool IsReiserExtOrNtfsKind(int32_t kind);

} // namespace resizer
