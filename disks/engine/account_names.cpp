#include "disks/engine/account_names.h"

#include "disks/engine/area_words.h"
#include "disks/engine/claim_names.h"
#include "disks/engine/schedule_text.h"
#include "files/formatting.h"

namespace {

// An item named with its size; a partition by its number; one in which nothing was found; an item
// the area holds only a part of.
constexpr int TEXT_ITEM = 2030;
constexpr int TEXT_PARTITION = 2031;
constexpr int TEXT_NOTHING_FOUND = 2032;
constexpr int TEXT_PART_OF_IT = 2033;
// The size of a volume whose kind records none here: it is held up to its holder's end.
constexpr int TEXT_SIZE_UP_TO = 2034;
// A kind with its label, where it has one.
constexpr int TEXT_KIND_LABEL = 2035;
// A table of the MBR's kind past the disk's first sector: a link of an extended partition's chain.
constexpr int TEXT_EXTENDED_BOOT_RECORD = 2039;

FXWString filled(int pattern, std::initializer_list<icu::Formattable> args) {
    return format_message(catalogueText(pattern), args.begin(), int32_t(args.size()));
}

FXWString utf8_text(const std::string& text) {
    return text.empty() ? FXWString() : FXWString(text.c_str(), "UTF-8");
}

} // namespace

std::vector<account_item_name> accountItemNames(const disk_account& account, uint64_t first, uint64_t count) {
    std::vector<account_item_name> out;
    for (const account_touch& t : touchedBy(account, first, count)) {
        const account_item& item = t.item;
        account_item_name name;
        name.what = item.what;
        name.whole = t.destroyed;
        name.type = item.type;
        name.first = item.first;
        name.in_partition = item.within >= 0;
        name.label = utf8_text(item.label);
        const FXWString size = areaSizeText(item.count * uint64_t(account.sector_size));
        name.size_known = item.size_known;
        name.size = item.size_known ? size : filled(TEXT_SIZE_UP_TO, {icu::Formattable(size)});
        switch (item.what) {
        case account_item::kind::table:
            name.kind = item.type == "dos" && item.first != 0 ? catalogueText(TEXT_EXTENDED_BOOT_RECORD)
                                                              : foreignTableText(item.type);
            break;
        case account_item::kind::partition: {
            name.kind = filled(TEXT_PARTITION, {icu::Formattable(int32_t(item.number))});
            // No volume libblkid names lies over any of it, from its own start or from before it.
            name.nothing_in = true;
            for (const account_item& v : account.items)
                if (v.what == account_item::kind::volume && v.first < item.end() && item.first < v.end())
                    name.nothing_in = false;
            break;
        }
        case account_item::kind::volume:
            name.kind = foreignTypeText(item.type);
            break;
        }
        out.push_back(std::move(name));
    }
    return out;
}

FXWString accountItemShortText(const account_item_name& name) {
    const FXWString named = filled(TEXT_KIND_LABEL, {icu::Formattable(name.kind),
                                                     icu::Formattable(int32_t(name.label.isEmpty() ? 0 : 1)),
                                                     icu::Formattable(name.label)});
    return filled(TEXT_ITEM, {icu::Formattable(named), icu::Formattable(name.size)});
}

FXWString accountItemText(const account_item_name& name) {
    FXWString out = accountItemShortText(name);
    if (name.nothing_in) out = filled(TEXT_NOTHING_FOUND, {icu::Formattable(out)});
    if (!name.whole) out = filled(TEXT_PART_OF_IT, {icu::Formattable(out)});
    return out;
}
