/*
 * Translates between partition type bytes and file-system kinds, and answers what a kind supports
 * or belongs to. Several group tests compare kind numbers by range, so they depend on the
 * numbering of the kinds: renumbering or inserting one means checking those ranges. The two
 * functions that take a type byte answer as if no file system were known until
 * file_systems_registered is set; the others do not look at it.
 */
#include "fsengine/generic/kinds.h"

#include "disks/partition_types.h"

namespace resizer {

std::atomic<bool> file_systems_registered{false};

int32_t FsKindOfPartitionType(uint8_t type) {
    if (!file_systems_registered) return FS_KIND_NONE;
    switch (type) {
    case 0x01:
    case 0x04:
    case 0x06:
    case 0x0E:
    case 0x12:
        return FS_KIND_FAT16;
    case 0x07:
        return FS_KIND_NTFS;
    case 0x0B:
    case 0x0C:
        return FS_KIND_FAT32;
    case 0x82:
        return FS_KIND_SWAP;
    case 0x83:
        return FS_KIND_EXT2;
    default:
        return FS_KIND_NONE;
    }
}

// Not an exact inverse of FsKindOfPartitionType: ext3 and ReiserFS both yield 0x83, which reads
// back as ext2. An unknown kind gives 0.
uint8_t PartitionTypeForFsKind(int32_t kind, uint8_t lba, uint64_t sectors, uint32_t flags) {
    switch (kind) {
    case FS_KIND_NONE:
        return 0xBB;
    case FS_KIND_REISERFS:
    case FS_KIND_EXT3:
    case FS_KIND_EXT2:
        return 0x83;
    case FS_KIND_NTFS:
        return 0x07;
    case FS_KIND_FAT16:
        // lba wins over both the flag and the size. Without either, 65535 sectors give 0x04 and
        // 65536 give 0x06.
        if (lba) return 0x0E;
        if (flags & 1) return 0x01;
        return sectors <= 0xFFFF ? 0x04 : 0x06;
    case FS_KIND_FAT32:
        return lba ? 0x0C : 0x0B;
    case FS_KIND_SWAP:
        return 0x82;
    default:
        return 0;
    }
}

// Where FsKindOfPartitionType has to settle on one kind, type 0x83 matches three here.
// FS_KIND_NONE matches no type.
bool PartitionTypeMatchesKind(int32_t kind, uint8_t type) {
    if (!file_systems_registered) return false;
    switch (kind) {
    case FS_KIND_REISERFS:
    case FS_KIND_EXT3:
    case FS_KIND_EXT2:
        return type == 0x83;
    case FS_KIND_NTFS:
        return type == 0x07;
    case FS_KIND_FAT16:
        return is_fat16_type(type);
    case FS_KIND_FAT32:
        return is_fat32_type(type);
    case FS_KIND_SWAP:
        return type == 0x82;
    default:
        return false;
    }
}

uint32_t MaxLabelLength(int32_t kind) {
    if (kind >= 1 && kind <= 3) return 16;
    if (kind == FS_KIND_NTFS) return 64;
    if (kind == FS_KIND_FAT16 || kind == FS_KIND_FAT32) return 11;
    return 0;
}

uint32_t ShownLabelLength(int32_t kind) {
    return kind == FS_KIND_SWAP ? 16 : MaxLabelLength(kind);
}

bool IsNtfsKind(int32_t kind) {
    return kind == FS_KIND_NTFS;
}
bool KindHoldsFiles(int32_t kind) {
    return kind >= 1 && kind <= 6;
}
bool IsFatKind(int32_t kind) {
    return kind == FS_KIND_FAT16 || kind == FS_KIND_FAT32;
}
bool HasOemLabelKind(int32_t kind) {
    return IsFatKind(kind);
}
bool IsExtNtfsOrFatKind(int32_t kind) {
    return kind >= 2 && kind <= 6;
}
bool IsNtfsOrFatKind(int32_t kind) {
    return kind >= 4 && kind <= 6;
}
bool IsExtKind(int32_t kind) {
    return kind == FS_KIND_EXT3 || kind == FS_KIND_EXT2;
}
bool IsValidFsKind(int32_t kind) {
    return kind >= 0 && kind <= 7;
}

// ext2 goes with ext3 and FAT16 with FAT32; other valid kinds go only with themselves. A number
// outside 0 to 7 matches nothing, not even itself, so 8 with 8 is false.
bool FsKindsCompatible(int32_t kind, int32_t other) {
    if (IsExtKind(kind)) return IsExtKind(other);
    if (IsFatKind(kind)) return IsFatKind(other);
    if (IsValidFsKind(kind)) return other == kind;
    return false;
}

bool IsJournalingKind(int32_t kind) {
    return kind == 1 || kind == 2 || kind == 4;
}
bool IsLinuxKind(int32_t kind) {
    return kind >= 1 && kind <= 3;
}
bool IsReiserNtfsOrFatKind(int32_t kind) {
    return kind == 1 || (kind >= 4 && kind <= 6);
}
bool IsExtOrNtfsKind(int32_t kind) {
    return kind >= 2 && kind <= 4;
}
bool IsReiserExtOrNtfsKind(int32_t kind) {
    return kind >= 1 && kind <= 4;
}

} // namespace resizer
