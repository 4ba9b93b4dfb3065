/*
 * Holds one NTFS file record in a buffer, checks its layout once, and then lets attributes be
 * walked, found, resized and written back by byte offset. Load or InitNew makes the buffer valid,
 * and Header refuses access until then. The walks test no bounds themselves; they rely on
 * CheckAttributes having run during Load. Save ends that validity, so a further Load or InitNew
 * must come before the next access.
 */
#include "fsengine/ntfs/file_record.h"

#include <cstring>

#include "fsengine/ntfs/ntfs_errors.h"
#include "fsengine/ntfs/ntfs_processor.h"
#include "fsengine/ntfs/update_sequence.h"

namespace resizer {

namespace {
void Corrupted() {
    throw Error(FS_MSG_FILE_RECORD_CORRUPTED);
}
} // namespace

// The size is fixed here, so the processor must already know its record_sectors; 2 sectors give
// 1024 bytes.
FileRecord::FileRecord(NTFSProcessor& p) : processor(p), buffer(size_t(p.record_sectors) * 512) {}

uint8_t* FileRecord::Header() {
    if (!valid) throw Error(NTFS_MSG_RECORD_NOT_LOADED);
    return buffer.data();
}

const uint8_t* FileRecord::Header() const {
    if (!valid) throw Error(NTFS_MSG_RECORD_NOT_LOADED);
    return buffer.data();
}

void FileRecord::Load(uint32_t n, const uint8_t* source) {
    // A valid record n is kept even when source is given, with any changes made in memory; callers
    // that want a fresh image call Invalidate first.
    if (valid && number == n) return;
    valid = false;
    if (source)
        std::memcpy(buffer.data(), source, buffer.size());
    else
        processor.ReadWriteRecord(false, buffer.data(), n);
    uint8_t* b = buffer.data();
    if (std::memcmp(b, "FILE", 4) != 0) throw NoFileRecordMagic();
    if (get_le32(b + 0x1C) != buffer.size()) Corrupted();
    const bool in_use = get_le16(b + 0x16) & RECORD_IN_USE;
    // A failed update sequence counts as damage only for a record in use; a free one is reported
    // like a record without the magic.
    if (!UndoUpdateSequence(b, processor.record_sectors, 42)) {
        if (in_use) Corrupted();
        throw NoFileRecordMagic();
    }
    number = n;
    if (!in_use) {
        valid = true;
        return;
    }
    const uint32_t s = processor.record_sectors;
    const uint32_t in_use_bytes = get_le32(b + 0x18);
    const uint32_t first = get_le16(b + 0x14);
    // The update sequence array starts at 42 and has s + 1 words, so it ends at 2 * s + 44, the
    // earliest place for an attribute; the end marker needs 4 bytes more. With s = 2 that makes 48
    // and 52. The first test also keeps the subtraction in the last one from wrapping.
    if (in_use_bytes < 2 * s + 48 || in_use_bytes > buffer.size() || first < 2 * s + 44 ||
        first > in_use_bytes - 4)
        Corrupted();
    valid = true;
    try {
        CheckAttributes();
    } catch (...) {
        valid = false;
        throw;
    }
}

// Walks from the first attribute to the end marker, which may lie no further than limit. Each
// length is at least its header and at most the room left, so the walk advances and never passes
// limit. Types must not descend, because the searches stop at the first larger type.
void FileRecord::CheckAttributes() const {
    const uint8_t* b = buffer.data();
    const uint32_t limit = get_le32(b + 0x18) - 4;
    uint32_t previous = 0;
    for (uint32_t a = get_le16(b + 0x14);;) {
        const uint8_t* p = b + a;
        const uint32_t type = attr::Type(p);
        if (type == ATTR_END) return;
        const uint32_t room = limit - a;
        if (room < 16 || type < previous) Corrupted();
        previous = type;
        const uint32_t length = attr::Length(p);
        if (length > room) Corrupted();
        const uint32_t base = attr::NonResident(p) ? 64 : 24;
        uint32_t header_end = base;
        if (attr::NameLength(p)) {
            if (attr::NameOffset(p) < base) Corrupted();
            header_end = attr::NameOffset(p) + 2u * attr::NameLength(p);
        }
        if (length < header_end) Corrupted();
        if (attr::NonResident(p)) {
            const uint32_t pairs = attr::PairsOffset(p);
            if (pairs < header_end || pairs >= length) Corrupted();
            // Only the extent that starts at VCN 0 is held to this; later extents of the same
            // attribute are not compared.
            if (uint32_t(attr::LowestVcn(p)) == 0 && attr::InitializedSize(p) > attr::AllocatedSize(p))
                Corrupted();
            // Compression works on units of 16 clusters of at most 4 KiB; a compressed attribute on
            // larger clusters is damage. Sparse and encrypted attributes are valid at any size.
            if ((attr::Flags(p) & ATTR_FLAG_COMPRESSION_MASK) && processor.block_size > 8) Corrupted();
        } else {
            const uint32_t value = attr::ValueOffset(p);
            // Testing value against length first keeps the subtraction from wrapping.
            if (value < header_end || value > length || attr::ValueLength(p) > length - value) Corrupted();
        }
        a += length;
    }
}

void FileRecord::InitNew(uint32_t n) {
    std::fill(buffer.begin(), buffer.end(), 0);
    uint8_t* b = buffer.data();
    const uint32_t s = processor.record_sectors;
    std::memcpy(b, "FILE", 4);
    put_le16(b + 4, 42);
    put_le16(b + 6, uint16_t(s + 1));
    put_le16(b + 0x10, uint16_t(n) ? uint16_t(n) : 1);
    // The end of the update sequence array rounded up to 8: with s = 2, 55 / 8 * 8 = 48.
    const uint32_t first = (2 * s + 51) / 8 * 8;
    put_le16(b + 0x14, uint16_t(first));
    put_le16(b + 0x16, RECORD_IN_USE);
    put_le32(b + 0x18, first + 8);
    put_le32(b + 0x1C, uint32_t(buffer.size()));
    put_le16(b + 0x28, 1);
    put_le32(b + first, ATTR_END);
    number = n;
    valid = true;
}

void FileRecord::CheckFileRef(uint64_t ref) const {
    // The low 48 bits of a reference are the record number and the top 16 its sequence number;
    // numbers here have 32 bits, so bits 32 to 47 must be zero.
    if (uint32_t(ref) != number || ((ref >> 32) & 0xFFFF) != 0) throw Error(NTFS_MSG_CHECKFILEREF_CALL);
    if (!InUse() || get_le16(Header() + 0x10) != uint16_t(ref >> 48)) throw Error(FS_MSG_INVALID_FILE_REFERENCE);
}

uint32_t FileRecord::Attributes() const {
    if (!InUse()) throw Error(NTFS_MSG_ATTRIBUTES_OF_UNUSED);
    return get_le16(Header() + 0x14);
}

uint32_t FileRecord::FindAttr(uint32_t type, uint32_t vcn) {
    if (type == ATTR_END) throw Error(NTFS_MSG_FINDATTR_TYPE);
    for (uint32_t a = Attributes(); !AtEnd(a); a = NextAttr(a)) {
        const uint8_t* p = At(a);
        if (attr::Type(p) > type) break;
        if (attr::Type(p) == type && attr::NameLength(p) == 0 && attr::StartVcn(p) == vcn) return a;
    }
    return 0;
}

uint32_t FileRecord::FindListedAttr(const uint8_t* entry) {
    CheckFileRef(get_le64(entry + 0x10));
    const uint32_t type = get_le32(entry);
    if (type == ATTR_END) return 0;
    const uint8_t name_length = entry[6];
    for (uint32_t a = Attributes(); !AtEnd(a); a = NextAttr(a)) {
        const uint8_t* p = At(a);
        if (attr::Type(p) > type) break;
        if (attr::Type(p) != type || attr::Id(p) != get_le16(entry + 0x18) ||
            attr::StartVcn(p) != uint32_t(get_le64(entry + 8)) || attr::NameLength(p) != name_length)
            continue;
        // Names are UTF-16, hence two bytes per unit; unnamed attributes compare zero bytes and
        // match. The entry's own name bounds are not tested here.
        if (std::memcmp(p + attr::NameOffset(p), entry + entry[7], 2u * name_length) == 0) return a;
    }
    throw Error(FS_MSG_ATTRIBUTE_LIST_CORRUPTED);
}

void FileRecord::EnumAttrs(uint32_t type, const std::function<bool(uint32_t)>& callback) {
    if (type == ATTR_END) throw Error(NTFS_MSG_ENUMATTRS_TYPE);
    for (uint32_t a = Attributes(); !AtEnd(a);) {
        const uint8_t* p = At(a);
        if (attr::Type(p) > type) break;
        // Taken before the callback runs, so a callback that resizes this attribute or an earlier
        // one must answer false.
        const uint32_t next = NextAttr(a);
        if (attr::Type(p) == type && !callback(a)) return;
        a = next;
    }
}

uint32_t FileRecord::ResizeAttr(uint32_t a, uint32_t length) {
    uint8_t* b = Header();
    const uint32_t old_length = AtEnd(a) ? 0 : attr::Length(b + a);
    const uint32_t new_length = (length + 7) / 8 * 8;
    if (new_length == old_length) return a;
    const uint32_t in_use = BytesInUse();
    const int64_t difference = int64_t(new_length) - int64_t(old_length);
    // Thrown before anything is changed, so the record stays as it was.
    if (int64_t(in_use) + difference > int64_t(buffer.size()))
        throw FullCopyingRequired(NTFS_MSG_RECORD_OVERFLOW);
    const uint32_t old_end = a + old_length, new_end = a + new_length;
    // Moves everything behind the attribute, end marker included. Growing 72 bytes at offset 56 to
    // 90 gives 96, so the tail moves from 128 to 152; offsets taken behind the attribute are then
    // stale.
    std::memmove(b + new_end, b + old_end, in_use - old_end);
    if (new_end > old_end) std::memset(b + old_end, 0, new_end - old_end);
    // After a removal the next attribute or the end marker lies at a, and its bytes must stay
    // untouched.
    if (new_length) put_le32(b + a + 4, new_length);
    put_le32(b + 0x18, uint32_t(int64_t(in_use) + difference));
    return a;
}

void FileRecord::Save(uint8_t* target) {
    if (!valid) throw Error(NTFS_MSG_SAVE_INVALID);
    uint8_t* b = buffer.data();
    const uint32_t in_use = BytesInUse();
    if (in_use < buffer.size()) std::memset(b + in_use, 0, buffer.size() - in_use);
    // The update sequence replaces the last two bytes of each sector, so the buffer no longer
    // holds plain contents, whether or not the write succeeds.
    valid = false;
    ApplyUpdateSequence(b);
    if (target)
        std::memcpy(target, b, buffer.size());
    else
        processor.ReadWriteRecord(true, b, number);
}

} // namespace resizer
