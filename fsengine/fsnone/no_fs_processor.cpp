/*
 * Treats an area as a plain run of sectors, one block to a sector. SetInfo supplies the size and
 * sector size, and Layout then settles the final fs_size, which CopyFrom must fill exactly. On the
 * way they set boot_sector_update and hidden_sectors, which steer the patching of a boot sector
 * both in a copy buffer and on the disk. Create wipes the area's two ends, while CopyUsedBlocks
 * and Snapshot offer the whole area to others, since no sector can be told to be free.
 */
#include "fsengine/fsnone/no_fs_processor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "files/byte_order.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/kinds.h"
#include "fsengine/library/bitmap.h"
#include "fsengine/library/compact_array.h"

namespace resizer {

namespace {

const char FS_MSG_NONE_INVALID_INFO[] = "\x01Internal error: invalid partition information in fsnone/fs_none";
const char FS_MSG_NONE_HIDDEN_RANGE[] = "\x01Internal error: hidden sectors out of range in fsnone/fs_none";
const char FS_MSG_NONE_COUNT[] =
    "\x01Internal error: number of copied sectors differs from counted in fsnone/fs_none";

FSProcessor* MakeNoFSProcessor() {
    return new NoFSProcessor();
}

// Boot-sector fields a move rewrites.
constexpr size_t BPB_SECTORS_PER_TRACK = 24;
constexpr size_t BPB_HEADS = 26;
constexpr size_t BPB_HIDDEN_SECTORS = 28;

uint64_t ChunkSectors(uint32_t sector_size) {
    return std::max<uint64_t>(64, COPY_BUFFER_LIMIT / sector_size);
}

} // namespace

void RegisterNoFSProcessor() {
    processor_factories[FS_KIND_NONE] = MakeNoFSProcessor;
}

bool IsBootSector(const uint8_t* sector) {
    return sector[510] == 0x55 && sector[511] == 0xAA && (sector[0] == 0xE9 || sector[0] == 0xEB);
}

NoFSProcessor::NoFSProcessor() {
    directory_count = 0;
}

void NoFSProcessor::Open() {
    block_count = fs_size;
}

void NoFSProcessor::SetInfo(const partition_info& info) {
    // Refusing these values makes the narrowing to 32 bits below lossless and lets later code
    // divide by sector_size.
    if (info.size == 0 || info.size > UINT32_MAX || info.sector_size == 0)
        throw Error(FS_MSG_NONE_INVALID_INFO);
    fs_size = uint32_t(info.size);
    sector_size = info.sector_size;
    if (IsNtfsOrFatKind(info.kind)) boot_sector_update = 1;
    block_count = fs_size;
}

// On entry fs_size is the room available. With a source it is cut to exactly what the source's
// bytes need, or the call throws; without one, minimum_size reduces it to a single sector.
void NoFSProcessor::Layout(const fs_parameters& params, FSProcessor* source) {
    if (params.cluster_size > 1) throw Error(FS_MSG_FORMAT_IMPOSSIBLE);
    if (source) {
        const uint64_t d = sector_size, s = source->sector_size;
        if (d == 0 || s == 0) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
        if (d >= s) {
            if (d % s) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
            const uint64_t ratio = d / s;
            // Rounds up, as a partly filled last sector still takes a whole one: 1001 sectors of
            // 512 bytes going to 4096 give ratio 8 and 1000 / 8 + 1 = 126.
            const uint64_t needed = (uint64_t(source->fs_size) - 1) / ratio + 1;
            if (fs_size < needed) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
            fs_size = uint32_t(needed);
        } else {
            if (s % d) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
            const uint64_t ratio = s / d;
            // Passing this test also proves that the product below fits in 32 bits. With ratio 8,
            // 100 source sectors need 800; room for 799 gives 799 / 8 = 99 and is refused.
            if (fs_size / ratio < source->fs_size) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
            fs_size = uint32_t(uint64_t(source->fs_size) * ratio);
        }
        const int32_t source_kind = source->Kind();
        if (source_kind == FS_KIND_NONE) {
            auto* raw = dynamic_cast<NoFSProcessor*>(source);
            boot_sector_update = raw ? raw->boot_sector_update : 0;
        } else if (IsNtfsOrFatKind(source_kind)) {
            boot_sector_update = 1;
        }
    } else {
        if (params.minimum_size) fs_size = 1;
        free_blocks = fs_size;
    }
    block_count = fs_size;
    hidden_sectors = int64_t(start) - int64_t(params.hidden_base);
}

void NoFSProcessor::PatchBootRecord(uint8_t* buffer) const {
    // Tested before the range, so an impossible hidden value is an error only when there is a boot
    // sector to patch. The throw comes before the buffer is changed.
    if (!boot_sector_update || !IsBootSector(buffer)) return;
    if (hidden_sectors < 0 || hidden_sectors > int64_t(UINT32_MAX)) throw Error(FS_MSG_NONE_HIDDEN_RANGE);
    uint16_t heads = 0, sectors_per_track = 0;
    GetDiskGeometry(heads, sectors_per_track);
    put_le16(buffer + BPB_SECTORS_PER_TRACK, sectors_per_track);
    put_le16(buffer + BPB_HEADS, heads);
    put_le32(buffer + BPB_HIDDEN_SECTORS, uint32_t(hidden_sectors));
}

void NoFSProcessor::PatchBootSector() {
    if (!boot_sector_update) return;
    // Zero-filled and at least 512 bytes long: with smaller sectors bytes 510 and 511 stay zero,
    // so IsBootSector says no without reading past the end.
    std::vector<uint8_t> sector(std::max<uint32_t>(sector_size, 512));
    ReadSectors(0, 1, sector.data());
    if (!IsBootSector(sector.data())) return;
    PatchBootRecord(sector.data());
    WriteSectors(0, 1, sector.data());
}

void NoFSProcessor::UpdateBootSectors(const fs_parameters& params, const partition_info&) {
    hidden_sectors = int64_t(start) - int64_t(params.hidden_base);
    if (!params.keep_boot_sector) PatchBootSector();
}

void NoFSProcessor::CopyFrom(FSProcessor& source) {
    const uint64_t d = sector_size, s = source.sector_size;
    const uint64_t source_sectors = source.fs_size;
    const uint64_t written_before = written;

    if (source.disk == disk && source.start == start) {
        PatchBootSector();
    } else {
        const uint64_t larger = std::max(d, s);
        const uint64_t chunk = std::max<uint64_t>(64, COPY_BUFFER_LIMIT / larger);
        std::vector<uint8_t> buffer(chunk * larger);
        total_to_write = fs_size;
        progress(0, fs_size);

        // Only a destination that begins inside the source needs the backward loop. Moving down,
        // each forward write ends before the next unread source sector.
        const bool overlaps_after = source.disk == disk && source.start < start &&
                                    uint64_t(start) < uint64_t(source.start) + source_sectors;
        if (overlaps_after) {
            // Moving up over itself: copy from the end so that nothing is overwritten before it is
            // read.
            for (uint64_t r = source_sectors; r > 0;) {
                // With 150 sectors and a chunk of 64, r goes 86, 22, 0, so the boot sector is
                // written in the last pass. Sector numbers are not converted, which relies on one
                // sector size for both areas.
                const uint64_t n = std::min(chunk, r);
                r -= n;
                source.ReadSectors(r, n, buffer.data());
                if (r == 0) PatchBootRecord(buffer.data());
                WriteSectors(r, n, buffer.data());
                progress(written, total_to_write);
            }
        } else if (d <= s) {
            const uint64_t k = s / d;
            for (uint64_t p = 0; p < source_sectors;) {
                const uint64_t n = std::min(chunk, source_sectors - p);
                source.ReadSectors(p, n, buffer.data());
                if (p == 0) PatchBootRecord(buffer.data());
                WriteSectors(p * k, n * k, buffer.data());
                progress(written, total_to_write);
                p += n;
            }
        } else {
            const uint64_t k = d / s;
            for (uint64_t p = 0; p < source_sectors;) {
                // Full passes of chunk * k source sectors keep p a multiple of k, so p / k below
                // is exact and only the last pass can be uneven.
                uint64_t n = std::min(chunk * k, source_sectors - p);
                source.ReadSectors(p, n, buffer.data());
                if (n % k) {
                    // The last destination sector is only partly covered: pad it with zeros.
                    const uint64_t padded = (n / k + 1) * k;
                    // For 1001 source sectors, k 8 and chunk 64, the second pass has n = 489 and
                    // padded = 496. It writes 62 sectors after the first 64, the 126 that Layout
                    // settled.
                    std::memset(buffer.data() + n * s, 0, (padded - n) * s);
                    n = padded;
                }
                if (p == 0) PatchBootRecord(buffer.data());
                WriteSectors(p / k, n / k, buffer.data());
                progress(written, total_to_write);
                p += n;
            }
        }
        // A difference is compared because written may not be zero on entry. An fs_size that
        // Layout did not fit to the source fails here, after the copy.
        if (written - written_before != total_to_write) throw Error(FS_MSG_NONE_COUNT);
    }

    if (d == 512 && s == 512) {
        // Carry the anchors that lay inside the source to where the copy put them.
        for (int i = 0; i < 4; ++i) {
            const uint64_t word = source.fs_id[i];
            // Words are absolute sector numbers: 2148 in a source starting at 2048 becomes 10340
            // when the area now starts at 10240.
            if (word >= source.start && word < uint64_t(source.start) + source_sectors) {
                const uint64_t moved = word - source.start + start;
                fs_id[i] = moved <= UINT32_MAX ? uint32_t(moved) : 0;
            }
        }
        // The boot record named by word 0 is patched only when it lies inside this area: a stale
        // anchor must never make us write outside what we were given.
        const uint64_t anchor = fs_id[0];
        if (anchor > start && anchor < uint64_t(start) + fs_size) {
            std::vector<uint8_t> sector(512);
            ReadSectors(anchor - start, 1, sector.data());
            if (IsBootSector(sector.data())) {
                if (boot_sector_update) {
                    uint16_t heads = 0, sectors_per_track = 0;
                    GetDiskGeometry(heads, sectors_per_track);
                    put_le16(sector.data() + BPB_SECTORS_PER_TRACK, sectors_per_track);
                    put_le16(sector.data() + BPB_HEADS, heads);
                    put_le32(sector.data() + BPB_HIDDEN_SECTORS, start);
                    WriteSectors(anchor - start, 1, sector.data());
                }
            } else {
                fs_id[0] = 0;
            }
        } else if (anchor > start) {
            fs_id[0] = 0;
        }
    }
}

void NoFSProcessor::Create() {
    // Signatures live in the first 68 KiB (swap pages of up to 64 KiB included) and the last 512
    // bytes of an area.
    const uint64_t head = std::min<uint64_t>(fs_size, 69631 / sector_size + 1);
    const uint64_t tail = std::min<uint64_t>(fs_size - head, 511 / sector_size + 1);
    total_to_write = head + tail;
    const uint64_t written_before = written;
    std::vector<uint8_t> zeros(head * sector_size);
    WriteSectors(0, head, zeros.data());
    // The head's buffer is long enough here, because a tail exists only when the head has its full
    // length.
    if (tail) WriteSectors(fs_size - tail, tail, zeros.data());
    if (written - written_before != total_to_write) throw Error(FS_MSG_NONE_COUNT);
}

// Sector p goes to sector p of the target, so both must use the same sector size. The totals are
// kept on the target, which does the writing.
void NoFSProcessor::CopyUsedBlocks(FSProcessor& target) {
    const uint64_t chunk = ChunkSectors(sector_size);
    std::vector<uint8_t> buffer(chunk * sector_size);
    target.total_to_write = fs_size;
    target.progress(0, fs_size);
    for (uint64_t p = 0; p < fs_size;) {
        const uint64_t n = std::min<uint64_t>(chunk, fs_size - p);
        ReadSectors(p, n, buffer.data());
        target.WriteSectors(p, n, buffer.data());
        target.progress(target.written, target.total_to_write);
        p += n;
    }
}

void NoFSProcessor::Snapshot(CompactArray& used_map, Bitmap& used_bitmap) {
    used_map.Resize(1, 0);
    used_bitmap.Resize(fs_size);
    used_bitmap.SetRange(0, fs_size, 1);
}

} // namespace resizer
