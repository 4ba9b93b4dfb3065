// Computers: a computer is a list of disk objects, and all computers stand in one global list. The
// system builds one, the local computer, whose disks are the machine's block devices found in the
// device tree (disks/device_scan.h).
//
// A computer owns its disks: destroying it deletes every disk in its list.
#pragma once

#include <cstdint>
#include <functional>

class stddisk;
class partition_holder;
class vol_handler;

class da_computer {
public:
    // Takes the next id and joins the end of the computer list.
    da_computer();
    virtual ~da_computer();
    da_computer(const da_computer&) = delete;
    da_computer& operator=(const da_computer&) = delete;

    // A volume handler for a partition of this computer; none here.
    virtual vol_handler* makeVolumeHandler(partition_holder* partition) { return nullptr; }
    // The id of the partition a path lies on; 0 when none is known.
    virtual uint32_t partitionOfPath(const char16_t* path) { return 0; }
    virtual bool isLocal() const { return true; }
    virtual void afterScan() {}

    // The disk list, in the order found.
    void appendDisk(stddisk* disk);
    // Puts disk after `after`; at the front when after is null.
    void insertDiskAfter(stddisk* after, stddisk* disk);
    // Takes the disk out of the list (it stays alive); nothing when it is not in it.
    void removeDisk(stddisk* disk);
    void deleteDisks();
    stddisk* firstDisk() const { return first_disk_; }
    stddisk* lastDisk() const { return last_disk_; }
    stddisk* diskAt(uint32_t position) const; // 1-based; null past the end
    uint32_t diskCount() const;
    uint32_t positionOf(const stddisk* disk) const; // 1-based; 0 when not in the list

    uint32_t id() const { return id_; }
    da_computer* next() const { return next_; }
    da_computer* previous() const { return previous_; }

    // Engine state kept with the computer.
    bool changed = false;
    uint32_t status_word = 0; // 0: usable
    uint32_t saved_letter_mask = 0;
    uint32_t letter_mask = 0; // bit n set: letter 'C' + n is free to be given
    uint8_t engine_byte_a = 0, engine_byte_b = 0;
    uint32_t engine_word = 7;
    uint32_t handler_letter_set = 8; // the letter set that takes the volume handlers' letters; 8 none
    uint32_t disk_order_mode = 0;    // 0: drive letters follow BIOS numbers; else list order

private:
    da_computer* next_ = nullptr;
    da_computer* previous_ = nullptr;
    stddisk* first_disk_ = nullptr;
    stddisk* last_disk_ = nullptr;
    uint32_t id_;
};

// The machine this program runs on. There is one at a time.
class local_computer : public da_computer {
public:
    local_computer();
    ~local_computer() override;
    uint32_t partitionOfPath(const char16_t* path) override;
};

// The local computer, or null when none is built.
local_computer* localComputer();
// The local computer, built (and its devices scanned) first when there is none.
local_computer* getLocalComputer();

// The drive mounter's answer to "which partition carries this path" (a path that begins with a drive
// letter and a colon); the local computer asks it. Answers the previous resolver.
using partition_path_resolver_fn = uint32_t (*)(const char16_t* path);
partition_path_resolver_fn set_partition_path_resolver(partition_path_resolver_fn resolver);

using computer_filter = std::function<bool(da_computer*)>;

da_computer* firstComputer();
// The next computer after `computer` (the first when null) that the filter accepts (all without one).
da_computer* nextComputer(da_computer* computer, const computer_filter& filter = {});
da_computer* findComputer(uint32_t id);
// Destroys every computer the filter accepts (all without one).
void destroyComputers(const computer_filter& filter = {});
bool anyComputerChanged();
void saveLetterMasks();
void restoreLetterMasks();

// Finders over all computers.
// The disk after `disk`, going on into the following computers; the first disk when null. Disks that
// are not present are included: callers that care test `present`.
stddisk* nextDisk(stddisk* disk);
stddisk* find_disk_by_id(uint32_t id); // null for 0
// The disk of `computer` whose BIOS number is known and equals `number`.
stddisk* findBiosDisk(da_computer* computer, uint8_t number);
// For a disk with a known BIOS number: the disk of its computer with BIOS number 0x80.
stddisk* firstBiosDisk(stddisk* disk);
// The disk of `computer` with a known BIOS number and this disk signature.
stddisk* findBySignature(da_computer* computer, uint32_t signature);

// Commit helper: io(DISK_FLUSH, 0, none, 1) on every disk of every computer.
void flushAllDisks();
// Starts a new run of queued operations on every disk of every computer (stddisk::begin_io_run).
void beginIoRunOnAllDisks();
