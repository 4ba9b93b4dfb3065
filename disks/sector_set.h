// Sectors as a set of disjoint runs: what a wipe met is counted once per sector, however many
// passes, blocks or wipes of a run met it, and a run of a million sectors costs one entry.
#pragma once

#include <cstdint>
#include <map>

class sector_set {
public:
    void add(uint64_t first, uint64_t count = 1);
    void add(const sector_set& other);
    // Distinct sectors held.
    uint64_t size() const;
    bool empty() const { return runs_.empty(); }
    bool contains(uint64_t sector) const;
    // The sectors held here and not in other.
    sector_set without(const sector_set& other) const;
    // The sectors held here from first on, count of them at most.
    sector_set within(uint64_t first, uint64_t count) const;
    // How many sectors from first on are held, one after another (0 when first is not held).
    uint64_t runFrom(uint64_t first) const;
    // The runs, as first sector and end (one past the last), in order.
    const std::map<uint64_t, uint64_t>& runs() const { return runs_; }

private:
    std::map<uint64_t, uint64_t> runs_; // first sector -> end (one past the last)
};
