#include "files/posix_file.h"

#include <cerrno>
#include <cstdint>
#include <unistd.h>

posix_file::~posix_file() {
    if (fd_ >= 0) ::close(fd_);
}

void posix_file::read(void* buffer, uint32_t length, uint32_t& done) {
    done = 0;
    if (error) return;
    ssize_t n;
    do {
        n = ::read(fd_, buffer, length);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        error = FO_READ;
        return;
    }
    done = uint32_t(n);
}

namespace {

// A full medium is told apart from other write failures: the user can make room.
int32_t write_failure(int error_number) {
    return error_number == ENOSPC || error_number == EDQUOT ? FO_NO_SPACE : FO_WRITE;
}

} // namespace

void posix_file::write(const void* buffer, uint32_t length, uint32_t& done) {
    done = 0;
    if (error) return;
    // A regular file takes less than asked only when something stops it (a full medium): writing on
    // brings out the reason, which the short count alone would hide.
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    while (done < length) {
        ssize_t n;
        do {
            n = ::write(fd_, bytes + done, length - done);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            error = write_failure(errno);
            return;
        }
        if (n == 0) return;
        done += uint32_t(n);
    }
}

void posix_file::flush() {
    if (error) return;
    if (::fsync(fd_) != 0) error = write_failure(errno);
}

void posix_file::truncate(uint64_t length) {
    if (error) return;
    if (::ftruncate(fd_, off_t(length)) != 0) error = FO_WRITE;
}

uint64_t posix_file::seek(int64_t offset, int whence) {
    off_t at = ::lseek(fd_, off_t(offset), whence);
    if (at == off_t(-1)) {
        fail(FO_SEEK);
        return 0;
    }
    return uint64_t(at);
}

uint64_t posix_file::seek_set(int64_t offset) {
    return seek(offset, SEEK_SET);
}
uint64_t posix_file::seek_cur(int64_t offset) {
    return seek(offset, SEEK_CUR);
}
uint64_t posix_file::seek_end(int64_t offset) {
    return seek(offset, SEEK_END);
}
