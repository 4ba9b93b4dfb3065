#include "files/replacing_file.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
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
    shared_ = folder.shared();
    // Nothing is made while what stands at the name may not be replaced.
    bool there = false;
    if (!may_replace(there)) return;
    for (int attempt = 0; attempt < 32; ++attempt) {
        temporary_ = temporary_name(leaf_);
        fd_ = open_trusted_file(folder, temporary_, O_RDWR | O_CREAT | O_EXCL, 0666);
        if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) {
        // A name of its own in a folder that passed: what failed is the system's to say.
        error_ = errno;
        temporary_.clear();
    }
}

bool replacing_file::may_replace(bool& there) {
    struct stat status {};
    there = ::fstatat(folder_, leaf_.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (!there) {
        if (errno == ENOENT) return true;
        fail(errno);
        return false;
    }
    const char* refused = untrusted_file(shared_, status);
    if (!refused) return true;
    fail(S_ISDIR(status.st_mode) ? EISDIR : EPERM);
    if (refused_.empty()) refused_ = refused;
    return false;
}

void replacing_file::put_in_place() {
    // What was judged stays: a file of root's or the user's cannot be moved or removed by others,
    // even where they may make names, and a folder nobody else may write holds no one else's
    // names. A free name is taken only while it is still free: in a shared folder another user may
    // make one there at any moment, which is then judged afresh. Bounded, as she may keep making
    // and removing names.
    for (int attempt = 0; attempt < 8; ++attempt) {
        bool there = false;
        if (!may_replace(there)) return;
        if (there) {
            if (::renameat(folder_, temporary_.c_str(), folder_, leaf_.c_str()) != 0) fail(errno);
            return;
        }
        if (rename_no_replace(folder_, temporary_.c_str(), folder_, leaf_.c_str()) == 0) return;
        if (errno != EEXIST) {
            fail(errno);
            return;
        }
    }
    fail(EBUSY);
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
    if (!error_) put_in_place();
    if (error_) return false;
    temporary_.clear();
    return true;
}
