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
    // Carrying a volume's contents into a new layout needs the relocation that is not built yet.
    if (source) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
    source_kind = 0;
    reserved_sectors = params.reserved_sectors ? params.reserved_sectors : DefaultReservedSectors();
    if (params.fat_count >= 128) throw Error(FS_MSG_FORMAT_IMPOSSIBLE);
    fat_count = params.fat_count ? params.fat_count : 2;
    active_fat = 0;
    fats_mirrored = 1;
    root_entries_used = 0;
    ApplyRootEntries(params);
    if (params.cluster_size) {
        if (!IsClusterSize(params.cluster_size) || (params.cluster_size == 128 && !params.big_clusters))
            throw Error(FS_MSG_FORMAT_IMPOSSIBLE);
        block_size = params.cluster_size;
    } else {
        ChooseClusterSize(params);
    }
    bool capped = false;
    block_count = CountClusters(params, false, capped);
    if (block_count == 0) throw Error(FS_MSG_FORMAT_IMPOSSIBLE);
    sectors_per_fat = FatSectorsFor(block_count);
    const uint64_t data = uint64_t(FirstDataSector());
    if (data + uint64_t(block_count) * block_size > fs_size) throw Error(FS_MSG_FORMAT_IMPOSSIBLE);
    first_data_sector = uint32_t(data);
    total_to_write = first_data_sector;
    fs_size = uint32_t(data + uint64_t(block_count) * block_size);
    data_phase = (first_data_sector + start) % block_size;
    hidden_sectors = start >= params.hidden_base ? start - params.hidden_base : 0;
    bad_blocks = 0;
    free_blocks = block_count;
    file_count = 0;
    directory_count = 1;
    data_bytes = 0;
    if (params.label_given) SetLabelText(params.label);
}

void FATProcessor::ChooseClusterSize(const fs_parameters& params) {
    // From the largest size down: with minimum_size the smallest volume wins (the smaller cluster
    // on a tie); otherwise every smaller size that fits replaces the one before, until a count is
    // cut to the kind's largest or the kind prefers the size it had.
    uint32_t chosen = 0;
    uint64_t smallest = UINT64_MAX;
    for (uint32_t c = params.big_clusters ? 128 : 64; c >= 1; c /= 2) {
        block_size = c;
        bool capped = false;
        const uint32_t count = CountClusters(params, false, capped);
        if (count == 0) continue;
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
    if (!chosen) throw Error(FS_MSG_FORMAT_IMPOSSIBLE);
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
