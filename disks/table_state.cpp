// The two trees of a disk: reading the current tree, keeping the saved copy of what is on the
// disk, committing and reverting; and the plain disk's own holder cleanup.
#include <algorithm>
#include <optional>
#include <vector>

#include "disks/computer.h"
#include "disks/disk_account.h"
#include "disks/disk.h"
#include "disks/disk_probe.h"
#include "disks/foreign_signature.h"
#include "disks/layout.h"
#include "disks/partition_types.h"
#include "disks/table_io.h"
#include "disks/vol_handler.h"

namespace {

void free_list(holder_list& list) {
    for (holder* h = list.head; h;) {
        holder* next = h->next;
        delete h;
        h = next;
    }
    list.head = list.tail = nullptr;
}

template <typename Fn> void for_each_present_disk(da_computer* computer, Fn fn) {
    for (stddisk* d = computer ? computer->firstDisk() : nextDisk(nullptr); d;
         d = computer ? d->nextInComputer() : nextDisk(d))
        if (d->present()) fn(d);
}

void replace_tree(table_holder** place, table_holder* tree) {
    delete *place;
    *place = tree;
}

// Every table of the disk was read and no chain is damaged.
bool tables_intact(stddisk* d) {
    bool intact = true;
    forEachHolder(d->rootTable(), [&](holder* h) {
        if (h->isTable() && (h->flags & (HOLDER_READ_FAILED | HOLDER_CHAIN_DAMAGED))) intact = false;
    });
    return intact;
}

whole_disk_volume_probe volume_probe = nullptr;

// A FAT or NTFS boot sector: a jump, a sector size the BIOS parameter block may give and a cluster
// of a power of two sectors. What such a sector holds at the table's place is boot code or text.
bool looks_like_boot_sector(const uint8_t* s) {
    if (!(s[0] == 0xEB && s[2] == 0x90) && s[0] != 0xE9) return false;
    const uint16_t bytes_per_sector = get_le16(s + 11);
    const uint8_t per_cluster = s[13];
    const bool sector_size_ok = bytes_per_sector == 512 || bytes_per_sector == 1024 ||
                                bytes_per_sector == 2048 || bytes_per_sector == 4096;
    return sector_size_ok && per_cluster && (per_cluster & (per_cluster - 1)) == 0;
}

// Whether the four entries of a sector that also reads as a boot sector are a table's: each one
// empty or sound (a boot flag, a type, a start past sector 0 and an end inside the disk), at least
// one used and none overlapping another. Boot code or text where the entries lie is none of that.
bool entries_describe_table(const uint8_t* s, uint64_t disk_sectors) {
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    for (unsigned i = 0; i < 4; ++i) {
        mbr_entry e;
        e.load(s, i);
        const uint8_t* raw = s + MBR_ENTRIES_OFFSET + MBR_ENTRY_SIZE * i;
        if (std::all_of(raw, raw + 16, [](uint8_t b) { return b == 0; })) continue;
        if ((e.boot() != 0 && e.boot() != 0x80) || e.type() == 0 || e.start() == 0 || e.count() == 0 ||
            uint64_t(e.start()) + e.count() > disk_sectors)
            return false;
        spans.emplace_back(e.start(), uint64_t(e.start()) + e.count());
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second) return false;
    return !spans.empty();
}

// The sectors [first, end) of the MBR's partitions and extended tables.
std::vector<std::pair<uint64_t, uint64_t>> taken_by_table(stddisk* d) {
    std::vector<std::pair<uint64_t, uint64_t>> taken;
    if (table_holder* root = d->rootTable())
        forEachHolder(root, [&](holder* h) {
            if (h == root) return;
            if (h->isPartition() && h->sector_count) taken.emplace_back(h->first_sector, h->first_sector + h->sector_count);
            // An extended table's own sector (its entry's span is the partitions it chains).
            else if (h->isTable()) taken.emplace_back(h->first_sector, h->first_sector + 1);
        });
    return taken;
}

// The MBR's partitions as the engine read them, in libblkid's form (512-byte units), each with what
// libblkid finds inside.
std::vector<foreign_partition> engine_partitions(stddisk* d, disk_probe& look) {
    std::vector<foreign_partition> out;
    table_holder* root = d->rootTable();
    if (!root) return out;
    const uint64_t units = d->sectorSize() / 512 ? d->sectorSize() / 512 : 1;
    forEachHolder(root, [&](holder* h) {
        if (!h->isPartition() || !h->sector_count || out.size() >= FOREIGN_PARTITIONS_MAX) return;
        foreign_partition p;
        p.first = h->first_sector * units;
        p.count = h->sector_count * units;
        p.number = h->entry_index + 1u;
        if (const table_entry* e = h->parentEntry()) p.mbr_type = e->entry.type();
        if (std::optional<foreign_signature> inside = probe_area(look, h->first_sector, h->sector_count)) {
            p.type = inside->type;
            p.label = inside->label;
        }
        out.push_back(std::move(p));
    });
    return out;
}

// A volume libblkid finds on the whole disk beside the MBR's partitions holds the sectors from the
// disk's start over its size, or to the disk's end where no size is known. One lying wholly inside
// a partition but for the MBR's sector is that partition's (a hybrid ISO image in entry 1):
// nothing is claimed for it. One
// whose extent holds a partition or an extended table shares those sectors with it, so that a wipe
// of either damages the other: the disk is claimed whole, as that volume's, with the MBR's entries
// named in it (the answer is DISK_CLAIM_FOREIGN). Else the volume's sectors beside the partitions
// are claimed, and the disk stays the table's (DISK_CLAIM_NONE).
uint8_t claim_beside_table(stddisk* d, disk_probe& look, foreign_signature volume,
                           const std::vector<std::pair<uint64_t, uint64_t>>& taken) {
    const auto [first, count] = volume_extent(0, volume.volume_bytes, d->sectorSize(), d->sectorCount());
    const uint64_t end = first + count;
    bool shares = false;
    for (const auto& [from, to] : taken) {
        // Only a partition that starts where the volume starts sees it through its own probe: one
        // from the next sector on (a protective label's entry from sector 1) reads the volume's
        // bytes shifted and finds nothing, so the two share sectors like any other.
        if (from <= first && end <= to) return DISK_CLAIM_NONE;
        shares |= from < end && first < to;
    }
    volume.volume_first = first;
    volume.volume_sectors = count;
    if (shares) {
        volume.covers_partitions = true;
        if (std::optional<foreign_signature> table = probe_partition_table(look)) volume.partitions = table->partitions;
        // libblkid reads no MBR behind a FAT or NTFS boot sector: the engine's own entries are named.
        if (volume.partitions.empty()) volume.partitions = engine_partitions(d, look);
        d->setForeignSignature(std::move(volume));
        return DISK_CLAIM_FOREIGN;
    }
    d->setForeignSignature(std::move(volume));
    d->setVolumeBesideTable(true);
    return DISK_CLAIM_NONE;
}

// What claims a disk whole: without a table, whatever the installed probe finds; with one (an MBR
// or a GUID table), a RAID member's metadata, which may lie anywhere (md 0.90 and 1.0 in the last
// 64 KiB, firmware RAID in the last sectors) and which the table, being the set's, does not show.
// Beside an MBR's partitions another volume may hold sectors of its own: it is noted with the disk
// (its signature's beside_table), which stays the table's, unless it shares sectors with them.
uint8_t claim_of_whole_disk(stddisk* d, disk_probe& look) {
    if (d->claim() != DISK_CLAIM_NONE && d->claim() != DISK_CLAIM_GPT) return DISK_CLAIM_NONE;
    if (!rootHoldsTable(d)) return volume_probe ? volume_probe(d, look) : DISK_CLAIM_NONE;
    std::optional<foreign_signature> member = probe_raid_member(look);
    if (member && member->volume_bytes && d->claim() == DISK_CLAIM_NONE && d->overlayType() == 0) {
        // A member whose set's data starts past the MBR (md 1.1 and 1.2) is a volume beside that
        // table, over its own extent, like any other found at the disk's start.
        member->raid_member = false;
        member->beside_table = true;
        return claim_beside_table(d, look, std::move(*member), taken_by_table(d));
    }
    if (!member) {
        if (d->claim() == DISK_CLAIM_NONE && d->overlayType() == 0) {
            std::vector<std::pair<uint64_t, uint64_t>> taken = taken_by_table(d);
            std::vector<std::pair<uint64_t, uint64_t>> taken_bytes;
            for (const auto& [from, to] : taken) taken_bytes.emplace_back(from * d->sectorSize(), to * d->sectorSize());
            if (std::optional<foreign_signature> volume = probe_volume_beside_table(look, taken_bytes))
                return claim_beside_table(d, look, std::move(*volume), taken);
        }
        return DISK_CLAIM_NONE;
    }
    if (d->claim() == DISK_CLAIM_GPT) member->set_table = "gpt";
    d->setForeignSignature(std::move(*member));
    return DISK_CLAIM_FOREIGN;
}

bool read_one(stddisk* d) {
    table_holder** root = d->rootTableRef();
    table_holder** saved = d->savedRootTableRef();
    if (!root || !saved) return true;
    d->clearHolders();
    replace_tree(root, nullptr);
    walkTables(d, WALK_VISIT_ONLY);
    d->setForeignSignature({});
    d->setVolumeBesideTable(false);
    // One look at the disk's bytes serves every question below: it is read once.
    disk_probe look(*d);
    const uint8_t claim = claim_of_whole_disk(d, look);
    // The account is taken while the MBR's entries are still there, whatever claims the disk.
    d->setAccount(buildAccount(look));
    if (claim != DISK_CLAIM_NONE) {
        // What the volume's bytes at the table's place seemed to say is no partition; what a RAID
        // member's table says describes the set, not this disk alone.
        d->setClaim(claim);
        for (table_entry& e : (*root)->slots) {
            delete e.child;
            e.clear();
        }
    }
    // The engine leaves a GUID partition table as it is, but a wipe of the whole disk destroys its
    // partitions: what libblkid reads of them is kept, so that the wipe can name them.
    if (d->claim() == DISK_CLAIM_GPT)
        if (std::optional<foreign_signature> table = probe_partition_table(look)) d->setForeignSignature(std::move(*table));
    replace_tree(saved, copyTree(*root, d));
    d->commitTableState();
    return tables_intact(d);
}

table_holder* copy_table(const table_holder* src, stddisk* disk, bool same_disk) {
    auto* t = new table_holder(disk, src->first_sector);
    t->entry_index = src->entry_index;
    t->flags = src->flags;
    t->hide_state = src->hide_state;
    t->read_from_disk = src->read_from_disk;
    for (unsigned i = 0; i < 4; ++i) {
        const table_entry& from = src->slots[i];
        table_entry& to = t->slots[i];
        to.entry = from.entry;
        to.state = from.state;
        to.word = from.word;
        if (!from.child) continue;
        holder* child = nullptr;
        if (from.child->isTable()) {
            child = copy_table(static_cast<const table_holder*>(from.child), disk, same_disk);
        } else {
            auto* sp = static_cast<const partition_holder*>(from.child);
            auto* p = new partition_holder(disk, sp->first_sector, sp->sector_count,
                                           same_disk ? sp->id() : nextMadePartitionId());
            p->flags = sp->flags;
            p->hide_state = sp->hide_state;
            p->word_ = sp->word_;
            if (same_disk && sp->handler) p->handler.reset(sp->handler->copy());
            child = p;
        }
        child->entry_index = uint8_t(i);
        child->parent_table = t;
        to.child = child;
    }
    return t;
}

} // namespace

table_holder* copyTree(const table_holder* source, stddisk* disk) {
    if (!source) return nullptr;
    return copy_table(source, disk, source->disk == disk);
}

whole_disk_volume_probe setWholeDiskVolumeProbe(whole_disk_volume_probe probe) {
    std::swap(volume_probe, probe);
    return probe;
}

bool rootHoldsTable(stddisk* d) {
    table_holder* root = d ? d->rootTable() : nullptr;
    // Nothing read, an overlay's MBR or one that cannot be read: nothing here says "no table".
    if (!root || d->overlayType() != 0 || (root->flags & HOLDER_READ_FAILED) || !root->read_from_disk)
        return true;
    if (d->claim() == DISK_CLAIM_GPT) return true;
    if (root->flags & HOLDER_NO_SIGNATURE) return false;
    std::vector<uint8_t> sector(d->sectorSize());
    uint64_t done = 0;
    if (sector.size() < MBR_SECTOR_SIZE || !d->io(DISK_READ, 0, sector.data(), 1, done) || done != 1)
        return true;
    // A volume's boot sector at the disk's start may stand beside a table written over its end
    // since (a FAT or NTFS volume smaller than the disk, partitioned after it): its entries decide.
    if (looks_like_boot_sector(sector.data())) return entries_describe_table(sector.data(), d->sectorCount());
    bool used = false;
    for (unsigned i = 0; i < 4; ++i) {
        mbr_entry e;
        e.load(sector.data(), i);
        if (e.boot() != 0 && e.boot() != 0x80) return false;
        used |= e.used();
    }
    return used;
}

bool readTables(da_computer* computer) {
    bool ok = true;
    for_each_present_disk(computer, [&](stddisk* d) { ok &= read_one(d); });
    rebuildLayout(computer, WALK_COLLAPSE);
    for_each_present_disk(computer, [](stddisk* d) { saveFreeSpace(d); });
    return ok;
}

bool readTables(stddisk* disk) {
    if (!disk) return false;
    bool ok = read_one(disk);
    rebuildLayoutOf(disk, WALK_COLLAPSE);
    saveFreeSpace(disk);
    return ok;
}

void commitTables() {
    for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d)) {
        if (!d->present()) continue;
        table_holder** root = d->rootTableRef();
        table_holder** saved = d->savedRootTableRef();
        if (!root || !saved || !*root || !*saved) continue;
        replace_tree(saved, copyTree(*root, d));
        d->commitTableState();
    }
    rebuildLayout(nullptr, WALK_COLLAPSE);
    for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d))
        if (d->present()) saveFreeSpace(d);
}

void revertTables() {
    for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d)) {
        if (!d->present()) continue;
        d->revertTableState();
        table_holder** root = d->rootTableRef();
        table_holder** saved = d->savedRootTableRef();
        if (!root || !saved) continue;
        d->clearHolders();
        replace_tree(root, copyTree(*saved, d));
    }
    rebuildLayout(nullptr, WALK_COLLAPSE);
    for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d))
        if (d->present()) saveFreeSpace(d);
}

void saveFreeSpace(stddisk* disk) {
    free_list(disk->saved_free_space);
    for (holder* h = disk->holders.head; h; h = h->next) {
        if (!h->isFreeSpace()) continue;
        auto* copy = new holder(disk, h->first_sector, h->sector_count);
        copy->entry_index = h->entry_index;
        copy->previous = disk->saved_free_space.tail;
        if (copy->previous)
            copy->previous->next = copy;
        else
            disk->saved_free_space.head = copy;
        disk->saved_free_space.tail = copy;
    }
}

std::vector<std::pair<uint64_t, uint64_t>> diskAreas(stddisk* disk, area_mode mode) {
    std::vector<std::pair<uint64_t, uint64_t>> areas;
    if (!disk) return areas;
    if (mode == area_mode::tables) {
        const uint64_t track = disk->geometry().sectors_per_track ? disk->geometry().sectors_per_track : 1;
        areas.emplace_back(0, std::min<uint64_t>(track, disk->sectorCount()));
        if (table_holder* root = disk->rootTable())
            forEachHolder(root, [&](holder* h) {
                if (h->isTable() && !static_cast<table_holder*>(h)->isRoot() && h->first_sector >= track)
                    areas.emplace_back(h->first_sector, 1);
            });
        return areas;
    }
    // The gaps between partitions, and after the last one up to the last sector.
    uint64_t next_free = 0;
    bool started = false;
    for (holder* h = disk->holders.head; h; h = h->next) {
        if (!h->isPartition()) continue;
        if (started && h->first_sector > next_free)
            areas.emplace_back(next_free, h->first_sector - next_free);
        if (!started || h->lastSector() + 1 > next_free) next_free = h->lastSector() + 1;
        started = true;
    }
    if (started && next_free <= disk->lastSector())
        areas.emplace_back(next_free, disk->lastSector() - next_free + 1);
    return areas;
}

namespace {

using interval = std::pair<uint64_t, uint64_t>; // first, last

std::vector<interval> merged(std::vector<interval> v) {
    std::sort(v.begin(), v.end());
    std::vector<interval> out;
    for (const interval& i : v) {
        if (!out.empty() && i.first <= out.back().second + 1)
            out.back().second = std::max(out.back().second, i.second);
        else
            out.push_back(i);
    }
    return out;
}

} // namespace

bool chainDamaged(table_holder* first) {
    bool damaged = false;
    forEachHolder(first, [&](holder* h) { damaged |= h->isTable() && (h->flags & HOLDER_CHAIN_DAMAGED); });
    return damaged;
}

std::vector<std::pair<uint64_t, uint64_t>> damagedAreas(stddisk* disk) {
    std::vector<std::pair<uint64_t, uint64_t>> areas;
    table_holder* root = disk ? disk->rootTable() : nullptr;
    if (!root || disk->sectorCount() == 0) return areas;
    const uint64_t disk_last = disk->lastSector();
    std::vector<interval> spans, known;
    auto add_span = [&](uint64_t first, uint64_t count) {
        if (first > disk_last) return;
        const uint64_t last = count > disk_last - first ? disk_last : first + (count ? count - 1 : 0);
        spans.emplace_back(first, last);
    };
    if (root->flags & HOLDER_READ_FAILED) add_span(0, disk->sectorCount());
    forEachHolder(root, [&](holder* h) {
        if (h->sector_count) known.emplace_back(h->first_sector, h->lastSector());
        if (!h->isTable()) return;
        auto* t = static_cast<table_holder*>(h);
        for (unsigned i = 0; i < 4; ++i) {
            const table_entry& e = t->slots[i];
            if (!e.entry.used() || !is_extended_type(e.entry.type())) continue;
            auto* child = static_cast<table_holder*>(e.child);
            const bool damaged =
                t->isRoot() ? !child || chainDamaged(child) : !child || (child->flags & HOLDER_CHAIN_DAMAGED);
            if (damaged) add_span(entry_first_sector(t, i), e.entry.count());
        }
    });
    const std::vector<interval> holders = merged(known);
    for (interval span : merged(spans)) {
        // What the model knows inside the span is no damage of its own.
        for (const interval& k : holders) {
            if (k.second < span.first || k.first > span.second) continue;
            if (k.first > span.first) areas.emplace_back(span.first, k.first - span.first);
            if (k.second >= span.second) {
                span.first = span.second + 1; // nothing left
                break;
            }
            span.first = k.second + 1;
        }
        if (span.first <= span.second) areas.emplace_back(span.first, span.second - span.first + 1);
    }
    return areas;
}

uint64_t diskAreasTotal(stddisk* disk, area_mode mode) {
    uint64_t total = 0;
    for (const auto& a : diskAreas(disk, mode))
        total += a.second;
    return total;
}

bool copyBootCode(const uint8_t* image, stddisk* disk, bool codeOnly) {
    std::vector<uint8_t> sector(disk->sectorSize());
    uint64_t done = 0;
    if (!disk->io(DISK_READ, 0, sector.data(), 1, done) || done != 1) return false;
    std::copy(image, image + (codeOnly ? 426 : 446), sector.begin());
    return disk->write_whole(0, sector.data(), 1);
}

// ---- plain_disk's share of the model

void plain_disk::clearHolders() {
    for (holder* h = holders.head; h;) {
        holder* next = h->next;
        h->next = h->previous = nullptr;
        h->order_link = nullptr;
        if (!h->isPartition() && !h->isTable()) delete h; // the others belong to the table tree
        h = next;
    }
    holders.head = holders.tail = nullptr;
}

void plain_disk::freeTables() {
    clearHolders();
    free_list(saved_free_space);
    replace_tree(rootTableRef(), nullptr);
    replace_tree(savedRootTableRef(), nullptr);
}
