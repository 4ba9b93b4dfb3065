#include "disks/disk_u.h"

#include "disks/device_users.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/hdreg.h>
#include <memory>
#include <new>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "disks/kernel_version.h"
#include "files/formatting.h"
#include "files/trusted_path.h"

namespace {

// The kernel's generic SCSI command request (SCSI_IOCTL_SEND_COMMAND): two host-order u32 lengths,
// then the command bytes, over which the answer is written.
constexpr unsigned long SCSI_SEND_COMMAND = 1;
constexpr uint32_t INQUIRY_ANSWER = 256;

// Whether we may open the entry for writing, asked without opening it so: the checks of an open for
// writing (our rights with the effective ids, a read-only file system, an immutable file).
bool may_write(const trusted_object& place) {
    return ::faccessat(place.folder().fd(), place.leaf().c_str(), W_OK, AT_EACCESS) == 0;
}

// The same device, or the same image file.
bool same_object(const struct stat& a, const struct stat& b) {
    if ((a.st_mode & S_IFMT) != (b.st_mode & S_IFMT)) return false;
    if (S_ISBLK(a.st_mode)) return a.st_rdev == b.st_rdev;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool has_direct(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_DIRECT);
}

// The catalogue's words for a disk that others use: the uses listed, or only the kernel's refusal.
constexpr int TEXT_IN_USE = 1717;
constexpr int TEXT_HELD_ELSEWHERE = 1718;
// And for a disk that could not be claimed or opened for writing: {0} the system's reason.
constexpr int TEXT_NOT_CLAIMED = 1862;
constexpr int TEXT_NOT_OPENED = 1863;
constexpr int TEXT_ENTRY_CHANGED = 1864;
// A disk whose entry leads nowhere any more (unplugged, its image deleted).
constexpr int TEXT_GONE = 1725;

// The words for an entry that could not be opened again: gone, another object now, or the system's
// reason.
std::string reopen_refusal(int error, int text) {
    if (error == ENOENT || error == ENOTDIR || error == ENXIO || error == ENODEV) return catalogue_utf8(TEXT_GONE);
    return error == ESTALE ? catalogue_utf8(TEXT_ENTRY_CHANGED) : catalogue_utf8(text, std::strerror(error));
}

// Drops the clean cached pages that hold any of the bytes: the system drops only whole pages of a
// range, so the range is widened to the pages it touches (a neighbour's clean page costs a re-read).
void drop_cached_pages(int fd, uint64_t offset, uint64_t length) {
    const long page_size = ::sysconf(_SC_PAGESIZE);
    const uint64_t page = page_size > 0 ? uint64_t(page_size) : 4096;
    const uint64_t from = offset / page * page;
    const uint64_t to = (offset + length + page - 1) / page * page;
    ::posix_fadvise(fd, off_t(from), off_t(to - from), POSIX_FADV_DONTNEED);
}

// What holds a device exclusively when the system lists nothing that uses it: a file system still
// mounted somewhere nobody sees (unmounted lazily, kept alive by a file open on it), or a program.
std::string held_elsewhere_text() {
    return catalogue_utf8(TEXT_HELD_ELSEWHERE);
}

} // namespace

disk_u* disk_u::open(const std::string& path, std::string* why) {
    // The entry is reached as every file root writes is (files/trusted_path.h): through folders
    // and links nobody else controls, so that another user's link cannot lend root's wipe to a
    // file or a disk of her choosing, nor point elsewhere between the look and the wipe.
    const trusted_object place(path);
    if (!place) {
        // The caller names the path already ("cannot open PATH: WHY"): words that start with it say
        // the rest only.
        const std::string& reason = place.why();
        if (why)
            *why = reason.compare(0, path.size() + 2, path + ": ") == 0 ? reason.substr(path.size() + 2)
                                                                        : reason;
        else if (place.error() != ENOENT && place.error() != ENOTDIR)
            std::fprintf(stderr, "wiper: disk entry %s left out: %s\n", path.c_str(), place.why().c_str());
        return nullptr;
    }
    const struct stat& st = place.status();
    std::unique_ptr<disk_u> disk(new disk_u);
    bool ok = false;
    // What is opened is the object looked at (trusted_object::open), so that an image is never sent
    // a device request.
    errno = 0;
    if (S_ISBLK(st.st_mode))
        ok = disk->openBlockDevice(place);
    else if (S_ISREG(st.st_mode))
        ok = disk->openImage(place);
    if (!ok) {
        if (why)
            *why = !S_ISBLK(st.st_mode) && !S_ISREG(st.st_mode)
                       ? "it is neither a block device nor a regular file"
                   : errno != 0 ? std::string(std::strerror(errno))
                                : "it holds no disk that can be used (no size, or no medium)";
        return nullptr;
    }

    disk->recomputeCylinders();
    disk->setDevicePath(path);
    disk->setPresent(true);
    return disk.release();
}

bool disk_u::openImage(const trusted_object& place) {
    image_ = true;
    read_fd_ = place.open(O_RDONLY);
    if (read_fd_ < 0) return false;
    fd_.store(read_fd_);
    setWritable(may_write(place));
    struct stat st;
    if (::fstat(read_fd_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    uint64_t sectors = uint64_t(st.st_size) / 512; // a partial last sector is not part of the disk
    if (sectors == 0) return false;
    setLastSector(sectors - 1);
    return true;
}

bool disk_u::openBlockDevice(const trusted_object& place) {
    // O_NONBLOCK lets a drive without a medium be opened, so that it can be asked what it is.
    read_fd_ = place.open(O_RDONLY | O_NONBLOCK);
    if (read_fd_ < 0) return false;
    fd_.store(read_fd_);
    struct stat st;
    if (::fstat(read_fd_, &st) != 0 || !S_ISBLK(st.st_mode)) return false;

    // The kernel lets a read-only device (write-protected, or attached read-only) be opened for
    // writing and then fails every write; such a disk is read-only from the start.
    setWritable(may_write(place));
    int read_only = 0;
    if (writable() && ioctl(read_fd_, BLKROGET, &read_only) == 0 && read_only) setWritable(false);

    if (!inquire()) return false;

    int flags = fcntl(read_fd_, F_GETFL);
    if (flags < 0 || fcntl(read_fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) return false;

    uint64_t bytes = 0;
    if (ioctl(read_fd_, BLKGETSIZE64, &bytes) != 0 || bytes < 512) return false;
    uint32_t sector_size = 512;
    int logical = 0;
    if (kernelVersion() >= ((2u << 24) | (3u << 16) | 3u) && ioctl(read_fd_, BLKSSZGET, &logical) == 0 &&
        logical > 512 && logical <= 32768) {
        if (!setSectorSize(uint32_t(logical))) return false;
        sector_size = uint32_t(logical);
    }
    uint64_t sectors = bytes / sector_size;
    if (sectors == 0) return false;
    setLastSector(sectors - 1);

    struct hd_geometry geo;
    std::memset(&geo, 0, sizeof geo);
    if (ioctl(read_fd_, HDIO_GETGEO, &geo) == 0 && geo.sectors != 0 && geo.heads != 0) {
        disk_geometry g = geometry();
        g.sectors_per_track = geo.sectors;
        g.max_head = uint8_t(geo.heads - 1);
        setGeometry(g);
    }

    std::array<uint8_t, 512> identity{};
    if (ioctl(read_fd_, HDIO_GET_IDENTITY, identity.data()) == 0) {
        identify_ = identity;
        setName(std::string(reinterpret_cast<const char*>(identity.data() + 54), 40));
    }
    return true;
}

int disk_u::reopen(int flags) const {
    const trusted_object place(devicePath());
    if (!place) {
        errno = place.error();
        return -1;
    }
    const int fd = place.open(flags);
    if (fd < 0) return -1;
    struct stat found, opened;
    if (::fstat(read_fd_, &found) != 0 || ::fstat(fd, &opened) != 0 || !same_object(found, opened)) {
        ::close(fd);
        errno = ESTALE;
        return -1;
    }
    return fd;
}

bool disk_u::inquire() {
    uint8_t request[8 + INQUIRY_ANSWER] = {};
    uint32_t in_length = 0, out_length = INQUIRY_ANSWER;
    std::memcpy(request, &in_length, 4);
    std::memcpy(request + 4, &out_length, 4);
    const uint8_t inquiry[6] = {0x12, 0x00, 0x00, 0x00, 0xFF, 0x00};
    std::memcpy(request + 8, inquiry, sizeof inquiry);
    if (ioctl(read_fd_, SCSI_SEND_COMMAND, request) != 0) return true; // not a SCSI device: no name from here

    uint8_t* answer = request + 8;
    if (answer[1] & 0x80) return false; // removable medium
    size_t length = size_t(answer[4]) + 5;
    for (size_t i = length; i < 32; ++i)
        answer[i] = 0;
    std::string vendor(reinterpret_cast<const char*>(answer + 8), 8);
    std::string product(reinterpret_cast<const char*>(answer + 16), 16);
    setName(vendor + " " + product);
    return true;
}

disk_u::~disk_u() {
    if (direct_read_fd_ >= 0) ::close(direct_read_fd_);
    if (direct_write_fd_ >= 0) ::close(direct_write_fd_);
    if (claim_fd_ >= 0) ::close(claim_fd_);
    if (write_fd_ >= 0) ::close(write_fd_);
    if (read_fd_ >= 0) ::close(read_fd_);
}

bool disk_u::prepareWrite() {
    // Every write passes here, on whichever thread makes it: the lock makes the first of several
    // concurrent writers the one that opens the disk, and the others wait for its answer.
    std::lock_guard<std::mutex> lock(write_lock_);
    if (!users_checked_) {
        // Not every use holds the device exclusively (a loop device over it with an offset does
        // not): what the system lists as using the disk is looked up before the first write of each
        // stretch of writes, and the disk is not written while anything does.
        // Lists that cannot be read tell nothing: a disk nobody can say is free is not written.
        if (std::string unknown = deviceUsesUnknownText(); !unknown.empty()) {
            refusal_ = std::move(unknown);
            return false;
        }
        struct stat found;
        const std::string users = ::fstat(read_fd_, &found) == 0 ? deviceUsersText(found) : std::string();
        if (!users.empty()) {
            refusal_ = catalogue_utf8(TEXT_IN_USE, users);
            return false;
        }
        users_checked_ = true;
    }
    if (!image_ && claim_fd_ < 0) {
        // O_EXCL on a block device claims it: the open fails with EBUSY while a file system is
        // mounted from the device or one of its partitions, or another program holds it so.
        claim_fd_ = reopen(O_RDONLY | O_NONBLOCK | O_EXCL);
        if (claim_fd_ < 0) {
            refusal_ = errno == EBUSY ? held_elsewhere_text() : reopen_refusal(errno, TEXT_NOT_CLAIMED);
            return false;
        }
    }
    if (!openForWritingLocked()) return false;
    refusal_.clear();
    return true;
}

bool disk_u::openForWritingLocked() {
    if (write_fd_ >= 0) return true;
    // Not O_SYNC: a wipe streams with direct transfers and flushes once per pass, which O_SYNC would
    // turn into a cache flush per block. Buffered writes are made synchronous in raw_io instead.
    // The entry may name something else by now: only what was looked at when the disk was found
    // may be written.
    const int fd = reopen(O_RDWR);
    if (fd < 0) {
        refusal_ = reopen_refusal(errno, TEXT_NOT_OPENED);
        return false;
    }
    if (direct_) {
        int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_DIRECT);
    }
    write_fd_ = fd;
    fd_.store(fd);
    write_open_.store(true);
    return true;
}

void disk_u::begin_io_run() {
    stddisk::begin_io_run();
    std::lock_guard<std::mutex> lock(write_lock_);
    refusal_.clear();
    users_checked_ = false;
    sync_failed_.store(false);
}

std::string disk_u::usersText() const {
    struct stat found;
    return ::fstat(read_fd_, &found) == 0 ? deviceUsersText(found) : std::string();
}

std::string disk_u::inUseText() const {
    if (std::string unknown = deviceUsesUnknownText(); !unknown.empty()) return unknown;
    const std::string users = usersText();
    if (!users.empty()) return users;
    return heldElsewhere() ? held_elsewhere_text() : std::string();
}

bool disk_u::stillThere() const {
    // Looked at as a write would open it, without opening it: the entry walked as at discovery and
    // compared with what was found then.
    const trusted_object place(devicePath());
    struct stat found;
    return place && ::fstat(read_fd_, &found) == 0 && same_object(found, place.status());
}

bool diskStillThere(const stddisk& disk) {
    const auto* own = dynamic_cast<const disk_u*>(&disk);
    return !own || own->stillThere();
}

std::string disk_u::writeRefusal() const {
    std::lock_guard<std::mutex> lock(write_lock_);
    return refusal_;
}

bool disk_u::beginDirectTransfers() {
    std::lock_guard<std::mutex> lock(write_lock_);
    const int fd = fd_.load();
    int flags = ::fcntl(fd, F_GETFL);
    if (direct_ || flags < 0 || (flags & O_DIRECT) || ::fcntl(fd, F_SETFL, flags | O_DIRECT) != 0)
        return false;
    direct_ = true;
    return true;
}

void disk_u::endDirectTransfers() {
    std::lock_guard<std::mutex> lock(write_lock_);
    direct_ = false;
    for (int fd : {read_fd_, write_fd_}) {
        int flags = fd >= 0 ? ::fcntl(fd, F_GETFL) : -1;
        if (flags >= 0 && (flags & O_DIRECT)) ::fcntl(fd, F_SETFL, flags & ~O_DIRECT);
    }
}

bool disk_u::heldElsewhere() const {
    std::lock_guard<std::mutex> lock(write_lock_);
    if (image_ || claim_fd_ >= 0) return false;
    int fd = reopen(O_RDONLY | O_NONBLOCK | O_EXCL);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EBUSY;
}

bool disk_u::raw_io(int op, uint64_t first, void* buffer, uint64_t count, uint64_t& done) {
    if (op == DISK_FLUSH) {
        std::lock_guard<std::mutex> lock(write_lock_);
        const int fd = fd_.load();
        if (writtenSinceFlush()) {
            // What was written is on the medium only once this sync says so: the writes of an image
            // file and of the steps after a wipe went through the page cache, and a failure here is
            // the only word of a write that never reached the medium.
            if (!syncData(fd)) sync_failed_.store(true);
            // Written tables become the kernel's only when it reads them again; an image file has
            // no kernel view, only data to put on the medium. The request goes through the claim,
            // since the kernel refuses a re-read to anyone but the holder of an exclusive claim.
            if (!image_) reread_result_ = ioctl(claim_fd_ >= 0 ? claim_fd_ : fd, BLKRRPART) == 0 ? 0 : errno;
            clearWrittenSinceFlush();
        }
        // The kernel tells of a failed write-back once and then forgets it: a sync asked again
        // answers success for data that never reached the medium. Every flush of the run fails
        // from then on, so that asking again (or the retry before the question) cannot hide it.
        const bool synced = !sync_failed_.load();
        users_checked_ = false;
        if (claim_fd_ >= 0) {
            ::close(claim_fd_);
            claim_fd_ = -1;
        }
        return synced;
    }
    // Read once: the disk may be opened for writing by another thread meanwhile, and the descriptor
    // read here stays open in any case.
    const int fd = fd_.load();
    if ((op != DISK_READ && op != DISK_WRITE) || fd < 0) return false;

    const uint64_t size = sectorSize();
    if (first > uint64_t(INT64_MAX) / size || count > SIZE_MAX / size) return false;
    const uint64_t total = count * size;
    const uint64_t offset = first * size;
    if (total > uint64_t(INT64_MAX) - offset) return false;

    auto* bytes = static_cast<uint8_t*>(buffer);
    uint64_t moved = 0;
    const bool direct = has_direct(fd);
    while (moved < total) {
        ssize_t n = op == DISK_READ ? ::pread(fd, bytes + moved, total - moved, off_t(offset + moved))
                                    : ::pwrite(fd, bytes + moved, total - moved, off_t(offset + moved));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        moved += uint64_t(n);
    }
    bool write_back_failed = false;
    if (moved == total && op == DISK_WRITE && !image_ && !direct && !unsynced_writes::active()) {
        // A buffered write counts only once it is on the device, so that a failing sector is found
        // by the request that wrote it and the retry protocol can ask about it. A caller that
        // orders its own writes waits for them itself (syncWrites): one wait per write would make
        // a relocation of many small runs as slow as the device's cache flush.
        if (!syncData(fd)) {
            // The kernel tells of a failed write-back once, and the range is written again below:
            // what decides is whether that retry is on the medium. (The failed page may hold sectors
            // that were never asked to change, a bad one among them: that is no failure of the run's
            // flushes, and a bad sector near the table costs only itself.)
            write_back_failed = true;
            moved = 0;
            // The device failed a write-back: its later answers are not taken on their own word.
            writeRecord().writeFailed();
        }
    }
    // Through the page cache a bad sector fails its whole page: a request for the MBR fails for a
    // bad sector 3, and the sector-by-sector retry would name sector 0. The device is asked again
    // for exactly what was requested, so that a bad sector costs only itself. Right after a failed
    // write-back a device may answer a direct write of the same range as done without doing it:
    // such a retry counts only once the medium is read back holding the bytes.
    if (moved != total && !image_ && !direct && transferDirect(op, offset, buffer, total) &&
        (!write_back_failed || mediumHolds(offset, buffer, total)))
        moved = total;
    done = moved / size;
    return moved == total;
}

bool disk_u::syncWrites() {
    if (!write_open_.load()) return true;
    // A wait for the writes that fails is a failed flush of them, whoever asked for it (a format
    // settling its writes, say): the record must know them unconfirmed.
    const bool ok = syncData(fd_.load());
    if (!ok) writeRecord().flushed(false);
    return ok;
}

bool disk_u::syncData(int fd) {
    int result;
    do
        result = ::fdatasync(fd);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

void disk_u::settleBeforeDirectTransfers() {
    // The kernel tells a failed write-back once: not told at the next flush, it would be lost.
    if (!syncData(fd_.load())) sync_failed_.store(true);
}

bool disk_u::mediumHolds(uint64_t offset, const void* bytes, uint64_t length) {
    std::unique_ptr<uint8_t[]> read(new (std::nothrow) uint8_t[length]);
    return read && transferDirect(DISK_READ, offset, read.get(), length) &&
           std::memcmp(read.get(), bytes, length) == 0;
}

bool disk_u::readMedium(uint64_t first, void* buffer, uint64_t count) {
    if (image_) {
        // A page whose write-back failed can stay cached with the bytes that never reached the file:
        // the range's clean pages are dropped, so the read asks the file. (What is written and not
        // yet synced still answers from the cache: a caller syncs first.)
        const uint64_t size = sectorSize();
        if (first <= uint64_t(INT64_MAX) / size && count <= uint64_t(INT64_MAX) / size - first)
            drop_cached_pages(fd_.load(), first * size, count * size);
        return stddisk::readMedium(first, buffer, count);
    }
    if (!may_transfer(DISK_READ, first, buffer, count)) return false;
    const uint64_t size = sectorSize();
    if (first > uint64_t(INT64_MAX) / size || count > uint64_t(INT64_MAX) / size - first) return false;
    // The device's cached pages of the range may hold bytes that never reached the medium (a write
    // answered done and dropped): once clean they are dropped, so that a later read through the
    // cache (the tables read again after a run) sees the medium as this read does.
    drop_cached_pages(fd_.load(), first * size, count * size);
    return transferDirect(DISK_READ, first * size, buffer, count * size);
}

int disk_u::directDescriptor(bool for_writing) {
    std::lock_guard<std::mutex> lock(direct_lock_);
    int& fd = for_writing ? direct_write_fd_ : direct_read_fd_;
    if (fd >= 0) return fd;
    // Written only once the disk was opened for writing (its claim and checks passed).
    if (for_writing && !write_open_.load()) return -1;
    const int opened = reopen((for_writing ? O_RDWR : O_RDONLY) | O_DIRECT);
    if (opened < 0) return -1;
    fd = opened;
    return fd;
}

bool disk_u::transferDirect(int op, uint64_t offset, void* buffer, uint64_t bytes) {
    const int fd = directDescriptor(op == DISK_WRITE);
    if (fd < 0 || bytes == 0) return false;
    // Direct transfers want a buffer aligned to the device's logical block, at least a page.
    // A buffer that is aligned already is used as it is: a large read-back then costs no second
    // buffer and no copy.
    const size_t alignment = std::max<size_t>(4096, sectorSize());
    const bool aligned = reinterpret_cast<uintptr_t>(buffer) % alignment == 0;
    void* raw = nullptr;
    if (!aligned && ::posix_memalign(&raw, alignment, bytes) != 0) return false;
    std::unique_ptr<uint8_t, decltype(&std::free)> owned(static_cast<uint8_t*>(raw), &std::free);
    uint8_t* bounce = aligned ? static_cast<uint8_t*>(buffer) : owned.get();
    if (op == DISK_WRITE && !aligned) std::memcpy(bounce, buffer, bytes);
    uint64_t moved = 0;
    while (moved < bytes) {
        ssize_t n = op == DISK_READ ? ::pread(fd, bounce + moved, bytes - moved, off_t(offset + moved))
                                    : ::pwrite(fd, bounce + moved, bytes - moved, off_t(offset + moved));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        moved += uint64_t(n);
    }
    if (op == DISK_READ && !aligned) std::memcpy(buffer, bounce, bytes);
    return true;
}

bool disk_u::direct_transfers() const {
    return has_direct(fd_.load());
}
