/*
 * Looks for whole-disk signatures first, and only where none is found walks the four MBR entries
 * for sub-tables. The work is done in 512-byte units: unit() fetches one from the disk's sectors,
 * and table() and slice() turn places back into disk sectors through sectors_of(). Results gather
 * in one layout, and a single running number is shared by the slices of all sub-tables, so the
 * order of the MBR entries decides the numbering. Slices that are dropped use up no number.
 */
#include "disks/kernel_tables.h"

#include <algorithm>
#include <cstring>

#include "disks/disk.h"
#include "disks/mbr_entry.h"
#include "disks/table_io.h"
#include "files/byte_order.h"

namespace {

constexpr uint32_t UNIT = 512;
constexpr uint32_t SOLARIS_SANE = 0x600DDEEE;
constexpr uint32_t UNIXWARE_MAGIC = 0xCA5E600D;
constexpr uint32_t DISKLABEL_MAGIC = 0x82564557;
// The kernel looks for an Amiga rigid disk block in this many 512-byte units from the start.
constexpr uint64_t AMIGA_BLOCKS = 16;

struct kernel_reader {
    const held_sector_reader& read;
    uint64_t sectors;
    uint32_t sector_size;
    uint32_t next;
    kernel_table_layout out{};

    uint64_t units() const { return sectors * (sector_size / UNIT); }

    // The 512 bytes at unit `at` (a 512-byte unit); empty where they lie outside the disk or cannot
    // be read.
    std::vector<uint8_t> unit(uint64_t at) const {
        const uint32_t per = sector_size / UNIT;
        if (at >= units()) return {};
        std::vector<uint8_t> data;
        if (!read(at / per, 1, data) || data.size() < sector_size) return {};
        // With 4096-byte sectors, unit 29 lies in sector 29 / 8 = 3, at byte 5 x 512 = 2560.
        const size_t from = size_t(at % per) * UNIT;
        return {data.begin() + std::ptrdiff_t(from), data.begin() + std::ptrdiff_t(from + UNIT)};
    }

    // The disk's sectors that the units [first, first + count) touch.
    std::pair<uint64_t, uint64_t> sectors_of(uint64_t first, uint64_t count) const {
        const uint32_t per = sector_size / UNIT;
        const uint64_t from = first / per;
        // The count is capped before the addition and the sum after it, so a slice running past
        // the end stops there. The end then rounds up to take in a partly used last sector.
        const uint64_t end_units = std::min(units(), first + std::min(count, units()));
        return {from, (end_units + per - 1) / per - from};
    }

    void table(const char* kind, uint64_t first_unit) {
        const auto [first, count] = sectors_of(first_unit, 1);
        out.tables.push_back({kind, first, count});
    }

    // A slice of `count` units at unit `first`, as the kernel puts it: one starting past the disk's
    // end is dropped, one running past it is cut.
    void slice(uint64_t first, uint64_t count, const char* kind, uint32_t parent) {
        if (count == 0 || first >= units()) return;
        const auto [from, sectors_held] = sectors_of(first, count);
        out.partitions.push_back({from, sectors_held, next++, kind, parent});
    }

    // The sub-table of a primary partition at unit `first`, `count` units long; false where it
    // cannot be read at all.
    bool sub_table(uint8_t type, uint64_t first, uint32_t parent) {
        if (type == 0x81) {
            const std::vector<uint8_t> s = unit(first);
            if (s.empty()) return false;
            mbr_entry e;
            e.load(s.data(), 0);
            // True means the sector was read, not that a table was found: a wrong signature or
            // first entry just adds no slices.
            if (s[MBR_MAGIC_OFFSET] != 0x55 || s[MBR_MAGIC_OFFSET + 1] != 0xAA || e.type() != 0x81)
                return true;
            table("minix", first);
            for (unsigned i = 0; i < 4; ++i) {
                e.load(s.data(), i);
                // Starts here and in the UnixWare label count from the disk's beginning, so the
                // partition's start is not added as it is for Solaris.
                if (e.type() == 0x81) slice(e.start(), e.count(), "minix", parent);
            }
        } else if (type == 0x82) {
            const std::vector<uint8_t> v = unit(first + 1);
            if (v.empty()) return false;
            if (get_le32(&v[12]) != SOLARIS_SANE || get_le32(&v[16]) != 1) return true;
            table("solaris", first + 1);
            // Only 8 or 16 entries are looked at, whatever count the table states, so the last one
            // ends at byte 72 + 12 x 16 = 264 of the 512.
            const unsigned slices = get_le16(&v[30]) > 8 ? 16 : 8;
            for (unsigned i = 0; i < slices; ++i) {
                const uint8_t* s = &v[72 + 12 * i];
                if (get_le32(s + 8)) slice(first + get_le32(s + 4), get_le32(s + 8), "solaris", parent);
            }
        } else if (type == 0x63) {
            const std::vector<uint8_t> l = unit(first + 29);
            if (l.empty()) return false;
            if (get_le32(&l[4]) != UNIXWARE_MAGIC || get_le32(&l[156]) != SOLARIS_SANE) return true;
            table("unixware", first + 29);
            for (unsigned i = 1; i < 16; ++i) {
                const uint8_t* s = &l[216 + 12 * i];
                if (get_le16(s)) slice(get_le32(s + 4), get_le32(s + 8), "unixware", parent);
            }
        }
        return true;
    }

    void read_sub_tables() {
        const std::vector<uint8_t> mbr = unit(0);
        if (mbr.empty() || mbr[MBR_MAGIC_OFFSET] != 0x55 || mbr[MBR_MAGIC_OFFSET + 1] != 0xAA) return;
        // MBR entries count disk sectors, so their starts are scaled to units: with 4096-byte
        // sectors, start 256 becomes unit 2048.
        const uint32_t per = sector_size / UNIT;
        for (unsigned i = 0; i < 4; ++i) {
            mbr_entry e;
            e.load(mbr.data(), i);
            if (!e.count()) continue;
            // An LDM header ends the walk, but slices already taken from earlier entries stay in
            // the layout.
            if (e.type() == 0x42 && whole_disk_ldm()) return;
            // A sub-table that cannot be read may list anything: the disk is held whole for it.
            if (!sub_table(e.type(), uint64_t(e.start()) * per, i + 1))
                out.whole = e.type() == 0x81 ? "minix" : e.type() == 0x82 ? "solaris" : "unixware";
        }
    }

    bool whole_disk_ldm() {
        const std::vector<uint8_t> h = unit(6);
        if (h.empty() || std::memcmp(h.data(), "PRIVHEAD", 8) != 0) return false;
        out.whole = "ldm";
        return true;
    }

    // The whole-disk kinds, each by the signature the kernel checks first.
    void read_whole_disk_kinds() {
        const std::vector<uint8_t> s = unit(0);
        if (s.empty()) return;
        if (get_le32(&s[64]) == DISKLABEL_MAGIC && get_le32(&s[64 + 132]) == DISKLABEL_MAGIC) {
            out.whole = "osf";
            return;
        }
        if (get_le16(&s[510]) == 0xAB56) {
            out.whole = "karma";
            return;
        }
        uint32_t sum = 0x50617274;
        // The first 508 bytes are added one by one to the start value, and the last four must hold
        // the result in little-endian order.
        for (size_t i = 0; i < 508; ++i)
            sum += s[i];
        if (get_le32(&s[508]) == sum && get_le32(&s[4])) {
            out.whole = "acorn";
            return;
        }
        for (uint64_t at = 0; at < AMIGA_BLOCKS; ++at) {
            const std::vector<uint8_t> b = at ? unit(at) : s;
            if (b.empty() || std::memcmp(b.data(), "RDSK", 4) != 0) continue;
            // The mask keeps the sum inside the block: at most 127 x 4 = 508 bytes.
            const uint32_t longs = get_be32(&b[4]) & 0x7F;
            uint32_t total = 0;
            for (uint32_t i = 0; i < longs; ++i)
                total += get_be32(&b[4 * i]);
            // The longs must add up to zero modulo 2^32. A count of 0 would pass without any
            // check, so it is refused; a block that fails does not end the search.
            if (longs && total == 0) {
                out.whole = "amiga";
                return;
            }
        }
    }
};

} // namespace

kernel_table_layout readKernelTables(const held_sector_reader& read, uint64_t sectors, uint32_t sector_size,
                                     uint32_t next_number) {
    if (sectors == 0 || sector_size < UNIT || sector_size % UNIT) return {};
    // A lower number is raised to 5, since 1 to 4 belong to the primary partitions; 7 stays 7.
    kernel_reader r{read, sectors, sector_size, std::max(next_number, 5u)};
    r.read_whole_disk_kinds();
    if (r.out.whole.empty()) r.read_sub_tables();
    return std::move(r.out);
}

held_sector_reader diskSectorReader(const stddisk& disk) {
    auto* d = const_cast<stddisk*>(&disk);
    // The reader keeps a plain pointer, so the disk must outlive it. A short read counts as a
    // failure even though the buffer already has its full size.
    return [d](uint64_t first, uint64_t count, std::vector<uint8_t>& out) {
        quiet_reads quiet;
        out.assign(count * d->sectorSize(), 0);
        uint64_t done = 0;
        return d->io(DISK_READ, first, out.data(), count, done) && done == count;
    };
}

std::string wholeDiskTableKind(const stddisk& disk) {
    return readKernelTables(diskSectorReader(disk), disk.sectorCount(), disk.sectorSize()).whole;
}
