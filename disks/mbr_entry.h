// The on-disk layout of a partition-table sector (the MBR in sector 0, an extended table anywhere
// else) and of its 16-byte entries. Fields are read and written through the byte-order helpers.
//
//   0    426  boot code (zero in an extended table)
//   426  14   boot-manager area (disks/boot_marker.h)
//   440  4    disk signature (MBR)
//   444  2    kept as read
//   446  4x16 entries
//   510  2    0x55 0xAA
//
// An entry: boot flag (0x80 active), CHS of the first sector (3), type, CHS of the last sector (3),
// first sector (u32), sector count (u32). Where the first sector counts from depends on the table
// and the kind of entry (disks/table_io.h).
#pragma once

#include <array>
#include <cstdint>

#include "files/byte_order.h"

constexpr unsigned MBR_BOOT_CODE_SIZE = 426;
constexpr unsigned MBR_MARKER_OFFSET = 426;
constexpr unsigned MBR_SIGNATURE_OFFSET = 440;
constexpr unsigned MBR_ENTRIES_OFFSET = 446;
constexpr unsigned MBR_ENTRY_SIZE = 16;
constexpr unsigned MBR_MAGIC_OFFSET = 510;
constexpr unsigned MBR_SECTOR_SIZE = 512;

// The first sector no MBR entry can start at (its first-sector field is 32 bits wide).
constexpr uint64_t MBR_REACH = uint64_t(1) << 32;

// The type of the MBR entry that protects a GUID partition table.
constexpr uint8_t MBR_PROTECTIVE_TYPE = 0xEE;

// What claims a whole disk, so that it shows as one area and nothing on it is free space, offered
// for a new partition, deleted or formatted; only the whole disk can still be wiped. The values are
// what the engine reports as the disk's table state beside the overlay types.
constexpr uint8_t DISK_CLAIM_NONE = 0;
constexpr uint8_t DISK_CLAIM_GPT = 0x47;    // a GUID partition table behind a protective MBR entry
constexpr uint8_t DISK_CLAIM_VOLUME = 0x56; // a file system from sector 0 on, without a table
// Something libblkid names (a LUKS container, btrfs, an LVM volume, a GUID table without its
// protective MBR ...) on a disk without a table and without a volume the engine knows.
constexpr uint8_t DISK_CLAIM_FOREIGN = 0x46;

inline bool is_disk_claim(uint64_t state) {
    return state == DISK_CLAIM_GPT || state == DISK_CLAIM_VOLUME || state == DISK_CLAIM_FOREIGN;
}

inline bool has_table_magic(const uint8_t* sector) {
    return get_le16(sector + MBR_MAGIC_OFFSET) == 0xAA55;
}

// One entry's 16 bytes with named accessors.
struct mbr_entry {
    std::array<uint8_t, MBR_ENTRY_SIZE> bytes{};

    uint8_t boot() const { return bytes[0]; }
    uint8_t* chsFirst() { return &bytes[1]; }
    const uint8_t* chsFirst() const { return &bytes[1]; }
    uint8_t type() const { return bytes[4]; }
    uint8_t* chsLast() { return &bytes[5]; }
    const uint8_t* chsLast() const { return &bytes[5]; }
    uint32_t start() const { return get_le32(&bytes[8]); }
    uint32_t count() const { return get_le32(&bytes[12]); }

    void setBoot(uint8_t flag) { bytes[0] = flag; }
    void setType(uint8_t type) { bytes[4] = type; }
    void setStart(uint32_t start) { put_le32(&bytes[8], start); }
    void setCount(uint32_t count) { put_le32(&bytes[12], count); }

    bool used() const { return type() != 0; }
    void clear() { bytes.fill(0); }
    void load(const uint8_t* sector, unsigned index) {
        for (unsigned i = 0; i < MBR_ENTRY_SIZE; ++i)
            bytes[i] = sector[MBR_ENTRIES_OFFSET + index * MBR_ENTRY_SIZE + i];
    }
    void store(uint8_t* sector, unsigned index) const {
        for (unsigned i = 0; i < MBR_ENTRY_SIZE; ++i)
            sector[MBR_ENTRIES_OFFSET + index * MBR_ENTRY_SIZE + i] = bytes[i];
    }
};

// On-disk fields are 32 bits wide: a value that does not fit is refused, never cut down.
constexpr bool fits_entry_field(uint64_t value) {
    return value <= 0xFFFFFFFFull;
}
