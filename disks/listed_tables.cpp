/*
 * Asks libblkid for the partitions of a whole disk and turns its list into plain records counted
 * in the disk's own sectors. readListedTables sets the probe up for the partitions chain, reads
 * the table kind, then filters and converts the partitions one by one, with kind_of naming each
 * table and any parent table. Without a probe or a list, the layout comes back empty.
 */
#include "disks/listed_tables.h"

#include <algorithm>
#include <blkid.h>
#include <cstring>

#include "disks/disk.h"
#include "disks/disk_probe.h"
#include "disks/foreign_signature.h"

namespace {

std::string kind_of(blkid_parttable table) {
    const char* type = table ? blkid_parttable_get_type(table) : nullptr;
    return type ? bounded_type_name(std::string(type, strnlen(type, 64))) : std::string{};
}

} // namespace

listed_layout readListedTables(disk_probe& look) {
    listed_layout out;
    const blkid_probe probe = look.wholeDisk();
    if (!probe) return out;
    const stddisk& disk = look.disk();
    const uint64_t sectors = disk.sectorCount();
    const uint64_t units_per_sector = std::max<uint64_t>(disk.sectorSize() / 512, 1);
    // The probe is shared with the disk's other questions, so what an earlier one left in it is
    // dropped before the chains are chosen.
    blkid_reset_probe(probe);
    blkid_probe_enable_superblocks(probe, 0);
    blkid_probe_enable_partitions(probe, 1);
    blkid_probe_set_partitions_flags(probe, BLKID_PARTS_FORCE_GPT);
    // The list as partx takes it: the partitions chain alone, whatever superblock shares its sectors.
    blkid_partlist list = blkid_probe_get_partitions(probe);
    if (!list) return out;
    out.type = kind_of(blkid_partlist_get_table(list));
    const int count = blkid_partlist_numof_partitions(list);
    for (int i = 0; i < count && out.partitions.size() < FOREIGN_PARTITIONS_MAX; ++i) {
        blkid_partition p = blkid_partlist_get_partition(list, i);
        if (!p || blkid_partition_is_extended(p)) continue;
        const blkid_loff_t start = blkid_partition_get_start(p), size = blkid_partition_get_size(p);
        if (start < 0 || size <= 0) continue;
        // libblkid counts 512-byte units: a partition holds every sector it touches.
        const uint64_t first = uint64_t(start) / units_per_sector;
        // Past this check the count below is at least 1, because the end is rounded up and the
        // size is above 0.
        if (first >= sectors) continue;
        const uint64_t units_end = uint64_t(start) + std::min<uint64_t>(uint64_t(size), UINT64_MAX / 2);
        // With 4096-byte sectors (8 units each), start 63 and size 10 give first 7 and end (73 +
        // 7) / 8 = 10, so 3 sectors.
        const uint64_t end = std::min(sectors, (units_end + units_per_sector - 1) / units_per_sector);
        listed_partition entry;
        entry.first = first;
        entry.count = end - first;
        entry.number = uint32_t(std::max(blkid_partition_get_partno(p), 0));
        blkid_parttable table = blkid_partition_get_table(p);
        entry.table = kind_of(table);
        if (blkid_partition parent = table ? blkid_parttable_get_parent(table) : nullptr) {
            entry.parent = uint32_t(std::max(blkid_partition_get_partno(parent), 0));
            entry.parent_table = kind_of(blkid_partition_get_table(parent));
        }
        out.partitions.push_back(std::move(entry));
    }
    return out;
}
