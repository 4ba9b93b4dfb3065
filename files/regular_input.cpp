#include "files/regular_input.h"

#include "files/trusted_path.h"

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

namespace {

// Reads the rest of what fd gives, held to limit, and closes it.
bool read_input_whole(int fd, const std::string& path, uint64_t limit, std::string& text, std::string* why) {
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

} // namespace

bool read_regular_input(const std::string& path, uint64_t limit, std::string& text, std::string* why) {
    const int fd = open_regular_input(path, limit, why);
    return fd >= 0 && read_input_whole(fd, path, limit, text, why);
}

namespace {

// What open_trusted_input asks of the file's status: null when it may be read, else why not (in
// the "it ..." form) with the errno to leave.
const char* trusted_input_refusal(const struct stat& status, uint64_t limit, bool fifo, int& error) {
    error = S_ISDIR(status.st_mode) ? EISDIR : S_ISREG(status.st_mode) ? EFBIG : EINVAL;
    if (!(fifo && S_ISFIFO(status.st_mode)))
        if (const char* refused = input_refusal(status, limit)) return refused;
    error = EPERM;
    if (!owned_by_us(status)) {
        static thread_local std::string said;
        said = "it belongs to another user (uid " + std::to_string(status.st_uid) + ")";
        return said.c_str();
    }
    return status.st_mode & (S_IWGRP | S_IWOTH) ? "it may be written by others" : nullptr;
}

// The place of a trusted input and why it is refused there (empty when it is not), without opening
// anything: a FIFO's writer waiting for its reader must not be let through by a look.
std::string trusted_input_look(const trusted_object& place, const std::string& path, uint64_t limit, bool fifo,
                               int& error) {
    if (!place) {
        error = place.error();
        // What the system said (nothing there, say) reads as any open's failure; a part refused
        // by the rule is named with its reason.
        if (error != EPERM) return "cannot open " + path + ": " + std::strerror(error);
        const std::string& reason = place.why();
        // The place's words name the part; the path given leads them when that part is another.
        return reason.compare(0, path.size() + 1, path + " ") == 0 ? reason : path + ": " + reason;
    }
    const char* refused = trusted_input_refusal(place.status(), limit, fifo, error);
    return refused ? said_of(path, refused) : std::string();
}

} // namespace

std::string trusted_input_problem(const std::string& path, uint64_t limit, bool fifo) {
    int error = 0;
    return trusted_input_look(trusted_object(path), path, limit, fifo, error);
}

int open_trusted_input(const std::string& path, uint64_t limit, bool fifo, std::string* why) {
    auto refuse = [&](int error, const std::string& reason) {
        if (why) *why = reason;
        errno = error;
        return -1;
    };
    const trusted_object place(path);
    int error = 0;
    // Judged before the open, so that a device is never opened (a tape would rewind), and again
    // after it, on what was opened (a file grown in between).
    const std::string refused = trusted_input_look(place, path, limit, fifo, error);
    if (!refused.empty()) return refuse(error, refused);
    const int fd = place.open(O_RDONLY | O_NONBLOCK | O_LARGEFILE);
    if (fd < 0) {
        error = errno;
        return refuse(error, "cannot open " + path + ": " + std::strerror(error));
    }
    if (const char* again = keep_open_file_if(fd, [&](const struct stat& status, int& e) {
            return trusted_input_refusal(status, limit, fifo, e);
        }))
        return refuse(errno, said_of(path, again));
    return fd;
}

bool read_trusted_input(const std::string& path, uint64_t limit, std::string& text, std::string* why) {
    const int fd = open_trusted_input(path, limit, false, why);
    return fd >= 0 && read_input_whole(fd, path, limit, text, why);
}
