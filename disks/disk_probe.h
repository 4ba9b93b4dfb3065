// One look at a disk's bytes, shared by every question that reading the disk asks of libblkid and
// of the volumes' own headers: whether it is a RAID member, what volume lies beside its table, which
// table libblkid reads, what the account holds at the disk's start and at each partition's start.
// The look reads through the descriptor the disk was found with (it opens one of its own only for a
// disk that has none), through one libblkid probe of the whole disk whose reads serve every question
// asked of the whole disk, and asks each stretch of the disk everything it is asked once: libblkid's
// verdict on the stretch and its full probe, together, kept while the look lasts. A look lasts one
// reading of the disk, since the bytes may change after it.
//
// libblkid reads by moving the descriptor's offset: looks at one disk are taken on one thread at a
// time (the engine's), and every other read of that descriptor is positioned (pread), so that no
// offset is shared with anything else.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "disks/foreign_signature.h"

class stddisk;
struct blkid_struct_probe;

// What libblkid finds in one stretch of a disk (superblocks only, as `blkid -p -O` and `wipefs -n`
// look at it): its verdict's answer (0 one volume, 1 none, -2 several that fit the same bytes, -1
// the stretch could not be read) with the values of the volume it names or of each that fits, and
// every signature of its full probe, in the order it finds them.
struct stretch_findings {
    int verdict = -1;
    std::vector<std::vector<probed_value>> named;      // the verdict's one volume, or each of several
    std::vector<std::vector<probed_value>> signatures; // the full probe's
};

class disk_probe {
public:
    explicit disk_probe(const stddisk& disk);
    ~disk_probe();
    disk_probe(const disk_probe&) = delete;
    disk_probe& operator=(const disk_probe&) = delete;

    const stddisk& disk() const { return disk_; }
    // The read-only descriptor the look reads through; -1 when the disk cannot be looked at (it has
    // no device, or no sector size).
    int descriptor() const { return fd_; }
    uint64_t diskBytes() const;

    // libblkid's probe of the whole disk, its settings as the last question left them (each question
    // sets every one it relies on); null when the disk cannot be looked at.
    blkid_struct_probe* wholeDisk();
    // What libblkid finds in the bytes [first_byte, first_byte + bytes), asked once a look; nothing
    // where the stretch lies outside the disk or cannot be looked at.
    const stretch_findings* findings(uint64_t first_byte, uint64_t bytes);

    // Sets the whole disk's probe, its superblock filter just reset, to leave out the probers whose
    // signature the disk's bytes do not hold where that prober looks: a ZFS member's uberblocks in
    // its four labels. libblkid's ZFS prober looks for each label whether the disk's partition
    // table covers it, and parses the whole table again each time: on a table of thousands of
    // entries most of a reading's time, for an answer these few bytes give at once.
    void spareWholeDiskProbers();

    // The table libblkid reads on the whole disk, once asked (disks/foreign_signature.cpp fills it).
    std::optional<std::optional<foreign_signature>> partition_table{};

private:
    const stddisk& disk_;
    int fd_ = -1;
    bool own_fd_ = false;
    blkid_struct_probe* whole_ = nullptr;
    std::optional<bool> zfs_possible_{};
    std::map<std::pair<uint64_t, uint64_t>, stretch_findings> found_;
};

// How many descriptors looks opened of their own and how many libblkid probes of a stretch they
// made, since the program started: what a reading of the disks costs, for tests and benchmarks.
struct disk_probe_counts {
    uint64_t descriptors = 0, stretches = 0;
};
disk_probe_counts diskProbeCounts();

// Every value of the probe's current result, each name and datum bounded (the data may hold
// anything a damaged or hostile superblock says).
std::vector<probed_value> probedValues(blkid_struct_probe* probe);
// The superblock values every question asks for (libblkid's BLKID_SUBLKS_ flags): type, label, UUID,
// the magic and its place, and the size a volume reports where libblkid gives one.
int superblockProbeFlags();
