/*
 * Produces the contents of NTFS system files from constant tables: the uppercase table, the
 * attribute definitions and the security descriptors. BuildUpcase starts from the identity and
 * applies the ranges to it, and PutAttrDef lays out fixed-size entries in the caller's buffer.
 * SecurityDescriptor chooses the access entries, and Descriptor measures them before it writes,
 * because the header holds offsets to the parts behind the access list. The three public functions
 * do not depend on each other and can be called in any order.
 */
#include "fsengine/ntfs/system_files.h"

#include <cstring>

#include "files/byte_order.h"

namespace resizer {

namespace {

// A range of the uppercase table: count code units from first map to themselves + delta; a delta of
// -1 pairs an uppercase letter with the lowercase one right after it, so such a range steps by two.
struct upcase_range {
    uint16_t first;
    // Counts mapped units, not the span: 24 from 0x101 with delta -1 reach 0x12F, as every second
    // unit is skipped.
    uint16_t count;
    int16_t delta;
};

// Gaps between ranges matter: 0xE0 with 23 units ends at 0xF6, so 0xF7, the division sign, stays
// itself. Two units may share an uppercase form, as 0x3C2 and 0x3C3 both map to 0x3A3.
constexpr upcase_range UPCASE_RANGES[] = {
    {0x61, 26, -32},   {0xE0, 23, -32},  {0xF8, 7, -32},   {0xFF, 1, 121},    {0x101, 24, -1},
    {0x133, 3, -1},    {0x13A, 8, -1},   {0x14B, 23, -1},  {0x17A, 3, -1},    {0x183, 2, -1},
    {0x188, 1, -1},    {0x18C, 1, -1},   {0x192, 1, -1},   {0x199, 1, -1},    {0x1A1, 3, -1},
    {0x1A8, 1, -1},    {0x1AD, 1, -1},   {0x1B0, 1, -1},   {0x1B4, 2, -1},    {0x1B9, 1, -1},
    {0x1BD, 1, -1},    {0x1C6, 1, -2},   {0x1C9, 1, -2},   {0x1CC, 1, -2},    {0x1CE, 8, -1},
    {0x1DD, 1, -79},   {0x1DF, 9, -1},   {0x1F3, 1, -2},   {0x1F5, 1, -1},    {0x1FB, 15, -1},
    {0x253, 1, -210},  {0x254, 1, -206}, {0x256, 2, -205}, {0x259, 1, -202},  {0x25B, 1, -203},
    {0x260, 1, -205},  {0x263, 1, -207}, {0x268, 1, -209}, {0x269, 1, -211},  {0x26F, 1, -211},
    {0x272, 1, -213},  {0x275, 1, -214}, {0x283, 1, -218}, {0x288, 1, -218},  {0x28A, 2, -217},
    {0x292, 1, -219},  {0x3AC, 1, -38},  {0x3AD, 3, -37},  {0x3B1, 17, -32},  {0x3C2, 1, -31},
    {0x3C3, 9, -32},   {0x3CC, 1, -64},  {0x3CD, 2, -63},  {0x3E3, 7, -1},    {0x430, 32, -32},
    {0x451, 12, -80},  {0x45E, 2, -80},  {0x461, 17, -1},  {0x491, 24, -1},   {0x4C2, 2, -1},
    {0x4C8, 1, -1},    {0x4CC, 1, -1},   {0x4D1, 14, -1},  {0x4EF, 4, -1},    {0x4F9, 1, -1},
    {0x561, 38, -48},  {0x1E01, 75, -1}, {0x1EA1, 45, -1}, {0x1F00, 8, 8},    {0x1F10, 6, 8},
    {0x1F20, 8, 8},    {0x1F30, 8, 8},   {0x1F40, 6, 8},   {0x1F51, 1, 8},    {0x1F53, 1, 8},
    {0x1F55, 1, 8},    {0x1F57, 1, 8},   {0x1F60, 8, 8},   {0x1F70, 2, 74},   {0x1F72, 4, 86},
    {0x1F76, 2, 100},  {0x1F78, 2, 128}, {0x1F7A, 2, 112}, {0x1F7C, 2, 126},  {0x1FB0, 2, 8},
    {0x1FD0, 2, 8},    {0x1FE0, 2, 8},   {0x1FE5, 1, 7},   {0x2170, 16, -16}, {0x24D0, 26, -26},
    {0xFF41, 26, -32},
};
static_assert(sizeof UPCASE_RANGES / sizeof UPCASE_RANGES[0] == 91);

struct attribute_definition {
    // ASCII only, since PutAttrDef widens each char to one UTF-16 unit; at most 64 fit before the
    // type field at 0x80.
    const char* name;
    uint32_t type;
    uint32_t flags;
    // The bounds are value sizes in bytes: 2 to 256 for $VOLUME_NAME means 1 to 128 UTF-16 units.
    uint64_t minimum;
    uint64_t maximum; // all ones: no limit
};

constexpr uint64_t NO_LIMIT = ~uint64_t(0);
// Listed by rising type code, and PutAttrDef writes the entries in this order.
constexpr attribute_definition ATTRIBUTE_DEFINITIONS[] = {
    {"$STANDARD_INFORMATION", 0x10, 64, 48, 48},
    {"$ATTRIBUTE_LIST", 0x20, 128, 0, NO_LIMIT},
    {"$FILE_NAME", 0x30, 66, 68, 578},
    {"$VOLUME_VERSION", 0x40, 64, 8, 8},
    {"$SECURITY_DESCRIPTOR", 0x50, 128, 0, NO_LIMIT},
    {"$VOLUME_NAME", 0x60, 64, 2, 256},
    {"$VOLUME_INFORMATION", 0x70, 64, 12, 12},
    {"$DATA", 0x80, 0, 0, NO_LIMIT},
    {"$INDEX_ROOT", 0x90, 64, 0, NO_LIMIT},
    {"$INDEX_ALLOCATION", 0xA0, 128, 0, NO_LIMIT},
    {"$BITMAP", 0xB0, 128, 0, NO_LIMIT},
    {"$SYMBOLIC_LINK", 0xC0, 128, 0, NO_LIMIT},
    {"$EA_INFORMATION", 0xD0, 64, 8, 8},
    {"$EA", 0xE0, 0, 0, 65536},
};
static_assert(sizeof ATTRIBUTE_DEFINITIONS / sizeof ATTRIBUTE_DEFINITIONS[0] == ATTRDEF_ENTRIES);
static_assert(ATTRDEF_ENTRIES * ATTRDEF_ENTRY_BYTES <= ATTRDEF_BYTES);

// Well-known security identifiers, in their binary form: revision 1, the count of sub-authorities,
// the 48-bit authority (big-endian), the sub-authorities.
struct sid {
    // Only the lowest byte of the 48-bit authority is kept, so values above 255 cannot be
    // expressed.
    uint8_t authority;
    std::vector<uint32_t> sub_authorities;
};
// These hold vectors and are built during static initialization, so SecurityDescriptor must not be
// called from another file's static initializers.
const sid LOCAL_SYSTEM{5, {18}};        // S-1-5-18
const sid ADMINISTRATORS{5, {32, 544}}; // S-1-5-32-544
const sid EVERYONE{1, {0}};             // S-1-1-0

// Eight fixed bytes and four per sub-authority: 12 for LOCAL_SYSTEM, 16 for ADMINISTRATORS.
uint32_t SidBytes(const sid& s) {
    return 8 + 4 * uint32_t(s.sub_authorities.size());
}

// The caller provides SidBytes(s) bytes at p. The authority is big-endian, so its low byte goes
// last, at offset 7, after the clearing.
uint32_t PutSid(uint8_t* p, const sid& s) {
    p[0] = 1;
    p[1] = uint8_t(s.sub_authorities.size());
    std::memset(p + 2, 0, 6);
    p[7] = s.authority;
    for (size_t i = 0; i < s.sub_authorities.size(); ++i)
        put_le32(p + 8 + 4 * i, s.sub_authorities[i]);
    return SidBytes(s);
}

struct access_entry {
    uint8_t flags;
    uint32_t mask;
    // Not owned; the identifier must outlive the call to Descriptor.
    const sid* who;
};

// A self-relative descriptor: header, the access list, then owner and group (both administrators).
std::vector<uint8_t> Descriptor(const std::vector<access_entry>& entries) {
    constexpr uint32_t HEADER = 0x14, ACL_HEADER = 8, ACE_HEADER = 8;
    // The list is measured first because owner and group lie behind it, and their offsets and the
    // buffer size depend on its length.
    uint32_t acl = ACL_HEADER;
    for (const access_entry& e : entries)
        acl += ACE_HEADER + SidBytes(*e.who);
    // With one entry each for LOCAL_SYSTEM and ADMINISTRATORS the list takes 8 + 20 + 24 = 52
    // bytes, so owner is at 72, group at 88 and the whole is 104 bytes.
    const uint32_t owner = HEADER + acl, group = owner + SidBytes(ADMINISTRATORS);
    std::vector<uint8_t> d(group + SidBytes(ADMINISTRATORS), 0);
    uint8_t* p = d.data();
    p[0] = 1;                // revision
    put_le16(p + 2, 0x8004); // self-relative, access list present
    put_le32(p + 4, owner);
    put_le32(p + 8, group);
    put_le32(p + 0x0C, 0);      // no audit list
    put_le32(p + 0x10, HEADER); // the access list
    uint8_t* a = p + HEADER;
    a[0] = 2; // access-list revision
    // The list's length field has 16 bits, so all entries together must stay below 64 KiB.
    put_le16(a + 2, uint16_t(acl));
    put_le16(a + 4, uint16_t(entries.size()));
    // Advances by the same sizes that were summed above, so it ends exactly at acl, where the
    // owner begins.
    uint32_t at = ACL_HEADER;
    for (const access_entry& e : entries) {
        uint8_t* ace = a + at;
        const uint32_t size = ACE_HEADER + SidBytes(*e.who);
        ace[0] = 0; // access allowed
        ace[1] = e.flags;
        put_le16(ace + 2, uint16_t(size));
        put_le32(ace + 4, e.mask);
        PutSid(ace + 8, *e.who);
        at += size;
    }
    PutSid(p + owner, ADMINISTRATORS);
    PutSid(p + group, ADMINISTRATORS);
    return d;
}

} // namespace

// The table must have room for UPCASE_UNITS units. Units outside the ranges map to themselves.
void BuildUpcase(uint16_t* table) {
    for (uint32_t i = 0; i < UPCASE_UNITS; ++i)
        table[i] = uint16_t(i);
    for (const upcase_range& r : UPCASE_RANGES) {
        const uint32_t step = r.delta == -1 ? 2 : 1;
        for (uint32_t k = 0; k < r.count; ++k) {
            // With step 2, the range at 0x1B4 maps 0x1B4 to 0x1B3 and 0x1B6 to 0x1B5, leaving the
            // uppercase units between alone.
            const uint32_t unit = r.first + k * step;
            // Computed from the unit, not from the table's present value, so the order of the
            // ranges does not matter as long as they do not overlap.
            if (unit < UPCASE_UNITS) table[unit] = uint16_t(int32_t(unit) + r.delta);
        }
    }
}

// Does not clear the buffer: the rest of the name field and the bytes from 0x84 to 0x8B keep what
// they held, so the caller must pass zeroed memory.
void PutAttrDef(uint8_t* buffer) {
    for (uint32_t i = 0; i < ATTRDEF_ENTRIES; ++i) {
        const attribute_definition& d = ATTRIBUTE_DEFINITIONS[i];
        uint8_t* e = buffer + i * ATTRDEF_ENTRY_BYTES;
        for (uint32_t k = 0; d.name[k]; ++k)
            put_le16(e + 2 * k, uint8_t(d.name[k]));
        put_le32(e + 0x80, d.type);
        put_le32(e + 0x8C, d.flags);
        put_le64(e + 0x90, d.minimum);
        put_le64(e + 0x98, d.maximum);
    }
}

std::vector<uint8_t> SecurityDescriptor(SystemDescriptor which) {
    switch (which) {
    case SystemDescriptor::A:
        return Descriptor({{0, 0x00120089, &LOCAL_SYSTEM}, {0, 0x00120089, &ADMINISTRATORS}});
    case SystemDescriptor::B:
        // The same two identifiers as in A; the mask keeps all of A's bits and adds 0x116.
        return Descriptor({{0, 0x0012019F, &LOCAL_SYSTEM}, {0, 0x0012019F, &ADMINISTRATORS}});
    case SystemDescriptor::C:
        // C leaves the switch for the return at the end, which also serves a value outside the
        // enumeration, so each path returns a descriptor.
        break;
    }
    // A single entry makes the list 8 + 8 + 12 = 28 bytes; owner and group are still the
    // administrators, at 48 and 64.
    return Descriptor({{0x03, 0x001F01FF, &EVERYONE}});
}

} // namespace resizer
