// Whether Windows left an NTFS volume in use. Such a volume keeps data that only its log or its
// hibernation file knows of; resetting the log or moving clusters under a hibernated system loses it.
#include <cctype>
#include <cstring>
#include <vector>

#include "fsengine/ntfs/attribute_list.h"
#include "fsengine/ntfs/file_record.h"
#include "fsengine/ntfs/ntfs_processor.h"
#include "fsengine/ntfs/update_sequence.h"

namespace resizer {

namespace {

constexpr uint16_t VOLUME_IS_DIRTY = 0x0001;
const char HIBERNATION_FILE[] = "hiberfil.sys";

// The record number of the index entry's file when its name is the hibernation file's, else 0.
uint32_t HibernationEntry(const uint8_t* entries, uint32_t length) {
    for (uint32_t at = 0; length - at >= 16;) {
        const uint8_t* e = entries + at;
        const uint32_t entry_length = get_le16(e + 8), stream = get_le16(e + 10);
        const uint32_t flags = get_le16(e + 12);
        if (flags & 2) break; // the last entry carries no name
        if (entry_length < 16 || entry_length > length - at || stream > entry_length - 16) break;
        const uint8_t* name = e + 16;
        const uint32_t units = sizeof HIBERNATION_FILE - 1;
        if (stream >= 0x42 + 2 * units && name[0x40] == units) {
            bool same = true;
            for (uint32_t i = 0; i < units && same; ++i)
                same = get_le16(name + 0x42 + 2 * i) < 0x80 &&
                       std::tolower(get_le16(name + 0x42 + 2 * i)) == HIBERNATION_FILE[i];
            if (same && (get_le64(e) >> 32 & 0xFFFF) == 0) return uint32_t(get_le64(e));
        }
        at += entry_length;
    }
    return 0;
}

// The entries of an index node: its header gives where they start and end, checked against room.
uint32_t NodeEntries(const uint8_t* node, uint32_t room) {
    if (room < 16) return 0;
    const uint32_t first = get_le32(node), end = get_le32(node + 4);
    if (first < 16 || first > end || end > room) return 0;
    return HibernationEntry(node + first, end - first);
}

} // namespace

bool NTFSProcessor::VolumeDirty() {
    FileRecord record(*this);
    record.Load(REC_VOLUME);
    if (!record.InUse()) throw Error(FS_MSG_FILE_RECORD_CORRUPTED);
    AttributeListView view(record);
    AttributeListView::found f = view.Find(ATTR_VOLUME_INFORMATION, 0);
    if (!f.offset) return false;
    const uint8_t* p = f.record->At(f.offset);
    if (attr::NonResident(p) || attr::ValueLength(p) < 12) throw Error(FS_MSG_FILE_RECORD_CORRUPTED);
    return get_le16(p + attr::ValueOffset(p) + 0x0A) & VOLUME_IS_DIRTY;
}

bool NTFSProcessor::Hibernated() {
    FileRecord root(*this);
    root.Load(REC_ROOT);
    if (!root.InUse()) throw Error(FS_MSG_FILE_RECORD_CORRUPTED);
    uint32_t found = 0, block_bytes = 0;
    // The root directory's file-name index: its root node in the record, further nodes in blocks.
    std::vector<uint8_t> allocation_attribute;
    {
        AttributeListView view(root);
        view.Enum(ATTR_INDEX_ROOT, [&](FileRecord& r, uint32_t a) {
            const uint8_t* p = r.At(a);
            if (attr::NonResident(p) || attr::NameLength(p) != 4 || attr::ValueLength(p) < 32) return true;
            const uint8_t* value = p + attr::ValueOffset(p);
            block_bytes = get_le32(value + 8);
            found = NodeEntries(value + 16, attr::ValueLength(p) - 16);
            return false;
        });
        if (!found)
            view.Enum(ATTR_INDEX_ALLOCATION, [&](FileRecord& r, uint32_t a) {
                const uint8_t* p = r.At(a);
                if (!attr::NonResident(p) || attr::NameLength(p) != 4 || attr::LowestVcn(p) != 0) return true;
                allocation_attribute.assign(p, p + attr::Length(p));
                return false;
            });
    }
    if (!found && !allocation_attribute.empty()) {
        // Index blocks are 512 bytes to 64 KiB, a power of two; the size is read from the disk.
        if (block_bytes < 512 || block_bytes > 65536 || (block_bytes & (block_bytes - 1)))
            throw Error(FS_MSG_FILE_RECORD_CORRUPTED);
        const uint8_t* p = allocation_attribute.data();
        StoredRunlist runs;
        uint64_t vcn = 0;
        ForEachRun(p, block_count, [&](int64_t lcn, uint32_t length) {
            if (vcn + length > UINT32_MAX) throw Error(FS_MSG_RUNLIST_CORRUPTED);
            runs.Add(uint32_t(vcn), lcn, length);
            vcn += length;
            return true;
        });
        const uint64_t cluster_bytes = uint64_t(block_size) * 512;
        const uint64_t bytes = std::min<uint64_t>(attr::DataSize(p), vcn * cluster_bytes);
        std::vector<uint8_t> block(block_bytes);
        for (uint64_t offset = 0; offset + block_bytes <= bytes && !found; offset += block_bytes) {
            bool readable = true;
            for (uint32_t s = 0; s < block_bytes / 512 && readable; ++s) {
                const uint64_t at = offset + 512 * s;
                const int64_t cluster = runs.Lookup(uint32_t(at / cluster_bytes));
                readable = cluster >= 0;
                if (readable)
                    ReadSectors(uint64_t(cluster) * block_size + at % cluster_bytes / 512, 1, block.data() + 512 * s);
            }
            // Blocks not in use may hold anything; only intact ones are searched.
            if (!readable || std::memcmp(block.data(), "INDX", 4) != 0 ||
                !UndoUpdateSequence(block.data(), block_bytes / 512, 40))
                continue;
            found = NodeEntries(block.data() + 0x18, block_bytes - 0x18);
        }
    }
    if (!found || found >= record_count) return false;

    FileRecord file(*this);
    file.Load(found);
    if (!file.InUse()) return false;
    AttributeListView view(file);
    AttributeListView::found f = view.Find(ATTR_DATA, 0);
    if (!f.offset) return false;
    const uint8_t* p = f.record->At(f.offset);
    uint8_t head[512] = {};
    if (!attr::NonResident(p)) {
        std::memcpy(head, p + attr::ValueOffset(p), std::min<uint32_t>(attr::ValueLength(p), 4));
    } else {
        if (attr::DataSize(p) < 4) return false;
        int64_t lcn = SPARSE_LCN;
        ForEachRun(p, block_count, [&](int64_t first, uint32_t) {
            lcn = first;
            return false;
        });
        if (lcn == SPARSE_LCN) return false;
        ReadSectors(uint64_t(lcn) * block_size, 1, head);
    }
    // A hibernated system's image starts with "hibr" (any case); a resumed one's is cleared.
    char signature[4];
    for (int i = 0; i < 4; ++i)
        signature[i] = char(std::tolower(head[i]));
    return std::memcmp(signature, "hibr", 4) == 0;
}

} // namespace resizer
