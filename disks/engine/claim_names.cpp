#include "disks/engine/claim_names.h"

#include <unicode/msgfmt.h>

#include <set>

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/engine/schedule_text.h"
#include "files/formatting.h"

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

FXWString withVolumesElsewhere(const FXWString& words, const stddisk& disk, uint64_t first, uint64_t count) {
    FXWString out = words;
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
                FXWString place;
                if (o.within >= 0 && size_t(o.within) < a.items.size()) {
                    const icu::Formattable at[] = {icu::Formattable(int32_t(a.items[size_t(o.within)].number)),
                                                   icu::Formattable(int32_t(d->position()))};
                    place = format_message(catalogueText(TEXT_PARTITION_OF_DISK), at, 2);
                } else {
                    const icu::Formattable at[] = {icu::Formattable(int32_t(d->position()))};
                    place = format_message(catalogueText(TEXT_DISK), at, 1);
                }
                places += (places.isEmpty() ? FXWString() : FXWString(u", ")) + place;
                ++others;
            }
        }
        const bool group = v.type == "LVM2_member";
        const FXWString kind = group ? catalogueText(TEXT_VOLUME_GROUP) : foreignTypeText(v.type);
        const FXWString label(group ? v.group.c_str() : v.label.c_str(), "UTF-8");
        const icu::Formattable args[] = {icu::Formattable(out),
                                         icu::Formattable(kind),
                                         icu::Formattable(int32_t(label.isEmpty() ? 0 : 1)),
                                         icu::Formattable(label),
                                         icu::Formattable(int64_t(v.devices)),
                                         icu::Formattable(int64_t(others)),
                                         icu::Formattable(places)};
        out = format_message(catalogueText(TEXT_VOLUME_ELSEWHERE), args, 7);
    }
    return out;
}
