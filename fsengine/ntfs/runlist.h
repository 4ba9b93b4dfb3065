// Runlists of non-resident NTFS attributes: the mapping-pairs encoding read and written run by run,
// and a decoded VCN-to-LCN map with lookups both ways. Cluster numbers are 32-bit; -1 marks a
// sparse run.
#pragma once

#include <cstdint>
#include <vector>

namespace resizer {

constexpr int64_t SPARSE_LCN = -1;

// Decodes the mapping pairs of one attribute. Every run it gives lies inside the volume.
class RunlistReader {
public:
    // attribute: the attribute header inside a checked file record; cluster_count bounds real runs.
    void Start(const uint8_t* attribute, uint32_t cluster_count);
    // The next run; false at the end of the list. Throws "Runlist corrupted".
    bool Next(int64_t& lcn, uint32_t& length);

private:
    const uint8_t* position = nullptr;
    uint32_t left = 0;
    int64_t running = 0; // the LCN the next delta starts from
    uint32_t clusters = 0;
};

// Calls visit(lcn, length) for every run of an attribute until it answers false; whether every run
// was visited.
template <typename Visit> bool ForEachRun(const uint8_t* attribute, uint32_t cluster_count, Visit&& visit) {
    RunlistReader reader;
    reader.Start(attribute, cluster_count);
    int64_t lcn;
    uint32_t length;
    while (reader.Next(lcn, length))
        if (!visit(lcn, length)) return false;
    return true;
}

// Encodes runs with the fewest bytes, merging a run that continues the one before it.
class RunlistWriter {
public:
    void Init(uint32_t capacity);
    void AddRun(int64_t lcn, uint64_t length);
    void Close();
    const uint8_t* Bytes() const { return out.data(); }
    uint32_t Size() const { return used; }

private:
    void Flush();
    std::vector<uint8_t> out;
    uint32_t used = 0;
    int64_t pending_lcn = 0;
    uint64_t pending_length = 0;
    int64_t last_lcn = 0;
    bool closed = false;
};

// A decoded runlist: n runs as (VCN, LCN) pairs plus an end pair (end VCN, -1).
class StoredRunlist {
public:
    StoredRunlist();
    void Add(uint32_t vcn, int64_t lcn, uint32_t length);
    // The LCN of vcn, or -1 for a sparse cluster or one past the end.
    int64_t Lookup(uint32_t vcn) const;
    void BuildLcnIndex();
    // The VCN that lcn holds, or -1 when no run covers it.
    int64_t ReverseLookup(uint32_t lcn) const;

    uint32_t Runs() const { return uint32_t(pairs.size() - 1); }
    uint32_t EndVcn() const { return pairs.back().vcn; }
    bool Sorted() const { return !order.empty(); }

private:
    static constexpr uint32_t NONE = 0xFFFFFFFF;
    struct pair {
        uint32_t vcn;
        uint32_t lcn;
    };
    std::vector<pair> pairs;
    std::vector<uint32_t> order; // run indexes sorted by LCN; the end pair's index last
    uint32_t real_runs = 0;      // the runs of order that are not sparse
};

} // namespace resizer
