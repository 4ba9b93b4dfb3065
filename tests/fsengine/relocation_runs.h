// Relocations of a volume (made by its kind's own tools, relocation_volumes.h) on a memory disk, as
// the engine is asked for them, with the log of every sector they wrote. Shared by the tests of
// relocations that meet a write error.
#pragma once

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fsengine/generic/coded_message.h"
#include "fsengine/generic/iface.h"
#include "fsengine/generic/kinds.h"
#include "tests/disks/memory_disk.h"

struct relocation_run {
    resizer::coded_message message = nullptr;
    uint8_t changed = 0;
    std::vector<uint64_t> written; // the sectors of every write, in order
};

// The volume of n sectors at first on disk, as the engine describes it to be probed.
inline resizer::partition_info volume_record(memory_disk& disk, uint64_t first, uint64_t n) {
    resizer::partition_info info;
    resizer::ClearPartitionInfo(info);
    info.disk = &disk;
    info.sector_size = 512;
    info.start = first;
    info.size = n;
    info.probe = 1;
    return info;
}

// A memory disk of the given size holding the volume's bytes at sector first.
inline std::unique_ptr<memory_disk> disk_holding(const std::string& volume, uint64_t first, uint64_t sectors) {
    auto disk = std::make_unique<memory_disk>(sectors);
    std::memcpy(disk->sector(first), volume.data(), volume.size());
    return disk;
}

// Carries the volume of n sectors at from to to_count sectors at to, with clusters of cluster
// sectors (0: the volume's own).
inline relocation_run relocate(memory_disk& disk, uint64_t from, uint64_t n, uint64_t to, uint64_t to_count,
                               uint8_t cluster = 0) {
    using namespace resizer;
    relocation_run run;
    partition_info src = volume_record(disk, from, n);
    run.message = AnalyseFileSystem(src);
    if (run.message) return run;
    fs_parameters params;
    ClearFsParameters(params);
    params.kind = src.kind;
    params.cluster_size = cluster ? cluster : IsFatKind(src.kind) ? uint8_t(src.block_size) : 0;
    params.keep_start = 1;
    partition_info dst;
    ClearPartitionInfo(dst);
    dst.disk = &disk;
    dst.sector_size = 512;
    dst.start = to;
    dst.size = to_count;
    dst.kind = params.kind;
    disk.transfers.clear();
    run.message = ResizeFileSystem(dst, src, params, run.changed);
    for (const memory_disk::transfer& t : disk.transfers)
        if (t.op == DISK_WRITE)
            for (uint64_t s = t.first; s < t.first + t.count; ++s)
                run.written.push_back(s);
    return run;
}

// The lines of one file list missing from the other ("-") and those it has in their place ("+"):
// empty when the lists agree.
inline std::string differing_lines(const std::string& expected, const std::string& actual) {
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<std::string> a = lines(expected), b = lines(actual);
    std::vector<std::string> gone, added;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(gone));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(added));
    std::string out;
    size_t shown = 0;
    for (const auto& [mark, list] : {std::pair{"- ", &gone}, std::pair{"+ ", &added}})
        for (const std::string& line : *list)
            if (++shown <= 20) out += mark + line + "\n";
    if (shown > 20) out += "(" + std::to_string(shown - 20) + " lines more)\n";
    return out;
}

// The smallest size of the checked volume: the record's figure where its kind gives one, else the
// layout the engine plans for it at its least size, where it lies.
inline uint64_t smallest_size(const resizer::partition_info& checked) {
    using namespace resizer;
    if (checked.minimum_size_sectors) return checked.minimum_size_sectors;
    fs_parameters params;
    ClearFsParameters(params);
    params.kind = checked.kind;
    params.cluster_size = IsFatKind(checked.kind) ? uint8_t(checked.block_size) : 0;
    params.keep_start = 1;
    params.minimum_size = 1;
    partition_info planned = checked;
    planned.disk = nullptr;
    return PlanFileSystemChange(planned, checked, params) ? 0 : planned.fs_size;
}
