// Disk objects: the one road by which sectors are read and written.
//
//   simpledisk   sector I/O only
//   stddisk      geometry, identity, statistics, speed figures and the retry protocol of `io`
//   plain_disk   a disk that carries partition tables
//   local_disk   a disk of this machine (its computer is the local computer)
//   disk_u       a Linux block device or an image file (disks/disk_u.h)
//
// Sector numbers and counts are 64-bit everywhere. Nothing here throws; failures are answered with
// false and a count of the sectors handled.
//
// `io` makes one attempt at the whole request; when that fails it goes through the request sector
// by sector and asks the error hook (disks/disk_hooks.h) about each sector that fails again: abort,
// retry, ignore, or ignore all. "Ignore all" holds until the next `begin_io_run`, which the engine
// calls when it starts a run of queued operations; every sector skipped in a run is counted so that
// whoever reports the run can say so.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "disks/disk_account.h"
#include "disks/disk_hooks.h"
#include "disks/foreign_signature.h"
#include "disks/mbr_entry.h"
#include "disks/write_record.h"

class da_computer;
class holder;
class table_holder;

// The bus a device sits on, as the device tree names it.
constexpr uint32_t DISK_KIND_NONE = 0;
constexpr uint32_t DISK_KIND_SCSI = 1;
constexpr uint32_t DISK_KIND_IDE = 3;

// Overlay types found in an MBR: 0 none, 0x42, 0x44, 0x54, 0x55; this value means "not looked yet".
constexpr uint8_t OVERLAY_UNKNOWN = 187;

struct disk_geometry {
    uint8_t sectors_per_track = 63;
    uint8_t max_head = 15; // heads - 1
    uint64_t cylinders = 0;
};

// Sectors skipped in the current run, by the operation that failed.
struct io_skip_counts {
    uint64_t read = 0, write = 0, verify = 0, flush = 0;
    uint64_t total() const { return read + write + verify + flush; }
};

// A doubly linked list of holders: the partition model keeps each disk's areas in these.
struct holder_list {
    holder* head = nullptr;
    holder* tail = nullptr;
};

class simpledisk {
public:
    virtual ~simpledisk() = default;
    // op DISK_READ, DISK_WRITE or DISK_FLUSH; buffer holds count x sector size bytes (unused for a
    // flush, whose count is 1); done receives the number of sectors handled.
    virtual bool io(int op, uint64_t first, void* buffer, uint64_t count, uint64_t& done) = 0;
};

class stddisk : public simpledisk {
public:
    stddisk();
    ~stddisk() override;
    stddisk(const stddisk&) = delete;
    stddisk& operator=(const stddisk&) = delete;

    // The retry protocol. Requests outside the disk, writes to a disk that is not writable or that
    // prepareWrite turns down, and unknown operations are refused at once (false, done 0, nothing
    // asked, nothing touched).
    bool io(int op, uint64_t first, void* buffer, uint64_t count, uint64_t& done) override;
    // As io, and the sectors this call skipped (answered ignore) are appended to `skipped` when it
    // is given: a caller that compares what it read can leave out what was never read.
    bool io_noting_skips(int op, uint64_t first, void* buffer, uint64_t count, uint64_t& done,
                         std::vector<uint64_t>* skipped);
    // A write through io that reached the disk whole: false also when a sector of it was skipped
    // (answered ignore), since the disk does not hold what that sector was to hold, and, after the
    // device failed a write, when reading it back did not find it on the medium. What must be on
    // the disk to be done at all (a partition table) is written so.
    bool write_whole(uint64_t first, void* buffer, uint64_t count);
    // One attempt at a read or write of the whole request that never asks anyone: true when every
    // sector went through. The checks of io apply (false, nothing touched); a request for sector 0
    // of a disk whose sector 0 is remapped is not attempted (false). Sectors are counted only when
    // the attempt went through, so a caller that makes a failed request again through io (which
    // asks about what fails) counts it once. Safe from several threads at once where raw_io is.
    bool io_once(int op, uint64_t first, void* buffer, uint64_t count);
    // The two halves of io_once around the attempt, for a caller that makes the attempt through the
    // device's own queue: whether the request may be made (false: not made, as io_once answers), and
    // the count of a request that went through.
    bool may_transfer(int op, uint64_t first, const void* buffer, uint64_t count);
    void count_transferred(int op, uint64_t count);
    // One attempt, no retries; each device class does its own.
    virtual bool raw_io(int op, uint64_t first, void* buffer, uint64_t count, uint64_t& done) = 0;
    // Called by io before every write: false when the disk must not be written now (another part
    // of the system holds the device, or it could not be opened for writing), and the write is
    // refused without asking anyone.
    virtual bool prepareWrite() { return true; }
    // How many transfers of a pass the disk is given at once (a wipe keeps that many blocks in
    // flight); 1: one after another. Above 1, raw_io and prepareWrite must be safe from several
    // threads at once.
    virtual unsigned concurrentTransfers() const { return 1; }
    // Why prepareWrite last turned a write down, in words for the user; empty when it never did.
    virtual std::string writeRefusal() const { return {}; }
    // Waits until every write made so far is on the medium (the writes an unsynced_writes let
    // through without waiting); false when the device failed one of them. Keeps any claim.
    virtual bool syncWrites() { return true; }
    // One attempt at reading what the medium itself holds, past any cache of the system's (a sector
    // whose write failed may still be cached with the bytes that did not reach the medium); asks
    // nobody. The checks of io_once apply.
    virtual bool readMedium(uint64_t first, void* buffer, uint64_t count) {
        return io_once(DISK_READ, first, buffer, count);
    }
    // After the device failed a write in this run (writeRecord().distrusted()), what it answers as
    // written counts only once read back: waits for the writes made so far, reads the range from the
    // medium and tells the record which sectors hold the bytes (read back) and which do not (differ).
    // True when every sector holds them. io, io_once and write_whole do it for every write they make
    // then; a caller that writes through the device's own queue does it for what went through.
    bool confirmWritten(uint64_t first, const void* bytes, uint64_t count);
    // The same for a writer whose bytes do not lie in one piece: wanted(i) answers the bytes meant
    // for sector first + i, and the range is read into `into` (count sectors; aligned for direct
    // transfers where the writer can, so that a large read needs no copy of its own).
    bool confirmWrittenInto(uint64_t first, uint64_t count, uint8_t* into,
                            const std::function<const uint8_t*(uint64_t)>& wanted);
    // Whether a write that went through must be read back now, before it counts (confirmWritten):
    // the device failed a write in this run, and no writer_reads_back of this disk lives.
    bool readBackEachWrite() const { return write_record_.distrusted() && !writer_reads_back_.load(); }

    // What to do about a failed sector of this disk: IO_ABORT, IO_RETRY or IO_IGNORE. While ignore
    // all is set the answer is IO_IGNORE without asking; the hook's IO_IGNORE_ALL sets it. Every
    // IO_IGNORE counts as a skipped sector of the operation. The wipe engine asks this about verify
    // mismatches too.
    int answer_io_error(int op, uint64_t sector);
    // Starts a new run of queued operations: clears ignore all and the skipped-sector counts.
    virtual void begin_io_run();
    bool ignoring_all_errors() const { return ignore_all_.load(); }
    io_skip_counts skipped_sectors() const;
    // The skipped sectors of the current run that lie in [first, first + count): a run's result
    // speaks of the sectors it was asked to work on, not of those another reader met on the way.
    io_skip_counts skipped_sectors_in(uint64_t first, uint64_t count) const;
    // Where the run's skips lie: runs of neighbouring sectors skipped by the same operation. A
    // sector skipped again (by a later pass) is in a run of its own each time.
    struct skip_run {
        int op;
        uint64_t first, count;
    };
    // The runs of the current run cut to [first, first + count), in the order they were skipped.
    std::vector<skip_run> skipped_runs_in(uint64_t first, uint64_t count) const;
    // What reached the disk in the current run (disks/write_record.h): kept by io, io_once and the
    // flushes; a caller that writes through the device's own queue tells it what went through.
    write_record& writeRecord() { return write_record_; }
    const write_record& writeRecord() const { return write_record_; }

    // Table-state operations; the plain disk carries the state.
    virtual void commitTableState() {}
    virtual void clearHolders() {}
    virtual void freeTables() {}
    virtual void revertTableState() {}
    virtual uint32_t backupWord() const { return 0; }
    virtual const uint8_t* biosParameters() const { return nullptr; } // 33 bytes
    virtual const uint8_t* biosExtra() const { return nullptr; }      // 16 bytes
    virtual bool sectorZeroRemapped() const { return false; }
    virtual const uint8_t* identifyData() const { return nullptr; } // 512 bytes
    // The last sector CHS addressing reaches, at most the last sector.
    virtual uint64_t chsLastSector() const;
    virtual table_holder* rootTable() const { return nullptr; }
    virtual bool bootMarker(uint64_t& first_sector, std::array<uint8_t, 4>& flags) const { return false; }
    virtual table_holder** rootTableRef() { return nullptr; }
    virtual table_holder** savedRootTableRef() { return nullptr; }
    virtual uint32_t diskSignature() const { return 0; }
    // 1-based place in the computer's disk list; 0 without a computer.
    virtual uint32_t position() const;
    virtual uint8_t overlayType() const { return 0; }
    // What claims the whole disk, so that none of it is ours to lay out (DISK_CLAIM_*).
    virtual uint8_t claim() const { return 0; }
    virtual void setClaim(uint8_t) {}
    // A volume libblkid names beside the partition table holds sectors of its own (its signature,
    // beside_table): part of the table state, so that clearing the disk in the model drops it and a
    // revert brings it back.
    virtual bool volumeBesideTable() const { return false; }
    virtual void setVolumeBesideTable(bool) {}
    // What libblkid named on the disk when it was last read (DISK_CLAIM_FOREIGN); a fact of the
    // disk's bytes, not of the model, so a revert leaves it as it is.
    const foreign_signature& foreignSignature() const { return foreign_signature_; }
    void setForeignSignature(foreign_signature signature) { foreign_signature_ = std::move(signature); }
    // What the disk's bytes hold, as the disks were last read: a fact of the disk, not of the model.
    const disk_account& account() const { return account_; }
    void setAccount(disk_account account) { account_ = std::move(account); }
    virtual uint8_t tableMode() const { return 0; }
    virtual bool sizeFromBios() const { return true; }
    virtual bool hasTables() const { return false; }
    // Three layout flags the layout rebuild sets and the engine tests (A, B, C).
    virtual uint8_t engineByteA() const { return 0; }
    virtual uint8_t engineByteB() const { return 0; }
    virtual bool bootMarkerPresent() const { return false; }
    virtual uint8_t engineByteC() const { return 0; }
    virtual void setBackupWord(uint32_t) {}
    virtual void setSectorZeroRemapped(bool) {}
    virtual void setEngineByteA(uint8_t) {}
    virtual void setEngineByteB(uint8_t) {}
    virtual void setBootMarkerPresent(bool) {}
    // The marker changed in the model and the MBR that carries it was not written since.
    virtual bool markerWritePending() const { return false; }
    virtual void setMarkerWritePending(bool) {}
    virtual void setDiskSignature(uint32_t) {}
    virtual void setEngineByteC(uint8_t) {}
    virtual void setOverlayType(uint8_t) {}
    virtual void setTableMode(uint8_t) {}

    // Looks for a disk overlay in the MBR the first time it is asked (512-byte sectors only) and
    // answers whether one is there. An overlay of type 0x55 keeps the real MBR in sector 1: sector 0
    // is then remapped to it and the MBR is looked at again.
    bool detectOverlay();
    // Reads sector 0 and keeps bytes 440-443 as the disk signature; tells the volume-changed hook.
    bool readDiskSignature();

    // Speed figures: the engine measures read speed while it analyses partitions. The clock is a
    // 64-bit monotonic millisecond clock; the _at forms take its reading from the caller.
    void startSpeedMeasurement() { startSpeedMeasurementAt(monotonic_ms()); }
    bool updateSpeed(bool stop) { return updateSpeedAt(monotonic_ms(), stop); }
    void startSpeedMeasurementAt(uint64_t now_ms);
    // False while the measurement is too short to tell (550 ms, 100 sectors read).
    bool updateSpeedAt(uint64_t now_ms, bool stop);
    uint64_t speed() const { return speed_.load(); } // bytes per second; 1 until measured
    static uint64_t monotonic_ms();

    // Size and geometry.
    uint32_t sectorSize() const { return sector_size_; }
    // Grows the shared sector buffer to fit; false (size unchanged) for a size that is not a power of
    // two between 512 and 32768, or when the buffer cannot be had.
    bool setSectorSize(uint32_t size);
    uint64_t lastSector() const { return last_sector_; }
    uint64_t sectorCount() const { return last_sector_ + 1; }
    void setLastSector(uint64_t last) { last_sector_ = last; }
    const disk_geometry& geometry() const { return geometry_; }
    void setGeometry(const disk_geometry& g) { geometry_ = g; }
    // cylinders := last sector / heads / sectors per track.
    void recomputeCylinders();

    // Identity.
    uint32_t id() const { return id_; }
    const std::string& name() const { return name_; } // empty: no name
    void setName(const std::string& text);            // stored normalised
    const std::string& devicePath() const { return device_path_; }
    void setDevicePath(const std::string& path) { device_path_ = path; }
    // A read-only descriptor of the device or image the disk was found as, open for the disk's life,
    // for looking at its bytes past the retry protocol (libblkid, the volumes' own headers) without
    // opening it again; -1 where the disk has none.
    virtual int lookDescriptor() const { return -1; }
    uint32_t kind() const { return kind_; }
    uint32_t bus() const { return bus_; }
    uint32_t host() const { return host_; }
    uint32_t target() const { return target_; }
    void setLocation(uint32_t kind, uint32_t host, uint32_t bus, uint32_t target);
    bool present() const { return present_; }
    void setPresent(bool present) { present_ = present; }
    bool writable() const { return writable_; }
    void setWritable(bool writable) { writable_ = writable; }

    // The boot environment's drive number (0x80 + index in its table), when known.
    bool biosKnown() const { return bios_known_; }
    uint8_t biosNumber() const { return bios_number_; }
    void setBiosNumber(uint8_t number) {
        bios_number_ = number;
        bios_known_ = true;
    }
    void clearBiosNumber() { bios_known_ = false; }
    // Scratch for the drive-table match; otherwise a free word the engine keeps with the disk.
    uint32_t fingerprint = 0;
    bool matched = false;

    // Statistics.
    uint64_t sectorsRead() const { return sectors_read_; }
    uint64_t sectorsWritten() const { return sectors_written_; }
    bool writtenSinceFlush() const { return written_since_flush_; }
    void clearWrittenSinceFlush() { written_since_flush_ = false; }

    // The owning computer and the links of its disk list.
    da_computer* computer() const { return computer_; }
    void setComputer(da_computer* c) { computer_ = c; }
    stddisk* nextInComputer() const { return next_; }
    stddisk* previousInComputer() const { return previous_; }

    // The disk's holders in on-disk order, and the free-space holders as the tables were last read,
    // committed or reverted. The partition model fills and empties them.
    holder_list holders;
    holder_list saved_free_space;

    // Normalises a model text: leading blanks and control characters dropped, every run of
    // characters up to 32 inside turned into one blank, trailing blanks dropped.
    static std::string normaliseName(const std::string& text);

protected:
    // A read or write of count sectors from first stays on the disk.
    bool inRange(uint64_t first, uint64_t count) const;

private:
    friend class da_computer;

    uint32_t sector_size_ = 512;
    uint64_t last_sector_ = 0;
    disk_geometry geometry_;
    stddisk* next_ = nullptr;
    stddisk* previous_ = nullptr;
    bool present_ = false;
    std::string device_path_;
    foreign_signature foreign_signature_;
    disk_account account_;
    // Written by whichever thread does I/O (several at once when a run writes from more than one).
    std::atomic<bool> written_since_flush_{false};
    uint8_t bios_number_ = 0;
    bool bios_known_ = false;
    bool measuring_ = false;
    uint64_t speed_start_ = 0;
    uint64_t speed_time_ = 0;
    uint64_t speed_sectors_ = 0;
    da_computer* computer_ = nullptr;
    std::atomic<uint64_t> sectors_read_{0};
    std::atomic<uint64_t> read_in_measurement_{0};
    std::atomic<uint64_t> sectors_written_{0};
    std::atomic<uint64_t> written_in_measurement_{0};
    std::atomic<bool> ignore_all_{false};
    std::atomic<uint64_t> skipped_read_{0}, skipped_write_{0}, skipped_verify_{0}, skipped_flush_{0};
    mutable std::mutex skip_runs_mutex_;
    std::vector<skip_run> skip_runs_;
    write_record write_record_;
    // Set by a writer_reads_back; read by every thread that writes to the disk.
    std::atomic<bool> writer_reads_back_{false};
    friend class writer_reads_back;
    uint32_t id_;
    uint32_t bus_ = 0, host_ = 0, target_ = 0;
    uint32_t kind_ = DISK_KIND_NONE;
    std::string name_;
    bool writable_ = true;
    // Measured on a thread of its own while others read what it says.
    std::atomic<uint64_t> speed_{1};
};

// Reads that look at a disk rather than carry out what the user asked for (an analysis, a rate
// measurement) never put a question to the user: while one of these lives, a read made by the same
// thread that fails is answered false at once, nothing skipped and nothing counted as skipped, and
// the caller reports what it could not read in its own way.
class quiet_reads {
public:
    quiet_reads() { ++depth_; }
    ~quiet_reads() { --depth_; }
    quiet_reads(const quiet_reads&) = delete;
    quiet_reads& operator=(const quiet_reads&) = delete;
    static bool active() { return depth_ > 0; }

private:
    static inline thread_local int depth_ = 0;
};

// Writes through write_whole made by the same thread while one of these lives may skip a sector
// (answered ignore) and still count as done: the caller's next step writes those sectors again and
// tells any it cannot write (a whole-disk wipe after the table it clears).
class skips_told_later {
public:
    skips_told_later() { ++depth_; }
    ~skips_told_later() { --depth_; }
    skips_told_later(const skips_told_later&) = delete;
    skips_told_later& operator=(const skips_told_later&) = delete;
    static bool active() { return depth_ > 0; }

private:
    static inline thread_local int depth_ = 0;
};

// Writes made by the same thread while one of these lives are each waited for on the device, even
// inside an unsynced_writes: whoever puts back what a failed relocation overwrote must know of every
// request whether it reached the medium.
class synced_writes {
public:
    synced_writes() { ++depth_; }
    ~synced_writes() { --depth_; }
    synced_writes(const synced_writes&) = delete;
    synced_writes& operator=(const synced_writes&) = delete;
    static bool active() { return depth_ > 0; }

private:
    static inline thread_local int depth_ = 0;
};

// Writes made by the same thread while one of these lives are not each waited for on the device:
// a caller that keeps the order of its writes itself (the file-system engine moving a volume in large
// runs) waits for them with stddisk::syncWrites where the order matters, and at its end. A write
// the device fails then shows at that wait rather than at the write.
class unsynced_writes {
public:
    unsynced_writes() { ++depth_; }
    ~unsynced_writes() { --depth_; }
    unsynced_writes(const unsynced_writes&) = delete;
    unsynced_writes& operator=(const unsynced_writes&) = delete;
    static bool active() { return depth_ > 0 && !synced_writes::active(); }

private:
    static inline thread_local int depth_ = 0;
};

// Writes made by the same thread while one of these lives fail as a whole: a request the device does
// not take is answered false at once, nobody is asked about its sectors and none of them is written
// again on its own. A relocation over its own area stops at its first failed write and puts back what
// it overwrote; going on sector by sector would write more of the new data over its source first, and
// a sector skipped at the user's word would leave a file system with a hole in it.
class whole_writes {
public:
    whole_writes() { ++depth_; }
    ~whole_writes() { --depth_; }
    whole_writes(const whole_writes&) = delete;
    whole_writes& operator=(const whole_writes&) = delete;
    static bool active() { return depth_ > 0; }

private:
    static inline thread_local int depth_ = 0;
};

// While one of these lives, writes to the disk that go through after the device failed a write are
// not each waited for and read back as they go (stddisk::readBackEachWrite): the writer reads them
// back itself, in batches large enough for the device to read at its speed, before anything counts
// them as written. It knows the bytes it meant to write and which of its writes the device may have
// dropped, including those it answered around the failed one. One writer of a disk at a time.
class writer_reads_back {
public:
    explicit writer_reads_back(stddisk& disk) : disk_(disk) { disk_.writer_reads_back_.store(true); }
    ~writer_reads_back() { disk_.writer_reads_back_.store(false); }
    writer_reads_back(const writer_reads_back&) = delete;
    writer_reads_back& operator=(const writer_reads_back&) = delete;

private:
    stddisk& disk_;
};

class plain_disk : public stddisk {
public:
    plain_disk() = default;
    ~plain_disk() override;

    void commitTableState() override;
    void revertTableState() override;
    // The partition model's share (disks/table_state.cpp): take the holders off the list, free the trees.
    void clearHolders() override;
    void freeTables() override;
    uint32_t backupWord() const override { return backup_word_; }
    const uint8_t* biosParameters() const override {
        return bios_parameters_ ? bios_parameters_->data() : nullptr;
    }
    const uint8_t* biosExtra() const override { return bios_extra_ ? bios_extra_->data() : nullptr; }
    bool sectorZeroRemapped() const override { return sector_zero_remapped_; }
    uint64_t chsLastSector() const override;
    table_holder* rootTable() const override { return root_table_; }
    bool bootMarker(uint64_t& first_sector, std::array<uint8_t, 4>& flags) const override;
    table_holder** rootTableRef() override { return &root_table_; }
    table_holder** savedRootTableRef() override { return &saved_root_table_; }
    uint32_t diskSignature() const override { return disk_signature_; }
    uint8_t overlayType() const override { return overlay_type_; }
    uint8_t claim() const override { return claim_; }
    void setClaim(uint8_t claim) override { claim_ = claim; }
    bool volumeBesideTable() const override { return volume_beside_table_; }
    void setVolumeBesideTable(bool beside) override { volume_beside_table_ = beside; }
    uint8_t tableMode() const override { return table_mode_; }
    bool sizeFromBios() const override { return size_from_bios_; }
    bool hasTables() const override { return true; }
    uint8_t engineByteA() const override { return engine_byte_a_; }
    uint8_t engineByteB() const override { return engine_byte_b_; }
    bool bootMarkerPresent() const override { return marker_present_; }
    uint8_t engineByteC() const override { return engine_byte_c_; }
    void setBackupWord(uint32_t word) override { backup_word_ = word; }
    void setSectorZeroRemapped(bool on) override { sector_zero_remapped_ = on; }
    void setEngineByteA(uint8_t v) override { engine_byte_a_ = v; }
    void setEngineByteB(uint8_t v) override { engine_byte_b_ = v; }
    void setBootMarkerPresent(bool present) override { marker_present_ = present; }
    bool markerWritePending() const override { return marker_write_pending_; }
    void setMarkerWritePending(bool pending) override { marker_write_pending_ = pending; }
    void setDiskSignature(uint32_t signature) override { disk_signature_ = signature; }
    void setEngineByteC(uint8_t v) override { engine_byte_c_ = v; }
    void setOverlayType(uint8_t type) override { overlay_type_ = type; }
    void setTableMode(uint8_t mode) override { table_mode_ = mode; }
    void setRootTable(table_holder* table) { root_table_ = table; }
    void setBootMarker(uint64_t first_sector, const std::array<uint8_t, 4>& flags);

    // What the boot environment's drive table says of this disk (disks/boot_drive_table.h).
    void setBiosParameters(const uint8_t* block33);
    void setBiosExtra(const uint8_t* block16);
    void setSizeFromBios(bool on) { size_from_bios_ = on; }
    uint64_t biosLastSector() const { return bios_last_sector_; }
    void setBiosLastSector(uint64_t last) { bios_last_sector_ = last; }
    void setChsLastSector(uint64_t last) { chs_last_sector_ = last; }

private:
    bool size_from_bios_ = false;
    std::optional<std::array<uint8_t, 33>> bios_parameters_;
    std::optional<std::array<uint8_t, 16>> bios_extra_;
    uint64_t bios_last_sector_ = 0;
    uint32_t backup_word_ = 0;
    bool sector_zero_remapped_ = false;
    uint8_t engine_byte_a_ = 0, engine_byte_b_ = 0, engine_byte_c_ = 0;
    std::optional<uint64_t> chs_last_sector_;
    table_holder* root_table_ = nullptr;
    table_holder* saved_root_table_ = nullptr;
    uint64_t marker_first_sector_ = 0;
    std::array<uint8_t, 4> marker_flags_{};
    bool marker_present_ = false;
    bool marker_write_pending_ = false;
    // The marker as on the disk (read or committed), which a revert brings back.
    uint64_t saved_marker_first_sector_ = 0;
    std::array<uint8_t, 4> saved_marker_flags_{};
    bool saved_marker_present_ = false;
    uint32_t disk_signature_ = 0;
    uint8_t saved_overlay_type_ = OVERLAY_UNKNOWN, saved_table_mode_ = 2;
    uint8_t overlay_type_ = OVERLAY_UNKNOWN;
    uint8_t claim_ = 0, saved_claim_ = 0;
    bool volume_beside_table_ = false, saved_volume_beside_table_ = false;
    uint8_t table_mode_ = 2;
};

// A disk of this machine: it belongs to the local computer (when one exists), which lists it once
// whoever built the disk appends it.
class local_disk : public plain_disk {
public:
    local_disk();
};

// The sector buffer shared by the disk layer and the partition code for single-sector reads of
// sector 0: as large as the largest sector size any disk has had; freed with the last disk.
uint8_t* shared_sector_buffer();
size_t shared_sector_buffer_size();
