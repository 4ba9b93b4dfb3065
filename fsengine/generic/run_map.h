// Runs of sector numbers, each carrying a value that describes its first sector and advances along
// the run (the sector a holder run starts at, the place of a run's bytes in a buffer). A run split at
// k sectors from its start gives its second part the value Advanced(k); neighbouring runs whose values
// continue each other are joined. Used by the relocation's record of what it overwrote.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>

namespace resizer {

// The value of a plain set of sectors: nothing to carry.
struct NoValue {
    NoValue Advanced(uint64_t) const { return {}; }
    bool operator==(const NoValue&) const = default;
};

template <typename V> class RunMap {
public:
    struct Tail {
        uint64_t end;
        V value;
    };
    using Runs = std::map<uint64_t, Tail>;

    bool Empty() const { return runs_.empty(); }
    void Clear() { runs_.clear(); }
    const Runs& All() const { return runs_; }
    // Sectors covered (a sum over the runs).
    uint64_t Count() const {
        uint64_t n = 0;
        for (const auto& [first, tail] : runs_)
            n += tail.end - first;
        return n;
    }

    // [first, end) takes value, whatever covered it before.
    void Assign(uint64_t first, uint64_t end, V value) {
        if (first >= end) return;
        Erase(first, end);
        auto next = runs_.lower_bound(end);
        if (next != runs_.end() && next->first == end && value.Advanced(end - first) == next->second.value) {
            end = next->second.end;
            runs_.erase(next);
        }
        auto it = runs_.lower_bound(first);
        if (it != runs_.begin()) {
            auto prev = std::prev(it);
            if (prev->second.end == first && prev->second.value.Advanced(first - prev->first) == value) {
                prev->second.end = end;
                return;
            }
        }
        runs_.emplace(first, Tail{end, std::move(value)});
    }

    // Nothing covers [first, end) any more; runs reaching over either end keep their outer parts.
    void Erase(uint64_t first, uint64_t end) {
        if (first >= end) return;
        auto it = runs_.lower_bound(first);
        if (it != runs_.begin()) {
            auto prev = std::prev(it);
            if (prev->second.end > first) {
                const uint64_t prev_end = prev->second.end;
                prev->second.end = first;
                if (prev_end > end) {
                    runs_.emplace(end, Tail{prev_end, prev->second.value.Advanced(end - prev->first)});
                    return;
                }
            }
        }
        while (it != runs_.end() && it->first < end) {
            if (it->second.end > end) {
                Tail rest{it->second.end, it->second.value.Advanced(end - it->first)};
                runs_.erase(it);
                runs_.emplace(end, std::move(rest));
                return;
            }
            it = runs_.erase(it);
        }
    }

    // Calls visit(a, b, value) for every covered part [a, b) of [first, end), value describing a.
    template <typename F> void Visit(uint64_t first, uint64_t end, F visit) const {
        if (first >= end) return;
        auto it = runs_.upper_bound(first);
        if (it != runs_.begin()) --it;
        for (; it != runs_.end() && it->first < end; ++it) {
            const uint64_t a = std::max(first, it->first), b = std::min(end, it->second.end);
            if (a < b) visit(a, b, a == it->first ? it->second.value : it->second.value.Advanced(a - it->first));
        }
    }

    // Calls gap(a, b) for every part [a, b) of [first, end) that nothing covers.
    template <typename F> void VisitGaps(uint64_t first, uint64_t end, F gap) const {
        uint64_t at = first;
        Visit(first, end, [&](uint64_t a, uint64_t b, const V&) {
            if (a > at) gap(at, a);
            at = b;
        });
        if (at < end) gap(at, end);
    }

    // The value describing sector s, or null when nothing covers it.
    const V* Find(uint64_t s, V& scratch) const {
        auto it = runs_.upper_bound(s);
        if (it == runs_.begin()) return nullptr;
        --it;
        if (it->second.end <= s) return nullptr;
        scratch = s == it->first ? it->second.value : it->second.value.Advanced(s - it->first);
        return &scratch;
    }
    bool Covers(uint64_t s) const {
        auto it = runs_.upper_bound(s);
        return it != runs_.begin() && std::prev(it)->second.end > s;
    }

private:
    Runs runs_;
};

using SectorSet = RunMap<NoValue>;

} // namespace resizer
