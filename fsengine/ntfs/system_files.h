// The fixed contents of a new NTFS volume's system files, generated from their tables: the uppercase
// table, the attribute definitions and the three security descriptors the system records carry.
#pragma once

#include <cstdint>
#include <vector>

namespace resizer {

constexpr uint32_t UPCASE_UNITS = 65536;
// Fills a table of UPCASE_UNITS UTF-16 units: entry i is the uppercase form of i.
void BuildUpcase(uint16_t* table);

constexpr uint32_t ATTRDEF_ENTRY_BYTES = 160;
constexpr uint32_t ATTRDEF_ENTRIES = 14;
// The size $AttrDef's data has on a new volume; the entries fill its start, zeros the rest.
constexpr uint32_t ATTRDEF_BYTES = 36000;
// Writes the attribute definitions at the start of a zeroed buffer of ATTRDEF_BYTES or more.
void PutAttrDef(uint8_t* buffer);

// The security descriptors of the system records: A read access for the system and administrators
// (the system files), B read and write access for them ($Volume, $Quota, the reserved records),
// C full access for everyone, inherited (the root directory).
enum class SystemDescriptor { A, B, C };
std::vector<uint8_t> SecurityDescriptor(SystemDescriptor which);

} // namespace resizer
