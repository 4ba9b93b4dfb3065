// Shared set-up of the mounter tests: a private "/mnt", a recording mount system, a small machine
// laid out under WIPER_SYSROOT, and scripted network helpers.
#pragma once

#include <cerrno>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "files/mounter/helper_process.h"
#include "files/mounter/mount_system.h"
#include "tests/disks/sysroot_scope.h"
#include "tests/support/test_support.h"

#include <sys/mount.h>

// What every drive mount and remount must pass, from the system's own header: nothing on a drive
// runs, gains rights or reaches a device.
constexpr unsigned long NO_PROGRAMS = MS_NOSUID | MS_NODEV | MS_NOEXEC;

// Gives this process a mount namespace of its own with an empty tmpfs on "/mnt", so nothing the
// tests create, mount or remove reaches the machine's "/mnt". Needs root; reason() says why not.
class private_mnt {
public:
    private_mnt();
    ~private_mnt();
    private_mnt(const private_mnt&) = delete;
    private_mnt& operator=(const private_mnt&) = delete;
    bool ready() const { return reason_.empty(); }
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
    bool mounted_ = false;
};

#define PRIVATE_MNT_OR_SKIP(guard)                                                                   \
    do {                                                                                             \
        if (!(guard).ready()) GTEST_SKIP() << (guard).reason();                                      \
    } while (0)

// A shorter time limit for helper runs, for the scope of a test.
class time_limit {
public:
    explicit time_limit(int ms) : previous_(helper_time_limit()) { set_helper_time_limit(ms); }
    ~time_limit() { set_helper_time_limit(previous_); }
    time_limit(const time_limit&) = delete;
    time_limit& operator=(const time_limit&) = delete;

private:
    int previous_;
};

// A mount system that mounts nothing: it records each call and answers as a kernel would, keeping
// its own table of what is mounted where. Media changes and refusals are set by the test.
class recording_mount_system : public mount_system {
public:
    struct call {
        std::string what;        // mount, unmount, open, cdrom, unlock, attach
        std::string source = {}; // the device, the path opened, or the disk of an area
        std::string target = {}, type = {}, options = {};
        unsigned long flags = 0;
    };

    int mount(const std::string& source, const std::string& target, const std::string& type, unsigned long flags,
              const std::string& options) override;
    int unmount(const std::string& target) override;
    int open_device(const std::string& path) override;
    void close_device(int fd) override {
        if (fd >= 0) closed.push_back(fd);
    }
    bool medium_changed(int fd, int32_t drive_kind) override { return changed.count(fd) != 0; }
    void prepare_cdrom(int fd) override { calls.push_back({"cdrom"}); }
    void allow_removal(int fd) override { calls.push_back({"unlock"}); }
    bool is_mount_point(const std::string& directory) override { return mounted.count(directory) != 0; }
    // Records the area as "OFFSET+SIZE" in options; answers attach_error, and when that is 0 the
    // device AREA_LOOP held by descriptor AREA_LOOP_FD.
    int attach_area(const std::string& disk, uint64_t offset, uint64_t size, std::string& device,
                    int& fd) override;
    static constexpr const char* AREA_LOOP = "/dev/loop-area";
    static constexpr int AREA_LOOP_FD = 300;

    // The calls of one kind, in order.
    std::vector<call> of(const std::string& what) const;

    std::vector<call> calls;
    std::map<std::string, std::string> mounted; // target -> source
    std::set<std::string> refused_types;        // mounts of these types fail with EINVAL
    std::set<std::string> busy;                 // unmounts of these targets fail with EBUSY
    bool refuse_remount = false;
    std::set<int> changed;                      // descriptors whose medium changed
    std::map<std::string, int> descriptors;     // device -> descriptor handed out
    // The kernel's answer to a lazy test: unmount still lists these targets afterwards.
    std::set<std::string> lingering;
    // By default no loop device can be had, as on a machine without them.
    int attach_error = ENODEV;
    std::vector<int> closed; // descriptors given back, in order
};

// Installs a mount system for the scope of a test and forgets every drive before and after.
// The engine callbacks a scan installs are put back as they were, too.
class mount_system_scope {
public:
    explicit mount_system_scope(mount_system* system);
    ~mount_system_scope();

private:
    mount_system* previous_;
    bool (*unmount_hook_)(uint32_t);
    uint32_t (*resolver_)(const char16_t*);
};

// The engine started on a WIPER_SYSROOT tree with a mount system in place; stop (or the
// destructor) releases the drives' records and the engine in reverse order.
class engine_on_machine {
public:
    ~engine_on_machine() { stop(); }
    void start(const std::string& root, mount_system* system);
    void stop();

private:
    std::unique_ptr<sysroot_scope> sysroot_;
    std::unique_ptr<mount_system_scope> scope_;
};

// A disk image laid out by sfdisk with FAT file systems made by mkfs.fat in the given partitions,
// and a WIPER_SYSROOT tree where the kernel lists its partitions as NAMEp1, NAMEp2 ... (with
// sysfs entries saying so) whose device nodes link into copies of the partitions' areas.
struct machine_partition {
    uint64_t start, sectors;
    const char* sfdisk_type; // "c", "6", "7" ...
    const char* mkfs;        // mkfs.fat options, or null for none
};

#define SKIP_UNLESS_MACHINE_TOOLS()                                                                  \
    do {                                                                                             \
        for (const char* tool : {"sfdisk", "mkfs.fat"})                                              \
            if (!have_tool(tool)) GTEST_SKIP() << "needs " << tool << " on the PATH";                \
    } while (0)

// Builds root with one disk "sdx" made of the partitions; false when a tool failed.
bool build_machine(const temp_dir& dir, const std::string& root, const std::vector<machine_partition>& parts,
                   const std::string& extra_partitions = {});

// Writes the scripted helpers under root/bin. They print the files root/answers/<sub-command>
// (with the sub-command's first one or two arguments appended when such a file exists: "hosts-10.0.0.1",
// "resolve-10.0.0.5-PC"),
// exit with the number in <name>.status (0 when absent), and log each run's arguments as one line
// of root/log and what they read on standard input as root/stdin-<n>; "mount" also copies its own
// /proc/self/cmdline to root/cmdline-<n>.
void write_fake_helpers(const std::string& root);
// The logged runs, one line per run.
std::vector<std::string> helper_log(const std::string& root);
