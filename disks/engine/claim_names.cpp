#include "disks/engine/claim_names.h"

#include <unicode/msgfmt.h>

#include <algorithm>
#include <optional>
#include <set>

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/engine/area_words.h"
#include "disks/engine/fs_info.h"
#include "disks/engine/schedule_text.h"
#include "disks/table_io.h"
#include "files/formatting.h"
#include "fsengine/generic/kinds.h"

namespace {

// The catalogue's names: one pattern that selects by libblkid's word, falling back to the word.
constexpr int TEXT_VOLUME_NAMES = 1700;
constexpr int TEXT_TABLE_NAMES = 1701;
// A GUID partition table of which only the backup header at the disk's end is left.
constexpr int TEXT_BACKUP_GPT_HEADER = 1794;
// A volume of several devices a wipe reaches, the kind of an LVM volume group, and where the others are.
constexpr int TEXT_VOLUME_ELSEWHERE = 1904;
constexpr int TEXT_VOLUME_GROUP = 1905;
constexpr int TEXT_PARTITION_OF_DISK = 1906;
constexpr int TEXT_DISK = 1907;
// The same for a volume that keeps all of its data on its other devices (a mirror, parity).
constexpr int TEXT_VOLUME_KEPT_ELSEWHERE = 1920;
// A file system whose external journal or log the wipe takes.
constexpr int TEXT_JOURNAL_TAKEN = 1921;
// A volume ({0} its kind, {1}/{2} its label, {3} its size); a size its kind does not record.
constexpr int TEXT_VOLUME = 1702;
constexpr int TEXT_SIZE_UNKNOWN = 1902;
// An md RAID set, as the kind of a volume of several devices; the volumes a range touches that the
// words do not name ({1}/{2} those it destroys, {3}/{4} those it reaches into); two joined in a list.
constexpr int TEXT_RAID_SET = 2020;
constexpr int TEXT_VOLUMES_NOT_NAMED = 2021;
constexpr int TEXT_LIST_AND = 2022;

FXWString named(int pattern, const std::string& type) {
    const icu::Formattable args[] = {icu::Formattable(icu::UnicodeString::fromUTF8(type))};
    UErrorCode status = U_ZERO_ERROR;
    icu::MessageFormat format(catalogueText(pattern), status);
    icu::UnicodeString out;
    icu::FieldPosition position;
    format.format(args, 1, out, position, status);
    return U_SUCCESS(status) && !out.isEmpty() ? FXWString(out) : FXWString(type.c_str(), "UTF-8");
}

} // namespace

FXWString foreignTypeText(const std::string& type) {
    return named(TEXT_VOLUME_NAMES, type);
}

FXWString foreignTableText(const std::string& type) {
    return named(TEXT_TABLE_NAMES, type);
}

FXWString foreignSignatureText(const foreign_signature& signature) {
    if (signature.table && signature.backup_header) return catalogueText(TEXT_BACKUP_GPT_HEADER);
    if (signature.table) return foreignTableText(signature.type);
    const std::string separator = " / ";
    FXWString out;
    for (size_t at = 0;;) {
        const size_t end = signature.type.find(separator, at);
        if (at) out += FXWString(u" / ");
        out += foreignTypeText(signature.type.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + separator.size();
    }
    return out;
}

std::string foreignSignatureUtf8(const foreign_signature& signature) {
    std::string out;
    icu::UnicodeString(foreignSignatureText(signature)).toUTF8String(out);
    return out;
}

FXWString accountSizeText(const account_item& volume, uint32_t sector_size) {
    const FXWString size = areaSizeText(volume.count * sector_size);
    if (volume.size_known) return size;
    const icu::Formattable most[] = {icu::Formattable(size)};
    return format_message(catalogueText(TEXT_SIZE_UNKNOWN), most, 1);
}

FXWString accountVolumeText(const account_item& volume, uint32_t sector_size) {
    const FXWString label(volume.label.c_str(), "UTF-8");
    const icu::Formattable args[] = {icu::Formattable(foreignTypeText(volume.type)),
                                     icu::Formattable(int32_t(label.isEmpty() ? 0 : 1)), icu::Formattable(label),
                                     icu::Formattable(accountSizeText(volume, sector_size))};
    return format_message(catalogueText(TEXT_VOLUME), args, 4);
}

bool namesVolumeType(const std::string& named, const std::string& type) {
    if (named.empty() || named.find(" / ") != std::string::npos) return false;
    return named == type || (named == "ext" && type.rfind("ext", 0) == 0);
}

std::string engineKindType(int32_t kind) {
    if (resizer::IsExtKind(kind)) return "ext";
    if (resizer::IsFatKind(kind)) return "vfat";
    switch (kind) {
    case resizer::FS_KIND_REISERFS:
        return "reiserfs";
    case resizer::FS_KIND_NTFS:
        return "ntfs";
    case resizer::FS_KIND_SWAP:
        return "swap";
    default:
        return {};
    }
}

std::vector<size_t> volumesWithin(const disk_account& account, int32_t within) {
    std::vector<size_t> volumes;
    for (size_t i = 0; i < account.items.size(); ++i)
        if (account.items[i].what == account_item::kind::volume && account.items[i].within == within)
            volumes.push_back(i);
    return volumes;
}

FXWString volumeKindsText(const disk_account& account, int32_t within) {
    FXWString kinds;
    for (size_t i : volumesWithin(account, within)) {
        const FXWString kind = foreignTypeText(account.items[i].type);
        if (kinds.isEmpty()) {
            kinds = kind;
        } else {
            const icu::Formattable pair[] = {icu::Formattable(kinds), icu::Formattable(kind)};
            kinds = format_message(catalogueText(TEXT_LIST_AND), pair, 2);
        }
    }
    return kinds;
}

FXWString fatLabelOfAccount(const disk_account& account, int32_t within) {
    const std::vector<size_t> volumes = volumesWithin(account, within);
    if (volumes.size() != 1) return FXWString();
    const account_item& v = account.items[volumes.front()];
    return v.type == "vfat" || v.type == "msdos" ? FXWString(v.label.c_str(), "UTF-8") : FXWString();
}

std::vector<size_t> soleVolumeNamed(const disk_account& account, int32_t within, const std::string& named) {
    const std::vector<size_t> volumes = volumesWithin(account, within);
    if (volumes.size() != 1 || !namesVolumeType(named, account.items[volumes.front()].type)) return {};
    return volumes;
}

FXWString withVolumesNotNamed(const FXWString& words, const disk_account& account, uint64_t first, uint64_t count,
                              const std::vector<size_t>& named) {
    if (count == 0 || first > UINT64_MAX - count) return words;
    const uint64_t end = first + count;
    FXWString lists[2];
    int64_t counts[2] = {0, 0};
    for (size_t i = 0; i < account.items.size(); ++i) {
        const account_item& v = account.items[i];
        if (v.what != account_item::kind::volume || v.count == 0 || v.first >= end || v.end() <= first ||
            std::find(named.begin(), named.end(), i) != named.end())
            continue;
        const int damaged = v.first >= first && v.end() <= end ? 0 : 1;
        const FXWString text = accountVolumeText(v, account.sector_size);
        if (counts[damaged]++ == 0) {
            lists[damaged] = text;
        } else {
            const icu::Formattable pair[] = {icu::Formattable(lists[damaged]), icu::Formattable(text)};
            lists[damaged] = format_message(catalogueText(TEXT_LIST_AND), pair, 2);
        }
    }
    if (!counts[0] && !counts[1]) return words;
    const icu::Formattable args[] = {icu::Formattable(words), icu::Formattable(counts[0]), icu::Formattable(lists[0]),
                                     icu::Formattable(counts[1]), icu::Formattable(lists[1])};
    return format_message(catalogueText(TEXT_VOLUMES_NOT_NAMED), args, 5);
}

namespace {

// The volumes that a partition wipe's words name: in each partition of the account wholly inside
// the range, the one volume the engine's analysis or libblkid's probe of the partition names it by.
// A partition the planned steps have already taken off the layout (a wipe followed by its delete)
// is named as it was listed: by the one volume in it, where there is one; one the engine never read
// names none.
std::vector<size_t> named_in_partitions(const stddisk& disk, uint64_t first, uint64_t count) {
    std::vector<size_t> named;
    const disk_account& account = disk.account();
    auto* d = const_cast<stddisk*>(&disk);
    for (size_t i = 0; i < account.items.size(); ++i) {
        const account_item& p = account.items[i];
        if (p.what != account_item::kind::partition || p.first < first || p.end() > first + count) continue;
        std::optional<std::string> kind;
        forEachHolder(d->rootTable(), [&](holder* h) {
            if (!h->isPartition() || h->first_sector != p.first) return;
            kind = std::string();
            if (const fs_info* fi = fs_info_of(h)) kind = engineKindType(fi->info.kind);
            if (const fs_cache_record* found = found_volume_of(h); kind->empty() && found) kind = found->found_type;
        });
        // A partition only the system's readers see (an entry of type 0, a logical of a 0x85 chain)
        // is no partition of the engine's words: the volume in it is named after them.
        if (!kind && !p.engine) continue;
        std::vector<size_t> in = soleVolumeNamed(account, int32_t(i), kind ? *kind : std::string());
        if (!kind)
            for (size_t v = 0; v < account.items.size() && in.empty(); ++v)
                if (account.items[v].what == account_item::kind::volume && account.items[v].within == int32_t(i))
                    in = soleVolumeNamed(account, int32_t(i), account.items[v].type);
        // A volume that runs past the range (its own header makes it larger than its entry) is only
        // reached in part: it is named after the words as damaged, with its own size.
        std::erase_if(in, [&](size_t v) { return account.items[v].end() > first + count; });
        named.insert(named.end(), in.begin(), in.end());
    }
    return named;
}

} // namespace

FXWString withVolumesElsewhere(const FXWString& words, const stddisk& disk, uint64_t first, uint64_t count) {
    return withMembersElsewhere(withVolumesNotNamed(words, disk.account(), first, count,
                                                    named_in_partitions(disk, first, count)),
                                disk, first, count);
}

namespace {

// Where an item of a listed disk's account lies, as the words say it: "partition 2 of disk 1", "disk 1".
FXWString place_text(const stddisk& d, const disk_account& a, const account_item& o) {
    if (o.within >= 0 && size_t(o.within) < a.items.size()) {
        const icu::Formattable at[] = {icu::Formattable(int32_t(a.items[size_t(o.within)].number)),
                                       icu::Formattable(int32_t(d.position()))};
        return format_message(catalogueText(TEXT_PARTITION_OF_DISK), at, 2);
    }
    const icu::Formattable at[] = {icu::Formattable(int32_t(d.position()))};
    return format_message(catalogueText(TEXT_DISK), at, 1);
}

bool journal_or_log(const account_item& v) {
    return v.type == "jbd" || v.type == "xfs_external_log";
}

// The words followed by each file system, on any listed disk and outside the range, whose external
// journal or log the range takes: it cannot be mounted without it.
FXWString with_journals_taken(const FXWString& words, const stddisk& disk, uint64_t first, uint64_t count) {
    FXWString out = words;
    for (const account_touch& t : touchedBy(disk.account(), first, count)) {
        const account_item& j = t.item;
        if (j.what != account_item::kind::volume || !journal_or_log(j) || j.log_tie.empty()) continue;
        for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d)) {
            if (!d->present()) continue;
            const disk_account& a = d->account();
            for (const account_item& o : a.items) {
                if (o.what != account_item::kind::volume || journal_or_log(o) || o.log_tie != j.log_tie) continue;
                if (d == &disk && o.first < first + count && first < o.end()) continue;
                const FXWString label(o.label.c_str(), "UTF-8");
                const icu::Formattable args[] = {icu::Formattable(out),
                                                 icu::Formattable(foreignTypeText(o.type)),
                                                 icu::Formattable(int32_t(label.isEmpty() ? 0 : 1)),
                                                 icu::Formattable(label),
                                                 icu::Formattable(place_text(*d, a, o)),
                                                 icu::Formattable(j.type == "jbd" ? "journal" : "log")};
                out = format_message(catalogueText(TEXT_JOURNAL_TAKEN), args, 6);
            }
        }
    }
    return out;
}

} // namespace

FXWString withMembersElsewhere(const FXWString& words, const stddisk& disk, uint64_t first, uint64_t count) {
    FXWString out = with_journals_taken(words, disk, first, count);
    std::set<std::pair<std::string, std::string>> said;
    for (const account_touch& t : touchedBy(disk.account(), first, count)) {
        const account_item& v = t.item;
        if (v.what != account_item::kind::volume || v.devices < 2 || v.group.empty() ||
            !said.insert({v.type, v.group}).second)
            continue;
        // The other devices of the volume, wherever the listed disks show them.
        FXWString places;
        size_t others = 0;
        for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d)) {
            if (!d->present()) continue;
            const disk_account& a = d->account();
            for (const account_item& o : a.items) {
                if (o.what != account_item::kind::volume || o.type != v.type || o.group != v.group) continue;
                if (d == &disk && o.first < first + count && first < o.end()) continue;
                const FXWString place = place_text(*d, a, o);
                places += (places.isEmpty() ? FXWString() : FXWString(u", ")) + place;
                ++others;
            }
        }
        // The devices of the volume the range takes on this disk: a volume that can lose that many
        // and has the rest listed keeps its data, one short of each.
        uint64_t lost = 0;
        for (const account_touch& u : touchedBy(disk.account(), first, count))
            if (u.item.what == account_item::kind::volume && u.item.type == v.type && u.item.group == v.group) ++lost;
        const bool kept = v.losses_kept >= lost && lost + others <= v.devices && others + v.losses_kept >= v.devices;
        const bool group = v.type == "LVM2_member";
        const FXWString kind = group                            ? catalogueText(TEXT_VOLUME_GROUP)
                               : v.type == "linux_raid_member" ? catalogueText(TEXT_RAID_SET)
                                                               : foreignTypeText(v.type);
        const FXWString label(group ? v.group.c_str() : v.label.c_str(), "UTF-8");
        const icu::Formattable args[] = {icu::Formattable(out),
                                         icu::Formattable(kind),
                                         icu::Formattable(int32_t(label.isEmpty() ? 0 : 1)),
                                         icu::Formattable(label),
                                         icu::Formattable(int64_t(v.devices)),
                                         icu::Formattable(int64_t(others)),
                                         icu::Formattable(places)};
        if (kept) {
            const icu::Formattable kept_args[] = {args[0], args[1], args[2], args[3], args[4],
                                                  icu::Formattable(int64_t(lost)), args[5], args[6]};
            out = format_message(catalogueText(TEXT_VOLUME_KEPT_ELSEWHERE), kept_args, 8);
            continue;
        }
        out = format_message(catalogueText(TEXT_VOLUME_ELSEWHERE), args, 7);
    }
    return out;
}
