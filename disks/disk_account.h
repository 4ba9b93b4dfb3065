// What a disk holds, in one account built when the disks are listed: every partition table and its
// partitions, and every volume libblkid's full probe finds at the disk's start and at each
// partition's start (every signature, as `wipefs -n` lists them), each with the sectors it holds:
// from its own header where its kind records a size (past the end of its partition too, where the
// header says so), else up to the end of the disk or of the partition it starts in, since none of
// it may be taken for free space. Every table sector (the MBR, each EBR, a GUID table's headers and
// entries) is an item too. Free space is what no item holds. A wipe's words are drawn from the
// items its range touches: each one wholly inside the range is destroyed, each one it reaches into
// is damaged.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class stddisk;
class disk_probe;

struct account_item {
    enum class kind : uint8_t { table, partition, volume };
    kind what = kind::volume;
    // libblkid's name ("dos", "gpt", "ext4", "LVM2_member"); for a partition that only another
    // reader lists, its table's kind ("sgi", "minix"), empty where the kernel's list gives none.
    std::string type{};
    std::string label{};           // UTF-8, bounded; empty without one
    uint64_t first = 0, count = 0; // the sectors it holds, in the disk's sectors
    bool size_known = true;        // false: its kind records no size here, it runs to its holder's end
    uint32_t number = 0;           // a partition's number in its table; 0 for the others
    int32_t within = -1;           // a volume's partition (an index of `items`); -1 for the disk's start
    // The devices a volume of several devices spans (a btrfs; an LVM volume group's physical
    // volumes); 0 or 1 for a volume on this device alone.
    uint64_t devices = 0;
    std::string uuid{}; // the volume's (a btrfs's, an md set's) as libblkid gives it
    // What a volume of several devices is known by on each of them (a btrfs's UUID, an LVM volume
    // group's name); empty for one of this device alone.
    std::string group{};
    // How many of those devices it can lose with all of its data kept on the others (an md
    // mirror's other members); 0 where any loss loses it or nothing says.
    uint64_t losses_kept = 0;
    // What ties a file system to the external journal or log it keeps elsewhere, the same on both
    // (probed_signature::log_tie); empty for neither.
    std::string log_tie{};
    // Read from the engine's own table tree (its tables and partitions): a change the engine plans
    // may undo it, so what it holds is the engine's to free. Every other item (what only the
    // system's readers see, and every volume) stays held whatever the engine plans.
    bool engine = false;
    // A partition that a table nested in another partition lists (a Minix sub-table's slice): that
    // partition's number and its table's kind; 0 and empty for the others.
    uint32_t parent = 0;
    std::string parent_table{};
    uint64_t end() const { return first + count; }
    bool operator==(const account_item&) const = default;
};

struct disk_account {
    uint64_t sectors = 0;
    uint32_t sector_size = 512;
    std::vector<account_item> items; // tables, then partitions in disk order, then volumes
    bool operator==(const disk_account&) const = default;
};

struct account_touch {
    account_item item;
    bool destroyed = false; // wholly inside the range; else only a part of it is
};

// Every item the sectors [first, first + count) touch, in the account's order.
std::vector<account_touch> touchedBy(const disk_account& account, uint64_t first, uint64_t count);
// The stretches {first, count} of the disk that no item holds, in order.
std::vector<std::pair<uint64_t, uint64_t>> accountFreeSpace(const disk_account& account);
// The first volume of `type` the account finds at the disk's start; null for none.
const account_item* volumeAtStart(const disk_account& account, const std::string& type);

// Builds the disk's account from its tables as the engine read them (an MBR's partitions), as the
// system's readers take them from the disk's bytes (disks/held_tables.h: every table sector, type-0
// entries, 0x85 chains, a GUID table beside an MBR; disks/kernel_tables.h: sub-tables and whole-disk
// kinds by the kernel's rules), as libblkid reads them (disks/listed_tables.h: every kind, nested
// ones too) and as the running kernel lists them (disks/kernel_list.h), all of them held, and
// libblkid's probes of the disk's bytes at its start and at each partition's start; an empty
// account for a disk that cannot be looked at.
disk_account buildAccount(const stddisk& disk);
// The same through a look the rest of the disk's reading shares (disks/disk_probe.h).
disk_account buildAccount(disk_probe& look);
