/*
 * Builds small FAT volumes with mkfs.fat and mtools, and finds and changes FAT entries and
 * directory entries in their raw bytes. The layout is decoded once from the boot sector, and the
 * offsets that the entry and root functions use come from it, so it must be read before they are
 * called. The volume builder makes an image in a temporary directory, fills it, loads it into
 * memory and keeps it for the rest of the program, one per FAT width. Sectors are taken as 512
 * bytes throughout.
 */
#include "tests/fsengine/fat_fixture.h"

#include <cstring>
#include <map>

#include "files/byte_order.h"
#include "tests/disks/memory_disk.h"
#include "tests/support/test_support.h"

fat_layout fat_layout::read(const uint8_t* s) {
    fat_layout l;
    l.cluster_sectors = s[13];
    l.reserved = get_le16(s + 14);
    l.fats = s[16];
    l.root_entries = get_le16(s + 17);
    l.total_sectors = get_le16(s + 19) ? get_le16(s + 19) : get_le32(s + 32);
    // A zero 16-bit FAT size marks FAT32, whose 32-bit size is at 36; the same test picks the
    // width below.
    l.sectors_per_fat = get_le16(s + 22) ? get_le16(s + 22) : get_le32(s + 36);
    const bool fat32 = get_le16(s + 22) == 0;
    // With 1 reserved sector, 2 FATs of 9 and 224 root entries, data begins at 1 + 18 + 14 = 33;
    // 2880 sectors of one-sector clusters then leave 2847 clusters, so FAT12.
    l.first_data = l.reserved + l.fats * l.sectors_per_fat + l.root_entries * 32 / 512;
    l.clusters = l.cluster_sectors ? (l.total_sectors - l.first_data) / l.cluster_sectors : 0;
    l.bits = fat32 ? 32 : l.clusters < 4085 ? 12 : 16;
    l.root_cluster = fat32 ? get_le32(s + 44) : 0;
    return l;
}

uint32_t fat_layout::entry(const uint8_t* image, uint32_t copy, uint32_t n) const {
    const uint8_t* fat = image + fat_offset(copy);
    if (bits == 12) {
        // Two FAT12 entries share three bytes: entry 2 is the low 12 bits of the word at byte 3,
        // entry 3 the high 12 bits of the word at byte 4.
        const uint32_t word = get_le16(fat + n * 3 / 2);
        return (n & 1) ? word >> 4 : word & 0xFFF;
    }
    if (bits == 16) return get_le16(fat + n * 2);
    return get_le32(fat + n * 4) & 0x0FFFFFFF;
}

void fat_layout::set_entry(uint8_t* image, uint32_t copy, uint32_t n, uint32_t value) const {
    uint8_t* fat = image + fat_offset(copy);
    if (bits == 12) {
        uint8_t* p = fat + n * 3 / 2;
        uint32_t word = get_le16(p);
        // The neighbour's four bits in the word must survive: writing 0x123 over 0xABCD gives
        // 0x123D for an odd n and 0xA123 for an even one.
        word = (n & 1) ? (word & 0x000F) | (value << 4) : (word & 0xF000) | (value & 0xFFF);
        put_le16(p, uint16_t(word));
    } else if (bits == 16) {
        put_le16(fat + n * 2, uint16_t(value));
    } else {
        // The top four bits are not part of the cluster number and stay as they were.
        put_le32(fat + n * 4, (get_le32(fat + n * 4) & 0xF0000000) | (value & 0x0FFFFFFF));
    }
}

void fat_layout::set_entry_all(uint8_t* image, uint32_t n, uint32_t value) const {
    for (uint32_t c = 0; c < fats; ++c)
        set_entry(image, c, n, value);
}

uint64_t fat_layout::root_offset() const {
    if (bits == 32) return cluster_offset(root_cluster);
    return (uint64_t(reserved) + uint64_t(fats) * sectors_per_fat) * 512;
}

uint32_t fat_layout::root_capacity() const {
    // A sector holds 16 entries of 32 bytes; for FAT32 only the root's first cluster is counted.
    return bits == 32 ? cluster_sectors * 16 : root_entries;
}

uint8_t* find_entry(std::vector<uint8_t>& image, uint64_t offset, uint32_t entries, const char* name11) {
    for (uint32_t i = 0; i < entries; ++i) {
        uint8_t* e = image.data() + offset + uint64_t(i) * 32;
        // A zero first byte ends the directory, so nothing after it is searched.
        if (e[0] == 0) break;
        // Attribute 0x0F marks a piece of a long name, which has no short name to compare.
        if ((e[11] & 0x3F) != 0x0F && std::memcmp(e, name11, 11) == 0) return e;
    }
    return nullptr;
}

uint32_t entry_first_cluster(const uint8_t* entry) {
    return (uint32_t(get_le16(entry + 20)) << 16) | get_le16(entry + 26);
}

void set_entry_first_cluster(uint8_t* entry, uint32_t n) {
    put_le16(entry + 26, uint16_t(n));
    put_le16(entry + 20, uint16_t(n >> 16));
}

bool make_fat_image(const std::string& path, const std::string& options, uint64_t kib) {
    // mkfs.fat -C refuses to create a file that already exists.
    run_command("rm -f " + shell_quote(path));
    return run_command("mkfs.fat -C " + options + " " + shell_quote(path) + " " + std::to_string(kib) +
                       " >/dev/null 2>&1") == 0;
}

std::string mtools_image(const std::string& image, uint64_t offset) {
    return "-i " + shell_quote(image + "@@" + std::to_string(offset));
}

int mtools(const std::string& command, const std::string& image, uint64_t offset, const std::string& arguments) {
    return run_command("MTOOLS_SKIP_CHECK=1 " + command + " " + mtools_image(image, offset) + " " +
                       arguments + " >/dev/null 2>&1");
}

const fat_test_volume* fat_volume(int bits) {
    static std::map<int, fat_test_volume> made;
    if (auto it = made.find(bits); it != made.end()) return it->second.bytes.empty() ? nullptr : &it->second;
    // The entry is added before anything can fail, so a failed build leaves empty bytes behind and
    // later calls return null without trying again. Map entries do not move, so pointers handed
    // out stay valid when another width is added.
    fat_test_volume& b = made[bits];
    if (!have_tool("mkfs.fat") || !have_tool("mcopy")) return nullptr;
    temp_dir dir;
    const std::string image = dir / "fat.img";
    // mtools takes a volume of fewer than 65525 clusters for FAT16 whatever its boot sector says.
    const uint64_t kib = bits == 12 ? 2000 : bits == 16 ? 8192 : 34000;
    if (!make_fat_image(image, "-F " + std::to_string(bits) + " -s 1 -n CORRUPT", kib)) return nullptr;
    write_file(dir / "FILE1.TXT", std::string(1500, 'a'));
    write_file(dir / "FILE2.TXT", std::string(700, 'b'));
    write_file(dir / "EMPTY.TXT", "");
    write_file(dir / "A long file name.txt", "0123456789");
    write_file(dir / "FILE3.TXT", std::string(100, 'c'));
    int failures = 0;
    for (const char* name : {"FILE1.TXT", "FILE2.TXT", "EMPTY.TXT", "A long file name.txt"})
        failures += mtools("mcopy", image, 0, shell_quote(dir / name) + " ::/");
    failures += mtools("mmd", image, 0, "::/DIR1");
    // FILE3.TXT is copied apart from the others because DIR1 has to exist first.
    failures += mtools("mcopy", image, 0, shell_quote(dir / "FILE3.TXT") + " ::/DIR1/");
    failures += mtools("mmd", image, 0, "::/DIR1/SUB");
    if (failures) return nullptr;
    const std::string data = read_file(image);
    b.bytes.assign(data.begin(), data.end());
    b.layout = fat_layout::read(b.bytes.data());
    if (b.layout.bits != uint32_t(bits)) {
        // Empty bytes are what marks this width as failed for later calls.
        b.bytes.clear();
        return nullptr;
    }
    // 64 sectors past the start of the data area cover clusters 2 to 65 here, as clusters are one
    // sector.
    b.window = std::min<uint64_t>(b.bytes.size(), (uint64_t(b.layout.first_data) + 64) * 512);
    b.disk = std::make_unique<memory_disk>(b.bytes.size() / 512);
    std::memcpy(b.disk->data.data(), b.bytes.data(), b.bytes.size());
    return &b;
}

