// What the go-to dialog computes, apart from its window: one number parser for validation and for
// the result (so a number accepted as hexadecimal is read as hexadecimal and a number too big for
// 64 bits is refused rather than wrapped), and the two directions between a sector number and its
// cylinder, head and sector address in the disk's geometry. Addresses outside the geometry are
// refused.
#pragma once

#include <cstdint>
#include <string>

#include "disks/disk.h"

// Decimal, or hexadecimal with an "h" suffix or a "0x" prefix, blanks around allowed; false when
// the text is no number, exceeds 64 bits, or its value is above limit.
bool de_parse_number(const std::u16string& text, uint64_t limit, uint64_t& value);

class de_goto_model {
public:
    // The disk's geometry and last sector; the editor's range first..last.
    de_goto_model(const disk_geometry& geometry, uint64_t diskLast, uint64_t first, uint64_t last);

    struct chs_texts {
        std::u16string cylinder, head, sector; // "?" each when there is no address
        bool accept = false;                   // OK enabled
    };
    // The sector field's text -> the three address fields and whether OK is enabled.
    chs_texts fromSector(const std::u16string& sectorText) const;
    // The three address fields -> the sector field's text ("?" when there is no sector) and whether
    // OK is enabled.
    std::u16string fromChs(const std::u16string& cylinder, const std::u16string& head, const std::u16string& sector,
                           bool& accept) const;
    // The sector to go to, read by the same parser; false when OK would be disabled.
    bool result(const std::u16string& sectorText, uint64_t& sector) const;

private:
    bool acceptable(uint64_t sector) const;

    disk_geometry geometry_;
    uint64_t diskLast_, first_, last_;
};
