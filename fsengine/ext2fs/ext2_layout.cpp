// Planning an ext2/ext3 layout: a new file system for an area, or an existing one (examined, or
// described by its record) resized, moved or converted into an area.
#include <algorithm>
#include <cstring>

#include "fsengine/ext2fs/ext2_format.h"
#include "fsengine/ext2fs/ext2_messages.h"
#include "fsengine/ext2fs/ext2fs_processor.h"
#include "fsengine/generic/kinds.h"

namespace resizer {

using namespace ext2;

namespace {

// Settles the numbers of a layout before anything is written. Layout fixes the features, block
// size, alignment, the counts taken over from a source and the journal, then sets block_count and
// group_count and calls DoCalculateParameters, which sizes the inode tables, counts the free
// blocks and may itself shorten the volume. For a minimum size Layout repeats that call with fewer
// groups; otherwise it may enlarge a new journal out of the free blocks. The inode counts and the
// final fs_size come last, as they depend on all of this.
constexpr uint32_t NEW_JOURNAL_BLOCKS = 1024;

} // namespace

// Tries ever smaller inode tables until metadata and data fit. On failure block_count and
// group_count are restored, but table_blocks and descriptor_blocks may hold values of a failed
// try, so a caller that goes on must call again. Each pass that does not return raises k or drops
// a partial last group, so the loop ends.
bool Ext2fsProcessor::DoCalculateParameters(const fs_parameters& params, uint32_t ratio) {
    const uint32_t B = BlockBytes();
    const uint32_t entry_blocks = block_count, entry_groups = group_count;
    uint64_t k = 0; // inode-table blocks given up per group
    for (;;) {
        uint64_t tables = 0;
        if (!params.minimum_size) {
            const uint64_t L = group_count == 1 ? block_count - first_data_block : blocks_per_group;
            // r is the bytes per inode, at least one block. The block size cancels out of the
            // table size: a group of 8192 blocks at r = 8192 gets 8192 * 128 / 8192 = 128 table
            // blocks.
            const uint64_t r = ratio ? std::max(ratio, B) : (B == 4096 || block_count <= 3 * 1024 * 1024 / B) ? 8192 : 4096;
            tables = L * INODE_BYTES / r;
            if (kept_inodes_per_group)
                tables = std::max<uint64_t>(tables, (kept_inodes_per_group - 1) / inodes_per_block + 1);
        }
        // The used inodes' table blocks shared among the groups, rounded up. Giving up k blocks
        // may never take a table below this.
        const uint64_t need = (uint64_t(needed_table_blocks) - 1) / group_count + 1;
        tables = std::max(tables, need);
        if (tables - need < k) {
            block_count = entry_blocks;
            group_count = entry_groups;
            return false;
        }
        tables -= k;
        // A group's inodes must fit its 16-bit free count and the bitmap block.
        table_blocks = uint32_t(std::min<uint64_t>(tables, uint64_t(8) * B / inodes_per_block));
        descriptor_blocks = (group_count - 1) / (B / GD_BYTES) + 1;

        const uint32_t last = group_count - 1;
        const uint64_t last_meta = uint64_t(GroupStart(last)) + SuperAreaBlocks(last) + 2 + table_blocks;
        // The last group must hold its metadata and at least one data block. A short one is
        // dropped: 16400 blocks of 1 KiB leave 15 for a third group, so the volume ends at 16385.
        // A full or only group gives up table blocks instead.
        if (last_meta >= block_count) {
            if (group_count == 1 || (block_count - first_data_block) % blocks_per_group == 0) {
                ++k;
            } else {
                --group_count;
                block_count = group_count * blocks_per_group + first_data_block;
            }
            continue;
        }
        const uint64_t total = MetadataBlocks() + used_data_blocks;
        if (total <= block_count) {
            free_blocks = uint32_t(block_count - total);
            return true;
        }
        block_count = entry_blocks;
        group_count = entry_groups;
        // With the increment below, this adds the shortfall per group, rounded up: 10 blocks short
        // over 4 groups raises k by 9 / 4 + 1 = 3. It is measured against the restored size, as a
        // dropped group may fit again with smaller tables.
        if (total > block_count) k += (total - block_count - 1) / group_count;
        ++k;
    }
}

void Ext2fsProcessor::Layout(const fs_parameters& params, FSProcessor* source_processor) {
    Ext2fsProcessor* source = nullptr;
    if (source_processor) {
        if (!IsExtKind(source_processor->Kind())) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
        source = static_cast<Ext2fsProcessor*>(source_processor);
    }
    coded_message impossible = source ? FS_MSG_RESIZE_IMPOSSIBLE : FS_MSG_FORMAT_IMPOSSIBLE;

    // Features.
    uint32_t locked = 0;
    if (source) {
        features = source->features;
        large_file_seen = source->large_file_seen;
        if ((features & FEAT_LARGE_FILE) && large_file_seen) locked = FEAT_LARGE_FILE;
    } else {
        features = FEAT_SPARSE_SUPER | FEAT_FILETYPE;
    }
    // A bit is set where the requested value differs from the present one, so flipping it below
    // gives the request. Large-file support cannot be turned off once the source has been seen to
    // use it.
    const uint32_t changed = (features ^ params.feature_set) & params.feature_mask;
    if (changed & locked & 0x0E) throw Error(impossible);
    features ^= changed & 0x0E;
    // Set when the feature is turned on as well as off. It is stored in the source, so planning
    // changes that object too.
    if ((changed & FEAT_FILETYPE) && source) source->clear_file_types = 1;

    // Block size.
    uint32_t B = 0;
    if (source) {
        const uint32_t source_bytes = source->BlockBytes();
        if (sector_size == 0 || source_bytes % sector_size) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
        if (params.cluster_size && params.cluster_size != source_bytes / sector_size)
            throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
        B = source_bytes;
        problems = source->problems & 0x10;
    } else if (params.cluster_size) {
        B = uint32_t(params.cluster_size) * sector_size;
        if (B != 1024 && B != 2048 && B != 4096) throw Error(FS_MSG_FORMAT_IMPOSSIBLE);
    } else {
        // The limit is 512 MiB, or 1048576 sectors of 512 bytes. Below it the block is the
        // smallest size from 1 KiB up that holds a sector.
        if (sector_size && fs_size >= 0x20000000u / sector_size && !params.minimum_size) {
            B = 4096;
        } else {
            B = 1024;
            while (B < sector_size && B < 4096)
                B *= 2;
        }
        if (sector_size == 0 || B % sector_size) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
    }
    block_size = B / sector_size;
    inodes_per_block = B / INODE_BYTES;
    uint32_t ratio = params.inode_parameter;

    // Room to line the start up with the source's blocks.
    if (source) {
        if (!disk) {
            if (fs_size < block_size) throw Error(FS_MSG_FORMAT_IMPOSSIBLE);
            // Without a disk the start is not settled, so the most sectors an alignment could cost
            // are held back: 7 for 4 KiB blocks on 512-byte sectors. They are added again when the
            // sectors are totalled.
            fs_size -= block_size - 1;
        } else if (disk == source->disk && uint64_t(start) < uint64_t(source->start) + source->fs_size &&
                   uint64_t(source->start) < uint64_t(start) + size) {
            // When the areas overlap, the start moves up until both volumes' blocks fall on the
            // same boundaries. With 8 sectors per block, a source at 63 and a start at 2048 give 7
            // - 0 = 7, so the start becomes 2055, and 2055 % 8 = 7.
            int64_t shift = int64_t(source->start % block_size) - int64_t(start % block_size);
            if (shift < 0) shift += block_size;
            if (shift) {
                if (params.keep_start) throw Error(Ext2PartBlockMoveRefusal(B));
                if (uint64_t(shift) >= fs_size) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
                start += uint32_t(shift);
                size -= uint32_t(shift);
                fs_size -= uint32_t(shift);
            }
        }
    }

    uint64_t used_inodes = 0;
    kept_inodes_per_group = 0;
    if (source) {
        used_data_blocks = source->used_data_blocks;
        reserved_inodes = source->reserved_inodes;
        reserved_table_blocks = source->reserved_table_blocks;
        extra_links = source->extra_links;
        symlink_count = source->symlink_count;
        block_device_count = source->block_device_count;
        char_device_count = source->char_device_count;
        socket_count = source->socket_count;
        fifo_count = source->fifo_count;
        file_count = source->file_count;
        data_bytes = source->data_bytes;
        directory_count = source->directory_count;
        std::memset(label, 0, sizeof label);
        std::memcpy(label, source->label, LABEL_BYTES);
        if (!params.new_serial) std::memcpy(volume_id, source->volume_id, sizeof volume_id);
        if (source->free_inodes > source->inode_count) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
        used_inodes = source->inode_count - source->free_inodes;
        if (!ratio) {
            // Reverses the table formula of DoCalculateParameters, so the source's inode density
            // carries over. This and the kept inodes apply only when no ratio was asked for.
            ratio = source->table_blocks
                        ? uint32_t(uint64_t(source->RatioGroupBlocks()) * INODE_BYTES / source->table_blocks)
                        : source->ratio_from_record;
            // Every group keeps at least the volume's inodes per group, as far as the space allows:
            // a grow never lowers the inode count, and a shrink lowers it by the groups it removes.
            if (source->table_blocks) {
                kept_inodes_per_group = source->inodes_per_group;
            } else if (source->inode_count) {
                // A record has no group geometry: groups as large as one bitmap block maps.
                const uint32_t first = B == 1024 ? 1 : 0;
                // Rounded up, as is the share per group: 20000 blocks of 1 KiB make 19998 / 8192 +
                // 1 = 3 groups, and 5000 inodes then give 4999 / 3 + 1 = 1667 for each.
                const uint64_t groups =
                    source->block_count > first ? (uint64_t(source->block_count) - first - 1) / (8 * B) + 1 : 1;
                kept_inodes_per_group = uint32_t((source->inode_count - 1) / groups + 1);
            }
        }
        if (source->Kind() == FS_KIND_EXT3) {
            if (Kind() == FS_KIND_EXT3) {
                journal_inode = source->journal_inode;
                journal_size = source->journal_size;
                journal_blocks = source->journal_blocks;
            } else {
                // Going from ext3 to ext2 drops the journal, whose blocks are part of the source's
                // used data. The check keeps the subtraction from wrapping.
                if (used_data_blocks < source->journal_blocks) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
                used_data_blocks -= source->journal_blocks;
            }
        }
    } else {
        // The two data blocks are the root directory and lost+found; the 11 used inodes below are
        // the ten reserved ones and lost+found.
        used_data_blocks = 2;
        reserved_inodes = 10;
        directory_count = 2;
        file_count = 0;
        data_bytes = 0;
        reserved_table_blocks = 9 / inodes_per_block + 1;
        used_inodes = 11;
    }
    // Keeps used_inodes - 1 from wrapping where the needed table blocks are worked out.
    if (used_inodes == 0) used_inodes = 1;

    pointers_per_block = B / 4;
    if (Kind() == FS_KIND_EXT3 && (!source || source->Kind() != FS_KIND_EXT3)) {
        journal_inode = JOURNAL_INDEX;
        journal_size = NEW_JOURNAL_BLOCKS;
        journal_blocks = BlocksWithIndirect(NEW_JOURNAL_BLOCKS);
        used_data_blocks += journal_blocks;
    } else if (Kind() == FS_KIND_EXT2) {
        journal_inode = NO_INODE;
        journal_size = journal_blocks = 0;
    }

    needed_table_blocks = uint32_t((used_inodes - 1) / inodes_per_block + 1);
    block_count = fs_size / block_size;
    first_data_block = B == 1024 ? 1 : 0;
    if (first_data_block >= block_count) throw Error(FS_MSG_FORMAT_IMPOSSIBLE);
    blocks_per_group = 8 * B;
    // mke2fs makes groups smaller than one bitmap block maps when a volume needs more inodes than
    // such groups could hold; the volume keeps its groups, or it would lose inodes.
    if (source && source->group_count > 1 && source->blocks_per_group < blocks_per_group &&
        source->blocks_per_group % 8 == 0)
        blocks_per_group = source->blocks_per_group;
    group_count = (block_count - first_data_block - 1) / blocks_per_group + 1;

    if (!DoCalculateParameters(params, ratio)) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);

    if (params.minimum_size) {
        if (free_blocks / blocks_per_group >= 1) {
            // Takes off as many whole groups as the free blocks would fill. The loop below then
            // goes on one group at a time, since removing groups also frees their metadata.
            group_count -= free_blocks / blocks_per_group;
            block_count = group_count * blocks_per_group + first_data_block;
            if (!DoCalculateParameters(params, ratio))
                throw Error("\x01Internal error: DoCalculateParameters failed for new group count in ext2fs/fs_ext2");
        }
        while (group_count > 1) {
            const uint32_t kept_blocks = block_count, kept_groups = group_count;
            --group_count;
            block_count = group_count * blocks_per_group + first_data_block;
            if (DoCalculateParameters(params, ratio)) continue;
            block_count = kept_blocks;
            group_count = kept_groups;
            // The failed try has changed table_blocks and descriptor_blocks, so the last size that
            // worked must be calculated again.
            if (!DoCalculateParameters(params, ratio))
                throw Error("\x01Internal error: DoCalculateParameters failed after restore in ext2fs/fs_ext2");
            break;
        }
        // Cuts the free blocks off the end, which leaves just metadata and data.
        block_count -= free_blocks;
        free_blocks = 0;
    } else if (journal_inode == JOURNAL_INDEX && journal_size == NEW_JOURNAL_BLOCKS && block_count > 32767 &&
               (!source || source->Kind() != FS_KIND_EXT3)) {
        // A larger journal for a larger file system, as far as the space allows.
        for (uint32_t size = block_count < 262144 ? 4096 : 8192; size > NEW_JOURNAL_BLOCKS; size /= 2) {
            // Counts the added indirect blocks too: with 1 KiB blocks, 4096 journal blocks take
            // 4113 in all, 3084 more than the 1029 already planned. They move from free to used,
            // so the metadata needs no new calculation. The size here is the loop's own variable,
            // not the member tested further down.
            const uint32_t extra = BlocksWithIndirect(size) - journal_blocks;
            if (extra > free_blocks) continue;
            free_blocks -= extra;
            used_data_blocks += extra;
            journal_size = size;
            journal_blocks += extra;
            break;
        }
    }

    inodes_per_group = inodes_per_block * table_blocks;
    const uint64_t inodes = uint64_t(inodes_per_group) * group_count;
    // Adds the alignment reserve back, so the caller learns how much room the volume needs at any
    // start.
    const uint64_t sectors = uint64_t(block_count) * block_size + (source && !disk ? block_size - 1 : 0);
    if (sectors > size || inodes < used_inodes || inodes > UINT32_MAX)
        throw Error("\x01Internal error: ext2fs parameters are incorrectly calculated in ext2fs/fs_ext2");
    fs_size = uint32_t(sectors);
    inode_count = uint32_t(inodes);
    free_inodes = uint32_t(inodes - used_inodes);
    // e2fsprogs reads a group's block bitmap in whole bytes: a group length that is not a multiple of
    // 8 leaves its last blocks unread and the bitmap "damaged". The bits past the end stay set.
    if (group_count == 1)
        blocks_per_group = std::max((block_count - first_data_block + 7) / 8 * 8, inodes_per_group);

    if (params.label_given) {
        if (strnlen(reinterpret_cast<const char*>(params.label), sizeof params.label) > LABEL_BYTES)
            throw Error(FS_MSG_LABEL_FAILED);
        std::memset(label, 0, sizeof label);
        std::memcpy(label, params.label, LABEL_BYTES);
    }
}

} // namespace resizer
