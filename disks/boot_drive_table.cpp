/*
 * Pairs the BIOS's drives with the computer's disks by the Adler-32 of their first sectors. read()
 * takes the fingerprint list from the command line, then the checked table from memory, and only
 * then parses the list, because there is one fingerprint slot per drive. matchBiosDrives compares
 * those slots with sums taken from the disks and passes each hit to giveBiosDrive, which puts
 * geometry, limits and number into the disk. The table is read once and kept; the fingerprint and
 * matched fields of the disks are scratch for one matching run.
 */
#include "disks/boot_drive_table.h"

#include "files/hex_digit.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "disks/computer.h"
#include "disks/disk.h"
#include "files/byte_order.h"
#include "files/sysroot.h"

namespace {

// Null until the first bootDriveTable call; references handed out by that call end when
// forgetBootDriveTable resets it.
std::unique_ptr<boot_drive_table> kept_table;

// Reads exactly size bytes at offset; false on a short read.
bool read_at(int fd, uint8_t* out, size_t size, uint64_t offset) {
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::pread(fd, out + got, size - got, off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the end of the file, which fails here too: the callers need the whole buffer.
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

} // namespace

bios_drive_record bios_drive_record::parse(const uint8_t* bytes) {
    bios_drive_record r;
    r.flags = bytes[0];
    r.max_head = bytes[1];
    r.sector_byte = bytes[2];
    r.cylinder_low = bytes[3];
    std::memcpy(r.parameters.data(), bytes + 4, 33);
    std::memcpy(r.extra.data(), bytes + 37, 16);
    return r;
}

void bios_drive_record::write(uint8_t* bytes) const {
    bytes[0] = flags;
    bytes[1] = max_head;
    bytes[2] = sector_byte;
    bytes[3] = cylinder_low;
    std::memcpy(bytes + 4, parameters.data(), 33);
    std::memcpy(bytes + 37, extra.data(), 16);
}

uint64_t bios_drive_record::totalSectors() const {
    return get_le64(parameters.data() + 19);
}
uint16_t bios_drive_record::bytesPerSector() const {
    return get_le16(parameters.data() + 27);
}

// Names are compared in upper case and the whole rest of the line is returned, so "quiet
// mbrcrcs=00000010, ro" gives "00000010, ro"; parseFingerprints stops by itself where the
// fingerprints end.
std::optional<std::string> boot_drive_table::fingerprintText(const std::string& cmdline) {
    size_t i = 0;
    const size_t n = cmdline.size();
    auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (i < n) {
        while (i < n && separator(cmdline[i]))
            ++i;
        size_t start = i;
        while (i < n && !separator(cmdline[i]) && cmdline[i] != '=')
            ++i;
        if (i < n && cmdline[i] == '=') {
            // The cut at 80 characters only bounds the copy; a longer name cannot equal the
            // seven-letter word either way.
            std::string word = cmdline.substr(start, std::min<size_t>(i - start, 80));
            for (char& c : word)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            ++i;
            if (word == "MBRCRCS") return cmdline.substr(i);
        }
    }
    return std::nullopt;
}

bool boot_drive_table::parseTable(const uint8_t* bytes, size_t size) {
    drives.clear();
    fingerprints.clear();
    if (size < BOOT_DRIVE_TABLE_HEADER || std::memcmp(bytes, "BIOS", 4) != 0) return false;
    size_t count = bytes[4];
    size_t length = BOOT_DRIVE_TABLE_HEADER + BIOS_DRIVE_RECORD_SIZE * count;
    if (size < length) return false;
    // The sum was made with its own field zero and the input is const, so the field is cleared in
    // a copy.
    std::vector<uint8_t> copy(bytes, bytes + length);
    uint32_t expected = get_le32(copy.data() + 5);
    put_le32(copy.data() + 5, 0);
    if (uint32_t(adler32(1L, copy.data(), uInt(length))) != expected) return false;
    for (size_t i = 0; i < count; ++i)
        drives.push_back(
            bios_drive_record::parse(copy.data() + BOOT_DRIVE_TABLE_HEADER + BIOS_DRIVE_RECORD_SIZE * i));
    fingerprints.assign(count, std::nullopt);
    return true;
}

void boot_drive_table::parseFingerprints(const std::string& text) {
    fingerprints.assign(drives.size(), std::nullopt);
    size_t pos = 0;
    for (size_t i = 0; i < drives.size(); ++i) {
        // pos never passes the end, since it moves only over digits already checked and a comma
        // already seen, so this subtraction cannot wrap.
        if (text.size() - pos < 8) return;
        uint32_t value = 0;
        for (size_t k = 0; k < 8; ++k) {
            int digit = hex_digit(text[pos + k]);
            if (digit < 0) return; // not a fingerprint: this and the later drives stay unmatched
            value = value << 4 | uint32_t(digit);
        }
        // Stored before the comma is looked for, so the last fingerprint counts without one.
        fingerprints[i] = value;
        pos += 8;
        if (pos >= text.size() || text[pos] != ',') return;
        ++pos;
    }
}

boot_drive_table boot_drive_table::read() {
    boot_drive_table table;
    std::optional<std::string> list = fingerprintText(read_tree_file(sysroot_path("/proc/cmdline")));
    if (!list) return table;

    int fd = open_tree_node(sysroot_path("/dev/mem"), O_RDONLY);
    if (fd < 0) return table;
    uint8_t header[BOOT_DRIVE_TABLE_HEADER];
    if (read_at(fd, header, sizeof header, BOOT_DRIVE_TABLE_ADDRESS) && std::memcmp(header, "BIOS", 4) == 0) {
        // The header is read first only for the count, at most 255 drives or 13524 bytes; the
        // second read starts at the same address because parseTable needs the header too.
        std::vector<uint8_t> bytes(BOOT_DRIVE_TABLE_HEADER + BIOS_DRIVE_RECORD_SIZE * header[4]);
        if (read_at(fd, bytes.data(), bytes.size(), BOOT_DRIVE_TABLE_ADDRESS) &&
            table.parseTable(bytes.data(), bytes.size()))
            table.parseFingerprints(*list);
    }
    ::close(fd);
    return table;
}

const boot_drive_table& bootDriveTable() {
    // An empty table is kept as well, so a failed read is not tried again until
    // forgetBootDriveTable.
    if (!kept_table) kept_table = std::make_unique<boot_drive_table>(boot_drive_table::read());
    return *kept_table;
}

void forgetBootDriveTable() {
    kept_table.reset();
}

// Zero stands for an unreadable sector. A blank one differs: 512 zero bytes sum to 0x02000001.
uint32_t mbrFingerprint(stddisk& disk) {
    disk.detectOverlay();
    std::vector<uint8_t> sector(disk.sectorSize());
    uint64_t done = 0;
    if (!disk.io(DISK_READ, 0, sector.data(), 1, done)) return 0;
    return uint32_t(adler32(1L, sector.data(), uInt(sector.size())));
}

void matchBiosDrives(da_computer& computer, const boot_drive_table& table) {
    for (stddisk* disk = computer.firstDisk(); disk; disk = disk->nextInComputer()) {
        // The static_cast below relies on this test: disks that are not plain_disk start as
        // matched and are passed over.
        bool takes_part = disk->sectorSize() == 512 && dynamic_cast<plain_disk*>(disk);
        disk->fingerprint = takes_part ? mbrFingerprint(*disk) : 0;
        // A disk whose first sector cannot be read has no fingerprint to match.
        disk->matched = !takes_part || disk->fingerprint == 0;
    }
    // BIOS numbers run from 0x80 to 0xFF.
    size_t drives = std::min<size_t>(table.drives.size(), 128);
    for (size_t i = 0; i < drives; ++i) {
        if (i >= table.fingerprints.size() || !table.fingerprints[i]) continue;
        for (stddisk* disk = computer.firstDisk(); disk; disk = disk->nextInComputer()) {
            // Disks with the same first sector, such as copies, are given out in computer order,
            // one for each drive with that fingerprint.
            if (disk->matched || disk->fingerprint != *table.fingerprints[i]) continue;
            giveBiosDrive(*static_cast<plain_disk*>(disk), uint8_t(i), table.drives[i]);
            disk->matched = true;
            break;
        }
    }
    for (stddisk* disk = computer.firstDisk(); disk; disk = disk->nextInComputer()) {
        disk->fingerprint = 0;
        disk->matched = false;
    }
}

void giveBiosDrive(plain_disk& disk, uint8_t index, const bios_drive_record& record) {
    const disk_geometry kernel_geometry = disk.geometry();
    disk_geometry g;
    g.max_head = record.max_head;
    g.sectors_per_track = record.sectorsPerTrack();
    g.cylinders = record.maxCylinder();
    if (record.hasParameters()) disk.setBiosParameters(record.parameters.data());
    if (record.hasExtra()) disk.setBiosExtra(record.extra.data());

    if (g.sectors_per_track == 0) {
        // A drive without a usable geometry gives neither a number nor a CHS limit.
        disk.setGeometry(kernel_geometry);
        disk.recomputeCylinders();
        return;
    }
    disk.setGeometry(g);
    // The CHS address of the last sector of the last head of the last cylinder, as a sector number.
    uint64_t heads = uint64_t(g.max_head) + 1;
    // Both maxima count from 0: 63 sectors, highest head 254 and highest cylinder 1023 give 63 +
    // (254 + 255 * 1023) * 63 - 1 = 16450559.
    uint64_t chs_last = g.sectors_per_track + (g.max_head + heads * g.cylinders) * g.sectors_per_track - 1;
    disk.setChsLastSector(chs_last);
    uint64_t bios_last = chs_last;
    // The total counts sectors of the drive's own size, so it is used only at 512 bytes. It can
    // raise the last sector above the CHS one, never lower it.
    if (record.hasParameters() && record.bytesPerSector() == 512) {
        uint64_t total = record.totalSectors();
        if (total > chs_last) bios_last = total - 1;
    }
    disk.setBiosLastSector(bios_last);
    disk.setSizeFromBios(true);
    disk.setBiosNumber(uint8_t(0x80 + index));
    // The disk keeps the size the kernel gave it; only the geometry is the BIOS's.
    disk.recomputeCylinders();
}
