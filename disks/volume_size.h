// How far a volume found on a whole disk reaches, read from its own header where its kind records
// its size: ext2/3/4, btrfs, XFS, exFAT, NTFS, FAT, Linux swap, ISO 9660, ReiserFS, squashfs, an LVM
// physical volume and an md member of metadata 1.1 or 1.2. The header is outside input: a size that is zero, smaller
// than the header itself or not a whole number of the kind's units reads as unknown, and one past
// the disk's end is cut there, so that a damaged header never makes sectors of the volume look free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Reads `length` bytes at byte `offset` of the disk into `into`; false when they cannot all be read.
using volume_header_reader = std::function<bool(uint64_t offset, void* into, size_t length)>;

// The volume's size in bytes from its start (the disk's byte 0) as its header gives it for
// libblkid's type name `type`, at most `disk_bytes`; 0 where the kind records none (LUKS, md 0.90
// and 1.0, whose superblock lies at the disk's end) or the header gives no sound one.
uint64_t volumeSizeFromHeader(const std::string& type, const volume_header_reader& read, uint64_t disk_bytes);
