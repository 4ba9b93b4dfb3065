#include "disks/engine/schedule_text.h"

#include <unicode/msgfmt.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "disks/computer.h"
#include "disks/engine/area_words.h"
#include "disks/engine/claim_names.h"
#include "disks/engine/da.h"
#include "disks/engine/engine_state.h"
#include "disks/engine/user_operation.h"
#include "disks/mbr_entry.h"
#include "disks/partition_types.h"
#include "files/byte_order.h"
#include "files/catalogue.h"
#include "files/formatting.h"
#include "fsengine/generic/kinds.h"

namespace {

// Words for a disk that libblkid names: its volume ({0} the name, {1}/{2} the label, {3} the size),
// the clearing of a table other than a GUID one, and the two kinds of member beside a table.
constexpr int TEXT_FOREIGN_VOLUME = 1702;
constexpr int TEXT_CLEAR_TABLE = 1703;
constexpr int TEXT_MEMBER_BESIDE_TABLE = 1704;
constexpr int TEXT_RAID_SET_GUID_TABLE = 1705;
constexpr int TEXT_SPANNING_VOLUME = 1706;
// A volume beside the partition table ({0} its name, {1}/{2} its label, {3} the size it holds
// outside the partitions), and the clearing of a table that destroys such a volume too.
constexpr int TEXT_VOLUME_BESIDE_TABLE = 1792;
constexpr int TEXT_CLEAR_TABLE_AND_VOLUME = 1793;
// A volume on the whole disk whose extent holds the MBR's partitions ({4} how many, {5} them).
constexpr int TEXT_VOLUME_OVER_PARTITIONS = 1887;
// The same for a volume smaller than the disk, by its own extent; one without a table.
constexpr int TEXT_VOLUME_AT_START = 1900;
constexpr int TEXT_VOLUME_AT_START_WITHOUT_TABLE = 1901;
// A volume at the start of a disk with a GUID table, sharing sectors with its partitions.
constexpr int TEXT_VOLUME_UNDER_GUID_TABLE = 1903;
// Several volumes at the first sector of a disk without a table; two items of a list.
constexpr int TEXT_SEVERAL_AT_START = 2023;
constexpr int TEXT_LIST_AND = 2022;
// A step's words followed by the other MBR entries its table write changes, and those changes.
constexpr int TEXT_MBR_CHANGES = 1930;
constexpr int TEXT_MBR_ACTIVE = 1931;
constexpr int TEXT_MBR_NOT_ACTIVE = 1932;
constexpr int TEXT_MBR_TYPE = 1933;
constexpr int TEXT_MBR_AREA = 1934;
constexpr int TEXT_MBR_ENTRY_REMOVED = 1935;

std::vector<schedule_text_step> steps;
schedule_display_state display;

FXWString text_of(int n) {
    return catalogueText(n);
}

FXWString fill(int pattern, const icu::Formattable* args, int32_t count) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out;
    if (count > 10) {
        format_message(text_of(pattern), args, count, out, status);
        return out;
    }
    icu::MessageFormat format(text_of(pattern), status);
    icu::FieldPosition position;
    format.format(args, count, out, position, status);
    return U_SUCCESS(status) ? FXWString(out) : FXWString();
}

// One side (before or after) of a schedule step, as the step's snapshot answers it.
struct side {
    uint64_t disk_id = 0, disk_number = 0, sector_size = 512;
    bool archive = false, primary = false, ext4 = false;
    uint64_t cylinders = 0, heads = 0, sectors_per_track = 0;
    uint64_t first = 0, sectors = 0, first_cylinder = 0, last_cylinder = 0;
    uint64_t entry_state = 0, type = 0, kind = 0, fat_bits = 0;
    uint64_t letter = 0, cluster_sectors = 0, fat_count = 0, inode = 0, root_entries = 0;
    uint64_t number = 0; // the partition's number as the system numbers it (0: none)
    FXWString type_text, letter_text, kind_name, label, size_text;
    FXWString name_words; // the partition in a sentence: what it holds, else its type
    uint64_t bytes() const { return sectors * sector_size; }
    uint64_t cylinder_sectors() const { return heads * sectors_per_track; }
};

side read_side(bool after) {
    side s;
    da_execute(DA_SCHEDULE_AFTER, after);
    s.disk_id = da_query(DA_PARTITION_DISK_ID);
    s.kind = da_query(DA_FS_KIND);
    s.fat_bits = da_query(DA_FAT_BITS);
    s.ext4 = da_query(DA_FS_EXT4) == 1;
    s.primary = da_query(DA_PRIMARY) != 0;
    s.first = da_query(DA_START_SECTOR);
    s.number = da_query(DA_PARTITION_NUMBER);
    s.sectors = da_query(DA_SIZE_SECTORS);
    s.entry_state = da_query(DA_HIDE_STATE);
    s.type = da_query(DA_PARTITION_TYPE) & 0xFF;
    s.letter = da_query(DA_DRIVE_LETTER);
    s.cluster_sectors = da_query(DA_SECTORS_PER_CLUSTER);
    s.fat_count = da_query(DA_FAT_COUNT);
    s.inode = da_query(DA_INODE_PARAMETER);
    s.root_entries = da_query(DA_ROOT_ENTRIES);
    s.label = volumeLabelText(reinterpret_cast<const uint8_t*>(da_query(DA_VOLUME_LABEL)), int32_t(s.kind));
    // The disk answers outside the step reader: select it (its computer becomes current).
    da_execute(DA_DISK_ID, s.disk_id);
    if (s.disk_id) {
        s.disk_number = da_query(DA_DISK_NUMBER);
        s.archive = da_query(DA_ARCHIVE_COMPUTER) != 0;
        if (uint64_t size = da_query(DA_DISK_SECTOR_SIZE)) s.sector_size = size;
        s.cylinders = da_query(DA_DISK_CYLINDERS);
        s.heads = da_query(DA_DISK_MAX_HEAD) + 1;
        s.sectors_per_track = da_query(DA_DISK_SECTORS_PER_TRACK);
        if (const uint64_t c = s.cylinder_sectors()) {
            s.first_cylinder = s.first / c;
            s.last_cylinder = (s.first + (s.sectors ? s.sectors - 1 : 0)) / c;
        }
    }
    s.kind_name = fsKindName(int32_t(s.kind), uint32_t(s.fat_bits == 12 ? 12 : 16), s.ext4);
    s.type_text = partitionTypeText(uint8_t(s.type));
    // A step names the partition as the wipe's description does: by what it holds, else its type.
    s.name_words = partitionNameWords(uint8_t(s.type), s.kind ? s.kind_name : FXWString());
    if (is_drive_letter(s.letter)) {
        const char16_t text[] = {char16_t(s.letter), u':', 0};
        s.letter_text = FXWString(text);
    } else {
        s.letter_text = FXWString(u"-");
    }
    return s;
}

bool has_clusters(uint64_t kind) {
    return kind >= resizer::FS_KIND_REISERFS && kind <= resizer::FS_KIND_FAT32;
}

// The change in place of a partition: moved, converted, resized, or none of these.
int change_text(const side& before, const side& after) {
    const bool moved = before.disk_id != after.disk_id || (before.first_cylinder != after.first_cylinder &&
                                                           before.last_cylinder != after.last_cylinder);
    const bool kind_changed = before.kind != after.kind;
    bool size_changed;
    if (before.cylinder_sectors() &&
        before.cylinder_sectors() * before.sector_size == after.cylinder_sectors() * after.sector_size)
        size_changed =
            before.last_cylinder - before.first_cylinder != after.last_cylinder - after.first_cylinder;
    else
        size_changed = before.bytes() != after.bytes();
    const bool same_primary = before.primary == after.primary;
    if (moved) {
        if (after.kind == 0) return 1015;
        if (kind_changed) return 1014;
        return size_changed ? 1013 : 1012;
    }
    if (after.kind == 0) return same_primary ? 1009 : 1010;
    if (kind_changed) return size_changed ? 1011 : 1010;
    if (size_changed) return same_primary ? 1016 : 1011;
    return same_primary ? 1009 : 1010;
}

int operation_text(uint32_t code, uint64_t extra, const side& before, const side& after) {
    switch (code) {
    case 2:
        return 1001;
    case 6:
        return change_text(before, after);
    case 7:
    case 55:
        if (before.archive) return after.kind ? 1034 : 1037;
        return after.kind ? 1017 : 1020;
    case 8:
    case 9:
        return 1021;
    case 10:
        return 1022;
    case 28:
        return extra ? 1042 : 1008;
    case 30:
        return before.archive ? 1035 : 1018;
    case 31:
        return before.archive ? 1036 : 1019;
    case 37:
        return after.entry_state == 2 ? 1025 : after.entry_state == 1 ? 1024 : 1026;
    case 40:
        return 1028;
    case 41:
        return after.type ? 1030 : 1029;
    case 42:
        return 1031;
    case 49:
        return 1040;
    case 53:
        return 1027;
    case 56:
        return 1023;
    case 74:
        return 1041;
    case 79:
        return 1005;
    case 81:
        return 1006;
    case 84:
        return 1007;
    default:
        return -1;
    }
}

icu::Formattable as_number(uint64_t v) {
    return icu::Formattable(int64_t(v));
}
icu::Formattable flag(bool v) {
    return icu::Formattable(int32_t(v ? 1 : 0));
}
icu::Formattable wide(const FXWString& text) {
    return icu::Formattable(icu::UnicodeString(text));
}

FXWString size_text(uint64_t bytes) {
    return areaSizeText(bytes);
}

// A type with its code, for two types that have one plain name: "FAT16 (0x06)".
FXWString typeWithCodeWords(uint8_t type) {
    FXWString code;
    code.format(L" (0x%02X)", unsigned(type));
    return partitionTypeWords(type) + code;
}

// The schedule's line of a delete or a format: 499's arguments, then {44} the partition's number,
// {45} whether it has a label ({19}), {46} whether a format leaves the label out, {47} delete or
// format.
constexpr int TEXT_DELETE_OR_FORMAT_STEP = 2095;

// The arguments of catalogue text 499 for a partition step: the 41 that describe the change, then
// the partition's name in a sentence before and after, and whether that name changes.
FXWString partition_step_text(const icu::Formattable& step, const icu::Formattable& marker,
                              const FXWString& operation, uint32_t code, side before, side after) {
    const bool moved = before.disk_id != after.disk_id && !before.archive;
    // A change or copy that carries the file system as it is names it as it was.
    if ((code == 6 || code == 7 || code == 55) && after.kind == 0) {
        after.kind = before.kind;
        after.kind_name = before.kind_name;
        after.label = before.label;
    }
    // A step names the partition by what it holds, and says "becomes" where that changes. A change
    // of the type itself is said by the types; two types of one plain name by their codes.
    bool name_changed = before.name_words != after.name_words;
    if (code == 49 && before.type != after.type) {
        name_changed = true;
        before.name_words = partitionTypeWords(uint8_t(before.type));
        after.name_words = partitionTypeWords(uint8_t(after.type));
        if (before.name_words == after.name_words) {
            before.name_words = typeWithCodeWords(uint8_t(before.type));
            after.name_words = typeWithCodeWords(uint8_t(after.type));
        }
    }
    const int unit = size_unit_for(double(std::max(before.bytes(), after.bytes())), 0);
    before.size_text = format_size(double(before.bytes()), unit);
    after.size_text = format_size(double(after.bytes()), unit);
    const auto cluster_text = [](const side& s) {
        return format_size(double(s.cluster_sectors * s.sector_size), 1);
    };
    const FXWString cluster_before = cluster_text(before), cluster_after = cluster_text(after);
    const bool fat_before = resizer::IsFatKind(int32_t(before.kind)),
               fat_after = resizer::IsFatKind(int32_t(after.kind));
    const bool ntfs_or_fat_before = resizer::IsNtfsOrFatKind(int32_t(before.kind));
    const bool ntfs_or_fat_after = resizer::IsNtfsOrFatKind(int32_t(after.kind));
    const bool ext_both = resizer::IsExtKind(int32_t(before.kind)) && resizer::IsExtKind(int32_t(after.kind));
    const bool types_fit = resizer::PartitionTypeMatchesKind(int32_t(after.kind), uint8_t(after.type)) &&
                           resizer::PartitionTypeMatchesKind(int32_t(before.kind), uint8_t(before.type));
    const icu::Formattable args[48] = {
        step,
        marker,
        wide(operation),
        as_number(before.disk_number),
        flag(moved),
        as_number(after.disk_number),
        wide(before.letter_text),
        wide(after.letter_text),
        flag(before.letter_text != after.letter_text),
        as_number(before.type),
        wide(before.type_text),
        flag(!before.type_text.isEmpty()),
        as_number(after.type),
        wide(after.type_text),
        flag(!after.type_text.isEmpty()),
        flag(before.type != after.type),
        wide(before.kind_name),
        wide(after.kind_name),
        flag(after.kind != 0 && before.kind_name != after.kind_name),
        wide(before.label),
        wide(after.label),
        flag(before.label != after.label),
        flag(ntfs_or_fat_before || is_drive_letter(before.letter) || is_drive_letter(after.letter)),
        flag(!types_fit),
        flag(resizer::MaxLabelLength(int32_t(before.kind)) > 0 ||
             resizer::MaxLabelLength(int32_t(after.kind)) > 0),
        wide(before.size_text),
        wide(after.size_text),
        flag(before.size_text != after.size_text),
        wide(cluster_before),
        wide(cluster_after),
        flag(ntfs_or_fat_after),
        flag(before.kind == after.kind && has_clusters(after.kind) &&
             before.cluster_sectors * before.sector_size != after.cluster_sectors * after.sector_size),
        as_number(before.fat_count),
        as_number(after.fat_count),
        flag(fat_before && fat_after && before.fat_count != after.fat_count),
        wide(format_size(double(before.inode), 0)),
        wide(format_size(double(after.inode), 0)),
        flag(ext_both && before.inode != after.inode),
        as_number(before.root_entries),
        as_number(after.root_entries),
        flag(before.kind == after.kind && before.root_entries != after.root_entries),
        // The sentence's own words (the type table's names above stay for patterns that want them).
        wide(before.name_words),
        wide(after.name_words),
        flag(name_changed),
        // A delete or a format names the partition by its number and label, and a format that
        // lays down no label says that the old one is not kept.
        as_number(before.number),
        flag(!before.label.isEmpty()),
        flag(code == DA_FORMAT && !before.label.isEmpty() && after.label.isEmpty()),
        icu::Formattable(code == DA_DELETE_PARTITION ? "delete" : "format"),
    };
    const bool named = code == DA_DELETE_PARTITION || code == DA_FORMAT;
    return fill(named ? TEXT_DELETE_OR_FORMAT_STEP : 499, args, named ? 48 : 44);
}

// A delete's or a format's words followed, where a volume in the partition is larger than its entry
// by its own header, by that volume with its own size ({1}): it runs past the entry's end.
constexpr int TEXT_VOLUME_PAST_ENTRY = 2130;

FXWString with_volume_past_entry(const FXWString& text, const side& before) {
    const stddisk* disk = find_disk_by_id(uint32_t(before.disk_id));
    if (!disk || !before.sectors) return text;
    const disk_account& a = disk->account();
    for (size_t p = 0; p < a.items.size(); ++p) {
        const account_item& entry = a.items[p];
        if (entry.what != account_item::kind::partition || entry.first != before.first ||
            entry.count != before.sectors)
            continue;
        const account_item* widest = nullptr;
        for (size_t v : volumesWithin(a, int32_t(p)))
            if (a.items[v].size_known && a.items[v].end() > entry.end() &&
                (!widest || a.items[v].count > widest->count))
                widest = &a.items[v];
        if (!widest) return text;
        const icu::Formattable args[] = {wide(text), wide(accountVolumeText(*widest, a.sector_size))};
        return fill(TEXT_VOLUME_PAST_ENTRY, args, 2);
    }
    return text;
}

FXWString utf8_text(const std::string& text) {
    return FXWString(text.c_str(), "UTF-8");
}

// The file system of a partition or volume as the lists name it; "Unknown" without an analysis.
FXWString fs_name_of(const holder_snapshot& a) {
    if (!a.has_info) return text_of(1463);
    const int32_t kind = a.info.kind;
    const uint32_t width = kind == resizer::FS_KIND_FAT16 && (a.info.fs_flags & 1) ? 12 : 16;
    return fsKindName(kind, width, resizer::IsExtKind(kind) && (a.info.fs_flags & resizer::FS_FLAG_EXT4));
}

FXWString label_of(const holder_snapshot& a) {
    return a.has_info ? volumeLabelText(a.info.label, a.info.kind, a.whole_label) : FXWString();
}

// The entries of a table libblkid read, each named by what it found inside, else by its type.
std::vector<FXWString> foreign_partition_pieces(const foreign_signature& found) {
    std::vector<FXWString> pieces;
    for (const foreign_partition& p : found.partitions) {
        const icu::Formattable name[] = {as_number(p.number), flag(!p.name.empty()), wide(utf8_text(p.name))};
        // What libblkid found in it, else what its type GUID says it is for.
        const FXWString volume = p.type.empty() ? FXWString() : foreignTypeText(p.type);
        const FXWString size = size_text(p.count * 512);
        if (p.mbr_type) {
            // An MBR's entry: named by what it holds, else by its type, as the engine's own are.
            const partition_words words = partitionWords(p.mbr_type, volume, utf8_text(p.label), size);
            pieces.push_back(areaWithDetails(
                fill(1625, name, 3), words.name.isEmpty() ? words.details : words.name + FXWString(u", ") + words.details));
            continue;
        }
        pieces.push_back(
            areaWithDetails(fill(1625, name, 3), guidPartitionDetails(p.type_guid, volume, utf8_text(p.label), size)));
    }
    return pieces;
}

FXWString joined_pieces(const std::vector<FXWString>& pieces) {
    FXWString list;
    for (const FXWString& piece : pieces) {
        if (!list.isEmpty()) list += FXWString(u"; ");
        list += piece;
    }
    return list;
}

// What names the volume that claims the disk: libblkid's type for a foreign claim, the engine's
// own kind (engineKindType) for a volume it knows.
std::string claim_type(const disk_contents& c) {
    if (c.claim == DISK_CLAIM_FOREIGN || (c.table && c.foreign.beside_table)) return c.foreign.type;
    if (c.claim != DISK_CLAIM_VOLUME || c.areas.empty() || !c.areas.front().has_info) return {};
    return engineKindType(c.areas.front().info.kind);
}

// The volume at the disk's start that claims it, as the disk's account holds it: the first one there
// of the claim's kind, else the first volume found at the disk's first sector; null where the
// account has none.
const account_item* claiming_volume(const disk_contents& c) {
    const std::string type = claim_type(c);
    for (const account_item& item : c.account.items)
        if (item.what == account_item::kind::volume && item.within < 0 && namesVolumeType(type, item.type))
            return &item;
    // A claim that names no one kind (an ambivalent probe's), or the engine's reading of its own
    // kind: the volume at the first sector.
    if (c.claim != DISK_CLAIM_VOLUME && (c.claim != DISK_CLAIM_FOREIGN || type.find(" / ") == std::string::npos))
        return nullptr;
    for (const account_item& item : c.account.items)
        if (item.what == account_item::kind::volume && item.within < 0 && item.first == 0) return &item;
    return nullptr;
}

// A volume's size as its extent gives it; where its kind records none, the most it can be.
FXWString volume_size_text(const disk_contents& c, const account_item* volume) {
    return volume ? accountSizeText(*volume, c.sector_size) : size_text(c.bytes);
}

// The volumes the account finds at the disk's start, as indexes of its items.
std::vector<size_t> start_volumes(const disk_contents& c) {
    std::vector<size_t> out;
    for (size_t i = 0; i < c.account.items.size(); ++i)
        if (c.account.items[i].what == account_item::kind::volume && c.account.items[i].within < 0) out.push_back(i);
    return out;
}

// The account's partition that starts at `first`, as an index of its items; -1 for none.
int32_t account_partition_at(const disk_contents& c, uint64_t first) {
    for (size_t i = 0; i < c.account.items.size(); ++i)
        if (c.account.items[i].what == account_item::kind::partition && c.account.items[i].first == first)
            return int32_t(i);
    return -1;
}

// The volumes a whole disk's words name themselves: the one that claims the disk, or each one at its
// start where several are named there, and in each partition the one volume it is named by.
std::vector<size_t> volumes_named(const disk_contents& c, bool all_at_start) {
    std::vector<size_t> named;
    if (all_at_start) {
        named = start_volumes(c);
    } else if (const account_item* own = claiming_volume(c)) {
        named.push_back(size_t(own - c.account.items.data()));
    } else if (c.claim == DISK_CLAIM_GPT) {
        // A GUID table's words name the first volume at the start.
        const std::vector<size_t> at_start = start_volumes(c);
        if (!at_start.empty()) named.push_back(at_start.front());
    }
    const auto add = [&](uint64_t first, const std::string& kind) {
        if (const int32_t p = account_partition_at(c, first); p >= 0)
            for (size_t v : soleVolumeNamed(c.account, p, kind))
                named.push_back(v);
    };
    for (const holder_snapshot& a : c.areas)
        if (a.is_partition)
            add(a.first_sector, a.has_info && a.info.kind ? engineKindType(a.info.kind) : a.found_type);
    const uint64_t units = c.sector_size > 512 ? c.sector_size / 512 : 1;
    for (const foreign_partition& p : c.foreign.partitions)
        add(p.first / units, p.type);
    return named;
}

// The partition of a changed MBR entry as every page names it: by the file system found in it, else
// by what libblkid found there, and only where neither found anything by the entry's type.
FXWString changed_entry_name(const schedule_step::mbr_change& c, uint8_t type) {
    if (const holder_snapshot* p = c.partition.get()) {
        if (p->has_info && p->info.kind != 0) return fs_name_of(*p);
        if (!p->found_type.empty()) {
            foreign_signature found;
            found.type = p->found_type;
            return foreignSignatureText(found);
        }
    }
    return partitionTypeWords(type);
}

// The other MBR entries a step's table write changes, each in words: the partition that becomes
// active or stops being so, a new type, the extended partition's new size or its removal.
FXWString mbr_changes_text(const std::vector<schedule_step::mbr_change>& changes, uint64_t sector_size) {
    std::vector<FXWString> pieces;
    for (const schedule_step::mbr_change& c : changes) {
        const icu::Formattable number{int64_t(c.slot + 1)};
        if (!c.will.used()) {
            icu::Formattable args[] = {number, wide(changed_entry_name(c, c.was.type()))};
            pieces.push_back(fill(TEXT_MBR_ENTRY_REMOVED, args, 2));
            continue;
        }
        const bool extended = is_extended_type(c.will.type());
        if ((c.was.boot() & 0x80) != (c.will.boot() & 0x80)) {
            icu::Formattable args[] = {number, wide(changed_entry_name(c, c.will.type()))};
            pieces.push_back(fill((c.will.boot() & 0x80) ? TEXT_MBR_ACTIVE : TEXT_MBR_NOT_ACTIVE, args, 2));
        }
        if (c.was.type() != c.will.type()) {
            icu::Formattable args[] = {number, wide(typeWithCodeWords(c.will.type()))};
            pieces.push_back(fill(TEXT_MBR_TYPE, args, 2));
        }
        if (c.was.start() != c.will.start() || c.was.count() != c.will.count()) {
            icu::Formattable args[] = {wide(size_text(uint64_t(c.will.count()) * sector_size)),
                                       as_number(c.will.count()), as_number(c.will.start()), flag(extended),
                                       number};
            pieces.push_back(fill(TEXT_MBR_AREA, args, 5));
        }
    }
    return joined_pieces(pieces);
}

// Whether the disk is one member of a volume of several whole disks (a btrfs) that its wipe takes
// whole: not where the volume keeps all of its data on the other members, which are listed
// (withMembersElsewhere then says so).
bool spans_and_is_lost(const disk_contents& c) {
    if (c.claim != DISK_CLAIM_FOREIGN || c.foreign.raid_member || c.foreign.devices < 2) return false;
    const account_item* own = claiming_volume(c);
    return !own || own->losses_kept == 0 || c.other_members.size() + own->losses_kept < c.foreign.devices;
}

// The step that clears a disk wiped whole, named by what the disk holds: the partitions of its
// table (an MBR, a GUID table or another table libblkid reads), or the volume that fills it without
// a table. "Partition table" is said only of a disk that has one.
FXWString whole_disk_words(const icu::Formattable& step, const icu::Formattable& marker, uint64_t disk_number,
                           const disk_contents& c, bool& all_at_start) {
    const icu::Formattable disk = as_number(disk_number);
    if (c.claim == DISK_CLAIM_VOLUME || (c.claim == DISK_CLAIM_FOREIGN && !c.foreign.table)) {
        FXWString kind, label;
        // The engine's own kinds are named as the lists name them ("the FAT32 volume"); libblkid's
        // by a name that says what they are ("the LUKS encrypted volume", "the Linux RAID member").
        int phrase = 1623;
        if (c.claim == DISK_CLAIM_VOLUME) {
            kind = c.areas.empty() ? text_of(1463) : fs_name_of(c.areas.front());
            label = c.areas.empty() ? FXWString() : label_of(c.areas.front());
        } else {
            kind = foreignSignatureText(c.foreign);
            label = utf8_text(c.foreign.label);
            phrase = TEXT_FOREIGN_VOLUME;
        }
        const account_item* own = claiming_volume(c);
        const icu::Formattable volume[] = {wide(kind), flag(!label.isEmpty()), wide(label),
                                           wide(volume_size_text(c, own))};
        const icu::Formattable args[] = {step, marker, wide(fill(phrase, volume, 4)), disk};
        // Sectors after the volume's own end go too, and are said apart from it.
        const uint64_t rest = own && own->size_known && own->end() < c.account.sectors
                                  ? (c.account.sectors - own->end()) * c.sector_size
                                  : 0;
        if (spans_and_is_lost(c)) {
            // One member of a volume of several devices: the whole volume goes, not only this disk.
            FXWString others;
            for (uint32_t n : c.other_members)
                others += (others.isEmpty() ? FXWString() : FXWString(u", ")) + FXWString(std::to_string(n).c_str());
            const icu::Formattable spans[] = {step, marker, wide(fill(phrase, volume, 4)), disk,
                                              as_number(c.foreign.devices), as_number(c.other_members.size()),
                                              wide(others)};
            return fill(TEXT_SPANNING_VOLUME, spans, 7);
        }
        if (c.claim == DISK_CLAIM_FOREIGN && c.foreign.covers_partitions && rest) {
            // The partitions that share the volume's sectors go with it, and so do those after it:
            // each is named on its side of the volume's end.
            foreign_signature inside = c.foreign, after = c.foreign;
            const uint64_t end_units = own->end() * (c.sector_size / 512 ? c.sector_size / 512 : 1);
            std::erase_if(inside.partitions, [&](const foreign_partition& p) { return p.first >= end_units; });
            std::erase_if(after.partitions, [&](const foreign_partition& p) { return p.first < end_units; });
            const std::vector<FXWString> in = foreign_partition_pieces(inside), out = foreign_partition_pieces(after);
            const icu::Formattable at_start[] = {step, marker, wide(fill(phrase, volume, 4)), disk,
                                                 as_number(in.size()), wide(joined_pieces(in)),
                                                 as_number(out.size()), wide(joined_pieces(out))};
            return fill(TEXT_VOLUME_AT_START, at_start, 8);
        }
        if (c.claim == DISK_CLAIM_FOREIGN && c.foreign.covers_partitions) {
            // The partitions inside the volume's extent go with it, and are named.
            const std::vector<FXWString> pieces = foreign_partition_pieces(c.foreign);
            const icu::Formattable over[] = {step, marker, wide(fill(phrase, volume, 4)), disk,
                                             as_number(pieces.size()), wide(joined_pieces(pieces))};
            return fill(TEXT_VOLUME_OVER_PARTITIONS, over, 6);
        }
        if (c.claim != DISK_CLAIM_FOREIGN || !c.foreign.raid_member) {
            const std::vector<size_t> at_start = start_volumes(c);
            if (at_start.size() >= 2) {
                // Several volumes start at the first sector (a volume made over an older one that
                // left its signature): each is named with its own label and size, and the sectors
                // after the furthest one's end go too.
                FXWString list;
                uint64_t end = 0;
                bool known = true;
                for (size_t i : at_start) {
                    const account_item& v = c.account.items[i];
                    const FXWString text = accountVolumeText(v, c.sector_size);
                    const icu::Formattable pair[] = {wide(list), wide(text)};
                    list = list.isEmpty() ? text : fill(TEXT_LIST_AND, pair, 2);
                    end = std::max(end, v.end());
                    known &= v.size_known;
                }
                const uint64_t after = known && end < c.account.sectors ? (c.account.sectors - end) * c.sector_size : 0;
                all_at_start = true;
                const icu::Formattable several[] = {step, marker, wide(list), disk, flag(after != 0),
                                                    wide(size_text(after))};
                return fill(TEXT_SEVERAL_AT_START, several, 6);
            }
            if (!rest) return fill(1622, args, 4);
            const icu::Formattable without_table[] = {step, marker, wide(fill(phrase, volume, 4)), disk,
                                                      wide(size_text(rest))};
            return fill(TEXT_VOLUME_AT_START_WITHOUT_TABLE, without_table, 5);
        }
        // A member that libblkid names beside a table: the disk is not one "without a partition
        // table". A RAID member keeps the set's own table at its start, which goes too; another
        // member (an LVM physical volume) is no RAID set, and the table beside it goes with it.
        if (!raidSetType(c.foreign.type)) return fill(TEXT_MEMBER_BESIDE_TABLE, args, 4);
        return fill(c.foreign.set_table == "gpt" ? TEXT_RAID_SET_GUID_TABLE : 1635, args, 4);
    }
    FXWString operation;
    std::vector<FXWString> pieces;
    bool unlisted = false;
    if (c.claim == DISK_CLAIM_GPT || c.claim == DISK_CLAIM_FOREIGN) {
        if (c.claim == DISK_CLAIM_GPT || (c.foreign.type == "gpt" && !c.foreign.backup_header)) {
            operation = text_of(1621);
        } else if (c.foreign.backup_header) {
            const icu::Formattable type[] = {wide(foreignSignatureText(c.foreign))};
            operation = fill(TEXT_CLEAR_TABLE, type, 1);
        } else {
            const icu::Formattable type[] = {wide(foreignTableText(c.foreign.type))};
            operation = fill(TEXT_CLEAR_TABLE, type, 1);
        }
        // A GUID table libblkid could not read: its partitions are there, but cannot be named.
        unlisted = !c.foreign.table;
        pieces = foreign_partition_pieces(c.foreign);
    } else if (c.table) {
        operation = text_of(1008);
        for (const holder_snapshot& a : c.areas) {
            // A partition at whose start the account finds several volumes is named by their kinds;
            // each is then named once with its own label and size (volumes_named names none of them).
            const int32_t in = account_partition_at(c, a.first_sector);
            const bool several = in >= 0 && volumesWithin(c.account, in).size() >= 2;
            const FXWString fs = a.has_info && a.info.kind != 0 && !several ? fs_name_of(a) : FXWString();
            // Where the engine knows no file system, what libblkid found there names it.
            const bool found = fs.isEmpty() && !a.found_type.empty() && !several;
            foreign_signature volume;
            volume.type = a.found_type;
            const FXWString kinds = several ? volumeKindsText(c.account, in) : FXWString();
            FXWString label = found ? utf8_text(a.found_label) : several ? FXWString() : label_of(a);
            // A FAT's label its boot sector alone keeps, which the engine's reader does not.
            if (label.isEmpty() && in >= 0) label = fatLabelOfAccount(c.account, in);
            const partition_words words =
                partitionWords(a.type, fs, label,
                               size_text(a.sector_count * c.sector_size),
                               found ? foreignSignatureText(volume) : kinds);
            const icu::Formattable name[] = {flag(!words.name.isEmpty()), wide(words.name)};
            pieces.push_back(areaWithDetails(fill(1634, name, 2), words.details));
        }
    } else {
        const icu::Formattable args[] = {step, marker, disk};
        return fill(1629, args, 3);
    }
    const FXWString list = joined_pieces(pieces);
    if (c.claim == DISK_CLAIM_GPT) {
        // A volume made at the disk's start before the GUID table was written over it: its
        // superblock outside the partitions, its extent over them or before them.
        for (const account_item& v : c.account.items) {
            if (v.what != account_item::kind::volume || v.within >= 0) continue;
            bool shares = false;
            for (const account_item& p : c.account.items)
                shares |= p.what == account_item::kind::partition && p.first < v.end() && v.first < p.end();
            const FXWString label = utf8_text(v.label);
            foreign_signature named;
            named.type = v.type;
            const icu::Formattable volume[] = {wide(foreignSignatureText(named)), flag(!label.isEmpty()), wide(label),
                                               wide(volume_size_text(c, &v))};
            const icu::Formattable args[] = {
                step, marker, wide(operation), disk, as_number(pieces.size()), wide(list),
                wide(fill(shares ? TEXT_VOLUME_UNDER_GUID_TABLE : TEXT_VOLUME_BESIDE_TABLE, volume, 4))};
            return fill(TEXT_CLEAR_TABLE_AND_VOLUME, args, 7);
        }
    }
    if (c.table && c.foreign.beside_table && c.beside_table_sectors) {
        // The volume beside the partitions goes with them: it is named after them.
        const FXWString label = utf8_text(c.foreign.label);
        const icu::Formattable volume[] = {wide(foreignSignatureText(c.foreign)), flag(!label.isEmpty()),
                                           wide(label),
                                           wide(size_text(c.beside_table_sectors * c.sector_size))};
        const icu::Formattable args[] = {step,
                                         marker,
                                         wide(operation),
                                         disk,
                                         as_number(pieces.size()),
                                         wide(list),
                                         wide(fill(TEXT_VOLUME_BESIDE_TABLE, volume, 4))};
        return fill(TEXT_CLEAR_TABLE_AND_VOLUME, args, 7);
    }
    const icu::Formattable args[] = {step,        marker, wide(operation), disk, as_number(pieces.size()),
                                     flag(unlisted), wide(list)};
    return fill(1620, args, 7);
}

// The whole disk's words, followed by every volume of its account they do not name themselves (a
// second signature in a partition, a volume at the start beside the one that claims the disk) and,
// for a volume of several devices, where its other members are.
FXWString whole_disk_text(const icu::Formattable& step, const icu::Formattable& marker, uint64_t disk_number,
                          const disk_contents& c, const stddisk* disk) {
    bool all_at_start = false;
    FXWString text = whole_disk_words(step, marker, disk_number, c, all_at_start);
    text = withVolumesNotNamed(text, c.account, 0, c.account.sectors, volumes_named(c, all_at_start));
    // A member of a btrfs over several whole disks names the other disks itself.
    const bool spanning = spans_and_is_lost(c);
    if (disk && !spanning) text = withMembersElsewhere(text, *disk, 0, c.account.sectors);
    return text;
}

} // namespace

FXWString catalogueText(int n) {
    return n >= 0 && n < MESSAGE_COUNT && message_texts[n]
               ? FXWString(reinterpret_cast<const UChar*>(message_texts[n]))
               : FXWString();
}

uint64_t scheduleWorkScale(uint64_t sum) {
    return sum >= 0x10000 ? sum / 0xFFFF + 1 : 1;
}

FXWString partitionTypeText(uint8_t type) {
    if (const char* name = partition_type_name(type)) return FXWString(name);
    FXWString hex;
    hex.format(L"%X", unsigned(type));
    return text_of(1463) + FXWString(u"(") + hex + FXWString(u")");
}

FXWString typeWithCodeText(uint8_t type) {
    FXWString code;
    code.format(L" (0x%x)", unsigned(type));
    return partitionTypeText(type) + code;
}

FXWString fsKindName(int32_t kind, uint32_t fat_width, bool ext4) {
    static const int texts[] = {514, 516, 506, 505, 515, 508, 509, 512};
    constexpr int TEXT_EXT4 = 1536;
    if (kind == resizer::FS_KIND_FAT16 && fat_width == 12) return text_of(507);
    if (ext4 && resizer::IsExtKind(kind)) return text_of(TEXT_EXT4);
    return text_of(kind >= 0 && kind < 8 ? texts[kind] : 1463);
}

FXWString partitionTypeFsText(uint8_t type, int32_t kind, bool ext4, uint32_t fat_width) {
    if (resizer::PartitionTypeMatchesKind(kind, type)) {
        FXWString text = fsKindName(kind, fat_width, ext4);
        if (type == 0x0C || type == 0x0E || type == 0x0F) text += FXWString(u" (LBA)");
        return text;
    }
    if (kind != 0 || resizer::FsKindOfPartitionType(type) != 0) {
        icu::Formattable args[] = {wide(fsKindName(kind, fat_width, ext4)), wide(typeWithCodeText(type))};
        return fill(453, args, 2);
    }
    return typeWithCodeText(type);
}

FXWString volumeLabelText(const uint8_t* label, int32_t kind, const std::string& whole) {
    const uint32_t n = std::min<uint32_t>(resizer::ShownLabelLength(kind), LABEL_BYTES);
    if (!label || n == 0) return FXWString();
    if (resizer::IsNtfsKind(kind)) {
        if (!whole.empty()) return FXWString(whole.c_str(), "UTF-8");
        std::u16string units;
        for (uint32_t i = 0; i + 1 < n; i += 2)
            units.push_back(char16_t(get_le16(label + i)));
        while (!units.empty() && units.back() <= 32)
            units.pop_back();
        // The first half of a character whose second half did not fit: the label goes on.
        if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF) units.back() = u'\u2026';
        return FXWString(units.c_str());
    }
    uint32_t length = n;
    while (length && label[length - 1] < 33)
        --length;
    UConverter* converter = resizer::IsFatKind(kind)   ? fat_label_converter()
                            : resizer::IsExtKind(kind) ? ext_label_converter()
                                                       : default_label_converter();
    if (!converter) return FXWString(std::string(reinterpret_cast<const char*>(label), length).c_str());
    // Read as the account reads libblkid's bytes of the same label (label_utf8_of_kind).
    return FXWString(label_from_bytes(reinterpret_cast<const char*>(label), int32_t(length), converter));
}

FXWString volumeLabelText() {
    const char* whole = reinterpret_cast<const char*>(da_query(DA_FOUND_LABEL));
    return volumeLabelText(reinterpret_cast<const uint8_t*>(da_query(DA_VOLUME_LABEL)),
                           int32_t(da_query(DA_FS_KIND)), whole ? std::string(whole) : std::string());
}

std::array<uint8_t, 64> volumeLabelBytes(const FXWString& text, int32_t kind) {
    std::array<uint8_t, 64> bytes{};
    const uint32_t n = std::min<uint32_t>(resizer::MaxLabelLength(kind), LABEL_BYTES);
    const icu::UnicodeString source(text);
    if (resizer::IsNtfsKind(kind)) {
        for (int32_t i = 0; i < source.length() && uint32_t(i) * 2 + 1 < n; ++i)
            put_le16(&bytes[size_t(i) * 2], uint16_t(source.charAt(i)));
        return bytes;
    }
    UConverter* converter = resizer::IsFatKind(kind)   ? fat_label_converter()
                            : resizer::IsExtKind(kind) ? ext_label_converter()
                                                       : default_label_converter();
    if (!converter || n == 0) return bytes;
    // Converted whole, then cut at a character boundary that fits.
    for (int32_t length = source.length(); length > 0; --length) {
        UErrorCode status = U_ZERO_ERROR;
        char out[LABEL_BYTES + 8];
        const int32_t written =
            source.tempSubString(0, length).extract(out, int32_t(sizeof out), converter, status);
        if (U_SUCCESS(status) && written >= 0 && uint32_t(written) <= n) {
            std::memcpy(bytes.data(), out, size_t(written));
            return bytes;
        }
    }
    return bytes;
}

void setVolumeLabelText(const FXWString& text) {
    std::array<uint8_t, 64> bytes = volumeLabelBytes(text, int32_t(da_query(DA_FS_KIND)));
    // The engine copies the bytes: the buffer may go when the command returns.
    da_execute(DA_VOLUME_LABEL, reinterpret_cast<uint64_t>(bytes.data()));
}

FXWString diskBusText(uint32_t kind) {
    static const int texts[] = {1147, 1133, 1132, 1130, 1151, 1139, 1155, 1146};
    return text_of(kind >= 1 && kind <= 8 ? texts[kind - 1] : 1464);
}

std::vector<FXWString> buildScheduleText(uint64_t step, bool backup) {
    clearScheduleSteps();
    const uint32_t view = backup ? DA_BACKUP_PLAN : DA_SCHEDULE_VIEW;
    // Reading the schedule is not planning: the selection changes it makes, and the pushes and pops
    // that put the selection back, must not enter the journal (an append there would also discard
    // the redo part). The journal switch is saved and set through codes that are never journaled,
    // and it is saved before the selection so that the pop restores the selection unjournaled too.
    da_execute(DA_PUSH, DA_PUSH_MARKER);
    da_execute(DA_PUSH, DA_NO_JOURNAL);
    da_execute(DA_NO_JOURNAL, 1);
    da_execute(DA_PUSH, DA_DISK_ID);
    da_execute(view, 1);
    std::vector<uint64_t> durations;
    uint64_t number = 0;
    da_execute(DA_SCHEDULE_CURSOR, 0);
    while (da_query(DA_SCHEDULE_CURSOR)) {
        ++number;
        const uint32_t code = uint32_t(da_query(DA_STEP_OPERATION));
        const uint64_t extra = da_query(DA_STEP_VALUE);
        FXWString text;
        const icu::Formattable n{int64_t(number)};
        const icu::Formattable marker{icu::UnicodeString(u"%??")};
        if (code == DA_USER_OPERATION) {
            da_execute(DA_SCHEDULE_AFTER, 1);
            FXWString description;
            if (FXQUserDAOperation* o = findOperation(da_query(DA_USER_OPERATION))) o->describe(description);
            icu::Formattable args[] = {n, marker, icu::Formattable(description)};
            text = fill(500, args, 3);
        } else {
            const side before = read_side(false), after = read_side(true);
            const int op = operation_text(code, extra, before, after);
            const FXWString op_text = op >= 0 ? text_of(op) : FXWString();
            const bool moved = before.disk_id != after.disk_id && !before.archive;
            const schedule_step* current = engine().schedule_cursor;
            if (code == 28 && extra == 0 && current && current->wiped) {
                text = whole_disk_text(n, marker, before.disk_number, *current->wiped,
                                       find_disk_by_id(uint32_t(before.disk_id)));
            } else if (code == 79) {
                icu::Formattable args[] = {n, marker, wide(op_text)};
                text = fill(500, args, 3);
            } else if (code == 28 || code == 30 || code == 31 || code == 41 || code == 81) {
                icu::Formattable args[] = {n,
                                           marker,
                                           wide(op_text),
                                           as_number(before.disk_number),
                                           flag(moved),
                                           as_number(after.disk_number),
                                           as_number(extra),
                                           flag(code == 28 && extra != 0)};
                text = fill(501, args, 8);
            } else {
                text = partition_step_text(n, marker, op_text, code, before, after);
                if (code == DA_DELETE_PARTITION || code == DA_FORMAT)
                    text = with_volume_past_entry(text, before);
            }
            if (current && !current->mbr_changes.empty()) {
                icu::Formattable args[] = {wide(text), wide(mbr_changes_text(current->mbr_changes, before.sector_size))};
                text = fill(TEXT_MBR_CHANGES, args, 2);
            }
        }
        steps.push_back({text, 0});
        durations.push_back(da_query(DA_STEP_DURATION));
        da_execute(DA_SCHEDULE_CURSOR, 1);
    }
    da_execute(view, 0);
    da_execute(DA_POP, DA_PUSH_MARKER);

    FXWString count;
    count.format(L"%llu", (unsigned long long)steps.size());
    unsigned __int128 sum = 0;
    for (uint64_t d : durations)
        sum += d;
    const uint64_t scale = scheduleWorkScale(sum > UINT64_MAX ? UINT64_MAX : uint64_t(sum));
    display = {};
    display.steps = steps.size();
    display.work_scale = scale;
    std::vector<FXWString> out;
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].text.findAndReplace(u"%??", count);
        steps[i].work = durations[i] / scale;
        display.total_work += steps[i].work;
        out.push_back(steps[i].text);
    }
    goToScheduleStep(step);
    return out;
}

const std::vector<schedule_text_step>& scheduleSteps() {
    return steps;
}

const schedule_display_state& scheduleDisplayState() {
    return display;
}

void goToScheduleStep(uint64_t step) {
    display.work_done = 0;
    display.current = 0;
    for (uint64_t i = 0; i < step && i < steps.size(); ++i)
        nextScheduleStep();
}

void nextScheduleStep() {
    if (display.current >= display.steps) return;
    if (display.current) display.work_done += steps[display.current - 1].work;
    ++display.current;
}

void clearScheduleSteps() {
    steps.clear();
    display = {};
}
