/*
 * Gives the mounter tests a small machine that they can mount and change without touching the real
 * one. private_mnt covers "/mnt" first, build_machine and write_fake_helpers then fill a directory
 * tree with a disk, its device links and scripted network programs, and engine_on_machine starts
 * the engine on that tree. From then on mount requests reach recording_mount_system, which keeps
 * them in a list and answers from its own table. Stopping undoes the start in reverse, so the
 * process is ready for the next test.
 */
#include "tests/files/mounter_fixture.h"

#include <cerrno>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "disks/computer.h"
#include "disks/engine/da.h"
#include "files/mounter/drive_mounter.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/sysroot_scope.h"
#include "tests/support/image_area.h"

// Each step relies on the one before. The first that fails leaves its reason, which makes ready()
// false, and mounted_ stays false so the destructor unmounts nothing.
private_mnt::private_mnt() {
    if (geteuid() != 0) {
        reason_ = "needs root for a private mount namespace";
        return;
    }
    if (unshare(CLONE_NEWNS) != 0) {
        reason_ = "cannot make a private mount namespace (unshare: " + std::string(strerror(errno)) + ")";
        return;
    }
    // Nothing mounted from here on may travel back to the machine's own namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        reason_ = "cannot make the mount namespace private: " + std::string(strerror(errno));
        return;
    }
    struct stat st {};
    if (stat("/mnt", &st) != 0 || !S_ISDIR(st.st_mode)) {
        reason_ = "the machine has no /mnt directory to cover";
        return;
    }
    if (::mount("tmpfs", "/mnt", "tmpfs", MS_NOSUID | MS_NODEV, "size=16m,mode=755") != 0) {
        reason_ = "cannot mount a tmpfs on /mnt in the private namespace: " + std::string(strerror(errno));
        return;
    }
    mounted_ = true;
}

private_mnt::~private_mnt() {
    // A lazy unmount succeeds even if a file below "/mnt" is still open. The process itself stays
    // in the private namespace.
    if (mounted_) umount2("/mnt", MNT_DETACH);
}

int recording_mount_system::mount(const std::string& source, const std::string& target, const std::string& type,
                                  unsigned long flags, const std::string& options) {
    // Recorded before any answer is chosen, so refused attempts are in the list too.
    calls.push_back({"mount", source, target, type, options, flags});
    if (flags & MOUNT_REMOUNT_FLAG) {
        // Results are errno values, with 0 for success. A remount needs an existing mount, and
        // refuse_remount turns down only those that ask for write access.
        if (!mounted.count(target)) return EINVAL;
        return refuse_remount && !(flags & MOUNT_READ_ONLY_FLAG) ? EACCES : 0;
    }
    if (refused_types.count(type)) return EINVAL;
    if (mounted.count(target)) return EBUSY;
    mounted[target] = source;
    return 0;
}

int recording_mount_system::unmount(const std::string& target) {
    calls.push_back({"unmount", {}, target});
    if (busy.count(target)) return EBUSY;
    if (!mounted.count(target)) return EINVAL;
    // A lingering target reports success but stays in the table, so is_mount_point() still says
    // yes.
    if (!lingering.count(target)) mounted.erase(target);
    return 0;
}

int recording_mount_system::open_device(const std::string& path) {
    calls.push_back({"open", path});
    if (access(path.c_str(), R_OK) != 0) return -1;
    auto it = descriptors.find(path);
    if (it != descriptors.end()) return it->second;
    // Made-up numbers, not real descriptors: the first device gets 100, the next 101, and a device
    // opened again keeps its number.
    int fd = 100 + int(descriptors.size());
    descriptors[path] = fd;
    return fd;
}

int recording_mount_system::attach_area(const std::string& disk, uint64_t offset, uint64_t size,
                                        std::string& device, int& fd) {
    calls.push_back({"attach", disk, {}, {}, std::to_string(offset) + "+" + std::to_string(size)});
    // On failure device and fd are left as the caller had them.
    if (attach_error != 0) return attach_error;
    device = AREA_LOOP;
    fd = AREA_LOOP_FD;
    return 0;
}

std::vector<recording_mount_system::call> recording_mount_system::of(const std::string& what) const {
    std::vector<call> out;
    for (const call& c : calls)
        if (c.what == what) out.push_back(c);
    return out;
}

// The resolver can be read only by replacing it, so null is set for a moment and the old one is
// put back in the body.
mount_system_scope::mount_system_scope(mount_system* system)
    : previous_(set_mount_system(system)), unmount_hook_(da_get_unmount_hook()),
      resolver_(set_partition_path_resolver(nullptr)) {
    set_partition_path_resolver(resolver_);
    forget_drives();
}

mount_system_scope::~mount_system_scope() {
    // Done while the test's mount system is still installed, before the former one returns.
    forget_drives();
    set_mount_system(previous_);
    da_set_unmount_hook(unmount_hook_);
    set_partition_path_resolver(resolver_);
}

void engine_on_machine::start(const std::string& root, mount_system* system) {
    // The sysroot comes first so that the engine starts up on the test's tree.
    sysroot_ = std::make_unique<sysroot_scope>(root);
    da_register_file_systems();
    da_init(0);
    scope_ = std::make_unique<mount_system_scope>(system);
}

void engine_on_machine::stop() {
    // Makes a second call harmless: the destructor calls this again after a test has already
    // stopped the engine.
    if (!sysroot_) return;
    scope_.reset();
    da_done();
    sysroot_.reset();
}

namespace {

bool make_link(const std::string& target, const std::string& name) {
    // The name must contain a slash, as its parent directory is made first. An existing link is
    // replaced, even one that points to a directory.
    return run_command("mkdir -p " + shell_quote(name.substr(0, name.rfind('/'))) + " && ln -sfn " +
                       shell_quote(target) + " " + shell_quote(name)) == 0;
}

// A block device the kernel knows, in the sysfs form: whole disks at the top, partitions inside.
bool add_sysfs(const std::string& root, const std::string& disk, const std::string& partition, uint64_t start) {
    std::string devices = root + "/sys/devices/virtual/block/" + disk;
    // The whole disk gets only its class link; its directory comes from the partitions added
    // before it.
    if (partition.empty()) return make_link(devices, root + "/sys/class/block/" + disk);
    std::string dir = devices + "/" + partition;
    if (run_command("mkdir -p " + shell_quote(dir)) != 0) return false;
    write_file(dir + "/partition", "1\n");
    write_file(dir + "/start", std::to_string(start) + "\n");
    return make_link(dir, root + "/sys/class/block/" + partition);
}

} // namespace

bool build_machine(const temp_dir& dir, const std::string& root, const std::vector<machine_partition>& parts,
                   const std::string& extra_partitions) {
    const std::string image = dir / "disk.img";
    std::string layout = "label: dos\n";
    for (const machine_partition& p : parts)
        layout += "start=" + std::to_string(p.start) + ",size=" + std::to_string(p.sectors) + ",type=" +
                  p.sfdisk_type + "\n";
    write_file(dir / "layout", layout);
    if (run_command("truncate -s 64M " + shell_quote(image) + " && sfdisk -q " + shell_quote(image) + " < " +
                    shell_quote(dir / "layout") + " >/dev/null 2>&1") != 0)
        return false;
    // The size is in blocks of 1 KiB: 65536 of them are the 64 MiB of the image.
    std::string listing = "major minor  #blocks  name\n\n   8        0      65536 sdx\n";
    int number = 0;
    for (const machine_partition& p : parts) {
        ++number;
        const std::string area = dir / ("part" + std::to_string(number) + ".img");
        if (p.mkfs) {
            // Sectors are halved because mkfs.fat counts in KiB: 20480 sectors become 10240.
            if (run_command("mkfs.fat -C " + std::string(p.mkfs) + " " + shell_quote(area) + " " +
                            std::to_string(p.sectors / 2) + " >/dev/null 2>&1") != 0)
                return false;
            // The disk image receives its own copy of the area, so a later change to one does not
            // show in the other.
            if (!put_sectors(image, p.start, area)) return false;
        } else {
            // Without a file system the area is an empty file, so the device link still has a
            // target.
            write_file(area, "");
        }
        const std::string name = "sdx" + std::to_string(number);
        listing += "   8        " + std::to_string(number) + "  " + std::to_string(p.sectors / 2) + " " + name + "\n";
        if (!make_link(area, root + "/dev/" + name) || !add_sysfs(root, "sdx", name, p.start)) return false;
    }
    if (!make_sysroot(root, plain_entry(image))) return false;
    if (!make_link(image, root + "/dev/sdx") || !add_sysfs(root, "sdx", {}, 0)) return false;
    run_command("mkdir -p " + shell_quote(root + "/proc"));
    // The extra text is appended as it stands, so it must bring complete lines.
    write_file(root + "/proc/partitions", listing + extra_partitions);
    return true;
}

void write_fake_helpers(const std::string& root) {
    const std::string script = R"(#!/bin/sh
root=')" + root + R"('
n=$(( $(cat "$root/count" 2>/dev/null || echo 0) + 1 ))
echo $n > "$root/count"
me=$(basename "$0")
echo "$me $*" >> "$root/log"
cat > "$root/stdin-$n"
tr '\0' ' ' < /proc/$$/cmdline > "$root/cmdline-$n"
if [ "$me" = pump ]; then name="pump$1"; else name="$1"; fi
if [ -n "$3" ] && [ -e "$root/answers/$1-$2-$3" ]; then name="$1-$2-$3";
elif [ -n "$2" ] && [ -e "$root/answers/$1-$2" ]; then name="$1-$2"; fi
if [ -e "$root/answers/$name.hang" ]; then exec sleep 30; fi
[ -e "$root/answers/$name" ] && cat "$root/answers/$name"
if [ -e "$root/answers/$name.password" ]; then
  eval last=\${$#}
  if [ "$last" = "-" ] && cmp -s "$root/stdin-$n" "$root/answers/$name.password"; then exit 0; fi
  exit 5
fi
exit $(cat "$root/answers/$name.status" 2>/dev/null || echo 0)
)";
    run_command("mkdir -p " + shell_quote(root + "/bin") + " " + shell_quote(root + "/answers"));
    // One script serves both programs and tells them apart by the name it was started under.
    for (const char* name : {"pump", "qsamba"}) {
        write_file(root + "/bin/" + name, script);
        chmod((root + "/bin/" + name).c_str(), 0755);
    }
}

std::vector<std::string> helper_log(const std::string& root) {
    std::vector<std::string> lines;
    // Reads the log afresh on each call; a line is the program's name followed by its arguments.
    std::istringstream in(read_file(root + "/log"));
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}
