/*
 * Makes disk images with sfdisk and mkfs.btrfs, and reads partition tables two ways: as sfdisk
 * reports them and as the program's own holder list has them. Both readings end up as
 * sfdisk_partition records sorted by start sector, so a test can compare them directly. Further
 * helpers look up holders and free space in an opened disk, write its tables back, and compare two
 * images sector by sector.
 */
#include "tests/disks/table_fixtures.h"

#include <algorithm>
#include <sstream>

#include "disks/layout.h"
#include "disks/table_io.h"

std::ostream& operator<<(std::ostream& out, const sfdisk_partition& p) {
    return out << "{start " << p.start << " size " << p.size << " type " << std::hex << p.type << std::dec
               << (p.bootable ? " boot" : "") << " #" << p.number << "}";
}

bool make_sfdisk_image(const std::string& path, uint64_t bytes, const std::string& script) {
    if (run_command("truncate -s " + std::to_string(bytes) + " " + shell_quote(path)) != 0) return false;
    write_file(path + ".script", script);
    return run_command("sfdisk -q --no-reread --no-tell-kernel " + shell_quote(path) + " < " +
                       shell_quote(path + ".script") + " >/dev/null 2>&1") == 0;
}

bool make_btrfs_beside_table(const std::string& path, const std::string& label, const std::string& script) {
    write_file(path + ".script", script);
    // The first start= in the script bounds the btrfs volume: start=40960 makes the file 20971520
    // bytes (20 MiB) while mkfs.btrfs runs, so the volume ends where that partition begins. The
    // file then grows to 64 MiB. Without a start= the volume gets all 131072 sectors, the full 64
    // MiB.
    const size_t start = script.find("start=");
    const uint64_t sectors = start == std::string::npos ? 131072 : std::stoull(script.substr(start + 6));
    return run_command("truncate -s " + std::to_string(sectors * 512) + " " + shell_quote(path) +
                       " && mkfs.btrfs -q -M -L " + shell_quote(label) + " " + shell_quote(path) +
                       " >/dev/null 2>&1 && truncate -s 64M " + shell_quote(path) + " && sfdisk -q --wipe never " +
                       shell_quote(path) + " < " +
                       shell_quote(path + ".script") + " >/dev/null 2>&1") == 0;
}

// Types are parsed as hexadecimal numbers, which suits a DOS table; a GUID type would stop the
// script. The number is the digits that end the node name. No output gives an empty list.
std::vector<sfdisk_partition> sfdisk_partitions(const std::string& device) {
    std::string out = python_output(R"(
import json, re, subprocess, sys
text = subprocess.run(["sfdisk", "-J", sys.argv[1]], capture_output=True, text=True).stdout
# sfdisk puts notes such as "omitting empty partition" ahead of the JSON.
text = text[text.find("{"):] if "{" in text else ""
if text.strip():
    for p in json.loads(text)["partitiontable"].get("partitions", []):
        n = re.search(r"(\d+)$", p["node"]).group(1)
        print(p["start"], p["size"], int(p["type"], 16), 1 if p.get("bootable") else 0, n)
)",
                                    shell_quote(device));
    std::vector<sfdisk_partition> parts;
    std::istringstream in(out);
    sfdisk_partition p;
    int boot = 0;
    while (in >> p.start >> p.size >> p.type >> boot >> p.number) {
        p.bootable = boot != 0;
        parts.push_back(p);
    }
    std::sort(parts.begin(), parts.end(), [](auto& a, auto& b) { return a.start < b.start; });
    return parts;
}

int sfdisk_verify(const std::string& device, std::string* output) {
    int status = 0;
    std::string out = command_output("sfdisk --verify " + shell_quote(device) + " 2>&1", &status);
    if (output) *output = out;
    return status;
}

opened_disk::opened_disk(const std::string& path) : computer(std::make_unique<da_computer>()) {
    disk = disk_u::open(path);
    // When the open yields no disk, the computer stays empty and disk is null, which a test has to
    // check before using it.
    if (disk) computer->appendDisk(disk);
}

opened_disk::~opened_disk() = default;

std::vector<sfdisk_partition> model_partitions(stddisk* disk) {
    std::vector<sfdisk_partition> parts;
    for (holder* h = disk->holders.head; h; h = h->next) {
        if (h->isFreeSpace()) continue;
        const table_entry* e = h->parentEntry();
        if (!e) continue;
        if (h->isTable() && !h->isPrimary()) continue; // deeper links are not partitions to sfdisk
        sfdisk_partition p;
        p.start = h->first_sector;
        // An extended partition takes its size from its entry in the parent table, other
        // partitions from the holder.
        p.size = h->isTable() ? e->entry.count() : h->sector_count;
        uint8_t type = e->entry.type();
        // Hiding is kept as a state beside the type, so it is folded back in here: a hidden 0x07
        // is reported as 0x17.
        if (e->state == ENTRY_HIDDEN) type |= 0x10;
        p.type = type;
        p.bootable = e->entry.boot() & 0x80;
        p.number = h->number(0);
        parts.push_back(p);
    }
    std::sort(parts.begin(), parts.end(), [](auto& a, auto& b) { return a.start < b.start; });
    return parts;
}

std::vector<std::pair<uint64_t, uint64_t>> free_areas(stddisk* disk) {
    std::vector<std::pair<uint64_t, uint64_t>> out;
    for (holder* h = disk->holders.head; h; h = h->next)
        if (h->isFreeSpace()) out.emplace_back(h->first_sector, h->sector_count);
    return out;
}

// The table flag tells an extended table from a partition that starts at the same sector.
holder* holder_at(stddisk* disk, uint64_t first, bool table) {
    for (holder* h = disk->holders.head; h; h = h->next)
        if (h->first_sector == first && h->isTable() == table && !h->isFreeSpace()) return h;
    return nullptr;
}

bool write_tables(stddisk* d) {
    // The result is kept first so that the layout is rebuilt even after a failed write.
    bool ok = walkTables(d, WALK_WRITE | WALK_COLLAPSE);
    return rebuildLayoutOf(d, WALK_COLLAPSE) && ok;
}

std::set<uint64_t> changed_sectors(const std::string& a, const std::string& b, unsigned sector_size) {
    const std::string x = read_file(a), y = read_file(b);
    std::set<uint64_t> out;
    // Running to the longer file counts sectors that one image lacks as changed: 1024 against 1536
    // bytes at 512 gives sector 2.
    for (size_t i = 0; i < std::max(x.size(), y.size()); i += sector_size)
        if (i >= x.size() || i >= y.size() || x.compare(i, sector_size, y, i, sector_size) != 0)
            out.insert(i / sector_size);
    return out;
}
