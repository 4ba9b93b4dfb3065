#include "files/replacing_file.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

// A name beside the target that nobody can guess ahead: the target's own name hidden, with the
// process and 64 random bits after it.
std::string temporary_name(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    unsigned long long random = 0;
    if (getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random)
        random ^= uint64_t(::time(nullptr));
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".new-%d-%u-%016llx", int(::getpid()), counter++, random);
    return folder + "." + leaf + suffix;
}

} // namespace

replacing_file::replacing_file(std::string path) : path_(std::move(path)) {
    for (int attempt = 0; attempt < 32; ++attempt) {
        temporary_ = temporary_name(path_);
        fd_ = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_LARGEFILE,
                     0666);
        if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) {
        error_ = errno;
        temporary_.clear();
    }
}

replacing_file::~replacing_file() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void replacing_file::fail(int error) {
    if (error_ == 0) error_ = error ? error : EIO;
}

bool replacing_file::write_all(const void* bytes, size_t length) {
    if (fd_ < 0 || error_) return false;
    auto* p = static_cast<const char*>(bytes);
    while (length) {
        const ssize_t done = ::write(fd_, p, length);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            fail(done < 0 ? errno : ENOSPC);
            return false;
        }
        p += done;
        length -= size_t(done);
    }
    return true;
}

void replacing_file::keep_status_of(const struct stat& old) {
    if (fd_ < 0) return;
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0) (void)::fchown(fd_, uid_t(-1), old.st_gid);
    // Set-user, set-group and sticky bits are not carried over onto bytes this program wrote.
    (void)::fchmod(fd_, old.st_mode & 0777);
}

bool replacing_file::commit() {
    if (fd_ < 0) return false;
    if (!error_ && ::fsync(fd_) != 0) fail(errno);
    if (::close(fd_) != 0) fail(errno);
    fd_ = -1;
    if (!error_ && ::rename(temporary_.c_str(), path_.c_str()) != 0) fail(errno);
    if (error_) return false;
    temporary_.clear();
    return true;
}
