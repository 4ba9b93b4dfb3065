/*
 * Turns the "discN" entries of a device tree into disks on the local computer. Each entry's link
 * text is parsed for the bus and the drive's place on it, the device directory is derived from the
 * same link, and the disk is opened there and appended. Entries that are not a disk or do not open
 * are passed over without stopping the scan. The BIOS drive numbers are matched last, once the
 * list is complete.
 */
#include "disks/device_scan.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

#include "disks/boot_drive_table.h"
#include "disks/computer.h"
#include "disks/disk_u.h"
#include "files/sysroot.h"

namespace {

// Reads decimal digits at text[pos]; false when there are none.
bool read_number(const std::string& text, size_t& pos, uint32_t& value) {
    size_t start = pos;
    uint64_t v = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        v = v * 10 + uint64_t(text[pos] - '0');
        // Checked at every digit, so the 64-bit sum cannot overflow however long the run is:
        // 4294967295 passes, 4294967296 is refused and value stays unset.
        if (v > UINT32_MAX) return false;
        ++pos;
    }
    value = uint32_t(v);
    return pos > start;
}

bool read_literal(const std::string& text, size_t& pos, const char* literal) {
    std::string_view l(literal);
    // pos moves only over matched text, so it never passes the end, where compare would throw.
    if (text.compare(pos, l.size(), l) != 0) return false;
    pos += l.size();
    return true;
}

struct location {
    uint32_t host = 0, bus = 0, target = 0;
};

// Matches "../BUS/hostH/busB/targetT/lun0" exactly.
bool match_location(const std::string& link, const char* bus_name, location& out) {
    size_t pos = 0;
    uint32_t lun = 0;
    // The pieces are read left to right, each moving pos on: "../ide/host0/bus1/target0/lun0"
    // gives host 0, bus 1, target 0. A failed match may leave out partly filled.
    return read_literal(link, pos, "../") && read_literal(link, pos, bus_name) &&
           read_literal(link, pos, "/host") && read_number(link, pos, out.host) &&
           read_literal(link, pos, "/bus") && read_number(link, pos, out.bus) &&
           read_literal(link, pos, "/target") && read_number(link, pos, out.target) &&
           read_literal(link, pos, "/lun") && read_number(link, pos, lun) && pos == link.size() && lun == 0;
}

// An IDE drive whose kernel entry says it holds something other than a disk (a CD-ROM) is not one of
// ours. Without the entry the drive counts as a disk.
bool ide_media_is_disk(uint64_t index) {
    // Only hda to hdz can be named with one letter; higher indexes count as disks without a
    // lookup.
    if (index >= 26) return true;
    const std::string path = sysroot_path(std::string("/proc/ide/hd") + char('a' + index) + "/media");
    const std::string media = read_tree_file(path);
    return media.empty() || media.compare(0, 5, "disk\n") == 0;
}

std::string read_link(const std::string& path) {
    std::vector<char> buffer(4096);
    ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    // readlink cuts a long target silently, so a full buffer is treated as a failure. An entry
    // that is not a link also gives an empty string.
    if (n < 0 || size_t(n) >= buffer.size()) return {};
    return std::string(buffer.data(), size_t(n));
}

// The entries named "disc" + digits, in the order of their numbers.
std::vector<std::pair<uint64_t, std::string>> disc_entries(const std::string& directory) {
    std::vector<std::pair<uint64_t, std::string>> entries;
    for (const std::string& name : tree_folder_names(directory)) {
        if (name.size() <= 4 || name.compare(0, 4, "disc") != 0) continue;
        if (!std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        uint64_t number = 0;
        const char* digits = name.data() + 4;
        const char* end = name.data() + name.size();
        auto [stop, error] = std::from_chars(digits, end, number);
        // Digits beyond 64 bits end here; the entry is reported and the others go on.
        if (error != std::errc() || stop != end) {
            std::fprintf(stderr, "wiper: device entry %s/%s left out: its number does not fit\n",
                         directory.c_str(), name.c_str());
            continue;
        }
        entries.emplace_back(number, name);
    }
    // Sorting by number puts disc2 before disc10; equal numbers such as disc1 and disc01 fall back
    // to the name.
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace

bool scanDeviceTree(local_computer& computer, const std::string& root) {
    bool found = false;
    const std::string discs = root + "/discs";
    for (const auto& [number, name] : disc_entries(discs)) {
        const std::string entry = discs + "/" + name;
        std::string link = read_link(entry);
        // Dropping the two dots keeps the slash: with root "/dev", "../ide/host0" becomes
        // "/dev/ide/host0". Any other link, or none, leaves the path going through the entry
        // itself.
        std::string device_dir =
            link.size() >= 4 && link.compare(0, 3, "../") == 0 ? root + link.substr(2) : entry;

        uint32_t kind = DISK_KIND_NONE;
        location where;
        if (match_location(link, "ide", where)) {
            kind = DISK_KIND_IDE;
            // Four drives per host and two per bus: host 0, bus 1, target 0 gives 2, which is hdc.
            uint64_t index = uint64_t(where.host) * 4 + uint64_t(where.bus) * 2 + where.target;
            if (!ide_media_is_disk(index)) continue;
        } else if (match_location(link, "scsi", where)) {
            kind = DISK_KIND_SCSI;
        } else {
            where = location{};
        }

        disk_u* disk = disk_u::open(device_dir + "/disc");
        if (!disk) continue;
        if (kind != DISK_KIND_NONE) disk->setLocation(kind, where.host, where.bus, where.target);
        // From here the computer owns the disk.
        computer.appendDisk(disk);
        found = true;
    }
    return found;
}

bool scanDevices(local_computer& computer) {
    // The second tree is tried only when the first appended nothing, so a drive present in both is
    // not listed twice.
    if (!scanDeviceTree(computer, sysroot_path("/devfs"))) scanDeviceTree(computer, sysroot_path("/dev"));
    matchBiosDrives(computer, bootDriveTable());
    return true;
}
