/*
 * Edits the partition table entries that the in-memory model keeps for a disk, and writes nothing
 * to the disk itself. A slot and the holder it points to refer to each other (child one way,
 * parent_table and entry_index the other), so code that moves or fills a slot has to set both
 * sides. makeRoom only shifts slots; its callers mark the table and rebuild the layout afterwards.
 * createPartition makes its checks first, then links a new table into the extended chain if the
 * partition is logical, and fills the entry last.
 */
#include "disks/entry_ops.h"

#include "disks/chs.h"
#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/disk_hooks.h"
#include "disks/holder.h"
#include "disks/layout.h"
#include "disks/partition_types.h"
#include "disks/table_io.h"
#include "disks/vol_handler.h"

namespace {

// The rebuild runs whether or not the table is marked, so a change made without a mark still shows
// in the layout.
void finish(stddisk* disk, table_holder* table, bool mark) {
    if (mark && table) table->setDirty(true);
    rebuildLayoutOf(disk, WALK_COLLAPSE);
}

// To be called after a slot was copied to place i: the child still carries its old index until
// then, and parentEntry and moveEntry depend on it.
void set_index(table_holder* t, unsigned i) {
    if (t->slots[i].child) t->slots[i].child->entry_index = uint8_t(i);
}

// An extended entry without a table behind it is passed over. The index is set only when a table
// is found.
table_holder* chain_head(table_holder* root, unsigned* index) {
    for (unsigned i = 0; i < 4; ++i) {
        table_entry& e = root->slots[i];
        if (e.entry.used() && is_extended_type(e.entry.type()) && e.child && e.child->isTable()) {
            *index = i;
            return static_cast<table_holder*>(e.child);
        }
    }
    return nullptr;
}

// Looks at the type alone, so the link found may have no child; the caller tests that before
// following it.
int link_index(table_holder* t) {
    for (unsigned i = 0; i < 4; ++i)
        if (t->slots[i].entry.used() && is_extended_type(t->slots[i].entry.type())) return int(i);
    return -1;
}

int first_free(table_holder* t, std::initializer_list<unsigned> order) {
    for (unsigned i : order)
        if (!t->slots[i].entry.used()) return int(i);
    return -1;
}

} // namespace

// An unchanged state returns early, without mark or rebuild. The volume handler is told only when
// the entry enters or leaves ENTRY_NOT_PRESENT, which is why the old state is kept before it is
// overwritten.
void setEntryState(holder* p, uint32_t state, bool mark) {
    table_entry* e = p ? p->parentEntry() : nullptr;
    if (!e || e->state == state) return;
    const uint32_t before = e->state;
    e->state = state;
    if (vol_handler* h = p->volumeHandler()) {
        if (state == ENTRY_NOT_PRESENT) {
            p->releaseLetterBit();
            h->partitionGone();
        } else if (before == ENTRY_NOT_PRESENT) {
            call_volume_changed_hook(h->partitionAppeared(static_cast<partition_holder*>(p)));
        }
    }
    finish(p->disk, p->parent_table, mark);
}

// A null computer or disk means no restriction. The states are set directly in the slots, without
// the handler calls of setEntryState, and each disk is rebuilt once, after its walk has ended.
void setAllEntryStates(da_computer* computer, uint32_t state, stddisk* disk, bool mark) {
    for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d)) {
        if ((disk && d != disk) || (computer && d->computer() != computer) || !d->rootTable()) continue;
        forEachHolder(d->rootTable(), [&](holder* h) {
            if (!h->isTable()) return;
            auto* t = static_cast<table_holder*>(h);
            for (table_entry& e : t->slots) {
                if (!e.entry.used()) continue;
                // Only entries that hold a partition take the wanted state; links and entries
                // without a holder go to ENTRY_NORMAL.
                uint32_t want = e.child && e.child->isPartition() ? state : ENTRY_NORMAL;
                if (e.state != want) {
                    e.state = want;
                    if (mark) t->setDirty(true);
                }
            }
        });
        rebuildLayoutOf(d, WALK_COLLAPSE);
    }
}

void setEntryType(holder* h, uint8_t type, bool mark) {
    table_entry* e = h ? h->parentEntry() : nullptr;
    if (!e) return;
    e->entry.setType(type);
    finish(h->disk, h->parent_table, mark);
}

bool makeRoom(table_holder* t, unsigned index) {
    if (!t || index > 3 || !t->slots[index].entry.used()) return true;
    int free = -1;
    // A free entry below is preferred, even when one above is nearer. With index 2 wanted and only
    // entry 1 free, entry 2 moves down to 1 and entry 2 is cleared.
    for (int i = int(index); i >= 0 && free < 0; --i)
        if (!t->slots[i].entry.used()) free = i;
    for (int i = int(index); i < 4 && free < 0; ++i)
        if (!t->slots[i].entry.used()) free = i;
    // Nothing has been shifted at this point, so a full table stays as it was.
    if (free < 0) return false;
    if (free < int(index)) {
        for (int i = free; i < int(index); ++i)
            t->slots[i] = t->slots[i + 1], set_index(t, i);
    } else {
        for (int i = free; i > int(index); --i)
            t->slots[i] = t->slots[i - 1], set_index(t, i);
    }
    t->slots[index].clear();
    return true;
}

void moveEntry(holder* h, unsigned index, bool mark) {
    table_holder* t = h ? h->parent_table : nullptr;
    if (!t || index > 3) return;
    // The entry is taken out first so that its own slot counts as free, which lets entries change
    // places in a full table. Moving A from 0 to 2 in A B C D shifts B and C down and gives B C A
    // D.
    table_entry saved = t->slots[h->entry_index];
    t->slots[h->entry_index].clear();
    if (!makeRoom(t, index)) {
        t->slots[h->entry_index] = saved;
        return;
    }
    t->slots[index] = saved;
    h->entry_index = uint8_t(index);
    finish(h->disk, t, mark);
}

partition_holder* createPartition(stddisk* disk, const new_partition& spec) {
    if (!disk || !disk->rootTable() || spec.count == 0 || spec.type == 0) return nullptr;
    table_holder* root = disk->rootTable();
    const uint64_t last = spec.first + spec.count - 1;
    // The first test catches a sum that wrapped around 64 bits.
    if (last < spec.first || last > disk->lastSector()) return nullptr;
    // For first 206848 and relative_start 2048 the new table lies at sector 204800. A larger
    // relative_start than first would wrap here; the next line refuses it before the value is
    // used.
    const uint64_t table_sector = spec.primary ? 0 : spec.first - spec.relative_start;
    if (!spec.primary && (spec.relative_start == 0 || spec.relative_start > spec.first)) return nullptr;
    // The area (and a new table's sector) must be free: nothing is ever laid over another holder.
    for (holder* h = disk->holders.head; h; h = h->next) {
        if (h->isFreeSpace()) continue;
        if (holderOverlaps(h, disk->id(), spec.first, spec.count)) return nullptr;
        if (!spec.primary && holderOverlaps(h, disk->id(), table_sector, 1)) return nullptr;
    }
    const uint64_t relative = spec.primary ? spec.first : spec.relative_start;
    if (!fits_entry_field(relative) || !fits_entry_field(spec.count) || !fits_entry_field(spec.first))
        return nullptr;

    table_holder* table = root;
    int index = -1;
    if (spec.primary) {
        // Tested before makeRoom, whose answer can therefore be ignored below.
        if (first_free(root, {0, 1, 2, 3}) < 0) return nullptr;
        if (spec.wanted_index >= 0 && spec.wanted_index < 4) {
            makeRoom(root, unsigned(spec.wanted_index));
            index = spec.wanted_index;
        } else {
            index = first_free(root, {0, 1, 2, 3});
        }
    } else {
        unsigned head_index = 0;
        table_holder* head = chain_head(root, &head_index);
        // A damaged chain is left as it is: no table is linked into it.
        if ((head && chainDamaged(head)) || (root->flags & HOLDER_CHAIN_DAMAGED)) return nullptr;
        int mbr_slot = head ? int(head_index) : first_free(root, {0, 1, 2, 3});
        if (mbr_slot < 0) return nullptr;
        auto* nt = new table_holder(disk, table_sector);
        nt->read_from_disk = 1;
        nt->setDirty(true);
        // Where the new table goes in the chain: the chain stays in on-disk order.
        table_holder* before = nullptr; // the table whose link will lead to the new one
        // Stops with the last table that lies before the new one, or with null when the new table
        // becomes the first. With tables at 1000 and 5000 and a new one at 3000, the table at 1000
        // will link to the new one, which takes over the link to 5000.
        for (table_holder* t = head; t && t->first_sector < table_sector;) {
            before = t;
            int li = link_index(t);
            t = li >= 0 && t->slots[li].child ? static_cast<table_holder*>(t->slots[li].child) : nullptr;
        }
        table_holder* owner = before ? before : root;
        int slot = before ? link_index(before) : (head ? int(head_index) : mbr_slot);
        // Reached only when the last table of the chain has no link yet, so before is not null
        // here.
        if (slot < 0) slot = first_free(before, {1, 2, 3, 0});
        if (slot < 0) {
            // The new table is not linked anywhere yet, so deleting it leaves the model unchanged.
            delete nt;
            return nullptr;
        }
        table_entry& link = owner->slots[slot];
        if (link.entry.used()) {
            // The link that led on moves into the new table's entry 1.
            nt->slots[1] = link;
            nt->slots[1].entry.setType(0x05);
            if (nt->slots[1].child) {
                nt->slots[1].child->parent_table = nt;
                nt->slots[1].child->entry_index = 1;
            }
        }
        link.clear();
        link.entry.setType(0x05);
        // A link in the MBR counts from sector 0, one inside the chain from the base of the
        // extended partition.
        const uint64_t base = owner->isRoot() ? 0 : extendedBase(owner);
        link.entry.setStart(uint32_t(table_sector - base));
        // Covers the table, the gap and the partition: relative_start 2048 and count 100000 give
        // 102048.
        link.entry.setCount(uint32_t(last - table_sector + 1));
        setEntryChs(link.entry.chsFirst(), table_sector, *disk);
        setEntryChs(link.entry.chsLast(), last, *disk);
        link.child = nt;
        nt->parent_table = owner;
        nt->entry_index = uint8_t(slot);
        // This table and the new one are marked dirty whatever spec.mark says; the flag governs
        // only the mark set by finish.
        owner->setDirty(true);
        table = nt;
        if (spec.wanted_index >= 0 && spec.wanted_index < 4) {
            // The new table holds at most the moved link, so there is room. Wanting entry 1 pushes
            // that link to entry 0, and set_index corrects its child.
            makeRoom(nt, unsigned(spec.wanted_index));
            index = spec.wanted_index;
        } else {
            index = first_free(nt, {0, 2, 3, 1});
        }
    }
    auto* p = new partition_holder(disk, spec.first, spec.count, spec.id ? spec.id : nextMadePartitionId());
    table_entry& e = table->slots[index];
    e.clear();
    setEntryChs(e.entry.chsFirst(), spec.first, *disk);
    setEntryChs(e.entry.chsLast(), last, *disk);
    e.entry.setType(spec.type);
    e.entry.setStart(uint32_t(relative));
    e.entry.setCount(uint32_t(spec.count));
    e.child = p;
    p->parent_table = table;
    p->entry_index = uint8_t(index);
    finish(disk, table, spec.mark);
    // The handler is obtained only after the rebuild, when the partition already has its place in
    // the layout.
    if (spec.handler) p->obtainVolumeHandler(true, spec.handler, spec.letter);
    return p;
}

// The sector count matters only for the CHS form of FAT16 without FAT12: 65535 gives 0x04, 65536
// gives 0x06. Types of other roles come back unchanged.
uint8_t typeForRole(uint8_t type, uint64_t count, bool lba, bool fat12) {
    if (is_extended_type(type)) return lba ? 0x0F : 0x05;
    if (is_fat16_type(type)) return lba ? 0x0E : fat12 ? 0x01 : (count <= 65535 ? 0x04 : 0x06);
    if (is_fat32_type(type)) return lba ? 0x0C : 0x0B;
    return type;
}

// Works in two passes: first everything in scope goes back to its CHS form, then, with toLba, only
// entries that need it are raised.
void convertTypes(da_computer* computer, bool toLba, stddisk* disk, bool markDirty, const fat12_test& fat12) {
    auto in_scope = [&](stddisk* d) {
        return d->present() && (!disk || d == disk) && (!computer || d->computer() == computer) &&
               d->rootTable();
    };
    for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d)) {
        if (!in_scope(d)) continue;
        forEachHolder(d->rootTable(), [&](holder* h) {
            if (!h->isTable()) return;
            auto* t = static_cast<table_holder*>(h);
            for (table_entry& e : t->slots) {
                const uint8_t type = e.entry.type();
                uint8_t want = type;
                if (is_extended_type(type))
                    want = 0x05;
                else if (is_dos_visible_type(type))
                    want = typeForRole(type, e.entry.count(), false, fat12 && e.child && fat12(e.child));
                if (want != type) {
                    e.entry.setType(want);
                    if (markDirty) t->setDirty(true);
                }
            }
        });
    }
    if (toLba) {
        // The second pass judges by letters and sector positions, so the layout is brought up to
        // date with the new types first.
        rebuildLayout(computer, WALK_COLLAPSE);
        for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d)) {
            if (!in_scope(d) || !d->sizeFromBios()) continue;
            table_holder* root = d->rootTable();
            const uint64_t reach = d->chsLastSector();
            // Only the MBR's own entries are raised. Logical partitions keep their CHS types, and
            // what lies beyond reach among them shows in the extended entry as 0x0F.
            for (table_entry& e : root->slots) {
                if (!e.child) continue;
                const uint8_t type = e.entry.type();
                if (is_dos_visible_type(type) && e.child->letter(3) != NO_LETTER &&
                    e.child->lastSector() > reach) {
                    e.entry.setType(is_fat32_type(type) ? 0x0C : 0x0E);
                    if (markDirty) root->setDirty(true);
                } else if (is_extended_type(type)) {
                    bool beyond = false;
                    forEachHolder(static_cast<table_holder*>(e.child), [&](holder* x) {
                        // A table counts by where it starts, a partition by where it ends and only
                        // if it has a letter.
                        if (x->isTable() && x->first_sector > reach) beyond = true;
                        if (x->isPartition() && x->letter(3) != NO_LETTER && x->lastSector() > reach)
                            beyond = true;
                    });
                    if (beyond && type != 0x0F) {
                        e.entry.setType(0x0F);
                        if (markDirty) root->setDirty(true);
                    }
                }
            }
        }
    }
    rebuildLayout(computer, WALK_COLLAPSE);
}
