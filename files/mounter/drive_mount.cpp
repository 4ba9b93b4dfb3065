// Mounting drives on demand, releasing them, and the engine's callbacks.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "disks/engine/da.h"
#include "files/codepage.h"
#include "files/file_object.h"
#include "files/formatting.h"
#include "files/mounter/mount_system.h"
#include "files/mounter/mounter_state.h"
#include "files/sysroot.h"
#include "files/trusted_path.h"

namespace {

struct mount_type {
    const char* type = nullptr; // null: the drive cannot be mounted
    std::string options;
};

mount_type type_of(int32_t fs_kind) {
    switch (fs_kind) {
    case 4: return {"ntfs", "nls=utf8"};
    case 5:
    case 6: {
        unsigned cp = mounter().codepage;
        if (cp == 0) return {"vfat", "utf8"};
        return {"vfat", "utf8,codepage=" + std::to_string(cp)};
    }
    case FS_KIND_CDROM: return {"udf", "utf8"};
    default: return {};
    }
}

// Why a drive could not be mounted ({0} device, type or system; {1} the system's words).
constexpr int MOUNT_FAILURE_TEXT = 2089;

bool released_error(int error) {
    return error == 0 || error == ENOENT || error == EINVAL;
}

// Gives back the loop device a drive's mount was made from: once neither this descriptor nor a
// mount holds it, the kernel releases it.
void release_loop(drive_record& r) {
    if (r.loop_fd >= 0) current_mount_system().close_device(r.loop_fd);
    r.loop_fd = -1;
    r.loop_device.clear();
}

// The device a new mount of the drive is made from: its own, or a loop device over its area made
// now. Empty, with the reason kept in the record, when there is none.
std::string mount_source(drive_record& r) {
    if (!r.device.empty()) return r.device;
    // A run that writes the disks must find them as it planned: no new way to their bytes meanwhile.
    if (da_commit_running()) {
        r.mount_failure = MOUNT_FAILED_IN_USE;
        return {};
    }
    release_loop(r);
    const int failed =
        current_mount_system().attach_area(r.area_disk, r.area_offset, r.area_size, r.loop_device, r.loop_fd);
    if (failed != 0) {
        r.loop_fd = -1;
        r.loop_device.clear();
        // No loop device to be had is no device for the partition, as the user hears it.
        r.mount_failure = failed == EBUSY    ? MOUNT_FAILED_IN_USE
                          : failed == ENODEV ? MOUNT_FAILED_NO_DEVICE
                                             : failed;
        return {};
    }
    return r.loop_device;
}

int32_t mount_drive(char letter, drive_record& r, bool for_write) {
    mount_system& system = current_mount_system();
    const std::string target = mount_point(letter);
    if (r.drive_kind != KIND_HD_PARTITION) {
        if (for_write && r.drive_kind == KIND_CDROM) return FO_NOT_WRITABLE;
        if (r.device_fd < 0) {
            r.device_fd = system.open_device(r.device);
            if (r.device_fd < 0) return FO_MOUNT;
            if (r.drive_kind == KIND_CDROM) system.prepare_cdrom(r.device_fd);
        }
        if ((r.state == MOUNT_READ_ONLY || r.state == MOUNT_READ_WRITE) &&
            system.medium_changed(r.device_fd, r.drive_kind))
            r.state = MOUNT_CHANGED;
    }
    switch (r.state) {
    case MOUNT_READ_WRITE: return FO_OK;
    case MOUNT_READ_ONLY:
        if (!for_write) return FO_OK;
        if (system.mount({}, target, {}, MOUNT_MAGIC | MOUNT_NO_PROGRAMS_FLAGS | MOUNT_REMOUNT_FLAG, {}) != 0)
            return FO_NOT_WRITABLE;
        r.state = MOUNT_READ_WRITE;
        return FO_OK;
    case MOUNT_CHANGED:
        if (!released_error(system.unmount(target))) return FO_RELEASE;
        r.state = MOUNT_NONE;
        break;
    default: break;
    }
    mount_type how = type_of(r.fs_kind);
    const unsigned long flags =
        MOUNT_MAGIC | MOUNT_NO_PROGRAMS_FLAGS | (for_write ? 0 : MOUNT_READ_ONLY_FLAG);
    const std::string source = mount_source(r);
    // Without a device to be had the drive is listed but cannot be mounted, as one without a
    // device of its own.
    if (source.empty()) return r.mount_failure == MOUNT_FAILED_NO_DEVICE ? FO_NOT_FOUND : FO_MOUNT;
    if (const int failed = system.mount(source, target, how.type, flags, how.options); failed != 0) {
        r.mount_failure = failed;
        if (for_write || r.fs_kind != FS_KIND_CDROM) {
            release_loop(r);
            return FO_MOUNT;
        }
        if ((r.mount_failure = system.mount(source, target, "iso9660", flags, how.options)) != 0) return FO_MOUNT;
    }
    r.state = for_write ? MOUNT_READ_WRITE : MOUNT_READ_ONLY;
    if (r.drive_kind == KIND_REMOVABLE) system.allow_removal(r.device_fd);
    return FO_OK;
}

} // namespace

mounter_state& mounter() {
    // Lives until exit: the finaliser below releases what it holds.
    static mounter_state* state = new mounter_state;
    return *state;
}

bool make_directory(const std::string& path) {
    // Made in its folder's descriptor once the way there passed the rule of files/trusted_path.h,
    // and kept only when what then stands at the name passes too: a link or folder another user
    // put there first is never taken for the program's own.
    std::string folderPath, leaf;
    if (!split_file_path(path, folderPath, leaf)) return false;
    const trusted_folder folder(folderPath);
    if (!folder) return false;
    if (mkdirat(folder.fd(), leaf.c_str(), 0755) != 0 && errno != EEXIST) return false;
    return bool(trusted_folder(path));
}

std::string mount_root_path() {
    return sysroot_path(MOUNT_ROOT);
}

namespace {

// The root's two names, with the '/' that follows them, as 16-bit texts.
struct root_names {
    std::u16string tree = u"/mnt/";
    std::u16string machine;
};

root_names roots() {
    root_names names;
    auto wide = from_codepage_owned((mount_root_path() + "/").c_str());
    names.machine = wide ? std::u16string(wide.get()) : names.tree;
    return names;
}

// The path with the root "from" (and its '/'; a path of the root alone may lack that '/') as "to".
std::u16string rerooted(const std::u16string& path, const std::u16string& from, const std::u16string& to) {
    if (from == to) return path;
    if (path.compare(0, from.size(), from) == 0) return to + path.substr(from.size());
    if (path.size() + 1 == from.size() && from.compare(0, path.size(), path) == 0) return to.substr(0, to.size() - 1);
    return path;
}

} // namespace

std::u16string machine_path(const std::u16string& tree_path) {
    const root_names names = roots();
    return rerooted(tree_path, names.tree, names.machine);
}

std::u16string tree_path(const std::u16string& machine_path) {
    const root_names names = roots();
    return rerooted(machine_path, names.machine, names.tree);
}

std::string mount_point(char letter) {
    return mount_root_path() + "/" + letter + ":";
}

int32_t mount_for_path(const char16_t* path, bool for_write) {
    scan_drives();
    std::u16string p = path ? path : u"";
    const std::u16string prefix = u"/mnt/";
    if (p.compare(0, prefix.size(), prefix) != 0) return FO_NOT_FOUND;
    if (p.find(u'/', prefix.size()) == std::u16string::npos) return FO_OK;
    if (p[5] == u'n') {
        if (!mounter().network) return FO_NOT_FOUND;
        auto rest = to_codepage_owned(p.c_str() + prefix.size());
        if (!rest) return FO_NOT_FOUND;
        return network_mount_for_path(rest.get());
    }
    char letter = char(p[5] & 0xFF);
    auto it = mounter().drives.find(letter);
    if (it == mounter().drives.end()) return FO_NOT_FOUND;
    drive_record& r = it->second;
    // Listed, but nothing the system could mount: the reason is kept, so that the user hears that
    // the drive is not mounted and why, never that a folder of it is write-protected.
    if ((r.device.empty() && r.area_disk.empty()) || !type_of(r.fs_kind).type) {
        r.mount_failure =
            r.device.empty() && r.area_disk.empty() ? MOUNT_FAILED_NO_DEVICE : MOUNT_FAILED_NO_TYPE;
        return FO_NOT_FOUND;
    }
    const int32_t result = mount_drive(letter, r, for_write);
    if (result == FO_OK) r.mount_failure = 0;
    return result;
}

std::string mount_failure_words(const char16_t* path) {
    if (!path || !path[0] || path[1] != u':') return {};
    char16_t c = path[0];
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    const drive_record* r = c >= u'A' && c <= u'Z' ? find_drive(char(c)) : nullptr;
    if (!r || r->mount_failure == 0) return {};
    const char* kind = r->mount_failure == MOUNT_FAILED_NO_DEVICE ? "device"
                       : r->mount_failure == MOUNT_FAILED_NO_TYPE ? "type"
                       : r->mount_failure == MOUNT_FAILED_IN_USE  ? "busy"
                                                                  : "system";
    const icu::Formattable args[] = {icu::Formattable(kind),
                                     icu::Formattable(r->mount_failure > 0 ? std::strerror(r->mount_failure) : "")};
    return catalogue_utf8(MOUNT_FAILURE_TEXT, args, 2);
}

bool unmount_drive(char letter) {
    auto it = mounter().drives.find(letter);
    if (it == mounter().drives.end()) return false;
    drive_record& r = it->second;
    if (r.state != MOUNT_READ_ONLY && r.state != MOUNT_READ_WRITE) return true;
    mount_system& system = current_mount_system();
    const std::string target = mount_point(letter);
    if (released_error(system.unmount(target))) {
        r.state = MOUNT_NONE;
        release_loop(r);
        return true;
    }
    if (r.state == MOUNT_READ_WRITE &&
        system.mount({}, target, {},
                     MOUNT_MAGIC | MOUNT_NO_PROGRAMS_FLAGS | MOUNT_REMOUNT_FLAG | MOUNT_READ_ONLY_FLAG,
                     {}) == 0)
        r.state = MOUNT_READ_ONLY;
    return false;
}

bool unmount_other_drives(uint32_t keep_partition_id) {
    bool all = true;
    for (auto& [letter, r] : mounter().drives) {
        if (r.partition_id == 0 || uint32_t(r.partition_id) == keep_partition_id) continue;
        if (!unmount_drive(letter)) all = false;
        // What the kernel says decides: a drive thought released that is still listed is not.
        if (current_mount_system().is_mount_point(mount_point(letter))) all = false;
    }
    return all;
}

uint32_t drive_partition_id(const char16_t* path) {
    if (!path || !path[0] || path[1] != u':') return 0;
    char16_t c = path[0];
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    if (c < u'A' || c > u'Z') return 0;
    auto it = mounter().drives.find(char(c));
    return it == mounter().drives.end() ? 0 : uint32_t(it->second.partition_id);
}

int32_t drive_kind(char letter) {
    auto it = mounter().drives.find(letter);
    return it == mounter().drives.end() ? KIND_UNKNOWN_VOLUME : it->second.drive_kind;
}

const drive_record* find_drive(char letter) {
    auto it = mounter().drives.find(letter);
    return it == mounter().drives.end() ? nullptr : &it->second;
}

bool network_available() {
    return mounter().network;
}

unsigned codepage_number() {
    return mounter().codepage;
}

void set_mount_prompt(mount_prompt_fn prompt) {
    mounter().prompt = prompt;
}

mount_prompt_fn get_mount_prompt() {
    return mounter().prompt;
}

void release_all_drives() {
    auto& drives = mounter().drives;
    for (auto it = drives.begin(); it != drives.end();) {
        if (!unmount_drive(it->first)) {
            ++it;
            continue;
        }
        current_mount_system().close_device(it->second.device_fd);
        rmdir(mount_point(it->first).c_str());
        it = drives.erase(it);
    }
    if (mounter().network) release_network();
}

void forget_drives() {
    mounter_state& m = mounter();
    for (auto& [letter, r] : m.drives) {
        current_mount_system().close_device(r.device_fd);
        release_loop(r);
    }
    mount_prompt_fn prompt = m.prompt;
    m = mounter_state{};
    m.prompt = prompt;
    forget_network();
}

namespace {

// Releases everything at exit, after the rest of the program is done with it.
struct release_at_exit {
    ~release_at_exit() { release_all_drives(); }
} release_at_exit_instance;

} // namespace
