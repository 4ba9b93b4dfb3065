// The partition model: every area of a disk that is shown or worked on is a holder.
//
//   holder            free space (and the base of the others)
//   partition_holder  a partition described by a table entry
//   table_holder      a partition-table sector (the MBR, an extended table) with its four entries
//
// Table holders form one tree per disk: the MBR is the root, each entry's child is a partition or
// the next extended table. The tree owns its holders. Besides the tree each disk keeps all its
// holders (tables, partitions and free space) in stddisk::holders, ordered by first sector; free
// space lives only in that list and is rebuilt with it (disks/layout.h).
//
// Sector numbers are 64-bit in memory; the entries keep their 32-bit on-disk fields.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "disks/mbr_entry.h"

class stddisk;
class da_computer;
class table_holder;
class vol_handler;
struct table_entry;
struct partition_info; // the file-system description of a partition (file-system engine)
struct fs_info;        // what the engine keeps of a partition's file system (disks/engine/fs_info.h)

// Holder flags.
constexpr uint32_t HOLDER_OVERLAPS = 1;       // shares sectors with another holder
constexpr uint32_t HOLDER_READ_FAILED = 2;    // the table sector could not be read
constexpr uint32_t HOLDER_NO_SIGNATURE = 4;   // no 0xAA55 on the table sector, or a refresh is pending
constexpr uint32_t HOLDER_WRITE_FAILED = 8;   // writing the table sector failed
constexpr uint32_t HOLDER_BEYOND_DISK = 16;   // the area runs past the disk's last sector
constexpr uint32_t HOLDER_CHAIN_DAMAGED = 32; // a link of this table loops back or the chain is too deep

// Entry states.
constexpr uint32_t ENTRY_NORMAL = 0;
constexpr uint32_t ENTRY_HIDDEN = 1;      // a hidden type (bit 4 set, or 0xBB with the real type kept)
constexpr uint32_t ENTRY_NOT_PRESENT = 2; // listed in the boot-manager area but type 0 on disk

constexpr uint8_t NO_LETTER = 127;
constexpr uint32_t NO_NUMBER = 0xFFFF;
constexpr int LETTER_SETS = 8;
constexpr int NUMBER_SCHEMES = 3;

// Hide states.
constexpr uint32_t HOLDER_VISIBLE = 0;
constexpr uint32_t HOLDER_PARTLY_HIDDEN = 1;
constexpr uint32_t HOLDER_HIDDEN = 2;

// What removeEntry hands back when asked: the removed partition's id and volume handler.
struct removed_partition {
    uint32_t id = 0;
    vol_handler* handler = nullptr; // owned by the receiver
};

class holder {
public:
    holder(stddisk* disk, uint64_t first, uint64_t count);
    virtual ~holder();
    holder(const holder&) = delete;
    holder& operator=(const holder&) = delete;

    // Links in the disk's holder list.
    holder* next = nullptr;
    holder* previous = nullptr;
    uint64_t first_sector;
    uint64_t sector_count;
    uint8_t entry_index = 0;
    table_holder* parent_table = nullptr;
    stddisk* disk;
    uint32_t flags = 0;
    holder* order_link = nullptr; // the next holder of the ordered display list
    uint32_t visit_index = 0;
    uint32_t hide_state = HOLDER_VISIBLE;
    uint8_t mark = 0;

    uint64_t lastSector() const { return sector_count ? first_sector + sector_count - 1 : first_sector; }
    // The parent entry's record, or null without a parent.
    table_entry* parentEntry() const;

    virtual void removeEntry(bool update, bool release, removed_partition* out) {}
    virtual uint32_t word() const { return 0; }
    virtual uint32_t id() const { return 0; }
    virtual uint8_t letter(int set) const { return ' '; }
    virtual uint32_t letterValue(int set) const { return 0; }
    virtual uint32_t number(int scheme) const { return 0; }
    virtual table_entry* entries() { return nullptr; }
    virtual uint8_t typeByte() const;
    virtual std::shared_ptr<partition_info>* fsInfo() { return nullptr; }
    virtual vol_handler* volumeHandler() const { return nullptr; }
    virtual uint8_t isDirty() const { return 0; }
    virtual bool isActive() const;
    virtual bool isFreeSpace() const { return true; }
    virtual uint32_t entryState() const;
    virtual bool isPartition() const { return false; }
    virtual bool isPrimary() const;
    bool isLogical() const { return parent_table && !isPrimary(); }
    virtual bool isTable() const { return false; }
    virtual uint8_t wasRead() const { return 0; }
    virtual uint32_t lockState() const { return 0; }
    virtual void setActive(bool update) {}
    virtual void setWord(uint32_t) {}
    virtual void setId(uint32_t) {}
    virtual void assignLetter(int set, uint8_t& next_letter, uint32_t value) {}
    virtual void setHidden(bool hidden) {}
    virtual void attachVolumeHandler(vol_handler* handler);
    virtual void setDirty(bool) {}
    // Clears the pending-refresh flag and rebuilds the layout of the disk's computer.
    void refreshLayout();
    virtual void detachVolumeHandler() {}
    virtual void obtainVolumeHandler(bool notify, vol_handler* handler, uint8_t letter) {}
    virtual void releaseLetterBit() {}
    virtual bool lockVolume(uint32_t flags) { return true; }
    virtual bool setVolumeLetter(int set, uint8_t letter, bool notify) { return false; }
    virtual void unlockVolume(uint32_t flags) {}
    virtual void resetLetters() {}
    virtual void setLetter(int set, uint8_t letter) {}
    virtual void setNumber(int scheme, uint32_t number) {}
    virtual void assignNumber(int scheme, uint32_t* counters) {}
    virtual void afterRead() {}
};

class partition_holder : public holder {
public:
    partition_holder(stddisk* disk, uint64_t first, uint64_t count, uint32_t id);
    ~partition_holder() override;

    std::shared_ptr<partition_info> fs_info;
    // The engine's record of this partition's file system; holders made anew get one at the next analysis.
    std::shared_ptr<::fs_info> fs_record;
    std::array<uint8_t, LETTER_SETS> letters{};
    std::array<uint32_t, LETTER_SETS> letter_values{};
    std::array<uint32_t, NUMBER_SCHEMES> numbers{};
    uint32_t word_ = 0;
    uint32_t id_ = 0;
    std::unique_ptr<vol_handler> handler;

    void removeEntry(bool update, bool release, removed_partition* out) override;
    uint32_t word() const override { return word_; }
    uint32_t id() const override { return id_; }
    uint8_t letter(int set) const override { return letters[set & 7]; }
    uint32_t letterValue(int set) const override { return letter_values[set & 7]; }
    uint32_t number(int scheme) const override { return scheme >= 0 && scheme < 3 ? numbers[scheme] : 0; }
    std::shared_ptr<partition_info>* fsInfo() override { return &fs_info; }
    vol_handler* volumeHandler() const override { return handler.get(); }
    bool isFreeSpace() const override { return false; }
    bool isPartition() const override { return true; }
    uint32_t lockState() const override;
    void setActive(bool update) override;
    void setWord(uint32_t w) override { word_ = w; }
    void setId(uint32_t id) override { id_ = id; }
    void assignLetter(int set, uint8_t& next_letter, uint32_t value) override;
    void setHidden(bool hidden) override;
    void attachVolumeHandler(vol_handler* h) override;
    void detachVolumeHandler() override;
    void obtainVolumeHandler(bool notify, vol_handler* h, uint8_t letter) override;
    void releaseLetterBit() override;
    bool lockVolume(uint32_t flags) override;
    bool setVolumeLetter(int set, uint8_t letter, bool notify) override;
    void unlockVolume(uint32_t flags) override;
    void resetLetters() override;
    void setLetter(int set, uint8_t letter) override { letters[set & 7] = letter; }
    void setNumber(int scheme, uint32_t n) override {
        if (scheme >= 0 && scheme < 3) numbers[scheme] = n;
    }
    void assignNumber(int scheme, uint32_t* counters) override;
};

// The one area of a disk that something else claims whole (stddisk::claim): a GUID partition table
// or a volume without a table. Like free space it lives only in the holder list and is made anew
// with it; unlike free space nothing may be made in it, and it is neither a partition nor a table,
// so nothing is offered on it but the wipe of the whole disk.
class claimed_holder : public holder {
public:
    claimed_holder(stddisk* disk, uint64_t first, uint64_t count, uint8_t claim);
    ~claimed_holder() override;

    const uint8_t claim;
    // The engine's record of the volume that claims the disk.
    std::shared_ptr<::fs_info> fs_record;

    // What a GUID partition table's protective entry carries.
    uint8_t typeByte() const override { return claim == DISK_CLAIM_GPT ? MBR_PROTECTIVE_TYPE : 0; }
    bool isFreeSpace() const override { return false; }
};

// An entry of a table: the on-disk bytes and what the model keeps with them.
struct table_entry {
    mbr_entry entry;
    uint32_t state = ENTRY_NORMAL;
    uint32_t word = 0;
    holder* child = nullptr; // owned by the tree
    void clear() {
        entry.clear();
        state = ENTRY_NORMAL;
        word = 0;
        child = nullptr;
    }
};

class table_holder : public holder {
public:
    table_holder(stddisk* disk, uint64_t sector);
    // Deletes the children (the subtree).
    ~table_holder() override;

    uint8_t read_from_disk = 0;
    uint8_t dirty = 0;
    std::array<table_entry, 4> slots{};

    uint32_t number(int scheme) const override;
    table_entry* entries() override { return slots.data(); }
    uint8_t typeByte() const override;
    uint8_t isDirty() const override { return dirty; }
    bool isFreeSpace() const override { return false; }
    bool isTable() const override { return true; }
    uint8_t wasRead() const override { return read_from_disk; }
    void setDirty(bool d) override { dirty = d ? 1 : 0; }
    void afterRead() override { read_from_disk = 1; }

    bool isRoot() const { return parent_table == nullptr; }
    // Hands the subtree over without deleting it (the entries' children are cleared).
    void releaseChildren();
};

// Partition ids: partitions read from tables get odd ids 219, 221 ...; partitions the engine makes
// or copies get even ids 220, 222 .... The even counter is saved and restored so that replaying the
// engine's journal gives the same ids.
uint32_t nextReadPartitionId();
uint32_t nextMadePartitionId();
uint32_t savedMadeIdCounter();
void saveMadeIdCounter();
void restoreMadeIdCounter();

// The holder after `h` (the first when null) over the holder lists of all disks of all computers,
// or of one computer only.
holder* next_partition(holder* h, da_computer* computer = nullptr);
holder* findPartition(uint32_t id);
holder* findPartitionByLetter(da_computer* computer, int set, uint8_t letter);
holder* findByNumber(stddisk* disk, int scheme, uint32_t number);
holder* findPartitionOfPath(da_computer* computer, const char16_t* path);
// The holder is on the disk with that id and shares at least one sector with [first, first+count).
bool holderOverlaps(const holder* h, uint32_t disk_id, uint64_t first, uint64_t count);
holder* findOverlappingHolder(stddisk* disk, uint64_t first, uint64_t count);
// Every holder's mark := 0 and every disk's matched byte := 0.
void clearMarks();

// Holder-list maintenance of a disk.
void linkHolderSorted(stddisk* disk, holder* h);
// The same place, sought from the list's end: in a list in disk order, where holders come in disk
// order, found at once. A list out of order takes linkHolderSorted.
void linkHolderSortedFromEnd(stddisk* disk, holder* h);
void unlinkHolder(stddisk* disk, holder* h);
