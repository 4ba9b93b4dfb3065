/*
 * Holds the disk sectors the editor has open and runs the bulk work on them: filling a range,
 * saving it to a file and loading it from one. Reads go through readRange(), which prefers a
 * cached sector's bytes to the disk's. A change within one sector is pasted into the cached
 * sector, while a longer one is written to the disk sector by sector and the cached copies are
 * reset. Errors and progress go to feedback_, which must be set before these calls. One cache is
 * shared, and lives from the first acquire to the last release.
 */
#include "editor/sector_cache.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "disks/disk.h"
#include "editor/de_specimen.h"
#include "files/codepage.h"
#include "files/file_object.h"
#include "files/posix_dir.h"
#include "files/regular_input.h"
#include "files/posix_file.h"
#include "files/no_throw.h"
#include "files/replacing_file.h"
#include "files/trusted_path.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Catalogue texts of the range operations.
constexpr int TEXT_FILL = 1392;
constexpr int TEXT_CANNOT_CREATE = 1440;
constexpr int TEXT_WRITE_ERROR = 1547;
constexpr int TEXT_READ_ERROR = 1200;
constexpr int TEXT_READING_FILE = 1198;
constexpr int TEXT_WRITING_FILE = 1550;
constexpr int TEXT_REPLACE_FILE = 1760;
constexpr int TEXT_NOT_A_PLAIN_FILE = 1761;
constexpr int TEXT_UNTRUSTED_FOLDER = 1762;

bool same_disk(const de_sector& s, const stddisk* disk) {
    return s.disk() == disk && s.diskId() == (disk ? disk->id() : 0);
}

// The progress dialog of a loop over sectors: shown only for 100 sectors or more, stepped every
// hundredth of them, closed when the loop ends.
class sector_progress {
public:
    sector_progress(de_feedback& feedback, int title, uint64_t sectors) : feedback_(feedback) {
        // Whole division: 99 sectors give 0 and no dialog, 250 give a step every 2 sectors.
        every_ = sectors / 100;
        total_ = sectors;
        if (every_) feedback_.progressStart(title, &cancel_);
    }
    ~sector_progress() {
        if (every_) feedback_.progressStop();
    }
    bool cancelled() const { return cancel_; }
    void sectorDone() {
        ++done_;
        if (!every_ || done_ % every_) return;
        feedback_.progressStep();
        // A range that starts inside a sector can touch one more than its length suggests: 100
        // sectors' worth from offset 10 touches 101. The test keeps the remainder from wrapping
        // below zero.
        feedback_.progressText(total_ > done_ ? total_ - done_ : 0);
    }

private:
    de_feedback& feedback_;
    uint64_t every_ = 0, total_ = 0, done_ = 0;
    bool cancel_ = false;
};

} // namespace

sector_cache::sector_cache() = default;
sector_cache::~sector_cache() = default;

de_sector* sector_cache::find(const de_cursor& cursor) {
    return find(cursor.disk, cursor.sector);
}

de_sector* sector_cache::find(const stddisk* disk, uint64_t sector) {
    for (de_list::node* n = list_.first(); n; n = n->next) {
        auto* s = static_cast<de_sector*>(n->element);
        if (s->sector() == sector && same_disk(*s, disk)) return s;
    }
    return nullptr;
}

// No check is made for an entry already held, so call find() first; find() would answer only one
// of two entries for the same sector.
de_sector* sector_cache::create(const de_cursor& cursor, bool pin) {
    auto* s = new de_sector(cursor.disk, cursor.sector);
    if (pin) s->pins = 1;
    list_.append(s);
    return s;
}

void sector_cache::release(const de_cursor& cursor, bool unpin) {
    // The disk is compared as well as the sector: two disks' sector 0 are two entries.
    de_sector* s = find(cursor);
    if (!s) return;
    // The count before the decrement is compared: 3 becomes 2 and the entry stays, 1 becomes 0 and
    // it goes. Without unpin it goes whatever its pins.
    if (unpin && s->pins-- != 1) return;
    if (list_.remove(s)) delete s;
}

bool sector_cache::anyChanges() {
    for (de_list::node* n = list_.first(); n; n = n->next)
        if (static_cast<de_sector*>(n->element)->hasChanges()) return true;
    return false;
}

// Each pass takes the lowest cached sector in the range, reads the gap before it in one disk call
// and copies the cached bytes. For sectors 10 to 14 with 12 cached: 10 and 11 from the disk, 12
// from the cache, then 13 and 14. The buffer must hold count whole sectors, and a failure can
// leave it partly filled.
bool sector_cache::readRange(stddisk* disk, uint64_t first, uint8_t* buffer, uint64_t count) {
    if (!disk) return false;
    const uint32_t size = disk->sectorSize();
    while (count) {
        de_sector* picked = nullptr;
        for (de_list::node* n = list_.first(); n; n = n->next) {
            auto* s = static_cast<de_sector*>(n->element);
            // The difference is compared, after the test against first, so first + count is never
            // formed and cannot overflow.
            if (!same_disk(*s, disk) || s->sector() < first || s->sector() - first >= count) continue;
            if (!picked || s->sector() < picked->sector()) picked = s;
        }
        const uint64_t before = picked ? picked->sector() - first : count;
        if (before) {
            uint64_t done = 0;
            if (!disk->io(DISK_READ, first, buffer, before, done)) {
                feedback_->sectorError(first + done);
                return false;
            }
            buffer += before * size;
            first += before;
            count -= before;
        }
        if (!picked) continue;
        const uint8_t* bytes = picked->data();
        if (!picked->valid()) {
            feedback_->sectorError(picked->sector());
            return false;
        }
        std::memcpy(buffer, bytes, size);
        buffer += size;
        ++first;
        --count;
    }
    return true;
}

void sector_cache::fill(const de_cursor& range, uint8_t value) {
    stddisk* disk = range.disk;
    if (!de_write_gate(disk)) return;
    const uint32_t size = disk->sectorSize();
    const uint64_t length = range.length();
    // Within one sector the change goes to the cached copy, where it can be undone; a sector not
    // in the cache is left alone.
    if (range.sector == range.anchorSector) {
        de_sector* s = find(disk, range.anchorSector);
        if (!s || length > size) return;
        std::vector<uint8_t> bytes(length, value);
        de_cursor first(disk, range.anchorSector, range.anchorOffset, range.anchorInText, range.anchorLowNibble);
        // Forced: a fill with the bytes already there still counts as one change to undo.
        s->paste(bytes.data(), uint32_t(length), first, range.anchorOffset, true);
        return;
    }
    std::vector<uint8_t> buffer(size, value);
    sector_progress progress(*feedback_, TEXT_FILL, length / size);
    uint64_t sector = range.anchorSector, remaining = length;
    uint32_t offset = range.anchorOffset;
    while (remaining && !progress.cancelled()) {
        // With 512-byte sectors, 1000 bytes from offset 500 go as 12, 512 and 476. The two partial
        // sectors are read first so that their bytes outside the range survive; cancelling leaves
        // the sectors already written as they are.
        const uint32_t n = uint32_t(std::min<uint64_t>(size - offset, remaining));
        if (offset || remaining < size) {
            if (!readRange(disk, sector, buffer.data(), 1)) break;
            std::memset(buffer.data() + offset, value, n);
        }
        de_write_sector(disk, sector, buffer.data());
        if (de_sector* cached = find(disk, sector)) cached->reset();
        remaining -= n;
        ++sector;
        // A partial sector left other bytes in the buffer; the next whole sector needs it filled
        // with the value again.
        if (offset || n < size) std::memset(buffer.data(), value, size);
        offset = 0;
        progress.sectorDone();
    }
}

namespace {

// Copies the whole of an open file into the new one; false on a read or write failure.
bool copy_whole(int from, replacing_file& to) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!to.write_all(buffer.data(), size_t(n))) return false;
    }
}

} // namespace

// The bytes go to the replacing file, which takes over the name only at commit(), so an early
// return leaves the old file in place. The checks come before the question, so the user is not
// asked about a file that would then be refused.
bool sector_cache::saveToFile(const std::u16string& fileName, const de_cursor& start, uint64_t fileOffset,
                              uint64_t byteCount) {
    stddisk* disk = start.disk;
    if (!disk) return false;
    auto narrow = to_codepage_owned(fileName.c_str());
    if (!narrow || !posix_cwd()) {
        feedback_->errorText(TEXT_CANNOT_CREATE);
        return false;
    }
    const std::string path = posix_dir::join(posix_cwd()->path(), narrow.get());
    std::string folderPath, leaf;
    if (!split_file_path(path, folderPath, leaf)) {
        feedback_->errorText(TEXT_NOT_A_PLAIN_FILE);
        return false;
    }
    // The folder is reached without a link or folder another user controls: one of them would
    // send the bytes, and the replacement, into a file of anybody's.
    const trusted_folder folder(folderPath);
    if (!folder) {
        feedback_->errorText(folder.error() == EPERM || folder.error() == ELOOP ? TEXT_UNTRUSTED_FOLDER
                                                                                : TEXT_CANNOT_CREATE);
        return false;
    }
    // The old file, never through a link, and never a FIFO or device that would block or take
    // the bytes elsewhere.
    int old = ::openat(folder.fd(), leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_LARGEFILE);
    struct stat old_status {};
    // A missing file is the one failure to accept: old stays -1 and a new file is made without a
    // question.
    if (old < 0 && errno != ENOENT) {
        feedback_->errorText(errno == ELOOP ? TEXT_NOT_A_PLAIN_FILE : TEXT_CANNOT_CREATE);
        return false;
    }
    // The open descriptor is examined, not the name, so the file tested is the one copied later.
    if (old >= 0 && (::fstat(old, &old_status) != 0 || untrusted_file(folder, old_status))) {
        ::close(old);
        feedback_->errorText(TEXT_NOT_A_PLAIN_FILE);
        return false;
    }
    if (old >= 0 && !feedback_->question(TEXT_REPLACE_FILE, fileName)) {
        ::close(old);
        return false;
    }
    replacing_file file(folder, leaf);
    if (!file) {
        if (old >= 0) ::close(old);
        feedback_->errorText(TEXT_CANNOT_CREATE);
        return false;
    }
    if (old >= 0) {
        // The old file's bytes outside the range stay as they were.
        const bool copied = copy_whole(old, file);
        ::close(old);
        if (!copied) {
            feedback_->errorText(file.error() ? TEXT_WRITE_ERROR : TEXT_READ_ERROR);
            return false;
        }
        file.keep_status_of(old_status);
    }
    // Copying an old file left the position at its end. lseek allows an offset past the end, and
    // the gap then reads as zeros.
    if (::lseek(file.descriptor(), off_t(fileOffset), SEEK_SET) < 0) {
        feedback_->errorText(TEXT_WRITE_ERROR);
        return false;
    }
    const uint32_t size = disk->sectorSize();
    std::vector<uint8_t> buffer(size);
    sector_progress progress(*feedback_, TEXT_WRITING_FILE, byteCount / size);
    uint64_t sector = start.sector, remaining = byteCount;
    uint32_t offset = start.offset;
    while (remaining && !progress.cancelled()) {
        if (!readRange(disk, sector, buffer.data(), 1)) return false;
        const uint32_t n = uint32_t(std::min<uint64_t>(size - offset, remaining));
        if (!file.write_all(buffer.data() + offset, n)) {
            feedback_->errorText(TEXT_WRITE_ERROR);
            return false;
        }
        ++sector;
        offset = 0;
        remaining -= n;
        progress.sectorDone();
    }
    if (remaining) return false; // cancelled: the old file stays as it was
    if (!file.commit()) {
        feedback_->errorText(TEXT_WRITE_ERROR);
        return false;
    }
    return true;
}

void sector_cache::readFromFile(const std::u16string& fileName, const de_cursor& start, uint64_t fileOffset,
                                uint64_t byteCount) {
    stddisk* disk = start.disk;
    if (!de_write_gate(disk) || !posix_cwd()) return;
    // Only a regular file, opened without waiting: a FIFO would hold the program.
    auto narrow = to_codepage_owned(fileName.c_str());
    const int fd = narrow ? open_regular_input(posix_dir::join(posix_cwd()->path(), narrow.get()), UINT64_MAX) : -1;
    std::unique_ptr<posix_file> file(fd >= 0 ? new_or_null<posix_file>(fd) : nullptr);
    // Without the wrapper object nothing else would close the descriptor.
    if (fd >= 0 && !file) ::close(fd);
    // The dialog looked first: a name that no longer opens does nothing.
    if (!file) return;
    auto* seekable = static_cast<raccess_file*>(file.get());
    seekable->seek_set(int64_t(fileOffset));
    const uint32_t size = disk->sectorSize();
    auto readExactly = [&](uint8_t* into, uint32_t n) {
        uint32_t done = 0;
        file->read(into, n, done);
        // A file that ends early counts as a read error too, so the code below does not go on with
        // a half-filled buffer.
        if (file->error == FO_OK && done < n) file->error = 2;
        if (file->error == FO_OK) return true;
        feedback_->errorText(TEXT_READ_ERROR);
        return false;
    };
    // Loading into a single sector is an undoable edit of the cached copy, and the bytes are read
    // in full before anything is changed.
    if (start.lastSectorOf(byteCount) == start.sector) {
        std::vector<uint8_t> bytes(byteCount);
        if (!readExactly(bytes.data(), uint32_t(byteCount))) return;
        if (de_sector* s = find(start)) s->paste(bytes.data(), uint32_t(byteCount), start, start.offset, true);
        return;
    }
    std::vector<uint8_t> buffer(size);
    sector_progress progress(*feedback_, TEXT_READING_FILE, byteCount / size);
    uint64_t sector = start.sector, remaining = byteCount;
    uint32_t offset = start.offset;
    while (remaining && !progress.cancelled()) {
        const uint32_t n = uint32_t(std::min<uint64_t>(size - offset, remaining));
        // Only a partial sector needs its present bytes; a whole one is overwritten completely.
        // The file is read before the write, so a failure leaves this sector alone but not the
        // ones already written.
        if ((offset || remaining < size) && !readRange(disk, sector, buffer.data(), 1)) break;
        if (!readExactly(buffer.data() + offset, n)) break;
        de_write_sector(disk, sector, buffer.data());
        if (de_sector* cached = find(disk, sector)) cached->reset();
        ++sector;
        offset = 0;
        remaining -= n;
        progress.sectorDone();
    }
}

namespace {
sector_cache* shared_cache = nullptr;
int cache_holders = 0;
} // namespace

// Null before the first acquire and after the last release.
sector_cache* de_cache() {
    return shared_cache;
}

sector_cache* de_cache_acquire() {
    if (cache_holders++ == 0) shared_cache = new sector_cache;
    return shared_cache;
}

void de_cache_release() {
    // A release without a holder is ignored. The pointer is cleared after the last one, so a later
    // acquire starts with an empty cache.
    if (cache_holders == 0 || --cache_holders) return;
    delete shared_cache;
    shared_cache = nullptr;
}
