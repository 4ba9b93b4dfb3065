// The boot environment's drive table: which of our disks the BIOS knew as drive 0x80, 0x81 ...
//
// The boot environment leaves a table of its BIOS drives in physical memory at 0x700 and puts one
// fingerprint per drive on the kernel command line ("MBRCRCS=xxxxxxxx,xxxxxxxx,"): the Adler-32 of
// the drive's first sector. A disk whose first sector has that fingerprint is that BIOS drive. Without
// the table or the word, no disk gets a BIOS number.
//
// Table at 0x700:  "BIOS" | drive count n (u8) | Adler-32 of the table with this field zero (u32 LE)
//                  | n records of 53 bytes, the first for drive 0x80
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class da_computer;
class plain_disk;
class stddisk;

constexpr uint64_t BOOT_DRIVE_TABLE_ADDRESS = 0x700;
constexpr size_t BOOT_DRIVE_TABLE_HEADER = 9;
constexpr size_t BIOS_DRIVE_RECORD_SIZE = 53;

struct bios_drive_record {
    uint8_t flags = 0; // bit 2: parameters valid; bit 3: extra valid
    uint8_t max_head = 0;
    uint8_t sector_byte = 0; // sectors per track in bits 0-5, cylinder bits 8-9 in bits 6-7
    uint8_t cylinder_low = 0;
    std::array<uint8_t, 33> parameters{}; // from byte 3 on: the enhanced-BIOS drive parameters
    std::array<uint8_t, 16> extra{};      // handed on unchanged

    static bios_drive_record parse(const uint8_t* bytes); // 53 bytes
    void write(uint8_t* bytes) const;                     // 53 bytes
    uint8_t sectorsPerTrack() const { return sector_byte & 0x3F; }
    uint32_t maxCylinder() const { return uint32_t(sector_byte & 0xC0) << 2 | cylinder_low; }
    bool hasParameters() const { return flags & 0x04; }
    bool hasExtra() const { return flags & 0x08; }
    uint64_t totalSectors() const;   // parameter bytes 19-26
    uint16_t bytesPerSector() const; // parameter bytes 27-28
};

struct boot_drive_table {
    std::vector<bios_drive_record> drives; // empty: no table
    // One per drive; empty where the command line gave no fingerprint.
    std::vector<std::optional<uint32_t>> fingerprints;

    // The text after "MBRCRCS=" on a kernel command line; none without the word.
    static std::optional<std::string> fingerprintText(const std::string& cmdline);
    // Takes the table from the bytes at its address; false (and no drives) when they do not begin
    // with "BIOS", are too short for the count, or fail the checksum.
    bool parseTable(const uint8_t* bytes, size_t size);
    // Reads one fingerprint per drive: eight hexadecimal digits, each followed by ",".
    void parseFingerprints(const std::string& text);
    // From WIPER_SYSROOT's "/proc/cmdline" and "/dev/mem".
    static boot_drive_table read();
};

// The table of this run, read at the first call and kept.
const boot_drive_table& bootDriveTable();
// Forgets the kept table, so the next call reads it again (a new run, or a test).
void forgetBootDriveTable();

// Adler-32 of the disk's sector 0, after the overlay detection; 0 when it cannot be read.
uint32_t mbrFingerprint(stddisk& disk);
// Gives each BIOS drive of the table to the first unmatched disk of the computer whose fingerprint
// is the drive's. Disks with sectors other than 512 bytes take no part.
void matchBiosDrives(da_computer& computer, const boot_drive_table& table);
// Gives BIOS drive 0x80 + index, described by the record, to the disk.
void giveBiosDrive(plain_disk& disk, uint8_t index, const bios_drive_record& record);
