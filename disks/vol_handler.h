// Volume handlers: a host operating system's view of a partition (its drive letter, whether it is
// mounted, whether it can be locked for exclusive use). The engine locks a disk's volumes before it
// changes the disk and unlocks them afterwards.
//
// This system makes no handlers (da_computer::makeVolumeHandler answers none), so every partition is
// without one and every lock succeeds at once; the interface is what a host that supplies handlers
// must meet.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class holder;
class partition_holder;
class stddisk;

// Bits of a handler's flags and of the flags a lock is taken with.
constexpr uint32_t VOLUME_LOCK_STOP_ON_FAILURE = 1; // lockDiskVolumes: stop at the first failure
constexpr uint32_t VOLUME_LOCK_QUIET = 2;           // do not ask the user about a failed lock
constexpr uint32_t VOLUME_LOCK_FORCED = 4;          // locked by force

class vol_handler {
public:
    vol_handler() = default;
    // A handler made from another mirrors it: the two are twins and share flags and don't-ask.
    explicit vol_handler(vol_handler& other);
    virtual ~vol_handler();
    vol_handler& operator=(const vol_handler&) = delete;

    // A handler for a copied partition.
    virtual vol_handler* copy() = 0;
    virtual bool isMounted() = 0;
    virtual uint8_t letter() = 0;
    virtual void setLetter(uint8_t letter) = 0;
    // The value handed to volume_locked_hook.
    virtual uint32_t id() = 0;
    // The values handed to volume_changed_hook.
    virtual uint64_t partitionAppeared(partition_holder* partition) = 0;
    virtual void partitionGone() = 0;
    virtual std::u16string description() { return {}; }
    virtual bool tryLock() = 0;
    virtual uint64_t mountObject() = 0;
    virtual void forceUnmount() = 0;
    virtual void unlock() = 0;

    uint32_t flags = 0;
    bool dont_ask_again = false;
    vol_handler* twin() const { return twin_; }
    // Copies flags and don't-ask to the twin.
    void syncTwin();

private:
    vol_handler* twin_ = nullptr;
};

// Locks one handler; see vol_handler.cpp for the protocol with volume_locked_hook.
bool lockVolume(vol_handler* handler, uint32_t flags, void* caller, bool quiet);
void unlockVolume(vol_handler* handler, uint32_t flags);

// Locks every volume of a disk's partitions in walk order; on failure (with
// VOLUME_LOCK_STOP_ON_FAILURE) or cancel, unlocks those locked before and fails.
bool lockDiskVolumes(stddisk* disk, uint32_t flags, const std::atomic<uint8_t>* cancel, bool no_progress);
// Unlocks a disk's volumes in walk order, stopping before `up_to` (all when null).
void unlockDiskVolumes(stddisk* disk, uint32_t flags, holder* up_to = nullptr);
void unlockAllVolumes(uint32_t flags, holder* up_to = nullptr);
// The partitions of the disk whose lock state is 0 (a handler that holds no lock).
uint32_t countLockable(stddisk* disk);

// How many volumes are locked by force in this run.
uint32_t forceLockCount();
