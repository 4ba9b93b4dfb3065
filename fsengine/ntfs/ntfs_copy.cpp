// Resize, move and copy of an NTFS volume. The used clusters are packed towards the start of the
// destination in their order; on the same disk a part the two areas share may stay in place (the
// window), with the packed clusters filling its free clusters. Everything that decides whether the
// copy can finish is settled before the first write. A resize where the volume lies ends in
// ntfs_in_place.cpp.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fsengine/ntfs/file_record.h"
#include "fsengine/ntfs/ntfs_processor.h"

namespace resizer {

namespace {

// Clusters per batch of a transfer, within the copy buffer budget (4 bytes of list per cluster).
uint64_t BatchClusters(uint32_t sectors_per_cluster, uint64_t minimum) {
    return std::max<uint64_t>(minimum, COPY_BUFFER_LIMIT / (uint64_t(sectors_per_cluster) * 512 + 4));
}

// A new volume that the area cannot hold: why, with the least size that would do with clusters of
// c sectors ("3.3 MiB" for the sizes the engine chooses on small areas), never a bare refusal.
coded_message no_room_for_new_volume(uint64_t least_sectors) {
    char size[32];
    std::snprintf(size, sizeof size, "%.1f", double(least_sectors) * 512 / (1024 * 1024));
    const std::string words = std::string("Format impossible: an NTFS volume needs at least ") + size +
                              " MiB to hold its system files and room for files";
    return words == MessageText(NTFS_MSG_NO_ROOM_FOR_FILES) ? NTFS_MSG_NO_ROOM_FOR_FILES
                                                            : InternMessage(FS_CODE_FORMAT_IMPOSSIBLE, words);
}

// A resize the area cannot hold: the least size that holds what the volume holds (its clusters in
// use, its log and the bitmap for that size), as a shrink of a FAT32 volume names its least size.
coded_message no_room_to_resize(uint64_t least_sectors) {
    char size[32];
    std::snprintf(size, sizeof size, "%.1f", double(least_sectors) * 512 / (1024 * 1024));
    return InternMessage(FS_CODE_RESIZE_IMPOSSIBLE,
                         std::string("Resize impossible: this NTFS volume needs at least ") + size +
                             " MiB (" + std::to_string(least_sectors) + " sectors) to hold what it holds");
}

} // namespace

uint64_t NTFSProcessor::SmallestClusters(uint64_t needed, uint64_t room, uint64_t c, uint64_t& grow) {
    // The least size whose own layout leaves the room: the bitmap and, for a new volume, the log's
    // growth grow with the size.
    uint64_t bitmap = 1;
    grow = 0;
    for (;;) {
        const uint64_t total = needed + room + grow + bitmap;
        const uint64_t next_bitmap = (total - 1) / c / 4096 + 1;
        const uint64_t next_grow = room ? (total - 1) / 200 + 1 : 0;
        if (next_bitmap == bitmap && next_grow == grow) break;
        bitmap = next_bitmap;
        grow = next_grow;
    }
    return needed + room + grow + bitmap;
}

void NTFSProcessor::Layout(const fs_parameters& params, FSProcessor* source_processor) {
    if (sector_size != 512) throw Error(FS_MSG_FORMAT_IMPOSSIBLE);
    if (source_processor) {
        auto* source = dynamic_cast<NTFSProcessor*>(source_processor);
        if (!source || source->Kind() != 4 || source->bad_blocks != 0) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
        block_size = source->block_size;
        if (params.cluster_size != 0 && params.cluster_size != block_size) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
        record_sectors = source->record_sectors;
        record_count = source->record_count;
        mirror_count = source->mirror_count;
        boot_clusters = source->boot_clusters;
        free_records = source->free_records;
        extra_names = source->extra_names;
        file_count = source->file_count;
        directory_count = source->directory_count;
        data_bytes = source->data_bytes;
        used_clusters = source->used_clusters;
        std::memcpy(label, source->label, sizeof label);
        keep_start = params.keep_start != 0;
        if (!params.new_serial) std::memcpy(volume_id, source->volume_id, 8);
    } else {
        NewVolumeDefaults(params);
    }
    const uint64_t c = block_size;
    log_clusters = NewLogClusters(uint32_t(c));
    const uint64_t needed = uint64_t(used_clusters) + log_clusters;
    // A new volume must take files: the room of a 1 MiB file and what its file record, index and
    // the MFT's growth need on top.
    const uint64_t room = source_processor ? 0 : (NEW_VOLUME_ROOM_BYTES + c * 512 - 1) / (c * 512);
    uint64_t least_grow = 0;
    const uint64_t least_sectors = c * SmallestClusters(needed, room, c, least_grow) + 1;
    const coded_message no_room =
        source_processor ? no_room_to_resize(least_sectors) : no_room_for_new_volume(least_sectors);
    if (size <= c) throw Error(no_room);
    uint64_t n = (uint64_t(size) - 1) / c;
    const uint64_t b = (n - 1) / c / 4096 + 1;
    if (n < b || n - b < needed) throw Error(no_room);
    uint64_t free = 0;
    if (params.minimum_size) {
        uint64_t grow = 0;
        n = SmallestClusters(needed, room, c, grow);
        log_clusters += uint32_t(grow);
        free = room;
        size = fs_size = uint32_t(c * n + 1);
    } else {
        free = n - needed - b;
        const uint64_t grow = std::min(free, (n - 1) / 200 + 1);
        log_clusters += uint32_t(grow);
        free -= grow;
        if (free < room) throw Error(no_room);
    }
    block_count = uint32_t(n);
    free_blocks = uint32_t(free);
    hidden_sectors = start >= params.hidden_base ? start - params.hidden_base : 0;
    if (params.label_given) std::memcpy(label, params.label, sizeof label);
}

void NTFSProcessor::CopyFrom(FSProcessor& source_processor) {
    auto* source = dynamic_cast<NTFSProcessor*>(&source_processor);
    if (!source) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
    source->CopyInto(*this);
}

uint32_t NTFSProcessor::MapPackedIndex(uint64_t index) const {
    const NTFSProcessor& to = *target;
    if (index < to.window_first) return uint32_t(index);
    const uint64_t j = index - to.window_first;
    if (j >= free_in_window) return uint32_t(j - free_in_window + to.window_end);
    const CountedBitmap& free = held_runs ? slots : ranked;
    return uint32_t(free.FindClear(window_first, j) - window_first + to.window_first);
}

uint32_t NTFSProcessor::RemapBlock(uint32_t cluster) const {
    if (cluster >= block_count) throw Error(NTFS_MSG_REMAP_INVALID);
    if (!cluster_bitmap.Test(cluster)) throw Error(NTFS_MSG_REMAP_FREE);
    if (cluster < window_first) return MapPackedIndex(ranked.Rank(0, cluster));
    if (cluster < window_end)
        return uint32_t((int64_t(cluster) * block_size + start - int64_t(target->start)) / block_size);
    return MapPackedIndex(ranked.Rank(window_end, cluster) + used_before_window);
}

bool NTFSProcessor::ChooseWindow(uint64_t marked) {
    NTFSProcessor& to = *target;
    const int64_t c = block_size;
    int64_t d = int64_t(start % c) - int64_t(to.start % c);
    if (d != 0 && to.keep_start) return false;
    if (d < 0) d += c;
    if (int64_t(to.size) <= d + 1) return false;
    const uint64_t n = (uint64_t(to.size) - d - 1) / c;
    if (n == 0) return false;
    const uint64_t b = (n - 1) / c / 4096 + 1;
    if (n < b || n - b < uint64_t(to.log_clusters) + used_clusters) return false;
    const int64_t first_sector = std::max<int64_t>(start, int64_t(to.start) + d) + c * boot_clusters;
    const int64_t end_sector =
        std::min<int64_t>(int64_t(start) + c * block_count, int64_t(to.start) + d + c * int64_t(n));
    if (first_sector >= end_sector) return false;
    const uint32_t a = uint32_t((first_sector - start) / c), e = uint32_t((end_sector - start) / c);
    const uint64_t u = ranked.Rank(a, std::min<uint64_t>(e, cluster_bitmap.Bits()));
    // Where the volume stays where it lies, the window is what keeps the old volume readable until
    // the new size takes effect: it is taken however few records it spares.
    const bool in_place = start == to.start;
    if (!in_place && u * c <= uint64_t(marked) * record_sectors) return false;
    // There, the packed clusters and the new $LogFile and $Bitmap leave the old ones (and the boot
    // sector's middle copy) alone where the room allows it; where it does not, the old $Bitmap at
    // least, the old $LogFile being of no use to a volume that was shut down cleanly.
    uint64_t held = 0;
    held_runs = 0;
    if (in_place)
        for (const size_t runs : {old_metadata_runs.size(), old_metadata_runs.size() - old_log_runs}) {
            if (runs == 0) break;
            occupied = cluster_bitmap;
            for (size_t i = 0; i < runs; ++i)
                occupied.SetRange(old_metadata_runs[i].first,
                                  uint64_t(old_metadata_runs[i].first) + old_metadata_runs[i].second, 1);
            slots.Build(occupied);
            held = slots.Rank(a, std::min<uint64_t>(e, occupied.Bits())) - u;
            if (held + to.log_clusters + used_clusters <= n - b) {
                held_runs = runs;
                break;
            }
            held = 0;
        }

    // Taken; undone below when the MFT or a record would not survive it. The trial drops the records
    // the window leaves alone, which a copy without the window must still rewrite: the marks come
    // back with the rest.
    const Bitmap marks = record_bitmap;
    const uint32_t saved[] = {to.start, to.hidden_sectors, to.size, to.fs_size, to.block_count, to.free_blocks};
    window_first = a;
    window_end = e;
    used_before_window = uint32_t(ranked.Rank(0, a));
    free_in_window = uint32_t((e - a) - u - held);
    held_in_window = uint32_t(held);
    to.start += uint32_t(d);
    to.hidden_sectors += uint32_t(d);
    to.size -= uint32_t(d);
    to.fs_size -= uint32_t(d);
    to.block_count = uint32_t(n);
    to.free_blocks = uint32_t(n - used_clusters - to.log_clusters - b);
    to.window_first = uint32_t((int64_t(start) + c * a - to.start) / c);
    to.window_end = uint32_t((int64_t(start) + c * e - to.start) / c);
    try {
        // The MFT's first records and the mirror are found by the boot sector alone: they must stay
        // in one piece.
        auto contiguous = [&](uint32_t lcn, uint32_t records) {
            const uint32_t clusters = uint32_t((c + uint64_t(records) * record_sectors - 1) / c);
            if (clusters < 2) return;
            const uint32_t base = RemapBlock(lcn);
            for (uint32_t i = 1; i < clusters; ++i)
                if (RemapBlock(lcn + i) != base + i) throw FullCopyingRequired(NTFS_MSG_MFT_FRAGMENTED);
        };
        contiguous(mft_lcn, first_extent_records);
        contiguous(mftmirr_lcn, mirror_count);
        TrialPass();
        return true;
    } catch (const FullCopyingRequired&) {
        window_first = window_end = used_before_window = free_in_window = held_in_window = 0;
        held_runs = 0;
        to.window_first = to.window_end = 0;
        uint32_t* restored[] = {&to.start, &to.hidden_sectors, &to.size, &to.fs_size, &to.block_count, &to.free_blocks};
        for (size_t i = 0; i < std::size(saved); ++i)
            *restored[i] = saved[i];
        record_bitmap = marks;
        return false;
    }
}

void NTFSProcessor::TrialPass() {
    // Every record that will be rewritten is rewritten here first, in memory: one that does not fit
    // is found while nothing is written. Records that would not change are dropped from the copy.
    FileRecord record(*this);
    for (uint64_t n = record_bitmap.Find(0, 0, record_count); n != Bitmap::NOT_FOUND;
         n = record_bitmap.Find(n + 1, 0, record_count)) {
        CheckCancel();
        record.Invalidate();
        record.Load(uint32_t(n));
        if (!record.InUse() || !UpdateFileRecord(record)) record_bitmap.Clear(n);
        record.Invalidate();
    }
}

void NTFSProcessor::CopyInto(NTFSProcessor& to) {
    if (VolumeDirty()) throw Error(NTFS_MSG_DIRTY_NO_RESIZE);
    if (Hibernated()) throw Error(NTFS_MSG_HIBERNATED_NO_RESIZE);
    target = &to;
    ranked.Build(cluster_bitmap);
    bool window = false;
    if (disk == to.disk) window = ChooseWindow(record_bitmap.CountSet(0, record_count));
    if (!window) {
        try {
            TrialPass();
        } catch (const FullCopyingRequired&) {
            throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
        }
    }
    // Every record still marked is written once, by the data pass or the record pass.
    const uint64_t marked = record_bitmap.CountSet(0, record_count);

    // A new label that has no place is dropped before the copy (as the source has no volume name
    // to carry it); one that does not fit is refused while nothing is written.
    if (std::memcmp(to.label, label, sizeof label) != 0) {
        try {
            if (!WriteVolumeName(to.label, false)) std::memcpy(to.label, label, sizeof label);
        } catch (const FullCopyingRequired&) {
            throw Error(NTFS_MSG_LABEL_TOO_LONG);
        }
    }

    to.mft_lcn = RemapBlock(mft_lcn);
    to.mftmirr_lcn = RemapBlock(mftmirr_lcn);
    to.written = 0;
    // Everything the copy will write is counted, and every cluster's move checked, before the first
    // write: a fault found here leaves both areas as they were.
    const uint64_t moving = CountMovingClusters();
    to.total_to_write = NewFileClusters() * block_size + (marked + mirror_count) * record_sectors + 1 +
                        to.BackupBootSectors().size() + moving * block_size;
    const bool overlap = OverlapsTarget();
    std::vector<std::pair<uint64_t, uint64_t>> retries;
    if (overlap) retries = OffSourceRetries();
    for (const auto& [first, end] : retries)
        to.total_to_write += end - first;
    progress(0, to.total_to_write);
    to.progress(0, to.total_to_write);

    mft_runs.BuildLcnIndex();
    if (overlap) WriteOffSourceFirst(retries);
    MoveData();
    // The moved data must be on the disk before the records and boot sectors that point at it.
    to.SyncWrites();
    remap_io = true;
    if (overlap && start == to.start) {
        ResizeInPlace();
    } else {
        RewriteBootSectors();
        RecordPass();
        WriteMirror();
        WriteLogAndBitmap();
    }
    if (to.written != to.total_to_write) throw Error(NTFS_MSG_COPIED_COUNT);

    if (std::memcmp(to.label, label, sizeof label) != 0 && !WriteVolumeName(to.label))
        std::memcpy(to.label, label, sizeof label);
    RewriteTrackedSectors();
}

void NTFSProcessor::MoveData() {
    NTFSProcessor& to = *target;
    const uint64_t batch = BatchClusters(block_size, 64);
    std::vector<uint32_t> list;
    list.reserve(batch);
    std::vector<uint8_t> buffer(size_t(batch * block_size * 512));
    const uint64_t end = block_count;
    // Whether cluster c is still to be copied.
    auto moves = [&](uint64_t c) {
        const uint64_t dest = uint64_t(RemapBlock(uint32_t(c))) * block_size;
        return dest + to.start != c * block_size + start &&
               !(off_source_copied && OffSource(dest, dest + block_size));
    };
    auto flush = [&] {
        if (list.empty()) return;
        CopyClusters(list.data(), uint32_t(list.size()), buffer.data());
        list.clear();
    };

    if (!OverlapsTarget()) {
        for (uint64_t c = cluster_bitmap.Find(0, 0, end); c != Bitmap::NOT_FOUND; c = cluster_bitmap.Find(c + 1, 0, end)) {
            list.push_back(uint32_t(c));
            if (list.size() == batch) flush();
        }
        flush();
        return;
    }

    // On one disk the clusters that move up are copied from the top down and those that move down
    // from the bottom up, so no cluster is overwritten before it was read.
    const uint64_t m = first_moving_down;
    // Below m by rank among the used clusters: batches from the highest down, each one ascending.
    for (uint64_t rank_end = ranked.Rank(0, m); rank_end > 0;) {
        const uint64_t rank_first = rank_end > batch ? rank_end - batch : 0;
        uint64_t c = ranked.FindSet(0, rank_first);
        for (uint64_t r = rank_first; r < rank_end; ++r, c = cluster_bitmap.Find(c + 1, 0, end))
            if (moves(c)) list.push_back(uint32_t(c));
        flush();
        rank_end = rank_first;
    }
    if (m < end)
        for (uint64_t c = m; c != Bitmap::NOT_FOUND; c = cluster_bitmap.Find(c + 1, 0, end)) {
            if (!moves(c)) continue;
            list.push_back(uint32_t(c));
            if (list.size() == batch) flush();
        }
    flush();
}

uint64_t NTFSProcessor::NewFilesFirstIndex() const {
    return uint64_t(used_clusters) + free_in_window + held_in_window + window_first - window_end;
}

uint64_t NTFSProcessor::NewFileClusters() const {
    const NTFSProcessor& to = *target;
    return (uint64_t(to.block_count) - 1) / 4096 / block_size + to.log_clusters + 1;
}

bool NTFSProcessor::OffSource(uint64_t first, uint64_t end) const {
    const NTFSProcessor& to = *target;
    const int64_t at = int64_t(to.start);
    return int64_t(end) + at <= int64_t(start) || int64_t(first) + at >= int64_t(start) + int64_t(fs_size);
}

std::vector<std::pair<uint64_t, uint64_t>> NTFSProcessor::OffSourceRetries() const {
    const NTFSProcessor& to = *target;
    const uint64_t c = block_size;
    // The source in the target's sectors: [source_first, source_end).
    const uint64_t source_first = start > to.start ? start - to.start : 0;
    const uint64_t source_end = uint64_t(start) + fs_size - to.start;
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    auto add = [&](uint64_t first, uint64_t end) {
        end = std::min<uint64_t>(end, to.fs_size);
        const uint64_t below = std::min(end, source_first), above = std::max(first, source_end);
        if (first < below) ranges.emplace_back(first, below);
        if (above < end) ranges.emplace_back(above, end);
    };
    add(0, 1);
    for (const uint64_t sector : to.BackupBootSectors())
        add(sector, sector + 1);
    // A cluster the source's edge cuts is copied once the source may be written; its sectors off
    // the source are tried now.
    add(source_first / c * c, source_first);
    add(source_end, (source_end + c - 1) / c * c);
    // The new $LogFile and $Bitmap are written last, in runs of neighbouring clusters.
    const uint64_t first_index = NewFilesFirstIndex(), total = NewFileClusters();
    uint64_t run_first = 0, run_end = 0;
    for (uint64_t k = 0; k < total; ++k) {
        const uint64_t cluster = MapPackedIndex(first_index + k);
        if (cluster != run_end) {
            add(run_first * c, run_end * c);
            run_first = cluster;
        }
        run_end = cluster + 1;
    }
    add(run_first * c, run_end * c);
    return ranges;
}

void NTFSProcessor::WriteOffSourceFirst(const std::vector<std::pair<uint64_t, uint64_t>>& retries) {
    // A move over itself writes everything its new place holds off the source first and waits for
    // it: a sector there that cannot be written then fails the move while the source is still whole.
    // Sectors written later (boot sectors, the new $LogFile and $Bitmap, a cluster partly on the
    // source) are tried with the bytes they hold; the clusters whose new place lies wholly off the
    // source are copied now, as no source cluster is there to be overwritten before it is read.
    NTFSProcessor& to = *target;
    const uint64_t batch = BatchClusters(block_size, 64);
    std::vector<uint8_t> buffer(size_t(batch * block_size * 512));
    const uint64_t buffer_sectors = buffer.size() / 512;
    for (const auto& [first, end] : retries)
        for (uint64_t s = first; s < end;) {
            const uint64_t n = std::min(end - s, buffer_sectors);
            to.ReadSectors(s, n, buffer.data());
            to.WriteSectors(s, n, buffer.data());
            s += n;
        }
    std::vector<uint32_t> list;
    list.reserve(batch);
    auto flush = [&] {
        if (list.empty()) return;
        CopyClusters(list.data(), uint32_t(list.size()), buffer.data());
        list.clear();
    };
    const uint64_t end = block_count;
    for (uint64_t c = cluster_bitmap.Find(0, 0, end); c != Bitmap::NOT_FOUND; c = cluster_bitmap.Find(c + 1, 0, end)) {
        const uint64_t dest = uint64_t(RemapBlock(uint32_t(c))) * block_size;
        if (dest + to.start == c * block_size + start || !OffSource(dest, dest + block_size)) continue;
        list.push_back(uint32_t(c));
        if (list.size() == batch) flush();
    }
    flush();
    off_source_copied = true;
    to.SyncWrites();
}

bool NTFSProcessor::OverlapsTarget() const {
    const NTFSProcessor& to = *target;
    return disk == to.disk && uint64_t(to.start) < uint64_t(start) + fs_size &&
           uint64_t(start) < uint64_t(to.start) + to.fs_size;
}

uint64_t NTFSProcessor::CountMovingClusters() {
    const NTFSProcessor& to = *target;
    const uint64_t end = block_count;
    first_moving_down = end;
    uint64_t moving = 0;
    const bool overlap = OverlapsTarget();
    for (uint64_t c = cluster_bitmap.Find(0, 0, end); c != Bitmap::NOT_FOUND; c = cluster_bitmap.Find(c + 1, 0, end)) {
        const uint64_t dest = uint64_t(RemapBlock(uint32_t(c))) * block_size + to.start;
        if (!overlap) {
            ++moving;
            continue;
        }
        // In place, m is the first cluster that moves down; every moving cluster after it must
        // move down too, or one would overwrite another before it was read.
        const uint64_t from = c * block_size + start;
        if (dest == from) continue;
        if (first_moving_down == end && dest < from) first_moving_down = c;
        if (first_moving_down != end && dest > from) throw Error(NTFS_MSG_REMAP_INCORRECT);
        ++moving;
    }
    return moving;
}

void NTFSProcessor::CopyClusters(uint32_t* clusters, uint32_t count, uint8_t* buffer) {
    NTFSProcessor& to = *target;
    TransferBlocks(*this, &FSProcessor::ReadInto, clusters, count, buffer);
    // MFT records in the clusters are rewritten while they are in memory, so most are written once.
    const uint64_t cluster_bytes = uint64_t(block_size) * 512;
    FileRecord record(*this);
    auto rewrite = [&](uint32_t n, uint8_t* image) {
        if (n >= record_count || !record_bitmap.Test(n)) return;
        record.Invalidate();
        record.Load(n, image);
        if (UpdateFileRecord(record)) record.Save(image);
        record.Invalidate();
        record_bitmap.Clear(n);
        to.written += record_sectors;
    };
    for (uint32_t i = 0; i < count; ++i) {
        const int64_t vcn = mft_runs.ReverseLookup(clusters[i]);
        if (vcn < 0) continue;
        uint8_t* at = buffer + i * cluster_bytes;
        if (record_sectors >= block_size) {
            const uint32_t k = record_sectors / block_size;
            if (vcn % k != 0 || i + k > count) continue;
            bool whole = true;
            for (uint32_t j = 1; j < k && whole; ++j)
                whole = mft_runs.ReverseLookup(clusters[i + j]) == vcn + j;
            if (whole) rewrite(uint32_t(vcn / k), at);
        } else {
            const uint32_t r = block_size / record_sectors;
            for (uint32_t j = 0; j < r; ++j)
                rewrite(uint32_t(vcn * r + j), at + uint64_t(j) * record_sectors * 512);
        }
    }
    for (uint32_t i = 0; i < count; ++i)
        clusters[i] = RemapBlock(clusters[i]);
    TransferBlocks(to, &FSProcessor::WriteFrom, clusters, count, buffer);
    to.progress(to.written, to.total_to_write);
}

void NTFSProcessor::RewriteBootSectors() {
    NTFSProcessor& to = *target;
    uint8_t b[512];
    NewBootSector(b);
    to.WriteSectors(0, 1, b);
    for (uint64_t sector : to.BackupBootSectors())
        to.WriteSectors(sector, 1, b);
    to.progress(to.written, to.total_to_write);
}

void NTFSProcessor::NewBootSector(uint8_t* b) {
    NTFSProcessor& to = *target;
    to.ReadSectors(0, 1, b);
    put_le64(b + 0x28, uint64_t(to.block_count) * to.block_size);
    put_le64(b + 0x30, to.mft_lcn);
    put_le64(b + 0x38, to.mftmirr_lcn);
    put_le32(b + 0x1C, to.hidden_sectors);
    uint16_t heads, sectors_per_track;
    to.GetDiskGeometry(heads, sectors_per_track);
    put_le16(b + 0x18, sectors_per_track);
    put_le16(b + 0x1A, heads);
    std::memcpy(b + 0x48, to.volume_id, 8);
}

void NTFSProcessor::RecordPass() {
    // Records rewritten in a batch are written together where they lie side by side: on a block
    // device every write waits for the medium.
    NTFSProcessor& to = *target;
    const uint64_t batch = std::max<uint64_t>(1, COPY_BUFFER_LIMIT / (uint64_t(RecordBytes()) + 4));
    std::vector<uint8_t> images(size_t(batch) * RecordBytes());
    std::vector<uint32_t> numbers;
    FileRecord record(*this);
    auto write_batch = [&] {
        for (size_t i = 0; i < numbers.size();) {
            size_t n = 1;
            if (record_sectors <= block_size)
                while (i + n < numbers.size() &&
                       RecordSector(numbers[i + n]) == RecordSector(numbers[i]) + n * record_sectors)
                    ++n;
            uint8_t* image = images.data() + i * RecordBytes();
            if (record_sectors <= block_size)
                to.WriteSectors(RecordSector(numbers[i]), n * record_sectors, image);
            else
                ReadWriteRecord(true, image, numbers[i]);
            i += n;
        }
        numbers.clear();
        to.progress(to.written, to.total_to_write);
    };
    for (uint64_t n = record_bitmap.Find(0, 0, record_count); n != Bitmap::NOT_FOUND;
         n = record_bitmap.Find(n + 1, 0, record_count)) {
        record.Invalidate();
        record.Load(uint32_t(n));
        if (UpdateFileRecord(record)) {
            record.Save(images.data() + numbers.size() * RecordBytes());
            numbers.push_back(uint32_t(n));
            if (numbers.size() == batch) write_batch();
        } else {
            to.written += record_sectors;
        }
        record.Invalidate();
    }
    write_batch();
}

void NTFSProcessor::WriteMirror() {
    NTFSProcessor& to = *target;
    std::vector<uint8_t> records(size_t(mirror_count) * RecordBytes());
    for (uint32_t n = 0; n < mirror_count; ++n)
        ReadWriteRecord(false, records.data() + uint64_t(n) * RecordBytes(), n);
    to.WriteSectors(uint64_t(to.mftmirr_lcn) * block_size, uint64_t(mirror_count) * record_sectors, records.data());
    to.progress(to.written, to.total_to_write);
}

void NTFSProcessor::WriteLogAndBitmap() {
    NTFSProcessor& to = *target;
    const uint64_t c = block_size;
    const uint64_t total = NewFileClusters();
    const uint64_t first_index = NewFilesFirstIndex();
    const uint64_t last_used = MapPackedIndex(first_index + total - 1);
    const uint64_t batch = std::min(total, BatchClusters(block_size, 1));
    const uint64_t bits_per_cluster = c * 4096;
    std::vector<uint8_t> buffer(size_t(batch * c * 512));
    std::vector<uint32_t> list(batch);
    for (uint64_t k0 = 0; k0 < total; k0 += batch) {
        const uint64_t n = std::min(batch, total - k0);
        std::fill(buffer.begin(), buffer.end(), 0xFF);
        for (uint64_t i = 0; i < n; ++i) {
            const uint64_t k = k0 + i;
            list[i] = MapPackedIndex(first_index + k);
            if (k < to.log_clusters) continue;
            // A cluster of the new $Bitmap: everything up to the last new cluster is used, and so is
            // the padding past the volume; beyond that only what the kept window holds.
            uint8_t* bits = buffer.data() + i * c * 512;
            const uint64_t base = (k - to.log_clusters) * bits_per_cluster;
            const uint64_t from = std::max(base, last_used + 1);
            const uint64_t until = std::min<uint64_t>(base + bits_per_cluster, to.block_count);
            for (uint64_t bit = from; bit < until; ++bit) {
                const bool in_window = bit >= to.window_first && bit < to.window_end &&
                                       cluster_bitmap.Test(bit - to.window_first + window_first);
                if (!in_window) bits[(bit - base) / 8] &= uint8_t(~(1u << ((bit - base) % 8)));
            }
            // The old $LogFile and $Bitmap the packing left alone are free in the new volume.
            for (size_t r = 0; r < held_runs; ++r) {
                const auto& [first, length] = old_metadata_runs[r];
                const uint64_t until = std::min(
                    {base + bits_per_cluster, uint64_t(first) + length, last_used + 1, uint64_t(to.block_count)});
                for (uint64_t bit = std::max<uint64_t>(base, first); bit < until; ++bit)
                    bits[(bit - base) / 8] &= uint8_t(~(1u << ((bit - base) % 8)));
            }
        }
        TransferBlocks(to, &FSProcessor::WriteFrom, list.data(), n, buffer.data());
        to.progress(to.written, to.total_to_write);
    }
}

void NTFSProcessor::RewriteTrackedSectors() {
    NTFSProcessor& to = *target;
    std::memcpy(to.fs_id, fs_id, sizeof fs_id);
    for (int i = 1; i < 4; ++i) {
        const uint64_t sector = fs_id[i];
        if (sector < start || sector >= uint64_t(start) + uint64_t(block_size) * block_count) continue;
        if ((sector - start) % block_size != 0) continue;
        const uint32_t cluster = uint32_t((sector - start) / block_size);
        if (!cluster_bitmap.Test(cluster)) continue;
        to.fs_id[i] = uint32_t(uint64_t(to.start) + uint64_t(RemapBlock(cluster)) * block_size);
    }
}

} // namespace resizer
