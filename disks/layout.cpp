#include "disks/layout.h"

#include <algorithm>
#include <map>
#include <vector>

#include "disks/chs.h"
#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/disk_account.h"
#include "disks/drive_letters.h"
#include "disks/holder.h"
#include "disks/partition_types.h"
#include "disks/table_io.h"

namespace {

struct numbering {
    uint32_t counters[3] = {1, 1, 1};
    uint32_t visits = 0;
    // Tables that already numbered their first present partition in schemes 1 and 2.
    std::map<const table_holder*, bool> numbered;
};

void number_entry(numbering& n, const walk_step& s) {
    holder* h = s.child;
    if (!h) return;
    h->visit_index = n.visits++;
    if (h->isTable()) return;
    h->resetLetters();
    const uint32_t state = s.table->slots[s.index].state;
    if (!s.table->isRoot()) {
        n.counters[0] = std::max<uint32_t>(n.counters[0], 5);
        h->assignNumber(0, n.counters);
        if (state != ENTRY_NOT_PRESENT && !n.numbered[s.table]) {
            n.numbered[s.table] = true;
            if (!s.skip_scheme1) h->assignNumber(1, n.counters);
            if (!s.skip_scheme2) h->assignNumber(2, n.counters);
        }
    } else {
        h->setNumber(0, s.index + 1);
        if (state != ENTRY_NOT_PRESENT) {
            h->assignNumber(1, n.counters);
            h->assignNumber(2, n.counters);
        }
    }
}

// A volume beside the partition table holds the sectors of its extent that no partition or table
// takes: each stretch of them is an area it claims, shown and wiped as that volume's, never free.
// They are exact (no track or cylinder rounding): the volume's bytes are where they are.
void claim_volume_beside_table(stddisk* disk) {
    const foreign_signature& volume = disk->foreignSignature();
    if (!disk->volumeBesideTable() || !volume.beside_table || volume.volume_sectors == 0 ||
        volume.volume_first > disk->lastSector())
        return;
    const uint64_t end =
        volume.volume_first + std::min(volume.volume_sectors, disk->sectorCount() - volume.volume_first);
    std::vector<std::pair<uint64_t, uint64_t>> taken; // first, end
    for (holder* h = disk->holders.head; h; h = h->next)
        if (h->sector_count) taken.emplace_back(h->first_sector, h->first_sector + h->sector_count);
    std::sort(taken.begin(), taken.end());
    uint64_t at = volume.volume_first;
    auto claim_up_to = [&](uint64_t to) {
        if (to > at) linkHolderSorted(disk, new claimed_holder(disk, at, to - at, DISK_CLAIM_FOREIGN));
    };
    for (const auto& [first, past] : taken) {
        if (at >= end) break;
        if (past <= at) continue;
        claim_up_to(std::min(first, end));
        at = std::max(at, past);
    }
    claim_up_to(end);
}

// Free space between the holders, the areas a damaged chain may hold and what the disk's account
// holds beyond the engine's plan (a sector is free only when no reader holds it), cut to track starts and
// cylinder ends, and never past the disk's last sector: an entry that points past the end claims
// nothing there, and the real free space before the end stays free.
void find_free_space(stddisk* disk) {
    if (disk->sectorCount() == 0) return;
    const uint64_t disk_last = disk->lastSector();
    if (const uint8_t claim = disk->claim()) {
        // One area over all of the disk that its MBR does not take: nothing of it is free.
        const uint64_t first = claim == DISK_CLAIM_GPT ? 1 : 0;
        if (first <= disk_last) linkHolderSorted(disk, new claimed_holder(disk, first, disk_last - first + 1, claim));
        return;
    }
    claim_volume_beside_table(disk);
    std::vector<std::pair<uint64_t, uint64_t>> extents; // first, last
    for (holder* h = disk->holders.head; h; h = h->next)
        if (h->sector_count && h->first_sector <= disk_last)
            extents.emplace_back(h->first_sector, std::min(h->lastSector(), disk_last));
    for (const auto& [first, count] : damagedAreas(disk))
        extents.emplace_back(first, first + count - 1);
    for (const auto& [first, count] : heldBeyondPlan(*disk))
        extents.emplace_back(first, first + count - 1);
    std::sort(extents.begin(), extents.end());
    std::vector<std::pair<uint64_t, uint64_t>> joined;
    for (const auto& e : extents) {
        if (!joined.empty() && e.first <= joined.back().second + 1)
            joined.back().second = std::max(joined.back().second, e.second);
        else
            joined.push_back(e);
    }
    const disk_geometry& g = disk->geometry();
    for (size_t i = 0; i < joined.size(); ++i) {
        if (joined[i].second >= disk_last) break;
        const uint64_t gap_start = joined[i].second + 1;
        const uint64_t gap_end = i + 1 < joined.size() ? joined[i + 1].first - 1 : disk_last;
        // A gap across the first sector an entry cannot start at is two regions: what a table can
        // still describe, and what lies past its reach, shown but never taken for a partition.
        std::vector<std::pair<uint64_t, uint64_t>> parts;
        if (gap_start < MBR_REACH && gap_end >= MBR_REACH) {
            parts.emplace_back(gap_start, MBR_REACH - 1);
            parts.emplace_back(MBR_REACH, gap_end);
        } else {
            parts.emplace_back(gap_start, gap_end);
        }
        for (auto [start, end] : parts) {
            if (start > end) continue;
            if (!chsStep(5, start, g) || !chsStep(3, end, g) || start > end) continue;
            linkHolderSorted(disk, new holder(disk, start, end - start + 1));
        }
    }
}

void set_engine_bytes(stddisk* disk) {
    uint8_t a = 0, b = 0, c = 0;
    table_holder* root = disk->rootTable();
    bool any_free = false, every_free_has_cylinder_start = true;
    for (holder* h = disk->holders.head; h; h = h->next) {
        if (!h->isFreeSpace()) continue;
        any_free = true;
        uint64_t s = h->first_sector;
        if (!chsStep(2, s, disk->geometry()) || s > h->lastSector()) every_free_has_cylinder_start = false;
    }
    if (root && root->read_from_disk && any_free) {
        for (const table_entry& e : root->slots) {
            if (e.entry.used() && e.state == ENTRY_NORMAL &&
                (!e.child || e.child->hide_state != HOLDER_HIDDEN)) {
                if (is_extended_type(e.entry.type()))
                    a = 1;
                else if (is_dos_visible_or_ntfs_type(e.entry.type()))
                    b = 1;
            } else {
                a = 1;
                c = 1;
            }
        }
        if (!c) b = 1;
        if (every_free_has_cylinder_start) a = b = 0;
    }
    disk->setEngineByteA(a);
    disk->setEngineByteB(b);
    disk->setEngineByteC(c);
    if ((a || c) && disk->computer()) disk->computer()->changed = true;
}

} // namespace

bool rebuildDiskLayout(stddisk* disk, uint32_t mode) {
    if (!disk) return false;
    disk->clearHolders();
    numbering n;
    bool ok = walkTables(disk, mode & ~WALK_VISIT_ONLY, [&](const walk_step& s) { number_entry(n, s); });
    find_free_space(disk);
    set_engine_bytes(disk);
    return ok;
}

bool rebuildLayout(da_computer* computer, uint32_t mode, stddisk* disk) {
    bool ok = true;
    for (da_computer* c = computer ? computer : firstComputer(); c; c = computer ? nullptr : c->next()) {
        for (stddisk* d = c->firstDisk(); d; d = d->nextInComputer()) {
            if (!d->present()) continue;
            ok &= rebuildDiskLayout(d, d == disk ? mode : mode & ~WALK_WRITE);
        }
        assignDriveLetters(c);
    }
    return ok;
}

bool rebuildLayoutOf(stddisk* disk, uint32_t mode) {
    if (!disk) return false;
    if (disk->computer()) return rebuildLayout(disk->computer(), mode, disk);
    bool ok = rebuildDiskLayout(disk, mode);
    assignDriveLettersOf(disk);
    return ok;
}

std::vector<std::pair<uint64_t, uint64_t>> heldBeyondPlan(const stddisk& disk) {
    const disk_account& account = disk.account();
    const uint64_t sectors = std::min(account.sectors, disk.sectorCount());
    std::vector<std::pair<uint64_t, uint64_t>> held;
    for (const account_item& item : account.items) {
        if (item.count == 0 || item.first >= sectors) continue;
        if (item.engine && item.what == account_item::kind::partition) continue;
        if (item.what == account_item::kind::volume && item.within >= 0 &&
            size_t(item.within) < account.items.size() && account.items[size_t(item.within)].engine) {
            bool present = false;
            for (holder* h = disk.holders.head; h && !present; h = h->next)
                present = h->isPartition() && h->first_sector == item.first;
            if (!present) continue;
        }
        held.emplace_back(item.first, std::min(item.end(), sectors) - item.first);
    }
    return held;
}
