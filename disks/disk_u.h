// A disk of this machine reached through Linux: a block device, or an image file that stands in for
// one (tests, and disks handed to the program as files).
//
// Discovery opens every disk read-only: looking at a disk the user never chose must not leave a way
// to write it open, nor tell the kernel (and whoever watches the device) that it was opened for
// writing. Whether the disk could be written is found out without opening it so: the device's
// read-only flag and our right to write the entry. The disk is opened for writing by the first write
// that is let through (prepareWrite, which every write of the disk layer passes), so only a disk
// something is really written to is ever opened that way; from then on every transfer goes through
// the read-write descriptor. The read-only one stays open until the disk goes, since another thread
// may be reading through it at the moment of the switch.
//
// Before the first write after a flush a block device is claimed exclusively (O_EXCL) and the claim
// is kept until the next flush: a device that another part of the system holds exclusively (a
// mounted file system) cannot be claimed and is never written (nor opened for writing), and nothing
// can mount it while our writes are under way. Between runs the claim is let go, so the drive
// mounter can still mount the disk's partitions. Image files are sized from the file, have 512-byte
// sectors, and are never sent a device request: a request meant for a block device can succeed on a
// regular file and answer garbage.
//
// Outside a wipe's passes a block device is read and written through the page cache, which moves
// whole pages: one bad sector fails every request for its page's neighbours (a bad sector 3 fails
// the MBR). A transfer of a block device that fails so is made once more with direct I/O, which
// asks the device for exactly the sectors requested; only what fails then is the retry's to name.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "disks/disk.h"

class trusted_object;

class disk_u : public local_disk {
public:
    // Opens and identifies the disk at path; null when there is no usable disk there (cannot be
    // opened, a removable-medium device, no size). The disk is not yet in any computer's list.
    // Without why, an entry refused by the rule of files/trusted_path.h is said on the error stream
    // as the device scan says it ("wiper: disk entry PATH left out: WHY"); with why, nothing is
    // said and why holds the reason for every failure: the part of the way and why, or what the
    // system said (a program of its own says it under its own name).
    static disk_u* open(const std::string& path, std::string* why = nullptr);
    ~disk_u() override;

    bool raw_io(int op, uint64_t first, void* buffer, uint64_t count, uint64_t& done) override;
    // Claims a block device (see above) and opens the disk for writing if it is not yet; safe to
    // call from several threads at once.
    bool prepareWrite() override;
    std::string writeRefusal() const override;
    // Whether the disk's entry still leads to the disk found there (the same device, the same
    // image); false once it is gone (unplugged, its image deleted) or names another.
    bool stillThere() const;
    bool syncWrites() override;
    // Puts what is written through the page cache on the medium before the cached pages are
    // dropped; a failure is kept and makes the run's flushes fail.
    void settleBeforeDirectTransfers();
    // A block device is read past the page cache (direct); an image file as it is.
    bool readMedium(uint64_t first, void* buffer, uint64_t count) override;
    // Transfers are single positioned reads and writes of a descriptor that stays open: a device
    // (or a file) takes several at once and runs at its own speed only so. 32 blocks of 64 KiB, sent
    // half at a time, make the megabyte requests a device runs fastest with.
    static constexpr unsigned TRANSFERS_IN_FLIGHT = 32;
    unsigned concurrentTransfers() const override { return TRANSFERS_IN_FLIGHT; }
    // What else in the system uses the disk now (mounted, swap, holders, loop devices), in words for
    // the user (disks/device_users.h); empty when nothing does.
    std::string usersText() const;
    // Also forgets why a write of an earlier run was turned down.
    void begin_io_run() override;
    const uint8_t* identifyData() const override { return identify_ ? identify_->data() : nullptr; }
    // The descriptor the disk was found with: the object that was looked at and listed.
    int lookDescriptor() const override { return read_fd_; }

    bool isImage() const { return image_; }
    // The descriptor transfers go through now: the read-only one until the disk is opened for
    // writing, the read-write one after.
    int descriptor() const { return fd_.load(); }
    bool openedForWriting() const { return write_open_.load(); }
    // Whether transfers bypass the page cache (O_DIRECT, set by the wipe for its passes).
    bool direct_transfers() const;
    // Transfers bypass the page cache from now on, also through a descriptor opened for writing
    // later; false (nothing changed) when the device does not allow it. end... goes back.
    bool beginDirectTransfers();
    void endDirectTransfers();
    // The device is held exclusively by someone else right now (a mounted file system, say).
    bool heldElsewhere() const;
    bool holdsWriteClaim() const { return claim_fd_ >= 0; }
    // How the kernel answered the last request to re-read the partition table: 0 it did, an errno
    // value when it refused (a partition in use), -1 when it was never asked.
    int rereadResult() const { return reread_result_; }
    // What keeps the disk from being written now, in words for the user: what the system lists as
    // using it (usersText), or, when nothing is listed but the device is held exclusively all the
    // same, that; empty when the disk is free. The wizard's tick and the run's first write ask the
    // same.
    std::string inUseText() const;

private:
    disk_u() = default;
    bool openBlockDevice(const trusted_object& place);
    bool openImage(const trusted_object& place);
    // The disk's entry opened again (flags as for open), walked as at discovery; -1 with errno set,
    // ESTALE when it no longer leads to the disk found then (the same device, or the same image).
    int reopen(int flags) const;
    // False when the device is a removable-medium device (no disk).
    bool inquire();

    // False with the reason kept when the disk cannot be opened for writing. Caller holds write_lock_.
    bool openForWritingLocked();
    // fdatasync of fd, again when interrupted; false when the data did not reach the medium.
    static bool syncData(int fd);
    // The request made again with direct I/O, which asks the device for exactly the sectors named
    // (the page cache reads and writes whole pages of 4 KiB and more, so through it one bad sector
    // fails every request for its neighbours); false when that fails too or cannot be made.
    bool transferDirect(int op, uint64_t offset, void* buffer, uint64_t bytes);
    // Read back past the page cache, the medium holds these bytes at offset.
    bool mediumHolds(uint64_t offset, const void* bytes, uint64_t length);
    // The descriptor for such transfers, opened on first use; -1 when it cannot be had.
    int directDescriptor(bool for_writing);

    std::atomic<int> fd_{-1};
    int read_fd_ = -1;  // opened at discovery, read-only
    int write_fd_ = -1; // opened by the first write
    // Opened with O_DIRECT for transfers the page cache failed (transferDirect); guarded by direct_lock_.
    std::mutex direct_lock_;
    int direct_read_fd_ = -1, direct_write_fd_ = -1;
    std::atomic<bool> write_open_{false};
    // A sync of this run failed: every flush of the run fails (begin_io_run starts afresh).
    std::atomic<bool> sync_failed_{false};
    bool direct_ = false;
    std::string refusal_;
    // Guards the claim, the opening for writing, the direct-transfer setting and the refusal.
    mutable std::mutex write_lock_;
    int claim_fd_ = -1; // exclusive descriptor held from the first write to the next flush
    bool users_checked_ = false; // no other use was found since the last flush
    int reread_result_ = -1;
    bool image_ = false;
    std::optional<std::array<uint8_t, 512>> identify_;
};

// Whether the disk is still there to be written: a disk of this system's devices and images asks its
// entry (disk_u::stillThere); any other kind of disk (a test's memory disk) always is.
bool diskStillThere(const stddisk& disk);
