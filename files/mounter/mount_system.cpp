#include "files/mounter/mount_system.h"

#include "files/mounter/area_loop.h"
#include "files/trusted_path.h"

#include <fcntl.h>
#include <fstream>
#include <linux/cdrom.h>
#include <linux/fd.h>
#include <scsi/scsi_ioctl.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace {

// The octal escapes the kernel writes for blanks, tabs, newlines and backslashes in paths.
std::string unescape_mount_path(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\') {
            bool octal = true;
            int value = 0;
            for (size_t k = 1; k <= 3; ++k) {
                if (i + k >= field.size() || field[i + k] < '0' || field[i + k] > '7') {
                    octal = false;
                    break;
                }
                value = value * 8 + (field[i + k] - '0');
            }
            if (octal) {
                out.push_back(char(value));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

class linux_mount_system : public mount_system {
public:
    int mount(const std::string& source, const std::string& target, const std::string& type, unsigned long flags,
              const std::string& options) override {
        // The mount point is walked by the rule of files/trusted_path.h and mounted on through its
        // descriptor: a folder or link another user controls on the way cannot move the drive
        // (and what the program then writes to it) elsewhere between the walk and the mount.
        const trusted_folder point(target);
        if (!point) return point.error();
        const std::string walked = "/proc/self/fd/" + std::to_string(point.fd());
        // The device is reached by the walk every disk is and handed to the kernel as the
        // descriptor's own name too, so that neither name can lead elsewhere meanwhile.
        int held = -1;
        std::string device = source;
        if (!source.empty()) {
            const trusted_object place(source);
            held = place ? place.open(O_PATH) : -1;
            if (held < 0) return place ? errno : place.error();
            device = "/proc/self/fd/" + std::to_string(held);
        }
        int r = ::mount(device.empty() ? nullptr : device.c_str(), walked.c_str(),
                        type.empty() ? nullptr : type.c_str(), flags, options.empty() ? nullptr : options.c_str());
        const int error = errno;
        if (held >= 0) ::close(held);
        return r == 0 ? 0 : error;
    }
    int unmount(const std::string& target) override {
        return ::umount2(target.c_str(), UMOUNT_NOFOLLOW) == 0 ? 0 : errno;
    }
    int open_device(const std::string& path) override {
        const trusted_object place(path);
        if (!place) {
            errno = place.error();
            return -1;
        }
        return place.open(O_RDONLY | O_NONBLOCK);
    }
    void close_device(int fd) override {
        if (fd >= 0) ::close(fd);
    }
    bool medium_changed(int fd, int32_t drive_kind) override {
        if (drive_kind == 8) {
            floppy_drive_struct status{};
            if (ioctl(fd, FDGETDRVSTAT, &status) != 0) return false;
            return (status.flags & (1 << FD_DISK_CHANGED_BIT)) != 0;
        }
        return ioctl(fd, CDROM_MEDIA_CHANGED, CDSL_CURRENT) >= 1;
    }
    void prepare_cdrom(int fd) override { ioctl(fd, CDROM_CLEAR_OPTIONS, CDO_AUTO_CLOSE | CDO_LOCK); }
    void allow_removal(int fd) override { ioctl(fd, SCSI_IOCTL_DOORUNLOCK, 0); }
    bool is_mount_point(const std::string& directory) override {
        std::ifstream in("/proc/self/mounts");
        std::stringstream text;
        text << in.rdbuf();
        return mount_table_lists(text.str(), directory);
    }
    int attach_area(const std::string& disk, uint64_t offset, uint64_t size, std::string& device,
                    int& fd) override {
        area_loop loop;
        const int error = attach_area_loop(disk, offset, size, loop);
        device = loop.device;
        fd = loop.fd;
        return error;
    }
};

// Never destroyed: the release at exit still needs it.
mount_system* real_system() {
    static mount_system* real = new linux_mount_system;
    return real;
}
mount_system* current = nullptr;

} // namespace

mount_system& current_mount_system() {
    return current ? *current : *real_system();
}

mount_system* set_mount_system(mount_system* system) {
    mount_system* previous = current ? current : real_system();
    current = system;
    return previous;
}

bool mount_table_lists(const std::string& table_text, const std::string& directory) {
    std::istringstream lines(table_text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string source, target;
        if (!(fields >> source >> target)) continue;
        if (unescape_mount_path(target) == directory) return true;
    }
    return false;
}
