// The disks and partitions stored in a backup archive, shown as a second computer beside the local
// one, so that the engine's queries answer for them as for local disks (read-only). The archive
// object comes from a host: nothing in this program reads an archive format; DA_OPEN_ARCHIVE is
// given one and the engine owns it from then on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/holder.h"
#include "fsengine/generic/partition_info.h"

// What a backup archive offers, entry by entry: each entry is a disk or a partition of the last disk
// before it. Results of the read operations: 0 success.
class backup_archive {
public:
    static constexpr size_t DISK_RECORD_SIZE = 108;
    static constexpr size_t PARTITION_RECORD_SIZE = 32;
    using disk_record = std::array<uint8_t, DISK_RECORD_SIZE>;
    using partition_record = std::array<uint8_t, PARTITION_RECORD_SIZE>;

    virtual ~backup_archive() = default;
    // The partition's file system (at least its first sector and sector count) and its record.
    virtual uint32_t readPartition(uint32_t index, resizer::partition_info& info,
                                   partition_record& record) = 0;
    virtual uint32_t entryCount() = 0;
    virtual bool isDiskEntry(uint32_t index) = 0;
    virtual uint32_t readDisk(uint32_t index, disk_record& record) = 0;
    // A disk object that reads the stored disk, owned by the archive; null when there is none.
    virtual simpledisk* openImage(uint32_t index) = 0;
};

// The disk record, field by field.
struct archive_disk_record {
    uint32_t tag = 0; // the disk's place among the archive's disks
    uint32_t last_sector = 0;
    uint8_t sectors_per_track = 0, max_head = 0;
    uint32_t cylinders = 0, sector_size = 0;
    bool bios_known = false;
    uint8_t bios_number = 0;
    uint32_t kind = 0, host = 0, bus = 0, target = 0;
    std::string name;
    bool flag = false;
    // False when the record cannot describe a disk (a sector size that is not a power of two from
    // 512 to 4096).
    bool decode(const backup_archive::disk_record& bytes);
};

// The partition record, field by field.
struct archive_partition_record {
    bool primary = false, active = false;
    uint32_t entry_state = 0;
    uint8_t type = 0;
    std::array<uint8_t, LETTER_SETS> letters{};
    std::array<uint32_t, NUMBER_SCHEMES> numbers{};
    // False for an entry state or a drive letter the model does not know.
    bool decode(const backup_archive::partition_record& bytes);
};

class archive_computer : public da_computer {
public:
    explicit archive_computer(std::unique_ptr<backup_archive> archive) : archive_(std::move(archive)) {}
    // The plain views read through images that the archive owns: they go before it.
    ~archive_computer() override;
    bool isLocal() const override { return false; }
    backup_archive* archive() const { return archive_.get(); }

private:
    std::unique_ptr<backup_archive> archive_;
};

// The stored disk itself, as a plain disk over the image that the archive gives for it: its sectors
// and partition tables as they were stored, read-only. The image belongs to the archive.
class arc_pln_disk : public plain_disk {
public:
    // Sector size, last sector and geometry are the archive disk's.
    arc_pln_disk(simpledisk* image, const stddisk& shape);
    bool raw_io(int op, uint64_t first, void* buffer, uint64_t count, uint64_t& done) override;

private:
    simpledisk* image_;
};

// A disk of the archive: its own sectors are not read (a flush succeeds, nothing else).
class archive_disk : public stddisk {
public:
    archive_disk(uint32_t index, bool has_record) : index_(index), has_record_(has_record) {}
    ~archive_disk() override;
    bool raw_io(int op, uint64_t first, void* buffer, uint64_t count, uint64_t& done) override;
    // The disk's place among the archive's disks.
    uint32_t position() const override { return tag; }
    uint32_t index() const { return index_; }
    bool hasRecord() const { return has_record_; }
    // The plain view of the stored disk, made on the first call, its tables read (without ids, linked
    // into no holder list); null for a disk without record or when the archive gives no image.
    arc_pln_disk* plainView();
    void dropPlainView() { plain_.reset(); }

    uint32_t tag = 0;
    bool record_flag = false;
    uint64_t rate = 0; // DA_ARCHIVE_RATE; 0: not set

private:
    uint32_t index_;
    bool has_record_;
    std::unique_ptr<arc_pln_disk> plain_;
};

// A partition of the archive: what the partition record says, not what a table holds.
class archive_holder : public partition_holder {
public:
    archive_holder(archive_disk* disk, uint32_t index);
    uint8_t typeByte() const override { return record.type; }
    bool isActive() const override { return record.primary && record.active; }
    uint32_t entryState() const override { return record.entry_state; }
    bool isPrimary() const override { return record.primary; }
    // Letters and numbers are the archive's, never given anew.
    void assignLetter(int, uint8_t&, uint32_t) override {}
    void resetLetters() override {}
    void assignNumber(int, uint32_t*) override {}
    bool setVolumeLetter(int, uint8_t, bool) override { return false; }

    uint32_t index;
    uint32_t read_result = 1; // readPartition's answer (0: success)
    archive_partition_record record;
};

// Builds the archive computer (with its disks, partitions and their file-system records) from the
// archive; null when a record does not parse (the archive object is deleted with what was built).
archive_computer* openArchiveComputer(std::unique_ptr<backup_archive> archive);
