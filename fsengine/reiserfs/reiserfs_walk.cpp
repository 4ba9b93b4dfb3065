// The check of a ReiserFS volume: the journal must hold no unfinished transaction, and a walk of the
// whole tree from the root must reach every block the bitmaps mark used exactly once. The walk reads
// nodes only (data blocks are counted from the pointers that name them) and keeps the maps a later
// move needs.
#include <algorithm>
#include <cstring>

#include "files/byte_order.h"
#include "fsengine/reiserfs/reiserfs_format.h"
#include "fsengine/reiserfs/reiserfs_processor.h"

namespace resizer {

using namespace reiserfs;

namespace {

// A tree node whose shape is impossible; the walk reports it as "Node corrupted", a move that meets
// one after the walk passed as an internal error.
class CorruptNodeError : public Error {
public:
    CorruptNodeError() : Error(FS_MSG_NODE_CORRUPTED) {}
};

[[noreturn]] void BitmapCorrupted() {
    throw Error(FS_MSG_BLOCK_BITMAP_CORRUPTED);
}

} // namespace

// With a record of an earlier check at hand neither the journal nor the tree is read. The counters
// come from the record and scanned stays as it was, so a later CopyFrom still walks the tree if it
// needs the maps.
void ReiserFSProcessor::Examine(bool quick, bool, const partition_info* checked_info) {
    if (quick) return;
    if (checked_info) {
        TakeCounts(*checked_info);
        // The record's minimum is in sectors and block_size is sectors per block: 80000 sectors at
        // 8 per block give 10000 blocks. It is taken only if the block size agrees and the result
        // fits this volume.
        if (checked_info->block_size == block_size && checked_info->minimum_size_sectors / block_size <= block_count)
            SafeShrinkBlocks = checked_info->minimum_size_sectors / block_size;
        return;
    }
    CheckJournal();
    Walk();
}

void ReiserFSProcessor::CheckJournal() {
    const uint32_t B = BlockBytes();
    std::vector<uint8_t> block(B);
    ReadBlocks(JournalHeaderBlock(), 1, block.data());
    const uint32_t last_flushed = get_le32(block.data() + JH_LAST_FLUSHED);
    const uint32_t unflushed = get_le32(block.data() + JH_FIRST_UNFLUSHED);
    // The unflushed position counts blocks from the journal's start, so one outside the journal
    // names no block to look at and the check passes.
    if (unflushed >= journal_size || last_flushed == 0) return;
    ReadBlocks(sb_block + 2 + unflushed, 1, block.data());
    // A descriptor block with a length and the magic near its end, at the place the header names,
    // means a transaction is still waiting. Nothing here replays it, so the volume is refused.
    if (get_le32(block.data() + JD_TRANSACTION_LENGTH) != 0 &&
        std::memcmp(block.data() + B - JD_MAGIC_FROM_END, JOURNAL_DESC_MAGIC, std::strlen(JOURNAL_DESC_MAGIC)) == 0)
        throw Error(FS_MSG_JOURNAL_UNFINISHED);
}

void ReiserFSProcessor::Walk() {
    const uint32_t B = BlockBytes(), bpb = BitsPerBitmap();
    extra_links = symlinks = block_devices = char_devices = sockets = fifos = 0;
    file_count = directory_count = 0;
    data_bytes = 0;
    scanned = 0;
    used_map.Resize(block_count);
    uint64_t free_count = block_count;
    std::vector<uint8_t> bitmap(B);
    for (uint32_t k = 0; k < BitmapCount(); ++k) {
        ReadBlocks(BitmapBlock(k), 1, bitmap.data());
        const uint64_t first = uint64_t(k) * bpb;
        const uint64_t end = std::min<uint64_t>(first + bpb, block_count);
        // The first block of each group, and in group 0 everything below reserved_end, must be
        // marked used. These blocks count as not free but stay out of used_map, so the indexes
        // skip them.
        const uint64_t fixed_end = std::max<uint64_t>(first + 1, reserved_end);
        for (uint64_t b = first; b < end; ++b) {
            const uint64_t bit = b - first;
            const bool set = (bitmap[bit / 8] >> (bit % 8)) & 1;
            if (b < fixed_end) {
                if (!set) BitmapCorrupted();
                --free_count;
            } else if (set) {
                used_map.Set(b);
                --free_count;
            }
        }
    }
    free_blocks = uint32_t(free_count);
    // Besides checking the root, this guarantees at least one used block, so used - 1 below cannot
    // wrap.
    if (!used_map.Test(root_block)) BitmapCorrupted();
    ranked.Build(used_map);
    const uint64_t used = used_map.CountSet(0, block_count);
    // The last used block plus one: if the highest used block is 8300, the result is 8301.
    SafeShrinkBlocks = uint32_t(used_map.Find(0, used - 1, block_count) + 1);
    node_map.Resize(used);
    visited_map.Resize(used);
    // No pointer names the root, so it is entered by hand. A pointer that leads back to it is then
    // caught as a second naming.
    node_map.Set(ranked.Rank(0, root_block));
    pending = 1;

    const uint32_t batch = BatchBlocks();
    std::vector<uint8_t> buffer(size_t(batch) * B);
    std::vector<uint32_t> blocks, indexes;
    to_read.Resize(used);
    to_read.Set(ranked.Rank(0, root_block));
    while (pending) {
        blocks.clear();
        indexes.clear();
        // Each batch takes the lowest waiting indexes, so blocks are listed in ascending order.
        // Children found while a batch is processed join to_read and are picked up by a later
        // search from index 0.
        for (uint64_t i = 0; blocks.size() < batch; ++i) {
            i = to_read.Find(i, 0, used);
            if (i == Bitmap::NOT_FOUND) break;
            to_read.Clear(i);
            visited_map.Set(i);
            --pending;
            indexes.push_back(uint32_t(i));
            // Turns an index back into its block number, the reverse of Rank.
            blocks.push_back(uint32_t(ranked.FindSet(0, i)));
        }
        if (blocks.empty()) throw Error("\x01Internal error: no blocks to process in reiserfs/fs_reis");
        TransferBlocks(*this, &FSProcessor::ReadInto, blocks.data(), blocks.size(), buffer.data());
        // A node that names no block needs no rewriting in a move, so it leaves node_map. Its
        // visited_map bit remains and still exposes a second pointer to it.
        for (size_t n = 0; n < blocks.size(); ++n)
            if (!ProcessNode(buffer.data() + n * B, false)) node_map.Clear(indexes[n]);
    }
    to_read.Resize(0);
    // A block marked used that no pointer reached means bitmap and tree disagree. One still in
    // node_map was queued but never read, which is an error of the walk itself.
    for (uint64_t i = 0; i < used; ++i) {
        if (visited_map.Test(i)) continue;
        if (node_map.Test(i)) throw Error("\x01Internal error: not all blocks are processed in reiserfs/fs_reis");
        BitmapCorrupted();
    }
    visited_map.Resize(0);
    // Set only at the very end: a walk that throws leaves 0.
    scanned = 1;
}

// The walk queues or marks what the node names and counts its files. With remap the pointers are
// changed in the caller's buffer, nothing is counted, and the result stays false.
bool ReiserFSProcessor::ProcessNode(uint8_t* node, bool remap) {
    const uint32_t B = BlockBytes();
    const uint16_t level = get_le16(node + BH_LEVEL);
    const uint32_t count = get_le16(node + BH_ITEM_COUNT);
    bool named = false;
    // Checks one pointer of the walk; marks it as a node to read or as a reached data block.
    auto reach = [&](uint32_t block, bool is_node) {
        if (block < reserved_end || block >= block_count) throw CorruptNodeError();
        if (!used_map.Test(block)) BitmapCorrupted();
        const uint64_t index = ranked.Rank(0, block);
        // node_map catches nodes still queued, visited_map data blocks and nodes already read. As
        // no index is queued twice, a loop in the tree cannot keep the walk running.
        if (node_map.Test(index) || visited_map.Test(index)) throw CorruptNodeError(); // named twice
        if (is_node) {
            node_map.Set(index);
            to_read.Set(index);
            ++pending;
        } else {
            visited_map.Set(index);
        }
        named = true;
    };
    if (level == LEAF_LEVEL) {
        if (count > (B - BLOCK_HEAD_BYTES) / ITEM_HEAD_BYTES) throw CorruptNodeError();
        const uint32_t body = BLOCK_HEAD_BYTES + ITEM_HEAD_BYTES * count;
        uint32_t previous = B;
        for (uint32_t n = 0; n < count; ++n) {
            const uint8_t* head = node + BLOCK_HEAD_BYTES + ITEM_HEAD_BYTES * n;
            const uint32_t length = get_le16(head + IH_LENGTH), location = get_le16(head + IH_LOCATION);
            if (!length) continue;
            // Item bodies are laid from the block's end downwards. With 4096-byte blocks, a first
            // item of 100 bytes may start at 3996 at most, and a next one of 200 at 3796. Testing
            // location against previous first keeps the subtraction from wrapping.
            if (location < body || location >= previous || length > previous - location) throw CorruptNodeError();
            previous = location;
            uint8_t* item = node + location;
            const bool v1 = get_le16(head + IH_VERSION) == 1;
            bool indirect, stat;
            if (v1) {
                const uint64_t type = get_le64(head + IH_KEY + KEY_OFFSET) >> V1_TYPE_SHIFT;
                indirect = type == V1_TYPE_INDIRECT;
                stat = type == V1_TYPE_STAT;
            } else {
                const uint32_t uniqueness = get_le32(head + IH_KEY + KEY_UNIQUENESS);
                indirect = uniqueness == V0_UNIQ_INDIRECT;
                stat = uniqueness == V0_UNIQ_STAT;
            }
            if (indirect) {
                for (uint32_t k = 0; k + 4 <= length; k += 4) {
                    const uint32_t block = get_le32(item + k);
                    // A zero pointer is a hole in a sparse file: it names no block and must stay
                    // zero in a move.
                    if (!block) continue;
                    if (remap)
                        put_le32(item + k, RemapBlock(block));
                    else
                        reach(block, false);
                }
            } else if (stat && !remap && length >= (v1 ? SD1_BYTES : SD0_BYTES)) {
                const uint16_t type = get_le16(item + SD_MODE) & MODE_TYPE;
                const uint32_t links = v1 ? get_le32(item + SD1_LINKS) : get_le16(item + SD0_LINKS);
                switch (type) {
                case MODE_DIR: ++directory_count; break;
                case MODE_FILE:
                    ++file_count;
                    // A file with three links adds two, so the file itself is counted once.
                    if (links > 1) extra_links += links - 1;
                    data_bytes += v1 ? get_le64(item + SD1_SIZE) : get_le32(item + SD0_SIZE);
                    break;
                case MODE_SYMLINK: ++symlinks; break;
                case MODE_BLOCK: ++block_devices; break;
                case MODE_CHAR: ++char_devices; break;
                case MODE_SOCKET: ++sockets; break;
                case MODE_FIFO: ++fifos; break;
                default: break;
                }
            }
        }
        return named;
    }
    if (level < 2 || level > MAX_LEVEL) throw CorruptNodeError();
    if (count > (B - 32) / (KEY_BYTES + CHILD_BYTES)) throw CorruptNodeError();
    uint8_t* children = node + BLOCK_HEAD_BYTES + KEY_BYTES * count;
    // An inner node has one more child than keys, hence the inclusive bound.
    for (uint32_t n = 0; n <= count; ++n) {
        uint8_t* child = children + CHILD_BYTES * n;
        if (remap)
            put_le32(child, RemapBlock(get_le32(child)));
        else
            reach(get_le32(child), true);
    }
    return named;
}

} // namespace resizer
