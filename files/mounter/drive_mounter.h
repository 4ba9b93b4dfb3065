// The drive mounter: the machine's storage as drive letters "A:" to "Z:", each mounted on demand
// on its own directory under "/mnt" ("/mnt/C:"), and the network neighbourhood under "/mnt/net".
//
// The drive table is built once, on first need, from the kernel's partition list, the device tree
// and the disk-administration engine's partitions and letters. Hard-disk partitions take the letters
// the engine gives them; floppies A and B; removable disks and CD-ROM drives the free letters after
// that. Nothing is ever mounted, created or removed outside "/mnt".
//
// "/mnt" is the tree's own name for its root: every path handed to and from the mounter and its
// directories reads "/mnt/...". On the machine that root lies under WIPER_SYSROOT when it is set
// (mount_root_path), so a run over a test's own tree makes, mounts, removes and lists nothing in the
// machine's own "/mnt"; without it, it is "/mnt" itself.
//
// Everything here runs on the GUI thread, except the engine's unmount hook, which the engine calls
// from the thread that commits its journal.
#pragma once

#include <cstdint>
#include <string>

class rio_dir;

// The root every drive and share is mounted under, as the tree's paths name it.
inline constexpr const char* MOUNT_ROOT = "/mnt";
// Where that root lies on this machine: "/mnt" under WIPER_SYSROOT when it is set.
std::string mount_root_path();
// A path of the tree ("/mnt/..."; 16-bit) as this machine holds it, and back: the root is replaced
// by mount_root_path(). Paths outside the root are left as they are.
std::u16string machine_path(const std::u16string& tree_path);
std::u16string tree_path(const std::u16string& machine_path);

// File-system kinds besides the engine's 0 to 7: a CD-ROM (UDF, else ISO 9660).
constexpr int32_t FS_KIND_CDROM = 8;

// Mount states of a drive.
constexpr int32_t MOUNT_NONE = 0;
constexpr int32_t MOUNT_READ_ONLY = 1;
constexpr int32_t MOUNT_READ_WRITE = 2;
constexpr int32_t MOUNT_CHANGED = 3; // mounted, but the medium was exchanged since

struct drive_record {
    std::string device;        // empty: listed, but it cannot be mounted
    int32_t partition_id = 0;  // the engine's id; 0 for floppies, removable disks, CD-ROMs
    int32_t fs_kind = 0;       // the engine's kind 0-7, or FS_KIND_CDROM
    int32_t drive_kind = 0;    // KIND_FLOPPY, KIND_REMOVABLE, KIND_HD_PARTITION or KIND_CDROM
    int32_t state = MOUNT_NONE;
    uint8_t label[64] = {};    // the engine's volume-label bytes, for partitions
    int device_fd = -1;        // open for media checks (floppies, removable disks, CD-ROMs)
    // A partition without a device of its own on a disk that is an image file or a loop device:
    // that disk's path and the partition's bytes on it, reached through a loop device made for the
    // mount (files/mounter/area_loop.h). Empty area_disk: none.
    std::string area_disk;
    uint64_t area_offset = 0, area_size = 0;
    std::string loop_device; // the loop device made for the present mount, empty when none
    int loop_fd = -1;        // held while that mount lasts
    // Why the drive's last mount failed: MOUNT_FAILED_NO_DEVICE, MOUNT_FAILED_NO_TYPE, or the
    // system's errno; 0 when it did not fail.
    int mount_failure = 0;
};

// A drive listed without a device of its own (its disk's partitions have no devices on this
// system, and the disk is no image file or loop device), or with a file system the system has no
// type for: it cannot be mounted. A partition reached through a loop device whose area is in use
// (another loop device reaches it) or whose disk a run is writing is not mounted either.
constexpr int MOUNT_FAILED_NO_DEVICE = -1;
constexpr int MOUNT_FAILED_NO_TYPE = -2;
constexpr int MOUNT_FAILED_IN_USE = -3;

// Builds the drive table once per run (a call that finds no local computer in the engine does not
// count). Every operation that needs the table calls it first.
void scan_drives();
// Makes the drive or share that an absolute path under "/mnt/" lies on usable: FO_OK, FO_NOT_FOUND,
// FO_MOUNT, FO_NOT_WRITABLE, FO_RELEASE, and for network paths FO_CANCELLED. A drive that failed to
// mount, or that cannot be mounted at all (FO_NOT_FOUND), keeps the reason in its record.
int32_t mount_for_path(const char16_t* path, bool for_write);
// Releases one drive; true when it is not mounted afterwards.
bool unmount_drive(char letter);
// The engine's unmount hook: releases every mounted partition but the one kept; true when each of
// them is released (the kernel's mount table is read to confirm).
bool unmount_other_drives(uint32_t keep_partition_id);
// The engine's path resolver: the partition id of the drive a path ("C:..." in either case) names.
uint32_t drive_partition_id(const char16_t* path);
// The drive kind of a letter, KIND_UNKNOWN_VOLUME when it is not in the table.
int32_t drive_kind(char letter);
// Why the drive a tree path ("C:\\dir", "C:") lies on could not be mounted, in the catalogue's
// words (UTF-8); empty when no mount of it failed.
std::string mount_failure_words(const char16_t* path);
// The record of a letter, or null.
const drive_record* find_drive(char letter);
// The directory a letter is mounted on: "/mnt/C:" (under WIPER_SYSROOT when it is set).
std::string mount_point(char letter);
// Whether the network helpers can be run (set by the scan).
bool network_available();
// The number of "CODEPAGE" (0 when unset), for FAT mount options and labels.
unsigned codepage_number();

// Asks the user for a user name and password for the host or share of directory (valid only during
// the call); on confirmation stores them through the directory's "SPWD" command and answers true.
// user_name is the one stored for the host, empty when none.
using mount_prompt_fn = bool (*)(rio_dir* directory, const char16_t* user_name);
// Without a prompt installed every request for credentials is answered as cancelled.
void set_mount_prompt(mount_prompt_fn prompt);
mount_prompt_fn get_mount_prompt();

// Releases every drive and share and removes their directories; runs at program exit.
void release_all_drives();
// Forgets the table, the host list and every flag without touching anything mounted, so that the
// next call scans again (for tests, which each lay out a machine of their own).
void forget_drives();
