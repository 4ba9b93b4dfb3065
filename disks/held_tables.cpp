#include "disks/held_tables.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <set>
#include <utility>

#include <zlib.h>

#include "disks/mbr_entry.h"
#include "files/byte_order.h"

namespace {

// The kernel stops following a chain after about a hundred tables; a few more cost nothing and
// leave none of a long chain out.
constexpr size_t HELD_CHAIN_MAX = 256;
// A GUID table's entries past this many bytes are no table any reader would take.
constexpr uint64_t HELD_GPT_ARRAY_MAX = 4 << 20;
constexpr uint32_t HELD_GPT_HEADER_MIN = 92;

bool held_extended(uint8_t type) {
    return type == 0x05 || type == 0x0F || type == 0x85;
}

struct held_reader {
    const held_sector_reader& read;
    uint64_t sectors;
    uint32_t sector_size;
    held_layout out{};
    bool protective = false; // sector 0 is a protective MBR (an entry of type 0xEE)

    // One table sector with its 55 AA; empty when it cannot be read or has none.
    std::vector<uint8_t> table_sector(uint64_t at) const {
        std::vector<uint8_t> data;
        if (at >= sectors || !read(at, 1, data) || data.size() < MBR_SECTOR_SIZE ||
            data[MBR_MAGIC_OFFSET] != 0x55 || data[MBR_MAGIC_OFFSET + 1] != 0xAA)
            return {};
        return data;
    }

    // A partition of `count` sectors at `first`, cut at the disk's end; none outside it.
    void add_partition(uint64_t first, uint64_t count, uint32_t number, const char* table) {
        if (count == 0 || first >= sectors) return;
        out.partitions.push_back({first, std::min(count, sectors - first), number, table});
    }

    // An extended partition's chain from its first table at `first`, `count` sectors long, as the
    // kernel follows it: numbering from `logical` on.
    void read_chain(uint64_t first, uint64_t count, uint32_t& logical, std::set<uint64_t>& seen) {
        uint64_t at = first, size = count;
        for (size_t step = 0; step < HELD_CHAIN_MAX && seen.insert(at).second; ++step) {
            const std::vector<uint8_t> data = table_sector(at);
            if (data.empty()) return;
            out.tables.push_back({"dos", at, 1});
            for (unsigned i = 0; i < 4; ++i) {
                mbr_entry e;
                e.load(data.data(), i);
                if (!e.count() || held_extended(e.type())) continue;
                const uint64_t start = at + e.start();
                // The third and fourth entries of an EBR often hold garbage: only one that lies inside
                // its table's link and its extended partition is a partition.
                if (i >= 2 && (e.start() + uint64_t(e.count()) > size || start + e.count() > first + count))
                    continue;
                add_partition(start, e.count(), logical++, "dos");
            }
            uint64_t next = 0;
            for (unsigned i = 0; i < 4 && !next; ++i) {
                mbr_entry e;
                e.load(data.data(), i);
                if (e.count() && held_extended(e.type())) {
                    next = first + e.start();
                    size = e.count();
                }
            }
            if (!next) return;
            at = next;
        }
    }

    void read_mbr() {
        const std::vector<uint8_t> data = table_sector(0);
        if (data.empty()) return;
        mbr_entry entries[4];
        for (unsigned i = 0; i < 4; ++i) {
            entries[i].load(data.data(), i);
            // A boot indicator other than 0 and 0x80 makes it a boot sector, not a table.
            if (entries[i].boot() != 0 && entries[i].boot() != 0x80) return;
        }
        for (const mbr_entry& e : entries)
            if (e.type() == MBR_PROTECTIVE_TYPE) {
                protective = true; // its GUID table says what the disk holds, and the sector is that table's
                return;
            }
        out.tables.push_back({"dos", 0, 1});
        uint32_t logical = 5;
        std::set<uint64_t> seen{0};
        for (unsigned i = 0; i < 4; ++i) {
            const mbr_entry& e = entries[i];
            if (!e.count()) continue;
            if (held_extended(e.type()))
                read_chain(e.start(), e.count(), logical, seen);
            else
                add_partition(e.start(), e.count(), i + 1, "dos");
        }
    }

    // The GUID header at `at`, valid and in its place, with its entries' sectors; false for none.
    bool read_gpt_header(uint64_t at, bool list_partitions, uint64_t& alternate) {
        std::vector<uint8_t> h;
        if (at >= sectors || !read(at, 1, h) || h.size() < sector_size ||
            std::memcmp(h.data(), "EFI PART", 8) != 0)
            return false;
        const uint32_t header_size = get_le32(&h[12]);
        if (header_size < HELD_GPT_HEADER_MIN || header_size > sector_size) return false;
        const uint32_t crc = get_le32(&h[16]);
        std::vector<uint8_t> copy(h.begin(), h.begin() + header_size);
        put_le32(&copy[16], 0);
        if (uint32_t(crc32(0, copy.data(), header_size)) != crc || get_le64(&h[24]) != at) return false;
        const uint64_t array = get_le64(&h[72]);
        const uint32_t entries = get_le32(&h[80]), entry_size = get_le32(&h[84]);
        if (entry_size < 128 || entry_size % 8 || uint64_t(entries) * entry_size > HELD_GPT_ARRAY_MAX)
            return false;
        const uint64_t bytes = uint64_t(entries) * entry_size;
        const uint64_t array_sectors = (bytes + sector_size - 1) / sector_size;
        if (array >= sectors || array_sectors > sectors - array) return false;
        alternate = get_le64(&h[32]);
        // The header and its entries, one item where they lie side by side (as they do as a rule).
        if (array == at + 1 || (array_sectors && array + array_sectors == at)) {
            const uint64_t from = std::min(at, array);
            out.tables.push_back({"gpt", from, array_sectors + 1});
        } else {
            out.tables.push_back({"gpt", at, 1});
            if (array_sectors) out.tables.push_back({"gpt", array, array_sectors});
        }
        if (!list_partitions || !bytes) return true;
        std::vector<uint8_t> e;
        if (!read(array, array_sectors, e) || e.size() < bytes ||
            uint32_t(crc32(0, e.data(), uInt(bytes))) != get_le32(&h[88]))
            return true;
        static const uint8_t unused[16] = {};
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* p = &e[size_t(i) * entry_size];
            if (std::memcmp(p, unused, 16) == 0) continue;
            const uint64_t first = get_le64(p + 32), last = get_le64(p + 40);
            if (last < first) continue;
            add_partition(first, last - first + 1, i + 1, "gpt");
        }
        return true;
    }

    void read_gpt() {
        uint64_t alternate = 0, unused = 0;
        const size_t primary_at = out.tables.size();
        const bool primary = read_gpt_header(1, true, alternate);
        // The protective MBR before a primary header is part of that table.
        if (primary && protective && out.tables[primary_at].first == 1) {
            out.tables[primary_at].first = 0;
            ++out.tables[primary_at].count;
        }
        const uint64_t last = sectors - 1;
        // The backup where the primary says, and at the disk's last sector, where it belongs; its
        // entries are listed only when the primary is gone.
        bool backup =
            primary && alternate != 1 && alternate < sectors && read_gpt_header(alternate, false, unused);
        if (!backup && alternate != last) backup = read_gpt_header(last, !primary, unused);
        const bool sector_zero_held = std::any_of(out.tables.begin(), out.tables.end(),
                                                  [](const held_table& t) { return t.first == 0; });
        // Sector 0 before a GUID table is that table's (its protective MBR, whatever it now holds); a
        // protective MBR without a table is one all the same, as libblkid names it.
        if ((protective || primary || backup) && !sector_zero_held)
            out.tables.insert(out.tables.begin(), {primary || backup ? "gpt" : "PMBR", 0, 1});
    }
};

} // namespace

held_layout readHeldTables(const held_sector_reader& read, uint64_t sectors, uint32_t sector_size) {
    if (sectors < 2 || sector_size < MBR_SECTOR_SIZE) return {};
    held_reader r{read, sectors, sector_size};
    r.read_mbr();
    r.read_gpt();
    // One item a place: a GUID partition that an MBR entry mirrors (a hybrid) is one partition.
    // The first of each place is kept, in order; a table of thousands of entries is looked up, not
    // compared pair by pair.
    std::set<std::pair<uint64_t, uint64_t>> places;
    std::erase_if(r.out.partitions, [&](const held_partition& p) {
        return !places.insert({p.first, p.count}).second;
    });
    return std::move(r.out);
}
