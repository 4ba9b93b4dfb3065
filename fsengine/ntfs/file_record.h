// One NTFS file record (an MFT entry) in memory: loading with every header and attribute bound
// checked, the attribute walk, in-place resizing of attributes and saving with the update sequence.
// Attributes are named by their byte offset in the record; 0 means none.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "files/byte_order.h"

namespace resizer {

class NTFSProcessor;

enum : uint32_t {
    ATTR_FILE_NAME = 0x30,
    ATTR_ATTRIBUTE_LIST = 0x20,
    ATTR_VOLUME_NAME = 0x60,
    ATTR_VOLUME_INFORMATION = 0x70,
    ATTR_DATA = 0x80,
    ATTR_INDEX_ROOT = 0x90,
    ATTR_INDEX_ALLOCATION = 0xA0,
    ATTR_BITMAP = 0xB0,
    ATTR_END = 0xFFFFFFFF,
};

enum : uint16_t {
    ATTR_FLAG_COMPRESSION_MASK = 0x00FF,
};

enum : uint16_t {
    RECORD_IN_USE = 0x0001,
    RECORD_DIRECTORY = 0x0002,
};

// Fields of an attribute header (p points at the attribute).
namespace attr {
inline uint32_t Type(const uint8_t* p) { return get_le32(p); }
inline uint32_t Length(const uint8_t* p) { return get_le32(p + 4); }
inline bool NonResident(const uint8_t* p) { return p[8] != 0; }
inline uint8_t NameLength(const uint8_t* p) { return p[9]; }
inline uint16_t NameOffset(const uint8_t* p) { return get_le16(p + 0x0A); }
inline uint16_t Flags(const uint8_t* p) { return get_le16(p + 0x0C); }
inline uint16_t Id(const uint8_t* p) { return get_le16(p + 0x0E); }
inline uint32_t ValueLength(const uint8_t* p) { return get_le32(p + 0x10); }
inline uint16_t ValueOffset(const uint8_t* p) { return get_le16(p + 0x14); }
inline uint64_t LowestVcn(const uint8_t* p) { return get_le64(p + 0x10); }
inline uint64_t LastVcn(const uint8_t* p) { return get_le64(p + 0x18); }
inline uint16_t PairsOffset(const uint8_t* p) { return get_le16(p + 0x20); }
inline uint64_t AllocatedSize(const uint8_t* p) { return get_le64(p + 0x28); }
inline uint64_t DataSize(const uint8_t* p) { return get_le64(p + 0x30); }
inline uint64_t InitializedSize(const uint8_t* p) { return get_le64(p + 0x38); }
// The lowest VCN's low 32 bits, 0 for a resident attribute.
inline uint32_t StartVcn(const uint8_t* p) { return NonResident(p) ? uint32_t(LowestVcn(p)) : 0; }
} // namespace attr

class FileRecord {
public:
    explicit FileRecord(NTFSProcessor& processor);

    // Makes record n current, from source (a record image) or read from the volume; nothing happens
    // when n is current already. Throws "File record corrupted", or NoFileRecordMagic.
    void Load(uint32_t n, const uint8_t* source = nullptr);
    // Formats the buffer as a fresh record n in use, without attributes.
    void InitNew(uint32_t n);
    // The record must be the one ref names, in use and of the same generation.
    void CheckFileRef(uint64_t ref) const;
    // Writes the record (to target when given) with its update sequence applied; it must be loaded
    // again before further use.
    void Save(uint8_t* target = nullptr);

    uint8_t* Header();
    const uint8_t* Header() const;
    uint8_t* At(uint32_t offset) { return Header() + offset; }
    uint32_t Number() const { return number; }
    bool Valid() const { return valid; }
    void Invalidate() { valid = false; }
    uint32_t Size() const { return uint32_t(buffer.size()); }
    NTFSProcessor& processor_of() const { return processor; }

    bool InUse() const { return get_le16(Header() + 0x16) & RECORD_IN_USE; }
    bool IsDirectory() const { return get_le16(Header() + 0x16) & RECORD_DIRECTORY; }
    uint64_t BaseReference() const { return get_le64(Header() + 0x20); }
    uint32_t BytesInUse() const { return get_le32(Header() + 0x18); }
    // The record number a base reference names (its low 32 bits).
    uint32_t BaseNumber() const { return uint32_t(BaseReference()); }

    // The first attribute; the record must be in use.
    uint32_t Attributes() const;
    // The attribute after a; the end marker's offset when a is the last.
    uint32_t NextAttr(uint32_t a) const { return a + attr::Length(Header() + a); }
    bool AtEnd(uint32_t a) const { return get_le32(Header() + a) == ATTR_END; }

    // The first unnamed attribute of type whose lowest VCN is vcn.
    uint32_t FindAttr(uint32_t type, uint32_t vcn);
    // The attribute an attribute-list entry names. Throws "Attribute list corrupted".
    uint32_t FindListedAttr(const uint8_t* entry);
    // Calls back with every attribute of type, in order, until the callback answers false.
    void EnumAttrs(uint32_t type, const std::function<bool(uint32_t)>& callback);
    // Gives attribute a (or, at the end marker, a new attribute) the length rounded up to 8;
    // length 0 removes it. Throws FullCopyingRequired when the record has no room.
    uint32_t ResizeAttr(uint32_t a, uint32_t length);

private:
    void CheckAttributes() const;

    NTFSProcessor& processor;
    uint32_t number = 0;
    std::vector<uint8_t> buffer;
    bool valid = false;
};

} // namespace resizer
