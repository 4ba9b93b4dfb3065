// Carrying an examined FAT volume into a new layout: another place on the same disk (the two areas
// may overlap), another disk, another size, cluster size or FAT width.
//
// Everything is planned before the first write. The plan hands the source's file data out in the
// order it lies on the disk; a piece of data is written to a destination cluster only once every
// piece of source data beneath that cluster has been read, so nothing is overwritten before it was
// read. Data whose destination cluster falls exactly on it stays where it is. Directories, the FATs,
// the root directory and the boot area are read before anything is written and written last, when
// no source data is waiting any more. A plan that would need more memory than the buffer allows, or
// more clusters than the destination has, is refused with the source untouched.
//
// A volume that stays where it lies (a grow or shrink in place) is changed so that a write error
// leaves the old volume as it was: moved data and rewritten directories go only to clusters the old
// volume holds free or to sectors beyond its old end, and the system area, which the old volume's
// readers see, is written last, its old bytes kept and written back when a write there fails. Where
// the old volume's free clusters cannot take everything (a shrink close to the smallest size), the
// plan falls back to placing data over source clusters already read; a failure there is put back by
// the operation driver, as it puts back whatever a failed move over the volume's own area overwrote.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "files/byte_order.h"
#include "fsengine/fat/fat_boot_code.h"
#include "fsengine/fat/fat_messages.h"
#include "fsengine/fat/fat_processor.h"
#include "fsengine/fsnone/no_fs_processor.h"

namespace resizer {

namespace {

// Data read and not yet written may take this much memory.
constexpr uint64_t PENDING_LIMIT = uint64_t(16) * COPY_BUFFER_LIMIT;
// The largest system area whose old bytes a change in place keeps to put back after a write error.
constexpr uint64_t KEPT_SYSTEM_AREA_LIMIT = PENDING_LIMIT;
constexpr uint32_t NONE = UINT32_MAX;

// A file's or directory's chain in the source.
struct Chain {
    uint32_t head_rank = 0;
    bool directory = false;
    std::vector<uint32_t> clusters; // source clusters in chain order
    uint64_t sectors = 0;           // sectors of it in use
    uint64_t first_slot = 0;        // its first destination cluster among all (files only)
    uint64_t slots = 0;
    std::vector<uint8_t> image; // directories: what they hold, read before anything is written
    uint32_t entries_kept = 0;  // directories: entries of the converted image
    std::vector<uint32_t> placed; // directories: their destination clusters
};

// What is read at once: whole source clusters [cluster, cluster + clusters) of a chain, giving
// destination clusters [slot, slot + slots) of it.
struct Group {
    uint32_t chain;
    uint32_t cluster;
    uint32_t clusters;
    uint64_t slot;
    uint32_t slots;
    uint32_t first_rank;
};

class Relocation {
public:
    Relocation(FATProcessor& destination, FATProcessor& source) : D(destination), S(source) {}

    // Returns whether every write of the data lands where the old volume holds nothing (always
    // false unless the volume stays where it lies).
    bool Run() {
        FindChains();
        MakeGroups();
        MarkBadAndExact();
        ReadMovedFirst();
        ReadDirectories();
        PlanOffTheOldVolume();
        PlaceDirectories();
        // Everything that can fail for want of room or memory has failed by now.
        D.total_to_write += (copied_clusters + directory_clusters) * D.block_size;
        Copy();
        WriteDirectories();
        BuildNext();
        for (int i = 0; i < 4; ++i)
            D.fs_id[i] = RemapSector(S.fs_id[i]);
        return off_old;
    }

private:
    FATProcessor& D;
    FATProcessor& S;
    std::vector<Chain> chains;
    std::vector<Group> groups;
    std::vector<uint32_t> slot_dest; // destination cluster of every file slot, NONE until placed
    std::vector<uint8_t> group_exact; // every slot of the group stays where it lies
    std::vector<uint8_t> slot_stays;  // the slot's data lies where its destination cluster is
    Bitmap unread;      // by source rank: file data not read yet
    Bitmap unavailable; // by destination cluster: used, or over unread source data
    std::vector<uint64_t> events; // 2g: read group g; 2s + 1: write slot s
    uint64_t copied_clusters = 0;
    uint64_t directory_clusters = 0;
    std::vector<uint32_t> bad_clusters;
    bool same_disk = false;
    // In place: destination clusters that touch the old volume's system area or a cluster it uses.
    Bitmap old_live;
    // Every destination cluster written so far is off the old volume (in place only).
    bool off_old = false;

    uint64_t SourceSector(uint32_t cluster) const {
        return uint64_t(S.start) + S.first_data_sector + uint64_t(cluster) * S.block_size;
    }
    uint64_t DestinationData() const { return uint64_t(D.start) + D.first_data_sector; }

    // Destination clusters that absolute sectors [first, end) touch.
    std::pair<uint64_t, uint64_t> DestinationClusters(uint64_t first, uint64_t end) const {
        const uint64_t data = DestinationData();
        if (end <= data) return {0, 0};
        const uint64_t lo = first > data ? (first - data) / D.block_size : 0;
        const uint64_t hi = std::min<uint64_t>(D.block_count, (end - data + D.block_size - 1) / D.block_size);
        return {lo, std::max(lo, hi)};
    }

    void FindChains() {
        // A chain begins at a used cluster nothing points to.
        Bitmap pointed;
        pointed.Resize(S.used_count);
        for (uint32_t r = 0; r < S.used_count; ++r) {
            const int64_t n = S.NextOf(r);
            if (n >= 0) {
                if (pointed.Test(uint64_t(n))) throw Error(FAT_MSG_UNABLE_TO_INVERT);
                pointed.Set(uint64_t(n));
            }
        }
        for (uint32_t r = 0; r < S.used_count; ++r) {
            const int64_t n = S.NextOf(r);
            if (pointed.Test(r)) continue;
            if (n == FAT_BAD) {
                bad_clusters.push_back(S.ClusterOfRank(r));
                continue;
            }
            if (n == FAT_OTHER) continue; // released by the check: not carried over
            Chain chain;
            chain.head_rank = r;
            chain.directory = S.directory_clusters.Test(r);
            for (uint32_t rank = r;;) {
                chain.clusters.push_back(S.ClusterOfRank(rank));
                chain.sectors += S.block_size == 1 || chain.directory ? S.block_size
                                                                      : uint64_t(S.sector_usage.Get(rank)) + 1;
                const int64_t next = S.NextOf(rank);
                if (next < 0) break;
                if (chain.clusters.size() >= S.used_count) throw Error(FAT_MSG_CYCLE);
                rank = uint32_t(next);
            }
            chains.push_back(std::move(chain));
        }
    }

    // Over its own area, everything the move reads is read once before its first write, asking
    // nobody about a sector that fails: an unreadable one then refuses the move with the volume
    // untouched. That is the directories and the data that moves; what stays where it lies (all of
    // it, in a grow or shrink where no cluster moves) is never read.
    void ReadMovedFirst() {
        const bool overlap = S.disk == D.disk && uint64_t(D.start) < uint64_t(S.start) + S.fs_size &&
                             uint64_t(S.start) < uint64_t(D.start) + D.fs_size;
        if (!overlap) return;
        Bitmap read;
        read.Resize(S.block_count);
        for (const Chain& chain : chains)
            if (chain.directory)
                for (const uint32_t c : chain.clusters)
                    read.Set(c);
        for (uint64_t g = 0; g < groups.size(); ++g) {
            if (group_exact[g]) continue;
            const Group& group = groups[g];
            const Chain& chain = chains[group.chain];
            for (uint32_t c = group.cluster; c < group.cluster + group.clusters; ++c)
                read.Set(chain.clusters[c]);
        }
        S.ReadMarkedBlocks(read, S.first_data_sector, S.block_size);
    }

    void ReadDirectories() {
        for (Chain& chain : chains) {
            if (!chain.directory) continue;
            chain.image = S.ReadClusters(chain.clusters);
            CountKept(chain, int32_t(chain.clusters[0]) == S.root_cluster);
        }
        if (std::vector<uint8_t>* root = S.FixedRoot()) {
            Chain chain;
            chain.head_rank = NONE;
            chain.directory = true;
            chain.image = *root;
            CountKept(chain, true);
            chains.push_back(std::move(chain));
        }
    }

    void CountKept(Chain& chain, bool is_root) {
        const uint32_t entries = uint32_t(chain.image.size() / DIR_ENTRY_BYTES);
        std::vector<uint8_t> scratch((uint64_t(entries) + 1) * DIR_ENTRY_BYTES);
        chain.entries_kept = D.ConvertDirectory(S, chain.image.data(), entries, scratch.data(), entries + 1,
                                                nullptr, is_root);
    }

    bool IsRoot(const Chain& chain) const {
        return chain.head_rank == NONE || int32_t(chain.clusters[0]) == S.root_cluster;
    }

    void MakeGroups() {
        uint64_t slots = 0;
        for (uint32_t i = 0; i < chains.size(); ++i) {
            Chain& chain = chains[i];
            if (chain.directory) continue;
            chain.first_slot = slots;
            chain.slots = (chain.sectors + D.block_size - 1) / D.block_size;
            slots += chain.slots;
            if (D.block_size >= S.block_size) {
                // One destination cluster is merge_factor source clusters.
                const uint32_t per = D.block_size / S.block_size;
                for (uint64_t j = 0; j < chain.slots; ++j) {
                    const uint32_t c = uint32_t(j * per);
                    const uint32_t n = uint32_t(std::min<uint64_t>(per, chain.clusters.size() - c));
                    groups.push_back({i, c, n, chain.first_slot + j, 1, S.RankOf(chain.clusters[c])});
                }
            } else {
                // One source cluster splits into the destination clusters its used sectors need.
                const uint32_t per = S.block_size / D.block_size;
                for (uint32_t c = 0; c < chain.clusters.size(); ++c) {
                    const uint64_t j = uint64_t(c) * per;
                    if (j >= chain.slots) break;
                    const uint32_t n = uint32_t(std::min<uint64_t>(per, chain.slots - j));
                    groups.push_back({i, c, 1, chain.first_slot + j, n, S.RankOf(chain.clusters[c])});
                }
            }
        }
        slot_dest.assign(slots, NONE);
        slot_stays.assign(slots, 0);
        group_exact.assign(groups.size(), 0);
        // The order the data lies in on the disk.
        std::sort(groups.begin(), groups.end(),
                  [](const Group& a, const Group& b) { return a.first_rank < b.first_rank; });
    }

    // The absolute sector where the file sector at offset of chain lies.
    uint64_t FileSector(const Chain& chain, uint64_t offset) const {
        return SourceSector(chain.clusters[offset / S.block_size]) + offset % S.block_size;
    }

    void MarkBadAndExact() {
        D.used.Resize(D.block_count);
        same_disk = D.disk == S.disk;
        D.free_blocks = D.block_count;
        D.bad_blocks = 0;
        if (same_disk) {
            // Bad sectors of the source stay unused in the destination.
            for (uint32_t c : bad_clusters) {
                const auto [lo, hi] = DestinationClusters(SourceSector(c), SourceSector(c) + S.block_size);
                for (uint64_t x = lo; x < hi; ++x)
                    if (!D.used.Test(x)) {
                        D.used.Set(x);
                        ++D.bad_blocks;
                    }
            }
        }
        unread.Resize(S.used_count);
        for (uint64_t g = 0; g < groups.size(); ++g) {
            const Group& group = groups[g];
            const Chain& chain = chains[group.chain];
            uint32_t exact = 0;
            for (uint32_t k = 0; k < group.slots && same_disk; ++k) {
                const uint64_t j = group.slot + k - chain.first_slot;
                const uint64_t at = FileSector(chain, j * D.block_size);
                // The slot's source sectors must lie in one run from a destination cluster's start.
                bool run = true;
                for (uint32_t c = group.cluster + 1; c < group.cluster + group.clusters; ++c)
                    run = run && chain.clusters[c] == chain.clusters[c - 1] + 1;
                const uint64_t data = DestinationData();
                if (!run || at < data || (at - data) % D.block_size) continue;
                const uint64_t x = (at - data) / D.block_size;
                if (x >= D.block_count || D.used.Test(x)) continue;
                D.used.Set(x);
                slot_dest[group.slot + k] = uint32_t(x);
                slot_stays[group.slot + k] = 1;
                ++exact;
            }
            if (exact == group.slots) {
                group_exact[g] = 1;
                continue;
            }
            for (uint32_t c = group.cluster; c < group.cluster + group.clusters; ++c)
                unread.Set(S.RankOf(chain.clusters[c]));
        }
    }

    // What Plan finds at its start: used destination clusters, those over source data not read yet
    // and, keeping off the old volume, those over anything it holds.
    void MarkUnavailable() {
        unavailable = D.used;
        if (!same_disk) return;
        for (uint32_t r = 0; r < S.used_count; ++r) {
            if (!unread.Test(r)) continue;
            const uint64_t first = SourceSector(S.ClusterOfRank(r));
            const auto [lo, hi] = DestinationClusters(first, first + S.block_size);
            for (uint64_t x = lo; x < hi; ++x)
                unavailable.Set(x);
        }
        if (!off_old) return;
        for (uint64_t x = old_live.Find(0, 0, D.block_count); x != Bitmap::NOT_FOUND;
             x = old_live.Find(x + 1, 0, D.block_count))
            unavailable.Set(x);
    }

    void MarkOldLive() {
        old_live.Resize(D.block_count);
        const auto [lo, hi] = DestinationClusters(S.start, uint64_t(S.start) + S.first_data_sector);
        if (hi > lo) old_live.SetRange(lo, hi, 1);
        for (uint64_t c = S.used.Find(0, 0, S.block_count); c != Bitmap::NOT_FOUND;
             c = S.used.Find(c + 1, 0, S.block_count)) {
            const uint64_t first = SourceSector(uint32_t(c));
            const auto [a, b] = DestinationClusters(first, first + S.block_size);
            if (b > a) old_live.SetRange(a, b, 1);
        }
    }

    // A volume that stays where it lies is planned off the old volume first; when its free
    // clusters cannot take the data, planned again as any overlapping move is.
    void PlanOffTheOldVolume() {
        off_old = same_disk && D.start == S.start;
        if (off_old) {
            MarkOldLive();
            const Bitmap used = D.used, unread_before = unread;
            const std::vector<uint32_t> slots_before = slot_dest;
            try {
                MarkUnavailable();
                Plan();
                return;
            } catch (const Error&) {
                off_old = false;
                D.used = used;
                unread = unread_before;
                slot_dest = slots_before;
                events.clear();
                copied_clusters = 0;
            }
        }
        MarkUnavailable();
        Plan();
    }

    // Whether destination cluster x lies over source data not read yet.
    bool OverUnread(uint64_t x) const {
        const uint64_t first = DestinationData() + x * D.block_size;
        const uint64_t data = uint64_t(S.start) + S.first_data_sector;
        const uint64_t end = first + D.block_size;
        if (end <= data) return false;
        const uint64_t lo = first > data ? (first - data) / S.block_size : 0;
        const uint64_t hi = std::min<uint64_t>(S.block_count, (end - data + S.block_size - 1) / S.block_size);
        for (uint64_t c = lo; c < hi; ++c)
            if (S.used.Test(c) && unread.Test(S.RankOf(uint32_t(c)))) return true;
        return false;
    }

    uint64_t GroupSectors(const Group& group) const { return uint64_t(group.clusters) * S.block_size; }

    void Plan() {
        std::vector<uint64_t> pending; // slots read and not placed, in the order they were read
        size_t pending_front = 0;
        uint64_t pending_bytes = 0;
        std::unordered_map<uint64_t, uint32_t> waiting; // group -> slots of it not written yet
        std::unordered_map<uint64_t, uint64_t> slot_group;
        uint64_t H = 0;
        auto place = [&] {
            while (pending_front < pending.size()) {
                const uint64_t x = unavailable.FindClear(H, 0, D.block_count);
                if (x == Bitmap::NOT_FOUND) {
                    H = D.block_count;
                    return;
                }
                const uint64_t slot = pending[pending_front++];
                slot_dest[slot] = uint32_t(x);
                D.used.Set(x);
                unavailable.Set(x);
                H = x + 1;
                events.push_back(2 * slot + 1);
                ++copied_clusters;
                const uint64_t g = slot_group[slot];
                slot_group.erase(slot);
                if (--waiting[g] == 0) {
                    waiting.erase(g);
                    pending_bytes -= GroupSectors(groups[g]) * 512;
                }
            }
        };
        for (uint64_t g = 0; g < groups.size(); ++g) {
            if (group_exact[g]) continue;
            const Group& group = groups[g];
            const Chain& chain = chains[group.chain];
            const uint64_t bytes = GroupSectors(group) * 512;
            if (pending_bytes + bytes > PENDING_LIMIT) throw Error(FS_MSG_NO_MEMORY);
            events.push_back(2 * g);
            pending_bytes += bytes;
            uint32_t left = 0;
            for (uint32_t k = 0; k < group.slots; ++k)
                if (slot_dest[group.slot + k] == NONE) {
                    pending.push_back(group.slot + k);
                    slot_group[group.slot + k] = g;
                    ++left;
                }
            if (left)
                waiting[g] = left;
            else
                pending_bytes -= bytes;
            for (uint32_t c = group.cluster; c < group.cluster + group.clusters; ++c)
                unread.Clear(S.RankOf(chain.clusters[c]));
            if (same_disk)
                for (uint32_t c = group.cluster; c < group.cluster + group.clusters; ++c) {
                    const uint64_t first = SourceSector(chain.clusters[c]);
                    const auto [lo, hi] = DestinationClusters(first, first + S.block_size);
                    for (uint64_t x = lo; x < hi; ++x)
                        if (!D.used.Test(x) && !OverUnread(x) && !(off_old && old_live.Test(x))) {
                            unavailable.Clear(x);
                            H = std::min(H, x);
                        }
                }
            place();
        }
        // Every source cluster has been read: only used clusters are unavailable now.
        if (pending_front < pending.size()) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
    }

    void PlaceDirectories() {
        // In place, off the old volume while its free clusters last (unavailable holds the used
        // clusters and the old volume's once every source cluster has been read).
        uint64_t H = 0, H_off = 0;
        for (Chain& chain : chains) {
            if (!chain.directory) continue;
            const bool root = IsRoot(chain);
            if (root && D.FixedRoot()) continue;
            const uint64_t sectors = (uint64_t(chain.entries_kept) * DIR_ENTRY_BYTES + 511) / 512;
            const uint64_t clusters = std::max<uint64_t>(1, (sectors + D.block_size - 1) / D.block_size);
            for (uint64_t k = 0; k < clusters; ++k) {
                uint64_t x = Bitmap::NOT_FOUND;
                if (off_old) {
                    x = unavailable.FindClear(H_off, 0, D.block_count);
                    off_old = x != Bitmap::NOT_FOUND;
                    H_off = x + 1;
                }
                if (!off_old) x = D.used.FindClear(H, 0, D.block_count);
                if (x == Bitmap::NOT_FOUND) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
                D.used.Set(x);
                unavailable.Set(x);
                chain.placed.push_back(uint32_t(x));
                H = off_old ? 0 : x + 1;
            }
            directory_clusters += clusters;
            if (root) D.root_cluster = int32_t(chain.placed[0]);
        }
    }

    // Reading earlier than the plan says and writing later are both safe: source data is only ever
    // overwritten after it was read, and what is read is never what a write of the plan put there.
    // So the plan's events are carried out a window at a time, its reads first, in one request per
    // run of neighbouring source clusters, then its writes, sorted, in one request per run of
    // neighbouring destination clusters: a device then sees large requests, not one per cluster.
    void Copy() {
        std::unordered_map<uint64_t, std::vector<uint8_t>> read; // group -> its source clusters
        std::unordered_map<uint64_t, uint32_t> left;             // group -> its slots not written yet
        std::vector<uint64_t> group_of(slot_dest.size(), 0);
        for (uint64_t g = 0; g < groups.size(); ++g)
            for (uint32_t k = 0; k < groups[g].slots; ++k)
                group_of[groups[g].slot + k] = g;
        const uint64_t cluster_bytes = uint64_t(D.block_size) * 512;
        std::vector<uint64_t> to_read, to_write; // groups and slots of the window
        uint64_t read_bytes = 0;
        // Kept from window to window: a device-sized buffer made anew each time costs more than
        // the copy through it.
        std::vector<uint32_t> clusters;
        std::vector<uint8_t> all, run;
        run.reserve(COPY_BUFFER_LIMIT + cluster_bytes);

        auto read_window = [&] {
            clusters.clear();
            for (const uint64_t g : to_read) {
                const Group& group = groups[g];
                const Chain& chain = chains[group.chain];
                clusters.insert(clusters.end(), chain.clusters.begin() + group.cluster,
                                chain.clusters.begin() + group.cluster + group.clusters);
            }
            if (all.size() < clusters.size() * S.ClusterBytes()) all.resize(clusters.size() * S.ClusterBytes());
            S.ReadClustersInto(clusters, all.data());
            uint64_t at = 0;
            for (const uint64_t g : to_read) {
                const uint64_t bytes = GroupSectors(groups[g]) * 512;
                uint32_t moving = 0;
                for (uint32_t k = 0; k < groups[g].slots; ++k)
                    moving += slot_stays[groups[g].slot + k] ? 0 : 1;
                if (moving) {
                    read[g].assign(all.begin() + at, all.begin() + at + bytes);
                    left[g] = moving;
                }
                at += bytes;
            }
            to_read.clear();
            read_bytes = 0;
        };
        auto write_window = [&] {
            std::sort(to_write.begin(), to_write.end(),
                      [&](uint64_t a, uint64_t b) { return slot_dest[a] < slot_dest[b]; });
            uint64_t run_first = 0;
            auto flush = [&] {
                if (run.empty()) return;
                D.WriteSectors(D.ClusterSector(uint32_t(run_first)), run.size() / 512, run.data());
                run.clear();
                D.progress(D.written, D.total_to_write);
            };
            for (const uint64_t slot : to_write) {
                const uint64_t x = slot_dest[slot];
                if (!run.empty() && (run_first + run.size() / cluster_bytes != x || run.size() >= COPY_BUFFER_LIMIT))
                    flush();
                if (run.empty()) run_first = x;
                const uint64_t g = group_of[slot];
                const Group& group = groups[g];
                const Chain& chain = chains[group.chain];
                const std::vector<uint8_t>& data = read.at(g);
                // The slot's place in what the group read: its sectors from the group's first cluster.
                const uint64_t offset =
                    ((slot - chain.first_slot) * D.block_size - uint64_t(group.cluster) * S.block_size) * 512;
                const uint64_t n = std::min<uint64_t>(cluster_bytes, data.size() - offset);
                run.insert(run.end(), data.begin() + offset, data.begin() + offset + n);
                run.resize(run.size() + (cluster_bytes - n), 0);
                if (--left[g] == 0) {
                    read.erase(g);
                    left.erase(g);
                }
            }
            flush();
            to_write.clear();
        };

        for (const uint64_t event : events) {
            if (!(event & 1)) {
                const uint64_t g = event / 2;
                const uint64_t bytes = GroupSectors(groups[g]) * 512;
                if (read_bytes + bytes > COPY_BUFFER_LIMIT || to_write.size() * cluster_bytes >= COPY_BUFFER_LIMIT) {
                    read_window();
                    write_window();
                }
                to_read.push_back(g);
                read_bytes += bytes;
                continue;
            }
            to_write.push_back(event / 2);
        }
        read_window();
        write_window();
    }

    void WriteDirectories() {
        // On-disk first cluster of every chain, by the source rank of its first cluster.
        std::vector<uint32_t> head(S.used_count, 0);
        for (const Chain& chain : chains) {
            if (chain.head_rank == NONE) continue;
            head[chain.head_rank] = chain.directory ? (chain.placed.empty() ? 0 : chain.placed[0] + 2)
                                                    : slot_dest[chain.first_slot] + 2;
        }
        for (Chain& chain : chains) {
            if (!chain.directory) continue;
            const bool root = IsRoot(chain);
            const uint32_t in = uint32_t(chain.image.size() / DIR_ENTRY_BYTES);
            if (root && D.FixedRoot()) {
                std::vector<uint8_t>& image = *D.FixedRoot();
                image.assign(uint64_t(D.FixedRootSectors()) * 512, 0);
                D.ConvertDirectory(S, chain.image.data(), in, image.data(), uint32_t(image.size() / DIR_ENTRY_BYTES),
                                   &head, true);
                continue;
            }
            std::vector<uint8_t> image(chain.placed.size() * uint64_t(D.block_size) * 512);
            D.ConvertDirectory(S, chain.image.data(), in, image.data(), uint32_t(image.size() / DIR_ENTRY_BYTES),
                               &head, root);
            D.WriteClusters(chain.placed, image.data());
            D.progress(D.written, D.total_to_write);
        }
    }

    // Where an anchor sector of the source is now: the start stays the start, the first sector of
    // a file's or directory's piece the first sector of the cluster it went to, anything else 0.
    uint32_t RemapSector(uint64_t sector) const {
        if (sector == 0) return 0;
        if (sector == S.start) return D.start;
        for (const Chain& chain : chains) {
            if (chain.head_rank == NONE) continue;
            if (chain.directory) {
                if (SourceSector(chain.clusters[0]) == sector && !chain.placed.empty())
                    return DestinationSectorOf(chain.placed[0]);
                continue;
            }
            for (uint64_t j = 0; j < chain.slots; ++j)
                if (FileSector(chain, j * D.block_size) == sector && slot_dest[chain.first_slot + j] != NONE)
                    return DestinationSectorOf(slot_dest[chain.first_slot + j]);
        }
        return 0;
    }

    uint32_t DestinationSectorOf(uint32_t x) const {
        const uint64_t at = DestinationData() + uint64_t(x) * D.block_size;
        return at <= UINT32_MAX ? uint32_t(at) : 0;
    }

    // The destination's chains: every file's and directory's clusters in order; clusters over bad
    // source clusters keep no link and are written as bad.
    void BuildNext() {
        D.used_rank.Build(D.used);
        D.used_count = uint32_t(D.used.CountSet(0, D.block_count));
        D.next.Resize(D.used_count, D.used_count + 2);
        auto link = [&](const std::vector<uint32_t>& clusters) {
            for (size_t i = 0; i < clusters.size(); ++i) {
                const uint32_t rank = D.RankOf(clusters[i]);
                D.next.Set(rank, i + 1 < clusters.size() ? D.RankOf(clusters[i + 1]) + 3 : uint32_t(FAT_END + 3));
            }
        };
        for (const Chain& chain : chains) {
            if (chain.directory) {
                link(chain.placed);
                continue;
            }
            link(std::vector<uint32_t>(slot_dest.begin() + chain.first_slot,
                                       slot_dest.begin() + chain.first_slot + chain.slots));
        }
        D.free_blocks = D.block_count - D.used_count;
    }
};

} // namespace

void FATProcessor::CopyFrom(FSProcessor& source) {
    if (source.Kind() != 5 && source.Kind() != 6) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
    FATProcessor& from = static_cast<FATProcessor&>(source);
    // The boot area: the source's own when the kind stays (its boot code and other reserved
    // sectors carry over), else a new one of ours.
    boot_area.assign(uint64_t(reserved_sectors) * 512, 0);
    if (Kind() == from.Kind()) {
        from.ReadSectors(0, std::min(reserved_sectors, from.reserved_sectors), boot_area.data());
    } else {
        PutOwnBootCode(boot_area.data(), extended_bpb + 24);
    }
    has_label_field = true;
    // In place, the new system area is written over what the old volume's readers see: its old
    // bytes are kept (read before anything is written) to be put back when a write there fails.
    std::vector<uint8_t> kept;
    if (from.disk == disk && from.start == start && uint64_t(first_data_sector) * 512 <= KEPT_SYSTEM_AREA_LIMIT) {
        kept.resize(uint64_t(first_data_sector) * 512);
        ReadSectors(0, first_data_sector, kept.data());
    }
    const bool off_old = Relocation(*this, from).Run();
    // The data and directories must be on the disk before the FATs and the boot sector that point
    // at them.
    SyncWrites();
    carried = true;
    progress(written, total_to_write);
    try {
        WriteBootArea();
        SyncWrites();
    } catch (const Error&) {
        // Only when nothing the old volume holds was written before: otherwise its old system area
        // would name data that is no longer there.
        if (off_old && !kept.empty()) WriteBack(kept);
        throw;
    }
    progress(written, total_to_write);
    if (written != total_to_write) throw Error(FAT_MSG_COUNT_DIFFERS);
    PatchBootRecord();
}

void FATProcessor::WriteBack(const std::vector<uint8_t>& kept) {
    // In runs, and a run that fails sector by sector, so that one sector that cannot be written
    // leaves every other one restored.
    const uint64_t sectors = kept.size() / 512, run = COPY_BUFFER_LIMIT / 512;
    auto attempt = [&](uint64_t first, uint64_t count) {
        try {
            WriteSectors(first, count, kept.data() + first * 512);
            SyncWrites();
            return true;
        } catch (const Error&) {
            return false;
        }
    };
    for (uint64_t first = 0; first < sectors; first += run) {
        const uint64_t count = std::min(run, sectors - first);
        if (attempt(first, count)) continue;
        for (uint64_t s = first; s < first + count; ++s)
            attempt(s, 1);
    }
}

void FATProcessor::PatchBootRecord() {
    // A boot record kept inside the volume (a boot manager's copy of this volume's boot sector)
    // must describe the volume as it is now: the BPB and extended fields of the new sector 0, and
    // the new start. Only a sector of this volume's data area is ever touched.
    const uint64_t sector = fs_id[0];
    fs_id[0] = 0;
    if (sector < uint64_t(start) + first_data_sector || sector >= uint64_t(start) + fs_size) return;
    std::vector<uint8_t> record(512);
    ReadSectors(sector - start, 1, record.data());
    if (!IsBootSector(record.data())) return;
    if (source_kind != Kind()) {
        std::fill(record.begin(), record.end(), 0);
        PutOwnBootCode(record.data(), extended_bpb + 24);
    }
    // From the bytes per sector to the end of the extended fields (the file-system type).
    std::memcpy(record.data() + 11, boot_area.data() + 11, extended_bpb + 24 - 11);
    put_le32(record.data() + 28, start);
    WriteSectors(sector - start, 1, record.data());
}

} // namespace resizer
