// Sector-level services of a FAT volume: clusters read and written in runs, the copy of every used
// block for a backup, the boot-sector update after a raw move, and the map of what the volume uses.
#include <algorithm>
#include <utility>

#include "files/byte_order.h"
#include "fsengine/fat/fat_messages.h"
#include "fsengine/fat/fat_processor.h"
#include "fsengine/generic/old_area_guard.h"
#include "fsengine/fsnone/no_fs_processor.h"

namespace resizer {

namespace {

// Calls run(index of the first, first cluster, length) for every run of consecutive clusters.
template <typename Run> void ForEachRun(const uint32_t* clusters, size_t count, Run run) {
    for (size_t i = 0; i < count;) {
        size_t n = 1;
        while (i + n < count && uint64_t(clusters[i + n]) == uint64_t(clusters[i]) + n)
            ++n;
        run(i, clusters[i], n);
        i += n;
    }
}

} // namespace

std::vector<uint8_t> FATProcessor::ReadClusters(const std::vector<uint32_t>& clusters) {
    std::vector<uint8_t> buffer(clusters.size() * ClusterBytes());
    ReadClustersInto(clusters, buffer.data());
    return buffer;
}

void FATProcessor::ReadClustersInto(const std::vector<uint32_t>& clusters, uint8_t* out) {
    ForEachRun(clusters.data(), clusters.size(), [&](size_t i, uint32_t first, size_t n) {
        if (uint64_t(first) + n > block_count) throw Error(FAT_MSG_READ_BLOCK);
        ReadSectors(ClusterSector(first), uint64_t(n) * block_size, out + i * ClusterBytes());
    });
}

void FATProcessor::WriteClusters(const std::vector<uint32_t>& clusters, const uint8_t* buffer) {
    ForEachRun(clusters.data(), clusters.size(), [&](size_t i, uint32_t first, size_t n) {
        if (uint64_t(first) + n > block_count) throw Error(FAT_MSG_WRITE_BLOCK);
        WriteSectors(ClusterSector(first), uint64_t(n) * block_size, buffer + i * ClusterBytes());
    });
}

void FATProcessor::ReadEverythingMoved() {
    // The system area was read whole by the examination. Which clusters move only the relocation
    // knows once it has planned: it reads them itself before its first write (fat_relocate.cpp).
}

void FATProcessor::UsedSectors(UsedSectorMap& map) const {
    // The system area, and the clusters in use.
    if (used.Bits() != block_count) return;
    map.blocks = used;
    map.first = first_data_sector;
    map.per_block = block_size;
}

void FATProcessor::CopyUsedBlocks(FSProcessor& target) {
    const uint64_t buffer_clusters = std::max<uint64_t>(3, COPY_BUFFER_LIMIT / (ClusterBytes() + 4));
    const uint64_t buffer_sectors = buffer_clusters * block_size;
    std::vector<uint8_t> buffer(buffer_clusters * ClusterBytes());
    target.total_to_write = uint64_t(first_data_sector) + uint64_t(block_count - free_blocks) * block_size -
                            uint64_t(fat_count - 1) * sectors_per_fat;
    auto report = [&] { target.progress(target.written, target.total_to_write); };
    auto copy_sectors = [&](uint64_t first, uint64_t count, uint64_t piece) {
        while (count > 0) {
            const uint64_t n = std::min(count, piece);
            ReadSectors(first, n, buffer.data());
            target.WriteSectors(first, n, buffer.data());
            first += n;
            count -= n;
            report();
        }
    };

    copy_sectors(0, reserved_sectors, buffer_sectors);
    // The active FAT only; what it marks used is what gets copied.
    used.Resize(block_count);
    const uint32_t fat_first = FatStart(active_fat);
    const uint64_t fat_piece = buffer_sectors / 3 * 3;
    for (uint64_t s = 0; s < sectors_per_fat; s += fat_piece) {
        const uint64_t n = std::min<uint64_t>(fat_piece, sectors_per_fat - s);
        ReadSectors(fat_first + s, n, buffer.data());
        MarkUsedFromFat(uint32_t(s), uint32_t(n), buffer.data());
        target.WriteSectors(fat_first + s, n, buffer.data());
        report();
    }
    const uint32_t fats_end = FatStart(fat_count);
    copy_sectors(fats_end, first_data_sector - fats_end, buffer_sectors);

    std::vector<uint32_t> batch;
    batch.reserve(buffer_clusters);
    auto flush = [&] {
        ForEachRun(batch.data(), batch.size(), [&](size_t i, uint32_t first, size_t n) {
            uint8_t* data = buffer.data() + i * ClusterBytes();
            ReadSectors(ClusterSector(first), uint64_t(n) * block_size, data);
            target.WriteSectors(ClusterSector(first), uint64_t(n) * block_size, data);
        });
        batch.clear();
        report();
    };
    for (uint64_t c = used.Find(0, 0, block_count); c != Bitmap::NOT_FOUND; c = used.Find(c + 1, 0, block_count)) {
        batch.push_back(uint32_t(c));
        if (batch.size() == buffer_clusters) flush();
    }
    if (!batch.empty()) flush();
}

void FATProcessor::UpdateBootSectors(const fs_parameters& params, const partition_info&) {
    if (!params.keep_boot_sector) {
        std::vector<uint8_t> sector = ReadBootSector();
        // Only a boot sector is patched; anything else in sector 0 is left as it is.
        if (IsBootSector(sector.data()) && params.hidden_base <= start) {
            uint16_t heads = 0, sectors_per_track = 0;
            GetDiskGeometry(heads, sectors_per_track);
            put_le16(sector.data() + 24, sectors_per_track);
            put_le16(sector.data() + 26, heads);
            put_le32(sector.data() + 28, start - params.hidden_base);
            WriteSectors(0, 1, sector.data());
            UpdateBackupBootSector(sector.data());
        }
    }
    if (fat_count < 2) return;
    // Every copy becomes the active one again.
    const uint64_t piece = COPY_BUFFER_LIMIT / 512;
    std::vector<uint8_t> buffer(std::min<uint64_t>(piece, sectors_per_fat) * 512);
    for (uint64_t s = 0; s < sectors_per_fat; s += piece) {
        const uint64_t n = std::min<uint64_t>(piece, sectors_per_fat - s);
        ReadSectors(FatStart(active_fat) + s, n, buffer.data());
        for (uint32_t c = 0; c < fat_count; ++c)
            if (c != active_fat) WriteSectors(FatStart(c) + s, n, buffer.data());
    }
}

void FATProcessor::Snapshot(CompactArray& used_map, Bitmap& used_bitmap) {
    std::swap(used, used_bitmap);
    // The system area in pieces, alternately in use and not: reserved sectors, the FATs before the
    // active one, the active FAT, the FATs after it, the fixed root directory.
    struct piece {
        uint32_t first, end;
        bool in_use;
    };
    const piece pieces[] = {{0, reserved_sectors, true},
                            {reserved_sectors, FatStart(active_fat), false},
                            {FatStart(active_fat), FatStart(active_fat + 1), true},
                            {FatStart(active_fat + 1), FatStart(fat_count), false},
                            {FatStart(fat_count), first_data_sector, true}};
    std::vector<piece> merged;
    for (const piece& p : pieces) {
        if (p.end <= p.first) continue;
        if (!merged.empty() && merged.back().in_use == p.in_use)
            merged.back().end = p.end;
        else
            merged.push_back(p);
    }
    used_map.Resize(merged.size() + 1, std::max<uint32_t>(first_data_sector, 1));
    for (size_t i = 0; i < merged.size(); ++i)
        used_map.Set(i, merged[i].first);
    used_map.Set(merged.size(), first_data_sector);
}

} // namespace resizer
