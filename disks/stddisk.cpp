#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/medium_read.h"
#include "disks/write_hold.h"
#include "files/byte_order.h"

namespace {

std::atomic<uint32_t> next_disk_id{1};

// The shared sector buffer lives as long as any disk does.
std::unique_ptr<uint8_t[]> shared_buffer;
size_t shared_buffer_size = 0;
size_t live_disks = 0;

bool grow_shared_buffer(size_t size) {
    if (size <= shared_buffer_size) return true;
    std::unique_ptr<uint8_t[]> bigger(new (std::nothrow) uint8_t[size]());
    if (!bigger) return false;
    shared_buffer = std::move(bigger);
    shared_buffer_size = size;
    return true;
}

} // namespace

uint8_t* shared_sector_buffer() {
    if (!shared_buffer) grow_shared_buffer(512);
    return shared_buffer.get();
}

size_t shared_sector_buffer_size() {
    return shared_buffer_size;
}

stddisk::stddisk() : id_(next_disk_id.fetch_add(1)) {
    ++live_disks;
    grow_shared_buffer(sector_size_);
}

stddisk::~stddisk() {
    if (computer_) computer_->removeDisk(this);
    if (--live_disks == 0) {
        shared_buffer.reset();
        shared_buffer_size = 0;
    }
}

bool stddisk::inRange(uint64_t first, uint64_t count) const {
    return count > 0 && first <= last_sector_ && count - 1 <= last_sector_ - first;
}

bool stddisk::io(int op, uint64_t first, void* buffer, uint64_t count, uint64_t& done) {
    return io_noting_skips(op, first, buffer, count, done, nullptr);
}

bool stddisk::io_noting_skips(int op, uint64_t first, void* buffer, uint64_t count, uint64_t& done,
                              std::vector<uint64_t>* skipped) {
    done = 0;
    if (op != DISK_READ && op != DISK_WRITE && op != DISK_FLUSH) return false;
    auto* bytes = static_cast<uint8_t*>(buffer);
    const uint64_t size = sector_size_;

    if (op == DISK_FLUSH) {
        count = 1;
    } else {
        if (count == 0) return true;
        // A wipe goes through here: a request that reaches past the disk, or a write to a disk we
        // could not open for writing, must not touch anything nor flood the user with questions.
        if (!inRange(first, count) || !buffer) return false;
        if (op == DISK_WRITE && (!writable_ || !prepareWrite())) return false;
        if (count > SIZE_MAX / size) return false;
        // Held while the user is asked whether to stop the run; turned down when the answer was a
        // stop before anything was written.
        if (op == DISK_WRITE && !disk_write_may_go_on(write_record_, first, count)) return false;

        if (first == 0 && sectorZeroRemapped()) {
            // Logical sector 0 is served from physical sector 1, every other sector from itself.
            setSectorZeroRemapped(false);
            uint64_t head = 0, rest = 0;
            std::vector<uint64_t> head_skipped;
            bool ok = io_noting_skips(op, 1, bytes, 1, head, skipped ? &head_skipped : nullptr);
            if (!head_skipped.empty()) skipped->push_back(0); // the caller asked for logical sector 0
            if (ok && count > 1) ok = io_noting_skips(op, 1, bytes + size, count - 1, rest, skipped);
            setSectorZeroRemapped(true);
            done = head + rest;
            return ok;
        }
    }

    count_transferred(op, count);
    if (op == DISK_WRITE) written_since_flush_ = true;

    // The record hears of each write the device took and of each flush, as the device answered.
    // After a failed write the device's word is not enough: a write counts once read back.
    auto went_through = [&](uint64_t from, uint64_t sectors) {
        if (op == DISK_WRITE) {
            write_record_.wrote(from, sectors);
            if (readBackEachWrite()) confirmWritten(from, bytes + (from - first) * size, sectors);
        } else if (op == DISK_FLUSH) {
            write_record_.flushed(true);
        }
    };
    uint64_t bulk = 0;
    if (raw_io(op, first, bytes, count, bulk)) {
        went_through(first, count);
        done = count;
        return true;
    }
    if (op == DISK_FLUSH) write_record_.flushed(false);
    if (op == DISK_WRITE) write_record_.writeFailed();
    // Nobody is asked about a read that only looks at the disk, nor about a write of a relocation
    // that undoes itself: they fail as a whole.
    if (op == DISK_READ && quiet_reads::active()) return false;
    if (op == DISK_WRITE && whole_writes::active()) return false;

    // The device did not take the whole request: go through it one sector at a time, so that only
    // the sectors that really fail are offered to the user.
    for (uint64_t i = 0; i < count; ++i) {
        uint8_t* sector = op == DISK_FLUSH ? nullptr : bytes + i * size;
        for (;;) {
            if (op == DISK_READ) std::memset(sector, 0, size);
            uint64_t one = 0;
            if (raw_io(op, first + i, sector, 1, one)) {
                went_through(first + i, 1);
                break;
            }
            int answer = answer_io_error(op, first + i);
            if (answer == IO_RETRY) continue;
            if (answer == IO_ABORT) return false;
            // Skipped: a read leaves zeros, whatever the failed attempt put there.
            if (op == DISK_READ) std::memset(sector, 0, size);
            if (skipped) skipped->push_back(first + i);
            if (op == DISK_WRITE) write_record_.skipped(first + i);
            break;
        }
        done = i + 1;
    }
    return true;
}

bool stddisk::write_whole(uint64_t first, void* buffer, uint64_t count) {
    uint64_t done = 0;
    std::vector<uint64_t> skipped;
    const size_t mark = write_record_.mark();
    if (!io_noting_skips(DISK_WRITE, first, buffer, count, done, &skipped) || done != count ||
        !(skipped.empty() || skips_told_later::active()))
        return false;
    if (!write_record_.distrusted()) return true;
    // The device failed a write in this run (maybe this one, part way): only what was read back
    // holding the bytes is on the disk. Skipped sectors told later are the caller's to tell.
    sector_set wanted, left_out;
    wanted.add(first, count);
    for (uint64_t s : skipped)
        left_out.add(s);
    return wanted.without(left_out).without(write_record_.readBackSince(mark)).empty();
}

bool stddisk::confirmWritten(uint64_t first, const void* bytes, uint64_t count) {
    if (count == 0) return true;
    const size_t size = sector_size_;
    if (count > SIZE_MAX / size) return false;
    std::vector<uint8_t> now;
    try {
        now.resize(size_t(count) * size);
    } catch (...) {
        syncWrites();
        write_record_.readBackDiffers(first, count);
        return false;
    }
    const auto* wanted = static_cast<const uint8_t*>(bytes);
    return confirmWrittenInto(first, count, now.data(), [&](uint64_t i) { return wanted + i * size; });
}

bool stddisk::confirmWrittenInto(uint64_t first, uint64_t count, uint8_t* into,
                                 const std::function<const uint8_t*(uint64_t)>& wanted) {
    if (count == 0) return true;
    const size_t size = sector_size_;
    syncWrites();
    const std::vector<bool> unread = read_medium_narrowing(*this, first, count, into);
    bool all = true;
    uint64_t run = 0; // sectors before i of one verdict, one after another
    bool holds_run = true;
    for (uint64_t i = 0; i < count; ++i) {
        const bool holds = !unread[i] && std::memcmp(into + i * size, wanted(i), size) == 0;
        all = all && holds;
        if (run > 0 && holds != holds_run) {
            if (holds_run)
                write_record_.readBack(first + i - run, run);
            else
                write_record_.readBackDiffers(first + i - run, run);
            run = 0;
        }
        holds_run = holds;
        ++run;
    }
    if (holds_run)
        write_record_.readBack(first + count - run, run);
    else
        write_record_.readBackDiffers(first + count - run, run);
    return all;
}

bool stddisk::may_transfer(int op, uint64_t first, const void* buffer, uint64_t count) {
    if (op != DISK_READ && op != DISK_WRITE) return false;
    if (count == 0 || !inRange(first, count) || !buffer || count > SIZE_MAX / sector_size_) return false;
    if (first == 0 && sectorZeroRemapped()) return false;
    if (op == DISK_WRITE) {
        if (!writable_ || !prepareWrite() || !disk_write_may_go_on(write_record_, first, count)) return false;
        // Set before the attempt: a flush after a write that failed part-way still goes to the device.
        written_since_flush_ = true;
    }
    return true;
}

void stddisk::count_transferred(int op, uint64_t count) {
    if (op == DISK_READ) {
        sectors_read_ += count;
        read_in_measurement_ += count;
    } else if (op == DISK_WRITE) {
        sectors_written_ += count;
        written_in_measurement_ += count;
    }
}

bool stddisk::io_once(int op, uint64_t first, void* buffer, uint64_t count) {
    if (count == 0 && (op == DISK_READ || op == DISK_WRITE)) return true;
    if (!may_transfer(op, first, buffer, count)) return false;
    uint64_t done = 0;
    if (!raw_io(op, first, buffer, count, done)) {
        if (op == DISK_WRITE) write_record_.writeFailed();
        return false;
    }
    count_transferred(op, count);
    if (op == DISK_WRITE) {
        write_record_.wrote(first, count);
        if (readBackEachWrite()) confirmWritten(first, buffer, count);
    }
    return true;
}

int stddisk::answer_io_error(int op, uint64_t sector) {
    if (!ignore_all_.load()) {
        int answer = call_io_error_hook(id_, op, sector);
        if (answer == IO_ABORT || answer == IO_RETRY) return answer;
        if (answer == IO_IGNORE_ALL) ignore_all_.store(true);
    }
    {
        std::lock_guard<std::mutex> lock(skip_runs_mutex_);
        if (!skip_runs_.empty() && skip_runs_.back().op == op &&
            skip_runs_.back().first + skip_runs_.back().count == sector)
            ++skip_runs_.back().count;
        else
            skip_runs_.push_back({op, sector, 1});
    }
    switch (op) {
    case DISK_READ:
        ++skipped_read_;
        break;
    case DISK_WRITE:
        ++skipped_write_;
        break;
    case DISK_VERIFY:
        ++skipped_verify_;
        break;
    default:
        ++skipped_flush_;
        break;
    }
    return IO_IGNORE;
}

void stddisk::begin_io_run() {
    ignore_all_.store(false);
    skipped_read_.store(0);
    skipped_write_.store(0);
    skipped_verify_.store(0);
    skipped_flush_.store(0);
    std::lock_guard<std::mutex> lock(skip_runs_mutex_);
    skip_runs_.clear();
    write_record_.clear();
}

std::vector<stddisk::skip_run> stddisk::skipped_runs_in(uint64_t first, uint64_t count) const {
    std::vector<skip_run> found;
    if (count == 0) return found;
    const uint64_t end = count > UINT64_MAX - first ? UINT64_MAX : first + count;
    std::lock_guard<std::mutex> lock(skip_runs_mutex_);
    for (const skip_run& r : skip_runs_) {
        const uint64_t r_end = r.first + r.count;
        const uint64_t from = std::max(first, r.first), to = std::min(end, r_end);
        if (from < to) found.push_back({r.op, from, to - from});
    }
    return found;
}

io_skip_counts stddisk::skipped_sectors_in(uint64_t first, uint64_t count) const {
    io_skip_counts counts;
    for (const skip_run& r : skipped_runs_in(first, count)) {
        uint64_t& n = r.op == DISK_READ     ? counts.read
                      : r.op == DISK_WRITE  ? counts.write
                      : r.op == DISK_VERIFY ? counts.verify
                                            : counts.flush;
        n += r.count;
    }
    return counts;
}

io_skip_counts stddisk::skipped_sectors() const {
    io_skip_counts counts;
    counts.read = skipped_read_.load();
    counts.write = skipped_write_.load();
    counts.verify = skipped_verify_.load();
    counts.flush = skipped_flush_.load();
    return counts;
}

uint64_t stddisk::chsLastSector() const {
    const disk_geometry& g = geometry_;
    if (g.sectors_per_track == 0) return 0;
    uint64_t heads = uint64_t(g.max_head) + 1;
    uint64_t cylinder = g.cylinders < 1023 ? g.cylinders : 1023;
    // The CHS address (cylinder, max head, last sector of the track) as a sector number.
    uint64_t last = g.sectors_per_track + (g.max_head + heads * cylinder) * g.sectors_per_track - 1;
    return last < last_sector_ ? last : last_sector_;
}

uint32_t stddisk::position() const {
    return computer_ ? computer_->positionOf(this) : 0;
}

bool stddisk::detectOverlay() {
    uint8_t type = overlayType();
    if (type != OVERLAY_UNKNOWN) return type != 0;

    auto look = [this]() -> uint8_t {
        std::vector<uint8_t> sector(512);
        uint64_t done = 0;
        if (!io(DISK_READ, 0, sector.data(), 1, done)) return 0;
        // An overlay's MBR is an MBR and carries the signature: without it the bytes at the type
        // places belong to whatever else starts the disk (a LUKS header's checksum, say).
        if (!has_table_magic(sector.data())) return 0;
        for (size_t offset : {450, 466, 482, 498}) {
            uint8_t t = sector[offset];
            if (t == 0x42 || t == 0x44 || t == 0x54 || t == 0x55) return t;
        }
        return 0;
    };

    uint8_t found = 0;
    if (sector_size_ == 512) {
        found = look();
        // An overlay of this type moved the real MBR to sector 1: read sector 0 from there.
        if (found == 0x55 && !sectorZeroRemapped()) {
            setSectorZeroRemapped(true);
            if (sectorZeroRemapped()) found = look();
        }
    }
    setOverlayType(found);
    return found != 0;
}

bool stddisk::readDiskSignature() {
    std::vector<uint8_t> sector(sector_size_);
    uint64_t done = 0;
    bool ok = io(DISK_READ, 0, sector.data(), 1, done);
    setDiskSignature(ok ? get_le32(sector.data() + 440) : 0);
    call_volume_changed_hook(id_);
    return ok;
}

uint64_t stddisk::monotonic_ms() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void stddisk::startSpeedMeasurementAt(uint64_t now_ms) {
    read_in_measurement_ = 0;
    speed_start_ = now_ms;
    measuring_ = true;
}

bool stddisk::updateSpeedAt(uint64_t now_ms, bool stop) {
    if (!measuring_) return true;
    uint64_t elapsed = now_ms > speed_start_ ? now_ms - speed_start_ : 0;
    if (stop) measuring_ = false;
    if (elapsed <= 549) return false;
    // Writes through this disk make read timings meaningless.
    if (sectors_written_ > 0) return true;
    if (read_in_measurement_ <= 99) return false;
    speed_time_ += elapsed;
    speed_sectors_ += read_in_measurement_;
    // What was counted now is in the totals: a measurement that goes on starts a fresh window, so
    // the same time and sectors are never added twice.
    speed_start_ = now_ms;
    read_in_measurement_ = 0;
    unsigned __int128 bytes = (unsigned __int128)speed_sectors_ * sector_size_ * 1000;
    const uint64_t measured = uint64_t(bytes / speed_time_);
    speed_ = measured ? measured : 1;
    return true;
}

bool stddisk::setSectorSize(uint32_t size) {
    if (size < 512 || size > 32768 || (size & (size - 1)) != 0) return false;
    if (!grow_shared_buffer(size)) return false;
    sector_size_ = size;
    return true;
}

void stddisk::recomputeCylinders() {
    uint64_t per_cylinder = (uint64_t(geometry_.max_head) + 1) * geometry_.sectors_per_track;
    geometry_.cylinders = per_cylinder ? last_sector_ / per_cylinder : 0;
}

void stddisk::setName(const std::string& text) {
    name_ = normaliseName(text);
}

void stddisk::setLocation(uint32_t kind, uint32_t host, uint32_t bus, uint32_t target) {
    kind_ = kind;
    host_ = host;
    bus_ = bus;
    target_ = target;
}

std::string stddisk::normaliseName(const std::string& text) {
    std::string out;
    bool gap = false;
    for (unsigned char c : text) {
        if (c <= 32) {
            gap = !out.empty();
            continue;
        }
        if (gap) out += ' ';
        gap = false;
        out += char(c);
    }
    return out;
}

plain_disk::~plain_disk() {
    freeTables();
}

void plain_disk::commitTableState() {
    saved_overlay_type_ = overlay_type_;
    saved_claim_ = claim_;
    saved_volume_beside_table_ = volume_beside_table_;
    saved_table_mode_ = table_mode_;
    saved_marker_first_sector_ = marker_first_sector_;
    saved_marker_flags_ = marker_flags_;
    saved_marker_present_ = marker_present_;
}

void plain_disk::revertTableState() {
    overlay_type_ = saved_overlay_type_;
    claim_ = saved_claim_;
    volume_beside_table_ = saved_volume_beside_table_;
    table_mode_ = saved_table_mode_;
    marker_first_sector_ = saved_marker_first_sector_;
    marker_flags_ = saved_marker_flags_;
    marker_present_ = saved_marker_present_;
    marker_write_pending_ = false;
}

uint64_t plain_disk::chsLastSector() const {
    // Without the boot environment's geometry the disk's own geometry says what CHS reaches.
    return chs_last_sector_ ? *chs_last_sector_ : stddisk::chsLastSector();
}

bool plain_disk::bootMarker(uint64_t& first_sector, std::array<uint8_t, 4>& flags) const {
    first_sector = marker_first_sector_;
    flags = marker_flags_;
    return true;
}

void plain_disk::setBootMarker(uint64_t first_sector, const std::array<uint8_t, 4>& flags) {
    marker_first_sector_ = first_sector;
    marker_flags_ = flags;
}

void plain_disk::setBiosParameters(const uint8_t* block33) {
    if (!block33) {
        bios_parameters_.reset();
        return;
    }
    bios_parameters_.emplace();
    std::memcpy(bios_parameters_->data(), block33, 33);
}

void plain_disk::setBiosExtra(const uint8_t* block16) {
    if (!block16) {
        bios_extra_.reset();
        return;
    }
    bios_extra_.emplace();
    std::memcpy(bios_extra_->data(), block16, 16);
}

local_disk::local_disk() {
    setComputer(localComputer());
}
