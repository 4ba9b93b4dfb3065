// A disk of this machine reached through Linux: a block device, or an image file that stands in for
// one (tests, and disks handed to the program as files).
//
// Block devices are opened read-write when they can be. Before the first write after a flush the
// disk claims the device exclusively (O_EXCL) and keeps the claim until the next flush: a device
// that another part of the system holds exclusively (a mounted file system) cannot be claimed and is
// never written, and nothing can mount it while our writes are under way. Between runs the claim is
// let go, so the drive mounter can still mount the disk's partitions. Image files
// are sized from the file, have 512-byte sectors, and are never sent a device request: a request
// meant for a block device can succeed on a regular file and answer garbage.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "disks/disk.h"

class disk_u : public local_disk {
public:
    // Opens and identifies the disk at path; null when there is no usable disk there (cannot be
    // opened, a removable-medium device, no size). The disk is not yet in any computer's list.
    static disk_u* open(const std::string& path);
    ~disk_u() override;

    bool raw_io(int op, uint64_t first, void* buffer, uint64_t count, uint64_t& done) override;
    bool prepareWrite() override;
    const uint8_t* identifyData() const override { return identify_ ? identify_->data() : nullptr; }

    bool isImage() const { return image_; }
    int descriptor() const { return fd_; }
    // Whether transfers bypass the page cache (O_DIRECT, set by the wipe for its passes).
    bool direct_transfers() const;
    // The device is held exclusively by someone else right now (a mounted file system, say).
    bool heldElsewhere() const;
    bool holdsWriteClaim() const { return claim_fd_ >= 0; }
    // How the kernel answered the last request to re-read the partition table: 0 it did, an errno
    // value when it refused (a partition in use), -1 when it was never asked.
    int rereadResult() const { return reread_result_; }

private:
    disk_u() = default;
    bool openBlockDevice(const std::string& path);
    bool openImage(const std::string& path);
    // False when the device is a removable-medium device (no disk).
    bool inquire();

    int fd_ = -1;
    int claim_fd_ = -1; // exclusive descriptor held from the first write to the next flush
    int reread_result_ = -1;
    bool image_ = false;
    std::optional<std::array<uint8_t, 512>> identify_;
};
