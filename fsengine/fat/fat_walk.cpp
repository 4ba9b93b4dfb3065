// Examining a FAT volume: the table is loaded (and in a full check compared with its other copies),
// then the directory tree is walked. Every file's and directory's chain is claimed cluster by cluster,
// so a cross-link or a cycle is found the moment a chain reaches a cluster claimed before; nothing
// read from the disk sizes a loop or an allocation without being checked against the volume.
#include <algorithm>
#include <cstring>

#include "files/byte_order.h"
#include "fsengine/fat/fat_entries.h"
#include "fsengine/fat/fat_messages.h"
#include "fsengine/fat/fat_processor.h"

namespace resizer {

namespace {

// The longest directory the walk reads at once, in sectors.
constexpr uint64_t MAX_DIRECTORY_SECTORS = 8388607;

uint32_t SaturatingAdd(uint32_t a, uint64_t b) {
    return uint32_t(std::min<uint64_t>(uint64_t(a) + b, UINT32_MAX));
}

} // namespace

void FATProcessor::Examine(bool quick_mode, bool skip_fat_compare, const partition_info* checked_info) {
    quick = quick_mode ? 1 : 0;
    used.Resize(block_count);
    loaded.Resize(block_count, block_count + 2);
    used_count = 0;
    LoadFat(active_fat);
    used_rank.Build(used);
    free_blocks = block_count - used_count;
    if (!quick && !skip_fat_compare && !checked_info && fats_mirrored && CopiesDiffer())
        problems |= FAT_PROBLEM_COPIES_DIFFER;
    BuildNext();
    loaded.Resize(0, 0);
    root_rank = root_cluster >= 0 && used.Test(uint32_t(root_cluster)) ? int32_t(RankOf(uint32_t(root_cluster)))
                                                                     : FAT_OTHER;

    std::fill(std::begin(clusters_for_size), std::end(clusters_for_size), 0u);
    directory_count = 0;
    file_count = 0;
    data_bytes = 0;
    bad_blocks = 0;
    root_entries_used = 0;
    claimed.Resize(used_count);
    for (uint32_t r = 0; r < used_count; ++r)
        if (NextOf(r) == FAT_BAD) {
            claimed.Set(r);
            ++bad_blocks;
        }
    if (!quick) {
        if (block_size == 1)
            sector_usage_bits.Resize(used_count);
        else
            sector_usage.Resize(used_count, block_size - 1);
        directory_clusters.Resize(used_count);
    }

    directory_queue.clear();
    QueueRootDirectory();
    WalkDirectories();
    if (quick)
        CountUnclaimedChains();
    else
        ReleaseUnclaimed();
    claimed.Resize(0);
}

void FATProcessor::WalkDirectories() {
    uint32_t previous = 0;
    while (!directory_queue.empty()) {
        // The nearest directory at or after the previous one: the walk sweeps the disk one way.
        auto it = directory_queue.lower_bound(previous);
        if (it == directory_queue.end()) it = directory_queue.begin();
        const uint32_t first = it->first;
        const int32_t parent = it->second;
        directory_queue.erase(it);
        previous = first;
        if (!used.Test(first)) throw Error(FAT_MSG_FREE_BLOCK_IN_QUEUE);
        const std::vector<uint32_t> chain = ChainOf(int32_t(first));
        if (!quick)
            for (uint32_t c : chain)
                directory_clusters.Set(RankOf(c));
        const std::vector<uint8_t> image = ReadClusters(chain);
        ParseDirectory(image.data(), uint32_t(image.size() / DIR_ENTRY_BYTES), int32_t(first), parent);
    }
}

std::vector<uint32_t> FATProcessor::ChainOf(int32_t first) const {
    std::vector<uint32_t> chain;
    if (first < 0 || uint32_t(first) >= block_count || !used.Test(uint32_t(first))) return chain;
    uint32_t cluster = uint32_t(first);
    uint32_t rank = RankOf(cluster);
    for (;;) {
        chain.push_back(cluster);
        if (uint64_t(chain.size()) * block_size > MAX_DIRECTORY_SECTORS) throw Error(FS_MSG_NO_MEMORY);
        const int64_t n = NextOf(rank);
        if (n < 0) break;
        if (chain.size() >= used_count) throw Error(FAT_MSG_CYCLE);
        rank = uint32_t(n);
        cluster = ClusterOfRank(rank);
    }
    return chain;
}

void FATProcessor::ParseDirectory(const uint8_t* image, uint32_t entries, int32_t cluster, int32_t parent) {
    const bool is_root = cluster == root_cluster;
    uint32_t i = 0;
    // The root counts one entry for the volume label whether or not it holds one.
    uint32_t in_use = 1;
    if (!is_root) {
        if (entries < 2 || !IsDotEntry(image, ".") || !IsDotEntry(image + DIR_ENTRY_BYTES, "..") ||
            EntryCluster(image) != cluster || EntryCluster(image + DIR_ENTRY_BYTES) != parent)
            throw Error(FS_MSG_DIRECTORY_CORRUPTED);
        i = 2;
        in_use = 2;
    }
    bool label_seen = false;
    for (; i < entries; ++i) {
        const uint8_t* entry = image + uint64_t(i) * DIR_ENTRY_BYTES;
        if (entry[0] == 0) break;
        if (entry[0] == ENTRY_DELETED) continue;
        const uint8_t attributes = entry[11];
        if (IsLongNameEntry(entry)) {
            const uint32_t length = LongNameSequence(image, i, entries);
            if (length == 0) {
                problems |= FAT_PROBLEM_LONG_NAME;
                ++in_use;
            } else {
                in_use += length;
                i += length - 1;
            }
            continue;
        }
        if (attributes & ATTR_LABEL) {
            if (!is_root) {
                ++in_use;
            } else if (!label_seen) {
                SetLabelText(entry);
                label_seen = true;
            }
            continue;
        }
        ++in_use;
        const int32_t first = EntryCluster(entry);
        const uint32_t bytes = get_le32(entry + 28);
        if (attributes & ATTR_DIRECTORY) {
            if (bytes != 0) throw Error(FS_MSG_DIRECTORY_CORRUPTED);
            QueueDirectory(first, cluster);
            continue;
        }
        if (bytes == 0) {
            if (first != FAT_END) problems |= FAT_PROBLEM_LOST_CLUSTERS;
            ++file_count;
            continue;
        }
        if (first < 0 || uint32_t(first) >= block_count) throw Error(FS_MSG_DIRECTORY_CORRUPTED);
        CheckFile(first, bytes);
    }
    StoreFileSize(cluster, uint64_t(in_use) * DIR_ENTRY_BYTES, true);
}

void FATProcessor::QueueDirectory(int32_t first, int32_t parent) {
    if (first < 0 || uint32_t(first) >= block_count) throw Error(FS_MSG_DIRECTORY_CORRUPTED);
    if (!used.Test(uint32_t(first))) throw Error(FS_MSG_FAT_CORRUPTED);
    const uint64_t limit = MAX_DIRECTORY_SECTORS / block_size;
    uint32_t rank = RankOf(uint32_t(first));
    uint64_t length = 0;
    for (;;) {
        // A cluster claimed before: a cross-link, or the chain runs into itself.
        if (claimed.Test(rank)) throw Error(FS_MSG_FAT_CORRUPTED);
        claimed.Set(rank);
        if (++length > limit) throw Error(FS_MSG_FAT_CORRUPTED);
        const int64_t n = NextOf(rank);
        if (n == FAT_END) break;
        if (n < 0) throw Error(FS_MSG_FAT_CORRUPTED);
        rank = uint32_t(n);
    }
    directory_queue.emplace(uint32_t(first), parent);
}

void FATProcessor::CheckFile(int32_t first, uint32_t bytes) {
    if (!used.Test(uint32_t(first))) throw Error(FS_MSG_FAT_CORRUPTED);
    const uint64_t needed = (uint64_t(bytes) + ClusterBytes() - 1) / ClusterBytes();
    uint32_t rank = RankOf(uint32_t(first));
    for (uint64_t k = 1;; ++k) {
        if (claimed.Test(rank)) throw Error(FS_MSG_FAT_CORRUPTED);
        claimed.Set(rank);
        const int64_t n = NextOf(rank);
        if (k == needed) {
            if (n != FAT_END) {
                // The chain goes on past the size: it is cut there, the rest is lost.
                next.Set(rank, uint32_t(FAT_END + 3));
                problems |= FAT_PROBLEM_LOST_CLUSTERS;
            }
            break;
        }
        if (n == FAT_END)
            throw Error((problems & FAT_PROBLEM_LOST_CLUSTERS) ? FS_MSG_FAT_CORRUPTED : FS_MSG_INVALID_FILE_SIZE);
        if (n < 0) throw Error(FS_MSG_FAT_CORRUPTED);
        rank = uint32_t(n);
    }
    StoreFileSize(first, bytes, false);
}

void FATProcessor::CountUnclaimedChains() {
    // Quick mode leaves lost chains where they are: no entry names them, so they count as no file,
    // but the space they take still counts for the sizes the volume can have. A chain head is a
    // chain nothing points to.
    Bitmap pointed;
    pointed.Resize(used_count);
    for (uint32_t r = 0; r < used_count; ++r) {
        const int64_t n = NextOf(r);
        if (n >= 0) pointed.Set(uint64_t(n));
    }
    for (uint32_t head = 0; head < used_count; ++head) {
        if (claimed.Test(head) || pointed.Test(head)) continue;
        uint32_t rank = head;
        uint64_t length = 0;
        for (;;) {
            if (claimed.Test(rank)) throw Error(FS_MSG_FAT_CORRUPTED);
            claimed.Set(rank);
            ++length;
            const int64_t n = NextOf(rank);
            if (n < 0) break;
            rank = uint32_t(n);
        }
        StoreFileSize(int32_t(ClusterOfRank(head)), length * ClusterBytes(), false, false);
    }
}

void FATProcessor::ReleaseUnclaimed() {
    for (uint32_t r = 0; r < used_count; ++r)
        if (!claimed.Test(r)) {
            next.Set(r, uint32_t(FAT_OTHER + 3));
            problems |= FAT_PROBLEM_LOST_CLUSTERS;
        }
}

void FATProcessor::StoreFileSize(int32_t first, uint64_t bytes, bool is_directory, bool named) {
    if (bytes == 0) throw Error(FAT_MSG_ZERO_SIZE);
    if (first == root_cluster) root_entries_used = uint32_t(std::min<uint64_t>(bytes / DIR_ENTRY_BYTES, UINT32_MAX));
    if (is_directory) {
        ++directory_count;
    } else if (named) {
        ++file_count;
        data_bytes += bytes;
    }
    const uint64_t sectors = (bytes + 511) / 512;
    uint64_t s = sectors;
    for (uint32_t& needed : clusters_for_size) {
        needed = SaturatingAdd(needed, s);
        s = (s + 1) / 2;
    }
    if (!quick && first != root_cluster) RecordSectorUsage(first, sectors, is_directory);
}

void FATProcessor::RecordSectorUsage(int32_t first, uint64_t sectors, bool is_directory) {
    if (first < 0 || uint32_t(first) >= block_count || !used.Test(uint32_t(first))) return;
    uint32_t rank = RankOf(uint32_t(first));
    auto advance = [&] {
        const int64_t n = NextOf(rank);
        if (n < 0) return false;
        rank = uint32_t(n);
        return true;
    };
    if (is_directory) {
        // Sectors the entries need, minus 1: in unary over 1-sector clusters, else in base
        // block_size, one digit per cluster from the first.
        uint64_t v = sectors - 1;
        if (block_size == 1) {
            for (uint64_t k = 0; k < v; ++k) {
                sector_usage_bits.Set(rank);
                if (!advance()) break;
            }
        } else {
            while (v) {
                sector_usage.Set(rank, uint32_t(v % block_size));
                v /= block_size;
                if (v && !advance()) break;
            }
        }
        return;
    }
    if (block_size == 1) return;
    uint64_t left = sectors;
    while (left > 1) {
        const uint64_t in_cluster = std::min<uint64_t>(block_size, left);
        sector_usage.Set(rank, uint32_t(in_cluster - 1));
        left -= in_cluster;
        if (left > 1 && !advance()) break;
    }
}

} // namespace resizer
