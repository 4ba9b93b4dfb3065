#include "files/replacing_file.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

// A name beside the target that nobody can guess ahead: the target's own name hidden, with the
// process and 64 random bits after it.
std::string temporary_name(const std::string& leaf) {
    static std::atomic<unsigned> counter{0};
    unsigned long long random = 0;
    if (getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random)
        random ^= uint64_t(::time(nullptr));
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".new-%d-%u-%016llx", int(::getpid()), counter++, random);
    return "." + leaf + suffix;
}

} // namespace

replacing_file::replacing_file(const std::string& path) {
    std::string folder;
    if (!split_file_path(path, folder, leaf_)) {
        error_ = EISDIR;
        refused_ = path + ": no name of a file";
        return;
    }
    make(trusted_folder(folder));
}

replacing_file::replacing_file(const trusted_folder& folder, const std::string& leaf) : leaf_(leaf) {
    make(folder);
}

void replacing_file::make(const trusted_folder& folder) {
    if (!folder) {
        error_ = folder.error();
        refused_ = folder.why();
        return;
    }
    if (leaf_.empty() || leaf_ == "." || leaf_ == ".." || leaf_.find('/') != std::string::npos) {
        error_ = EISDIR;
        refused_ = leaf_ + ": no name of a file";
        return;
    }
    // The folder stays open until the rename: the file goes where it was checked.
    folder_ = ::fcntl(folder.fd(), F_DUPFD_CLOEXEC, 0);
    if (folder_ < 0) {
        error_ = errno;
        return;
    }
    for (int attempt = 0; attempt < 32; ++attempt) {
        temporary_ = temporary_name(leaf_);
        fd_ = open_trusted_file(folder, temporary_, O_RDWR | O_CREAT | O_EXCL, 0666);
        if (fd_ >= 0 || errno != EEXIST) break;
    }
    // A name of its own in a folder that passed: what failed is the system's to say.
    refused_.clear();
    if (fd_ < 0) {
        error_ = errno;
        temporary_.clear();
    }
}

replacing_file::~replacing_file() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlinkat(folder_, temporary_.c_str(), 0);
    if (folder_ >= 0) ::close(folder_);
}

std::string replacing_file::why() const {
    if (!refused_.empty()) return refused_;
    return error_ ? std::strerror(error_) : std::string();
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
    if (!error_ && ::renameat(folder_, temporary_.c_str(), folder_, leaf_.c_str()) != 0) fail(errno);
    if (error_) return false;
    temporary_.clear();
    return true;
}
