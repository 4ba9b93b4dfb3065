// Moving, resizing, re-laying out and converting an ext2/ext3 file system (CopyFrom). Blocks and
// inode-table blocks that can stay stay; the others go to free places of the new layout, and every
// pointer, directory entry and inode number naming a moved object is rewritten.
//
// Both file systems share one address space: when the areas overlap on one disk an address names
// the same sectors in both, otherwise the ranges do not meet. Every decision that could make the
// relocation impossible is taken before the first write. A move over itself writes what lies off
// the source first and waits for it, so that a sector there that cannot be written fails the move
// while the source is still whole.
#include <algorithm>
#include <cstring>
#include <optional>

#include "files/byte_order.h"
#include "fsengine/ext2fs/ext2_format.h"
#include "fsengine/ext2fs/ext2_undo.h"
#include "fsengine/ext2fs/ext2fs_processor.h"
#include "fsengine/generic/kinds.h"

namespace resizer {

using namespace ext2;

namespace {

// The most a resize in place keeps of the bytes it overwrites (beyond it, a failure puts none back).
constexpr uint64_t UNDO_LIMIT_BYTES = uint64_t(64) << 20;

// A set of unified addresses with rank and select.
struct View {
    Bitmap bits;
    CountedBitmap index;
    uint64_t count = 0;

    void Build() {
        index.Build(bits);
        count = bits.CountSet(0, bits.Bits());
    }
    uint64_t Rank(uint64_t u) const { return index.Rank(0, u); }
    uint64_t Find(uint64_t n) const {
        const uint64_t u = index.FindSet(0, n);
        if (u == CountedBitmap::NOT_FOUND) throw Error("\x01Internal error: invalid block after remap in ext2fs/fs_ext2r");
        return u;
    }
};

} // namespace

struct Ext2Relocation {
    Ext2fsProcessor& S;
    Ext2fsProcessor& D;
    uint32_t B = 0, ipb = 0;
    uint64_t s_base = 0, d_base = 0, range = 0;
    // In a move over itself, D's blocks below on_source_first and from on_source_end lie off the source.
    bool overlap = false;
    uint64_t on_source_first = 0, on_source_end = 0;
    // Which moved blocks MoveView writes: all, or (in a move over itself) first those whose new
    // place lies off the source, then the others.
    enum class Pass { all, off_source, on_source } phase = Pass::all;
    View DI, DU, FD, ID;
    Bitmap src_used, src_table, dst_data, dst_table;
    uint64_t new_journal = 0;
    std::vector<uint32_t> inode_map;   // source inode index -> destination index
    std::vector<uint32_t> dest_source; // destination inode index -> source index (NO_INODE: free)
    std::vector<uint32_t> dest_tables; // destination table indexes that receive inodes, in order
    Bitmap dst_blocks;                 // used blocks of the destination
    std::vector<uint8_t> buffer;
    uint32_t batch = 0;
    std::vector<uint16_t> directories; // per destination group

    Ext2Relocation(Ext2fsProcessor& s, Ext2fsProcessor& d) : S(s), D(d) {}

    bool SrcUsed(uint64_t u) const { return src_used.Test(u); }
    bool OffSource(uint32_t d) const { return overlap && (d < on_source_first || d >= on_source_end); }

    void ReleaseJournal();
    void ReleaseJournalBlocks(int level, const uint8_t* pointers, uint32_t count);
    void Prepare();
    void BuildViews();
    void MapInodes();
    void PlaceJournal();
    uint32_t RemapBlock(uint32_t s) const;
    uint32_t RemapInode(uint32_t i) const;
    void RewriteInode(uint32_t source_index, uint8_t* inode);
    void RewriteContents(uint32_t s, uint8_t* block) const;
    void MoveBlocks(std::vector<uint32_t>& list);
    void MoveView(const View& view, uint64_t count, coded_message failed);
    template <typename Write> void ForEachOffSourceMetadataRun(Write write) const;
    void WriteOffSourceFirst();
    void CopyInodes();
    void WriteReservedTables();
    void WriteGroups();
    void WriteAll();
    void Run();
};

void Ext2Relocation::ReleaseJournalBlocks(int level, const uint8_t* pointers, uint32_t count) {
    std::vector<uint8_t> block;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t b = get_le32(pointers + 4 * k);
        if (!b) continue;
        if (!S.journal_blocks) throw Error("\x01Internal error: too many journal blocks in ext2fs/fs_ext2r");
        --S.journal_blocks;
        if (b >= S.block_count) throw Error("\x01Internal error: invalid journal block in ext2fs/fs_ext2r");
        if (level == 0) {
            if (!S.BlockBitmap.Test(b) || S.BlockBitmap2.Test(b)) throw Error("\x01Internal error: invalid journal block in ext2fs/fs_ext2r");
            S.BlockBitmap.Clear(b);
            continue;
        }
        if (!S.BlockBitmap2.Test(b) || S.BlockBitmap.Test(b)) throw Error("\x01Internal error: invalid journal block in ext2fs/fs_ext2r");
        S.BlockBitmap2.Clear(b);
        block.resize(B);
        S.ReadBlocks(b, 1, block.data());
        ReleaseJournalBlocks(level - 1, block.data(), S.pointers_per_block);
    }
}

// ext3 to ext2: the journal's blocks become free; its inode is emptied when the inodes are copied.
void Ext2Relocation::ReleaseJournal() {
    S.used_data_blocks -= std::min(S.used_data_blocks, S.journal_blocks);
    S.free_blocks += S.journal_blocks;
    S.journal_size = 0;
    uint8_t inode[Ext2fsProcessor::INODE_BYTES];
    S.ReadInode(S.journal_inode, inode);
    const uint64_t expected = uint64_t(S.journal_blocks) * S.B512PerBlock();
    if ((get_le16(inode + IN_MODE) & MODE_TYPE) != MODE_FILE || get_le16(inode + IN_LINKS) == 0 ||
        get_le32(inode + IN_BLOCKS) != expected)
        throw Error("\x01Internal error: journal inode became corrupted in ext2fs/fs_ext2r");
    ReleaseJournalBlocks(0, inode + IN_BLOCK, DIRECT_POINTERS);
    for (int level = 1; level <= 3; ++level)
        ReleaseJournalBlocks(level, inode + IN_BLOCK + 4 * (DIRECT_POINTERS + level - 1), 1);
    if (S.journal_blocks) throw Error("\x01Internal error: not all journal blocks was found in ext2fs/fs_ext2r");
}

void Ext2Relocation::Prepare() {
    if (S.bad_blocks) throw Error(FS_MSG_RESIZE_IMPOSSIBLE); // a bad block cannot be read to move it
    if (S.BlockBytes() != D.BlockBytes() || S.reserved_table_blocks != D.reserved_table_blocks ||
        S.reserved_inodes != D.reserved_inodes || S.BlockBitmap.Bits() != S.block_count ||
        S.InodeBitmap.Bits() != S.inode_count)
        throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
    B = S.BlockBytes();
    ipb = S.inodes_per_block;

    if (S.journal_inode != Ext2fsProcessor::NO_INODE && S.journal_blocks && D.Kind() == FS_KIND_EXT2)
        ReleaseJournal();
    else if (D.Kind() == FS_KIND_EXT3 && S.Kind() == FS_KIND_EXT2)
        new_journal = D.journal_blocks;

    D.min_blocks = D.block_count;
    const uint64_t s_start = S.start, d_start = D.start;
    overlap = S.disk == D.disk && d_start < s_start + S.fs_size && s_start < d_start + D.fs_size;
    if (overlap) {
        const uint64_t distance = d_start > s_start ? d_start - s_start : s_start - d_start;
        if (distance % S.block_size) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
        (d_start > s_start ? d_base : s_base) = distance / S.block_size;
        on_source_first = s_base - std::min(s_base, d_base);
        on_source_end = s_base + S.block_count - d_base;
    } else {
        d_base = S.block_count;
    }
    S.unified_base = uint32_t(s_base);
    D.unified_base = uint32_t(d_base);
    range = std::max(s_base + S.block_count, d_base + D.block_count);

    D.superblock = S.superblock;
    D.BuildSuperblock();
    uint8_t* sb = D.superblock.data();
    const uint64_t total = uint64_t(S.free_blocks) + S.used_data_blocks;
    const uint64_t reserved = std::min<uint64_t>(get_le32(S.superblock.data() + SB_RESERVED_BLOCKS), total);
    const uint64_t d_total = uint64_t(D.free_blocks) + S.used_data_blocks;
    put_le32(sb + SB_RESERVED_BLOCKS, total ? uint32_t((reserved * d_total + total / 2) / total) : 0);
    // The journal's block list kept in the superblock would name the old places.
    sb[SB_JOURNAL_BACKUP_TYPE] = 0;
    std::memset(sb + SB_JOURNAL_BACKUP, 0, 17 * 4);
    if (D.Kind() == FS_KIND_EXT2) {
        put_le32(sb + SB_JOURNAL_INODE, 0);
        put_le32(sb + SB_JOURNAL_DEVICE, 0);
    }

    // The source's own metadata is rebuilt, never moved.
    if (S.first_data_block) S.BlockBitmap.SetRange(0, S.first_data_block, 0);
    for (uint32_t g = 0; g < S.group_count; ++g) {
        const uint32_t start = S.GroupStart(g);
        S.BlockBitmap.SetRange(start, start + S.SuperAreaBlocks(g), 0);
        S.BlockBitmap.Clear(S.BlockBitmapBlock(g));
        S.BlockBitmap.Clear(S.InodeBitmapBlock(g));
        const uint32_t table = S.InodeTableBlock(g);
        S.BlockBitmap.SetRange(table, table + S.table_blocks, 0);
    }
}

void Ext2Relocation::BuildViews() {
    src_used.Resize(range);
    src_table.Resize(range);
    dst_data.Resize(range);
    dst_table.Resize(range);
    for (uint32_t s = 0; s < S.block_count; ++s)
        if (S.BlockBitmap.Test(s) || S.BlockBitmap2.Test(s)) src_used.Set(s + s_base);
    for (uint32_t g = 0; g < S.group_count; ++g)
        for (uint32_t k = 0; k < S.table_blocks; ++k) {
            const uint64_t t = uint64_t(g) * S.table_blocks + k;
            if (t < S.reserved_table_blocks) continue;
            if (S.InodeBitmap.CountSet(t * ipb, (t + 1) * ipb)) src_table.Set(S.InodeTableBlock(g) + k + s_base);
        }
    for (uint32_t g = 0; g < D.group_count; ++g) {
        const uint32_t table = D.InodeTableBlock(g);
        for (uint32_t k = 0; k < D.table_blocks; ++k)
            if (uint64_t(g) * D.table_blocks + k >= D.reserved_table_blocks) dst_table.Set(table + k + d_base);
        dst_data.SetRange(table + D.table_blocks + d_base, D.GroupEnd(g) + d_base, 1);
    }
    for (View* v : {&DI, &DU, &FD, &ID})
        v->bits.Resize(range);
    for (uint64_t u = 0; u < range; ++u) {
        const bool used = src_used.Test(u), table = src_table.Test(u);
        const bool data = dst_data.Test(u), itable = dst_table.Test(u);
        if (used && itable) DI.bits.Set(u);
        if (used && !data && !itable) DU.bits.Set(u);
        if (data && !used && !table) FD.bits.Set(u);
        if (table && data) ID.bits.Set(u);
    }
    for (View* v : {&DI, &DU, &FD, &ID})
        v->Build();
    // The inode tables D puts over file blocks are emptied into free places first, before anything
    // else is written; a file block displaced onto a used inode-table block is not supported.
    if (FD.count < DI.count || DI.count + DU.count + new_journal > FD.count + ID.count)
        throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
}

// Inode-table blocks that stay keep their inodes in place; the inodes of the others are given, in
// table order, to D's inode-table blocks that were file blocks or free, and inodes beyond D's count
// take the first free numbers. A table index times the inodes per block stays below the inode
// count, which opening and layout keep within 32 bits.
void Ext2Relocation::MapInodes() {
    auto s_table = [&](uint32_t g, uint32_t k) { return uint64_t(S.InodeTableBlock(g)) + k + s_base; };
    std::vector<std::pair<uint64_t, uint32_t>> source_blocks, dest_blocks;
    for (uint32_t g = 0; g < S.group_count; ++g)
        for (uint32_t k = 0; k < S.table_blocks; ++k)
            if (src_table.Test(s_table(g, k))) source_blocks.push_back({s_table(g, k), g * S.table_blocks + k});
    for (uint32_t g = 0; g < D.group_count; ++g)
        for (uint32_t k = 0; k < D.table_blocks; ++k) {
            const uint64_t u = uint64_t(D.InodeTableBlock(g)) + k + d_base;
            if (dst_table.Test(u)) dest_blocks.push_back({u, g * D.table_blocks + k});
        }
    std::sort(source_blocks.begin(), source_blocks.end());
    std::sort(dest_blocks.begin(), dest_blocks.end());
    std::vector<uint32_t> source_order, dest_order;
    for (int pass = 0; pass < 3; ++pass)
        for (auto [u, t] : source_blocks)
            if ((pass == 0 && dst_table.Test(u)) || (pass == 1 && dst_data.Test(u)) ||
                (pass == 2 && !dst_table.Test(u) && !dst_data.Test(u)))
                source_order.push_back(t);
    for (int pass = 0; pass < 3; ++pass)
        for (auto [u, t] : dest_blocks)
            if ((pass == 0 && src_table.Test(u)) || (pass == 1 && SrcUsed(u)) ||
                (pass == 2 && !src_table.Test(u) && !SrcUsed(u)))
                dest_order.push_back(t);

    inode_map.assign(S.inode_count, Ext2fsProcessor::NO_INODE);
    dest_source.assign(D.inode_count, Ext2fsProcessor::NO_INODE);
    const uint32_t reserved = S.reserved_table_blocks * ipb;
    for (uint32_t i = 0; i < reserved && i < S.inode_count; ++i)
        if (S.InodeBitmap.Test(i)) inode_map[i] = dest_source[i] = i;
    std::vector<uint32_t> overflow;
    for (size_t j = 0; j < source_order.size(); ++j)
        for (uint32_t p = 0; p < ipb; ++p) {
            const uint32_t i = source_order[j] * ipb + p;
            if (!S.InodeBitmap.Test(i)) continue;
            if (j < dest_order.size()) {
                const uint32_t d = dest_order[j] * ipb + p;
                inode_map[i] = d;
                dest_source[d] = i;
            } else {
                overflow.push_back(i);
            }
        }
    size_t next = 0;
    for (size_t j = 0; j < dest_order.size() && next < overflow.size(); ++j)
        for (uint32_t p = 0; p < ipb && next < overflow.size(); ++p) {
            const uint32_t d = dest_order[j] * ipb + p;
            if (dest_source[d] != Ext2fsProcessor::NO_INODE) continue;
            inode_map[overflow[next]] = d;
            dest_source[d] = overflow[next++];
        }
    if (next < overflow.size()) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
    for (uint32_t t : dest_order)
        for (uint32_t p = 0; p < ipb; ++p)
            if (dest_source[t * ipb + p] != Ext2fsProcessor::NO_INODE) {
                dest_tables.push_back(t);
                break;
            }
}

uint32_t Ext2Relocation::RemapBlock(uint32_t s) const {
    if (s == 0 || s >= S.block_count) throw Error("\x01Internal error: invalid block in RemapBlock in ext2fs/fs_ext2r");
    const uint64_t u = s + s_base;
    if (!SrcUsed(u)) throw Error("\x01Internal error: free block in RemapBlock in ext2fs/fs_ext2r");
    if (dst_data.Test(u)) return uint32_t(u - d_base);
    const uint64_t c = dst_table.Test(u) ? DI.Rank(u) : DI.count + DU.Rank(u);
    const uint64_t place = c < FD.count ? FD.Find(c) : ID.Find(c - FD.count);
    return uint32_t(place - d_base);
}

uint32_t Ext2Relocation::RemapInode(uint32_t i) const {
    if (i >= S.inode_count) throw Error("\x01Internal error: invalid inode in InodeSrc2Int in ext2fs/fs_ext2r");
    if (inode_map[i] == Ext2fsProcessor::NO_INODE) throw Error("\x01Internal error: free inode in InodeSrc2Int in ext2fs/fs_ext2r");
    return inode_map[i];
}

void Ext2Relocation::PlaceJournal() {
    if (!new_journal) return;
    D.journal_list.resize(new_journal);
    for (uint64_t n = 0; n < new_journal; ++n) {
        const uint64_t c = DI.count + DU.count + n;
        const uint64_t place = c < FD.count ? FD.Find(c) : ID.Find(c - FD.count);
        D.journal_list[n] = uint32_t(place - d_base);
    }
    std::sort(D.journal_list.begin(), D.journal_list.end());
    if (D.journal_list.back() >= D.block_count) throw Error("\x01Internal error: invalid block journal in ext2fs/fs_ext2r");
}

// Directory entries name inodes; indirect blocks name blocks.
void Ext2Relocation::RewriteContents(uint32_t s, uint8_t* block) const {
    if (!S.BlockBitmap2.Test(s)) return;
    if (!S.BlockBitmap.Test(s)) {
        for (uint32_t k = 0; k < S.pointers_per_block; ++k) {
            const uint32_t b = get_le32(block + 4 * k);
            if (b) put_le32(block + 4 * k, RemapBlock(b));
        }
        return;
    }
    for (uint32_t at = 0; at < B;) {
        const uint32_t left = B - at;
        if (left < DIR_ENTRY_HEADER) throw Error("\x01Internal error: directory became corrupted in ext2fs/fs_ext2r");
        uint8_t* entry = block + at;
        const uint32_t record = get_le16(entry + 4), name = entry[6];
        if (record < name + DIR_ENTRY_HEADER || record > left || record % 4) throw Error("\x01Internal error: directory became corrupted in ext2fs/fs_ext2r");
        const uint32_t n = get_le32(entry);
        if (n) put_le32(entry, RemapInode(n - 1) + 1);
        if (S.clear_file_types) entry[7] = 0;
        at += record;
    }
}

// Moves the listed source blocks (read all, then written at their new places), contents rewritten.
void Ext2Relocation::MoveBlocks(std::vector<uint32_t>& list) {
    S.TransferBlocks(S, &FSProcessor::ReadInto, list.data(), list.size(), buffer.data());
    std::vector<uint8_t> was(B);
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        uint8_t* block = buffer.data() + i * B;
        const uint32_t to = RemapBlock(list[i]);
        // In a resize in place, a block that stays and names nothing that moved is left alone.
        const bool stays = D.undo && uint64_t(to) + d_base == uint64_t(list[i]) + s_base;
        if (stays) std::memcpy(was.data(), block, B);
        RewriteContents(list[i], block);
        if (stays && std::memcmp(was.data(), block, B) == 0) {
            D.written += D.block_size;
            continue;
        }
        if (kept != i) std::memcpy(buffer.data() + kept * B, block, B);
        list[kept++] = to;
    }
    list.resize(kept);
    // Through WriteBlocks, run by run, so that a resize in place keeps what it overwrites.
    for (size_t i = 0; i < list.size();) {
        size_t n = 1;
        while (i + n < list.size() && list[i + n] == list[i] + n)
            ++n;
        D.WriteBlocks(list[i], uint32_t(n), buffer.data() + i * B);
        i += n;
    }
    D.Progress();
    list.clear();
}

void Ext2Relocation::MoveView(const View& view, uint64_t count, coded_message failed) {
    std::vector<uint32_t> list;
    uint64_t u = 0;
    for (uint64_t j = 0; j < count; ++j) {
        u = view.index.FindSet(u, 0);
        if (u == CountedBitmap::NOT_FOUND) throw Error(failed);
        const uint32_t s = uint32_t(u - s_base);
        ++u;
        if (phase != Pass::all && OffSource(RemapBlock(s)) != (phase == Pass::off_source)) continue;
        list.push_back(s);
        if (list.size() == batch) MoveBlocks(list);
    }
    if (!list.empty()) MoveBlocks(list);
}

void Ext2Relocation::RewriteInode(uint32_t i, uint8_t* inode) {
    const uint32_t j = inode_map[i];
    if (i == S.journal_inode && D.Kind() == FS_KIND_EXT2 && S.Kind() == FS_KIND_EXT3) {
        if (j == JOURNAL_INDEX) {
            std::memset(inode, 0, Ext2fsProcessor::INODE_BYTES);
        } else {
            put_le32(inode + IN_SIZE, 0);
            put_le32(inode + IN_SIZE_HIGH, 0);
            put_le32(inode + IN_BLOCKS, 0);
            std::memset(inode + IN_BLOCK, 0, 4 * POINTERS);
            put_le32(inode + IN_FLAGS, get_le32(inode + IN_FLAGS) & ~0x50u);
            put_le32(inode + IN_ATIME, D.CreationTime());
            put_le32(inode + IN_MTIME, D.CreationTime());
        }
        return;
    }
    if (j == JOURNAL_INDEX && new_journal) {
        D.WriteJournalInode(inode);
        return;
    }
    const uint32_t blocks = get_le32(inode + IN_BLOCKS);
    const uint32_t attributes = get_le32(inode + IN_FILE_ACL);
    // Devices, FIFOs, sockets and short symbolic links keep other data in the pointers; their
    // blocks count covers only an attribute block.
    const uint32_t own = attributes ? S.B512PerBlock() : 0;
    if (blocks > own)
        for (uint32_t k = 0; k < POINTERS; ++k) {
            const uint32_t b = get_le32(inode + IN_BLOCK + 4 * k);
            if (b) put_le32(inode + IN_BLOCK + 4 * k, RemapBlock(b));
        }
    if (attributes && blocks) put_le32(inode + IN_FILE_ACL, RemapBlock(attributes));
    if ((get_le16(inode + IN_MODE) & MODE_TYPE) == MODE_DIR && get_le16(inode + IN_LINKS))
        ++directories[j / D.inodes_per_group];
}

// Writes every D inode-table block that receives inodes, one at a time, and the reserved ones into
// D's buffer. Source table blocks read are never among those written before them.
void Ext2Relocation::CopyInodes() {
    D.reserved_table_buffer.assign(size_t(S.reserved_table_blocks) * B, 0);
    const uint32_t reserved = S.reserved_table_blocks * ipb;
    std::vector<uint8_t> cache(B), out(B);
    int64_t cached = -1;
    auto load = [&](uint32_t i, uint8_t* inode) {
        const uint32_t t = i / ipb;
        if (t < S.reserved_table_blocks) {
            std::memcpy(inode, S.reserved_table_buffer.data() + size_t(i) * Ext2fsProcessor::INODE_BYTES,
                        Ext2fsProcessor::INODE_BYTES);
            return;
        }
        if (cached != int64_t(t)) {
            const uint32_t g = i / S.inodes_per_group;
            S.ReadBlocks(S.InodeTableBlock(g) + (i % S.inodes_per_group) / ipb, 1, cache.data());
            cached = t;
        }
        std::memcpy(inode, cache.data() + size_t(i % ipb) * Ext2fsProcessor::INODE_BYTES, Ext2fsProcessor::INODE_BYTES);
    };
    for (uint32_t i = 0; i < reserved && i < S.inode_count; ++i) {
        if (inode_map[i] == Ext2fsProcessor::NO_INODE) continue;
        uint8_t* inode = D.reserved_table_buffer.data() + size_t(i) * Ext2fsProcessor::INODE_BYTES;
        load(i, inode);
        RewriteInode(i, inode);
    }
    if (new_journal && inode_map[JOURNAL_INDEX] == Ext2fsProcessor::NO_INODE) {
        D.WriteJournalInode(D.reserved_table_buffer.data() + size_t(JOURNAL_INDEX) * Ext2fsProcessor::INODE_BYTES);
    }
    for (uint32_t t : dest_tables) {
        std::fill(out.begin(), out.end(), 0);
        for (uint32_t p = 0; p < ipb; ++p) {
            const uint32_t i = dest_source[t * ipb + p];
            if (i == Ext2fsProcessor::NO_INODE) continue;
            uint8_t* inode = out.data() + size_t(p) * Ext2fsProcessor::INODE_BYTES;
            load(i, inode);
            RewriteInode(i, inode);
        }
        const uint32_t g = t / D.table_blocks;
        D.WriteBlocks(D.InodeTableBlock(g) + t % D.table_blocks, 1, out.data());
        D.Progress();
    }
}

void Ext2Relocation::WriteReservedTables() {
    for (uint32_t t = 0; t < S.reserved_table_blocks; ++t) {
        const uint32_t g = t / D.table_blocks;
        D.WriteBlocks(D.InodeTableBlock(g) + t % D.table_blocks, 1, D.reserved_table_buffer.data() + size_t(t) * B);
    }
    D.Progress();
}

void Ext2Relocation::WriteGroups() {
    dst_blocks.Resize(D.block_count);
    for (uint32_t s = 0; s < S.block_count; ++s)
        if (SrcUsed(s + s_base)) dst_blocks.Set(RemapBlock(s));
    for (uint32_t b : D.journal_list)
        dst_blocks.Set(b);
    std::vector<uint8_t> block(B), zeros(B, 0);
    uint64_t free_blocks = 0, free_inodes = 0;
    for (uint32_t g = 0; g < D.group_count; ++g) {
        uint8_t* d = D.group_descriptors.data() + size_t(g) * GD_BYTES;
        D.BuildBlockBitmap(g, block.data());
        const uint32_t start = D.GroupStart(g), end = D.GroupEnd(g);
        uint32_t group_free = 0;
        for (uint32_t b = start; b < end; ++b) {
            const uint32_t bit = b - start;
            if (block[bit / 8] & (1u << (bit % 8))) continue;
            if (dst_blocks.Test(b))
                block[bit / 8] |= uint8_t(1u << (bit % 8));
            else
                ++group_free;
        }
        D.WriteBlocks(D.BlockBitmapBlock(g), 1, block.data());
        std::fill(block.begin(), block.end(), 0xFF);
        uint32_t group_free_inodes = 0;
        for (uint32_t k = 0; k < D.inodes_per_group; ++k)
            if (dest_source[uint64_t(g) * D.inodes_per_group + k] == Ext2fsProcessor::NO_INODE) {
                block[k / 8] &= uint8_t(~(1u << (k % 8)));
                ++group_free_inodes;
            }
        D.WriteBlocks(D.InodeBitmapBlock(g), 1, block.data());
        for (uint32_t k = 0; k < D.table_blocks; ++k) {
            const uint64_t t = uint64_t(g) * D.table_blocks + k;
            if (t < D.reserved_table_blocks) continue;
            bool empty = true;
            for (uint32_t p = 0; p < ipb && empty; ++p)
                empty = dest_source[t * ipb + p] == Ext2fsProcessor::NO_INODE;
            if (empty) D.WriteBlocks(D.InodeTableBlock(g) + k, 1, zeros.data());
        }
        put_le16(d + GD_FREE_BLOCKS, uint16_t(group_free));
        put_le16(d + GD_FREE_INODES, uint16_t(group_free_inodes));
        put_le16(d + GD_DIRECTORIES, directories[g]);
        free_blocks += group_free;
        free_inodes += group_free_inodes;
        D.Progress();
    }
    D.free_blocks = uint32_t(free_blocks);
    D.free_inodes = uint32_t(free_inodes);
}

// Calls write(first, count) for the runs of D's metadata blocks (block 0 before a first data block
// of 1, superblock copies and descriptors, bitmaps, inode tables, a new journal) off the source.
template <typename Write> void Ext2Relocation::ForEachOffSourceMetadataRun(Write write) const {
    if (!overlap) return;
    auto run = [&](uint64_t first, uint64_t end) {
        const uint64_t below = std::min(end, on_source_first), above = std::max(first, on_source_end);
        if (first < below) write(uint32_t(first), uint32_t(below - first));
        if (above < end) write(uint32_t(above), uint32_t(end - above));
    };
    if (D.first_data_block) run(0, D.first_data_block);
    for (uint32_t g = 0; g < D.group_count; ++g) {
        run(D.GroupStart(g), uint64_t(D.GroupStart(g)) + D.SuperAreaBlocks(g));
        run(D.BlockBitmapBlock(g), uint64_t(D.BlockBitmapBlock(g)) + 1);
        run(D.InodeBitmapBlock(g), uint64_t(D.InodeBitmapBlock(g)) + 1);
        run(D.InodeTableBlock(g), uint64_t(D.InodeTableBlock(g)) + D.table_blocks);
    }
    for (size_t k = 0; k < D.journal_list.size();) {
        size_t n = 1;
        while (k + n < D.journal_list.size() && D.journal_list[k + n] == D.journal_list[k] + n)
            ++n;
        run(D.journal_list[k], uint64_t(D.journal_list[k]) + n);
        k += n;
    }
}

// In a move over itself: the moved blocks whose new place lies off the source are copied now (no
// source block is there to be overwritten before it is read), and the metadata off the source,
// written for real only once the blocks it describes are in place, is written with zeros; then
// everything is waited for. A write error up to here leaves the source as it was.
void Ext2Relocation::WriteOffSourceFirst() {
    phase = Pass::off_source;
    MoveView(DI, DI.count, "\x01Internal error: DI.Find() failed in ext2fs/fs_ext2r");
    MoveView(DU, DU.count, "\x01Internal error: DU.Find() failed in ext2fs/fs_ext2r");
    ForEachOffSourceMetadataRun([&](uint32_t first, uint32_t count) { D.WriteZeroBlocks(first, count); });
    D.SyncWrites();
    phase = Pass::on_source;
}

void Ext2Relocation::Run() {
    // A resize where the volume lies overwrites blocks the old volume reads; their old bytes are
    // kept, and put back when a write fails, so that the old volume is left as it was. Writes that
    // would leave a block as it is are not made at all.
    std::optional<Ext2UndoLog> undo;
    if (S.disk == D.disk && S.start == D.start && S.BlockBitmap.Bits() == S.block_count &&
        S.BlockBitmap2.Bits() == S.block_count)
        undo.emplace(D, S.BlocksInUse(), UNDO_LIMIT_BYTES);
    Prepare();
    BuildViews();
    MapInodes();
    PlaceJournal();
    directories.assign(D.group_count, 0);
    buffer.assign(std::max<size_t>(COPY_BUFFER_LIMIT, 8200), 0);
    batch = uint32_t(buffer.size() / B);

    uint64_t in_place = 0;
    for (uint32_t s = 0; s < S.block_count; ++s)
        if (S.BlockBitmap2.Test(s) && dst_data.Test(s + s_base)) ++in_place;
    uint64_t zeroed_first = 0;
    ForEachOffSourceMetadataRun([&](uint32_t, uint32_t count) { zeroed_first += count; });
    D.total_to_write =
        (D.MetadataBlocks() + DI.count + DU.count + new_journal + in_place + zeroed_first) * D.block_size;
    D.written = 0;
    D.Progress();

    // Nothing has been written up to here: every refusal above leaves the source as it was.
    D.undo = undo ? &*undo : nullptr;
    try {
        WriteAll();
    } catch (...) {
        D.undo = nullptr;
        if (undo) undo->Restore();
        throw;
    }
    D.undo = nullptr;
}

void Ext2Relocation::WriteAll() {
    if (overlap) WriteOffSourceFirst();
    MoveView(DI, DI.count, "\x01Internal error: DI.Find() failed in ext2fs/fs_ext2r"); // D's inode tables emptied into free places
    CopyInodes();
    MoveView(DU, DU.count, "\x01Internal error: DU.Find() failed in ext2fs/fs_ext2r"); // the rest of the blocks that cannot stay
    std::vector<uint32_t> list;
    for (uint32_t s = 0; s < S.block_count; ++s) {
        if (!S.BlockBitmap2.Test(s) || !dst_data.Test(s + s_base)) continue;
        list.push_back(s); // stays, but names objects that moved
        if (list.size() == batch) MoveBlocks(list);
    }
    if (!list.empty()) MoveBlocks(list);
    // Blocks and inodes must be on the disk before the group descriptors and superblock that
    // describe them.
    D.SyncWrites();
    WriteReservedTables();
    WriteGroups();
    D.FinishWrite();
}

void Ext2fsProcessor::CopyFrom(FSProcessor& source_processor) {
    if (!IsExtKind(source_processor.Kind())) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
    auto& source = static_cast<Ext2fsProcessor&>(source_processor);
    Ext2Relocation relocation(source, *this);
    relocation.Run();
}

} // namespace resizer
