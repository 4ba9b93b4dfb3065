// What else may hold a disk that carries no partition table and no volume the engine knows: LUKS
// containers, btrfs, XFS, exFAT, LVM physical volumes, ISO 9660 and squashfs images, a GUID
// partition table whose protective MBR was cleared, and whatever else libblkid recognises. Such a
// disk is not empty: it is claimed whole (DISK_CLAIM_FOREIGN), shown with libblkid's name for what
// it found, and only ever wiped whole.
//
// A disk with a valid partition table may hold such a volume beside the table as well: made on the
// whole disk and partitioned since (live, or left stale), its superblock outside every partition,
// where libblkid's verdict on the whole disk still names it. The disk stays the table's, but the
// sectors that volume holds outside the partitions are its own, never free space.
//
// libblkid's answers are read as outside input: every text is cut to a bounded length, and what is
// not printable UTF-8 is replaced, so that nothing a damaged or hostile superblock says can reach
// the screen or the logs unbounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class stddisk;
class disk_probe;

// One entry of a partition table libblkid reads (a GUID partition table's), for naming what a wipe
// of the whole disk destroys.
struct foreign_partition {
    uint64_t first = 0, count = 0; // in 512-byte units, as libblkid counts them
    uint32_t number = 0;           // the entry's number in its table
    std::string name;              // the table's name for it (bounded as a label); empty without one
    std::string type;              // what libblkid finds inside ("ext4", "vfat"); empty for nothing known
    std::string label;             // that volume's label
    std::string type_guid;         // a GUID table's type of the entry, as text; empty in other tables
    uint8_t mbr_type = 0;          // an MBR's type of the entry; 0 in other tables
    bool operator==(const foreign_partition&) const = default;
};

struct foreign_signature {
    std::string type;  // libblkid's type name ("crypto_LUKS", "btrfs", "gpt"; "xfs / btrfs" when ambivalent)
    std::string label; // the volume's label, UTF-8; empty without one
    // The type names a partition table (libblkid's PTTYPE): its entries were listed.
    bool table = false;
    std::vector<foreign_partition> partitions{};
    // A member (libblkid's usage "raid": md, firmware RAID, and the like) that libblkid names for the
    // whole disk beside a partition table that may well be valid: the member, not the table, says
    // what the disk holds. Whether it belongs to a RAID set is the type's to say (raidSetType).
    bool raid_member = false;
    // The table beside such a member, which is the set's ("gpt" for a GUID partition table); empty
    // for an MBR.
    std::string set_table{};
    // The volume's UUID as libblkid gives it (bounded as a label), and the number of devices it
    // spans where its format says so (a btrfs of several devices); 0 where unknown.
    std::string uuid{};
    uint64_t devices = 0;
    // A GUID partition table found only through its backup header at the disk's end (its primary
    // header and its protective MBR are gone): plain libblkid finds nothing there.
    bool backup_header = false;
    // A volume beside a valid partition table: the disk is not claimed whole, only the sectors the
    // volume holds outside the partitions ([volume_first, volume_first + volume_sectors), in the
    // disk's sectors). Its size in bytes as libblkid reports it, 0 where it does not.
    bool beside_table = false;
    uint64_t volume_bytes = 0;
    uint64_t volume_first = 0, volume_sectors = 0;
    // The magic bytes libblkid matched for that volume (at most FOREIGN_MAGIC_MAX), and their offset
    // in bytes from the disk's start; empty where libblkid gave none.
    std::string magic{};
    uint64_t magic_offset = 0;
    // A volume made on the whole disk beside an MBR whose partitions (or extended tables) lie
    // inside its extent: the two share sectors, so that a wipe of either damages the other. The
    // disk is claimed whole, as the volume's, and `partitions` lists the MBR's entries as libblkid
    // reads them, which a wipe of the disk destroys with it.
    bool covers_partitions = false;
    bool operator==(const foreign_signature&) const = default;
};

// The longest magic kept, in bytes.
constexpr size_t FOREIGN_MAGIC_MAX = 32;

// The volume beside the table is known by magic bytes in the first sector's boot-code area (before
// the disk signature and the table's entries), which a wipe of its own sectors leaves: libblkid
// would still name it there (an XFS or LUKS volume starts in sector 0).
bool magicInBootCode(const foreign_signature& signature);

// The sectors a volume found at `first` holds on a disk of `disk_sectors` sectors: its size where it
// is known (`bytes`, cut at the disk's end), else everything from its start to the disk's end, since
// where it ends cannot be told and none of it may be taken for free space. Sectors of `sector_size`
// bytes; {first, count}, count 0 for nothing.
std::pair<uint64_t, uint64_t> volume_extent(uint64_t first, uint64_t bytes, uint32_t sector_size,
                                            uint64_t disk_sectors);

// Whether the type names a member of a RAID set (md, firmware RAID), as an LVM physical volume or a
// replicated volume's member is not.
bool raidSetType(const std::string& type);

// The longest type name and label kept, in bytes. A label holds every label a format allows whole
// (a btrfs label's 255 bytes, an NTFS label's 128 UTF-16 units in UTF-8); a longer one is cut with a
// mark ("…") that says so.
constexpr size_t FOREIGN_TYPE_MAX = 32;
constexpr size_t FOREIGN_LABEL_MAX = 512;
// How many findings of an ambivalent probe are named.
constexpr size_t FOREIGN_TYPES_MAX = 4;
// How many entries of a partition table are listed. A GUID table has 128 slots as a rule, but its
// header may give it many more (sfdisk's table-length), and every one of them is a partition the
// system reads: the bound only keeps a hostile header's count from running unbounded.
constexpr size_t FOREIGN_PARTITIONS_MAX = 16384;

// One value as libblkid hands it over: a name and `length` bytes of data (the count may or may
// not include a terminating NUL, and the data may hold anything).
struct probed_value {
    std::string name;
    std::string data;
};

// What a probe's values say: the superblock's TYPE, or else a partition table's PTTYPE (an MBR,
// "dos", is the engine's own table kind and claims nothing), and the LABEL; nothing without a type.
std::optional<foreign_signature> signature_from_values(const std::vector<probed_value>& values);
// The names an ambivalent probe found one after another (each a TYPE or PTTYPE value, in order),
// joined; nothing when none is left after the same rules.
std::optional<foreign_signature>
signature_from_findings(const std::vector<std::vector<probed_value>>& findings);

// A type name as shown: letters, digits and "_.-" kept, anything else '?', at most FOREIGN_TYPE_MAX
// bytes; empty data gives an empty name.
std::string bounded_type_name(const std::string& data);
// A label as shown: up to the first NUL, invalid UTF-8 and control characters replaced by '?',
// trailing blanks dropped; one past FOREIGN_LABEL_MAX bytes is cut at a character boundary and ends
// in "…", FOREIGN_LABEL_MAX bytes in all.
std::string bounded_label(const std::string& data);

// Each question below is asked of a disk through a look at it (disks/disk_probe.h), which every
// question of one reading of the disk shares; asked of the disk alone, it takes a look of its own.
//
// Asks libblkid about the disk's bytes (the device or image file behind it, read-only, over the
// disk's own size and sector size): what it found, or nothing when it found nothing or the disk
// cannot be looked at (a disk without a device path).
std::optional<foreign_signature> probe_foreign_signature(const stddisk& disk);
std::optional<foreign_signature> probe_foreign_signature(disk_probe& look);
// Asks libblkid, in the same way, only about the formats of RAID members (md superblocks of every
// version, wherever on the disk they lie, firmware RAID metadata near its end, LVM): a disk with a
// valid partition table may be one, its table being the set's own. A superblock that lies inside
// one of the table's partitions belongs to that partition, and libblkid does not name it here.
std::optional<foreign_signature> probe_raid_member(const stddisk& disk);
std::optional<foreign_signature> probe_raid_member(disk_probe& look);
// The partition table libblkid reads on the disk (a GUID partition table too when its protective
// MBR was cleared) with its entries and what each holds; nothing when it finds no table or the disk
// cannot be looked at.
std::optional<foreign_signature> probe_partition_table(const stddisk& disk);
// As the look's, asked once a look.
std::optional<foreign_signature> probe_partition_table(disk_probe& look);
// A volume libblkid finds on the whole disk beside a valid partition table: its verdict, as `blkid
// -p` gives it, else the first volume of its full probe (every signature, as `wipefs -n` lists
// them: an LVM physical volume that the table rules out of the verdict is still there) whose magic
// lies outside the byte ranges `taken` ([first, end), the partitions). The volume's signature with
// beside_table set and its size in bytes, as libblkid reports it or else as the volume's own header
// gives it (0 where neither does; the extent is the caller's to fill in); nothing when none is found.
std::optional<foreign_signature>
probe_volume_beside_table(const stddisk& disk, const std::vector<std::pair<uint64_t, uint64_t>>& taken = {});
std::optional<foreign_signature>
probe_volume_beside_table(disk_probe& look, const std::vector<std::pair<uint64_t, uint64_t>>& taken = {});
// An entry as libblkid reports it, bounded and checked against the disk's size in 512-byte units:
// nothing for an entry that lies outside the disk.
std::optional<foreign_partition> bounded_partition(uint64_t first, uint64_t count, const std::string& name,
                                                   uint64_t disk_units);
// What libblkid finds in `count` sectors of the disk from sector `first` on, as `blkid -p -O` finds
// it there: the volume's type and label (each finding's type, joined, where several fit); nothing
// when it finds none, or the range or the disk cannot be looked at.
std::optional<foreign_signature> probe_area(const stddisk& disk, uint64_t first, uint64_t count);
std::optional<foreign_signature> probe_area(disk_probe& look, uint64_t first, uint64_t count);

// One signature of libblkid's full probe of a stretch of the disk (every one, as `wipefs -n` lists
// them), with the bytes its volume holds from the stretch's start: its extent as libblkid reports it
// (its last block and block size; never its usable size, which leaves out an XFS's internal log)
// or as its own header gives it, cut at the disk's end (not the stretch's: a volume holds what its
// header says, also past the partition it starts in); 0 where neither says.
struct probed_signature {
    std::string type, label, uuid;
    uint64_t extent_bytes = 0;
    uint64_t devices = 0; // a btrfs's device count, an LVM volume group's physical volumes; 0 where unknown
    std::string group{};  // what those devices share: the btrfs's UUID, the volume group's name
    // How many of those devices it can lose with all of its data kept on the others (an md mirror's
    // other members, RAID5's parity); 0 where any loss loses it or its format does not say.
    uint64_t losses_kept = 0;
    // What ties a file system to the external journal or log it keeps on another device: the
    // journal's UUID an ext file system names (EXT_JOURNAL), an XFS's own UUID where its log lies
    // elsewhere; on the journal or log itself, the one it carries (LOGUUID). Empty for neither.
    std::string log_tie{};
    bool operator==(const probed_signature&) const = default;
};
std::vector<probed_signature> probe_all_signatures(const stddisk& disk, uint64_t first_byte, uint64_t bytes);
std::vector<probed_signature> probe_all_signatures(disk_probe& look, uint64_t first_byte, uint64_t bytes);
// How many physical volumes an LVM volume group's metadata text lists: the sections directly inside
// its physical_volumes section, not every "pvN {" of the text (a logical volume may be named
// "pv1"); 0 where the text has no such section or is cut short of its end.
uint64_t lvmPhysicalVolumeCount(const std::string& text);
// The extent a probe's values report (FSLASTBLOCK x FSBLOCKSIZE, both decimal); 0 without both or
// for values that do not fit. FSSIZE is not an extent and is never taken for one.
uint64_t reported_extent(const std::vector<probed_value>& values);
