// Walking a disk's table tree: reading tables not read yet, linking holders into the holder list,
// collapsing emptied extended tables and, with WALK_WRITE, writing dirty tables on the way out.
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "disks/boot_marker.h"
#include "disks/chs.h"
#include "disks/disk.h"
#include "disks/mbr_template.h"
#include "disks/partition_types.h"
#include "disks/table_io.h"

namespace {

// The last sector a link to table t must cover: the chain's last partition for the MBR's link, the
// table's own last partition for a deeper one; t's own sector when there is none.
uint64_t linkLastSector(table_holder* t) {
    uint64_t last = t->first_sector;
    if (t->parent_table && t->parent_table->isRoot()) {
        forEachHolder(t, [&](holder* h) {
            if (h->isPartition() && h->lastSector() > last) last = h->lastSector();
        });
    } else {
        for (const table_entry& s : t->slots)
            if (s.child && s.child->isPartition() && s.child->lastSector() > last)
                last = s.child->lastSector();
    }
    return last;
}

// Active flag: keep the one the model has; otherwise the MBR gets one, an extended table none.
void applyActiveRule(std::array<table_entry, 4>& slots, bool root) {
    bool any_active = false;
    for (const table_entry& e : slots)
        if ((e.entry.boot() & 0x80) && e.entry.used() && !is_extended_type(e.entry.type())) any_active = true;
    if (any_active) return;
    int chosen = -1;
    if (root) {
        for (int i = 0; i < 4 && chosen < 0; ++i)
            if (is_dos_visible_type(slots[i].entry.type())) chosen = i;
        for (int i = 0; i < 4 && chosen < 0; ++i) {
            uint8_t ty = slots[i].entry.type();
            if (ty && !is_extended_type(ty)) chosen = i;
        }
        for (int i = 0; i < 4 && chosen < 0; ++i)
            if (slots[i].entry.used()) chosen = i;
        // An MBR without entries gets no active flag: an empty entry marked bootable means nothing.
    }
    for (int i = 0; i < 4; ++i)
        slots[i].entry.setBoot(i == chosen ? 0x80 : 0);
}

class walker {
public:
    walker(stddisk* disk, uint32_t mode, const walk_visitor& visitor)
        : disk_(disk), mode_(mode), visitor_(visitor), buffer_(disk->sectorSize()) {
        for (holder* h = disk->holders.head; h; h = h->next) {
            in_order_ = in_order_ && (!h->next || h->first_sector <= h->next->first_sector);
            longest_ = std::max(longest_, h->sector_count);
        }
    }

    bool run();

private:
    // A sector the user chose to skip reads as zeros: that is no table either.
    bool readSector(uint64_t sector) {
        uint64_t done = 0;
        std::vector<uint64_t> skipped;
        return disk_->io_noting_skips(DISK_READ, sector, buffer_.data(), 1, done, &skipped) && done == 1 &&
               skipped.empty();
    }
    // What a walk below one table found.
    struct subtree {
        bool damaged = false;      // a table of it is damaged, or a link was not followed
        bool written = false;      // some table of it was written
        bool self_written = false; // the table itself was written
    };
    void readTable(table_holder* t);
    void link(holder* h);
    void visit(table_holder* t, unsigned index, bool skip1, bool skip2);
    subtree walk(table_holder* t, uint64_t base, bool skip1, bool skip2);
    // Drops an extended table left without partitions below another extended table, once the walk
    // below it found nothing damaged; answers whether it did.
    bool collapse(table_holder* parent, unsigned index, const subtree& below);
    // Writes the table when it is dirty and may be written.
    void finish(table_holder* t, subtree& r);
    // Composes the table's sector as the model has it and plans its write; commit writes it.
    void writeTable(table_holder* t);
    // Writes the planned sectors in an order that keeps the chain whole at every moment where one
    // exists, and puts back what was written when one of them fails.
    void commit();
    // Whether the planned MBR only lengthens its links to extended tables (each the same start,
    // none shorter, one longer): written first, it covers what the tables written after it add.
    bool rootOnlyGrows(const std::vector<uint8_t>& old_image, const std::vector<uint8_t>& image) const;
    // Back to its old bytes, read back from the medium: true when the medium holds them.
    bool putBack(uint64_t sector, const std::vector<uint8_t>& old_image);
    // What the medium holds at the sector now: 1 the bytes given, 0 other bytes, -1 unreadable.
    int mediumHolds(uint64_t sector, const std::vector<uint8_t>& bytes);
    void updateParentEntry(table_holder* t, uint64_t base, const subtree& below);
    void checkBeyondDisk(holder* h) {
        if (h->lastSector() > disk_->lastSector() || h->first_sector > disk_->lastSector())
            h->flags |= HOLDER_BEYOND_DISK;
        else
            h->flags &= ~HOLDER_BEYOND_DISK;
    }

    stddisk* disk_;
    uint32_t mode_;
    const walk_visitor& visitor_;
    std::vector<uint8_t> buffer_;
    std::set<uint64_t> table_sectors_;
    std::set<table_holder*> refused_;
    bool ok_ = true;
    // Whether the disk's list is in disk order (as a layout rebuild, which starts it empty, keeps
    // it: a walk changes no holder's sectors), and the most sectors a listed holder has: a holder
    // is then compared only with those that can reach it, not with a table's thousands of others.
    bool in_order_ = true;
    uint64_t longest_ = 0;
    // The sectors to write, in the order the walk finished them (every table before the one that
    // links to it, the MBR last).
    struct planned_write {
        table_holder* t;
        std::vector<uint8_t> image;
    };
    std::vector<planned_write> planned_;
};

// What the last write walk of each disk left of the tables, by disk id.
std::mutex table_write_outcomes_lock;
std::map<uint32_t, table_write_outcome> table_write_outcomes;

void keep_table_write_outcome(const stddisk* disk, table_write_outcome outcome) {
    std::lock_guard<std::mutex> hold(table_write_outcomes_lock);
    table_write_outcomes[disk->id()] = std::move(outcome);
}

bool walker::run() {
    table_holder** ref = disk_->rootTableRef();
    if (!ref) return true;
    if (!*ref) {
        *ref = new table_holder(disk_, 0);
        readTable(*ref);
    }
    table_holder* root = *ref;
    table_sectors_.insert(root->first_sector);
    link(root);
    subtree r = walk(root, 0, false, false);
    finish(root, r);
    if (mode_ & WALK_WRITE) commit();
    return ok_;
}

int walker::mediumHolds(uint64_t sector, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> now(bytes.size());
    if (!disk_->readMedium(sector, now.data(), 1)) return -1;
    return now == bytes ? 1 : 0;
}

bool walker::putBack(uint64_t sector, const std::vector<uint8_t>& old_image) {
    {
        // Nobody is asked about it: the step has failed already, and what decides is the read-back.
        synced_writes synced;
        whole_writes whole;
        quiet_reads quiet;
        std::vector<uint8_t> bytes = old_image;
        uint64_t done = 0;
        disk_->io(DISK_WRITE, sector, bytes.data(), 1, done);
    }
    disk_->syncWrites();
    return mediumHolds(sector, old_image) == 1;
}

bool walker::rootOnlyGrows(const std::vector<uint8_t>& old_image, const std::vector<uint8_t>& image) const {
    if (!has_table_magic(old_image.data())) return false;
    bool grows = false;
    for (unsigned i = 0; i < 4; ++i) {
        mbr_entry before, after;
        before.load(old_image.data(), i);
        after.load(image.data(), i);
        const bool was_link = before.used() && is_extended_type(before.type());
        const bool is_link = after.used() && is_extended_type(after.type());
        if (!was_link && !is_link) continue;
        if (was_link != is_link || before.start() != after.start() || after.count() < before.count())
            return false;
        grows = grows || after.count() > before.count();
    }
    return grows;
}

void walker::commit() {
    table_write_outcome outcome;
    if (planned_.empty()) {
        keep_table_write_outcome(disk_, outcome);
        return;
    }
    auto keep_dirty = [&] {
        for (planned_write& p : planned_)
            p.t->dirty = 1;
    };
    if (!ok_) {
        // A table of the change could not be composed: the change cannot be made whole, so none of
        // it is made.
        keep_dirty();
        keep_table_write_outcome(disk_, outcome);
        return;
    }
    // What each sector holds now, to put back should a later write fail.
    std::vector<std::optional<std::vector<uint8_t>>> old(planned_.size());
    for (size_t i = 0; i < planned_.size(); ++i) {
        std::vector<uint8_t> bytes(disk_->sectorSize());
        if (disk_->readMedium(planned_[i].t->first_sector, bytes.data(), 1)) old[i] = std::move(bytes);
    }
    // Tables before the tables that link to them, so that no link leads to a table not written yet
    // and no partition is left outside the link that covers it: the MBR last (its link shrinks or
    // moves after the tables it no longer covers are cut off), or first when it only lengthens a
    // link (covering what the tables after it add).
    std::vector<size_t> order(planned_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const size_t last = planned_.size() - 1;
    if (planned_[last].t->isRoot() && last > 0 && old[last] &&
        rootOnlyGrows(*old[last], planned_[last].image))
        std::rotate(order.begin(), order.begin() + long(last), order.end());

    size_t failed = order.size();
    for (size_t k = 0; k < order.size() && failed == order.size(); ++k) {
        planned_write& p = planned_[order[k]];
        if (!disk_->write_whole(p.t->first_sector, p.image.data(), 1)) {
            failed = k;
        } else if (old[order[k]] && *old[order[k]] == p.image) {
            // The very bytes the medium held: the write changed nothing there, and the disk's
            // record is told so, for the words of the step.
            disk_->writeRecord().sameBytes(p.t->first_sector, 1);
        }
    }
    if (failed == order.size()) {
        for (planned_write& p : planned_) {
            p.t->flags &= ~(HOLDER_WRITE_FAILED | HOLDER_NO_SIGNATURE);
            p.t->read_from_disk = 1;
            p.t->dirty = 0;
            if (p.t->isRoot()) disk_->setMarkerWritePending(false);
        }
        keep_table_write_outcome(disk_, outcome);
        return;
    }
    ok_ = false;
    keep_dirty();
    planned_[order[failed]].t->flags |= HOLDER_WRITE_FAILED;
    outcome.failed = true;
    outcome.failed_sector = planned_[order[failed]].t->first_sector;
    // Everything written goes back, the newest first; the sector that failed too, unless the medium
    // still holds its old bytes.
    for (size_t k = failed + 1; k-- > 0;) {
        const size_t i = order[k];
        const uint64_t sector = planned_[i].t->first_sector;
        if (!old[i]) {
            outcome.unknown.push_back(sector);
            continue;
        }
        if (k == failed && mediumHolds(sector, *old[i]) == 1) continue;
        if (putBack(sector, *old[i])) {
            if (k != failed) outcome.put_back.push_back(sector);
            continue;
        }
        (mediumHolds(sector, *old[i]) < 0 ? outcome.unknown : outcome.changed).push_back(sector);
    }
    keep_table_write_outcome(disk_, outcome);
}

void walker::readTable(table_holder* t) {
    for (table_entry& e : t->slots)
        e.clear();
    checkBeyondDisk(t);
    if (t->isRoot()) disk_->setClaim(DISK_CLAIM_NONE);
    // A disk overlay keeps its own idea of the disk: its MBR is not ours to parse.
    if (t->isRoot() && disk_->detectOverlay()) return;
    // An extended table that cannot be read or carries no signature still stands for everything
    // its chain held behind it: it is flagged damaged, and nothing behind it is given up.
    if (!readSector(t->first_sector)) {
        t->flags |= HOLDER_READ_FAILED;
        if (!t->isRoot()) t->flags |= HOLDER_CHAIN_DAMAGED;
        return;
    }
    t->flags &= ~HOLDER_READ_FAILED;
    t->afterRead();
    const uint8_t* s = buffer_.data();
    if (!has_table_magic(s)) {
        t->flags |= HOLDER_NO_SIGNATURE;
        if (!t->isRoot()) t->flags |= HOLDER_CHAIN_DAMAGED;
        return;
    }
    if (t->isRoot()) {
        // A protective entry says that a GUID partition table describes the disk: what the MBR's
        // entries say of it is not the layout, and nothing of the disk is ours to lay out.
        disk_->setClaim(DISK_CLAIM_NONE);
        for (unsigned i = 0; i < 4; ++i) {
            mbr_entry e;
            e.load(s, i);
            if (e.type() == MBR_PROTECTIVE_TYPE) {
                disk_->setClaim(DISK_CLAIM_GPT);
                disk_->setDiskSignature(get_le32(s + MBR_SIGNATURE_OFFSET));
                return;
            }
        }
    }
    marker_area area = read_marker_area(s, disk_->geometry());
    if (t->isRoot()) {
        if (auto* pd = dynamic_cast<plain_disk*>(disk_)) {
            pd->setBootMarkerPresent(area.found);
            pd->setBootMarker(area.found ? area.marker.first_sector : 0,
                              area.found ? area.marker.flags : std::array<uint8_t, 4>{});
            pd->setMarkerWritePending(false);
        }
        disk_->setDiskSignature(get_le32(s + MBR_SIGNATURE_OFFSET));
    }
    for (unsigned i = 0; i < 4; ++i) {
        table_entry& e = t->slots[i];
        e.entry.load(s, i);
        const uint8_t type = e.entry.type();
        const uint8_t real = area.found ? area.real_types[i] : 0;
        if (real && type == 0xBB) {
            e.entry.setType(real);
            e.state = ENTRY_HIDDEN;
        } else if (real && type == 0 && e.entry.start() && e.entry.count()) {
            e.entry.setType(real);
            e.state = ENTRY_NOT_PRESENT;
        } else if ((type & 0x10) && is_hideable_type(type & ~0x10)) {
            e.entry.setType(type & ~0x10);
            e.state = ENTRY_HIDDEN;
        }
    }
}

void walker::link(holder* h) {
    if (h->isPartition() || h->isTable()) checkBeyondDisk(h);
    if (!(mode_ & WALK_VISIT_ONLY)) {
        h->flags &= ~HOLDER_OVERLAPS;
        // In disk order, from the list's end back to the first holder that cannot reach h's start.
        for (holder* o = in_order_ ? disk_->holders.tail : disk_->holders.head; o;
             o = in_order_ ? o->previous : o->next) {
            if (in_order_ && o->first_sector < h->first_sector &&
                h->first_sector - o->first_sector >= longest_)
                break;
            if (o != h && holderOverlaps(o, disk_->id(), h->first_sector, h->sector_count)) {
                o->flags |= HOLDER_OVERLAPS;
                h->flags |= HOLDER_OVERLAPS;
            }
        }
    }
    if (!(mode_ & WALK_LINK_ALL) && ((mode_ & WALK_VISIT_ONLY) || h->hide_state != HOLDER_VISIBLE)) return;
    // A walk outside the layout rebuild finds the holders listed already: never list one twice.
    unlinkHolder(disk_, h);
    if (in_order_)
        linkHolderSortedFromEnd(disk_, h);
    else
        linkHolderSorted(disk_, h);
    longest_ = std::max(longest_, h->sector_count);
}

void walker::visit(table_holder* t, unsigned index, bool skip1, bool skip2) {
    if (visitor_) visitor_(walk_step{t, index, t->slots[index].child, skip1, skip2});
}

bool walker::collapse(table_holder* parent, unsigned index, const subtree& below) {
    if (!(mode_ & WALK_COLLAPSE) || parent->isRoot() || below.damaged) return false;
    auto* t = dynamic_cast<table_holder*>(parent->slots[index].child);
    if (!t || !t->read_from_disk || (t->flags & HOLDER_CHAIN_DAMAGED)) return false;
    int used = 0, link = -1;
    for (unsigned i = 0; i < 4; ++i) {
        const mbr_entry& e = t->slots[i].entry;
        if (!e.used()) continue;
        ++used;
        if (!is_extended_type(e.type())) return false; // still holds a partition
        link = int(i);
    }
    if (used > 1) return false;
    table_entry& slot = parent->slots[index];
    if (used == 0) {
        slot.clear();
    } else {
        // Both links count from the same base (the chain's first table), so the bytes move as they
        // are; the table behind them was walked already and keeps its place in the holder list.
        slot = t->slots[link];
        if (slot.child) {
            slot.child->parent_table = parent;
            slot.child->entry_index = uint8_t(index);
        }
        t->slots[link].child = nullptr;
    }
    unlinkHolder(disk_, t);
    delete t;
    parent->setDirty(true);
    return true;
}

walker::subtree walker::walk(table_holder* t, uint64_t base, bool skip1, bool skip2) {
    subtree r;
    r.damaged = (t->flags & HOLDER_CHAIN_DAMAGED) != 0;
    // Partition entries first.
    for (unsigned i = 0; i < 4; ++i) {
        table_entry& e = t->slots[i];
        if (!e.entry.used() || is_extended_type(e.entry.type())) continue;
        if (!e.child) {
            if (e.entry.count() == 0) continue; // an entry without sectors describes no area
            uint32_t id = (mode_ & WALK_ZERO_IDS) ? 0 : nextReadPartitionId();
            auto* p = new partition_holder(disk_, t->first_sector + e.entry.start(), e.entry.count(), id);
            p->entry_index = uint8_t(i);
            p->parent_table = t;
            e.child = p;
        }
        link(e.child);
        visit(t, i, skip1, skip2);
    }
    // Then the links to further tables, each walked completely before the next. Every table's sector
    // is recorded as soon as the table is met, before anything is folded, so no chain is walked
    // twice however its tables fold into each other.
    bool seen_visible_05 = false, seen_visible_extended = false;
    for (unsigned i = 0; i < 4; ++i) {
        table_entry& e = t->slots[i];
        if (!e.entry.used() || !is_extended_type(e.entry.type())) continue;
        const uint64_t sector = e.child ? e.child->first_sector
                                        : (t->isRoot() ? uint64_t(e.entry.start()) : base + e.entry.start());
        if (table_sectors_.count(sector) || table_sectors_.size() >= MAX_TABLE_CHAIN) {
            // A link back into the chain, or a chain deeper than any real one: stop here and leave
            // the link as it is.
            t->flags |= HOLDER_CHAIN_DAMAGED;
            r.damaged = true;
            continue;
        }
        table_sectors_.insert(sector);
        if (!e.child) {
            auto* nt = new table_holder(disk_, sector);
            nt->entry_index = uint8_t(i);
            nt->parent_table = t;
            e.child = nt;
            readTable(nt);
        }
        auto* child = static_cast<table_holder*>(e.child);
        const bool child_skip1 =
            skip1 || e.state != ENTRY_NORMAL || e.entry.type() == 0x0F || seen_visible_05;
        const bool child_skip2 = skip2 || e.state != ENTRY_NORMAL || seen_visible_extended;
        if (e.state == ENTRY_NORMAL) {
            seen_visible_extended = true;
            if (e.entry.type() == 0x05) seen_visible_05 = true;
        }
        link(child);
        visit(t, i, skip1, skip2);
        const uint64_t child_base = t->isRoot() ? child->first_sector : base;
        subtree below = walk(child, child_base, child_skip1, child_skip2);
        if (!collapse(t, i, below)) {
            finish(child, below);
            if (mode_ & WALK_WRITE) updateParentEntry(child, base, below);
        }
        r.damaged |= below.damaged;
        r.written |= below.written;
    }
    return r;
}

void walker::finish(table_holder* t, subtree& r) {
    if (!(mode_ & WALK_WRITE) || !t->dirty) return;
    if (!t->isRoot() && (t->flags & (HOLDER_READ_FAILED | HOLDER_NO_SIGNATURE))) {
        // What that sector held is unknown: it is never overwritten by what the model made of it.
        t->flags |= HOLDER_WRITE_FAILED;
        ok_ = false;
        return;
    }
    writeTable(t);
    r.written = r.self_written = true;
}

// Brings the parent's entry for a table up to date after the table was written: for a link in the
// MBR when anything of its chain was written, for a deeper link when that table itself was. A link
// to a damaged table is left as it is, and below a damaged table an entry only ever grows.
void walker::updateParentEntry(table_holder* t, uint64_t parent_base, const subtree& below) {
    table_holder* parent = t->parent_table;
    if (!(parent->isRoot() ? below.written : below.self_written)) return;
    if (t->flags & HOLDER_CHAIN_DAMAGED) return;
    mbr_entry& e = parent->slots[t->entry_index].entry;
    const uint64_t relative = t->first_sector - (parent->isRoot() ? 0 : parent_base);
    const uint64_t last = linkLastSector(t);
    if (below.damaged) {
        // What lies behind the damaged table is unknown: keep the entry unless a partition the
        // model knows would fall outside it.
        const uint64_t old_last = t->first_sector + (e.count() ? e.count() - 1 : 0);
        if (e.start() != relative || last <= old_last) return;
    }
    const uint64_t count = last - t->first_sector + 1;
    if (!fits_entry_field(relative) || !fits_entry_field(count)) {
        // The link cannot be written without cutting a number down: the parent is not written.
        refused_.insert(parent);
        parent->flags |= HOLDER_WRITE_FAILED;
        ok_ = false;
        return;
    }
    bool changed = false;
    if (e.start() != relative) e.setStart(uint32_t(relative)), changed = true;
    if (e.count() != count) e.setCount(uint32_t(count)), changed = true;
    changed |= setEntryChs(e.chsFirst(), t->first_sector, *disk_);
    changed |= setEntryChs(e.chsLast(), last, *disk_);
    if (changed) parent->setDirty(true);
}

void walker::writeTable(table_holder* t) {
    if (refused_.count(t)) return;
    const bool root = t->isRoot();
    std::vector<uint8_t> image(disk_->sectorSize(), 0);
    boot_marker marker;
    const bool marker_present =
        disk_->bootMarkerPresent() && disk_->bootMarker(marker.first_sector, marker.flags);
    if (root) {
        // Of the old sector only its boot code is kept. A table without entries (a disk being
        // cleared) does without it: when sector 0 cannot be read the new table starts from the
        // template instead of not being written, and nobody is asked about bytes not needed.
        const bool empty = std::none_of(t->slots.begin(), t->slots.end(),
                                        [](const table_entry& e) { return e.entry.used(); });
        bool read;
        if (empty) {
            quiet_reads quiet;
            read = readSector(0);
        } else {
            read = readSector(0);
        }
        if (!read && !empty) {
            t->flags |= HOLDER_READ_FAILED;
            ok_ = false;
            return;
        }
        if (read) image = buffer_;
        if (!has_table_magic(image.data())) {
            std::fill(image.begin(), image.end(), 0);
            std::copy(mbr_template(), mbr_template() + MBR_TEMPLATE_CODE_SIZE, image.begin());
        } else if (marker_present && marker.flags[3]) {
            std::copy(mbr_template(), mbr_template() + MBR_TEMPLATE_CODE_SIZE, image.begin());
        }
    }
    uint8_t* s = image.data();
    s[510] = 0x55;
    s[511] = 0xAA;

    applyActiveRule(t->slots, root);

    std::array<uint8_t, 4> real_types{};
    for (unsigned i = 0; i < 4; ++i) {
        const table_entry& e = t->slots[i];
        mbr_entry out = e.entry;
        const uint8_t type = e.entry.type();
        if (e.state == ENTRY_HIDDEN && is_hideable_type(type & ~0x10)) {
            out.setType(type | 0x10);
        } else if (e.state != ENTRY_NORMAL && (!root || marker_present)) {
            real_types[i] = type;
            out.setType(e.state == ENTRY_NOT_PRESENT ? 0 : 0xBB);
        }
        out.store(s, i);
    }
    if (!root || marker_present) {
        if (!write_marker_area(s, root ? &marker : nullptr, real_types)) {
            t->flags |= HOLDER_WRITE_FAILED;
            ok_ = false;
            return;
        }
    }
    // Written by commit once the walk has composed every table of the change; the walk goes on as
    // though it were on the disk, and commit tells the tables otherwise when it is not.
    planned_.push_back({t, std::move(image)});
    t->dirty = 0;
}

} // namespace

table_write_outcome lastTableWrite(const stddisk* disk) {
    std::lock_guard<std::mutex> hold(table_write_outcomes_lock);
    auto found = disk ? table_write_outcomes.find(disk->id()) : table_write_outcomes.end();
    return found == table_write_outcomes.end() ? table_write_outcome{} : found->second;
}

bool walkTables(stddisk* disk, uint32_t mode, const walk_visitor& visitor) {
    if (!disk) return false;
    walker w(disk, mode, visitor);
    return w.run();
}

void forEachHolder(table_holder* root, const std::function<void(holder*)>& fn) {
    if (!root) return;
    fn(root);
    for (int pass = 0; pass < 2; ++pass) {
        for (table_entry& e : root->slots) {
            if (!e.child || (pass == 0) == e.child->isTable()) continue;
            if (pass == 0)
                fn(e.child);
            else
                forEachHolder(static_cast<table_holder*>(e.child), fn);
        }
    }
}

uint64_t extendedBase(const table_holder* t) {
    if (!t || t->isRoot()) return 0;
    while (t->parent_table && !t->parent_table->isRoot())
        t = t->parent_table;
    return t->first_sector;
}

uint64_t entry_first_sector(const table_holder* t, unsigned index) {
    const mbr_entry& e = t->slots[index & 3].entry;
    if (t->isRoot()) return e.start();
    if (is_extended_type(e.type())) return extendedBase(t) + e.start();
    return t->first_sector + e.start();
}

void complete_partition_entry(mbr_entry& e, const stddisk& disk, uint64_t base) {
    const disk_geometry& g = disk.geometry();
    auto chs_zero = [](const uint8_t* b) { return !b[0] && !b[1] && !b[2]; };
    if (!chs_zero(e.chsFirst()) && e.start() == 0) {
        chs_address a = unpack_chs(e.chsFirst(), g);
        if (chs_within_geometry(a, g)) {
            uint64_t lba = chs_to_lba(a, g);
            if (lba >= base && fits_entry_field(lba - base)) e.setStart(uint32_t(lba - base));
        }
    } else if (chs_zero(e.chsFirst()) && e.start() != 0) {
        setEntryChs(e.chsFirst(), base + e.start(), disk);
    }
    const uint64_t first = base + e.start();
    if (!chs_zero(e.chsLast()) && e.count() == 0) {
        chs_address a = unpack_chs(e.chsLast(), g);
        if (chs_within_geometry(a, g)) {
            uint64_t lba = chs_to_lba(a, g);
            if (lba >= first && fits_entry_field(lba - first + 1)) e.setCount(uint32_t(lba - first + 1));
        }
    } else if (chs_zero(e.chsLast()) && e.count() != 0) {
        setEntryChs(e.chsLast(), first + e.count() - 1, disk);
    }
}

std::array<mbr_entry, 4> plannedRootEntries(stddisk* disk, bool root_changed, bool chain_changed) {
    std::array<mbr_entry, 4> out{};
    table_holder* root = disk ? disk->rootTable() : nullptr;
    if (!root) return out;
    std::array<table_entry, 4> slots = root->slots;
    bool written = root_changed;
    for (table_entry& e : slots) {
        if (!chain_changed || !e.entry.used() || !is_extended_type(e.entry.type()) || !e.child ||
            !e.child->isTable())
            continue;
        auto* t = static_cast<table_holder*>(e.child);
        if (chainDamaged(t)) continue;
        const uint64_t count = linkLastSector(t) - t->first_sector + 1;
        if (!fits_entry_field(t->first_sector) || !fits_entry_field(count)) continue;
        if (e.entry.start() != t->first_sector || e.entry.count() != count) {
            e.entry.setStart(uint32_t(t->first_sector));
            e.entry.setCount(uint32_t(count));
            written = true;
        }
    }
    if (written) applyActiveRule(slots, true);
    for (unsigned i = 0; i < 4; ++i)
        out[i] = slots[i].entry;
    return out;
}
