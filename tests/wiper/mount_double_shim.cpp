// A test double for the algorithm-file run, loaded into the wiper with LD_PRELOAD: the kernel of the
// test machines may have no FAT driver, so a FAT drive's mount is made from an ext2 loop device of
// the test's own instead. The mount point, the flags, remounts and unmounts stay the wiper's own.
//
//   WIPER_TEST_MOUNT_DEVICE  the ext2 device every new FAT ("vfat") mount takes
#include <dlfcn.h>
#include <sys/mount.h>

#include <cstdlib>
#include <cstring>

namespace {

using mount_fn = int (*)(const char*, const char*, const char*, unsigned long, const void*);

mount_fn real_mount() {
    static mount_fn real = reinterpret_cast<mount_fn>(dlsym(RTLD_NEXT, "mount"));
    return real;
}

} // namespace

extern "C" int mount(const char* source, const char* target, const char* type, unsigned long flags,
                     const void* data) {
    const char* device = getenv("WIPER_TEST_MOUNT_DEVICE");
    if (device && type && std::strcmp(type, "vfat") == 0) {
        // FAT's options mean nothing to ext2, also on a remount.
        if (flags & MS_REMOUNT) return real_mount()(source, target, type, flags, nullptr);
        return real_mount()(device, target, "ext2", flags, nullptr);
    }
    return real_mount()(source, target, type, flags, data);
}
