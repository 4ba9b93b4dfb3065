#include "wipe/claimed_area_words.h"

#include <unicode/msgfmt.h>

#include <algorithm>

#include "disks/disk.h"
#include "disks/engine/account_names.h"
#include "disks/engine/claim_names.h"
#include "disks/engine/schedule_text.h"
#include "disks/mbr_entry.h"
#include "files/catalogue.h"
#include "files/formatting.h"

namespace {

// A claimer by the map's name ({0} its kind, {1} a file system's, {2}/{3} its label, {4}/{5} its
// size where the account gives one); two items of a list joined.
constexpr int TEXT_CLAIMER = 2062;
constexpr int TEXT_LIST_NEXT = 2063;

// What the disk's claim says claims it: a table's type, or a volume's (libblkid's word); empty
// where it says nothing single.
struct claimer {
    bool table = false;
    std::string type;
};

claimer claimer_of(const stddisk& disk) {
    if (disk.claim() == DISK_CLAIM_GPT) return {true, "gpt"};
    if (disk.claim() == DISK_CLAIM_FOREIGN) {
        const foreign_signature& found = disk.foreignSignature();
        return {found.table, found.type};
    }
    return {};
}

FXWString claimer_text(const claimer_name& map, const FXWString& size) {
    const icu::Formattable args[] = {icu::Formattable(map.kind),
                                     icu::Formattable(int32_t(map.file_system ? 1 : 0)),
                                     icu::Formattable(int32_t(map.label.isEmpty() ? 0 : 1)),
                                     icu::Formattable(map.label),
                                     icu::Formattable(int32_t(size.isEmpty() ? 0 : 1)),
                                     icu::Formattable(size)};
    return format_message(catalogueText(TEXT_CLAIMER), args, 6);
}

} // namespace

claimed_area_words claimedAreaWords(const stddisk* disk, uint64_t first, uint64_t count, const claimer_name& map) {
    claimed_area_words words;
    static const disk_account none;
    const disk_account& account = disk ? disk->account() : none;
    const claimer c = disk ? claimer_of(*disk) : claimer{};
    // The volume at the disk's start that claims it: the one of the claim's kind, or, for a volume
    // the engine knows (no libblkid word), the only one there.
    std::vector<size_t> at_start;
    for (size_t i = 0; i < account.items.size(); ++i)
        if (account.items[i].what == account_item::kind::volume && account.items[i].within < 0)
            at_start.push_back(i);
    if (!c.table) {
        for (size_t i : at_start)
            if (c.type.empty() ? at_start.size() == 1 : namesVolumeType(c.type, account.items[i].type)) {
                words.named.push_back(i);
                const account_item& v = account.items[i];
                words.holder = c.type.empty() ? claimer_text(map, accountSizeText(v, account.sector_size))
                                              : accountVolumeText(v, account.sector_size);
                break;
            }
    }
    if (words.holder.isEmpty()) words.holder = claimer_text(map, FXWString());
    // Every other table and partition the range touches; a claiming table's own sectors (a GUID
    // table's primary and backup) are the holder's.
    for (const account_item_name& name : accountItemNames(account, first, count)) {
        if (name.what == account_item::kind::volume) continue;
        if (c.table && name.what == account_item::kind::table && name.type == c.type) continue;
        const FXWString text = accountItemText(name);
        if (words.other_count++ == 0) {
            words.others = text;
        } else {
            const icu::Formattable pair[] = {icu::Formattable(words.others), icu::Formattable(text)};
            words.others = format_message(catalogueText(TEXT_LIST_NEXT), pair, 2);
        }
    }
    return words;
}
