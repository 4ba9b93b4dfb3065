#include "disks/disk_account.h"

#include <algorithm>
#include <optional>
#include <set>

#include "disks/disk.h"
#include "disks/disk_probe.h"
#include "disks/foreign_signature.h"
#include "disks/held_tables.h"
#include "disks/holder.h"
#include "disks/kernel_list.h"
#include "disks/kernel_tables.h"
#include "disks/listed_tables.h"
#include "disks/mbr_entry.h"
#include "disks/table_io.h"

std::vector<account_touch> touchedBy(const disk_account& account, uint64_t first, uint64_t count) {
    std::vector<account_touch> out;
    if (count == 0 || first > UINT64_MAX - count) return out;
    const uint64_t end = first + count;
    for (const account_item& item : account.items) {
        if (item.count == 0 || item.first >= end || item.end() <= first) continue;
        out.push_back({item, item.first >= first && item.end() <= end});
    }
    return out;
}

std::vector<std::pair<uint64_t, uint64_t>> accountFreeSpace(const disk_account& account) {
    std::vector<std::pair<uint64_t, uint64_t>> held;
    for (const account_item& item : account.items)
        if (item.count && item.first < account.sectors)
            held.emplace_back(item.first, std::min(item.end(), account.sectors));
    std::sort(held.begin(), held.end());
    std::vector<std::pair<uint64_t, uint64_t>> free;
    uint64_t at = 0;
    for (const auto& [from, to] : held) {
        if (from > at) free.emplace_back(at, from - at);
        at = std::max(at, to);
    }
    if (at < account.sectors) free.emplace_back(at, account.sectors - at);
    return free;
}

const account_item* volumeAtStart(const disk_account& account, const std::string& type) {
    for (const account_item& item : account.items)
        if (item.what == account_item::kind::volume && item.within < 0 && item.type == type) return &item;
    return nullptr;
}

namespace {

// Sectors of the disk for a count of 512-byte units as libblkid gives a table's entries.
uint64_t disk_sectors_of(uint64_t units, uint32_t sector_size) {
    return sector_size <= 512 ? units : units / (sector_size / 512);
}

// The volumes libblkid's full probe finds from sector `first` on within `count` sectors, each one
// held from there over its extent, else to the stretch's end.
void add_volumes(disk_probe& look, disk_account& account, uint64_t first, uint64_t count, int32_t within) {
    const uint32_t size = look.disk().sectorSize();
    for (const probed_signature& s : probe_all_signatures(look, first * size, count * size)) {
        account_item v;
        v.what = account_item::kind::volume;
        v.type = s.type;
        v.label = s.label;
        v.uuid = s.uuid;
        v.devices = s.devices;
        if (s.devices > 1) v.group = s.group;
        if (s.devices > 1) v.losses_kept = s.losses_kept;
        v.log_tie = s.log_tie;
        v.within = within;
        v.first = first;
        v.size_known = s.extent_bytes != 0;
        const uint64_t sectors = s.extent_bytes / size + (s.extent_bytes % size ? 1 : 0);
        // A volume holds what its own header says, also past the end of the partition it starts in
        // (an entry made smaller than its file system): only the disk's end cuts it.
        v.count = v.size_known ? std::min(sectors, account.sectors - first) : count;
        account.items.push_back(std::move(v));
    }
}

// libblkid reads an MBR in any first sector that ends in 55 AA, an exFAT boot sector too. One with
// no entries, in the first sector of a volume at the disk's start whose boot sector lies there, is
// that volume's boot sector: no table the kernel or sfdisk divides the disk by, and no item of its own.
void drop_boot_sector_table(disk_account& account) {
    const auto boot_sector_volume = [&](const account_item& v) {
        return v.what == account_item::kind::volume && v.within < 0 && v.first == 0 && v.count &&
               (v.type == "exfat" || v.type == "vfat" || v.type == "ntfs");
    };
    const auto partition = [](const account_item& p) { return p.what == account_item::kind::partition; };
    if (account.items.empty() || account.items.front().what != account_item::kind::table ||
        account.items.front().type != "dos" || account.items.front().first != 0 ||
        std::any_of(account.items.begin(), account.items.end(), partition) ||
        std::none_of(account.items.begin(), account.items.end(), boot_sector_volume))
        return;
    account.items.erase(account.items.begin());
    for (account_item& v : account.items)
        if (v.within > 0) --v.within;
}

// What the account holds by place (a table by its first sector, a partition by its stretch), looked
// up rather than searched, since a table may have thousands of entries.
class held_places {
public:
    explicit held_places(const disk_account& account) {
        for (const account_item& i : account.items)
            note(i);
    }
    // Adds a table or partition one of the system's readers holds, unless the account holds it already.
    void add(disk_account& account, account_item item) {
        if (!note(item)) return;
        account.items.push_back(std::move(item));
    }

private:
    bool note(const account_item& i) {
        if (i.what == account_item::kind::table) return tables_.insert(i.first).second;
        if (i.what == account_item::kind::partition) return partitions_.insert({i.first, i.count}).second;
        return true;
    }
    std::set<uint64_t> tables_;
    std::set<std::pair<uint64_t, uint64_t>> partitions_;
};

account_item read_partition(uint64_t first, uint64_t count, uint32_t number, const std::string& table,
                            uint32_t parent = 0, const std::string& parent_table = {}) {
    account_item item{account_item::kind::partition, table, {}, first, count};
    item.number = number;
    item.parent = parent;
    item.parent_table = parent_table;
    return item;
}

// Adds what the system's readers take from the disk's bytes that the account does not hold yet:
// each table sector and each partition they read, one item a place.
void add_held_tables(const stddisk& disk, disk_account& account, held_places& places) {
    const held_layout held = readHeldTables(diskSectorReader(disk), account.sectors, account.sector_size);
    for (const held_table& t : held.tables)
        places.add(account, {account_item::kind::table, t.type, {}, t.first, t.count});
    for (const held_partition& p : held.partitions)
        places.add(account, read_partition(p.first, p.count, p.number, {}));
}

// What the other readers hold: libblkid's whole list, the tables only the kernel's rules read, and
// the running kernel's own list of a block device's partitions.
void add_other_readers(disk_probe& look, disk_account& account, held_places& places) {
    const stddisk& disk = look.disk();
    const listed_layout listed = readListedTables(look);
    for (const listed_partition& p : listed.partitions)
        places.add(account, read_partition(p.first, p.count, p.number, p.table, p.parent, p.parent_table));
    // The kernel numbers the slices of sub-tables after the logical partitions.
    uint32_t next = 5;
    for (const account_item& i : account.items)
        if (i.what == account_item::kind::partition && i.type.empty() && i.number >= next)
            next = i.number + 1;
    const kernel_table_layout kernel =
        readKernelTables(diskSectorReader(disk), account.sectors, account.sector_size, next);
    for (const held_table& t : kernel.tables)
        places.add(account, {account_item::kind::table, t.type, {}, t.first, t.count});
    for (const kernel_table_partition& p : kernel.partitions)
        places.add(account, read_partition(p.first, p.count, p.number, p.table, p.parent, "dos"));
    if (!kernel.whole.empty())
        account.items.push_back({account_item::kind::table, kernel.whole, {}, 0, account.sectors});
    for (const kernel_listed_partition& p :
         readKernelList(blockDeviceNumber(look.descriptor()), account.sectors, account.sector_size))
        places.add(account, read_partition(p.first, p.count, p.number, {}));
}

} // namespace

disk_account buildAccount(const stddisk& disk) {
    disk_probe look(disk);
    return buildAccount(look);
}

disk_account buildAccount(disk_probe& look) {
    const stddisk& disk = look.disk();
    disk_account account;
    account.sectors = disk.sectorCount();
    account.sector_size = disk.sectorSize();
    if (account.sectors == 0) return account;
    // The tables: an MBR the engine reads, else the table libblkid reads (a GUID one).
    auto* d = const_cast<stddisk*>(&disk);
    table_holder* root = d->rootTable();
    const bool mbr = disk.claim() == DISK_CLAIM_NONE && root && root->read_from_disk &&
                     !(root->flags & HOLDER_NO_SIGNATURE) && rootHoldsTable(d);
    if (mbr) {
        account.items.push_back({account_item::kind::table, "dos", {}, 0, 1});
        // Logical partitions are numbered from 5 on in their chain's order, as the system names them.
        uint32_t logical = 5;
        forEachHolder(root, [&](holder* h) {
            if (h == root) return;
            if (h->isTable()) {
                account.items.push_back({account_item::kind::table, "dos", {}, h->first_sector, 1});
            } else if (h->isPartition() && h->sector_count) {
                account_item p{account_item::kind::partition, {}, {}, h->first_sector, h->sector_count};
                p.number = h->isLogical() ? logical++ : h->entry_index + 1u;
                account.items.push_back(std::move(p));
            }
        });
        for (account_item& item : account.items)
            item.engine = true;
    }
    std::optional<foreign_signature> table;
    if (!mbr) table = probe_partition_table(look);
    if (table) {
        for (const foreign_partition& fp : table->partitions) {
            account_item p{account_item::kind::partition,
                           {},
                           {},
                           disk_sectors_of(fp.first, disk.sectorSize()),
                           disk_sectors_of(fp.count, disk.sectorSize())};
            p.number = fp.number;
            p.label = fp.name;
            account.items.push_back(std::move(p));
        }
    }
    // What the system's readers hold beside the engine's tables; a disk claimed whole by a volume
    // or a set is that volume's or set's, whatever its first sector seems to say.
    if (disk.claim() == DISK_CLAIM_NONE || disk.claim() == DISK_CLAIM_GPT) {
        held_places places(account);
        add_held_tables(disk, account, places);
        add_other_readers(look, account, places);
    }
    const bool tables_read =
        std::any_of(account.items.begin(), account.items.end(),
                    [](const account_item& i) { return i.what == account_item::kind::table; });
    if (table && !tables_read) {
        // A table libblkid reads whose headers were not read here: a GUID table's header and entries
        // at the start (its protective MBR before them) and the backup at the end, as they lie as a
        // rule: 16 KiB of entries and a sector for the header each.
        const uint64_t table_sectors =
            table->type == "gpt" ? 2 + (16384 + disk.sectorSize() - 1) / disk.sectorSize() : 1;
        account.items.push_back(
            {account_item::kind::table, table->type, {}, 0, std::min(table_sectors, account.sectors)});
        if (table->type == "gpt" && account.sectors > table_sectors)
            account.items.push_back({account_item::kind::table,
                                     table->type,
                                     {},
                                     account.sectors - (table_sectors - 1),
                                     table_sectors - 1});
    }
    std::sort(account.items.begin(), account.items.end(), [](const account_item& a, const account_item& b) {
        return a.what != b.what ? a.what < b.what : a.first < b.first;
    });
    // The volumes at the disk's start, then at each partition's start.
    const size_t partitions_end = account.items.size();
    add_volumes(look, account, 0, account.sectors, -1);
    for (size_t i = 0; i < partitions_end; ++i) {
        // Its place only: the item itself may move as volumes are added.
        const account_item& p = account.items[i];
        const uint64_t first = p.first, count = p.count;
        if (p.what != account_item::kind::partition || first >= account.sectors) continue;
        add_volumes(look, account, first, std::min(count, account.sectors - first), int32_t(i));
    }
    // Only where the engine does not read the table itself: an MBR it reads is the disk's.
    if (!mbr) drop_boot_sector_table(account);
    return account;
}
