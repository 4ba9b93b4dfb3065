// What a wipe operation's description reads of the object it wipes. The disk browser's items will
// answer these once the disk-selection widgets exist; until then engine_wipe_target reads them from
// the engine itself. Either is made for the engine's current object (computer, disk or holder) and
// keeps the values as they were then.
#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/FXWString.h"

// Item kinds: below 4 a computer, disk or table; holders 5 other area, 6 free region, 7 primary and
// 8 logical partition.
constexpr int WIPE_ITEM_DISK = 2;
constexpr int WIPE_ITEM_OTHER = 5;
constexpr int WIPE_ITEM_FREE = 6;
constexpr int WIPE_ITEM_PRIMARY = 7;
constexpr int WIPE_ITEM_LOGICAL = 8;

// Bits of flagByte.
constexpr uint8_t WIPE_ITEM_ACTIVE = 1;
constexpr uint8_t WIPE_ITEM_HIDDEN = 2;

class wipe_target_item {
public:
    virtual ~wipe_target_item() = default;
    virtual int kind() const = 0;
    virtual uint32_t computerId() const = 0;
    virtual uint32_t diskId() const = 0;
    virtual uint32_t diskNumber() const = 0;  // 1-based place in its computer
    virtual uint32_t partitionId() const = 0; // 0 for anything but a partition
    virtual uint64_t firstSector() const = 0; // of a holder; 0 for a disk
    virtual uint64_t sizeSectors() const = 0; // of the holder, or the disk's sector count
    virtual uint32_t sectorSize() const = 0;
    virtual int sizeUnit() const = 0;         // SIZE_* of files/formatting.h, SIZE_AUTO to choose
    virtual uint8_t flagByte() const = 0;
    // Column texts: 0 the area's name (type and file system), 3 the volume label, 5 the file-system name.
    virtual FXWString column(int n) const = 0;
    // An area of a disk that something other than an MBR table claims whole (a GUID table, a
    // volume without a table, what libblkid names): column 0 then names what claims it.
    virtual bool claimsDisk() const { return false; }
    // A stretch that a volume libblkid names beside the disk's partition table holds outside the
    // partitions: column 0 names the volume, column 3 its label; wiping the stretch destroys it.
    virtual bool besideTable() const { return false; }
    // A partition's type byte, and whether a file system was found in it (column 5 names it then).
    virtual uint8_t partitionType() const { return 0; }
    virtual bool hasFileSystem() const { return false; }
    // What libblkid names in a partition without a file system the engine knows, as a person reads
    // it ("Btrfs volume"; column 3 then holds that volume's label); empty for nothing found.
    virtual FXWString foundVolume() const { return FXWString(); }
};

// The engine's current object read through da_query (the selection is left as it was).
std::unique_ptr<wipe_target_item> engine_wipe_target();

// Who makes the item for the engine's current object: engine_wipe_target until the disk browser
// installs its own. Answers the previous maker.
using wipe_target_maker = std::unique_ptr<wipe_target_item> (*)();
wipe_target_maker set_wipe_target_maker(wipe_target_maker maker);
std::unique_ptr<wipe_target_item> make_wipe_target();
