// Sectors by a hash of their bytes, for finding where bytes just written were read from: one sector
// per hash (the latest put), in an open table with linear probing that grows at half full. Used by
// the relocation's record of what it overwrote (old_area_guard.h).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace resizer {

// A hash of a sector's bytes (a multiple of 32 bytes), four words at a time.
inline uint64_t SectorHash(const uint8_t* p, uint32_t n) {
    constexpr uint64_t K = 0x9E3779B97F4A7C15ull;
    uint64_t lane[4] = {K ^ n, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0xFF51AFD7ED558CCDull};
    for (uint32_t i = 0; i + 32 <= n; i += 32)
        for (int k = 0; k < 4; ++k) {
            uint64_t w;
            std::memcpy(&w, p + i + 8 * k, 8);
            lane[k] = (lane[k] ^ w) * K;
            lane[k] ^= lane[k] >> 31;
        }
    uint64_t h = lane[0];
    for (int k = 1; k < 4; ++k)
        h = (h ^ lane[k]) * 0xFF51AFD7ED558CCDull, h ^= h >> 33;
    return h;
}

class ContentIndex {
public:
    static constexpr uint64_t NONE = UINT64_MAX;

    uint64_t Find(uint64_t hash) const {
        if (slots_.empty()) return NONE;
        for (size_t i = Home(hash);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.sector == NONE) return NONE;
            if (s.hash == hash) return s.sector;
        }
    }
    void Put(uint64_t hash, uint64_t sector) {
        if ((used_ + 1) * 2 > slots_.size()) Grow();
        for (size_t i = Home(hash);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.sector == NONE) {
                s = {hash, sector};
                ++used_;
                return;
            }
            if (s.hash == hash) {
                s.sector = sector;
                return;
            }
        }
    }
    // Forgets the hash when it still names the sector.
    void EraseIf(uint64_t hash, uint64_t sector) {
        if (slots_.empty()) return;
        size_t i = Home(hash);
        for (;; i = (i + 1) & mask_) {
            if (slots_[i].sector == NONE) return;
            if (slots_[i].hash == hash) break;
        }
        if (slots_[i].sector != sector) return;
        // Later entries of the probe run shift back into the hole.
        for (size_t j = (i + 1) & mask_;; j = (j + 1) & mask_) {
            if (slots_[j].sector == NONE) break;
            const size_t home = Home(slots_[j].hash);
            // Moves back unless its home lies cyclically in (i, j].
            if (i <= j ? (home <= i || home > j) : (home <= i && home > j)) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i].sector = NONE;
        --used_;
    }

private:
    struct Slot {
        uint64_t hash = 0;
        uint64_t sector = NONE;
    };
    size_t Home(uint64_t hash) const { return size_t(hash >> 7) & mask_; }
    void Grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        used_ = 0;
        for (const Slot& s : old)
            if (s.sector != NONE) Put(s.hash, s.sector);
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t used_ = 0;
};

} // namespace resizer
