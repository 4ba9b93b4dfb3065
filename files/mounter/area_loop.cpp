#include "files/mounter/area_loop.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/loop.h>
#include <linux/major.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "files/sysroot.h"

namespace {

// A descriptor closed when it goes out of scope.
struct owned_fd {
    int fd = -1;
    explicit owned_fd(int f) : fd(f) {}
    ~owned_fd() {
        if (fd >= 0) ::close(fd);
    }
    owned_fd(const owned_fd&) = delete;
    owned_fd& operator=(const owned_fd&) = delete;
    int release() {
        const int f = fd;
        fd = -1;
        return f;
    }
};

bool size_of(int fd, const struct stat& st, uint64_t& size) {
    if (S_ISREG(st.st_mode)) {
        size = uint64_t(st.st_size);
        return true;
    }
    return ioctl(fd, BLKGETSIZE64, &size) == 0;
}

// Whether the loop device's backing is the disk: the same file, or the same block device.
bool backed_by(const loop_info64& info, const struct stat& disk) {
    if (S_ISBLK(disk.st_mode)) return info.lo_rdevice == disk.st_rdev;
    return info.lo_device == disk.st_dev && info.lo_inode == disk.st_ino;
}

bool overlaps(const loop_info64& info, uint64_t offset, uint64_t size) {
    // A size limit of 0 reaches to the backing's end.
    const uint64_t end = offset + size;
    if (info.lo_offset >= end) return false;
    return info.lo_sizelimit == 0 || info.lo_offset + info.lo_sizelimit > offset;
}

bool ask_loop(const std::string& path, loop_info64& info) {
    const owned_fd loop(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    return loop.fd >= 0 && ioctl(loop.fd, LOOP_GET_STATUS64, &info) == 0;
}

// Whether the loop device holds exactly the area asked for, as its driver and its size say.
bool covers_exactly(int loop, uint64_t offset, uint64_t size) {
    loop_info64 info{};
    uint64_t bytes = 0;
    return ioctl(loop, LOOP_GET_STATUS64, &info) == 0 && info.lo_offset == offset &&
           info.lo_sizelimit == size && ioctl(loop, BLKGETSIZE64, &bytes) == 0 && bytes == size;
}

} // namespace

bool area_loop_disk(const struct stat& disk) {
    return S_ISREG(disk.st_mode) || (S_ISBLK(disk.st_mode) && major(disk.st_rdev) == LOOP_MAJOR);
}

bool area_in_use(const struct stat& disk, uint64_t offset, uint64_t size) {
    DIR* folder = ::opendir("/sys/block");
    if (!folder) return false;
    bool used = false;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.compare(0, 4, "loop") != 0) continue;
        loop_info64 info{};
        if (ask_loop("/dev/" + name, info) && backed_by(info, disk) && overlaps(info, offset, size)) {
            used = true;
            break;
        }
    }
    ::closedir(folder);
    return used;
}

int attach_area_loop(const std::string& disk_path, uint64_t offset, uint64_t size, area_loop& out) {
    out = area_loop{};
    bool read_only = false;
    owned_fd disk(open_tree_node(disk_path, O_RDWR | O_CLOEXEC));
    if (disk.fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM)) {
        read_only = true;
        disk.fd = open_tree_node(disk_path, O_RDONLY | O_CLOEXEC);
    }
    if (disk.fd < 0) return errno;
    struct stat st {};
    if (fstat(disk.fd, &st) != 0) return errno;
    if (!area_loop_disk(st)) return ENODEV;
    uint64_t disk_size = 0;
    if (!size_of(disk.fd, st, disk_size)) return errno;
    if (size == 0 || offset > disk_size || size > disk_size - offset) return EINVAL;
    // Another way to these bytes (a loop device of anyone's, ours included) would let two views
    // write them: the area is taken as in use.
    if (area_in_use(st, offset, size)) return EBUSY;

    const owned_fd control(::open("/dev/loop-control", O_RDWR | O_CLOEXEC));
    // A system without loop devices has no device for the partition.
    if (control.fd < 0) return errno == ENOENT || errno == ENXIO ? ENODEV : errno;
    loop_config config{};
    config.fd = uint32_t(disk.fd);
    config.info.lo_offset = offset;
    config.info.lo_sizelimit = size;
    config.info.lo_flags = LO_FLAGS_AUTOCLEAR | (read_only ? LO_FLAGS_READ_ONLY : 0);
    // A free loop device may be taken by someone else between the question and the attachment:
    // then the next free one is asked for.
    int error = EBUSY;
    for (int attempt = 0; attempt < 16 && error == EBUSY; ++attempt) {
        const int number = ioctl(control.fd, LOOP_CTL_GET_FREE);
        if (number < 0) return errno;
        const std::string path = "/dev/loop" + std::to_string(number);
        owned_fd loop(::open(path.c_str(), (read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC));
        if (loop.fd < 0) return errno;
        if (ioctl(loop.fd, LOOP_CONFIGURE, &config) != 0) {
            error = errno;
            continue;
        }
        // Closing the descriptor releases the loop device again (auto-clear), here as on every
        // later path.
        if (!covers_exactly(loop.fd, offset, size)) return EIO;
        out.device = path;
        out.fd = loop.release();
        out.read_only = read_only;
        return 0;
    }
    return error;
}
