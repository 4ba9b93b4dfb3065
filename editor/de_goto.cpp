/*
 * Converts between a typed linear sector number and cylinder, head and sector texts, and decides
 * whether the target may be visited. Each entry point first parses its texts against an upper
 * limit, then checks the address against the disk geometry and the inclusive range from first_ to
 * last_. Input that cannot be converted yields "?" texts or false.
 */
#include "editor/de_goto.h"

#include <algorithm>
#include <string_view>

#include "disks/chs.h"
#include "editor/de_field_number.h"

namespace {

constexpr uint64_t LOW_32 = 0xFFFFFFFFull;

} // namespace

// The limit itself is allowed. On failure value keeps its old content, so callers must look at the
// result first.
bool de_parse_number(const std::u16string& text, uint64_t limit, uint64_t& value) {
    // The structure views' parser: one syntax and one 64-bit check for every typed number.
    const std::optional<uint64_t> v = de_parse_number(std::u16string_view(text));
    if (!v || *v > limit) return false;
    value = *v;
    return true;
}

de_goto_model::de_goto_model(const disk_geometry& geometry, uint64_t diskLast, uint64_t first, uint64_t last)
    : geometry_(geometry), diskLast_(diskLast), first_(first), last_(last) {}

bool de_goto_model::acceptable(uint64_t sector) const {
    // Without sectors per track no conversion is possible, so this must come before lba_to_chs.
    if (geometry_.sectors_per_track == 0) return false;
    return chs_within_geometry(lba_to_chs(sector, geometry_), geometry_) && first_ <= sector && sector <= last_;
}

de_goto_model::chs_texts de_goto_model::fromSector(const std::u16string& sectorText) const {
    chs_texts out{u"?", u"?", u"?", false};
    uint64_t sector = 0;
    // The typed number is capped at the last sector of the disk or the largest 32-bit value,
    // whichever is lower.
    if (!de_parse_number(sectorText, std::min(LOW_32, diskLast_), sector) || geometry_.sectors_per_track == 0)
        return out;
    // With 16 heads and 63 sectors per track, sector 1008 becomes cylinder 1, head 0, sector 1,
    // since sectors count from 1.
    const chs_address chs = lba_to_chs(sector, geometry_);
    if (!chs_within_geometry(chs, geometry_)) return out;
    out.cylinder = de_format_number(chs.cylinder, false);
    out.head = de_format_number(chs.head, false);
    out.sector = de_format_number(chs.sector, false);
    // A sector on the disk but outside first_ to last_ still gets its three texts; only accept
    // stays false.
    out.accept = acceptable(sector);
    return out;
}

std::u16string de_goto_model::fromChs(const std::u16string& cylinder, const std::u16string& head,
                                      const std::u16string& sector, bool& accept) const {
    // Cleared first so that every early return reports a refusal.
    accept = false;
    uint64_t c = 0, h = 0, s = 0;
    if (!de_parse_number(cylinder, std::min(LOW_32, geometry_.cylinders), c) ||
        !de_parse_number(head, geometry_.max_head, h) || !de_parse_number(sector, geometry_.sectors_per_track, s))
        return u"?";
    // The fields go in as sector, head, cylinder, the reverse of the parameters. Head and sector
    // are narrowed only after the parser has checked their limits.
    const chs_address chs{uint8_t(s), uint8_t(h), c};
    if (geometry_.sectors_per_track == 0 || !chs_within_geometry(chs, geometry_)) return u"?";
    const uint64_t lba = chs_to_lba(chs, geometry_);
    accept = first_ <= lba && lba <= last_;
    return de_format_number(lba, false);
}

bool de_goto_model::result(const std::u16string& sectorText, uint64_t& sector) const {
    uint64_t value = 0;
    if (!de_parse_number(sectorText, std::min(LOW_32, diskLast_), value) || !acceptable(value)) return false;
    // Written only on success, so a refused text leaves the caller's sector unchanged.
    sector = value;
    return true;
}
