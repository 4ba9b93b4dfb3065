/*
 * Translates the boot manager's bytes of an MBR sector to and from a boot_marker, and finds,
 * clears and saves the marker kept in the disk models. read_marker_area and write_marker_area
 * touch only the sector buffer given to them. markerOf and markerDisk take the same mode, so
 * clearMarkerOf can find a marker with one and its disk with the other, then hand zeros to
 * writeMarker. That changes the model and marks it pending; the disk itself changes in a later
 * write walk, such as the one in writePendingMarkers.
 */
#include "disks/boot_marker.h"

#include "disks/chs.h"
#include "disks/computer.h"
#include "disks/holder.h"
#include "disks/layout.h"
#include "disks/mbr_entry.h"
#include "disks/table_io.h"
#include "files/byte_order.h"

namespace {

uint8_t byte_sum(const uint8_t* p, unsigned n) {
    uint8_t s = 0;
    for (unsigned i = 0; i < n; ++i)
        s = uint8_t(s + p[i]);
    return s;
}

bool get_marker(const stddisk* disk, boot_marker& out) {
    if (!disk || !disk->bootMarkerPresent()) return false;
    return disk->bootMarker(out.first_sector, out.flags);
}

} // namespace

marker_area read_marker_area(const uint8_t* s, const disk_geometry& g) {
    marker_area a;
    // The two summed forms share the length field at 438, so at most one fits; the third has no
    // checksum and is tried last.
    if (get_le16(s + 438) == 14 && byte_sum(s + 426, 14) == 0) {
        a.found = true;
        for (int i = 0; i < 4; ++i)
            a.real_types[i] = s[430 + i];
        // Without bit 7 the sector and drive stay zero, yet the area counts as found and its real
        // types are kept.
        if (s[434] & 0x80) {
            a.marker.first_sector = get_le32(s + 426);
            a.marker.flags[0] = s[434];
        }
        a.marker.flags[1] = s[435];
        a.marker.flags[2] = s[436];
    } else if (get_le16(s + 438) == 16 && byte_sum(s + 424, 16) == 0) {
        a.found = true;
        for (int i = 0; i < 4; ++i)
            a.real_types[i] = s[424 + i];
        if (s[428] & 0x80) {
            a.marker.first_sector = get_le32(s + 429);
            a.marker.flags[0] = s[428];
        }
    } else if (get_le16(s + 428) == 0x5678 && (s[430] & 0x80)) {
        a.found = true;
        a.marker.flags[0] = s[430];
        chs_address chs = unpack_chs(s + 431, g);
        // CHS sectors count from 1; sector 0 at head 0, cylinder 0 would wrap to the highest
        // 64-bit number.
        a.marker.first_sector = chs.sector ? chs_to_lba(chs, g) : 0;
    }
    return a;
}

bool write_marker_area(uint8_t* s, const boot_marker* m, const std::array<uint8_t, 4>& real_types) {
    if (m && !fits_entry_field(m->first_sector)) return false;
    put_le32(s + 426, m ? uint32_t(m->first_sector) : 0);
    for (int i = 0; i < 4; ++i)
        s[430 + i] = real_types[i];
    s[434] = m ? m->flags[0] : 0;
    s[435] = m ? m->flags[1] : 0;
    s[436] = m ? m->flags[2] : 0;
    put_le16(s + 438, 14);
    // The check byte lies inside the summed range, so it is cleared first; if the other bytes sum
    // to 0x2E it becomes 0xD2.
    s[437] = 0;
    s[437] = uint8_t(-byte_sum(s + 426, 14));
    return true;
}

stddisk* markerDisk(const holder* p, int mode) {
    if (!p || !p->disk) return nullptr;
    if (mode != 0) return p->disk;
    stddisk* first = p->disk->computer() ? findBiosDisk(p->disk->computer(), 0x80) : nullptr;
    // Covers a disk known as 0x80 when the lookup yields none, as for a disk without a computer.
    if (!first && p->disk->biosKnown() && p->disk->biosNumber() == 0x80) first = p->disk;
    return first;
}

boot_marker markerOf(const holder* p, int mode, bool slack) {
    boot_marker none;
    if (!p || !p->disk) return none;
    stddisk* marker_disk = nullptr;
    uint8_t compare = 0;
    if (mode == 0) {
        if (!p->disk->biosKnown()) return none;
        marker_disk = markerDisk(p, 0);
        compare = p->disk->biosNumber();
    } else {
        marker_disk = p->disk;
        if (slack && p->disk->biosKnown() && p->disk->biosNumber() == 0x80) return none;
        compare = 0x80;
    }
    boot_marker m;
    if (!get_marker(marker_disk, m)) return none;
    if (m.flags[0] != compare) return none;
    // The marker may point anywhere in the partition, both ends included, not just at its first
    // sector.
    if (m.first_sector < p->first_sector || m.first_sector > p->lastSector()) return none;
    return m;
}

bool isBootPartition(const holder* p) {
    boot_marker m = markerOf(p, 0, false);
    return m.first_sector != 0 && m.flags[0] != 0;
}

void clearMarkerOf(const holder* p) {
    for (int mode = 0; mode < 2; ++mode) {
        // Looked up afresh in each mode, since both can lead to the same disk.
        boot_marker m = markerOf(p, mode, false);
        if (m.first_sector == 0 && m.flags[0] == 0) continue;
        stddisk* d = markerDisk(p, mode);
        if (!d) continue;
        boot_marker zero;
        writeMarker(zero, d);
    }
}

void writeMarker(boot_marker record, stddisk* disk) {
    auto* pd = dynamic_cast<plain_disk*>(disk);
    if (!pd) return;
    record.flags[3] = 1;
    pd->setBootMarkerPresent(true);
    pd->setBootMarker(record.first_sector, record.flags);
    pd->setMarkerWritePending(true);
    if (table_holder* root = pd->rootTable()) root->setDirty(true);
    // The model only: the engine's write walk, or writePendingMarkers at the end of its run, puts the
    // new MBR on the disk.
    rebuildLayoutOf(disk, WALK_COLLAPSE);
}

bool writePendingMarkers() {
    bool ok = true;
    for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d)) {
        if (!d->present() || !d->markerWritePending()) continue;
        // The &= still runs the walk after an earlier failure, so each pending disk that is
        // present gets its try.
        ok &= rebuildLayoutOf(d, WALK_COLLAPSE | WALK_WRITE);
        if (table_holder* root = d->rootTable()) {
            if (root->flags & (HOLDER_WRITE_FAILED | HOLDER_READ_FAILED)) ok = false;
        }
        if (d->markerWritePending()) ok = false; // the MBR was not written
    }
    return ok;
}
