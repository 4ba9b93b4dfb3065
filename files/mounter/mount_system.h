// The system calls the drive mounter makes about mounts and removable media, behind one interface:
// the real one (mount(2), umount(2), the kernel's media-change requests and its mount table) is
// what runs; tests put a recording one in its place, because the machines they run on cannot mount
// FAT, NTFS or CD-ROM file systems and must never have their own mounts touched.
#pragma once

#include <cstdint>
#include <string>

// The upper 16 bits every mount passes, and the flags the mounter uses.
constexpr unsigned long MOUNT_MAGIC = 0xC0ED0000ul;
constexpr unsigned long MOUNT_READ_ONLY_FLAG = 1ul;  // MS_RDONLY
constexpr unsigned long MOUNT_REMOUNT_FLAG = 32ul;   // MS_REMOUNT
// MS_NOSUID | MS_NODEV | MS_NOEXEC: the program only reads and writes files on the drives it
// mounts, so nothing there may run, gain rights or reach a device, for any user, while it stays
// mounted. A remount replaces these flags, so every remount passes them again.
constexpr unsigned long MOUNT_NO_PROGRAMS_FLAGS = 2ul | 4ul | 8ul;

class mount_system {
public:
    virtual ~mount_system() = default;
    // Each answers 0 or the errno of the failure.
    virtual int mount(const std::string& source, const std::string& target, const std::string& type,
                      unsigned long flags, const std::string& options) = 0;
    virtual int unmount(const std::string& target) = 0;
    // A descriptor of the device opened read-only and non-blocking (never inherited by children),
    // or -1.
    virtual int open_device(const std::string& path) = 0;
    virtual void close_device(int fd) = 0;
    // Whether the medium of a floppy (drive kind 8) or a removable disk or CD-ROM changed.
    virtual bool medium_changed(int fd, int32_t drive_kind) = 0;
    // A CD-ROM tray that is neither closed by itself nor locked while mounted.
    virtual void prepare_cdrom(int fd) = 0;
    // Lets the user take the medium out of a removable disk.
    virtual void allow_removal(int fd) = 0;
    // Whether the kernel's mount table lists something mounted on the directory.
    virtual bool is_mount_point(const std::string& directory) = 0;
    // A loop device over exactly size bytes at offset of the disk (an image file or a loop device;
    // files/mounter/area_loop.h): 0 with its path and a descriptor to give back to close_device
    // once the mount no longer needs it, or the errno of the failure.
    virtual int attach_area(const std::string& disk, uint64_t offset, uint64_t size, std::string& device,
                            int& fd) = 0;
};

// The one in use: the real one unless a test put another there.
mount_system& current_mount_system();
// Puts system in place (null: the real one again); answers the previous one.
mount_system* set_mount_system(mount_system* system);

// The directories the mount table "/proc/self/mounts" lists as mount points, octal escapes undone.
bool mount_table_lists(const std::string& table_text, const std::string& directory);
