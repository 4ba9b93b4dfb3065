// failing-file's two paths, taken by the rule root's writers keep to (files/trusted_path.h): the
// program runs as root, and a link or folder of another user's on the way must neither carry the
// mount over one of root's folders nor send the image's writes into one of root's files.
#include "files/trusted_path.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

void say(char* why, size_t size, const std::string& text) {
    std::snprintf(why, size, "%s", text.c_str());
}

} // namespace

// The folder to mount on, walked: its path with every link resolved (a link of root's or the
// user's only), in a block the caller frees. 0; 2 with the words in why when the path is refused
// or is no folder; 1 (errno set) when the system fails.
extern "C" int failing_file_mount_point(const char* path, char** real, char* why, size_t size) {
    const trusted_folder folder(path);
    if (!folder) {
        const int error = folder.error();
        if (error == ENOTDIR) {
            say(why, size, std::string(path) + " is not a folder to mount on");
            return 2;
        }
        if (error == EPERM) {
            say(why, size, std::string(path) + ": " + folder.why());
            return 2;
        }
        say(why, size, std::string(path) + ": " + std::strerror(error));
        errno = error;
        return 1;
    }
    // The kernel's own name of the folder held: no link left in it, and every folder on it passed.
    char name[PATH_MAX + 1];
    const std::string held = "/proc/self/fd/" + std::to_string(folder.fd());
    const ssize_t length = ::readlink(held.c_str(), name, PATH_MAX);
    if (length <= 0) {
        say(why, size, std::string(path) + ": " + std::strerror(errno));
        return 1;
    }
    name[length] = 0;
    *real = ::strdup(name);
    return *real ? 0 : 1;
}

// The image opened for reading and writing by the one way files are written: never through a link
// or another user's folder, never a FIFO, device or folder, and where others make names never her
// file nor a second name of root's. The descriptor; -1 with 2 in *status and the words in why when
// refused, 1 when the system fails.
extern "C" int failing_file_open_image(const char* path, int* status, char* why, size_t size) {
    std::string reason;
    const int fd = open_trusted_file(path, O_RDWR, 0, &reason);
    if (fd >= 0) return fd;
    const int error = errno;
    const bool not_regular = reason.find(": it is a folder") != std::string::npos ||
                             reason.find(": it is not a regular file") != std::string::npos;
    if (not_regular) {
        say(why, size, std::string(path) + " is not a regular file (the image must be one)");
        *status = 2;
    } else {
        say(why, size, reason);
        *status = error == EPERM ? 2 : 1;
    }
    errno = error;
    return -1;
}
