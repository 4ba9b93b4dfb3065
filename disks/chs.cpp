/*
 * Converts between linear sector numbers, CHS addresses and the three packed bytes of a table
 * entry, and moves a sector to nearby boundaries. setEntryChs and chsStep both split the sector
 * with lba_to_chs; the first then packs the address, the second changes it and joins it again with
 * chs_to_lba. Nothing is kept between calls. In a geometry, max_head and cylinders are the highest
 * numbers, not counts, while sectors_per_track is a count.
 */
#include "disks/chs.h"

namespace {

uint64_t heads_of(const disk_geometry& g) {
    return uint64_t(g.max_head) + 1;
}

} // namespace

// With 255 heads and 63 sectors per track, cylinder 1, head 2, sector 3 is 3 + (2 + 255 * 1) * 63
// - 1 = 16193.
uint64_t chs_to_lba(const chs_address& a, const disk_geometry& g) {
    return a.sector + (a.head + heads_of(g) * a.cylinder) * g.sectors_per_track - 1;
}

chs_address lba_to_chs(uint64_t sector, const disk_geometry& g) {
    chs_address a;
    // Avoids dividing by zero; the caller gets the default address, cylinder 0, head 0, sector 1.
    if (g.sectors_per_track == 0) return a;
    const uint64_t per_cylinder = uint64_t(g.sectors_per_track) * heads_of(g);
    a.cylinder = sector / per_cylinder;
    const uint64_t rest = sector % per_cylinder;
    a.head = uint8_t(rest / g.sectors_per_track);
    a.sector = uint8_t(rest % g.sectors_per_track + 1);
    return a;
}

bool chs_within_geometry(const chs_address& a, const disk_geometry& g) {
    return g.sectors_per_track != 0 && a.sector >= 1 && a.sector <= g.sectors_per_track &&
           a.head <= g.max_head && a.cylinder <= g.cylinders;
}

bool geometry_over_64_heads(const disk_geometry& g) {
    return g.max_head > 63;
}

// A head over 63 shares its top bits with cylinder bits 10-11, so it needs a cylinder of at most
// 1023, which setEntryChs sees to.
void pack_chs(uint8_t* b, const chs_address& a) {
    b[0] = uint8_t(a.head | (((a.cylinder >> 10) & 3) << 6));
    b[1] = uint8_t((a.sector & 0x3F) | (((a.cylinder >> 8) & 3) << 6));
    b[2] = uint8_t(a.cylinder);
}

chs_address unpack_chs(const uint8_t* b, const disk_geometry& g) {
    chs_address a;
    a.sector = b[1] & 0x3F;
    a.cylinder = b[2] | (uint64_t(b[1] >> 6) << 8);
    // The geometry decides, not the bytes: a first byte of 0x41 is head 65 with more than 64
    // heads, else head 1 with 1024 added to the cylinder.
    if (geometry_over_64_heads(g)) {
        a.head = b[0];
    } else {
        a.head = b[0] & 0x3F;
        a.cylinder |= uint64_t(b[0] >> 6) << 10;
    }
    return a;
}

uint64_t chsCylinderLimit(const stddisk& disk) {
    const disk_geometry& g = disk.geometry();
    const uint64_t cap = geometry_over_64_heads(g) ? 1023 : 4095;
    return g.cylinders < cap ? g.cylinders : cap;
}

bool setEntryChs(uint8_t* bytes, uint64_t sector, const stddisk& disk) {
    const disk_geometry& g = disk.geometry();
    chs_address a = lba_to_chs(sector, g);
    // With 255 heads and 63 sectors, sector 16450560 lies in cylinder 1024 and is stored as
    // cylinder 1023, head 0, sector 1: bytes 00 C1 FF.
    if (!chs_within_geometry(a, g) || a.cylinder > chsCylinderLimit(disk)) a.cylinder = 1023;
    uint8_t packed[3];
    pack_chs(packed, a);
    bool changed = packed[0] != bytes[0] || packed[1] != bytes[1] || packed[2] != bytes[2];
    for (int i = 0; i < 3; ++i)
        bytes[i] = packed[i];
    return changed;
}

bool chsStep(int operation, uint64_t& sector, const disk_geometry& g) {
    if (g.sectors_per_track == 0) return false;
    chs_address a = lba_to_chs(sector, g);
    const bool at_cylinder_start = a.sector == 1 && a.head == 0;
    const bool at_cylinder_end = a.sector == g.sectors_per_track && a.head == g.max_head;
    auto next_cylinder = [&] {
        if (a.cylinder >= g.cylinders) return false;
        a = chs_address{1, 0, a.cylinder + 1};
        return true;
    };
    auto next_track = [&] {
        if (a.head < g.max_head) {
            a.sector = 1;
            ++a.head;
            return true;
        }
        return next_cylinder();
    };
    bool ok = true;
    switch (operation) {
    case 0:
        ok = next_cylinder();
        break;
    case 1:
        a.sector = 1, a.head = 0;
        break;
    case 2:
        if (!at_cylinder_start) ok = next_cylinder();
        break;
    case 3:
        // Rounds down: with 16065 sectors per cylinder, 16100 goes to 16064, while 100 fails
        // because no cylinder lies before it.
        if (!at_cylinder_end) {
            if (a.cylinder == 0) return false;
            a = chs_address{g.sectors_per_track, g.max_head, a.cylinder - 1};
        }
        break;
    case 4:
        ok = next_track();
        break;
    case 5:
        if (!at_cylinder_start) ok = next_track();
        break;
    case 6:
        a.sector = g.sectors_per_track, a.head = g.max_head;
        break;
    case 7:
        if (a.cylinder == 0) return false;
        --a.cylinder;
        break;
    case 8:
        if (a.cylinder >= g.cylinders) return false;
        ++a.cylinder;
        break;
    case 9:
        if (a.head < g.max_head)
            ++a.head;
        else if (a.cylinder >= g.cylinders)
            return false;
        else
            a.head = 0, ++a.cylinder;
        break;
    case 10:
        if (a.sector < g.sectors_per_track)
            ++a.sector;
        else
            ok = next_track();
        break;
    case 11:
        // With the same 16065 sectors per cylinder, 16100 goes back to 16065 and 16065 to 0;
        // sector 0 fails.
        if (at_cylinder_start) {
            if (a.cylinder == 0) return false;
            --a.cylinder;
        }
        a.sector = 1, a.head = 0;
        break;
    default:
        return false;
    }
    if (!ok) return false;
    sector = chs_to_lba(a, g);
    return true;
}
