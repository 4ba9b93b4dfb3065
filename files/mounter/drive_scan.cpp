// Building the drive table from the kernel's block devices, the device tree and the engine.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/hdreg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "disks/computer.h"
#include "disks/engine/da.h"
#include "files/file_object.h"
#include "files/mounter/area_loop.h"
#include "files/mounter/helper_lines.h"
#include "files/mounter/kernel_partitions.h"
#include "files/mounter/mounter_state.h"
#include "files/sysroot.h"
#include "files/trusted_path.h"

namespace {

// A helper program the mounter runs as root (the network's pump and qsamba): only one of root's or
// the user's that nobody else may change, reached by a way nobody else controls.
bool trusted_program(const std::string& path) {
    const trusted_object place(path);
    return place && S_ISREG(place.status().st_mode) && owned_by_us(place.status()) &&
           !(place.status().st_mode & (S_IWGRP | S_IWOTH)) &&
           faccessat(place.folder().fd(), place.leaf().c_str(), X_OK, AT_EACCESS) == 0;
}

std::string resolved(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool ends_with(const std::string& text, const std::string& tail) {
    return tail.size() < text.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// "/dev/x" with "fs" inserted after its first four characters: "/devfs/x".
std::string devfs_form(const std::string& path) {
    return path.substr(0, 4) + "fs" + path.substr(4);
}

// The first of the two device-tree forms of a path that the process may read.
std::string readable_device(const std::string& path) {
    // Reached as every disk is (files/trusted_path.h): a device of the tree that another user's
    // link or folder leads to is none of ours.
    for (const std::string& p : {sysroot_path(path), sysroot_path(devfs_form(path))}) {
        const trusted_object place(p);
        if (place && faccessat(place.folder().fd(), place.leaf().c_str(), R_OK, AT_EACCESS) == 0) return p;
    }
    return {};
}

// The start sector of a device-tree partition, asked of the device itself.
std::optional<uint64_t> geometry_start(const std::string& device) {
    // A FIFO put at the device's name is not waited on.
    const int fd = open_tree_node(device, O_RDONLY);
    if (fd < 0) return std::nullopt;
    hd_geometry geometry{};
    int r = ioctl(fd, HDIO_GETGEO, &geometry);
    close(fd);
    if (r != 0) return std::nullopt;
    return uint64_t(geometry.start);
}

std::string disk_device_path() {
    auto wide = reinterpret_cast<const char32_t*>(da_query(DA_DISK_NAME));
    if (!wide) return {};
    std::string narrow;
    for (const char32_t* p = wide; *p; ++p) narrow.push_back(char(*p & 0xFF));
    return narrow;
}

bool is_hard_disk_letter(uint64_t letter) {
    return letter >= 'C' && letter <= 'Z';
}

void enter_partition(char letter, const std::string& device) {
    drive_record& r = mounter().drives[letter];
    r = drive_record{};
    r.device = device;
    r.partition_id = int32_t(da_query(DA_PARTITION_ID));
    r.fs_kind = int32_t(da_query(DA_FS_KIND));
    if (auto label = reinterpret_cast<const uint8_t*>(da_query(DA_VOLUME_LABEL))) std::memcpy(r.label, label, 64);
    r.drive_kind = KIND_HD_PARTITION;
}

// Enters the partition at start (in the disk's sectors) when the engine gives it a hard-disk letter.
void enter_if_lettered(uint64_t start, const std::string& device) {
    da_execute(DA_SELECT_AT_SECTOR, start);
    uint64_t letter = da_query(DA_DRIVE_LETTER);
    if (!is_hard_disk_letter(letter)) return;
    if (da_query(DA_START_SECTOR) != start) return;
    enter_partition(char(letter), device);
}

void first_pass(std::vector<kernel_block_device>& devices) {
    da_execute(DA_DISK_ID, 0);
    for (;;) {
        da_execute(DA_NEXT_DISK, 0);
        if (da_query(DA_DISK_ID) == 0) break;
        std::string disk = disk_device_path();
        if (disk.empty()) continue;
        const std::string disk_real = resolved(disk);
        // The engine manages this disk: it is no removable disk.
        for (auto it = devices.begin(); it != devices.end(); ++it) {
            if (it->partition) continue;
            bool same = it->name.find('/') != std::string::npos
                            ? ends_with(disk, "/" + it->name)
                            : !disk_real.empty() && resolved(sysroot_path("/dev/" + it->name)) == disk_real;
            if (same) {
                devices.erase(it);
                break;
            }
        }
        size_t cut = disk.rfind('/');
        if (cut == std::string::npos) continue;
        const std::string directory = disk.substr(0, cut + 1);
        const uint64_t sector_size = da_query(DA_DISK_SECTOR_SIZE);
        for (const kernel_block_device& d : devices) {
            if (!d.partition) continue;
            size_t slash = d.name.rfind('/');
            if (slash != std::string::npos) {
                const std::string dir_part = d.name.substr(0, slash + 1);
                if (!ends_with(directory, "/" + dir_part)) continue;
                const std::string device = directory + d.name.substr(slash + 1);
                if (auto start = geometry_start(device)) enter_if_lettered(*start, device);
                continue;
            }
            // A partition of today's kernels: its disk is where sysfs files it.
            const std::string parent = partition_parent(d.name);
            if (parent.empty() || !safe_name(parent) || disk_real.empty()) continue;
            if (resolved(sysroot_path("/dev/" + parent)) != disk_real) continue;
            auto start = partition_start(d.name);
            if (!start || sector_size < 512 || sector_size % 512) continue;
            const std::string device = sysroot_path("/dev/" + d.name);
            if (access(device.c_str(), R_OK) != 0) continue;
            enter_if_lettered(*start / (sector_size / 512), device);
        }
    }
}

// Whether the disk at path is an image file or a loop device, whose partitions are reached
// through loop devices of their own.
bool reached_by_area(const std::string& path) {
    const int fd = open_tree_node(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool yes = fstat(fd, &st) == 0 && area_loop_disk(st);
    close(fd);
    return yes;
}

// The current partition's bytes on its disk; false when they cannot be said in bytes.
bool partition_area(uint64_t sector_size, uint64_t& offset, uint64_t& size) {
    return sector_size != 0 && !__builtin_mul_overflow(da_query(DA_START_SECTOR), sector_size, &offset) &&
           !__builtin_mul_overflow(da_query(DA_SIZE_SECTORS), sector_size, &size) && size != 0;
}

// The lettered partitions the first pass found no device for.
void second_pass() {
    da_execute(DA_DISK_ID, 0);
    for (;;) {
        da_execute(DA_NEXT_DISK, 0);
        if (da_query(DA_DISK_ID) == 0) break;
        const std::string disk = disk_device_path();
        const bool by_area = !disk.empty() && reached_by_area(disk);
        const uint64_t sector_size = da_query(DA_DISK_SECTOR_SIZE);
        da_execute(DA_HOLDER, 0);
        for (;;) {
            da_execute(DA_NEXT_HOLDER, 0);
            if (!da_query(DA_HOLDER)) break;
            uint64_t letter = da_query(DA_DRIVE_LETTER);
            if (!is_hard_disk_letter(letter) || mounter().drives.count(char(letter))) continue;
            enter_partition(char(letter), {});
            drive_record& r = mounter().drives[char(letter)];
            if (by_area && partition_area(sector_size, r.area_offset, r.area_size)) r.area_disk = disk;
        }
    }
}

void enter_removable(char letter, const std::string& device, int32_t fs_kind, int32_t kind) {
    drive_record& r = mounter().drives[letter];
    r = drive_record{};
    r.device = device;
    r.fs_kind = fs_kind;
    r.drive_kind = kind;
}

// Moves the cursor to the first letter not in the table; false past 'Z'.
bool free_letter(char& cursor) {
    while (cursor <= 'Z' && mounter().drives.count(cursor)) ++cursor;
    return cursor <= 'Z';
}

void removable_drives(const std::vector<kernel_block_device>& devices) {
    auto& drives = mounter().drives;
    for (char letter : {'A', 'B'}) {
        if (drives.count(letter)) continue;
        std::string device = readable_device(std::string("/dev/floppy/") + char('0' + (letter - 'A')));
        if (!device.empty()) enter_removable(letter, device, 5, KIND_FLOPPY);
    }
    char cursor = 'A';
    for (const kernel_block_device& d : devices) {
        if (d.partition) continue;
        if (!free_letter(cursor)) return;
        std::string device = readable_device("/dev/" + d.name);
        if (!device.empty()) enter_removable(cursor, device, 5, KIND_REMOVABLE);
    }
    for (const std::string& dir : {sysroot_path("/dev/cdroms"), sysroot_path("/devfs/cdroms")}) {
        const trusted_object place(dir);
        if (!place || !S_ISDIR(place.status().st_mode)) continue;
        if (cursor < 'C') cursor = 'C';
        for (const std::string& name : tree_folder_names(dir)) {
            if (name[0] == '.') continue;
            if (!free_letter(cursor)) break;
            enter_removable(cursor, dir + "/" + name, FS_KIND_CDROM, KIND_CDROM);
            ++cursor;
        }
        break;
    }
}

} // namespace

void scan_drives() {
    mounter_state& m = mounter();
    if (m.scanned) return;
    da_execute(DA_PUSH, DA_PUSH_MARKER);
    da_execute(DA_PUSH, DA_COMPUTER_ID);
    da_execute(DA_LOCAL_COMPUTER, 0);
    if (da_query(DA_COMPUTER_ID) == 0) {
        da_execute(DA_POP, DA_PUSH_MARKER);
        return;
    }
    m.scanned = true;
    if (!make_directory(mount_root_path())) {
        da_execute(DA_POP, DA_PUSH_MARKER);
        return;
    }
    if (const char* cp = getenv("CODEPAGE")) m.codepage = unsigned(strtoul(cp, nullptr, 10));

    std::vector<kernel_block_device> devices = read_kernel_block_devices();
    da_execute(DA_PUSH, DA_DISK_ID);
    da_execute(DA_PUSH, DA_HOLDER);
    first_pass(devices);
    second_pass();
    // A partition reached through a loop device is mounted as any other, so a run releases it too.
    if (std::any_of(m.drives.begin(), m.drives.end(),
                    [](const auto& d) { return !d.second.device.empty() || !d.second.area_disk.empty(); })) {
        set_partition_path_resolver(drive_partition_id);
        da_set_unmount_hook(unmount_other_drives);
    }
    removable_drives(devices);
    for (const auto& [letter, record] : m.drives) make_directory(mount_point(letter));
    const std::string pump = sysroot_path("/bin/pump"), qsamba = sysroot_path("/bin/qsamba");
    if (trusted_program(pump) && trusted_program(qsamba) &&
        make_directory(mount_root_path() + "/net"))
        m.network = true;
    da_execute(DA_POP, DA_PUSH_MARKER);
}
