/*
 * Keeps sectors in an ordered map of half-open runs that neither overlap nor touch. Adding joins
 * runs to hold that rule, and the lookups depend on it: the run before upper_bound is the only one
 * that can hold a given sector. The set operations build a new set and leave their sources as they
 * are.
 */
#include "disks/sector_set.h"

#include <algorithm>

void sector_set::add(uint64_t first, uint64_t count) {
    if (count == 0) return;
    uint64_t end = count > UINT64_MAX - first ? UINT64_MAX : first + count;
    // Joins every run that overlaps or touches [first, end).
    auto it = runs_.upper_bound(first);
    // Only the run just before can still reach first. One that ends exactly there counts too:
    // 10..20 plus 5 sectors from 20 becomes 10..25.
    if (it != runs_.begin()) {
        auto before = std::prev(it);
        if (before->second >= first) it = before;
    }
    while (it != runs_.end() && it->first <= end) {
        first = std::min(first, it->first);
        end = std::max(end, it->second);
        it = runs_.erase(it);
    }
    runs_.emplace(first, end);
}

void sector_set::add(const sector_set& other) {
    for (const auto& [first, end] : other.runs_)
        add(first, end - first);
}

uint64_t sector_set::size() const {
    uint64_t n = 0;
    for (const auto& [first, end] : runs_)
        n += end - first;
    return n;
}

bool sector_set::contains(uint64_t sector) const {
    auto it = runs_.upper_bound(sector);
    if (it == runs_.begin()) return false;
    return std::prev(it)->second > sector;
}

sector_set sector_set::without(const sector_set& other) const {
    sector_set out;
    for (const auto& [first, end] : runs_) {
        uint64_t at = first;
        // The runs of other that overlap [first, end), in order.
        auto it = other.runs_.upper_bound(first);
        if (it != other.runs_.begin()) --it;
        for (; it != other.runs_.end() && it->first < end && at < end; ++it) {
            // The step back may have landed on a run that ends before this one starts. Otherwise,
            // 10..30 without 15..20 yields 10..15, moves on to 20, and the tail 20..30 follows
            // after the loop.
            if (it->second <= at) continue;
            if (it->first > at) out.add(at, it->first - at);
            at = std::max(at, it->second);
        }
        if (at < end) out.add(at, end - at);
    }
    return out;
}

sector_set sector_set::within(uint64_t first, uint64_t count) const {
    sector_set out;
    const uint64_t end = count > UINT64_MAX - first ? UINT64_MAX : first + count;
    auto it = runs_.upper_bound(first);
    if (it != runs_.begin()) --it;
    for (; it != runs_.end() && it->first < end; ++it) {
        const uint64_t from = std::max(first, it->first), to = std::min(end, it->second);
        // Pieces cut from separate runs stay separate, so they go in directly without the joining
        // that add does.
        if (from < to) out.runs_.emplace(from, to);
    }
    return out;
}

uint64_t sector_set::runFrom(uint64_t first) const {
    auto it = runs_.upper_bound(first);
    if (it == runs_.begin()) return 0;
    --it;
    return it->second > first ? it->second - first : 0;
}
