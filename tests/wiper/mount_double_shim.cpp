// A test double for the scripted wiper runs, loaded into the wiper with LD_PRELOAD: the kernel of the
// test machines may have no FAT driver, so a FAT drive's mount is made otherwise. The mount point,
// the flags, remounts and unmounts stay the wiper's own.
//
//   WIPER_TEST_MOUNT_DEVICE   the ext2 device every new FAT ("vfat") mount takes in its place
//   WIPER_TEST_MOUNT_FUSEFAT  set: every new FAT mount is served by fusefat from the device the wiper
//                             gives, so that what is written lands on that FAT file system
#include <cerrno>
#include <climits>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

using mount_fn = int (*)(const char*, const char*, const char*, unsigned long, const void*);

mount_fn real_mount() {
    static mount_fn real = reinterpret_cast<mount_fn>(dlsym(RTLD_NEXT, "mount"));
    return real;
}

// fusefat serves the device read-write; a read-only mount is then made read-only by the kernel, so
// that the wiper's remount for writing is the kernel's own as it would be for vfat.
int fusefat_mount(const char* source, const char* target, unsigned long flags) {
    char device[PATH_MAX], point[PATH_MAX];
    if (!source || !realpath(source, device) || !realpath(target, point)) return -1;
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        unsetenv("LD_PRELOAD");
        const int null = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd)
            dup2(null, fd);
        // The daemon keeps nothing of the wiper's open: the loop device goes when the wiper lets go.
        close_range(3, ~0u, 0);
        execlp("fusefat", "fusefat", "-o", "rw+,nosuid,nodev,noexec", device, point,
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        errno = ENODEV;
        return -1;
    }
    if (!(flags & MS_RDONLY)) return 0;
    // By the mount's own path: the target the wiper gave names the folder under it.
    if (real_mount()(nullptr, point, nullptr, MS_REMOUNT | (flags & (MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC)),
                     nullptr) == 0)
        return 0;
    const int error = errno;
    umount2(point, 0);
    errno = error;
    return -1;
}

} // namespace

extern "C" int mount(const char* source, const char* target, const char* type, unsigned long flags,
                     const void* data) {
    if (getenv("WIPER_TEST_MOUNT_FUSEFAT") && type && std::strcmp(type, "vfat") == 0 && !(flags & MS_REMOUNT))
        return fusefat_mount(source, target, flags);
    const char* device = getenv("WIPER_TEST_MOUNT_DEVICE");
    if (device && type && std::strcmp(type, "vfat") == 0) {
        // FAT's options mean nothing to ext2, also on a remount.
        if (flags & MS_REMOUNT) return real_mount()(source, target, type, flags, nullptr);
        return real_mount()(device, target, "ext2", flags, nullptr);
    }
    return real_mount()(source, target, type, flags, data);
}
