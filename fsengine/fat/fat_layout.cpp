// Laying a new FAT volume out in an area and writing it: the cluster size, the cluster count that
// fits with its FATs, and the width that count gives.
#include <algorithm>
#include <cstring>

#include "files/byte_order.h"
#include "fsengine/fat/fat_boot_code.h"
#include "fsengine/fat/fat_messages.h"
#include "fsengine/fat/fat_processor.h"

namespace resizer {

namespace {

constexpr uint32_t FAT_WRITE_PIECE = 126;

bool IsClusterSize(uint32_t sectors) {
    return sectors >= 1 && sectors <= 128 && (sectors & (sectors - 1)) == 0;
}

} // namespace

void FATProcessor::Layout(const fs_parameters& params, FSProcessor* source) {
    if (sector_size != 512) throw Error(FS_MSG_FORMAT_IMPOSSIBLE);
    FATProcessor* from = nullptr;
    if (source) {
        if (source->Kind() != 5 && source->Kind() != 6) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
        from = static_cast<FATProcessor*>(source);
        // The contents decide the smallest cluster counts and the root directory's size.
        std::copy(std::begin(from->clusters_for_size), std::end(from->clusters_for_size), clusters_for_size);
        root_entries_used = from->root_entries_used;
    } else {
        root_entries_used = 0;
    }
    source_kind = from ? from->Kind() : 0;
    reserved_sectors = params.reserved_sectors;
    if (!reserved_sectors)
        reserved_sectors = from && from->Kind() == 5 && Kind() == 5 ? from->reserved_sectors : DefaultReservedSectors();
    if (params.fat_count >= 128) throw Error(FS_MSG_FORMAT_IMPOSSIBLE);
    fat_count = params.fat_count ? params.fat_count : from ? from->fat_count : 2;
    active_fat = 0;
    fats_mirrored = 1;
    ApplyRootEntries(params);
    if (params.cluster_size) {
        if (!IsClusterSize(params.cluster_size) || (params.cluster_size == 128 && !params.big_clusters))
            throw Error(FS_MSG_FORMAT_IMPOSSIBLE);
        block_size = params.cluster_size;
    } else {
        ChooseClusterSize(params, from != nullptr);
    }
    const uint32_t area = fs_size;
    bool capped = false;
    block_count = CountClusters(params, from != nullptr, capped);
    if (block_count == 0) {
        // The area would hold an empty volume of this kind, only not these contents.
        const bool could_hold = from && CountClusters(params, false, capped) != 0;
        throw Error(ClusterShortage(params, params.cluster_size != 0,
                                    could_hold ? FS_MSG_RESIZE_IMPOSSIBLE : FS_MSG_FORMAT_IMPOSSIBLE));
    }
    if (from) from->RelateClusterSizes(*this);
    sectors_per_fat = FatSectorsFor(block_count);
    const uint64_t data = uint64_t(FirstDataSector());
    if (data + uint64_t(block_count) * block_size > fs_size) throw Error(FS_MSG_FORMAT_IMPOSSIBLE);
    first_data_sector = uint32_t(data);
    if (from && block_count < MinimumClusters()) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
    // A volume that stays where it lies keeps its start whatever the data area does: aligned with
    // the clusters it has, its data stays where it lies and only the system area is written.
    if (from && (!params.keep_start || (from->disk == disk && from->start == start))) AlignDataArea(*from);
    total_to_write = first_data_sector;
    fs_size = uint32_t(uint64_t(first_data_sector) + uint64_t(block_count) * block_size);
    // A count cut to the kind's largest leaves the rest of the area outside the volume: whoever asked
    // for the area must hear of it.
    outside_sectors = capped && area > fs_size ? area - fs_size : 0;
    data_phase = (first_data_sector + start) % block_size;
    hidden_sectors = start >= params.hidden_base ? start - params.hidden_base : 0;
    bad_blocks = 0;
    needed_clusters = from ? MinimumClusters() : 0;
    free_blocks = block_count - needed_clusters;
    file_count = 0;
    directory_count = 1;
    data_bytes = 0;
    if (from) {
        // Sectors of the new system area that lie on a bad cluster of the source could not be
        // written reliably.
        if (from->disk == disk && from->OverlapsBadCluster(uint64_t(start), first_data_sector))
            throw Error(FS_MSG_FORMAT_IMPOSSIBLE);
        std::memcpy(label, from->label, sizeof label);
        file_count = from->file_count;
        directory_count = from->directory_count;
        data_bytes = from->data_bytes;
        boot_loader = from->boot_loader;
        if (!params.new_serial) std::memcpy(volume_id, from->volume_id, sizeof volume_id);
    }
    if (params.label_given) {
        SetGivenLabel(params.label);
        // The converted root directory is written from the source's label.
        if (from) from->SetLabelText(label);
    }
}

void FATProcessor::RelateClusterSizes(FATProcessor& destination) {
    destination.source_kind = Kind();
    split_factor = merge_factor = 1;
    if (destination.block_size >= block_size) {
        if (destination.block_size % block_size) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
        merge_factor = destination.block_size / block_size;
    } else {
        if (block_size % destination.block_size) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
        split_factor = block_size / destination.block_size;
        if (block_count > (UINT32_MAX - 3) / split_factor) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
    }
}

bool FATProcessor::OverlapsBadCluster(uint64_t first, uint64_t count) const {
    const uint64_t data = uint64_t(start) + first_data_sector;
    const uint64_t end = first + count;
    if (end <= data || first >= uint64_t(start) + fs_size || count == 0) return false;
    const uint64_t from = first > data ? (first - data) / block_size : 0;
    const uint64_t to = std::min<uint64_t>(block_count, (end - data + block_size - 1) / block_size);
    for (uint64_t c = from; c < to; ++c)
        if (used.Test(c) && NextOf(RankOf(uint32_t(c))) == FAT_BAD) return true;
    return false;
}

uint32_t FATProcessor::ChooseAlignmentShift(const FATProcessor& source, uint32_t limit) const {
    // Only on the same disk can a destination cluster find its data already in place: then the
    // destination's clusters are put on the source's grid of units (a unit being the smaller of the
    // two cluster sizes), so that every cluster whose data lies whole there stays where it is.
    if (source.disk != disk) return 0;
    limit = std::min(limit, block_size - 1);
    const uint32_t unit = std::min(block_size, source.block_size);
    const uint64_t source_phase = (uint64_t(source.start) + source.first_data_sector) % unit;
    const uint64_t phase = (uint64_t(start) + first_data_sector) % unit;
    const uint32_t shift = uint32_t((unit + source_phase - phase) % unit);
    return shift <= limit ? shift : 0;
}

void FATProcessor::AlignDataArea(const FATProcessor& source) {
    // The FATs keep their size; the slack behind the clusters takes the shift, or one cluster is
    // given up for it when the slack is too small and the contents leave one to spare.
    const uint64_t end = uint64_t(first_data_sector) + uint64_t(block_count) * block_size;
    const uint64_t slack = fs_size > end ? fs_size - end : 0;
    const uint32_t lower = std::max(MinimumClusters(), SmallestClusterCount());
    const bool can_give_one = block_count > lower;
    const uint32_t shift = ChooseAlignmentShift(source, can_give_one ? block_size - 1 : uint32_t(slack));
    if (shift == 0) return;
    if (shift > slack) --block_count;
    GrowSystemArea(shift);
    first_data_sector = FirstDataSector();
}

void FATProcessor::ChooseClusterSize(const fs_parameters& params, bool with_source) {
    // From the largest size down: with minimum_size the smallest volume wins (the smaller cluster
    // on a tie); otherwise every smaller size that fits replaces the one before, until a count is
    // cut to the kind's largest or the kind prefers the size it had.
    uint32_t chosen = 0;
    bool could_hold = false;
    uint64_t smallest = UINT64_MAX;
    for (uint32_t c = params.big_clusters ? 128 : 64; c >= 1; c /= 2) {
        block_size = c;
        bool capped = false;
        const uint32_t count = CountClusters(params, with_source, capped);
        if (count == 0) {
            could_hold = could_hold || (with_source && CountClusters(params, false, capped) != 0);
            continue;
        }
        block_count = count;
        if (params.minimum_size) {
            const uint64_t total = uint64_t(fat_count) * FatSectorsFor(count) + uint64_t(c) * count;
            if (total <= smallest) {
                smallest = total;
                chosen = c;
            }
            continue;
        }
        if (chosen && (capped || PreferClusterSize())) break;
        chosen = c;
    }
    if (!chosen)
        throw Error(ClusterShortage(params, false, could_hold ? FS_MSG_RESIZE_IMPOSSIBLE : FS_MSG_FORMAT_IMPOSSIBLE));
    block_size = chosen;
}

uint32_t FATProcessor::FitClusters(uint64_t data_sectors, uint64_t lower, uint64_t upper,
                                   const fs_parameters& params, bool& capped) const {
    capped = false;
    auto fats = [&](uint64_t n) {
        return uint64_t(fat_count) * FatSectorsFor(uint32_t(std::min<uint64_t>(n, UINT32_MAX)));
    };
    // The FATs for all the sectors as clusters are too large; a second estimate from the first
    // count comes close to the largest count that fits.
    uint64_t n = data_sectors / block_size;
    for (int round = 0; round < 2; ++round) {
        const uint64_t estimate_fats = fats(n);
        n = data_sectors > estimate_fats ? (data_sectors - estimate_fats) / block_size : 0;
    }
    // The FATs of n clusters may not fit beside them: give up as many clusters as they overrun.
    while (n > 0 && n * block_size + fats(n) > data_sectors) {
        const uint64_t over = n * block_size + fats(n) - data_sectors;
        n -= std::min(n, std::max<uint64_t>(1, (over + block_size - 1) / block_size));
    }
    if (std::min(n, upper) < lower) return 0;
    if (params.minimum_size) return uint32_t(lower);
    if (n > upper) {
        capped = true;
        n = upper;
    }
    return uint32_t(n);
}

void FATProcessor::PutCommonBpb(uint8_t* s) {
    put_le16(s + 11, 512);
    s[13] = uint8_t(block_size);
    put_le16(s + 14, uint16_t(reserved_sectors));
    s[16] = fat_count;
    s[21] = 0xF8; // fixed disk
    uint16_t heads = 0, sectors_per_track = 0;
    if (disk) GetDiskGeometry(heads, sectors_per_track);
    put_le16(s + 24, sectors_per_track);
    put_le16(s + 26, heads);
    put_le32(s + 28, hidden_sectors);
}

void FATProcessor::WriteNewFats() {
    const uint32_t piece = std::min(FAT_WRITE_PIECE, sectors_per_fat);
    std::vector<uint8_t> first(piece * 512, 0), zeros(piece * 512, 0);
    StartFat(first.data());
    for (uint32_t c = 0; c < fat_count; ++c) {
        for (uint32_t s = 0; s < sectors_per_fat; s += piece) {
            const uint32_t n = std::min(piece, sectors_per_fat - s);
            WriteSectors(FatStart(c) + s, n, s == 0 ? first.data() : zeros.data());
        }
        progress(written, total_to_write);
    }
}

void FATProcessor::WriteReservedTail() {
    if (reserved_sectors > 1) WriteSectors(1, reserved_sectors - 1, boot_area.data() + 512);
}

void FATProcessor::WriteBootSectorLast() {
    SyncWrites();
    WriteSectors(0, 1, boot_area.data());
}

void FATProcessor::WriteFats() {
    // Pieces of whole multiples of three sectors, so that no FAT12 entry straddles two pieces.
    const uint32_t piece = FAT_WRITE_PIECE;
    const uint32_t per_piece = EntriesPerThreeSectors() * (piece / 3);
    std::vector<uint8_t> buffer(uint64_t(piece) * 512);
    for (uint32_t c = 0; c < fat_count; ++c) {
        for (uint32_t s = 0; s < sectors_per_fat; s += piece) {
            const uint32_t n = std::min(piece, sectors_per_fat - s);
            std::fill(buffer.begin(), buffer.end(), 0);
            const uint64_t first_entry = uint64_t(s / piece) * per_piece;
            if (s == 0) {
                PutEntry(buffer.data(), 0, 0x0FFFFFF8); // the media byte's entry
                PutEntry(buffer.data(), 1, 0x0FFFFFFF);
            }
            for (uint32_t i = 0; i < per_piece; ++i) {
                const uint64_t entry = first_entry + i;
                if (entry < 2) continue;
                const uint64_t cluster = entry - 2;
                if (cluster >= block_count) break;
                if (!used.Test(cluster)) {
                    PutEntry(buffer.data(), i, 0);
                    continue;
                }
                const int64_t n_value = NextOf(RankOf(uint32_t(cluster)));
                uint32_t value = n_value == FAT_END ? 0x0FFFFFFF : 0x0FFFFFF7;
                if (n_value >= 0) {
                    if (uint64_t(n_value) >= used_count) throw Error(FAT_MSG_INVALID_CLUSTER_VALUE);
                    value = ClusterOfRank(uint32_t(n_value)) + 2;
                }
                PutEntry(buffer.data(), i, value);
            }
            WriteSectors(FatStart(c) + s, n, buffer.data());
        }
        progress(written, total_to_write);
    }
}

void FATProcessor::Create() {
    used.Resize(block_count);
    boot_area.assign(uint64_t(reserved_sectors) * 512, 0);
    PutOwnBootCode(boot_area.data(), extended_bpb + 24);
    has_label_field = true;
    progress(written, total_to_write);
    WriteBootArea();
    progress(written, total_to_write);
    if (written != total_to_write) throw Error(FAT_MSG_COUNT_DIFFERS);
}

} // namespace resizer
