/*
 * Resolves attributes of a file whose records are tied together by an attribute list. The
 * constructor finds the list in the base record, reads it from disk if it is non-resident, and
 * checks it whole before Find or Enum walk it. Entries lead either to the base record or to the
 * one shared extension record, which each further load reuses. Without a list, searches go
 * straight to the base record.
 */
#include "fsengine/ntfs/attribute_list.h"

#include <algorithm>

#include "fsengine/ntfs/ntfs_errors.h"
#include "fsengine/ntfs/ntfs_processor.h"
#include "fsengine/ntfs/runlist.h"

namespace resizer {

namespace {
// The list's size is read from the disk: it bounds the buffer read for it.
constexpr uint64_t MAX_LIST_BYTES = uint64_t(1) << 31;

void ListCorrupted() {
    throw Error(FS_MSG_ATTRIBUTE_LIST_CORRUPTED);
}
} // namespace

AttributeListView::AttributeListView(FileRecord& b) : base(b), extension(b.processor_of()) {
    if (!base.InUse() || base.BaseReference() != 0) throw Error(FS_MSG_INVALID_FILE_REFERENCE);
    const uint32_t a = base.FindAttr(ATTR_ATTRIBUTE_LIST, 0);
    if (!a) return;
    const uint8_t* p = base.At(a);
    if (!attr::NonResident(p)) {
        // A resident list is used in place, not copied, so the view depends on the base record's
        // contents staying put.
        list = p + attr::ValueOffset(p);
        length = attr::ValueLength(p);
    } else {
        const uint64_t size = attr::DataSize(p);
        if (attr::Flags(p) != 0 || size < 1 || size > MAX_LIST_BYTES) ListCorrupted();
        NTFSProcessor& processor = base.processor_of();
        const uint64_t sectors = (size + 511) / 512;
        // Runs are checked against the volume, so the reads below stay inside it; the buffer is
        // bounded by the size checked above.
        owned.assign(sectors * 512, 0);
        uint64_t done = 0;
        ForEachRun(p, processor.block_count, [&](int64_t lcn, uint32_t run) {
            if (lcn == SPARSE_LCN) ListCorrupted();
            // Runs count clusters, the list sectors: 5000 bytes need 10 sectors, so with 8 sectors
            // per cluster a one-cluster run gives 8 and the next run only 2.
            const uint64_t n = std::min<uint64_t>(sectors - done, uint64_t(run) * processor.block_size);
            processor.ReadSectors(uint64_t(lcn) * processor.block_size, n, owned.data() + done * 512);
            done += n;
            return done < sectors;
        });
        if (done < sectors) ListCorrupted();
        list = owned.data();
        length = uint32_t(size);
    }
    Check();
}

// Find and Enum step by the entry lengths without testing them again, so this has to prove that
// the entries fill the list exactly. The minimum of 26 bytes also guarantees that each step moves
// forward.
void AttributeListView::Check() {
    uint32_t at = 0, previous = 0;
    while (length - at > 25) {
        const uint8_t* e = list + at;
        const uint32_t entry_length = get_le16(e + 4);
        const uint32_t name_length = e[6];
        if (entry_length > length - at || entry_length < 2 * name_length + 26) ListCorrupted();
        // The name must lie inside the entry.
        if (name_length && (e[7] < 26 || uint32_t(e[7]) + 2 * name_length > entry_length)) ListCorrupted();
        // Types must not decrease, because Find stops at the first larger one. The 16 bits at 0x14
        // are the upper part of the record number; they must be zero since only the low 32 bits
        // are used.
        if (get_le32(e) < previous || get_le16(e + 0x14) != 0) ListCorrupted();
        previous = get_le32(e);
        if (uint32_t(get_le64(e + 0x10)) == base.Number()) base.CheckFileRef(get_le64(e + 0x10));
        at += entry_length;
    }
    if (at != length) ListCorrupted();
}

FileRecord& AttributeListView::RecordOf(const uint8_t* entry) {
    const uint32_t n = uint32_t(get_le64(entry + 0x10));
    if (n == base.Number()) return base;
    // This replaces whatever extension record was loaded before, so a record returned by Find or
    // handed to a callback holds only until the next entry outside the base is resolved.
    extension.Load(n);
    if (!extension.InUse() || extension.BaseNumber() != base.Number()) ListCorrupted();
    return extension;
}

AttributeListView::found AttributeListView::Find(uint32_t type, uint32_t vcn) {
    if (!list || type == ATTR_ATTRIBUTE_LIST) return {&base, base.FindAttr(type, vcn)};
    for (uint32_t at = 0; length - at > 25; at += get_le16(list + at + 4)) {
        const uint8_t* e = list + at;
        if (get_le32(e) < type) continue;
        if (get_le32(e) > type) break;
        // Named attributes are passed over here, whereas Enum reports them too.
        if (e[6] != 0 || uint32_t(get_le64(e + 8)) != vcn) continue;
        FileRecord& record = RecordOf(e);
        return {&record, record.FindListedAttr(e)};
    }
    return {};
}

void AttributeListView::Enum(uint32_t type, const std::function<bool(FileRecord&, uint32_t)>& callback) {
    if (!list || type == ATTR_ATTRIBUTE_LIST) {
        base.EnumAttrs(type, [&](uint32_t a) { return callback(base, a); });
        return;
    }
    for (uint32_t at = 0; length - at > 25; at += get_le16(list + at + 4)) {
        const uint8_t* e = list + at;
        if (get_le32(e) != type) continue;
        FileRecord& record = RecordOf(e);
        if (!callback(record, record.FindListedAttr(e))) return;
    }
}

} // namespace resizer
