#include "wipe/wipe_medium.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "disks/disk.h"
#include "disks/disk_u.h"

medium_transfers::medium_transfers(stddisk* disk, uint64_t first, uint64_t count, bool on_medium) {
    auto* linux_disk = dynamic_cast<disk_u*>(disk);
    if (!linux_disk || linux_disk->descriptor() < 0) return;
    // Either descriptor of the disk reaches the same cached pages. Pages still dirty cannot be
    // dropped: they go to the device first.
    const int fd = linux_disk->descriptor();
    if (!on_medium) linux_disk->settleBeforeDirectTransfers();
    const uint64_t size = disk->sectorSize();
    ::posix_fadvise(fd, off_t(first * size), off_t(count * size), POSIX_FADV_DONTNEED);
    // An image file's sectors need not match the alignment its file system wants for direct
    // transfers; only block devices, whose sector is their logical block, go direct. The disk keeps
    // the setting itself, since its first write may open another descriptor in the middle of a pass.
    if (linux_disk->isImage()) return;
    if (linux_disk->beginDirectTransfers()) direct_disk_ = linux_disk;
}

medium_transfers::~medium_transfers() {
    if (direct_disk_) direct_disk_->endDirectTransfers();
}

bool flush_to_medium(stddisk* disk, uint64_t sector, bool* synced) {
    if (synced) *synced = false;
    auto* linux_disk = dynamic_cast<disk_u*>(disk);
    if (!linux_disk || linux_disk->descriptor() < 0) {
        // The disk's own flush runs the error protocol itself.
        uint64_t done = 0;
        return disk->io(DISK_FLUSH, 0, nullptr, 1, done);
    }
    // The kernel tells a failed write-back once: a sync that succeeds after one that failed does not
    // say the data is on the medium.
    bool failed = false;
    for (;;) {
        int result;
        do
            result = ::fdatasync(linux_disk->descriptor());
        while (result != 0 && errno == EINTR);
        disk->writeRecord().flushed(result == 0);
        if (result == 0) {
            if (synced) *synced = !failed;
            return true;
        }
        failed = true;
        int answer = disk->answer_io_error(DISK_FLUSH, sector);
        if (answer == IO_RETRY) continue;
        return answer != IO_ABORT;
    }
}

void aligned_free::operator()(uint8_t* p) const {
    std::free(p);
}

aligned_block make_aligned_block(size_t bytes) {
    // A buffer of several megabytes goes on huge pages where the kernel has them: a direct transfer
    // pins every page of its buffer, and pinning 4 KiB pages one by one costs a verify about as much
    // CPU time as comparing what was read.
    constexpr size_t page = 4096, huge_page = 2u << 20;
    const size_t alignment = bytes >= huge_page ? huge_page : page;
    const size_t rounded = std::max((bytes + alignment - 1) / alignment * alignment, alignment);
    auto* p = static_cast<uint8_t*>(std::aligned_alloc(alignment, rounded));
    if (!p) return aligned_block();
    if (alignment == huge_page) ::madvise(p, rounded, MADV_HUGEPAGE);
    std::memset(p, 0, rounded);
    return aligned_block(p);
}
