/*
 * Keeps every computer in one global doubly linked list and every computer's disks in a second
 * one, with the links stored in the objects themselves. Constructing a computer links it at the
 * end; destroying it deletes its disks and then unlinks it. The finders and the whole-program
 * helpers further down are plain walks over these two lists. Only the id counter and the path
 * resolver are atomic, so code that builds, destroys or walks computers on several threads must do
 * its own locking.
 */
#include "disks/computer.h"

#include <atomic>
#include <cstdlib>

#include "disks/device_scan.h"
#include "disks/disk.h"
#include "disks/speed_measurement.h"

namespace {

da_computer* first_computer = nullptr;
da_computer* last_computer = nullptr;
local_computer* the_local_computer = nullptr;
std::atomic<uint32_t> next_computer_id{1};
std::atomic<partition_path_resolver_fn> path_resolver{nullptr};

void destroy_all_at_exit() {
    destroyComputers();
}

} // namespace

da_computer::da_computer() : id_(next_computer_id.fetch_add(1)) {
    // The static initialiser runs once, so the exit handler is registered with the first computer
    // built and not again for later ones.
    static bool registered = (std::atexit(destroy_all_at_exit), true);
    (void)registered;
    previous_ = last_computer;
    if (last_computer)
        last_computer->next_ = this;
    else
        first_computer = this;
    last_computer = this;
}

da_computer::~da_computer() {
    // The disks go while this computer is still linked in the global list.
    deleteDisks();
    if (previous_)
        previous_->next_ = next_;
    else if (first_computer == this)
        first_computer = next_;
    if (next_)
        next_->previous_ = previous_;
    else if (last_computer == this)
        last_computer = previous_;
}

void da_computer::appendDisk(stddisk* disk) {
    insertDiskAfter(last_disk_, disk);
}

// A non-null `after` must already be in this computer's list; this is not checked. With the list
// A, B, inserting X after A sets X's links to A and B, then B's back link and A's forward link to
// X.
void da_computer::insertDiskAfter(stddisk* after, stddisk* disk) {
    if (!disk) return;
    // This must come before the links are overwritten, because removeDisk reads them to close the
    // gap in the old list.
    if (disk->computer_) disk->computer_->removeDisk(disk);
    disk->computer_ = this;
    disk->previous_ = after;
    disk->next_ = after ? after->next_ : first_disk_;
    if (disk->next_)
        disk->next_->previous_ = disk;
    else
        last_disk_ = disk;
    if (after)
        after->next_ = disk;
    else
        first_disk_ = disk;
}

void da_computer::removeDisk(stddisk* disk) {
    if (!disk || disk->computer_ != this) return;
    // A disk can name this computer without being in its list yet (a local disk not yet appended).
    bool listed = disk->previous_ || disk->next_ || first_disk_ == disk;
    // An unlisted disk has two null links, so unlinking it would set both first_disk_ and
    // last_disk_ to null and lose the whole list.
    if (listed) {
        if (disk->previous_)
            disk->previous_->next_ = disk->next_;
        else
            first_disk_ = disk->next_;
        if (disk->next_)
            disk->next_->previous_ = disk->previous_;
        else
            last_disk_ = disk->previous_;
    }
    disk->next_ = disk->previous_ = nullptr;
    disk->computer_ = nullptr;
}

void da_computer::deleteDisks() {
    // removeDisk moves first_disk_ on, so the head is read afresh each round until the list is
    // empty.
    while (stddisk* disk = first_disk_) {
        // Holders are cleared while the disk still has its computer and its place in the list.
        disk->clearHolders();
        removeDisk(disk);
        forget_speed_measurement(disk);
        delete disk;
    }
}

stddisk* da_computer::diskAt(uint32_t position) const {
    if (position == 0) return nullptr;
    stddisk* disk = first_disk_;
    // Counting starts on the first disk, so position 3 takes two steps.
    for (uint32_t i = 1; disk && i < position; ++i)
        disk = disk->next_;
    return disk;
}

uint32_t da_computer::diskCount() const {
    uint32_t n = 0;
    for (stddisk* disk = first_disk_; disk; disk = disk->next_)
        ++n;
    return n;
}

uint32_t da_computer::positionOf(const stddisk* disk) const {
    uint32_t n = 1;
    for (stddisk* d = first_disk_; d; d = d->next_, ++n)
        if (d == disk) return n;
    return 0;
}

local_computer::local_computer() {
    the_local_computer = this;
}

local_computer::~local_computer() {
    // A newer local computer may have taken the pointer, and destroying the older one must leave
    // it alone. The base destructor runs after this, so localComputer() is already null while the
    // disks are being deleted.
    if (the_local_computer == this) the_local_computer = nullptr;
}

uint32_t local_computer::partitionOfPath(const char16_t* path) {
    // Loaded once, so a resolver swapped to null between the test and the call cannot lead to a
    // null call.
    partition_path_resolver_fn resolver = path_resolver.load();
    return resolver ? resolver(path) : 0;
}

partition_path_resolver_fn set_partition_path_resolver(partition_path_resolver_fn resolver) {
    return path_resolver.exchange(resolver);
}

local_computer* localComputer() {
    return the_local_computer;
}

local_computer* getLocalComputer() {
    if (!the_local_computer) {
        // The constructor publishes the pointer, so code that asks for the local computer during
        // the scan gets this one, still filling, and does not build a second. It is owned by the
        // global list and freed through destroyComputers.
        auto* computer = new local_computer;
        scanDevices(*computer);
        computer->afterScan();
    }
    return the_local_computer;
}

da_computer* firstComputer() {
    return first_computer;
}

da_computer* nextComputer(da_computer* computer, const computer_filter& filter) {
    for (da_computer* c = computer ? computer->next() : first_computer; c; c = c->next())
        if (!filter || filter(c)) return c;
    return nullptr;
}

da_computer* findComputer(uint32_t id) {
    for (da_computer* c = first_computer; c; c = c->next())
        if (c->id() == id) return c;
    return nullptr;
}

void destroyComputers(const computer_filter& filter) {
    da_computer* c = first_computer;
    while (c) {
        // The link is read before the computer may be deleted. The filter must therefore not
        // destroy other computers itself.
        da_computer* next = c->next();
        if (!filter || filter(c)) delete c;
        c = next;
    }
}

bool anyComputerChanged() {
    for (da_computer* c = first_computer; c; c = c->next())
        if (c->changed) return true;
    return false;
}

void saveLetterMasks() {
    // There is one saved mask per computer, so a second save replaces the first.
    for (da_computer* c = first_computer; c; c = c->next())
        c->saved_letter_mask = c->letter_mask;
}

void restoreLetterMasks() {
    for (da_computer* c = first_computer; c; c = c->next())
        c->letter_mask = c->saved_letter_mask;
}

stddisk* nextDisk(stddisk* disk) {
    da_computer* computer;
    if (disk) {
        if (disk->nextInComputer()) return disk->nextInComputer();
        // A disk that belongs to no computer ends the walk.
        computer = disk->computer() ? disk->computer()->next() : nullptr;
    } else {
        computer = first_computer;
    }
    // Computers without disks are skipped, so null means that no later computer has one.
    for (; computer; computer = computer->next())
        if (computer->firstDisk()) return computer->firstDisk();
    return nullptr;
}

stddisk* find_disk_by_id(uint32_t id) {
    if (id == 0) return nullptr;
    for (stddisk* disk = nextDisk(nullptr); disk; disk = nextDisk(disk))
        if (disk->id() == id) return disk;
    return nullptr;
}

stddisk* findBiosDisk(da_computer* computer, uint8_t number) {
    if (!computer) return nullptr;
    // When several disks match, the first in list order wins.
    for (stddisk* disk = computer->firstDisk(); disk; disk = disk->nextInComputer())
        if (disk->biosKnown() && disk->biosNumber() == number) return disk;
    return nullptr;
}

stddisk* firstBiosDisk(stddisk* disk) {
    if (!disk || !disk->biosKnown()) return nullptr;
    // The answer may be the given disk itself.
    return findBiosDisk(disk->computer(), 0x80);
}

stddisk* findBySignature(da_computer* computer, uint32_t signature) {
    if (!computer) return nullptr;
    for (stddisk* disk = computer->firstDisk(); disk; disk = disk->nextInComputer())
        if (disk->biosKnown() && disk->diskSignature() == signature) return disk;
    return nullptr;
}

void flushAllDisks() {
    for (stddisk* disk = nextDisk(nullptr); disk; disk = nextDisk(disk)) {
        // This is only the out-parameter that io asks for; its value is not read, and the walk
        // goes on to the next disk.
        uint64_t done = 0;
        disk->io(DISK_FLUSH, 0, nullptr, 1, done);
    }
}

void beginIoRunOnAllDisks() {
    for (stddisk* disk = nextDisk(nullptr); disk; disk = nextDisk(disk))
        disk->begin_io_run();
}
