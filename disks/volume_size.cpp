#include "disks/volume_size.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "files/byte_order.h"

namespace {

// The header bytes [offset, offset + length), or empty when they cannot be read.
std::vector<uint8_t> header_bytes(const volume_header_reader& read, uint64_t offset, size_t length) {
    std::vector<uint8_t> bytes(length);
    if (!read(offset, bytes.data(), length)) bytes.clear();
    return bytes;
}

// `count` units of `unit` bytes, or 0 when the product does not fit.
uint64_t size_of_units(uint64_t count, uint64_t unit) {
    if (unit == 0 || count > UINT64_MAX / unit) return 0;
    return count * unit;
}

bool power_of_two_between(uint64_t v, uint64_t least, uint64_t most) {
    return v >= least && v <= most && (v & (v - 1)) == 0;
}

uint64_t ext_size(const volume_header_reader& read) {
    const std::vector<uint8_t> s = header_bytes(read, 1024, 0x158);
    if (s.empty() || get_le16(&s[0x38]) != 0xEF53) return 0;
    const uint32_t log_block = get_le32(&s[0x18]);
    if (log_block > 6) return 0; // blocks of 1 KiB to 64 KiB
    uint64_t blocks = get_le32(&s[0x04]);
    constexpr uint32_t incompat_64bit = 0x80;
    if (get_le32(&s[0x60]) & incompat_64bit) blocks |= uint64_t(get_le32(&s[0x150])) << 32;
    return size_of_units(blocks, uint64_t(1024) << log_block);
}

uint64_t btrfs_size(const volume_header_reader& read) {
    const std::vector<uint8_t> s = header_bytes(read, 64 * 1024, 0x100);
    if (s.empty() || std::memcmp(&s[0x40], "_BHRfS_M", 8) != 0) return 0;
    // The device item's size is this disk's part; the volume's own total may span several devices.
    return get_le64(&s[0xD1]);
}

uint64_t xfs_size(const volume_header_reader& read) {
    const std::vector<uint8_t> s = header_bytes(read, 0, 16);
    if (s.empty() || std::memcmp(&s[0], "XFSB", 4) != 0) return 0;
    const uint32_t block = get_be32(&s[4]);
    if (!power_of_two_between(block, 512, 65536)) return 0;
    return size_of_units(get_be64(&s[8]), block);
}

uint64_t exfat_size(const volume_header_reader& read) {
    const std::vector<uint8_t> s = header_bytes(read, 0, 512);
    if (s.empty() || std::memcmp(&s[3], "EXFAT   ", 8) != 0) return 0;
    const uint8_t shift = s[108];
    if (shift < 9 || shift > 12) return 0;
    return size_of_units(get_le64(&s[72]), uint64_t(1) << shift);
}

uint64_t ntfs_size(const volume_header_reader& read) {
    const std::vector<uint8_t> s = header_bytes(read, 0, 512);
    if (s.empty() || std::memcmp(&s[3], "NTFS    ", 8) != 0) return 0;
    const uint16_t sector = get_le16(&s[11]);
    const uint64_t sectors = get_le64(&s[0x28]);
    if (!power_of_two_between(sector, 256, 4096) || sectors == 0 || sectors == UINT64_MAX) return 0;
    // The count leaves out the last sector, where the boot sector's copy lies.
    return size_of_units(sectors + 1, sector);
}

uint64_t fat_size(const volume_header_reader& read) {
    const std::vector<uint8_t> s = header_bytes(read, 0, 512);
    if (s.empty()) return 0;
    const uint16_t sector = get_le16(&s[11]);
    if (!power_of_two_between(sector, 512, 4096)) return 0;
    uint64_t sectors = get_le16(&s[19]);
    if (sectors == 0) sectors = get_le32(&s[32]);
    return size_of_units(sectors, sector);
}

uint64_t swap_size(const volume_header_reader& read) {
    // The signature ends the first page, whose size is the machine's that made it.
    for (const uint64_t page : {4096u, 8192u, 16384u, 32768u, 65536u}) {
        const std::vector<uint8_t> magic = header_bytes(read, page - 10, 10);
        if (magic.empty() || (std::memcmp(magic.data(), "SWAPSPACE2", 10) != 0 &&
                              std::memcmp(magic.data(), "SWAP-SPACE", 10) != 0))
            continue;
        const std::vector<uint8_t> info = header_bytes(read, 1024, 8);
        if (info.empty()) return 0;
        // Version 1's last page, in the byte order of the machine that made it (a little-endian one
        // here; a count that reads as more than the disk holds is cut at its end).
        const uint32_t last_page = get_le32(&info[4]);
        return last_page ? size_of_units(uint64_t(last_page) + 1, page) : 0;
    }
    return 0;
}

uint64_t iso9660_size(const volume_header_reader& read) {
    const std::vector<uint8_t> s = header_bytes(read, 32768, 136);
    if (s.empty() || s[0] != 1 || std::memcmp(&s[1], "CD001", 5) != 0) return 0;
    const uint16_t block = get_le16(&s[128]);
    if (!power_of_two_between(block, 512, 2048)) return 0;
    return size_of_units(get_le32(&s[80]), block);
}

uint64_t lvm_size(const volume_header_reader& read) {
    // The label lies in one of the first four 512-byte sectors.
    for (uint64_t sector = 0; sector < 4; ++sector) {
        const std::vector<uint8_t> label = header_bytes(read, sector * 512, 512);
        if (label.empty() || std::memcmp(label.data(), "LABELONE", 8) != 0 ||
            std::memcmp(&label[24], "LVM2 001", 8) != 0)
            continue;
        const uint32_t offset = get_le32(&label[20]);
        // The physical volume's header: its UUID (32 bytes), then the device's size.
        if (offset < 32 || offset > 512 - 40) return 0;
        return get_le64(&label[offset + 32]);
    }
    return 0;
}

uint64_t md_size(const volume_header_reader& read) {
    // Metadata 1.1 and 1.2 lie at the start and say where the data ends; 1.0 and 0.90 lie at the
    // disk's end, past the data, and give nothing here.
    for (const uint64_t at : {uint64_t(0), uint64_t(4096)}) {
        const std::vector<uint8_t> s = header_bytes(read, at, 256);
        if (s.empty() || get_le32(&s[0]) != 0xA92B4EFC || get_le32(&s[4]) != 1) continue;
        if (get_le64(&s[144]) != at / 512) return 0; // the superblock's own place
        const uint64_t data_offset = get_le64(&s[128]), data_size = get_le64(&s[136]);
        if (data_size == 0 || data_offset > UINT64_MAX - data_size) return 0;
        return size_of_units(data_offset + data_size, 512);
    }
    return 0;
}

uint64_t reiserfs_size(const volume_header_reader& read) {
    const std::vector<uint8_t> s = header_bytes(read, 64 * 1024, 64);
    if (s.empty() || std::memcmp(&s[52], "ReIsEr", 6) != 0) return 0;
    const uint16_t block = get_le16(&s[44]);
    if (!power_of_two_between(block, 512, 65536)) return 0;
    return size_of_units(get_le32(&s[0]), block);
}

uint64_t squashfs_size(const volume_header_reader& read) {
    const std::vector<uint8_t> s = header_bytes(read, 0, 96);
    if (s.empty() || std::memcmp(&s[0], "hsqs", 4) != 0) return 0;
    // The bytes the image uses; the tool pads its file after them, to no use of the image's.
    return get_le64(&s[40]);
}

// The header's extent, before it is weighed against the disk.
uint64_t header_size(const std::string& type, const volume_header_reader& read) {
    if (type == "ext2" || type == "ext3" || type == "ext4" || type == "ext4dev" || type == "jbd") return ext_size(read);
    if (type == "btrfs") return btrfs_size(read);
    if (type == "xfs") return xfs_size(read);
    if (type == "exfat") return exfat_size(read);
    if (type == "ntfs") return ntfs_size(read);
    if (type == "vfat" || type == "msdos") return fat_size(read);
    if (type == "swap") return swap_size(read);
    if (type == "iso9660") return iso9660_size(read);
    if (type == "LVM2_member") return lvm_size(read);
    if (type == "linux_raid_member") return md_size(read);
    if (type == "reiserfs") return reiserfs_size(read);
    if (type == "squashfs") return squashfs_size(read);
    return 0;
}

} // namespace

uint64_t volumeSizeFromHeader(const std::string& type, const volume_header_reader& read, uint64_t disk_bytes) {
    const uint64_t size = header_size(type, read);
    // Less than the first 64 KiB, where every other one of these headers lies, is no volume's size.
    // A squashfs image keeps its 96-byte superblock at its start, and one of a few files uses a
    // few KiB in all: read as unknown, it would be taken to reach the end of the disk or partition
    // and over whatever lies after it.
    const uint64_t least = type == "squashfs" ? 96 + 1 : 64 * 1024;
    if (size < least) return 0;
    return std::min(size, disk_bytes);
}
