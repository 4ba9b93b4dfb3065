// Files the program reads whole as input, named by a path (scripts, settings, pictures, algorithm
// files): reading one must end, and soon. A FIFO blocks its open until a writer comes, and every
// read while its writer writes nothing; a device or a folder has no end or no bytes; a file far
// larger than any real one of its kind would be read for minutes into memory before it could be
// found wrong. So only a regular file is read, and only up to a size limit for its kind, checked
// before the first byte; the open itself never waits.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The size limits of the kinds of input, each far above any real file of its kind.
constexpr uint64_t INPUT_LIMIT_SCRIPT = 64ull << 20;   // the test drivers' scripts
constexpr uint64_t INPUT_LIMIT_SETTINGS = 4ull << 20;  // a settings file
constexpr uint64_t INPUT_LIMIT_STREAM = 1ull << 30;   // what the toolkit's file streams load (pictures)

// Why a file of this status is not read as input under the limit ("it is a FIFO, not a regular
// file", "it is larger than 4 MiB, far more than any such file holds"); null when it may be.
const char* input_refusal(const struct stat& status, uint64_t limit);

// The last step of an open made without waiting (O_NONBLOCK, so a FIFO cannot hold it): judge
// (status, error) answers why the file may not be used, with the errno to leave, or null. A
// refused file is closed, errno set, and the refusal answered (the system's words when the status
// cannot be read); a file kept waits on its reads and writes again as any file does.
template <typename Judge> const char* keep_open_file_if(int fd, Judge judge) {
    struct stat status {};
    int error = 0;
    const char* refused = nullptr;
    if (::fstat(fd, &status) != 0) {
        error = errno;
        refused = std::strerror(error);
    } else {
        refused = judge(status, error);
    }
    if (refused) {
        ::close(fd);
        errno = error;
        return refused;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return nullptr;
}

// Opens the file at path for reading without waiting, and keeps it only when input_refusal lets
// it be (reads then wait as on any file). The descriptor, or -1 with errno set and one phrase that
// names the path and the reason in why (when given): "PATH is a FIFO, not a regular file",
// "cannot open PATH: No such file or directory".
int open_regular_input(const std::string& path, uint64_t limit, std::string* why = nullptr);

// The whole of the file at path, opened as above; false with the reason in why (when given).
bool read_regular_input(const std::string& path, uint64_t limit, std::string& text, std::string* why = nullptr);

// Input that steers what the program does (a script of keys and clicks, a test driver's script,
// an algorithm file): whoever wrote it decides what root wipes. So it is taken only as the
// program's own resources are: reached by the rule of files/trusted_path.h (every folder root's or
// the user's and written by nobody else unless sticky, links only root's or the user's), the file
// itself root's or the user's and written by nobody else, and a regular file within the limit; a
// FIFO too when fifo is true (its reader then bounds what it takes). Opened without waiting and
// kept only when it is the file judged; reads then wait as on any file. The descriptor, or -1 with
// errno set and one phrase naming the path and the reason in why: "PATH belongs to another user
// (uid 1001)", "PATH: the folder /pub belongs to another user (uid 1001)", "PATH is a device, not a
// regular file".
int open_trusted_input(const std::string& path, uint64_t limit, bool fifo, std::string* why = nullptr);

// Why open_trusted_input would refuse the file at path, in its words, looked at without opening
// anything (a FIFO's writer is not let through); empty when it would take it.
std::string trusted_input_problem(const std::string& path, uint64_t limit, bool fifo);

// The whole of such a file (no FIFO); false with the reason in why (when given).
bool read_trusted_input(const std::string& path, uint64_t limit, std::string& text, std::string* why = nullptr);
