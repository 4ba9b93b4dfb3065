/*
 * Keeps the pieces of a disk in two structures: a tree of tables, whose slots own their children,
 * and a per-disk list sorted by first sector, which the finders walk. A holder stores no type,
 * boot flag or entry state of its own but reads them from its slot in the parent table, so edits
 * go to that slot and mark the table dirty only when the caller asks for an update. Removing an
 * entry or refreshing a holder ends in a rebuild of the disk's layout, while hiding a partition or
 * changing its volume's letter ends in a new assignment of drive letters.
 */
#include "disks/holder.h"

#include <atomic>

#include "disks/boot_marker.h"
#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/disk_hooks.h"
#include "disks/drive_letters.h"
#include "disks/layout.h"
#include "disks/table_io.h"
#include "disks/vol_handler.h"

namespace {

// Both counters step by 2 from starts of different parity, so the two kinds of id never meet: 219,
// 221, 223 for one and 220, 222, 224 for the other. A changed start or step must keep one odd and
// the other even.
std::atomic<uint32_t> next_read_id{219};
std::atomic<uint32_t> next_made_id{220};
uint32_t saved_made_id = 220;

} // namespace

uint32_t nextReadPartitionId() {
    return next_read_id.fetch_add(2);
}
uint32_t nextMadePartitionId() {
    return next_made_id.fetch_add(2);
}
uint32_t savedMadeIdCounter() {
    return saved_made_id;
}
void saveMadeIdCounter() {
    saved_made_id = next_made_id.load();
}
// Ids handed out since the save are handed out again after this, so partitions made in between
// must no longer be in use, or findPartition would find two with one id.
void restoreMadeIdCounter() {
    next_made_id = saved_made_id;
}

// ---- holder

holder::holder(stddisk* d, uint64_t first, uint64_t count)
    : first_sector(first), sector_count(count), disk(d) {}

holder::~holder() = default;

// Null for a holder without a parent table, such as the root; the mask keeps the index within the
// four slots.
table_entry* holder::parentEntry() const {
    return parent_table ? &parent_table->slots[entry_index & 3] : nullptr;
}

uint8_t holder::typeByte() const {
    const table_entry* e = parentEntry();
    return e ? e->entry.type() : 0;
}

// isPrimary comes first because it proves there is a parent table, without which parentEntry gives
// null.
bool holder::isActive() const {
    return isPrimary() && (parentEntry()->entry.boot() & 0x80);
}

uint32_t holder::entryState() const {
    const table_entry* e = parentEntry();
    return e ? e->state : 0;
}

bool holder::isPrimary() const {
    return parent_table && !parent_table->parent_table;
}

// The handler passes to the callee in every case. A plain holder has nowhere to keep one, so it is
// destroyed here.
void holder::attachVolumeHandler(vol_handler* handler) {
    delete handler;
}

void holder::refreshLayout() {
    flags &= ~HOLDER_NO_SIGNATURE;
    afterRead();
    rebuildLayoutOf(disk, WALK_COLLAPSE);
}

// ---- partition_holder

partition_holder::partition_holder(stddisk* d, uint64_t first, uint64_t count, uint32_t id)
    : holder(d, first, count), id_(id) {
    resetLetters();
}

partition_holder::~partition_holder() = default;

claimed_holder::claimed_holder(stddisk* d, uint64_t first, uint64_t count, uint8_t claim_kind)
    : holder(d, first, count), claim(claim_kind) {}

claimed_holder::~claimed_holder() = default;

// Destroys the holder itself at the end, so the caller must not touch it afterwards. The marker is
// cleared first, while the slot still describes the partition. With `out` the handler is handed
// over and becomes the caller's to free; without it, the handler dies with the partition.
void partition_holder::removeEntry(bool update, bool release, removed_partition* out) {
    if (update) clearMarkerOf(this);
    stddisk* d = disk;
    if (table_entry* e = parentEntry()) {
        e->clear();
        if (update) parent_table->setDirty(true);
    }
    // Off the list before the rebuild: the tree no longer holds it.
    unlinkHolder(d, this);
    parent_table = nullptr;
    rebuildLayoutOf(d, WALK_COLLAPSE);
    if ((update || release) && handler) {
        ::lockVolume(handler.get(), VOLUME_LOCK_QUIET, nullptr, true);
        handler->partitionGone();
    }
    if (out) {
        out->id = id_;
        out->handler = handler.release();
    }
    delete this;
}

uint32_t partition_holder::lockState() const {
    return handler ? handler->flags : 2;
}

// Walks all four slots, so that setting one boot flag clears the others. A slot that already has
// the wanted value is left alone, and a table that needs no change does not become dirty.
void partition_holder::setActive(bool update) {
    if (!isPrimary()) return;
    for (unsigned i = 0; i < 4; ++i) {
        table_entry& e = parent_table->slots[i];
        uint8_t want = i == entry_index ? 0x80 : 0;
        if (e.entry.boot() != want) {
            e.entry.setBoot(want);
            if (update) parent_table->setDirty(true);
        }
    }
}

void partition_holder::assignLetter(int set, uint8_t& next_letter, uint32_t value) {
    set &= 7;
    // The counter is shared between calls and stops one past 'Z': starting from 'Y', two
    // partitions get Y and Z, and later ones get NO_LETTER with their stored value unchanged.
    if (next_letter <= 'Z') {
        letters[set] = next_letter++;
        letter_values[set] = value;
    } else {
        letters[set] = NO_LETTER;
    }
}

void partition_holder::setHidden(bool hidden) {
    if (!parent_table) return;
    hide_state = hidden ? HOLDER_HIDDEN : HOLDER_VISIBLE;
    if (isLogical()) {
        table_holder* t = parent_table;
        if (!hidden) {
            t->hide_state = HOLDER_VISIBLE;
        } else {
            // The table counts as hidden only when each used slot has a hidden child. One visible
            // child, or a used slot without a child, leaves it partly hidden.
            bool all = true;
            for (const table_entry& e : t->slots)
                if (e.entry.used() && (!e.child || e.child->hide_state != HOLDER_HIDDEN)) all = false;
            t->hide_state = all ? HOLDER_HIDDEN : HOLDER_PARTLY_HIDDEN;
        }
    }
    assignDriveLettersOf(disk);
}

// The first handler stays; a later one is destroyed, not swapped in. Replacing one takes
// detachVolumeHandler first.
void partition_holder::attachVolumeHandler(vol_handler* h) {
    if (!handler)
        handler.reset(h);
    else
        delete h;
}

void partition_holder::detachVolumeHandler() {
    handler.reset();
}

void partition_holder::obtainVolumeHandler(bool notify, vol_handler* h, uint8_t letter) {
    if (!h && disk && disk->computer()) h = disk->computer()->makeVolumeHandler(this);
    if (!h) return;
    attachVolumeHandler(h);
    if (!handler) return;
    // From here on only the member is used: `h` may already have been destroyed if the partition
    // had a handler before.
    handler->setLetter(letter);
    if (notify && entryState() != ENTRY_NOT_PRESENT)
        call_volume_changed_hook(handler->partitionAppeared(this));
}

void partition_holder::releaseLetterBit() {
    if (!handler || !disk || !disk->computer()) return;
    uint8_t l = handler->letter();
    // Bit 0 stands for C, so E is bit 2. The XOR flips the bit, so it must be set on entry for the
    // letter to be freed.
    if (l >= 'C' && l <= 'Z') disk->computer()->letter_mask ^= 1u << (l - 'C');
}

bool partition_holder::lockVolume(uint32_t f) {
    return handler ? ::lockVolume(handler.get(), f, this, false) : true;
}

bool partition_holder::setVolumeLetter(int set, uint8_t letter, bool notify) {
    if (!handler) return false;
    // The computer's letter mask is asked first; when it refuses the move, the handler keeps its
    // old letter.
    if (disk && disk->computer() && !moveLetter(disk->computer()->letter_mask, handler->letter(), letter))
        return false;
    handler->setLetter(letter);
    assignDriveLettersOf(disk);
    if (notify) call_volume_changed_hook(handler->mountObject());
    return true;
}

void partition_holder::unlockVolume(uint32_t f) {
    if (handler) ::unlockVolume(handler.get(), f);
}

void partition_holder::resetLetters() {
    letters.fill(NO_LETTER);
    letter_values.fill(0);
    numbers.fill(NO_NUMBER);
}

void partition_holder::assignNumber(int scheme, uint32_t* counters) {
    if (scheme < 0 || scheme >= 3) return;
    numbers[scheme] = counters[scheme]++;
}

// ---- table_holder

table_holder::table_holder(stddisk* d, uint64_t sector) : holder(d, sector, 1) {}

// Deleting a table takes the whole subtree with it. Children that must outlive it have to be let
// go with releaseChildren beforehand.
table_holder::~table_holder() {
    for (table_entry& e : slots) {
        delete e.child;
        e.child = nullptr;
    }
}

// Only a table directly in the root has a number, and only in scheme 0: slot 2 gives 3. Elsewhere
// 0 means none.
uint32_t table_holder::number(int scheme) const {
    if (scheme == 0 && parent_table && parent_table->isRoot()) return entry_index + 1u;
    return 0;
}

uint8_t table_holder::typeByte() const {
    if (isRoot()) return disk ? disk->tableMode() : 0;
    return holder::typeByte();
}

void table_holder::releaseChildren() {
    for (table_entry& e : slots)
        e.child = nullptr;
}

// ---- finders

holder* next_partition(holder* h, da_computer* computer) {
    // Follows the disk's list, then goes on to the next disk, skipping disks with empty lists. A
    // null `h` starts at the first disk, and a given computer limits the walk to its disks.
    if (h && h->next) return h->next;
    stddisk* d = h ? h->disk : nullptr;
    for (;;) {
        if (computer) {
            d = d ? d->nextInComputer() : computer->firstDisk();
        } else {
            d = nextDisk(d);
        }
        if (!d) return nullptr;
        if (d->holders.head) return d->holders.head;
    }
}

holder* findPartition(uint32_t id) {
    if (id == 0) return nullptr;
    for (holder* h = next_partition(nullptr); h; h = next_partition(h))
        if (h->id() == id) return h;
    return nullptr;
}

holder* findPartitionByLetter(da_computer* computer, int set, uint8_t letter) {
    for (holder* h = next_partition(nullptr, computer); h; h = next_partition(h, computer))
        if (h->letter(set) == letter) return h;
    return nullptr;
}

holder* findByNumber(stddisk* disk, int scheme, uint32_t number) {
    for (holder* h = disk ? disk->holders.head : nullptr; h; h = h->next)
        if (h->isPartition() && h->number(scheme) == number) return h;
    return nullptr;
}

holder* findPartitionOfPath(da_computer* computer, const char16_t* path) {
    return computer ? findPartition(computer->partitionOfPath(path)) : nullptr;
}

bool holderOverlaps(const holder* h, uint32_t disk_id, uint64_t first, uint64_t count) {
    if (!h || !h->disk || h->disk->id() != disk_id || count == 0 || h->sector_count == 0) return false;
    // Compare last sectors, never first + count, so nothing wraps at the end of the number space.
    uint64_t last = first + (count - 1);
    // A range that wraps past the top of the number space is taken to reach its end. Otherwise 50
    // sectors from 100 end at 149, so a holder starting at 150 does not overlap.
    if (last < first) last = UINT64_MAX;
    return h->first_sector <= last && first <= h->lastSector();
}

holder* findOverlappingHolder(stddisk* disk, uint64_t first, uint64_t count) {
    for (holder* h = disk ? disk->holders.head : nullptr; h; h = h->next)
        if (holderOverlaps(h, disk->id(), first, count)) return h;
    return nullptr;
}

void clearMarks() {
    for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d)) {
        d->matched = false;
        for (holder* h = d->holders.head; h; h = h->next)
            h->mark = 0;
        table_holder* root = d->rootTable();
        // The tree is walked besides the list, so that a holder linked in only one of them is
        // reset too.
        if (root) forEachHolder(root, [](holder* h) { h->mark = 0; });
    }
}

namespace {

// Links h into the disk's list just before `at` (at the end for null).
void link_holder_before(stddisk* disk, holder* h, holder* at) {
    h->next = at;
    h->previous = at ? at->previous : disk->holders.tail;
    if (h->previous)
        h->previous->next = h;
    else
        disk->holders.head = h;
    if (at)
        at->previous = h;
    else
        disk->holders.tail = h;
}

} // namespace

void linkHolderSorted(stddisk* disk, holder* h) {
    holder* at = disk->holders.head;
    while (at && at->first_sector < h->first_sector)
        at = at->next;
    link_holder_before(disk, h, at);
}

// Gives the same order as linkHolderSorted, a new holder going before those with an equal start,
// but searches from the tail, which is shorter for one near the disk's end.
void linkHolderSortedFromEnd(stddisk* disk, holder* h) {
    holder* after = disk->holders.tail;
    while (after && after->first_sector >= h->first_sector)
        after = after->previous;
    link_holder_before(disk, h, after ? after->next : disk->holders.head);
}

void unlinkHolder(stddisk* disk, holder* h) {
    // A lone holder has no neighbours either, so the head tells it from an unlisted one. Clearing
    // both links at the end keeps this test true for a second call.
    bool listed = h->previous || h->next || disk->holders.head == h;
    if (!listed) return;
    if (h->previous)
        h->previous->next = h->next;
    else
        disk->holders.head = h->next;
    if (h->next)
        h->next->previous = h->previous;
    else
        disk->holders.tail = h->previous;
    h->next = h->previous = nullptr;
}
