/*
 * Turns partition types, labels, sizes and pass counts into phrases that fit inside a sentence.
 * The wording comes from catalogue patterns: the code here picks a key or selector, packs the
 * values as positional ICU arguments and lets one helper format them. Type lookups go from a byte
 * or GUID to a short key and from there to the pattern. An empty result means "no plain name", and
 * callers test for it to fall back to the type's code or to another wording. No state is kept
 * between calls, so order matters only in that sizes must be turned into text before they are
 * passed on.
 */
#include "disks/engine/area_words.h"

#include <algorithm>
#include <cctype>

#include "disks/engine/schedule_text.h"
#include "files/formatting.h"

namespace {

// Catalogue numbers of the patterns. Each pattern's placeholders follow the order of the args
// array built where its number is used, so reordering an array means changing the pattern too.
constexpr int TEXT_PASSES = 1800;
constexpr int TEXT_MBR_TYPE_NAMES = 1801;
constexpr int TEXT_GUID_TYPE_NAMES = 1802;
constexpr int TEXT_PARTITION_DETAILS = 1803;
constexpr int TEXT_SLACK = 1804;
constexpr int TEXT_AREA_WITH_DETAILS = 1805;
constexpr int TEXT_TYPE_CODE = 1806;

// An array passed here decays to a pointer, so count must match the number of elements the caller
// built.
FXWString filled(int pattern, const icu::Formattable* args, int32_t count) {
    return format_message(catalogueText(pattern), args, count);
}

// A null key skips the catalogue and gives empty text, the signal partitionTypeWords and
// partitionWords rely on to use the code instead.
FXWString by_key(int pattern, const char* key) {
    if (!key) return FXWString();
    const icu::Formattable args[] = {icu::Formattable(key)};
    return filled(pattern, args, 1);
}

// The catalogue's key for an MBR type; null for a type named by its code only.
const char* mbr_type_key(uint8_t type) {
    // Types that differ only in variant share a key. The hidden ones are the plain code plus 0x10:
    // 0x0B is fat32, 0x1B hidden_fat32.
    switch (type) {
    case 0x01: return "fat12";
    case 0x04:
    case 0x06:
    case 0x0E: return "fat16";
    case 0x0B:
    case 0x0C: return "fat32";
    case 0x07: return "ntfs";
    case 0x05:
    case 0x0F:
    case 0x85: return "extended";
    case 0x11: return "hidden_fat12";
    case 0x14:
    case 0x16:
    case 0x1E: return "hidden_fat16";
    case 0x1B:
    case 0x1C: return "hidden_fat32";
    case 0x17: return "hidden_ntfs";
    case 0x27: return "windows_recovery";
    case 0x82: return "linux_swap";
    case 0x83: return "linux";
    case 0x8E: return "linux_lvm";
    case 0xFD: return "linux_raid";
    case 0xA5: return "freebsd";
    case 0xA6: return "openbsd";
    case 0xA9: return "netbsd";
    case 0xAF: return "apple_hfs";
    case 0xEE: return "gpt_protective";
    case 0xEF: return "efi";
    default: return nullptr;
    }
}

// The guid must be written in upper case, because only the searched text is folded before the
// exact comparison. Several GUIDs may share one key.
struct guid_key {
    const char* guid;
    const char* key;
};

// The GUID partition types met on today's disks.
constexpr guid_key guid_keys[] = {
    {"0FC63DAF-8483-4772-8E79-3D69D8477DE4", "linux_data"},
    {"0657FD6D-A4AB-43C4-84E5-0933C84B4F4F", "linux_swap"},
    {"E6D6D379-F507-44C2-A23C-238F2A3DF928", "linux_lvm"},
    {"A19D880F-05FC-4D3B-A006-743F0F84911E", "linux_raid"},
    {"933AC7E1-2EB4-4F13-B844-0E14E2AEF915", "linux_home"},
    {"4F68BCE3-E8CD-4DB1-96E7-FBCAF984B709", "linux_root"},
    {"44479540-F297-41B2-9AF7-D131D5F0458A", "linux_root"},
    {"69DAD710-2CE4-4E3C-B16C-21A1D49ABED3", "linux_root"},
    {"B921B045-1DF0-41C3-AF44-4C6F280D3FAE", "linux_root"},
    {"BC13C2FF-59E6-4262-A352-B275FD6F7172", "linux_boot"},
    {"CA7D7CCB-63ED-4C53-861C-1742536059CC", "linux_luks"},
    {"C12A7328-F81F-11D2-BA4B-00A0C93EC93B", "efi"},
    {"21686148-6449-6E6F-744E-656564454649", "bios_boot"},
    {"EBD0A0A2-B9E5-4433-87C0-68B6B72699C7", "microsoft_basic_data"},
    {"E3C9E316-0B5C-4DB8-817D-F92DF00215AE", "microsoft_reserved"},
    {"DE94BBA4-06D1-4D40-A16A-BFD50179D6AC", "windows_recovery"},
    {"5808C8AA-7E8F-42E0-85D2-E1E90434CFB3", "windows_ldm_metadata"},
    {"AF9B60A0-1431-4F62-BC68-3311714A69AD", "windows_ldm_data"},
    {"48465300-0000-11AA-AA11-00306543ECAC", "apple_hfs"},
    {"7C3457EF-0000-11AA-AA11-00306543ECAC", "apple_apfs"},
    {"516E7CB4-6ECF-11D6-8FF8-00022D09712B", "freebsd"},
    {"516E7CB5-6ECF-11D6-8FF8-00022D09712B", "freebsd_swap"},
    {"6A898CC3-1DD2-11B2-99A6-080020736631", "solaris_zfs"},
};

// A type byte as its code is written: "0xCD".
FXWString type_code(uint8_t type) {
    FXWString code;
    // Pads to two digits, so 5 becomes "0x05"; the cast gives %X the unsigned int it expects.
    code.format(L"0x%02X", unsigned(type));
    return code;
}

// `found` selects the wording and with it the role of `name`: a type code for "fs" and "code", a
// volume's name for "volume", a type's name for "typed". The 0 or 1 before the label tells the
// pattern whether there is one.
FXWString details_text(const char* found, const FXWString& name, const FXWString& label, const FXWString& size) {
    const icu::Formattable args[] = {icu::Formattable(found), icu::Formattable(icu::UnicodeString(name)),
                                     icu::Formattable(int32_t(label.isEmpty() ? 0 : 1)),
                                     icu::Formattable(icu::UnicodeString(label)),
                                     icu::Formattable(icu::UnicodeString(size))};
    return filled(TEXT_PARTITION_DETAILS, args, 5);
}

} // namespace

FXWString plainPartitionTypeText(uint8_t type) {
    return by_key(TEXT_MBR_TYPE_NAMES, mbr_type_key(type));
}

FXWString guidPartitionTypeText(const std::string& guid) {
    if (guid.empty()) return FXWString();
    std::string upper = guid;
    // Taking unsigned char matters: toupper is undefined for negative values other than EOF, which
    // a plain char can hold.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    // Stays in place when nothing matches, so a non-empty GUID gets the "unknown" wording and only
    // an empty one gives empty text.
    const char* key = "unknown";
    for (const guid_key& k : guid_keys)
        if (upper == k.guid) key = k.key;
    return by_key(TEXT_GUID_TYPE_NAMES, key);
}

FXWString partitionTypeWords(uint8_t type) {
    const FXWString plain = plainPartitionTypeText(type);
    if (!plain.isEmpty()) return plain;
    // Reached for a type such as 0xCD, which has no key: "0xCD" fills the pattern.
    const icu::Formattable args[] = {icu::Formattable(icu::UnicodeString(type_code(type)))};
    return filled(TEXT_TYPE_CODE, args, 1);
}

FXWString partitionNameWords(uint8_t type, const FXWString& fs_name) {
    return fs_name.isEmpty() ? partitionTypeWords(type) : fs_name;
}

FXWString guidPartitionDetails(const std::string& guid, const FXWString& volume, const FXWString& label,
                               const FXWString& size) {
    if (!volume.isEmpty()) return details_text("volume", volume, label, size);
    const FXWString type = guidPartitionTypeText(guid);
    // The label is left out here, since it belongs to a volume and none was found. An empty GUID
    // has no type text and takes "named" with an empty name.
    return details_text(type.isEmpty() ? "named" : "typed", type, FXWString(), size);
}

FXWString areaWithDetails(const FXWString& name, const FXWString& details) {
    const icu::Formattable args[] = {icu::Formattable(icu::UnicodeString(name)),
                                     icu::Formattable(icu::UnicodeString(details))};
    return filled(TEXT_AREA_WITH_DETAILS, args, 2);
}

partition_words partitionWords(uint8_t type, const FXWString& fs_name, const FXWString& label, const FXWString& size,
                               const FXWString& found) {
    partition_words words;
    // What the engine found in the partition says more than its type; else what libblkid found
    // there, after the type's plain name; the type is said alone only where neither found anything,
    // and by its code where it has no plain name.
    if (!fs_name.isEmpty()) {
        words.name = fs_name;
        // The name is already the file system, so the type goes into the details as its code.
        words.details = details_text("fs", type_code(type), label, size);
        return words;
    }
    // Set before `found` is looked at, so the name can be empty even when a volume was found;
    // callers must allow for that.
    words.name = plainPartitionTypeText(type);
    if (!found.isEmpty()) {
        words.details = details_text("volume", found, label, size);
        return words;
    }
    // With nothing found, 0x83 has a plain name and gives "named" with "0x83", while 0xCD leaves
    // the name empty and gives "code" with "0xCD".
    words.details = details_text(words.name.isEmpty() ? "code" : "named", type_code(type), label, size);
    return words;
}

FXWString areaSizeText(uint64_t bytes) {
    // The unit is chosen from the same amount that is formatted. A double holds whole bytes
    // exactly up to 2^53.
    return format_size(double(bytes), size_unit_for(double(bytes), 0));
}

FXWString slackText(const FXWString& size, uint64_t before, uint64_t after) {
    // Formattable has no unsigned 64-bit constructor, hence the casts; the sector counts must fit
    // in int64_t.
    const icu::Formattable args[] = {icu::Formattable(icu::UnicodeString(size)), icu::Formattable(int64_t(before)),
                                     icu::Formattable(int64_t(after))};
    return filled(TEXT_SLACK, args, 3);
}

FXWString passesText(int64_t writes, int64_t checks) {
    // Passed as numbers, not text, so the pattern can choose its wording by amount.
    const icu::Formattable args[] = {icu::Formattable(writes), icu::Formattable(checks)};
    return filled(TEXT_PASSES, args, 2);
}
