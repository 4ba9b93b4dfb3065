#include "wipe/wipe_medium.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "disks/disk.h"
#include "disks/disk_u.h"

medium_transfers::medium_transfers(stddisk* disk, uint64_t first, uint64_t count) {
    auto* linux_disk = dynamic_cast<disk_u*>(disk);
    if (!linux_disk || linux_disk->descriptor() < 0) return;
    fd_ = linux_disk->descriptor();
    // Pages still dirty cannot be dropped: they go to the device first.
    ::fdatasync(fd_);
    const uint64_t size = disk->sectorSize();
    ::posix_fadvise(fd_, off_t(first * size), off_t(count * size), POSIX_FADV_DONTNEED);
    // An image file's sectors need not match the alignment its file system wants for direct
    // transfers; only block devices, whose sector is their logical block, go direct.
    if (linux_disk->isImage()) return;
    int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || (flags & O_DIRECT)) return;
    if (::fcntl(fd_, F_SETFL, flags | O_DIRECT) == 0) restore_flags_ = flags;
}

medium_transfers::~medium_transfers() {
    if (restore_flags_ >= 0) ::fcntl(fd_, F_SETFL, restore_flags_);
}

bool flush_to_medium(stddisk* disk, uint64_t sector) {
    auto* linux_disk = dynamic_cast<disk_u*>(disk);
    if (!linux_disk || linux_disk->descriptor() < 0) {
        // The disk's own flush runs the error protocol itself.
        uint64_t done = 0;
        return disk->io(DISK_FLUSH, 0, nullptr, 1, done);
    }
    for (;;) {
        int result;
        do
            result = ::fdatasync(linux_disk->descriptor());
        while (result != 0 && errno == EINTR);
        if (result == 0) return true;
        int answer = disk->answer_io_error(DISK_FLUSH, sector);
        if (answer == IO_RETRY) continue;
        return answer != IO_ABORT;
    }
}

void aligned_free::operator()(uint8_t* p) const {
    std::free(p);
}

aligned_block make_aligned_block(size_t bytes) {
    constexpr size_t alignment = 4096;
    size_t rounded = (bytes + alignment - 1) / alignment * alignment;
    auto* p = static_cast<uint8_t*>(std::aligned_alloc(alignment, rounded ? rounded : alignment));
    if (p) std::memset(p, 0, rounded ? rounded : alignment);
    return aligned_block(p);
}
