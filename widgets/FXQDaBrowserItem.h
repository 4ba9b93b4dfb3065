// The items of the disk browser document: small value objects that stand for the engine's computer,
// its disks and the holders of each disk (partitions, free space, unusable areas, and partition
// tables shown as the extended partition). An item keeps the ids that find its engine object again,
// can make that object the engine's current one (selectInEngine), and caches what the views show,
// read in one bracketed pass (load). Items are copied freely and compared by what they stand for.
//
// Every value an item shows was read from the engine and checked: a query that failed leaves the
// value unknown (the columns then answer catalogue text 1463, "Unknown"), never a stale or random
// value. An item whose holder the engine no longer has (after a rebuild) is marked DAFLAG_GONE by
// load, with every cached value unknown.
//
// Items are used on the GUI thread only; every engine call they make is synchronous.
#pragma once

#include "disks/engine/account_names.h"
#include "disks/mbr_entry.h"
#include "toolkit/FXWString.h"
#include "widgets/FXQBrowserItem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Item kinds (kind()).
enum : int {
    DAITEM_COMPUTER = 1,
    DAITEM_DISK = 2,
    DAITEM_EXTENDED = 3,
    DAITEM_HOLDER = 4, // a holder whose kind the engine could not tell; in kind sets: kinds 4-8
    DAITEM_UNUSABLE = 5,
    DAITEM_FREE = 6,
    DAITEM_PRIMARY = 7,
    DAITEM_LOGICAL = 8,
};

// Item flag bits (getFlags()), set by load.
enum : FXuint {
    DAFLAG_LOADED = 0x1,
    DAFLAG_ACTIVE = 0x20,
    DAFLAG_HIDDEN = 0x80,
    DAFLAG_FS_CHECKED = 0x200,
    DAFLAG_FS_IN_USE = 0x400,
    DAFLAG_MAIN_TABLE = 0x800,
    DAFLAG_MARKED = 0x2000,
    DAFLAG_GONE = 0x4000,
    DAFLAG_WRITABLE = 0x8000,
    DAFLAG_LETTERS = 0x10000,
    DAFLAG_ARCHIVE = 0x10000000,
};

// Columns of getText.
enum : int {
    DACOL_NAME = 0,
    DACOL_DISK_SIZE = 1, // disks
    DACOL_DISK_NUMBER = 2,
    DACOL_DEVICE = 3,
    DACOL_LABEL = 3, // holders
    DACOL_MODEL = 4,
    DACOL_TYPE_HEX = 4,
    DACOL_BUS = 5,
    DACOL_FS_NAME = 5,
    DACOL_ADDRESS = 6,
    DACOL_ATTRIBUTES = 6,
    DACOL_SIZE = 7,
    DACOL_USED = 8,
    DACOL_USED_PERCENT = 9,
    DACOL_FREE = 10,
    DACOL_FREE_PERCENT = 11,
    DACOL_PARTITION_NUMBER = 12,
    DACOL_FIRST_SECTOR = 13,
    DACOL_LAST_SECTOR = 14,
};

class FXQDaBrowserItem : public FXQBrowserItem {
public:
    ~FXQDaBrowserItem() override;

    // An item for the engine's current objects, as deep as the arguments say (none when computer
    // is 0; a disk item when disk is not 0; a holder or extended item when holder is not 0). Every
    // constructor reads its ids from the engine's current computer, disk and holder.
    static FXQDaBrowserItem* create(uint64_t computer, uint64_t disk, uint64_t holder);
    // create(DA_COMPUTER_ID, DA_DISK_ID, DA_HOLDER); none when there is no current computer.
    static FXQDaBrowserItem* createForCurrent();

    int kind() const override { return kindCode; }
    int getKind() const { return kindCode; }
    // 0 unrelated, 1 the same object, 2 this item contains the other.
    int equals(const FXQBrowserItem* other) const override;
    // A copy with the same ids and, when loaded, the same cached information.
    FXQBrowserItem* copy() const override = 0;
    bool isContainer() const override { return kindCode < DAITEM_HOLDER; }
    // The item's own copy of its parent (not a new one); none for the computer.
    const FXQDaBrowserItem* getParent() const { return parentItem; }

    // The text of a column; false for a column the class does not have (disk and holder items
    // then also empty the output). Disk and holder texts come from the cache: load first.
    virtual bool getText(int column, FXWString& out) const;
    // Makes the item's object the engine's current object.
    virtual void selectInEngine() const = 0;
    // Fills the cache unless it is loaded. The cache is not part of what the item stands for, so
    // a const item can be loaded.
    virtual void load() const {}
    void invalidate() const { itemFlags &= ~DAFLAG_LOADED; }
    bool isLoaded() const { return (itemFlags & DAFLAG_LOADED) != 0; }
    FXuint getFlags() const { return itemFlags; }

    virtual uint64_t getComputerId() const = 0;
    // The disk the item lies on (0 for the computer or when unknown).
    virtual uint64_t getDiskId() const { return 0; }

protected:
    FXQDaBrowserItem(int kind, const FXQDaBrowserItem* parent);
    FXQDaBrowserItem(const FXQDaBrowserItem& other);
    FXQDaBrowserItem& operator=(const FXQDaBrowserItem&) = delete;

    // load may correct a holder's kind while an operation on it is pending.
    mutable int kindCode;
    FXQDaBrowserItem* parentItem = nullptr;
    mutable FXuint itemFlags = 0;
};

class FXQDaComputer : public FXQDaBrowserItem {
public:
    // The engine's current computer; parent none.
    FXQDaComputer();
    FXQBrowserItem* copy() const override;
    bool getText(int column, FXWString& out) const override;
    void selectInEngine() const override;
    uint64_t getComputerId() const override { return computerId; }

private:
    FXQDaComputer(const FXQDaComputer&) = default;
    uint64_t computerId = 0;
};

class FXQDaDisk : public FXQDaBrowserItem {
public:
    // The engine's current disk, with a copy of the parent (the computer item).
    explicit FXQDaDisk(const FXQDaBrowserItem* parent);
    FXQBrowserItem* copy() const override;
    bool getText(int column, FXWString& out) const override;
    void selectInEngine() const override;
    void load() const override;
    uint64_t getComputerId() const override { return computerId; }
    uint64_t getDiskId() const override { return diskId; }

    // Cached values (load first); nothing when the engine could not tell.
    std::optional<uint64_t> getDiskNumber() const { return diskNumber; }
    std::optional<uint64_t> getSectorCount() const { return sectorCount; }
    std::optional<uint64_t> getSectorSize() const { return sectorSize; }
    // The unit and fraction digits of the byte size (-1 when the size is unknown).
    int getSizeUnit() const;
    int getFractionDigits() const;
    std::optional<uint64_t> getBusKind() const { return busKind; }
    // The drive letters of the disk's holders ("C:, D:"); empty without any.
    const FXWString& getLetters() const { return letters; }
    // Whether the disk carries a partition table of the engine's own (an MBR with its signature)
    // that nothing else claims the disk over; nothing when the engine could not tell.
    std::optional<bool> getHoldsTable() const { return holdsTable; }
    // Whether the disk could only be opened read-only: nothing on it can be wiped, and the map and
    // the summary say so before anything starts.
    bool isReadOnly() const { return readOnly.value_or(false); }

private:
    FXQDaDisk(const FXQDaDisk&) = default;
    void clearCache() const;
    std::optional<double> byteSize() const;

    uint64_t computerId = 0;
    uint64_t diskId = 0;
    mutable std::optional<uint64_t> diskNumber;
    mutable std::optional<uint64_t> sectorCount;
    mutable std::optional<uint64_t> sectorSize;
    mutable std::optional<uint64_t> busKind;
    mutable std::optional<uint64_t> host, bus, target;
    mutable FXWString letters;
    mutable std::optional<FXWString> deviceName;
    mutable std::optional<FXWString> model;
    mutable std::optional<bool> holdsTable;
    mutable std::optional<bool> readOnly;
};

class FXQDaExtended : public FXQDaBrowserItem {
public:
    // The engine's current holder, a partition table shown as the extended partition.
    explicit FXQDaExtended(const FXQDaBrowserItem* parent);
    FXQBrowserItem* copy() const override;
    bool getText(int column, FXWString& out) const override;
    // Walks the disk's holders in order to the table at the item's first sector; none selected
    // when it is not found.
    void selectInEngine() const override;
    uint64_t getComputerId() const override { return computerId; }
    uint64_t getDiskId() const override { return diskId; }
    std::optional<uint64_t> getFirstSector() const { return firstSector; }
    std::optional<uint64_t> getTypeByte() const { return typeByte; }

private:
    FXQDaExtended(const FXQDaExtended&) = default;
    uint64_t computerId = 0;
    uint64_t diskId = 0;
    std::optional<uint64_t> firstSector;
    std::optional<uint64_t> typeByte;
};

class FXQDaHolder : public FXQDaBrowserItem {
public:
    // The engine's current holder: a partition (kind 7 primary, 8 logical), free space of a disk
    // with a usable table (6), anything else (5), or 4 when the engine could not tell.
    explicit FXQDaHolder(const FXQDaBrowserItem* parent);
    FXQBrowserItem* copy() const override;
    bool getText(int column, FXWString& out) const override;
    // Partitions by id; other holders by their disk and first sector.
    void selectInEngine() const override;
    void load() const override;
    uint64_t getComputerId() const override { return computerId; }
    uint64_t getDiskId() const override { return diskId; }
    // Same kind and disk; then the same first sector (free space, unusable areas) or partition id.
    bool isSameHolder(const FXQDaHolder& other) const;

    uint64_t getPartitionId() const { return partitionId; }
    std::optional<uint64_t> getFirstSector() const { return firstSector; }
    std::optional<uint64_t> getSizeSectors() const { return sizeSectors; }
    // Cached values (load first); nothing when the engine could not tell.
    std::optional<uint64_t> getPartitionNumber() const { return partitionNumber; }
    // 'A'..'Z', or 0 without a letter (also when unknown).
    FXuint getDriveLetter() const { return driveLetter.value_or(0); }
    std::optional<uint64_t> getSectorSize() const { return sectorSize; }
    std::optional<uint64_t> getUsedSectors() const { return usedSectors; }
    std::optional<uint64_t> getTypeByte() const { return typeByte; }
    std::optional<uint64_t> getFsKind() const { return fsKind; }
    // The ext2 or ext3 kind names a volume with ext4's features, shown as ext4 (DA_FS_EXT4).
    bool fsNamedExt4() const { return fsExt4; }
    // The width of a FAT volume's entries (12, 16 or 32; DA_FAT_BITS): the kind alone does not tell
    // FAT12 from FAT16.
    uint32_t getFatWidth() const { return fatWidth; }
    std::optional<uint64_t> getBoundA() const { return boundA; }
    std::optional<uint64_t> getBoundB() const { return boundB; }
    std::optional<uint64_t> getFsMessageCode() const { return fsMessageCode; }
    // The partition's file system has a problem worth marking, in the engine's words (empty for
    // none). Finding no file system the engine knows (a foreign volume, or nothing, as after a wipe)
    // or one with features it does not handle (today's tools set several by default) is none.
    bool hasFsProblem() const;
    // What libblkid names in a partition whose file system the engine does not know ("LUKS
    // encrypted volume"); empty for nothing found.
    FXWString getFoundVolume() const { return foundVolume.value_or(FXWString()); }
    const FXWString& getFsMessageText() const { return fsMessageText; }
    std::optional<uint64_t> getTableState() const { return tableState; }
    // The area a GUID partition table, a volume without a table or something else that only
    // libblkid names claims: the disk's only area, which stands for the whole disk (after load).
    bool claimsDisk() const { return kindCode == DAITEM_UNUSABLE && tableState && is_disk_claim(*tableState); }
    bool claimedVolume() const { return kindCode == DAITEM_UNUSABLE && tableState == DISK_CLAIM_VOLUME; }
    bool claimedByForeign() const {
        return kindCode == DAITEM_UNUSABLE &&
               (tableState == DISK_CLAIM_FOREIGN || holderClaim == DISK_CLAIM_FOREIGN);
    }
    // A stretch that a volume libblkid names beside the disk's partition table holds outside the
    // partitions: not free space, and wiped only as that volume's (after load).
    bool claimedBesideTable() const { return claimedByForeign() && !claimsDisk(); }
    // The area's name as a view shows it (after load). Where the view offers no ticks (the disk
    // viewer, the editor's open dialog), an area that stands for the whole disk is not named by what
    // a tick would do to it, only by what it is.
    FXWString shownName(bool ticksOffered) const;
    // What the disk's account finds in the holder's sectors, each item with its own kind, label and
    // size (after load); empty where the engine could not tell the holder's place.
    const std::vector<account_item_name>& getAccountNames() const { return accountNames; }
    // The volumes of those that the holder's own name and size do not say: a volume at the disk's
    // start under a GUID table's area, one a partition from sector 1 lies over, a volume that claims
    // the disk but holds less of it than the area.
    std::vector<account_item_name> volumesNotNamed() const;
    // The volume label; empty without one (also when unknown).
    FXWString getLabel() const { return label.value_or(FXWString()); }
    int getSizeUnit() const;
    int getFractionDigits() const;

private:
    FXQDaHolder(const FXQDaHolder&) = default;
    void clearCache() const;
    std::optional<double> byteSize() const;
    bool readsAsThisHolder() const;
    bool nameText(FXWString& out, bool ticksOffered = true) const;
    // The label of the engine's current holder read whole where its label bytes cut it; empty
    // otherwise.
    std::string wholeLabel() const;
    // The partition's foundVolume and its label, read from the engine's current holder.
    void loadFoundVolume() const;
    bool amountText(int column, FXWString& out) const;

    uint64_t computerId = 0;
    uint64_t diskId = 0;
    uint64_t partitionId = 0;
    mutable std::optional<uint64_t> firstSector;
    mutable std::optional<uint64_t> sizeSectors;
    mutable std::optional<uint64_t> partitionNumber;
    mutable std::optional<FXuint> driveLetter;
    mutable std::optional<uint64_t> boundB, boundA;
    mutable std::optional<uint64_t> sectorSize;
    mutable std::optional<uint64_t> usedSectors;
    mutable std::optional<uint64_t> typeByte;
    mutable std::optional<uint64_t> fsKind;
    mutable bool fsExt4 = false;
    mutable uint32_t fatWidth = 16;
    mutable std::optional<FXWString> label;
    // libblkid's name for what claims the disk (claimedByForeign).
    mutable std::optional<FXWString> claimType;
    // What libblkid names in a partition whose file system the engine does not know ("Btrfs
    // volume"); unset for nothing found.
    mutable std::optional<FXWString> foundVolume;
    mutable std::optional<uint64_t> fsMessageCode;
    mutable FXWString fsMessageText;
    mutable std::optional<uint64_t> tableState;
    // What claims this holder's area (DA_HOLDER_CLAIM).
    mutable std::optional<uint64_t> holderClaim;
    // libblkid's word for what claims the disk, as the engine answers it (claimedByForeign).
    mutable std::string claimWord;
    mutable std::vector<account_item_name> accountNames;
    // The queries behind the attributes column all succeeded.
    mutable bool attributesKnown = false;
};
