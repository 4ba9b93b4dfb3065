#include "files/regular_input.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A limit in the words a person reads: whole MiB where it is one.
std::string limit_text(uint64_t limit) {
    if (limit >= (1u << 20) && limit % (1u << 20) == 0) return std::to_string(limit >> 20) + " MiB";
    return std::to_string(limit) + " bytes";
}

// A refusal ("it is a FIFO, ...") said of the path itself ("PATH is a FIFO, ...").
std::string said_of(const std::string& path, const char* refusal) {
    return path + (std::strncmp(refusal, "it ", 3) == 0 ? refusal + 2 : std::string(": ") + refusal);
}

} // namespace

const char* input_refusal(const struct stat& status, uint64_t limit) {
    if (S_ISFIFO(status.st_mode)) return "it is a FIFO, not a regular file";
    if (S_ISDIR(status.st_mode)) return "it is a folder, not a regular file";
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return "it is a device, not a regular file";
    if (S_ISSOCK(status.st_mode)) return "it is a socket, not a regular file";
    if (!S_ISREG(status.st_mode)) return "it is not a regular file";
    if (uint64_t(status.st_size) > limit) {
        // Kept per limit: the text outlives the call, and the limits are few.
        static thread_local std::string said;
        said = "it is larger than " + limit_text(limit) + ", far more than any such file holds";
        return said.c_str();
    }
    return nullptr;
}

int open_regular_input(const std::string& path, uint64_t limit, std::string* why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_LARGEFILE);
    if (fd < 0) {
        const int error = errno;
        if (why) *why = "cannot open " + path + ": " + std::strerror(error);
        errno = error;
        return -1;
    }
    const char* refused = keep_open_file_if(fd, [limit](const struct stat& status, int& error) {
        error = S_ISDIR(status.st_mode) ? EISDIR : S_ISREG(status.st_mode) ? EFBIG : EINVAL;
        return input_refusal(status, limit);
    });
    if (!refused) return fd;
    const int error = errno;
    if (why) *why = said_of(path, refused);
    errno = error;
    return -1;
}

bool read_regular_input(const std::string& path, uint64_t limit, std::string& text, std::string* why) {
    const int fd = open_regular_input(path, limit, why);
    if (fd < 0) return false;
    text.clear();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (why) *why = "cannot read " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        // A file that grows while it is read is held to its limit too.
        if (text.size() + size_t(n) > limit) {
            if (why) *why = path + " grew past " + limit_text(limit) + " while it was read";
            ::close(fd);
            return false;
        }
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    return true;
}
